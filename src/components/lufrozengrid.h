#pragma once

#include <QTableWidget>

class QTableView;

// A grid whose first rows and columns stay in place while the rest scrolls, as the fixed
// cells of a string grid. Three views over the same model, selection model and delegate show
// the fixed cells: the corner (fixed rows and columns), the top (fixed rows, scrolled across
// with the grid) and the left (fixed columns, scrolled down with it). They lie where the
// grid's own header views are; those only hold that room, sized to the fixed cells, and stay
// shown underneath. The user resizes a column by dragging its line in the fixed rows and a
// row by dragging its line in the fixed columns. The cursor and selections stay in the
// scrolling cells. Set the delegate with setItemDelegate as usual: the fixed views take it at
// the next layout.
class TluFrozenGrid : public QTableWidget
{
    Q_OBJECT
public:
    explicit TluFrozenGrid(QWidget *parent = nullptr);

    // How many leading rows and columns stay; while the grid has fewer, all it has.
    void SetFrozen(int rows, int columns);
    int FrozenRows() const;
    int FrozenColumns() const;

    QTableView *CornerView() const { return m_corner; }
    QTableView *TopView() const { return m_top; }
    QTableView *LeftView() const { return m_left; }

    // Selects the scrolling cells only.
    void selectAll() override;

protected:
    void updateGeometries() override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Line
    {
        Qt::Orientation Orientation = Qt::Horizontal; // Horizontal: a column's width
        int Section = -1;
    };

    QTableView *makeView();
    QTableView *viewOf(QObject *viewport) const;
    int frozenWidth() const;
    int frozenHeight() const;
    void syncSections();
    void syncScroll();
    Line lineAt(QTableView *view, QPoint pos) const;
    bool mouseOnFrozen(QTableView *view, QEvent *event);

    int m_rows = 0;
    int m_columns = 0;
    QTableView *m_corner = nullptr;
    QTableView *m_top = nullptr;
    QTableView *m_left = nullptr;
    bool m_inGeometry = false;
    // The line being dragged, where the drag began and the section's size then.
    Line m_drag;
    int m_dragOrigin = 0;
    int m_dragStartSize = 0;
};
