/*
 * Checks how ScriptOutput turns a ScriptOutputPlan into file paths for object, grant and data
 * scripts, and how it writes the lines queued for them. Each fixture test builds a plan rooted in
 * a fresh temporary directory and queues lines with AddObject, AddGrants or AddData. It then calls
 * Flush, which is expected to return the files written and to either add to or replace files
 * already on disk. NoteWritten and Holds let a file written outside the queue be added to later.
 * The last test covers the free helpers for script base names, name-table queries and the list of
 * name-table entries.
 */
#include "base/luerror.h"
#include "editors/scriptoutput.h"
#include "platform/textfile.h"

#include "qtprint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns a marker text for an unreadable file, so a file that was never written fails the
// comparison with a visible value instead of matching an expected empty text.
QString read(const QString &path)
{
    QString text;
    return platform::readTextFile(path, text) ? text : QStringLiteral("<missing>");
}

class ScriptOutputFiles : public ::testing::Test
{
protected:
    // Only Path, SubDir and KindFirst are set, and every other field keeps the plan's default, so
    // each test changes just the settings it checks.
    ScriptOutputPlan plan(bool subDir, bool kindFirst) const
    {
        ScriptOutputPlan p;
        p.Path = root;
        p.SubDir = subDir;
        p.KindFirst = kindFirst;
        return p;
    }
    QTemporaryDir tmp;
    // The trailing slash lets expectations be written as root plus a relative path. tmp is
    // declared first so it exists before this initialiser reads its path.
    QString root = QDir(tmp.path()).absolutePath() + '/';
};

TEST_F(ScriptOutputFiles, objectAndGrantFilesByMode)
{
    // subDir adds owner and kind folders, and kindFirst swaps their order. Grant mode 0 keeps
    // grants in the object file, and mode 1 gives them an owner/GRANT folder even without subDir.
    // Mode 2 gathers them in one _GRANT.SQL at the level of the first folder. For example, subDir
    // with kindFirst in mode 2 gives TABLE/SCOTT/EMP.SQL and TABLE/_GRANT.SQL.
    struct Case
    {
        bool subDir, kindFirst;
        int grantMode;
        const char *object, *grant;
    } cases[] = {
        {false, false, 0, "EMP.SQL", "EMP.SQL"},
        {true, false, 0, "SCOTT/TABLE/EMP.SQL", "SCOTT/TABLE/EMP.SQL"},
        {true, false, 1, "SCOTT/TABLE/EMP.SQL", "SCOTT/GRANT/EMP.SQL"},
        {true, true, 1, "TABLE/SCOTT/EMP.SQL", "GRANT/SCOTT/EMP.SQL"},
        {false, false, 1, "EMP.SQL", "SCOTT/GRANT/EMP.SQL"},
        {false, false, 2, "EMP.SQL", "_GRANT.SQL"},
        {true, false, 2, "SCOTT/TABLE/EMP.SQL", "SCOTT/_GRANT.SQL"},
        {true, true, 2, "TABLE/SCOTT/EMP.SQL", "TABLE/_GRANT.SQL"},
    };
    for (const Case &c : cases) {
        ScriptOutputPlan p = plan(c.subDir, c.kindFirst);
        p.Grant = true;
        p.GrantMode = c.grantMode;
        // File names come from the plan alone, so a const output with nothing queued can answer
        // them.
        const ScriptOutput out(p);
        EXPECT_EQ(out.ObjectFile("SCOTT", "TABLE", "EMP"), root + c.object) << c.object;
        EXPECT_EQ(out.GrantFile("SCOTT", "TABLE", "EMP"), root + c.grant) << c.grant;
    }
    // One script: everything goes into the one file, whatever the other settings say.
    ScriptOutputPlan one = plan(true, false);
    // With OneScript, Path names the file itself rather than a folder.
    one.OneScript = true;
    one.Path = root + "ALL.sql";
    one.GrantMode = 2;
    const ScriptOutput out(one);
    EXPECT_EQ(out.ObjectFile("SCOTT", "TABLE", "EMP"), root + "ALL.sql");
    EXPECT_EQ(out.GrantFile("SCOTT", "TABLE", "EMP"), root + "ALL.sql");
}

