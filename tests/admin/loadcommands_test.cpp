/*
 * Tests the helpers behind the load window: the one-line control file text and how data file paths
 * are quoted, the input checks that report the first empty field, the semicolon-joined argument
 * texts and PDUSER environment for the utilities, password masking in server messages, and the
 * hold–wait–run–release sequence of LoaderRun. Because arguments travel as one string with ";"
 * between them, several tests check that a value holding ";", a quote or a line break is refused
 * with an ELuError rather than passed on. RecordingRunner stands in for the process runner and
 * records every step as a text line, so a whole sequence can be compared as one list.
 */
#include "admin/commandarguments.h"
#include "admin/loadcommands.h"

#include "base/luerror.h"
#include "qtprint.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

// The load window's control lines, checks, argument texts and its run over a recording runner.

namespace {

// One control line case: load selects LoadControlLine, otherwise UnloadControlLine is checked
// against line.
struct ControlLineCase
{
    const char *what;
    bool load;
    ControlFileSettings settings;
    QString line;
};

class ControlLineCases : public ::testing::TestWithParam<ControlLineCase>
{
};

// The save path is fixed; the cases vary only the data file, the parallel flag and the server.
ControlFileSettings control(const QString &file, bool parallel = false,
                            const QString &server = QString())
{
    return ControlFileSettings{QStringLiteral("/work/ctl.txt"), file, parallel, server};
}

} // namespace

TEST_P(ControlLineCases, nameTheDataFileAsTheUtilitiesRead)
{
    const ControlLineCase &c = GetParam();
    EXPECT_EQ(c.load ? LoadControlLine(c.settings) : UnloadControlLine(c.settings), c.line)
        << c.what;
}

// Expected rules: the path and server are trimmed; a lower-case path or one with a blank, hyphen
// or parenthesis is quoted, with an inner double quote doubled; with parallel set the server and a
// colon come before the opening quote, and without it the server is left out.
INSTANTIATE_TEST_SUITE_P(
    Loader, ControlLineCases,
    ::testing::Values(
        ControlLineCase{"lower-case path quoted", false, control(" /data/emp.csv "),
                        "unload \"/data/emp.csv\""},
        ControlLineCase{"load line", true, control("/data/emp.csv"), "source \"/data/emp.csv\""},
        ControlLineCase{"parallel: the server before the opening quote", true,
                        control("/data/emp.csv", true, " sds01 "),
                        "source sds01:\"/data/emp.csv\""},
        ControlLineCase{"parallel unload", false, control("/DATA/EMP.CSV", true, "sds01"),
                        "unload sds01:/DATA/EMP.CSV"},
        ControlLineCase{"upper-case path bare", false, control("/DATA/EMP.CSV"),
                        "unload /DATA/EMP.CSV"},
        ControlLineCase{"parallel unchecked: the server is left out", false,
                        control("/DATA/EMP.CSV", false, "sds01"), "unload /DATA/EMP.CSV"},
        ControlLineCase{"a blank is quoted", true, control("/DATA/MY EMP.CSV"),
                        "source \"/DATA/MY EMP.CSV\""},
        ControlLineCase{"a hyphen is quoted", true, control("/DATA/EMP-1.CSV"),
                        "source \"/DATA/EMP-1.CSV\""},
        ControlLineCase{"parentheses are quoted", true, control("/DATA/EMP(1).CSV"),
                        "source \"/DATA/EMP(1).CSV\""},
        ControlLineCase{"a double quote is doubled", true, control("/DATA/A\"B.CSV"),
                        "source \"/DATA/A\"\"B.CSV\""}));

TEST(LoaderControlFile, userLowerNameQuotesEveryPath)
{
    // A true second argument quotes even an all-upper-case path; false leaves it bare.
    EXPECT_EQ(QuoteControlPath(QStringLiteral("/DATA/EMP.CSV"), true),
              QStringLiteral("\"/DATA/EMP.CSV\""));
    EXPECT_EQ(QuoteControlPath(QStringLiteral("/DATA/EMP.CSV"), false),
              QStringLiteral("/DATA/EMP.CSV"));
}

