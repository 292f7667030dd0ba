/*
 * Checks the routine and trigger DDL helpers with table-driven GoogleTest suites, where each case
 * struct is read with GetParam and compared against the whole output of one helper call. The
 * helpers under test build drop statements and new-object templates, keep a header's schema and
 * name in step with the window, rebuild type sources from dictionary rows, and qualify or rename
 * the name a CREATE statement makes. The compile planner is driven through SourceCompileSteps
 * lambdas that log each step they reach and throw ELuError where a case says so. The order of
 * calls, and whether a restore follows, can then be read from that log.
 */
#include "base/luerror.h"
#include "catalogue/objectkinds.h"
#include "editors/routineddl.h"
#include "editors/triggerddl.h"

#include "qtprint.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Builds a QStringList from UTF-8 literals, one element per expected line; an empty initializer
// list gives an empty list.
QStringList L(std::initializer_list<const char *> lines)
{
    QStringList out;
    for (const char *line : lines)
        out.append(QString::fromUtf8(line));
    return out;
}

// The case structs hold const char * so they can be aggregate-initialised inside Values; S turns
// each into a QString where it is used.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// DropRoutine: the statement for each kind and schema, with the parameter list of the
// overload as the dictionary gives it.
struct DropCase
{
    // One of the ok* kinds; it picks the statement's keyword, and for okProcedure and okType the
    // params are not written at all.
    int kind;
    const char *schema;
    const char *name;
    // As the cases show, a length in the second field is put in parentheses unless it already has
    // them, as with "(7,2)"; when it is empty the third field is used, so BINARY with "100" gives
    // BINARY(100), and blank fields write the bare type.
    std::vector<RoutineParamType> params;
    // Empty for the PUBLIC data type, the one case where no statement is produced.
    const char *expected;
};

class RoutineDropCases : public ::testing::TestWithParam<DropCase>
{
};

TEST_P(RoutineDropCases, namesTheOverloadsParameterTypes)
{
    const DropCase &c = GetParam();
    // The fourth RoutineId value is fixed and never appears in any expected statement, so the drop
    // text comes only from kind, schema, name and signature.
    const RoutineId id{c.kind, S(c.schema), S(c.name), QStringLiteral("F_1")};
    EXPECT_EQ(RoutineDropSQL(id, FunctionSignature(c.params)), S(c.expected));
}

// The PUBLIC cases show that schema PUBLIC is written as a keyword before the kind, with the name
// left unqualified, and that a name which is not a plain upper-case identifier, such as f x, is
// delimited with double quotes.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RoutineDropCases,
    ::testing::Values(
        DropCase{okFunction, "SCOTT", "F", {{"VARCHAR", "10", ""}, {"INTEGER", "4", ""}},
                 "DROP FUNCTION SCOTT.F(VARCHAR(10),INTEGER)"},
        DropCase{okFunction, "SCOTT", "F", {}, "DROP FUNCTION SCOTT.F()"},
        // Lengths the dictionary leaves out (or gives as null) are not written.
        DropCase{okFunction, "SCOTT", "F", {{"DECIMAL", "", ""}, {"CHAR", "", ""}},
                 "DROP FUNCTION SCOTT.F(DECIMAL,CHAR)"},
        DropCase{okFunction, "SCOTT", "F", {{"DECIMAL", "(7,2)", ""}, {"BINARY", "", "100"}},
                 "DROP FUNCTION SCOTT.F(DECIMAL(7,2),BINARY(100))"},
        DropCase{okFunction, "PUBLIC", "f x", {{"NVARCHAR", "5", ""}},
                 "DROP PUBLIC FUNCTION \"f x\"(NVARCHAR(5))"},
        // Procedures are named without parameters, whatever they have.
        DropCase{okProcedure, "SCOTT", "P", {{"INTEGER", "4", ""}}, "DROP PROCEDURE SCOTT.P"},
        DropCase{okProcedure, "PUBLIC", "P", {}, "DROP PUBLIC PROCEDURE P"},
        DropCase{okType, "SCOTT", "T", {}, "DROP DATA TYPE SCOTT.T"},
        DropCase{okType, "PUBLIC", "T", {}, ""}));

struct TemplateCase
{
    int kind;
    const char *schema;
    const char *name;
    QStringList expected;
};

class RoutineTemplateCases : public ::testing::TestWithParam<TemplateCase>
{
};

