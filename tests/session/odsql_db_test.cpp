/*
 * Integration tests of TluSQLConnection and TluSQLQuery over ODBC, run against the PostgreSQL data
 * source the test environment names. A query is bound to a connection and given text with SetSQL,
 * plus optional parameters or a block size. It is then either opened and read with Eof and Next
 * through Value, AsString, Cell or SqlLiteral, or run with ExecSQL or ExecArray. Failures are
 * checked as EDatabaseError, carrying the driver's message and SQLSTATE, or as ELuError with the
 * library's own Japanese messages. Tests that change the bind policy or fetch mode do so on the
 * fixture's connection.
 */
#include "session/odsql.h"

#include "dbenv.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <thread>

namespace {

// Gives each test a connection opened with the shared test logon; gtest builds a new fixture
// object per test, so a bind policy or fetch mode set by one test does not carry into the next.
class Odbc : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_DATABASE();
        conn.Open(LogonConnectionString(testLogon(), false));
    }

    // A fixture member so it can reach conn; an ASSERT_ failure inside ends only this helper, and
    // the caller's SCOPED_TRACE labels which policy and fetch mode it came from.
    void readLongValues();

    TluSQLConnection conn;
};

// Prefixing the real password makes it wrong without knowing it; the failure must keep the
// driver's own text and a SQLSTATE and leave the connection unopened, and the same object is then
// tried against a data source that does not exist.
TEST_F(Odbc, wrongPasswordOrDataSourceRaisesTheDriversText)
{
    LogonValues wrong = testLogon();
    wrong.Password = QStringLiteral("NOT") + wrong.Password;
    TluSQLConnection c;
    try {
        c.Open(LogonConnectionString(wrong, false));
        FAIL() << "logon with a wrong password succeeded";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1StringView("password authentication failed")))
            << e.what();
        EXPECT_FALSE(e.SqlState().isEmpty());
    }
    EXPECT_FALSE(c.Connected());

    wrong = testLogon();
    wrong.Database = QStringLiteral("NO_SUCH_DATA_SOURCE");
    EXPECT_THROW(c.Open(LogonConnectionString(wrong, false)), EDatabaseError);
}

// The data source list must contain the DSN the test environment configures, and this connection
// reports that it adapts statement text.
TEST_F(Odbc, knowsTheServerAndListsTheDataSource)
{
    EXPECT_EQ(conn.DbmsName(), QStringLiteral("PostgreSQL"));
    EXPECT_FALSE(conn.DbmsVersion().isEmpty());
    EXPECT_TRUE(conn.AdaptsStatements());
    EXPECT_TRUE(HiRDBDataSourceNames().contains(testEnv("LUMARA_TEST_DSN")));
}

TEST_F(Odbc, aQueryOutlivingItsConnectionHoldsNoHandleOfIt)
{
    // A window's result frame may be destroyed after the session it read from.
    auto connection = std::make_unique<TluSQLConnection>();
    connection->Open(LogonConnectionString(testLogon(), false));
    // idle is never opened, so the later nullptr check shows the connection clears every query
    // bound to it, not only active ones.
    TluSQLQuery open(connection.get()), idle(connection.get());
    open.SetSQL("SELECT * FROM SCOTT.EMP");
    open.Open();
    ASSERT_TRUE(open.Active());
    // Closing the connection closes what its queries hold; they can be opened again.
    connection->Close();
    EXPECT_FALSE(open.Active());
    connection->Open(LogonConnectionString(testLogon(), false));
    open.Open();
    EXPECT_TRUE(open.Active());
    // Destroying the connection detaches both queries; Open afterwards must throw EDatabaseError
    // instead of reaching the destroyed connection.
    connection.reset();
    EXPECT_EQ(open.Connection(), nullptr);
    EXPECT_EQ(idle.Connection(), nullptr);
    EXPECT_FALSE(open.Active());
    EXPECT_THROW(open.Open(), EDatabaseError);
}

