// The script execution, stored program and explain-plan windows on the compatibility database.

#include "catalogue/objectkinds.h"
#include "components/lumemo.h"
#include "editors/ftable.h"
#include "editors/fview.h"
#include "session/assistcatalog.h"
#include "components/checkmessage.h"
#include "sqlexec/fexecprc.h"
#include "sqlexec/fexecscr.h"
#include "sqlexec/fsql.h"
#include "sqlexec/rdata.h"
#include "sqlexec/rexplan.h"

#include "../session/dbenv.h"
#include "mainwindowfixture.h"
#include "openpyxlreader.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QStringDecoder>
#include <QTabWidget>
#include <QToolButton>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ExecWindowsDb : public MainWindowFixture<>
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // When the base fixture skips the test, nothing past this point runs, so list stays null
        // and TearDown drops nothing.
        if (IsSkipped())
            return;
        // logOn returns the object list window, and every query in these tests uses its session.
        // The ASSERT ends SetUp early when logging on fails.
        list = logOn();
        ASSERT_NE(list, nullptr);
        // A table left behind by an earlier aborted run would make the CREATE TABLE statements in
        // the tests fail.
        dropTables();
        // The handler answers every check-message box in place of the user. It records the
        // question text and sets the first ticks.size() options of the box from ticks, by
        // position. It always answers mrYes. Example: ticks {true, false} checks option 0 and
        // unchecks option 1, and any third option keeps the state the window gave it.
        SetCheckMessageHandler([this](const QString &text, int, QList<TluInputOption> &options) {
            questions << text;
            for (qsizetype i = 0; i < options.size() && i < ticks.size(); ++i)
                options[i].Checked = ticks[i];
            return int(mrYes);
        });
    }
    void TearDown() override
    {
        // The handler captures this, so it is removed before the fixture goes away.
        SetCheckMessageHandler(nullptr);
        // list is null when SetUp was skipped or logging on failed, and the QPointer also turns
        // null once the window is deleted.
        if (list)
            dropTables();
        MainWindowFixture::TearDown();
    }
    void dropTables()
    {
        for (const char *sql : {"DROP TABLE SCOTT.LMSC_T", "DROP TABLE SCOTT.LMSC_T2"}) {
            // DROP throws when the table is not there; that case is expected and ignored.
            try {
                list->Session().ExecSQL(sql);
            } catch (const std::exception &) {
            }
            // The COMMIT runs whether or not the DROP succeeded. This way a failed statement does
            // not leave the session inside a transaction for the next one.
            list->Session().ExecSQL("COMMIT");
        }
    }
    // Writes the bytes as they are, with no text encoding, into the temporary folder and returns
    // the full path. A failed open is recorded but the test goes on. The file is flushed and
    // closed when f goes out of scope at the return.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // Counts the rows of SCOTT.LMSC_T on the window's own session, so it also sees that session's
    // uncommitted rows. The query is closed before returning so the session is free for the next
    // statement.
    int rows()
    {
        TluSQLQuery &q = list->Session().OpenSQL("SELECT COUNT(*) FROM SCOTT.LMSC_T");
        const int n = q.AsString(0).toInt();
        q.Close();
        return n;
    }

    // A QPointer, so a window the main window has closed leaves null here instead of a dangling
    // pointer.
    QPointer<TfrmObject> list;
    QTemporaryDir dir;
    // The text of every check-message box, in the order the boxes were shown.
    QStringList questions;
    // The check states handed to the options of each following box, by position.
    QList<bool> ticks;
};

