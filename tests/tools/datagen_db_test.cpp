#include "tools/datagen.h"
#include "tools/datagenrun.h"

#include "base/globals.h"
#include "session/dhirdb.h"
#include "session/quoting.h"

#include "../session/sessionfixture.h"

#include <QDateTime>

#include "qtprint.h"

#include <gtest/gtest.h>

// The generator's runs on the compatibility database: a parent table and a child table with a
// foreign key to it, both in the test user's schema.

namespace {

const QDateTime kClock(QDate(2024, 3, 30), QTime(14, 5, 9));

class DataGenDb : public SessionFixture
{
protected:
    void SetUp() override
    {
        Option.AutoCommit = false;
        SessionFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("CREATE TABLE SCOTT.LU_DG_PARENT (ID NUMERIC(4) NOT NULL PRIMARY KEY, "
             "NAME VARCHAR(10) NOT NULL)");
        exec("INSERT INTO SCOTT.LU_DG_PARENT SELECT g, 'P' || g FROM generate_series(1, 100) g");
        exec("CREATE TABLE SCOTT.LU_DG_CHILD (PID NUMERIC(4) NOT NULL REFERENCES "
             "SCOTT.LU_DG_PARENT (ID), SEQ CHAR(4) NOT NULL, NOTE VARCHAR(20), AT TIMESTAMP(0), "
             "D DATE, T TIME, AMOUNT NUMERIC(7,2), PNAME VARCHAR(10), PRIMARY KEY (PID, SEQ))");
        exec("CREATE TABLE SCOTT.LU_DG_EMPTY (X VARCHAR(10))");
        exec("COMMIT");
    }
    void dropAll() override
    {
        QStringList tables;
        {
            TluSQLQuery &q =
                session.OpenSQL("SELECT TABLE_NAME FROM MASTER.SQL_TABLES WHERE "
                                "TABLE_SCHEMA = 'SCOTT' AND TABLE_NAME LIKE 'LU_DG_%'");
            while (!q.Eof()) {
                tables << q.AsString(0).trimmed();
                q.Next();
            }
            q.Close();
        }
        // Children before parents.
        std::sort(tables.begin(), tables.end(), [](const QString &a, const QString &b) {
            return a.contains(QLatin1StringView("CHILD")) > b.contains(QLatin1StringView("CHILD"));
        });
        for (const QString &t : tables) {
            try {
                session.ExecSQL("DROP TABLE SCOTT." + QuoteName(t));
            } catch (const std::exception &) {
            }
            session.ExecSQL("COMMIT");
        }
    }
    qint64 count(const QString &where = QString(), const QString &table = "SCOTT.LU_DG_CHILD")
    {
        TluSQLQuery &q = session.OpenSQL("SELECT COUNT(*) FROM " + table +
                                         (where.isEmpty() ? QString() : " WHERE " + where));
        const qint64 n = q.AsString(0).toLongLong();
        q.Close();
        return n;
    }
    bool tableExists(const QString &name)
    {
        TluSQLQuery &q = session.OpenSQLParams(
            "SELECT COUNT(*) FROM MASTER.SQL_TABLES WHERE TABLE_SCHEMA = :S AND TABLE_NAME = :N",
            {QStringLiteral("SCOTT"), name});
        const bool found = q.AsString(0).toInt() > 0;
        q.Close();
        return found;
    }
    // The child table's columns as the generator reads them.
    std::vector<TColParams> childColumns()
    {
        std::vector<TColParams> cols;
        TluSQLQuery &q = session.OpenSQLParams(
            DataGenColumnQuerySQL(), {QStringLiteral("SCOTT"), QStringLiteral("LU_DG_CHILD")});
        while (!q.Eof()) {
            cols.push_back(
                DataGenColumnFromRow({q.AsString(0), q.AsString(1), q.AsString(2), q.AsString(3),
                                      q.AsString(4), q.AsString(5), q.AsString(6)}));
            q.Next();
        }
        q.Close();
        return cols;
    }
    // Every column given a rule: the parent's key, a sequence under it, random values, the
    // parent's name through a link.
    std::vector<TColParams> childRules(bool parentMode)
    {
        std::vector<TColParams> cols = childColumns();
        EXPECT_EQ(cols.size(), 8u);
        for (TColParams &c : cols)
            DataGenSetDefaultRule(c, c.IsKey, kClock);
        if (parentMode) {
            cols[0].SetType = dgParent;
            cols[0].LinkColumn = QStringLiteral("ID");
        } else {
            cols[0].SetType = dgFixed;
            cols[0].Variable = {QStringLiteral("1")};
        }
        cols[2].SetType = dgRandomString;
        cols[2].StrType = dgsMail;
        cols[2].NullPar = 20;
        cols[3].SetType = dgDateSequence;
        cols[3].DateType = 0;
        cols[3].DateFrom = kClock;
        cols[4].SetType = dgRandomDate;
        cols[4].DateFrom = kClock;
        cols[4].DateTo = kClock.addDays(30);
        cols[5].SetType = dgRandomDate;
        cols[5].DateFrom = kClock;
        cols[5].DateTo = kClock;
        cols[6].SetType = dgRandomNumber;
        cols[6].Marume = 0.5L;
        cols[7].SetType = dgLink;
        cols[7].LinkOwner = QStringLiteral("SCOTT");
        cols[7].LinkTable = QStringLiteral("LU_DG_PARENT");
        cols[7].LinkColumn = QStringLiteral("NAME");
        return cols;
    }
};

} // namespace

