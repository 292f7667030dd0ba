/*
 * Checks the trace helpers on text built in the client's trace format: ScanTraceCatch turns
 * statement blocks into counted, costed entries, TraceFilesSince picks trace files by name and
 * modification time, MaskTraceLiterals blanks numbers and literals, and the table readers feed
 * TraceCrudScan, which builds rows of create, read, update and delete marks per table and
 * statement. The helpers block, catchText and crudText write the input lines and flatten results
 * to pipe-joined text, so each expectation is a single string. Masking is also checked on random
 * statements by rescanning input and output with ScanSqlTokens.
 */
#include "tools/sqltrace.h"

#include "base/luerror.h"
#include "sqltext/sqlscanner.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A statement block as the client writes it.
QStringList block(const QString &sql, const QString &cost, const QStringList &details = {})
{
    // Writes the statement line, an empty line, the optional cost, the given detail lines and the
    // end line, in the same order the hand-written cases below use.
    QStringList lines{QStringLiteral("*SQL* ") + sql, QString()};
    // An empty cost leaves out the Total Cost line, which gives a block that ScanTraceCatch does
    // not record.
    if (!cost.isEmpty())
        lines << QStringLiteral("  Total Cost : ") + cost;
    lines << details << QStringLiteral("------");
    return lines;
}

// One row per entry as count|average cost|statement; Cost holds the total, so three runs costing
// 1, 2 and 6 give Cost 9 and Count 3, shown as 3|3.000000.
QString catchText(const TTraceList &list)
{
    QStringList rows;
    for (int i = 0; i < list.Count(); ++i)
        rows << QStringLiteral("%1|%2|%3")
                    .arg(list[i].Count)
                    .arg(QString::asprintf("%.6f", list[i].Cost / double(list[i].Count)),
                         list[i].SQL);
    return rows.join(u'\n');
}

// Table, then the four marks in c, r, u, d order, then the statement; an unset mark leaves an
// empty field, so EMP||F|||... is a read marked F.
QString crudText(const QList<TraceCrudRow> &rows)
{
    QStringList out;
    for (const TraceCrudRow &r : rows)
        out << QStringList{r.table, r.c, r.r, r.u, r.d, r.sql}.join(u'|');
    return out.join(u'\n');
}

} // namespace

TEST(SqlCatch, identicalStatementsAreMergedWithTheirAverageCost)
{
    const QString sql = QStringLiteral("SELECT * FROM EMP");
    const QStringList lines = block(sql, "1") + block(sql, "2") + block(sql, "6") +
                              block(QStringLiteral("SELECT 1"), "0.5");
    TTraceList summary;
    // With true, blocks of the same text merge into one entry with summed cost; with false, below,
    // each block stays its own entry.
    ScanTraceCatch(lines, summary, true);
    EXPECT_EQ(catchText(summary),
              QStringLiteral("3|3.000000|SELECT * FROM EMP\n1|0.500000|SELECT 1"));
    TTraceList each;
    ScanTraceCatch(lines, each, false);
    EXPECT_EQ(each.Count(), 4);
    EXPECT_EQ(each[2].Count, 1);
    // There are four entries, so index 4 is past the end, and the list throws ELuError there
    // instead of reading on.
    EXPECT_THROW(each[4], ELuError);
}

TEST(SqlCatch, blocksEndAsTheClientWritesThem)
{
    struct Case
    {
        const char *name;
        QStringList lines;
        QString expected;
    };
    // Each case is scanned with merging on. In the first, the text lines are joined with one space
    // and the trailing *SQL* is dropped, so SELECT A plus a space plus "  FROM T" gives SELECT A
    // and FROM T three spaces apart.
    const Case cases[] = {
        {"text over lines up to the optimizer line, *SQL* removed",
         {"*SQL* SELECT A", "  FROM T *SQL*", "Result of SQL Optimizer", "Total Cost : 4",
          "------"},
         "1|4.000000|SELECT A   FROM T"},
        {"no positive cost: the end line does not end the block, a later cost does",
         {"*SQL* SELECT B", "", "Total Cost : 0", "------", "Total Cost : 2", "------"},
         "1|2.000000|SELECT B"},
        {"a block without cost is not recorded", {"*SQL* SELECT C", "", "------"}, ""},
        {"the next statement ends a pending block: no cost is charged to another",
         {"*SQL* SELECT D", "", "Total Cost : 3", "*SQL* SELECT E", "", "Total Cost : 5", "------"},
         "1|3.000000|SELECT D\n1|5.000000|SELECT E"},
        {"a cost at the end of the file is recorded",
         {"*SQL* SELECT F", "", "Total Cost : 7"},
         "1|7.000000|SELECT F"},
        {"a time stamp line stops the text",
         {"*SQL* SELECT G", "12:00:01 x", "Total Cost : 1"},
         "1|1.000000|SELECT G"},
    };
    for (const Case &c : cases) {
        TTraceList list;
        ScanTraceCatch(c.lines, list, true);
        EXPECT_EQ(catchText(list), c.expected) << c.name;
    }
    TTraceList list;
    // A cost that is not a number fails the whole scan with ELuError rather than being skipped.
    EXPECT_THROW(ScanTraceCatch({"*SQL* SELECT H", "", "Total Cost : abc", "------"}, list, true),
                 ELuError);
}