TEST_P(RoutineTemplateCases, startsANewRoutineWithItsKindsText)
{
    const TemplateCase &c = GetParam();
    // Passed as the qualifier separately from the schema; for PUBLIC the expected text omits
    // "PUBLIC." and writes the keyword instead, so the schema, not this prefix, decides that form.
    const QString prefix = S(c.schema) + u'.';
    // The last argument is the statement separator, which ends each template as a line of its own.
    EXPECT_EQ(RoutineTemplate(c.kind, S(c.schema), prefix, S(c.name), QStringLiteral(";")),
              c.expected);
}

// The lower-case f1 comes out delimited while upper-case names stay bare, and the type template
// has no BEGIN/END body, only commented placeholders around an empty member list.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RoutineTemplateCases,
    ::testing::Values(
        TemplateCase{okProcedure, "SCOTT", "P1",
                     L({"CREATE PROCEDURE SCOTT.P1() /* (｛IN｜OUT｜INOUT｝引数, "
                        "｛IN｜OUT｜INOUT｝引数...) */",
                        "BEGIN", "  DECLARE i   INTEGER;", "END", ";"})},
        TemplateCase{okProcedure, "PUBLIC", "P1",
                     L({"CREATE PUBLIC PROCEDURE P1() /* (｛IN｜OUT｜INOUT｝引数, "
                        "｛IN｜OUT｜INOUT｝引数...) */",
                        "BEGIN", "  DECLARE i   INTEGER;", "END", ";"})},
        TemplateCase{okFunction, "SCOTT", "f1",
                     L({"CREATE FUNCTION SCOTT.\"f1\"() /* (引数, 引数...) */",
                        "RETURNS INTEGER /* 戻り値のデータ型 */", "BEGIN", "  RETURN 1 ;", "END",
                        ";"})},
        TemplateCase{okFunction, "PUBLIC", "F1",
                     L({"CREATE PUBLIC FUNCTION F1() /* (引数, 引数...) */",
                        "RETURNS INTEGER /* 戻り値のデータ型 */", "BEGIN", "  RETURN 1 ;", "END",
                        ";"})},
        TemplateCase{okType, "SCOTT", "T1",
                     L({"CREATE TYPE SCOTT.T1", "  /* サブタイプ句 */",
                        "  UNDER /*〔認可識別子.〕データ型識別子*/ ",
                        "  /* デフォルトコンストラクタオプション */",
                        "  CONSTRUCTOR /*｛PRIVATE｜PROTECTED｜PUBLIC｝*/", "  /* メンバリスト */",
                        "  (", "    /* 属性名 データ型 */", "  )", ";"})}));

struct HeaderCase
{
    int kind;
    QStringList lines;
    // The schema and name the header carries now; blank when the editor holds no header yet or the
    // name was blank.
    const char *oldSchema;
    const char *oldName;
    // The schema and name the window now shows; the header is rewritten to these.
    const char *newSchema;
    const char *newName;
    QStringList expected;
};

class RoutineHeaderCases : public ::testing::TestWithParam<HeaderCase>
{
};

TEST_P(RoutineHeaderCases, keepsTheHeadInStepWithSchemaAndName)
{
    const HeaderCase &c = GetParam();
    // The qualifier is the new schema plus a dot, as the window would pass it.
    EXPECT_EQ(SyncRoutineHeader(c.lines, c.kind, S(c.oldSchema), S(c.oldName), S(c.newSchema),
                                S(c.newName), S(c.newSchema) + u'.', QStringLiteral(";")),
              c.expected);
}

