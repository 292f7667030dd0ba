/*
 * Drives whole user journeys through the program's windows against a live database, one fixture
 * per area: the SQL window, compiles, two sessions, users and grants, unload and load, the data
 * generator, reports, and backup with restore. Each fixture first runs JourneyFixture::SetUp and
 * returns when that skipped or failed, then logs on, calls setOptions (after the logon, which
 * reads the settings) and builds its demo objects with quietly so that leftovers of an earlier run
 * do not matter. Tests trigger window actions and judge the outcome through the probe and owner
 * connections rather than the program's own session, so only committed work counts. After each
 * step expectSettled checks that no transaction is left open and the session still answers. Every
 * test ends by requiring that each message shown led in Japanese. TearDown drops the demo objects
 * while the logged-on window and its session still exist, and only then calls the base TearDown.
 */
#include "admin/fexp.h"
#include "admin/fexpfile.h"
#include "admin/fimp.h"
#include "admin/fload.h"
#include "admin/fuser.h"
#include "admin/fuserlist.h"
#include "catalogue/objectkinds.h"
#include "editors/fgrant.h"
#include "editors/fseq.h"
#include "editors/fsource.h"
#include "editors/ftrigger.h"
#include "editors/fview.h"
#include "sqlexec/explainplan.h"
#include "sqlexec/rexplan.h"
#include "sqlexec/rdata.h"
#include "sqlexec/runworker.h"
#include "tools/fdatagen.h"

#include "../editors/objectlistrows.h"
#include "journeyfixture.h"
#include "openpyxlreader.h"
#include "platform/xlsx/shippedforms.h"
#include "whenshown.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTest>
#include <QJsonArray>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QCheckBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

namespace {

// A statement that never ends by itself within a test.
const QString kLongQuery = QStringLiteral("SELECT 1 AS X FROM pg_sleep(60)");

// Runs w's text and calls during() once the statement is on the server.
void runWithWhileRunning(TfrmSQL *w, const std::function<void()> &during)
{
    // Set once during() has run, so the repeating timer cannot call it twice, and read after the
    // run to tell whether the statement was ever seen running.
    bool called = false;
    QTimer poll;
    // The timer can only fire while actExecExecute below is processing events during the run,
    // which this helper depends on; StatementRunning() stays false before the run starts and after
    // it ends.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (called || !StatementRunning())
            return;
        called = true;
        poll.stop();
        QThread::msleep(200); // the statement reaches the server
        during();
    });
    poll.start(20);
    // Returns only when the statement ends; for kLongQuery, which sleeps 60 s, that is normally
    // because during() cancelled it or ended its session.
    w->actExecExecute();
    // False when StatementRunning() never turned true while the statement was executing.
    EXPECT_TRUE(called) << "the statement never ran";
}

// Replaces only the first occurrence of from; with the text "A + 1; A + 1" and from "A + 1", only
// the first is changed. A failed ASSERT here returns from this helper alone, not from the calling
// test.
void replaceIn(TluMemo *memo, const QString &from, const QString &to)
{
    QString text = memo->text();
    ASSERT_TRUE(text.contains(from)) << text.toStdString();
    text.replace(text.indexOf(from), from.size(), to);
    memo->setText(text);
}

// ---- the SQL window ----

class SqlWindowJourney : public JourneyFixture
{
protected:
    void SetUp() override
    {
        JourneyFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        list = logOn();
        ASSERT_NE(list, nullptr);
        setOptions();
        // The drop is allowed to fail when the table is absent; the single row N = 1 is the
        // starting value every later expected number is derived from.
        quietly(s(), "DROP TABLE SCOTT.LMJY_SQL");
        quietly(s(), "CREATE TABLE SCOTT.LMJY_SQL (N INTEGER)");
        quietly(s(), "INSERT INTO SCOTT.LMJY_SQL VALUES (1)");
        // Read after the set-up statements; backendPid commits, so the set-up is visible to the
        // probe connection.
        pid = backendPid(s());
        // The trace the compatibility server writes for the plan.
        qputenv("PDCLTPATH", trace.path().toUtf8());
        qputenv("PDSQLTRACE", "4096");
        qputenv("PDUAPREPLVL", "a");
        // Opens a new SQL window; lastWindow returns the newest child window of that type, which
        // is the one just opened.
        main->Action(QStringLiteral("ViewSQL"))->trigger();
        form = lastWindow<TfrmSQL>();
        ASSERT_NE(form, nullptr) << shown(prompter.messages);
    }
    void TearDown() override
    {
        // The variables are set in SetUp before the SQL window opens and are removed here so that
        // they do not carry over into later fixtures in the same process.
        for (const char *name : {"PDCLTPATH", "PDSQLTRACE", "PDUAPREPLVL"})
            qunsetenv(name);
        // list is null when the logon in SetUp failed, and s() would then dereference it.
        if (list)
            quietly(s(), "DROP TABLE SCOTT.LMJY_SQL");
        JourneyFixture::TearDown();
    }
    HiRDBSession &s() { return list->Session(); }
    // Replaces the whole editor text before running it, so each call runs exactly the statement
    // given.
    void run(const QString &text)
    {
        form->Editor()->setText(text);
        form->actExecExecute();
    }
    // Read through the probe's own connection, so it shows only what the program's session has
    // committed.
    QString committedN() { return probe->value("SELECT n FROM scott.lmjy_sql"); }

    // QPointer becomes null if the window is deleted, which TearDown and the tests test for.
    QPointer<TfrmObject> list;
    QPointer<TfrmSQL> form;
    QTemporaryDir trace;
    int pid = 0;
};