TEST_F(ExecWindowsDb, scriptRunLogsEachStatementAndKeepsOnlyFailedScripts)
{
    // The three files are added out of order, but they run as 1_, 2_, 3_. Worked count: the first
    // file runs CREATE and INSERT 1. The second runs INSERT 2, fails on LMSC_NONE, then runs
    // INSERT 3, which needs no closing separator. The third runs INSERT 4. That gives five
    // successes, one error and four rows.
    const QString first = writeFile(
        "1_create.sql", "REM the table\nCREATE TABLE SCOTT.LMSC_T (A INTEGER)\n ; \n"
                        "INSERT INTO SCOTT.LMSC_T VALUES (1)\n;\n");
    // Only a line holding just the separator ends a statement, with blanks allowed, as " ; " in
    // the first file shows. ";;" does not end one, so the failing statement runs from INSERT INTO
    // SCOTT.LMSC_NONE to the ";" after VALUES (2).
    const QString second = writeFile(
        "2_fill.sql", "INSERT INTO SCOTT.LMSC_T VALUES (2)\n;\nINSERT INTO SCOTT.LMSC_NONE\n"
                      "VALUES (1)\n;;\n-- still the same statement\nVALUES (2)\n;\n"
                      "INSERT INTO SCOTT.LMSC_T VALUES (3)\n");
    // Shift_JIS, detected as every text file is.
    const QString third = writeFile(
        "3_sjis.sql", QStringEncoder("Shift_JIS")(QStringLiteral(
                          "-- 最後の行\nINSERT INTO SCOTT.LMSC_T VALUES (4)\n")));
    auto *form = TluForm::Create<TfrmExecScript>(list.data());
    main->AddChild(form);
    form->show();
    form->AddFiles({third, second, first});
    // The window lists the scripts in path order, whatever order they were added in.
    ASSERT_EQ(form->Files(), (QStringList{first, second, third}));

    ticks = {true, false}; // remove the successful scripts; go on after errors
    form->actExecExecute();

    EXPECT_EQ(questions.value(0), "スクリプトを実行しますか？");
    // The fourth row comes from the Shift_JIS file, which shows its text was decoded before the
    // statement ran.
    EXPECT_EQ(rows(), 4);
    const QString log = form->Log()->text();
    EXPECT_EQ(log.count("《正常終了》"), 5) << log.toStdString();
    EXPECT_EQ(log.count("《エラー》"), 1) << log.toStdString();
    // Success lines carry no statement text. The failed statement is quoted, and the line between
    // ";;" and "VALUES (2)" is shown as a marker.
    EXPECT_TRUE(log.contains("スクリプト実行 [ " + second + " ]\n《正常終了》\n《エラー》\n"
                             "INSERT INTO SCOTT.LMSC_NONE\nVALUES (1)\n;;\n  -- (中略) --\n"
                             "VALUES (2)\n"))
        << log.toStdString();
    // The ticked first option removes the scripts that succeeded, so only the one with an error
    // stays.
    EXPECT_EQ(form->Files(), QStringList{second});
    // The closing message reports how many errors the run had.
    EXPECT_EQ(prompter.messages.value(0),
              "スクリプトの実行を終了しました。\r\n( 1個のエラーが発生しました )");
    // With AutoCommit on nothing stays pending once the run is over.
    list->Session().ExecSQL("ROLLBACK");
    EXPECT_EQ(rows(), 4);
    // The log is plain text, also after the editor settings are applied again.
    TluMemo::ApplyEditorLookToAll();
    EXPECT_EQ(form->Log()->lexer(), nullptr);
}

TEST_F(ExecWindowsDb, scriptRunStopsAtTheFirstErrorWhenAsked)
{
    // The failing script sorts first, so with stop-at-error ticked the second script never runs.
    const QString bad = writeFile("1_bad.sql", "INSERT INTO SCOTT.LMSC_NONE VALUES (1)\n");
    const QString good = writeFile("2_good.sql", "CREATE TABLE SCOTT.LMSC_T (A INTEGER)\n");
    auto *form = TluForm::Create<TfrmExecScript>(list.data());
    main->AddChild(form);
    form->AddFiles({bad, good});
    // The second option is stop at the first error. The first option would remove successful
    // scripts, but none succeeds here.
    ticks = {true, true};
    form->actExecExecute();
    // Neither file is removed: the first failed and the second never ran.
    EXPECT_EQ(form->Files(), (QStringList{bad, good}));
    EXPECT_FALSE(form->Log()->text().contains("2_good.sql"));
    // The ticked option is stored in the program's Option settings after the run.
    EXPECT_TRUE(Option.ScriptErrStop);
}

