/*
 * Checks the index adviser. AnalyzeAdviceStatement() parses one SQL statement, with SCOTT as the
 * default schema, into tables and predicates. AdviseIndexes() turns that into proposals, using a
 * fixed dictionary of tables and indexes, the index names already taken and the tables a trace saw
 * scanned. advise() flattens each proposal to one text row, so a table of cases can compare whole
 * results covering equality, range, join, ORDER BY and GROUP BY order, existing indexes,
 * correlation names, quoting and statements that give nothing. Further tests cover parse failures,
 * the table list of a statement, how a trace catch feeds table scans in, and the quoting of a
 * built CREATE INDEX.
 */
#include "tools/indexadvice.h"
#include "tools/sqltrace.h"

#include "qtprint.h"

#include <gtest/gtest.h>

namespace {

// The dictionary the cases run against (schema SCOTT).
QList<AdviceTable> dictionary()
{
    // Each entry gives schema, table, columns and the existing indexes with their columns.
    // EMP_JOB_DEPT leads with JOB, then DEPTNO. The last table's name is T plus 20 characters
    // outside the basic plane, each two UTF-16 units; its expected index name keeps 12 whole
    // characters of it.
    return {
        {"SCOTT",
         "EMP",
         {"EMPNO", "ENAME", "JOB", "MGR", "HIREDATE", "SAL", "COMM", "DEPTNO"},
         {{"PK_EMP", {"EMPNO"}}, {"EMP_JOB_DEPT", {"JOB", "DEPTNO"}}}},
        {"SCOTT", "DEPT", {"DEPTNO", "DNAME", "LOC"}, {{"PK_DEPT", {"DEPTNO"}}}},
        {"SCOTT", "Order Lines", {"Line No", "ITEM", "qty"}, {}},
        // A long name of characters outside the basic plane: an index name cuts it.
        {"SCOTT", QStringLiteral("T") + QString::fromUtf8("𠀋").repeated(20), {"C"}, {}},
    };
}

// Names already used in SCOTT: the proposals must pass over EMP_IX1.
const QStringList kTaken{"PK_EMP", "EMP_JOB_DEPT", "PK_DEPT", "EMP_IX1"};

// One row per proposal: table|columns|reason|statement|covering index.
QStringList advise(const QString &sql, const QStringList &scanned = {})
{
    // A parse failure throws out of advise() and so fails the case.
    const AdviceStatement statement = AnalyzeAdviceStatement(sql, QStringLiteral("SCOTT"));
    QStringList rows;
    for (const IndexProposal &p : AdviseIndexes(statement, dictionary(), kTaken, scanned)) {
        // Five fields joined by '|'. A proposal covered by an existing index has an empty
        // statement and names that index last, as in "...||PK_EMP". A new index ends in '|' with
        // nothing after it.
        rows << QStringList{p.Schema + '.' + p.Table, p.Columns.join(','), p.Reason, p.Statement,
                            p.CoveredBy}
                    .join('|');
    }
    return rows;
}

// One row of the case table; name also becomes the test's name.
struct AdviceCase
{
    const char *name;
    const char *sql;
    QStringList rows;
    // Tables the trace saw scanned; empty in every case but the trace one.
    QStringList scanned = {};
};

class IndexAdviceTest : public ::testing::TestWithParam<AdviceCase>
{
};

TEST_P(IndexAdviceTest, proposesIndexes)
{
    const AdviceCase &c = GetParam();
    // Whole lists are compared, so order matters: in a join, EMP's proposal comes before DEPT's.
    EXPECT_EQ(advise(QString::fromUtf8(c.sql), c.scanned), c.rows);
}

using L = QStringList;
// Every case runs with kTaken, so EMP proposals are named EMP_IX2 and DEPT's DEPT_IX1. Equality
// and join columns lead a key, followed by at most one range column. ORDER BY columns join only
// when no range precedes them or they start with that range column. Predicates under OR or NOT, on
// a function of a column, or on an unqualified column fitting two tables are left out.
const AdviceCase kCases[] = {
    // Equality only; EMP_IX1 is taken, so the name is the next free one.
    {"equality", "SELECT * FROM EMP WHERE ENAME = 'KING'",
     L{"SCOTT.EMP|ENAME|等価: ENAME = 'KING'|CREATE INDEX SCOTT.EMP_IX2 ON SCOTT.EMP (ENAME)|"}},
    {"equalityValueOnTheLeft", "SELECT * FROM EMP WHERE 7839 = MGR",
     L{"SCOTT.EMP|MGR|等価: 7839 = MGR|CREATE INDEX SCOTT.EMP_IX2 ON SCOTT.EMP (MGR)|"}},
    {"inListIsEquality", "SELECT * FROM EMP WHERE MGR IN (7839, 7698)",
     L{"SCOTT.EMP|MGR|等価: MGR IN (7839, 7698)|CREATE INDEX SCOTT.EMP_IX2 ON SCOTT.EMP (MGR)|"}},
    // Equality first, then one range column.
    {"equalityAndBetween",
     "SELECT ENAME FROM SCOTT.EMP WHERE SAL BETWEEN 1000 AND 2000 AND MGR = 7839",
     L{"SCOTT.EMP|MGR,SAL|等価: MGR = 7839; 範囲: SAL BETWEEN 1000 AND 2000|"
       "CREATE INDEX SCOTT.EMP_IX2 ON SCOTT.EMP (MGR, SAL)|"}},
    {"onlyOneRangeColumn", "SELECT * FROM EMP WHERE SAL > 1000 AND HIREDATE <= :D AND COMM < SAL",
     L{"SCOTT.EMP|SAL|範囲: SAL > 1000|CREATE INDEX SCOTT.EMP_IX2 ON SCOTT.EMP (SAL)|"}},
    {"likeWithPrefix", "SELECT * FROM EMP WHERE ENAME LIKE 'S%' AND MGR = ?",
     L{"SCOTT.EMP|MGR,ENAME|等価: MGR = ?; 範囲: ENAME LIKE 'S%'|"
       "CREATE INDEX SCOTT.EMP_IX2 ON SCOTT.EMP (MGR, ENAME)|"}},
    {"likeWithoutPrefixIsNoRange", "SELECT * FROM EMP WHERE ENAME LIKE '%S' AND ENAME <> 'X'", L{}},
    {"functionOnTheColumnIsNoPredicate", "SELECT * FROM EMP WHERE UPPER(ENAME) = 'SMITH'", L{}},
    // A join: both sides get the join column; DEPT's equality comes first.
    {"joinBothSides",
     "SELECT E.ENAME, D.DNAME FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO AND D.LOC = 'DALLAS'",
     L{"SCOTT.EMP|DEPTNO|結合: E.DEPTNO = D.DEPTNO|CREATE INDEX SCOTT.EMP_IX2 ON SCOTT.EMP "
       "(DEPTNO)|",
       "SCOTT.DEPT|LOC,DEPTNO|等価: D.LOC = 'DALLAS'; 結合: E.DEPTNO = D.DEPTNO|"
       "CREATE INDEX SCOTT.DEPT_IX1 ON SCOTT.DEPT (LOC, DEPTNO)|"}},
    {"joinOnWithWhere",
     "SELECT * FROM EMP E INNER JOIN DEPT D ON E.DEPTNO = D.DEPTNO WHERE E.SAL >= 3000",
     L{"SCOTT.EMP|DEPTNO,SAL|結合: E.DEPTNO = D.DEPTNO; 範囲: E.SAL >= 3000|"
       "CREATE INDEX SCOTT.EMP_IX2 ON SCOTT.EMP (DEPTNO, SAL)|",
       "SCOTT.DEPT|DEPTNO|結合: E.DEPTNO = D.DEPTNO; 既存のインデックス PK_DEPT "
       "で対応済み||PK_DEPT"}},
    // ORDER BY after the equality columns.
    {"orderBy", "SELECT * FROM EMP WHERE DEPTNO = 10 ORDER BY ENAME",
     L{"SCOTT.EMP|DEPTNO,ENAME|等価: DEPTNO = 10; ORDER BY: ENAME|"
       "CREATE INDEX SCOTT.EMP_IX2 ON SCOTT.EMP (DEPTNO, ENAME)|"}},
    {"orderByOnly", "SELECT * FROM EMP ORDER BY HIREDATE DESC, ENAME DESC",
     L{"SCOTT.EMP|HIREDATE,ENAME|ORDER BY: HIREDATE, ENAME|"
       "CREATE INDEX SCOTT.EMP_IX2 ON SCOTT.EMP (HIREDATE, ENAME)|"}},
    {"orderByStartingWithTheRangeColumn", "SELECT * FROM EMP WHERE SAL > 1000 ORDER BY SAL, ENAME",
     L{"SCOTT.EMP|SAL,ENAME|範囲: SAL > 1000; ORDER BY: SAL, ENAME|"
       "CREATE INDEX SCOTT.EMP_IX2 ON SCOTT.EMP (SAL, ENAME)|"}},
    {"orderByAfterAnotherRangeDoesNotHelp",
     "SELECT EMPNO, HIREDATE FROM EMP WHERE SAL > 1000 ORDER BY 2",
     L{"SCOTT.EMP|SAL|範囲: SAL > 1000|CREATE INDEX SCOTT.EMP_IX2 ON SCOTT.EMP (SAL)|"}},
    {"orderByMixedDirections", "SELECT * FROM EMP ORDER BY ENAME, HIREDATE DESC", L{}},
    {"groupBy", "SELECT DEPTNO, COUNT(*) FROM EMP WHERE JOB = 'CLERK' GROUP BY MGR",
     L{"SCOTT.EMP|JOB,MGR|等価: JOB = 'CLERK'; GROUP BY: MGR|"
       "CREATE INDEX SCOTT.EMP_IX2 ON SCOTT.EMP (JOB, MGR)|"}},
    // Covered by an existing index whose leading columns hold the equality set.
    {"coveredByExistingIndex", "SELECT * FROM EMP WHERE DEPTNO = 20 AND JOB = 'CLERK'",
     L{"SCOTT.EMP|DEPTNO,JOB|等価: DEPTNO = 20; 等価: JOB = 'CLERK'; 既存のインデックス "
       "EMP_JOB_DEPT で対応済み||EMP_JOB_DEPT"}},
    {"updateByPrimaryKey", "UPDATE EMP SET SAL = SAL * 2 WHERE EMPNO = 7369",
     L{"SCOTT.EMP|EMPNO|等価: EMPNO = 7369; 既存のインデックス PK_EMP で対応済み||PK_EMP"}},
    // Correlation names in any case, and an unqualified column found in its one table.
    {"aliasAndUnqualifiedColumn",
     "select e.job from emp e, scott.dept where e.ename = 'KING' and loc = 'NEW YORK'",
     L{"SCOTT.EMP|ENAME|等価: e.ename = 'KING'|CREATE INDEX SCOTT.EMP_IX2 ON SCOTT.EMP (ENAME)|",
       "SCOTT.DEPT|LOC|等価: loc = 'NEW YORK'|CREATE INDEX SCOTT.DEPT_IX1 ON SCOTT.DEPT (LOC)|"}},
    {"ambiguousUnqualifiedColumnIsLeftOut", "SELECT * FROM EMP, DEPT WHERE DEPTNO = 10", L{}},
    {"tableNameAsQualifier", "SELECT * FROM SCOTT.EMP AS X WHERE X.COMM = 0",
     L{"SCOTT.EMP|COMM|等価: X.COMM = 0|CREATE INDEX SCOTT.EMP_IX2 ON SCOTT.EMP (COMM)|"}},
    // OR and NOT make the predicates under them unusable.
    {"orIsNotUsed", "SELECT * FROM EMP WHERE JOB = 'A' OR MGR = 1", L{}},
    {"andBesideAnOrGroup", "SELECT * FROM EMP WHERE (JOB = 'A' OR SAL > 1) AND (COMM = 0)",
     L{"SCOTT.EMP|COMM|等価: COMM = 0|CREATE INDEX SCOTT.EMP_IX2 ON SCOTT.EMP (COMM)|"}},
    {"notIsNotUsed", "SELECT * FROM EMP WHERE NOT MGR = 1 AND JOB NOT LIKE 'A%'", L{}},
    // Names that need quotes keep their case and blanks.
    {"quotedNames", "SELECT * FROM \"Order Lines\" L WHERE L.\"Line No\" = 1 AND \"qty\" > 5",
     L{"SCOTT.Order Lines|Line No,qty|等価: L.\"Line No\" = 1; 範囲: \"qty\" > 5|"
       "CREATE INDEX SCOTT.\"Order Lines_IX1\" ON SCOTT.\"Order Lines\" (\"Line No\", \"qty\")|"}},
    {"quotedNameWithoutAlias", "SELECT * FROM SCOTT.\"Order Lines\" WHERE \"qty\" = 5",
     L{"SCOTT.Order Lines|qty|等価: \"qty\" = 5|"
       "CREATE INDEX SCOTT.\"Order Lines_IX1\" ON SCOTT.\"Order Lines\" (\"qty\")|"}},
    {"indexNameCutBetweenCharacters",
     "SELECT * FROM \"T𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋\" WHERE C = 1",
     L{"SCOTT.T𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋|C|等価: C = 1|CREATE INDEX "
       "SCOTT.\"T𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋_IX1\" ON "
       "SCOTT.\"T𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋\" (C)|"}},
    // A table scan seen in the trace is named.
    {"tableScanInTheTrace", "SELECT * FROM EMP WHERE HIREDATE > DATE '1981-01-01'",
     L{"SCOTT.EMP|HIREDATE|範囲: HIREDATE > DATE '1981-01-01'; トレースで表スキャン|"
       "CREATE INDEX SCOTT.EMP_IX2 ON SCOTT.EMP (HIREDATE)|"},
     L{"SCOTT.EMP"}},
    // An INSERT gives what its query reads; its VALUES give nothing.
    {"insertWithQuery", "INSERT INTO DEPT SELECT DEPTNO, ENAME, JOB FROM EMP WHERE EMPNO = 1",
     L{"SCOTT.EMP|EMPNO|等価: EMPNO = 1; 既存のインデックス PK_EMP で対応済み||PK_EMP"}},
    {"insertValues", "INSERT INTO DEPT VALUES (50, 'X', 'Y')", L{}},
    // A sub-query is a value to the outer statement; a correlated EXISTS is left out.
    {"inSubquery",
     "SELECT * FROM EMP E WHERE E.MGR IN (SELECT EMPNO FROM EMP WHERE JOB = 'X') AND EXISTS "
     "(SELECT 1 FROM DEPT D WHERE D.DEPTNO = E.DEPTNO)",
     L{"SCOTT.EMP|MGR|等価: E.MGR IN (SELECT EMPNO FROM EMP WHERE JOB = 'X')|"
       "CREATE INDEX SCOTT.EMP_IX2 ON SCOTT.EMP (MGR)|"}},
    // Tables the dictionary does not know give nothing.
    {"unknownTable", "SELECT * FROM NOSUCH WHERE A = 1", L{}},
};

// Each instance is named after its case's name, which therefore has to be a valid gtest name of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, IndexAdviceTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

class IndexAdviceFailureTest : public ::testing::TestWithParam<const char *>
{
};

TEST_P(IndexAdviceFailureTest, saysItCannotAnalyse)
{
    // ADD_FAILURE is reached only when nothing is thrown; an exception of another type escapes and
    // fails the test as well.
    try {
        AnalyzeAdviceStatement(QString::fromUtf8(GetParam()), QStringLiteral("SCOTT"));
        ADD_FAILURE() << "no ESQLParseError for " << GetParam();
    } catch (const ESQLParseError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("この SQL を解析することは出来ません。"));
    }
}

