/*
 * Runs CallCommandDll against a shell script, named through LUMARA_CMDSERVER, that records into
 * files beside itself its arguments, its standard input and three environment variables. The
 * script then prints two lines, or fails when asked to. call writes the COMMAND settings group and
 * the password before each run, so each test sets every input itself. SetUp saves the previous
 * LUMARA_CMDSERVER and TearDown puts it back, so tests that run later see the original value.
 */
#include "lucmd/lucmd.h"

#include "platform/settingsstore.h"
#include "tempenv.h"

#include <QFile>

#include <gtest/gtest.h>

// The stand-in client library with a recording command server in place of the real one: what
// reaches the server's command line, its standard input and its environment.

namespace {

class StandIn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oldServer = qgetenv("LUMARA_CMDSERVER");
        const QString script = env.path() + QStringLiteral("/server.sh");
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script changes into its own folder, so args, stdin.bin and environment land in
        // env.path(). Its output has no final newline. A first argument of fail makes it write to
        // standard error and exit with status 3.
        f.write("#!/bin/sh\n"
                "cd \"$(dirname \"$0\")\"\n"
                "printf '%s\\n' \"$@\" > args\n"
                "cat > stdin.bin\n"
                "printf '%s %s %s' \"$PDHOST\" \"$PDPORT\" \"$LUMARA_PDCMD_STDIN\" > environment\n"
                "[ \"$1\" = fail ] && { echo 'KFPZ09999-E failed on purpose' >&2; exit 3; }\n"
                "printf 'line 1\\nline 2'\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("LUMARA_CMDSERVER", script.toUtf8());
    }
    void TearDown() override
    {
        // A null value means the variable was unset before, so it is removed instead of being set
        // to an empty string.
        if (m_oldServer.isNull())
            qunsetenv("LUMARA_CMDSERVER");
        else
            qputenv("LUMARA_CMDSERVER", m_oldServer);
    }

    int call(const QString &command, const QString &param, const QString &environment)
    {
        std::unique_ptr<QSettings> s = platform::openSettings();
        s->beginGroup(QStringLiteral("COMMAND"));
        s->setValue(QStringLiteral("UserID"), QStringLiteral("SCOTT"));
        s->setValue(QStringLiteral("Host"), QStringLiteral("dbhost"));
        s->setValue(QStringLiteral("Port"), QStringLiteral("22200"));
        s->setValue(QStringLiteral("Command"), command);
        s->setValue(QStringLiteral("Param"), param);
        s->setValue(QStringLiteral("Environment"), environment);
        s->setValue(QStringLiteral("Output"), file(QStringLiteral("out.txt")));
        s->endGroup();
        // sync writes the group out before CallCommandDll runs. The password is set separately,
        // not stored with the other keys.
        s->sync();
        SetCommandPassword("TIGER");
        return CallCommandDll();
    }
    QString file(const QString &name) const { return env.path() + u'/' + name; }
    QByteArray read(const QString &name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TempEnvironment env;

private:
    QByteArray m_oldServer;
};

} // namespace

TEST_F(StandIn, argumentsGoOnTheCommandLineAndSecretsThroughThePipe)
{
    // The param is split at semicolons into separate arguments after the command name, and the
    // quote in O'BRIEN arrives unchanged.
    ASSERT_EQ(call(QStringLiteral("pdgetcst"), QStringLiteral("-u;SCOTT;-t;O'BRIEN"),
                   QStringLiteral("PDUSER=SCOTT/TIGER")),
              0);
    EXPECT_EQ(read(QStringLiteral("args")), "pdgetcst\n-u\nSCOTT\n-t\nO'BRIEN\n");
    // User, password and environment reach standard input as three zero-terminated strings (31
    // bytes), and none of them appears in args.
    EXPECT_EQ(read(QStringLiteral("stdin.bin")),
              QByteArray("SCOTT\0TIGER\0PDUSER=SCOTT/TIGER\0", 31));
    // Host and port arrive through PDHOST and PDPORT, and LUMARA_PDCMD_STDIN is 1. The script's
    // two lines are stored with CR LF, the last one included.
    EXPECT_EQ(read(QStringLiteral("environment")), "dbhost 22200 1");
    EXPECT_EQ(read(QStringLiteral("out.txt")), "line 1\r\nline 2\r\n");
}

TEST_F(StandIn, aFailingCommandGivesANegativeCodeAndItsMessage)
{
    // Exit status 3 becomes -1, the script's standard error text becomes the last message, and
    // out.txt stays empty or absent.
    EXPECT_EQ(call(QStringLiteral("fail"), QString(), QString()), -1);
    char message[256];
    LastCommandMessage(message, sizeof message);
    EXPECT_STREQ(message, "KFPZ09999-E failed on purpose");
    EXPECT_TRUE(read(QStringLiteral("out.txt")).isEmpty());
}

TEST_F(StandIn, valuesOverTheirBufferAreRefusedBeforeAnythingRuns)
{
    // A 512-character param is refused with -1 before the script starts, so no args file appears.
    // 511 characters still run.
    EXPECT_EQ(call(QStringLiteral("pdls"), QString(512, u'x'), QString()), -1);
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("args"))));
    EXPECT_EQ(call(QStringLiteral("pdls"), QString(511, u'x'), QString()), 0);
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("args"))));
}