TEST_F(ExecWindowsDb, theScriptWindowsSeparatorIsItsOwn)
{
    const QString script = writeFile(
        "1_slash.sql", "CREATE TABLE SCOTT.LMSC_T (A INTEGER)\n/\nINSERT INTO SCOTT.LMSC_T VALUES (1)\n");
    // The SQL window's separator is set to something other than what this window will use.
    Option.Separator = ";";
    auto *form = TluForm::Create<TfrmExecScript>(list.data());
    main->AddChild(form);
    auto *separator = form->findChild<QLineEdit *>("txtSeparater");
    ASSERT_NE(separator, nullptr);
    // With "/" as the separator the file holds two statements, CREATE then INSERT, which gives two
    // success lines and one row.
    separator->setText("/");
    form->AddFiles({script});
    // A name code assist read before the run.
    DictionaryNameCache &names = list->Session().NameCache;
    // A cache entry stored before the run. Its absence afterwards shows the run cleared the name
    // cache.
    names.Store("names", {}, {{"OLD"}});
    ASSERT_NE(names.Find("names", {}), nullptr);
    // Option 0 is unticked, so successful scripts stay in the list; option 1 is ticked, so the run
    // stops at an error.
    ticks = {false, true};
    form->actExecExecute();
    EXPECT_EQ(form->Log()->text().count("《正常終了》"), 2) << form->Log()->text().toStdString();
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(Option.Separator, ";"); // the SQL window's separator is not this window's
    // The script made a table: code assist reads the names again.
    EXPECT_EQ(names.Find("names", {}), nullptr);
}

TEST_F(ExecWindowsDb, functionRunShowsTheResultAndTypedValuesStay)
{
    TfrmExecProc *form = OpenExecProcedure(list, 52, "SCOTT", "GET_DEPT_NAME");
    ASSERT_NE(form, nullptr);
    // For a function, a RESULT row sits above its parameters, so a function with one parameter has
    // two rows.
    ASSERT_EQ(form->ParamList()->topLevelItemCount(), 2);
    EXPECT_EQ(form->ParamList()->topLevelItem(0)->text(0), "RESULT");
    // Typing goes through the in-place editor of the selected node.
    form->ParamList()->setCurrentItem(form->ParamList()->topLevelItem(1));
    ASSERT_TRUE(form->ParamEditor()->isVisible());
    // The keys go to the editor shown over row 1, which stores "10" as P_DEPTNO's value.
    QTest::keyClicks(form->ParamEditor(), "10");
    DictionaryNameCache &names = list->Session().NameCache;
    // A cache entry whose removal shows that the run cleared the name cache.
    names.Store("names", {}, {{"OLD"}});
    form->btnExecClick();
    EXPECT_EQ(names.Find("names", {}), nullptr); // the program may have made objects
    // RunState reads 1 after a run that ended normally. The empty-values test shows 0 after a
    // called-off run and 2 after an error.
    EXPECT_EQ(form->RunState(), 1);
    // The output gives the outcome, then each value after the run, with RESULT first.
    EXPECT_EQ(form->Output()->toPlainText(),
              "【 実行結果 】\n正常終了\n【 実行後パラメータ値 】\nRESULT : 経理部\nP_DEPTNO : 10");
    EXPECT_EQ(form->ParamList()->topLevelItem(0)->text(2), "経理部");
    EXPECT_EQ(prompter.messages.value(0), "プログラムを実行しました。");
}

