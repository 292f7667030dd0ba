/*
 * Runs CompileTable against a live session to check how an edited table definition is turned into
 * statements and run. Small edits stay in place. Otherwise the table is dropped and created again,
 * rows are copied back from a backup table named after the table plus a fixed time, and comments,
 * indexes and grants are restored. TableCompileDb sets options, builds LU_TDDL_ tables and removes
 * them in dropAll. HeadlessHost stands in for the dialog, recording questions and the previewed
 * script and optionally editing it before it runs. Each test loads a definition, edits a copy in a
 * TableCompileRequest, compiles, then checks the outcome, the script and the data left behind.
 */
#include "editors/tablecompile.h"

#include "base/globals.h"
#include "session/dhirdb.h"
#include "sqltext/sqlsplitter.h"

#include "../session/sessionfixture.h"
#include "qtprint.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every table here starts with LU_TDDL_, so dropAll's LIKE query also finds the backup tables a
// compile leaves behind.
const QString kSchema = QStringLiteral("SCOTT");
const QString kParent = QStringLiteral("LU_TDDL_PARENT");
const QString kTable = QStringLiteral("LU_TDDL_ROWS");
const QString kReference = QStringLiteral("LU_TDDL_REF");
const QString kNew = QStringLiteral("LU_TDDL_NEW");

// Answers the compile's questions directly; the run stops at the first error, as the
// dialog does with its stop box checked.
class HeadlessHost : public TableCompileHost
{
public:
    // Always agrees, recording the text so tests can check which confirmation was asked.
    bool Confirm(const QString &text) override
    {
        questions.append(text);
        return true;
    }
    // The optional edit hook changes the script before it runs, and the final lines are recorded.
    // Returning true lets the compile go on.
    bool Preview(QStringList &lines, const QString &, const QString &) override
    {
        if (edit)
            edit(lines);
        previewed = lines;
        return true;
    }
    void Run(DdlScriptRun &run) override { run.Run(true); }

    QStringList questions;
    QStringList previewed;
    // Empty by default, so Preview passes the script through unchanged.
    std::function<void(QStringList &)> edit;
};

class TableCompileDb : public SessionFixture
{
protected:
    void SetUp() override
    {
        // With ShowStorageSource off, request copies StorageClauses as false, so expected
        // statements carry no storage clauses unless a test turns them on.
        Option.ShowStorageSource = false;
        Option.AutoCommit = true;
        SessionFixture::SetUp();
    }

