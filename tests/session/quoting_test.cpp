#include "session/quoting.h"

#include "base/globals.h"

#include <gtest/gtest.h>

namespace {

// One name through both functions: QuoteName for names read from the dictionary, QuoteTypedName
// for names the user typed.
struct NameCase
{
    const char *name;
    bool userLowerName;
    const char *stored; // QuoteName
    const char *typed;  // QuoteTypedName
};

class QuoteNameCases : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(QuoteNameCases, quotesAllButPlainNamesAndTakesDelimitedOnesAsTypedOnly)
{
    const NameCase &c = GetParam();
    const QString name = QString::fromUtf8(c.name);
    EXPECT_EQ(QuoteName(name, c.userLowerName), QString::fromUtf8(c.stored)) << c.name;
    EXPECT_EQ(QuoteTypedName(name, c.userLowerName), QString::fromUtf8(c.typed)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, QuoteNameCases,
    ::testing::Values(
        // Regular identifiers pass unchanged.
        NameCase{"EMP", false, "EMP", "EMP"}, NameCase{"EMP_NO#1", false, "EMP_NO#1", "EMP_NO#1"},
        NameCase{"A@B$C", false, "A@B$C", "A@B$C"}, NameCase{"社員表", false, "社員表", "社員表"},
        // Reserved words used as names are quoted, in any case and either way.
        NameCase{"USER", false, "\"USER\"", "\"USER\""},
        NameCase{"TYPE", false, "\"TYPE\"", "\"TYPE\""},
        NameCase{"DATA", false, "\"DATA\"", "\"DATA\""},
        NameCase{"data", false, "\"data\"", "\"data\""},
        NameCase{"USERS", false, "USERS", "USERS"},
        // Lower case, blanks, brackets and punctuation are quoted.
        NameCase{"emp", false, "\"emp\"", "\"emp\""}, NameCase{"Emp", false, "\"Emp\"", "\"Emp\""},
        NameCase{"MY TABLE", false, "\"MY TABLE\"", "\"MY TABLE\""},
        NameCase{"A-B", false, "\"A-B\"", "\"A-B\""}, NameCase{"F(X)", false, "\"F(X)\"", "\"F(X)\""},
        NameCase{"表（１）", false, "\"表（１）\"", "\"表（１）\""},
        NameCase{"1ABC", false, "\"1ABC\"", "\"1ABC\""},
        NameCase{"SCOTT.EMP", false, "\"SCOTT.EMP\"", "\"SCOTT.EMP\""},
        NameCase{" EMP", false, "\" EMP\"", "\" EMP\""},
        // With UserLowerName every name is quoted.
        NameCase{"EMP", true, "\"EMP\"", "\"EMP\""}, NameCase{"emp", true, "\"emp\"", "\"emp\""},
        // A text that looks delimited: the dictionary's name "EMP" keeps its quotes; typed, it
        // is the delimited name EMP.
        NameCase{"\"EMP\"", false, "\"\"\"EMP\"\"\"", "\"EMP\""},
        NameCase{"\"Emp\"", true, "\"\"\"Emp\"\"\"", "\"Emp\""},
        NameCase{" \"Emp\" ", false, "\" \"\"Emp\"\" \"", " \"Emp\" "},
        NameCase{"\"A\"\"B\"", false, "\"\"\"A\"\"\"\"B\"\"\"", "\"A\"\"B\""},
        // Embedded and unbalanced quotes end up as one quoted name.
        NameCase{"A\"B", false, "\"A\"\"B\"", "\"A\"\"B\""},
        NameCase{"\"A\"B", false, "\"\"\"A\"\"B\"", "\"\"\"A\"\"B\""},
        NameCase{"\"A\" OR \"B\"", false, "\"\"\"A\"\" OR \"\"B\"\"\"",
                 "\"\"\"A\"\" OR \"\"B\"\"\""},
        NameCase{"\"A", false, "\"\"\"A\"", "\"\"\"A\""},
        NameCase{"\"\"", false, "\"\"\"\"\"\"", "\"\"\"\"\"\""},
        NameCase{"X;DELETE FROM Y", false, "\"X;DELETE FROM Y\"", "\"X;DELETE FROM Y\""},
        NameCase{"X'--", false, "\"X'--\"", "\"X'--\""}, NameCase{"A\nB", false, "\"A\nB\"", "\"A\nB\""},
        // Nothing in, nothing out.
        NameCase{"", false, "", ""}));

TEST(QuoteNameSetting, followsUserLowerNameOfTheProcess)
{
    const bool saved = Option.UserLowerName;
    Option.UserLowerName = false;
    EXPECT_EQ(QuoteName(QStringLiteral("EMP")), QStringLiteral("EMP"));
    Option.UserLowerName = true;
    EXPECT_EQ(QuoteName(QStringLiteral("EMP")), QStringLiteral("\"EMP\""));
    Option.UserLowerName = saved;
}

struct StrCase
{
    const char *value;
    const char *expected;
};

class QuoteStrCases : public ::testing::TestWithParam<StrCase>
{
};

TEST_P(QuoteStrCases, doublesSingleQuotesInside)
{
    const StrCase &c = GetParam();
    EXPECT_EQ(QuoteStr(QString::fromUtf8(c.value)), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Values, QuoteStrCases,
                         ::testing::Values(StrCase{"", "''"}, StrCase{"SCOTT", "'SCOTT'"},
                                           StrCase{"O'Brien", "'O''Brien'"}, StrCase{"'", "''''"},
                                           StrCase{"x' OR '1'='1", "'x'' OR ''1''=''1'"},
                                           StrCase{"\"A\"", "'\"A\"'"},
                                           StrCase{"日本語", "'日本語'"}));

} // namespace
