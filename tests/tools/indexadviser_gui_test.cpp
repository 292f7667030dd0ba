/*
 * Drives the index adviser inside a live main window on a logged-on session. The fixture installs
 * the table, SQL catch and adviser windows, turns on the DDL preview, logs on and keeps the object
 * window. Every index name a test adds to `created` is dropped and committed in TearDown. One test
 * goes from the menu through analysis, copying, and creating the index via the index window and
 * its preview, then analyses again and finds the new index named as covering. Another checks that
 * an unparseable statement clears earlier proposals, and the last writes a client trace so the SQL
 * catch window hands a statement and its table scan to the adviser.
 */
#include "components/lumemo.h"
#include "editors/fddlpreview.h"
#include "editors/findex.h"
#include "editors/ftable.h"
#include "tools/findexadviser.h"
#include "tools/fsqlcatch.h"

#include "mainwindowfixture.h"
#include "qtprint.h"
#include "whenshown.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Equality on DEPTNO plus ORDER BY ENAME; the first test expects the proposal's columns in that
// order, DEPTNO then ENAME.
const QString kStatement =
    QStringLiteral("SELECT * FROM SCOTT.EMP WHERE DEPTNO = 10 ORDER BY ENAME");

// The adviser on a real session of the test user; every index it created is dropped after.
class IndexAdviserWindow : public MainWindowFixture<YesPrompter>
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // A skipped test or a fatal failure in the base setup leaves the windows uninstalled and
        // `objects` null.
        if (IsSkipped() || HasFatalFailure())
            return;
        InstallTableWindow();
        InstallSqlCatchWindow();
        InstallIndexAdviser();
        // With ShowDDL on, compiling in the index window opens the DDL preview, which the first
        // test intercepts to read the generated statement.
        Option.ShowDDL = true;
        Option.CloseDDL = true;
        objects = logOn();
        ASSERT_NE(objects, nullptr);
    }
    void TearDown() override
    {
        // Set by the trace test; cleared here so the variable never outlives its temporary
        // directory.
        qunsetenv("PDCLTPATH");
        if (main) {
            discardWindowChanges();
            for (const QString &name : created) {
                // Each drop is tried on its own, so a name whose index was never created does not
                // stop the rest.
                try {
                    objects->Session().ExecSQL(QStringLiteral("DROP INDEX SCOTT.") + name);
                } catch (const std::exception &) {
                }
            }
            if (objects)
                objects->Session().ExecSQL(QStringLiteral("COMMIT"));
        }
        MainWindowFixture::TearDown();
    }
    TfrmIndexAdviser *adviser() const
    {
        const QList<TfrmIndexAdviser *> found = childWindows<TfrmIndexAdviser>();
        return found.isEmpty() ? nullptr : found.first();
    }
    // Joins the cells of each top-level row with '|', e.g. "SCOTT.EMP|DEPTNO,
    // ENAME|<reason>|CREATE INDEX ..."; child items are not visited.
    static QStringList rows(QTreeWidget *list)
    {
        QStringList out;
        for (int r = 0; r < list->topLevelItemCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < list->columnCount(); ++c)
                cells << list->topLevelItem(r)->text(c);
            out << cells.join(u'|');
        }
        return out;
    }

    // Guarded pointer to the object window returned by logOn; its session runs the test's drops.
    QPointer<TfrmObject> objects;
    // Index names to drop in TearDown; a test records the name before creating it, so a run that
    // fails midway still cleans up.
    QStringList created;
};

