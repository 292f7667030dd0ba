/*
 * Checks how a plan tree becomes a drawing: BuildPlanGraph places one box per node, a row per tree
 * level, with cost shares and path marks; PlanExpensivePath follows the dearest input down from
 * the root; PlanBoxLines gives one box's text; and PlanGraphSvg writes the graph as SVG. Costs
 * arrive as text, and PlanCostValue reads the number they start with. Each node names its parent
 * by index, with -1 for the root, and boxes are indexed like the nodes.
 */
#include "sqlexec/plangraph.h"

#include <gtest/gtest.h>

// The plan graph's layout, cost shares, most expensive path and SVG text.

namespace {

// The root SELECT has the join and LIST SCAN as inputs, and the join has the two scans; the third
// field is the cost text and the fourth the parent's index.
PlanTree joinPlan()
{
    PlanTree t;
    t.nodes = {{"SELECT", "", "12.5", -1},
               {"NESTED LOOPS JOIN", "", "10", 0},
               {"TABLE SCAN", "SCOTT.EMP", "4.5", 1},
               {"INDEX SCAN PK_DEPT", "SCOTT.DEPT", "1.2", 1},
               {"LIST SCAN", "", "1", 0}};
    t.complete = true;
    return t;
}

struct CostCase
{
    const char *text;
    double value;
};

class PlanCost : public ::testing::TestWithParam<CostCase>
{};

} // namespace

TEST_P(PlanCost, isTheNumberTheTextStartsWith)
{
    EXPECT_DOUBLE_EQ(PlanCostValue(QString::fromUtf8(GetParam().text)), GetParam().value);
}

// Leading blanks are skipped, exponent and leading-dot forms are read, and text that starts with
// no number reads as 0.
INSTANTIATE_TEST_SUITE_P(Texts, PlanCost,
                         ::testing::Values(CostCase{"12.5", 12.5}, CostCase{" 4 ", 4},
                                           CostCase{"7 rows", 7}, CostCase{"1e3", 1000},
                                           CostCase{".5", 0.5}, CostCase{"", 0},
                                           CostCase{"abc", 0}, CostCase{"{}", 0}));

TEST(PlanGraph, sharesAreOfTheLargestCostAndThePathFollowsTheDearestInput)
{
    const PlanGraph g = BuildPlanGraph(joinPlan());
    // The root's 12.5 is also the largest cost, so each share is cost / 12.5: 10 gives 0.8, 4.5
    // gives 0.36, 1.2 gives 0.096 and 1 gives 0.08.
    EXPECT_DOUBLE_EQ(g.totalCost, 12.5);
    ASSERT_EQ(g.boxes.size(), 5);
    EXPECT_DOUBLE_EQ(g.boxes[0].share, 1.0);
    EXPECT_DOUBLE_EQ(g.boxes[1].share, 0.8);
    EXPECT_DOUBLE_EQ(g.boxes[2].share, 0.36);
    EXPECT_DOUBLE_EQ(g.boxes[3].share, 0.096);
    EXPECT_DOUBLE_EQ(g.boxes[4].share, 0.08);
    // From SELECT the join is dearer than LIST SCAN (10 against 1), and from the join TABLE SCAN
    // beats INDEX SCAN (4.5 against 1.2).
    EXPECT_EQ(PlanExpensivePath(g.tree), (QList<int>{0, 1, 2}));
    QList<bool> onPath;
    QList<bool> scans;
    for (const PlanGraphBox &b : g.boxes) {
        onPath << b.onPath;
        scans << b.tableScan;
    }
    EXPECT_EQ(onPath, (QList<bool>{true, true, true, false, false}));
    EXPECT_EQ(scans, (QList<bool>{false, false, true, false, false}));
    // An edge runs from parent to input and is marked only for the two steps of the path, 0 to 1
    // and 1 to 2.
    EXPECT_EQ(g.edges, (QList<PlanGraphEdge>{{0, 1, true}, {0, 4, false}, {1, 2, true},
                                             {1, 3, false}}));
    // The lines are the operation, the object if there is one, the cost after COST and the share
    // with one decimal; SELECT has no object, so it has three.
    EXPECT_EQ(PlanBoxLines(g, 2), (QStringList{"TABLE SCAN", "SCOTT.EMP", "COST 4.5", "36.0%"}));
    EXPECT_EQ(PlanBoxLines(g, 0), (QStringList{"SELECT", "COST 12.5", "100.0%"}));
}

