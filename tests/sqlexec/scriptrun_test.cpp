/*
 * Tests the script runner: SplitScript cuts lines into statements, ScriptLogExcerpt shortens long
 * statements for the log, and ScriptRunner walks a list of script files. RecordingRun connects the
 * runner's callbacks to in-memory files and lists. Each test can then check the order of commits
 * and statements, the log lines, the error count, what Escape or a server cancel does, and which
 * items ScriptItemsAfterRun keeps. A separator counts only as a whole line, after trimming,
 * matching case exactly and outside an open quote.
 */
#include "sqlexec/scriptrun.h"

#include "base/luerror.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

// One parameter row, where each expected entry is one statement given as its lines.
struct SplitCase
{
    const char *what;
    QStringList lines;
    QString separator;
    QList<QStringList> expected;
};

class SplitScriptTest : public ::testing::TestWithParam<SplitCase>
{};

TEST_P(SplitScriptTest, cutsAtExactSeparatorLines)
{
    const SplitCase &c = GetParam();
    // The whole list of statements is compared, so a dropped or an extra empty statement fails the
    // case too.
    EXPECT_EQ(SplitScript(c.lines, c.separator), c.expected) << c.what;
}

// In the remark cases, REM and REMARK lines and blank lines at a statement's edges are dropped
// while "-- note" stays. A statement left with nothing produces no entry at all. In the literal
// case, the quote opened by "('a" is still open at the first ";" line, so only the last ";" cuts.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitScriptTest,
    ::testing::Values(
        SplitCase{"blanks round the separator", {"SELECT 1", " ; ", "SELECT 2"}, ";",
                  {{"SELECT 1"}, {"SELECT 2"}}},
        SplitCase{"a doubled separator is text", {"SELECT 1", ";;", "SELECT 2"}, ";",
                  {{"SELECT 1", ";;", "SELECT 2"}}},
        SplitCase{"case matters", {"SELECT 1", "GO", "SELECT 2"}, "go",
                  {{"SELECT 1", "GO", "SELECT 2"}}},
        SplitCase{"no separator is one statement", {"UPDATE T", "SET A = 1"}, ";",
                  {{"UPDATE T", "SET A = 1"}}},
        SplitCase{"remark and blank edges go, comments stay",
                  {"REM setup", "", "-- note", "SELECT 1", "remark end", "  ", ";"}, ";",
                  {{"-- note", "SELECT 1"}}},
        SplitCase{"only remarks is nothing", {"REM a", "", "REMARK b", ";", "SELECT 1"}, ";",
                  {{"SELECT 1"}}},
        SplitCase{"a separator inside a literal is text",
                  {"INSERT INTO T VALUES ('a", ";", "b')", ";"}, ";",
                  {{"INSERT INTO T VALUES ('a", ";", "b')"}}}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

// Only statements longer than four lines are shortened: the first three lines, one omission line,
// then the last line. Five lines give 1, 2, 3, omission, 5, so even a single dropped line is
// replaced by the marker.
TEST(ScriptLogExcerpt, omitsTheMiddleOfLongStatementsOnly)
{
    const QStringList six{"1", "2", "3", "4", "5", "6"};
    EXPECT_EQ(ScriptLogExcerpt(six), (QStringList{"1", "2", "3", "  -- (中略) --", "6"}));
    const QStringList four{"1", "2", "3", "4"};
    EXPECT_EQ(ScriptLogExcerpt(four), four);
    const QStringList five{"1", "2", "3", "4", "5"};
    EXPECT_EQ(ScriptLogExcerpt(five), (QStringList{"1", "2", "3", "  -- (中略) --", "5"}));
}

// A runner over files in memory that records what it was asked to do.
struct RecordingRun
{
    QHash<QString, QString> files; // a missing file cannot be read
    QStringList failing;           // statements that fail
    int escapeAfter = -1;          // Escape is pressed before this statement (0-based)
    // Each CommitPending adds "COMMIT" and each Execute adds its SQL, in call order.
    QStringList calls;
    // Each Log line, with "!" in front when the runner marks it.
    QStringList log;
    // Counts EscapePressed polls, one before each statement.
    int statements = 0;

    // The lambdas capture this, so the RecordingRun must outlive the runner it returns and stay in
    // place while it is used.
    ScriptRunner runner(bool stopOnError)
    {
        ScriptRunner r;
        r.Separator = QStringLiteral(";");
        r.StopOnError = stopOnError;
        // A path missing from files fails with a message naming it, which the runner passes on as
        // readError.
        r.ReadFile = [this](const QString &path, QString &text, QString &error) {
            if (!files.contains(path)) {
                error = QStringLiteral("cannot read ") + path;
                return false;
            }
            text = files.value(path);
            return true;
        };
        r.CommitPending = [this] { calls << QStringLiteral("COMMIT"); };
        // The thrown message has two lines so the tests can see that the log gets each line
        // separately.
        r.Execute = [this](const QString &sql) {
            calls << sql;
            if (failing.contains(sql))
                throw ELuError(QStringLiteral("failed\nsecond line"));
        };
        r.Log = [this](const QString &line, bool mark) {
            log << (mark ? QStringLiteral("!") : QString()) + line;
        };
        // Post-increment compares the poll's 0-based index with escapeAfter. The default of -1
        // never matches, so Escape is then never pressed.
        r.EscapePressed = [this] { return statements++ == escapeAfter; };
        return r;
    }
};

// Every item starts out marked succeeded, so the tests show that Run clears the mark on items that
// fail or are never reached.
QList<ScriptItem> items(const QStringList &paths)
{
    QList<ScriptItem> list;
    for (const QString &p : paths)
        list << ScriptItem{p, true}; // marks of an earlier run
    return list;
}

// The statement passed to Execute is its lines joined by "\n", with no separator. The failing
// five-line statement is logged in excerpt form, followed by both lines of the error message. Only
// the error header carries the mark.
TEST(ScriptRunner, commitsBeforeEachStatementAndLogsTheOutcome)
{
    RecordingRun run;
    run.files = {{"a.sql", "SELECT 1\n;\nUPDATE T\nSET A = 1\nWHERE 0 = 1\nAND 1 = 1\nAND 2 = 2\n"}};
    run.failing = {"UPDATE T\nSET A = 1\nWHERE 0 = 1\nAND 1 = 1\nAND 2 = 2"};
    QList<ScriptItem> list = items({"a.sql"});
    const ScriptRunResult result = run.runner(false).Run(list);
    EXPECT_EQ(result.errorCount, 1);
    EXPECT_EQ(run.calls, (QStringList{"COMMIT", "SELECT 1", "COMMIT", run.failing[0]}));
    EXPECT_EQ(run.log, (QStringList{"", "スクリプト実行 [ a.sql ]", "《正常終了》", "!《エラー》",
                                    "UPDATE T", "SET A = 1", "WHERE 0 = 1", "  -- (中略) --",
                                    "AND 2 = 2", "failed", "second line"}));
    // One failing statement marks the whole script failed, even though SELECT 1 in it succeeded.
    EXPECT_FALSE(list[0].succeeded);
}

// With stop, the first error in a.sql ends the run, so b.sql and c.sql stay unmarked and all three
// items are kept. Without stop, a and b fail, and c succeeds and is removed.
TEST(ScriptRunner, goesOnAfterErrorsOrStopsAtTheFirst)
{
    for (const bool stop : {false, true}) {
        RecordingRun run;
        run.files = {{"a.sql", "BAD 1\n;\nSELECT 1"}, {"b.sql", "BAD 2"}, {"c.sql", "SELECT 3"}};
        run.failing = {"BAD 1", "BAD 2"};
        QList<ScriptItem> list = items({"a.sql", "b.sql", "c.sql"});
        const ScriptRunResult result = run.runner(stop).Run(list);
        EXPECT_EQ(result.errorCount, stop ? 1 : 2) << stop;
        EXPECT_EQ(run.calls.contains("SELECT 3"), !stop) << stop;
        EXPECT_EQ(list[2].succeeded, !stop) << stop;
        // Only failed scripts and those not run stay when successful ones are removed.
        const QList<ScriptItem> left = ScriptItemsAfterRun(list, result.errorCount);
        QStringList paths;
        for (const ScriptItem &i : left)
            paths << i.path;
        EXPECT_EQ(paths, stop ? (QStringList{"a.sql", "b.sql", "c.sql"})
                              : (QStringList{"a.sql", "b.sql"}))
            << stop;
    }
}

// A read failure ends the run even without stop-on-error. c.sql is never reached, and two items
// stay: the unreadable one and the one not run.
TEST(ScriptRunner, anUnreadableFileIsAnErrorAndEndsTheRun)
{
    RecordingRun run;
    run.files = {{"a.sql", "SELECT 1"}, {"c.sql", "SELECT 3"}};
    QList<ScriptItem> list = items({"a.sql", "missing.sql", "c.sql"});
    const ScriptRunResult result = run.runner(false).Run(list);
    EXPECT_EQ(result.errorCount, 1);
    EXPECT_EQ(result.readError, "cannot read missing.sql");
    EXPECT_TRUE(list[0].succeeded);
    EXPECT_FALSE(list[1].succeeded);
    EXPECT_FALSE(list[2].succeeded);
    EXPECT_EQ(ScriptItemsAfterRun(list, result.errorCount).size(), 2);
    // A non-zero count adds a second line after CRLF that gives the count.
    EXPECT_EQ(ScriptRunMessage(result.errorCount),
              "スクリプトの実行を終了しました。\r\n( 1個のエラーが発生しました )");
}

TEST(ScriptRunner, escapeEndsTheRunBeforeTheNextStatement)
{
    RecordingRun run;
    run.files = {{"a.sql", "SELECT 1\n;\nSELECT 2"}, {"b.sql", "SELECT 3"}};
    // Poll 0 lets SELECT 1 run, and poll 1 returns true before SELECT 2, so neither SELECT 2 nor
    // b.sql runs.
    run.escapeAfter = 1;
    QList<ScriptItem> list = items({"a.sql", "b.sql"});
    const ScriptRunResult result = run.runner(false).Run(list);
    EXPECT_TRUE(result.escaped);
    EXPECT_EQ(result.errorCount, 0);
    EXPECT_EQ(run.calls, (QStringList{"COMMIT", "SELECT 1"}));
    // No error: with removal on the whole list goes, as after a complete run.
    EXPECT_TRUE(ScriptItemsAfterRun(list, result.errorCount).isEmpty());
    // With no errors the message is the first line only.
    EXPECT_EQ(ScriptRunMessage(0), "スクリプトの実行を終了しました。");
}

TEST(ScriptRunner, escapeWhileAStatementRunsEndsTheRunThere)
{
    RecordingRun run;
    run.files = {{"a.sql", "SELECT 1\n;\nSLOW\n;\nSELECT 2"}, {"b.sql", "SELECT 3"}};
    run.failing = {"SLOW"}; // the server's cancel makes it fail
    QList<ScriptItem> list = items({"a.sql", "b.sql"});
    ScriptRunner runner = run.runner(false);
    // After SLOW fails, the runner asks Cancelled. A true answer turns the failure into an escape:
    // no error is counted or logged, and the run ends there.
    runner.Cancelled = [&run] { return run.calls.last() == "SLOW"; };
    const ScriptRunResult result = runner.Run(list);
    EXPECT_TRUE(result.escaped);
    EXPECT_EQ(result.errorCount, 0);
    EXPECT_EQ(run.calls, (QStringList{"COMMIT", "SELECT 1", "COMMIT", "SLOW"}));
    EXPECT_FALSE(run.log.contains("!《エラー》")) << run.log.join('|').toStdString();
    // a.sql is not marked succeeded after the cancel.
    EXPECT_FALSE(list[0].succeeded);
}

} // namespace