TEST_F(ScriptOutputFiles, tableRowsGoWhereTheInsertModeSays)
{
    // Insert mode 0 puts rows in the object file, and mode 1 puts them in a DATA folder that takes
    // the kind's place. Mode 2 uses a sibling file with a _DATA suffix beside the object file.
    struct Case
    {
        bool subDir, kindFirst;
        int insertMode;
        const char *data;
    } cases[] = {
        {false, false, 0, "EMP.SQL"},
        {true, false, 1, "SCOTT/DATA/EMP.SQL"},
        {true, true, 1, "DATA/SCOTT/EMP.SQL"},
        {false, false, 2, "EMP_DATA.SQL"},
        {true, false, 2, "SCOTT/TABLE/EMP_DATA.SQL"},
    };
    for (const Case &c : cases) {
        ScriptOutputPlan p = plan(c.subDir, c.kindFirst);
        p.InsertMode = c.insertMode;
        EXPECT_EQ(ScriptOutput(p).DataFile("SCOTT", "TABLE", "EMP"), root + c.data) << c.data;
    }
    // Columns and values are joined with ", " exactly as given. Identifiers and literals come back
    // unchanged, so quoting and escaping stay with the caller.
    EXPECT_EQ(TableInsertStatement("SCOTT.EMP", {"ID", "\"Name\""}, {"1", "'a''b'"}),
              "INSERT INTO SCOTT.EMP (ID, \"Name\") VALUES (1, 'a''b')");
}

TEST_F(ScriptOutputFiles, replaceOrAppendAndTheCommonGrantFileStartsAnew)
{
    // Two files already on disk show which outputs are added to and which are replaced.
    ASSERT_TRUE(platform::writeTextFile(root + "EMP.SQL", "-- kept\n"));
    ASSERT_TRUE(platform::writeTextFile(root + "_GRANT.SQL", "-- old grants\n"));

    ScriptOutputPlan append = plan(false, false);
    // With SameName off, the existing object file keeps its old line, while the common grant file
    // is still written from scratch.
    append.SameName = false;
    append.Grant = true;
    append.GrantMode = 2;
    ScriptOutput out(append);
    out.AddObject("SCOTT", "TABLE", "EMP", {"CREATE TABLE EMP (A INT)", ";"});
    out.AddGrants("SCOTT", "TABLE", "EMP", {"GRANT SELECT ON EMP TO HANAKO", ";"});
    out.AddObject("SCOTT", "TABLE", "DEPT", {"CREATE TABLE DEPT (B INT)", ";"});
    out.AddGrants("SCOTT", "TABLE", "DEPT", {"GRANT SELECT ON DEPT TO TARO", ";"});
    // Three files are expected: EMP.SQL, DEPT.SQL and the shared _GRANT.SQL. Grants for both
    // tables go into the shared file in the order they were queued, and each line is followed by a
    // newline.
    const QStringList written = out.Flush();
    EXPECT_EQ(written.size(), 3);
    EXPECT_EQ(read(root + "EMP.SQL"), "-- kept\nCREATE TABLE EMP (A INT)\n;\n");
    EXPECT_EQ(read(root + "DEPT.SQL"), "CREATE TABLE DEPT (B INT)\n;\n");
    EXPECT_EQ(read(root + "_GRANT.SQL"),
              "GRANT SELECT ON EMP TO HANAKO\n;\nGRANT SELECT ON DEPT TO TARO\n;\n");

    ScriptOutputPlan replace = plan(false, false);
    // NullLine drops the empty and whitespace-only lines but keeps the indent of "  (A INT)".
    // Under the default plan, the file's earlier content is replaced.
    replace.NullLine = true;
    ScriptOutput again(replace);
    again.AddObject("SCOTT", "TABLE", "EMP", {"CREATE TABLE EMP", "", "  (A INT)", "   ", ";"});
    again.Flush();
    EXPECT_EQ(read(root + "EMP.SQL"), "CREATE TABLE EMP\n  (A INT)\n;\n");
}

