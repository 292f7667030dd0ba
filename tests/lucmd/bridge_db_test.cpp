/*
 * Runs CallCommandDll end to end against the database named by LUMARA_TEST_DSN. Each test fills a
 * HandOff, and run() writes it as the COMMAND group of the settings, hands the password (and a
 * masked param's real text) over by call, and fires the command. The test then checks the return
 * code, LastCommandMessage, the output file and the command log. All files go into the fixture's
 * TempEnvironment folder, which file() names, so tests do not see each other's files.
 */
#include "lucmd/lucmd.h"

#include "analyzecount.h"
#include "platform/settingsstore.h"
#include "tempenv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

// CallCommandDll end to end: the hand-off key in a private settings file, the stand-in client
// library and the command server on the compatibility database.

namespace {

// One command call: the logon, the command with its semicolon-separated arguments, and what the
// settings key holds.
struct HandOff
{
    QString user, password, command, param, environment;
    // What the key holds instead of param when param carries a password.
    QString keyParam;
    QString disp; // the key's Disp
};

// The diagnostics shown, as "caption|text".
QStringList g_boxes;
// Callback for SetCommandMessageBox; it keeps every box in call order so a test can compare the
// whole sequence.
void recordBox(const char *caption, const char *text)
{
    g_boxes << QString::fromUtf8(caption) + u'|' + QString::fromUtf8(text);
}

class Bridge : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("LUMARA_TEST_DSN"))
            GTEST_SKIP() << "LUMARA_TEST_DSN is not set (eval \"$(compat/postgres/env)\")";
    }

    QString file(const QString &name) const { return env.path() + u'/' + name; }

    // Writes the key, then calls. Param goes into the key as it is unless keyParam is set. In that
    // case the key gets keyParam and the real param goes only through SetCommandArguments. So
    // "-p;secret" never reaches the settings file and the key shows "-p;****".
    int run(const HandOff &h)
    {
        std::unique_ptr<QSettings> s = platform::openSettings();
        s->beginGroup(QStringLiteral("COMMAND"));
        s->setValue(QStringLiteral("UserID"), h.user);
        s->setValue(QStringLiteral("Host"), qEnvironmentVariable("LUMARA_PG_SOCKET_DIR"));
        s->setValue(QStringLiteral("Port"), qEnvironmentVariable("LUMARA_PG_PORT"));
        s->setValue(QStringLiteral("Command"), h.command);
        s->setValue(QStringLiteral("Param"), h.keyParam.isEmpty() ? h.param : h.keyParam);
        s->setValue(QStringLiteral("Environment"), h.environment);
        s->setValue(QStringLiteral("Output"), file(QStringLiteral("out.txt")));
        s->setValue(QStringLiteral("CommandLog"), file(QStringLiteral("lucmd.log")));
        s->setValue(QStringLiteral("ExecDateTime"), QStringLiteral("2026/12/13 09:00:00"));
        s->setValue(QStringLiteral("Disp"), h.disp);
        s->endGroup();
        // Writes the group out to the settings file before the command is called.
        s->sync();
        // The password is passed by call on every run and is never put in the key.
        SetCommandPassword(h.password.toUtf8().constData());
        if (!h.keyParam.isEmpty())
            SetCommandArguments(h.param.toUtf8().constData(), nullptr);
        return CallCommandDll();
    }

    QByteArray read(const QString &name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Copies the last message into a fixed 512-byte buffer; a longer message is limited by that
    // size.
    static QString message()
    {
        char buffer[512];
        LastCommandMessage(buffer, sizeof buffer);
        return QString::fromUtf8(buffer);
    }

    // A call as the DBA with empty environment, disp and keyParam, so param goes into the key as
    // is.
    static HandOff dba(const QString &command, const QString &param)
    {
        return {qEnvironmentVariable("LUMARA_TEST_DBA_USER"),
                qEnvironmentVariable("LUMARA_TEST_DBA_PASSWORD"), command, param, QString()};
    }

    TempEnvironment env;
};

} // namespace

TEST_F(Bridge, runsListingCommandsAndReturnsTheirText)
{
    struct Case
    {
        QString command, param, expected;
    } cases[] = {
        {QStringLiteral("pdadmvr"), QStringLiteral("-s;-c"), QStringLiteral("single ")},
        {QStringLiteral("pdls"), QStringLiteral("-d;ust"), QStringLiteral("UNITID : unt1\r\n")},
        {QStringLiteral("pdls"), QStringLiteral("-d;svr;-a"), QStringLiteral("\"unt1\",\"sds01\"")},
        {QStringLiteral("pdls"), QStringLiteral("-d;svr"),
         QStringLiteral(" unt1 sds01 ACTIVE\r\n")},
        {QStringLiteral("pddbls"), QStringLiteral("-r;all;-x"),
         QStringLiteral("\"RDDATA01\",\"U\",\"OPEN\"")},
    };
    // Each case reads out.txt right after its own run and checks a fragment of that command's
    // output and the CRLF ending.
    for (const Case &c : cases) {
        EXPECT_EQ(run(dba(c.command, c.param)), 0)
            << c.command.toStdString() << " " << message().toStdString();
        const QString out = QString::fromUtf8(read(QStringLiteral("out.txt")));
        EXPECT_TRUE(out.contains(c.expected))
            << c.command.toStdString() << ": " << out.toStdString();
        EXPECT_TRUE(out.endsWith(QStringLiteral("\r\n")));
    }
    const QList<QByteArray> log = read(QStringLiteral("lucmd.log")).split('\n');
    // The log gains one CRLF-ended line per run. Split on '\n', five runs give five pieces that
    // keep their '\r' and one empty piece after the last newline.
    ASSERT_EQ(log.size(), 6); // five lines and the empty rest
    EXPECT_EQ(log[0], "2026/12/13 09:00:00 HOST=" + qgetenv("LUMARA_PG_SOCKET_DIR") +
                          " PORT=" + qgetenv("LUMARA_PG_PORT") +
                          " COMMAND=CALL COMMAND 'pdadmvr' WITH '-s;-c' OUTPUT TO ?  RET=0\r");
}