TEST_F(Odbc, blockFetchReturnsEveryRowInOrder)
{
    // Block sizes around the 2500 rows: 1 fetches singly, 7 leaves a last partial block (357 full
    // blocks and one row), 1000 gives 1000, 1000 and 500, and 0 must still return every row.
    for (int block : {1, 7, 1000, 0}) {
        TluSQLQuery q(&conn);
        q.SetBlockSize(block);
        q.SetSQL(QStringLiteral("SELECT G, 'R' || G, G * 0.5 FROM generate_series(1, 2500) G"));
        q.Open();
        ASSERT_EQ(q.FieldCount(), 3);
        int expected = 1;
        for (; !q.Eof(); q.Next(), ++expected) {
            ASSERT_EQ(q.Value(0).toLongLong(), expected) << "block " << block;
            ASSERT_EQ(q.Value(1).toString(), QStringLiteral("R%1").arg(expected));
            ASSERT_DOUBLE_EQ(q.Value(2).toDouble(), expected * 0.5);
        }
        // expected starts at 1 and grows once per row, so 2501 means exactly 2500 rows in order.
        EXPECT_EQ(expected, 2501) << "block " << block;
        q.Next(); // past the end stays at the end
        EXPECT_TRUE(q.Eof());
    }
}

TEST_F(Odbc, dateAndTimeValuesSurviveBlockFetch)
{
    // Fixed-size values of every row of a block, not only the first.
    TluSQLQuery q(&conn);
    // 120 rows in blocks of 50 arrive as 50, 50 and 20, so values after the first row of each
    // block and in a short final block are all compared.
    q.SetBlockSize(50);
    q.SetSQL(
        QStringLiteral("SELECT DATE '2020-01-01' + G, TIME '00:00:00' + G * INTERVAL '1 minute', "
                       "TIMESTAMP '2021-03-28 01:00:00' + G * INTERVAL '1 hour', G "
                       "FROM generate_series(0, 119) G"));
    q.Open();
    int g = 0;
    for (; !q.Eof(); q.Next(), ++g) {
        ASSERT_EQ(q.Value(0).toDate(), QDate(2020, 1, 1).addDays(g)) << g;
        ASSERT_EQ(q.Value(1).toTime(), QTime(0, 0).addSecs(g * 60)) << g;
        // Expected stamps are built in UTC and advanced by seconds, so each row is exactly g hours
        // after the first whatever the machine's time zone.
        ASSERT_EQ(q.Value(2).toDateTime(),
                  QDateTime(QDate(2021, 3, 28), QTime(1, 0), Qt::UTC).addSecs(qint64(g) * 3600))
            << g;
        ASSERT_EQ(q.Value(3).toInt(), g);
    }
    EXPECT_EQ(g, 120);
}

// Checks the type mapping: integer and bigint both as qlonglong, float8 as double, numeric as its
// exact text, text types as QString, dates and time stamps as QDate and UTC QDateTime with
// milliseconds, bytea as QByteArray, and NULL through IsNull.
TEST_F(Odbc, columnsComeBackAsQtValues)
{
    TluSQLQuery q(&conn);
    q.SetSQL(QStringLiteral(
        "SELECT 42::integer \"I\", 9000000000::bigint \"BIG\", 1.5::float8 \"F\", "
        "12.34::numeric(10,2) \"DEC\", 'abc'::varchar(10) \"V\", '日本語'::varchar(10) \"J\", "
        "DATE '2024-02-29' \"D\", TIMESTAMP '2024-02-29 12:34:56.789' \"TS\", "
        "'\\x00ff41'::bytea \"B\", NULL::integer \"N\""));
    q.Open();
    ASSERT_FALSE(q.Eof());
    ASSERT_EQ(q.FieldCount(), 10);
    EXPECT_EQ(q.Fields()[0].Name, QStringLiteral("I"));
    // Lookup by name ignores case: dec finds DEC at index 3.
    EXPECT_EQ(q.FieldIndex(QStringLiteral("dec")), 3);
    EXPECT_EQ(q.Value(QStringLiteral("I")), QVariant(qlonglong(42)));
    EXPECT_EQ(q.Value(QStringLiteral("BIG")), QVariant(qlonglong(9000000000LL)));
    EXPECT_EQ(q.Value(QStringLiteral("F")), QVariant(1.5));
    EXPECT_EQ(q.Value(QStringLiteral("DEC")), QVariant(QStringLiteral("12.34")));
    EXPECT_EQ(q.Value(QStringLiteral("V")), QVariant(QStringLiteral("abc")));
    EXPECT_EQ(q.Value(QStringLiteral("J")), QVariant(QStringLiteral("日本語")));
    EXPECT_EQ(q.Value(QStringLiteral("D")), QVariant(QDate(2024, 2, 29)));
    EXPECT_EQ(q.Value(QStringLiteral("TS")),
              QVariant(QDateTime(QDate(2024, 2, 29), QTime(12, 34, 56, 789), Qt::UTC)));
    EXPECT_EQ(q.Value(QStringLiteral("B")), QVariant(QByteArray("\x00\xff\x41", 3)));
    EXPECT_TRUE(q.IsNull(9));
    // Text read without a QVariant, and in place.
    EXPECT_EQ(q.AsString(0), QStringLiteral("42"));
    EXPECT_EQ(q.AsString(5), QStringLiteral("日本語"));
    EXPECT_EQ(q.AsString(6), QStringLiteral("2024-02-29"));
    EXPECT_TRUE(q.AsString(9).isNull());
    // Cell exposes the fetched buffer in place; size counts bytes for Utf8 and 16-bit units for
    // Utf16, which is why the two branches decode differently.
    const TluCell text = q.Cell(5);
    ASSERT_TRUE(text.kind == TluCell::Utf8 || text.kind == TluCell::Utf16);
    EXPECT_EQ(text.kind == TluCell::Utf8
                  ? QString::fromUtf8(text.data, text.size)
                  : QString::fromUtf16(reinterpret_cast<const char16_t *>(text.data), text.size),
              QStringLiteral("日本語"));
    EXPECT_EQ(q.Cell(0).kind, TluCell::Integer);
    EXPECT_EQ(q.Cell(0).integer, 42);
    EXPECT_EQ(q.Cell(9).kind, TluCell::Null);
    // A name not in the result throws ELuError rather than giving an empty value.
    EXPECT_THROW(q.Value(QStringLiteral("NO_SUCH_COLUMN")), ELuError);
    q.Next();
    EXPECT_TRUE(q.Eof());
}