TEST_F(DataGenDb, parentModeMakesChildrenOfEveryParentCommittedByTheSchedule)
{
    std::vector<TColParams> cols = childRules(true);
    EXPECT_EQ(cols[1].ColumnName, QStringLiteral("SEQ"));
    EXPECT_EQ(cols[1].SetType, dgSequence);
    EXPECT_TRUE(cols[1].StrFull);
    TDataGenJob job;
    job.ParentMode = true;
    job.MasterSchema = QStringLiteral("SCOTT");
    job.MasterTable = QStringLiteral("LU_DG_PARENT");
    job.CountFrom = 10;
    job.CountTo = 10;
    ASSERT_TRUE(DataGenValidate(job, cols));

    QStringList log;
    TDataGenHooks hooks;
    hooks.Log = [&](const QString &line) { log << line; };
    hooks.Escape = [] { return false; };
    hooks.AskContinue = [&](bool &) {
        ADD_FAILURE() << "no row should fail: " << log.join(u'\n').toStdString();
        return false;
    };
    TDataGenRunner runner(session, cols, DataGenDefaultRandom());
    runner.Prepare(DataGenTarget(QStringLiteral("SCOTT"), QStringLiteral("LU_DG_CHILD")));
    const TDataGenRunResult result = runner.Run(job, 50, hooks);
    runner.Close();
    EXPECT_EQ(result.Inserted, 1000);
    EXPECT_FALSE(result.Escaped);
    EXPECT_EQ(log.size(), 22);
    EXPECT_EQ(log.value(0), QStringLiteral("50 件のデータを確定"));
    EXPECT_EQ(log.value(19), QStringLiteral("1000 件のデータを確定"));
    EXPECT_EQ(log.mid(20),
              (QStringList{QString(), QStringLiteral("データ作成処理が終了しました。")}));

    // Committed: a new session sees them, ten under each parent, keyed 0001..0010.
    session.ExecSQL("ROLLBACK");
    EXPECT_EQ(count(), 1000);
    EXPECT_EQ(count("SEQ = '0010'"), 100);
    EXPECT_EQ(count("SEQ = '0011'"), 0);
    // The first child of each parent starts the time stamp sequence: midnight as 00:00:01.
    EXPECT_EQ(count("SEQ = '0001' AND AT = TIMESTAMP '2024-03-30 00:00:01'"), 100);
    EXPECT_EQ(count("SEQ = '0003' AND AT = TIMESTAMP '2024-03-30 00:00:02'"), 100);
    EXPECT_EQ(count("D < DATE '2024-03-30' OR D > DATE '2024-04-29'"), 0);
    EXPECT_EQ(count("AMOUNT < 0 OR AMOUNT >= 100000 OR MOD(AMOUNT * 2, 1) <> 0"), 0);
    EXPECT_EQ(count("NOTE IS NOT NULL AND NOTE NOT LIKE '%@%'"), 0);
    EXPECT_EQ(count("PNAME IS NULL OR PNAME NOT LIKE 'P%'"), 0);
    EXPECT_GT(count("NOTE IS NULL"), 0);
}