TEST_F(SqlWindowJourney, runExplainRunExplainHistoryDesignerRun)
{
    const QString select = "SELECT N FROM SCOTT.LMJY_SQL";
    // From here on N goes 1, then 2 after the update at step 3, and the designer run at step 6
    // must still read 2.
    run(select);
    EXPECT_EQ(form->DataFrame()->RowCount(), 1);
    EXPECT_EQ(form->DataFrame()->DisplayText(0, 0), "1");
    expectSettled(s(), pid, "1 run a query");

    // With explain switched on, the run is expected to produce a plan in the explain frame and
    // show no message at all.
    form->ExplainButton()->setChecked(true);
    run("SELECT N, 1 AS E1 FROM SCOTT.LMJY_SQL");
    EXPECT_FALSE(form->ExplainFrame()->Plan().nodes.isEmpty()) << shown(prompter.messages);
    EXPECT_TRUE(prompter.messages.isEmpty()) << shown(prompter.messages);
    expectSettled(s(), pid, "2 explain");

    // Explain released: the next statements reach the server.
    form->ExplainButton()->setChecked(false);
    const QString update = "UPDATE SCOTT.LMJY_SQL SET N = N + 1";
    run(update);
    EXPECT_EQ(committedN(), "2") << "the update after an explain did not reach the server";
    expectSettled(s(), pid, "3 run an update after the explain");
    run(select);
    EXPECT_EQ(form->DataFrame()->DisplayText(0, 0), "2");

    form->ExplainButton()->setChecked(true);
    // The message count before the second explain; that explain must add none, which the check
    // below compares against.
    const qsizetype said = prompter.messages.size();
    run("SELECT N, 2 AS E2 FROM SCOTT.LMJY_SQL");
    EXPECT_FALSE(form->ExplainFrame()->Plan().nodes.isEmpty()) << shown(prompter.messages);
    EXPECT_EQ(prompter.messages.size(), said)
        << "the second explain: " << shown(prompter.messages.mid(said));
    expectSettled(s(), pid, "4 explain again");
    form->ExplainButton()->setChecked(false);

    // History back from the newest run, then forward again over the same entries.
    QStringList back;
    // Four steps back from the newest statement E2 go, as the checks expect, to the SELECT of step
    // 3, then the UPDATE, then the E1 explain, then the first SELECT; back holds them in that
    // order.
    for (int i = 0; i < 4; ++i) {
        form->actPrevExecute();
        back << form->Editor()->text().trimmed();
    }
    EXPECT_EQ(back.value(0), select) << back.join(" | ").toStdString();
    EXPECT_EQ(back.value(1), update) << back.join(" | ").toStdString();
    // After the four steps back the editor is on back[3]; one step forward must show back[2], a
    // second back[1], so forward walks the same entries in reverse.
    form->actNextExecute();
    EXPECT_EQ(form->Editor()->text().trimmed(), back.value(2));
    form->actNextExecute();
    EXPECT_EQ(form->Editor()->text().trimmed(), back.value(1));
    expectSettled(s(), pid, "5 history");

    // The designer reads the query and the query runs from it.
    form->Editor()->setText(select);
    // Switching to the designer and reading the editor text into it must succeed; switching back
    // and executing then runs the query the designer holds, which still returns N = 2.
    form->ShowDesign(true);
    EXPECT_TRUE(form->ReadDesignFromText(false));
    form->ShowDesign(false);
    form->actExecExecute();
    EXPECT_EQ(form->DataFrame()->RowCount(), 1);
    EXPECT_EQ(form->DataFrame()->DisplayText(0, 0), "2");
    expectSettled(s(), pid, "6 designer then run");
    EXPECT_TRUE(englishOnlyMessages().isEmpty()) << shown(englishOnlyMessages());
}

TEST_F(SqlWindowJourney, aCancelledLongStatementLeavesTheWindowRunningTheNext)
{
    form->Editor()->setText(kLongQuery);
    QElapsedTimer clock;
    clock.start();
    // The lambda cancels the pg_sleep(60) statement once it is on the server.
    runWithWhileRunning(form, [] { CancelRunningStatement(); });
    // Well under the 60 s the statement would take, so it ended through the cancel, not by
    // finishing.
    EXPECT_LT(clock.elapsed(), 30000);
    // The window must be usable again after the cancelled run.
    EXPECT_TRUE(form->isEnabled());
    expectSettled(s(), pid, "1 cancel");

    // No earlier update in this test, so N goes from the set-up value 1 to 11.
    run("UPDATE SCOTT.LMJY_SQL SET N = N + 10");
    EXPECT_EQ(committedN(), "11") << shown(prompter.messages);
    expectSettled(s(), pid, "2 the next run");
    run("SELECT N FROM SCOTT.LMJY_SQL");
    EXPECT_EQ(form->DataFrame()->DisplayText(0, 0), "11");
    EXPECT_TRUE(englishOnlyMessages().isEmpty()) << shown(englishOnlyMessages());
}

// ---- compile, a compile that fails, and the old object still there ----

class CompileJourney : public JourneyFixture
{
protected:
    void SetUp() override
    {
        JourneyFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        list = logOn();
        ASSERT_NE(list, nullptr);
        setOptions();
        // Drops what an interrupted earlier run may have left before the demo is created again.
        dropDemo();
        // Three rows with a non-empty, an empty and a NULL name; a view on ID; a function
        // returning A + 1; a trigger setting V to 7 before each insert; and a sequence from 5 by 2
        // up to 900. The tests derive their expected values from these.
        for (const char *sql :
             {"CREATE TABLE SCOTT.LMJY_T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), "
              "AMOUNT DECIMAL(9,2), V INTEGER)",
              "INSERT INTO SCOTT.LMJY_T VALUES (1, 'いち', 1.25, NULL), (2, '', NULL, 0), "
              "(3, NULL, 100.50, 3)",
              "CREATE VIEW SCOTT.LMJY_V AS SELECT ID FROM SCOTT.LMJY_T",
              "CREATE FUNCTION SCOTT.LMJY_F(A INTEGER) RETURNS INTEGER LANGUAGE plpgsql AS "
              "$$ BEGIN RETURN A + 1; END $$",
              "CREATE FUNCTION SCOTT.LMJY_TRF() RETURNS trigger LANGUAGE plpgsql AS "
              "$$ BEGIN NEW.V := 7; RETURN NEW; END $$",
              "CREATE TRIGGER LMJY_TR BEFORE INSERT ON SCOTT.LMJY_T FOR EACH ROW EXECUTE "
              "FUNCTION SCOTT.LMJY_TRF()",
              "CREATE SEQUENCE SCOTT.LMJY_S START WITH 5 INCREMENT BY 2 MAXVALUE 900"})
            quietly(s(), QString::fromUtf8(sql));
        pid = backendPid(s());
    }
    void TearDown() override
    {
        if (main) {
            discardWindowChanges();
            // Every child window except list is closed; list must stay open because dropDemo runs
            // its statements on list's session.
            for (QWidget *w : main->ChildWindows())
                if (w != list)
                    w->close();
            if (list)
                dropDemo();
        }
        JourneyFixture::TearDown();
    }
    // CASCADE on the table also removes the view and the trigger on it, and on the trigger
    // function any trigger still using it.
    void dropDemo()
    {
        for (const char *sql :
             {"DROP TABLE SCOTT.LMJY_T CASCADE", "DROP FUNCTION SCOTT.LMJY_F(INTEGER)",
              "DROP FUNCTION SCOTT.LMJY_TRF() CASCADE", "DROP SEQUENCE SCOTT.LMJY_S"})
            quietly(s(), QString::fromUtf8(sql));
        // Tables a failed re-creation kept.
        for (const QStringList &r : probe->rows(
                 "SELECT tablename FROM pg_tables WHERE schemaname = 'scott' AND tablename LIKE "
                 "'lmjy_t_%'"))
            quietly(s(), "DROP TABLE SCOTT." + r.value(0).toUpper());
    }
    HiRDBSession &s() { return list->Session(); }
    // A value as the demo user sees it through a connection of its own.
    QString asUser(const QString &sql)
    {
        // The owner connection stands apart from the program's session, so a value it reads shows
        // what every other user sees.
        try {
            const QList<QStringList> rows = owner->rows(sql);
            // An empty string when the query returns no row.
            return rows.isEmpty() ? QString() : rows.first().value(0);
        } catch (const OdbcFetch::Error &e) {
            // A fetch error becomes text, so the EXPECT_EQ that compares the result prints the
            // error instead of the test throwing.
            return QStringLiteral("error: ") + QString::fromUtf8(e.what());
        }
    }
    // Compiles form and returns the messages it showed.
    QStringList compile(TluForm *form, QAction *act)
    {
        // Cleared first, so the list returned holds only the messages of this compile.
        prompter.messages.clear();
        act->trigger();
        // Ten rounds of event processing let messages posted by the compile arrive; this is a
        // fixed count, not a wait for any condition.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        return prompter.messages;
    }
    static bool anyContains(const QStringList &messages, const QString &part)
    {
        // A substring match, so a message that merely contains part counts.
        for (const QString &m : messages)
            if (m.contains(part))
                return true;
        return false;
    }