    void dropQuietly(const QString &table)
    {
        // The table may not exist, so the failure is ignored. COMMIT runs either way, so the next
        // drop starts in a new transaction.
        try {
            session.ExecSQL(QStringLiteral("DROP TABLE SCOTT.") + table +
                            QStringLiteral(" CASCADE"));
        } catch (const std::exception &) {
        }
        session.ExecSQL(QStringLiteral("COMMIT"));
    }
    void dropAll() override
    {
        QStringList names;
        // The fixed names come first in dependency order, with the parent last because the rows
        // table references it.
        names << kNew << kTable << kReference << kParent;
        TluSQLQuery &q = session.OpenSQL(QStringLiteral(
            "SELECT TABLE_NAME FROM MASTER.SQL_TABLES WHERE TABLE_SCHEMA = 'SCOTT' AND "
            "TABLE_NAME LIKE 'LU_TDDL_%'"));
        // Names found in the dictionary, such as backups, are put in front and dropped first. A
        // name already in the list is dropped twice, and the second failure is ignored.
        for (; !q.Eof(); q.Next())
            names.prepend(q.AsString(0).trimmed());
        q.Close();
        for (const QString &n : names)
            dropQuietly(n);
    }
    // Reads the first column of the first row as an integer, so it suits COUNT(*) queries.
    qint64 count(const QString &sql)
    {
        TluSQLQuery &q = session.OpenSQL(sql);
        const qint64 n = q.AsString(0).toLongLong();
        q.Close();
        return n;
    }
    // A table of 10,000 rows of DECIMAL and TIMESTAMP values with a two-column foreign
    // key, a check, an index and a grant; and a copy of its rows to compare with.
    void makeRowsTable()
    {
        // The two-column primary key gives the foreign key something to reference.
        exec(QStringLiteral("CREATE TABLE SCOTT.LU_TDDL_PARENT (P1 INTEGER NOT NULL, P2 CHAR(2) "
                            "NOT NULL, PRIMARY KEY (P1, P2))"));
        exec(QStringLiteral("INSERT INTO SCOTT.LU_TDDL_PARENT VALUES (1, 'AA'), (2, 'BB')"));
        exec(QStringLiteral(
            "CREATE TABLE SCOTT.LU_TDDL_ROWS (ID INTEGER NOT NULL PRIMARY KEY, AMOUNT "
            "DECIMAL(15,3), AT TIMESTAMP(6), NOTE VARCHAR(20) DEFAULT 'n', P1 INTEGER, P2 "
            "CHAR(2), CONSTRAINT LU_TDDL_CK CHECK (AMOUNT > -1000000), CONSTRAINT LU_TDDL_FK "
            "FOREIGN KEY (P1, P2) REFERENCES SCOTT.LU_TDDL_PARENT)"));
        // P1 and P2 always match a parent row: g=2 gives 1 + 0 = 1 with 'AA', and g=1 gives 2 with
        // 'BB'. AMOUNT has three decimals, so g=1 gives -4998.764, well above the check's bound.
        // Each row adds a minute and a microsecond, so the six fractional digits differ and any
        // rounding in a re-creation shows.
        exec(QStringLiteral(
            "INSERT INTO SCOTT.LU_TDDL_ROWS SELECT g, g * 1.237 - 5000.001, TIMESTAMP "
            "'2020-02-29 23:59:59.123456' + g * INTERVAL '1 minute 0.000001 second', 'r' || g, "
            "1 + g % 2, CASE WHEN g % 2 = 0 THEN 'AA' ELSE 'BB' END FROM generate_series(1, "
            "10000) g"));
        exec(QStringLiteral("CREATE INDEX LU_TDDL_IX ON SCOTT.LU_TDDL_ROWS (AMOUNT DESC, AT)"));
        exec(QStringLiteral("GRANT SELECT, UPDATE ON SCOTT.LU_TDDL_ROWS TO \"HANAKO\""));
        exec(QStringLiteral("COMMENT ON TABLE SCOTT.LU_TDDL_ROWS IS '行テーブル'"));
        // The copy is made after all inserts, so it holds the exact values to compare against.
        exec(QStringLiteral("CREATE TABLE SCOTT.LU_TDDL_REF AS SELECT * FROM SCOTT.LU_TDDL_ROWS"));
        exec(QStringLiteral("COMMIT"));
    }
    // Rows that differ between the table and the reference copy, both ways.
    qint64 differingRows()
    {
        // EXCEPT is run in both directions over these four columns, so the sum is 0 only when both
        // tables hold the same rows. ID is the key, so the set semantics lose no duplicates.
        const QString cols = QStringLiteral("ID, AMOUNT, AT, NOTE");
        return count(QStringLiteral("SELECT COUNT(*) FROM (SELECT ") + cols +
                     QStringLiteral(" FROM SCOTT.LU_TDDL_ROWS EXCEPT SELECT ") + cols +
                     QStringLiteral(" FROM SCOTT.LU_TDDL_REF) A")) +
               count(QStringLiteral("SELECT COUNT(*) FROM (SELECT ") + cols +
                     QStringLiteral(" FROM SCOTT.LU_TDDL_REF EXCEPT SELECT ") + cols +
                     QStringLiteral(" FROM SCOTT.LU_TDDL_ROWS) A"));
    }
    // Loaded and Current start equal, so the compile finds no change until a test edits Current.
    TableCompileRequest request(const TableDefinition &loaded)
    {
        TableCompileRequest r;
        r.Loaded = loaded;
        r.Current = loaded;
        r.Options.SchemaPrefix = QStringLiteral("SCOTT.");
        r.Options.StorageClauses = Option.ShowStorageSource;
        // The fixed time makes the backup suffix predictable: the tests expect _0102030405, one
        // pair of digits for each field after the year.
        r.Now = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
        return r;
    }
    TableDefinition load(const QString &name)
    {
        // EXPECT rather than ASSERT because this returns a value. A failed load yields an empty
        // definition, so the caller's own checks fail next.
        std::optional<TableDefinition> d = LoadTableDefinition(session, kSchema, name);
        EXPECT_TRUE(d.has_value()) << name.toStdString();
        return d.value_or(TableDefinition());
    }
    static TableColumnRow column(const char *name, const char *type, const char *length,
                                 const char *def = "")
    {
        TableColumnRow c;
        c.Name = QString::fromLatin1(name);
        c.DataType = QString::fromLatin1(type);
        c.Length = QString::fromLatin1(length);
        c.Default = QString::fromLatin1(def);
        return c;
    }
};

