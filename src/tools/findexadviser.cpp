/*
 * Analyses one SQL statement from the editor against the dictionary of the owning session window,
 * and lists index proposals that can be copied or opened in a new index window. The constructor
 * builds a toolbar, a splitter holding the editor and the proposal tree, and a result label.
 * Analyze parses the text with AnalyzeAdviceStatement, loads each referenced table and each
 * schema's existing index names once, and fills the tree from AdviseIndexes. Tree row r always
 * stands for m_proposals[r], and updateActions, CopyProposals and CreateIndex all rely on that.
 * OpenIndexAdviser reuses the adviser already bound to a session window, or creates one, and then
 * hands it the statement and runs the analysis.
 */
#include "tools/findexadviser.h"

#include "base/globals.h"
#include "base/luerror.h"
#include "base/luregistry.h"
#include "base/mainwindow.h"
#include "base/openers.h"
#include "catalogue/objectkinds.h"
#include "components/lucodeassist.h"
#include "components/luforms.h"
#include "components/lumemo.h"
#include "components/luplacement.h"
#include "components/lusub.h"
#include "editors/findex.h"
#include "session/dhirdb.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Settings key and size that RestorePlacement and SavePlacement use for this window.
const TluPlacement kPlacement{.Key = QStringLiteral("GUI\\INDEXADVISER"), .Size = {760, 480}};
const QString kCaption = QStringLiteral("インデックスアドバイザ - ");
// Shown when no proposal carries a statement, which includes the case where every proposal is
// already covered by an existing index.
const QString kNoProposal = QStringLiteral("提案するインデックスはありません。");
const QString kProposalCount = QStringLiteral("提案 %1 件");
const QString kNoSelection = QStringLiteral("インデックスを作成する提案を選択してください。");

// Column indexes of lstAdvice; their order must match the header labels set in the constructor.
enum { colTable, colColumns, colReason, colStatement };

} // namespace

TfrmIndexAdviser::TfrmIndexAdviser(QWidget *owner)
    : TluForm(owner)
{
    setObjectName(QStringLiteral("frmIndexAdviser"));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    btnAnalyze = AddTextButton(bar, QStringLiteral("btnAnalyze"), QStringLiteral("解析(&A)"));
    btnCreate =
        AddTextButton(bar, QStringLiteral("btnCreate"), QStringLiteral("インデックス作成(&C)"));
    btnCopy = AddTextButton(bar, QStringLiteral("btnCopy"), QStringLiteral("コピー(&O)"));
    QToolButton *btnExit =
        AddTextButton(bar, QStringLiteral("btnExit"), QStringLiteral("終了(&X)"));
    layout->addWidget(bar);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setChildrenCollapsible(false);
    txtSQL = new TluMemo(splitter);
    txtSQL->setObjectName(QStringLiteral("txtSQL"));
    // The lambda returns the session at the time code assist calls it, which is null while no
    // object list window exists.
    ConnectCodeAssist(txtSQL, this, [this] { return session(); });
    lstAdvice = new QTreeWidget(splitter);
    lstAdvice->setObjectName(QStringLiteral("lstAdvice"));
    lstAdvice->setRootIsDecorated(false);
    lstAdvice->setUniformRowHeights(true);
    // Several rows can be selected so that CopyProposals can copy them together, while CreateIndex
    // acts only on the current row.
    lstAdvice->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstAdvice->setAllColumnsShowFocus(true);
    lstAdvice->setHeaderLabels({QStringLiteral("テーブル"), QStringLiteral("列"),
                                QStringLiteral("理由"), QStringLiteral("SQL")});
    lstAdvice->header()->setStretchLastSection(true);
    lstAdvice->setColumnWidth(colTable, 140);
    lstAdvice->setColumnWidth(colColumns, 140);
    lstAdvice->setColumnWidth(colReason, 260);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);
    lblResult = new QLabel(this);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    layout->addWidget(lblResult);

    // Analyze and CreateIndex are wrapped in RunGuarded, and CopyProposals is called directly.
    connect(btnAnalyze, &QToolButton::clicked, this, [this] { RunGuarded([this] { Analyze(); }); });
    connect(btnCopy, &QToolButton::clicked, this, [this] { CopyProposals(); });
    connect(btnCreate, &QToolButton::clicked, this,
            [this] { RunGuarded([this] { CreateIndex(); }); });
    connect(btnExit, &QToolButton::clicked, this, &QWidget::close);
    connect(lstAdvice, &QTreeWidget::itemSelectionChanged, this, [this] { updateActions(); });
    connect(lstAdvice, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunGuarded([this] { CreateIndex(); }); });

    // The caption is set from the session text, and both buttons start disabled because
    // m_proposals is still empty.
    RestorePlacement(this, kPlacement);
    ObjectListChanged();
    updateActions();
}

