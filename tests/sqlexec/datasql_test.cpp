/*
 * Checks the SQL text builders behind the data view: sorting, row limits, summaries, the table
 * data statement made from WHERE grid rows, finding the one table of a query, and the bound
 * statements that write an edited row back. Most tests are tables of input and expected text. One
 * test feeds queries from a generator seeded with a fixed number through RowLimitSQL and compares
 * literal, name and comment tokens before and after. WITHOUT LOCK recurs because the builders
 * append it to the statements they make and move an existing one to the end, and the tests pin
 * where it lands and that it is never doubled.
 */
#include "sqlexec/datasql.h"

#include "sqltext/lockclause.h"
#include "sqltext/sqlstatement.h"

#include "qtprint.h"
#include "sqlrewritecheck.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

// Column 0 returns the base as it is; a positive column appends ORDER BY n, with DESC if asked,
// then an upper-case WITHOUT LOCK and a blank, moving a lock clause already in the base; a base
// that already has ORDER BY is returned untouched even when DESC is asked.
TEST(SortedSQL, appendsTheSortUnlessTheStatementIsOrdered)
{
    const struct
    {
        QString base;
        int column;
        bool desc;
        QString expected;
    } cases[] = {
        {"SELECT * FROM T", 0, false, "SELECT * FROM T"},
        {"SELECT * FROM T", 2, false, "SELECT * FROM T ORDER BY 2 WITHOUT LOCK "},
        {"SELECT * FROM T", 3, true, "SELECT * FROM T ORDER BY 3 DESC WITHOUT LOCK "},
        {"SELECT * FROM T without lock", 1, false, "SELECT * FROM T ORDER BY 1 WITHOUT LOCK "},
        {"SELECT * FROM T order by A", 1, true, "SELECT * FROM T order by A"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SortedSQL(c.base, c.column, c.desc), c.expected) << c.base.toStdString();
}

// Only the trimmed text as a whole decimal from 1 up to what an int holds passes: 99999999999
// overflows, and exponents, fractions, signs and trailing words all fail; value is only checked
// where parsing succeeds.
TEST(ParseRowLimit, acceptsWholeNumbersOfAtLeastOne)
{
    const struct
    {
        QString text;
        bool ok;
        int value;
    } cases[] = {{"10", true, 10},          {" 1000 ", true, 1000}, {"0", false, 0},
                 {"-5", false, 0},          {"1.5", false, 0},      {"10; DROP TABLE T", false, 0},
                 {"99999999999", false, 0}, {"", false, 0},         {"1e3", false, 0}};
    for (const auto &c : cases) {
        int value = 0;
        EXPECT_EQ(ParseRowLimit(c.text, value), c.ok) << c.text.toStdString();
        if (c.ok)
            EXPECT_EQ(value, c.value) << c.text.toStdString();
    }
}

// For a positive limit the query without its ORDER BY and lock clause becomes a sub-query named
// "DATA", followed by the ORDER BY, LIMIT n and the lock clause in that order; for example, the
// second case gives ... "DATA" ORDER BY "A" DESC LIMIT 50 WITHOUT LOCK. Any lock option other than
// WITHOUT LOCK or WITHOUT LOCK NOWAIT fails, NO WAIT as two words included, but only when a limit
// is asked. A trailing line comment gets a newline so the closing parenthesis or moved clause is
// not swallowed, and the ';' in the last case is dropped.
TEST(RowLimitSQL, wrapsTheQueryAndRefusesOtherLockOptions)
{
    const struct
    {
        QString sql;
        int limit;
        bool ok;
        QString expected;
    } cases[] = {
        {"SELECT * FROM T WITHOUT LOCK", 10, true,
         "SELECT * FROM (SELECT * FROM T) \"DATA\" LIMIT 10 WITHOUT LOCK"},
        {"SELECT \"A\" FROM \"S\".\"T\" WHERE A = 1 ORDER BY \"A\" DESC WITHOUT LOCK ", 50, true,
         "SELECT * FROM (SELECT \"A\" FROM \"S\".\"T\" WHERE A = 1) \"DATA\" ORDER BY \"A\" DESC "
         "LIMIT 50 WITHOUT LOCK"},
        {"SELECT * FROM T", 5, true, "SELECT * FROM (SELECT * FROM T) \"DATA\" LIMIT 5"},
        {"SELECT * FROM T WITHOUT LOCK", 0, true, "SELECT * FROM T WITHOUT LOCK"},
        {"SELECT * FROM T WITH SHARE LOCK", 10, false, ""},
        {"SELECT * FROM T WITH EXCLUSIVE LOCK NO WAIT", 10, false, ""},
        {"SELECT * FROM T WITHOUT LOCK NO WAIT", 10, false, ""},
        {"SELECT * FROM T WITH SHARE LOCK", 0, true, "SELECT * FROM T WITH SHARE LOCK"},
        {"SELECT WIDTH FROM T", 3, true, "SELECT * FROM (SELECT WIDTH FROM T) \"DATA\" LIMIT 3"},
        // Only the statement's own words are clauses.
        {"SELECT 'a WITHOUT LOCK' AS X FROM T", 5, true,
         "SELECT * FROM (SELECT 'a WITHOUT LOCK' AS X FROM T) \"DATA\" LIMIT 5"},
        {"SELECT 'a WITHOUT LOCK' AS X FROM T", 0, true, "SELECT 'a WITHOUT LOCK' AS X FROM T"},
        {"SELECT 'ORDER BY' FROM T WHERE \"WITH\" = 'NO WAIT' -- WITH\n", 2, true,
         "SELECT * FROM (SELECT 'ORDER BY' FROM T WHERE \"WITH\" = 'NO WAIT' -- WITH\n) \"DATA\" "
         "LIMIT 2"},
        {"SELECT * FROM (SELECT * FROM T ORDER BY A) X ORDER BY 1 without lock nowait", 4, true,
         "SELECT * FROM (SELECT * FROM (SELECT * FROM T ORDER BY A) X) \"DATA\" ORDER BY 1 "
         "LIMIT 4 WITHOUT LOCK NOWAIT"},
        {"SELECT * FROM T WITHOUT LOCK -- last", 0, true, "SELECT * FROM T -- last\n WITHOUT LOCK"},
        {"SELECT A - ;-- x", 3, true, "SELECT * FROM (SELECT A -  -- x\n) \"DATA\" LIMIT 3"},
    };
    for (const auto &c : cases) {
        QString result, error;
        EXPECT_EQ(RowLimitSQL(c.sql, c.limit, result, error), c.ok) << c.sql.toStdString();
        if (c.ok) {
            EXPECT_EQ(result, c.expected) << c.sql.toStdString();
            EXPECT_TRUE(error.isEmpty());
        } else {
            // On failure only the error text is checked; result is not.
            EXPECT_EQ(error, LockOptionClashText()) << c.sql.toStdString();
        }
    }
}

TEST(RowLimitSQL, changesNoLiteralNameOrCommentAndKeepsAQuery)
{
    // A fixed seed makes the 400 generated queries the same on every run, so a failure can be
    // repeated.
    SqlRewriteGenerator gen(3610);
    for (int i = 0; i < 400; ++i) {
        const QString sql = gen.query();
        for (int limit : {0, 7}) {
            QString result, error;
            ASSERT_TRUE(RowLimitSQL(sql, limit, result, error)) << sql.toStdString() << "\n" << error.toStdString();
            // The sub-query's own name "DATA" is the one token added.
            auto kept = [](const QString &text) {
                QStringList tokens = protectedSqlTokens(text, true);
                tokens.removeAll(QStringLiteral("\"DATA\""));
                return tokens;
            };
            // Literals, quoted names and comments must survive in the same order, with only the
            // sub-query name added.
            ASSERT_EQ(kept(result), kept(sql)) << sql.toStdString() << "\n" << result.toStdString();
            ASSERT_EQ(ClassifyStatement(result), SqlStatementClass::Query) << result.toStdString();
            // The lock clause is kept exactly when the query had one, and only once, at the end.
            QString before, after;
            // RemoveWithoutLock returns the text with the clause taken out and puts the clause in
            // its second argument, so a shorter result shows that a clause was found.
            RemoveWithoutLock(sql, before);
            ASSERT_EQ(RemoveWithoutLock(result, after).size() < result.size(), !before.isEmpty());
            ASSERT_EQ(after.toUpper(), before.toUpper()) << result.toStdString();
            if (!before.isEmpty())
                ASSERT_TRUE(result.endsWith(before.toUpper())) << result.toStdString();
            // With a limit of 7 both the wrapper and the LIMIT must appear; with 0 neither is
            // required.
            if (limit > 0)
                ASSERT_TRUE(result.contains(QStringLiteral(") \"DATA\"")) &&
                            result.contains(QStringLiteral(" LIMIT 7")))
                    << result.toStdString();
        }
    }
}

TEST(SortedSQL, sortsAfterALineCommentAndNotInsideALiteral)
{
    // The ORDER BY inside the literal does not count as an existing sort, and the line comment is
    // ended with a newline so the appended clause and SummarySQL's closing parenthesis stay live
    // code.
    EXPECT_EQ(SortedSQL("SELECT 'ORDER BY' FROM T -- x", 1, false),
              "SELECT 'ORDER BY' FROM T -- x\n ORDER BY 1 WITHOUT LOCK ");
    EXPECT_EQ(SummarySQL(smCount, "A", "SELECT * FROM T -- x"),
              "select count(A) from (SELECT * FROM T -- x\n) as dummy");
}

TEST(SummarySQL, quotesTheFieldAndDropsEveryLockClause)
{
    // The lock clause and outer blanks are removed before the query is wrapped as the sub-query
    // dummy; the upper-case field EMPNO stays bare while sal is double-quoted.
    EXPECT_EQ(SummarySQL(smCount, "EMPNO", " SELECT * FROM EMP WITHOUT LOCK "),
              "select count(EMPNO) from (SELECT * FROM EMP) as dummy");
    EXPECT_EQ(SummarySQL(smSum, "sal", "SELECT * FROM EMP without lock"),
              "select sum(\"sal\") from (SELECT * FROM EMP) as dummy");
    // A field with an inner double quote has it doubled inside the quotes, so A") from x; -- stays
    // one identifier and the rest of the statement is unchanged.
    EXPECT_EQ(SummarySQL(smMax, "A\") from x; --", "SELECT * FROM T"),
              "select max(\"A\"\") from x; --\") from (SELECT * FROM T) as dummy");
    // The message puts the column name in brackets, then a label chosen by the summary mode, then
    // " = " and the value as given.
    EXPECT_EQ(SummaryMessage(smAvg, "SAL", "12.5"), "[SAL]列の平均 = 12.5");
    EXPECT_EQ(SummaryMessage(smMin, "SAL", "1"), "[SAL]列の最小 = 1");
}

// One parameterised case; judging by the expected statements, the seven row fields are column,
// equal value, not-equal value, lower bound, upper bound, LIKE pattern and sort cell.
struct TableDataCase
{
    const char *name;
    QList<TluWhereRow> rows;
    QString where;
    QString expected;
    QStringList sortCells; // after the build
};

class TableDataSQL_ : public ::testing::TestWithParam<TableDataCase>
{
};

TEST_P(TableDataSQL_, buildsTheDataTabStatement)
{
    TableDataCase c = GetParam();
    // TableDataSQL rewrites the Sort cells of the rows it is given, and the test then reads them
    // back from this copy.
    QList<TluWhereRow> rows = c.rows;
    EXPECT_EQ(TableDataSQL("SCOTT", "EMP", {"EMPNO", "ENAME", "SAL"}, rows, c.where), c.expected)
        << c.name;
    QStringList cells;
    for (const auto &r : rows)
        cells << r.Sort;
    EXPECT_EQ(cells, c.sortCells) << c.name;
}

const QString kSelect = "SELECT EMPNO, ENAME, SAL FROM SCOTT.EMP";

// Test names are the case index, since the readable case names contain blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableDataSQL_,
    ::testing::Values(
        TableDataCase{"no conditions", {}, "", kSelect + " WITHOUT LOCK ", {}},
        TableDataCase{"lower bound only",
                      {{"SAL", "", "", "1000", "", "", ""}},
                      "",
                      kSelect + " WHERE SAL >= 1000 WITHOUT LOCK ",
                      {""}},
        TableDataCase{"both bounds",
                      {{"SAL", "", "", "1000", "2000", "", ""}},
                      "",
                      kSelect + " WHERE SAL BETWEEN 1000 AND 2000 WITHOUT LOCK ",
                      {""}},
        TableDataCase{"several rows and free text",
                      {{"EMPNO", "7", "8", "", "", "", ""}, {"ENAME", "", "", "", "", "'A%'", ""}},
                      "SAL > 0",
                      kSelect + " WHERE EMPNO = 7 AND EMPNO <> 8 AND ENAME LIKE 'A%' AND SAL > 0 "
                                "WITHOUT LOCK ",
                      {"", ""}},
        TableDataCase{
            "free text alone", {}, "ENAME = 'X'", kSelect + " WHERE ENAME = 'X' WITHOUT LOCK ", {}},
        TableDataCase{"sort renumbered by position, desc kept, junk emptied",
                      {{"EMPNO", "", "", "", "", "", "x"},
                       {"ENAME", "", "", "", "", "", "5 desc"},
                       {"SAL", "", "", "", "", "", "2"}},
                      "",
                      kSelect + " ORDER BY SAL,ENAME DESC WITHOUT LOCK ",
                      {"", "2 DESC", "1"}},
        TableDataCase{"lower-case column quoted",
                      {{"sal", "1", "", "", "", "", ""}},
                      "",
                      kSelect + " WHERE \"sal\" = 1 WITHOUT LOCK ",
                      {""}}),
    [](const auto &info) { return std::to_string(info.index); });