// Whitespace-only lines count as an empty editor, and a blank new schema returns the lines
// untouched. Only the exact identifier on the head line is replaced, so SCOTT.P10 on a later line
// survives a P1 to P9 rename. A schema switch rewrites the head in upper case: moving to PUBLIC
// drops the qualifier and adds the PUBLIC keyword, and moving back reverses both.
INSTANTIATE_TEST_SUITE_P(
    Heads, RoutineHeaderCases,
    ::testing::Values(
        // An empty editor gets the template.
        HeaderCase{okFunction, L({"", "  "}), "", "", "SCOTT", "F2",
                   L({"CREATE FUNCTION SCOTT.F2() /* (引数, 引数...) */",
                      "RETURNS INTEGER /* 戻り値のデータ型 */", "BEGIN", "  RETURN 1 ;", "END",
                      ";"})},
        // A blank schema changes nothing.
        HeaderCase{okFunction, L({""}), "", "", "", "F2", L({""})},
        HeaderCase{okProcedure, L({"CREATE PROCEDURE SCOTT.P1(IN A INTEGER)", "BEGIN", "END"}),
                   "SCOTT", "P1", "SCOTT", "P2",
                   L({"CREATE PROCEDURE SCOTT.P2(IN A INTEGER)", "BEGIN", "END"})},
        // P1 inside P10 or a later line is not the name.
        HeaderCase{okProcedure, L({"CREATE PROCEDURE SCOTT.P1()", "  CALL SCOTT.P10();"}),
                   "SCOTT", "P1", "SCOTT", "P9", L({"CREATE PROCEDURE SCOTT.P9()", "  CALL SCOTT.P10();"})},
        HeaderCase{okFunction, L({"create function SCOTT.F1() RETURNS INTEGER"}), "SCOTT", "F1",
                   "PUBLIC", "F1", L({"CREATE PUBLIC FUNCTION F1() RETURNS INTEGER"})},
        HeaderCase{okFunction, L({"CREATE PUBLIC FUNCTION F1() RETURNS INTEGER"}), "PUBLIC",
                   "F1", "SCOTT", "F1", L({"CREATE FUNCTION SCOTT.F1() RETURNS INTEGER"})},
        // A name typed after the template was made from a blank one.
        HeaderCase{okType, L({"CREATE TYPE SCOTT.", "  ("}), "SCOTT", "", "SCOTT", "T1",
                   L({"CREATE TYPE SCOTT.T1", "  ("})}));

// Type sources rebuilt from the dictionary.
TEST(TypeSource, listsAttributesThenRoutinesWithTheirLengths)
{
    // A head with no supertype; as the next test shows, a third field that is set becomes an UNDER
    // clause.
    const TypeHead head{QStringLiteral("SCOTT"), QStringLiteral("T"), QString(), QString()};
    // Dictionary values are trimmed before use, so "VARCHAR " and " 10" give VARCHAR(10). C's
    // "100" and "K" become BLOB(100K), and by the expected text its last field "Y" adds NO SPLIT,
    // while A's "N" and an empty value add nothing.
    const std::vector<TypeAttribute> attributes{
        {QStringLiteral("A"), QStringLiteral("PUBLIC"), QStringLiteral("VARCHAR "),
         QStringLiteral(" 10"), {}, {}, QStringLiteral("N")},
        {QStringLiteral("B"), QStringLiteral("PRIVATE"), QStringLiteral("DECIMAL"),
         QStringLiteral("(7,2)"), {}, {}, {}},
        {QStringLiteral("C"), QStringLiteral("PROTECTED"), QStringLiteral("BLOB"), {},
         QStringLiteral("100"), QStringLiteral("K"), QStringLiteral("Y")},
        {QStringLiteral("D"), QStringLiteral("PUBLIC"), QStringLiteral("INTEGER"),
         QStringLiteral("4"), {}, {}, {}}};
    // The routine text is trimmed and split at its CRLF into separate lines, and its first line
    // takes a leading comma because attributes precede it; the first attribute line is indented by
    // two spaces and each later one starts with " ,".
    EXPECT_EQ(MakeTypeSource(head, QStringLiteral("SCOTT."), attributes,
                             {QStringLiteral("  FUNCTION F(X INTEGER) RETURNS INTEGER\r\nBEGIN RETURN X; END ")}),
              L({"CREATE TYPE SCOTT.T", " (", "  PUBLIC A VARCHAR(10)", " ,PRIVATE B DECIMAL(7,2)",
                 " ,PROTECTED C BLOB(100K) NO SPLIT", " ,PUBLIC D INTEGER",
                 ",FUNCTION F(X INTEGER) RETURNS INTEGER", "BEGIN RETURN X; END", " )"}));
}

TEST(TypeSource, aTypeOfRoutinesOnlySeparatesThemByCommas)
{
    // The fourth field does not appear in the expected text; only the third becomes the UNDER
    // clause.
    const TypeHead head{QStringLiteral("SCOTT"), QStringLiteral("SUB"), QStringLiteral("BASE_T"),
                        QStringLiteral("12")};
    // An empty qualifier leaves the type name bare; with no attributes the first routine line gets
    // a single leading space and each later routine a leading comma.
    EXPECT_EQ(MakeTypeSource(head, QString(), {},
                             {QStringLiteral("FUNCTION F1() RETURNS INTEGER"),
                              QStringLiteral("FUNCTION F2() RETURNS INTEGER")}),
              L({"CREATE TYPE SUB UNDER BASE_T", " (", " FUNCTION F1() RETURNS INTEGER",
                 ",FUNCTION F2() RETURNS INTEGER", " )"}));
}