TEST_F(ExecWindowsDb, runOpensEverySelectedProcedureAndFunctionAndPassesOverOtherRows)
{
    InstallSqlWindows(); // registers 実行(&E) of the object list
    ASSERT_TRUE(list->SelectNode({"SCOTT"}));
    // Clearing the find text and reloading lists every object of SCOTT, so the three names below
    // can be found.
    list->cmbFind->setCurrentText(QString());
    list->ReloadList(false);
    // The selection is cleared first so that only the rows chosen below are selected.
    list->lstObject->clearSelection();
    // Two stored programs and one table, DEPT.
    const QStringList names{"ADD_ORDER", "GET_DEPT_NAME", "DEPT"};
    for (int i = 0; i < list->lstObject->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = list->lstObject->topLevelItem(i);
        row->setSelected(names.contains(row->text(0)));
    }
    ASSERT_EQ(list->lstObject->selectedItems().size(), 3);
    // Runs the object list's action, by its name, on all selected rows at once.
    list->RunObjectAction("ObjectExec");
    // The table row is passed over without any message.
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('\n').toStdString();
    QStringList opened;
    // Each run window that was opened is counted. The table gets none, so the count is two.
    for (QWidget *w : main->ChildWindows())
        if (auto *f = qobject_cast<TfrmExecProc *>(w))
            opened << f->ParamList()->topLevelItem(0)->text(0);
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(ExecWindowsDb, tabMovesTheEditorAndTheWorkSpaceOpensTheWindow)
{
    InstallSqlWindows();
    list->ExecObject(51, "SCOTT", "ADD_ORDER"); // the work space's 実行(&E)
    TfrmExecProc *form = nullptr;
    for (QWidget *w : main->ChildWindows())
        if (auto *f = qobject_cast<TfrmExecProc *>(w))
            form = f;
    ASSERT_NE(form, nullptr);
    // ADD_ORDER has four parameter rows, with P_ORDER_ID last.
    ASSERT_EQ(form->ParamList()->topLevelItemCount(), 4);
    EXPECT_EQ(form->ParamList()->topLevelItem(3)->text(0), "P_ORDER_ID");
    form->ParamList()->setCurrentItem(form->ParamList()->topLevelItem(0));
    // "7" typed into row 0's editor is stored in row 0 when Tab moves the editor down to row 1.
    QTest::keyClicks(form->ParamEditor(), "7");
    QTest::keyClick(form->ParamEditor(), Qt::Key_Tab);
    QTest::keyClicks(form->ParamEditor(), "8");
    // Backtab stores "8" into row 1 and moves back, and the editor shows row 0's stored value
    // again.
    QTest::keyClick(form->ParamEditor(), Qt::Key_Backtab);
    EXPECT_EQ(form->ParamList()->currentItem(), form->ParamList()->topLevelItem(0));
    EXPECT_EQ(form->ParamEditor()->text(), "7");
    // Params() holds the stored values in list order.
    EXPECT_EQ(form->Params().value(0).value, "7");
    EXPECT_EQ(form->Params().value(1).value, "8");
}

TEST_F(ExecWindowsDb, scriptListMovesAndRemovesSelectedItems)
{
    auto *form = TluForm::Create<TfrmExecScript>(list.data());
    main->AddChild(form);
    // The paths need not exist to be listed. They are shown sorted as a, b, c.
    form->AddFiles({"/s/b.sql", "/s/a.sql", "/s/c.sql"});
    QListWidget *l = form->ScriptList();
    l->item(0)->setSelected(true);
    // Worked: a sits at the top and is selected; Down gives b, a, c, and the selection follows a
    // to row 1.
    form->actDownExecute();
    EXPECT_EQ(form->Files(), (QStringList{"/s/b.sql", "/s/a.sql", "/s/c.sql"}));
    EXPECT_TRUE(l->item(1)->isSelected());
    // The first Up moves a back to row 0; the second finds nothing above it and changes nothing.
    form->actUpExecute();
    form->actUpExecute(); // nothing above the top
    EXPECT_EQ(form->Files(), (QStringList{"/s/a.sql", "/s/b.sql", "/s/c.sql"}));
    // a stays selected, so with c selected as well, Delete removes both and leaves b.
    l->item(2)->setSelected(true);
    form->actDeleteExecute();
    EXPECT_EQ(form->Files(), QStringList{"/s/b.sql"});
}

TEST_F(ExecWindowsDb, emptyValuesAskOnceAndErrorsAreReported)
{
    // The window opens with every value empty.
    TfrmExecProc *form = OpenExecProcedure(list, 51, "SCOTT", "RAISE_SALARY");
    ASSERT_NE(form, nullptr);
    // One No answer to the empty-values question leaves the window unrun, so RunState stays 0.
    prompter.answers = {mrNo};
    form->btnExecClick();
    EXPECT_EQ(prompter.messages, QStringList{"未入力の項目が有りますが処理を続けますか？"});
    EXPECT_EQ(form->RunState(), 0);

    form->SetValue(0, "10");
    // A quoted text where the procedure takes a number makes the server raise an error.
    form->SetValue(1, "'not a number'");
    prompter.messages.clear();
    form->btnExecClick();
    EXPECT_EQ(form->RunState(), 2);
    EXPECT_TRUE(form->Output()->toPlainText().endsWith("エラーが発生しました。"));
    // All values are filled, so no empty-values question comes first. The one message is the error
    // box.
    EXPECT_EQ(prompter.messages.size(), 1); // the error box, no question
    // Discards whatever the failed call left in the session.
    list->Session().ExecSQL("ROLLBACK");
}

// The SQL window in explain mode, with the compatibility server writing the trace files.
class ExplainDb : public ExecWindowsDb
{
protected:
    void SetUp() override
    {
        ExecWindowsDb::SetUp();
        // The base SetUp can return after a failed ASSERT without ending the test, so the failure
        // is checked before list is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The trace variables are set before the SQL window is created. Without PDCLTPATH the
        // explain run refuses to start, as the last test shows.
        qputenv("PDCLTPATH", trace.path().toUtf8());
        qputenv("PDSQLTRACE", "4096");
        qputenv("PDUAPREPLVL", "a");
        form = TluForm::Create<TfrmSQL>(list.data());
        main->AddChild(form);
        form->show();
        // The explain button is left down, so each actExecExecute explains instead of running.
        form->ExplainButton()->setChecked(true);
    }
    void TearDown() override
    {
        // The variables belong to the whole process, so they are removed for the tests that
        // follow.
        for (const char *name : {"PDCLTPATH", "PDSQLTRACE", "PDUAPREPLVL"})
            qunsetenv(name);
        ExecWindowsDb::TearDown();
    }
    // Replaces the editor text and runs it, which explains it while the button is down.
    void explain(const QString &text)
    {
        form->Editor()->setText(text);
        form->actExecExecute();
    }
    // Gives one "caption|objects" string per plan node, in node order, such as "TABLE
    // SCAN|SCOTT.EMP". A node without tables gives "SELECT STATEMENT|".
    QStringList captionsAndObjects() const
    {
        QStringList out;
        for (const PlanNode &n : form->ExplainFrame()->Plan().nodes)
            out << n.caption + u'|' + n.objects;
        return out;
    }

    QTemporaryDir trace;
    QPointer<TfrmSQL> form;
};

TEST_F(ExplainDb, toggleShowsThePlanPagesAndAJoinShowsBothTables)
{
    // With the explain button down, the result pages are hidden and the plan frame is shown.
    EXPECT_FALSE(form->ResultPages()->isVisibleTo(form));
    EXPECT_TRUE(form->ExplainFrame()->isVisibleTo(form));
    // Only the first statement is explained. The comment is dropped and the lines are joined with
    // single blanks. The query on SCOTT.NOT_THERE never runs, so no message appears.
    explain("SELECT E.ENAME, D.DNAME -- the names\n  FROM SCOTT.EMP E, SCOTT.DEPT D\n"
            " WHERE D.DEPTNO = E.DEPTNO;\n;\nSELECT * FROM SCOTT.NOT_THERE");
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
    EXPECT_EQ(form->ExplainFrame()->PlanStatement(),
              "SELECT E.ENAME, D.DNAME FROM SCOTT.EMP E, SCOTT.DEPT D WHERE D.DEPTNO = E.DEPTNO ");
    const QStringList nodes = captionsAndObjects();
    EXPECT_EQ(nodes.value(0), "SELECT STATEMENT|");
    // Each table appears in exactly one node.
    EXPECT_TRUE(nodes.filter("SCOTT.EMP").size() == 1) << nodes.join('\n').toStdString();
    EXPECT_TRUE(nodes.filter("SCOTT.DEPT").size() == 1) << nodes.join('\n').toStdString();
    // The note stays hidden for a query. The delete test below shows it for a data change.
    EXPECT_FALSE(form->ExplainFrame()->Note()->isVisibleTo(form));
    // The root is expanded; scans of whole tables are drawn in red.
    QTreeWidgetItem *root = form->ExplainFrame()->Tree()->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->isExpanded());
    // The copy and the workbook hold the same rows, the first at the top level.
    Option.PasteDialog = false;
    Option.PasteColumn = 0;
    form->ExplainFrame()->CopyPlan();
    // Rows end in CRLF and fields are tab-separated. The root is not indented, and each level
    // below adds two blanks and the corner.
    const QStringList copied = QApplication::clipboard()->text().split("\r\n", Qt::SkipEmptyParts);
    EXPECT_EQ(copied.size(), nodes.size());
    EXPECT_TRUE(copied.value(0).startsWith("SELECT STATEMENT\t"));
    EXPECT_TRUE(copied.value(1).startsWith("  ┗SELECT\t"));
    // With the dialog off, the workbook is written into the folder given here, which is the trace
    // folder.
    Option.ExcelDialog = false;
    Option.ExcelDir = trace.path();
    const QString book = form->ExplainFrame()->ExportToWorkbook();
    ASSERT_FALSE(book.isEmpty());
    // openpyxl reads the file back. Row 1 holds the headings and the plan starts in row 2.
    const QJsonObject report = readWithOpenpyxl(book);
    EXPECT_EQ(cellReport(report, "Sheet1", "A1").value("v").toString(), "操作");
    EXPECT_EQ(cellReport(report, "Sheet1", "A2").value("v").toString(), "SELECT STATEMENT");
    EXPECT_EQ(cellReport(report, "Sheet1", "A3").value("v").toString(), "  ┗SELECT");
    // With the plan button up the frame shows nothing and offers no copy.
    form->ExplainFrame()->PlanButton()->setChecked(false);
    EXPECT_FALSE(form->ExplainFrame()->CopyButton()->isEnabled());
    // Raising the explain button brings the result pages back.
    form->ExplainButton()->setChecked(false);
    EXPECT_TRUE(form->ResultPages()->isVisibleTo(form));
}

