// The explain plan's graph view: drawn from the plan, exported as PNG and SVG, switched with
// the tree in the explain frame; and on the compatibility database, a real plan as a graph.

#include "components/lumemo.h"
#include "components/lupicture.h"
#include "sqlexec/fsql.h"
#include "sqlexec/plangraphview.h"
#include "sqlexec/rexplan.h"

#include "mainwindowfixture.h"

#include <QFile>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The root costs 12.5. A join costing 10 has two scans under it, and a LIST SCAN costing 1 sits
// directly under the root.
PlanTree joinPlan()
{
    PlanTree t;
    t.nodes = {{"SELECT", "", "12.5", -1},
               {"NESTED LOOPS JOIN", "", "10", 0},
               {"TABLE SCAN", "SCOTT.EMP", "4.5", 1},
               {"INDEX SCAN PK_DEPT", "SCOTT.DEPT", "1.2", 1},
               {"LIST SCAN", "", "1", 0}};
    return t;
}

// Returns an empty string when the file cannot be opened.
QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Collects the texts of the simple text items directly under a box, in child order, and skips
// other children.
QStringList boxTexts(QGraphicsItem *box)
{
    QStringList texts;
    for (QGraphicsItem *child : box->childItems())
        if (auto *t = dynamic_cast<QGraphicsSimpleTextItem *>(child))
            texts << t->text();
    return texts;
}

// TearDown empties the picture file chooser so a chooser that captured one test's locals is never
// called later.
class PlanGraphView : public ::testing::Test
{
protected:
    void TearDown() override { SetPictureFileChooser({}); }
    RecordingPrompter prompter;
    QTemporaryDir dir;
};

} // namespace

TEST_F(PlanGraphView, drawsABoxPerNodeAndExportsPngAndSvg)
{
    // SetPrompter returns the previous prompter, which is put back at the end.
    TluPrompter *previous = SetPrompter(&prompter);
    TluPlanGraphView view;
    view.resize(500, 400);
    view.show();
    view.SetPlan(joinPlan());
    // One box per node, with box i drawn for node i.
    ASSERT_EQ(view.Graph().boxes.size(), 5);
    EXPECT_EQ(view.BoxItem(2)->rect(), view.Graph().boxes[2].rect);
    // Worked: 4.5 / 12.5 = 0.36, shown as "36.0%" of the root's cost.
    EXPECT_EQ(boxTexts(view.BoxItem(2)),
              (QStringList{"TABLE SCAN", "SCOTT.EMP", "COST 4.5", "36.0%"}));
    // The path is drawn thick, the rest thin.
    EXPECT_EQ(view.BoxItem(1)->pen().width(), 3);
    EXPECT_EQ(view.BoxItem(3)->pen().width(), 1);

    // Export through the picker: the file names it proposes, then the files read back.
    QStringList asked;
    // The chooser gets the proposed name and whether SVG is wanted. For SVG it returns "plan" with
    // no extension, and the file read back is plan.svg, so the extension is added.
    SetPictureFileChooser([&](const QString &suggested, bool svg) {
        asked << suggested;
        return dir.filePath(svg ? "plan" : "plan.png");
    });
    ASSERT_TRUE(view.SavePicture(false));
    ASSERT_TRUE(view.SavePicture(true));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].startsWith("PLAN_") && asked[0].endsWith(".png")) << asked[0].toStdString();
    EXPECT_TRUE(asked[1].endsWith(".svg"));
    const QImage png(dir.filePath("plan.png"));
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), QSize(381, 352));
    // The table scan's caption is drawn in red somewhere in its box.
    bool red = false;
    const QRect scan = view.Graph().boxes[2].rect.toRect();
    // Searches the top 24 pixel rows of the scan's box for a strongly red pixel.
    for (int y = scan.top(); y < scan.top() + 24 && !red; ++y)
        for (int x = scan.left(); x < scan.right() && !red; ++x) {
            const QColor c = png.pixelColor(x, y);
            red = c.red() > 150 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_TRUE(red);
    const QString svg = readText(dir.filePath("plan.svg"));
    // The saved file holds exactly what PlanGraphSvg gives for the same graph.
    EXPECT_EQ(svg, PlanGraphSvg(view.Graph()));
    QSvgRenderer renderer(svg.toUtf8());
    EXPECT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.defaultSize(), QSize(381, 352));

    // Cancelled: nothing written, nothing said.
    SetPictureFileChooser([](const QString &, bool) { return QString(); });
    // An empty path from the chooser means cancelled: the call returns false with no message.
    EXPECT_FALSE(view.SavePicture(true));
    // A folder that is not there: the failure is shown, led by the program's line.
    EXPECT_FALSE(view.ExportSvg(dir.filePath("missing/plan.svg")));
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages[0].startsWith("ファイルに出力できませんでした。\r\n\r\n"));
    // Puts back the prompter that was in place before this test.
    SetPrompter(previous);
}