TEST_F(DataGenDb, escapeRollsBackToTheLastCommitAndFailedRowsAskOnce)
{
    std::vector<TColParams> cols = childRules(false);
    TDataGenJob job;
    job.Count = 200;
    int asked = 0;
    QStringList log;
    TDataGenHooks hooks;
    hooks.Log = [&](const QString &line) { log << line; };
    // Rows go in arrays of 25; Escape, seen between them, comes after row 75: the rows since
    // the commit at 50 are rolled back.
    int escapeCalls = 0;
    hooks.Escape = [&] { return ++escapeCalls == 4; };
    {
        TDataGenRunner runner(session, cols, DataGenDefaultRandom());
        runner.SetBatchRows(25);
        runner.Prepare(DataGenTarget(QStringLiteral("SCOTT"), QStringLiteral("LU_DG_CHILD")));
        const TDataGenRunResult result = runner.Run(job, 50, hooks);
        EXPECT_TRUE(result.Escaped);
        EXPECT_EQ(result.Inserted, 75);
    }
    EXPECT_EQ(count(), 50);
    EXPECT_EQ(log, (QStringList{QStringLiteral("50 件のデータを確定"), QString(),
                                QStringLiteral("処理を中断しました。"), QString(),
                                QStringLiteral("データ作成処理が終了しました。")}));

    // The same keys again: every row fails. Ticking the option asks once; the rest are logged.
    log.clear();
    job.Count = 60;
    hooks.Escape = [] { return false; };
    hooks.AskContinue = [&](bool &ignore) {
        ++asked;
        ignore = true;
        return true;
    };
    asked = 0;
    TDataGenRunner again(session, cols, DataGenDefaultRandom());
    again.Prepare(DataGenTarget(QStringLiteral("SCOTT"), QStringLiteral("LU_DG_CHILD")));
    const TDataGenRunResult result = again.Run(job, 50, hooks);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(result.Inserted, 10);
    EXPECT_EQ(count(), 60);
    EXPECT_TRUE(log.contains(QStringLiteral("10 件のデータを確定")));

    // A No stops the run; what was inserted is still committed.
    hooks.AskContinue = [](bool &) { return false; };
    cols[1].NumFrom = 61;
    cols[1].Marume = -1;
    job.Count = 100;
    TDataGenRunner stop(session, cols, DataGenDefaultRandom());
    stop.Prepare(DataGenTarget(QStringLiteral("SCOTT"), QStringLiteral("LU_DG_CHILD")));
    const TDataGenRunResult stopped = stop.Run(job, 0, hooks);
    EXPECT_TRUE(stopped.Stopped);
    EXPECT_EQ(stopped.Inserted, 1); // 0061 is new, 0060 was made above
    session.ExecSQL("ROLLBACK");
    EXPECT_EQ(count(), 61);
}

TEST_F(DataGenDb, testCopyTakesAHundredRowsAndLeavesNoTableBehind)
{
    std::vector<TColParams> cols = childRules(true);
    cols[0].SetType = dgParent;
    TDataGenJob job;
    job.Count = 500;
    QString copyName;
    {
        TDataGenTestCopy copy(session, QStringLiteral("SCOTT"), QStringLiteral("LU_DG_CHILD"),
                              kClock);
        copyName = DataGenCopyName(QStringLiteral("LU_DG_CHILD"), kClock);
        copy.Create();
        EXPECT_TRUE(tableExists(copyName));
        // Normal mode for the copy: the parent column takes a fixed value.
        cols[0].SetType = dgFixed;
        cols[0].Variable = {QStringLiteral("7")};
        TDataGenRunner runner(session, cols, DataGenDefaultRandom());
        runner.Prepare(copy.Qualified());
        EXPECT_EQ(runner.RunTest(job, 100, {}), 100);
        EXPECT_EQ(count(QString(), copy.Qualified()), 100);
        runner.Close();
        copy.Drop();
    }
    EXPECT_FALSE(tableExists(copyName));
    EXPECT_EQ(count(), 0);

    // Another session's copy of the same name and second is never dropped.
    exec("CREATE TABLE " + DataGenTarget("SCOTT", copyName) + " (X INTEGER)");
    exec("COMMIT");
    {
        TDataGenTestCopy copy(session, QStringLiteral("SCOTT"), QStringLiteral("LU_DG_CHILD"),
                              kClock);
        EXPECT_THROW(copy.Create(), std::exception);
        EXPECT_FALSE(copy.Created());
    }
    EXPECT_TRUE(tableExists(copyName));
    exec("DROP TABLE " + DataGenTarget("SCOTT", copyName));
    exec("COMMIT");

    // The parent-mode test stops at the hundredth row.
    cols[0].SetType = dgParent;
    job.ParentMode = true;
    job.MasterSchema = QStringLiteral("SCOTT");
    job.MasterTable = QStringLiteral("LU_DG_PARENT");
    job.CountFrom = 3;
    job.CountTo = 3;
    TDataGenTestCopy copy(session, QStringLiteral("SCOTT"), QStringLiteral("LU_DG_CHILD"),
                          kClock.addSecs(1));
    copy.Create();
    TDataGenRunner runner(session, cols, DataGenDefaultRandom());
    runner.Prepare(copy.Qualified());
    EXPECT_EQ(runner.RunTest(job, 100, {}), 100);
    EXPECT_EQ(count("SEQ = '0003'", copy.Qualified()), 33);
    EXPECT_EQ(count("SEQ = '0004'", copy.Qualified()), 0);
    runner.Close();
    copy.Drop();
    EXPECT_FALSE(tableExists(DataGenCopyName(QStringLiteral("LU_DG_CHILD"), kClock.addSecs(1))));
}