// Names ending in AND must reach the server whole, whatever follows the FROM clause.
TEST(TableDataSQL, keepsTableNamesEndingInAnd)
{
    // The filter row and the sort row let each name be checked bare, with a WHERE, with free text,
    // with both, and with an ORDER BY after it; Brand and my island show that names not all upper
    // case are double-quoted while the schema stays bare.
    const QList<TluWhereRow> filter = {{"ID", "1", "", "", "", "", ""}};
    const QList<TluWhereRow> order = {{"ID", "", "", "", "", "", "1 desc"}};
    const struct
    {
        QString schema, name;
        QList<TluWhereRow> rows;
        QString where;
        QString expected;
    } cases[] = {
        {"SCOTT", "BRAND", {}, "", "SELECT ID FROM SCOTT.BRAND WITHOUT LOCK "},
        {"SCOTT", "ISLAND", {}, "", "SELECT ID FROM SCOTT.ISLAND WITHOUT LOCK "},
        {"SCOTT", "DEMAND", order, "", "SELECT ID FROM SCOTT.DEMAND ORDER BY ID DESC WITHOUT LOCK "},
        {"SCOTT", "BRAND", filter, "", "SELECT ID FROM SCOTT.BRAND WHERE ID = 1 WITHOUT LOCK "},
        {"SCOTT", "ISLAND", {}, "ID > 0",
         "SELECT ID FROM SCOTT.ISLAND WHERE ID > 0 WITHOUT LOCK "},
        {"SCOTT", "STAND", filter, "ID < 9",
         "SELECT ID FROM SCOTT.STAND WHERE ID = 1 AND ID < 9 WITHOUT LOCK "},
        {"HAND", "EMP", {}, "", "SELECT ID FROM HAND.EMP WITHOUT LOCK "},
        {"SCOTT", "Brand", {}, "", "SELECT ID FROM SCOTT.\"Brand\" WITHOUT LOCK "},
        {"SCOTT", "my island", order, "",
         "SELECT ID FROM SCOTT.\"my island\" ORDER BY ID DESC WITHOUT LOCK "},
    };
    for (const auto &c : cases) {
        QList<TluWhereRow> rows = c.rows;
        EXPECT_EQ(TableDataSQL(c.schema, c.name, {"ID"}, rows, c.where).toStdString(),
                  c.expected.toStdString());
    }
}

