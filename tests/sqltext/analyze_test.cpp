/*
 * Tests AnalyzeStatement, which splits one SQL statement into its kind plus column, table, where,
 * group, having, order and view-name outputs. A table of success cases and a table of failure
 * cases each drive a parameterised test. Each case runs either strict, passing a fixed builder
 * message, or lenient, passing an empty message. A failure must raise ESQLParseError carrying
 * exactly the message passed in. Three standalone tests cover a lenient unclosed parenthesis,
 * outputs left filled when an error interrupts the run, and a view column list that clears the
 * view name.
 */
#include "sqltext/sqlanalyze.h"

#include "qtprint.h"

#include <gtest/gtest.h>

namespace {

// Strict runs pass this text as the error message, and the failure test checks that the raised
// error carries it unchanged; lenient runs pass an empty QString instead.
const QString kBuilderMessage =
    QStringLiteral("この SQL は、SQLビルダ上に表示する事は出来ません。");

// Pairs written name/alias; a pair without a slash has an empty second string.
QStringList pairs(const TluParseList &list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i) {
        const TluParseItem &item = list.Item(i);
        // An empty Value, not an empty Name, decides the form, so an insert without a column list
        // yields "/1", with nothing before the slash.
        out.append(item.Value.isEmpty() ? item.Name : item.Name + '/' + item.Value);
    }
    return out;
}

// Bundles every out-parameter of AnalyzeStatement so each test starts from default-constructed
// lists and can still read them after the call throws.
struct Outputs
{
    TluParseList columns;
    TluParseList tables;
    QString viewName;
    QStringList having;
    QStringList group;
    QStringList where;
    TluParseList order;

    // Forwards the message unchanged; throughout these tests an empty message is what selects
    // lenient analysis.
    TStatementKind analyze(const QString &text, const QString &message)
    {
        return AnalyzeStatement(text, columns, tables, viewName, message, having, group, where,
                                order);
    }
};

// One expected outcome. Group, having, order and viewName default to empty, so most rows list only
// columns, tables and where; columns, tables and order are compared in the name/alias form built
// by pairs.
struct AnalyzeCase
{
    const char *name;
    const char *sql;
    // True runs the case with an empty message instead of kBuilderMessage.
    bool lenient;
    TStatementKind kind;
    QStringList columns;
    QStringList tables;
    QStringList where;
    QStringList group = {};
    QStringList having = {};
    QStringList order = {};
    const char *viewName = "";
};

class AnalyzeStatementTest : public ::testing::TestWithParam<AnalyzeCase>
{
};

TEST_P(AnalyzeStatementTest, takesTheStatementApart)
{
    const AnalyzeCase &c = GetParam();
    Outputs o;
    const TStatementKind kind =
        o.analyze(QString::fromUtf8(c.sql), c.lenient ? QString() : kBuilderMessage);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(pairs(o.columns), c.columns);
    EXPECT_EQ(pairs(o.tables), c.tables);
    EXPECT_EQ(o.where, c.where);
    EXPECT_EQ(o.group, c.group);
    EXPECT_EQ(o.having, c.having);
    EXPECT_EQ(pairs(o.order), c.order);
    EXPECT_EQ(o.viewName, QString::fromUtf8(c.viewName));
}

