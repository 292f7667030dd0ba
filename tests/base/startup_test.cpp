/*
 * Tests startup code: parsing the /U= logon argument, cutting passwords out of the process's own
 * argument strings, the SQL log index file, and the full create/close cycle that loads and saves
 * settings through the globals. The argument tests use FakeArgv to imitate main()'s writable
 * strings. On glibc, the test also runs a child process of this same binary to check what
 * /proc/self/cmdline shows after the cut. The startup tests install a secret store first and then
 * call InitGlobals, StartupOnCreate, ShutdownOnClose and FreeGlobals in that order.
 */
#include "base/globals.h"
#include "base/luregistry.h"
#include "base/startup.h"
#include "platform/keychain.h"

#include "tempenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

TEST(CommandLine, logonTextIsSplitIntoUserPasswordAndDataSource)
{
    struct Case
    {
        QStringList args;
        CommandLineLogon expected;
    };
    // The prefix is case-insensitive and nothing is trimmed. A password may contain '@' because it
    // runs to the last '@'. The last /U= argument replaces earlier ones whole, and other arguments
    // are ignored.
    const Case cases[] = {
        {{"/U=a/b@c"}, {"a", "b", "c"}},
        {{"/u=scott"}, {"scott", "", ""}},
        {{"/U=a@c/b"}, {"a@c", "b", "c/b"}},
        {{"/U=Scott/Tiger"}, {"Scott", "Tiger", ""}},
        {{"/U=scott@DSN"}, {"scott", "", "DSN"}},
        {{"/U=/pw@dsn"}, {"", "pw", "dsn"}},
        {{"/U="}, {"", "", ""}},
        {{"/U=a/p@ss@c"}, {"a", "p@ss", "c"}}, // the password ends at the last "@"
        {{"/U=a/@@c"}, {"a", "@", "c"}},
        {{"/U=a/ pw /x@c"}, {"a", " pw /x", "c"}}, // nothing is trimmed
        {{"/U= a /b"}, {" a ", "b", ""}},
        {{"/U=a/p@"}, {"a", "p", ""}},
        {{"/U=a/b@c", "/U=x"}, {"x", "", ""}}, // the last one wins whole
        {{"/U=a/b@c", "-verbose", "file.sql"}, {"a", "b", "c"}},
        {{"/X=a/b@c"}, {"", "", ""}},
        {{}, {"", "", ""}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseCommandLine(c.args), c.expected) << c.args.join(' ').toStdString();
    // given() needs a user name; a password and data source without a user do not count.
    EXPECT_TRUE(ParseCommandLine({"/u=scott"}).given());
    EXPECT_FALSE(ParseCommandLine({"/U=/pw@dsn"}).given());
}

// argv as main() receives it: writable strings, ended by a null pointer.
class FakeArgv
{
public:
    // The strings are copied into m_storage and m_argv points at their buffers, so the code under
    // test writes into memory the test still reads. The trailing null plays the role of
    // argv[argc].
    explicit FakeArgv(const QList<QByteArray> &args)
        : m_storage(args)
    {
        for (QByteArray &a : m_storage)
            m_argv.push_back(a.data());
        m_argv.push_back(nullptr);
    }
    // The count leaves out the trailing null pointer.
    int argc() const { return int(m_argv.size()) - 1; }
    char **argv() { return m_argv.data(); }
    // Every byte each string had, as /proc/<pid>/cmdline shows the argument area.
    QByteArray area() const { return m_storage.join('\0'); }

private:
    QList<QByteArray> m_storage;
    std::vector<char *> m_argv;
};

TEST(CommandLine, passwordsAreCutOutOfTheProcessArguments)
{
    const struct
    {
        QList<QByteArray> args;
        QList<QByteArray> after; // the strings as they read afterwards
        CommandLineLogon expected;
    } cases[] = {
        {{"lumara", "/U=scott/p@ss w0rd@DSN"}, {"lumara", "/U=scott@DSN"},
         {"scott", "p@ss w0rd", "DSN"}},
        {{"lumara", "/u=scott/tiger"}, {"lumara", "/u=scott"}, {"scott", "tiger", ""}},
        {{"lumara", "/U=a/one@x", "-v", "/U=b/two@y"}, {"lumara", "/U=a@x", "-v", "/U=b@y"},
         {"b", "two", "y"}},
        {{"lumara", "/U=scott@DSN", "/X=a/b"}, {"lumara", "/U=scott@DSN", "/X=a/b"},
         {"scott", "", "DSN"}},
        {{"lumara", "/U=a/@c"}, {"lumara", "/U=a/@c"}, {"a", "", "c"}},
        {{"/U=self/not@parsed"}, {"/U=self/not@parsed"}, {"", "", ""}}, // argv[0] is the program
    };
    for (const auto &c : cases) {
        FakeArgv argv(c.args);
        const QByteArray before = argv.area();
        // The logon is returned and also recorded, so CommandLineLogonAtStart gives the same value
        // afterwards.
        EXPECT_EQ(TakeCommandLineLogon(argv.argc(), argv.argv()), c.expected) << before.data();
        EXPECT_EQ(CommandLineLogonAtStart(), c.expected);
        QList<QByteArray> after;
        for (int i = 0; i < argv.argc(); ++i)
            after << QByteArray(argv.argv()[i]);
        // Reading through the pointers shows each string as C code would see it, ending at the
        // first zero.
        EXPECT_EQ(after, c.after) << before.data();
        // The bytes freed at the end of a string are zeros, not the password's tail.
        const QByteArray area = argv.area();
        EXPECT_EQ(area.size(), before.size());
        // Checked only when there was a password and something was rewritten; an empty password
        // would match any area.
        if (!c.expected.password.isEmpty() && c.after != c.args) {
            EXPECT_FALSE(area.contains(c.expected.password.toLocal8Bit())) << before.data();
        }
    }
}

#ifdef __GLIBC__
// glibc hands argc and argv to the constructors of .init_array, so the test can reach the
// strings the kernel lists in /proc/self/cmdline.
namespace {
// Filled before main by the .init_array entry below, then read by the child branch of the kernel
// test.
int g_realArgc = 0;
char **g_realArgv = nullptr;
void captureArguments(int argc, char **argv, char **)
{
    g_realArgc = argc;
    g_realArgv = argv;
}
// The section attribute makes the loader call captureArguments at startup with the real argc and
// argv; gnu::used keeps the otherwise unreferenced pointer from being dropped.
[[gnu::section(".init_array"), gnu::used]] void (*g_capture)(int, char **,
                                                               char **) = captureArguments;
} // namespace

TEST(CommandLine, theKernelNoLongerListsThePassword)
{
    // The test runs twice. The parent starts this binary with the probe variable set and only this
    // test selected, and the child takes this branch, cuts its real arguments and prints the
    // result.
    if (qEnvironmentVariableIsSet("LUMARA_ARGV_PROBE")) {
        // The child: blank our own arguments, then report what the kernel shows.
        const CommandLineLogon logon = TakeCommandLineLogon(g_realArgc, g_realArgv);
        QFile cmdline(QStringLiteral("/proc/self/cmdline"));
        ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
        QByteArray shown = cmdline.readAll();
        shown.replace('\0', ' ');
        // Both values go in brackets on their own lines, and NULs become spaces, so the parent can
        // search the text.
        std::printf("PASSWORD=[%s]\nCMDLINE=[%s]\n", logon.password.toLocal8Bit().constData(),
                    shown.constData());
        std::fflush(stdout);
        return;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LUMARA_ARGV_PROBE"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=CommandLine.theKernelNoLongerListsThePassword"),
                 QStringLiteral("/U=scott/s3cr@t pw@LUMARA_DEMO")});
    ASSERT_TRUE(child.waitForFinished(30000));
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("PASSWORD=[s3cr@t pw]"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("/U=scott@LUMARA_DEMO"))) << out.toStdString();
    const qsizetype at = out.indexOf(QStringLiteral("CMDLINE="));
    ASSERT_GE(at, 0) << out.toStdString();
    // Only text from CMDLINE= on is searched, because the PASSWORD line is meant to contain the
    // secret.
    EXPECT_FALSE(out.mid(at).contains(QStringLiteral("s3cr"))) << out.toStdString();
}
#endif

