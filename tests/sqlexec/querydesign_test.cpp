/*
 * Tests the query designer both ways: ReadDesignSQL takes one statement apart into a
 * TluQueryDesign of tables, joins, rows and leftover WHERE and HAVING text, or throws
 * ESQLParseError with kDesignRefused, and BuildDesignSQL writes a design as text with one clause
 * per line. Fixed tables pair statements with designs each way, written with helpers that change a
 * field from its default. A seeded generator then makes many designs and checks that built text
 * reads back to a design that rebuilds the same text, and that formatted text reads back to the
 * same design apart from spacing. The PrintTo overloads let gtest show designs and cases in
 * failure messages.
 */
#include "sqlexec/querydesign.h"

#include "qtprint.h"
#include "sqltokenoracle.h"

#include "sqltext/sqlformat.h"
#include "sqltext/sqlscanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>

// Readable designs in failure messages.
void PrintTo(const TluQueryDesign &d, std::ostream *os)
{
    *os << "\n  kind " << int(d.Kind) << " view " << d.ViewName.toStdString() << " distinct "
        << d.Distinct;
    for (const TluDesignTable &t : d.Tables)
        *os << "\n  table [" << t.Name.toStdString() << "] [" << t.Alias.toStdString() << ']';
    for (const TluDesignJoin &j : d.Joins)
        *os << "\n  join " << j.Left << '.' << j.LeftColumn.toStdString() << " = " << j.Right << '.'
            << j.RightColumn.toStdString() << " kind " << int(j.Kind);
    for (const TluDesignField &f : d.Fields)
        *os << "\n  row [" << f.Expression.toStdString() << "] as [" << f.Alias.toStdString()
            << "] out " << f.Output << " sort " << int(f.Sort) << '/' << f.SortOrder << " group "
            << f.GroupBy << " cond [" << f.Condition.toStdString() << "] value ["
            << f.Value.toStdString() << ']';
    *os << "\n  other [" << d.OtherWhere.toStdString() << "] having [" << d.Having.toStdString()
        << "]\n";
}

namespace {

// An output row with an optional alias; hidden turns Output off, so the other fields keep the
// TluDesignField defaults.
TluDesignField out(const char *expression, const char *alias = "")
{
    TluDesignField f;
    f.Expression = QString::fromUtf8(expression);
    f.Alias = QString::fromUtf8(alias);
    return f;
}

TluDesignField hidden(const char *expression)
{
    TluDesignField f = out(expression);
    f.Output = false;
    return f;
}

// The condition holds the operator and right side only, such as "> 5" for the row a.n.
TluDesignField condition(TluDesignField f, const char *cond)
{
    f.Condition = cond;
    return f;
}

// order is the row's place in the ORDER BY list, counted from 1.
TluDesignField sorted(TluDesignField f, TSortKind sort, int order)
{
    f.Sort = sort;
    f.SortOrder = order;
    return f;
}

TluDesignField grouped(TluDesignField f)
{
    f.GroupBy = true;
    return f;
}

// An INSERT or UPDATE row: the target column in Expression and what it is given in Value.
TluDesignField valued(const char *column, const char *value)
{
    TluDesignField f = out(column);
    f.Value = QString::fromUtf8(value);
    return f;
}

TluDesignTable tab(const char *name, const char *alias = "")
{
    TluDesignTable t;
    t.Name = QString::fromUtf8(name);
    t.Alias = QString::fromUtf8(alias);
    return t;
}

// A design written as its tables followed by what differs from the defaults.
struct D
{
    // Tables come first and the kind defaults to skSelect; each setter returns *this so one case
    // reads as a chain.
    explicit D(QList<TluDesignTable> tables, TStatementKind kind = skSelect)
    {
        d.Kind = kind;
        d.Tables = tables;
    }
    D &fields(QList<TluDesignField> f)
    {
        d.Fields = f;
        return *this;
    }
    D &joins(QList<TluDesignJoin> j)
    {
        d.Joins = j;
        return *this;
    }
    D &distinct()
    {
        d.Distinct = true;
        return *this;
    }
    D &view(const char *name)
    {
        d.ViewName = QString::fromUtf8(name);
        return *this;
    }
    D &other(const char *where)
    {
        d.OtherWhere = QString::fromUtf8(where);
        return *this;
    }
    D &having(const char *having)
    {
        d.Having = QString::fromUtf8(having);
        return *this;
    }
    // Converting implicitly lets a D stand where the case tables expect a TluQueryDesign.
    operator TluQueryDesign() const { return d; }
    TluQueryDesign d;
};

// The brace order puts both table indexes, which count into Tables, before both column names.
TluDesignJoin join(int left, const char *lc, int right, const char *rc, TJoinKind kind = jkInner)
{
    return {left, right, lc, rc, kind};
}

struct ReadCase
{
    const char *sql;
    TluQueryDesign design;
};

void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.sql;
}

