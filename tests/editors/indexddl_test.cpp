/*
 * Checks how MakeIndexDDL turns an IndexDefinition into a CREATE INDEX statement given as a list
 * of lines. It also checks the helpers that add index columns and validate a definition. A
 * parameterized suite starts from one base index, applies each case's change and compares the
 * lines, with both schema prefixes set. Separate tests cover refused divisions, column adds that
 * skip duplicates, and the order of validation messages.
 */
#include "base/luerror.h"
#include "editors/indexddl.h"

#include "qtprint.h"

#include <gtest/gtest.h>

namespace {

// Each C string is read as UTF-8, so expected lines can be written as plain literals.
QStringList L(std::initializer_list<const char *> lines)
{
    QStringList out;
    for (const char *line : lines)
        out.append(QString::fromUtf8(line));
    return out;
}

// The base index has one upper-case column and one lower-case column with a space, which must come
// out quoted, plus an RD area and a free ratio of 20.
IndexDefinition ordersIndex()
{
    IndexDefinition ix;
    ix.Schema = QStringLiteral("SCOTT");
    ix.Name = QStringLiteral("IX_ORDERS");
    ix.TableOwner = QStringLiteral("SCOTT");
    ix.TableName = QStringLiteral("ORDERS");
    ix.Columns = {{QStringLiteral("CUSTOMER_ID"), QStringLiteral("ASC")},
                  {QStringLiteral("order date"), QStringLiteral("DESC")}};
    ix.RdArea = QStringLiteral("RDINDX01");
    ix.PctFree = QStringLiteral("20");
    return ix;
}

// A label for failure output, an optional change to the base index, whether the index already
// exists, and the expected lines.
struct IndexCase
{
    const char *label;
    std::function<void(IndexDefinition &)> change;
    bool existing;
    QStringList expected;
};

class IndexDdl : public ::testing::TestWithParam<IndexCase>
{
};

TEST_P(IndexDdl, writesTheStatementOfTheWindow)
{
    const IndexCase &c = GetParam();
    IndexDefinition ix = ordersIndex();
    // A null change leaves the base index as it is.
    if (c.change)
        c.change(ix);
    IndexDdlOptions opts;
    opts.SchemaPrefix = QStringLiteral("SCOTT.");
    opts.TableOwnerPrefix = QStringLiteral("SCOTT.");
    // Every case expects a lone ";" as the last line.
    EXPECT_EQ(MakeIndexDDL(ix, c.existing, opts), c.expected) << c.label;
}

// IN and PCTFREE appear only for an existing index, and a ratio of 30 is left out. A divided index
// lists each area in its own parentheses. Area names are quoted like other identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, IndexDdl,
    ::testing::Values(
        IndexCase{
            "existing with RD area and ratio", nullptr, true,
            L({"CREATE INDEX SCOTT.IX_ORDERS", " ON SCOTT.ORDERS",
               " (CUSTOMER_ID ASC, \"order date\" DESC)", " IN RDINDX01", " PCTFREE = 20", ";"})},
        IndexCase{"new index has no IN or PCTFREE", [](IndexDefinition &ix) { ix.Unique = true; },
                  false,
                  L({"CREATE UNIQUE INDEX SCOTT.IX_ORDERS", " ON SCOTT.ORDERS",
                     " (CUSTOMER_ID ASC, \"order date\" DESC)", ";"})},
        IndexCase{"a ratio of 30 writes no PCTFREE",
                  [](IndexDefinition &ix) { ix.PctFree = QStringLiteral("30"); }, true,
                  L({"CREATE INDEX SCOTT.IX_ORDERS", " ON SCOTT.ORDERS",
                     " (CUSTOMER_ID ASC, \"order date\" DESC)", " IN RDINDX01", ";"})},
        IndexCase{
            "divided over every RD area",
            [](IndexDefinition &ix) {
                ix.Divided = true;
                ix.DivRdAreas = {QStringLiteral("RDDATA01"), QStringLiteral("RDDATA02")};
                // Clearing PctFree drops the PCTFREE line, leaving the IN list as the only storage
                // clause.
                ix.PctFree.clear();
            },
            true,
            L({"CREATE INDEX SCOTT.IX_ORDERS", " ON SCOTT.ORDERS",
               " (CUSTOMER_ID ASC, \"order date\" DESC)", " IN ((RDDATA01),(RDDATA02))", ";"})},
        // RD area names follow the same quoting rule as the table's.
        IndexCase{"an RD area name that needs quotes",
                  [](IndexDefinition &ix) { ix.RdArea = QStringLiteral("rd index"); }, true,
                  L({"CREATE INDEX SCOTT.IX_ORDERS", " ON SCOTT.ORDERS",
                     " (CUSTOMER_ID ASC, \"order date\" DESC)", " IN \"rd index\"",
                     " PCTFREE = 20", ";"})},
        IndexCase{"divided over RD areas whose names need quotes",
                  [](IndexDefinition &ix) {
                      ix.Divided = true;
                      ix.DivRdAreas = {QStringLiteral("rd 1"), QStringLiteral("RDDATA02")};
                      ix.PctFree.clear();
                  },
                  true,
                  L({"CREATE INDEX SCOTT.IX_ORDERS", " ON SCOTT.ORDERS",
                     " (CUSTOMER_ID ASC, \"order date\" DESC)",
                     " IN ((\"rd 1\"),(RDDATA02))", ";"})}));

