/*
 * Shows the RD areas and HiRDB files of the chosen session in two tabbed lists. Refresh reads the
 * area rows with kRdAreaListSql, merges them with the pddbls output through RdAreaListRows, then
 * fills the file tab from kHiRDBFileListSql. The database drop-down switches the session and
 * reloads. 新規 and 開く, or a double click, open RD area object windows. Column widths and visibility
 * of both lists are read from and saved to GUI\STORAGE in the registry, and the 列表示 menu toggles
 * the columns of the tab shown.
 */
#include "admin/fstorage.h"

#include "admin/rdareas.h"
#include "base/globals.h"
#include "base/luregistry.h"
#include "base/mainwindow.h"
#include "base/openers.h"
#include "components/luforms.h"
#include "session/dhirdb.h"
#include "catalogue/objectkinds.h"
#include "components/luimages.h"
#include "components/lusub.h"
#include "session/sessionwork.h"
#include "sqlexec/sessioncombo.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kSettingsKey = QStringLiteral("GUI\\STORAGE");

SessionWindow *objectList(const TluForm *form)
{
    return form->ObjectList();
}

} // namespace

TfrmStorage::TfrmStorage(QWidget *owner)
    : TfrmListingWindow(owner, QStringLiteral("RDエリア"), QStringLiteral("STORAGE"))
{
    setObjectName(QStringLiteral("frmStorage"));
    QToolButton *btnNew = addButton(QStringLiteral("btnNew"), QStringLiteral("新規(&N)"));
    QToolButton *btnOpen = addButton(QStringLiteral("btnOpen"), QStringLiteral("開く(&O)"));
    QToolButton *btnRefresh = addButton(QStringLiteral("btnRefresh"), QStringLiteral("最新(&R)"));
    btnColumns = addButton(QStringLiteral("btnColumns"), QStringLiteral("列表示"));
    // InstantPopup opens the menu on any click; the menu is refilled each time it is about to
    // show.
    btnColumns->setPopupMode(QToolButton::InstantPopup);
    btnColumns->setMenu(new QMenu(btnColumns));
    QToolButton *btnExit = addButton(QStringLiteral("btnExit"), QStringLiteral("終了(&X)"));
    toolBar()->addSeparator();
    toolBar()->addWidget(new QLabel(QStringLiteral("データベース "), this));
    cmbDBName = new QComboBox(this);
    cmbDBName->setObjectName(QStringLiteral("cmbDBName"));
    cmbDBName->setMinimumContentsLength(16);
    toolBar()->addWidget(cmbDBName);

    pagMain = new QTabWidget(this);
    pagMain->setObjectName(QStringLiteral("pagMain"));
    lstTBS = newList(pagMain, QStringLiteral("lstTBS"), RdAreaListColumns());
    // Several areas can be selected, and 開く opens a window for each one.
    lstTBS->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstFile = newList(
        pagMain, QStringLiteral("lstFile"),
        {QStringLiteral("HiRDBﾌｧｲﾙ名"), QStringLiteral("RDｴﾘｱ名"), QStringLiteral("ｾｸﾞﾒﾝﾄ数")});
    pagMain->addTab(lstTBS, QStringLiteral("RDエリア"));
    pagMain->addTab(lstFile, QStringLiteral("HiRDBファイル"));
    layout()->addWidget(pagMain);
    // Saved widths and visibility are applied once both lists have their header columns.
    restoreColumns(lstTBS, QStringLiteral("TBS"));
    restoreColumns(lstFile, QStringLiteral("FILE"));

    connect(btnNew, &QToolButton::clicked, this,
            [this] { RunGuarded([this] { actNewExecute(); }); });
    connect(btnOpen, &QToolButton::clicked, this,
            [this] { RunGuarded([this] { actOpenExecute(); }); });
    connect(lstTBS, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunGuarded([this] { actOpenExecute(); }); });
    connect(btnRefresh, &QToolButton::clicked, this, [this] { RunGuarded([this] { Refresh(); }); });
    connect(btnExit, &QToolButton::clicked, this, &QWidget::close);
    connect(btnColumns->menu(), &QMenu::aboutToShow, this, [this] { fillColumnMenu(); });
    connect(cmbDBName, &QComboBox::activated, this, [this](int index) {
        RunGuarded([this, index] {
            // When ChooseComboSession returns true, the window follows the new session:
            // ObjectListChanged runs first, then a reload from that session.
            if (!ChooseComboSession(cmbDBName, index, this))
                return;
            ObjectListChanged();
            Refresh();
        });
    });
    ObjectListChanged();
}

void TfrmStorage::AfterCreate()
{
    FillSessionCombo(cmbDBName, this);
}

void TfrmStorage::DBChange()
{
    // The window closes itself when RefreshSessionCombo returns false.
    if (!RefreshSessionCombo(cmbDBName, this))
        close();
}

