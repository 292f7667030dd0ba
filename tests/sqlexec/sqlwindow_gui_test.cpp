/*
 * Drives the SQL execution window, its result frame and the dialogs around them against a live
 * database, skipping every test unless LUMARA_TEST_DSN names one. The SqlWindowDb fixture installs
 * an in-memory secret store, a recording prompter and a check-message handler that logs each text
 * and answers it. It then builds the main window, logs an object list on with the scott() values
 * and drops the fixed test tables. Tests act through window actions, the editor, grid clicks and
 * keys, then compare tab texts, grid text, recorded messages and rows read back over the same
 * session. TearDown closes child windows before the session goes, rolls back what AutoCommit left
 * open, drops all tables, then frees globals and restores the prompter.
 */
#include "app/fmain.h"
#include "base/globals.h"
#include "base/luregistry.h"
#include "base/startup.h"
#include "catalogue/fobject.h"
#include "components/lumemo.h"
#include "components/lusub.h"
#include "platform/keychain.h"
#include "platform/textfile.h"
#include "session/dhirdb.h"
#include "session/sessionwork.h"
#include "components/checkmessage.h"
#include "sqlexec/colwidths.h"
#include "sqlexec/datamodel.h"
#include "sqlexec/editbutton.h"
#include "sqlexec/feditstring.h"
#include "sqlexec/fsql.h"
#include "sqlexec/fsqllog.h"
#include "sqlexec/ftablelist.h"
#include "sqlexec/rdata.h"
#include "sqlexec/runworker.h"
#include "sqlexec/sqldesign.h"
#include "sqlexec/sqllog.h"
#include <QGraphicsView>

#include "../session/serveractivity.h"
#include "openpyxlreader.h"
#include "qtprint.h"
#include "recordingprompter.h"
#include "sessionrows.h"
#include "tempenv.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every connection setting comes from here; an unset variable gives an empty string.
QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

// Each test gets a fresh main window, session and recorded message lists, all built in SetUp and
// torn down in TearDown.
class SqlWindowDb : public ::testing::Test
{
protected:
    // These names are dropped both before and after each test, so a table left by an aborted run
    // cannot make a test's CREATE TABLE fail.
    static constexpr const char *kTables[] = {"LMSQ_PK", "LMSQ_DUP", "LMSQ_SCRIPT", "LMSQ_DATES"};

    // Order matters: prompter and message handler go in before any window exists, and globals are
    // set up before the main window is built.
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp with main still null, so TearDown skips all window and
        // table cleanup.
        if (env("LUMARA_TEST_DSN").isEmpty())
            GTEST_SKIP() << "LUMARA_TEST_DSN is not set: the compatibility database is not running";
        // TearDown sets the store back to null, so the in-memory store lives for one test only.
        platform::setSecretStore(std::make_unique<platform::MemorySecretStore>());
        // The previous prompter is kept so TearDown can put it back; the recording prompter
        // collects texts in prompter.messages, which tests check.
        previous = SetPrompter(&prompter);
        // Each check message is logged in messages, and every option it offers gets Checked set to
        // tickOptions, which is how tests tick the continue or do-not-show-again boxes. The button
        // kind sits in the low four bits of flags: yes/no dialogs get mrYes, all others mrOk.
        SetCheckMessageHandler(
            [this](const QString &text, int flags, QList<TluInputOption> &options) {
                messages << text;
                for (TluInputOption &o : options)
                    o.Checked = tickOptions;
                return (flags & 0x0F) == mfYesNo ? int(mrYes) : int(mrOk);
            });
        InitGlobals();
        // The main window owns the SQL windows and object lists; deleting it in TearDown closes
        // the session.
        main = new TfrmMain;
        main->resize(1440, 900); // a desktop's main window, not the test screen's first-start size
        main->show();
        InstallSqlWindows();
        // objects is a QPointer, so it turns null when a test closes the object list, and TearDown
        // checks that.
        objects = CreateObjectList(scott());
        ASSERT_NE(objects, nullptr);
        // The session belongs to the object list; this raw pointer is valid only while the list
        // lives.
        session = &objects->Session();
        for (const char *t : kTables)
            dropTable(t);
    }
    void TearDown() override
    {
        // Null when SetUp skipped or failed before the window was built.
        if (main) {
            // Windows close before their session ends, as they do in the program.
            for (QWidget *w : main->ChildWindows())
                if (w != objects)
                    w->close();
            // A test that closed the object list ended its session: clean up on one of our own.
            std::unique_ptr<HiRDBSession> cleanup;
            // Without the object list its session is gone; a new one is opened with the same
            // logon, and the unique_ptr closes it when this block ends, after the drops.
            if (!objects) {
                cleanup = std::make_unique<HiRDBSession>();
                cleanup->Open(scott());
                session = cleanup.get();
            }
            if (!Option.AutoCommit) { // what a test left uncommitted is not kept
                // Runs before the drops so the test's uncommitted rows are discarded rather than
                // committed by dropTable's COMMIT.
                session->ExecSQL("ROLLBACK");
                Option.AutoCommit = true;
            }
            for (const char *t : kTables)
                dropTable(t);
            // Tables named by ownTable, holding the process id, are dropped the same way as the
            // fixed ones.
            for (const QString &t : ownTables)
                dropTable(t.toLatin1().constData());
            delete main; // closes the session
        }
        FreeGlobals();
        SetCheckMessageHandler(nullptr);
        // When SetUp skipped, previous and main are both null and no prompter was installed, so
        // none is restored.
        if (previous || main)
            SetPrompter(previous);
        platform::setSecretStore(nullptr);
    }

    // User, password and DSN from the environment; the last two fields stay empty.
    LogonValues scott() const
    {
        return {
            env("LUMARA_TEST_USER"), env("LUMARA_TEST_PASSWORD"), env("LUMARA_TEST_DSN"), {}, {}};
    }

    // The name is appended unquoted after "SCOTT.", so it must be a plain identifier. A failed
    // drop, such as of a table that does not exist, is ignored.
    void dropTable(const char *name)
    {
        try {
            session->ExecSQL(QStringLiteral("DROP TABLE SCOTT.") + name);
        } catch (const ELuError &) {
        }
        // COMMIT runs whether or not the drop succeeded, so the next statement starts in a new
        // transaction.
        session->ExecSQL("COMMIT");
    }

    // Each setup statement is committed at once, so frames opened later and readBack both see it.
    void exec(const QString &sql)
    {
        session->ExecSQL(sql);
        session->ExecSQL("COMMIT");
    }

    // Each row comes back as one string with fields joined by "|" and NULL written as "NULL", as
    // the expectations below show.
    QStringList readBack(const QString &sql) { return SessionRows(*session, sql); }

    // A table name of this test process, so that runs side by side do not meet; the table is
    // dropped at the end of the test.
    QString ownTable(const QString &stem, const QString &suffix = QString())
    {
        // With stem "LMDT", process id 4321 and suffix "_BRAND", the name is "LMDT4321_BRAND". It
        // is recorded before the drop, so TearDown drops it even when the test fails early.
        const QString name = stem + QString::number(QCoreApplication::applicationPid()) + suffix;
        ownTables << name;
        dropTable(name.toLatin1().constData());
        return name;
    }

    // Opens sql in frame for editing (on screen when shown); fails unless it can be written back.
    void openWritable(TfraData &frame, const QString &sql, bool shown = false)
    {
        // Tests that click or open editors need the frame sized and exposed before the grid reacts
        // to input.
        if (shown) {
            frame.resize(600, 300);
            frame.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        }
        // Session and update mode must be set before OpenSQL; Writable only has meaning after the
        // query is open.
        frame.SetSession(session);
        frame.SetUpdateMode(true);
        ASSERT_TRUE(frame.OpenSQL(sql)) << sql.toStdString();
        ASSERT_TRUE(frame.Writable()) << sql.toStdString();
    }

    // Triggering ViewSQL opens the window; the first TfrmSQL among the main window's children is
    // returned, or null when there is none.
    TfrmSQL *openSqlWindow()
    {
        main->Action("ViewSQL")->trigger();
        for (QWidget *w : main->ChildWindows())
            if (auto *f = qobject_cast<TfrmSQL *>(w))
                return f;
        return nullptr;
    }

    // Tab captions in page order, so a run's result count can be compared as a list.
    QStringList tabTexts(TfrmSQL *w)
    {
        QStringList texts;
        for (int i = 0; i < w->ResultPages()->count(); ++i)
            texts << w->ResultPages()->tabText(i);
        return texts;
    }

    // Names from ownTable, dropped in TearDown.
    QStringList ownTables;
    // Temporary environment; its path holds TempFolder() and its settingsFile() is the registry
    // file read back in the splitter test.
    TempEnvironment tempEnv;
    RecordingPrompter prompter;
    // Only texts from the check-message handler; prompter texts go to prompter.messages.
    QStringList messages;
    // Value given to every option of each check message; tests flip it before a run to tick or
    // clear the boxes.
    bool tickOptions = false;
    TluPrompter *previous = nullptr;
    TfrmMain *main = nullptr;
    // Guarded pointer, so TearDown can tell whether a test closed the object list.
    QPointer<TfrmObject> objects;
    // Points into the object list, or into TearDown's own cleanup session once the list is gone.
    HiRDBSession *session = nullptr;
};

} // namespace

