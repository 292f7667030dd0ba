/*
 * Checks the pure helpers behind the backup and restore windows: the argument texts for pdcopy,
 * pdfmkfs, pdrstr, pdhold and pdrels, the input checks that report the first missing field, the
 * restart decision after a restore, and readers of unit, server and group listings. Fixture
 * settings put blanks around every text value, so each expected string also shows trimming. Items
 * are joined with ";", and a value containing ";" or "'" is refused rather than escaped.
 */
#include "admin/backupcommands.h"
#include "admin/commandarguments.h"

#include "base/luerror.h"
#include "qtprint.h"

#include <gtest/gtest.h>

// The backup and restore windows' argument texts, checks and listing readers.

namespace {

// Appears verbatim after "-m" in kHead and in every restore expectation.
const QString kMaster = QStringLiteral("/lumara/rdarea/sys/rdmast01");

// The differential fields are always filled, so when a case leaves them out of the arguments, the
// kind decided that, not an empty field.
BackupSettings backup(int kind, int unit, QStringList names = {})
{
    BackupSettings s;
    s.MasterFile = kMaster;
    s.Kind = kind;
    s.Unit = unit;
    s.BackupName = QStringLiteral(" /bk/full.bk ");
    s.ManagementFile = QStringLiteral(" /bk/diff.mng ");
    s.GroupName = QStringLiteral(" GRP1 ");
    s.HistoryFile = QStringLiteral(" /bk/hist.txt ");
    s.Names = std::move(names);
    return s;
}

// One row: a label printed on failure, the settings, and the exact argument text expected.
struct BackupCase
{
    const char *what;
    BackupSettings settings;
    QString arguments;
};

class BackupArgumentCases : public ::testing::TestWithParam<BackupCase>
{
};

// Every backup starts this way: master file, "-M;r", then the trimmed backup name. The trailing
// ";" lets the log, unit or "-d" option follow directly.
const QString kHead = QStringLiteral("-m;/lumara/rdarea/sys/rdmast01;-M;r;-b;/bk/full.bk;");
// Starts with ";" so it attaches right after the "-d" kind letter. The base kind appends "(S)"
// directly to the group name.
const QString kDiff = QStringLiteral(";-K;/bk/diff.mng;-g;GRP1");

// The expectations place "-p" and the trimmed log file right after kHead, before "-a" or "-d".
BackupSettings withLog(BackupSettings s)
{
    s.Log = true;
    s.LogFile = QStringLiteral(" /bk/copy.log ");
    return s;
}

} // namespace

TEST_P(BackupArgumentCases, areBuiltInTheirOrder)
{
    EXPECT_EQ(BackupArguments(GetParam().settings), GetParam().arguments) << GetParam().what;
}

// The "-d" letter follows the kind: a for the base, b cumulative, c cumulative since the last, d
// differential. Only full and base backups add the unit option; the base puts it after "-o".
INSTANTIATE_TEST_SUITE_P(
    Backup, BackupArgumentCases,
    ::testing::Values(
        BackupCase{"full, whole system, no log", backup(bkFull, buSystem), kHead + "-a"},
        BackupCase{"full, system, with log", withLog(backup(bkFull, buSystem)),
                   kHead + "-p;/bk/copy.log;-a"},
        BackupCase{"full, RD areas trimmed and joined",
                   backup(bkFull, buRdArea, {" RDDATA01 ", "RDDATA02"}),
                   kHead + "-r;RDDATA01,RDDATA02"},
        BackupCase{"full, units", backup(bkFull, buUnit, {"unt1"}), kHead + "-u;unt1"},
        BackupCase{"full, servers", backup(bkFull, buServer, {"sds01", "sds02"}),
                   kHead + "-s;sds01,sds02"},
        BackupCase{"base of differentials: group with (S), then the unit",
                   backup(bkDiffBase, buServer, {"sds01"}),
                   kHead + "-d;a" + kDiff + "(S);-o;/bk/hist.txt;-s;sds01"},
        BackupCase{"cumulative: the group alone, no unit whatever the group shows",
                   backup(bkCumulative, buRdArea, {"RDDATA01"}),
                   kHead + "-d;b" + kDiff + ";-o;/bk/hist.txt"},
        BackupCase{"cumulative since the last cumulative", backup(bkCumulativeLast, buSystem),
                   kHead + "-d;c" + kDiff + ";-o;/bk/hist.txt"},
        BackupCase{"differential with log", withLog(backup(bkDifferential, buSystem)),
                   kHead + "-p;/bk/copy.log;-d;d" + kDiff + ";-o;/bk/hist.txt"}));