// Character types, VARCHAR, CHAR and MVARCHAR here, get single quotes with inner quotes doubled,
// so O'Neil becomes 'O''Neil'; an already quoted value, other types and an empty value are
// returned as given.
TEST(AutoQuoteValue, quotesCharacterColumnsOnly)
{
    EXPECT_EQ(AutoQuoteValue("VARCHAR(10)", "O'Neil"), "'O''Neil'");
    EXPECT_EQ(AutoQuoteValue("CHAR", "'A'"), "'A'");
    EXPECT_EQ(AutoQuoteValue("INTEGER", "10"), "10");
    EXPECT_EQ(AutoQuoteValue("MVARCHAR", ""), "");
}

TEST(WhereHistoryFileName, dropsCharactersThatCouldLeaveTheFolder)
{
    EXPECT_EQ(WhereHistoryFileName("SCOTT", "EMP"), "SCOTT.EMP.ini");
    // Separators, the colon and the wildcard and quote characters are dropped while dots stay:
    // "A/.." and "B\\:*?\"<>|C" join to A...BC.ini.
    EXPECT_EQ(WhereHistoryFileName("A/..", "B\\:*?\"<>|C"), "A...BC.ini");
}

// Only a SELECT over one table, without a comma list, JOIN, GROUP BY, sub-query in FROM, UNION or
// DISTINCT, has a target, though a sub-query in WHERE is allowed. Unquoted names come back upper
// case; quoted ones keep their case, with doubled quotes undone; an alias and trailing clauses are
// ignored, and a missing schema leaves it empty.
TEST(SelectTargetTable, findsTheOneTableOfASimpleQuery)
{
    const struct
    {
        QString sql;
        bool ok;
        QString schema, name;
    } cases[] = {
        {"SELECT * FROM SCOTT.EMP", true, "SCOTT", "EMP"},
        {"select * from emp e where e.sal > 0 order by 1 without lock", true, "", "EMP"},
        {"SELECT * FROM \"Scott\".\"my \"\"t\"\"\" WHERE A = ';'", true, "Scott", "my \"t\""},
        {"SELECT * FROM A, B", false, "", ""},
        {"SELECT * FROM A JOIN B ON A.X = B.X", false, "", ""},
        {"SELECT DEPTNO, COUNT(*) FROM EMP GROUP BY DEPTNO", false, "", ""},
        {"SELECT * FROM (SELECT * FROM EMP) X", false, "", ""},
        {"SELECT * FROM A UNION SELECT * FROM B", false, "", ""},
        {"SELECT DISTINCT A FROM T", false, "", ""},
        {"UPDATE T SET A = 1", false, "", ""},
        {"SELECT * FROM T WHERE A IN (SELECT A FROM U)", true, "", "T"},
    };
    for (const auto &c : cases) {
        QString schema, name;
        EXPECT_EQ(SelectTargetTable(c.sql, schema, name), c.ok) << c.sql.toStdString();
        if (c.ok) {
            EXPECT_EQ(schema, c.schema) << c.sql.toStdString();
            EXPECT_EQ(name, c.name) << c.sql.toStdString();
        }
    }
}

