/*
 * Lists the locks the server reports. The constructor builds the refresh and exit buttons and one
 * list. Refresh runs pdls with "-d;lck" through the listing window's command runner, then fills
 * the list from the rows ReadLockList parses out of the output lines.
 */
#include "admin/flock.h"

#include "admin/adminlistings.h"
#include "base/mainwindow.h"
#include "components/lusub.h"

#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmLock::TfrmLock(QWidget *owner)
    : TfrmListingWindow(owner, QStringLiteral("ロック情報"), QStringLiteral("LOCK"))
{
    setObjectName(QStringLiteral("frmLock"));
    QToolButton *btnRefresh = addButton(QStringLiteral("btnRefresh"), QStringLiteral("最新(&R)"));
    QToolButton *btnExit = addButton(QStringLiteral("btnExit"), QStringLiteral("終了(&X)"));
    lstLock = newList(this, QStringLiteral("lstLock"), LockColumns());
    layout()->addWidget(lstLock);
    connect(btnRefresh, &QToolButton::clicked, this, [this] { RunGuarded([this] { Refresh(); }); });
    connect(btnExit, &QToolButton::clicked, this, &QWidget::close);
    ObjectListChanged();
}

void TfrmLock::Refresh()
{
    // Emptied before the command runs, so a failed listing leaves no stale rows behind.
    lstLock->clear();
    QStringList locks;
    if (runListing(QStringLiteral("pdls"), QStringLiteral("lck"), QStringLiteral("-d;lck"), locks))
        fillList(lstLock, LockColumns(), ReadLockList(locks));
}

void InstallLockWindow()
{
    InstallListingWindow<TfrmLock>(QStringLiteral("AdminLock"));
}