TEST(SqlCatch, onlyTraceFilesChangedSinceTheTimeAreRead)
{
    QTemporaryDir dir;
    // Files created now are newer than this limit of one hour ago, so only a.trc, set back below,
    // falls before it.
    const QDateTime limit = QDateTime::currentDateTime().addSecs(-3600);
    for (const char *name : {"a.trc", "b.trc", "c.txt", "d.TRC"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QFile old(dir.filePath("a.trc"));
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    // A minute before the limit leaves a.trc out; c.txt is left out by its extension.
    ASSERT_TRUE(old.setFileTime(limit.addSecs(-60), QFileDevice::FileModificationTime));
    old.close();
    QStringList names;
    for (const QString &path : TraceFilesSince(dir.path(), limit))
        names << QFileInfo(path).fileName();
    // Names match without regard to case, as the client names them on any system.
    EXPECT_EQ(names, (QStringList{"b.trc", "d.TRC"}));
    // An empty directory path yields no files.
    EXPECT_TRUE(TraceFilesSince(QString(), limit).isEmpty());
}

TEST(SqlCatch, literalsAreMaskedAndNothingElseChanges)
{
    // Each digit run becomes a single 0 and the number keeps its shape, so 12.5 gives 0.0 and
    // 1.5E-3 gives 0.0E-0; a literal keeps its prefix and quotes but loses its contents. Quoted
    // names, comments, an unclosed literal and full-width digits stay as written.
    const std::pair<const char *, const char *> cases[] = {
        {"SELECT * FROM T WHERE A = 12.5 AND B = 'X'", "SELECT * FROM T WHERE A = 0.0 AND B = ''"},
        {"SELECT COL1 FROM T2 WHERE ID = 123", "SELECT COL1 FROM T2 WHERE ID = 0"},
        {"SELECT 1.5E-3, X'0A', 'it''s' FROM T", "SELECT 0.0E-0, X'', '' FROM T"},
        {"SELECT \"A 1\" FROM T -- 99\nWHERE B = /* 'x' 7 */ 8",
         "SELECT \"A 1\" FROM T -- 99\nWHERE B = /* 'x' 7 */ 0"},
        {"SELECT 'open", "SELECT 'open"},
        {"SELECT ２ FROM 表1", "SELECT ２ FROM 表1"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(MaskTraceLiterals(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

// Over generated statements, masking changes numbers and literals only: the other tokens keep
// their kind and text, in order.
TEST(SqlCatch, maskingKeepsEveryOtherTokenOverGeneratedText)
{
    // Side by side the pieces can fuse into other tokens, which is why the check compares the
    // scans of input and output rather than the pieces.
    const QStringList pieces{"SELECT", "A1",   "表",      "12",       "3.25",        "1E5",
                             "'x''y'", "N'z'", "\"Q 9\"", "-- c 1\n", "/* 2 '3' */", "=",
                             "-",      ".",    ",",       "(",        ")",           ":P1",
                             "||",     " ",    "\n",      "''",       "0x1F"};
    // A fixed seed makes any failing statement come back on every run.
    QRandomGenerator random(20261213);
    for (int round = 0; round < 2000; ++round) {
        QString sql;
        // bounded excludes its upper end, so each statement has 1 to 24 pieces.
        const int n = random.bounded(1, 25);
        for (int i = 0; i < n; ++i) {
            sql += pieces[random.bounded(int(pieces.size()))];
            if (random.bounded(3) == 0)
                sql += u' ';
        }
        const QString masked = MaskTraceLiterals(sql);
        const QList<SqlToken> before = ScanSqlTokens(sql);
        const QList<SqlToken> after = ScanSqlTokens(masked);
        ASSERT_EQ(before.size(), after.size()) << sql.toStdString();
        for (qsizetype i = 0; i < before.size(); ++i) {
            ASSERT_EQ(before[i].kind, after[i].kind) << sql.toStdString();
            // Numbers and literals need only keep their kind; every other token must keep its
            // exact text.
            if (before[i].kind != SqlTokenKind::Number && before[i].kind != SqlTokenKind::Literal)
                ASSERT_EQ(sql.mid(before[i].start, before[i].length),
                          masked.mid(after[i].start, after[i].length))
                    << sql.toStdString();
        }
        // Masking already masked text changes nothing more.
        EXPECT_EQ(MaskTraceLiterals(masked), masked) << sql.toStdString();
    }
}

TEST(SqlCrud, tablesAreTakenFromTraceLinesAndStatements)
{
    // The owner and name come before the trailing handle; a quoted part keeps its case and may
    // hold a dot, and a line with no name gives an empty table.
    const std::pair<const char *, TraceTable> lines[] = {
        {"  Table Name : SCOTT.EMP 0x00000001", {"SCOTT", "EMP"}},
        {"  L Table : DEPT   0x2", {"", "DEPT"}},
        {"  R Table : \"Odd\".\"Na.me\" 0x3", {"Odd", "Na.me"}},
        {"  Table Name : ", {}},
    };
    for (const auto &[line, table] : lines)
        EXPECT_EQ(TraceLineTable(QString::fromLatin1(line)), table) << line;
    // Only the target of INSERT INTO, UPDATE and DELETE FROM is taken, unquoted parts in upper
    // case; DELETE without FROM and a SELECT give no table.
    const std::pair<const char *, TraceTable> statements[] = {
        {"INSERT INTO scott.emp (EMPNO) VALUES (1)", {"SCOTT", "EMP"}},
        {"UPDATE EMP SET SAL = 1", {"", "EMP"}},
        {"DELETE FROM \"S\".\"T x\" WHERE 1 = 1", {"S", "T x"}},
        {"DELETE EMP", {}},
        {"SELECT * FROM EMP", {}},
    };
    for (const auto &[sql, table] : statements)
        EXPECT_EQ(StatementTargetTable(QString::fromLatin1(sql)), table) << sql;
}

TEST(SqlCrud, rowsMarkHowEachTargetTableIsUsed)
{
    // The join select gives an F read row for both EMP and DEPT after its table scan line; the
    // update's repeated detail lines still give one update row; DELETE FROM OTHER.EMP gives none,
    // OTHER not being the owner; BONUS, read by index, is marked * as a read.
    const QStringList file1 =
        block("SELECT * FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO", "5",
              {"  Scan Type : TABLE SCAN ", "  L Table : SCOTT.EMP 0x1", "  R Table : DEPT 0x2"}) +
        block("INSERT INTO EMP (EMPNO) VALUES (7)", "1") +
        block("UPDATE SCOTT.EMP SET SAL = 2 WHERE EMPNO = 7", "1",
              {"  Table Name : SCOTT.EMP 0x1", "  Scan Type : INDEX SCAN",
               "  Table Name : SCOTT.EMP 0x1"}) +
        block("DELETE FROM OTHER.EMP", "1") + // another owner's table of the same name
        block("SELECT * FROM BONUS", "1", {"  Scan Type : INDEX SCAN", "  Table Name : BONUS 0x9"});
    // Seen again (after masking) in another file: no rows; a new statement is read.
    const QStringList file2 = block("INSERT INTO EMP (EMPNO) VALUES (8)", "1") +
                              block("SELECT ENAME FROM EMP", "2", {"  Table Name : EMP 0x1"});

    // The owner given in lower case still matches SCOTT, and with true the statements are masked,
    // as the zeros in the rows show; so file2's insert of 8 matches the insert of 7 already seen
    // and adds no row.
    TraceCrudScan all(QStringLiteral("scott"), {}, true);
    all.ScanFile(file1);
    all.ScanFile(file2);
    // The expected rows are grouped by table name, and those of EMP keep the order their
    // statements were read.
    EXPECT_EQ(crudText(all.Rows()),
              QStringLiteral("BONUS||*|||SELECT * FROM BONUS\n"
                             "DEPT||F|||SELECT * FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO\n"
                             "EMP||F|||SELECT * FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO\n"
                             "EMP|*||||INSERT INTO EMP (EMPNO) VALUES (0)\n"
                             "EMP|||*||UPDATE SCOTT.EMP SET SAL = 0 WHERE EMPNO = 0\n"
                             "EMP||*|||SELECT ENAME FROM EMP"));

    // The padded lower-case name still picks DEPT alone; EMP and BONUS give no rows.
    TraceCrudScan chosen(QStringLiteral("SCOTT"), {QStringLiteral(" dept ")}, false);
    chosen.ScanFile(file1);
    chosen.ScanFile(file2);
    EXPECT_EQ(crudText(chosen.Rows()),
              QStringLiteral("DEPT||F|||SELECT * FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO"));
}

TEST(SqlCrud, aStatementWithoutTablesNeverSwallowsTheNext)
{
    // The first block names no table: its end line does not end it, but the next statement
    // does, and is read in full.
    const QStringList lines{"*SQL* SELECT 1",          "", "------",
                            "*SQL* SELECT * FROM EMP", "", "  Scan Type : TABLE SCAN",
                            "  Table Name : EMP 0x1"};
    TraceCrudScan scan(QStringLiteral("SCOTT"), {}, false);
    scan.ScanFile(lines);
    // Only the second statement's row appears, with its own full text; the first adds nothing.
    EXPECT_EQ(crudText(scan.Rows()), QStringLiteral("EMP||F|||SELECT * FROM EMP"));
}