TEST_F(ExplainDb, explainOfADeleteKeepsTheRowsAndThePendingWork)
{
    Option.AutoCommit = false; // only then does work stay pending
    list->Session().ExecSQL("CREATE TABLE SCOTT.LMSC_T (A INTEGER)");
    list->Session().ExecSQL("COMMIT");
    // Work stays pending between runs only with AutoCommit off.
    Option.AutoCommit = false;
    // Restore puts AutoCommit back on at scope exit, even when an ASSERT ends the test early, so
    // later tests run with it on.
    struct Restore
    {
        ~Restore() { Option.AutoCommit = true; }
    } restore;
    list->Session().ExecSQL("INSERT INTO SCOTT.LMSC_T VALUES (1)"); // pending, not committed
    // The explain runs the delete and rolls it back. The count of 1 shows the pending insert
    // survived that rollback.
    explain("DELETE FROM SCOTT.LMSC_T WHERE A > 0");
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
    EXPECT_EQ(rows(), 1);
    // The note is shown for a statement that changes data.
    EXPECT_TRUE(form->ExplainFrame()->Note()->isVisibleTo(form));
    EXPECT_TRUE(captionsAndObjects().contains("TABLE SCAN|SCOTT.LMSC_T"))
        << captionsAndObjects().join('\n').toStdString();
    // Rolling back now removes the insert, which shows it was still pending and not committed by
    // the explain.
    list->Session().ExecSQL("ROLLBACK");
    EXPECT_EQ(rows(), 0);
}