TEST(BackupArguments, aValueThatWouldAddArgumentsIsRefusedNamingItsField)
{
    // The names list carries ";". The refusal names the objects field through
    // ArgumentSeparatorText, and nothing is returned.
    BackupSettings s = backup(bkFull, buRdArea, {"RD;X"});
    try {
        BackupArguments(s);
        ADD_FAILURE() << "accepted a name with ;";
    } catch (const ELuError &e) {
        EXPECT_EQ(e.message(), ArgumentSeparatorText(QStringLiteral("対象オブジェクト")));
    }
    s = backup(bkFull, buSystem);
    // A quote in the backup name is refused in the same way.
    s.BackupName = QStringLiteral("/bk/it's.bk");
    EXPECT_THROW(BackupArguments(s), ELuError);
}

namespace {

struct CheckCase
{
    const char *what;
    BackupSettings settings;
    QString message;
    BackupField field;
};

class BackupChecks : public ::testing::TestWithParam<CheckCase>
{
};

// Copies a complete fixture and applies one change, so each case breaks exactly one thing.
template <class F> BackupSettings changed(BackupSettings s, F change)
{
    change(s);
    return s;
}

} // namespace

TEST_P(BackupChecks, stopAtTheFirstMissingField)
{
    // Starting at None means a case that expects None also checks that accepted input leaves the
    // field untouched.
    BackupField field = BackupField::None;
    EXPECT_EQ(BackupInputError(GetParam().settings, field), GetParam().message) << GetParam().what;
    EXPECT_EQ(field, GetParam().field) << GetParam().what;
}

// A default BackupSettings fails on the kind even though every text is empty, so the kind is
// checked first. A cumulative backup on RD areas with no names passes, because kinds without a
// unit ask for no names.
INSTANTIATE_TEST_SUITE_P(
    Backup, BackupChecks,
    ::testing::Values(
        CheckCase{"complete full backup", backup(bkFull, buSystem), "", BackupField::None},
        CheckCase{"no kind, nothing else either",
                  changed(BackupSettings(), [](BackupSettings &) {}),
                  "バックアップの種類を選択して下さい。", BackupField::Kind},
        CheckCase{"blank backup name",
                  changed(backup(bkFull, buSystem), [](auto &s) { s.BackupName = "  "; }),
                  "バックアップファイル名を入力して下さい。", BackupField::BackupName},
        CheckCase{"RD area unit with nothing chosen", backup(bkFull, buRdArea),
                  "対象オブジェクトを選択して下さい。", BackupField::Names},
        CheckCase{"differential kinds carry no unit, so no names are asked for",
                  backup(bkCumulative, buRdArea), "", BackupField::None},
        CheckCase{"no unit", backup(bkFull, -1), "バックアップの単位を選択して下さい。",
                  BackupField::Unit},
        CheckCase{"differential without management file",
                  changed(backup(bkDiffBase, buSystem), [](auto &s) { s.ManagementFile.clear(); }),
                  "差分管理ファイルを入力して下さい。", BackupField::ManagementFile},
        CheckCase{"differential without group",
                  changed(backup(bkDifferential, buSystem), [](auto &s) { s.GroupName = " "; }),
                  "グループ名を入力してください。", BackupField::GroupName},
        CheckCase{"differential without history file",
                  changed(backup(bkCumulative, buSystem), [](auto &s) { s.HistoryFile.clear(); }),
                  "差分バックアップの履歴情報ファイルを入力して下さい。", BackupField::HistoryFile},
        CheckCase{"full backup ignores the empty differential fields",
                  changed(backup(bkFull, buSystem),
                          [](auto &s) { s.ManagementFile = s.GroupName = s.HistoryFile = ""; }),
                  "", BackupField::None},
        CheckCase{"log checked without file",
                  changed(backup(bkFull, buSystem), [](auto &s) { s.Log = true; }),
                  "ログ出力ファイルを入力して下さい。", BackupField::LogFile}));