// MakeTriggerDDL: only the identifier after CREATE TRIGGER is qualified anew.
struct TriggerCase
{
    const char *body;
    const char *name;
    const char *prefix;
    // Whether the trigger already exists; in the one case where it is false, no separator line is
    // appended.
    bool existing;
    QStringList expected;
};

class TriggerDdlCases : public ::testing::TestWithParam<TriggerCase>
{
};

TEST_P(TriggerDdlCases, qualifiesOnlyTheTriggersOwnName)
{
    const TriggerCase &c = GetParam();
    // The third argument is the qualifier written before the trigger's own name, and an empty one
    // strips any schema the text had; the separator is appended as its own line.
    EXPECT_EQ(MakeTriggerDDL(S(c.body), S(c.name), S(c.prefix), QStringLiteral(";"), c.existing),
              c.expected);
}

// Only the identifier right after CREATE TRIGGER changes: a longer name like TR10, the table
// S.TR1, string literals and a commented-out CREATE TRIGGER are left alone. Spaces around the dot
// in "s" . "Tr 1" are dropped when requalifying, a delimited "tr1" does not match TR1, surrounding
// blank lines are trimmed, and an empty body still yields an empty line before the separator.
INSTANTIATE_TEST_SUITE_P(
    Bodies, TriggerDdlCases,
    ::testing::Values(
        // Script output without schema: "TRIGGER S.TR1" becomes "TRIGGER TR1".
        TriggerCase{"CREATE TRIGGER S.TR1 AFTER INSERT ON S.T1 FOR EACH ROW", "TR1", "", true,
                    L({"CREATE TRIGGER TR1 AFTER INSERT ON S.T1 FOR EACH ROW", ";"})},
        // The window's own qualifier; the text's spelling of the name stays.
        TriggerCase{"create trigger tr1 after insert on s.t1", "TR1", "S.", true,
                    L({"create trigger S.tr1 after insert on s.t1", ";"})},
        // TR1 does not hit TR10, a literal, a comment or the table named TR1.
        TriggerCase{"CREATE TRIGGER S.TR10 AFTER INSERT ON S.TR1", "TR1", "X.", true,
                    L({"CREATE TRIGGER S.TR10 AFTER INSERT ON S.TR1", ";"})},
        TriggerCase{"/* CREATE TRIGGER TR1 */ CREATE TRIGGER TR1 BEFORE UPDATE ON T1\n"
                    "  WHEN (NEW.C = 'TR1') SET NEW.D = 'S.TR1'",
                    "TR1", "S.", false,
                    L({"/* CREATE TRIGGER TR1 */ CREATE TRIGGER S.TR1 BEFORE UPDATE ON T1",
                       "  WHEN (NEW.C = 'TR1') SET NEW.D = 'S.TR1'"})},
        TriggerCase{"CREATE TRIGGER \"s\" . \"Tr 1\" AFTER DELETE ON T", "Tr 1", "\"S\".", true,
                    L({"CREATE TRIGGER \"S\".\"Tr 1\" AFTER DELETE ON T", ";"})},
        // A delimited name is compared exactly.
        TriggerCase{"CREATE TRIGGER \"tr1\" AFTER DELETE ON T", "TR1", "S.", true,
                    L({"CREATE TRIGGER \"tr1\" AFTER DELETE ON T", ";"})},
        // A text that ends with its separator gets no second one; line breaks are kept.
        TriggerCase{"\r\nCREATE TRIGGER TR1\r\n AFTER INSERT ON T\r\n;\r\n", "TR1", "", true,
                    L({"CREATE TRIGGER TR1", " AFTER INSERT ON T", ";"})},
        TriggerCase{"", "TR1", "S.", true, L({"", ";"})}));

// The name a statement creates, found as the identifier after CREATE ... <kind>.
struct RenameCase
{
    const char *text;
    const char *kind;
    const char *expected; // "" when the text creates no object of the kind
};

class RenameCreatedCases : public ::testing::TestWithParam<RenameCase>
{
};