    QPointer<TfrmObject> list;
    int pid = 0;
};

TEST_F(CompileJourney, viewCompiledThenABrokenCompileKeepsTheOldView)
{
    OpenObjectWindow(list, okView, "SCOTT", "LMJY_V", 1);
    TfrmView *form = lastWindow<TfrmView>();
    ASSERT_NE(form, nullptr) << shown(prompter.messages);
    form->pagMain->setCurrentWidget(form->tabSource);
    // Adds NAME to the view; COUNT(name) skips only the NULL, and PostgreSQL does not treat the
    // empty string as NULL, so the three demo rows give "2/3".
    form->txtSource->setText("CREATE VIEW SCOTT.LMJY_V\n  AS SELECT ID, NAME FROM SCOTT.LMJY_T\n;");
    QStringList said = compile(form, form->actCompile);
    EXPECT_FALSE(anyContains(said, "エラー")) << shown(said);
    EXPECT_EQ(asUser("SELECT COUNT(name) || '/' || COUNT(*) FROM scott.lmjy_v"), "2/3");
    expectSettled(s(), pid, "1 view compiled");

    form->txtSource->setText(
        "CREATE VIEW SCOTT.LMJY_V\n  AS SELECT ID, NO_SUCH FROM SCOTT.LMJY_T\n;");
    said = compile(form, form->actCompile);
    // The expected message says the object was re-created with its definition from before the
    // change.
    EXPECT_TRUE(anyContains(said, "を変更前の定義で作成し直しました。")) << shown(said);
    // The old view is there for everyone, with its rows and columns.
    EXPECT_EQ(asUser("SELECT COUNT(name) || '/' || COUNT(*) FROM scott.lmjy_v"), "2/3");
    expectSettled(s(), pid, "2 view compile failed");
    EXPECT_TRUE(englishOnlyMessages().isEmpty()) << shown(englishOnlyMessages());
}

TEST_F(CompileJourney, functionCompiledThenABrokenCompileKeepsTheOldFunction)
{
    OpenObjectWindow(list, okFunction, "SCOTT", "LMJY_F", 1);
    TfrmSource *form = lastWindow<TfrmSource>();
    ASSERT_NE(form, nullptr) << shown(prompter.messages);
    // With A + 2 the function returns 3 for 1, where the demo's A + 1 returned 2.
    replaceIn(form->txtSource, "A + 1", "A + 2");
    QStringList said = compile(form, form->actCompile);
    // Exactly one message: the one saying the compile ended normally.
    EXPECT_EQ(said, QStringList{"コンパイルは正常に終了しました。"});
    EXPECT_EQ(asUser("SELECT scott.lmjy_f(1)"), "3");
    expectSettled(s(), pid, "1 function compiled");

    // "A +;" is a syntax error, so the new body is refused.
    replaceIn(form->txtSource, "RETURN A + 2;", "RETURN A +;");
    said = compile(form, form->actCompile);
    EXPECT_TRUE(anyContains(said, "を変更前の定義で作成し直しました。")) << shown(said);
    // Still 3: the body compiled at step 1 remains, not the demo's original.
    EXPECT_EQ(asUser("SELECT scott.lmjy_f(1)"), "3");
    expectSettled(s(), pid, "2 function compile failed");
    EXPECT_TRUE(englishOnlyMessages().isEmpty()) << shown(englishOnlyMessages());
}

TEST_F(CompileJourney, triggerCompiledThenABrokenCompileKeepsTheOldTrigger)
{
    OpenObjectWindow(list, okTrigger, "SCOTT", "LMJY_TR", 1);
    TfrmTrigger *form = lastWindow<TfrmTrigger>();
    ASSERT_NE(form, nullptr) << shown(prompter.messages);
    // The trigger then also fires on UPDATE, so any update of a row sets its V to 7.
    replaceIn(form->txtSource, "BEFORE INSERT", "BEFORE INSERT OR UPDATE");
    QStringList said = compile(form, form->actCompile);
    EXPECT_EQ(said, QStringList{"コンパイルは正常に終了しました。"});
    // tryExec returns an empty string when the statement succeeds; the update writes 0 and the
    // trigger turns it into 7.
    EXPECT_EQ(owner->tryExec("UPDATE scott.lmjy_t SET v = 0 WHERE id = 3"), QString());
    EXPECT_EQ(asUser("SELECT v FROM scott.lmjy_t WHERE id = 3"), "7");
    expectSettled(s(), pid, "1 trigger compiled");

    // "BEFORE NOTHING" is no valid trigger event, so the server refuses the new trigger.
    replaceIn(form->txtSource, "BEFORE INSERT OR UPDATE", "BEFORE NOTHING");
    said = compile(form, form->actCompile);
    EXPECT_TRUE(anyContains(said, "を変更前の定義で作成し直しました。")) << shown(said);
    // Row 2, untouched so far, is updated to 0 and must read 7, which only the INSERT OR UPDATE
    // trigger from step 1 produces.
    EXPECT_EQ(owner->tryExec("UPDATE scott.lmjy_t SET v = 0 WHERE id = 2"), QString());
    EXPECT_EQ(asUser("SELECT v FROM scott.lmjy_t WHERE id = 2"), "7")
        << "the trigger as it was before the failed compile";
    expectSettled(s(), pid, "2 trigger compile failed");
    EXPECT_TRUE(englishOnlyMessages().isEmpty()) << shown(englishOnlyMessages());
}

// Open fault: the sequence window's compile changes nothing and says nothing in this journey.
TEST_F(CompileJourney, sequenceCompiledThenABrokenCompileKeepsTheOldSequence)
{
    // The catalogue holds the names in lower case.
    const QString increment = "SELECT increment_by FROM pg_sequences WHERE schemaname = 'scott' "
                              "AND sequencename = 'lmjy_s'";
    OpenObjectWindow(list, okSequence, "SCOTT", "LMJY_S", 0);
    TfrmSeq *form = lastWindow<TfrmSeq>();
    ASSERT_NE(form, nullptr) << shown(prompter.messages);
    // Typed, as a user changes it: a text set by the program does not count as a change.
    form->txtInc->selectAll();
    QTest::keyClicks(form->txtInc, "3");
    // The compile action is enabled only after a change the user typed; keyClicks above makes that
    // change.
    ASSERT_TRUE(form->actCompile->isEnabled());
    QStringList said = compile(form, form->actCompile);
    EXPECT_FALSE(anyContains(said, "エラー")) << shown(said);
    // Read through the probe, so the new increment must be committed and visible to other
    // sessions.
    EXPECT_EQ(probe->value(increment), "3") << "the changed sequence is not there for others";
    expectSettled(s(), pid, "1 sequence compiled");

    // A maximum below the start value: the server refuses the new sequence.
    form->chkNomax->setChecked(false);
    form->txtMax->selectAll();
    // A maximum of 2 lies below the start value 5.
    QTest::keyClicks(form->txtMax, "2");
    said = compile(form, form->actCompile);
    // The refusal must be reported in some message.
    EXPECT_FALSE(said.isEmpty());
    // The increment stays 3, the value from step 1, and the sequence still yields values.
    EXPECT_EQ(probe->value(increment), "3");
    EXPECT_EQ(asUser("SELECT nextval('scott.lmjy_s') > 0"), "1");
    expectSettled(s(), pid, "2 sequence compile failed");
    EXPECT_TRUE(englishOnlyMessages().isEmpty()) << shown(englishOnlyMessages());
}