TEST_F(ExplainDb, viewWindowExplainsTheStatementOfItsDataPage)
{
    InstallTableWindow(); // the object list's windows, the view window among them
    OpenObjectWindow(list, okView, "SCOTT", "V_EMP", 0);
    TfrmView *view = nullptr;
    for (QWidget *w : main->ChildWindows())
        if (auto *v = qobject_cast<TfrmView *>(w))
            view = v;
    ASSERT_NE(view, nullptr);
    // The view window has an explain page among its tabs.
    const int page = view->pagMain->indexOf(view->tabExplan);
    ASSERT_GE(page, 0);
    EXPECT_EQ(view->pagMain->tabText(page), "実行計画");
    // Selecting the page is all it takes; no other call is made before the plan is read.
    view->pagMain->setCurrentIndex(page);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
    // The explained statement is the data page's query on the view, and the plan shows it reading
    // SCOTT.EMP.
    EXPECT_TRUE(view->fraExplan->PlanStatement().contains("V_EMP"))
        << view->fraExplan->PlanStatement().toStdString();
    QStringList objects;
    for (const PlanNode &n : view->fraExplan->Plan().nodes)
        objects << n.objects;
    EXPECT_TRUE(objects.join(' ').contains("SCOTT.EMP")) << objects.join('|').toStdString();
    view->SetIsChanged(false);
}