// Statements split by ";" lines each get a result tab, named in order; a later run with one query
// leaves a single tab.
TEST_F(SqlWindowDb, threeQueriesFillThreeResultTabsAndTheNextRunLeavesOne)
{
    TfrmSQL *w = openSqlWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "SQL 実行 - " + session->Caption());
    w->Editor()->setText("SELECT * FROM SCOTT.DEPT\n;\nSELECT * FROM SCOTT.EMP\n;\n"
                         "WITH G AS (SELECT * FROM SCOTT.SALGRADE) SELECT * FROM G\n");
    w->actExecExecute();
    EXPECT_EQ(tabTexts(w), (QStringList{"結果", "結果2", "結果3"}))
        << messages.join('\n').toStdString();
    ASSERT_EQ(w->ResultFrames().size(), 3);
    // The server's own counts are what each result frame must match.
    const QStringList counts = {readBack("SELECT COUNT(*) FROM SCOTT.DEPT").value(0),
                                readBack("SELECT COUNT(*) FROM SCOTT.EMP").value(0)};
    EXPECT_EQ(QString::number(w->ResultFrames()[0]->RowCount()), counts[0]);
    TfraData *emp = w->ResultFrames()[1];
    // A frame opens with its first block of rows only, so EMP is read in full before its count is
    // compared.
    emp->FetchAll();
    EXPECT_EQ(QString::number(emp->RowCount()), counts[1]);
    // No check message came up: all three queries ran without error.
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    w->Editor()->setText("SELECT * FROM SCOTT.DEPT");
    w->actExecExecute();
    EXPECT_EQ(tabTexts(w), QStringList{"結果"});
    EXPECT_EQ(w->ResultFrames().size(), 1);
}

// The second query yields 300000 rows, far more than one block, so FetchAll keeps reading long
// enough for a run to be asked for during it.
TEST_F(SqlWindowDb, aRunWaitsWhileAResultReadsItsRowsAndTheReadGoesOnToTheEnd)
{
    TfrmSQL *w = openSqlWindow();
    ASSERT_NE(w, nullptr);
    w->Editor()->setText("SELECT * FROM SCOTT.DEPT\n;\n"
                         "SELECT G AS ID FROM generate_series(1, 300000) G\n");
    w->actExecExecute();
    ASSERT_EQ(w->ResultFrames().size(), 2);
    // Guarded pointer: it turns null when a later run replaces the result tabs and deletes the
    // frame.
    QPointer<TfraData> second = w->ResultFrames()[1];
    // The run is asked for while the second result reads every row.
    bool asked = false;
    const QMetaObject::Connection runAgain = QObject::connect(
        second->Grid()->model(), &QAbstractItemModel::rowsInserted, second, [&] {
            // Only the first inserted block asks; the run is queued with zero delay, so it starts
            // from the event loop the read keeps turning rather than from inside the signal.
            if (!asked)
                QTimer::singleShot(0, w, [&] { w->actExecExecute(); });
            asked = true;
        });
    // The asked-for run was refused and the read was not cut short, so FetchAll still reports
    // success.
    EXPECT_TRUE(second->FetchAll());
    QObject::disconnect(runAgain);
    ASSERT_TRUE(asked);
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(second->RowCount(), 300000);
    // The refusal reached the user once, through the prompter.
    EXPECT_EQ(prompter.messages, QStringList{WorkRunningText()});
    EXPECT_EQ(tabTexts(w), (QStringList{"結果", "結果2"}));

    // Once the read is over, the run goes.
    w->Editor()->setText("SELECT * FROM SCOTT.DEPT");
    w->actExecExecute();
    EXPECT_EQ(tabTexts(w), QStringList{"結果"});
    // With no read running, the one-query run replaced both tabs and deleted the second frame.
    EXPECT_TRUE(second.isNull());
}

// DDL, DML and a query in one script run top to bottom; each non-query shows a message with its
// affected row count.
TEST_F(SqlWindowDb, aScriptOfQueriesUpdatesAndDdlRunsInOrder)
{
    TfrmSQL *w = openSqlWindow();
    ASSERT_NE(w, nullptr);
    w->Editor()->setText("CREATE TABLE SCOTT.LMSQ_SCRIPT (A INTEGER, B VARCHAR(10))\n;\n"
                         "INSERT INTO SCOTT.LMSQ_SCRIPT VALUES (1, 'one')\n;\n"
                         "INSERT INTO SCOTT.LMSQ_SCRIPT VALUES (2, 'two')\n;\n"
                         "UPDATE SCOTT.LMSQ_SCRIPT SET B = 'x' -- every row\n;\n"
                         "SELECT A, B FROM SCOTT.LMSQ_SCRIPT ORDER BY A\n;\n"
                         "DELETE FROM SCOTT.LMSQ_SCRIPT WHERE A = 1\n");
    // Unticked, the result dialogs keep showing, one per non-query statement.
    tickOptions = false;
    w->actExecExecute();
    // CREATE reports 0 rows, each INSERT 1, the UPDATE both rows (2), the DELETE 1.
    EXPECT_EQ(messages, (QStringList{" SQLを実行しました。\r\n(対象：0 レコード )",
                                     " SQLを実行しました。\r\n(対象：1 レコード )",
                                     " SQLを実行しました。\r\n(対象：1 レコード )",
                                     " SQLを実行しました。\r\n(対象：2 レコード )",
                                     " SQLを実行しました。\r\n(対象：1 レコード )"}));
    // The frame of the only SELECT holds what it saw after the UPDATE and before the DELETE.
    TfraData *result = w->DataFrame();
    ASSERT_EQ(result->RowCount(), 2);
    EXPECT_EQ(result->DisplayText(0, 1), "x");
    // After the DELETE only the row with A = 2 remains, its B set to x.
    EXPECT_EQ(readBack("SELECT A, B FROM SCOTT.LMSQ_SCRIPT"), QStringList{"2|x"});

    // Ticking "do not show further result dialogs" silences the rest of the run.
    messages.clear();
    // The box ticked in the first dialog silences the second, so two INSERTs give one message;
    // both still ran, taking the table from 1 row to 3.
    tickOptions = true;
    w->Editor()->setText("INSERT INTO SCOTT.LMSQ_SCRIPT VALUES (3, 'c')\n;\n"
                         "INSERT INTO SCOTT.LMSQ_SCRIPT VALUES (4, 'd')\n");
    w->actExecExecute();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(readBack("SELECT COUNT(*) FROM SCOTT.LMSQ_SCRIPT"), QStringList{"3"});
}

TEST_F(SqlWindowDb, aFailingStatementSelectsItsLinesAndStopsUnlessContinued)
{
    TfrmSQL *w = openSqlWindow();
    ASSERT_NE(w, nullptr);
    const QString text =
        "SELECT * FROM SCOTT.DEPT\n;\nSELECT *\n  FROM SCOTT.NO_SUCH_TABLE_LMSQ\n;\n"
        "SELECT * FROM SCOTT.EMP\n";
    w->Editor()->setText(text);
    // With the option unticked, the error dialog ends the run at the failing statement.
    tickOptions = false;
    w->actExecExecute();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("no_such_table_lmsq", Qt::CaseInsensitive))
        << messages[0].toStdString();
    int l1, i1, l2, i2;
    w->Editor()->getSelection(&l1, &i1, &l2, &i2);
    EXPECT_EQ(l1, 2);
    EXPECT_EQ(i1, 0);
    EXPECT_EQ(l2, 4);
    // Only the first query produced a tab.
    EXPECT_EQ(tabTexts(w), QStringList{"結果"}); // the run stopped at the failure

    // Continuing after the error runs the query after it.
    messages.clear();
    w->Editor()->setText(text);
    // Ticked, the error dialog continues the run: one message for the error, and the EMP query
    // after it gets the second tab.
    tickOptions = true;
    w->actExecExecute();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(tabTexts(w), (QStringList{"結果", "結果2"}));
}

// A statement with :A first fills the parameter grid and waits; a second run with a value typed
// runs the query.
TEST_F(SqlWindowDb, aBindVariablePromptsFirstAndRunsWithTheValueTyped)
{
    TfrmSQL *w = openSqlWindow();
    ASSERT_NE(w, nullptr);
    const QString empno = readBack("SELECT MIN(EMPNO) FROM SCOTT.EMP").value(0);
    w->Editor()->setText("SELECT EMPNO FROM SCOTT.EMP WHERE EMPNO = :A");
    w->actExecExecute();
    // The parameter grid shows, one row per variable, and the query is not opened on the first
    // run.
    EXPECT_FALSE(w->ParamGrid()->isHidden());
    EXPECT_EQ(main->StatusText(2), "バインド変数値を入力して下さい。");
    EXPECT_FALSE(w->DataFrame()->IsOpen());
    ASSERT_EQ(w->ParamGrid()->rowCount(), 1);
    EXPECT_EQ(w->ParamGrid()->item(0, 0)->text(), "A");

    // Column 0 holds the variable name, column 1 the value to bind.
    w->ParamGrid()->item(0, 1)->setText(empno);
    w->actExecExecute();
    ASSERT_TRUE(w->DataFrame()->IsOpen());
    EXPECT_EQ(w->DataFrame()->RowCount(), 1);
    EXPECT_EQ(w->DataFrame()->DisplayText(0, 0), empno);
    // After a successful run the status field shows the processing time.
    EXPECT_TRUE(main->StatusText(2).startsWith("処理時間：")) << main->StatusText(2).toStdString();
}