TEST(ManagementFile, checksTheFieldsAndBuildsThePdfmkfsArguments)
{
    ManagementFileSettings s;
    EXPECT_EQ(ManagementFileInputError(s), QStringLiteral("差分グループ名を入力して下さい。"));
    s.FileName = QStringLiteral(" /hirdb/diff01 ");
    // Defaults fill the rest: "-n;10;-l;4096;-e;60000". The fixed "-k;UTL" comes next, and the
    // trimmed file name goes last.
    EXPECT_EQ(ManagementFileInputError(s), QString());
    EXPECT_EQ(ManagementFileArguments(s),
              QStringLiteral("-n;10;-l;4096;-e;60000;-k;UTL;/hirdb/diff01"));
    s.MaxFiles = QStringLiteral(" ");
    EXPECT_EQ(ManagementFileInputError(s), QStringLiteral("最大ファイル数を入力して下さい。"));
    s.AreaLength.clear();
    // MaxFiles is still blank here, yet the area-length message comes back, so area length is
    // checked before the maximum file count.
    EXPECT_EQ(ManagementFileInputError(s), QStringLiteral("領域長を入力して下さい。"));
    s = ManagementFileSettings();
    s.FileName = QStringLiteral("f");
    s.Extensions.clear();
    EXPECT_EQ(ManagementFileInputError(s), QStringLiteral("増分回数を入力して下さい。"));
}

TEST(ServerListings, unitsAreUnquotedOnceAndGroupsAreTheTenthField)
{
    // The CSV heading is skipped and quotes are stripped. "unt1" appears twice but is returned
    // once, in order of first appearance.
    EXPECT_EQ(ReadUnitNames({R"("HOSTNAME","UNITID","SVID","STATUS")",
                             R"("vm","unt1","sds01","ACTIVE")", R"("vm","unt1","sds02","ACTIVE")",
                             R"("vm2","unt2","sds03","ACTIVE")"}),
              QStringList({"unt1", "unt2"}));
    // The group is the tenth blank-separated field, and runs of blanks count as one separator. The
    // line with only nine fields adds no group.
    EXPECT_EQ(
        ReadGroupNames({"FILE-NAME SIZE MODE UID GID DATE TIME KIND GEN GROUP",
                        "/hirdb/d1  0 rw 0 0 - - diff 0 GRP1", "/hirdb/d1 0 rw 0 0 - - diff 0",
                        "/hirdb/d1 0 rw 0 0 - - diff 0 GRP2"}),
        QStringList({"GRP1", "GRP2"}));
}

namespace {

// Padded like the backup fixture, so restore expectations also show trimming.
RestoreSettings restore(int kind, int unit, QStringList names = {})
{
    RestoreSettings s;
    s.MasterFile = kMaster;
    s.Kind = kind;
    s.Unit = unit;
    s.BackupName = QStringLiteral(" /bk/full.bk ");
    s.ManagementFile = QStringLiteral(" /bk/diff.mng ");
    s.GroupName = QStringLiteral(" GRP1 ");
    s.Names = std::move(names);
    return s;
}

} // namespace