TEST_F(DataGenDb, linkedColumnsOfOneTableShareTheRowAndAnEmptyTableGivesNull)
{
    std::vector<TColParams> cols = childRules(false);
    // NOTE and PNAME from the same parent row: the name is "P" + the id.
    cols[2].SetType = dgLink;
    cols[2].NullPar = 0;
    cols[2].LinkOwner = QStringLiteral("SCOTT");
    cols[2].LinkTable = QStringLiteral("LU_DG_PARENT");
    cols[2].LinkColumn = QStringLiteral("ID");
    cols[6].SetType = dgLink;
    cols[6].LinkTable = QStringLiteral("LU_DG_EMPTY");
    cols[6].LinkColumn = QStringLiteral("X");
    TDataGenJob job;
    job.Count = 300;
    TDataGenRunner runner(session, cols, DataGenDefaultRandom());
    runner.Prepare(DataGenTarget(QStringLiteral("SCOTT"), QStringLiteral("LU_DG_CHILD")));
    EXPECT_EQ(runner.Insert().SQL.count(QStringLiteral(":COL")), 7);
    TDataGenHooks hooks;
    EXPECT_EQ(runner.Run(job, 0, hooks).Inserted, 300);
    EXPECT_EQ(count("PNAME = 'P' || NOTE"), 300);
    EXPECT_EQ(count("AMOUNT IS NULL"), 300);
    EXPECT_GT(count("NOTE <> '1'"), 0); // the link moves on
}

// A row that fails among the rows of a chunk: where it stands, how many rows go in one
// statement, and the commit lines the run writes.
struct FailedRowCase
{
    int batch;
    int commitEvery;
    qint64 count;
    QString badSeq;
    QStringList commits;
};

class DataGenFailedRow : public DataGenDb, public ::testing::WithParamInterface<FailedRowCase>
{};