void TfrmStorage::fillColumnMenu()
{
    QMenu *menu = btnColumns->menu();
    menu->clear();
    // Index 0 is the RD area tab and any other index the file tab; the menu lists that list's
    // header texts.
    QTreeWidget *list = pagMain->currentIndex() == 0 ? lstTBS : lstFile;
    for (int c = 0; c < list->columnCount(); ++c) {
        QAction *a = menu->addAction(list->headerItem()->text(c));
        a->setCheckable(true);
        a->setChecked(!list->isColumnHidden(c));
        // Each check toggles its column directly; the actions go away with the menu's clear on the
        // next showing.
        connect(a, &QAction::toggled, list, [list, c](bool on) { list->setColumnHidden(c, !on); });
    }
}

void TfrmStorage::restoreColumns(QTreeWidget *list, const QString &prefix)
{
    // Without a registry or a saved key, the columns keep the widths and visibility they were
    // created with.
    if (!Registry || !Registry->OpenKey(kSettingsKey, false))
        return;
    const QStringList sizes =
        Registry->ReadStringDef(prefix + QStringLiteral("Size"), QString()).split(u',');
    const QStringList visible =
        Registry->ReadStringDef(prefix + QStringLiteral("Visible"), QString()).split(u',');
    Registry->CloseKey();
    // Example: sizes "120,,80" and visible "1,0" give column 0 width 120, shown; column 1 its own
    // width, hidden; column 2 width 80, shown, since a missing entry is not "0".
    for (int c = 0; c < list->columnCount(); ++c) {
        bool ok = false;
        const int width = sizes.value(c).toInt(&ok);
        if (ok && width > 0)
            list->setColumnWidth(c, width);
        list->setColumnHidden(c, visible.value(c) == QLatin1String("0"));
    }
}

// Writes one comma-separated entry per column for the widths and one of 1 or 0 for visibility; the
// caller must already have the key open.
void TfrmStorage::saveColumns(QTreeWidget *list, const QString &prefix)
{
    QStringList sizes, visible;
    for (int c = 0; c < list->columnCount(); ++c) {
        sizes << QString::number(list->columnWidth(c));
        visible << (list->isColumnHidden(c) ? QStringLiteral("0") : QStringLiteral("1"));
    }
    Registry->WriteString(prefix + QStringLiteral("Size"), sizes.join(u','));
    Registry->WriteString(prefix + QStringLiteral("Visible"), visible.join(u','));
}

void TfrmStorage::BeforeClose()
{
    TfrmListingWindow::BeforeClose();
    if (Registry && Registry->OpenKey(kSettingsKey, true)) {
        saveColumns(lstTBS, QStringLiteral("TBS"));
        saveColumns(lstFile, QStringLiteral("FILE"));
        Registry->CloseKey();
    }
}

void TfrmStorage::Refresh()
{
    SessionWindow *list = objectList(this);
    if (!list)
        return;
    HiRDBSession &session = list->Session();
    QList<RdAreaRow> areas;
    QList<QStringList> files;
    {
        // A work scope wraps each query, and the scope guard closes the query on any way out of
        // the block, including an exception from Next or AsString.
        const SessionWorkScope work(&session, nullptr);
        TluSQLQuery &q = session.OpenSQL(kRdAreaListSql);
        const auto closing = qScopeGuard([&q] { q.Close(); });
        for (; !q.Eof(); q.Next())
            areas.append(
                {q.AsString(0).trimmed(), q.AsString(1).trimmed(), q.AsString(2).trimmed()});
    }
    QStringList lines;
    // The SQL rows are read before the pddbls listing; if the listing fails, both lists keep their
    // previous contents, since they are cleared only after it succeeds.
    if (!runListing(QStringLiteral("pddbls"), QStringLiteral("all"), PddblsArguments(true), lines))
        return;
    lstTBS->clear();
    lstFile->clear();
    // Escape can cut the area list short; the file list below is filled regardless.
    ResetEscape();
    for (const QStringList &row : RdAreaListRows(areas, lines)) {
        if (EscapePressed())
            break;
        auto *item = new QTreeWidgetItem(lstTBS, row);
        item->setIcon(0, KindIcon(okRDArea));
    }
    {
        const SessionWorkScope work(&session, nullptr);
        TluSQLQuery &q = session.OpenSQL(kHiRDBFileListSql);
        const auto closing = qScopeGuard([&q] { q.Close(); });
        // File rows use the first three query columns, trimmed.
        for (; !q.Eof(); q.Next()) {
            auto *item =
                new QTreeWidgetItem(lstFile, {q.AsString(0).trimmed(), q.AsString(1).trimmed(),
                                              q.AsString(2).trimmed()});
            item->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
        }
    }
}

void TfrmStorage::actOpenExecute()
{
    SessionWindow *list = objectList(this);
    if (!list)
        return;
    // One object window per selected area, named by its first column.
    for (const QTreeWidgetItem *item : lstTBS->selectedItems())
        OpenObjectWindow(list, okRDArea, QString(), item->text(0), 0);
}

void TfrmStorage::actNewExecute()
{
    // Same call as 開く but with an empty object name.
    if (SessionWindow *list = objectList(this))
        OpenObjectWindow(list, okRDArea, QString(), QString(), 0);
}

void InstallStorageWindow()
{
    InstallListingWindow<TfrmStorage>(QStringLiteral("AdminStorage"));
}