// Null when the form has no object list window, and every caller checks for that.
HiRDBSession *TfrmIndexAdviser::session() const
{
    auto *list = ObjectList();
    return list ? &list->Session() : nullptr;
}

// With no session window the caption is kCaption followed by an empty text.
void TfrmIndexAdviser::ObjectListChanged()
{
    SessionWindow *s = ObjectList();
    const QString text = s ? s->SessionText() : QString();
    setWindowTitle(kCaption + text);
    SetTaskCaption(text);
}

void TfrmIndexAdviser::BeforeClose()
{
    SavePlacement(this, kPlacement);
}

void TfrmIndexAdviser::DBChange()
{
    // Once the object list window is gone, the adviser closes itself.
    if (!ObjectList())
        close();
}

void TfrmIndexAdviser::updateActions()
{
    // Enabled when at least one selected row has a non-empty Statement. value() returns an empty
    // proposal for an out-of-range row, so such a row counts as not creatable. For example,
    // selecting only a covered row leaves both buttons disabled.
    bool proposal = false;
    for (QTreeWidgetItem *item : lstAdvice->selectedItems())
        proposal |= !m_proposals.value(lstAdvice->indexOfTopLevelItem(item)).Statement.isEmpty();
    btnCreate->setEnabled(proposal);
    btnCopy->setEnabled(proposal);
}

void TfrmIndexAdviser::SetStatement(const QString &sql, const QStringList &scans)
{
    // Keeps the handed text so that Analyze can tell whether the editor still holds it, and so
    // whether the trace scans still apply.
    m_handedSql = sql;
    m_scans = scans;
    txtSQL->setText(sql);
}

void TfrmIndexAdviser::Analyze()
{
    // Clears before the checks below, so a missing session or a parse error leaves an empty list
    // and disabled buttons.
    lstAdvice->clear();
    m_proposals.clear();
    lblResult->clear();
    updateActions();
    HiRDBSession *s = session();
    SessionWindow *owner = ObjectList();
    if (!s || !owner)
        return;
    AdviceStatement statement;
    try {
        statement = AnalyzeAdviceStatement(txtSQL->text(), owner->SessionUser());
    } catch (const ESQLParseError &e) {
        ShowMsg(e.message(), mfOk | mfIconWarning);
        return;
    }
    // The scope guard restores the cursor on every exit, including exceptions from the dictionary
    // loads, which propagate to the caller.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    QList<AdviceTable> tables;
    QStringList schemas, taken;
    // Each distinct schema.table is loaded once and each schema's index names are read once. For
    // example, two references to S.T under aliases A and B cause one load of S.T and one read of
    // S's index names.
    for (const AdviceTableRef &ref : statement.Tables) {
        bool loaded = false;
        for (const AdviceTable &t : tables)
            loaded |= t.Schema == ref.Schema && t.Name == ref.Name;
        if (!loaded)
            tables << LoadAdviceTable(*s, ref.Schema, ref.Name);
        if (!schemas.contains(ref.Schema)) {
            schemas << ref.Schema;
            taken << LoadSchemaIndexNames(*s, ref.Schema);
        }
    }
    // The trace's table scans belong to the statement as it was handed over.
    const QStringList scans = txtSQL->text() == m_handedSql ? m_scans : QStringList();
    // The index names already used in the schemas go in as taken names, so generated names avoid
    // them.
    m_proposals = AdviseIndexes(statement, tables, taken, scans);
    // Rows are appended in m_proposals order, which keeps the tree row index equal to the proposal
    // index.
    for (const IndexProposal &p : m_proposals) {
        auto *item = new QTreeWidgetItem(lstAdvice, {p.Schema + u'.' + p.Table,
                                                     p.Columns.join(QStringLiteral(", ")), p.Reason,
                                                     p.Statement});
        item->setToolTip(colReason, p.Reason);
        item->setToolTip(colStatement, p.Statement);
    }
    int count = 0;
    // Covered proposals are shown but not counted. For example, three proposals with one already
    // covered give a count of 2.
    for (const IndexProposal &p : m_proposals)
        count += p.Statement.isEmpty() ? 0 : 1;
    lblResult->setText(count == 0 ? kNoProposal : kProposalCount.arg(count));
    if (count > 0) {
        // Makes the first creatable row current, so "インデックス作成" or a double click acts on it at
        // once.
        for (int r = 0; r < m_proposals.size(); ++r) {
            if (!m_proposals[r].Statement.isEmpty()) {
                lstAdvice->setCurrentItem(lstAdvice->topLevelItem(r));
                break;
            }
        }
    }
    updateActions();
}