// Creates a new table, then adds a column, renames a column and changes a default in place, then
// clears the default.
TEST_F(TableCompileDb, createsAddsColumnAndChangesDefaultInPlace)
{
    // An empty Loaded with IsNew makes the compile create the table.
    TableCompileRequest r = request(TableDefinition());
    r.IsNew = true;
    r.Current.Schema = kSchema;
    r.Current.Name = kNew;
    r.Current.Comment = QStringLiteral("新しい表");
    TableColumnRow id = column("ID", "INTEGER", "");
    id.PrimaryKey = true;
    id.NotNull = true;
    TableColumnRow name = column("NAME", "VARCHAR", "20", "'x'");
    name.Comment = QStringLiteral("名前");
    r.Current.Columns = {id, name};
    HeadlessHost host;
    TableCompileResult result = CompileTable(session, r, host);
    ASSERT_EQ(result.outcome, TableCompileResult::Done) << result.Message.toStdString();
    // Creating a new table asks for no confirmation.
    EXPECT_TRUE(host.questions.isEmpty());

    TableDefinition loaded = load(kNew);
    ASSERT_EQ(loaded.Columns.size(), 2);
    EXPECT_EQ(loaded.Comment, QStringLiteral("新しい表"));
    EXPECT_TRUE(loaded.Columns[0].PrimaryKey);
    EXPECT_EQ(loaded.Columns[1].Length, QStringLiteral("20"));
    EXPECT_EQ(loaded.Columns[1].Comment, QStringLiteral("名前"));
    // Only ID is given, so NAME takes its default 'x', which must survive the rename below.
    exec(QStringLiteral("INSERT INTO SCOTT.LU_TDDL_NEW (ID) VALUES (1)"));
    exec(QStringLiteral("COMMIT"));

    // Add a column, rename one and change its default: all in place, no DROP.
    r = request(loaded);
    // A default change only affects later inserts, so the existing row keeps 'x' under its new
    // name. The added column fills that row with its default 1.5.
    r.Current.Columns[1].Name = QStringLiteral("FULL_NAME");
    r.Current.Columns[1].Default = QStringLiteral("'y'");
    r.Current.Columns.append(column("AMOUNT", "DECIMAL", "9,2", "1.5"));
    HeadlessHost host2;
    result = CompileTable(session, r, host2);
    ASSERT_EQ(result.outcome, TableCompileResult::Done) << result.Message.toStdString();
    EXPECT_FALSE(host2.previewed.join(u'\n').contains(QLatin1StringView("DROP")))
        << host2.previewed.join(u'\n').toStdString();

    loaded = load(kNew);
    ASSERT_EQ(loaded.Columns.size(), 3);
    EXPECT_EQ(loaded.Columns[1].Name, QStringLiteral("FULL_NAME"));
    EXPECT_EQ(loaded.Columns[1].Default, QStringLiteral("'y'"));
    EXPECT_EQ(loaded.Columns[2].Length, QStringLiteral("9,2"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCOTT.LU_TDDL_NEW WHERE ID = 1 AND "
                                   "FULL_NAME = 'x' AND AMOUNT = 1.5")),
              1);

    // Clearing the default drops it.
    r = request(loaded);
    r.Current.Columns[1].Default.clear();
    HeadlessHost host3;
    result = CompileTable(session, r, host3);
    ASSERT_EQ(result.outcome, TableCompileResult::Done) << result.Message.toStdString();
    EXPECT_EQ(load(kNew).Columns[1].Default, QString());
}

