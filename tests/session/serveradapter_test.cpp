#include "session/serveradapter.h"

#include <gtest/gtest.h>

namespace {

struct TextCase
{
    const char *sql;
    const char *expected;
};

class ReservedNameCases : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(ReservedNameCases, reservedWordsQuotedAsNamesReachTheServerInLowerCase)
{
    const TextCase &c = GetParam();
    EXPECT_EQ(FoldReservedNames(QString::fromUtf8(c.sql)).toStdString(), c.expected);
    EXPECT_EQ(AdaptStatement(QString::fromUtf8(c.sql), QStringLiteral("PostgreSQL")).toStdString(),
              c.expected);
    EXPECT_EQ(AdaptStatement(QString::fromUtf8(c.sql), QStringLiteral("HiRDB")).toStdString(),
              c.sql);
}

INSTANTIATE_TEST_SUITE_P(
    ServerAdapter, ReservedNameCases,
    ::testing::Values(
        TextCase{"SELECT \"USER\", \"DATA\", \"TYPE\" FROM SCOTT.T",
                 "SELECT \"user\", \"data\", \"type\" FROM SCOTT.T"},
        TextCase{"UPDATE T SET \"DATA\" = 'DATA' WHERE \"USER\" = ?",
                 "UPDATE T SET \"data\" = 'DATA' WHERE \"user\" = ?"},
        // Not reserved, not upper case, or not a name: as written.
        TextCase{"SELECT \"EMP\", \"Data\", \"data\", \"USERS\" FROM T",
                 "SELECT \"EMP\", \"Data\", \"data\", \"USERS\" FROM T"},
        TextCase{"SELECT 'USER', USER /* \"USER\" */ FROM T -- \"DATA\"",
                 "SELECT 'USER', USER /* \"USER\" */ FROM T -- \"DATA\""},
        TextCase{"SELECT \"\"\"USER\"\"\" FROM \"USER", "SELECT \"\"\"USER\"\"\" FROM \"USER"}));

struct LabelCase
{
    const char *name;
    QStringList labels;
    const char *sql;
    QStringList expected;
};

class ResultLabelCases : public ::testing::TestWithParam<LabelCase>
{
};

TEST_P(ResultLabelCases, labelsFoldedByTheServerComeBackInUpperCase)
{
    const LabelCase &c = GetParam();
    EXPECT_EQ(AdaptResultLabels(c.labels, QString::fromUtf8(c.sql)), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    ServerAdapter, ResultLabelCases,
    ::testing::Values(
        LabelCase{"unquoted names", {"branch_code", "empno"},
                  "SELECT BRANCH_CODE, empno FROM T", {"BRANCH_CODE", "EMPNO"}},
        LabelCase{"a folded reserved word", {"user"}, "SELECT \"USER\" FROM T", {"USER"}},
        LabelCase{"quoted in lower case on purpose", {"total", "n"},
                  "SELECT SUM(A) AS \"total\", COUNT(*) AS N FROM T", {"total", "N"}},
        LabelCase{"lower case only inside a literal or comment", {"total"},
                  "SELECT 1 AS total, '\"total\"' /* \"total\" */ FROM T", {"TOTAL"}},
        LabelCase{"mixed, upper and no letters", {"DailyReport", "EMP", "商品"},
                  "SELECT * FROM T", {"DailyReport", "EMP", "商品"}},
        LabelCase{"no columns", {}, "", {}}));

} // namespace
