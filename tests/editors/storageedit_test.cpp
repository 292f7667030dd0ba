/*
 * Checks the in-memory helpers behind the table storage editor, and no database is used. They
 * rebuild the matrix grid of RD areas when either dimension's value list changes and compact
 * dimension rows. They also split, match and join partition column lists, and decide whether
 * storage settings changed. Finally, they turn dictionary division rows into the editor's matrix
 * and key-range grids. A grid row pairs a first-dimension value and a second-dimension value with
 * an RD area. An empty value stands for the rest of the range and is shown as kRest.
 */
#include "editors/storageedit.h"
#include "editors/storagedivisions.h"
#include "editors/tabledef.h"

#include "qtprint.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Lets googletest print a failing grid row as its three fields instead of raw bytes.
void PrintTo(const MatrixRdRow &row, std::ostream *os)
{
    *os << '{' << row.Value1.toStdString() << " | " << row.Value2.toStdString() << " | "
        << row.RdArea.toStdString() << '}';
}

namespace {

const QString kRest = QStringLiteral("(指定値以外)");

MatrixRdRow cell(const char *v1, const char *v2, const char *area)
{
    // An empty C string means the rest of the range and is shown with the same label the rebuild
    // produces.
    auto shown = [](const char *v) { return *v ? QString::fromUtf8(v) : kRest; };
    return {shown(v1), shown(v2), QString::fromUtf8(area)};
}

// The grid of 10 / rest by 'A' / rest with its four RD areas.
QList<MatrixRdRow> tenByA()
{
    // Rows are in first-dimension order, each first value with every second value: (10,'A'),
    // (10,rest), (rest,'A'), (rest,rest).
    return {cell("10", "'A'", "R1"), cell("10", "", "R2"), cell("", "'A'", "R3"),
            cell("", "", "R4")};
}

struct RebuildCase
{
    const char *name;
    // The grid before the edit, whose areas the rebuild tries to carry over.
    QList<MatrixRdRow> kept;
    QStringList values1;
    QStringList values2;
    QList<MatrixRdRow> expected;
};

void PrintTo(const RebuildCase &c, std::ostream *os)
{
    *os << c.name;
}

class MatrixRdRebuild : public ::testing::TestWithParam<RebuildCase>
{
};

TEST_P(MatrixRdRebuild, keepsRdAreasByValuePairElseByPosition)
{
    const RebuildCase &c = GetParam();
    // The rebuild yields every values1 by values2 pair, first-dimension major. A pair found in the
    // old grid keeps its area. When both list lengths are unchanged, an edited pair takes the area
    // at the same position. Any other cell stays empty.
    EXPECT_EQ(RebuildMatrixRdRows(c.kept, c.values1, c.values2), c.expected);
}

// Blank and whitespace values both become the rest. Inserting 5 leaves its two cells empty, while
// 10 and rest keep R1 to R4 by value. Editing 10 to 20 keeps the count, so R1 and R2 follow
// position. With 20 and 30, only the unchanged rest row keeps R3 and R4. With duplicate pairs the
// later area, R2, wins. An empty second list gives no cells at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatrixRdRebuild,
    ::testing::Values(RebuildCase{"emptyValuesShowTheRestOfTheRange",
                                  {},
                                  {"10", " "},
                                  {"'A'", ""},
                                  {cell("10", "'A'", ""), cell("10", "", ""), cell("", "'A'", ""),
                                   cell("", "", "")}},
                      RebuildCase{"insertedValueKeepsTheOtherCellsByTheirValues",
                                  tenByA(),
                                  {"5", "10", ""},
                                  {"'A'", ""},
                                  {cell("5", "'A'", ""), cell("5", "", ""), cell("10", "'A'", "R1"),
                                   cell("10", "", "R2"), cell("", "'A'", "R3"),
                                   cell("", "", "R4")}},
                      RebuildCase{"editedValueTakesTheAreaAtTheSamePosition",
                                  tenByA(),
                                  {"20", ""},
                                  {"'A'", ""},
                                  {cell("20", "'A'", "R1"), cell("20", "", "R2"),
                                   cell("", "'A'", "R3"), cell("", "", "R4")}},
                      RebuildCase{"newValuesWithAnotherCountStayEmpty",
                                  tenByA(),
                                  {"20", "30", ""},
                                  {"'A'", ""},
                                  {cell("20", "'A'", ""), cell("20", "", ""), cell("30", "'A'", ""),
                                   cell("30", "", ""), cell("", "'A'", "R3"), cell("", "", "R4")}},
                      RebuildCase{"deletedSecondValueKeepsTheRestColumn",
                                  tenByA(),
                                  {"10", ""},
                                  {""},
                                  {cell("10", "", "R2"), cell("", "", "R4")}},
                      RebuildCase{"theLastOfTwoEqualPairsWins",
                                  {cell("1", "", "R1"), cell("1", "", "R2"), cell("", "", "R3")},
                                  {"1", ""},
                                  {""},
                                  {cell("1", "", "R2"), cell("", "", "R3")}},
                      RebuildCase{"noSecondDimensionRowsNoCells", tenByA(), {"10", ""}, {}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DimensionRows, blankRowsGoExceptTheLast)
{
    const struct
    {
        QStringList rows;
        QStringList expected;
    } cases[] = {
        {{"1", "", "2", " "}, {"1", "2", " "}},
        {{"", "", ""}, {""}},
        {{"", "1"}, {"1"}},
        {{"1", "2"}, {"1", "2"}},
        {{}, {}},
    };
    // Empty rows are dropped except the final row, which stays even when blank, so the trailing
    // rest entry survives. An empty list stays empty.
    for (const auto &c : cases)
        EXPECT_EQ(CompactDimensionRows(c.rows), c.expected) << c.rows.join('|').toStdString();
}

TEST(PartitionColumnList, splitsMatchesAndJoinsThroughQuoteName)
{
    // The list is split on commas and each part trimmed. Empty parts are dropped and quotes are
    // kept.
    EXPECT_EQ(SplitColumnList(" ID , ,\"b c\",NAME"), QStringList({"ID", "\"b c\"", "NAME"}));
    EXPECT_TRUE(SplitColumnList(" , ").isEmpty());

    const QStringList columns{"ID", "b c", "NAME", "AMOUNT"};
    // Table order, quoted or plain parts, unknown parts ignored.
    EXPECT_EQ(ColumnsNamedBy(columns, {"NAME", "\"b c\"", "MISSING"}),
              QStringList({"b c", "NAME"}));
    // A lower-case plain part does not match the upper-case column.
    EXPECT_EQ(ColumnsNamedBy(columns, {"id"}), QStringList());

    // Names that need quoting, such as one with a space, are quoted, and an empty list joins to an
    // empty string.
    EXPECT_EQ(JoinColumnList({"ID", "b c"}), "ID, \"b c\"");
    EXPECT_EQ(JoinColumnList({}), "");
}

TEST(StorageSnapshot, comparesSettingsAndOnlyTheGridOfTheKind)
{
    // Every grid is filled, so each case can clear or change one grid and show whether the chosen
    // kind compares it.
    TableStorage base;
    base.Kind = skMatrix;
    base.Partitions = {{"R1", "MAXVALUE"}};
    base.KeyRanges = {{"R1", "ID < 10"}};
    base.Matrix1Values = {"10", ""};
    base.Matrix2Values = {""};
    base.MatrixRdAreas = {"R1", "R2"};
    const struct
    {
        const char *what;
        int kind;
        std::function<void(TableStorage &)> change;
        bool differs;
    } cases[] = {
        {"nothing", skMatrix, [](TableStorage &) {}, false},
        {"hash function", skStandard, [](TableStorage &s) { s.HashFunction = "HASH1"; }, true},
        {"segment reuse", skStandard, [](TableStorage &s) { s.SegmentReuse = true; }, true},
        {"unused partition row", skMatrix, [](TableStorage &s) { s.Partitions.clear(); }, false},
        {"partition row", skBoundary, [](TableStorage &s) { s.Partitions.clear(); }, true},
        {"partition row of hash", skHash, [](TableStorage &s) { s.Partitions.clear(); }, true},
        {"unused key range", skBoundary, [](TableStorage &s) { s.KeyRanges.clear(); }, false},
        {"key range", skKeyRange, [](TableStorage &s) { s.KeyRanges[0][1] = "ID < 5"; }, true},
        {"matrix area", skMatrix, [](TableStorage &s) { s.MatrixRdAreas[1] = "R3"; }, true},
        {"matrix value", skHashMatrix,
         [](TableStorage &s) {
             s.Matrix2Values = {"C", ""};
         },
         true},
        {"unused matrix area", skHash, [](TableStorage &s) { s.MatrixRdAreas.clear(); }, false},
    };
    // The snapshot and now share the kind and differ only by the case's change. Hash function and
    // segment reuse count for any kind. Partitions count for boundary and hash kinds, key ranges
    // for the key-range kind, and matrix values and areas for matrix kinds.
    for (const auto &c : cases) {
        TableStorage snapshot = base;
        snapshot.Kind = c.kind;
        TableStorage now = snapshot;
        c.change(now);
        EXPECT_EQ(StorageDiffers(snapshot, now), c.differs) << c.what;
    }
}

TEST(MatrixDivisions, distinctValuesInOrderWithTheRestRowLast)
{
    const QList<MatrixDivisionRow> rows{
        {"10", "2024-01-01", "R1"}, {"10", "(Null)", "R2"},         {"20 ", "2024-01-01", "R3"},
        {"20 ", "(Null)", "R4"},    {"(Null)", "2024-01-01", "R5"}, {"(Null)", "(Null)", "R6 "},
    };
    // The values come back trimmed and distinct, in first-seen order, with (Null) becoming the
    // empty rest entry at the end. With the flags shown, only second-dimension values are quoted.
    // Areas keep row order, six here, also trimmed.
    const MatrixGrids grids = MatrixFromDivisions(rows, false, true);
    EXPECT_EQ(grids.Values1, QStringList({"10", "20", ""}));
    EXPECT_EQ(grids.Values2, QStringList({"'2024-01-01'", ""}));
    EXPECT_EQ(grids.RdAreas, QStringList({"R1", "R2", "R3", "R4", "R5", "R6"}));

    // Character, date and timestamp types take quoted division values, and decimal does not.
    EXPECT_TRUE(IsQuotedDivisionType("MVARCHAR"));
    EXPECT_TRUE(IsQuotedDivisionType("DATE"));
    EXPECT_TRUE(IsQuotedDivisionType("TIMESTAMP"));
    EXPECT_FALSE(IsQuotedDivisionType("DECIMAL"));
}

TEST(KeyRangeDivisions, consecutiveRowsOnOneAreaAreOneValueListRow)
{
    const struct
    {
        // Consecutive = rows on one area merge into a "( a,b )" value list, and a row with no
        // operator gives an empty condition. Values are trimmed, and character values are quoted
        // with inner quotes doubled. An area that recurs after another area starts a new row.
        const char *what;
        QList<KeyRangeDivisionRow> rows;
        bool charColumn;
        QList<QStringList> grid;
    } cases[] = {
        {"ranges, the last area without condition",
         {{"<=", "100", "R1"}, {"<=", " 200 ", "R2"}, {"", QString(), "R3"}},
         false,
         {{"R1", "C1 <= 100"}, {"R2", "C1 <= 200"}, {"R3", ""}}},
        {"values repeating an area are merged",
         {{"=", "1", "R1"}, {"=", "2", "R1"}, {"=", "3", "R2"}, {"", QString(), "R3"}},
         false,
         {{"R1", "C1 = ( 1,2 )"}, {"R2", "C1 = 3"}, {"R3", ""}}},
        {"character values are quoted",
         {{"=", "A", "R1"}, {"=", "O'K", "R1"}, {"<=", "Z", "R2"}},
         true,
         {{"R1", "C1 = ( 'A','O''K' )"}, {"R2", "C1 <= 'Z'"}}},
        {"an area used apart twice stays two rows",
         {{"<=", "1", "R1"}, {"<=", "2", "R2"}, {"<=", "3", "R1"}},
         false,
         {{"R1", "C1 <= 1"}, {"R2", "C1 <= 2"}, {"R1", "C1 <= 3"}}},
        {"the unconditioned area after a row on the same area",
         {{"<=", "1", "R1"}, {"", QString(), "R1"}},
         false,
         {{"R1", "C1 <= 1"}, {"R1", ""}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KeyRangesFromDivisions(c.rows, "C1", c.charColumn), c.grid) << c.what;
}

} // namespace
