/*
 * Drives a TluFrozenGrid, a QTableWidget with fixed rows and columns, through real widgets and
 * synthetic input. The fixture fills a 40 by 30 grid, fixes two rows and two columns, enlarges
 * column 0 and row 0, and shows the grid at 300 by 200. The tests then read the three extra views
 * it exposes (corner, top and left) and compare their cells, geometry and sizes with the scrolling
 * part. Mouse events go straight to a viewport through sendEvent. settle() follows each change so
 * that layout and painting have caught up before anything is checked.
 */
#include "components/lufrozengrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Column 0 and row 0 differ from the default section size. This makes the expected corner size of
// 78 by 58 distinct from two default sections in each direction.
constexpr int kRows = 40, kColumns = 30;
constexpr int kColumn0 = 60, kRow0 = 40, kDefault = 18;

// Runs the event loop three times, so events posted while earlier ones were handled are also
// delivered before the next check.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void sendMouse(QWidget *target, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    // The global position is derived from the target itself, so the event is consistent wherever
    // the window happens to sit.
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Sends a press, one move with the button held, and a release, so the widget sees a complete drag.
// Nothing is waited for in between.
void drag(QWidget *target, QPoint from, QPoint to)
{
    sendMouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendMouse(target, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    sendMouse(target, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// A 40 x 30 grid, two rows and two columns fixed, column 0 and row 0 larger than the rest.
class FrozenGrid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        grid.setRowCount(kRows);
        grid.setColumnCount(kColumns);
        grid.horizontalHeader()->setDefaultSectionSize(kDefault);
        grid.verticalHeader()->setDefaultSectionSize(kDefault);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                grid.setItem(r, c, new QTableWidgetItem(QString("%1,%2").arg(r).arg(c)));
        // The sizes below are set after SetFrozen, so the fixed views must pick them up from the
        // grid afterwards.
        grid.SetFrozen(2, 2);
        grid.setColumnWidth(0, kColumn0);
        grid.setRowHeight(0, kRow0);
        grid.resize(300, 200);
        grid.show();
        settle();
    }
    QModelIndex at(int row, int column) const { return grid.model()->index(row, column); }
    void scrollToEnd()
    {
        grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
        settle();
    }
    // Where a cell's top left corner lies in the grid's own coordinates.
    static QPoint onGrid(const QTableWidget &grid, const QTableView *view, const QModelIndex &i)
    {
        // visualRect is in the view's viewport coordinates. Mapping from that viewport to the grid
        // lets cells of different views be compared on one axis.
        return view->viewport()->mapTo(&grid, view->visualRect(i).topLeft());
    }

    TluFrozenGrid grid;
};

class FrozenGridScrolling : public FrozenGrid,
                            public ::testing::WithParamInterface<QAbstractItemView::ScrollMode>
{
};

TEST_P(FrozenGridScrolling, fixedCellsStayWhileTheRestScrollsToTheEnd)
{
    grid.setHorizontalScrollMode(GetParam());
    grid.setVerticalScrollMode(GetParam());
    settle();
    QTableView *corner = grid.CornerView(), *top = grid.TopView(), *left = grid.LeftView();
    // The scrolling part starts after the fixed cells: none of them is shown twice.
    EXPECT_EQ(grid.indexAt(QPoint(1, 1)), at(2, 2));
    grid.verticalScrollBar()->setValue(0);
    grid.horizontalScrollBar()->setValue(0);
    settle();
    EXPECT_EQ(grid.indexAt(QPoint(1, 1)), at(2, 2));
    EXPECT_EQ(top->indexAt(QPoint(1, 1)), at(0, 2));
    EXPECT_EQ(left->indexAt(QPoint(1, 1)), at(2, 0));
    // Part way: the fixed views show the grid's first row and column there.
    const int step = GetParam() == QAbstractItemView::ScrollPerItem ? 3 : 50;
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->minimum() + step);
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->minimum() + step);
    settle();
    const QModelIndex middle = grid.indexAt(QPoint(1, 1));
    ASSERT_TRUE(middle.row() > 2 && middle.column() > 2);
    EXPECT_EQ(top->indexAt(QPoint(1, 1)), at(0, middle.column()));
    EXPECT_EQ(left->indexAt(QPoint(1, 1)), at(middle.row(), 0));
    // The top view's column must sit at exactly the same x as that column in the scrolling part.
    EXPECT_EQ(onGrid(grid, top, at(0, middle.column())).x(),
              onGrid(grid, &grid, at(middle.row(), middle.column())).x());

    scrollToEnd();
    const QModelIndex first = grid.indexAt(QPoint(1, 1));
    ASSERT_GT(first.row(), 10);
    ASSERT_GT(first.column(), 10);
    // At the end the last cell lies wholly inside the viewport, so the room taken by the fixed
    // views does not cut the scroll range short.
    EXPECT_TRUE(grid.viewport()->rect().contains(grid.visualRect(at(kRows - 1, kColumns - 1))));

    EXPECT_EQ(corner->indexAt(QPoint(1, 1)), at(0, 0));
    // These points fall just inside the second section in each direction: 61 across and 41 down.
    EXPECT_EQ(corner->indexAt(QPoint(kColumn0 + 1, kRow0 + 1)), at(1, 1));
    EXPECT_EQ(top->indexAt(QPoint(1, 1)), at(0, first.column()));
    EXPECT_EQ(top->indexAt(QPoint(1, kRow0 + 1)), at(1, first.column()));
    EXPECT_EQ(left->indexAt(QPoint(1, 1)), at(first.row(), 0));
    EXPECT_EQ(left->indexAt(QPoint(kColumn0 + 1, 1)), at(first.row(), 1));
    // Lined up with the scrolling cells, also at the far end.
    for (int c : {first.column(), kColumns - 1})
        EXPECT_EQ(onGrid(grid, top, at(0, c)).x(), onGrid(grid, &grid, at(first.row(), c)).x())
            << c;
    for (int r : {first.row(), kRows - 1})
        EXPECT_EQ(onGrid(grid, left, at(r, 0)).y(), onGrid(grid, &grid, at(r, first.column())).y())
            << r;
    // They fill the room before the viewport, which the fixed sizes decide.
    const QRect port = grid.viewport()->geometry();
    // The corner spans the two fixed columns (60 plus 18) by the two fixed rows (40 plus 18), and
    // it ends exactly where the viewport begins.
    EXPECT_EQ(corner->geometry(),
              QRect(port.left() - kColumn0 - kDefault, port.top() - kRow0 - kDefault,
                    kColumn0 + kDefault, kRow0 + kDefault));
    EXPECT_EQ(top->geometry(), QRect(port.left(), corner->y(), port.width(), corner->height()));
    EXPECT_EQ(left->geometry(), QRect(corner->x(), port.top(), corner->width(), port.height()));
    EXPECT_TRUE(corner->isVisible() && top->isVisible() && left->isVisible());
}