TEST_F(CompileJourney, tableEditedCompiledFailedFixedKeepsEveryRow)
{
    // The table alone: its view and trigger would stop the re-creation.
    quietly(s(), "DROP VIEW SCOTT.LMJY_V");
    quietly(s(), "DROP TRIGGER LMJY_TR ON SCOTT.LMJY_T");
    // Taken before any change; after each compile the table's digest must equal it, so no
    // re-creation may lose or alter a row.
    const QString rows = probe->digest("scott.lmjy_t");
    ASSERT_TRUE(rows.startsWith("3|")) << rows.toStdString();
    Option.BackupData = true;
    OpenObjectWindow(list, okTable, "SCOTT", "LMJY_T", 0);
    TfrmTable *form = lastWindow<TfrmTable>();
    ASSERT_NE(form, nullptr) << shown(prompter.messages);
    // Looks the row up again on each call because the grid is read after compiles that re-create
    // the table; -1 when no row shows NAME in column 1.
    const auto nameRow = [form] {
        for (int r = 0; r < form->grdColumn->rowCount(); ++r)
            if (form->grdColumn->item(r, 1) && form->grdColumn->item(r, 1)->text() == "NAME")
                return r;
        return -1;
    };
    ASSERT_GE(nameRow(), 0);

    // An edit: a comment and a longer column, which re-creates the table with its rows.
    form->txtComment->setText("旅程");
    // Raises NAME from VARCHAR(20) to 30; the check below reads 30 back from information_schema.
    form->grdColumn->item(nameRow(), 3)->setText("30");
    QStringList said = compile(form, form->actCompile);
    EXPECT_FALSE(anyContains(said, "エラー")) << shown(said);
    EXPECT_EQ(probe->digest("scott.lmjy_t"), rows);
    EXPECT_EQ(probe->value("SELECT character_maximum_length FROM information_schema.columns "
                           "WHERE table_schema = 'scott' AND table_name = 'lmjy_t' AND "
                           "column_name = 'name'"),
              "30");
    expectSettled(s(), pid, "1 table compiled");

    // A column too short for the rows: the copy fails, the rows stay.
    form->grdColumn->item(nameRow(), 3)->setText("1");
    said = compile(form, form->actCompile);
    EXPECT_TRUE(anyContains(said, "エラー")) << shown(said);
    EXPECT_EQ(probe->digest("scott.lmjy_t"), rows) << "the rows after the failed compile";
    expectSettled(s(), pid, "2 table compile failed");

    // The fix.
    ASSERT_GE(nameRow(), 0);
    // Any length that holds every row lets the re-creation go through; 40 is then read back.
    form->grdColumn->item(nameRow(), 3)->setText("40");
    said = compile(form, form->actCompile);
    EXPECT_FALSE(anyContains(said, "エラーが発生")) << shown(said);
    EXPECT_EQ(probe->digest("scott.lmjy_t"), rows) << "the rows after the fixed compile";
    EXPECT_EQ(probe->value("SELECT character_maximum_length FROM information_schema.columns "
                           "WHERE table_schema = 'scott' AND table_name = 'lmjy_t' AND "
                           "column_name = 'name'"),
              "40");
    expectSettled(s(), pid, "3 table compiled after the fix");
    EXPECT_TRUE(englishOnlyMessages().isEmpty()) << shown(englishOnlyMessages());
}

// ---- two sessions ----

class TwoSessionJourney : public JourneyFixture
{
protected:
    void SetUp() override
    {
        JourneyFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Two logons on separate sessions; logOn(true) is the one kept in dba.
        scott = logOn();
        dba = logOn(true);
        ASSERT_NE(scott, nullptr);
        ASSERT_NE(dba, nullptr);
        setOptions();
        scottPid = backendPid(scott->Session());
        dbaPid = backendPid(dba->Session());
    }
    // Makes list the current session first, so the SQL window that opens is bound to list's
    // session, which the EXPECT confirms.
    TfrmSQL *sqlWindowOn(TfrmObject *list)
    {
        main->SetCurrentSession(list);
        main->Action(QStringLiteral("ViewSQL"))->trigger();
        TfrmSQL *w = lastWindow<TfrmSQL>();
        EXPECT_TRUE(w && w->Session() == &list->Session());
        return w;
    }

    QPointer<TfrmObject> scott, dba;
    int scottPid = 0, dbaPid = 0;
};

TEST_F(TwoSessionJourney, loggingOffOneSessionLeavesTheOtherRunning)
{
    TfrmSQL *running = sqlWindowOn(dba);
    ASSERT_NE(running, nullptr);
    // Tells afterwards whether the running window survived the other session's log-off.
    QPointer<TfrmSQL> guard(running);
    running->Editor()->setText(kLongQuery);
    // While dba's statement runs, scott is made current and logged off; afterwards the statement
    // is cancelled so that runWithWhileRunning can return.
    runWithWhileRunning(running, [&] {
        main->SetCurrentSession(scott);
        EXPECT_EQ(main->CurrentSession(), scott.data());
        EXPECT_TRUE(main->Action(QStringLiteral("DBLogoff"))->isEnabled())
            << "log-off of the idle session is not offered while the other runs";
        main->Action(QStringLiteral("DBLogoff"))->trigger();
        // The log-off deletes the window later; processing the deferred deletes here lets the
        // QPointer scott turn null at once.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(scott.isNull()) << "the idle session was not logged off: "
                                    << shown(prompter.messages);
        EXPECT_TRUE(StatementRunning()) << "the other session's statement stopped";
        // An empty state means no backend with that pid remains.
        EXPECT_EQ(probe->backendState(scottPid), QString()) << "the backend is still there";
        CancelRunningStatement();
    });
    ASSERT_FALSE(guard.isNull());
    ASSERT_FALSE(dba.isNull());
    expectSettled(dba->Session(), dbaPid, "the session that ran");
    guard->Editor()->setText("SELECT COUNT(*) FROM SCOTT.DEPT");
    guard->actExecExecute();
    EXPECT_EQ(guard->DataFrame()->RowCount(), 1);
    EXPECT_TRUE(englishOnlyMessages().isEmpty()) << shown(englishOnlyMessages());
}

