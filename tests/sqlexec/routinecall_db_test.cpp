// The stored program and script runs against the compatibility database.

#include "sqlexec/explainplan.h"
#include "sqlexec/routinecall.h"
#include "sqlexec/scriptrun.h"

#include "../session/sessionfixture.h"

#include <QTemporaryDir>

namespace {

// Runner passed to RunRoutineCall that does the work at once on the calling thread.
const auto kDirect = [](const std::function<void()> &work) { work(); };

class RoutineCallDb : public SessionFixture
{
protected:
    // Drops both routines the tests create and ignores any error, so each test starts without
    // them.
    void dropAll() override
    {
        for (const char *sql : {"DROP PROCEDURE IF EXISTS SCOTT.LU_SPLIT",
                                "DROP FUNCTION IF EXISTS SCOTT.LU_HALF"}) {
            try {
                session.ExecSQL(QString::fromUtf8(sql));
            } catch (const std::exception &) {
            }
        }
    }

    // Reads a routine's parameters in two dictionary queries. The first gives its specific name
    // from the first column of the first row. The second lists the parameter rows for that
    // specific name, whose columns 1, 2, 3 and 5 fill a RoutineParamRow before
    // RoutineParamsFromRows turns them into parameters for the given kind.
    QList<RoutineParam> loadParams(int kind, const QString &name)
    {
        TluSQLQuery &names = session.OpenSQLParams(RoutineSpecificNamesSQL(), {"SCOTT", name});
        const QString specific = names.AsString(0);
        names.Close();
        TluSQLQuery &q = session.OpenSQLParams(RoutineParamsSQL(), {"SCOTT", name, specific});
        QList<RoutineParamRow> rows;
        for (; !q.Eof(); q.Next())
            rows << RoutineParamRow{q.AsString(1), q.AsString(2), q.AsString(3), q.AsString(5)};
        q.Close();
        return RoutineParamsFromRows(kind, rows);
    }
};

TEST_F(RoutineCallDb, procedureReturnsOutAndInOutValues)
{
    exec("CREATE PROCEDURE SCOTT.LU_SPLIT(IN P_TOTAL NUMERIC, IN P_DAY DATE, OUT P_TWICE NUMERIC, "
         "INOUT P_COUNT INTEGER) LANGUAGE plpgsql AS $$ BEGIN P_TWICE := P_TOTAL * 2; "
         "P_COUNT := P_COUNT + extract(day from P_DAY); END $$");
    // Kind 51 is used for procedures here, and 52 for the function below.
    QList<RoutineParam> params = loadParams(51, "LU_SPLIT");
    ASSERT_EQ(params.size(), 4);
    EXPECT_EQ(params[2].image, rpOut);
    EXPECT_EQ(params[3].image, rpInOut);
    // Nineteen significant digits, more than a double holds exactly.
    params[0].value = "123456789012345678.5";
    // Typed in slash form; the Japanese locale passed to RunRoutineCall is what reads it.
    params[1].value = "2024/01/02";
    params[3].value = "41";
    TluSQLQuery query(&session.dmHiRDB->Connection);
    const QStringList lines =
        RunRoutineCall(query, 51, "SCOTT", "LU_SPLIT", params, kDirect, QLocale(QLocale::Japanese));
    // Every digit of the decimal comes back.
    EXPECT_EQ(params[2].value, "246913578024691357.0");
    // 41 plus the day of 2024/01/02 gives 43.
    EXPECT_EQ(params[3].value, "43");
    EXPECT_EQ(lines, (QStringList{"【 実行後パラメータ値 】", "P_TOTAL : 123456789012345678.5",
                                  "P_DAY : 2024/01/02",
                                  "P_TWICE : 246913578024691357.0", "P_COUNT : 43"}));
    // RunRoutineCall leaves the query closed once the outputs are read.
    EXPECT_FALSE(query.Active());
}

TEST_F(RoutineCallDb, outAndInOutMarkersAreBoundAsOutputParameters)
{
    exec("CREATE PROCEDURE SCOTT.LU_SPLIT(IN P_TOTAL INTEGER, OUT P_TWICE INTEGER, "
         "INOUT P_COUNT INTEGER) LANGUAGE plpgsql AS $$ BEGIN P_TWICE := P_TOTAL * 2; "
         "P_COUNT := P_COUNT + 3; END $$");
    TluSQLQuery query(&session.dmHiRDB->Connection);
    query.SetParamCheck(true);
    query.SetSQL("CALL SCOTT.LU_SPLIT(21, :B, :C)");
    // Only the two markers count as parameters; the literal 21 does not.
    ASSERT_EQ(query.ParamCount(), 2);
    query.SetParamValue(0, QVariant());
    query.SetParamDirection(0, TluSQLQuery::ParamDirection::Output);
    query.SetParamValue(1, QStringLiteral("4"));
    query.SetParamDirection(1, TluSQLQuery::ParamDirection::InputOutput);
    // 21 * 2 gives 42 for :B, and 4 + 3 gives 7 for :C.
    query.Open();
    // What the driver returned in the parameters themselves, not in a result row.
    EXPECT_EQ(query.ParamOutput(0).toString(), "42");
    EXPECT_EQ(query.ParamOutput(1).toString(), "7");
    query.Close();
}

TEST_F(RoutineCallDb, functionIsCalledThroughTheDictionaryRow)
{
    exec("CREATE FUNCTION SCOTT.LU_HALF(P_VALUE INTEGER, P_TEXT VARCHAR, P_AT TIMESTAMP) "
         "RETURNS VARCHAR LANGUAGE sql AS $$ SELECT (P_VALUE / 2) || P_TEXT || "
         "to_char(P_AT, 'HH24:MI') $$");
    QList<RoutineParam> params = loadParams(52, "LU_HALF");
    ASSERT_EQ(params.size(), 4);
    // For a function the first entry is the result, so the three declared parameters sit at
    // indexes 1 to 3.
    EXPECT_EQ(params[0].image, rpResult);
    params[1].value = "10";
    // Character values are given with their quotes, as the literal to send.
    params[2].value = "'x'";
    params[3].value = "2024/01/02 13:45:00";
    TluSQLQuery query(&session.dmHiRDB->Connection);
    RunRoutineCall(query, 52, "SCOTT", "LU_HALF", params, kDirect, QLocale(QLocale::Japanese));
    // 10 / 2 gives 5, joined with x and with 13:45 taken from the timestamp.
    EXPECT_EQ(params[0].value, "5x13:45");
}

TEST_F(RoutineCallDb, demoProcedureWithInOutCommitsNothingByItself)
{
    // ADD_ORDER is not created by this fixture. Parameters 0 to 2 are given values, and parameter
    // 3 comes back holding the ORDER_ID counted below.
    QList<RoutineParam> params = loadParams(51, "ADD_ORDER");
    ASSERT_EQ(params.size(), 4);
    params[0].value = "1";
    params[1].value = "1";
    params[2].value = "2";
    TluSQLQuery query(&session.dmHiRDB->Connection);
    RunRoutineCall(query, 51, "SCOTT", "ADD_ORDER", params, kDirect);
    EXPECT_FALSE(params[3].value.isEmpty());
    // A count of 0 after the rollback shows that nothing the call did had been committed.
    session.ExecSQL("ROLLBACK");
    TluSQLQuery &q = session.OpenSQL("SELECT COUNT(*) FROM SCOTT.ORDERS WHERE ORDER_ID = " +
                                     params[3].value);
    EXPECT_EQ(q.AsString(0), "0");
    q.Close();
}

} // namespace