// Three history slots and four runs: the file names are reused, so run 1 gets SQLLOG1, run 2
// SQLLOG2, run 3 SQLLOG3 and run 4 SQLLOG1 again. The index lists them newest first: 1, 3, 2.
TEST_F(SqlWindowDb, historyKeepsTheRunsAndMovesBetweenThem)
{
    Option.SQLBuf = 3;
    // Starts from an empty history so the file names are predictable.
    SQLLogIndex.clear();
    TfrmSQL *w = openSqlWindow();
    ASSERT_NE(w, nullptr);
    for (int i = 1; i <= 4; ++i) {
        w->Editor()->setText(QString("SELECT %1 FROM SCOTT.DEPT").arg(i));
        // Each run starts from text marked as modified.
        w->Editor()->setModified(true);
        w->actExecExecute();
    }
    EXPECT_EQ(SQLLogIndex, (QStringList{"SQLLOG1.SQL", "SQLLOG3.SQL", "SQLLOG2.SQL"}));
    // Position 0 is the newest entry, SELECT 4; previous goes to index 1, SELECT 3.
    EXPECT_EQ(w->HistoryPos(), 0);
    w->actPrevExecute();
    EXPECT_EQ(w->Editor()->text(), "SELECT 3 FROM SCOTT.DEPT");
    // Text loaded from history counts as unmodified.
    EXPECT_FALSE(w->Editor()->isModified());
    w->actNextExecute();
    EXPECT_EQ(w->Editor()->text(), "SELECT 4 FROM SCOTT.DEPT");
    // Next from position 0 clears the editor and sets the position to -1.
    w->actNextExecute(); // from the newest entry: empty
    EXPECT_EQ(w->Editor()->text(), "");
    EXPECT_EQ(w->HistoryPos(), -1);

    // The log dialog lists the entries in index order and reads their text from the temp folder.
    TfrmSQLLog log(w, SQLLogIndex, TempFolder());
    ASSERT_EQ(log.List()->count(), 3);
    EXPECT_EQ(log.List()->item(1)->text(), "SELECT 3 FROM SCOTT.DEPT");
    // The search ignores case and marks only the entry holding SELECT 2, at index 2.
    log.Find("select 2");
    EXPECT_FALSE(log.IsMarked(0));
    EXPECT_TRUE(log.IsMarked(2));
    log.List()->setCurrentRow(0);
    // The current row, index 0, moves down one place, so the index becomes 3, 1, 2.
    log.MoveSelected(1);
    EXPECT_EQ(SQLLogIndex, (QStringList{"SQLLOG3.SQL", "SQLLOG1.SQL", "SQLLOG2.SQL"}));
    log.List()->clearSelection();
    log.List()->item(0)->setSelected(true);
    log.List()->item(2)->setSelected(true);
    // Rows 0 and 2 hold SQLLOG3 and SQLLOG2; deleting them leaves SQLLOG1.
    log.DeleteSelected();
    EXPECT_EQ(SQLLogIndex, QStringList{"SQLLOG1.SQL"});
}

TEST_F(SqlWindowDb, escapeOrTheStopButtonCancelsARunningQuery)
{
    TfrmSQL *w = openSqlWindow();
    ASSERT_NE(w, nullptr);
    // A three-way cross join of ORDER_ITEMS runs long enough to be cancelled mid-statement.
    w->Editor()->setText("SELECT COUNT(*) FROM SCOTT.ORDER_ITEMS A, SCOTT.ORDER_ITEMS B, "
                         "SCOTT.ORDER_ITEMS C");
    // Escape first, then the stop button: one of them ends the statement, sent once the
    // statement runs on the server (an earlier cancel would be lost).
    ServerActivity server;
    for (const bool escape : {true, false}) {
        messages.clear();
        bool sent = false;
        QTimer poll;
        // The 50 ms poll fires only while actExecExecute keeps the event loop turning; it waits
        // until the server lists the statement, then sends one cancel.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!server.Running("ORDER_ITEMS C"))
                return;
            poll.stop();
            sent = true;
            if (escape)
                QTest::keyClick(w->Editor(), Qt::Key_Escape);
            else
                w->findChild<QAction *>("actCancel")->trigger();
        });
        poll.start(50);
        QElapsedTimer clock;
        clock.start();
        w->actExecExecute();
        // A cancelled statement must come back well within 10 seconds, not run to its end.
        EXPECT_LT(clock.elapsed(), 10000) << escape;
        EXPECT_TRUE(sent) << escape; // the event loop ran while the statement did
        // Exactly one message, for the cancelled statement.
        ASSERT_EQ(messages.size(), 1) << escape;
        EXPECT_FALSE(w->DataFrame()->IsOpen());
        // No statement is left marked as running once the run returns.
        EXPECT_FALSE(StatementRunning());
    }
    // The session is still usable.
    EXPECT_EQ(readBack("SELECT COUNT(*) FROM SCOTT.DEPT").size(), 1);
}

// ---- the result frame ----

TEST_F(SqlWindowDb, theFrameShowsTheFirstBlockAtOnceAndTheRestOnDemand)
{
    // A frame without update mode reads the first block at open.
    TfraData frame;
    frame.SetSession(session);
    ASSERT_TRUE(frame.OpenSQL("SELECT * FROM SCOTT.ORDER_ITEMS"));
    // The first block is 100 rows; the rest come only when asked for.
    EXPECT_EQ(frame.RowCount(), 100);
    EXPECT_FALSE(frame.AllFetched());
    frame.FetchAll();
    EXPECT_EQ(QString::number(frame.RowCount()),
              readBack("SELECT COUNT(*) FROM SCOTT.ORDER_ITEMS").value(0));

    // Title clicks: ascending, then descending on the same column. The first row is the
    // server's smallest, then its largest, of that column.
    const QString smallest = readBack("SELECT MIN(ORDER_ID) FROM SCOTT.ORDER_ITEMS").value(0);
    // A sort rewrites the query: the 0-based column 0 becomes ORDER BY 1 and WITHOUT LOCK is
    // appended. Sorting the same column again turns the order to DESC.
    frame.SortBy(0);
    EXPECT_EQ(frame.QueryText(), "SELECT * FROM SCOTT.ORDER_ITEMS ORDER BY 1 WITHOUT LOCK ");
    const QString first = frame.DisplayText(0, 0);
    EXPECT_EQ(first, smallest);
    frame.SortBy(0);
    EXPECT_TRUE(frame.SortDescending());
    EXPECT_EQ(frame.QueryText(), "SELECT * FROM SCOTT.ORDER_ITEMS ORDER BY 1 DESC WITHOUT LOCK ");
    // Compared as numbers, so the descending first value is larger than the ascending one.
    EXPECT_GT(frame.DisplayText(0, 0).toLongLong(), first.toLongLong());

    // The row limit: a positive integer only.
    frame.SetRowLimitText("10");
    ASSERT_TRUE(frame.OpenSQL("SELECT * FROM SCOTT.EMP WITHOUT LOCK"));
    frame.FetchAll();
    EXPECT_EQ(frame.RowCount(), 10);
    // Zero, a negative number and a text with anything after the digits are all refused: OpenSQL
    // throws ELuError with the row-limit message.
    for (const QString bad : {"0", "1;DROP TABLE X", "-1"}) {
        frame.SetRowLimitText(bad);
        try {
            frame.OpenSQL("SELECT * FROM SCOTT.EMP");
            ADD_FAILURE() << "row limit " << bad.toStdString() << " was accepted";
        } catch (const ELuError &e) {
            EXPECT_EQ(e.message(), "表示件数には1以上の整数を入力して下さい。");
        }
    }
}

// Column A holds 1, 3 and NULL, so the sum is 4 and the count is 2: NULL is skipped by both. ORDER
// BY A puts the NULL row last, at index 2.
TEST_F(SqlWindowDb, summariesAndClipboardOutput)
{
    exec("CREATE TABLE SCOTT.LMSQ_DUP (A INTEGER, B VARCHAR(10))");
    exec("INSERT INTO SCOTT.LMSQ_DUP VALUES (1, 'a\tb')");
    exec("INSERT INTO SCOTT.LMSQ_DUP VALUES (3, 'say \"hi\"')");
    exec("INSERT INTO SCOTT.LMSQ_DUP VALUES (NULL, NULL)");
    TfraData frame;
    frame.SetSession(session);
    ASSERT_TRUE(frame.OpenSQL("SELECT A, B FROM SCOTT.LMSQ_DUP ORDER BY A"));
    const QString a = frame.FieldName(0);
    EXPECT_EQ(frame.Summarise(smSum, 0), "[" + a + "]列の合計 = 4");
    EXPECT_EQ(frame.Summarise(smCount, 0), "[" + a + "]列の件数 = 2");
    EXPECT_EQ(frame.DisplayText(2, 1), "(NULL)");

    // These options put field names on the first line and copy without a dialog.
    Option.PasteColumn = 0;
    Option.PasteTitle = 0;
    Option.PasteDialog = false;
    frame.CopyToClipboard();
    // Lines end in CRLF and fields are tab-joined; a field holding a tab is quoted, inner quotes
    // are doubled (say "hi" becomes "say ""hi"""), and NULL is an empty field.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              a + "\t" + frame.FieldName(1) + "\r\n1\t\"a\tb\"\r\n3\t\"say \"\"hi\"\"\"\r\n\t\r\n");
    EXPECT_EQ(prompter.messages.last(), "クリップボードに出力しました。");
}