TEST(PlanGraph, eachLevelIsARowAndAParentIsCentredOverItsInputs)
{
    const PlanGraph g = BuildPlanGraph(joinPlan());
    // Widths from the longest line (7 per character + 16, at least 120).
    EXPECT_EQ(g.boxes[0].rect, QRectF(169.25, 16, 120, 80));
    // The join is centred on the mean of its inputs' centres, (76 + 231) / 2 = 153.5, and its 17
    // characters give 7 * 17 + 16 = 135, so x = 153.5 - 67.5 = 86.
    EXPECT_EQ(g.boxes[1].rect, QRectF(86, 136, 135, 80));
    // Rows are 80 high with 40 between, from a margin of 16, so level 2 starts at 16 + 2 * 120 =
    // 256.
    EXPECT_EQ(g.boxes[2].rect, QRectF(16, 256, 120, 80));
    // Inputs are laid left to right with 24 between boxes: 16 + 120 + 24 = 160; the 18-character
    // operation gives 7 * 18 + 16 = 142.
    EXPECT_EQ(g.boxes[3].rect, QRectF(160, 256, 142, 80));
    // LIST SCAN follows the join on its row at 86 + 135 + 24 = 245, and the root centres on (153.5
    // + 305) / 2 = 229.25, minus half its 120.
    EXPECT_EQ(g.boxes[4].rect, QRectF(245, 136, 120, 80));
    // The rightmost edge, 245 + 120 = 365, plus the margin of 16.
    EXPECT_DOUBLE_EQ(g.width, 381);
    // 16 + 3 * 80 + 2 * 40 + 16 = 352.
    EXPECT_DOUBLE_EQ(g.height, 352);
}

TEST(PlanGraph, aWideParentPushesItsInputsRightOfWhatIsOnTheirRows)
{
    PlanTree t;
    t.nodes = {{"SELECT", "", "3", -1},
               {QString(40, u'A'), "", "2", 0},
               {"X", "", "1", 1},
               {"Y", "", "1", 0}};
    const PlanGraph g = BuildPlanGraph(t);
    // Nothing on a row overlaps.
    for (int a = 0; a < g.boxes.size(); ++a)
        for (int b = a + 1; b < g.boxes.size(); ++b)
            EXPECT_FALSE(g.boxes[a].rect.intersects(g.boxes[b].rect)) << a << " " << b;
    // 7 * 40 + 16 = 296 wide, so it reaches 312.
    EXPECT_DOUBLE_EQ(g.boxes[1].rect.x(), 16);
    EXPECT_DOUBLE_EQ(g.boxes[1].rect.width(), 296);
    // The input under the centre of its wide parent.
    EXPECT_DOUBLE_EQ(g.boxes[2].rect.center().x(), g.boxes[1].rect.center().x());
    // Y shares row 1 with the wide box and starts after it and the 24 gap.
    EXPECT_DOUBLE_EQ(g.boxes[3].rect.x(), 16 + 296 + 24);
    // Equal costs: the first input is on the path.
    EXPECT_EQ(PlanExpensivePath(t), (QList<int>{0, 1, 2}));
}

TEST(PlanGraph, aPlanWithoutCostsHasNoSharesAndAnEmptyPlanNothing)
{
    PlanTree t;
    // Empty cost texts read as 0, so the boxes get no COST or percentage line.
    t.nodes = {{"SELECT", "", "", -1}, {"TABLE SCAN", "T", "", 0}};
    const PlanGraph g = BuildPlanGraph(t);
    EXPECT_DOUBLE_EQ(g.totalCost, 0);
    EXPECT_EQ(PlanBoxLines(g, 1), (QStringList{"TABLE SCAN", "T"}));
    EXPECT_EQ(PlanExpensivePath(t), (QList<int>{0, 1}));

    // An empty tree draws only the white background, at zero size.
    const PlanGraph empty = BuildPlanGraph(PlanTree());
    EXPECT_TRUE(empty.boxes.isEmpty());
    EXPECT_TRUE(PlanExpensivePath(PlanTree()).isEmpty());
    EXPECT_EQ(PlanGraphSvg(empty),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"0\" height=\"0\" viewBox=\"0 0 0 "
              "0\" font-family=\"sans-serif\" font-size=\"12\">\n"
              "<rect width=\"0\" height=\"0\" fill=\"#ffffff\"/>\n"
              "</svg>\n");
}