TEST_F(IndexAdviserWindow, proposesFromTheMainMenuAndCreatesTheIndexThroughTheIndexWindow)
{
    main->Action(QStringLiteral("ToolIndexAdviser"))->trigger();
    TfrmIndexAdviser *form = adviser();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(),
              QStringLiteral("インデックスアドバイザ - ") + objects->SessionText());
    // A second trigger brings the same window forward.
    main->Action(QStringLiteral("ToolIndexAdviser"))->trigger();
    // The second trigger must not open another adviser window.
    EXPECT_EQ(childWindows<TfrmIndexAdviser>().size(), 1);

    form->Editor()->setText(kStatement);
    form->findChild<QToolButton *>(QStringLiteral("btnAnalyze"))->click();
    // On failure the prompter's messages show why no proposal came out.
    ASSERT_EQ(form->Proposals().size(), 1) << prompter.messages.join('\n').toStdString();
    const IndexProposal p = form->Proposals().first();
    EXPECT_EQ(p.Columns, (QStringList{"DEPTNO", "ENAME"}));
    EXPECT_TRUE(p.CoveredBy.isEmpty());
    EXPECT_TRUE(p.IndexName.startsWith(QStringLiteral("EMP_IX"))) << p.IndexName.toStdString();
    // Columns: table, proposed columns, reason (equality part, then ORDER BY part) and the
    // one-line CREATE INDEX statement.
    EXPECT_EQ(rows(form->List()),
              QStringList{"SCOTT.EMP|DEPTNO, ENAME|等価: DEPTNO = 10; ORDER BY: ENAME|"
                          "CREATE INDEX SCOTT." +
                          p.IndexName + " ON SCOTT.EMP (DEPTNO, ENAME)"});
    EXPECT_EQ(form->ResultLabel()->text(), QStringLiteral("提案 1 件"));

    // Copy: the selected proposal's statement.
    form->CopyProposals();
    // The copy holds the statement followed by CRLF.
    EXPECT_EQ(QApplication::clipboard()->text(), p.Statement + QStringLiteral("\r\n"));

    // Create: a new index window with the proposal filled in, compiled there.
    created << p.IndexName;
    // Filled by the preview handler registered below.
    QString previewed;
    form->findChild<QToolButton *>(QStringLiteral("btnCreate"))->click();
    const QList<TfrmIndex *> windows = childWindows<TfrmIndex>();
    ASSERT_EQ(windows.size(), 1) << prompter.messages.join('\n').toStdString();
    TfrmIndex *index = windows.first();
    EXPECT_EQ(index->txtName->text(), p.IndexName);
    EXPECT_EQ(index->cmbTableOwner->currentText(), QStringLiteral("SCOTT"));
    EXPECT_EQ(index->cmbTableName->currentText(), QStringLiteral("EMP"));
    ASSERT_EQ(index->lstIdxCol->count(), 2);
    EXPECT_EQ(index->lstIdxCol->item(0)->text(), QStringLiteral("DEPTNO"));
    EXPECT_EQ(index->lstIdxCol->item(1)->text(), QStringLiteral("ENAME"));
    // Registered before compiling, because the preview opens during the compile; the handler keeps
    // the text and clicks start so the compile goes on.
    whenShown<TfrmDDLPreview>(main, [&previewed](TfrmDDLPreview *preview) {
        previewed = preview->txtSource->text();
        preview->btnStart->click();
    });
    index->actCompile->trigger();
    // The index window's DDL spreads the same statement over several lines and ends it with a
    // semicolon, unlike the proposal's single line.
    EXPECT_EQ(previewed,
              "CREATE INDEX SCOTT." + p.IndexName + "\n ON SCOTT.EMP\n (DEPTNO, ENAME)\n;");
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('\n').toStdString();
    EXPECT_TRUE(IndexExists(objects->Session(), QStringLiteral("SCOTT"), p.IndexName));

    // Analysed again, the new index serves the statement: no proposal, the index is named.
    form->Analyze();
    // Still one entry, which now carries CoveredBy with the new index name and an empty statement,
    // so there is nothing to create.
    ASSERT_EQ(form->Proposals().size(), 1);
    EXPECT_EQ(form->Proposals().first().CoveredBy, p.IndexName);
    EXPECT_TRUE(form->Proposals().first().Statement.isEmpty());
    EXPECT_EQ(form->ResultLabel()->text(), QStringLiteral("提案するインデックスはありません。"));
    EXPECT_FALSE(form->findChild<QToolButton *>(QStringLiteral("btnCreate"))->isEnabled());
}