// Each statement with the exact design the reader must give. An expression's last word is an alias
// unless it is reserved. A single predicate on a plain column becomes that row's condition, adding
// a hidden row when no output row matches. Hidden rows follow output rows, in the order WHERE,
// GROUP BY and ORDER BY first name them. An equality between columns of two different tables is a
// join. Whatever else stands in the WHERE or HAVING stays as written.
const ReadCase kReadCases[] = {
    {"SELECT A, B AS X, C Y FROM T",
     D({tab("T")}).fields({out("A"), out("B", "X"), out("C", "Y")})},
    {"SELECT DISTINCT T.A + T.B TOTAL, CASE WHEN A = 1 THEN 'a, b' ELSE 'it''s' END AS K, "
     "SUBSTR(NAME, 1, 2), 'x' || 'y' FROM OWNER.T T",
     D({tab("OWNER.T", "T")})
         .distinct()
         .fields({out("T.A + T.B", "TOTAL"),
                  out("CASE WHEN A = 1 THEN 'a, b' ELSE 'it''s' END", "K"),
                  out("SUBSTR(NAME, 1, 2)"), out("'x' || 'y'")})},
    {"SELECT \"my col\" AS \"Out, Name\", \"x\".\"y\".C, T.*, COUNT(*) N FROM \"x\".\"y\"",
     D({tab("\"x\".\"y\"")})
         .fields({out("\"my col\"", "\"Out, Name\""), out("\"x\".\"y\".C"), out("T.*"),
                  out("COUNT(*)", "N")})},
    // A reserved word at the end is part of the expression, never an alias.
    {"SELECT ALL A + B, X IS NULL, CASE WHEN A = 1 THEN 2 END FROM T",
     D({tab("T")}).fields({out("A + B"), out("X IS NULL"), out("CASE WHEN A = 1 THEN 2 END")})},
    {"select a\nfrom t\nwhere a = 1;", D({tab("t")}).fields({condition(out("a"), "= 1")})},
    {"SELECT * FROM A, B X WHERE A.ID = X.AID AND a.n > 5",
     D({tab("A"), tab("B", "X")})
         .joins({join(0, "ID", 1, "AID")})
         .fields({condition(hidden("a.n"), "> 5")})},
    // Qualifiers resolve against the alias, the full name or its last part.
    {"SELECT * FROM S.EMP, DEPT D, \"x\".\"y\" WHERE EMP.DNO = D.DNO AND d.K = \"x\".\"y\".K "
     "AND s.emp.Q = \"y\".Q",
     D({tab("S.EMP"), tab("DEPT", "D"), tab("\"x\".\"y\"")})
         .joins({join(0, "DNO", 1, "DNO"), join(1, "K", 2, "K"), join(0, "Q", 2, "Q")})},
    // Equalities that are no join: one table, an unknown qualifier, an unqualified side.
    {"SELECT * FROM A, B WHERE A.X = A.Y AND A.Z = C.Y AND B.W = V",
     D({tab("A"), tab("B")})
         .fields({condition(hidden("A.X"), "= A.Y"), condition(hidden("A.Z"), "= C.Y"),
                  condition(hidden("B.W"), "= V")})},
    {"SELECT A FROM T WHERE A BETWEEN 1 AND 5 AND B LIKE 'x AND y' AND C IS NOT NULL AND D "
     "NOT IN (1, 2) AND E IN ('a', 'b') AND F <> 'OR'",
     D({tab("T")})
         .fields({condition(out("A"), "BETWEEN 1 AND 5"), condition(hidden("B"), "LIKE 'x AND y'"),
                  condition(hidden("C"), "IS NOT NULL"), condition(hidden("D"), "NOT IN (1, 2)"),
                  condition(hidden("E"), "IN ('a', 'b')"), condition(hidden("F"), "<> 'OR'")})},
    {"SELECT A FROM T WHERE A = 1 OR B = 2",
     D({tab("T")}).fields({out("A")}).other("A = 1 OR B = 2")},
    // A second predicate on a row, and what is no predicate on a column, stay as written.
    {"SELECT A FROM T WHERE A > 1 AND (B = 2 OR C = 3) AND A < 9 AND UPPER(D) = 'X' AND "
     "A + 1 = 2 AND EXISTS (SELECT 1 FROM U WHERE U.A = T.A)",
     D({tab("T")})
         .fields({condition(out("A"), "> 1")})
         .other("(B = 2 OR C = 3) AND A < 9 AND UPPER(D) = 'X' AND A + 1 = 2 AND EXISTS "
                "(SELECT 1 FROM U WHERE U.A = T.A)")},
    {"SELECT A.X FROM A LEFT OUTER JOIN B ON A.ID = B.AID RIGHT JOIN C ON C.BID = B.ID AND "
     "C.K = A.K INNER JOIN D ON D.ID = A.ID JOIN E ON E.ID = D.ID WHERE A.Q = B.Q",
     D({tab("A"), tab("B"), tab("C"), tab("D"), tab("E")})
         .joins({join(0, "ID", 1, "AID", jkLeft), join(1, "ID", 2, "BID", jkRight),
                 join(0, "K", 2, "K", jkRight), join(0, "ID", 3, "ID"), join(3, "ID", 4, "ID")})
         .fields({out("A.X"), condition(hidden("A.Q"), "= B.Q")})},
    {"SELECT E.NAME FROM U, EMP E INNER JOIN DEPT AS D ON E.DNO = D.DNO LEFT JOIN \"Loc x\" L "
     "ON L.ID = D.LOC",
     D({tab("U"), tab("EMP", "E"), tab("DEPT", "D"), tab("\"Loc x\"", "L")})
         .joins({join(1, "DNO", 2, "DNO"), join(2, "LOC", 3, "ID", jkLeft)})
         .fields({out("E.NAME")})},
    {"SELECT A AS X, B, \"Q\" FROM T ORDER BY x DESC, B, C ASC, \"Q\"",
     D({tab("T")})
         .fields({sorted(out("A", "X"), sortDesc, 1), sorted(out("B"), sortAsc, 2),
                  sorted(out("\"Q\""), sortAsc, 4), sorted(hidden("C"), sortAsc, 3)})},
    {"SELECT DEPT, COUNT(*) AS N FROM EMP GROUP BY DEPT, SUBSTR(CODE, 1, 2) HAVING COUNT(*) > "
     "1 OR MAX(X) = 'a, b' ORDER BY N",
     D({tab("EMP")})
         .fields({grouped(out("DEPT")), sorted(out("COUNT(*)", "N"), sortAsc, 1),
                  grouped(hidden("SUBSTR(CODE, 1, 2)"))})
         .having("COUNT(*) > 1 OR MAX(X) = 'a, b'")},
    // Rows match token by token: blanks and the case of words do not count, the case of
    // literals and where tokens part do.
    {"SELECT A B AS X, F('a') FROM T WHERE AB = 1 GROUP BY F('A'), f ( 'a' )",
     D({tab("T")})
         .fields({out("A B", "X"), grouped(out("F('a')")), condition(hidden("AB"), "= 1"),
                  grouped(hidden("F('A')"))})},
    {"INSERT INTO OWNER.T (A, \"B c\", C) VALUES (1, 'x, y', F(1, 2));",
     D({tab("OWNER.T")}, skInsert)
         .fields({valued("A", "1"), valued("\"B c\"", "'x, y'"), valued("C", "F(1, 2)")})},
    {"UPDATE T X SET A = A + 1, B = 'q=1' WHERE X.C = 5 AND A <= 2",
     D({tab("T", "X")}, skUpdate)
         .fields({condition(valued("A", "A + 1"), "<= 2"), valued("B", "'q=1'"),
                  condition(hidden("X.C"), "= 5")})},
    {"delete from T where A is not null or B = 'x'",
     D({tab("T")}, skDelete).other("A is not null or B = 'x'")},
    {"DELETE FROM T", D({tab("T")}, skDelete)},
    {"CREATE VIEW S.V1 AS SELECT A FROM T WHERE A > 0",
     D({tab("T")}, skCreateView).view("S.V1").fields({condition(out("A"), "> 0")})},
};

