/*
 * Integration tests that stop and start a database server through RunServerCommand and the pdstart
 * batch command. Each test gets its own cluster: SetUp points three LUMARA_PG_* variables at a
 * per-process folder and port, runs the kit's start script, then initialises the globals. TearDown
 * stops the cluster, deletes the folder, frees the globals and restores the saved variables. Tests
 * are skipped unless LUMARA_TEST_DSN is set, and the DBA and ordinary-user credentials come from
 * further environment variables.
 */
#include "admin/servercommand.h"

#include "base/globals.h"
#include "tempenv.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <unistd.h>

// pdstop and pdstart on a private compatibility cluster of their own (the shared one is never
// stopped): made with the kit's start script in a folder the server account may enter.

namespace {

class PrivateCluster : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("LUMARA_TEST_DSN"))
            GTEST_SKIP() << "LUMARA_TEST_DSN is not set (eval \"$(compat/postgres/env)\")";
        // Saved so TearDown can write the three variables back once the private cluster is gone.
        m_saved = {qgetenv("LUMARA_PG_DIR"), qgetenv("LUMARA_PG_PORT"),
                   qgetenv("LUMARA_PG_SOCKET_DIR")};
        // Per-process names keep runs apart: pid 12345 gives folder /tmp/lumara-cmdtest-12345 and
        // port 56000 + 345 = 56345.
        folder = QStringLiteral("/tmp/lumara-cmdtest-%1").arg(getpid());
        port = QString::number(56000 + getpid() % 1000);
        qputenv("LUMARA_PG_DIR", folder.toUtf8());
        qputenv("LUMARA_PG_PORT", port.toUtf8());
        qputenv("LUMARA_PG_SOCKET_DIR", folder.toUtf8());
        // Recorded before the assertion so TearDown stops and removes the cluster only if the
        // start script succeeded.
        m_started = kit(QStringLiteral("start")) == 0;
        ASSERT_TRUE(m_started) << "the private cluster did not start";
        // Reached only after a successful start. A failed assertion above leaves the globals
        // uninitialised, which is why TearDown checks Registry first.
        InitGlobals();
        Option.TempDir = env.path() + QStringLiteral("/temp/");
    }
    void TearDown() override
    {
        if (m_started) {
            kit(QStringLiteral("stop"));
            QDir(folder).removeRecursively();
        }
        if (Registry)
            FreeGlobals();
        const char *names[] = {"LUMARA_PG_DIR", "LUMARA_PG_PORT", "LUMARA_PG_SOCKET_DIR"};
        // m_saved stays empty when SetUp skipped before saving, and then nothing is written back.
        for (int i = 0; i < 3 && !m_saved.isEmpty(); ++i)
            qputenv(names[i], m_saved[i]);
    }

    static int kit(const QString &script)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(qEnvironmentVariable("LUMARA_SOURCE_DIR") + QStringLiteral("/compat/postgres/") +
                    script,
                QStringList());
        // Waits at most 300000 ms, five minutes; a script that does not finish in time counts as
        // -1.
        return p.waitForFinished(300000) ? p.exitCode() : -1;
    }
    int command(const QString &name, const QString &param)
    {
        // Runs as the DBA account from the environment against this fixture's folder and port.
        return RunServerCommand(qEnvironmentVariable("LUMARA_TEST_DBA_USER"),
                                qEnvironmentVariable("LUMARA_TEST_DBA_PASSWORD"), folder, port,
                                name, param, QString(), QString());
    }

    QString folder, port;
    TempEnvironment env;

private:
    QList<QByteArray> m_saved;
    bool m_started = false;
};

} // namespace

TEST_F(PrivateCluster, pdstopStopsTheServerAndPdstartStartsItAgain)
{
    // pdls succeeding as the DBA shows the server is up before it is stopped.
    ASSERT_EQ(command(QStringLiteral("pdls"), QStringLiteral("-d;ust")), 0)
        << LastServerCommandMessage().toStdString();
    // Only a DBA may stop the server.
    EXPECT_LT(RunServerCommand(qEnvironmentVariable("LUMARA_TEST_USER"),
                               qEnvironmentVariable("LUMARA_TEST_PASSWORD"), folder, port,
                               QStringLiteral("pdstop"), QString(), QString(), QString()),
              0);
    ASSERT_EQ(command(QStringLiteral("pdstop"), QStringLiteral("-f")), 0)
        << LastServerCommandMessage().toStdString();
    // With the server down, pdls fails, and its message starts with the same code the safe-mode
    // test sees for a refused user.
    EXPECT_LT(command(QStringLiteral("pdls"), QStringLiteral("-d;ust")), 0);
    EXPECT_TRUE(LastServerCommandMessage().startsWith(QStringLiteral("KFPA11561-E")));

    const QString bin =
        qEnvironmentVariable("LUMARA_SOURCE_DIR") + QStringLiteral("/compat/cmdserver/bin/");
    // The server is started again through the pdstart batch command, not through RunServerCommand.
    ASSERT_EQ(RunBatchCommand(bin + QStringLiteral("pdstart"), {}, env.path()), 0);
    EXPECT_EQ(command(QStringLiteral("pdls"), QStringLiteral("-d;ust")), 0)
        << LastServerCommandMessage().toStdString();
}

// The offline restore's start: only the DBA gets in until the next normal start.
TEST_F(PrivateCluster, aSafeModeStartKeepsOtherClientsOutUntilTheNextNormalStart)
{
    const QString bin =
        qEnvironmentVariable("LUMARA_SOURCE_DIR") + QStringLiteral("/compat/cmdserver/bin/");
    const auto asUser = [&] {
        return RunServerCommand(qEnvironmentVariable("LUMARA_TEST_USER"),
                                qEnvironmentVariable("LUMARA_TEST_PASSWORD"), folder, port,
                                QStringLiteral("pdls"), QStringLiteral("-d;ust"), QString(),
                                QString());
    };
    ASSERT_EQ(asUser(), 0) << LastServerCommandMessage().toStdString();
    // Safe mode asks for a stopped server.
    EXPECT_NE(RunBatchCommand(bin + QStringLiteral("pdstart"), {QStringLiteral("-r")}, env.path()),
              0);
    ASSERT_EQ(command(QStringLiteral("pdstop"), QStringLiteral("-f")), 0)
        << LastServerCommandMessage().toStdString();
    // With the server now stopped, pdstart -r succeeds and starts it in safe mode.
    ASSERT_EQ(RunBatchCommand(bin + QStringLiteral("pdstart"), {QStringLiteral("-r")}, env.path()),
              0);
    EXPECT_LT(asUser(), 0);
    EXPECT_TRUE(LastServerCommandMessage().startsWith(QStringLiteral("KFPA11561-E")))
        << LastServerCommandMessage().toStdString();
    EXPECT_EQ(command(QStringLiteral("pdls"), QStringLiteral("-d;ust")), 0)
        << LastServerCommandMessage().toStdString();

    // A plain stop followed by pdstart without -r ends safe mode, so the ordinary user is let in
    // again.
    ASSERT_EQ(command(QStringLiteral("pdstop"), QString()), 0);
    ASSERT_EQ(RunBatchCommand(bin + QStringLiteral("pdstart"), {}, env.path()), 0);
    EXPECT_EQ(asUser(), 0) << LastServerCommandMessage().toStdString();
}
