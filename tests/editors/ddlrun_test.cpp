/*
 * Checks DdlScriptRun, which joins script lines into statements at separator lines, hands each
 * statement to an executor, and logs each statement with its outcome. Every test builds its
 * executor with failOn, which records each statement handed over, in order, and throws ELuError
 * for any statement that begins with BAD. The tests cover stopping at the first error and resuming
 * with a second Run, running straight through, the error count at the end of the log, and
 * separator lines that have blanks around them.
 */
#include "editors/ddlrun.h"

#include "qtprint.h"

#include "base/luerror.h"

#include <gtest/gtest.h>

namespace {

// The empty line between the first two separators gives an empty statement, which the expected
// results show is never executed and never logged. BAD and LINE2 form a single two-line statement.
const QStringList kScript{QStringLiteral("CREATE TABLE A (X INT)"),
                          QStringLiteral(";"),
                          QStringLiteral(""),
                          QStringLiteral(";"),
                          QStringLiteral("BAD"),
                          QStringLiteral("LINE2"),
                          QStringLiteral(";"),
                          QStringLiteral("DROP TABLE A"),
                          QStringLiteral(";")};

// The executor captures ran by reference, so the list must outlive the run. It appends before it
// checks, so a failing statement is recorded too, and the error text has two lines.
DdlScriptRun::Executor failOn(QStringList &ran)
{
    return [&ran](const QString &statement) {
        ran.append(statement);
        if (statement.startsWith(QLatin1StringView("BAD")))
            throw ELuError(QStringLiteral("syntax error\nat BAD"));
    };
}

TEST(DdlScriptRun, stopsAtErrorAndResumesAfterIt)
{
    QStringList ran;
    DdlScriptRun run(kScript, QStringLiteral(";"), failOn(ran));
    // With stop set, the first Run returns false at BAD, after the two lines have been joined with
    // a newline.
    EXPECT_FALSE(run.Run(true));
    EXPECT_TRUE(run.StoppedAtError());
    EXPECT_EQ(
        ran, QStringList({QStringLiteral("CREATE TABLE A (X INT)"), QStringLiteral("BAD\nLINE2")}));
    EXPECT_EQ(run.LastFailedStatement(), QStringLiteral("BAD\nLINE2"));
    // Resuming starts after the failed statement rather than retrying it, so only DROP TABLE A is
    // added: three executions and one error.
    EXPECT_TRUE(run.Run(true));
    EXPECT_EQ(ran.size(), 3);
    EXPECT_EQ(run.ErrorCount(), 1);
    // Each statement is echoed line by line, followed by a marker, then each line of the error
    // message, then a blank line; the completion line and the count close the log.
    EXPECT_EQ(run.Log(),
              QStringList({QStringLiteral("CREATE TABLE A (X INT)"), QStringLiteral("《正常終了》"),
                           QString(), QStringLiteral("BAD"), QStringLiteral("LINE2"),
                           QStringLiteral("《エラー》"), QStringLiteral("syntax error"),
                           QStringLiteral("at BAD"), QString(), QStringLiteral("DROP TABLE A"),
                           QStringLiteral("《正常終了》"), QString(),
                           QStringLiteral("スクリプト実行が完了しました。"),
                           QStringLiteral("エラー: 1 件")}));
}

TEST(DdlScriptRun, resumingRunsALiteralHoldingTheSeparatorAsOneStatement)
{
    QStringList ran;
    DdlScriptRun run({"BAD", ";", "COMMENT ON TABLE T IS 'a", ";", "b'", ";"}, QStringLiteral(";"),
                     failOn(ran));
    EXPECT_FALSE(run.Run(true));
    EXPECT_TRUE(run.Run(true));
    // The ";" inside the open quote does not end the statement, so the last three lines reach the
    // executor as one text joined with newlines.
    EXPECT_EQ(ran, (QStringList{"BAD", "COMMENT ON TABLE T IS 'a\n;\nb'"}));
    EXPECT_EQ(run.ErrorCount(), 1);
}

TEST(DdlScriptRun, withoutStopEveryStatementRunsAndZeroIsPrinted)
{
    QStringList ran;
    DdlScriptRun run(kScript, QStringLiteral(";"), failOn(ran));
    // Run(false) goes past the failing statement in a single call and still returns true.
    EXPECT_TRUE(run.Run(false));
    EXPECT_EQ(ran.size(), 3);
    EXPECT_EQ(run.ErrorCount(), 1);

    QStringList ran2;
    // A script with another separator and no failure still ends its log with the count, in the
    // same text DdlErrorCountText gives for zero.
    DdlScriptRun clean({QStringLiteral("SELECT 1"), QStringLiteral("/")}, QStringLiteral("/"),
                       failOn(ran2));
    EXPECT_TRUE(clean.Run(true));
    EXPECT_EQ(clean.Log().last(), QStringLiteral("エラー: 0 件"));
    EXPECT_EQ(DdlErrorCountText(0), QStringLiteral("エラー: 0 件"));
}

// Every run splits at a separator line the same way: blanks around it do not matter.
class DdlSeparatorLine : public ::testing::TestWithParam<const char *>
{
};

TEST_P(DdlSeparatorLine, endsTheStatementOnceTrimmed)
{
    const QString separator = QString::fromUtf8(GetParam());
    QStringList ran;
    DdlScriptRun run({"CREATE TABLE A (X INT)", separator, "BAD", separator, "DROP TABLE A",
                      separator},
                     QStringLiteral(";"), failOn(ran));
    EXPECT_TRUE(run.Run(false));
    EXPECT_EQ(ran, (QStringList{"CREATE TABLE A (X INT)", "BAD", "DROP TABLE A"}));
    // BAD ran but failed, so Succeeded lists only the other two statements, in their order.
    EXPECT_EQ(run.Succeeded(), (QStringList{"CREATE TABLE A (X INT)", "DROP TABLE A"}));
}

INSTANTIATE_TEST_SUITE_P(Lines, DdlSeparatorLine, ::testing::Values(";", " ;", ";  ", "\t; \t"));

} // namespace