class ReadDesignSQLCase : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(ReadDesignSQLCase, takesTheClausesApartAsWritten)
{
    const ReadCase &c = GetParam();
    TluQueryDesign design;
    // A refusal is reported as a failure naming the statement, not as an exception ending the run.
    ASSERT_NO_THROW(design = ReadDesignSQL(QString::fromUtf8(c.sql))) << c.sql;
    EXPECT_EQ(design, c.design) << c.sql;
}

INSTANTIATE_TEST_SUITE_P(Statements, ReadDesignSQLCase, ::testing::ValuesIn(kReadCases));

// Each text must be refused: no single SELECT, INSERT with columns and VALUES, UPDATE, DELETE or
// CREATE VIEW without a column list, or a clause the design cannot hold, such as a union, a
// subquery in FROM, a full outer, unequal or one-table join, USING, a comment, FOR UPDATE or
// clauses out of order.
const char *const kRefused[] = {
    "",
    "hello world",
    "DROP TABLE T",
    "SELECT A",
    "SELECT A FROM",
    "SELECT A FROM T UNION SELECT A FROM U",
    "SELECT A FROM (SELECT A FROM T) X",
    "INSERT INTO T SELECT * FROM U",
    "INSERT INTO T (A) SELECT A FROM U",
    "INSERT INTO T VALUES (1)",
    "INSERT INTO T (A, B) VALUES (1)",
    "CREATE VIEW V (A) AS SELECT A FROM T",
    "SELECT A FROM T WHERE (A = 1",
    "SELECT A FROM T WHERE A = 1)",
    "SELECT A FROM T WHERE A = 'open",
    "SELECT A FROM T WHERE A BETWEEN 1",
    // The analysis stops at the lone slash and never sees the open literal.
    "SELECT A FROM T WHERE F(A) = 1\n/\nAND A = 'open",
    // Nor a list where a condition stands (the analysis refuses that when it sees it).
    "SELECT I, /\nFROM T\nWHERE ,",
    "SELECT A / B FROM T WHERE A = 1, B = 2",
    "SELECT A / B FROM T GROUP BY A HAVING COUNT(*) > 1, A = 2",
    "SELECT A FROM T FULL OUTER JOIN U ON T.A = U.A",
    "SELECT A FROM T LEFT JOIN U ON T.A > U.A",
    "SELECT A FROM T LEFT JOIN U ON T.A = V.A",
    "SELECT A FROM T LEFT JOIN U ON U.A = U.B",
    "SELECT A FROM T LEFT JOIN U USING (A)",
    "SELECT A FROM T ORDER BY A WHERE A = 1",
    "SELECT A FROM T WHERE A = 1 WHERE B = 2",
    "SELECT A FROM T; SELECT B FROM U",
    "SELECT A FROM T -- note",
    "SELECT A FROM T FOR UPDATE",
    "SELECT A FROM T, U LEFT JOIN V ON U.A = V.A, W",
    "SELECT A, FROM T",
    "UPDATE T SET A WHERE B = 1",
    "UPDATE T SET A = 1 ORDER BY A",
    "DELETE FROM T ORDER BY A",
};