// Edits and inserts wait for ApplyUpdates; DeleteRows writes at once and reopens the frame.
TEST_F(SqlWindowDb, editedInsertedAndDeletedRowsAreWrittenBack)
{
    exec("CREATE TABLE SCOTT.LMSQ_PK (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))");
    for (int i = 1; i <= 3; ++i)
        exec(QString("INSERT INTO SCOTT.LMSQ_PK VALUES (%1, 'n%1')").arg(i));
    TfraData frame;
    frame.SetSession(session);
    frame.SetUpdateMode(true);
    ASSERT_TRUE(frame.OpenSQL("SELECT * FROM SCOTT.LMSQ_PK ORDER BY ID"));
    ASSERT_TRUE(frame.Writable());

    frame.SetValue(0, 1, "changed");
    EXPECT_TRUE(frame.ApplyUpdates());
    // Row index 3 is one past the last of the three rows, so the new row goes at the end.
    frame.InsertRow(3);
    frame.SetValue(3, 0, "9");
    frame.SetValue(3, 1, "new");
    EXPECT_TRUE(frame.ApplyUpdates());
    // Row 1 is ID 2; it is deleted with no prompter message.
    frame.DeleteRows({1});
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('\n').toStdString();
    EXPECT_EQ(readBack("SELECT ID, NAME FROM SCOTT.LMSQ_PK ORDER BY ID"),
              (QStringList{"1|changed", "3|n3", "9|new"}));
    // The frame was reopened after the delete.
    EXPECT_EQ(frame.RowCount(), 3);

    // A rejected row shows the database's message and leaves the table as it was.
    frame.SetValue(0, 0, "3"); // duplicate key
    // The refusal returns false, shows the database's message once, and leaves the committed rows
    // as they were.
    EXPECT_FALSE(frame.ApplyUpdates());
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(readBack("SELECT ID, NAME FROM SCOTT.LMSQ_PK ORDER BY ID"),
              (QStringList{"1|changed", "3|n3", "9|new"}));
}

// Without a key a row is found by all its values, and a write that would match several rows is
// refused.
TEST_F(SqlWindowDb, twoIdenticalRowsWithoutAKeyAreNeverChangedTogether)
{
    exec("CREATE TABLE SCOTT.LMSQ_DUP (A INTEGER, B VARCHAR(10))");
    exec("INSERT INTO SCOTT.LMSQ_DUP VALUES (1, 'x')");
    exec("INSERT INTO SCOTT.LMSQ_DUP VALUES (1, 'x')");
    exec("INSERT INTO SCOTT.LMSQ_DUP VALUES (2, NULL)");
    TfraData frame;
    frame.SetSession(session);
    frame.SetUpdateMode(true);
    ASSERT_TRUE(frame.OpenSQL("SELECT * FROM SCOTT.LMSQ_DUP ORDER BY A"));
    ASSERT_TRUE(frame.Writable());

    // Row 0 (1, x) matches two rows, so the delete is refused with a message naming 2 rows and
    // nothing is removed.
    frame.DeleteRows({0});
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages[0].contains("2 行")) << prompter.messages[0].toStdString();
    EXPECT_EQ(readBack("SELECT A, B FROM SCOTT.LMSQ_DUP ORDER BY A"),
              (QStringList{"1|x", "1|x", "2|NULL"}));

    frame.SetValue(0, 1, "y");
    // The update of the same duplicate is refused the same way, and the grid drops the edit.
    EXPECT_FALSE(frame.ApplyUpdates());
    EXPECT_EQ(frame.DisplayText(0, 1), "x"); // the refused change is dropped
    // The row with a NULL is found with IS NULL and changes alone.
    prompter.messages.clear();
    // Row 2 is (2, NULL); B is matched with IS NULL, so the write hits that one row and A becomes
    // 5.
    frame.SetValue(2, 0, "5");
    EXPECT_TRUE(frame.ApplyUpdates()) << prompter.messages.join('\n').toStdString();
    EXPECT_EQ(readBack("SELECT A, B FROM SCOTT.LMSQ_DUP ORDER BY A"),
              (QStringList{"1|x", "1|x", "5|NULL"}));
}

// A join and a computed column cannot be traced to one table's rows, so update mode gives a
// read-only frame for both.
TEST_F(SqlWindowDb, resultsOfJoinsAreReadOnly)
{
    TfraData frame;
    frame.SetSession(session);
    frame.SetUpdateMode(true);
    ASSERT_TRUE(frame.OpenSQL("SELECT E.EMPNO, D.DNAME FROM SCOTT.EMP E, SCOTT.DEPT D "
                              "WHERE E.DEPTNO = D.DEPTNO"));
    EXPECT_FALSE(frame.Writable());
    ASSERT_TRUE(frame.OpenSQL("SELECT EMPNO + 1 AS X FROM SCOTT.EMP"));
    EXPECT_FALSE(frame.Writable());
}

TEST_F(SqlWindowDb, theDataTabReadsAndWritesATableWhoseNameEndsInAnd)
{
    // The name as it was cut once: "...BRAND" lost its last four characters.
    const QString brand = ownTable("LMDT", "_BRAND");
    // With process id 4321, brand is "LMDT4321_BRAND" and cut is "LMDT4321_B"; both tables exist,
    // and edits must land in brand only.
    const QString cut = brand.left(brand.size() - 4);
    ASSERT_TRUE(brand.endsWith("AND"));
    // The cut name is not from ownTable, so it is added here to be dropped in TearDown.
    ownTables << cut;
    exec("CREATE TABLE SCOTT." + brand + " (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))");
    exec("CREATE TABLE SCOTT." + cut + " (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))");
    exec("INSERT INTO SCOTT." + brand + " VALUES (1, 'brand')");
    exec("INSERT INTO SCOTT." + cut + " VALUES (1, 'other')");

    // With no filter rows and no sort text, TableDataSQL gives the data tab's query for the listed
    // columns.
    QList<TluWhereRow> noFilter;
    TfraData frame;
    ASSERT_NO_FATAL_FAILURE(
        openWritable(frame, TableDataSQL("SCOTT", brand, {"ID", "NAME"}, noFilter, "")));
    ASSERT_EQ(frame.RowCount(), 1);
    EXPECT_EQ(frame.DisplayText(0, 1), "brand");
    frame.SetValue(0, 1, "edited");
    EXPECT_TRUE(frame.ApplyUpdates()) << prompter.messages.join('\n').toStdString();
    EXPECT_EQ(readBack("SELECT ID, NAME FROM SCOTT." + brand), QStringList{"1|edited"});
    EXPECT_EQ(readBack("SELECT ID, NAME FROM SCOTT." + cut), QStringList{"1|other"});
}

TEST_F(SqlWindowDb, aRowWhoseWriteHitsNoRowLeavesTheOpenTransactionAlone)
{
    // The rule below makes the UPDATE of the row with ID 3 change nothing, so that write reports 0
    // rows.
    const QString t = ownTable("LMDT_NOROW");
    exec("CREATE TABLE SCOTT." + t + " (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))");
    for (int i = 1; i <= 3; ++i)
        exec(QString("INSERT INTO SCOTT.%1 VALUES (%2, 'n%2')").arg(t).arg(i));
    // The write of row 3 reaches no row, as when the row is deleted between check and write.
    exec("CREATE RULE LMDT_SKIP AS ON UPDATE TO SCOTT." + t +
         " WHERE OLD.ID = 3 DO INSTEAD NOTHING");
    // AutoCommit off keeps one transaction open over the edits and DML; TearDown rolls it back and
    // turns AutoCommit on again.
    Option.AutoCommit = false;
    TfraData frame;
    ASSERT_NO_FATAL_FAILURE(openWritable(frame, "SELECT * FROM SCOTT." + t + " ORDER BY ID"));

    frame.SetValue(0, 1, "edited");
    ASSERT_TRUE(frame.ApplyUpdates()) << prompter.messages.join('\n').toStdString();
    // DML through the same session joins the open transaction.
    session->ExecSQL("INSERT INTO SCOTT." + t + " VALUES (9, 'dml')");
    frame.SetValue(2, 1, "refused");
    EXPECT_FALSE(frame.ApplyUpdates());
    ASSERT_EQ(prompter.messages.size(), 1);
    // The refused write names 0 rows and does not roll back the transaction.
    EXPECT_TRUE(prompter.messages[0].contains("0 行")) << prompter.messages[0].toStdString();
    // The earlier edit and the DML are still in the open transaction.
    EXPECT_EQ(readBack("SELECT ID, NAME FROM SCOTT." + t + " ORDER BY ID"),
              (QStringList{"1|edited", "2|n2", "3|n3", "9|dml"}));
    // The grid keeps the applied edit and shows row 2 with its database value again.
    EXPECT_EQ(frame.DisplayText(0, 1), "edited");
    EXPECT_EQ(frame.DisplayText(2, 1), "n3");
}

TEST_F(SqlWindowDb, aWriteThatChangedSeveralRowsRollsBackTheTransactionSaysSoAndReloads)
{
    // Both names hold the process id; the rule sends each UPDATE of t to every row of other, two
    // rows here.
    const QString t = ownTable("LMDT_WIDE");
    const QString other = ownTable("LMDT_WIDE_TO");
    exec("CREATE TABLE SCOTT." + t + " (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))");
    exec("CREATE TABLE SCOTT." + other + " (ID INTEGER, NAME VARCHAR(20))");
    exec("INSERT INTO SCOTT." + t + " VALUES (1, 'n1')");
    exec("INSERT INTO SCOTT." + other + " VALUES (1, 'a')");
    exec("INSERT INTO SCOTT." + other + " VALUES (2, 'b')");
    // The row's UPDATE changes two rows elsewhere: it can only be undone by a rollback.
    exec("CREATE RULE LMDT_WIDE AS ON UPDATE TO SCOTT." + t + " DO INSTEAD UPDATE SCOTT." + other +
         " SET NAME = NEW.NAME");
    Option.AutoCommit = false;
    // An uncommitted row in t, so the frame opens with 2 rows: 1 and 9.
    session->ExecSQL("INSERT INTO SCOTT." + t + " VALUES (9, 'dml')");
    TfraData frame;
    ASSERT_NO_FATAL_FAILURE(openWritable(frame, "SELECT * FROM SCOTT." + t + " ORDER BY ID"));
    ASSERT_EQ(frame.RowCount(), 2);

    frame.SetValue(0, 1, "wide");
    // The write changed 2 rows, more than the one it meant, so the whole transaction is rolled
    // back, the message says so, and the frame reloads.
    EXPECT_FALSE(frame.ApplyUpdates());
    EXPECT_EQ(prompter.messages,
              QStringList{"対象の行が 2 行あったため、トランザクション全体をロールバックしました。"
                          "コミットしていない変更はすべて取り消されました。"
                          "データを読み込み直します。"});
    // The rollback also took the uncommitted row 9 and left other unchanged.
    EXPECT_EQ(readBack("SELECT ID, NAME FROM SCOTT." + t + " ORDER BY ID"), QStringList{"1|n1"});
    EXPECT_EQ(readBack("SELECT ID, NAME FROM SCOTT." + other + " ORDER BY ID"),
              (QStringList{"1|a", "2|b"}));
    // The grid shows what the database now holds: the rolled-back DML row is gone.
    ASSERT_EQ(frame.RowCount(), 1);
    EXPECT_EQ(frame.DisplayText(0, 1), "n1");
}

