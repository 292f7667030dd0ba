/*
 * Tests the helpers behind object actions by feeding each one fixed inputs and comparing exact
 * strings, so the expectations spell out the formatting rules. The helpers cover function
 * signatures and DROP statements per object kind, whole-name renames inside DDL text, and
 * rewriting a table's script for paste. Further helpers cover case-only name clashes, script and
 * snapshot file paths under a chosen folder, grant scripts, saved source snapshots, and the WHERE
 * rows of the table-data editor. Path and snapshot tests write real files in a QTemporaryDir, so
 * collision numbering and letter-case checks run against the disk.
 */
#include "catalogue/objectactions.h"
#include "editors/tabledata.h"

#include "catalogue/objectkinds.h"
#include "platform/textfile.h"

#include "qtprint.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ObjectActions, functionSignatureWritesEveryLength)
{
    EXPECT_EQ(FunctionSignature({}), "()");
    // INTEGER's "4" is dropped while CHAR keeps its 10, so a length is written only for some
    // types, not whenever one is given.
    EXPECT_EQ(FunctionSignature({{"CHAR", "10", ""}, {"INTEGER", "4", ""}}), "(CHAR(10),INTEGER)");
    // A length already in parentheses is used as it stands, an empty second field falls back to
    // the third ("100"), padding around type and length is trimmed, and DATE drops its "4" as
    // INTEGER did.
    EXPECT_EQ(FunctionSignature({{"DECIMAL", "(7,2)", ""},
                                 {"BINARY", "", "100"},
                                 {"MVARCHAR ", " 20 ", ""},
                                 {"DATE", "4", ""}}),
              "(DECIMAL(7,2),BINARY(100),MVARCHAR(20),DATE)");
}

// One row of the DROP table: the kind constant, owner, name and signature text in, and the exact
// statement out, with an empty expectation when no statement is made.
struct DropCase
{
    int kind;
    const char *schema;
    const char *name;
    const char *signature;
    const char *expected;
};

class DropCases : public ::testing::TestWithParam<DropCase>
{
};

TEST_P(DropCases, statementPerKindAndOwner)
{
    const DropCase &c = GetParam();
    // The expectation is converted from UTF-8 so the non-ASCII names compare correctly as QString.
    EXPECT_EQ(DropObjectSQL(c.kind, c.schema, c.name, c.signature), QString::fromUtf8(c.expected));
}

// Plain upper-case names stay bare, while a space, non-ASCII text or an embedded quote (doubled to
// "") forces double quotes. Owner PUBLIC turns into "DROP PUBLIC <kind> name" with no qualifier,
// and a function always gets a signature, "()" when it is empty.
INSTANTIATE_TEST_SUITE_P(
    ObjectActions, DropCases,
    ::testing::Values(DropCase{okTable, "SCOTT", "EMP", "", "DROP TABLE SCOTT.EMP"},
                      DropCase{okTable, "HANAKO", "商品 分類", "",
                               "DROP TABLE HANAKO.\"商品 分類\""},
                      DropCase{okIndex, "SCOTT", "ix\"1", "", "DROP INDEX SCOTT.\"ix\"\"1\""},
                      DropCase{okView, "SCOTT", "V_EMP", "", "DROP VIEW SCOTT.V_EMP"},
                      DropCase{okView, "PUBLIC", "V_ALL", "", "DROP PUBLIC VIEW V_ALL"},
                      DropCase{okProcedure, "PUBLIC", "P", "", "DROP PUBLIC PROCEDURE P"},
                      DropCase{okFunction, "SCOTT", "TAX", "(CHAR(10),INTEGER)",
                               "DROP FUNCTION SCOTT.TAX(CHAR(10),INTEGER)"},
                      DropCase{okFunction, "PUBLIC", "F", "", "DROP PUBLIC FUNCTION F()"},
                      DropCase{okType, "SCOTT", "ADDRESS_T", "", "DROP DATA TYPE SCOTT.ADDRESS_T"},
                      DropCase{okTrigger, "SCOTT", "TRG", "", "DROP TRIGGER SCOTT.TRG"},
                      // Nothing that could drop them: they stay and are named.
                      DropCase{okSequence, "SCOTT", "SEQ", "", ""},
                      DropCase{okServer, "SCOTT", "OSAKA_DB", "", ""},
                      DropCase{okTable, "PUBLIC", "T", "", ""},
                      DropCase{okTrigger, "PUBLIC", "T", "", ""}));

