/*
 * Tests the code-assist helpers that turn the text before an editor caret into a completion list
 * and an edit. WordBeforeCaret and WordAtCaret cut out the word. ParseAssistRequest and
 * NormalizeAssistName split it at dots and fix its case. PlanCodeAssist asks an AssistCatalog
 * whether each part is a user, table or view and returns which list to show. AssistList filters
 * and pages candidates, ClassifyAssistKey decides what a key press does, and AssistInsertionFor
 * computes the replacement text, while FakeCatalog stands in for the dictionary with fixed users
 * and tables.
 */
#include "sqltext/codeassist.h"

#include "base/luerror.h"

#include "qtprint.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// ---- the word before the caret ----

struct WordCase
{
    const char *name;
    const char *line;
    int caret; // -1: at the end of the line
    const char *word;
};

class WordBeforeCaretTest : public ::testing::TestWithParam<WordCase>
{};

TEST_P(WordBeforeCaretTest, endsAtTheCaret)
{
    const WordCase &c = GetParam();
    const QString line = QString::fromUtf8(c.line);
    // A negative caret is turned into the line length before the call, so the function receives a
    // real position.
    EXPECT_EQ(WordBeforeCaret(line, c.caret < 0 ? int(line.size()) : c.caret),
              QString::fromUtf8(c.word));
}