// The instances are named by scroll mode, so a failure shows which mode broke.
INSTANTIATE_TEST_SUITE_P(Modes, FrozenGridScrolling,
                         ::testing::Values(QAbstractItemView::ScrollPerItem,
                                           QAbstractItemView::ScrollPerPixel),
                         [](const auto &info) {
                             return info.param == QAbstractItemView::ScrollPerItem ? "perItem"
                                                                                   : "perPixel";
                         });

TEST_F(FrozenGrid, aResizedFixedColumnFollowsInBothViewsThatShowIt)
{
    scrollToEnd();
    // Sizes changed on the grid after scrolling must reach every view that shows that section, and
    // the views and the viewport must shift to make room.
    grid.setColumnWidth(0, 90);
    grid.setRowHeight(1, 30);
    settle();
    EXPECT_EQ(grid.CornerView()->columnWidth(0), 90);
    EXPECT_EQ(grid.LeftView()->columnWidth(0), 90);
    EXPECT_EQ(grid.CornerView()->rowHeight(1), 30);
    EXPECT_EQ(grid.TopView()->rowHeight(1), 30);
    // The corner is now 108 by 70: the new 90 plus the default 18 across, and row 0's 40 plus the
    // new 30 down.
    EXPECT_EQ(grid.CornerView()->size(), QSize(90 + kDefault, kRow0 + 30));
    EXPECT_EQ(grid.LeftView()->geometry().right() + 1, grid.viewport()->geometry().left());
    EXPECT_EQ(grid.TopView()->geometry().bottom() + 1, grid.viewport()->geometry().top());
    // The widened column 0 covers x 0 to 89, so x=91 lies in column 1.
    EXPECT_EQ(grid.LeftView()->indexAt(QPoint(91, 1)).column(), 1);

    // Fewer rows and columns than are fixed: all of them stay, nothing is left to scroll.
    grid.setRowCount(1);
    grid.setColumnCount(1);
    settle();
    // The fixed counts are clamped to the rows and columns the grid still has.
    EXPECT_EQ(grid.FrozenRows(), 1);
    EXPECT_EQ(grid.FrozenColumns(), 1);
    // The corner shrinks to the one remaining cell, 90 by 40.
    EXPECT_EQ(grid.CornerView()->size(), QSize(90, kRow0));
    EXPECT_EQ(grid.CornerView()->indexAt(QPoint(1, 1)), at(0, 0));
    EXPECT_FALSE(grid.indexAt(QPoint(1, 1)).isValid());
}

