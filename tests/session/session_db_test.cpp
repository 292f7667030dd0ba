/*
 * Runs session operations against a live server and is skipped when no test database is
 * configured. The Session fixture resets the global Option before and after each test and opens a
 * HiRDBSession with the test logon, so settings changed by one test do not leak into the next.
 * Transactions adds a probe table and a second, observer session: the tested session writes, while
 * the observer counts committed rows and reads pg_stat_activity to see whether the tested server
 * process still holds work. Those tests set AutoCommit themselves and use the table's deferred
 * unique key to make a commit fail on demand.
 */
#include "session/dhirdb.h"
#include "session/quoting.h"

#include "base/globals.h"

#include "dbenv.h"

#include <gtest/gtest.h>

namespace {

class Session : public ::testing::Test
{
protected:
    // SKIP_WITHOUT_DATABASE returns here before anything connects, so Open runs only when a server
    // is configured.
    void SetUp() override
    {
        SKIP_WITHOUT_DATABASE();
        Option = TluOption();
        session.Open(testLogon());
    }
    void TearDown() override { Option = TluOption(); }

    HiRDBSession session;
};

TEST_F(Session, logonFindsTheSessionFacts)
{
    // Open leaves the session inside a transaction and records its privilege, server version,
    // routine support and the caption "user @ data source".
    ASSERT_TRUE(session.IsOpen());
    EXPECT_FALSE(session.IsDBA);
    EXPECT_EQ(session.ServerVersion, 90002);
    EXPECT_TRUE(session.HasRoutines);
    EXPECT_EQ(session.Caption(),
              testEnv("LUMARA_TEST_USER") + QStringLiteral(" @ ") + testEnv("LUMARA_TEST_DSN"));
    EXPECT_TRUE(session.dmHiRDB->Connection.InTransaction());
    EXPECT_EQ(session.dmHiRDB->GetUserID(), testEnv("LUMARA_TEST_USER"));
    EXPECT_EQ(session.dmHiRDB->GetDatabase(), testEnv("LUMARA_TEST_DSN"));

    // Only the DBA logon sets IsDBA.
    HiRDBSession dba;
    dba.Open(testDbaLogon());
    EXPECT_TRUE(dba.IsDBA);
}

TEST_F(Session, wrongPasswordLeavesTheSessionClosed)
{
    LogonValues wrong = testLogon();
    wrong.Password += QStringLiteral("X");
    HiRDBSession s;
    EXPECT_THROW(s.Open(wrong), EDatabaseError);
    EXPECT_FALSE(s.IsOpen());
}

TEST_F(Session, userListDependsOnDbaPrivilege)
{
    const QString user = testEnv("LUMARA_TEST_USER");
    QStringList list{QStringLiteral("OLD")};
    // The list is replaced, not appended to, so OLD is gone; with the second argument true it
    // holds the user followed by PUBLIC and MASTER.
    session.GetUserList(list, true);
    EXPECT_EQ(list, (QStringList{user, QStringLiteral("PUBLIC"), QStringLiteral("MASTER")}));
    // With both flags false, only the logged-on user remains.
    session.GetUserList(list, false, false);
    EXPECT_EQ(list, QStringList{user});

    HiRDBSession dba;
    dba.Open(testDbaLogon());
    // A DBA session lists all users in sorted order with MASTER last, so the sort check covers
    // every entry but the final one.
    dba.GetUserList(list, false, true);
    ASSERT_GE(list.size(), 3);
    EXPECT_EQ(list.last(), QStringLiteral("MASTER"));
    EXPECT_TRUE(list.contains(user));
    EXPECT_TRUE(list.contains(testEnv("LUMARA_TEST_DBA_USER")));
    const QStringList users = list.mid(0, list.size() - 1);
    QStringList sorted = users;
    sorted.sort();
    EXPECT_EQ(users, sorted);
}

TEST_F(Session, openSQLParamsLeavesMarkersInLiteralsAlone)
{
    // Markers take values in order of appearance: :NAME gets abc and :OWNER gets the test user.
    // The surplus third value is unused, and the colons inside the timestamp and format literals
    // are not taken as markers.
    TluSQLQuery &q = session.OpenSQLParams(
        QStringLiteral("SELECT TO_CHAR(TIMESTAMP '2024-01-02 03:04:05', 'HH24:MI') \"T\", "
                       "CAST(:NAME AS VARCHAR(20)) \"N\" FROM MASTER.SQL_USERS "
                       "WHERE USER_ID = :OWNER WITHOUT LOCK"),
        {QStringLiteral("abc"), testEnv("LUMARA_TEST_USER"), QStringLiteral("surplus")});
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Value(QStringLiteral("T")).toString(), QStringLiteral("03:04"));
    EXPECT_EQ(q.Value(QStringLiteral("N")).toString(), QStringLiteral("abc"));
    q.Next();
    EXPECT_TRUE(q.Eof());
    q.Close();

