// A statement read once: what it says about itself, and the rewrites that hand it on with
// tokens instead of reading it again. Whatever tokens a rewrite hands on must be the ones the
// scanner reads in its result.

#include "sqltext/lockclause.h"
#include "sqltext/sqlstatement.h"
#include "sqltext/sqltokens.h"

#include "qtprint.h"
#include "sqlrewritecheck.h"

#include <gtest/gtest.h>

namespace {

// The number of random statements the property test below checks.
constexpr int kRounds = 400;

// The tokens the statement carries are those the scanner reads in its text.
::testing::AssertionResult carriesTheScannersTokens(const SqlStatement &s)
{
    // Compares the carried tokens with a fresh scan. Returning an AssertionResult lets a failure
    // show the statement's text.
    if (s.tokens() == ScanSqlTokens(s.text()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "tokens differ from a fresh reading of \""
                                         << s.text().toStdString() << '"';
}

// The expected reading of sql. parameterNames lists every occurrence in order, duplicates
// included, and driverText is sql with each parameter replaced by "?".
struct StatementCase
{
    const char *sql;
    const char *firstWord;
    SqlStatementClass kind;
    std::vector<const char *> parameters;
    const char *driverText;
};

// Lets gtest show a failing case by its SQL rather than its bytes.
void PrintTo(const StatementCase &c, std::ostream *os)
{
    *os << c.sql;
}

class StatementCases : public ::testing::TestWithParam<StatementCase>
{
};

TEST_P(StatementCases, readsWordKindAndParametersFromItsTokens)
{
    const StatementCase &c = GetParam();
    const SqlStatement s(QString::fromUtf8(c.sql));
    EXPECT_EQ(s.firstWord(), QString::fromUtf8(c.firstWord));
    EXPECT_EQ(s.kind(), c.kind);
    QStringList names;
    for (const char *n : c.parameters)
        names << QString::fromUtf8(n);
    EXPECT_EQ(s.parameterNames(), names);
    EXPECT_EQ(s.driverText(), QString::fromUtf8(c.driverText));
}

using C = SqlStatementClass;
// In the first case only :A becomes "?", while ':B' in a literal and :C in a comment stay.
// "A::TEXT" yields no parameter. A leading parenthesis gives an empty first word but still the
// kind Query. Text after a ";" makes the kind Other even though the first word is SELECT.
INSTANTIATE_TEST_SUITE_P(
    Statements, StatementCases,
    ::testing::Values(
        StatementCase{"/* x */ select * from T where A = :A and B = ':B' -- :C", "SELECT",
                      C::Query, {"A"}, "/* x */ select * from T where A = ? and B = ':B' -- :C"},
        StatementCase{"(SELECT 1) UNION (SELECT :X)", "", C::Query, {"X"}, "(SELECT 1) UNION (SELECT ?)"},
        StatementCase{"update T set A = :A, B = :A", "UPDATE", C::DataChange, {"A", "A"},
                      "update T set A = ?, B = ?"},
        StatementCase{"SELECT A::TEXT FROM T; DELETE FROM T", "SELECT", C::Other, {},
                      "SELECT A::TEXT FROM T; DELETE FROM T"},
        StatementCase{"-- only a comment", "", C::Other, {}, "-- only a comment"},
        StatementCase{"'SELECT'", "", C::Other, {}, "'SELECT'"}));

// Pieces that meet so that the scanner reads across them, and pieces that do not.
class BuilderJoins : public ::testing::TestWithParam<std::vector<const char *>>
{
};

// Each piece reaches the builders in two ways: as plain text, and as a range of a statement read
// with "<" and ">" around it. For "-1", the read is "<-1>" of size 4, and append(read, 1, 3) hands
// on "-1". Both results must carry the tokens of the joined text.
TEST_P(BuilderJoins, handsOnTheTokensOfTheWholeText)
{
    SqlStatementBuilder fromPieces;
    SqlStatementBuilder fromStatements;
    QString whole;
    for (const char *p : GetParam()) {
        const QString piece = QString::fromUtf8(p);
        fromPieces.append(piece);
        const SqlStatement read(QStringLiteral("<") + piece + QStringLiteral(">"));
        fromStatements.append(read, 1, read.text().size() - 1);
        whole += piece;
    }
    const SqlStatement a = fromPieces.take();
    const SqlStatement b = fromStatements.take();
    EXPECT_EQ(a.text(), whole);
    EXPECT_TRUE(carriesTheScannersTokens(a));
    EXPECT_EQ(b.text(), whole);
    EXPECT_TRUE(carriesTheScannersTokens(b));
}

// In these cases pieces merge when joined. "A -" and "-1" make a line comment, and "1.5e", "-",
// "3" make one number. "'a'" and "'b'" make one literal with a doubled quote, and "X" with "'0F'"
// makes a hex literal. " B" stays in the comment, but "\nB" leaves it.
INSTANTIATE_TEST_SUITE_P(
    Pieces, BuilderJoins,
    ::testing::Values(std::vector<const char *>{"SELECT * FROM (", "SELECT 1", ") \"DATA\" LIMIT 5"},
                      std::vector<const char *>{"A -", "-1"},
                      std::vector<const char *>{"A", "B", " C"},
                      std::vector<const char *>{"1.5e", "-", "3"},
                      std::vector<const char *>{"1", ".5"},
                      std::vector<const char *>{"'a'", "'b'"},
                      std::vector<const char *>{"X", "'0F'"},
                      std::vector<const char *>{"A -- c", " B"},
                      std::vector<const char *>{"A -- c", "\nB"},
                      std::vector<const char *>{"A 'open", " B'"},
                      std::vector<const char *>{"A /* open", " */ B"},
                      std::vector<const char *>{":", "P1"},
                      std::vector<const char *>{"/", "* c */"},
                      std::vector<const char *>{"<", ">", "="}));

// The arguments are a begin index and an exclusive end. 0 to 9 is "SELECT 'a" and 12 to 19 is "
// FROM T", which leaves an unclosed quote, so the tokens must come from reading the joined text
// again.
TEST(SqlStatementBuilder, aCutThroughATokenIsReadAgain)
{
    const SqlStatement s(QStringLiteral("SELECT 'a b' FROM T"));
    const SqlStatement cut = SqlStatementBuilder().append(s, 0, 9).append(s, 12, 19).take();
    EXPECT_EQ(cut.text(), QStringLiteral("SELECT 'a FROM T"));
    EXPECT_TRUE(carriesTheScannersTokens(cut));
}

TEST(StripSqlStatement, givesTheTextOfStripSQLCommentsWithItsTokens)
{
    const QStringList cases[] = {
        {"  REM head", "  SELECT 'a  ", "    b' AS X -- note  ", "  FROM T  ", ""},
        {"DELETE/* c */FROM T"},
        {"SELECT /* a  ", "   b */ 1 -", "/* c */-1 FROM T; DROP TABLE T"},
        {"SELECT X/*c*/'0F', \"q  ", "  r\" FROM T /* open  ", "  end"},
    };
    for (const QStringList &lines : cases) {
        // Every case runs with both values of the flag given to StripSQLComments.
        for (const bool cut : {false, true}) {
            QStringList stripped = lines;
            StripSQLComments(stripped, cut);
            const SqlStatement s = StripSqlStatement(lines, cut);
            // The expected text is the line-based stripping, joined by '\n'.
            EXPECT_EQ(s.text(), stripped.join(u'\n')) << lines.join(u'\n').toStdString();
            EXPECT_TRUE(carriesTheScannersTokens(s));
        }
    }
}

TEST(RewriteProperty, rewritesHandOnTheScannersTokens)
{
    // A fixed seed keeps the rounds the same from run to run.
    SqlRewriteGenerator gen(3701);
    for (int i = 0; i < kRounds; ++i) {
        // next() % 3 == 0 makes about one statement in three a data change.
        const QString sql = gen.next() % 3 == 0 ? gen.dataChange() : gen.query();
        const SqlStatement stripped = StripSqlStatement(sql.split(u'\n'), gen.next() % 2 == 0);
        ASSERT_TRUE(carriesTheScannersTokens(stripped)) << sql.toStdString();
        QString clause;
        // The overload that takes a statement must give the same text as the one that takes a
        // string.
        const SqlStatement removed = RemoveWithoutLock(SqlStatement(sql), clause);
        ASSERT_EQ(removed.text(), RemoveWithoutLock(sql)) << sql.toStdString();
        ASSERT_TRUE(carriesTheScannersTokens(removed)) << sql.toStdString();
        // Any two statements put together, whole or in parts.
        const SqlStatement other(gen.next() % 2 ? gen.other() : gen.query());
        // The cut lies from 0 to the length of sql. The head of removed up to that point is then
        // followed by the whole of other and stripped.
        const qsizetype cut = qsizetype(gen.next() % (sql.size() + 1));
        const SqlStatement joined =
            SqlStatementBuilder().append(removed, 0, cut).append(other).append(stripped).take();
        ASSERT_TRUE(carriesTheScannersTokens(joined)) << joined.text().toStdString();
    }
}

} // namespace