TEST_P(RenameCreatedCases, renamesOnlyTheCreatedName)
{
    const RenameCase &c = GetParam();
    // No value comes back when the text creates no object of the kind, and value_or maps that to
    // the empty expected string; the new name replaces the whole identifier, whether qualified or
    // delimited.
    const std::optional<QString> out =
        RenameCreatedObject(S(c.text), S(c.kind), QStringLiteral("HANAKO.NEW1"));
    EXPECT_EQ(out.value_or(QString()), S(c.expected));
}

// Comment lines are skipped when looking for CREATE, and a PUBLIC keyword before the kind stays
// while the name after it changes. Mentions of the old name elsewhere, as in the quoted select,
// are untouched. A CREATE with no name after the kind, a different kind, or empty text give no
// result.
INSTANTIATE_TEST_SUITE_P(
    Texts, RenameCreatedCases,
    ::testing::Values(
        RenameCase{"CREATE OR REPLACE FUNCTION scott.f(a integer)\n RETURNS integer AS 'select "
                   "scott.f(1)'",
                   "FUNCTION",
                   "CREATE OR REPLACE FUNCTION HANAKO.NEW1(a integer)\n RETURNS integer AS 'select "
                   "scott.f(1)'"},
        RenameCase{"-- CREATE PROCEDURE X\nCREATE PUBLIC PROCEDURE \"p 1\"() BEGIN END", "PROCEDURE",
                   "-- CREATE PROCEDURE X\nCREATE PUBLIC PROCEDURE HANAKO.NEW1() BEGIN END"},
        RenameCase{"CREATE TYPE SCOTT.T\n (\n  PUBLIC A INTEGER\n )", "TYPE",
                   "CREATE TYPE HANAKO.NEW1\n (\n  PUBLIC A INTEGER\n )"},
        RenameCase{"CREATE TRIGGER tr1 AFTER INSERT ON scott.t", "TRIGGER",
                   "CREATE TRIGGER HANAKO.NEW1 AFTER INSERT ON scott.t"},
        RenameCase{"CREATE TABLE SCOTT.T (A INTEGER)", "FUNCTION", ""},
        RenameCase{"CREATE FUNCTION", "FUNCTION", ""}, RenameCase{"", "TYPE", ""}));

TEST(TriggerHeader, anEmptySourceGetsTheHeadAndAChangedNameIsWrittenInPlace)
{
    // An empty source gets a head, a blank line and the separator, and an existing head has only
    // its name replaced, leaving the ON TR1 table reference alone. A head whose name was blank
    // gets the name appended after the dot. A table passed as the last argument adds an ON clause
    // naming it, preceded by a commented choice of timing and event.
    EXPECT_EQ(SyncTriggerHeader({}, QString(), QString(), QStringLiteral("SCOTT"),
                                QStringLiteral("TR1"), QStringLiteral(";")),
              L({"CREATE TRIGGER SCOTT.TR1", "", ";"}));
    EXPECT_EQ(SyncTriggerHeader(L({"CREATE TRIGGER SCOTT.TR1", "  AFTER INSERT ON TR1"}),
                                QStringLiteral("SCOTT"), QStringLiteral("TR1"),
                                QStringLiteral("SCOTT"), QStringLiteral("TR2"), QStringLiteral(";")),
              L({"CREATE TRIGGER SCOTT.TR2", "  AFTER INSERT ON TR1"}));
    EXPECT_EQ(SyncTriggerHeader(L({"CREATE TRIGGER SCOTT.", ""}), QStringLiteral("SCOTT"),
                                QString(), QStringLiteral("SCOTT"), QStringLiteral("TR3"),
                                QStringLiteral(";")),
              L({"CREATE TRIGGER SCOTT.TR3", ""}));
    // Made for a table: the ON clause names it.
    EXPECT_EQ(SyncTriggerHeader({}, QString(), QString(), QStringLiteral("SCOTT"),
                                QStringLiteral("TR4"), QStringLiteral(";"),
                                QStringLiteral("SCOTT.\"order lines\"")),
              L({"CREATE TRIGGER SCOTT.TR4",
                 "  /*｛BEFORE｜AFTER｝｛INSERT｜UPDATE｜DELETE｝*/ ON SCOTT.\"order lines\"", ";"}));
}

// The compile planner, with steps that record what ran and fail where a case says.
struct PlanCase
{
    const char *failing;  // the steps that fail
    // Whether the object already exists, which sends the planner through snapshot, spare load and
    // drop before it runs the new source.
    bool existing;
    // Whether CompileSource is expected to report success.
    bool ok;
    const char *ran;      // the steps reached, in order
    const char *restored; // what the result says of the restore
};

