/*
 * Shows the access path of one SQL statement, read from the client trace files in the folder named
 * by PDCLTPATH, as a tree and as a graph. SetPlanStatement stores the statement, and ShowPlan or
 * BuildPlan classifies and runs it on the session of the enclosing form. Queries run directly.
 * Statements that change data go through runStatement, which wraps them in a savepoint and rolls
 * them back. Both paths end in readPlan and showTree, which fill lstPlan and grfPlan from m_tree.
 * CopyPlan and ExportToWorkbook only read m_tree, so they output whatever plan the last build left
 * behind.
 */
#include "sqlexec/rexplan.h"

#include "base/globals.h"
#include "base/mainwindow.h"
#include "base/openers.h"
#include "components/luforms.h"
#include "components/luimages.h"
#include "components/lusub.h"
#include "platform/textfile.h"
#include "platform/xlsx/workbook.h"
#include "session/compattrace.h"
#include "session/dhirdb.h"
#include "components/checkmessage.h"
#include "sqlexec/plangraphview.h"
#include "sqlexec/runworker.h"
#include "sqlexec/sessioncombo.h"
#include "sqlexec/sqlsplit.h"
#include "sqltext/sqlstatement.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kCopyQuestion = QStringLiteral("結果をクリップボードにコピーしますか？");
const QString kCommaOption = QStringLiteral("カンマ区切りにする(非チェック時はタブ区切り)");
const QString kCopied = QStringLiteral("クリップボードに出力しました。");
const QString kWritten = QStringLiteral("ファイルに出力しました。");
const QString kSavepoint = QStringLiteral("LUMARA_EXPLAIN");

// Creates an auto-raised tool button owned by parent, taking its object name, icon key and tool
// tip as UTF-8 text.
QToolButton *toolButton(QWidget *parent, const char *name, const char *icon, const char *hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setIcon(ActionIcon(QString::fromUtf8(icon)));
    b->setToolTip(QString::fromUtf8(hint));
    b->setAutoRaise(true);
    return b;
}

} // namespace

TfraExplan::TfraExplan(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fraExplan"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *tolLeft = new QToolBar(this);
    tolLeft->setOrientation(Qt::Vertical);
    btnPlan = toolButton(tolLeft, "btnPlan", "plan", "実行計画を表示する");
    btnPlan->setCheckable(true);
    // The plan button starts down, so ShowPlan builds a plan until the user turns it off.
    btnPlan->setChecked(true);
    btnExcel = toolButton(tolLeft, "btnExcel", "excel", "結果をExcelファイルに出力する");
    btnCopy = toolButton(tolLeft, "btnCopy", "copy", "結果をクリップボードにコピーする");
    btnGraph = toolButton(tolLeft, "btnGraph", "plan", "実行計画をグラフで表示する");
    btnGraph->setCheckable(true);
    for (QToolButton *b : {btnPlan, btnGraph, btnExcel, btnCopy})
        tolLeft->addWidget(b);
    layout->addWidget(tolLeft);

    pnlPlan = new QWidget(this);
    pnlPlan->setObjectName(QStringLiteral("pnlPlan"));
    auto *planLayout = new QVBoxLayout(pnlPlan);
    planLayout->setContentsMargins(0, 0, 0, 0);
    lblNote = new QLabel(pnlPlan);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->hide();
    planLayout->addWidget(lblNote);
    lstPlan = new QTreeWidget(pnlPlan);
    lstPlan->setObjectName(QStringLiteral("lstPlan"));
    lstPlan->setHeaderLabels(
        {QStringLiteral("操作"), QStringLiteral("オブジェクト"), QStringLiteral("COST")});
    lstPlan->header()->resizeSection(0, 340);
    lstPlan->header()->resizeSection(2, 300);
    lstPlan->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    lstPlan->header()->setStretchLastSection(false);
    lstPlan->setIndentation(19);
    lstPlan->setFrameShape(QFrame::NoFrame);
    lstPlan->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstPlan->setSelectionBehavior(QAbstractItemView::SelectRows);
    planLayout->addWidget(lstPlan, 1);
    grfPlan = new TluPlanGraphView(pnlPlan);
    grfPlan->hide();
    planLayout->addWidget(grfPlan, 1);
    // The tree and the graph share the panel and only one is visible at a time; showTree fills
    // both, so switching views needs no rebuild.
    connect(btnGraph, &QToolButton::toggled, this, [this](bool on) {
        lstPlan->setVisible(!on);
        grfPlan->setVisible(on);
    });
    layout->addWidget(pnlPlan, 1);

    // Turning the plan button off hides the whole panel and disables Excel and Copy (see
    // planToggled).
    connect(btnPlan, &QToolButton::toggled, this, [this] { planToggled(); });
    connect(btnCopy, &QToolButton::clicked, this, [this] { RunGuarded([&] { CopyPlan(); }); });
    connect(btnExcel, &QToolButton::clicked, this, [this] {
        RunGuarded([&] {
            // An empty path means the save dialog was cancelled, so the message appears only after
            // a file was written.
            if (!ExportToWorkbook().isEmpty())
                ShowMsg(kWritten, mfOk | mfIconInformation);
        });
    });
}