TEST_F(TableCompileDb, recreationKeepsEveryValueAndRebuildsWhatHungOnTheTable)
{
    makeRowsTable();
    const TableDefinition loaded = load(kTable);
    ASSERT_EQ(loaded.Constraints.size(), 2);
    TableCompileRequest r = request(loaded);
    // Column 1 is AMOUNT and column 3 is NOTE.
    r.Current.Columns[1].Length = QStringLiteral("17,3"); // a type change forces re-creation
    r.Current.Columns[3].Name = QStringLiteral("REMARK"); // a renamed column keeps its values
    HeadlessHost host;
    const TableCompileResult result = CompileTable(session, r, host);
    ASSERT_EQ(result.outcome, TableCompileResult::Done) << result.Message.toStdString();
    // After a successful re-creation no backup is reported, and the check at the end expects it to
    // be gone.
    EXPECT_TRUE(result.BackupTable.isEmpty());

    // DROP, CREATE, comments, row copy, index, grant: in that order.
    const QStringList statements = SplitSqlStatements(host.previewed, QStringLiteral(";"), SeparatorRule::Exact);
    ASSERT_GE(statements.size(), 6) << host.previewed.join(u'\n').toStdString();
    EXPECT_EQ(statements[0], QStringLiteral("DROP TABLE SCOTT.LU_TDDL_ROWS"));
    EXPECT_TRUE(statements[1].startsWith(QLatin1StringView("CREATE TABLE SCOTT.LU_TDDL_ROWS")));
    EXPECT_TRUE(statements[1].contains(QLatin1StringView(
        "CONSTRAINT LU_TDDL_FK FOREIGN KEY (P1, P2) REFERENCES SCOTT.LU_TDDL_PARENT")))
        << statements[1].toStdString();
    EXPECT_EQ(statements[2], QStringLiteral("COMMENT ON TABLE SCOTT.LU_TDDL_ROWS IS '行テーブル'"));
    // The copy maps the renamed REMARK from NOTE and reads from the backup. AMOUNT and AT come out
    // quoted in the generated text.
    EXPECT_EQ(statements[3], QStringLiteral("INSERT INTO SCOTT.LU_TDDL_ROWS\n"
                                            "  (ID, \"AMOUNT\", \"AT\", REMARK, P1, P2)\n"
                                            "  SELECT ID, \"AMOUNT\", \"AT\", NOTE, P1, P2 FROM "
                                            "SCOTT.LU_TDDL_ROWS_0102030405"));
    // The index comes back in its RD area, the database's default one here.
    EXPECT_EQ(statements[4], QStringLiteral("CREATE INDEX SCOTT.LU_TDDL_IX ON SCOTT.LU_TDDL_ROWS "
                                            "(\"AMOUNT\" DESC, \"AT\" ASC) IN RDUSER01"));
    EXPECT_EQ(statements[5], QStringLiteral("GRANT SELECT,UPDATE ON SCOTT.LU_TDDL_ROWS TO HANAKO"));

    // The reference copy is renamed to match, so the same column list works for both tables.
    exec(QStringLiteral("ALTER TABLE SCOTT.LU_TDDL_REF RENAME COLUMN NOTE TO REMARK"));
    exec(QStringLiteral("COMMIT"));
    const QString cols = QStringLiteral("ID, AMOUNT, AT, REMARK, P1, P2");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCOTT.LU_TDDL_ROWS")), 10000);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM (SELECT ") + cols +
                    QStringLiteral(" FROM SCOTT.LU_TDDL_ROWS EXCEPT SELECT ") + cols +
                    QStringLiteral(" FROM SCOTT.LU_TDDL_REF) A")),
              0);
    // -1 means the table does not exist, so the backup was dropped after the copy succeeded.
    EXPECT_EQ(TableRowCount(session, kSchema, QStringLiteral("LU_TDDL_ROWS_0102030405")), -1);

    const TableDefinition after = load(kTable);
    EXPECT_EQ(after.Columns[1].Length, QStringLiteral("17,3"));
    EXPECT_EQ(after.Constraints, loaded.Constraints);
    ASSERT_EQ(after.Indexes.size(), 1);
    // Parameters lists the index columns without their ordering keywords.
    EXPECT_EQ(after.Indexes[0].Parameters, QStringLiteral("AMOUNT, AT"));
    // The grant is expected back with both privileges for the same grantee.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MASTER.SQL_TABLE_PRIVILEGES WHERE "
                                   "TABLE_SCHEMA = 'SCOTT' AND TABLE_NAME = 'LU_TDDL_ROWS' AND "
                                   "GRANTEE = 'HANAKO' AND SELECT_PRIVILEGE = 'Y' AND "
                                   "UPDATE_PRIVILEGE = 'Y'")),
              1);
}

