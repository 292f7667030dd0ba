/*
 * Compares and synchronises two schemas on a live database through two sessions, one per user,
 * both with autocommit off. SetUp and TearDown quietly drop every LU_CMP_ object and any leftover
 * backup table, so each run starts from the same state whatever an earlier run left behind. The
 * test creates differing objects on each side and compares only objects with that prefix. It then
 * builds a sync plan that drops target-only objects and asks the target session for recreate
 * facts, runs the plan statement by statement through DdlScriptRun under a SyncRunGuard, commits,
 * and compares again.
 */
#include "tools/schemacompare.h"
#include "tools/schemasync.h"

#include "base/globals.h"
#include "catalogue/objectkinds.h"
#include "editors/ddlrun.h"
#include "session/dhirdb.h"

#include "../session/dbenv.h"

#include <QDateTime>

#include <gtest/gtest.h>

// The comparison of the test user's schema with HANAKO's on the compatibility database: objects
// made different on purpose, the synchronisation run on HANAKO's session, and a second
// comparison that finds nothing.

namespace {

const QString kSource = QStringLiteral("SCOTT");
const QString kTarget = QStringLiteral("HANAKO");

class SchemaCompareDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_DATABASE();
        // With autocommit off, every setup block and the run end with an explicit COMMIT.
        Option.AutoCommit = false;
        source.Open(testLogon());
        // The target session uses the same logon with a different user.
        LogonValues hanako = testLogon();
        hanako.UserID = QStringLiteral("HANAKO");
        hanako.Password = QStringLiteral("SAKURA");
        target.Open(hanako);
        // Clears objects that an aborted earlier run may have left.
        dropAll();
    }
    void TearDown() override
    {
        // dropAll uses both sessions, so it runs only when both opened.
        if (source.IsOpen() && target.IsOpen())
            dropAll();
        if (target.IsOpen())
            target.Close();
        if (source.IsOpen())
            source.Close();
    }
    // Errors are swallowed because most of these drops hit objects that do not exist.
    static void quietly(HiRDBSession &s, const QString &sql)
    {
        try {
            s.ExecSQL(sql);
        } catch (const std::exception &) {
        }
    }
    void dropAll()
    {
        // The view goes before the table it reads and the trigger before the table it is on; the
        // trigger function is dropped last, after its trigger.
        for (HiRDBSession *s : {&source, &target}) {
            const QString schema = s == &source ? kSource : kTarget;
            quietly(*s, "DROP VIEW " + schema + ".LU_CMP_V");
            quietly(*s, "DROP TRIGGER " + schema + ".LU_CMP_TRG");
            quietly(*s, "DROP PROCEDURE " + schema + ".LU_CMP_P");
            // A function is dropped by its name and argument types.
            quietly(*s, "DROP FUNCTION " + schema + ".LU_CMP_F(INTEGER)");
            quietly(*s, "DROP SEQUENCE " + schema + ".LU_CMP_SEQ");
            for (const char *t : {"LU_CMP_DEPT", "LU_CMP_EMP", "LU_CMP_NEW", "LU_CMP_OLD"})
                quietly(*s, "DROP TABLE " + schema + u'.' + QLatin1StringView(t));
            // Backups a failed run may have kept.
            TluSQLQuery &q = s->OpenSQL("SELECT TABLE_NAME FROM MASTER.SQL_TABLES WHERE "
                                        "TABLE_SCHEMA = '" +
                                        schema + "' AND TABLE_NAME LIKE 'LU_CMP_EMP_%'");
            // Names are collected and the query is closed before any DROP runs on the same
            // session; each name is trimmed before it goes into a statement.
            QStringList backups;
            for (; !q.Eof(); q.Next())
                backups << q.AsString(0).trimmed();
            q.Close();
            for (const QString &b : backups)
                quietly(*s, "DROP TABLE " + schema + u'.' + b);
            quietly(*s, "DROP FUNCTION " + schema + ".LU_CMP_TF()");
            quietly(*s, "COMMIT");
        }
    }
    static void exec(HiRDBSession &s, const QString &sql)
    {
        try {
            s.ExecSQL(sql);
        } catch (const std::exception &e) {
            // FAIL() returns only from this helper, so the test goes on after a failed statement.
            FAIL() << sql.toStdString() << ": " << e.what();
        }
    }
    // The test's own objects of schema.
    static QList<SchemaObjectRef> ownRefs(HiRDBSession &s, const QString &schema)
    {
        // Keeps only objects named LU_CMP_, so other objects in either schema never enter the
        // comparison.
        QList<SchemaObjectRef> refs = ListSchemaObjects(s, schema);
        refs.removeIf([](const SchemaObjectRef &r) { return !r.Name.startsWith("LU_CMP_"); });
        return refs;
    }
    QList<CompareItem> compare()
    {
        // Each side is loaded from its own session; passing both schema names lets the comparison
        // map qualifiers from source to target.
        const auto s = LoadSchemaObjects(source, kSource, ownRefs(source, kSource), {});
        const auto t = LoadSchemaObjects(target, kTarget, ownRefs(target, kTarget), {});
        EXPECT_TRUE(s && t);
        return CompareSchemaObjects(*s, kSource, *t, kTarget);
    }
    static QStringList states(const QList<CompareItem> &items)
    {
        QStringList out;
        // One line per item: kind, name, state and the differences joined by " | "; an item
        // without differences ends with a blank.
        for (const CompareItem &c : items)
            out << NameOfKind(c.Kind) + u' ' + c.Name + u' ' + CompareStateText(c.State) + u' ' +
                       c.Differences.join(QStringLiteral(" | "));
        return out;
    }
    qint64 count(HiRDBSession &s, const QString &sql)
    {
        TluSQLQuery &q = s.OpenSQL(sql);
        // -1 marks a query that returned no row.
        const qint64 n = q.Eof() ? -1 : q.AsString(0).toLongLong();
        q.Close();
        return n;
    }

    HiRDBSession source;
    HiRDBSession target;
};