TEST(ObjectActions, renamesWholeNamesOnly)
{
    // Each pair maps a whole qualified name to its replacement, and both pairs are applied in one
    // pass over each case.
    const QList<NameRename> renames{{"SCOTT.EMP", "HANAKO.EMP_COPY"},
                                    {"SCOTT.IX1", "HANAKO.IX1_COPY"}};
    // A name counts only when it stands whole: EMP_HISTORY, EMP2, IX10, XSCOTT.EMP and A.SCOTT.EMP
    // stay, and so does text in literals, comments and quoted identifiers. SCOTT.EMP.ENAME still
    // changes because the match ends at EMP.
    struct Case
    {
        QString in, out;
    } cases[] = {
        {"CREATE TABLE SCOTT.EMP\n (", "CREATE TABLE HANAKO.EMP_COPY\n ("},
        {"COMMENT ON COLUMN SCOTT.EMP.ENAME IS 'SCOTT.EMP'",
         "COMMENT ON COLUMN HANAKO.EMP_COPY.ENAME IS 'SCOTT.EMP'"},
        {"CREATE INDEX SCOTT.IX1 ON SCOTT.EMP (A)",
         "CREATE INDEX HANAKO.IX1_COPY ON HANAKO.EMP_COPY (A)"},
        {"SELECT * FROM SCOTT.EMP_HISTORY, SCOTT.EMP2, XSCOTT.EMP, A.SCOTT.EMP",
         "SELECT * FROM SCOTT.EMP_HISTORY, SCOTT.EMP2, XSCOTT.EMP, A.SCOTT.EMP"},
        {"-- SCOTT.EMP\n/* SCOTT.EMP */ \"SCOTT.EMP\"",
         "-- SCOTT.EMP\n/* SCOTT.EMP */ \"SCOTT.EMP\""},
        {"SCOTT.EMP", "HANAKO.EMP_COPY"},
        {"SCOTT.IX10 SCOTT.IX1,", "SCOTT.IX10 HANAKO.IX1_COPY,"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RenameWholeNames(c.in, renames), c.out) << c.in.toStdString();
    // The quoted form matches only up to its own closing quote; "a b""c" is a different identifier
    // because "" is an escaped quote inside it.
    EXPECT_EQ(RenameWholeNames("SCOTT.\"a b\".X, SCOTT.\"a b\"\"c\"",
                               {{"SCOTT.\"a b\"", "SCOTT.\"new\""}}),
              "SCOTT.\"new\".X, SCOTT.\"a b\"\"c\"");
}

TEST(ObjectActions, pastedTableKeepsItsDataOnlyWhenAsked)
{
    const QStringList script{"CREATE TABLE SCOTT.EMP",
                             " (",
                             "    ID INTEGER",
                             " )",
                             ";",
                             "COMMENT ON TABLE SCOTT.EMP IS 'SCOTT.EMP'",
                             ";",
                             "CREATE INDEX SCOTT.IX ON SCOTT.EMP (ID ASC)",
                             ";"};
    // Arguments are the script, source owner and name, target owner and name, the index rename
    // map, the keep-data flag and the statement terminator; the target "emp copy" comes out
    // quoted.
    const QStringList withData = PasteTableScript(script, "SCOTT", "EMP", "SCOTT", "emp copy",
                                                  {{"SCOTT.IX", "SCOTT.IX2"}}, true, ";");
    // The COMMENT literal keeps the old name, the index takes its mapped name, and the data copy
    // is added last as INSERT ... SELECT from the source, followed by its own terminator line.
    EXPECT_EQ(withData,
              QStringList({"CREATE TABLE SCOTT.\"emp copy\"", " (", "    ID INTEGER", " )", ";",
                           "COMMENT ON TABLE SCOTT.\"emp copy\" IS 'SCOTT.EMP'", ";",
                           "CREATE INDEX SCOTT.IX2 ON SCOTT.\"emp copy\" (ID ASC)", ";",
                           "INSERT INTO SCOTT.\"emp copy\" SELECT * FROM SCOTT.EMP", ";"}));
    // With the flag off no INSERT appears at all, and an empty rename map is accepted.
    const QStringList withoutData =
        PasteTableScript(script, "SCOTT", "EMP", "SCOTT", "EMP2", {}, false, ";");
    EXPECT_FALSE(withoutData.join('\n').contains("INSERT"));
    EXPECT_EQ(withoutData.first(), "CREATE TABLE SCOTT.EMP2");
}

TEST(ObjectActions, caseClashesAreNamed)
{
    // The exact duplicate "abc" is reported once, as one "first / later" pair, and names without a
    // clash (EMP) are left out.
    EXPECT_EQ(CaseClashes({"abc", "EMP", "ABC", "abc"}), QStringList{"abc / ABC"});
    EXPECT_TRUE(CaseClashes({"A", "B"}).isEmpty());
}

TEST(ObjectActions, scriptFilesStayInsideTheChosenFolder)
{
    QTemporaryDir tmp;
    const QString root = QDir(tmp.path()).absolutePath() + '/';
    // Arguments after the root are owner, kind, name, then whether to use subfolders and whether
    // the kind folder comes first.
    EXPECT_EQ(ScriptFilePath(root, "SCOTT", "TABLE", "EMP", false, false), root + "EMP.SQL");
    EXPECT_EQ(ScriptFilePath(root, "SCOTT", "TABLE", "EMP", true, false),
              root + "SCOTT/TABLE/EMP.SQL");
    EXPECT_EQ(ScriptFilePath(root, "SCOTT", "TABLE", "EMP", true, true),
              root + "TABLE/SCOTT/EMP.SQL");
    // Every hostile owner and name must end up under root, already normalised by cleanPath, and
    // exactly two folder levels down, so "..", slashes and backslashes never become path parts.
    for (const char *hostile : {"../../etc/passwd", "..", "a/../../b", "/abs", "x\\..\\y"}) {
        const QString path = ScriptFilePath(root, hostile, "TABLE", hostile, true, false);
        EXPECT_TRUE(path.startsWith(root)) << path.toStdString();
        EXPECT_EQ(QDir::cleanPath(path), path) << path.toStdString();
        EXPECT_EQ(path.count('/') - root.count('/'), 2) << path.toStdString();
    }
}

TEST(ObjectActions, snapshotNumberingNeverOverwrites)
{
    QTemporaryDir tmp;
    const QString dir = QDir(tmp.path()).absolutePath() + '/';
    EXPECT_EQ(SnapshotFilePath(dir, "EMP", false), dir + "EMP.SQL");
    EXPECT_EQ(SnapshotFilePath(dir, "EMP", true), dir + "EMP_00.SQL");
    // The lower-case file takes slot 00, so the next proposal moves to 01 even though the name
    // differs in case.
    ASSERT_TRUE(platform::writeTextFile(dir + "emp_00.sql", "x")); // another letter case
    EXPECT_EQ(SnapshotFilePath(dir, "EMP", true), dir + "EMP_01.SQL");
    // With 00 to 99 all taken, numbering grows to three digits instead of wrapping round onto an
    // existing file.
    for (int n = 1; n <= 99; ++n)
        ASSERT_TRUE(
            platform::writeTextFile(dir + QString("EMP_%1.SQL").arg(n, 2, 10, QChar('0')), "x"));
    EXPECT_EQ(SnapshotFilePath(dir, "EMP", true), dir + "EMP_100.SQL");
    EXPECT_TRUE(SnapshotFilePath(dir, "../EMP", true).startsWith(dir));
}

// The rows here map the first three flags to SELECT, INSERT and DELETE. Only "Y" produces a
// privilege, so SCOTT's all-"G" row gives no statement, and the lower-case grantee with an
// apostrophe is double-quoted.
TEST(ObjectActions, grantScriptQuotesNames)
{
    const std::vector<GrantScriptRow> rows{{"EMP", "HANAKO", "Y", "N", "Y", "G"},
                                           {"EMP", "o'brien", "N", "Y", "N", "N"},
                                           {"EMP", "SCOTT", "G", "G", "G", "G"}};
    EXPECT_EQ(TableGrantScript(rows, "/"),
              QStringList({"GRANT SELECT, DELETE ON EMP TO HANAKO", "/",
                           "GRANT INSERT ON EMP TO \"o'brien\"", "/"}));
}

// A failed read is recorded as a test failure but does not stop the test; the returned text is
// then empty.
QString readBack(const QString &path)
{
    QString text;
    EXPECT_TRUE(platform::readTextFile(path, text)) << path.toStdString();
    return text;
}

TEST(ObjectActions, sourceSnapshotsGoIntoSchemaAndKindFolders)
{
    QTemporaryDir tmp;
    const QString dir = QDir(tmp.path()).absolutePath() + '/';
    const QDateTime at(QDate(2026, 12, 13), QTime(1, 2, 3));
    // A disabled setting (first field false) saves nothing and returns an empty path.
    EXPECT_TRUE(
        SaveSourceSnapshot({false, dir, true, true}, true, "SCOTT", "EMP", "TABLE", {"X"}, at)
            .isEmpty());
    const SnapshotSettings on{true, dir, true, true};
    // The timestamp line takes its value from `at`, formatted as year/month/day and 24-hour time,
    // and its label depends on the second argument.
    const QString first =
        SaveSourceSnapshot(on, true, "SCOTT", "EMP", "TABLE", {"CREATE", ";"}, at);
    EXPECT_EQ(first, dir + "SCOTT/TABLE/EMP_00.SQL");
    EXPECT_EQ(readBack(first), "-- 2026/12/13 01:02:03 変更前ソース\nCREATE\n;\n");
    // Before and after snapshots share one counter, so the after copy takes 01.
    const QString second = SaveSourceSnapshot(on, false, "SCOTT", "EMP", "TABLE", {"C2"}, at);
    EXPECT_EQ(second, dir + "SCOTT/TABLE/EMP_01.SQL");
    EXPECT_EQ(readBack(second), "-- 2026/12/13 01:02:03 変更後ソース\nC2\n");
    // With the last two flags off there is no number, yet the odd owner and name still stay under
    // dir in normalised form.
    const QString hostile =
        SaveSourceSnapshot({true, dir, false, false}, true, "..", "../x", "TABLE", {"Y"}, at);
    EXPECT_TRUE(hostile.startsWith(dir)) << hostile.toStdString();
    EXPECT_EQ(QDir::cleanPath(hostile), hostile);

    // The name table's base name, and the save dialog: it sees the proposal, may move the
    // file, and skips the snapshot when cancelled.
    SnapshotSettings named{true, dir, false, false, "emp_def"};
    QStringList proposed;
    // The callback sees the proposed path on every save; returning a path writes there, while
    // returning an empty string cancels and makes the save return empty.
    named.Choose = [&](const QString &path) {
        proposed << path;
        return proposed.size() == 1 ? dir + "chosen.sql" : QString();
    };
    EXPECT_EQ(SaveSourceSnapshot(named, true, "SCOTT", "EMP", "TABLE", {"Z"}, at),
              dir + "chosen.sql");
    // This file holds only the script text: with the last two flags off there is no timestamp
    // line.
    EXPECT_EQ(readBack(dir + "chosen.sql"), "Z\n");
    EXPECT_TRUE(SaveSourceSnapshot(named, true, "SCOTT", "EMP", "TABLE", {"Z"}, at).isEmpty());
    // Both proposals are the same because numbering is off, and the base name "emp_def" replaces
    // the object name.
    EXPECT_EQ(proposed, QStringList(2, dir + "SCOTT/TABLE/emp_def.SQL"));
}

TEST(TableData, conditionsFollowTheirColumnsAndAreQuotedByType)
{
    QList<TluWhereRow> previous(2);
    previous[0].Column = "NAME";
    previous[0].Like = "ab";
    previous[1].Column = "GONE";
    previous[1].Equal = "1";
    // One row is built per column, in column order. Old conditions follow their column by name
    // (NAME's Like moves from 0 to 1), and conditions for vanished columns (GONE) are dropped.
    QList<TluWhereRow> rows = RebuildWhereRows(previous, {"ID", "NAME", "AT", "DAY", "CODE"});
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[1].Like, "ab");
    EXPECT_TRUE(rows[0].Equal.isEmpty());

    rows[0].Equal = "5";
    rows[1].Equal = "O'Neil";
    rows[1].NotEqual = "'x'";
    rows[2].Lower = "2024-01-01 00:00:00";
    rows[2].Upper = "TO_TIMESTAMP('2024')";
    rows[2].Like = "2024%";
    rows[3].Equal = "2024-02-29";
    rows[4].Like = "a%";
    // Numbers stay bare, while text is wrapped in quotes with inner quotes doubled, and values
    // already quoted or written as calls are left alone. LIKE on a text column gets %...% only
    // when it has no wildcard ("ab" becomes '%ab%', "a%" becomes 'a%').
    AutoQuoteWhereRows(rows, {"INTEGER", "VARCHAR", "TIMESTAMP", "DATE", "CHAR"});
    EXPECT_EQ(rows[0].Equal, "5");
    EXPECT_EQ(rows[1].Equal, "'O''Neil'");
    EXPECT_EQ(rows[1].NotEqual, "'x'");
    EXPECT_EQ(rows[1].Like, "'%ab%'");
    EXPECT_EQ(rows[2].Lower, "'2024-01-01 00:00:00'");
    EXPECT_EQ(rows[2].Upper, "TO_TIMESTAMP('2024')");
    EXPECT_EQ(rows[2].Like, "2024%"); // LIKE on a time column is left as typed
    EXPECT_EQ(rows[3].Equal, "'2024-02-29'");
    EXPECT_EQ(rows[4].Like, "'a%'");
}

} // namespace