class RefusedDesignSQL : public ::testing::TestWithParam<const char *>
{
};

TEST_P(RefusedDesignSQL, raisesTheDesignersMessage)
{
    const char *sql = GetParam();
    // Any other exception type escapes the catch, and gtest reports it as an error.
    try {
        ReadDesignSQL(QString::fromUtf8(sql));
        ADD_FAILURE() << "read: " << sql;
    } catch (const ESQLParseError &e) {
        // The text must be the designer's own refusal, not some other parse message.
        EXPECT_EQ(e.message(), QString::fromUtf8(kDesignRefused)) << sql;
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, RefusedDesignSQL, ::testing::ValuesIn(kRefused));

struct BuildCase
{
    TluQueryDesign design;
    const char *sql;
};

void PrintTo(const BuildCase &c, std::ostream *os)
{
    *os << c.sql;
}

// Each design with the text BuildDesignSQL must give. No tables gives empty text, no output row
// gives SELECT *, and a row with an empty expression is skipped. ORDER BY goes by SortOrder, ties
// in row order, naming an aliased output row by its alias: E.C (1), then X and E.D (both 2).
// Conditions join with AND, any leftover WHERE is added in parentheses, and inner joins lead the
// WHERE.
const BuildCase kBuildCases[] = {
    {D({}).fields({out("A")}), ""},
    {D({tab("T")}).fields({hidden("A")}), "SELECT *\nFROM T"},
    {D({tab("EMP", "E")})
         .distinct()
         .fields({sorted(out("E.A", "X"), sortDesc, 2), condition(out("E.B"), "> 1"),
                  sorted(grouped(hidden("E.C")), sortAsc, 1), sorted(out("E.D"), sortAsc, 2),
                  out("", "Z")})
         .other("E.F = 1 OR E.G = 2")
         .having("COUNT(*) > 1"),
     "SELECT DISTINCT E.A AS X, E.B, E.D\nFROM EMP E\nWHERE E.B > 1 AND (E.F = 1 OR E.G = 2)"
     "\nGROUP BY E.C\nHAVING COUNT(*) > 1\nORDER BY E.C, X DESC, E.D"},
    // An alias two output rows share would read back as the first row.
    {D({tab("T")}).fields({out("A", "X"), sorted(out("B", "X"), sortAsc, 1)}),
     "SELECT A AS X, B AS X\nFROM T\nORDER BY B"},
    // Once the first is sorted, the shared alias names the second.
    {D({tab("T")})
         .fields({out("1", "E"), sorted(out("B", "X"), sortAsc, 1),
                  sorted(out("1", "X"), sortDesc, 2)}),
     "SELECT 1 AS E, B AS X, 1 AS X\nFROM T\nORDER BY X, X DESC"},
    {D({tab("T")}).other("A = 1 OR B = 2"), "SELECT *\nFROM T\nWHERE A = 1 OR B = 2"},
    // Inner joins only: the tables listed, the joins leading the WHERE.
    {D({tab("A"), tab("B", "X"), tab("C")})
         .joins({join(0, "ID", 1, "AID"), join(1, "K", 2, "K")})
         .fields({condition(out("A.N"), "IS NULL")}),
     "SELECT A.N\nFROM A, B X, C\nWHERE A.ID = X.AID AND X.K = C.K AND A.N IS NULL"},
    // One chain: unjoined tables first, each next table with every join it has to the chain.
    {D({tab("A"), tab("U"), tab("B"), tab("C")})
         .joins({join(0, "ID", 2, "AID", jkLeft), join(3, "ID", 2, "CID", jkLeft),
                 join(0, "K", 3, "K")}),
     "SELECT *\nFROM U, A LEFT OUTER JOIN B ON A.ID = B.AID RIGHT OUTER JOIN C ON B.CID = C.ID "
     "AND A.K = C.K"},
    // Two chains, the second starting at its first table in design order.
    {D({tab("D"), tab("A"), tab("B"), tab("C")})
         .joins({join(1, "ID", 2, "ID"), join(3, "X", 0, "X", jkRight)}),
     "SELECT *\nFROM D LEFT OUTER JOIN C ON D.X = C.X, A INNER JOIN B ON A.ID = B.ID"},
    {D({tab("T", "X"), tab("U")}, skInsert)
         .fields({valued("A", "1"), valued("B", ""), valued("", "9")}),
     "INSERT INTO T (A, B)\nVALUES (1, NULL)"},
    {D({tab("T", "X"), tab("U")}, skUpdate)
         .joins({join(0, "A", 1, "A")})
         .fields({valued("X.A", "1"), condition(hidden("X.B"), "> 2")})
         .other("C = 1 OR D = 2"),
     "UPDATE T X\nSET X.A = 1\nWHERE X.B > 2 AND (C = 1 OR D = 2)"},
    {D({tab("T")}, skDelete).fields({condition(hidden("A"), "IS NULL")}),
     "DELETE FROM T\nWHERE A IS NULL"},
    {D({tab("T")}, skCreateView).view("V").fields({out("A")}),
     "CREATE VIEW V AS\nSELECT A\nFROM T"},
};

class BuildDesignSQLCase : public ::testing::TestWithParam<BuildCase>
{
};

TEST_P(BuildDesignSQLCase, laysOutEachClauseOnItsLine)
{
    const BuildCase &c = GetParam();
    // On a mismatch the whole design is printed through PrintTo.
    EXPECT_EQ(BuildDesignSQL(c.design), QString::fromUtf8(c.sql))
        << ::testing::PrintToString(c.design);
}

INSTANTIATE_TEST_SUITE_P(Designs, BuildDesignSQLCase, ::testing::ValuesIn(kBuildCases));

// ---------------------------------------------------------------------------------------------
// Generated designs

class DesignGenerator
{
public:
    // A fixed seed makes the same designs each run, so a failure can be repeated.
    explicit DesignGenerator(unsigned seed)
        : m_rng(seed)
    {}

    TluQueryDesign design()
    {
        // skSelect fills three of the seven entries, so most designs are selects.
        static const TStatementKind kinds[] = {skSelect, skSelect, skSelect,    skInsert,
                                               skUpdate, skDelete, skCreateView};
        TluQueryDesign d;
        d.Kind = kinds[m_rng() % std::size(kinds)];
        if (d.Kind == skCreateView)
            d.ViewName = pick({"V1", "\"My View\"", "S.V2"});
        d.Distinct = chance(3);
        // Only SELECT and CREATE VIEW get 1 to 4 tables; the other kinds get one.
        const int tables = d.Kind == skSelect || d.Kind == skCreateView ? 1 + int(m_rng() % 4) : 1;
        QStringList names{"EMP", "DEPT", "S1.ORDERS", "\"My Tab\"", "\"x\".\"y\"", "ITEM"};
        QStringList aliases{"E", "D1", "\"Q x\"", "T9"};
        // Shuffling and then taking names from the front keeps a design's table names, and its
        // aliases, distinct.
        shuffle(names);
        shuffle(aliases);
        for (int i = 0; i < tables; ++i) {
            TluDesignTable t;
            t.Name = names[i];
            if (chance(2))
                t.Alias = aliases[i];
            d.Tables.append(t);
        }
        if (d.Kind == skSelect || d.Kind == skCreateView) {
            // Joins need two different tables; there are 0 up to the number of tables.
            const int joins = tables > 1 ? int(m_rng() % (tables + 1)) : 0;
            for (int i = 0; i < joins; ++i) {
                const int l = int(m_rng() % tables);
                // The offset runs 0 to tables - 2 and wraps, so r never equals l: with 3 tables, l
                // = 2 and offset 1 give r = (2 + 1 + 1) % 3 = 1.
                const int r = (l + 1 + int(m_rng() % (tables - 1))) % tables;
                d.Joins.append({l, r, column(), column(),
                                TJoinKind(chance(2) ? jkInner : 1 + int(m_rng() % 2))});
            }
        }
        QStringList expressions;
        // Three column references per table through Ref(); columnRefs counts them, and only these
        // rows get conditions below.
        for (const TluDesignTable &t : std::as_const(d.Tables))
            for (const char *c : {".ID", ".NAME", ".\"Col, A\""})
                expressions.append(t.Ref() + QString::fromUtf8(c));
        const int columnRefs = int(expressions.size());
        // Other expressions are added only where rows are output, not assignment targets.
        if (d.Kind == skSelect || d.Kind == skCreateView)
            expressions << "A + B"
                        << "CASE WHEN X = 'a, b' THEN 1 ELSE 2 END"
                        << "SUBSTR(NAME, 1, 2)"
                        << "'lit ''q'' FROM x'"
                        << "COUNT(*)"
                        << "\"Quoted Col\"";
        // A shuffled index list, so no two rows share an expression.
        QList<int> order(expressions.size());
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), m_rng);
        QStringList rowAliases{"AL1", "\"Alias, x\"", "TOT", "\"ORDER\""};
        shuffle(rowAliases);
        const int rows = int(m_rng() % 6);
        for (int i = 0; i < rows && i < order.size(); ++i) {
            TluDesignField f;
            f.Expression = expressions[order[i]];
            if (d.Kind == skInsert || d.Kind == skUpdate)
                f.Value = pick({"", "1", "'a, b'", "'It''s'", "X + 1", "'SET x = 1'", "x'0F'"});
            if (d.Kind == skSelect || d.Kind == skCreateView) {
                f.Output = !chance(4);
                // Only the first four rows can have an alias, so no two rows share one.
                if (chance(2) && i < rowAliases.size())
                    f.Alias = rowAliases[i];
                if (chance(3)) {
                    f.Sort = chance(2) ? sortDesc : sortAsc;
                    f.SortOrder = 1 + int(m_rng() % 3);
                }
                f.GroupBy = chance(4);
            }
            // Half the column-reference rows, outside INSERT, get a condition.
            if (d.Kind != skInsert && order[i] < columnRefs && chance(2))
                f.Condition = pick({"> 10", "= 'O''Brien, AND x'", "IS NULL", "LIKE 'a%'",
                                    "BETWEEN 1 AND 5", "IN ('a', 'b')", "NOT IN (1, 2)",
                                    "<> 'WHERE'", "= \"Other Col\"", "= n'名前, x'"});
            d.Fields.append(f);
        }
        // Rows in the order the reader makes them: the select or SET list, then hidden rows as
        // the WHERE, GROUP BY and ORDER BY clauses first name them.
        const auto rank = [&d](const TluDesignField &f) {
            if (d.Kind == skUpdate)
                return f.Value.isEmpty() ? 1 : 0;
            return f.Output ? 0 : !f.Condition.isEmpty() ? 1 : f.GroupBy ? 2 : 3;
        };
        std::stable_sort(
            d.Fields.begin(), d.Fields.end(),
            [&](const TluDesignField &a, const TluDesignField &b) { return rank(a) < rank(b); });
        // The empty text is listed twice, so no leftover WHERE is twice as likely as each other
        // choice.
        if (d.Kind != skInsert)
            d.OtherWhere = pick({"", "", "X.Y IS NULL OR Z = 'a OR b'",
                                 "EXISTS (SELECT 1 FROM U WHERE U.A = 1)", "UPPER(N) = 'FROM'"});
        if (d.Kind == skSelect || d.Kind == skCreateView)
            d.Having = pick({"", "", "COUNT(*) > 1", "SUM(X) BETWEEN 1 AND 2 OR MAX(Y) = 'a, b'"});
        return d;
    }