TEST_F(SchemaCompareDb, synchronisedTargetComparesEqualAndKeepsItsRows)
{
    exec(source, "CREATE TABLE SCOTT.LU_CMP_DEPT (ID INTEGER NOT NULL PRIMARY KEY, NAME "
                 "VARCHAR(20) DEFAULT 'none', NOTE VARCHAR(10))");
    exec(source, "CREATE INDEX LU_CMP_DEPT_IX ON SCOTT.LU_CMP_DEPT (NAME)");
    exec(source, "CREATE TABLE SCOTT.LU_CMP_EMP (ID INTEGER NOT NULL PRIMARY KEY, NAME "
                 "VARCHAR(40), SAL NUMERIC(9,2) DEFAULT 0)");
    exec(source, "GRANT SELECT ON SCOTT.LU_CMP_EMP TO TARO");
    exec(source, "CREATE TABLE SCOTT.LU_CMP_NEW (K CHAR(3) NOT NULL, V VARCHAR(5))");
    exec(source, "COMMENT ON TABLE SCOTT.LU_CMP_NEW IS '新規'");
    exec(source, "CREATE VIEW SCOTT.LU_CMP_V AS SELECT ID, NAME FROM SCOTT.LU_CMP_DEPT");
    exec(source, "CREATE SEQUENCE SCOTT.LU_CMP_SEQ START WITH 5 INCREMENT BY 5");
    exec(source, "CREATE FUNCTION SCOTT.LU_CMP_F(A INTEGER) RETURNS INTEGER LANGUAGE SQL AS "
                 "'SELECT A + 1'");
    exec(source, "CREATE FUNCTION SCOTT.LU_CMP_TF() RETURNS TRIGGER LANGUAGE PLPGSQL AS 'BEGIN "
                 "NEW.NOTE := UPPER(NEW.NOTE); RETURN NEW; END'");
    exec(source, "CREATE TRIGGER LU_CMP_TRG BEFORE UPDATE ON SCOTT.LU_CMP_DEPT FOR EACH ROW "
                 "EXECUTE FUNCTION SCOTT.LU_CMP_TF()");
    exec(source, "CREATE PROCEDURE SCOTT.LU_CMP_P() LANGUAGE SQL AS 'UPDATE SCOTT.LU_CMP_DEPT "
                 "SET NOTE = NULL WHERE ID < 0'");
    exec(source, "COMMIT");

    exec(target, "CREATE TABLE HANAKO.LU_CMP_DEPT (ID INTEGER NOT NULL PRIMARY KEY, NAME "
                 "VARCHAR(20) DEFAULT 'x', NOTE VARCHAR(10))");
    exec(target, "CREATE TABLE HANAKO.LU_CMP_EMP (ID INTEGER NOT NULL PRIMARY KEY, NAME "
                 "VARCHAR(20), SAL NUMERIC(9,2) DEFAULT 0)");
    exec(target, "INSERT INTO HANAKO.LU_CMP_EMP VALUES (1, 'A', 10.5)");
    exec(target, "INSERT INTO HANAKO.LU_CMP_EMP VALUES (2, 'B', NULL)");
    exec(target, "CREATE TABLE HANAKO.LU_CMP_OLD (X INTEGER)");
    exec(target, "CREATE VIEW HANAKO.LU_CMP_V AS SELECT ID FROM HANAKO.LU_CMP_DEPT");
    exec(target, "COMMIT");

    const QList<CompareItem> before = compare();
    // Ten items: two changed tables, one table only in the source, one only in the target, a
    // changed view, and five objects only in the source.
    EXPECT_EQ(states(before),
              QStringList({"TABLE LU_CMP_DEPT 変更 列 NAME のデフォルトが異なります ('none' / "
                           "'x') | インデックス LU_CMP_DEPT_IX を追加",
                           "TABLE LU_CMP_EMP 変更 列 NAME の型が異なります (VARCHAR(40) / "
                           "VARCHAR(20)) | 権限 TARO が異なります (SELECT / なし)",
                           "TABLE LU_CMP_NEW 追加 ", "TABLE LU_CMP_OLD 削除 ",
                           "VIEW LU_CMP_V 変更 定義が異なります", "PROCEDURE LU_CMP_P 追加 ",
                           "FUNCTION LU_CMP_F(INTEGER) 追加 ", "FUNCTION LU_CMP_TF() 追加 ",
                           "TRIGGER LU_CMP_TRG 追加 ", "SEQUENCE LU_CMP_SEQ 追加 "}));

    SyncOptions options;
    // Makes the plan drop LU_CMP_OLD, which exists only in the target.
    options.DropTargetOnly = true;
    // One time value shared by every recreate-facts call for this plan.
    const QDateTime now = QDateTime::currentDateTime();
    // Called by the planner for a table it must re-create, and reads that table from the target;
    // only LU_CMP_EMP's widened NAME forces this, hence exactly one backup.
    options.RecreateFacts = [&](const TableDefinition &loaded) {
        return LoadRecreateFacts(target, loaded, now);
    };
    const SyncPlan plan = BuildSyncPlan(before, kSource, kTarget, options);
    ASSERT_EQ(plan.Backups.size(), 1) << plan.Lines().join(u'\n').toStdString();
    SyncRunGuard guard(plan.Backups);
    // Each statement passes the guard first; on an exception the guard is told before the rethrow,
    // so the run counts the error and later statements can be refused.
    DdlScriptRun run(plan.Lines(), options.Separator, [&](const QString &statement) {
        guard.Before(statement);
        try {
            target.ExecSQL(statement);
        } catch (...) {
            guard.Failed();
            throw;
        }
    });
    run.Run(false);
    // Commits what the run left open, since autocommit is off.
    target.ExecSQL("COMMIT");
    EXPECT_TRUE(run.Finished());
    EXPECT_EQ(run.ErrorCount(), 0) << run.Log().join(u'\n').toStdString();

    const QList<CompareItem> after = compare();
    for (const CompareItem &c : after)
        EXPECT_EQ(c.State, CompareState::Same)
            << states({c}).join(QString()).toStdString() << "\n"
            << c.SourceLines.join(u'\n').toStdString() << "\n--\n"
            << c.TargetLines.join(u'\n').toStdString();
    // Nine items: the ten compared before, less LU_CMP_OLD, which the plan dropped.
    EXPECT_EQ(after.size(), 9);
    // The re-created table kept its rows, widened, and its backup is gone.
    EXPECT_EQ(count(target, "SELECT COUNT(*) FROM HANAKO.LU_CMP_EMP WHERE (ID = 1 AND NAME = 'A' "
                            "AND SAL = 10.5) OR (ID = 2 AND NAME = 'B' AND SAL IS NULL)"),
              2);
    // The plan's last steps dropped the backup table.
    EXPECT_EQ(count(target, "SELECT COUNT(*) FROM MASTER.SQL_TABLES WHERE TABLE_SCHEMA = "
                            "'HANAKO' AND TABLE_NAME LIKE 'LU_CMP_EMP_%'"),
              0);
}

} // namespace