TEST_F(IndexAdviserWindow, aStatementItCannotTakeApartIsReported)
{
    main->Action(QStringLiteral("ToolIndexAdviser"))->trigger();
    TfrmIndexAdviser *form = adviser();
    ASSERT_NE(form, nullptr);
    form->Editor()->setText(kStatement);
    // This first analysis fills the list, so the next one can show that a failed analysis clears
    // it.
    form->Analyze();
    ASSERT_EQ(form->List()->topLevelItemCount(), 1);

    form->Editor()->setText(QStringLiteral("SELECT A FROM T UNION SELECT B FROM U"));
    form->Analyze();
    // Exactly one message is shown, and both the list and the proposals are emptied.
    EXPECT_EQ(prompter.messages, QStringList{"この SQL を解析することは出来ません。"});
    EXPECT_EQ(form->List()->topLevelItemCount(), 0);
    EXPECT_TRUE(form->Proposals().isEmpty());
}

TEST_F(IndexAdviserWindow, sqlCatchHandsOverTheRowsStatementWithItsTableScan)
{
    QTemporaryDir trace;
    // The SQL catch window reads client.trc from the directory this variable names.
    qputenv("PDCLTPATH", trace.path().toUtf8());
    const QString statement = QStringLiteral("SELECT * FROM SCOTT.EMP WHERE HIREDATE >= :D");
    {
        QFile f(trace.filePath(QStringLiteral("client.trc")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Two trace records split by "------", each a "*SQL*" line followed by cost, scan type and
        // table name; the DEPT record is there only to be passed over.
        f.write(QStringList{"*SQL* SELECT * FROM SCOTT.DEPT", "", "  Total Cost : 1",
                            "  Scan Type : TABLE SCAN", "  Table Name : SCOTT.DEPT 0x2", "------",
                            "*SQL* " + statement, "", "  Total Cost : 7",
                            "  Scan Type : TABLE SCAN", "  Table Name : SCOTT.EMP 0x1", "------"}
                    .join(u'\n')
                    .toUtf8());
    }
    main->Action(QStringLiteral("ViewSQLCatch"))->trigger();
    const QList<TfrmSQLCatch *> catchers = childWindows<TfrmSQLCatch>();
    ASSERT_EQ(catchers.size(), 1);
    TfrmSQLCatch *catcher = catchers.first();
    catcher->ShowTrace();
    QTreeWidgetItem *row = nullptr;
    // The row is found by its statement text in column 2.
    for (int r = 0; r < catcher->List()->topLevelItemCount(); ++r) {
        if (catcher->List()->topLevelItem(r)->text(2) == statement)
            row = catcher->List()->topLevelItem(r);
    }
    ASSERT_NE(row, nullptr) << rows(catcher->List()).join('\n').toStdString();
    catcher->List()->setCurrentItem(row);

    // The row's pop-up menu, answered by choosing the adviser.
    bool chosen = false;
    // Triggers the adviser item only if it is enabled, then closes the menu so the context-menu
    // call returns.
    whenShown<QMenu>(main, [&chosen](QMenu *menu) {
        for (QAction *action : menu->actions()) {
            if (action->text() == QStringLiteral("インデックスアドバイザ(&I)") &&
                action->isEnabled()) {
                chosen = true;
                action->trigger();
            }
        }
        menu->close();
    });
    // Emitting the signal at the centre of the selected row's rectangle acts like a right click on
    // that row.
    emit catcher->List()->customContextMenuRequested(catcher->List()->visualItemRect(row).center());
    ASSERT_TRUE(chosen);

    TfrmIndexAdviser *form = adviser();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Editor()->text(), statement);
    ASSERT_EQ(form->Proposals().size(), 1) << prompter.messages.join('\n').toStdString();
    // The range predicate on HIREDATE gives a single-column proposal, and the reason adds the
    // table scan taken from the trace.
    EXPECT_EQ(form->Proposals().first().Columns, QStringList{"HIREDATE"});
    EXPECT_EQ(form->Proposals().first().Reason,
              QStringLiteral("範囲: HIREDATE >= :D; トレースで表スキャン"));

    // The scan belongs to the statement as handed over: an edited one no longer claims it.
    form->Editor()->setText(statement + QStringLiteral(" AND JOB = 'CLERK'"));
    form->Analyze();
    ASSERT_EQ(form->Proposals().size(), 1);
    // The reason lists the equality on JOB before the range on HIREDATE and no longer mentions the
    // trace.
    EXPECT_EQ(form->Proposals().first().Reason,
              QStringLiteral("等価: JOB = 'CLERK'; 範囲: HIREDATE >= :D"));
}

} // namespace
