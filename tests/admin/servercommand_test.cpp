/*
 * Unit tests for the server-command helpers. They cover splitting command output into padded field
 * rows, building the analyze tool's arguments and environment, laying out the support-info text,
 * telling local hosts from remote ones, running local batch commands with a log, and compacting
 * text files. Most tests are tables of Case rows, each fed to one call and compared. The
 * LocalCommands fixture initialises the globals and points the temp directory into a temporary
 * environment before each test, then frees the globals afterwards, so the command log lands in a
 * private file that log() reads back.
 */
#include "admin/servercommand.h"
#include "admin/supportinfo.h"
#include "base/luerror.h"

#include "base/globals.h"
#include "base/luerror.h"
#include "tempenv.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>

#include <gtest/gtest.h>

// Each line is split on the separator, empty pieces are dropped and the rest are trimmed, then
// every row is padded with empty strings to the widest row. In the last case "a b c" gives three
// fields, so "d" becomes {"d","",""} and the empty line becomes three empty strings.
TEST(SplitFields, dropsEmptyPiecesTrimsAndPadsRows)
{
    struct Case
    {
        QStringList lines;
        QString separator;
        QList<QStringList> expected;
    } cases[] = {
        {{QStringLiteral("a,,b")},
         QStringLiteral(","),
         {{QStringLiteral("a"), QStringLiteral("b")}}},
        {{QStringLiteral(",a , b,")},
         QStringLiteral(","),
         {{QStringLiteral("a"), QStringLiteral("b")}}},
        {{QStringLiteral("  L   123 sds01")},
         QStringLiteral(" "),
         {{QStringLiteral("L"), QStringLiteral("123"), QStringLiteral("sds01")}}},
        {{QStringLiteral("a b c"), QStringLiteral("d"), QString()},
         QStringLiteral(" "),
         {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
          {QStringLiteral("d"), QString(), QString()},
          {QString(), QString(), QString()}}},
    };
    // The streamed text names the failing case by its lines joined with '|'.
    for (const Case &c : cases)
        EXPECT_EQ(SplitFields(c.lines, c.separator), c.expected)
            << c.lines.join(u'|').toStdString();
}

// Arguments come back as one ';'-joined string, and the password appears only in Environment as
// PDUSER=user/password. A name that is not all upper case is double-quoted: in the last row table
// DailyReport and user scott are quoted but owner SCOTT is not. -c with lvlN follows unless
// deleting, when -d takes its place.
TEST(AnalyzeArguments, quotesNamesAndAddsDeleteOrLevelAndKeepsThePasswordOutOfTheArguments)
{
    struct Case
    {
        QString user, password, owner, table;
        bool deleting;
        int level;
        QString arguments, environment;
    } cases[] = {
        {"SCOTT", "TIGER", "SCOTT", "EMP", false, 2, "-a;SCOTT;-t;EMP;-c;lvl2",
         "PDUSER=SCOTT/TIGER"},
        {"SCOTT", "TIGER", "SCOTT", "EMP", false, 1, "-a;SCOTT;-t;EMP;-c;lvl1",
         "PDUSER=SCOTT/TIGER"},
        // Deleting: the level group is off, so no level is passed.
        {"SCOTT", "TIGER", "SCOTT", "EMP", true, 0, "-a;SCOTT;-t;EMP;-d", "PDUSER=SCOTT/TIGER"},
        {"scott", "TIGER", "SCOTT", "DailyReport", false, 2,
         "-a;SCOTT;-t;\"DailyReport\";-c;lvl2", "PDUSER=\"scott\"/TIGER"},
    };
    for (const Case &c : cases) {
        const AnalyzeCommand command =
            AnalyzeArguments(c.user, c.password, c.owner, c.table, c.deleting, c.level);
        EXPECT_EQ(command.Arguments, c.arguments);
        EXPECT_EQ(command.Environment, c.environment);
    }
}

// A ';' in owner, table or password, or a single quote in the table, must raise ELuError instead
// of producing a command.
TEST(AnalyzeArguments, aValueThatWouldAddArgumentsIsRefused)
{
    const struct
    {
        const char *owner, *table, *password;
    } refused[] = {
        {"SCOTT", "EMP;-d", "TIGER"},
        {"SCO;TT", "EMP", "TIGER"},
        {"SCOTT", "EMP", "TI;GER"},
        {"SCOTT", "EMP'", "TIGER"},
    };
    for (const auto &r : refused)
        EXPECT_THROW(AnalyzeArguments("SCOTT", r.password, r.owner, r.table, false, 2), ELuError)
            << r.owner << ' ' << r.table << ' ' << r.password;
}