    // A marker without a value is refused with a message the user can read.
    try {
        // Two markers but only one value, so the call is refused.
        session.OpenSQLParams(QStringLiteral("SELECT :A, :B"), {QStringLiteral("1")});
        ADD_FAILURE() << "a marker without a value was sent";
    } catch (const ELuError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("パラメータ :B の値がありません。"));
    }
    // OpenSQL sends markers as text: here a literal that happens to look like one.
    TluSQLQuery &plain = session.OpenSQL(QStringLiteral("SELECT ':NAME' WITHOUT LOCK"));
    EXPECT_EQ(plain.Value(0).toString(), QStringLiteral(":NAME"));
}

TEST_F(Session, objectExistsAndObjectNamesReadTheDictionary)
{
    EXPECT_TRUE(session.ObjectExists(QStringLiteral("MASTER"), QStringLiteral("SQL_USERS"),
                                     QStringLiteral("TABLE")));
    EXPECT_FALSE(session.ObjectExists(QString(), QStringLiteral("NO_SUCH_TABLE_XYZ"),
                                      QStringLiteral("TABLE")));
    EXPECT_FALSE(session.ObjectExists(QString(), QStringLiteral("NO_SUCH_PROC_XYZ"),
                                      QStringLiteral("PROCEDURE")));
    // VIEW is a type ObjectExists refuses with ELuError. With HasRoutines cleared, a PROCEDURE
    // lookup ends in EAbort.
    EXPECT_THROW(session.ObjectExists(QString(), QStringLiteral("V"), QStringLiteral("VIEW")),
                 ELuError);
    session.HasRoutines = false;
    EXPECT_THROW(session.ObjectExists(QString(), QStringLiteral("P"), QStringLiteral("PROCEDURE")),
                 EAbort);
}

TEST_F(Session, rdAreaListsAreSortedAndFilteredByType)
{
    QStringList all, byType, none;
    session.GetRDAreaList(all);
    // An empty type gives the same list as GetRDAreaList, sorted by name.
    session.GetRDAreaListByType(none, QString());
    EXPECT_EQ(all, none);
    ASSERT_FALSE(all.isEmpty());
    QStringList sorted = all;
    sorted.sort();
    EXPECT_EQ(all, sorted);
    session.GetRDAreaListByType(byType, QStringLiteral("U"));
    EXPECT_FALSE(byType.isEmpty());
    EXPECT_LT(byType.size(), all.size());
    for (const QString &name : byType)
        EXPECT_TRUE(all.contains(name)) << name.toStdString();
    // A type string of two letters matches no area.
    session.GetRDAreaListByType(byType, QStringLiteral("UL"));
    EXPECT_TRUE(byType.isEmpty()) << "one area cannot have two types";
}