// What the server sees of the other connections, read on a connection of its own.
class ServerView
{
public:
    // A connection of its own, opened with the test logon and closed in the destructor.
    ServerView() { m_session.Open(testLogon()); }
    ~ServerView() { m_session.Close(); }

    // Connections of this database (other than this one) inside a transaction.
    int openTransactions()
    {
        // pg_backend_pid() leaves out this connection itself. The LIKE pattern also matches the
        // aborted form of the idle-in-transaction state.
        return number("SELECT COUNT(*) FROM pg_stat_activity WHERE pid <> pg_backend_pid() "
                      "AND datname = current_database() AND state LIKE 'idle in transaction%'");
    }
    // Commits before each query so the result reflects what other connections committed since the
    // last call. It returns -1 when the query gives no row, and the text is trimmed before toInt.
    int number(const QString &sql)
    {
        m_session.ExecSQL("COMMIT"); // a fresh snapshot
        TluSQLQuery &q = m_session.OpenSQL(sql);
        const int n = q.Eof() ? -1 : q.AsString(0).trimmed().toInt();
        q.Close();
        return n;
    }

private:
    HiRDBSession m_session;
};

// After an explain the window goes on running statements: each reaches the server, is
// committed, and no transaction is left open; explaining again works.
TEST_F(ExplainDb, statementsRunAfterAnExplainReachTheServerAndLeaveNoTransactionOpen)
{
    list->Session().ExecSQL("CREATE TABLE SCOTT.LMSC_T (A INTEGER)");
    list->Session().ExecSQL("COMMIT");
    // Opened after the table is committed, so its first snapshot already includes the table.
    ServerView server;
    // As the user does it: the buttons, the run action and typing into the editor.
    QAction *run = form->findChild<QAction *>("actExec");
    ASSERT_NE(run, nullptr);
    // Each click toggles the button; this one raises it, so the next trigger runs the query.
    form->ExplainButton()->click(); // up: the fixture left it down
    ASSERT_FALSE(form->ExplainButton()->isChecked());
    form->Editor()->setText("SELECT * FROM SCOTT.DEPT");
    // With the button up, triggering the action runs the query and fills a result frame.
    run->trigger();
    ASSERT_FALSE(form->ResultFrames().isEmpty());
    EXPECT_GT(form->ResultFrames().first()->RowCount(), 0);

    // Pressing the button again makes the next trigger explain.
    form->ExplainButton()->click();
    run->trigger();
    EXPECT_TRUE(captionsAndObjects().contains("TABLE SCAN|SCOTT.DEPT"))
        << captionsAndObjects().join('\n').toStdString();
    // The explain leaves no transaction open on the window's connection.
    EXPECT_EQ(server.openTransactions(), 0);

    form->ExplainButton()->click();
    form->Editor()->setText("INSERT INTO SCOTT.LMSC_T VALUES (1)");
    form->Editor()->setFocus();
    // A key typed into the editor as the user would; the ASSERT then checks that the run action is
    // enabled.
    QTest::keyClicks(form->Editor(), " ");
    ASSERT_TRUE(run->isEnabled());
    run->trigger();
    // The separate connection sees the insert, so it was committed.
    EXPECT_EQ(server.number("SELECT COUNT(*) FROM SCOTT.LMSC_T"), 1);
    EXPECT_EQ(server.openTransactions(), 0);
    form->Editor()->setText("UPDATE SCOTT.LMSC_T SET A = 2");
    run->trigger();
    EXPECT_EQ(server.number("SELECT MAX(A) FROM SCOTT.LMSC_T"), 2);
    EXPECT_EQ(server.openTransactions(), 0);
    // Each data change shows its completion box through the check-message handler: two boxes, one
    // for the insert and one for the update.
    EXPECT_EQ(questions.filter("SQLを実行しました").size(), 2) << questions.join('|').toStdString();

    // Explaining again after those runs still works and leaves nothing open.
    form->ExplainButton()->click();
    form->Editor()->setText("SELECT * FROM SCOTT.EMP");
    run->trigger();
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
    EXPECT_TRUE(captionsAndObjects().contains("TABLE SCAN|SCOTT.EMP"))
        << captionsAndObjects().join('\n').toStdString();
    EXPECT_EQ(server.openTransactions(), 0);
}

