/*
 * Table-driven tests for ComputeSelectionStats and SelectionStatsText, plus a test for
 * StatClassOfType. Each case gives a class per column, a grid of cells in which nullopt stands for
 * NULL, the selected ranges, the expected status line, and optionally a cell cap. The cell reader
 * built in the test turns nullopt into a null QString and reads the grid with at(), so a range
 * reaching past the grid throws instead of reading garbage.
 */
#include "sqlexec/selectionstats.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using N = TluStatClass;
using Cell = std::optional<std::string>; // nullopt: NULL
constexpr std::nullopt_t null = std::nullopt;

struct StatsCase
{
    const char *name;
    QList<TluStatClass> classes;
    std::vector<std::vector<Cell>> rows;
    // From the cases, each range is inclusive top, left, bottom, right: {0, 0, 1, 1} covers four
    // cells.
    QList<TluCellRange> ranges;
    const char *shown;
    qint64 cap = kSelectionStatsCap;
};

// Used by gtest to print a case by its name instead of dumping its bytes on failure.
void PrintTo(const StatsCase &c, std::ostream *os)
{
    *os << c.name;
}

class SelectionStatsCases : public ::testing::TestWithParam<StatsCase>
{
};

TEST_P(SelectionStatsCases, theLineShownForTheSelectedCells)
{
    const StatsCase &c = GetParam();
    const TluSelectionStats stats = ComputeSelectionStats(
        c.classes, c.ranges,
        [&c](int row, int column) {
            const Cell &cell = c.rows.at(size_t(row)).at(size_t(column));
            // Empty text stays distinct from NULL here. The texts case counts "" as a value and
            // reports only one NULL.
            return cell ? QString::fromStdString(*cell) : QString();
        },
        c.cap);
    EXPECT_EQ(SelectionStatsText(stats, c.cap).toStdString(), std::string(c.shown));
}

// Column 0 of every case's rows unless a case says otherwise.
const std::vector<std::vector<Cell>> kIntegers = {{"9"}, {"1"}, {null}, {"1"}, {"9"}, {"1"}};