TEST_F(Bridge, dispShowsTheStatementAndTheCodeInTheProgramsMessageBoxes)
{
    g_boxes.clear();
    // Reset to nullptr at the end so later tests do not add to g_boxes.
    SetCommandMessageBox(&recordBox);
    HandOff h = dba(QStringLiteral("pdls"), QStringLiteral("-d;ust"));
    h.disp = QStringLiteral("1");
    EXPECT_EQ(run(h), 0) << message().toStdString();
    h.disp = QStringLiteral("0"); // any other value shows nothing
    EXPECT_EQ(run(h), 0);
    SetCommandMessageBox(nullptr);
    EXPECT_EQ(g_boxes, (QStringList{"COMMAND|CALL COMMAND 'pdls' WITH '-d;ust' OUTPUT TO ? ",
                                    "SQLCODE|0"}));
}

TEST_F(Bridge, unknownCommandsAndBadArgumentsFailLoudlyAndLeaveTheOutputFile)
{
    const QList<HandOff> failing{dba(QStringLiteral("pdnothing"), QString()),
                                 dba(QStringLiteral("pdls"), QStringLiteral("-d;nonsense")),
                                 {qEnvironmentVariable("LUMARA_TEST_DBA_USER"),
                                  QStringLiteral("wrong password"), QStringLiteral("pdls"),
                                  QStringLiteral("-d;ust"), QString()}};
    const QStringList expected{QStringLiteral("KFPZ01001-E Command not found: pdnothing"),
                               QStringLiteral("KFPZ01002-E"), QStringLiteral("KFPA11561-E")};
    for (int i = 0; i < failing.size(); ++i) {
        // "kept" is written before each failing run, so the check after it proves a failed command
        // leaves the output file untouched.
        QFile keep(file(QStringLiteral("out.txt")));
        ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
        keep.write("kept");
        keep.close();
        EXPECT_LT(run(failing[i]), 0);
        // The expected prefixes are matched by index with the failing calls: unknown command, bad
        // argument, wrong password.
        EXPECT_TRUE(message().startsWith(expected[i])) << message().toStdString();
        EXPECT_EQ(read(QStringLiteral("out.txt")), "kept");
    }
    EXPECT_EQ(read(QStringLiteral("lucmd.log")).count("RET=-1\r\n"), 3);
}

TEST_F(Bridge, pdgetcstCollectsStatisticsAndNoPasswordIsLeftInAnyFile)
{
    const QString user = qEnvironmentVariable("LUMARA_TEST_USER");
    const QString password = qEnvironmentVariable("LUMARA_TEST_PASSWORD");
    // The statistics count for SALGRADE must rise by exactly one after a successful pdgetcst, for
    // example from 3 to 4.
    const int before = AnalyzeCount(QStringLiteral("salgrade"));
    ASSERT_GE(before, 0);
    HandOff h{user,
              password,
              QStringLiteral("pdgetcst"),
              QStringLiteral("-u;%1;-p;%2;-a;%1;-t;SALGRADE;-c;lvl2").arg(user, password),
              QString(),
              QStringLiteral("-u;%1;-p;****;-a;%1;-t;SALGRADE;-c;lvl2").arg(user)};
    ASSERT_EQ(run(h), 0) << message().toStdString();
    EXPECT_EQ(AnalyzeCount(QStringLiteral("salgrade")), before + 1);

    // A table that does not exist is the command's error.
    h.param = QStringLiteral("-u;%1;-p;%2;-a;%1;-t;NO_SUCH_TABLE").arg(user, password);
    h.keyParam = QStringLiteral("-u;%1;-p;****;-a;%1;-t;NO_SUCH_TABLE").arg(user);
    EXPECT_LT(run(h), 0);
    EXPECT_TRUE(message().contains(QStringLiteral("NO_SUCH_TABLE")));

    // Scans every file in the private folder, hidden ones and subfolders included, for the plain
    // password. Both the good and the failing run have written there by now.
    QDirIterator it(env.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains(password.toUtf8())) << f.fileName().toStdString();
        ++files;
    }
    EXPECT_GE(files, 2); // the settings file and the log at least
}