private:
    // True about once in oneIn calls.
    bool chance(int oneIn) { return m_rng() % unsigned(oneIn) == 0; }
    QString pick(std::initializer_list<const char *> items)
    {
        return QString::fromUtf8(items.begin()[m_rng() % items.size()]);
    }
    QString column() { return pick({"ID", "K", "\"Col A\""}); }
    void shuffle(QStringList &l) { std::shuffle(l.begin(), l.end(), m_rng); }

    std::mt19937 m_rng;
};

// Designs whose built text cannot be read: outer joins in more than one chain (the analysis
// refuses a comma after an ON), an INSERT without columns, an UPDATE that sets nothing.
bool buildsUnreadableText(const TluQueryDesign &d)
{
    const auto has = [&d](auto test) {
        return std::any_of(d.Fields.begin(), d.Fields.end(), test);
    };
    // With no column named, the INSERT has no column list, which the reader refuses.
    if (d.Kind == skInsert)
        return !has([](const TluDesignField &f) { return !f.Expression.isEmpty(); });
    if (d.Kind == skUpdate)
        return !has([](const TluDesignField &f) { return !f.Value.isEmpty(); });
    // With only inner joins, all joins go into the WHERE, and any layout reads back.
    if (std::none_of(d.Joins.begin(), d.Joins.end(),
                     [](const TluDesignJoin &j) { return j.Kind != jkInner; }))
        return false;
    // Each entry points to a table in the same chain; root follows the pointers to a table
    // pointing at itself, and each join merges two chains. Only joined tables are counted. Tables
    // D, A, B, C with joins 1-2 and 3-0 give roots 2 and 0, two chains, which builds "D LEFT OUTER
    // JOIN C ON ..., A INNER JOIN B ...", a comma after an ON.
    QList<int> chain(d.Tables.size());
    std::iota(chain.begin(), chain.end(), 0);
    std::function<int(int)> root = [&](int i) { return chain[i] == i ? i : root(chain[i]); };
    for (const TluDesignJoin &j : d.Joins)
        chain[root(j.Left)] = root(j.Right);
    QList<int> roots;
    for (const TluDesignJoin &j : d.Joins)
        if (!roots.contains(root(j.Left)))
            roots.append(root(j.Left));
    return roots.size() > 1;
}