void TfraExplan::planToggled()
{
    const bool down = btnPlan->isChecked();
    pnlPlan->setVisible(down);
    btnExcel->setEnabled(down);
    btnCopy->setEnabled(down);
}

void TfraExplan::SetPlanStatement(const QString &text)
{
    m_planStatement = PlanStatementText(text);
}

void TfraExplan::ShowPlan()
{
    if (btnPlan->isChecked())
        BuildPlan();
}

// Walks up the parent chain to the nearest TluForm and returns the session of its object list. It
// returns nullptr when there is no form or the form has no list, and BuildPlan then does nothing.
HiRDBSession *TfraExplan::session() const
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *form = qobject_cast<TluForm *>(w)) {
            auto *list = form->ObjectList();
            return list ? &list->Session() : nullptr;
        }
    return nullptr;
}

void TfraExplan::BuildPlan()
{
    // The tree, both views and the note are reset before anything can fail, so every early return
    // leaves an empty plan instead of the previous one.
    m_tree = PlanTree();
    lstPlan->clear();
    grfPlan->SetPlan(m_tree);
    lblNote->hide();
    HiRDBSession *s = session();
    if (!s)
        return;
    // The trace files are read from this folder; without it no plan could be read, so the
    // statement is not run at all.
    const QString folder = qEnvironmentVariable("PDCLTPATH");
    if (folder.isEmpty()) {
        ShowMsg(PlanNoPathText(), mfOk | mfIconWarning);
        return;
    }
    // The moment before the run is passed to readPlan so it can pick trace files relative to this
    // run.
    const QDateTime start = QDateTime::currentDateTime();
    // Query falls through to the direct run below. DataChange runs and reads its plan inside
    // runStatement. Anything else is refused without running.
    switch (ClassifyStatement(m_planStatement)) {
    case SqlStatementClass::Query:
        break;
    case SqlStatementClass::DataChange:
        runStatement(*s);
        return;
    case SqlStatementClass::Other:
        ShowMsg(PlanNotQueryText(), mfOk | mfIconWarning);
        return;
    }
    // As the session's ExecSQL runs it (AutoCommit commits what is pending first), but on a
    // worker, so Escape stops a long statement.
    if (Option.AutoCommit)
        s->ExecSQL(QStringLiteral("COMMIT"));
    TluSQLConnection &c = s->dmHiRDB->Connection;
    {
        // The query lives only in this block, so it is gone before the trace is written and before
        // the commit.
        TluSQLQuery q(&c);
        q.SetParamCheck(false);
        q.SetSQL(m_planStatement);
        // RunWithCancel receives both the execution and a cancel callback that stops the query.
        RunWithCancel(s, this, [&] { q.ExecSQL(); }, [&] { q.Cancel(); });
    }
    WriteCompatTrace(c, m_planStatement);
    // As a run does: with AutoCommit nothing of the explain stays open in the session.
    if (Option.AutoCommit)
        s->ExecSQL(QStringLiteral("COMMIT"));
    readPlan(folder, start);
}

// A statement that changes data runs after a savepoint and is rolled back to it once its
// report is read, so neither its change nor the session's other pending work is lost. A
// server without savepoints cannot give that, so the statement is not run there.
void TfraExplan::runStatement(HiRDBSession &session)
{
    TluSQLConnection &c = session.dmHiRDB->Connection;
    // Both a connection that adapts statements and an open transaction are required. Otherwise
    // only the warning shows, and m_tree stays as empty as BuildPlan left it.
    if (!c.AdaptsStatements() || !c.InTransaction()) {
        ShowMsg(PlanRefusedText(), mfOk | mfIconWarning);
        return;
    }
    const QDateTime start = QDateTime::currentDateTime();
    TluSQLQuery q(&c);
    q.SetParamCheck(false);
    // The same query object also issues the savepoint statements.
    auto run = [&q](const QString &sql) {
        q.SetSQL(sql);
        q.ExecSQL();
    };
    run(QStringLiteral("SAVEPOINT ") + kSavepoint);
    try {
        q.SetSQL(m_planStatement);
        RunWithCancel(&session, this, [&] { q.ExecSQL(); }, [&] { q.Cancel(); });
        WriteCompatTrace(c, m_planStatement);
    } catch (...) {
        run(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint);
        run(QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint);
        throw;
    }
    // On success the change is undone in the same way, after the statement has produced its trace.
    run(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint);
    run(QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint);
    // Only work from before the explain can be pending; with AutoCommit it is committed, as
    // the statement before would have been.
    if (Option.AutoCommit)
        session.ExecSQL(QStringLiteral("COMMIT"));
    // The note tells the user the change was rolled back; BuildPlan hides it again at the start of
    // the next build.
    lblNote->setText(PlanRolledBackText());
    lblNote->show();
    // BuildPlan has already checked that this variable is not empty.
    readPlan(qEnvironmentVariable("PDCLTPATH"), start);
}

