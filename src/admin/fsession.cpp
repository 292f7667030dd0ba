/*
 * Lists the server's sessions and ends one on request. Refresh joins two pdls listings, "-d;prc"
 * and "-d;act", into rows through ReadSessionList. 切断(&D) passes the selected row's process ID to
 * pdkill after a confirmation, then reloads. The disconnect button is enabled only while a row is
 * selected.
 */
#include "admin/fsession.h"

#include "admin/adminlistings.h"
#include "admin/commandarguments.h"
#include "base/mainwindow.h"
#include "components/lusub.h"

#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kAskDisconnect = QStringLiteral("指定したセッションを切断しますか？");
}

TfrmSession::TfrmSession(QWidget *owner)
    : TfrmListingWindow(owner, QStringLiteral("セッション情報"), QStringLiteral("SESSION"))
{
    setObjectName(QStringLiteral("frmSession"));
    btnDisconnect = addButton(QStringLiteral("btnDisconnect"), QStringLiteral("切断(&D)"));
    QToolButton *btnRefresh = addButton(QStringLiteral("btnRefresh"), QStringLiteral("最新(&R)"));
    QToolButton *btnExit = addButton(QStringLiteral("btnExit"), QStringLiteral("終了(&X)"));
    lstSession = newList(this, QStringLiteral("lstSession"), SessionColumns());
    // One row at a time, so a disconnect acts on a single process.
    lstSession->setSelectionMode(QAbstractItemView::SingleSelection);
    layout()->addWidget(lstSession);

    connect(btnDisconnect, &QToolButton::clicked, this,
            [this] { RunGuarded([this] { actDisconnectExecute(); }); });
    connect(btnRefresh, &QToolButton::clicked, this, [this] { RunGuarded([this] { Refresh(); }); });
    connect(btnExit, &QToolButton::clicked, this, &QWidget::close);
    connect(lstSession, &QTreeWidget::itemSelectionChanged, this, [this] { updateActions(); });
    ObjectListChanged();
    updateActions();
}

void TfrmSession::updateActions()
{
    btnDisconnect->setEnabled(!lstSession->selectedItems().isEmpty());
}

void TfrmSession::Refresh()
{
    // Cleared first, so the list stays empty if either listing fails.
    lstSession->clear();
    QStringList processes, activity;
    if (!runListing(QStringLiteral("pdls"), QStringLiteral("prc"), QStringLiteral("-d;prc"),
                    processes) ||
        !runListing(QStringLiteral("pdls"), QStringLiteral("act"), QStringLiteral("-d;act"),
                    activity))
        return;
    fillList(lstSession, SessionColumns(), ReadSessionList(processes, activity));
    // Clearing and refilling drops the selection, so the button state is updated here as well.
    updateActions();
}

void TfrmSession::actDisconnectExecute()
{
    // Only the first selected row is used; single selection makes it the only one.
    const QList<QTreeWidgetItem *> selected = lstSession->selectedItems();
    if (selected.isEmpty())
        return;
    // The process ID comes from the server's listing: checked before anything is asked.
    const QString arguments =
        CommandArguments().value(SessionColumns().value(1), selected.first()->text(1), 10).text();
    if (ShowMsg(kAskDisconnect, mfYesNo | mfIconQuestion) != mrYes)
        return;
    // The list is reloaded after pdkill whatever runCommand reported, so it shows the processes as
    // the server now lists them.
    runCommand(QStringLiteral("pdkill"), arguments);
    Refresh();
}

void InstallSessionWindow()
{
    InstallListingWindow<TfrmSession>(QStringLiteral("AdminSession"));
}