// Sorted, so a change in the order of literals and quoted names passes but any change to their
// text fails.
QStringList literalsAndQuotedNames(const QString &sql)
{
    QStringList out;
    for (const SqlToken &t : ScanSqlTokens(sql))
        if (t.kind == SqlTokenKind::Literal || t.kind == SqlTokenKind::QuotedName) {
            // The letter of X'..' and N'..' has no case; the formatter upper-cases it.
            QString token = sql.mid(t.start, t.length);
            // Only a literal with a letter before its quote is touched.
            if (t.kind == SqlTokenKind::Literal && !token.startsWith(u'\''))
                token[0] = token[0].toUpper();
            out.append(token);
        }
    std::sort(out.begin(), out.end());
    return out;
}

// The same design apart from the layout of its texts (the formatter re-spaces them).
void expectSameDesignApartFromLayout(const TluQueryDesign &a, const TluQueryDesign &b,
                                     const QString &sql)
{
    // Texts are compared as token lists, so spacing and line breaks do not count.
    const auto same = [](const QString &x, const QString &y) {
        return sqlReferenceTokens(x) == sqlReferenceTokens(y);
    };
    EXPECT_EQ(a.Kind, b.Kind) << sql.toStdString();
    EXPECT_TRUE(same(a.ViewName, b.ViewName)) << sql.toStdString();
    EXPECT_EQ(a.Distinct, b.Distinct) << sql.toStdString();
    // Tables and joins hold names only and must match exactly.
    EXPECT_EQ(a.Tables, b.Tables) << sql.toStdString();
    EXPECT_EQ(a.Joins, b.Joins) << sql.toStdString();
    EXPECT_TRUE(same(a.OtherWhere, b.OtherWhere)) << sql.toStdString();
    EXPECT_TRUE(same(a.Having, b.Having)) << sql.toStdString();
    ASSERT_EQ(a.Fields.size(), b.Fields.size()) << sql.toStdString();
    for (qsizetype i = 0; i < a.Fields.size(); ++i) {
        const TluDesignField &x = a.Fields[i];
        const TluDesignField &y = b.Fields[i];
        EXPECT_TRUE(same(x.Expression, y.Expression) && same(x.Alias, y.Alias) &&
                    same(x.Condition, y.Condition) && same(x.Value, y.Value) &&
                    x.Output == y.Output && x.Sort == y.Sort && x.SortOrder == y.SortOrder &&
                    x.GroupBy == y.GroupBy)
            << "row " << i << " of\n"
            << sql.toStdString();
    }
}

