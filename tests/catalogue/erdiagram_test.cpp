/*
 * Checks the ER diagram's plain functions on small fixed tables: the text of one column line, the
 * box size a table needs, where a key line between two boxes starts and ends, the automatic layout
 * of whole diagrams, the layout text that stores box positions, and the SVG output. Each layout or
 * drawing test first calls SizeErBoxes so every Rect has its box size. It then either runs
 * LayoutErDiagram or places the boxes by hand. Finally it checks positions, that no boxes overlap,
 * or the exact text produced.
 */
#include "catalogue/erdiagram.h"

#include <gtest/gtest.h>

// The ER diagram without the window: box texts and sizes, edge ends, the Graphviz layout, the
// kept layout and the SVG text.

namespace {

ErTable dept()
{
    return {"SCOTT", "DEPT", {{"DEPTNO", "DECIMAL(2)", true, true}}, {}};
}

// EMP has one column of each kind: a key column, a nullable column and a NOT NULL column, so each
// kind of line appears once in its box.
ErTable emp()
{
    return {"SCOTT",
            "EMP",
            {{"EMPNO", "DECIMAL(4)", true, true},
             {"DEPTNO", "DECIMAL(2)", false, false},
             {"ENAME", "VARCHAR(10)", false, true}},
            {}};
}

// A table with one plain nullable column; with a short name its box stays at the minimum width of
// 120.
ErTable loose(const QString &name)
{
    return {"SCOTT", name, {{"ID", "INTEGER", false, false}}, {}};
}

// Compares every pair of boxes once and stops at the first overlap. Boxes that only share an edge
// do not count, since QRectF::intersects needs an overlap with area.
bool overlaps(const ErDiagram &d)
{
    for (int a = 0; a < d.Tables.size(); ++a)
        for (int b = a + 1; b < d.Tables.size(); ++b)
            if (d.Tables[a].Rect.intersects(d.Tables[b].Rect))
                return true;
    return false;
}

struct LineCase
{
    bool key;
    bool notNull;
    const char *type;
    const char *line;
};

class ErLine : public ::testing::TestWithParam<LineCase>
{};

} // namespace

TEST_P(ErLine, marksKeysAndNotNull)
{
    const LineCase &c = GetParam();
    EXPECT_EQ(ErColumnLine({"COL", QString::fromUtf8(c.type), c.key, c.notNull}),
              QString::fromUtf8(c.line));
}

// A key column shows PK and never NOT NULL, even when it is not null. Other columns are indented
// three spaces to line up under PK, and an empty type leaves just the name.
INSTANTIATE_TEST_SUITE_P(
    Columns, ErLine,
    ::testing::Values(LineCase{true, true, "INTEGER", "PK COL INTEGER"},
                      LineCase{true, false, "INTEGER", "PK COL INTEGER"},
                      LineCase{false, true, "CHAR(1)", "   COL CHAR(1) NOT NULL"},
                      LineCase{false, false, "CHAR(1)", "   COL CHAR(1)"},
                      LineCase{false, false, "", "   COL"}));

TEST(ErBox, isAsWideAsItsLongestLineAndAsTallAsItsColumns)
{
    // The expected heights fit 28 plus 16 per column: one column gives 44, and EMP's three columns
    // give 76.
    EXPECT_EQ(ErBoxSize(dept()), QSizeF(156, 44));
    EXPECT_EQ(ErBoxSize(emp()), QSizeF(219, 76));
    // At least 120 wide, at most 420.
    EXPECT_EQ(ErBoxSize(loose("T")), QSizeF(120, 44));
    // A 100-character name would need far more than 420, so the width stops at the cap.
    ErTable wide = loose(QString(100, u'W'));
    EXPECT_EQ(ErBoxSize(wide).width(), 420);
}

TEST(ErEdge, runsBetweenTheBordersOnTheLineOfTheCentres)
{
    // The centres are (50,25) and (250,25), so the line leaves the first box at its right border
    // x=100 and enters the second at x=200.
    EXPECT_EQ(ErEdgeLine(QRectF(0, 0, 100, 50), QRectF(200, 0, 100, 50)),
              QLineF(100, 25, 200, 25));
    // Diagonal case: the centres are (50,50) and (350,350), and the line is cut where it crosses
    // the corners (100,100) and (300,300).
    EXPECT_EQ(ErEdgeLine(QRectF(0, 0, 100, 100), QRectF(300, 300, 100, 100)),
              QLineF(100, 100, 300, 300));
    // Boxes on top of each other: the centres.
    EXPECT_EQ(ErEdgeLine(QRectF(0, 0, 10, 10), QRectF(0, 0, 10, 10)), QLineF(5, 5, 5, 5));
}