using L = QStringList;
// Worked examples: "SELECT A AS X" keeps AS in the column name, giving "A AS/X"; a slash between
// blanks ends a strict statement, so "A / 2 X" yields only column A and no table. Where and having
// come back as tokens, and a parenthesised subquery stays one token when strict but is split into
// words when lenient. A view with a column list gives no columns and no view name when strict.
const AnalyzeCase kAnalyzeCases[] = {
    {"selectList", "SELECT A, B FROM T", false, skSelect, L{"A", "B"}, L{"T"}, L{}},
    {"aliases", "SELECT COUNT(*) CNT, X.Y Z FROM T1 X, T2", false, skSelect,
     L{"COUNT(*)/CNT", "X.Y/Z"}, L{"T1/X", "T2"}, L{}},
    {"asStaysInTheName", "SELECT A AS X FROM T", false, skSelect, L{"A AS/X"}, L{"T"}, L{}},
    {"update", "UPDATE T SET A = 1, B = 'x' WHERE C >= 2", false, skUpdate, L{"A/1", "B/'x'"},
     L{"T"}, L{"C", ">=", "2"}},
    {"insertWithColumns", "INSERT INTO T (A, B) VALUES (1, 'y')", false, skInsert,
     L{"A/1", "B/'y'"}, L{"T"}, L{}},
    {"insertWithoutColumns", "INSERT INTO T VALUES (1, 2)", false, skInsert, L{"/1", "/2"}, L{"T"},
     L{}},
    {"insertColumnsAgainstName", "INSERT INTO T(A) VALUES(F(1, 2))", false, skInsert,
     L{"A/F(1, 2)"}, L{"T"}, L{}},
    {"innerJoin", "SELECT * FROM A INNER JOIN B ON A.K = B.K WHERE A.X = 'q'", false, skSelect,
     L{"*"}, L{"A", "B"}, L{"A.K", "=", "B.K", "A.X", "=", "'q'"}},
    {"leftOuterJoinWithAliases",
     "SELECT a.x FROM ta a LEFT OUTER JOIN tb b ON a.k = b.k JOIN tc c ON c.k=a.k", false, skSelect,
     L{"a.x"}, L{"ta/a", "tb/b", "tc/c"}, L{"a.k", "=", "b.k", "c.k", "=", "a.k"}},
    {"createView", "CREATE VIEW V1 AS SELECT A FROM T", false, skCreateView, L{"A"}, L{"T"}, L{},
     L{}, L{}, L{}, "V1"},
    {"createViewWithColumnList", "CREATE VIEW V1 (C1) AS SELECT A FROM T", false, skCreateView, L{},
     L{"T"}, L{}, L{}, L{}, L{}, ""},
    {"orderBy", "SELECT A FROM T ORDER BY A DESC, B", false, skSelect, L{"A"}, L{"T"}, L{}, L{},
     L{}, L{"A/DESC", "B"}},
    {"groupByHaving", "SELECT D, SUM(S) FROM T GROUP BY D, E HAVING SUM(S) > 10 ORDER BY 2", false,
     skSelect, L{"D", "SUM(S)"}, L{"T"}, L{}, L{"D", "E"}, L{"SUM", "(S)", ">", "10"}, L{"2"}},
    {"strictPassesOverSubquery", "SELECT A FROM T WHERE B IN (SELECT C FROM U)", false, skSelect,
     L{"A"}, L{"T"}, L{"B", "IN", "(SELECT C FROM U)"}},
    {"insertSelectStrict", "INSERT INTO T SELECT A FROM U", false, skInsert, L{}, L{"U"}, L{}},
    {"insertSelectLenient", "INSERT INTO T SELECT A FROM U", true, skInsert, L{"A"}, L{"T", "U"},
     L{}},
    {"insertColumnsSelectLenient", "INSERT INTO T (A, B) SELECT X, Y FROM U", true, skInsert,
     L{"A", "B", "X", "Y"}, L{"T", "U"}, L{}},
    {"lenientLooksIntoSubqueries", "SELECT A FROM T WHERE B IN (SELECT C FROM U X WHERE D = 1)",
     true, skSelect, L{"A"}, L{"T", "U/X"}, L{"B", "IN", "(SELECT", "C", "D", "=", "1)"}},
    {"slashAloneEndsStrict", "SELECT A FROM T\n/\nSELECT B FROM U", false, skSelect, L{"A"}, L{"T"},
     L{}},
    {"slashInExpressionIsText", "SELECT A /2 X, B/C FROM T", false, skSelect, L{"A /2/X", "B/C"},
     L{"T"}, L{}},
    {"slashBetweenBlanksEndsStrict", "SELECT A / 2 X FROM T", false, skSelect, L{"A"}, L{}, L{}},
    {"selectWithoutFrom", "SELECT 1", false, skSelect, L{"1"}, L{}, L{}},
    {"deleteWhere", "DELETE FROM T WHERE A = 'x y' AND B <> 2", false, skDelete, L{}, L{"T"},
     L{"A", "=", "'x y'", "AND", "B", "<>", "2"}},
    {"noStatementWord", "COMMIT WORK", false, skNone, L{}, L{}, L{}},
    {"wordsInsideQuotesAreText", "SELECT 'a, FROM' X FROM T", false, skSelect, L{"'a, FROM'/X"},
     L{"T"}, L{}},
    {"blanksInQuotedTableNames", "SELECT A FROM \"My S\".\"Order Lines\", \"X Y\" Z", false,
     skSelect, L{"A"}, L{"\"My S\".\"Order Lines\"", "\"X Y\"/Z"}, L{}},
    {"japaneseNames", "SELECT 社員.氏名 名前 FROM 社員", false, skSelect, L{"社員.氏名/名前"},
     L{"社員"}, L{}},
};