TEST_F(TwoSessionJourney, closingTheMainWindowWhileAStatementRunsEndsBothSessions)
{
    TfrmSQL *running = sqlWindowOn(scott);
    ASSERT_NE(running, nullptr);
    running->Editor()->setText(kLongQuery);
    runWithWhileRunning(running, [&] {
        prompter.messages.clear();
        // The close is refused while the statement runs; the only message shown is the question
        // whether to interrupt the processing, which the prompter answers yes.
        EXPECT_FALSE(main->close());
        EXPECT_EQ(prompter.messages, QStringList{"処理を中断しますか？"});
    });
    // The window closes in later events; up to 50 rounds of event processing are allowed for it.
    for (int i = 0; i < 50 && main->isVisible(); ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(main->isVisible());
    // Neither backend is left behind, let alone inside a transaction.
    for (int i = 0; i < 50 && !(probe->backendState(scottPid).isEmpty() &&
                                probe->backendState(dbaPid).isEmpty());
         ++i)
        QThread::msleep(100);
    EXPECT_EQ(probe->backendState(scottPid), QString());
    EXPECT_EQ(probe->backendState(dbaPid), QString());
}

// ---- a user's life ----

class UserJourney : public JourneyFixture
{
protected:
    static constexpr const char *kUser = "LMJYUSER";
    void SetUp() override
    {
        JourneyFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Only the DBA logs on here; the table's owner logs on partway through the test.
        dba = logOn(true);
        ASSERT_NE(dba, nullptr);
        setOptions();
        // Clears a user left by an earlier run; each statement may fail when nothing is there.
        dropUser();
        dbaPid = backendPid(dba->Session());
    }
    void TearDown() override
    {
        if (main && dba) {
            discardWindowChanges();
            dropUser(); // the owner's revoke needs the owner's session, still open here
            for (QWidget *w : main->ChildWindows())
                if (w != dba)
                    w->close();
            dropUser();
        }
        JourneyFixture::TearDown();
    }
    // In this fixture owner is the logged-on list window declared below, which hides the fixture's
    // DbProbe of the same name; it is null until the test logs the owner on.
    void dropUser()
    {
        if (owner)
            quietly(owner->Session(), QStringLiteral("REVOKE SELECT ON SCOTT.DEPT FROM ") + kUser);
        quietly(dba->Session(), QStringLiteral("REVOKE SELECT ON SCOTT.DEPT FROM ") + kUser);
        quietly(dba->Session(), QStringLiteral("DROP SCHEMA AUTHORIZATION ") + kUser);
        quietly(dba->Session(), QStringLiteral("REVOKE CONNECT FROM ") + kUser);
    }
    bool roleExists()
    {
        // The name is matched exactly as written, upper case included.
        return probe->value(QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = '%1'")
                                .arg(QLatin1StringView(kUser))) == "1";
    }
    QString selectGrant()
    {
        // The check below compares the result with the text "0" or "1".
        return probe->value(QStringLiteral("SELECT has_table_privilege('%1', 'scott.dept', "
                                           "'SELECT')")
                                .arg(QLatin1StringView(kUser)));
    }

    QPointer<TfrmObject> dba;
    QPointer<TfrmObject> owner; // the table's owner, who may grant on it
    int dbaPid = 0;
};

TEST_F(UserJourney, createdLoggedOnUsesAGrantAndIsDeleted)
{
    const QString password = "testpw1";
    main->SetCurrentSession(dba);
    main->Action(QStringLiteral("AdminUser"))->trigger();
    TfrmUserList *users = lastWindow<TfrmUserList>();
    ASSERT_NE(users, nullptr) << shown(prompter.messages);
    // The window's button is found by object name.
    users->findChild<QToolButton *>(QStringLiteral("btnNew"))->click();
    TfrmUser *form = lastWindow<TfrmUser>();
    ASSERT_NE(form, nullptr);
    form->txtName->setText(kUser);
    form->txtPassword1->setText(password);
    form->txtPassword2->setText(password);
    // setText does not emit textEdited, so it is emitted here as a user's typing would.
    emit form->txtPassword1->textEdited(password);
    form->actCompile->trigger();
    // Checked through the probe, so the user must exist for other sessions, not only in the
    // window.
    EXPECT_TRUE(roleExists()) << "the new user is not there for others: "
                              << shown(prompter.messages);
    expectSettled(dba->Session(), dbaPid, "1 user created");

    // The grant window on SCOTT.DEPT, SELECT for the new user: the DBA holds no grant option
    // on another user's table, so the server grants nothing and the window must say so.
    auto grantSelect = [&](TfrmObject *from) -> TfrmGrant * {
        SelectListRows(from, {"SCOTT"}, {"DEPT"});
        TfrmGrant *grant = TfrmGrant::Open(from);
        if (!grant)
            return nullptr;
        for (int i = 0; i < grant->lstUser->topLevelItemCount(); ++i)
            grant->lstUser->topLevelItem(i)->setSelected(
                grant->lstUser->topLevelItem(i)->text(0) == kUser);
        for (int i = 0; i < grant->chkGrant->count(); ++i)
            if (grant->chkGrant->item(i)->text().contains("SELECT"))
                grant->chkGrant->item(i)->setCheckState(Qt::Checked);
        prompter.messages.clear();
        grant->actExec->trigger();
        return grant;
    };
    ASSERT_NE(grantSelect(dba), nullptr);
    // "0": the server granted nothing to the new user.
    EXPECT_EQ(selectGrant(), "0");
    // The window must report that the privileges were not granted or revoked on the server, and
    // must not report a successful grant.
    EXPECT_TRUE(prompter.messages.join("\n").contains("次の権限は、サーバーで付与または取り消しされませんでした。"))
        << "said: " << shown(prompter.messages);
    EXPECT_FALSE(prompter.messages.contains("権限を付与しました。"));
    expectSettled(dba->Session(), dbaPid, "2 grant refused by the server");
    // The table's owner grants it (a user who is not DBA lists only itself in the window).
    owner = logOn(false);
    ASSERT_NE(owner, nullptr);
    owner->Session().ExecSQL(QStringLiteral("GRANT SELECT ON SCOTT.DEPT TO ") + kUser);
    EXPECT_EQ(selectGrant(), "1");
    // The owner's session is new here, so its backend pid is read just before the check.
    expectSettled(owner->Session(), backendPid(owner->Session()), "2 select granted");

    // The new user logs on with the password as typed and reads the table.
    TfrmObject *own = CreateObjectList({kUser, password, qEnvironmentVariable("LUMARA_TEST_DSN"),
                                        {}, {}});
    ASSERT_NE(own, nullptr) << "logon with the password as typed: " << shown(prompter.messages);
    {
        TluSQLQuery &q = own->Session().OpenSQL("SELECT COUNT(*) FROM SCOTT.DEPT");
        EXPECT_GT(q.AsString(0).toInt(), 0);
        q.Close();
    }
    own->close();
    // Closing and processing the deferred deletes ends the new user's session before its privilege
    // is revoked and the user deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Revoked by the owner: the privilege is gone when read back.
    owner->Session().ExecSQL(QStringLiteral("REVOKE SELECT ON SCOTT.DEPT FROM ") + kUser);
    EXPECT_EQ(selectGrant(), "0");
    expectSettled(owner->Session(), backendPid(owner->Session()), "3 select revoked");

    // Deleted from its window.
    prompter.messages.clear();
    // form is the user window opened for the creation, still open; deleting from it must remove
    // the role.
    form->actDeleteExecute();
    EXPECT_FALSE(roleExists()) << "the deleted user is still there: " << shown(prompter.messages);
    expectSettled(dba->Session(), dbaPid, "4 user deleted");
    EXPECT_TRUE(englishOnlyMessages().isEmpty()) << shown(englishOnlyMessages());
}

// ---- unload, change, load ----

class LoadJourney : public JourneyFixture
{
protected:
    void SetUp() override
    {
        JourneyFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The fixture's DbProbe owner creates the table, so the rows are the owner's whatever
        // session the loader runs in.
        owner->quietly("DROP TABLE IF EXISTS scott.lmjy_ld");
        // Rows that a CSV round trip can alter: an empty string beside NULL, Japanese text, a
        // comma and quotes in one value, decimals to three places, and timestamps with
        // microseconds.
        owner->exec("CREATE TABLE scott.lmjy_ld (id integer, t text, v varchar(10), "
                    "d decimal(9,3), ts timestamp) TABLESPACE rdlob01");
        owner->exec("INSERT INTO scott.lmjy_ld VALUES "
                    "(1, '日本語のテキスト', '', 1.250, '2024-02-29 12:34:56.123456'), "
                    "(2, NULL, NULL, -0.001, NULL), "
                    "(3, 'a,\"b\" c', 'x', 12345.678, '1999-12-31 23:59:59')");
        dba = logOn(true);
        ASSERT_NE(dba, nullptr);
        setOptions();
        pid = backendPid(dba->Session());
        main->Action(QStringLiteral("AdminLoader"))->trigger();
        window = lastWindow<TfrmLoader>();
        ASSERT_NE(window, nullptr) << shown(prompter.messages);
    }
    void TearDown() override
    {
        if (owner)
            owner->quietly("DROP TABLE IF EXISTS scott.lmjy_ld");
        JourneyFixture::TearDown();
    }
    // Used only in the failure message, to show the rows as they ended up.
    QString rowTexts()
    {
        QStringList lines;
        for (const QStringList &r :
             probe->rows("SELECT row(t.*)::text FROM scott.lmjy_ld t ORDER BY id"))
            lines << r.value(0);
        return lines.join(u'\n');
    }
    // Selects the loader page and runs that page's action; messages are cleared so that each run
    // is checked on its own.
    void runPage(int page)
    {
        prompter.messages.clear();
        window->pagLoad->setCurrentIndex(page);
        window->Execute();
    }

    QPointer<TfrmObject> dba;
    QPointer<TfrmLoader> window;
    QTemporaryDir dir;
    int pid = 0;
};

TEST_F(LoadJourney, unloadedRowsChangedAndLoadedBackAreTheSameToTheLastDigit)
{
    const QString before = probe->digest("scott.lmjy_ld");
    const QString unloadControl = dir.filePath("unld.ctl");
    const QString loadControl = dir.filePath("load.ctl");
    const QString data = dir.filePath("lmjy_ld.csv");
    window->txtUnldCtrlSave->setText(unloadControl);
    window->txtUnldFile->setText(data);
    // The first run writes the unload control file naming the data file; the second run below
    // unloads with that control file.
    runPage(TfrmLoader::pgUnloadControl);
    window->txtUnldCtrl->setText(unloadControl);
    window->cmbUnldUser->setEditText(qEnvironmentVariable("LUMARA_TEST_USER"));
    window->txtUnldPass->setText(qEnvironmentVariable("LUMARA_TEST_PASSWORD"));
    window->cmbUnldTable->setEditText("LMJY_LD");
    runPage(TfrmLoader::pgUnload);
    EXPECT_TRUE(prompter.messages.contains("アンロードを実行しました。")) << shown(prompter.messages);
    EXPECT_GT(QFileInfo(data).size(), 0);
    // Unloading must leave the table's digest as it was.
    EXPECT_EQ(probe->digest("scott.lmjy_ld"), before);
    expectSettled(dba->Session(), pid, "1 unload");

    // Deletes row 2, changes row 1 and adds row 4, so only a load that replaces the table can
    // bring the digest back.
    owner->exec("DELETE FROM scott.lmjy_ld WHERE id = 2");
    owner->exec("UPDATE scott.lmjy_ld SET t = '変更', v = NULL, d = 0 WHERE id = 1");
    owner->exec("INSERT INTO scott.lmjy_ld VALUES (4, '', '', 0, now())");
    ASSERT_NE(probe->digest("scott.lmjy_ld"), before);

    window->txtLoadCtrlSave->setText(loadControl);
    window->txtLoadFile->setText(data);
    // As for the unload: a control file written first, then the load that uses it.
    runPage(TfrmLoader::pgLoadControl);
    window->txtLoadCtrl->setText(loadControl);
    window->cmbLoadUser->setEditText(qEnvironmentVariable("LUMARA_TEST_USER"));
    window->txtLoadPass->setText(qEnvironmentVariable("LUMARA_TEST_PASSWORD"));
    window->cmbLoadTable->setEditText("LMJY_LD");
    window->rdgInputMode->button(1)->click(); // 作成モード: the table becomes the file
    runPage(TfrmLoader::pgLoad);
    EXPECT_TRUE(prompter.messages.contains("ロードを実行しました。")) << shown(prompter.messages);
    // NULL and '' apart, Japanese text, decimals and time stamps exactly as they were.
    EXPECT_EQ(probe->digest("scott.lmjy_ld"), before)
        << rowTexts().toStdString();
    expectSettled(dba->Session(), pid, "2 load");
    EXPECT_TRUE(englishOnlyMessages().isEmpty()) << shown(englishOnlyMessages());
}

// ---- the data generator stopped half way ----

class DataGenJourney : public JourneyFixture
{
protected:
    void SetUp() override
    {
        JourneyFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        list = logOn();
        ASSERT_NE(list, nullptr);
        setOptions();
        Option.DataGenCommit = 50;
        quietly(list->Session(), "DROP TABLE SCOTT.LMJY_DG");
        quietly(list->Session(), "CREATE TABLE SCOTT.LMJY_DG (ID INTEGER, NOTE VARCHAR(20))");
        pid = backendPid(list->Session());
    }
    void TearDown() override
    {
        if (main && list) {
            discardWindowChanges();
            for (QWidget *w : main->ChildWindows())
                if (w != list)
                    w->close();
            quietly(list->Session(), "DROP TABLE SCOTT.LMJY_DG");
        }
        JourneyFixture::TearDown();
    }

    QPointer<TfrmObject> list;
    int pid = 0;
};

TEST_F(DataGenJourney, escapeHalfWayLeavesExactlyTheCommittedRows)
{
    OpenObjectWindow(list, okTable, "SCOTT", "LMJY_DG", 0);
    TfrmTable *table = lastWindow<TfrmTable>();
    ASSERT_NE(table, nullptr) << shown(prompter.messages);
    ASSERT_TRUE(table->actDataGenerate && table->actDataGenerate->isEnabled());
    QString log;
    bool ran = false;
    // Runs when the generator dialog is shown, inside the trigger call below; ran proves that it
    // did run.
    whenShown<TfrmDataGenerate>(main, [&](TfrmDataGenerate *dialog) {
        ran = true;
        dialog->SelectColumn(0);
        // When the type "固定値" is offered, NOTE gets a fixed value of 1; when it is not, the column
        // keeps the dialog's default.
        const int fixed = dialog->cmbSetType->findText("固定値");
        if (fixed >= 0) {
            dialog->cmbSetType->setCurrentIndex(fixed);
            // setCurrentIndex does not emit activated, so it is emitted as a user's choice would.
            emit dialog->cmbSetType->activated(fixed);
            dialog->txtVariable->setPlainText("1");
        }
        dialog->txtCount->setValue(400);
        bool sent = false;
        // Once the log reports that 100 rows were committed, Escape is sent once to the column
        // list; sent keeps later log changes from sending it again.
        QObject::connect(dialog->txtLog, &QPlainTextEdit::textChanged, dialog, [dialog, &sent] {
            if (!sent && dialog->txtLog->toPlainText().contains("100 件のデータを確定")) {
                sent = true;
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(dialog->lstColumn, &esc);
            }
        });
        // Returns when the generation ends or stops; the log is read then, and reject closes the
        // dialog so that the trigger call returns.
        dialog->btnExecClick();
        log = dialog->txtLog->toPlainText();
        dialog->reject();
    });
    table->actDataGenerate->trigger();
    ASSERT_TRUE(ran);
    EXPECT_TRUE(log.contains("処理を中断しました。")) << log.toStdString();
    // The rows of the last commit the log reports, and none of the work after it.
    int committed = 0;
    // Takes the largest committed count in the log; a log with lines for 50 and 100 gives 100.
    static const QRegularExpression line("(\\d+) 件のデータを確定");
    for (auto it = line.globalMatch(log); it.hasNext();)
        committed = std::max(committed, it.next().captured(1).toInt());
    EXPECT_GE(committed, 100) << log.toStdString();
    EXPECT_LT(committed, 400) << log.toStdString();
    // The table must hold exactly the rows of the last reported commit.
    EXPECT_EQ(probe->count("scott.lmjy_dg"), committed) << log.toStdString();
    expectSettled(list->Session(), pid, "data generator stopped");
    // expectSettled ran COMMIT on the session, so any rows still pending after the stop would now
    // be committed and counted.
    EXPECT_EQ(probe->count("scott.lmjy_dg"), committed) << "rows after the stop were committed";
    EXPECT_TRUE(englishOnlyMessages().isEmpty()) << shown(englishOnlyMessages());
}

// ---- a report written and read back ----

class ReportJourney : public JourneyFixture
{
protected:
    void SetUp() override
    {
        JourneyFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The report forms are installed before the menu is rebuilt below, since reportEntry looks
        // for the menu's entries.
        ASSERT_TRUE(platform::installShippedForms(CommonDataDir));
        list = logOn();
        ASSERT_NE(list, nullptr);
        setOptions();
        quietly(list->Session(), "DROP TABLE SCOTT.LMJY_RP");
        // A Japanese column name, which the report must carry into the workbook.
        quietly(list->Session(), "CREATE TABLE SCOTT.LMJY_RP (ID INTEGER NOT NULL PRIMARY KEY, "
                                 "名前 VARCHAR(20), AMOUNT DECIMAL(9,2))");
        quietly(list->Session(), "COMMENT ON TABLE SCOTT.LMJY_RP IS '旅程の表'");
        pid = backendPid(list->Session());
        main->RebuildReportMenu();
    }
    void TearDown() override
    {
        if (main && list)
            quietly(list->Session(), "DROP TABLE SCOTT.LMJY_RP");
        JourneyFixture::TearDown();
    }
    // Searches every menu titled "レポート出力" for an action with exactly that text; nullptr when none
    // matches.
    QAction *reportEntry(const QString &name) const
    {
        for (QMenu *m : main->findChildren<QMenu *>())
            if (m->title() == "レポート出力")
                for (QAction *a : m->actions())
                    if (a->text() == name)
                        return a;
        return nullptr;
    }

    QPointer<TfrmObject> list;
    QTemporaryDir out;
    int pid = 0;
};

TEST_F(ReportJourney, tableDefinitionReportIsReadBackByOpenpyxl)
{
    SelectListRows(list, {"SCOTT"}, {"LMJY_RP"});
    QAction *entry = reportEntry("テーブル定義書");
    ASSERT_NE(entry, nullptr);
    // The proposed name, in the folder the dialog is pointed to.
    const QString book = out.filePath("テーブル定義書.xlsx");
    QStringList buttons;
    // Records the dialog's button texts, points it at the temporary folder, picks the file name
    // and accepts.
    whenShown<QFileDialog>(main, [&](QFileDialog *dialog) {
        if (auto *box = dialog->findChild<QDialogButtonBox *>())
            for (QAbstractButton *b : box->buttons())
                buttons << b->text();
        dialog->setDirectory(out.path());
        dialog->selectFile(QFileInfo(book).fileName());
        static_cast<QDialog *>(dialog)->accept();
    });
    entry->trigger();
    EXPECT_TRUE(prompter.messages.contains("テーブル定義書 の出力が完了しました。"))
        << shown(prompter.messages);
    ASSERT_TRUE(QFileInfo::exists(book))
        << shown(prompter.messages) << "\nin the folder: "
        << QDir(out.path()).entryList(QDir::Files).join(", ").toStdString()
        << "\ndialog buttons: " << buttons.join(", ").toStdString();
    const QJsonObject report = readWithOpenpyxl(book);
    // Exactly one sheet, named after the schema and table.
    EXPECT_EQ(report.value("sheets").toArray(), QJsonArray{"SCOTT.LMJY_RP"});
    QStringList values;
    for (const char *cell : {"F2", "B8", "B9", "B10", "B11"})
        values << cellReport(report, "SCOTT.LMJY_RP", cell).value("v").toString();
    // F2 must hold the table name, and one of B8 to B11 the Japanese column.
    EXPECT_EQ(values.value(0), "LMJY_RP") << values.join('|').toStdString();
    EXPECT_TRUE(values.contains("名前")) << values.join('|').toStdString();
    // The save dialog speaks Japanese (Qt's own translations loaded).
    for (const QString &b : buttons)
        EXPECT_TRUE(LeadsInJapanese(b)) << "an English button in the save dialog: "
                                        << b.toStdString();
    expectSettled(list->Session(), pid, "report written");
    EXPECT_TRUE(englishOnlyMessages().isEmpty()) << shown(englishOnlyMessages());
}

// ---- backup at each level, rows changed, restore ----

// The demo tables of the RD areas RDDATA01 and RDDATA02 (partitions of SALES and BRANCHES
// among them) and the partitioned tables over them.
const QStringList kAreaTables = {"scott.dept",          "scott.emp",         "scott.orders",
                                 "scott.products",      "scott.sales_2023",  "scott.sales_2024",
                                 "scott.branches_east", "scott.branches_west", "scott.sales",
                                 "scott.branches"};

class BackupJourney : public JourneyFixture
{
protected:
    void SetUp() override
    {
        JourneyFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        dba = logOn(true);
        ASSERT_NE(dba, nullptr);
        setOptions();
        pid = backendPid(dba->Session());
        // Every table's digest is taken before anything is changed; digestsThatDiffer compares
        // against these.
        for (const QString &t : kAreaTables)
            before.insert(t, probe->digest(t));
    }
    void TearDown() override
    {
        // A journey that failed half way puts back what it changed, as far as it can.
        if (owner && !changed.isEmpty())
            for (const QString &sql : changed)
                owner->quietly(sql);
        JourneyFixture::TearDown();
    }
    // Makes the DBA's session current first, so the window opened works on that session.
    template <class W> W *open(const char *action)
    {
        main->SetCurrentSession(dba);
        main->Action(QString::fromLatin1(action))->trigger();
        return lastWindow<W>();
    }
    QStringList digestsThatDiffer()
    {
        QStringList differ;
        for (const QString &t : kAreaTables)
            if (probe->digest(t) != before.value(t))
                differ << t;
        return differ;
    }

    QPointer<TfrmObject> dba;
    QHash<QString, QString> before;
    QStringList changed;
    QTemporaryDir dir;
    int pid = 0;
};

TEST_F(BackupJourney, everyLevelBacksUpAndAnRdAreaRestoreBringsEveryRowBack)
{
    const QString start = "バックアップを開始します。よろしいですか？";
    const QString done = "バックアップを実行しました。";
    TfrmExp *backup = open<TfrmExp>("AdminExport");
    ASSERT_NE(backup, nullptr) << shown(prompter.messages);
    backup->chkLog->setChecked(false);
    backup->rdgKind->button(0)->click(); // full
    // System, unit, server: everything each offers.
    for (int unit : {0, 1, 2}) {
        SCOPED_TRACE(unit);
        backup->rdgUnit->button(unit)->click();
        // With true, every name the chosen level offers is taken.
        backup->AddNames(true);
        const QString file = dir.filePath(QStringLiteral("level%1.bk").arg(unit));
        backup->txtBkName->setText(file);
        prompter.messages.clear();
        backup->Execute();
        // Exactly two messages: the confirmation, answered yes, and the completion.
        EXPECT_EQ(prompter.messages, QStringList({start, done}));
        EXPECT_GT(QFileInfo(file).size(), 0);
        expectSettled(dba->Session(), pid, "backup of a level");
    }
    // The two RD areas of the demo's tables, full.
    backup->rdgUnit->button(3)->click();
    for (const char *area : {"RDDATA01", "RDDATA02"}) {
        // Each area must appear exactly once in the source list.
        const auto found = backup->lstSource->findItems(area, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << area;
        found.first()->setSelected(true);
    }
    // With false, only the selected names are taken; the two areas are expected.
    backup->AddNames(false);
    ASSERT_EQ(backup->ChosenNames().size(), 2);
    const QString areas = dir.filePath("areas.bk");
    backup->txtBkName->setText(areas);
    prompter.messages.clear();
    backup->Execute();
    EXPECT_EQ(prompter.messages, QStringList({start, done}));
    ASSERT_GT(QFileInfo(areas).size(), 0);
    expectSettled(dba->Session(), pid, "backup of the RD areas");

    // A differential backup over its own base, with its management file.
    const QString managed = QStringLiteral("/lumara/journey/lmjy_%1.mng")
                                .arg(QDateTime::currentMSecsSinceEpoch());
    {
        // The dialog creates the management file and is destroyed at the end of this block.
        TfrmExpFile dialog(dba->Session(), backup);
        dialog.txtFileName->setText(managed);
        EXPECT_TRUE(dialog.Execute()) << shown(prompter.messages);
    }
    backup->txtKanriFile->setText(managed);
    // Two runs in group GRP1 with that management file: the one that writes base.bk, then the one
    // that writes diff.bk.
    backup->rdgKind->button(1)->click();
    backup->cmbGroup->setEditText("GRP1");
    backup->txtHistory->setText(dir.filePath("diff.hst"));
    backup->txtBkName->setText(dir.filePath("base.bk"));
    prompter.messages.clear();
    backup->Execute();
    EXPECT_EQ(prompter.messages, QStringList({start, done}));
    backup->rdgKind->button(2)->click();
    backup->cmbGroup->setEditText("GRP1");
    backup->txtBkName->setText(dir.filePath("diff.bk"));
    prompter.messages.clear();
    backup->Execute();
    EXPECT_EQ(prompter.messages, QStringList({start, done}));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("diff.bk")));
    // Removes the management file from the server's own folder after the backups.
    QFile::remove(qEnvironmentVariable("LUMARA_PG_DIR") + "/hirdbfs" + managed);
    expectSettled(dba->Session(), pid, "differential backup");

    // Rows deleted and changed, the partitions included; what undoes each is kept in case the
    // restore does not.
    owner->quietly("DROP TABLE IF EXISTS scott.lmjy_keep");
    owner->exec("CREATE TABLE scott.lmjy_keep AS SELECT * FROM scott.sales_2023 ORDER BY "
                "sale_id LIMIT 3");
    // The undo statements are recorded before the changes are made, so a test that stops halfway
    // still has TearDown undo them; each reverses one change below, and the inserted sales rows go
    // through the parent table.
    changed << "UPDATE scott.emp SET sal = sal - 1" << "UPDATE scott.dept SET loc = upper(loc)"
            << "UPDATE scott.sales_2024 SET amount = amount - 1"
            << "UPDATE scott.products SET product_name = left(product_name, -1)"
            << "INSERT INTO scott.sales SELECT * FROM scott.lmjy_keep K WHERE NOT EXISTS "
               "(SELECT 1 FROM scott.sales S WHERE S.sale_id = K.sale_id)"
            << "DROP TABLE IF EXISTS scott.lmjy_keep";
    owner->exec("UPDATE scott.emp SET sal = sal + 1");
    owner->exec("UPDATE scott.dept SET loc = lower(loc)");
    owner->exec("DELETE FROM scott.sales_2023 WHERE sale_id IN (SELECT sale_id FROM "
                "scott.lmjy_keep)");
    owner->exec("UPDATE scott.sales_2024 SET amount = amount + 1");
    owner->exec("UPDATE scott.products SET product_name = product_name || '*'");
    // At least one table must differ, or the restore would prove nothing.
    ASSERT_FALSE(digestsThatDiffer().isEmpty());

    TfrmImp *restore = open<TfrmImp>("AdminImport");
    ASSERT_NE(restore, nullptr) << shown(prompter.messages);
    restore->rdgUnit->button(3)->click();
    for (const char *area : {"RDDATA01", "RDDATA02"}) {
        const auto found = restore->lstSource->findItems(area, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << area;
        found.first()->setSelected(true);
    }
    restore->AddNames(false);
    restore->rdgKind->button(0)->click();
    // The area backup taken before the changes is restored.
    restore->txtBkName->setText(areas);
    restore->chkLog->setChecked(false);
    prompter.messages.clear();
    restore->Execute();
    // The second message must be the completion of the restore.
    EXPECT_EQ(prompter.messages.value(1), "復元を実行しました。") << shown(prompter.messages);
    const QStringList differ = digestsThatDiffer();
    EXPECT_TRUE(differ.isEmpty()) << "not back as they were: " << differ.join(", ").toStdString();
    // After a full restore only the helper table remains to drop; running the undo statements on
    // the restored rows would change them again.
    if (differ.isEmpty()) {
        changed = QStringList{"DROP TABLE IF EXISTS scott.lmjy_keep"};
    }
    expectSettled(dba->Session(), pid, "restore of the RD areas");
    EXPECT_TRUE(englishOnlyMessages().isEmpty()) << shown(englishOnlyMessages());
}

} // namespace