// The inputs are a UNION, a WHERE holding a list, an unclosed quote, a statement that is not a
// query, and a SELECT without FROM.
INSTANTIATE_TEST_SUITE_P(Cases, IndexAdviceFailureTest,
                         ::testing::Values("SELECT A FROM T UNION SELECT B FROM U",
                                           "SELECT A FROM T WHERE A, B", "SELECT 'open FROM T",
                                           "COMMIT WORK", "SELECT 1"));

TEST(IndexAdviceStatement, readsTablesWithSchemasAndAliases)
{
    // The leading comment and everything after the first ';' are ignored, and the derived table q
    // is not listed, so two tables remain.
    const AdviceStatement s = AnalyzeAdviceStatement(
        QStringLiteral("-- note\nSELECT * FROM emp AS e, \"Ab\".\"Cd\" x, (SELECT 1 FROM T) q "
                       "WHERE e.a = 1; SELECT 2"),
        QStringLiteral("SCOTT"));
    ASSERT_EQ(s.Tables.size(), 2);
    // Unquoted names are upper-cased and take the default schema while the alias keeps its case;
    // quoted names keep theirs.
    EXPECT_EQ(s.Tables[0], (AdviceTableRef{"SCOTT", "EMP", "e"}));
    EXPECT_EQ(s.Tables[1], (AdviceTableRef{"Ab", "Cd", "x"}));
}