TEST(RestoreArguments, onlineTextAndOfflineListCarryTheSameItems)
{
    RestoreSettings s = restore(0, buRdArea, {" RDDATA01 ", "rd low"});
    // The online form is one ";"-joined text. The offline list carries the same items but quotes
    // the name containing a blank, while the online text leaves it bare.
    EXPECT_EQ(
        OnlineRestoreArguments(s),
        QStringLiteral("-m;/lumara/rdarea/sys/rdmast01;-b;/bk/full.bk;-k;u;-r;RDDATA01,rd low"));
    EXPECT_EQ(OfflineRestoreArguments(s), QStringList({"-m", kMaster, "-b", "/bk/full.bk", "-k",
                                                       "u", "-r", "RDDATA01,\"rd low\""}));

    s = restore(1, buSystem);
    s.Log = true;
    s.LogFile = QStringLiteral(" /bk/rstr.log");
    // Kind 1 adds the group before the management file, the reverse of backup's "-K" then "-g".
    // The log option sits before "-k;u".
    EXPECT_EQ(OnlineRestoreArguments(s),
              QStringLiteral("-m;/lumara/rdarea/sys/rdmast01;-b;/bk/full.bk;-p;/bk/rstr.log;-k;u;"
                             "-g;GRP1;-K;/bk/diff.mng;-a"));
    EXPECT_EQ(OfflineRestoreArguments(s),
              QStringList({"-m", kMaster, "-b", "/bk/full.bk", "-p", "/bk/rstr.log", "-k", "u",
                           "-g", "GRP1", "-K", "/bk/diff.mng", "-a"}));
    // section(u';', -2) takes the last two items: the unit option and its comma-joined names.
    EXPECT_EQ(OnlineRestoreArguments(restore(0, buServer, {"sds01"})).section(u';', -2),
              QStringLiteral("-s;sds01"));
    EXPECT_EQ(OnlineRestoreArguments(restore(0, buUnit, {"unt1", "unt2"})).section(u';', -2),
              QStringLiteral("-u;unt1,unt2"));
}

TEST(RestoreChecks, stopAtTheFirstMissingField)
{
    // field is reused, so each check of it reflects only the most recent call.
    BackupField field = BackupField::None;
    EXPECT_EQ(RestoreInputError(restore(0, buSystem), field), QString());
    EXPECT_EQ(RestoreInputError(restore(-1, buSystem), field),
              QStringLiteral("バックアップの種類を選択して下さい。"));
    EXPECT_EQ(field, BackupField::Kind);
    // A blank backup name is reported before the empty names list. Filling the name in exposes the
    // names check.
    RestoreSettings s = restore(0, buServer);
    s.BackupName = QStringLiteral(" ");
    EXPECT_EQ(RestoreInputError(s, field), QStringLiteral("バックアップ名を入力して下さい。"));
    s.BackupName = QStringLiteral("b");
    EXPECT_EQ(RestoreInputError(s, field), QStringLiteral("対象オブジェクトを選択して下さい。"));
    EXPECT_EQ(field, BackupField::Names);
    EXPECT_EQ(RestoreInputError(restore(0, -1), field),
              QStringLiteral("バックアップの単位を選択して下さい。"));
    // Kind 1 is the differential restore; only it requires the management file and group.
    s = restore(1, buSystem);
    s.ManagementFile.clear();
    EXPECT_EQ(RestoreInputError(s, field), QStringLiteral("差分管理ファイルを選択して下さい。"));
    EXPECT_EQ(field, BackupField::ManagementFile);
    s = restore(1, buSystem);
    s.GroupName.clear();
    EXPECT_EQ(RestoreInputError(s, field), QStringLiteral("グループ名を入力してください。"));
    s = restore(0, buSystem);
    s.Log = true;
    EXPECT_EQ(RestoreInputError(s, field), QStringLiteral("ログ出力ファイルを入力して下さい。"));
    EXPECT_EQ(field, BackupField::LogFile);
}

namespace {

struct RestartCase
{
    const char *what;
    int unit;
    QStringList names;
    bool restart;
};

class RestartDecision : public ::testing::TestWithParam<RestartCase>
{
};

} // namespace