// A table of the test user, watched from a second session. Its unique key is checked only
// at commit, so a commit can be made to fail.
class Transactions : public Session
{
protected:
    void SetUp() override
    {
        Session::SetUp();
        // When the base SetUp skipped the test there is no session, so no table is built.
        if (IsSkipped())
            return;
        table = testEnv("LUMARA_TEST_USER") + QStringLiteral(".SESSION_TX_PROBE");
        try {
            // Drops a probe table left over from an earlier run; the error raised when it is
            // missing is ignored.
            session.ExecSQL(QStringLiteral("DROP TABLE ") + table);
        } catch (const EDatabaseError &) {
        }
        // The CHECK lets a statement fail when N is 0 or less. The unique key, deferred to commit,
        // lets two equal rows in until the commit refuses them.
        session.ExecSQL(QStringLiteral("CREATE TABLE ") + table +
                        QStringLiteral(" (N INTEGER CONSTRAINT SESSION_TX_C CHECK (N > 0), "
                                       "CONSTRAINT SESSION_TX_U UNIQUE (N) "
                                       "DEFERRABLE INITIALLY DEFERRED)"));
        session.ExecSQL(QStringLiteral("COMMIT"));
        // The pid of the tested session's server process, which pendingOnServer looks for.
        TluSQLQuery &q = session.OpenSQL(QStringLiteral("SELECT pg_backend_pid()"));
        sessionPid = q.Value(0).toInt();
        q.Close();
        // Ends the open transaction so that each test starts with nothing pending.
        session.ExecSQL(QStringLiteral("ROLLBACK"));
        observer.Open(testLogon());
    }
    void TearDown() override
    {
        // An empty table name means SetUp was skipped before naming it, and then nothing is
        // dropped.
        if (!table.isEmpty() && observer.IsOpen()) {
            observer.ExecSQL(QStringLiteral("ROLLBACK"));
            // Close commits what is pending, so the session no longer holds the table when the
            // observer drops it.
            session.Close();
            observer.ExecSQL(QStringLiteral("DROP TABLE ") + table);
            observer.Close();
        }
        Session::TearDown();
    }
    // True while the session's server process holds an open transaction with work in it.
    bool pendingOnServer()
    {
        // backend_xid is set only once the transaction has written, so an open transaction with no
        // work in it counts as nothing pending.
        return observerCount(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ") +
                             QString::number(sessionPid) +
                             QStringLiteral(" AND backend_xid IS NOT NULL")) > 0;
    }
    int viewsNamed(const QString &name)
    {
        return observerCount(
            QStringLiteral("SELECT COUNT(*) FROM pg_views WHERE viewname = ") + QuoteStr(name));
    }
    // Ends the observer's transaction after each count, so the next count starts in a fresh one.
    int observerCount(const QString &sql)
    {
        TluSQLQuery &q = observer.OpenSQL(sql);
        const int n = q.Value(0).toInt();
        q.Close();
        observer.ExecSQL(QStringLiteral("ROLLBACK"));
        return n;
    }
    int committedRows()
    {
        // Counts only rows the session has committed, since its uncommitted inserts are invisible
        // to this other connection.
        TluSQLQuery &q = observer.OpenSQL(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        const int n = q.Value(0).toInt();
        q.Close();
        return n;
    }
    void insert(int n)
    {
        session.ExecSQL(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table).arg(n));
    }

    QString table;
    int sessionPid = 0;
    HiRDBSession observer;
};

TEST_F(Transactions, commitAndRollbackWordsEndTheTransactionAndBeginTheNext)
{
    // With AutoCommit off, the upper-case words end the transaction and a new one begins at once:
    // the inserted 1 is rolled back and only 2 is committed.
    Option.AutoCommit = false;
    insert(1);
    EXPECT_EQ(committedRows(), 0);
    session.ExecSQL(QStringLiteral("ROLLBACK"));
    EXPECT_TRUE(session.dmHiRDB->Connection.InTransaction());
    insert(2);
    EXPECT_EQ(committedRows(), 0);
    session.ExecSQL(QStringLiteral("COMMIT"));
    EXPECT_TRUE(session.dmHiRDB->Connection.InTransaction());
    EXPECT_EQ(committedRows(), 1);
}