// 250 rows exceed the first block, so export must read the rest itself.
TEST_F(SqlWindowDb, workbookOutputHoldsEveryRowInEitherDirection)
{
    exec("CREATE TABLE SCOTT.LMSQ_DUP (A INTEGER, B VARCHAR(10))");
    for (int i = 1; i <= 250; ++i)
        exec(QString("INSERT INTO SCOTT.LMSQ_DUP VALUES (%1, 'r%1')").arg(i));
    QTemporaryDir out;
    // Output goes to this folder with no file dialog.
    Option.ExcelDir = out.path();
    Option.ExcelDialog = false;
    Option.ExcelTitle = 0;
    TfraData frame;
    frame.SetSession(session);
    ASSERT_TRUE(frame.OpenSQL("SELECT A, B FROM SCOTT.LMSQ_DUP ORDER BY A"));
    ASSERT_LT(frame.RowCount(), 250); // not all fetched yet

    // Mode 0 writes records as rows: A1 is the column title and row 251 holds the 250th record.
    Option.ExcelMode = 0;
    const QString vertical = frame.ExportToWorkbook();
    ASSERT_TRUE(vertical.startsWith(out.path())) << vertical.toStdString();
    const QJsonObject v = readWithOpenpyxl(vertical);
    EXPECT_EQ(cellReport(v, "Sheet1", "A1")["v"].toString().toUpper(), "A");
    EXPECT_EQ(cellReport(v, "Sheet1", "A2")["v"].toDouble(), 1);
    EXPECT_EQ(cellReport(v, "Sheet1", "B251")["v"].toString(), "r250");

    // Mode 1 writes records as columns; with title setting 2, A1 is already data: A1 and B1 are
    // the first two values of A, and A2 is r1.
    Option.ExcelMode = 1;
    Option.ExcelTitle = 2;
    // A name with "/../" must still give a file directly inside ExcelDir.
    frame.SetObjectName("SCOTT.LMSQ/../x");
    const QString horizontal = frame.ExportToWorkbook();
    EXPECT_TRUE(QFileInfo(horizontal).absolutePath() == QFileInfo(out.path()).absoluteFilePath())
        << horizontal.toStdString();
    const QJsonObject h = readWithOpenpyxl(horizontal);
    EXPECT_EQ(cellReport(h, "Sheet1", "A1")["v"].toDouble(), 1);
    EXPECT_EQ(cellReport(h, "Sheet1", "B1")["v"].toDouble(), 2);
    EXPECT_EQ(cellReport(h, "Sheet1", "A2")["v"].toString(), "r1");
}

// The row changes after the frame read it; the refresh setting decides which value the book gets.
TEST_F(SqlWindowDb, workbookOutputReadsTheRowsAgainWhenTheSettingSaysSo)
{
    exec("CREATE TABLE SCOTT.LMSQ_DUP (A INTEGER, B VARCHAR(10))");
    exec("INSERT INTO SCOTT.LMSQ_DUP VALUES (1, 'old')");
    QTemporaryDir out;
    Option.ExcelDir = out.path();
    Option.ExcelDialog = false;
    Option.ExcelTitle = 2;
    Option.ExcelMode = 0;
    TfraData frame;
    frame.SetSession(session);
    ASSERT_TRUE(frame.OpenSQL("SELECT A, B FROM SCOTT.LMSQ_DUP ORDER BY A"));
    exec("UPDATE SCOTT.LMSQ_DUP SET B = 'new'");
    // Not refreshing writes the cached 'old'; refreshing reads the rows again, writes 'new', and
    // leaves the grid showing 'new'.
    for (const bool refresh : {false, true}) {
        Option.ExcelRefresh = refresh;
        const QString book = frame.ExportToWorkbook();
        ASSERT_FALSE(book.isEmpty()) << refresh;
        EXPECT_EQ(cellReport(readWithOpenpyxl(book), "Sheet1", "B1")["v"].toString(),
                  refresh ? "new" : "old");
        QFile::remove(book);
    }
    EXPECT_EQ(frame.DisplayText(0, 1), "new"); // the grid shows what was written out
    Option.ExcelRefresh = false;
}

TEST_F(SqlWindowDb, onlyTheSelectionRunsWhenPartialExecutionIsOn)
{
    TfrmSQL *w = openSqlWindow();
    ASSERT_NE(w, nullptr);
    w->Editor()->setText("SELECT * FROM SCOTT.NO_SUCH_TABLE_LMSQ\n;\nSELECT DNAME FROM SCOTT.DEPT\n"
                         ";\nSELECT * FROM SCOTT.NO_SUCH_TABLE_LMSQ\n");
    w->Editor()->setSelection(2, 0, 2, 28);
    Option.UsePartial = true;
    w->actExecExecute();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    ASSERT_TRUE(w->DataFrame()->IsOpen());
    EXPECT_EQ(w->DataFrame()->FieldName(0).toUpper(), "DNAME");

    // With partial execution off the whole text runs (and fails on its first statement).
    Option.UsePartial = false;
    // With the option off the same selection is ignored: the first statement fails, one message,
    // no result open.
    w->actExecExecute();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_FALSE(w->DataFrame()->IsOpen());
}

TEST_F(SqlWindowDb, droppedFilesReplaceTheTextInNameOrder)
{
    TfrmSQL *w = openSqlWindow();
    ASSERT_NE(w, nullptr);
    QTemporaryDir dir;
    const QString b = dir.filePath("b.sql"), a = dir.filePath("a.sql");
    // b.sql is written before a.sql, so the name order, not the writing or listing order, decides
    // the result.
    for (const auto &[path, text] :
         {std::pair{b, QString("SELECT 2")}, std::pair{a, QString("SELECT 1")}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    w->Editor()->setText("old text");
    // With replace true the old text goes; files join in name order with "\n", and the missing
    // file adds nothing.
    w->AppendFiles({b, a, dir.filePath("missing.sql")}, true);
    EXPECT_EQ(w->Editor()->text(), "SELECT 1\nSELECT 2");
}

// Closing the object list ends its session, and the SQL window bound to it must go too.
TEST_F(SqlWindowDb, theWindowClosesWhenItsSessionEnds)
{
    TfrmSQL *w = openSqlWindow();
    ASSERT_NE(w, nullptr);
    QPointer<TfrmSQL> guard(w);
    objects->close();
    QCoreApplication::processEvents();
    // Flushes deleteLater calls, so the window is either gone or hidden when checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
}

TEST_F(SqlWindowDb, horizontalDisplayAndNullTexts)
{
    TfraData frame;
    frame.SetSession(session);
    // Column 1 is NULL in every row.
    ASSERT_TRUE(frame.OpenSQL("SELECT DEPTNO, CAST(NULL AS VARCHAR(5)) AS N FROM SCOTT.DEPT"));
    EXPECT_EQ(frame.DisplayText(0, 1), "(NULL)");
    // Record copy: tab-separated lines, NULL as an empty field.
    EXPECT_EQ(frame.RecordText({0, 1}),
              frame.DisplayText(0, 0) + "\t\r\n" + frame.DisplayText(1, 0) + "\t\r\n");
    // With ShowNull off, a NULL cell shows as empty text.
    Option.ShowNull = false;
    EXPECT_EQ(frame.DisplayText(0, 1), "");
    // The horizontal grid swaps rows and columns: 2 fields give 2 rows, and each record is a
    // column.
    frame.SetVerticalShown(false);
    EXPECT_EQ(frame.Grid()->objectName(), "grdData2");
    EXPECT_EQ(frame.Grid()->model()->rowCount(), 2);                   // fields are rows
    EXPECT_EQ(frame.Grid()->model()->columnCount(), frame.RowCount()); // records are columns
}

TEST_F(SqlWindowDb, theTablePickerListsTablesAndViewsOfTheOwner)
{
    // Owned by nothing but this scope; the owner combo starts at the logged-on user.
    TfrmTableList picker(nullptr, session);
    ASSERT_EQ(picker.OwnerCombo()->currentText(), "SCOTT");
    // SetShow takes tables, then views; the search "emp" matches EMP and V_EMP without case, not
    // DEPT.
    picker.SetShow(true, true);
    picker.SetSearch("emp");
    picker.Refill();
    QStringList names = picker.ListedNames();
    EXPECT_TRUE(names.contains("EMP")) << names.join(',').toStdString();
    EXPECT_TRUE(names.contains("V_EMP")) << names.join(',').toStdString();
    EXPECT_FALSE(names.contains("DEPT"));
    // With views off, V_EMP drops from the list.
    picker.SetShow(true, false);
    picker.Refill();
    names = picker.ListedNames();
    EXPECT_TRUE(names.contains("EMP"));
    EXPECT_FALSE(names.contains("V_EMP"));
}

TEST_F(SqlWindowDb, choosingAnotherSessionRebindsTheWindow)
{
    TfrmSQL *w = openSqlWindow();
    ASSERT_NE(w, nullptr);
    // A second session, opened with the DBA logon variables.
    TfrmObject *dba = CreateObjectList({env("LUMARA_TEST_DBA_USER"),
                                        env("LUMARA_TEST_DBA_PASSWORD"),
                                        env("LUMARA_TEST_DSN"),
                                        {},
                                        {}});
    ASSERT_NE(dba, nullptr);
    // Refreshes the session combo, which then lists both sessions.
    w->DBChange();
    auto *combo = w->findChild<QComboBox *>("cmbDBName");
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), session->Caption()); // the window keeps its session
    const int other = combo->findText(dba->Session().Caption());
    ASSERT_GE(other, 0);
    combo->setCurrentIndex(other);
    // setCurrentIndex alone does not emit QComboBox::activated, which fires on a user's choice, so
    // it is emitted by hand.
    emit combo->activated(other);
    EXPECT_EQ(w->Session(), &dba->Session());
    EXPECT_EQ(w->windowTitle(), "SQL 実行 - " + dba->Session().Caption());
    w->Editor()->setText("SELECT COUNT(*) FROM SCOTT.DEPT");
    w->actExecExecute();
    EXPECT_TRUE(w->DataFrame()->IsOpen()) << messages.join('\n').toStdString();
    EXPECT_EQ(w->DataFrame()->Session(), &dba->Session());
    // The result is closed before its session goes.
    w->DataFrame()->Close();
    // The second session goes before the main window does.
    QPointer<TfrmObject> second(dba);
    // The DBA list and its session must be gone before TearDown deletes the main window.
    dba->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // If the list survived the close, its parent frame (or the list itself when it has none) is
    // deleted here.
    if (second) {
        QWidget *frame = second->parentWidget();
        delete (frame ? frame : second.data());
    }
}