TEST_P(DataGenFailedRow, theChunkIsReplayedRowByRowSoOnlyTheBadRowIsLostAndNamed)
{
    const FailedRowCase &c = GetParam();
    exec("INSERT INTO SCOTT.LU_DG_CHILD (PID, SEQ) VALUES (1, '" + c.badSeq + "')");
    exec("COMMIT");
    std::vector<TColParams> cols = childRules(false);
    TDataGenJob job;
    job.Count = c.count;
    QStringList log;
    int asked = 0;
    TDataGenHooks hooks;
    hooks.Log = [&](const QString &line) { log << line; };
    hooks.AskContinue = [&](bool &) { return ++asked > 0; };
    TDataGenRunner runner(session, cols, DataGenDefaultRandom());
    runner.SetBatchRows(c.batch);
    runner.Prepare(DataGenTarget(QStringLiteral("SCOTT"), QStringLiteral("LU_DG_CHILD")));
    const TDataGenRunResult result = runner.Run(job, c.commitEvery, hooks);
    EXPECT_EQ(result.Inserted, c.count - 1);
    EXPECT_EQ(asked, 1);
    // The server's message names the row, and no other row is told.
    const QString told = log.join(u'\n');
    EXPECT_TRUE(told.contains("(pid, seq)=(1, " + c.badSeq + ")")) << told.toStdString();
    EXPECT_EQ(told.count(QStringLiteral("(pid, seq)=")), 1) << told.toStdString();
    QStringList commits;
    for (const QString &line : std::as_const(log))
        if (line.endsWith(QStringLiteral(" 件のデータを確定")))
            commits << line;
    EXPECT_EQ(commits, c.commits);
    EXPECT_EQ(log.mid(log.size() - 2),
              (QStringList{QString(), QStringLiteral("データ作成処理が終了しました。")}));
    session.ExecSQL("ROLLBACK");
    EXPECT_EQ(count(), c.count);
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, DataGenFailedRow,
    ::testing::Values(
        // One chunk of ten rows, commit at the end.
        FailedRowCase{1000, 0, 10, "0005", {"9 件のデータを確定"}},
        // Row by row from the start.
        FailedRowCase{1, 0, 10, "0005", {"9 件のデータを確定"}},
        // The second of three 50-row chunks: its replay leaves 99, the next chunk is one row
        // up to the commit point at 100, and the schedule goes on from there.
        FailedRowCase{1000, 50, 150, "0075",
                      {"50 件のデータを確定", "100 件のデータを確定", "149 件のデータを確定"}}));

TEST_F(DataGenDb, aChunkRefusedWhileItsRowsGoInAloneEndsChunksForTheRun)
{
    // A server without multi-row INSERT, played by a statement trigger that refuses more than
    // one row at a time; a sequence, never rolled back, counts the refusals.
    exec("DROP SEQUENCE IF EXISTS SCOTT.LU_DG_REFUSED");
    exec("CREATE SEQUENCE SCOTT.LU_DG_REFUSED");
    exec("CREATE OR REPLACE FUNCTION SCOTT.LU_DG_ONE_ROW() RETURNS trigger LANGUAGE plpgsql AS $$ "
         "BEGIN IF (SELECT COUNT(*) FROM NEWROWS) > 1 THEN "
         "PERFORM nextval('scott.lu_dg_refused'); RAISE EXCEPTION 'one row at a time'; "
         "END IF; RETURN NULL; END $$");
    exec("CREATE TRIGGER LU_DG_ONE_ROW AFTER INSERT ON SCOTT.LU_DG_CHILD REFERENCING NEW TABLE "
         "AS NEWROWS FOR EACH STATEMENT EXECUTE FUNCTION SCOTT.LU_DG_ONE_ROW()");
    exec("COMMIT");
    std::vector<TColParams> cols = childRules(false);
    TDataGenJob job;
    job.Count = 150;
    QStringList log;
    TDataGenHooks hooks;
    hooks.Log = [&](const QString &line) { log << line; };
    hooks.AskContinue = [&](bool &) {
        ADD_FAILURE() << "no row should fail: " << log.join(u'\n').toStdString();
        return false;
    };
    TDataGenRunner runner(session, cols, DataGenDefaultRandom());
    runner.Prepare(DataGenTarget(QStringLiteral("SCOTT"), QStringLiteral("LU_DG_CHILD")));
    const TDataGenRunResult result = runner.Run(job, 50, hooks);
    runner.Close();
    EXPECT_EQ(result.Inserted, 150);
    EXPECT_EQ(log.mid(0, 3),
              (QStringList{QStringLiteral("50 件のデータを確定"), QStringLiteral("100 件のデータを確定"),
                           QStringLiteral("150 件のデータを確定")}));
    session.ExecSQL("ROLLBACK");
    EXPECT_EQ(count(), 150);
    // The first chunk was refused and replayed; the later ones went a row per statement.
    TluSQLQuery &q = session.OpenSQL(
        "SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM SCOTT.LU_DG_REFUSED");
    EXPECT_EQ(q.AsString(0).toLongLong(), 1);
    q.Close();
    exec("DROP TRIGGER LU_DG_ONE_ROW ON SCOTT.LU_DG_CHILD");
    exec("DROP FUNCTION SCOTT.LU_DG_ONE_ROW()");
    exec("DROP SEQUENCE SCOTT.LU_DG_REFUSED");
    exec("COMMIT");
}
