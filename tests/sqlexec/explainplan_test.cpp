/*
 * Tests the explain-plan helpers along the path a statement takes. ExplainedStatement cuts the
 * first statement out of the editor lines. PlanStatementText flattens it to the one-line form that
 * the report repeats after "*SQL*". CompatTraceLines turns a PostgreSQL JSON plan into report
 * lines, and ParsePlanTrace builds a PlanTree from the first report whose statement matches.
 * PlanText writes the tree as delimited rows, and PlanTraceFiles picks the trace files written
 * since a given time. A PlanNode holds caption, objects, cost and its parent's index, with -1 for
 * the root.
 */
#include "sqlexec/explainplan.h"

#include "session/compattrace.h"

#include "sqltext/sqlstatement.h"

#include "sqlrewritecheck.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

TEST(PlanStatementText, putsTheStatementOnOneLineWithSingleBlanks)
{
    // Each line break (CRLF, CR, LF, even CR CR LF) becomes one blank, while tabs stay. Text
    // inside quotes keeps its blanks and newlines, and a "--" comment is dropped. Any non-empty
    // result ends in one blank, and empty input stays empty.
    const struct
    {
        const char *text;
        const char *expected;
    } cases[] = {
        {"SELECT *\r\n  FROM EMP\nWHERE A = 1", "SELECT * FROM EMP WHERE A = 1 "},
        {"SELECT\r\r\n1", "SELECT 1 "},
        {"", ""},
        {"X", "X "},
        {"A\tB", "A\tB "},
        {"SELECT '  a\n  b' AS \"X  Y\" -- note\nFROM T", "SELECT '  a\n  b' AS \"X  Y\" FROM T "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PlanStatementText(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// A report in the client's shapes: the statement line, the total cost, a query block with a
// LIST SCAN parent over two query types, a join and its scans, the end line.
const QStringList kReport{
    "OTHER LINE",
    "*SQL* SELECT E.ENAME FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO ",
    "  Total Cost : 12.5",
    "QUERY ID : 1",
    "  Query Type : SELECT",
    "  Cost : {12.5}",
    "SCAN  #1",
    "  Scan Type : LIST SCAN",
    "  Cost : {1}",
    "QUERY ID : 2",
    "  Query Type : SUBQUERY",
    "JOIN  #2",
    "  Join Type : NESTED LOOPS JOIN",
    "  L Table : SCOTT.EMP 0x0001",
    "  R Table : SCOTT.DEPT 0x0002",
    "  Cost : {10}",
    "SCAN  #3",
    "  Scan Type : TABLE SCAN",
    "  Table Name : SCOTT.EMP 0x0003",
    "  Cost : {4.5}",
    "SCAN  #4",
    "  Scan Type : INDEX SCAN",
    "  Index Name : PK_DEPT 0x0004",
    "  Table Name : SCOTT.DEPT 0x0005",
    "  Cost : {1.2}",
    "------",
    "*SQL* SELECT E.ENAME FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO ",
    "SCAN  #9",
};
// The flattened statement that a report's "*SQL*" line must match before the report is read.
const QString kStatement = "SELECT E.ENAME FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO ";

TEST(ParsePlanTrace, buildsTheTreeOfTheFirstReport)
{
    PlanTree tree;
    EXPECT_TRUE(ParsePlanTrace(kReport, kStatement, tree));
    EXPECT_TRUE(tree.complete);
    // Worked: "OTHER LINE" before the statement is skipped, and the second report after "------"
    // is never read. The root and SELECT take 12.5, and "{12.5}" loses its braces. The hex handles
    // after names are dropped. The join lists both tables, separated by two blanks, and the index
    // scan's caption takes the index name.
    const QList<PlanNode> expected{
        {"SELECT STATEMENT", "", "12.5", -1},
        {"SELECT", "", "12.5", 0},
        {"LIST SCAN", "", "1", 1},
        {"SUBQUERY", "", "", 2},                        // below the LIST SCAN parent
        {"NESTED LOOPS JOIN", "SCOTT.EMP  SCOTT.DEPT", "10", 3},
        {"TABLE SCAN", "SCOTT.EMP", "4.5", 4},
        {"INDEX SCAN PK_DEPT", "SCOTT.DEPT", "1.2", 4},
    };
    EXPECT_EQ(tree.nodes, expected);
}

TEST(ParsePlanTrace, anEndLineWithoutCostOrObjectsDoesNotEndThePlan)
{
    // The first "------" comes before any node has a cost or objects, so reading goes on; "{}"
    // gives an empty cost.
    const QStringList lines{"*SQL* DELETE FROM T ", "QUERY ID : 1", "  Query Type : DELETE",
                            "------", "SCAN  #1", "  Scan Type : TABLE SCAN",
                            "  Table Name : T 0x1", "  Cost : {}", "------"};
    PlanTree tree;
    EXPECT_TRUE(ParsePlanTrace(lines, "DELETE FROM T ", tree));
    EXPECT_EQ(tree.nodes, (QList<PlanNode>{{"DELETE STATEMENT", "", "", -1},
                                           {"DELETE", "", "", 0},
                                           {"TABLE SCAN", "T", "", 1}}));
}

TEST(ParsePlanTrace, givesNothingWithoutTheStatementAndNamesABareWord)
{
    PlanTree tree;
    // No report matches this statement, so the call returns false and leaves the tree empty. The
    // same tree is reused below.
    EXPECT_FALSE(ParsePlanTrace(kReport, "SELECT 1 ", tree));
    EXPECT_TRUE(tree.nodes.isEmpty());
    // A statement without a blank: the root operation is " STATEMENT" after the whole word.
    const QStringList lines{"*SQL* COMMIT", "QUERY ID : 1"};
    // The call returns false, yet the root caption is still set.
    EXPECT_FALSE(ParsePlanTrace(lines, "COMMIT", tree));
    EXPECT_EQ(tree.nodes.value(0).caption, "COMMIT STATEMENT");
}

TEST(PlanText, indentsWithTheCornerAndFlattensTexts)
{
    PlanTree tree;
    // Worked: each level indents two blanks plus the corner. Tabs and CR LF inside fields become
    // single blanks, empty fields keep their separators, and every row ends in CRLF.
    tree.nodes = {{"SELECT STATEMENT", "", "3", -1},
                  {"SELECT", "A\tB", "2", 0},
                  {"TABLE SCAN", "T\r\nU", "1", 1},
                  {"QUERY 2", "", "", 0}};
    EXPECT_EQ(PlanText(tree, u'\t'), "SELECT STATEMENT\t\t3\r\n"
                                     "  ┗SELECT\tA B\t2\r\n"
                                     "    ┗TABLE SCAN\tT U\t1\r\n"
                                     "  ┗QUERY 2\t\t\r\n");
    // Tree order, not the order nodes were added in.
    tree.nodes << PlanNode{"LATE", "", "", 1};
    // LATE's parent is node 1, so in tree order it follows TABLE SCAN as row 3, counting from 0,
    // not as the last row.
    EXPECT_EQ(PlanText(tree, u',').section("\r\n", 3, 3), "    ┗LATE,,");
    // A comma inside a field keeps it one field.
    tree.nodes = {{"INDEX SCAN", "IX(A,B)", "1", -1}};
    EXPECT_EQ(PlanText(tree, u','), "INDEX SCAN,\"IX(A,B)\",1\r\n");
}

TEST(PlanTraceFiles, leavesOutOldFilesAndFolders)
{
    QTemporaryDir dir;
    // An ASSERT inside the lambda returns only from the lambda, not from the test.
    auto write = [&](const QString &name) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    };
    write("old.trc");
    // The sleeps put old.trc's time before start and new.trc's after it. Only files ending in .trc
    // that were modified after start are listed, and folders are not.
    QThread::msleep(20);
    const QDateTime start = QDateTime::currentDateTime();
    QThread::msleep(20);
    write("new.trc");
    write("new.txt");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.trc"));
    EXPECT_EQ(PlanTraceFiles(dir.path(), start), QStringList{dir.filePath("new.trc")});
}

TEST(ExplainedStatement, isTheFirstStatementCutOnlyInStatementText)
{
    // Worked: a separator inside a quoted literal does not cut, and an apostrophe inside a "--"
    // comment opens no literal. A REM line is dropped, and a separator in mid-line cuts there. A
    // separator line at the start gives an empty statement. Results are flattened the way
    // PlanStatementText does it.
    const struct
    {
        QStringList lines;
        const char *expected;
    } cases[] = {
        {{"SELECT 'a;", ";", "b' AS X -- it's", "  FROM T;", ";", "DELETE FROM T"},
         "SELECT 'a;\n;\nb' AS X FROM T "},
        {{"REM don't", "DELETE\tFROM T", "WHERE A = '  x  '", ";", "SELECT 1"},
         "DELETE\tFROM T WHERE A = '  x  ' "},
        {{"SELECT 1 FROM T; DROP TABLE T"}, "SELECT 1 FROM T "},
        {{";", "SELECT 1"}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExplainedStatement(c.lines, ";"), QString::fromUtf8(c.expected))
            << c.lines.join('|').toStdString();
}

TEST(ExplainedStatement, keepsLiteralsAndNamesAndTheClassOfTheFirstStatement)
{
    // A seeded generator, so every run checks the same 400 statement pairs.
    SqlRewriteGenerator gen(3620);
    for (int i = 0; i < 400; ++i) {
        const int pick = int(gen.next() % 3);
        const QString first = pick == 0 ? gen.query() : pick == 1 ? gen.dataChange() : gen.other();
        const QString second = gen.dataChange();
        QStringList lines = first.split(u'\n');
        lines << QStringLiteral(";") << second.split(u'\n');
        const QString plan = ExplainedStatement(lines, QStringLiteral(";"));
        // Literals and names must come through unchanged, the class of statement must match, and
        // the result must already be in flattened form.
        ASSERT_EQ(protectedSqlTokens(plan, false), protectedSqlTokens(first, false))
            << first.toStdString() << "\n" << plan.toStdString();
        ASSERT_EQ(ClassifyStatement(plan), ClassifyStatement(first))
            << first.toStdString() << "\n" << plan.toStdString();
        ASSERT_EQ(PlanStatementText(plan), plan); // the frame reads it again unchanged
    }
}

} // namespace

namespace {

// The compatibility server's trace, written from PostgreSQL's plan, is read back by the parser.
TEST(CompatTraceLines, giveAReportThatTheParserReads)
{
    // A PostgreSQL JSON plan: a hash join over a sequential scan and a Hash node wrapping an index
    // scan.
    const QByteArray plan = R"([{"Plan": {"Node Type": "Hash Join", "Total Cost": 6.65,
        "Plans": [{"Node Type": "Seq Scan", "Relation Name": "emp", "Schema": "scott",
                   "Total Cost": 4.5},
                  {"Node Type": "Hash", "Total Cost": 1.04, "Plans": [
                      {"Node Type": "Index Scan", "Relation Name": "dept", "Schema": "scott",
                       "Index Name": "pk_dept", "Total Cost": 1.04}]}]}}])";
    const QString statement = "SELECT * FROM EMP E\r\n JOIN DEPT D ON D.DEPTNO = E.DEPTNO";
    const QStringList lines = CompatTraceLines(statement, plan);
    ASSERT_FALSE(lines.isEmpty());
    PlanTree tree;
    EXPECT_TRUE(ParsePlanTrace(lines, PlanStatementText(statement), tree));
    // Worked: the Hash node gets no row, so INDEX SCAN hangs directly under HASH JOIN. Seq Scan
    // becomes TABLE SCAN, schema and relation are uppercased and joined with a dot, and costs are
    // written with two decimals, as in "4.50". The statement root and SELECT take the top cost,
    // 6.65.
    EXPECT_EQ(tree.nodes, (QList<PlanNode>{{"SELECT STATEMENT", "", "6.65", -1},
                                           {"SELECT", "", "6.65", 0},
                                           {"HASH JOIN", "", "6.65", 1},
                                           {"TABLE SCAN", "SCOTT.EMP", "4.50", 2},
                                           {"INDEX SCAN PK_DEPT", "SCOTT.DEPT", "1.04", 2}}));
    // Input that is not JSON gives no lines.
    EXPECT_TRUE(CompatTraceLines(statement, "not json").isEmpty());
}

} // namespace