TEST(ErLayout, referencedTablesAboveTheirReferencesAndLooseTablesBelow)
{
    ErDiagram d;
    d.Tables = {emp(), dept(), loose("SALGRADE"), loose("BONUS"), loose("LOG")};
    // Each key is written as name, referencing table, referenced table, then the two column lists.
    // EMP refers to DEPT, and it also refers to itself, which must not stop the layout.
    d.Keys = {{"FK_EMP_DEPT", 0, 1, {"DEPTNO"}, {"DEPTNO"}}, {"FK_EMP_MGR", 0, 0, {"MGR"}, {"EMPNO"}}};
    SizeErBoxes(d);
    QString error;
    ASSERT_TRUE(LayoutErDiagram(d, &error)) << error.toStdString();
    EXPECT_FALSE(overlaps(d));
    // DEPT is referenced by EMP, so the whole DEPT box lies above the EMP box.
    EXPECT_LT(d.Tables[1].Rect.bottom(), d.Tables[0].Rect.top());
    const double linkedBottom = std::max(d.Tables[0].Rect.bottom(), d.Tables[1].Rect.bottom());
    for (int i = 2; i < 5; ++i) {
        EXPECT_GT(d.Tables[i].Rect.top(), linkedBottom) << i;
        EXPECT_GE(d.Tables[i].Rect.left(), kErMargin) << i;
    }
    for (const ErTable &t : d.Tables) {
        // The small tolerance lets a top that lands a hair under the margin through.
        EXPECT_GE(t.Rect.top(), kErMargin - 0.01) << t.Name.toStdString();
        // Layout moves the boxes but keeps the sizes SizeErBoxes gave them.
        EXPECT_EQ(t.Rect.size(), ErBoxSize(t)) << t.Name.toStdString();
    }
}

TEST(ErLayout, manyTablesInAChainAndAStarDoNotOverlap)
{
    ErDiagram d;
    for (int i = 0; i < 60; ++i)
        d.Tables << loose(QStringLiteral("T%1").arg(i));
    // Builds a chain T1 to T0, T2 to T1, up to T29 to T28, then a star of T31 to T49 all referring
    // to T30. Tables T50 to T59 have no keys.
    for (int i = 1; i < 30; ++i)
        d.Keys << ErForeignKey{QStringLiteral("FK%1").arg(i), i, i - 1, {"ID"}, {"ID"}};
    for (int i = 31; i < 50; ++i)
        d.Keys << ErForeignKey{QStringLiteral("FK%1").arg(i), i, 30, {"ID"}, {"ID"}};
    SizeErBoxes(d);
    ASSERT_TRUE(LayoutErDiagram(d));
    EXPECT_FALSE(overlaps(d));
    // Each chain table lies below the table it refers to.
    for (int i = 1; i < 30; ++i)
        EXPECT_LT(d.Tables[i - 1].Rect.bottom(), d.Tables[i].Rect.top()) << i;
}

TEST(ErLayout, onlyLooseTablesAreSetInRowsFromTheMargin)
{
    ErDiagram d;
    for (int i = 0; i < 9; ++i)
        d.Tables << loose(QStringLiteral("T%1").arg(i));
    SizeErBoxes(d);
    ASSERT_TRUE(LayoutErDiagram(d));
    EXPECT_EQ(d.Tables[0].Rect.topLeft(), QPointF(kErMargin, kErMargin));
    // Rows start at the margin, and the second box starts one minimum width of 120 plus a 40 gap
    // after the first.
    EXPECT_EQ(d.Tables[1].Rect.topLeft(), QPointF(kErMargin + 120 + 40, kErMargin));
    EXPECT_FALSE(overlaps(d));
    EXPECT_GT(d.Tables[8].Rect.top(), kErMargin); // more than one row
}

TEST(ErLayoutText, keepsEachTablesPositionAndReadsBackWhatItCan)
{
    ErDiagram d;
    d.Tables = {dept(), emp()};
    SizeErBoxes(d);
    d.Tables[0].Rect.moveTopLeft(QPointF(20, 20.5));
    d.Tables[1].Rect.moveTopLeft(QPointF(-3.25, 150));
    const QString text = ErLayoutText(d);
    // One line per table, in table order: schema.name, then left and top, separated by tabs, with
    // numbers in their shortest form.
    EXPECT_EQ(text, "SCOTT.DEPT\t20\t20.5\nSCOTT.EMP\t-3.25\t150\n");

    ErDiagram again;
    again.Tables = {emp(), dept(), loose("NEW")};
    SizeErBoxes(again);
    // Lines are matched by schema and name, not by position. The table order differs here, only
    // two lines exist, and NEW keeps its untouched origin.
    EXPECT_EQ(ApplyErLayout(again, text), 2);
    EXPECT_EQ(again.Tables[0].Rect, QRectF(-3.25, 150, 219, 76));
    EXPECT_EQ(again.Tables[1].Rect, QRectF(20, 20.5, 156, 44));
    EXPECT_EQ(again.Tables[2].Rect.topLeft(), QPointF(0, 0));

    // Damaged lines and tables no longer there are passed over.
    EXPECT_EQ(ApplyErLayout(again, "SCOTT.NEW\tx\t1\nSCOTT.NEW\t1\nSCOTT.NEW\tnan\t1\n"
                                   "SCOTT.GONE\t1\t1\n\nSCOTT.NEW\t5\t6"),
              1);
    // Of the six lines only the last is applied. A non-number, a missing field, nan, an unknown
    // table and an empty line are all skipped, and a final line without a newline is still read.
    EXPECT_EQ(again.Tables[2].Rect.topLeft(), QPointF(5, 6));
}