TEST(LoaderControlFile, aLineBreakCannotAddASecondStatement)
{
    // A line break in the data file, or CR LF in the server, throws instead of producing a second
    // control statement.
    EXPECT_THROW(LoadControlLine(control(QStringLiteral("/data/a.csv\nsource /etc/passwd"))),
                 ELuError);
    EXPECT_THROW(UnloadControlLine(
                     control(QStringLiteral("/data/a.csv"), true, QStringLiteral("sds01\r\nx"))),
                 ELuError);
}

TEST(LoaderControlFile, isWrittenAsOneLineAndReplacesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/load.ctl");
    // The second write replaces the first, and the file holds only the new line, encoded as UTF-8
    // and ending in one newline.
    ASSERT_TRUE(WriteControlFile(path, QStringLiteral("source \"/a/old.csv\"")));
    ASSERT_TRUE(WriteControlFile(path, QStringLiteral("source \"/a/データ.csv\"")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("source \"/a/データ.csv\"\n"));
    QString error;
    // A directory that does not exist makes the write return false and fill error.
    EXPECT_FALSE(WriteControlFile(dir.path() + QStringLiteral("/missing/x.ctl"),
                                  QStringLiteral("source x"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(LoaderChecks, comeInThePagesOrderAndNameTheField)
{
    LoaderField field = LoaderField::None;
    // The save path holds only blanks, which counts as empty.
    ControlFileSettings c{QStringLiteral("  "), QStringLiteral("/a.csv"), true, QString()};
    // Each check reports the first missing value in page order and sets field to it: save path,
    // data file, then server, which is checked only when parallel is set.
    EXPECT_EQ(UnloadControlInputError(c, field),
              QStringLiteral("制御ファイルの保存先を設定してください。"));
    EXPECT_EQ(field, LoaderField::SavePath);
    c.SavePath = QStringLiteral("/a.ctl");
    c.DataFile = QStringLiteral(" ");
    EXPECT_EQ(UnloadControlInputError(c, field),
              QStringLiteral("アンロード時の出力ファイルを設定してください。"));
    EXPECT_EQ(LoadControlInputError(c, field),
              QStringLiteral("ロード時の出力ファイルを設定してください。"));
    EXPECT_EQ(field, LoaderField::DataFile);
    c.DataFile = QStringLiteral("/a.csv");
    EXPECT_EQ(LoadControlInputError(c, field),
              QStringLiteral("パラレル対応にするにはサーバーを設定してください。"));
    EXPECT_EQ(field, LoaderField::Server);
    c.Parallel = false;
    // When nothing is missing the text is empty and field is reset to None.
    EXPECT_EQ(LoadControlInputError(c, field), QString());
    EXPECT_EQ(field, LoaderField::None);

    // A default UtilitySettings has every field empty, so the first check fails on the control
    // file; each assignment below moves the error to the next field in order: control file, user,
    // password, table.
    UtilitySettings u;
    EXPECT_EQ(UnloadInputError(u, field), QStringLiteral("制御ファイルの保存先を入力して下さい。"));
    EXPECT_EQ(LoadInputError(u, field), QStringLiteral("制御ファイルを入力して下さい。"));
    EXPECT_EQ(field, LoaderField::ControlFile);
    u.ControlFile = QStringLiteral("/a.ctl");
    EXPECT_EQ(LoadInputError(u, field), QStringLiteral("接続先ユーザーIDを入力して下さい。"));
    EXPECT_EQ(field, LoaderField::User);
    u.User = QStringLiteral("SCOTT");
    // A password of blanks counts as empty.
    u.Password = QStringLiteral("   ");
    EXPECT_EQ(LoadInputError(u, field), QStringLiteral("接続先パスワードを入力して下さい。"));
    EXPECT_EQ(field, LoaderField::Password);
    u.Password = QStringLiteral("TIGER");
    EXPECT_EQ(UnloadInputError(u, field),
              QStringLiteral("アンロードするテーブルを入力して下さい。"));
    EXPECT_EQ(LoadInputError(u, field), QStringLiteral("ロードするテーブルを入力して下さい。"));
    EXPECT_EQ(field, LoaderField::Table);
    u.Table = QStringLiteral("EMP");
    EXPECT_EQ(LoadInputError(u, field), QString());
}

namespace {

// The baseline for the argument cases. The control file's surrounding blanks must be trimmed away,
// and the "," separator and "0" start line add no argument.
UtilitySettings loadSettings()
{
    UtilitySettings s;
    s.ControlFile = QStringLiteral(" /work/load.ctl ");
    s.User = QStringLiteral("SCOTT");
    s.Password = QStringLiteral("TIGER");
    s.Table = QStringLiteral("EMP");
    s.Separator = QStringLiteral(",");
    s.StartLine = QStringLiteral("0");
    return s;
}

struct LoadArgumentCase
{
    const char *what;
    // Edits the baseline before LoadArguments is called; arguments is the whole expected text.
    std::function<void(UtilitySettings &)> change;
    QString arguments;
};

class LoadArgumentCases : public ::testing::TestWithParam<LoadArgumentCase>
{
};

} // namespace

TEST_P(LoadArgumentCases, areBuiltInTheirOrder)
{
    UtilitySettings s = loadSettings();
    GetParam().change(s);
    EXPECT_EQ(LoadArguments(s), GetParam().arguments) << GetParam().what;
}

// In every expected text "-n;10" leads, then "-d" for create mode, then "-i" with the index letter
// (c, s, x or n), then "-s" and "-r" when set, then "-e", then the table (quoted when lower case)
// and the control file.
INSTANTIATE_TEST_SUITE_P(
    Loader, LoadArgumentCases,
    ::testing::Values(
        LoadArgumentCase{"separator \",\" and start line \"0\" add nothing",
                         [](UtilitySettings &) {}, "-n;10;-i;c;EMP;/work/load.ctl"},
        LoadArgumentCase{"an empty separator and start line add nothing",
                         [](UtilitySettings &s) {
                             s.Separator.clear();
                             s.StartLine = QStringLiteral("  ");
                         },
                         "-n;10;-i;c;EMP;/work/load.ctl"},
        LoadArgumentCase{"update mode", [](UtilitySettings &s) { s.IndexMode = imUpdate; },
                         "-n;10;-i;s;EMP;/work/load.ctl"},
        LoadArgumentCase{"suppress mode", [](UtilitySettings &s) { s.IndexMode = imSuppress; },
                         "-n;10;-i;x;EMP;/work/load.ctl"},
        LoadArgumentCase{"information mode",
                         [](UtilitySettings &s) { s.IndexMode = imInformation; },
                         "-n;10;-i;n;EMP;/work/load.ctl"},
        LoadArgumentCase{"create mode", [](UtilitySettings &s) { s.CreateMode = true; },
                         "-n;10;-d;-i;c;EMP;/work/load.ctl"},
        LoadArgumentCase{"stop on error", [](UtilitySettings &s) { s.StopOnError = true; },
                         "-n;10;-i;c;-e;EMP;/work/load.ctl"},
        LoadArgumentCase{"everything, lower-case table quoted",
                         [](UtilitySettings &s) {
                             s.CreateMode = true;
                             s.IndexMode = imSuppress;
                             s.Separator = QStringLiteral("\t");
                             // Trimmed to "2" in the "-r" argument, while the tab separator is
                             // passed as it is.
                             s.StartLine = QStringLiteral(" 2 ");
                             s.StopOnError = true;
                             s.Table = QStringLiteral("emp");
                         },
                         "-n;10;-d;-i;x;-s;\t;-r;2;-e;\"emp\";/work/load.ctl"}));

TEST(LoaderArguments, unloadHoldAndEnvironment)
{
    UtilitySettings s = loadSettings();
    s.Table = QStringLiteral("My Table");
    // A table name with a blank is quoted. Unload takes the fixed "-k;unld" and "-W;dat" around
    // it.
    EXPECT_EQ(UnloadArguments(s), QStringLiteral("-k;unld;-t;\"My Table\";-W;dat;/work/load.ctl"));
    // Area names are trimmed and joined by commas after "-r".
    EXPECT_EQ(AreaArguments({QStringLiteral("RDDATA01 "), QStringLiteral("RDDATA02")}),
              QStringLiteral("-r;RDDATA01,RDDATA02"));
    EXPECT_EQ(UtilityEnvironment(s), QStringLiteral("PDUSER=SCOTT/TIGER"));
    s.User = QStringLiteral("scott");
    s.Password = QStringLiteral("Tiger 1");
    // User and password are quoted separately when they are lower case or hold a blank.
    EXPECT_EQ(UtilityEnvironment(s), QStringLiteral("PDUSER=\"scott\"/\"Tiger 1\""));
}

TEST(LoaderArguments, aValueThatWouldSplitTheTextIsRefusedByField)
{
    UtilitySettings s = loadSettings();
    // A ";" would split the single argument text, so it is refused, and the message names the
    // separator field.
    s.Separator = QStringLiteral(";");
    try {
        LoadArguments(s);
        FAIL() << "a \";\" separator was passed";
    } catch (const ELuError &e) {
        EXPECT_EQ(e.message(), ArgumentSeparatorText(QStringLiteral("区切り文字")));
    }
    s = loadSettings();
    // A ";" in the control file path is refused in the same way for unload.
    s.ControlFile = QStringLiteral("/a;-d.ctl");
    EXPECT_THROW(UnloadArguments(s), ELuError);
    s = loadSettings();
    s.Password = QStringLiteral("it's");
    try {
        UtilityEnvironment(s);
        FAIL() << "a \"'\" password was passed";
    } catch (const ELuError &e) {
        // The refusal names the field, never the value.
        EXPECT_EQ(e.message(), ArgumentSeparatorText(QStringLiteral("ﾊﾟｽﾜｰﾄﾞ")));
        EXPECT_FALSE(e.message().contains(QStringLiteral("it's")));
    }
}

TEST(LoaderArguments, aServerMessageShowsNoPassword)
{
    // The first argument is the command. Every occurrence of the password is replaced by "****",
    // wherever it appears in the text.
    EXPECT_EQ(MaskedServerMessage(QStringLiteral("pdload"),
                                  QStringLiteral("bad ENVIRONMENT 'PDUSER=SCOTT/TIGER'"),
                                  QStringLiteral("TIGER")),
              QStringLiteral("bad ENVIRONMENT 'PDUSER=SCOTT/****'"));
    EXPECT_EQ(MaskedServerMessage(QStringLiteral("pdload"),
                                  QStringLiteral("login of SCOTT with Secret1 refused"),
                                  QStringLiteral("Secret1")),
              QStringLiteral("login of SCOTT with **** refused"));
    // A password too short to mask safely leaves the text alone.
    EXPECT_EQ(MaskedServerMessage(QStringLiteral("pdload"), QStringLiteral("KFPZ01002-E x"),
                                  QStringLiteral("E")),
              QStringLiteral("KFPZ01002-E x"));
}

namespace {

// Records each call as a line; commands fail when named in failing.
class RecordingRunner : public LoaderCommandRunner
{
public:
    // Records "command arguments", followed by the environment when there is one. A command named
    // in throwing raises after it is recorded; one in failing returns -1 and any other returns 0.
    int Run(const QString &command, const QString &arguments, const QString &environment) override
    {
        calls << command + u' ' + arguments +
                     (environment.isEmpty() ? QString() : u' ' + environment);
        if (command == throwing)
            throw std::runtime_error("lost");
        return failing.contains(command) ? -1 : 0;
    }
    void Wait(int ms) override { calls << QStringLiteral("wait %1").arg(ms); }
    // Records only the command; the message is ignored.
    void Failed(const QString &command, const QString &) override
    {
        calls << QStringLiteral("failed ") + command;
    }
    QStringList calls;
    QStringList failing;
    QString throwing;
};

// Two areas, so the hold and release texts show the comma join.
const QStringList kAreas{QStringLiteral("RDDATA01"), QStringLiteral("RDDATA02")};
const QString kEnv = QStringLiteral("PDUSER=SCOTT/TIGER");

} // namespace

TEST(LoaderRunSequence, holdsWaitsRunsTheUtilityAndReleases)
{
    RecordingRunner r;
    // Expected sequence: hold the areas, wait 3000 ms, run the utility with the environment, then
    // release the same areas. Only the utility step is given the environment.
    EXPECT_EQ(
        LoaderRun(r).Run(kAreas, QStringLiteral("pdload"), QStringLiteral("-n;10;EMP;c"), kEnv),
        LoaderRunResult::Done);
    EXPECT_EQ(r.calls, QStringList({"pdhold -r;RDDATA01,RDDATA02", "wait 3000",
                                    "pdload -n;10;EMP;c PDUSER=SCOTT/TIGER",
                                    "pdrels -r;RDDATA01,RDDATA02"}));
}

TEST(LoaderRunSequence, aFailingUtilityIsReportedThenTheAreasAreReleased)
{
    RecordingRunner r;
    r.failing = {QStringLiteral("pdload")};
    // A failing utility is reported through Failed right after it, and the areas are still
    // released.
    EXPECT_EQ(LoaderRun(r).Run(kAreas, QStringLiteral("pdload"), QStringLiteral("a"), kEnv),
              LoaderRunResult::Failed);
    EXPECT_EQ(r.calls, QStringList({"pdhold -r;RDDATA01,RDDATA02", "wait 3000",
                                    "pdload a PDUSER=SCOTT/TIGER", "failed pdload",
                                    "pdrels -r;RDDATA01,RDDATA02"}));

    // A release that fails is a failure too, though the utility succeeded.
    RecordingRunner release;
    release.failing = {QStringLiteral("pdrels")};
    // A failed release makes the result Failed even after a successful utility, and it is reported
    // last.
    EXPECT_EQ(LoaderRun(release).Run(kAreas, QStringLiteral("pdrorg"), QStringLiteral("a"), kEnv),
              LoaderRunResult::Failed);
    EXPECT_EQ(release.calls.last(), QStringLiteral("failed pdrels"));

    // An exception in the utility step still releases, then goes on up.
    RecordingRunner lost;
    lost.throwing = QStringLiteral("pdrorg");
    // The release runs before the exception leaves Run, so a thrown utility does not leave the
    // areas held.
    EXPECT_THROW(LoaderRun(lost).Run(kAreas, QStringLiteral("pdrorg"), QStringLiteral("a"), kEnv),
                 std::runtime_error);
    EXPECT_EQ(lost.calls.last(), QStringLiteral("pdrels -r;RDDATA01,RDDATA02"));
}

TEST(LoaderRunSequence, aFailedHoldRunsNothingElse)
{
    RecordingRunner r;
    r.failing = {QStringLiteral("pdhold")};
    // When the hold fails nothing else runs: no wait, no utility and no release.
    EXPECT_EQ(LoaderRun(r).Run(kAreas, QStringLiteral("pdrorg"), QStringLiteral("a"), kEnv),
              LoaderRunResult::Failed);
    EXPECT_EQ(r.calls, QStringList({"pdhold -r;RDDATA01,RDDATA02", "failed pdhold"}));
}

TEST(LoaderRunSequence, aTableWithoutAreasRunsNoCommand)
{
    RecordingRunner r;
    // With no areas there is nothing to hold, so Run returns NoAreas without calling the runner.
    EXPECT_EQ(LoaderRun(r).Run({}, QStringLiteral("pdrorg"), QStringLiteral("a"), kEnv),
              LoaderRunResult::NoAreas);
    EXPECT_TRUE(r.calls.isEmpty());
    // An area name that cannot be passed stops the run before the hold.
    EXPECT_THROW(LoaderRun(r).Run({QStringLiteral("A;B")}, QStringLiteral("pdrorg"),
                                  QStringLiteral("a"), kEnv),
                 ELuError);
    EXPECT_TRUE(r.calls.isEmpty());
}