TEST_F(PlanGraphView, zoomStaysWithinItsBounds)
{
    TluPlanGraphView view;
    view.SetPlan(joinPlan());
    // The zoom is the view's transform scale. Values out of range are clamped to 4 and 0.1.
    view.SetZoom(2);
    EXPECT_DOUBLE_EQ(view.transform().m11(), 2);
    view.SetZoom(100);
    EXPECT_DOUBLE_EQ(view.Zoom(), 4);
    view.SetZoom(0);
    EXPECT_DOUBLE_EQ(view.Zoom(), 0.1);
}

TEST_F(PlanGraphView, theFrameSwitchesBetweenTreeAndGraph)
{
    TfraExplan frame;
    frame.resize(600, 400);
    frame.show();
    EXPECT_TRUE(frame.Tree()->isVisibleTo(&frame));
    EXPECT_FALSE(frame.Graph()->isVisibleTo(&frame));
    // Each click of the graph button swaps which of the two views is visible.
    frame.GraphButton()->click();
    EXPECT_FALSE(frame.Tree()->isVisibleTo(&frame));
    EXPECT_TRUE(frame.Graph()->isVisibleTo(&frame));
    frame.GraphButton()->click();
    EXPECT_TRUE(frame.Tree()->isVisibleTo(&frame));
    EXPECT_FALSE(frame.Graph()->isVisibleTo(&frame));
}

namespace {

// Logs on and opens the SQL window in explain mode, with the trace variables pointing at its own
// temporary folder. TearDown removes them from the process.
class PlanGraphDb : public MainWindowFixture<>
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (IsSkipped())
            return;
        list = logOn();
        ASSERT_NE(list, nullptr);
        // The variables are set before the SQL window is created, as the explain run needs them.
        qputenv("PDCLTPATH", trace.path().toUtf8());
        qputenv("PDSQLTRACE", "4096");
        qputenv("PDUAPREPLVL", "a");
        form = TluForm::Create<TfrmSQL>(list.data());
        main->AddChild(form);
        form->show();
        form->ExplainButton()->setChecked(true);
    }
    void TearDown() override
    {
        for (const char *name : {"PDCLTPATH", "PDSQLTRACE", "PDUAPREPLVL"})
            qunsetenv(name);
        MainWindowFixture::TearDown();
    }
    QTemporaryDir trace;
    QPointer<TfrmObject> list;
    QPointer<TfrmSQL> form;
};

} // namespace

TEST_F(PlanGraphDb, aJoinOfTheDemoIsDrawnWithEveryNodeOfTheTree)
{
    form->Editor()->setText("SELECT E.ENAME, D.DNAME FROM SCOTT.EMP E, SCOTT.DEPT D "
                            "WHERE D.DEPTNO = E.DEPTNO");
    form->actExecExecute();
    ASSERT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
    TfraExplan *frame = form->ExplainFrame();
    const PlanTree &plan = frame->Plan();
    ASSERT_GE(plan.nodes.size(), 3);
    frame->GraphButton()->click();
    EXPECT_TRUE(frame->Graph()->isVisibleTo(form));
    const PlanGraph &g = frame->Graph()->Graph();
    // The graph has one box per node of the tree. Each box's first text is its node's caption,
    // trimmed.
    ASSERT_EQ(g.boxes.size(), plan.nodes.size());
    for (int i = 0; i < plan.nodes.size(); ++i)
        EXPECT_EQ(boxTexts(frame->Graph()->BoxItem(i)).value(0), plan.nodes[i].caption.trimmed());
    // The most expensive path starts at the statement and ends at a node without inputs.
    const QList<int> path = PlanExpensivePath(plan);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(path.first(), 0);
    // No node has the path's last index as its parent, so the path ends at a node with no inputs.
    for (const PlanNode &n : plan.nodes)
        EXPECT_NE(n.parent, path.last());
    // A table scan of the tree is a table scan of the graph.
    for (int i = 0; i < plan.nodes.size(); ++i)
        EXPECT_EQ(g.boxes[i].tableScan, plan.nodes[i].caption.contains("TABLE SCAN"));
}
