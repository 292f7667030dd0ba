/*
 * Tests the text helpers used before running SQL: line splitting, the guard against running empty
 * text, the first statement word, the switch for the parameter check, and the update of the bind
 * grid.
 */
#include "sqlexec/sqlsplit.h"

#include <gtest/gtest.h>

namespace {

TEST(TextLines, splitsAtEveryKindOfLineBreak)
{
    EXPECT_EQ(TextLines("a\r\nb\nc\rd"), (QStringList{"a", "b", "c", "d"}));
    // A trailing line break yields a final empty line.
    EXPECT_EQ(TextLines("SELECT 1\r\n;\r\n"), (QStringList{"SELECT 1", ";", ""}));
}

TEST(CanExecuteText, refusesEmptyTextAndALoneLineBreak)
{
    const struct
    {
        QString text;
        bool expected;
    } cases[] = {{"", false}, {"\n", false}, {"\r\n", false}, {" ", true}, {"SELECT 1", true}};
    for (const auto &c : cases)
        EXPECT_EQ(CanExecuteText(c.text), c.expected) << c.text.toStdString();
}

TEST(StatementWord, isTheFirstItemUpperCasedAfterComments)
{
    // Comment lines and leading block comments are skipped before the first word is taken and
    // upper-cased.
    EXPECT_EQ(StatementWord(StatementText({"-- note", "select * from t"}), ";"), "SELECT");
    EXPECT_EQ(StatementWord(StatementText({"/* x */ update t set a = 1"}), ";"), "UPDATE");
    EXPECT_TRUE(StatementText({"-- only a comment", "   "}).isEmpty());
}

TEST(WantsParamCheck, isOffForCreateStatementsOnly)
{
    // CREATE statements skip the check, so ":a" inside a procedure body is not asked for.
    EXPECT_FALSE(WantsParamCheck("create procedure p() begin set x = :a; end"));
    EXPECT_FALSE(WantsParamCheck("CREATE TABLE T (A INT)"));
    EXPECT_TRUE(WantsParamCheck("SELECT * FROM T WHERE A = :A"));
}

// Values are kept by parameter name. The grid prompts when it was empty or when the names changed.
TEST(UpdateBindGrid, promptsOnFirstShowingAndOnChangedNames)
{
    // First run: grid empty, one parameter: prompt.
    TluBindGrid g = UpdateBindGrid({}, {}, {"A"});
    EXPECT_TRUE(g.prompt);
    EXPECT_EQ(g.names, QStringList{"A"});
    EXPECT_EQ(g.values, QStringList{""});
    // Second run with the value typed: runs with it.
    g = UpdateBindGrid({"A"}, {"10"}, {"A"});
    EXPECT_FALSE(g.prompt);
    EXPECT_EQ(g.values, QStringList{"10"});
    // A renamed parameter loses its value and prompts again; the unchanged one keeps its value.
    g = UpdateBindGrid({"A", "B"}, {"1", "2"}, {"A", "C"});
    EXPECT_TRUE(g.prompt);
    EXPECT_EQ(g.values, (QStringList{"1", ""}));
}

} // namespace
