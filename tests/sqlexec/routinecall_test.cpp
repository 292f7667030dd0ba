/*
 * Checks, without a database, the functions for calling stored routines. BuildCall writes the
 * statement text: a CALL for kind 51, and for kind 52 a SELECT that names the result RESULT_VALUE.
 * NormalizeDateText turns locale date and time text into ISO form, and RoutineParamsFromRows turns
 * dictionary rows into parameters. PrepareRoutineValues clears outputs and reports empty inputs,
 * RoutineInputValue picks the bind values, and MapTimeLiterals rewrites TIME and TIMESTAMP calls
 * into casts.
 */
#include "sqlexec/routinecall.h"

#include "session/serveradapter.h"

#include <gtest/gtest.h>

namespace {

// Locale that reads dates typed as 2024/01/02.
const QLocale kJapan(QLocale::Japanese, QLocale::Japan);

// Builds a parameter from name, mode image, type name and typed value, in RoutineParam's field
// order.
RoutineParam param(const char *name, int image, const char *type, const char *value = "")
{
    return {QString::fromUtf8(name), image, QString::fromUtf8(type), QString::fromUtf8(value)};
}

struct CallCase
{
    const char *what;
    int kind;
    QString schema;
    QString name;
    QList<RoutineParam> params;
    QString expected;
};

class BuildCallTest : public ::testing::TestWithParam<CallCase>
{};

TEST_P(BuildCallTest, givesTheStatementText)
{
    const CallCase &c = GetParam();
    EXPECT_EQ(BuildCall(c.kind, c.schema, c.name, c.params, kJapan), c.expected) << c.what;
}

// Eleven IN parameters and a final OUT, showing that the marker number follows the position: index
// 11 gives :VAL11.
QList<RoutineParam> twelve()
{
    QList<RoutineParam> list;
    for (int i = 0; i < 11; ++i)
        list << param("P", rpIn, "INTEGER", "1");
    list << param("LAST", rpOut, "INTEGER");
    return list;
}

// IN values are written inline, with DATE, TIME and TIMESTAMP wrapped in their function around ISO
// text with doubled quotes. OUT and INOUT become :VAL markers numbered by position (C at index 2
// gives :VAL2). Other modes and a function's RESULT are left out, and lower-case schema and
// routine names are double-quoted.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuildCallTest,
    ::testing::Values(
        CallCase{"procedure with IN, DATE and OUT", 51, "S", "P",
                 {param("A", rpIn, "INTEGER", "5"), param("B", rpIn, "DATE", "2024/01/02"),
                  param("C", rpOut, "INTEGER")},
                 " CALL S.P( 5, DATE('2024-01-02'), :VAL2) "},
        CallCase{"function with a quoted character value", 52, "S", "F",
                 {param("RESULT", rpResult, "CHAR"), param("X", rpIn, "CHAR", "'abc'")},
                 " SELECT S.F( 'abc') \"RESULT_VALUE\" FROM MASTER.SQL_TABLES WHERE TABLE_NAME = "
                 "'SQL_TABLES' AND TABLE_TYPE = 'BASE TABLE'  WITHOUT LOCK"},
        CallCase{"procedure without parameters", 51, "S", "P", {}, " CALL S.P() "},
        CallCase{"twelfth node binds VAL11", 51, "S", "P", twelve(),
                 " CALL S.P( 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, :VAL11) "},
        CallCase{"lower-case names are quoted, other modes left out", 51, "s", "Proc",
                 {param("A", rpOther, "INTEGER", "1"), param("B", rpInOut, "DECIMAL", "1.5"),
                  param("C", rpIn, "TIME", "9:05")},
                 " CALL \"s\".\"Proc\"( :VAL1, TIME('09:05:00')) "},
        CallCase{"a time stamp and a quote inside a date value", 52, "S", "F",
                 {param("RESULT", rpResult, "INTEGER"), param("T", rpIn, "TIMESTAMP", "2024/1/2 3:04:05"),
                  param("D", rpIn, "DATE", "x'y")},
                 " SELECT S.F( TIMESTAMP('2024-01-02 03:04:05'), DATE('x''y')) \"RESULT_VALUE\" "
                 "FROM MASTER.SQL_TABLES WHERE TABLE_NAME = 'SQL_TABLES' AND TABLE_TYPE = "
                 "'BASE TABLE'  WITHOUT LOCK"}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

TEST(NormalizeDateText, keepsWhatWasReadAndLeavesOtherTextAlone)
{
    const QLocale germany(QLocale::German, QLocale::Germany);
    const struct
    {
        QLocale locale;
        const char *typed;
        const char *expected;
    } cases[] = {
        {kJapan, "2024/01/02", "2024-01-02"},
        {kJapan, "2024/1/2 13:04:05", "2024-01-02 13:04:05"},
        {kJapan, "13:04:05", "13:04:05"},
        {kJapan, "2024-01-02", "2024-01-02"},
        {germany, "02.01.2024", "2024-01-02"}, // neither "/" nor ":": the parsed date stays
        {kJapan, "tomorrow", "tomorrow"},
        {kJapan, "", ""},
    };
    // Single-digit parts are padded (2024/1/2 becomes 2024-01-02) and ISO text passes unchanged;
    // text that reads as no date, such as tomorrow or an empty string, comes back as typed.
    for (const auto &c : cases)
        EXPECT_EQ(NormalizeDateText(QString::fromUtf8(c.typed), c.locale), c.expected) << c.typed;
}

TEST(RoutineParamsFromRows, makesTheResultNodeAndModeImages)
{
    const QString null;
    const QList<RoutineParamRow> procedure{{"IN ", "A", "INTEGER ", null},
                                           {"OUT", "B", "CHAR", null},
                                           {"INOUT", "C", "DECIMAL", null},
                                           {"XX", "D", "DATE", null}};
    // Mode and type text are trimmed before mapping, so IN with a trailing space becomes rpIn; an
    // unknown mode such as XX gives rpOther.
    EXPECT_EQ(RoutineParamsFromRows(51, procedure),
              (QList<RoutineParam>{param("A", rpIn, "INTEGER"), param("B", rpOut, "CHAR"),
                                   param("C", rpInOut, "DECIMAL"), param("D", rpOther, "DATE")}));
    // A function's parameters are IN whatever the mode says; no parameter gives only RESULT.
    const QList<RoutineParamRow> function{{"OUT", "X", "CHAR", "VARCHAR "}};
    EXPECT_EQ(RoutineParamsFromRows(52, function),
              (QList<RoutineParam>{param("RESULT", rpResult, "VARCHAR"), param("X", rpIn, "CHAR")}));
    // A row with a null mode and name still yields the RESULT entry from its fourth column.
    EXPECT_EQ(RoutineParamsFromRows(52, {{null, null, null, "INTEGER"}}),
              (QList<RoutineParam>{param("RESULT", rpResult, "INTEGER")}));
    // Kind 3 gives an empty list.
    EXPECT_TRUE(RoutineParamsFromRows(3, procedure).isEmpty());
}

TEST(PrepareRoutineValues, emptiesOutputsAndReportsEmptyInputs)
{
    QList<RoutineParam> list{param("RESULT", rpResult, "INTEGER", "9"),
                             param("A", rpIn, "INTEGER", "1"), param("B", rpOut, "INTEGER", "7")};
    // Returns false because the one IN parameter has a value; the RESULT and OUT values are
    // cleared.
    EXPECT_FALSE(PrepareRoutineValues(list));
    EXPECT_EQ(list[0].value, "");
    EXPECT_EQ(list[2].value, "");
    list << param("C", rpInOut, "INTEGER");
    // An INOUT without a value makes it return true.
    EXPECT_TRUE(PrepareRoutineValues(list));
}

TEST(RoutineInputValue, bindsDecimalsAsTextAndNumbersAsNumbers)
{
    // DECIMAL stays text so that all 19 digits reach the server. INTEGER and FLOAT become numbers,
    // DATE text is normalized with the given locale, and empty text binds as null.
    EXPECT_EQ(RoutineInputValue(param("A", rpInOut, "DECIMAL", "12345678901234567.89")),
              QVariant(QStringLiteral("12345678901234567.89")));
    EXPECT_EQ(RoutineInputValue(param("A", rpInOut, "INTEGER", "42")), QVariant(qlonglong(42)));
    EXPECT_EQ(RoutineInputValue(param("A", rpInOut, "FLOAT", "1.5")), QVariant(1.5));
    EXPECT_EQ(RoutineInputValue(param("A", rpInOut, "DATE", "2024/01/02"), kJapan),
              QVariant(QStringLiteral("2024-01-02")));
    EXPECT_TRUE(RoutineInputValue(param("A", rpInOut, "INTEGER", "")).isNull());
}

} // namespace

namespace {

// What the compatibility server receives for the time values of a call.
TEST(MapTimeLiterals, castsTimeAndTimestampOfOneLiteralOnly)
{
    const struct
    {
        const char *sql;
        const char *expected;
    } cases[] = {
        {"CALL S.P( TIME('09:05:00'), timestamp('2024-01-02 03:04:05'))",
         "CALL S.P( CAST('09:05:00' AS TIME), CAST('2024-01-02 03:04:05' AS TIMESTAMP))"},
        {"CALL S.P( DATE('2024-01-02'))", "CALL S.P( DATE('2024-01-02'))"},
        {"CREATE TABLE T (A TIME(3), B TIMESTAMP (6))", "CREATE TABLE T (A TIME(3), B TIMESTAMP (6))"},
        {"SELECT 'TIME(''x'')' FROM T -- TIME('y')", "SELECT 'TIME(''x'')' FROM T -- TIME('y')"},
    };
    // TIME(...) and TIMESTAMP(...) around one string literal become CASTs in any letter case. DATE
    // calls, type sizes such as TIME(3), and text inside string literals or after a -- comment are
    // left unchanged.
    for (const auto &c : cases)
        EXPECT_EQ(MapTimeLiterals(QString::fromUtf8(c.sql)), c.expected) << c.sql;
}

} // namespace