void TfrmIndexAdviser::CopyProposals()
{
    QStringList statements;
    // Walks rows in list order rather than selection order. Each statement is followed by CRLF,
    // the last one included. If no selected row has a statement, the clipboard is left untouched.
    for (int r = 0; r < lstAdvice->topLevelItemCount(); ++r) {
        const QString &sql = m_proposals.value(r).Statement;
        if (lstAdvice->topLevelItem(r)->isSelected() && !sql.isEmpty())
            statements << sql;
    }
    if (!statements.isEmpty())
        QGuiApplication::clipboard()->setText(statements.join(QStringLiteral("\r\n")) +
                                              QStringLiteral("\r\n"));
}

TfrmIndex *TfrmIndexAdviser::CreateIndex()
{
    QTreeWidgetItem *current = lstAdvice->currentItem();
    // The current item counts only while it is also selected; otherwise row stays -1 and the
    // warning is shown.
    const int row = current && current->isSelected() ? lstAdvice->indexOfTopLevelItem(current) : -1;
    if (row < 0 || m_proposals.value(row).Statement.isEmpty()) {
        ShowMsg(kNoSelection, mfOk | mfIconWarning);
        return nullptr;
    }
    auto *list = ObjectList();
    // Returns null without a message when the session window or the main window is gone.
    if (!list || !MainWindow())
        return nullptr;
    const IndexProposal p = m_proposals[row];
    // A new index window of the table, its name and key columns filled in as proposed; the
    // user compiles it there (preview and execution as for any new index).
    auto *window = TluForm::Create<TfrmIndex>(list->Window(), p.Schema, QString(), 0, p.Table);
    MainWindow()->AddChild(window);
    window->show();
    window->txtName->setText(p.IndexName);
    // For each proposed column, that one column is selected by an exact, case-sensitive match and
    // then added with btnInsClick, so the key order follows p.Columns. A column missing from
    // lstTabCol is skipped.
    for (const QString &column : p.Columns) {
        window->lstTabCol->clearSelection();
        const QList<QListWidgetItem *> found =
            window->lstTabCol->findItems(column, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (found.isEmpty())
            continue;
        found.first()->setSelected(true);
        window->btnInsClick();
    }
    // Leaves the table column list with no selection after the last insert.
    window->lstTabCol->clearSelection();
    return window;
}

TfrmIndexAdviser *OpenIndexAdviser(QWidget *session, const QString &sql, const QStringList &scans)
{
    TluMainWindow *main = MainWindow();
    // Returns null when there is no main window or no session widget.
    if (!main || !session)
        return nullptr;
    TfrmIndexAdviser *adviser = nullptr;
    for (QWidget *w : main->ChildWindows()) {
        auto *open = qobject_cast<TfrmIndexAdviser *>(w);
        // The adviser bound to this session window is reused and its subwindow made active; only
        // the first match is taken.
        if (open && open->ObjectListWindow() == session) {
            adviser = open;
            if (QMdiSubWindow *frame = open->SubWindow(); frame && frame->mdiArea())
                frame->mdiArea()->setActiveSubWindow(frame);
            break;
        }
    }
    if (!adviser) {
        adviser = TluForm::Create<TfrmIndexAdviser>(session);
        main->AddChild(adviser);
        adviser->show();
    }
    // Replaces the editor text and the scans whether the adviser was found or newly created, then
    // analyses at once.
    adviser->SetStatement(sql, scans);
    RunGuarded([adviser] { adviser->Analyze(); });
    return adviser;
}

void InstallIndexAdviser()
{
    // Uses MainWindow() without a null check. The factory creates the adviser for the session that
    // ShowSessionWindow supplies.
    MainWindow()->SetActionHandler(QStringLiteral("ToolIndexAdviser"), [] {
        RunGuarded([] {
            ShowSessionWindow(TfrmIndexAdviser::staticMetaObject, [](QWidget *session) {
                return TluForm::Create<TfrmIndexAdviser>(session);
            });
        });
    });
}