TEST_F(SqlWindowDb, gridKeysAndTitleClicksReachTheFrame)
{
    // Rows (1, b) and (2, a), so sorting by NAME puts them in a visible order.
    exec("CREATE TABLE SCOTT.LMSQ_PK (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))");
    exec("INSERT INTO SCOTT.LMSQ_PK VALUES (1, 'b')");
    exec("INSERT INTO SCOTT.LMSQ_PK VALUES (2, 'a')");
    TfraData frame;
    frame.resize(600, 400);
    frame.show();
    frame.SetSession(session);
    frame.SetUpdateMode(true);
    ASSERT_TRUE(frame.OpenSQL("SELECT ID, NAME FROM SCOTT.LMSQ_PK"));
    QTableView *grid = frame.Grid();

    // A click on the NAME title sorts by it; a second click turns the order round.
    auto *header = grid->horizontalHeader();
    // Five pixels into section 1 lands on the NAME title; a second click on it turns the order
    // round.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, 5));
    EXPECT_EQ(frame.SortColumn(), 1);
    EXPECT_EQ(frame.DisplayText(0, 1), "a");
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, 5));
    EXPECT_TRUE(frame.SortDescending());
    EXPECT_EQ(frame.DisplayText(0, 1), "b");

    // Ctrl+0 sets the current field to NULL; moving to another row writes it back.
    grid->setFocus();
    // After the descending sort row 0 is ID 1, so Ctrl+0 sets that row's NAME to NULL.
    grid->setCurrentIndex(frame.Model()->index(0, 1));
    QTest::keyClick(grid, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(frame.DisplayText(0, 1), "(NULL)");
    // Moving to another row writes the pending change with no message, so ID 1 reads back NULL.
    grid->setCurrentIndex(frame.Model()->index(1, 1));
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('\n').toStdString();
    EXPECT_EQ(readBack("SELECT ID, NAME FROM SCOTT.LMSQ_PK ORDER BY ID"),
              (QStringList{"1|NULL", "2|a"}));
}

namespace {

// Runs act on the first modal dialog of type T that comes up; done turns true after it ran.
template <typename T> class ModalHandler
{
public:
    // The timer polls every 10 ms from whatever event loop is running, including the dialog's own,
    // so construct the handler before the action that opens the dialog. It acts once, then stops
    // polling.
    explicit ModalHandler(std::function<void(T *)> act)
        : m_act(std::move(act))
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            // Only the active modal widget is checked, so a dialog of another type is left alone.
            if (auto *d = qobject_cast<T *>(QApplication::activeModalWidget())) {
                m_poll.stop();
                m_act(d);
                done = true;
            }
        });
        m_poll.start(10);
    }
    bool done = false;

private:
    std::function<void(T *)> m_act;
    QTimer m_poll;
};

// A click on the editor button of a cell: it shows on the current cell once drawn.
void clickEditButton(QTableView *grid, const QModelIndex &cell)
{
    // The button shows on the current cell only after the delegate draws it, so the cell is made
    // current and painted before the click. The click lands in the middle of the button area the
    // delegate computes from the cell's rect.
    grid->setCurrentIndex(cell);
    grid->viewport()->repaint();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      TluEditButtonDelegate::ButtonRect(grid->visualRect(cell)).center());
}

} // namespace

TEST_F(SqlWindowDb, theStringDialogWritesAnEditedTextAndCancelKeepsTheOldOne)
{
    exec("CREATE TABLE SCOTT.LMSQ_PK (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40))");
    exec("INSERT INTO SCOTT.LMSQ_PK VALUES (1, 'one')");
    exec("INSERT INTO SCOTT.LMSQ_PK VALUES (2, 'two')");
    exec("INSERT INTO SCOTT.LMSQ_PK VALUES (3, 'three')");
    TfraData frame;
    ASSERT_NO_FATAL_FAILURE(
        openWritable(frame, "SELECT ID, NAME FROM SCOTT.LMSQ_PK ORDER BY ID", true));
    QTableView *grid = frame.Grid();

    // The first dialog is moved and sized by the user; the next one opens there.
    const QRect placed(60, 50, 330, 210);
    // Three ways of opening the string dialog: the cell's editor button, a double click, and the
    // button of the in-place line editor.
    enum How { EditorButton, DoubleClick, InPlaceEditor };
    const struct
    {
        const char *what;
        How how;
        int row;
        bool ok;
        QString typed;
        QString before;
        QString after;
    } cases[] = {
        {"editor button, OK", EditorButton, 0, true, "first\nsecond line", "one",
         "first\nsecond line"},
        {"double click, Cancel", DoubleClick, 1, false, "not kept", "two", "two"},
        // What was typed in the cell is what the dialog starts from.
        {"button of the in-place editor, OK", InPlaceEditor, 2, true, "3", "typed", "3"},
    };
    QList<QRect> opened;
    for (const auto &c : cases) {
        QString shown;
        // The dialog's text is read before it is changed, then it is moved and answered with OK or
        // Cancel as the case says.
        ModalHandler<TfrmEditString> handler([&](TfrmEditString *d) {
            opened << d->geometry();
            shown = d->Editor()->toPlainText();
            EXPECT_EQ(d->windowTitle(), "文字列の編集");
            d->Editor()->setPlainText(c.typed);
            d->setGeometry(placed);
            (c.ok ? d->OkButton() : d->CancelButton())->click();
        });
        const QModelIndex cell = frame.Model()->index(c.row, 1);
        if (c.how == InPlaceEditor) {
            grid->setCurrentIndex(cell);
            // The in-place editor is a QLineEdit inside the viewport; selectAll makes the typing
            // replace 'three'.
            grid->edit(cell);
            auto *line = grid->viewport()->findChild<QLineEdit *>();
            ASSERT_NE(line, nullptr);
            line->selectAll();
            QTest::keyClicks(line, "typed");
            // The line editor carries the button as an action named actEditButton; the dialog
            // starts from the typed text, not the stored one.
            auto *button = line->findChild<QAction *>("actEditButton");
            ASSERT_NE(button, nullptr);
            button->trigger();
        } else if (c.how == DoubleClick) {
            // As a mouse gives it: a click, then the double click and its release.
            const QPoint at = grid->visualRect(cell).center();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
        } else {
            clickEditButton(grid, cell);
        }
        // The dialog runs modally, so the handler acts from its loop; waiting on done proves it
        // came up within 3 s.
        ASSERT_TRUE(QTest::qWaitFor([&] { return handler.done; }, 3000)) << c.what;
        EXPECT_EQ(shown, c.before) << c.what;
        EXPECT_EQ(frame.DisplayText(c.row, 1), c.after) << c.what;
    }
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[1], placed);
    // Changes stay pending until ApplyUpdates: the multi-line text and "3" are written, and the
    // cancelled row keeps 'two'.
    ASSERT_TRUE(frame.ApplyUpdates());
    EXPECT_EQ(readBack("SELECT ID, NAME FROM SCOTT.LMSQ_PK ORDER BY ID"),
              (QStringList{"1|first\nsecond line", "2|two", "3|3"}));

    // Read-only results have no button: nothing opens.
    frame.SetUpdateMode(false);
    ASSERT_TRUE(frame.OpenSQL("SELECT ID, NAME FROM SCOTT.LMSQ_PK ORDER BY ID"));
    ModalHandler<TfrmEditString> none([](TfrmEditString *d) { d->reject(); });
    clickEditButton(frame.Grid(), frame.Model()->index(0, 1));
    QTest::qWait(100);
    EXPECT_FALSE(none.done);
}