void TfraExplan::readPlan(const QString &folder, const QDateTime &start)
{
    // A null time asks for every trace file in the folder. An empty folder is a warning, while
    // files from this run are tried below.
    if (PlanTraceFiles(folder, QDateTime()).isEmpty()) {
        ShowMsg(PlanNoTraceText(), mfOk | mfIconWarning);
        return;
    }
    // Unreadable files are skipped, and the first file ParsePlanTrace accepts ends the search. If
    // none matches, the tree is shown empty.
    for (const QString &file : PlanTraceFiles(folder, start)) {
        QString text;
        if (!platform::readTextFile(file, text))
            continue;
        if (ParsePlanTrace(TextLines(text), m_planStatement, m_tree))
            break;
    }
    showTree();
}

void TfraExplan::showTree()
{
    // Updates are held off while every row is rebuilt, so the widget repaints once.
    lstPlan->setUpdatesEnabled(false);
    lstPlan->clear();
    QList<QTreeWidgetItem *> items;
    for (const PlanNode &node : m_tree.nodes) {
        // A parent must come earlier in nodes than its children, because items[node.parent] looks
        // up an item already created. A negative parent makes a top-level row.
        auto *item = node.parent >= 0 ? new QTreeWidgetItem(items[node.parent])
                                      : new QTreeWidgetItem(lstPlan);
        item->setText(0, node.caption);
        item->setText(1, node.objects);
        item->setText(2, node.cost);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        // Table scans are shown in red in the operation column.
        if (node.caption.contains(QStringLiteral("TABLE SCAN")))
            item->setForeground(0, Qt::red);
        items << item;
    }
    if (!items.isEmpty())
        lstPlan->expandRecursively(lstPlan->indexFromItem(items.first()));
    lstPlan->setUpdatesEnabled(true);
    grfPlan->SetPlan(m_tree);
}

void TfraExplan::CopyPlan()
{
    // PasteColumn 1 means comma-separated; any other value means tab-separated. With PasteDialog
    // on, the user confirms and may change the separator. The choice is saved back to Option, and
    // answering anything but Yes copies nothing.
    bool comma = Option.PasteColumn == 1;
    if (Option.PasteDialog) {
        QList<TluInputOption> options{{kCommaOption, comma}};
        if (ShowCheckMessage(kCopyQuestion, mfYesNo | mfIconQuestion, options) != mrYes)
            return;
        comma = options[0].Checked;
        Option.PasteColumn = comma ? 1 : 0;
    }
    // The clipboard is emptied before rows are collected; it is set once at the end.
    QApplication::clipboard()->clear();
    const QStringList rows = PlanRows(m_tree, comma ? u',' : u'\t');
    QString text;
    ResetEscape();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (MainWindow())
            MainWindow()->ShowProgress(int(i) + 1, int(rows.size()));
        // Escape stops the loop, and the rows gathered so far are still put on the clipboard, each
        // ending in CR LF.
        if (EscapePressed())
            break;
        text += rows[i] + QStringLiteral("\r\n");
    }
    QApplication::clipboard()->setText(text);
    ShowMsg(kCopied, mfOk | mfIconInformation);
    if (MainWindow())
        MainWindow()->ShowCount();
}

QString TfraExplan::ExportToWorkbook()
{
    namespace x = platform::xlsx;
    // The suggested file name is PLAN_ plus the current time as yyyyMMdd_HHmmss. An empty path
    // means the dialog was cancelled.
    const QString path = WorkbookExportPath(
        this, QStringLiteral("PLAN_") +
                  QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")) +
                  QStringLiteral(".xlsx"));
    if (path.isEmpty())
        return {};
    try {
        x::Workbook book(QStringLiteral("Sheet1"));
        x::Worksheet sheet = book.sheet(0);
        // A header row comes first, then one row per node in m_tree.Order(). Empty texts are
        // written as empty cells, not as empty strings.
        QList<x::CellRow> rows{{x::CellValue::text(QStringLiteral("操作")),
                                x::CellValue::text(QStringLiteral("オブジェクト")),
                                x::CellValue::text(QStringLiteral("COST"))}};
        for (const int i : m_tree.Order()) {
            const PlanNode &node = m_tree.nodes[i];
            x::CellRow row;
            for (const QString &cell : {PlanRowCaption(m_tree, i), node.objects, node.cost})
                row << (cell.isEmpty() ? x::CellValue() : x::CellValue::text(cell));
            rows << row;
        }
        // The whole block is written starting at row 1, column 1.
        sheet.writeRange(1, 1, rows);
        book.save(path);
    } catch (const x::XlsxError &e) {
        throw ELuError(QString::fromUtf8(e.what()));
    }
    return path;
}