TEST(SqlLogIndex, roundTripAndDamagedFiles)
{
    TempEnvironment env;
    const QString temp = env.path() + "/temp/";
    // A missing index file gives an empty list.
    EXPECT_TRUE(LoadSQLLogIndex(temp).isEmpty()); // missing file

    const QStringList index{"SQL0001.SQL", "SQL0002.SQL", "社員.SQL"};
    ASSERT_TRUE(SaveSQLLogIndex(temp, index));
    EXPECT_EQ(LoadSQLLogIndex(temp), index);
    // The saved index grants no read access to group or others.
    EXPECT_EQ(QFile::permissions(temp + "SQLLOG.IDX") &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              0);

    QFile f(temp + "SQLLOG.IDX");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Twelve bytes including a NUL and invalid text bytes; the loader must still read them as text
    // and give one entry.
    f.write("\x00\xff\xfe garbage\n", 12);
    f.close();
    EXPECT_EQ(LoadSQLLogIndex(temp).size(), 1); // read as text, never a crash

    // A folder that cannot be created makes the save return false.
    EXPECT_FALSE(SaveSQLLogIndex("/proc/no/such/folder/", index));
}

TEST(StartUp, createAndCloseMoveSettingsAndHistory)
{
    TempEnvironment env;
    platform::setSecretStore(std::make_unique<platform::MemorySecretStore>());
    InitGlobals();
    StartupOnCreate();
    // The stored default for ExcelExt is empty, yet after startup it is ".xlsx".
    EXPECT_EQ(Option.ExcelExt, ".xlsx");
    // Startup places the template at the path ExcelFormMatrix defaults to.
    EXPECT_TRUE(QFile::exists(CommonDataDir + "xlsdef/lumatrix.xlsx"));
    EXPECT_TRUE(QDir(Option.TempDir).exists());
    EXPECT_TRUE(QDir::cleanPath(Option.TempDir).startsWith(QDir::cleanPath(CommonDataDir)));
    // Changes made between start and close are saved on close: the second start sees both SQLBuf
    // and the log index.
    Option.SQLBuf = 48;
    SQLLogIndex = QStringList{"A.SQL"};
    ShutdownOnClose();
    FreeGlobals();

    InitGlobals();
    StartupOnCreate();
    EXPECT_EQ(Option.SQLBuf, 48);
    EXPECT_EQ(SQLLogIndex, QStringList{"A.SQL"});
    FreeGlobals();
    platform::setSecretStore(nullptr);
}