// Closing an editor without typing keeps a NULL cell NULL; typing anything, even erased again,
// makes it an empty string.
TEST_F(SqlWindowDb, anInPlaceEditorClosedUntouchedLeavesANullCellNull)
{
    exec("CREATE TABLE SCOTT.LMSQ_PK (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40))");
    for (int i = 1; i <= 3; ++i)
        exec(QString("INSERT INTO SCOTT.LMSQ_PK VALUES (%1, NULL)").arg(i));
    TfraData frame;
    ASSERT_NO_FATAL_FAILURE(
        openWritable(frame, "SELECT ID, NAME FROM SCOTT.LMSQ_PK ORDER BY ID", true));
    QTableView *grid = frame.Grid();
    // The cache shows both the cell values and which rows wait to be written.
    const TluRowCache &cache = frame.Model()->Cache();

    enum Close { Enter, EditorButtonCancel };
    const struct
    {
        const char *what;
        int row;
        QString typed; // "" types nothing
        Close close;
        bool changed;
    } cases[] = {
        {"Enter, nothing typed", 0, "", Enter, false},
        {"editor button and Cancel, nothing typed", 1, "", EditorButtonCancel, false},
        // Typing is an edit: it is kept even when what was typed is removed again.
        {"typed then erased, Enter", 2, "x\b", Enter, true},
    };
    for (const auto &c : cases) {
        const QModelIndex cell = frame.Model()->index(c.row, 1);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        auto *line = grid->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(line, nullptr) << c.what;
        // A backspace in the text becomes the Backspace key; any other letter is sent as its
        // upper-case key code.
        for (QChar ch : c.typed)
            QTest::keyClick(line,
                            ch == u'\b' ? Qt::Key_Backspace : Qt::Key(ch.toUpper().unicode()));
        if (c.close == Enter) {
            QTest::keyClick(line, Qt::Key_Return);
        } else {
            ModalHandler<TfrmEditString> handler(
                [](TfrmEditString *d) { d->CancelButton()->click(); });
            auto *button = line->findChild<QAction *>("actEditButton");
            ASSERT_NE(button, nullptr) << c.what;
            button->trigger();
            ASSERT_TRUE(QTest::qWaitFor([&] { return handler.done; }, 3000)) << c.what;
        }
        // Gives the closed editor time to commit its value before the cache is checked.
        QTest::qWait(20);
        EXPECT_EQ(cache.Value(c.row, 1).isNull(), !c.changed) << c.what;
        // Only the typed-then-erased row is pending, and ApplyUpdates writes it as "", read back
        // as "3|".
        EXPECT_EQ(cache.PendingRows().contains(c.row), c.changed) << c.what;
    }
    ASSERT_TRUE(frame.ApplyUpdates());
    EXPECT_EQ(readBack("SELECT ID, NAME FROM SCOTT.LMSQ_PK ORDER BY ID"),
              (QStringList{"1|NULL", "2|NULL", "3|"}));
}

TEST_F(SqlWindowDb, aDateFieldsButtonShowsThePickerWhichWritesEveryChange)
{
    exec("CREATE TABLE SCOTT.LMSQ_DATES (ID INTEGER NOT NULL PRIMARY KEY, D DATE, T TIMESTAMP)");
    exec("INSERT INTO SCOTT.LMSQ_DATES VALUES (1, NULL, NULL)");
    exec("INSERT INTO SCOTT.LMSQ_DATES VALUES (2, '2021-03-04', '2021-03-04 05:06:07')");
    TfraData frame;
    frame.resize(700, 300);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    frame.SetSession(session);
    frame.SetUpdateMode(true);
    ASSERT_TRUE(frame.OpenSQL("SELECT ID, D, T FROM SCOTT.LMSQ_DATES ORDER BY ID"));
    ASSERT_TRUE(frame.Writable());
    // The picker is hidden until a date or timestamp cell's button is clicked.
    QDateTimeEdit *picker = frame.DatePicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->isVisible());

    const struct
    {
        const char *what;
        // Column 1 is the DATE column, column 2 the TIMESTAMP.
        int row, column;
        QDateTime start; // invalid: midnight of the day the picker opened
        QDate picked;
        QString written;
    } cases[] = {
        {"empty date-time: today at midnight", 0, 2, QDateTime(), QDate(2022, 1, 2),
         "2022-01-02 00:00:00"},
        {"date with a value", 1, 1, QDateTime(QDate(2021, 3, 4), QTime(0, 0)), QDate(2021, 3, 5),
         "2021-03-05"},
        {"date-time with a value", 1, 2, QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7)),
         QDate(2021, 3, 1), "2021-03-01 05:06:07"},
    };
    for (const auto &c : cases) {
        const QString before = frame.DisplayText(c.row, c.column);
        // The day may turn while the picker opens: either side of it is today.
        const QDate dayBefore = QDate::currentDate();
        clickEditButton(frame.Grid(), frame.Model()->index(c.row, c.column));
        ASSERT_TRUE(QTest::qWaitFor([&] { return picker->isVisible(); }, 3000)) << c.what;
        const QDate dayAfter = QDate::currentDate();
        // A cell with a value starts the picker at that value; an empty one starts at midnight of
        // today.
        if (c.start.isValid()) {
            EXPECT_EQ(picker->dateTime(), c.start) << c.what;
        } else {
            EXPECT_EQ(picker->time(), QTime(0, 0)) << c.what;
            EXPECT_TRUE(picker->date() == dayBefore || picker->date() == dayAfter)
                << c.what << " " << picker->date().toString(Qt::ISODate).toStdString();
        }
        // Nothing is written while the picker opens; each setDate writes at once.
        EXPECT_TRUE(picker->calendarWidget()->window()->isVisible()) << c.what; // dropped down
        EXPECT_EQ(frame.DisplayText(c.row, c.column), before) << c.what; // nothing written yet
        picker->setDate(c.picked);
        // A DATE is written without a time; a TIMESTAMP keeps its old time, 05:06:07, with the
        // picked day.
        EXPECT_EQ(frame.DisplayText(c.row, c.column), c.written) << c.what;
        // Hiding the calendar pop-up hides the picker as well.
        picker->calendarWidget()->window()->hide();
        EXPECT_FALSE(picker->isVisible()) << c.what;
    }
    ASSERT_TRUE(frame.ApplyUpdates()) << prompter.messages.join('\n').toStdString();
    // Casts give both columns a fixed text form for the comparison.
    EXPECT_EQ(readBack("SELECT ID, CAST(D AS VARCHAR(10)), CAST(T AS VARCHAR(19)) "
                       "FROM SCOTT.LMSQ_DATES ORDER BY ID"),
              (QStringList{"1|NULL|2022-01-02 00:00:00", "2|2021-03-05|2021-03-01 05:06:07"}));
}

TEST_F(SqlWindowDb, aTableWindowsFrameKeepsColumnWidthsInTheTablesIniFile)
{
    exec("CREATE TABLE SCOTT.LMSQ_PK (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))");
    exec("INSERT INTO SCOTT.LMSQ_PK VALUES (1, 'a')");
    ASSERT_TRUE(TempFolder().startsWith(tempEnv.path())) << TempFolder().toStdString();
    // The widths file sits in the temp folder, named after the object; a [WHERE] section put there
    // first must survive the writes.
    const QString ini = ColumnWidthFilePath(TempFolder(), "SCOTT.LMSQ_PK");
    ASSERT_TRUE(platform::writeTextFile(ini, "[WHERE]\r\n00=ID > 0\r\n"));
    const QString sql = "SELECT ID, NAME FROM SCOTT.LMSQ_PK";

    // Only a frame whose parent widget is named frmTable keeps widths in the file.
    QWidget table;
    table.setObjectName("frmTable");
    // The frame belongs to table and is deleted with it.
    auto *frame = new TfraData(&table);
    frame->SetSession(session);
    frame->SetObjectName("SCOTT.LMSQ_PK");
    ASSERT_TRUE(frame->OpenSQL(sql));
    // The horizontal view exists alongside the vertical grid; it keeps one width for all its
    // sections.
    auto *horizontal = frame->findChild<QTableView *>("grdData2");
    ASSERT_NE(horizontal, nullptr);
    frame->Grid()->horizontalHeader()->resizeSection(1, 234);
    horizontal->horizontalHeader()->resizeSection(0, 77);
    // Closing writes the widths: NAME at 234, ID at its current width, and 77 for the horizontal
    // view.
    frame->Close();

    TluColumnWidths kept;
    ASSERT_TRUE(ReadColumnWidths(ini, kept));
    EXPECT_EQ(kept.VerticalWidth("NAME"), 234);
    EXPECT_GT(kept.VerticalWidth("ID"), 0);
    EXPECT_EQ(kept.HorizontalAll, 77);
    QString text;
    ASSERT_TRUE(platform::readTextFile(ini, text));
    EXPECT_TRUE(text.startsWith("[WHERE]\r\n00=ID > 0\r\n")) << text.toStdString();

    // Reopened, the frame reads them back; a sort reopens with what the user set since.
    ASSERT_TRUE(frame->OpenSQL(sql));
    EXPECT_EQ(frame->Grid()->columnWidth(1), 234);
    EXPECT_EQ(horizontal->horizontalHeader()->defaultSectionSize(), 77);
    frame->Grid()->horizontalHeader()->resizeSection(1, 150);
    frame->SortBy(0);
    EXPECT_EQ(frame->Grid()->columnWidth(1), 150);
    // This close writes NAME as 150.
    frame->Close();

    // The SQL window's frame neither reads nor writes the file.
    QWidget sqlWindow;
    sqlWindow.setObjectName("frmSQL");
    auto *other = new TfraData(&sqlWindow);
    other->SetSession(session);
    other->SetObjectName("SCOTT.LMSQ_PK");
    ASSERT_TRUE(other->OpenSQL(sql));
    EXPECT_NE(other->Grid()->columnWidth(1), 150);
    other->Grid()->horizontalHeader()->resizeSection(1, 55);
    other->Close();
    ASSERT_TRUE(ReadColumnWidths(ini, kept));
    EXPECT_EQ(kept.VerticalWidth("NAME"), 150);

    // An object name that points out of the folder still names a file inside it.
    frame->SetObjectName("../../LMSQ_ESC");
    ASSERT_TRUE(frame->OpenSQL(sql));
    frame->Grid()->horizontalHeader()->resizeSection(1, 99);
    frame->Close();
    EXPECT_TRUE(QFileInfo::exists(QDir(TempFolder()).filePath("....LMSQ_ESC.ini")));
    EXPECT_FALSE(QFileInfo::exists(QDir(TempFolder()).filePath("../../LMSQ_ESC.ini")));
    EXPECT_FALSE(QFileInfo::exists(QDir(TempFolder()).filePath("../LMSQ_ESC.ini")));
}