TEST_F(TableCompileDb, aBackupKeptInTheSameSecondIsLeftAloneAndTheNextSecondNamesTheNew)
{
    makeRowsTable();
    // A table already holds the backup name for this second, so the compile has to use the next
    // second, _0102030406, and leave this table and its row as they are.
    exec(QStringLiteral("CREATE TABLE SCOTT.LU_TDDL_ROWS_0102030405 (KEPT INTEGER)"));
    exec(QStringLiteral("INSERT INTO SCOTT.LU_TDDL_ROWS_0102030405 VALUES (7)"));
    exec(QStringLiteral("COMMIT"));
    TableCompileRequest r = request(load(kTable));
    r.Current.Columns[1].Length = QStringLiteral("17,3"); // forces the re-creation
    HeadlessHost host;
    const TableCompileResult result = CompileTable(session, r, host);
    ASSERT_EQ(result.outcome, TableCompileResult::Done) << result.Message.toStdString();
    EXPECT_TRUE(host.previewed.join(u'\n').contains(
        QLatin1StringView("FROM SCOTT.LU_TDDL_ROWS_0102030406")))
        << host.previewed.join(u'\n').toStdString();
    EXPECT_EQ(differingRows(), 0);
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM SCOTT.LU_TDDL_ROWS_0102030405 WHERE KEPT = 7")),
        1);
    // The backup made under the next second is also removed after success.
    EXPECT_EQ(TableRowCount(session, kSchema, QStringLiteral("LU_TDDL_ROWS_0102030406")), -1);
}

TEST_F(TableCompileDb, typesTheServerSpellsOtherwiseSurviveARecreation)
{
    // The dictionary gives these as SMALLFLT and BINARY, which the server cannot run as
    // written; the statements keep that text and are mapped on the way to the server.
    exec(QStringLiteral("CREATE TABLE SCOTT.LU_TDDL_ROWS (ID INTEGER NOT NULL PRIMARY KEY, "
                        "R REAL, B BYTEA)"));
    exec(QStringLiteral("INSERT INTO SCOTT.LU_TDDL_ROWS VALUES (1, 1.5, '\\x00ff10'), "
                        "(2, NULL, NULL)"));
    exec(QStringLiteral("COMMIT"));
    const TableDefinition loaded = load(kTable);
    ASSERT_EQ(loaded.Columns.size(), 3);
    EXPECT_EQ(loaded.Columns[1].DataType, QStringLiteral("SMALLFLT"));
    EXPECT_EQ(loaded.Columns[2].DataType, QStringLiteral("BINARY"));
    TableCompileRequest r = request(loaded);
    // Setting ConstraintsChanged forces a re-creation without changing any column, so the column
    // check at the end can expect an exact match.
    r.ConstraintsChanged = true; // forces the re-creation
    HeadlessHost host;
    const TableCompileResult result = CompileTable(session, r, host);
    ASSERT_EQ(result.outcome, TableCompileResult::Done) << result.Message.toStdString();
    EXPECT_TRUE(host.previewed.join(u'\n').contains(QLatin1StringView("SMALLFLT")));
    // A non-null row and an all-null row show that values and NULLs both survive the copy.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCOTT.LU_TDDL_ROWS WHERE ID = 1 AND "
                                   "R = 1.5 AND B = '\\x00ff10'::bytea")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCOTT.LU_TDDL_ROWS WHERE ID = 2 AND "
                                   "R IS NULL AND B IS NULL")),
              1);
    const TableDefinition after = load(kTable);
    EXPECT_EQ(after.Columns, loaded.Columns);
}