TEST_F(ScriptOutputFiles, aFileWrittenDirectlyIsAddedToNotReplaced)
{
    ScriptOutputPlan p = plan(false, false);
    p.InsertMode = 2;
    ScriptOutput out(p);
    // In insert mode 2 this is EMP_DATA.SQL beside the object file.
    const QString data = out.DataFile("SCOTT", "TABLE", "EMP");
    EXPECT_FALSE(out.Holds(data));
    ASSERT_TRUE(platform::writeTextFile(data, "INSERT 1\n"));
    // Once the file is noted as written, Flush is expected to add to it rather than replace the
    // text written directly.
    out.NoteWritten(data);
    EXPECT_TRUE(out.Holds(data));
    out.AddData("SCOTT", "TABLE", "EMP", {"INSERT 2"});
    out.Flush();
    EXPECT_EQ(read(data), "INSERT 1\nINSERT 2\n");
}

TEST_F(ScriptOutputFiles, aFileThatCannotBeWrittenIsNamed)
{
    // A plain file where the folder should be.
    ASSERT_TRUE(platform::writeTextFile(root + "SCOTT", "x"));
    // A plain file named after the owner blocks the creation of the owner's folder. A second
    // owner's object is also queued, so the failure comes while other work is pending.
    ScriptOutput out(plan(true, false));
    out.AddObject("SCOTT", "TABLE", "EMP", {"CREATE TABLE EMP (A INT)"});
    out.AddObject("HANAKO", "TABLE", "DEPT", {"CREATE TABLE DEPT (A INT)"});
    // Flush is expected to throw ELuError whose message names the blocking path, and ADD_FAILURE
    // fires only when nothing is thrown.
    try {
        out.Flush();
        ADD_FAILURE() << "a file under a plain file was written";
    } catch (const ELuError &e) {
        EXPECT_TRUE(e.message().contains(root + "SCOTT")) << e.message().toStdString();
    }
}

TEST(ScriptNames, nameTableEntriesAndQueries)
{
    // An extension is stripped, a blank name falls back to the object name, and a name without an
    // extension is kept as it is.
    EXPECT_EQ(ScriptBaseName("emp_table.sql", "EMP"), "emp_table");
    EXPECT_EQ(ScriptBaseName("EMP.SQL", "EMP"), "EMP");
    EXPECT_EQ(ScriptBaseName("  ", "EMP"), "EMP");
    EXPECT_EQ(ScriptBaseName("create_emp", "EMP"), "create_emp");

    // Only the table part is quoted, the owner stays as written, and the three key columns are
    // bound as parameters.
    EXPECT_EQ(ScriptNameQuery("SCOTT.NAMES"),
              "SELECT SCRIPT_NAME FROM SCOTT.\"NAMES\" WHERE OBJECT_SCHEMA = :OWNER AND OBJECT_NAME "
              "= :OBJECT_NAME AND OBJECT_TYPE = :OBJECT_TYPE");
    // The whole argument is quoted as one identifier, so the semicolon stays inside the quotes
    // instead of ending the statement.
    EXPECT_EQ(NameTableCheckQuery("NAMES;DROP TABLE X"),
              "SELECT OBJECT_SCHEMA, OBJECT_NAME, OBJECT_TYPE, SCRIPT_NAME FROM \"NAMES;DROP "
              "TABLE X\"");

    const QStringList entries{"DB1=SCOTT.NAMES", "LUMARA_DEMO=T1"};
    // Entries are KEY=TABLE. The key is matched without regard to case, and an unknown key gives
    // an empty string.
    EXPECT_EQ(NameTableFor(entries, "lumara_demo"), "T1");
    EXPECT_EQ(NameTableFor(entries, "OTHER"), "");
    // A known key has its value replaced in place, keeping the list order, and an empty value
    // removes the entry.
    EXPECT_EQ(WithNameTable(entries, "LUMARA_DEMO", "T2"),
              (QStringList{"DB1=SCOTT.NAMES", "LUMARA_DEMO=T2"}));
    EXPECT_EQ(WithNameTable(entries, "DB1", ""), QStringList{"LUMARA_DEMO=T1"});
}

} // namespace