TEST_F(Transactions, aFailedCommitIsReportedWithTheServersTextAndTheSessionGoesOn)
{
    Option.AutoCommit = false;
    insert(1);
    // Two equal rows get past the deferred key until the commit.
    insert(1);
    try {
        session.ExecSQL(QStringLiteral("COMMIT"));
        FAIL() << "a commit that the server refused reported success";
    } catch (const EDatabaseError &e) {
        // The message starts with the fixed prefix and a line break, followed by the server's text
        // naming the constraint, without the driver's wrapping text.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("COMMITに失敗しました。\n"))) << e.what();
        EXPECT_TRUE(e.message().contains(QLatin1StringView("session_tx_u"))) << e.what();
        EXPECT_FALSE(e.message().contains(QLatin1StringView("Error while executing"))) << e.what();
    }
    // The refused commit keeps nothing and leaves a new transaction open.
    EXPECT_EQ(committedRows(), 0);
    EXPECT_TRUE(session.dmHiRDB->Connection.InTransaction());

    // In lower case it is a statement of its own, sent to the server, whose error counts.
    insert(2);
    insert(2);
    // The server rejects the lower-case commit and its error is raised. Both 2s are lost, and the
    // transaction after it commits 3 alone, leaving one row.
    EXPECT_THROW(session.ExecSQL(QStringLiteral("commit")), EDatabaseError);
    EXPECT_EQ(committedRows(), 0);
    insert(3);
    session.ExecSQL(QStringLiteral("commit"));
    EXPECT_EQ(committedRows(), 1);
}

TEST_F(Transactions, autoCommitLeavesNothingPendingAfterEachStatement)
{
    Option.AutoCommit = true;
    insert(1);
    EXPECT_EQ(committedRows(), 1);
    EXPECT_FALSE(pendingOnServer());
    insert(2);
    EXPECT_EQ(committedRows(), 2);
    // A statement whose commit fails (the deferred key) reports it and keeps nothing.
    EXPECT_THROW(insert(2), EDatabaseError);
    EXPECT_EQ(committedRows(), 2);
    EXPECT_FALSE(pendingOnServer());
    insert(3);
    EXPECT_EQ(committedRows(), 3);
}

TEST_F(Transactions, closeCommitsWhatIsPending)
{
    Option.AutoCommit = false;
    insert(1);
    EXPECT_EQ(committedRows(), 0);
    session.Close();
    EXPECT_EQ(committedRows(), 1);
}