// A line dragged in the fixed cells: which view, which way, which section, how far.
struct LineDrag
{
    const char *name;
    int view; // 0 corner, 1 top, 2 left
    Qt::Orientation orientation;
    int section;
    int moved;
    int expected; // the section's size afterwards
};

class FrozenGridLines : public FrozenGrid, public ::testing::WithParamInterface<LineDrag>
{
};

TEST_P(FrozenGridLines, draggingALineResizesTheSectionEverywhere)
{
    const LineDrag &c = GetParam();
    QTableView *view = QList<QTableView *>{grid.CornerView(), grid.TopView(), grid.LeftView()}[c.view];
    QWidget *port = view->viewport();
    const bool across = c.orientation == Qt::Horizontal;
    const int before = across ? grid.columnWidth(c.section) : grid.rowHeight(c.section);
    // This is the last pixel of the section, where the resize grip sits. For column 0 in the
    // corner, the section starts at 0 and is 60 wide, so the line is at x=59.
    const int line = across ? view->columnViewportPosition(c.section) + before - 1
                            : view->rowViewportPosition(c.section) + before - 1;
    const QPoint from = across ? QPoint(line, 5) : QPoint(5, line);
    const QPoint to = from + (across ? QPoint(c.moved, 0) : QPoint(0, c.moved));

    // A hover move comes first, so the cursor shape over the line can be read before the drag
    // begins.
    sendMouse(port, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    // Cases that must not resize expect the old size, and for those the cursor is not checked.
    const bool sizes = c.expected != before;
    if (sizes)
        EXPECT_EQ(port->cursor().shape(), across ? Qt::SplitHCursor : Qt::SplitVCursor);
    drag(port, from, to);
    settle();

    EXPECT_EQ(across ? grid.columnWidth(c.section) : grid.rowHeight(c.section), c.expected);
    // Every view that shows the section must agree with the grid; views that hide it are skipped.
    for (QTableView *v : {grid.CornerView(), grid.TopView(), grid.LeftView()}) {
        if (across && !v->isColumnHidden(c.section))
            EXPECT_EQ(v->columnWidth(c.section), c.expected);
        if (!across && !v->isRowHidden(c.section))
            EXPECT_EQ(v->rowHeight(c.section), c.expected);
    }
    // The press went to no cell: the grid's selection is as it was.
    EXPECT_TRUE(grid.selectionModel()->selectedIndexes().isEmpty());
}

// In shrunkToTheSmallest the drag moves 100 pixels left from a 60-wide column, and the size stops
// at 4 instead of going below it.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrozenGridLines,
    ::testing::Values(LineDrag{"cornerColumn0", 0, Qt::Horizontal, 0, 12, kColumn0 + 12},
                      LineDrag{"cornerRow1", 0, Qt::Vertical, 1, 20, kDefault + 20},
                      LineDrag{"topColumn", 1, Qt::Horizontal, 3, 12, kDefault + 12},
                      LineDrag{"leftRow", 2, Qt::Vertical, 4, 7, kDefault + 7},
                      LineDrag{"shrunkToTheSmallest", 0, Qt::Horizontal, 0, -100, 4},
                      // Rows are sized in the fixed columns only.
                      LineDrag{"topDoesNotSizeRows", 1, Qt::Vertical, 0, 20, kRow0},
                      LineDrag{"leftDoesNotSizeColumns", 2, Qt::Horizontal, 0, 20, kColumn0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FrozenGrid, cursorAndSelectionStayInTheScrollingCells)
{
    grid.setFocus();
    for (const auto &[key, modifiers] :
         QList<std::pair<Qt::Key, Qt::KeyboardModifiers>>{{Qt::Key_Up, Qt::NoModifier},
                                                          {Qt::Key_Left, Qt::NoModifier},
                                                          {Qt::Key_Home, Qt::ControlModifier}}) {
        // From (2,2), moving up, moving left or pressing Ctrl+Home would enter the fixed cells, so
        // the current cell must stay where it is.
        grid.setCurrentCell(2, 2);
        QTest::keyClick(&grid, key, modifiers);
        EXPECT_EQ(grid.currentIndex(), at(2, 2)) << key;
    }
    grid.setCurrentCell(20, 20);
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(grid.currentIndex(), at(2, 2));

    grid.selectAll();
    const QModelIndexList all = grid.selectionModel()->selectedIndexes();
    // Select-all covers only the 38 by 28 scrolling cells, 1064 in all.
    EXPECT_EQ(all.size(), (kRows - 2) * (kColumns - 2));
    for (const QModelIndex &i : all)
        ASSERT_TRUE(i.row() >= 2 && i.column() >= 2) << i.row() << "," << i.column();

    // A range by mouse, then one that runs out upward over the fixed rows.
    grid.clearSelection();
    QWidget *port = grid.viewport();
    drag(port, grid.visualRect(at(3, 3)).center(), grid.visualRect(at(5, 4)).center());
    QSet<std::pair<int, int>> cells;
    for (const QModelIndex &i : grid.selectionModel()->selectedIndexes())
        cells.insert({i.row(), i.column()});
    EXPECT_EQ(cells, (QSet<std::pair<int, int>>{{3, 3}, {3, 4}, {4, 3}, {4, 4}, {5, 3}, {5, 4}}));

    grid.clearSelection();
    // The drag ends at y=-30, above the viewport where the fixed rows are shown, yet the selection
    // stops at row 2.
    drag(port, grid.visualRect(at(3, 3)).center(), QPoint(grid.visualRect(at(3, 3)).center().x(), -30));
    cells.clear();
    for (const QModelIndex &i : grid.selectionModel()->selectedIndexes())
        cells.insert({i.row(), i.column()});
    EXPECT_EQ(cells, (QSet<std::pair<int, int>>{{2, 3}, {3, 3}}));
}

class RecordingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Records each cell painted through this delegate, whichever view asks for the painting.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        painted.insert({index.row(), index.column()});
        QStyledItemDelegate::paint(painter, option, index);
    }
    // Declared mutable because paint is const.
    mutable QSet<std::pair<int, int>> painted;
};

TEST_F(FrozenGrid, theGridsDelegatePaintsTheFixedCells)
{
    // The grid is the delegate's parent and so owns it.
    auto *delegate = new RecordingDelegate(&grid);
    grid.setItemDelegate(delegate);
    scrollToEnd();
    delegate->painted.clear();
    // grab() renders the grid together with its child views, so every visible cell passes through
    // the delegate in one go.
    grid.grab();
    const QList<std::pair<int, int>> fixedAndLast{{0, 0},         {1, 1},
                                                  {0, kColumns - 1}, {1, kColumns - 1},
                                                  {kRows - 1, 0},    {kRows - 1, 1},
                                                  {kRows - 1, kColumns - 1}};
    for (const std::pair<int, int> &cell : fixedAndLast)
        EXPECT_TRUE(delegate->painted.contains(cell)) << cell.first << "," << cell.second;
    // Scrolled to the end, the first scrolling cells are painted nowhere.
    EXPECT_FALSE(delegate->painted.contains({2, 2}));
}

} // namespace