// Labels are padded to one column and sections are separated by an empty line. PATH is split on
// ':' with each part indented under the first, so the trailing ':' leaves a last line of
// indentation only.
TEST(SupportInfo, linesInOrderWithPathOnePartALine)
{
    SupportFacts f{QStringLiteral("0.1.0"), QStringLiteral("/opt/Lumara/bin/lumara"),
                   QStringLiteral("Debian GNU/Linux 12 / linux 6.1"),
                   QStringLiteral("ann (ann, adm)"), QStringLiteral("/usr/bin:/bin:")};
    const QStringList expected{
        QStringLiteral("【Lumara情報】"),
        QStringLiteral("  バージョン         : 0.1.0"),
        QStringLiteral("  プログラムのパス   : /opt/Lumara/bin/lumara"),
        QString(),
        QStringLiteral("【OS情報】"),
        QStringLiteral("  OS                 : Debian GNU/Linux 12 / linux 6.1"),
        QStringLiteral("  ユーザ権限         : ann (ann, adm)"),
        QStringLiteral("  PATH環境変数       : /usr/bin"),
        QStringLiteral("                       /bin"),
        QStringLiteral("                       "),
    };
    EXPECT_EQ(SupportInfoLines(f), expected);
}

TEST(IsRemoteHost, onlyAddressesOfThisMachineAreLocal)
{
    struct Case
    {
        QString host;
        bool remote;
    } cases[] = {
        {QStringLiteral("localhost"), false},
        {QStringLiteral("127.0.0.1"), false},
        {QDir::tempPath(), false}, // a socket folder
        {QString(), true},
        {QStringLiteral("no-such-host.invalid"), true},
        {QStringLiteral("192.0.2.1"), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsRemoteHost(c.host), c.remote) << c.host.toStdString();

    // A piece of one of this machine's addresses is not this machine.
    for (const QHostAddress &a : QNetworkInterface::allAddresses()) {
        if (a.isLoopback() || a.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        EXPECT_FALSE(IsRemoteHost(a.toString()));
        EXPECT_TRUE(IsRemoteHost(a.toString().chopped(1))) << a.toString().toStdString();
        break;
    }
}

class LocalCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGlobals();
        Option.TempDir = env.path() + QStringLiteral("/temp/");
    }
    void TearDown() override { FreeGlobals(); }
    // Returns an empty array when the log cannot be opened, so a missing log fails the size
    // assertion below.
    QByteArray log() const
    {
        QFile f(CommandLogPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    TempEnvironment env;
};

TEST_F(LocalCommands, runBatchCommandReturnsTheExitCodeAndLogsEachRun)
{
    const QString folder = env.path();
    EXPECT_EQ(RunBatchCommand(QStringLiteral("true"), {}, folder), 0);
    EXPECT_EQ(RunBatchCommand(QStringLiteral("sh"),
                              {QStringLiteral("-c"), QStringLiteral("exit 3")}, folder),
              3);
    // A program that cannot be started gives -1, not an exit code.
    EXPECT_EQ(RunBatchCommand(QStringLiteral("/no/such/program"), {}, folder), -1);
    // An argument is one argument: nothing in it reaches a shell.
    EXPECT_EQ(RunBatchCommand(QStringLiteral("test"), {QStringLiteral("a; exit 0")}, folder), 0);
    const QList<QByteArray> lines = log().split('\n');
    // Each of the four runs writes one line ending in "\r\n", so splitting on '\n' yields four
    // lines plus an empty trailing piece.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].endsWith(" HOST=LOCAL PORT=Unknown COMMAND=true RET=0\r"));
    // An argument holding a blank is double-quoted in the logged command.
    EXPECT_TRUE(lines[1].endsWith(" COMMAND=sh -c \"exit 3\" RET=3\r"));
    EXPECT_TRUE(lines[2].endsWith(" RET=-1\r"));
}

TEST_F(LocalCommands, compactTextFileTrimsAndDropsEmptyLines)
{
    const QString path = env.path() + QStringLiteral("/out.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Blanks and tabs around each line go, lines that end up empty are dropped, and so is the line
    // holding only \x01. The result has \r\n endings whatever the input used.
    f.write("  first \r\n\r\n\t\r\n second\t\n\x01\n");
    f.close();
    CompactTextFile(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "first\r\nsecond\r\n");
}