// SqlLiteral writes each value as SQL text without loss: -12.340 keeps its trailing zero, an
// embedded quote is doubled, fractions of a second keep all six digits, bytea becomes an X'' hex
// literal and NULL is bare.
TEST_F(Odbc, valuesAsLiteralsGiveThemBackExactly)
{
    const QString select = QStringLiteral(
        "SELECT 42::integer, 0.1::float8, -12.340::numeric(10,3), 'it''s'::varchar(10), "
        "'日本語'::varchar(10), DATE '2024-02-29', TIME '23:59:58', "
        "TIMESTAMP '2024-02-29 12:34:56.123456', TIMESTAMP '2024-02-29 12:34:56', "
        "'\\x00ff41'::bytea, NULL::integer, NULL::varchar");
    TluSQLQuery q(&conn);
    q.SetSQL(select);
    q.Open();
    ASSERT_FALSE(q.Eof());
    QStringList literals;
    for (int c = 0; c < q.FieldCount(); ++c)
        literals << q.SqlLiteral(c);
    q.Close();
    EXPECT_EQ(literals, (QStringList{"42", "0.1", "-12.340", "'it''s'", "'日本語'", "'2024-02-29'",
                                     "'23:59:58'", "'2024-02-29 12:34:56.123456'",
                                     "'2024-02-29 12:34:56'", "X'00FF41'", "NULL", "NULL"}));
    // Each literal, read back by the server in a column of the same type, is the same value.
    q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM (") + select +
             QStringLiteral(") A (I, F, D, V, J, DT, T, TS, TS0, B, N, NV) WHERE I = ") +
             literals[0] + QStringLiteral(" AND F = ") + literals[1] + QStringLiteral(" AND D = ") +
             literals[2] + QStringLiteral(" AND V = ") + literals[3] + QStringLiteral(" AND J = ") +
             literals[4] + QStringLiteral(" AND DT = ") + literals[5] +
             QStringLiteral(" AND T = ") + literals[6] + QStringLiteral(" AND TS = ") +
             literals[7] + QStringLiteral(" AND TS0 = ") + literals[8] +
             QStringLiteral(" AND B = '\\x00ff41'::bytea"));
    // COUNT(*) is 1 only if every literal compared equal to its column; bytea is compared through
    // the server's escape syntax instead of its X'' literal, and the two NULL columns are left out
    // because NULL never compares equal.
    q.Open();
    EXPECT_EQ(q.AsString(0), QStringLiteral("1"));
    q.Close();
}