TEST(ErDiagramSvg, drawsBoxesWithTitleAndColumnsAndTheKeyLines)
{
    ErDiagram d;
    d.Tables = {dept(), emp()};
    d.Keys = {{"FK_EMP_DEPT", 1, 0, {"DEPTNO"}, {"DEPTNO"}}};
    SizeErBoxes(d);
    d.Tables[0].Rect.moveTopLeft(QPointF(20, 20));
    d.Tables[1].Rect.moveTopLeft(QPointF(20, 150));
    // Bounds start at the origin and reach 20 past the furthest box: EMP ends at x 239 and y 226,
    // which gives 259 by 246.
    EXPECT_EQ(d.Bounds(), QRectF(0, 0, 259, 246));
    // The key line is written before the boxes. It runs from EMP's border to DEPT's, with a dot at
    // the referenced end. Each box is a group holding the whole rect, a 22-high title band and one
    // text line per column, placed 16 apart.
    EXPECT_EQ(
        ErDiagramSvg(d),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"259\" height=\"246\" viewBox=\"0 0 259 "
        "246\" font-family=\"sans-serif\" font-size=\"12\">\n"
        "<rect x=\"0\" y=\"0\" width=\"259\" height=\"246\" fill=\"#ffffff\"/>\n"
        "<line x1=\"121.3\" y1=\"150\" x2=\"102.75\" y2=\"64\" stroke=\"#606060\"/>\n"
        "<circle cx=\"102.75\" cy=\"64\" r=\"3\" fill=\"#606060\"/>\n"
        "<g>\n"
        "<rect x=\"20\" y=\"20\" width=\"156\" height=\"44\" fill=\"#ffffff\" stroke=\"#404040\"/>\n"
        "<rect x=\"20\" y=\"20\" width=\"156\" height=\"22\" fill=\"#dde6f5\" stroke=\"#404040\"/>\n"
        "<text x=\"28\" y=\"36\" font-weight=\"bold\">SCOTT.DEPT</text>\n"
        "<text x=\"28\" y=\"56\" xml:space=\"preserve\">PK DEPTNO DECIMAL(2)</text>\n"
        "</g>\n"
        "<g>\n"
        "<rect x=\"20\" y=\"150\" width=\"219\" height=\"76\" fill=\"#ffffff\" stroke=\"#404040\"/>\n"
        "<rect x=\"20\" y=\"150\" width=\"219\" height=\"22\" fill=\"#dde6f5\" stroke=\"#404040\"/>\n"
        "<text x=\"28\" y=\"166\" font-weight=\"bold\">SCOTT.EMP</text>\n"
        "<text x=\"28\" y=\"186\" xml:space=\"preserve\">PK EMPNO DECIMAL(4)</text>\n"
        "<text x=\"28\" y=\"202\" xml:space=\"preserve\">   DEPTNO DECIMAL(2)</text>\n"
        "<text x=\"28\" y=\"218\" xml:space=\"preserve\">   ENAME VARCHAR(10) NOT NULL</text>\n"
        "</g>\n"
        "</svg>\n");
}

TEST(ErDiagramSvg, aSelfReferenceIsALoopAndNamesAreEscaped)
{
    ErDiagram d;
    d.Tables = {{"S", "A<&>", {}, {}}};
    d.Keys = {{"FK", 0, 0, {"MGR"}, {"ID"}}};
    SizeErBoxes(d);
    d.Tables[0].Rect.moveTopLeft(QPointF(20, 20));
    const QString svg = ErDiagramSvg(d);
    // With no columns the box is 120 wide, so the loop leaves the right border at x=140, runs 16
    // out, and comes back 12 lower.
    EXPECT_TRUE(svg.contains("<polyline points=\"140,28 156,28 156,40 140,40\" fill=\"none\" "
                             "stroke=\"#606060\"/>\n"))
        << svg.toStdString();
    EXPECT_TRUE(svg.contains(">S.A&lt;&amp;&gt;</text>"));
}