// SQL catch keeps, per statement, the tables its trace read by a table scan; they reach the
// reason of that table's proposal only.
TEST(IndexAdviceStatement, tableScansOfTheCatchReachTheReason)
{
    const QStringList lines{"*SQL* SELECT * FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO",
                            "",
                            "  Total Cost : 3",
                            "  Scan Type : INDEX SCAN",
                            "  Table Name : SCOTT.DEPT 0x2",
                            "  Scan Type : TABLE SCAN",
                            "  Table Name : SCOTT.EMP 0x1",
                            "------"};
    TTraceList list;
    // Catching the same trace twice leaves one entry for the statement. Only the table marked
    // TABLE SCAN is kept, not DEPT with its INDEX SCAN.
    ScanTraceCatch(lines, list, true);
    ScanTraceCatch(lines, list, true);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0].TableScans, QStringList{"SCOTT.EMP"});
    // The scan reaches EMP's reason only; DEPT's join column is already covered by PK_DEPT.
    const QStringList rows = advise(list[0].SQL, list[0].TableScans);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], "SCOTT.EMP|DEPTNO|結合: E.DEPTNO = D.DEPTNO; トレースで表スキャン|"
                       "CREATE INDEX SCOTT.EMP_IX2 ON SCOTT.EMP (DEPTNO)|");
    EXPECT_EQ(rows[1], "SCOTT.DEPT|DEPTNO|結合: E.DEPTNO = D.DEPTNO; 既存のインデックス PK_DEPT で"
                       "対応済み||PK_DEPT");
}

TEST(IndexAdviceStatement, buildsQuotedCreateIndex)
{
    // Arguments are schema, index name, table and columns. The lower-case schema and the reserved
    // word select are quoted; upper-case plain names are not.
    EXPECT_EQ(IndexProposalSQL("scott", "IX", "EMP", {"A", "select"}),
              QStringLiteral("CREATE INDEX \"scott\".IX ON \"scott\".EMP (A, \"select\")"));
}

} // namespace