TEST_F(Transactions, definitionStatementsAreCommittedAsHiRDBDoesWhateverTheAutoCommitSetting)
{
    Option.AutoCommit = false;
    const QString view = testEnv("LUMARA_TEST_USER") + QStringLiteral(".SESSION_TX_VIEW");
    insert(1);
    // The leading comment does not stop the statement from being taken as a definition, which
    // commits it together with the pending insert of 1.
    session.ExecSQL(QStringLiteral("/* lead */ CREATE VIEW ") + view +
                    QStringLiteral(" AS SELECT N FROM ") + table);
    // Seen by another session at once, with the work before it.
    EXPECT_EQ(viewsNamed(QStringLiteral("session_tx_view")), 1);
    EXPECT_EQ(committedRows(), 1);
    EXPECT_FALSE(pendingOnServer());
    session.ExecSQL(QStringLiteral("DROP VIEW ") + view);
    // pg_views holds the unquoted name in lower case, hence the lower-case lookup.
    EXPECT_EQ(viewsNamed(QStringLiteral("session_tx_view")), 0);
    // Data statements stay in the transaction until it ends.
    insert(2);
    EXPECT_EQ(committedRows(), 1);
    // Data statements leave work pending on the server until the ROLLBACK discards the 2.
    EXPECT_TRUE(pendingOnServer());
    session.ExecSQL(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(committedRows(), 1);
}

TEST_F(Transactions, execLinesStopsAtTheFirstErrorUnlessErrorsAreIgnored)
{
    Option.AutoCommit = false;
    // A statement may span lines, and a line holding only the separator, with blanks around it
    // allowed, ends it. Blank lines and an empty statement between two separators add nothing.
    const QStringList lines{
        QStringLiteral("INSERT INTO %1").arg(table),
        QStringLiteral("VALUES (1)"),
        QStringLiteral("  ;  "),
        QStringLiteral("   "),
        QStringLiteral(";"),
        QStringLiteral("INSERT INTO NO_SUCH_TABLE_XYZ VALUES (2)"),
        QStringLiteral(";"),
        QStringLiteral("INSERT INTO %1 VALUES (3)").arg(table),
    };
    // When errors are not ignored, the run stops at the unknown table, so 3 is never sent and only
    // 1 is committed.
    EXPECT_THROW(session.ExecLines(lines, false), EDatabaseError);
    session.ExecSQL(QStringLiteral("COMMIT"));
    EXPECT_EQ(committedRows(), 1);

    session.ExecSQL(QStringLiteral("DELETE FROM ") + table);
    // With errors ignored, the failing insert is skipped and both 1 and 3 are committed.
    EXPECT_NO_THROW(session.ExecLines(lines, true));
    session.ExecSQL(QStringLiteral("COMMIT"));
    EXPECT_EQ(committedRows(), 2);

    // Another separator setting.
    Option.Separator = QStringLiteral("/");
    // With / as the separator, the last statement runs even without a closing separator, adding 4
    // and 5 for four rows in all.
    session.ExecLines({QStringLiteral("INSERT INTO %1 VALUES (4)").arg(table), QStringLiteral("/"),
                       QStringLiteral("INSERT INTO %1 VALUES (5)").arg(table)},
                      false);
    session.ExecSQL(QStringLiteral("COMMIT"));
    EXPECT_EQ(committedRows(), 4);
}

TEST_F(Transactions, execLinesKeepsSeparatorLinesInsideLiteralsAndComments)
{
    Option.AutoCommit = false;
    // Separator lines inside the open literal and the block comment stay part of the statement,
    // joined by line breaks. So the LENGTH of a, newline, ;, newline, b is 5.
    session.ExecLines({QStringLiteral("INSERT INTO %1 VALUES (LENGTH('a").arg(table),
                       QStringLiteral(";"), QStringLiteral("b') /* x"), QStringLiteral(";"),
                       QStringLiteral("*/)"), QStringLiteral(";")},
                      false);
    session.ExecSQL(QStringLiteral("COMMIT"));
    TluSQLQuery &q = observer.OpenSQL(QStringLiteral("SELECT N FROM ") + table);
    EXPECT_EQ(q.Value(0).toInt(), 5);
    q.Close();
}

TEST_F(Transactions, objectNamesListTheUsersTable)
{
    QStringList names;
    // Names come back in upper case, as they were created unquoted, for both tables and
    // constraints.
    session.GetObjectNames(names, testEnv("LUMARA_TEST_USER"), QStringLiteral("TABLE"));
    EXPECT_TRUE(names.contains(QStringLiteral("SESSION_TX_PROBE")))
        << names.join(',').toStdString();
    session.GetObjectNames(names, testEnv("LUMARA_TEST_USER"), QStringLiteral("CONSTRAINT"));
    EXPECT_TRUE(names.contains(QStringLiteral("SESSION_TX_C"))) << names.join(',').toStdString();
    EXPECT_TRUE(session.ObjectExists(testEnv("LUMARA_TEST_USER"),
                                     QStringLiteral("SESSION_TX_PROBE"), QStringLiteral("TABLE")));
}

} // namespace