TEST_F(Odbc, everyBindPolicyReadsTheSameExactValues)
{
    // Characters of one to four UTF-8 bytes filling their columns, DECIMAL(31,x) extremes,
    // time stamps with fractions, and a value longer than its described size.
    const QString select = QStringLiteral(
        "SELECT 'aé日𠮷'::varchar(4), '日本語'::char(3), ''::varchar(5), NULL::varchar(5), "
        "-9999999999999999999999999999.999::numeric(31,3), "
        "0.0000000000000000000000000000001::numeric(31,31), 2147483647::integer, "
        "(-9223372036854775808)::bigint, TIMESTAMP '0001-01-01 00:00:00.000001', "
        "TIMESTAMP '9999-12-31 23:59:59.999999', repeat('語', 300)::varchar(300) "
        "FROM generate_series(1, 3)");
    // Time stamps in the QVariant are cut to milliseconds (.999999 reads as 999 ms) while the
    // literal keeps microseconds; the last value is 300 three-byte characters, 900 bytes in UTF-8,
    // in a column described as 300 long.
    const QVariantList expected = {
        QStringLiteral("aé日𠮷"),
        QStringLiteral("日本語"),
        QStringLiteral(""),
        QVariant(),
        QStringLiteral("-9999999999999999999999999999.999"),
        QStringLiteral("0.0000000000000000000000000000001"),
        qlonglong(2147483647),
        qlonglong(std::numeric_limits<qint64>::min()),
        QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC),
        QString(300, u'語'),
    };
    const QStringList literals = {
        "'aé日𠮷'", "'日本語'", "''", "NULL", "-9999999999999999999999999999.999",
        "0.0000000000000000000000000000001", "2147483647", "-9223372036854775808",
        "'0001-01-01 00:00:00.000001'", "'9999-12-31 23:59:59.999999'",
        QStringLiteral("'") + QString(300, u'語') + u'\''};
    const TluBindPolicy standard;
    // The standard policy and three others varying the UTF-8 text and decimal flags and the block
    // row limit; a limit of 2 over three rows forces a partial second block, and 1 fetches row by
    // row.
    const TluBindPolicy policies[] = {standard, {true, true, 2000}, {true, false, 2}, {false, true, 1}};
    for (const TluBindPolicy &policy : policies) {
        SCOPED_TRACE(testing::Message() << "utf8 text " << policy.Utf8Text << ", utf8 decimal "
                                        << policy.Utf8Decimal << ", block " << policy.MaxBlockRows);
        conn.SetBindPolicy(policy);
        TluSQLQuery q(&conn);
        q.SetSQL(select);
        q.Open();
        int rows = 0;
        for (; !q.Eof(); q.Next(), ++rows) {
            for (int c = 0; c < q.FieldCount(); ++c) {
                EXPECT_EQ(q.Value(c), expected[c]) << "column " << c;
                EXPECT_EQ(q.SqlLiteral(c), literals[c]) << "column " << c;
            }
            const TluCell text = q.Cell(0);
            // Cell(0) shows which buffer the policy chose: UTF-8 text binds hand back Utf8 cells,
            // otherwise Utf16.
            EXPECT_EQ(text.kind, policy.Utf8Text ? TluCell::Utf8 : TluCell::Utf16);
        }
        EXPECT_EQ(rows, 3);
    }
}

TEST_F(Odbc, theConnectionChoosesTheBindsOfItsDriver)
{
    // The fixture's connection uses psqlodbc, and the policy it holds matches what BindPolicyFor
    // gives for its driver, DBMS and process locale.
    EXPECT_TRUE(conn.DriverName().startsWith(QLatin1StringView("psqlodbc")));
    EXPECT_EQ(conn.BindPolicy(), BindPolicyFor(conn.DriverName(), conn.DbmsName(),
                                               ProcessUsesUtf8()));
    struct Case
    {
        const char *driver;
        bool utf8Locale;
        TluBindPolicy policy;
    } cases[] = {
        {"psqlodbcw.so", true, {true, true, 2000}},
        {"PSQLODBC35W.DLL", true, {true, true, 2000}},
        {"psqlodbcw.so", false, {}},
        {"libpdodbc.so", true, {}}, // the HiRDB driver keeps the standard binds
        {"", true, {}},
    };
    // psqlodbc names, lower-case .so or upper-case .DLL, get UTF-8 text and decimals with 2000-row
    // blocks only under a UTF-8 locale; a non-UTF-8 locale, another driver or an empty name keeps
    // the default policy.
    for (const Case &c : cases)
        EXPECT_EQ(BindPolicyFor(QString::fromLatin1(c.driver), QStringLiteral("HiRDB"),
                                c.utf8Locale),
                  c.policy)
            << c.driver << " " << c.utf8Locale;
}