TEST(PlanGraph, aLineTooLongForTheWidestBoxIsCut)
{
    PlanTree t;
    t.nodes = {{QString(60, u'S'), "", "", -1}};
    const PlanGraph g = BuildPlanGraph(t);
    // The width stops growing at room for 54 characters.
    EXPECT_DOUBLE_EQ(g.boxes[0].rect.width(), 16 + 7 * 54);
    // A longer line keeps 53 characters and an ellipsis, filling those 54.
    EXPECT_EQ(PlanBoxLines(g, 0), QStringList{QString(53, u'S') + u'…'});
}

TEST(PlanGraphSvg, drawsEdgesBoxesShareBarsAndMarks)
{
    PlanTree t;
    // The object holds &, < and >, which must come out as XML entities.
    t.nodes = {{"SELECT", "", "2", -1}, {"TABLE SCAN", "T&<X>", "1", 0}};
    // Both boxes are on the path: orange, 3 wide. The blue bar is 8 in from each side and ends 4
    // above the bottom, 104 long at 100% and 52 at 50%. Text starts 8 in, baselines every 16, and
    // only a table scan's operation is red.
    EXPECT_EQ(
        PlanGraphSvg(BuildPlanGraph(t)),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"152\" height=\"232\" viewBox=\"0 0 "
        "152 232\" font-family=\"sans-serif\" font-size=\"12\">\n"
        "<rect width=\"152\" height=\"232\" fill=\"#ffffff\"/>\n"
        "<line x1=\"76\" y1=\"96\" x2=\"76\" y2=\"136\" stroke=\"#e07000\" stroke-width=\"3\"/>\n"
        "<g>\n"
        "<rect x=\"16\" y=\"16\" width=\"120\" height=\"80\" fill=\"#ffffff\" stroke=\"#e07000\" "
        "stroke-width=\"3\"/>\n"
        "<rect x=\"24\" y=\"87\" width=\"104\" height=\"5\" fill=\"#4060c0\"/>\n"
        "<text x=\"24\" y=\"32\" fill=\"#000000\">SELECT</text>\n"
        "<text x=\"24\" y=\"48\" fill=\"#000000\">COST 2</text>\n"
        "<text x=\"24\" y=\"64\" fill=\"#000000\">100.0%</text>\n"
        "</g>\n"
        "<g>\n"
        "<rect x=\"16\" y=\"136\" width=\"120\" height=\"80\" fill=\"#ffffff\" stroke=\"#e07000\" "
        "stroke-width=\"3\"/>\n"
        "<rect x=\"24\" y=\"207\" width=\"52\" height=\"5\" fill=\"#4060c0\"/>\n"
        "<text x=\"24\" y=\"152\" fill=\"#d00000\">TABLE SCAN</text>\n"
        "<text x=\"24\" y=\"168\" fill=\"#000000\">T&amp;&lt;X&gt;</text>\n"
        "<text x=\"24\" y=\"184\" fill=\"#000000\">COST 1</text>\n"
        "<text x=\"24\" y=\"200\" fill=\"#000000\">50.0%</text>\n"
        "</g>\n"
        "</svg>\n");
}

TEST(PlanGraphSvg, anInputOffThePathIsDrawnThin)
{
    const QString svg = PlanGraphSvg(BuildPlanGraph(joinPlan()));
    // The edge from SELECT to LIST SCAN, and the LIST SCAN box.
    EXPECT_TRUE(svg.contains("<line x1=\"229.25\" y1=\"96\" x2=\"305\" y2=\"136\" "
                             "stroke=\"#808080\" stroke-width=\"1\"/>"))
        << svg.toStdString();
    // LIST SCAN is off the path, so it is bordered dark grey and 1 wide, and its edge runs grey
    // from the root's bottom centre (229.25, 96) to its top centre (305, 136).
    EXPECT_TRUE(svg.contains("<rect x=\"245\" y=\"136\" width=\"120\" height=\"80\" "
                             "fill=\"#ffffff\" stroke=\"#404040\" stroke-width=\"1\"/>"));
    EXPECT_EQ(svg.count("fill=\"#d00000\""), 1);
}