// With no key fields the row is found by every non-BLOB column: PHOTO never enters a WHERE, a NULL
// original becomes IS NULL with no parameter, and the date is bound as ISO text. Parameters are
// numbered in order of appearance, SET values first. The changed flags set only ename, INSERT
// lists only the non-null fields, and COUNT ends with WITHOUT LOCK.
TEST(WriteBack, identifiesTheRowByKeyOrEveryColumn)
{
    TluWriteTarget t;
    t.Schema = "SCOTT";
    t.Name = "EMP";
    t.Columns = {"EMPNO", "ename", "PHOTO", "HIRED"};
    t.Blob = {false, false, true, false};
    const QVariantList orig = {7, QVariant(), QByteArray("x"), QDate(2020, 1, 2)};
    const QVariantList cur = {7, "New", QByteArray("x"), QDate(2020, 1, 2)};

    const struct
    {
        const char *name;
        TluBoundSQL actual;
        TluBoundSQL expected;
    } cases[] = {
        {"update by every non-BLOB column, NULL tested with IS NULL",
         UpdateRowSQL(t, orig, cur, {false, true, false, false}),
         {"UPDATE SCOTT.EMP SET \"ename\" = :P1 WHERE EMPNO = :P2 AND \"ename\" IS NULL AND "
          "HIRED = :P3",
          {"New", 7, "2020-01-02"}}},
        {"delete by every non-BLOB column",
         DeleteRowSQL(t, orig),
         {"DELETE FROM SCOTT.EMP WHERE EMPNO = :P1 AND \"ename\" IS NULL AND HIRED = :P2",
          {7, "2020-01-02"}}},
        {"insert of the filled fields",
         InsertRowSQL(t, {8, "B", QVariant(), QVariant()}),
         {"INSERT INTO SCOTT.EMP (EMPNO, \"ename\") VALUES (:P1, :P2)", {8, "B"}}},
        {"count of the rows the condition hits",
         CountRowSQL(t, orig),
         {"SELECT COUNT(*) FROM SCOTT.EMP WHERE EMPNO = :P1 AND \"ename\" IS NULL AND HIRED = "
          ":P2 WITHOUT LOCK",
          {7, "2020-01-02"}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name << "\n" << c.actual.sql.toStdString();

    // With column 0 as the key, the WHERE is narrowed to EMPNO alone, for both delete and update.
    t.KeyFields = {0};
    EXPECT_EQ(DeleteRowSQL(t, orig), (TluBoundSQL{"DELETE FROM SCOTT.EMP WHERE EMPNO = :P1", {7}}));
    EXPECT_EQ(UpdateRowSQL(t, orig, cur, {false, true, false, false}),
              (TluBoundSQL{"UPDATE SCOTT.EMP SET \"ename\" = :P1 WHERE EMPNO = :P2", {"New", 7}}));
}

} // namespace