TEST_F(Odbc, longValuesAreReadWhole)
{
    // Four runs: UTF-16 and UTF-8 binds, each with long values read in blocks and row by row.
    for (bool utf8 : {false, true}) {
        conn.SetBindPolicy({utf8, utf8, 2000});
        for (bool inBlocks : {true, false}) {
            SCOPED_TRACE(testing::Message() << (inBlocks ? "in blocks" : "row by row")
                                            << (utf8 ? ", UTF-8 binds" : ", UTF-16 binds"));
            conn.SetGetDataInBlocks(inBlocks);
            readLongValues();
        }
    }
}

// Reads five rows of long values and checks each in full against text rebuilt from the row number.
void Odbc::readLongValues()
{
    TluSQLQuery q(&conn);
    q.SetBlockSize(3);
    // Text of unknown length, long text with multi-byte characters, binary, and a plain
    // column after them.
    q.SetSQL(
        QStringLiteral("SELECT G, repeat('x', G * 700)::varchar, repeat('あい', G * 40000)::text, "
                       "decode(repeat('00ff', G * 30000), 'hex'), G * 2 "
                       "FROM generate_series(1, 5) G"));
    // Row g holds 700·g characters of varchar, 80000·g characters of text from a two-character
    // pair and 60000·g bytes of binary, so row 5 has 3500 characters, 400000 characters and 300000
    // bytes; blocks of 3 over five rows come as 3 and 2, and the last column checks that later
    // columns still read correctly.
    q.Open();
    int row = 0;
    for (; !q.Eof(); q.Next()) {
        ++row;
        ASSERT_EQ(q.Value(0).toInt(), row);
        EXPECT_EQ(q.Value(1).toString(), QString(row * 700, u'x')) << row;
        EXPECT_EQ(q.Value(2).toString(), QStringLiteral("あい").repeated(row * 40000)) << row;
        EXPECT_EQ(q.Value(3).toByteArray(), QByteArray("\x00\xff", 2).repeated(row * 30000)) << row;
        EXPECT_EQ(q.Value(4).toInt(), row * 2);
    }
    EXPECT_EQ(row, 5);
}

// Parameters are counted per occurrence in text order, so :B, :A, :B give three; the :A inside a
// string literal and the :C after -- are not parameters.
TEST_F(Odbc, parametersAreBoundInOrderOfAppearance)
{
    TluSQLQuery q(&conn);
    q.SetSQL(QStringLiteral("SELECT CAST(:B AS VARCHAR(10)) \"B\", CAST(:A AS VARCHAR(10)) \"A\", "
                            "':A' \"L\", CAST(:B AS VARCHAR(10)) \"B2\" -- :C\n"));
    ASSERT_EQ(q.ParamCount(), 3);
    EXPECT_EQ(q.ParamName(0), QStringLiteral("B"));
    EXPECT_EQ(q.ParamName(1), QStringLiteral("A"));
    q.SetParamValue(0, QStringLiteral("first"));
    q.SetParamValue(1, QStringLiteral("O'Hara"));
    // Index 2 is the second :B, so only column B2 comes back NULL while B keeps its value.
    q.SetParamValue(2, QVariant());
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Value(0).toString(), QStringLiteral("first"));
    EXPECT_EQ(q.Value(1).toString(), QStringLiteral("O'Hara"));
    EXPECT_EQ(q.Value(2).toString(), QStringLiteral(":A"));
    EXPECT_TRUE(q.IsNull(3));
    q.Close();
    // The lower-case name finds B and sets every occurrence, so columns 0 and 3 both read 7, the
    // integer reaching the VARCHAR cast as its text.
    EXPECT_TRUE(q.SetParamByName(QStringLiteral("b"), qlonglong(7)));
    q.Open();
    EXPECT_EQ(q.Value(0).toString(), QStringLiteral("7"));
    EXPECT_EQ(q.Value(3).toString(), QStringLiteral("7"));
}

// With SetParamCheck(false) nothing is parsed for parameters, so ':A' stays text; the statement
// runs even with its trailing WITHOUT LOCK, the literal holding the same words comes back
// unchanged, and SQL() still returns the text exactly as set.
TEST_F(Odbc, textWithoutParameterParsingIsSentAdaptedButOtherwiseAsItStands)
{
    TluSQLQuery q(&conn);
    q.SetParamCheck(false);
    q.SetSQL(QStringLiteral("SELECT ':A' \"L\", 'WITHOUT LOCK' \"W\" WITHOUT LOCK"));
    EXPECT_EQ(q.ParamCount(), 0);
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Value(0).toString(), QStringLiteral(":A"));
    EXPECT_EQ(q.Value(1).toString(), QStringLiteral("WITHOUT LOCK"));
    EXPECT_EQ(q.SQL(), QStringLiteral("SELECT ':A' \"L\", 'WITHOUT LOCK' \"W\" WITHOUT LOCK"));
}