// Only a query is explained as it is; a statement that changes data is rolled back; a
// definition, a call or a second statement is refused and never reaches the server.
TEST_F(ExplainDb, definitionsCallsAndSecondStatementsAreRefusedAndChangeNothing)
{
    list->Session().ExecSQL("CREATE TABLE SCOTT.LMSC_T (A INTEGER)");
    list->Session().ExecSQL("INSERT INTO SCOTT.LMSC_T VALUES (1)");
    list->Session().ExecSQL("COMMIT");
    ServerView server;
    // A drop, a create, a call and a comment: each one is refused with the same single message,
    // and the table keeps its row.
    for (const char *text : {"DROP TABLE SCOTT.LMSC_T", "CREATE TABLE SCOTT.LMSC_T2 (A INTEGER)",
                             "CALL NO_SUCH_PROCEDURE()", "COMMENT ON TABLE SCOTT.LMSC_T IS 'x'"}) {
        prompter.messages.clear();
        explain(text);
        EXPECT_EQ(prompter.messages,
                  QStringList{"実行計画を表示できるのは問い合わせ(SELECT)とデータ操作"
                              "(INSERT・UPDATE・DELETE)のSQLだけです。"})
            << text;
        EXPECT_EQ(server.number("SELECT COUNT(*) FROM SCOTT.LMSC_T"), 1) << text;
    }
    // pg_tables holds unquoted names in lower case, so LMSC_T2 is looked up as 'lmsc_t2'.
    EXPECT_EQ(server.number("SELECT COUNT(*) FROM pg_tables WHERE tablename = 'lmsc_t2'"), 0);
    // Only the statement before the first semicolon is explained: the one after never runs.
    prompter.messages.clear();
    // The DELETE after the semicolon on the same line is cut off and never runs.
    explain("SELECT A FROM SCOTT.LMSC_T; DELETE FROM SCOTT.LMSC_T");
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
    EXPECT_EQ(form->ExplainFrame()->PlanStatement(), "SELECT A FROM SCOTT.LMSC_T ");
    EXPECT_EQ(server.number("SELECT COUNT(*) FROM SCOTT.LMSC_T"), 1);
    // A delete written with a tab is still a delete: rolled back.
    prompter.messages.clear();
    // A tab between the words still classifies the statement as a delete. It is explained and
    // rolled back, and the note is shown.
    explain("DELETE\tFROM SCOTT.LMSC_T");
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
    EXPECT_TRUE(form->ExplainFrame()->Note()->isVisibleTo(form));
    EXPECT_EQ(server.number("SELECT COUNT(*) FROM SCOTT.LMSC_T"), 1);
    EXPECT_EQ(server.openTransactions(), 0);
}

TEST_F(ExplainDb, withoutTheTraceFolderNothingRuns)
{
    // Without PDCLTPATH the explain stops with this message before anything runs, so NOT_THERE
    // raises no error and the plan stays empty.
    qunsetenv("PDCLTPATH");
    explain("SELECT * FROM SCOTT.NOT_THERE");
    EXPECT_EQ(prompter.messages,
              QStringList{"実行計画アクセスパス情報ファイルが見つかりません。\r\n"
                          "環境変数PDCLTPATH・PDSQLTRACE・PDUAPREPLVLの設定を確認してください。"});
    EXPECT_TRUE(form->ExplainFrame()->Plan().nodes.isEmpty());
}

} // namespace