// Traced for the first case: six cells are counted, including the NULL. The kinds are 9 and 1. The
// sum is 9+1+1+9+1 = 21. The average divides by the five non-NULL cells, giving 4.2. The second
// case shows the average rounded to four digits: 2/3 gives 0.6667.
INSTANTIATE_TEST_SUITE_P(
    Selections, SelectionStatsCases,
    ::testing::Values(
        StatsCase{"integersWithNull",
                  {N::Number},
                  kIntegers,
                  {{0, 0, 5, 0}},
                  "件数: 6  NULL: 1  種類: 2  最小: 1  最大: 9  合計: 21  平均: 4.2"},
        StatsCase{"averageRoundedToFourMoreDigits",
                  {N::Number},
                  {{"1"}, {"1"}, {"0"}},
                  {{0, 0, 2, 0}},
                  "件数: 3  NULL: 0  種類: 2  最小: 0  最大: 1  合計: 2  平均: 0.6667"},
        StatsCase{"negativesAndZero",
                  {N::Number},
                  {{"-5"}, {"0"}, {"3"}, {"-0.5"}},
                  {{0, 0, 3, 0}},
                  "件数: 4  NULL: 0  種類: 4  最小: -5  最大: 3  合計: -2.5  平均: -0.625"},
        // Beyond every machine type: the digits as the store gives them, summed exactly.
        StatsCase{"decimalsWithManyDigitsExactly",
                  {N::Number},
                  {{"-9999999999999999999999999999.999"},
                   {"9999999999999999999999999999.998"},
                   {"0.0000000000000000000000000000001"}},
                  {{0, 0, 2, 0}},
                  "件数: 3  NULL: 0  種類: 3  最小: -9999999999999999999999999999.999  "
                  "最大: 9999999999999999999999999999.998  "
                  "合計: -0.0009999999999999999999999999999  "
                  "平均: -0.0003333333333333333333333333333"},
        // Compared as numbers, not as texts; the same number at two scales is one value.
        StatsCase{"numbersCompareAsNumbers",
                  {N::Number},
                  {{"10.00"}, {"9.5"}, {"10"}, {"1e+20"}},
                  {{0, 0, 3, 0}},
                  "件数: 4  NULL: 0  種類: 3  最小: 9.5  最大: 1e+20  "
                  "合計: 100000000000000000029.50  平均: 25000000000000000007.375"},
        StatsCase{"texts",
                  {N::Text},
                  {{"SMITH"}, {""}, {"ALLEN"}, {null}, {"SMITH"}},
                  {{0, 0, 4, 0}},
                  "件数: 5  NULL: 1  種類: 3  最小:   最大: SMITH"},
        StatsCase{"longTextIsCut",
                  {N::Text},
                  {{std::string(40, 'x')}},
                  {{0, 0, 0, 0}},
                  "件数: 1  NULL: 0  種類: 1  最小: xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx…  "
                  "最大: xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx…"},
        StatsCase{"dates",
                  {N::DateTime},
                  {{"1981-02-20"}, {"1980-12-17"}, {"1987-07-13"}, {"1980-12-17"}},
                  {{0, 0, 3, 0}},
                  "件数: 4  NULL: 0  種類: 3  最小: 1980-12-17  最大: 1987-07-13"},
        StatsCase{"nullsOnly",
                  {N::Number},
                  {{null}, {null}},
                  {{0, 0, 1, 0}},
                  "件数: 2  NULL: 2  種類: 0"},
        // A number and a text column: no sum; the values compare by their texts.
        StatsCase{"mixedColumnsHaveNoSum",
                  {N::Number, N::Text},
                  {{"800", "SMITH"}, {"1600", "ALLEN"}},
                  {{0, 0, 1, 1}},
                  "件数: 4  NULL: 0  種類: 4  最小: 1600  最大: SMITH"},
        // Two number columns are summed together.
        StatsCase{"twoNumberColumns",
                  {N::Number, N::Number},
                  {{"800", null}, {"1600", "300.00"}},
                  {{0, 0, 1, 1}},
                  "件数: 4  NULL: 1  種類: 3  最小: 300.00  最大: 1600  "
                  "合計: 2700.00  平均: 900"},
        // An edited cell that is no number turns the selection into texts.
        StatsCase{"aNumberColumnWithANonNumber",
                  {N::Number},
                  {{"12"}, {"abc"}},
                  {{0, 0, 1, 0}},
                  "件数: 2  NULL: 0  種類: 2  最小: 12  最大: abc"},
        // Ctrl-clicked blocks that overlap: each cell once.
        StatsCase{"overlappingRangesCountACellOnce",
                  {N::Number, N::Number},
                  {{"1", "2"}, {"3", "4"}},
                  {{0, 0, 1, 0}, {1, 0, 1, 1}},
                  "件数: 3  NULL: 0  種類: 3  最小: 1  最大: 4  合計: 8  平均: 2.6667"},
        StatsCase{"emptySelection", {N::Number}, kIntegers, {}, ""},
        // Past the cap the first cells are counted and the line says so.
        StatsCase{"capped",
                  {N::Number},
                  kIntegers,
                  {{0, 0, 5, 0}},
                  "件数: 3  NULL: 1  種類: 2  最小: 1  最大: 9  合計: 10  平均: 5  (先頭3セルまで)",
                  3},
        StatsCase{"exactlyAtTheCapIsNotCapped",
                  {N::Number},
                  {{"2"}, {"4"}},
                  {{0, 0, 1, 0}},
                  "件数: 2  NULL: 0  種類: 2  最小: 2  最大: 4  合計: 6  平均: 3",
                  2}),
    [](const ::testing::TestParamInfo<StatsCase> &info) { return std::string(info.param.name); });

TEST(SelectionStatsClass, sqlTypesMapToHowTheyCompare)
{
    EXPECT_EQ(StatClassOfType(3), TluStatClass::Number);  // DECIMAL
    EXPECT_EQ(StatClassOfType(8), TluStatClass::Number);  // DOUBLE
    EXPECT_EQ(StatClassOfType(-5), TluStatClass::Number); // BIGINT
    EXPECT_EQ(StatClassOfType(12), TluStatClass::Text);   // VARCHAR
    EXPECT_EQ(StatClassOfType(91), TluStatClass::DateTime);
    EXPECT_EQ(StatClassOfType(93), TluStatClass::DateTime);
    EXPECT_EQ(StatClassOfType(-3), TluStatClass::Binary);
}

} // namespace