TEST(StartUp, aDamagedSettingsFileIsKeptAndTheUserToldOnce)
{
    TempEnvironment env;
    platform::setSecretStore(std::make_unique<platform::MemorySecretStore>());
    InitGlobals();
    StartupOnCreate();
    Option.SQLBuf = 48;
    ShutdownOnClose();
    FreeGlobals();

    // Truncated JSON: the SHORTCUT object is never closed.
    const QByteArray damaged = "{\"SQLBuf\": 48, \"SHORTCUT\": {";
    {
        QFile f(env.settingsFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(damaged);
    }
    InitGlobals();
    StartupOnCreate();
    // Although the damaged text shows SQLBuf 48, nothing from it is used; every option takes its
    // default.
    EXPECT_EQ(Option.SQLBuf, 32); // the defaults
    const QString notice = TakeStartupNotice();
    // The notice is handed out once, and a second call gets an empty string.
    EXPECT_TRUE(TakeStartupNotice().isEmpty());
    const QStringList kept = QDir(QFileInfo(env.settingsFile()).path())
                                 .entryList({QStringLiteral("LMH.json.*.bad")}, QDir::Files);
    // Exactly one copy of the damaged file is kept next to the settings file under the
    // LMH.json.*.bad pattern.
    ASSERT_EQ(kept.size(), 1);
    const QString keptPath = QFileInfo(env.settingsFile()).dir().filePath(kept.first());
    // The notice names the kept copy in native separators.
    EXPECT_TRUE(notice.contains(QDir::toNativeSeparators(keptPath))) << notice.toStdString();
    Option.SQLBuf = 40;
    ShutdownOnClose();
    FreeGlobals();

    QFile keptFile(keptPath);
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    // The kept copy still holds the damaged bytes, so the close that saved SQLBuf 40 wrote a new
    // settings file instead of overwriting the copy.
    EXPECT_EQ(keptFile.readAll(), damaged);
    // The next start reads what the last run saved and has nothing to say.
    InitGlobals();
    StartupOnCreate();
    EXPECT_EQ(Option.SQLBuf, 40);
    EXPECT_TRUE(TakeStartupNotice().isEmpty());
    FreeGlobals();
    platform::setSecretStore(nullptr);
}

TEST(CommandLine, versionAndHelpAnswerBeforeAnyWindow)
{
    struct Case
    {
        QStringList args;
        QString starts; // empty: the program starts normally
    };
    // An option must match whole ("--versions" starts normally), and help is answered even after a
    // /U= logon.
    const Case cases[] = {
        {{"--version"}, "lumara 1.2.3\n"},
        {{"-v"}, "lumara 1.2.3\n"},
        {{"/U=SCOTT/TIGER@DSN", "--help"}, "使い方: lumara"},
        {{"-h"}, "使い方: lumara"},
        {{"/U=SCOTT"}, ""},
        {{"--versions"}, ""},
        {{}, ""},
    };
    for (const Case &c : cases) {
        const QString info = CommandLineInfo(c.args, QStringLiteral("1.2.3"));
        if (c.starts.isEmpty())
            EXPECT_TRUE(info.isEmpty()) << c.args.join(' ').toStdString();
        else
            EXPECT_TRUE(info.startsWith(c.starts)) << info.toStdString();
    }
    // The first of the two wins, as the user typed them.
    EXPECT_EQ(CommandLineInfo({"--version", "--help"}, "1"), "lumara 1\n");
}