// Dots join the parts of one word, but a dot right after a blank, quote, dot or the line start is
// returned alone. A dot after another delimiter, such as an open parenthesis, yields an empty
// word, and a caret past the end also yields an empty word.
const WordCase kWordCases[] = {
    {"qualifiedNameIsOneWord", "SELECT * FROM SCOTT.EMP E WHERE E.", -1, "E."},
    {"plainWord", "SELECT EM", -1, "EM"},
    {"afterBlankIsEmpty", "SELECT ", -1, ""},
    {"afterCommaIsEmpty", "SELECT A,", -1, ""},
    {"dotAfterBlankIsDot", "WHERE .", -1, "."},
    {"dotAfterQuoteIsDot", "'.", -1, "."},
    {"dotAfterDotIsDot", "A..", -1, "."},
    {"dotAtLineStartIsDot", ".", -1, "."},
    {"dotAfterOtherDelimiterIsEmpty", "F(.", -1, ""},
    {"delimitersEndTheWord", "F(SCOTT.EMP", -1, "SCOTT.EMP"},
    {"percentEndsTheWord", "A%B", -1, "B"},
    {"caretInsideAWord", "ABC", 2, "AB"},
    {"caretAtLineStart", "ABC", 0, ""},
    {"emptyLine", "", 0, ""},
    {"caretBeyondTheText", "ABC", 7, ""},
    {"multiByteCharactersAreWordCharacters", "SELECT 社員.氏", -1, "社員.氏"},
    {"tabEndsTheWord", "A\tB", -1, "B"},
};
INSTANTIATE_TEST_SUITE_P(Cases, WordBeforeCaretTest, ::testing::ValuesIn(kWordCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A span is a start and end offset in the line. For "FROM SCOTT.EMP E" with caret 8 the span {5,
// 10} covers only the owner part, because the dot ends the word in both directions.
struct SpanCase
{
    const char *name;
    const char *line;
    int caret;
    WordSpan span;
};

class WordAtCaretTest : public ::testing::TestWithParam<SpanCase>
{};

TEST_P(WordAtCaretTest, endsAtDelimitersAndDots)
{
    const SpanCase &c = GetParam();
    EXPECT_EQ(WordAtCaret(QString::fromUtf8(c.line), c.caret), c.span);
}

// A caret right after a delimiter gives an empty span at the caret itself, as {2, 2} for "A, B"
// shows.
const SpanCase kSpanCases[] = {
    {"partOfAQualifiedName", "FROM SCOTT.EMP E", 8, {5, 10}},
    {"afterTheDot", "FROM SCOTT.EMP E", 12, {11, 14}},
    {"atTheWordStart", "FROM SCOTT.EMP E", 11, {11, 14}},
    {"afterADelimiterNothing", "A, B", 2, {2, 2}},
    {"lineEnd", "SELECT ENAME", 12, {7, 12}},
};
INSTANTIATE_TEST_SUITE_P(Cases, WordAtCaretTest, ::testing::ValuesIn(kSpanCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- the request ----

struct RequestCase
{
    const char *name;
    const char *word;
    bool valid;
    // True when the word ends with a dot, asking for the members of the last part instead of
    // completing it.
    bool members;
    // The dot-separated parts with empty ones kept, as in "A..B"; a trailing dot adds no empty
    // part.
    QStringList parts;
};

class ParseAssistRequestTest : public ::testing::TestWithParam<RequestCase>
{};

TEST_P(ParseAssistRequestTest, splitsAtDots)
{
    const RequestCase &c = GetParam();
    const std::optional<AssistRequest> r = ParseAssistRequest(QString::fromUtf8(c.word));
    ASSERT_EQ(r.has_value(), c.valid);
    if (!r)
        return;
    EXPECT_EQ(r->members, c.members);
    EXPECT_EQ(r->parts, c.parts);
}

using L = QStringList;
// At most four parts are accepted, so "A.B.C.D." still parses while a fifth part fails. A word of
// two or more dots fails, while a single dot asks for the members of one empty part.
const RequestCase kRequestCases[] = {
    {"emptyCompletesNothing", "", true, false, L{""}},
    {"lonelyDotListsMembersOfNothing", ".", true, true, L{""}},
    {"twoDotsEnd", "..", false, false, {}},
    {"threeDotsEnd", "...", false, false, {}},
    {"ownerMembers", "SCOTT.", true, true, L{"SCOTT"}},
    {"ownerPartial", "SCOTT.E", true, false, L{"SCOTT", "E"}},
    {"emptyMiddlePart", "A..B", true, false, L{"A", "", "B"}},
    {"fourPartsParse", "A.B.C.D", true, false, L{"A", "B", "C", "D"}},
    {"fourPartsAndDot", "A.B.C.D.", true, true, L{"A", "B", "C", "D"}},
    {"fiveParts", "A.B.C.D.E", false, false, {}},
};
INSTANTIATE_TEST_SUITE_P(Cases, ParseAssistRequestTest, ::testing::ValuesIn(kRequestCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(NormalizeAssistName, quotedKeepCaseOthersUpperCase)
{
    // Unquoted names are upper-cased and lose a trailing semicolon. A quoted name keeps its case,
    // collapses a doubled quote into one and drops anything after its closing quote, and an
    // unclosed quote keeps the rest as written.
    const std::pair<const char *, const char *> cases[] = {
        {"emp", "EMP"},
        {"emp;", "EMP"},
        {"\"Mixed\"", "Mixed"},
        {"\"a\"\"b\"", "a\"b"},
        {"\"x\"tail", "x"},
        {"\"open", "open"},
        {"\"Semi\";", "Semi"},
        {"", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(NormalizeAssistName(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

// ---- classification ----

// A dictionary of two users, their tables and one view; records the user lookups.
class FakeCatalog : public AssistCatalog
{
public:
    // Each flag makes every later lookup of that kind throw ELuError, to show which failures
    // PlanCodeAssist swallows.
    bool userLookupFails = false;
    bool tableLookupFails = false;
    // Each name passed to IsUser, in order. It is recorded before the failure check, so a failing
    // lookup is still counted.
    QStringList userLookups;

    bool IsTableOrView(const QString &owner, const QString &name) override
    {
        if (tableLookupFails)
            throw ELuError(QStringLiteral("table lookup failed"));
        // Only upper-case owner.name keys match, so a matching case shows PlanCodeAssist
        // normalised both parts before asking.
        static const QSet<QString> known = {
            QStringLiteral("SCOTT.EMP"), QStringLiteral("SCOTT.DEPT"),
            QStringLiteral("SCOTT.V_EMP"), QStringLiteral("SALES.ORDERS")};
        return known.contains(owner + u'.' + name);
    }
    bool IsUser(const QString &name) override
    {
        userLookups << name;
        if (userLookupFails)
            throw ELuError(QStringLiteral("user lookup failed"));
        return name == QLatin1String("SCOTT") || name == QLatin1String("SALES");
    }
    // The list queries return nothing because these tests check only the plan, not the candidates.
    QList<AssistCandidate> Objects(const QString &, bool) override { return {}; }
    QList<AssistCandidate> Columns(const QString &, const QString &) override { return {}; }
    QList<AssistCandidate> RoutineParameters(const QString &, const QString &, const QString &) override
    {
        return {};
    }
};

struct PlanCase
{
    const char *name;
    const char *word;
    const char *editor;
    std::optional<AssistPlan> plan;
};

// Builds the expected plan for an object list, leaving the table empty; extras is set only in the
// rows for a single undotted word.
AssistPlan objects(const char *owner, bool completing, const char *filter, bool extras = false)
{
    return {AssistPlan::Objects, QString::fromUtf8(owner), QString(), completing,
            QString::fromUtf8(filter), extras};
}
// Builds the expected plan for a column list of owner.table, with extras false.
AssistPlan columns(const char *owner, const char *table, bool completing = false,
                   const char *filter = "")
{
    return {AssistPlan::Columns, QString::fromUtf8(owner), QString::fromUtf8(table), completing,
            QString::fromUtf8(filter), false};
}

class PlanCodeAssistTest : public ::testing::TestWithParam<PlanCase>
{};

TEST_P(PlanCodeAssistTest, classifiesThePartsAndChoosesTheList)
{
    const PlanCase &c = GetParam();
    FakeCatalog catalog;
    // The current user is passed in lower case, and the expected upper-case owner shows it is
    // normalised before use.
    const std::optional<AssistPlan> plan =
        PlanCodeAssist(QString::fromUtf8(c.word), QString::fromUtf8(c.editor),
                       QStringLiteral("scott"), catalog);
    EXPECT_EQ(plan, c.plan);
}

// Editor text whose FROM clause binds alias E to SALES.ORDERS, for the alias rows.
const char kOrders[] = "SELECT * FROM SALES.ORDERS E WHERE E.";
// Examples: "emp." resolves to the current user's table EMP and lists its columns, and "E." with
// kOrders resolves through the alias to SALES.ORDERS. MASTER is taken as an owner without a user
// lookup, and an alias inside a comment is skipped. A first part that is neither user nor table,
// an alias followed by another part, or four or more parts give no plan.
const PlanCase kPlanCases[] = {
    {"emptyWordOffersAllOfTheUser", "", "", objects("SCOTT", true, "", true)},
    {"partialWordFilters", "em", "", objects("SCOTT", true, "EM", true)},
    {"ownerMembers", "sales.", "", objects("SALES", false, "")},
    {"masterIsAnOwnerWithoutLookup", "master.", "", objects("MASTER", false, "")},
    {"ownerPartial", "SALES.or", "", objects("SALES", true, "OR")},
    {"tableMembers", "emp.", "", columns("SCOTT", "EMP")},
    {"viewMembers", "V_EMP.", "", columns("SCOTT", "V_EMP")},
    {"tablePartial", "emp.na", "", columns("SCOTT", "EMP", true, "NA")},
    {"ownerTableMembers", "SALES.ORDERS.", "", columns("SALES", "ORDERS")},
    {"ownerTablePartial", "SALES.ORDERS.q", "", columns("SALES", "ORDERS", true, "Q")},
    {"aliasMembers", "E.", kOrders, columns("SALES", "ORDERS")},
    {"aliasPartialIgnoresCase", "e.x", kOrders, columns("SALES", "ORDERS", true, "X")},
    {"aliasOfUnqualifiedTable", "D.", "SELECT * FROM dept d", columns("SCOTT", "DEPT")},
    {"aliasInACommentDoesNotCount", "E.", "-- FROM SALES.ORDERS E\nSELECT * FROM DEPT E",
     columns("SCOTT", "DEPT")},
    {"quotedAliasTableKeepsCase", "D.", "SELECT * FROM \"Mixed\".\"Tab\" D",
     columns("Mixed", "Tab")},
    {"loneDotMatchesTheReferenceWithoutAlias", ".", "SELECT * FROM DEPT WHERE .",
     columns("SCOTT", "DEPT")},
    {"unknownTableOfOwnerEnds", "SCOTT.NOPE.", "", std::nullopt},
    {"unknownFirstPartEnds", "NOBODY.", "", std::nullopt},
    {"tableAfterAliasEnds", "E.X.", kOrders, std::nullopt},
    {"fourPartsGiveNoList", "SCOTT.EMP.A.B", "", std::nullopt},
    {"fivePartsEnd", "A.B.C.D.E", "", std::nullopt},
    {"dotsOnlyEnd", "..", "", std::nullopt},
    {"ownerTableTableEnds", "SCOTT.EMP.DEPT.", "", std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Cases, PlanCodeAssistTest, ::testing::ValuesIn(kPlanCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PlanCodeAssistFailures, failingUserLookupEndsSilentlyOtherFailuresPassOn)
{
    FakeCatalog catalog;
    // A failing user lookup yields no plan instead of an exception, after exactly one attempt for
    // SALES.
    catalog.userLookupFails = true;
    EXPECT_EQ(PlanCodeAssist(QStringLiteral("SALES."), QString(), QStringLiteral("SCOTT"),
                             catalog),
              std::nullopt);
    EXPECT_EQ(catalog.userLookups, QStringList{QStringLiteral("SALES")});

    // Once the table lookup also fails, its error passes out of PlanCodeAssist for the same word.
    catalog.tableLookupFails = true;
    EXPECT_THROW(PlanCodeAssist(QStringLiteral("SALES."), QString(), QStringLiteral("SCOTT"),
                                catalog),
                 ELuError);
    // A completing single word asks the dictionary nothing.
    EXPECT_TRUE(PlanCodeAssist(QStringLiteral("SAL"), QString(), QStringLiteral("SCOTT"), catalog)
                    .has_value());
}

// ---- the list ----

TEST(AssistList, filterShowsOnePageAndPagesOnDemand)
{
    // 250 matching table names plus one keyword exercise the 100-item page. The numbers are
    // zero-padded to three digits, so "N01" matches exactly N010 to N019.
    AssistList list;
    for (int i = 0; i < 250; ++i)
        list.Add({QStringLiteral("N%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("TABLE"),
                  45});
    list.Add({QStringLiteral("other"), QStringLiteral("KEYWORD"), 10});

    // The stored filter is trimmed and matched without regard to case. Only the first 100 matches
    // are shown until ShowMore or ShowAll adds more.
    list.SetFilter(QStringLiteral("  n "));
    list.ApplyFilter();
    EXPECT_EQ(list.Filter(), QStringLiteral("n"));
    EXPECT_EQ(list.Matches().size(), 250);
    EXPECT_EQ(list.ItemCount(), 100);
    // ShowMore returns how many items it actually added; once every match is shown it adds none.
    EXPECT_EQ(list.ShowMore(8), 8);
    EXPECT_EQ(list.ItemCount(), 108);
    list.ShowAll();
    EXPECT_EQ(list.ItemCount(), 250);
    EXPECT_EQ(list.ShowMore(1), 0);

    list.SetFilter(QStringLiteral("N01"));
    list.ApplyFilter();
    ASSERT_EQ(list.ItemCount(), 10);
    EXPECT_EQ(list.Matches().first().name, QStringLiteral("N010"));
    EXPECT_EQ(list.Matches().last().name, QStringLiteral("N019"));

    list.SetFilter(QStringLiteral("OTH"));
    list.ApplyFilter();
    ASSERT_EQ(list.ItemCount(), 1);
    EXPECT_EQ(list.Matches().first(),
              (AssistCandidate{QStringLiteral("other"), QStringLiteral("KEYWORD"), 10}));

    list.SetFilter(QStringLiteral("ZZ"));
    list.ApplyFilter();
    EXPECT_EQ(list.ItemCount(), 0);

    // An empty filter matches every candidate, here all 251.
    list.SetFilter(QString());
    list.ApplyFilter();
    EXPECT_EQ(list.Matches().size(), 251);
}

// ---- keys and the insertion ----

TEST(ClassifyAssistKey, acceptsOnSeparatorsAndFiltersTheRest)
{
    struct Case
    {
        QChar c;
        bool ctrl;
        int caret;
        AssistKeyAction action;
    };
    // Enter, tab, space, percent, comma, dot and semicolon accept, but Ctrl+Space is ignored, and
    // Escape closes. Backspace closes and passes the key on when the caret is 0 but filters when
    // the caret is past 0, and letters and underscore filter.
    const Case cases[] = {
        {u'\r', false, 0, AssistKeyAction::Accept}, {u'\t', false, 0, AssistKeyAction::Accept},
        {u' ', false, 2, AssistKeyAction::Accept},  {u' ', true, 2, AssistKeyAction::Ignore},
        {u'%', false, 0, AssistKeyAction::Accept},  {u',', false, 0, AssistKeyAction::Accept},
        {u'.', false, 0, AssistKeyAction::Accept},  {u';', false, 0, AssistKeyAction::Accept},
        {QChar(0x1b), false, 1, AssistKeyAction::Close},
        {QChar(0x08), false, 0, AssistKeyAction::CloseAndPass},
        {QChar(0x08), false, 1, AssistKeyAction::Filter},
        {u'a', false, 0, AssistKeyAction::Filter},  {u'_', false, 0, AssistKeyAction::Filter},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClassifyAssistKey(c.c, c.ctrl, c.caret), c.action)
            << int(c.c.unicode()) << " ctrl " << c.ctrl;
}

TEST(AssistInsertionFor, removesTheTypedWordAroundItsCaretThenTypesTheName)
{
    // With word EM and caret 1, one character goes on each side of the caret and the accepting
    // comma is appended. Enter is not appended, while space and tab are. A caret past the word's
    // end, as 9 for "X", is treated as its end.
    EXPECT_EQ(AssistInsertionFor(QStringLiteral("EM"), 2, QStringLiteral("EMP"), u'\r'),
              (AssistInsertion{2, 0, QStringLiteral("EMP")}));
    EXPECT_EQ(AssistInsertionFor(QStringLiteral("EM"), 1, QStringLiteral("EMP"), u','),
              (AssistInsertion{1, 1, QStringLiteral("EMP,")}));
    EXPECT_EQ(AssistInsertionFor(QString(), 0, QStringLiteral("ENAME"), u' '),
              (AssistInsertion{0, 0, QStringLiteral("ENAME ")}));
    EXPECT_EQ(AssistInsertionFor(QStringLiteral("X"), 9, QStringLiteral("xyz"), u'\t'),
              (AssistInsertion{1, 0, QStringLiteral("xyz\t")}));
}

TEST(AssistImages, kindsModesAndDataTypes)
{
    // Known object types and parameter modes map to fixed image indexes, and an unmapped type or
    // empty mode gives -1. Type and length are trimmed, and the length is added in parentheses
    // only when it is not blank.
    EXPECT_EQ(AssistImageForType(QStringLiteral("TABLE")), 45);
    EXPECT_EQ(AssistImageForType(QStringLiteral("CONSTRAINT")), 66);
    EXPECT_EQ(AssistImageForType(QStringLiteral("SERVER")), 64);
    EXPECT_EQ(AssistImageForType(QStringLiteral("SEQUENCE")), -1);
    EXPECT_EQ(AssistImageForParameterMode(QStringLiteral("INOUT")), 82);
    EXPECT_EQ(AssistImageForParameterMode(QString()), -1);
    EXPECT_EQ(AssistDataTypeText(QStringLiteral(" CHAR "), QStringLiteral(" 10 ")),
              QStringLiteral("CHAR(10)"));
    EXPECT_EQ(AssistDataTypeText(QStringLiteral("DATE"), QStringLiteral("  ")),
              QStringLiteral("DATE"));
}

} // namespace
