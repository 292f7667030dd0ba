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
    lstLock = new QTreeWidget(this);
    lstLock->setObjectName(QStringLiteral("lstLock"));
    lstLock->setRootIsDecorated(false);
    lstLock->setAllColumnsShowFocus(true);
    lstLock->setHeaderLabels(LockColumns());
    layout()->addWidget(lstLock);
    connect(btnRefresh, &QToolButton::clicked, this, [this] { RunGuarded([this] { Refresh(); }); });
    connect(btnExit, &QToolButton::clicked, this, &QWidget::close);
    ObjectListChanged();
}

void TfrmLock::Refresh()
{
    lstLock->clear();
    QStringList locks;
    if (runListing(QStringLiteral("pdls"), QStringLiteral("lck"), QStringLiteral("-d;lck"), locks))
        fillList(lstLock, LockColumns(), ReadLockList(locks));
}

void InstallLockWindow()
{
    if (TluMainWindow *main = MainWindow())
        main->SetActionHandler(QStringLiteral("AdminLock"), [] {
            RunGuarded([] {
                OpenListingWindow(TfrmLock::staticMetaObject,
                                  [](QWidget *session) -> TfrmListingWindow * {
                                      return TluForm::Create<TfrmLock>(session);
                                  });
            });
        });
}