TEST_P(RestartDecision, followsWhereTheMasterDirectoryLives)
{
    // A restore that touches this RD area, server or unit needs a restart.
    const MasterPlace master{QStringLiteral("PG_GLOBAL"), QStringLiteral("sds01"),
                             QStringLiteral("unt1")};
    EXPECT_EQ(RestartNeeded(GetParam().unit, GetParam().names, master), GetParam().restart)
        << GetParam().what;
}

// RD area names compare case-sensitively. A unit list needs the master's unit somewhere in it, not
// necessarily first.
INSTANTIATE_TEST_SUITE_P(
    Restore, RestartDecision,
    ::testing::Values(
        RestartCase{"system always", buSystem, {}, true},
        RestartCase{"the master RD area among others", buRdArea, {"RDDATA01", "PG_GLOBAL"}, true},
        RestartCase{"user RD areas only", buRdArea, {"RDDATA01"}, false},
        RestartCase{"case counts", buRdArea, {"pg_global"}, false},
        RestartCase{"the master's server", buServer, {"sds01"}, true},
        RestartCase{"another server", buServer, {"sds02"}, false},
        RestartCase{"the master's unit", buUnit, {"unt2", "unt1"}, true},
        RestartCase{"another unit", buUnit, {"unt2"}, false}));

TEST(RestoreListings, unitsServersAndTheirRdAreas)
{
    const QStringList csv{R"("HOSTNAME","UNITID","SVID","STATUS")",
                          R"("vm","unt1","sds01","ACTIVE")", R"("vm","unt2","sds02","ACTIVE")"};
    EXPECT_EQ(UnitOfServer(csv, QStringLiteral("sds02")), QStringLiteral("unt2"));
    // An unknown server gives an empty string.
    EXPECT_EQ(UnitOfServer(csv, QStringLiteral("sds9")), QString());

    const QStringList blank{"HOSTNAME UNITID SVID STATUS", "vm unt1 sds01 ACTIVE",
                            "vm  unt2  \"sds02\" ACTIVE", "vm unt1 *sds03 STOP",
                            "vm unt1 sds04 ACTIVE"};
    // Runs of blanks collapse, quotes are stripped and servers marked "*" are left out. Results
    // follow the order of the requested units: unt2 gives sds02, then unt1 gives sds01 and sds04.
    EXPECT_EQ(ServersOfUnits(blank, {"unt2", "unt1"}), QStringList({"sds02", "sds01", "sds04"}));
    EXPECT_EQ(ServersOfUnits({"vm unt1 *sds03 STOP"}, {"unt1"}), QStringList());
    // A line with fewer than three fields is skipped.
    EXPECT_EQ(ServersOfUnits({"HOSTNAME UNITID SVID STATUS", "vm unt1", "vm unt1 sds01 ACTIVE"},
                             {"unt1"}),
              QStringList({"sds01"}));

    EXPECT_EQ(
        AreasOfServersSql({}),
        QStringLiteral(" SELECT RDAREA_NAME FROM MASTER.SQL_RDAREAS WHERE 0 = 0 WITHOUT LOCK "));
    // Each name is padded to 8 characters before its quotes are doubled. "sds01" gets 3 blanks,
    // "o'x" gets 5 and then becomes "o''x", and the 11-character "server_long" is left as it is.
    EXPECT_EQ(AreasOfServersSql({"sds01", "server_long", "o'x"}),
              QStringLiteral(" SELECT RDAREA_NAME FROM MASTER.SQL_RDAREAS WHERE 0 = 0 AND "
                             "SERVER_NAME = 'sds01   ' OR SERVER_NAME = 'server_long' OR "
                             "SERVER_NAME = 'o''x     ' WITHOUT LOCK "));

    // The names list is quoted like the offline restore list. Hold ends with "-c", release with
    // "-o".
    EXPECT_EQ(HoldArguments({" RDDATA01", "rd low"}), QStringLiteral("-r;RDDATA01,\"rd low\";-c"));
    EXPECT_EQ(ReleaseArguments({"RDDATA01"}), QStringLiteral("-r;RDDATA01;-o"));
}