TEST_F(TableCompileDb, storageClausesAreKeptInTheTextAndLeftOutForTheCompatibilityServer)
{
    exec(QStringLiteral("CREATE TABLE SCOTT.LU_TDDL_ROWS (ID INTEGER NOT NULL PRIMARY KEY, "
                        "NOTE VARCHAR(10))"));
    exec(QStringLiteral("INSERT INTO SCOTT.LU_TDDL_ROWS VALUES (1, 'a')"));
    exec(QStringLiteral("COMMIT"));
    TableCompileRequest r = request(load(kTable));
    // The storage clauses are expected in the previewed text as a line starting " IN ". The
    // statements still succeed, and the row is copied back.
    r.Options.StorageClauses = true;
    r.ConstraintsChanged = true; // forces the re-creation
    HeadlessHost host;
    const TableCompileResult result = CompileTable(session, r, host);
    ASSERT_EQ(result.outcome, TableCompileResult::Done) << result.Message.toStdString();
    const QString text = host.previewed.join(u'\n');
    EXPECT_TRUE(text.contains(QLatin1StringView("\n IN "))) << text.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCOTT.LU_TDDL_ROWS WHERE NOTE = 'a'")), 1);
}

TEST_F(TableCompileDb, sourcePageRecreatesEmptyAndKeepsTheBackup)
{
    makeRowsTable();
    TableCompileRequest r = request(load(kTable));
    // On the Source page, SourceLines takes the place of the generated CREATE, with ";" on its own
    // line as the terminator.
    r.Page = TablePage::Source;
    r.SourceLines = QStringList{"CREATE TABLE SCOTT.LU_TDDL_ROWS (ID INTEGER NOT NULL, AMOUNT "
                                "DECIMAL(15,3), AT TIMESTAMP(6), NOTE VARCHAR(40))",
                                ";"};
    HeadlessHost host;
    const TableCompileResult result = CompileTable(session, r, host);
    ASSERT_EQ(result.outcome, TableCompileResult::Done) << result.Message.toStdString();
    // Exactly one confirmation is asked, the one for re-creating from source text.
    EXPECT_EQ(host.questions, QStringList{kRecreateFromSourceText});
    const QString backup = QStringLiteral("LU_TDDL_ROWS_0102030405");
    EXPECT_EQ(result.BackupTable, backup);
    EXPECT_TRUE(result.Message.contains(QStringLiteral("SCOTT.") + backup));
    // The new table starts empty, and the rows stay in the backup, which the message names with
    // its schema.
    EXPECT_EQ(TableRowCount(session, kSchema, kTable), 0);
    EXPECT_EQ(TableRowCount(session, kSchema, backup), 10000);
    const TableDefinition after = load(kTable);
    EXPECT_EQ(after.Columns.size(), 4);
    // The index still comes back even though the typed statement did not declare it.
    EXPECT_EQ(after.Indexes.size(), 1); // rebuilt after the typed statement
}

TEST_F(TableCompileDb, recreationWithoutBackupAsksFirstAndNoLeavesTheTable)
{
    makeRowsTable();
    TableCompileRequest r = request(load(kTable));
    r.BackupData = false;
    // Swapping AMOUNT and AT changes the column order, which forces a re-creation.
    r.Current.Columns.swapItemsAt(1, 2);
    // Declines every question, to show that saying no stops the compile before anything runs.
    struct NoHost : HeadlessHost
    {
        bool Confirm(const QString &text) override
        {
            questions.append(text);
            return false;
        }
    } host;
    const TableCompileResult result = CompileTable(session, r, host);
    EXPECT_EQ(result.outcome, TableCompileResult::Cancelled);
    EXPECT_EQ(host.questions, QStringList{kRecreateWithoutBackupText});
    EXPECT_TRUE(host.previewed.isEmpty());
    EXPECT_EQ(TableRowCount(session, kSchema, kTable), 10000);
    // The underscore in the LIKE pattern is a wildcard, but it still needs one character after
    // LU_TDDL_ROWS, so only backup names are counted, and none may exist.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MASTER.SQL_TABLES WHERE TABLE_SCHEMA = "
                                   "'SCOTT' AND TABLE_NAME LIKE 'LU_TDDL_ROWS_%'")),
              0);
}