// Each instance is named after the case's name field, so every name must be unique and usable as a
// test identifier.
INSTANTIATE_TEST_SUITE_P(Cases, AnalyzeStatementTest, ::testing::ValuesIn(kAnalyzeCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct FailureCase
{
    const char *name;
    const char *sql;
    bool lenient;
};

class AnalyzeFailureTest : public ::testing::TestWithParam<FailureCase>
{
};

TEST_P(AnalyzeFailureTest, raisesWithTheCallersMessage)
{
    const FailureCase &c = GetParam();
    const QString message = c.lenient ? QString() : kBuilderMessage;
    Outputs o;
    // The call must throw; reaching the ADD_FAILURE line records a failure that names the SQL.
    try {
        o.analyze(QString::fromUtf8(c.sql), message);
        ADD_FAILURE() << "no ESQLParseError for " << c.sql;
    } catch (const ESQLParseError &e) {
        // The error carries the caller's message verbatim, which is the empty string in lenient
        // cases.
        EXPECT_EQ(e.message(), message);
    }
}

// Both modes reject an unmatched close parenthesis and an open literal. An open parenthesis fails
// only when strict, and a comma in the where clause fails even when lenient if it sits inside
// parentheses.
const FailureCase kFailureCases[] = {
    {"union", "SELECT A FROM T UNION SELECT B FROM U", false},
    {"forUpdate", "SELECT A FROM T FOR UPDATE", false},
    {"commaInWhere", "SELECT A FROM T WHERE A, B", false},
    {"commaInWhereParensLenient", "SELECT A FROM T WHERE A IN (1, 2)", true},
    {"havingAfterSelectList", "SELECT A HAVING A > 1", false},
    {"whereWithoutFrom", "SELECT A WHERE B = 1", false},
    {"havingAfterOrderBy", "SELECT A FROM T ORDER BY A HAVING A > 1", false},
    {"unmatchedClose", "SELECT A) FROM T", false},
    {"unmatchedCloseLenient", "SELECT A) FROM T", true},
    {"openLiteral", "SELECT 'abc FROM T", false},
    {"openLiteralLenient", "SELECT 'abc FROM T", true},
    {"openParenStrict", "SELECT F(A FROM T", false},
    {"valueCountDiffers", "INSERT INTO T (A, B) VALUES (1, 2, 3)", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, AnalyzeFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Counterpart of openParenStrict: lenient analysis accepts the unclosed "F(" and still records
// table T.
TEST(AnalyzeStatement, openParenIsToleratedWhenLenient)
{
    Outputs o;
    EXPECT_EQ(o.analyze(QStringLiteral("SELECT A FROM T WHERE F(B"), QString()), skSelect);
    EXPECT_EQ(pairs(o.tables), L{"T"});
}

// UNION stops the run partway through: columns A and B and table T1 are kept while T2 is not, so
// callers see partial outputs after the throw.
TEST(AnalyzeStatement, outputsFilledBeforeAFailureStay)
{
    Outputs o;
    EXPECT_THROW(
        o.analyze(QStringLiteral("SELECT A, B FROM T1, T2 UNION SELECT C FROM U"), kBuilderMessage),
        ESQLParseError);
    EXPECT_EQ(pairs(o.columns), (L{"A", "B"}));
    EXPECT_EQ(pairs(o.tables), L{"T1"});
}

// The view name is preset to show that a view with a column list, analysed leniently, empties it
// instead of leaving the old value. Columns and tables still come from the inner SELECT, unlike
// the strict case, which gives no columns.
TEST(AnalyzeStatement, nestedRunClearsTheViewName)
{
    Outputs o;
    o.viewName = QStringLiteral("stale");
    EXPECT_EQ(o.analyze(QStringLiteral("CREATE VIEW V (C) AS SELECT A FROM T"), QString()),
              skCreateView);
    EXPECT_TRUE(o.viewName.isEmpty());
    EXPECT_EQ(pairs(o.columns), L{"A"});
    EXPECT_EQ(pairs(o.tables), L{"T"});
}

} // namespace