TEST(IndexDdlDivision, anUnknownDivisionIsRefusedNotSimplified)
{
    IndexDefinition ix = ordersIndex();
    ix.Divided = true;
    IndexDdlOptions opts;
    // An empty area list, or a blank name among the areas, makes MakeIndexDDL throw ELuError
    // rather than write a shorter IN clause. These options carry no schema prefixes.
    for (const QStringList &areas :
         {QStringList(), QStringList{QStringLiteral("RDDATA01"), QString()}}) {
        ix.DivRdAreas = areas;
        EXPECT_THROW(MakeIndexDDL(ix, true, opts), ELuError) << areas.join(u',').toStdString();
    }
    opts.StorageClauses = false; // no storage written: nothing to lose
    // With storage clauses off, the same incomplete division is accepted.
    EXPECT_NO_THROW(MakeIndexDDL(ix, true, opts));
}

TEST(IndexColumns, addingKeepsOrderAndSkipsDuplicates)
{
    QList<IndexColumn> columns{{QStringLiteral("A"), QStringLiteral("DESC")}};
    // A name already present is not added again and the call returns false; the existing column
    // keeps DESC.
    EXPECT_FALSE(AddIndexColumns(columns, {QStringLiteral("A")}));
    EXPECT_EQ(columns, (QList<IndexColumn>{{QStringLiteral("A"), QStringLiteral("DESC")}}));
    // New names go to the end in the given order with an empty direction. True reports that at
    // least one was added.
    EXPECT_TRUE(
        AddIndexColumns(columns, {QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(columns, (QList<IndexColumn>{{QStringLiteral("A"), QStringLiteral("DESC")},
                                           {QStringLiteral("C"), QString()},
                                           {QStringLiteral("B"), QString()}}));
}

TEST(IndexColumns, checksTableAndColumns)
{
    IndexDefinition ix = ordersIndex();
    // A complete definition yields no message. The table name is checked before the columns: once
    // it is blank, its message wins even though the columns are empty too.
    EXPECT_EQ(CheckIndexDefinition(ix), std::nullopt);
    ix.Columns.clear();
    EXPECT_EQ(CheckIndexDefinition(ix), QStringLiteral("インデックス列を指定して下さい。"));
    ix.TableName = QStringLiteral(" ");
    EXPECT_EQ(CheckIndexDefinition(ix), QStringLiteral("テーブル名を入力して下さい。"));
}

} // namespace