TEST_F(TableCompileDb, unchangedDefinitionReportsNoChange)
{
    makeRowsTable();
    HeadlessHost host;
    // An unedited definition compiles to nothing: the outcome is NoChange and the host previews no
    // script.
    const TableCompileResult result = CompileTable(session, request(load(kTable)), host);
    EXPECT_EQ(result.outcome, TableCompileResult::NoChange);
    EXPECT_EQ(result.Message, kNoChangeText);
    EXPECT_TRUE(host.previewed.isEmpty());
}

struct FailureCase
{
    const char *name;
    const char *after; // the failing statement goes after the statement starting so
    int column;        // the column whose length changes, forcing the re-creation
    // The new length for that column.
    const char *length;
};

class TableCompileFailure : public TableCompileDb, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(TableCompileFailure, dataIntactBackupKeptAndMessageSaysWhatHappened)
{
    makeRowsTable();
    const TableDefinition loaded = load(kTable);
    TableCompileRequest r = request(loaded);
    r.Current.Columns[GetParam().column].Length = QString::fromLatin1(GetParam().length);
    HeadlessHost host;
    const QString failing = QStringLiteral("INSERT INTO SCOTT.LU_TDDL_MISSING VALUES (1)");
    // Finds the first line starting with the case's head, moves to that statement's ";" terminator
    // line, and inserts an insert into a missing table right after it. If no line starts with
    // head, the test fails.
    host.edit = [&](QStringList &lines) {
        const QString head = QString::fromLatin1(GetParam().after);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (!lines[i].startsWith(head))
                continue;
            while (lines[i] != QLatin1StringView(";"))
                ++i;
            lines.insert(i + 1, failing);
            lines.insert(i + 2, QStringLiteral(";"));
            return;
        }
        ADD_FAILURE() << "no statement starting " << head.toStdString();
    };
    const TableCompileResult result = CompileTable(session, r, host);
    // One error stops the run. The message names the failing statement and the backup, which is
    // kept.
    EXPECT_EQ(result.outcome, TableCompileResult::Failed);
    const QString backup = QStringLiteral("LU_TDDL_ROWS_0102030405");
    EXPECT_EQ(result.BackupTable, backup);
    EXPECT_TRUE(result.Message.contains(failing)) << result.Message.toStdString();
    EXPECT_TRUE(result.Message.contains(QStringLiteral("SCOTT.") + backup))
        << result.Message.toStdString();
    EXPECT_EQ(result.Errors, 1);

    // Whichever step failed, the table ends up with all rows equal to the reference copy, and the
    // backup still holds them too.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCOTT.LU_TDDL_ROWS")), 10000);
    EXPECT_EQ(differingRows(), 0);
    EXPECT_EQ(TableRowCount(session, kSchema, backup), 10000);
}

// afterDrop and afterCreate shrink AT's timestamp precision to 2, so only a restore in the old
// shape keeps differingRows at 0. afterRowCopy widens NOTE to 30, so the failure comes after the
// rows were copied.
INSTANTIATE_TEST_SUITE_P(TableCompileDb, TableCompileFailure,
                         ::testing::Values(FailureCase{"afterDrop", "DROP TABLE", 2, "2"},
                                           // Restoring into the new shape would round AT.
                                           FailureCase{"afterCreate", "CREATE TABLE", 2, "2"},
                                           FailureCase{"afterRowCopy", "INSERT INTO", 3, "30"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

TEST_F(TableCompileDb, keyRangeDivisionsOnOneAreaLoadAsOneValueListRow)
{
    // The demo's BRANCHES: two regions on each of two areas, the rest on a third.
    const std::optional<TableDefinition> def = LoadTableDefinition(session, "SCOTT", "BRANCHES");
    ASSERT_TRUE(def.has_value());
    ASSERT_EQ(def->Storage.Kind, skKeyRange);
    // The two = rows on each of the first two areas become one value list per area, and the last
    // area has no condition.
    EXPECT_EQ(def->Storage.KeyRanges,
              (QList<QStringList>{{"RDDATA01", "REGION = ( '関東','東北' )"},
                                  {"RDDATA02", "REGION = ( '関西','九州' )"},
                                  {"RDUSER01", ""}}));
}