// 42P01 is the standard SQLSTATE for an undefined table; PostgreSQL folds the unquoted name to
// lower case, which is why the message is searched for in lower case.
TEST_F(Odbc, failedStatementRaisesTheDriversTextAndClosesTheQuery)
{
    TluSQLQuery q(&conn);
    q.SetSQL(QStringLiteral("SELECT * FROM NO_SUCH_TABLE_XYZ"));
    try {
        q.Open();
        FAIL() << "no error for a missing table";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1StringView("no_such_table_xyz"))) << e.what();
        EXPECT_EQ(e.SqlState(), QStringLiteral("42P01"));
    }
    // The failed Open leaves the query inactive rather than half open.
    EXPECT_FALSE(q.Active());
    // The connection goes on working.
    q.SetSQL(QStringLiteral("SELECT 1"));
    q.Open();
    EXPECT_EQ(q.Value(0).toInt(), 1);
}

TEST_F(Odbc, execSQLCountsChangedRowsAndTransactionsEndAsAsked)
{
    TluSQLQuery q(&conn);
    // The temporary table is created before BeginTrans so the rollback below removes only the
    // inserted rows, not the table.
    q.SetSQL(QStringLiteral("CREATE TEMPORARY TABLE ODSQL_TMP (N INTEGER)"));
    q.ExecSQL();
    conn.BeginTrans();
    EXPECT_TRUE(conn.InTransaction());
    q.SetSQL(QStringLiteral("INSERT INTO ODSQL_TMP SELECT G FROM generate_series(1, 5) G"));
    // ExecSQL returns the number of rows changed, here the five from generate_series.
    EXPECT_EQ(q.ExecSQL(), 5);
    conn.RollbackTrans();
    EXPECT_FALSE(conn.InTransaction());
    q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM ODSQL_TMP"));
    q.Open();
    EXPECT_EQ(q.Value(0).toInt(), 0);
    q.Close();
    conn.BeginTrans();
    q.SetSQL(QStringLiteral("INSERT INTO ODSQL_TMP VALUES (1)"));
    q.ExecSQL();
    conn.CommitTrans();
    q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM ODSQL_TMP"));
    q.Open();
    EXPECT_EQ(q.Value(0).toInt(), 1);
    // After CommitTrans no transaction is open, so a second commit throws EDatabaseError.
    EXPECT_THROW(conn.CommitTrans(), EDatabaseError);
}