class CompilePlanCases : public ::testing::TestWithParam<PlanCase>
{
};

TEST_P(CompilePlanCases, restoresTheOldObjectOnlyAfterItWasDropped)
{
    const PlanCase &c = GetParam();
    QStringList ran;
    QStringList restoredFrom;
    // Step names separated by spaces; an empty string gives no failing step.
    const QStringList failing = S(c.failing).split(u' ', Qt::SkipEmptyParts);
    // Each step is logged before it may throw, so a failing step still appears last in the log.
    auto step = [&](const char *name) {
        ran << QString::fromLatin1(name);
        if (failing.contains(QString::fromLatin1(name)))
            throw ELuError(QStringLiteral("error at ") + QString::fromLatin1(name));
    };
    SourceCompileSteps steps;
    // Called with true before the drop and with false after a successful run.
    steps.Snapshot = [&](bool before) {
        step(before ? "before" : "after");
    };
    // The old source returned here is what Restore later receives.
    steps.LoadSpare = [&] {
        step("spare");
        return L({"CREATE FUNCTION S.F() OLD", ";"});
    };
    steps.Drop = [&] { step("drop"); };
    // Run must be handed the new source exactly as it was given to CompileSource.
    steps.Run = [&](const QStringList &lines) {
        EXPECT_EQ(lines, L({"CREATE FUNCTION S.F() NEW", ";"}));
        step("run");
    };
    // The text Restore returns becomes r.Restored; when Restore throws, the cases expect its error
    // message there instead.
    steps.Restore = [&](const QStringList &spare) {
        restoredFrom = spare;
        step("restore");
        return QStringLiteral("restored");
    };
    const SourceCompileResult r =
        CompileSource(c.existing, L({"CREATE FUNCTION S.F() NEW", ";"}), steps);
    EXPECT_EQ(r.Ok, c.ok);
    EXPECT_EQ(ran.join(u' '), S(c.ran));
    EXPECT_EQ(r.Restored, S(c.restored));
    if (!r.Restored.isEmpty()) {
        EXPECT_EQ(restoredFrom, L({"CREATE FUNCTION S.F() OLD", ";"}));
    }
    if (!c.ok) {
        EXPECT_TRUE(r.Error.startsWith(QStringLiteral("error at "))) << r.Error.toStdString();
    }
    // A failed "after" snapshot is reported in SnapshotError, not Error, and does not turn Ok
    // false.
    EXPECT_EQ(r.SnapshotError.isEmpty(), !failing.contains(QStringLiteral("after")));
}

// A new object goes straight to run, with no before snapshot, spare or drop. A failure before the
// drop leaves nothing to restore, while a failed run after the drop calls Restore with the spare.
INSTANTIATE_TEST_SUITE_P(
    Steps, CompilePlanCases,
    ::testing::Values(
        PlanCase{"", true, true, "before spare drop run after", ""},
        PlanCase{"", false, true, "run after", ""},
        PlanCase{"run", false, false, "run", ""},
        // Nothing was dropped: nothing to restore.
        PlanCase{"before", true, false, "before", ""},
        PlanCase{"spare", true, false, "before spare", ""},
        PlanCase{"drop", true, false, "before spare drop", ""},
        PlanCase{"run", true, false, "before spare drop run restore", "restored"},
        // A restore that fails says why.
        PlanCase{"run restore", true, false, "before spare drop run restore", "error at restore"},
        // The object is compiled: a failed "after" snapshot does not undo it.
        PlanCase{"after", true, true, "before spare drop run after", ""}));

TEST(CompilePlan, neverDropsAnObjectWhoseSourceCannotBeRead)
{
    bool dropped = false;
    SourceCompileSteps steps;
    // A spare made only of blank lines counts as unreadable source.
    steps.LoadSpare = [] { return L({"", " "}); };
    steps.Drop = [&] { dropped = true; };
    steps.Run = [](const QStringList &) {};
    steps.Restore = [](const QStringList &) { return QString(); };
    const SourceCompileResult r = CompileSource(true, L({"X", ";"}), steps);
    EXPECT_FALSE(r.Ok);
    // The planner must stop before Drop, so the existing object is kept.
    EXPECT_FALSE(dropped);
    // A fixed message here, not the text of an ELuError thrown by a step.
    EXPECT_EQ(r.Error, QStringLiteral("定義情報を読み込めませんでした。"));
}

} // namespace
