#include "admin/servercommand.h"

#include "base/globals.h"
#include "base/luregistry.h"
#include "base/startup.h"
#include "tempenv.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

// The runner through the bridge, the stand-in and the command server on the demo database.

namespace {

class ServerCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("LUMARA_TEST_DSN"))
            GTEST_SKIP() << "LUMARA_TEST_DSN is not set (eval \"$(compat/postgres/env)\")";
        InitGlobals();
        Option.TempDir = env.path() + QStringLiteral("/temp/");
    }
    void TearDown() override
    {
        if (Registry)
            FreeGlobals();
    }

    int run(const QString &user, const QString &password, const QString &command,
            const QString &param, const QString &output, const QString &environment = QString())
    {
        return RunServerCommand(user, password, qEnvironmentVariable("LUMARA_PG_SOCKET_DIR"),
                                qEnvironmentVariable("LUMARA_PG_PORT"), command, param, output,
                                environment);
    }
    static QString dbaUser() { return qEnvironmentVariable("LUMARA_TEST_DBA_USER"); }
    static QString dbaPassword() { return qEnvironmentVariable("LUMARA_TEST_DBA_PASSWORD"); }
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TempEnvironment env;
};

} // namespace

TEST_F(ServerCommands, outputIsCompactedAndTheProbeSeesASingleServer)
{
    const QString output = StampedTempFile(QStringLiteral("pdls_ust_"), false);
    ASSERT_EQ(run(dbaUser(), dbaPassword(), QStringLiteral("pdls"), QStringLiteral("-d;ust"), output), 0)
        << LastServerCommandMessage().toStdString();
    const QStringList lines = QString::fromUtf8(read(output)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 7); // six lines and the empty rest
    const QList<QStringList> fields = SplitFields(lines.mid(0, 6), QStringLiteral(" "));
    EXPECT_EQ(fields[1][2], QStringLiteral("unt1"));
    EXPECT_EQ(fields[5][0], QStringLiteral("ACTIVE"));

    EXPECT_EQ(ProbeParallelServer(dbaUser(), dbaPassword(),
                                  qEnvironmentVariable("LUMARA_PG_SOCKET_DIR"),
                                  qEnvironmentVariable("LUMARA_PG_PORT")),
              std::optional<bool>(false));
}

TEST_F(ServerCommands, failureLeavesTheOutputFileAndNoPasswordIsWrittenAnywhere)
{
    const QString output = env.path() + QStringLiteral("/out.txt");
    QFile keep(output);
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("kept");
    keep.close();
    EXPECT_LT(run(dbaUser(), dbaPassword(), QStringLiteral("pdunknown"), QString(), output), 0);
    EXPECT_TRUE(LastServerCommandMessage().startsWith(QStringLiteral("KFPZ01001-E")));
    EXPECT_EQ(read(output), "kept");

    const QString user = qEnvironmentVariable("LUMARA_TEST_USER");
    const QString password = qEnvironmentVariable("LUMARA_TEST_PASSWORD");
    ASSERT_EQ(run(user, password, QStringLiteral("pdgetcst"),
                  AnalyzeArguments(user, password, user, QStringLiteral("DEPT"), false, 2), QString()),
              0)
        << LastServerCommandMessage().toStdString();
    {
        TluRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("COMMAND"), false));
        EXPECT_EQ(reg.ReadStringDef(QStringLiteral("Param"), QString()),
                  QStringLiteral("-u;%1;-p;****;-a;%1;-t;DEPT;-c;lvl2").arg(user));
        EXPECT_FALSE(reg.ValueExists(QStringLiteral("Password")));
    }
    // The utilities' PDUSER environment carries a password too.
    EXPECT_EQ(run(user, password, QStringLiteral("pdls"), QStringLiteral("-d;ust"), output,
                  QStringLiteral("PDUSER=%1/%2").arg(user, password)),
              0);
    EXPECT_TRUE(read(CommandLogPath()).contains("-p;****"));

    Registry->Flush();
    QStringList files;
    for (const QString &folder : {env.path(), TempFolder()}) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    for (const QString &path : files)
        EXPECT_FALSE(read(path).contains(password.toUtf8())) << path.toStdString();
    EXPECT_TRUE(files.contains(CommandLogPath())) << files.join(u' ').toStdString();
    EXPECT_TRUE(files.contains(output));
}