// Open blocks the worker in a 30 s pg_sleep while the main thread calls Cancel on the same query;
// finishing under 15 s, half the sleep, shows the statement was stopped and not completed, and the
// cancelled Open must throw.
TEST_F(Odbc, cancelFromAnotherThreadStopsARunningStatement)
{
    TluSQLQuery q(&conn);
    q.SetSQL(QStringLiteral("SELECT pg_sleep(30)"));
    std::atomic_bool done{false};
    QString error;
    QElapsedTimer timer;
    // Started before the worker so the elapsed time covers the whole run, including the 500 ms
    // wait.
    timer.start();
    std::thread worker([&] {
        try {
            q.Open();
        } catch (const EDatabaseError &e) {
            error = e.message();
        }
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Repeated in case the first request came before the statement reached the server.
    while (!done && timer.elapsed() < 20000) {
        q.Cancel();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // join also makes the worker's write of error visible before it is read here.
    worker.join();
    EXPECT_LT(timer.elapsed(), 15000);
    EXPECT_FALSE(error.isEmpty()) << "the cancelled statement reported success";
    // The connection stays usable.
    q.SetSQL(QStringLiteral("SELECT 2"));
    q.Open();
    EXPECT_EQ(q.Value(0).toInt(), 2);
}

// A password holding ;, {, }, = and a blank is set on the server; logging on with it must succeed
// while its part before the blank fails, which shows the whole value reached the server as one
// attribute.
TEST_F(Odbc, passwordWithConnectionStringSyntaxReachesTheServerWhole)
{
    // No login may create roles: TARO, whom no other test logs on as, changes his own password
    // and changes it back on the same connection, whatever happens in between.
    const QString original = QStringLiteral("YAMADA");
    LogonValues v = testLogon();
    v.UserID = QStringLiteral("TARO");
    v.Password = original;
    TluSQLConnection taro;
    taro.Open(LogonConnectionString(v, false));
    TluSQLQuery q(&taro);
    const QString password = QStringLiteral("A;B}C{D=E UID=X");
    q.SetSQL(QStringLiteral("ALTER ROLE CURRENT_USER PASSWORD '%1'").arg(password));
    q.ExecSQL();
    // The guard exists only once the change succeeded and runs on any exit from the test body,
    // putting the original password back over the same connection.
    auto restore = qScopeGuard([&] {
        try {
            q.SetSQL(QStringLiteral("ALTER ROLE CURRENT_USER PASSWORD '%1'").arg(original));
            q.ExecSQL();
        } catch (const EDatabaseError &e) {
            ADD_FAILURE() << "TARO's password was not set back: " << e.what();
        }
    });

    v.Password = password;
    TluSQLConnection c;
    EXPECT_NO_THROW(c.Open(LogonConnectionString(v, false)));
    EXPECT_TRUE(c.Connected());
    c.Close();
    v.Password = QStringLiteral("A;B}C{D=E");
    EXPECT_THROW(c.Open(LogonConnectionString(v, false)), EDatabaseError);
}

// Types the bind table has no entry for come back as their text.
TEST_F(Odbc, resultColumnsOfUnhandledTypesAreReadAsText)
{
    const struct
    {
        QString select;
        QString text;
    } cases[] = {
        {QStringLiteral("pg_sleep(0)"), QString()},
        {QStringLiteral("INTERVAL '1 day 02:00:00'"), QStringLiteral("1 day 02:00:00")},
        {QStringLiteral("'(1,2)'::point"), QStringLiteral("(1,2)")},
        {QStringLiteral("'{\"a\": 1}'::jsonb"), QStringLiteral("{\"a\": 1}")},
        {QStringLiteral("'<a/>'::xml"), QStringLiteral("<a/>")},
    };
    for (const auto &c : cases) {
        TluSQLQuery q(&conn);
        q.SetSQL(QStringLiteral("SELECT ") + c.select + QStringLiteral(" \"V\""));
        try {
            q.Open();
        } catch (const ELuError &e) {
            ADD_FAILURE() << c.select.toStdString() << ": " << e.what();
            continue;
        }
        ASSERT_FALSE(q.Eof()) << c.select.toStdString();
        EXPECT_EQ(q.Fields()[0].Name, QStringLiteral("V"));
        EXPECT_EQ(q.AsString(0), c.text) << c.select.toStdString();
    }
}

// The driver would read the text only up to the NUL and run what comes before it.
TEST_F(Odbc, statementTextWithNulIsRefusedNotCut)
{
    // The NUL sits between two select items, so a driver stopping there would run SELECT 1 and
    // succeed; the whole text must be refused, through Open with parameter parsing and through
    // ExecSQL without it.
    const QString text =
        QStringLiteral("SELECT 1 \"A\"") + QChar(u'\0') + QStringLiteral(", 2 \"B\"");
    const QString refused =
        QStringLiteral("SQL文にNUL文字(U+0000)が含まれているため、実行できません。");
    TluSQLQuery q(&conn);
    q.SetSQL(text);
    try {
        q.Open();
        FAIL() << "a text with U+0000 was run; fields: " << q.FieldCount();
    } catch (const ELuError &e) {
        EXPECT_EQ(e.message(), refused);
    }
    EXPECT_FALSE(q.Active());
    q.SetParamCheck(false);
    q.SetSQL(QStringLiteral("SET search_path = scott") + QChar(u'\0'));
    try {
        q.ExecSQL();
        FAIL() << "a text with U+0000 was run";
    } catch (const ELuError &e) {
        EXPECT_EQ(e.message(), refused);
    }
}

// Failures the driver has no text for reach the user in Japanese.
TEST_F(Odbc, failuresWithoutADriverTextAreExplainedInJapanese)
{
    // closed is never opened, giving a query with no connection; q has one parameter, so index 1
    // is out of range and the message counts parameters from one.
    TluSQLConnection closed;
    TluSQLQuery unconnected(&closed);
    unconnected.SetSQL(QStringLiteral("SELECT 1"));
    TluSQLQuery q(&conn);
    q.SetSQL(QStringLiteral("SELECT 1 \"A\" WHERE 1 = :X"));
    const struct
    {
        const char *what;
        std::function<void()> act;
        QString message;
    } cases[] = {
        {"open without a connection", [&] { unconnected.Open(); },
         QStringLiteral("データベースに接続されていません。")},
        {"commit without a transaction", [&] { conn.CommitTrans(); },
         QStringLiteral("トランザクションが開始されていません。")},
        {"parameter out of range", [&] { q.SetParamValue(1, 1); },
         QStringLiteral("パラメータ 2 は存在しません。")},
        {"unknown column", [&] { q.Value(QStringLiteral("NO_SUCH")); },
         QStringLiteral("結果に列 NO_SUCH がありません。")},
    };
    for (const auto &c : cases) {
        try {
            c.act();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const ELuError &e) {
            EXPECT_EQ(e.message(), c.message) << c.what;
        }
    }
}

} // namespace

// 2024 is a leap year, so 2024-02-28 plus one day is 2024-02-29; the QDateTime parameter has no
// time spec and must come back equal, milliseconds included.
TEST_F(Odbc, datesTimesAndTimeStampsAreBoundInTheirTypes)
{
    TluSQLQuery q(&conn);
    q.SetSQL(QStringLiteral("SELECT CAST(:D AS DATE) + 1 \"D\", CAST(:T AS TIME) \"T\", "
                            "CAST(:S AS TIMESTAMP) \"S\""));
    q.SetParamValue(0, QDate(2024, 2, 28));
    q.SetParamValue(1, QTime(23, 59, 58));
    q.SetParamValue(2, QDateTime(QDate(1999, 12, 31), QTime(0, 0, 1, 250)));
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Value(0), QVariant(QDate(2024, 2, 29)));
    EXPECT_EQ(q.Value(1), QVariant(QTime(23, 59, 58)));
    EXPECT_EQ(q.Value(2), QVariant(QDateTime(QDate(1999, 12, 31), QTime(0, 0, 1, 250))));
}

// ExecArray runs the INSERT once per row of values and reports in done how many ran. The first
// array mixes a string id, stored as 2, with NULLs; the second fails on its duplicate key 1 with
// the driver's text, and the final read shows its row 4 was not kept.
TEST_F(Odbc, parameterArraysRunEveryRowOrFailWithTheDriversText)
{
    TluSQLQuery q(&conn);
    q.SetParamCheck(false);
    q.SetSQL(
        QStringLiteral("CREATE TEMPORARY TABLE LU_ARRAY (ID INTEGER PRIMARY KEY, T VARCHAR(5), "
                       "S TIMESTAMP)"));
    q.ExecSQL();
    // Parameter parsing is off for the DDL and back on for the INSERT, whose :I, :T and :S take
    // the three values of each row.
    q.SetParamCheck(true);
    q.SetSQL(QStringLiteral("INSERT INTO LU_ARRAY (ID, T, S) VALUES (:I, :T, :S)"));
    const QDateTime stamp(QDate(2024, 3, 30), QTime(0, 0, 1));
    QList<QVariantList> rows{{qlonglong(1), QStringLiteral("a"), stamp},
                             {QStringLiteral("2"), QVariant(), QVariant()},
                             {qlonglong(3), QStringLiteral("ccccc"), stamp.addDays(1)}};
    qint64 done = -1;
    ASSERT_TRUE(q.ExecArray(rows, &done));
    EXPECT_EQ(done, 3);
    rows = {{qlonglong(4), QStringLiteral("d"), stamp}, {qlonglong(1), QStringLiteral("x"), stamp}};
    try {
        q.ExecArray(rows, &done);
        FAIL() << "no error for a duplicate key";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1StringView("lu_array_pkey"))) << e.what();
    }
    // The duplicate is the second row, so fewer than two rows may be counted as done.
    EXPECT_LT(done, 2);
    // A single execution reports the driver's own text too.
    q.SetParamValue(0, qlonglong(1));
    q.SetParamValue(1, QStringLiteral("y"));
    q.SetParamValue(2, QVariant());
    EXPECT_THROW(
        {
            try {
                q.ExecSQL();
            } catch (const EDatabaseError &e) {
                EXPECT_TRUE(e.message().contains(QLatin1StringView("lu_array_pkey"))) << e.what();
                throw;
            }
        },
        EDatabaseError);
    TluSQLQuery read(&conn);
    read.SetSQL(QStringLiteral("SELECT ID, T, S FROM LU_ARRAY ORDER BY ID"));
    read.Open();
    QStringList seen;
    for (; !read.Eof(); read.Next())
        seen << read.AsString(0) + u'|' + read.AsString(1) + u'|' +
                    (read.IsNull(2) ? QStringLiteral("-")
                                    : read.Value(2).toDateTime().toString(
                                          QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("1|a|2024-03-30T00:00:01"), QStringLiteral("2||-"),
                                 QStringLiteral("3|ccccc|2024-03-31T00:00:01")}));
}
