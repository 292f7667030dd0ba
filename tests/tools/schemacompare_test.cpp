/*
 * Tests on in-memory data. DiffTextLines, SideBySide and NormalizeTextLines are checked on small
 * fixed line lists. CompareSchemaObjects runs on a table, a view and a trigger built once for each
 * schema, with one change per parameterised case. MapSchemaQualifier is checked on fixed texts and
 * on thousands of random token sequences judged by qualifiercheck::fault. BuildSyncPlan's
 * statements are compared line for line for create, alter, re-create, replace and drop cases, and
 * SyncRunGuard is checked for when it refuses statements after a failure.
 */
#include "tools/linediff.h"
#include "tools/schemacompare.h"
#include "tools/schemasync.h"

#include "base/luerror.h"
#include "catalogue/objectkinds.h"

#include "schemaqualifiercheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

// The comparison, line diff and synchronisation statements on definitions held in memory.

namespace {

// ---- line diff ----

struct DiffCase
{
    const char *what;
    QStringList left;
    QStringList right;
    QStringList expected; // "=a", "-a", "+a"
};

// Turns each diff line into its text prefixed by '=', '-' or '+', the form used in
// DiffCase::expected.
QStringList script(const QList<DiffLine> &diff)
{
    QStringList out;
    for (const DiffLine &d : diff)
        out << (d.Op == DiffOp::Same ? u'=' : d.Op == DiffOp::Removed ? u'-' : u'+') + d.Text;
    return out;
}

class LineDiff : public ::testing::TestWithParam<DiffCase>
{
};

TEST_P(LineDiff, findsTheShortestEditScript)
{
    const DiffCase &c = GetParam();
    EXPECT_EQ(script(DiffTextLines(c.left, c.right)), c.expected) << c.what;
}

// In the moved-line case the common run b, c, d (three lines) beats keeping a, so a is removed at
// the front and added at the end. In the repeated-lines case a, x, b is common, leaving the first
// x removed and a trailing x added.
INSTANTIATE_TEST_SUITE_P(Cases, LineDiff,
                         ::testing::Values(DiffCase{"equal", {"a", "b"}, {"a", "b"}, {"=a", "=b"}},
                                           DiffCase{"both empty", {}, {}, {}},
                                           DiffCase{"all added", {}, {"a", "b"}, {"+a", "+b"}},
                                           DiffCase{"all removed", {"a", "b"}, {}, {"-a", "-b"}},
                                           DiffCase{"one changed line between common ones",
                                                    {"a", "b", "c"},
                                                    {"a", "x", "c"},
                                                    {"=a", "-b", "+x", "=c"}},
                                           DiffCase{"inserted in the middle",
                                                    {"a", "c"},
                                                    {"a", "b", "c"},
                                                    {"=a", "+b", "=c"}},
                                           DiffCase{"moved line keeps the longest common part",
                                                    {"a", "b", "c", "d"},
                                                    {"b", "c", "d", "a"},
                                                    {"-a", "=b", "=c", "=d", "+a"}},
                                           DiffCase{"repeated lines",
                                                    {"x", "a", "x", "b"},
                                                    {"a", "x", "b", "x"},
                                                    {"-x", "=a", "=x", "=b", "+x"}}));

TEST(LineDiffNumbers, countLinesOfEachSideAndPairChangesSideBySide)
{
    const QList<DiffLine> diff = DiffTextLines({"a", "b", "c", "d"}, {"a", "B", "d", "e"});
    const QList<SideBySideRow> rows = SideBySide(diff);
    const QList<SideBySideRow> expected{{SideKind::Same, "a", "a", 1, 1},
                                        {SideKind::Changed, "b", "B", 2, 2},
                                        {SideKind::LeftOnly, "c", QString(), 3, 0},
                                        {SideKind::Same, "d", "d", 4, 3},
                                        {SideKind::RightOnly, QString(), "e", 0, 4}};
    EXPECT_EQ(rows, expected);
}

TEST(LineDiffNormalise, dropsOnlyBlanksAtLineEndsAndTrailingBlankLines)
{
    // Trailing blanks and tabs go and leading ones stay; the empty line between b and c stays,
    // while " " and "" at the end go as trailing blank lines.
    EXPECT_EQ(NormalizeTextLines({"  a  ", "b\t", "", "  c", " ", ""}),
              QStringList({"  a", "b", "", "  c"}));
}

// ---- the comparison ----

TableColumnRow column(const QString &name, const QString &type, const QString &length, bool notNull,
                      const QString &def, bool key, int ordinal)
{
    // Builds one column row; the cases below use ordinal 0 for columns they add.
    TableColumnRow c;
    c.Name = name;
    c.DataType = type;
    c.Length = length;
    c.NotNull = notNull;
    c.Default = def;
    c.PrimaryKey = key;
    c.Ordinal = ordinal;
    return c;
}

// SCHEMA.EMP: ID (key), NAME, SAL with a default, a check, an index on NAME and a grant.
SchemaObject empTable(const QString &schema)
{
    // The table definition and the separate index definition describe the same index, both owned
    // by the schema, so a schema-mapped comparison sees them as equal.
    TableDefinition t;
    t.Schema = schema;
    t.Name = "EMP";
    t.Columns = {column("ID", "INTEGER", "", true, "", true, 1),
                 column("NAME", "VARCHAR", "20", false, "", false, 2),
                 column("SAL", "DECIMAL", "9,2", false, "0", false, 3)};
    t.Constraints = {{"CK_SAL", "CHECK", "(SAL >= 0)", true, QString()}};
    t.Indexes = {{"EMP_NAME", "NONUNIQUE INDEX", "NAME", true, schema}};
    SchemaObject o;
    o.Ref = {okTable, "EMP", QString(), QString()};
    o.Table = t;
    IndexDefinition index;
    index.Schema = schema;
    index.Name = "EMP_NAME";
    index.TableOwner = schema;
    index.TableName = "EMP";
    index.Columns = {{"NAME", "ASC"}};
    o.IndexDefs = {index};
    // Grant rows hold a grantee then four flags; TARO has "Y" in the first flag (SELECT in the
    // expected texts), and the second row is the schema owner with "G" in every flag.
    o.Grants = {{"TARO", "Y", "", "", ""}, {schema, "G", "G", "G", "G"}};
    return o;
}

// An object whose only content is its source text, used here for triggers, procedures, functions
// and sequences.
SchemaObject textObject(int kind, const QString &name, const QStringList &source)
{
    SchemaObject o;
    o.Ref = {kind, name, QString(), QString()};
    o.Source = source;
    return o;
}

SchemaObject viewObject(const QString &schema, const QString &select)
{
    SchemaObject o;
    o.Ref = {okView, "V_EMP", QString(), QString()};
    ViewDefinition v;
    v.Schema = schema;
    v.Name = "V_EMP";
    // A two-line source: the qualified CREATE line, then the select, whose qualifier the
    // comparison must map.
    v.Source = {"CREATE VIEW " + schema + ".V_EMP AS", select};
    o.View = v;
    return o;
}

struct CompareCase
{
    const char *what;
    // Changes the two lists before the comparison; null for the baseline case.
    std::function<void(QList<SchemaObject> &source, QList<SchemaObject> &target)> change;
    QStringList expected; // "KIND NAME STATE: differences"
};

QStringList summary(const QList<CompareItem> &items)
{
    // One line per item: kind, name, state, a colon, then the differences joined by " | ".
    QStringList out;
    for (const CompareItem &c : items)
        out << NameOfKind(c.Kind) + u' ' + c.Name + u' ' + CompareStateText(c.State) +
                   QStringLiteral(": ") + c.Differences.join(QStringLiteral(" | "));
    return out;
}

class Comparison : public ::testing::TestWithParam<CompareCase>
{
};

TEST_P(Comparison, reportsEachKindOfDifference)
{
    const CompareCase &c = GetParam();
    // Source and target differ only by schema name (written in lower case inside the views) and by
    // trailing blanks on the first line of the target trigger.
    QList<SchemaObject> source{empTable("SCOTT"), viewObject("SCOTT", "SELECT ID FROM scott.emp"),
                               textObject(okTrigger, "TRG_EMP",
                                          {"CREATE TRIGGER TRG_EMP AFTER UPDATE ON SCOTT.EMP",
                                           "  EXECUTE FUNCTION SCOTT.AUDIT()"})};
    QList<SchemaObject> target{empTable("COPY"), viewObject("COPY", "SELECT ID FROM copy.emp"),
                               textObject(okTrigger, "TRG_EMP",
                                          {"CREATE TRIGGER TRG_EMP AFTER UPDATE ON COPY.EMP  ",
                                           "  EXECUTE FUNCTION COPY.AUDIT()"})};
    if (c.change)
        c.change(source, target);
    // Mapping SCOTT to COPY and trimming line ends make the baseline compare equal.
    EXPECT_EQ(summary(CompareSchemaObjects(source, "SCOTT", target, "COPY")), c.expected) << c.what;
}

TableDefinition &table(QList<SchemaObject> &objects)
{
    // The table is always the first object in each list; cases change it in place through this
    // reference.
    return *objects[0].Table;
}

// Each case changes one or both sides; the expected text gives the source value first and the
// target value second, e.g. VARCHAR(40) / VARCHAR(20).
INSTANTIATE_TEST_SUITE_P(
    Cases, Comparison,
    ::testing::Values(
        CompareCase{"no difference once the schema is mapped and line ends trimmed",
                    nullptr,
                    {"TABLE EMP 同一: ", "VIEW V_EMP 同一: ", "TRIGGER TRG_EMP 同一: "}},
        CompareCase{
            "column added in the source",
            [](auto &s, auto &) {
                // A column present only in the source is reported as added; the next case removes
                // NAME from the source, and that is reported as a drop.
                table(s).Columns << column("BONUS", "INTEGER", "", false, "", false, 0);
            },
            {"TABLE EMP 変更: 列 BONUS を追加", "VIEW V_EMP 同一: ", "TRIGGER TRG_EMP 同一: "}},
        CompareCase{
            "column only in the target",
            [](auto &s, auto &) { table(s).Columns.removeAt(1); },
            {"TABLE EMP 変更: 列 NAME を削除", "VIEW V_EMP 同一: ", "TRIGGER TRG_EMP 同一: "}},
        CompareCase{"type and length changed",
                    [](auto &s, auto &) { table(s).Columns[1].Length = "40"; },
                    {"TABLE EMP 変更: 列 NAME の型が異なります (VARCHAR(40) / VARCHAR(20))",
                     "VIEW V_EMP 同一: ", "TRIGGER TRG_EMP 同一: "}},
        CompareCase{"default changed",
                    [](auto &s, auto &) { table(s).Columns[2].Default.clear(); },
                    {"TABLE EMP 変更: 列 SAL のデフォルトが異なります (なし / 0)",
                     "VIEW V_EMP 同一: ", "TRIGGER TRG_EMP 同一: "}},
        CompareCase{"NOT NULL changed",
                    [](auto &, auto &t) { table(t).Columns[1].NotNull = true; },
                    {"TABLE EMP 変更: 列 NAME の NOT NULL が異なります (NULL / NOT NULL)",
                     "VIEW V_EMP 同一: ", "TRIGGER TRG_EMP 同一: "}},
        CompareCase{"columns in another order",
                    [](auto &s, auto &) { table(s).Columns.swapItemsAt(1, 2); },
                    {"TABLE EMP 変更: 列の順序が異なります",
                     "VIEW V_EMP 同一: ", "TRIGGER TRG_EMP 同一: "}},
        CompareCase{"primary key changed",
                    [](auto &s, auto &) { table(s).Columns[1].PrimaryKey = true; },
                    {"TABLE EMP 変更: 主キーが異なります ((ID, NAME) / (ID))",
                     "VIEW V_EMP 同一: ", "TRIGGER TRG_EMP 同一: "}},
        CompareCase{
            "index added",
            [](auto &s, auto &) {
                // An index that only the source table has is reported as added.
                table(s).Indexes << TableNode{"EMP_SAL", "UNIQUE INDEX", "SAL", true, "SCOTT"};
            },
            {"TABLE EMP 変更: インデックス EMP_SAL を追加",
             "VIEW V_EMP 同一: ", "TRIGGER TRG_EMP 同一: "}},
        CompareCase{"constraint changed",
                    [](auto &s, auto &) { table(s).Constraints[0].Parameters = "(SAL > 0)"; },
                    {"TABLE EMP 変更: 制約 CK_SAL が異なります",
                     "VIEW V_EMP 同一: ", "TRIGGER TRG_EMP 同一: "}},
        CompareCase{"comment and grant changed",
                    [](auto &s, auto &t) {
                        // The source gets a table comment and an INSERT flag on TARO, and the
                        // target gets a grant the source lacks; in the expected text the
                        // target-only grantee is listed before TARO.
                        table(s).Comment = "社員";
                        s[0].Grants[0].Insert = "Y";
                        t[0].Grants.push_back(TableGrantRow{"HANAKO", "Y", "", "", ""});
                    },
                    {"TABLE EMP 変更: 表のコメントが異なります | 権限 HANAKO が異なります (なし / "
                     "SELECT) | 権限 TARO が異なります (SELECT,INSERT / SELECT)",
                     "VIEW V_EMP 同一: ", "TRIGGER TRG_EMP 同一: "}},
        CompareCase{
            "view text changed",
            [](auto &s, auto &) { s[1].View->Source[1] = "SELECT ID, NAME FROM scott.emp"; },
            {"TABLE EMP 同一: ", "VIEW V_EMP 変更: 定義が異なります", "TRIGGER TRG_EMP 同一: "}},
        CompareCase{
            "objects only on one side",
            [](auto &s, auto &t) {
                // The expected items come out grouped by kind (table, view, procedure, trigger,
                // sequence) rather than in list order.
                s << textObject(okProcedure, "P_NEW", {"CREATE PROCEDURE SCOTT.P_NEW()"});
                t << textObject(okSequence, "OLD_SEQ", {});
                // Renaming the target trigger leaves TRG_EMP only in the source (added) and
                // TRG_OLD only in the target (removed).
                t[2].Ref.Name = "TRG_OLD";
            },
            {"TABLE EMP 同一: ", "VIEW V_EMP 同一: ", "PROCEDURE P_NEW 追加: ",
             "TRIGGER TRG_EMP 追加: ", "TRIGGER TRG_OLD 削除: ", "SEQUENCE OLD_SEQ 削除: "}}));

TEST(SchemaQualifier, mapsOnlyWholeQualifiersOutsideLiteralsAndKeepsLowerCase)
{
    // Only a whole identifier in front of a dot is a qualifier. SCOTTY.EMP is another name,
    // E.SCOTT and X.SCOTT.Y use SCOTT as object or middle part, and text inside literals and
    // comments stays as it is. A quoted "SCOTT" is mapped as well, and lower-case scott maps to
    // lower-case copy.
    const struct
    {
        QString text, expected;
    } cases[] = {
        {"SELECT * FROM SCOTT.EMP", "SELECT * FROM COPY.EMP"},
        {"FROM scott.emp JOIN \"SCOTT\".DEPT", "FROM copy.emp JOIN COPY.DEPT"},
        {"FROM SCOTTY.EMP, E.SCOTT, X.SCOTT.Y", "FROM SCOTTY.EMP, E.SCOTT, X.SCOTT.Y"},
        {"WHERE NOTE = 'SCOTT.EMP' -- SCOTT.EMP", "WHERE NOTE = 'SCOTT.EMP' -- SCOTT.EMP"},
        // Right after a parameter, a name or a number the new name must not join it.
        {":P\"SCOTT\".T, X\"SCOTT\".T, 1\"SCOTT\".T", ":P COPY.T, X COPY.T, 1COPY.T"},
        {"\"A\"SCOTT.T", "\"A\"COPY.T"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MapSchemaQualifier(c.text, "SCOTT", "COPY"), c.expected) << c.text.toStdString();
    // A new name that needs quoting is written quoted.
    EXPECT_EQ(MapSchemaQualifier("FROM scott.emp", "SCOTT", "new copy"), "FROM \"new copy\".emp");
    // After a digit the new name gets a blank in front of it, since 1E5 would read as a number;
    // with COPY the earlier case keeps 1COPY.T.
    EXPECT_EQ(MapSchemaQualifier("SELECT 1\"SCOTT\".T", "SCOTT", "E5"), "SELECT 1 E5.T");
}

// Random token sequences: names, the old schema in several cases and quotings, dots, numbers,
// operators, parameters, and literals and comments that hold the schema name, joined by
// blanks, line breaks or nothing at all.
class QualifierTextGenerator
{
public:
    // Builds six spellings of the schema: as given, lower case, capitalised, quoted, quoted lower
    // case, and quoted with a trailing blank inside the quotes, which makes a different name.
    QualifierTextGenerator(unsigned seed, const QString &schema)
        : m_rng(seed)
    {
        // First letter upper and the rest lower, e.g. SCOTT gives Scott.
        QString capital = schema.toLower();
        if (!capital.isEmpty())
            capital[0] = capital[0].toUpper();
        QString doubled = schema;
        // Embedded double quotes are doubled, as a quoted identifier needs: My "S" becomes My
        // ""S"".
        doubled.replace(u'"', QStringLiteral("\"\""));
        m_schemaForms = {schema,
                         schema.toLower(),
                         capital,
                         u'"' + doubled + u'"',
                         u'"' + doubled.toLower() + u'"',
                         u'"' + doubled + QStringLiteral(" \"")};
    }

    QString text()
    {
        // The single blank appears twice, so it is drawn twice as often; the empty gap lets tokens
        // touch.
        static const char *const gaps[] = {"", " ", " ", "\n", "\t", "  ", "\r\n"};
        QString out;
        // Each text has 1 to 30 tokens.
        const int count = 1 + int(m_rng() % 30);
        for (int i = 0; i < count; ++i)
            out += QString::fromUtf8(pick(gaps)) + token();
        return out;
    }

private:
    template <std::size_t N> const char *pick(const char *const (&items)[N])
    {
        // Picks by the generator's output modulo N, e.g. modulo 7 for the gaps.
        return items[m_rng() % N];
    }

    QString token()
    {
        // The names include quoted ones (one holding a dot) and SCOTTY, which starts like the
        // schema.
        static const char *const names[] = {"EMP",
                                            "emp",
                                            "Col_1",
                                            "表",
                                            "#t",
                                            "$v",
                                            "@x",
                                            "E",
                                            "SCOTTY",
                                            "X1",
                                            "\"EMP\"",
                                            "\"a\"\"b\"",
                                            "\"with space\"",
                                            "\"SCOTT.EMP\""};
        static const char *const literals[] = {
            "'SCOTT.EMP'", "'it''s scott.x'", "N'scott.t'", "X'0F'", "''", "'\"SCOTT\".T'"};
        // Line comments end in a newline, so the next token is not swallowed by the comment.
        static const char *const comments[] = {"-- SCOTT.EMP\n", "/* SCOTT.EMP */", "/*scott.x*/",
                                               "--\"SCOTT\".T\n"};
        static const char *const numbers[] = {"1", "1.5", "1e5", ".5", "7.", "42"};
        static const char *const operators[] = {",", "(", ")",  "=",  "+",  "*", ";",
                                                "-", "/", "||", "::", "<>", "?", ":P"};
        // Out of twelve draws: three give a qualified name, one a bare schema spelling, one a lone
        // dot, two a name, one each a literal, a comment or a number, and two an operator or
        // parameter.
        switch (m_rng() % 12) {
        case 0:
        case 1:
        case 2: // a qualified name, the old schema or another one
            // Two draws in three put a spelling of the old schema in front of the dot; the other
            // third uses another name.
            return (m_rng() % 3 ? m_schemaForms[m_rng() % m_schemaForms.size()]
                                : QString::fromUtf8(pick(names))) +
                   QStringLiteral(".") + QString::fromUtf8(pick(names));
        case 3:
            return m_schemaForms[m_rng() % m_schemaForms.size()];
        case 4:
            return QStringLiteral(".");
        case 5:
        case 6:
            return QString::fromUtf8(pick(names));
        case 7:
            return QString::fromUtf8(pick(literals));
        case 8:
            return QString::fromUtf8(pick(comments));
        case 9:
            return QString::fromUtf8(pick(numbers));
        default:
            return QString::fromUtf8(pick(operators));
        }
    }

    // Seeded in the constructor, so a given seed always yields the same texts.
    std::mt19937 m_rng;
    QStringList m_schemaForms;
};

TEST(SchemaQualifier, changesOnlyTheQualifiersOfTheOldSchemaInRandomText)
{
    // Old and new schema: regular, needing quotes, lower case, reserved, number-like.
    const struct
    {
        QString from, to;
    } pairs[] = {{"SCOTT", "COPY"}, {"SCOTT", "new copy"}, {"SCOTT", "E5"}, {"SCOTT", "SELECT"},
                 {"SCOTT", "x"},    {"My \"S\"", "SCOTT"}, {"表", "T2"},    {"SCOTT", "A\"B"}};
    for (const auto &p : pairs) {
        // Every pair uses the same fixed seed, so a failure can be reproduced from the pair alone.
        QualifierTextGenerator generator(20261213, p.from);
        for (int i = 0; i < 3000; ++i) {
            const QString in = generator.text();
            const QString out = MapSchemaQualifier(in, p.from, p.to);
            // Empty when the output is a correct mapping of the input; the assertion stops at the
            // first fault and prints both texts.
            const QString fault = qualifiercheck::fault(in, out, p.from, p.to);
            ASSERT_TRUE(fault.isEmpty())
                << p.from.toStdString() << " -> " << p.to.toStdString() << ": "
                << fault.toStdString() << "\nin:  " << in.toStdString()
                << "\nout: " << out.toStdString();
        }
    }
}

// ---- synchronisation statements ----

QList<CompareItem> compared(const QList<SchemaObject> &source, const QList<SchemaObject> &target)
{
    // Every plan below maps SCOTT to COPY.
    return CompareSchemaObjects(source, "SCOTT", target, "COPY");
}

TEST(SyncPlan, createsATableMissingInTheTargetWithItsIndexAndGrants)
{
    // With an empty target, the table, its index and its grants are created in COPY. The owner's
    // own grant row gives no statement, and the plan ends with COMMIT.
    const SyncPlan plan = BuildSyncPlan(compared({empTable("SCOTT")}, {}), "SCOTT", "COPY", {});
    EXPECT_EQ(plan.Lines(),
              QStringList({"CREATE TABLE COPY.EMP", " (",
                           "    ID                             INTEGER NOT NULL,",
                           "    NAME                           VARCHAR(20),",
                           "    SAL                            DECIMAL(9,2) DEFAULT 0,",
                           "    PRIMARY KEY (ID) ,", "    CONSTRAINT CK_SAL CHECK (SAL >= 0)", " )",
                           ";", "CREATE INDEX COPY.EMP_NAME", " ON COPY.EMP", " (NAME ASC)", ";",
                           "GRANT SELECT ON COPY.EMP TO TARO", ";", "COMMIT", ";"}));
}

TEST(SyncPlan, altersInPlaceWhereThePlannerAllowsIt)
{
    // The default changes, a column is added, the index is removed and a grant is widened. The
    // planner makes all of these with ALTER, DROP INDEX, GRANT and REVOKE, so no backup is needed.
    SchemaObject source = empTable("SCOTT");
    source.Table->Columns[2].Default = "100";
    source.Table->Columns << column("BONUS", "INTEGER", "", false, "", false, 0);
    source.Table->Indexes.clear();
    source.IndexDefs.clear();
    source.Grants[0].Insert = "Y";
    const SyncPlan plan =
        BuildSyncPlan(compared({source}, {empTable("COPY")}), "SCOTT", "COPY", {});
    EXPECT_EQ(plan.Lines(),
              QStringList(
                  {"ALTER TABLE COPY.EMP ADD BONUS                           INTEGER DEFAULT NULL ",
                   ";", "ALTER TABLE COPY.EMP CHANGE SAL SET DEFAULT 100 ", ";",
                   "DROP INDEX COPY.EMP_NAME", ";", "GRANT SELECT ON COPY.EMP TO TARO", ";",
                   "GRANT INSERT ON COPY.EMP TO TARO", ";", "REVOKE DELETE ON COPY.EMP FROM TARO",
                   ";", "REVOKE UPDATE ON COPY.EMP FROM TARO", ";", "COMMIT", ";"}));
    EXPECT_TRUE(plan.Backups.isEmpty());
}

TEST(SyncPlan, recreatesWithBackupAndRowCopyWhenATypeChanges)
{
    // Only NAME's length differs, and that forces a re-create.
    SchemaObject source = empTable("SCOTT");
    source.Table->Columns[1].Length = "40";
    source.Grants.clear();
    source.IndexDefs.clear();
    source.Table->Indexes.clear();
    SyncOptions options;
    TableDefinition asked;
    // Receives the target's loaded table and returns the target's current columns, a backup table
    // name, and trigger scripts to replay.
    options.RecreateFacts = [&](const TableDefinition &loaded) {
        asked = loaded;
        TableRecreateFacts facts;
        // The existing columns, with the old length, give the backup table its definition.
        facts.Columns = {{1, "ID", "INTEGER", "4", "", false},
                         {2, "NAME", "VARCHAR", "20", "", true},
                         {3, "SAL", "DECIMAL", "9,2", "", true}};
        facts.BackupTable = "EMP_1213152400";
        facts.TriggerScripts = {"CREATE TRIGGER COPY.TRG_EMP AFTER UPDATE ON COPY.EMP"};
        return facts;
    };
    SchemaObject target = empTable("COPY");
    target.Grants.clear();
    target.IndexDefs.clear();
    target.Table->Indexes.clear();
    const SyncPlan plan = BuildSyncPlan(compared({source}, {target}), "SCOTT", "COPY", options);
    EXPECT_EQ(asked.Schema, "COPY");
    // The steps run in this order: the backup is created with the old types, rows are copied and
    // committed, and the original is dropped. The table is then re-created from the source, rows
    // are copied back by column list, triggers are replayed, the backup is dropped, and the plan
    // commits.
    EXPECT_EQ(plan.Lines(),
              QStringList({"CREATE TABLE COPY.EMP_1213152400(ID INTEGER NOT NULL ,NAME "
                           "VARCHAR(20) ,SAL DECIMAL(9,2) )",
                           ";",
                           "INSERT INTO COPY.EMP_1213152400 ( SELECT * FROM COPY.EMP )",
                           ";",
                           "COMMIT",
                           ";",
                           "DROP TABLE COPY.EMP",
                           ";",
                           "CREATE TABLE COPY.EMP",
                           " (",
                           "    ID                             INTEGER NOT NULL,",
                           "    NAME                           VARCHAR(40),",
                           "    SAL                            DECIMAL(9,2) DEFAULT 0,",
                           "    PRIMARY KEY (ID) ,",
                           "    CONSTRAINT CK_SAL CHECK (SAL >= 0)",
                           " )",
                           ";",
                           "INSERT INTO COPY.EMP",
                           "  (ID, NAME, SAL)",
                           "  SELECT ID, NAME, SAL FROM COPY.EMP_1213152400",
                           ";",
                           "CREATE TRIGGER COPY.TRG_EMP AFTER UPDATE ON COPY.EMP",
                           ";",
                           "DROP TABLE COPY.EMP_1213152400",
                           ";",
                           "COMMIT",
                           ";"}));
    // One backup record; its DropTable is the statement SyncRunGuard watches for.
    ASSERT_EQ(plan.Backups.size(), 1);
    EXPECT_EQ(plan.Backups[0].DropTable, "DROP TABLE COPY.EMP");
}

TEST(SyncPlan, recreatesOnlyForChangesThePlannerCannotMakeInPlace)
{
    // Changes to a check, the key or the column set force a re-create; comments alone are applied
    // in place but still produce statements.
    const struct
    {
        const char *what;
        std::function<void(TableDefinition &)> change;
        bool recreated;
    } cases[] = {
        {"check changed", [](TableDefinition &t) { t.Constraints[0].Parameters = "(SAL > 0)"; },
         true},
        {"key widened", [](TableDefinition &t) { t.Columns[1].PrimaryKey = true; }, true},
        {"column removed", [](TableDefinition &t) { t.Columns.removeLast(); }, true},
        {"column comment", [](TableDefinition &t) { t.Columns[1].Comment = "氏名"; }, false},
        {"table comment", [](TableDefinition &t) { t.Comment = "社員"; }, false},
    };
    for (const auto &c : cases) {
        SchemaObject source = empTable("SCOTT");
        c.change(*source.Table);
        SyncOptions options;
        // Minimal facts, since these cases only check whether a backup and a DROP TABLE appear.
        options.RecreateFacts = [](const TableDefinition &) {
            TableRecreateFacts facts;
            facts.Columns = {{1, "ID", "INTEGER", "4", "", false}};
            facts.BackupTable = "EMP_B";
            return facts;
        };
        const SyncPlan plan =
            BuildSyncPlan(compared({source}, {empTable("COPY")}), "SCOTT", "COPY", options);
        EXPECT_EQ(plan.Backups.size(), c.recreated ? 1 : 0) << c.what;
        // A re-create shows up as a DROP TABLE of the original in the plan.
        EXPECT_EQ(plan.Lines().contains("DROP TABLE COPY.EMP"), c.recreated) << c.what;
        EXPECT_FALSE(plan.Lines().isEmpty()) << c.what;
    }
}

TEST(SyncPlan, replacesTextObjectsInTheTargetSchemaAndDropsTargetOnlyObjectsWhenAsked)
{
    QList<SchemaObject> source{
        viewObject("SCOTT", "SELECT ID FROM scott.emp"),
        textObject(okTrigger, "TRG_EMP",
                   {"CREATE TRIGGER TRG_EMP AFTER UPDATE ON scott.emp", "  EXECUTE FUNCTION "
                                                                        "scott.audit()"})};
    // The target view differs, and the trigger TRG_OLD and the function F exist only in the
    // target.
    QList<SchemaObject> target{viewObject("COPY", "SELECT * FROM copy.emp"),
                               textObject(okTrigger, "TRG_OLD", {"CREATE TRIGGER TRG_OLD"})};
    SchemaObject fn = textObject(okFunction, "F", {"CREATE FUNCTION COPY.F(A INTEGER)"});
    // The signature makes the function's DROP name its argument types.
    fn.Ref.Signature = "(INTEGER)";
    target << fn;
    const QList<CompareItem> items = compared(source, target);

    // The view is dropped and created again in COPY, and the trigger is created under COPY with
    // its name qualified. Lower-case qualifiers stay lower case, and each object ends with a
    // COMMIT.
    const QStringList kept{"DROP VIEW COPY.V_EMP",
                           ";",
                           "CREATE VIEW COPY.V_EMP AS",
                           "SELECT ID FROM copy.emp",
                           ";",
                           "COMMIT",
                           ";",
                           "CREATE TRIGGER COPY.TRG_EMP AFTER UPDATE ON copy.emp",
                           "  EXECUTE FUNCTION copy.audit()",
                           ";",
                           "COMMIT",
                           ";"};
    EXPECT_EQ(BuildSyncPlan(items, "SCOTT", "COPY", {}).Lines(), kept);

    SyncOptions drop;
    drop.DropTargetOnly = true;
    // With DropTargetOnly, the drops of target-only objects come before everything else.
    EXPECT_EQ(
        BuildSyncPlan(items, "SCOTT", "COPY", drop).Lines(),
        QStringList({"DROP TRIGGER COPY.TRG_OLD", ";", "DROP FUNCTION COPY.F(INTEGER)", ";"}) +
            kept);
}

TEST(SyncPlan, isEmptyWhenNothingDiffers)
{
    // Objects that are identical after mapping give no statements, not even a COMMIT.
    EXPECT_TRUE(
        BuildSyncPlan(compared({empTable("SCOTT")}, {empTable("COPY")}), "SCOTT", "COPY", {})
            .Lines()
            .isEmpty());
}

TEST(SyncRunGuard, keepsTheTableAndItsBackupOnceAStatementFailedAfterTheBackupBegan)
{
    // Backup record: the backup table's name, its CREATE, its DROP, and the DROP of the original
    // table.
    const SyncPlan::Backup backup{"S.T_1", "CREATE TABLE S.T_1(A INTEGER )", "DROP TABLE S.T_1",
                                  "DROP TABLE S.T"};
    {
        // With no failure every statement passes and no backup is kept.
        SyncRunGuard clean({backup});
        clean.Before(backup.Create);
        clean.Before("DROP TABLE S.T");
        EXPECT_NO_THROW(clean.Before(backup.Drop));
        EXPECT_TRUE(clean.KeptBackups().isEmpty());
    }
    {
        SyncRunGuard failedCopy({backup});
        failedCopy.Before(backup.Create);
        // A failure after the backup's CREATE began makes the guard refuse two statements: the
        // drop of the original table (even with a trailing newline) and the drop of the backup.
        // The guard then reports the backup as kept.
        failedCopy.Failed();
        EXPECT_THROW(failedCopy.Before("DROP TABLE S.T\n"), ELuError);
        EXPECT_THROW(failedCopy.Before(backup.Drop), ELuError);
        EXPECT_EQ(failedCopy.KeptBackups(), QStringList{"S.T_1"});
    }
    {
        SyncRunGuard failedBefore({backup});
        failedBefore.Failed(); // a failure before the backup began does not count
        failedBefore.Before(backup.Create);
        // The failure came before the backup began, so the guard lets both drops through.
        EXPECT_NO_THROW(failedBefore.Before(backup.DropTable));
        EXPECT_NO_THROW(failedBefore.Before(backup.Drop));
    }
}

} // namespace