TEST(DesignProperty, builtTextReadsBackToTheSameTextAndSurvivesTheFormatter)
{
    DesignGenerator gen(20261213);
    int read = 0;
    for (int i = 0; i < 600; ++i) {
        const TluQueryDesign d = gen.design();
        const QString sql = BuildDesignSQL(d);
        // Text the reader cannot hold must be refused, not misread.
        if (buildsUnreadableText(d)) {
            EXPECT_THROW(ReadDesignSQL(sql), ESQLParseError) << sql.toStdString();
            continue;
        }
        TluQueryDesign back;
        ASSERT_NO_THROW(back = ReadDesignSQL(sql)) << sql.toStdString();
        // Texts are compared rather than designs, since two designs can build one text: a lone
        // hidden row with nothing on it builds SELECT *, just as no rows do.
        ASSERT_EQ(BuildDesignSQL(back), sql) << ::testing::PrintToString(d);
        ++read;

        // Default options; the formatter may re-space and re-case the text.
        const QString formatted = FormatSQL(sql, TluFormatOption());
        TluQueryDesign fromFormatted;
        ASSERT_NO_THROW(fromFormatted = ReadDesignSQL(formatted)) << formatted.toStdString();
        // Compared with the design read from the unformatted text.
        expectSameDesignApartFromLayout(fromFormatted, back, formatted);
        // Apart from the prefix letter, the formatter must leave every literal and quoted name as
        // it was.
        EXPECT_EQ(literalsAndQuotedNames(BuildDesignSQL(fromFormatted)),
                  literalsAndQuotedNames(sql))
            << formatted.toStdString();
    }
    // The generator must mostly make readable designs, or the property says little.
    EXPECT_GT(read, 400);
}

} // namespace