TEST_F(SqlWindowDb, storedDesignerHeightsAreClippedAndAnOversizedSqlPanelIsClipped)
{
    // Stored sizes: SQLHeight far beyond the window's 500, and DesignHeight below zero.
    ASSERT_TRUE(Registry->OpenKey("GUI\\EXECSQL", true));
    Registry->WriteInteger("Width", 700);
    Registry->WriteInteger("Height", 500);
    Registry->WriteInteger("SQLHeight", 100000);
    Registry->WriteBool("ShowBuild", true);
    Registry->WriteInteger("BuildHeight", 123);
    Registry->WriteInteger("DesignHeight", -4);
    Registry->CloseKey();
    ASSERT_TRUE(Registry->Flush());

    TfrmSQL *w = openSqlWindow();
    ASSERT_NE(w, nullptr);
    QCoreApplication::processEvents();
    auto *split = w->findChild<QSplitter *>("splSQL");
    ASSERT_NE(split, nullptr);
    const QList<int> sizes = split->sizes();
    // Both panes of the SQL splitter are at least 30 pixels, so the oversized SQL height is cut to
    // leave room for the results.
    ASSERT_EQ(sizes.size(), 2);
    EXPECT_GE(sizes[0], 30);
    EXPECT_GE(sizes[1], 30); // the results stay in sight
    // The designer pane opens with the stored heights, each raised to the least its panel
    // keeps (a negative one included).
    ASSERT_TRUE(w->DesignPane()->isVisible());
    // BuildHeight 123 is kept or raised to the pane's minimum; DesignHeight -4 is raised to at
    // least 30 and at most the diagram's minimum size, if that is larger.
    const int pane = w->BuildSplitter()->sizes()[0];
    const int diagram = w->DesignPane()->Splitter()->sizes()[0];
    EXPECT_GE(pane, 123);
    EXPECT_LE(pane, std::max(123, w->DesignPane()->minimumSizeHint().height()));
    EXPECT_GE(diagram, 30);
    EXPECT_LE(diagram, std::max(30, w->DesignPane()->Diagram()->minimumSizeHint().height()));
    // Closing stores the sizes as shown, so the file holds the clipped values, not the raw ones
    // written above.
    ASSERT_TRUE(w->close());
    ASSERT_TRUE(Registry->Flush());

    TluRegistry stored(tempEnv.settingsFile());
    ASSERT_TRUE(stored.OpenKey("GUI\\EXECSQL", false));
    EXPECT_TRUE(stored.ReadBoolDef("ShowBuild", false));
    EXPECT_EQ(stored.ReadIntegerDef("BuildHeight", 0), pane);
    EXPECT_EQ(stored.ReadIntegerDef("DesignHeight", 0), diagram);
    const int sqlHeight = stored.ReadIntegerDef("SQLHeight", 0);
    // SQLHeight stored below the window height, and not under 30.
    EXPECT_GE(sqlHeight, 30);
    EXPECT_LT(sqlHeight, stored.ReadIntegerDef("Height", 0));
}

TEST_F(SqlWindowDb, theWorkbookSaveDialogNamesItsFilterInJapanese)
{
    QTemporaryDir out;
    Option.ExcelDir = out.path();
    Option.ExcelDialog = true;
    TfraData frame;
    frame.SetSession(session);
    ASSERT_TRUE(frame.OpenSQL("SELECT DNAME FROM SCOTT.DEPT"));
    QStringList filters;
    const QString chosen = out.filePath("dept.xlsx");
    QTimer timer;
    // Export runs the file dialog modally; this timer works from its loop, reading the filters and
    // accepting with the chosen name.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            if (dialog && dialog->isVisible()) {
                timer.stop();
                filters = dialog->nameFilters();
                // The name typed, as a user would: the dialog may still be settling its
                // default name when it first shows.
                if (auto *name = dialog->findChild<QLineEdit *>("fileNameEdit"))
                    name->setText(chosen);
                else
                    dialog->selectFile(chosen);
                // accept is called through the meta-object system, queued into the dialog's loop.
                QMetaObject::invokeMethod(dialog, "accept");
            }
        }
    });
    timer.start(20);
    // The export returns the file picked in the dialog.
    EXPECT_EQ(QFileInfo(frame.ExportToWorkbook()), QFileInfo(chosen));
    EXPECT_EQ(filters, QStringList{"Excelファイル(*.xlsx)"});
}

TEST_F(SqlWindowDb, toolTipsShowTheShortHintAndTheStatusBarTheLongOne)
{
    TfrmSQL *w = openSqlWindow();
    ASSERT_NE(w, nullptr);
    const struct
    {
        // Action object name, short tool tip and longer status-bar text, given as UTF-8 literals.
        const char *action, *tip, *status;
    } cases[] = {
        {"actExec", "入力したSQL文を実行します。",
         "入力したSQL文を実行します。複数のSQLを実行する場合は/(スラッシュ)行で区切ります。"},
        {"actSave", "保存", "入力したSQL文をスクリプトファイルとして保存します。"},
        {"actExit", "画面を閉じます。", "画面を閉じます。"},
    };
    for (const auto &c : cases) {
        auto *a = w->findChild<QAction *>(c.action);
        ASSERT_NE(a, nullptr) << c.action;
        // The tool tip and status tip differ where the status text adds detail, and match where it
        // adds none.
        EXPECT_EQ(a->toolTip(), QString::fromUtf8(c.tip)) << c.action;
        EXPECT_EQ(a->statusTip(), QString::fromUtf8(c.status)) << c.action;
    }
    // The separator field's label has to be among the window's labels.
    QStringList labels;
    for (QLabel *l : w->findChildren<QLabel *>())
        labels << l->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("区切り文字")));
}

TEST_F(SqlWindowDb, theRecordMenuOfTheIndicatorCopiesSelectedRowsAndPastesIntoTheCell)
{
    exec("CREATE TABLE SCOTT.LMSQ_PK (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))");
    for (int i = 1; i <= 3; ++i)
        exec(QString("INSERT INTO SCOTT.LMSQ_PK VALUES (%1, 'n%1')").arg(i));
    TfraData frame;
    openWritable(frame, "SELECT * FROM SCOTT.LMSQ_PK ORDER BY ID", true);

    // The row indicator's pop-up is the record menu.
    QStringList shown;
    // Queued before the menu opens; for the check below to see its entries the menu must run its
    // own event loop, in which this call reads and then closes it.
    QTimer::singleShot(0, [&] {
        if (auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *a : popup->actions())
                shown << a->text();
            popup->close();
        }
    });
    QHeaderView *indicator = frame.Grid()->verticalHeader();
    // Emitting the signal reaches the frame's menu handler the same way a right-click on the row
    // indicator would.
    emit indicator->customContextMenuRequested(QPoint(2, 2));
    EXPECT_EQ(shown, (QStringList{"レコードの挿入(&I)", "レコードのコピー(&C)",
                                  "レコードの貼り付け(&V)", "レコードの削除(&D)"}));

    QMenu menu;
    // A separate menu filled the same way, so actions can be triggered without showing it.
    frame.FillRecordMenu(menu);
    // Finds a menu action by its exact text, or null when none matches.
    auto action = [&](const QString &text) {
        for (QAction *a : menu.actions())
            if (a->text() == text)
                return a;
        return static_cast<QAction *>(nullptr);
    };
    // Two whole rows: one line each, fields joined by tabs.
    frame.Grid()->selectRow(0);
    // Rows 0 and 2 are selected as whole rows; the copy gives one tab-joined line per row,
    // starting with "1\tn1".
    frame.Grid()->selectionModel()->select(frame.Grid()->model()->index(2, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    action("レコードのコピー(&C)")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), frame.RecordText({0, 2}));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("1\tn1"));

    // Paste goes into the current cell.
    QGuiApplication::clipboard()->setText("pasted");
    frame.Grid()->clearSelection();
    // Paste writes the clipboard text into the current cell, row 1 (ID 2), column NAME.
    frame.Grid()->setCurrentIndex(frame.Grid()->model()->index(1, 1));
    action("レコードの貼り付け(&V)")->trigger();
    // The paste waits as a pending edit until ApplyUpdates writes it.
    EXPECT_TRUE(frame.ApplyUpdates());
    EXPECT_EQ(readBack("SELECT NAME FROM SCOTT.LMSQ_PK WHERE ID = 2"), QStringList{"pasted"});
}
