#include "components/lufrozengrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kGrip = 3;        // how near a line the mouse grips it
constexpr int kMinSection = 4;  // smallest size a drag leaves

int visibleBefore(const QHeaderView *header, int logical)
{
    for (int v = header->visualIndex(logical) - 1; v >= 0; --v) {
        const int l = header->logicalIndex(v);
        if (!header->isSectionHidden(l))
            return l;
    }
    return -1;
}

int lastVisible(const QHeaderView *header)
{
    for (int v = header->count() - 1; v >= 0; --v) {
        const int l = header->logicalIndex(v);
        if (!header->isSectionHidden(l))
            return l;
    }
    return -1;
}

// The section whose trailing line lies within the grip of p, -1 for none. A line at the very
// start of the view belongs to a section scrolled out of it and is not offered.
int sectionEndingAt(const QHeaderView *header, int p)
{
    int logical = header->logicalIndexAt(p);
    if (logical < 0)
        logical = lastVisible(header);
    if (logical < 0)
        return -1;
    const int start = header->sectionViewportPosition(logical);
    if (std::abs(p - (start + header->sectionSize(logical))) <= kGrip)
        return logical;
    if (start > kGrip && std::abs(p - start) <= kGrip)
        return visibleBefore(header, logical);
    return -1;
}

void setHidden(QHeaderView *header, int logical, bool hidden)
{
    if (header->isSectionHidden(logical) != hidden)
        header->setSectionHidden(logical, hidden);
}

// Sizes and hidden sections of the grid's header, with the first `hideBelow` sections hidden
// as well (they are shown by another view).
void copySections(QHeaderView *to, const QHeaderView *from, int hideBelow)
{
    // Setting the default size resizes every section, so only when it differs.
    if (to->defaultSectionSize() != from->defaultSectionSize())
        to->setDefaultSectionSize(from->defaultSectionSize());
    for (int i = 0; i < from->count() && i < to->count(); ++i) {
        const bool hidden = i < hideBelow || from->isSectionHidden(i);
        setHidden(to, i, hidden);
        if (!hidden && to->sectionSize(i) != from->sectionSize(i))
            to->resizeSection(i, from->sectionSize(i));
    }
}

// A scroll bar can no longer show the fixed sections: it starts past them. The header's
// offset, which places the cells, follows the bar as a scroll would set it (by items the last
// step shows the last section at the end); a new range that keeps the value moves nothing, so
// it is set here, and never short of the fixed sections.
bool startPast(QScrollBar *bar, QHeaderView *header, QAbstractItemView::ScrollMode mode,
               int frozen, int frozenSize)
{
    const bool perItem = mode == QAbstractItemView::ScrollPerItem;
    const int min = perItem ? frozen : frozenSize;
    bar->setRange(min, std::max(min, bar->maximum()));
    int offset = bar->value();
    if (frozen > 0 && frozen >= header->count()) {
        offset = header->length(); // every section is fixed: the grid shows none of them
    } else if (perItem) {
        const int port = header->orientation() == Qt::Horizontal ? header->viewport()->width()
                                                                 : header->viewport()->height();
        const int last = header->length() - port;
        offset = bar->value() == bar->maximum() && bar->maximum() > 0
                     ? std::max(frozenSize, last)
                     : header->sectionPosition(header->logicalIndex(bar->value()));
    }
    if (header->offset() == offset)
        return false;
    header->setOffset(offset);
    return true;
}

} // namespace

TluFrozenGrid::TluFrozenGrid(QWidget *parent)
    : QTableWidget(parent)
{
    setCornerButtonEnabled(false);
    // The style's smallest header section would overrule a small default size.
    horizontalHeader()->setMinimumSectionSize(kMinSection);
    verticalHeader()->setMinimumSectionSize(kMinSection);
    m_corner = makeView();
    m_top = makeView();
    m_left = makeView();
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int size) {
                for (QTableView *view : {m_corner, m_top, m_left})
                    if (!view->isColumnHidden(logical))
                        view->setColumnWidth(logical, size);
                if (logical < FrozenColumns())
                    updateGeometries();
            });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int size) {
                for (QTableView *view : {m_corner, m_top, m_left})
                    if (!view->isRowHidden(logical))
                        view->setRowHeight(logical, size);
                if (logical < FrozenRows())
                    updateGeometries();
            });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { syncScroll(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { syncScroll(); });
}

QTableView *TluFrozenGrid::makeView()
{
    auto *view = new QTableView(this);
    view->setModel(model());
    view->setSelectionModel(selectionModel());
    view->setFocusPolicy(Qt::NoFocus);
    view->setFrameShape(QFrame::NoFrame);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->horizontalHeader()->setMinimumSectionSize(0);
    view->verticalHeader()->setMinimumSectionSize(0);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The current cell lives in the scrolling part; following it would scroll these away.
    view->setAutoScroll(false);
    view->viewport()->setMouseTracking(true);
    view->viewport()->installEventFilter(this);
    for (QScrollBar *bar : {view->horizontalScrollBar(), view->verticalScrollBar()}) {
        connect(bar, &QScrollBar::rangeChanged, this, [this] { syncScroll(); });
        connect(bar, &QScrollBar::valueChanged, this, [this] { syncScroll(); });
    }
    view->hide();
    return view;
}

void TluFrozenGrid::SetFrozen(int rows, int columns)
{
    m_rows = std::max(0, rows);
    m_columns = std::max(0, columns);
    updateGeometries();
}

int TluFrozenGrid::FrozenRows() const
{
    return std::min(m_rows, rowCount());
}

int TluFrozenGrid::FrozenColumns() const
{
    return std::min(m_columns, columnCount());
}

int TluFrozenGrid::frozenWidth() const
{
    int width = 0;
    for (int c = 0; c < FrozenColumns(); ++c)
        width += columnWidth(c); // 0 when hidden
    return width;
}

int TluFrozenGrid::frozenHeight() const
{
    int height = 0;
    for (int r = 0; r < FrozenRows(); ++r)
        height += rowHeight(r);
    return height;
}

void TluFrozenGrid::syncSections()
{
    copySections(m_corner->horizontalHeader(), horizontalHeader(), 0);
    copySections(m_corner->verticalHeader(), verticalHeader(), 0);
    copySections(m_top->horizontalHeader(), horizontalHeader(), FrozenColumns());
    copySections(m_top->verticalHeader(), verticalHeader(), 0);
    copySections(m_left->horizontalHeader(), horizontalHeader(), 0);
    copySections(m_left->verticalHeader(), verticalHeader(), FrozenRows());
}

void TluFrozenGrid::syncScroll()
{
    // The grid's header offsets place its cells; the top and left views scroll by pixels and
    // hide the fixed sections, so they stand that much less far.
    m_top->horizontalScrollBar()->setValue(horizontalHeader()->offset() - frozenWidth());
    m_top->verticalScrollBar()->setValue(0);
    m_left->horizontalScrollBar()->setValue(0);
    m_left->verticalScrollBar()->setValue(verticalHeader()->offset() - frozenHeight());
    m_corner->horizontalScrollBar()->setValue(0);
    m_corner->verticalScrollBar()->setValue(0);
}

void TluFrozenGrid::updateGeometries()
{
    if (m_inGeometry) {
        QTableWidget::updateGeometries();
        return;
    }
    m_inGeometry = true;
    const int width = frozenWidth(), height = frozenHeight();
    // The header views hold the room of the fixed cells, so the viewport starts after them.
    horizontalHeader()->show();
    verticalHeader()->show();
    horizontalHeader()->setFixedHeight(height);
    verticalHeader()->setFixedWidth(width);
    QTableWidget::updateGeometries();

    for (QTableView *view : {m_corner, m_top, m_left}) {
        if (view->itemDelegate() != itemDelegate())
            view->setItemDelegate(itemDelegate());
        view->setShowGrid(showGrid());
        view->setGridStyle(gridStyle());
        view->setWordWrap(wordWrap());
        view->setTextElideMode(textElideMode());
    }
    syncSections();
    const bool movedAcross = startPast(horizontalScrollBar(), horizontalHeader(),
                                       horizontalScrollMode(), FrozenColumns(), width);
    const bool movedDown = startPast(verticalScrollBar(), verticalHeader(), verticalScrollMode(),
                                     FrozenRows(), height);
    if (movedAcross || movedDown)
        viewport()->update();

    const QRect port = viewport()->geometry();
    m_corner->setGeometry(port.left() - width, port.top() - height, width, height);
    m_top->setGeometry(port.left(), port.top() - height, port.width(), height);
    m_left->setGeometry(port.left() - width, port.top(), width, port.height());
    m_corner->setVisible(width > 0 && height > 0);
    m_top->setVisible(height > 0);
    m_left->setVisible(width > 0);
    for (QTableView *view : {m_corner, m_top, m_left})
        view->raise();
    syncScroll();
    m_inGeometry = false;
}

QModelIndex TluFrozenGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex index = QTableWidget::moveCursor(action, modifiers);
    if (!index.isValid())
        return index;
    const int row = std::max(index.row(), FrozenRows());
    const int column = std::max(index.column(), FrozenColumns());
    if (row >= rowCount() || column >= columnCount())
        return QModelIndex();
    return model()->index(row, column, rootIndex());
}

void TluFrozenGrid::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    if (FrozenRows() >= rowCount() || FrozenColumns() >= columnCount())
        return;
    // A drag that runs out over the fixed cells selects up to the first scrolling cell.
    QRect r = rect.normalized();
    const int top = rowViewportPosition(FrozenRows());
    const int left = columnViewportPosition(FrozenColumns());
    r.setTop(std::max(r.top(), top));
    r.setBottom(std::max(r.bottom(), top));
    r.setLeft(std::max(r.left(), left));
    r.setRight(std::max(r.right(), left));
    QTableWidget::setSelection(r, command);
}

void TluFrozenGrid::selectAll()
{
    if (selectionMode() != ExtendedSelection && selectionMode() != MultiSelection)
        return QTableWidget::selectAll();
    if (FrozenRows() >= rowCount() || FrozenColumns() >= columnCount())
        return;
    const QItemSelection all(model()->index(FrozenRows(), FrozenColumns(), rootIndex()),
                             model()->index(rowCount() - 1, columnCount() - 1, rootIndex()));
    selectionModel()->select(all, QItemSelectionModel::ClearAndSelect);
}

QTableView *TluFrozenGrid::viewOf(QObject *viewport) const
{
    for (QTableView *view : {m_corner, m_top, m_left})
        if (view->viewport() == viewport)
            return view;
    return nullptr;
}

TluFrozenGrid::Line TluFrozenGrid::lineAt(QTableView *view, QPoint pos) const
{
    // Columns are sized in the fixed rows, rows in the fixed columns.
    if (view == m_top || view == m_corner) {
        const int column = sectionEndingAt(view->horizontalHeader(), pos.x());
        if (column >= 0)
            return {Qt::Horizontal, column};
    }
    if (view == m_left || view == m_corner) {
        const int row = sectionEndingAt(view->verticalHeader(), pos.y());
        if (row >= 0)
            return {Qt::Vertical, row};
    }
    return {};
}

bool TluFrozenGrid::mouseOnFrozen(QTableView *view, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_drag.Section >= 0) {
            const QPoint global = mouse->globalPosition().toPoint();
            const int moved = m_drag.Orientation == Qt::Horizontal ? global.x() - m_dragOrigin
                                                                   : global.y() - m_dragOrigin;
            QHeaderView *header =
                m_drag.Orientation == Qt::Horizontal ? horizontalHeader() : verticalHeader();
            header->resizeSection(m_drag.Section, std::max(kMinSection, m_dragStartSize + moved));
            return true;
        }
        const Line line = lineAt(view, mouse->position().toPoint());
        if (line.Section < 0)
            view->viewport()->unsetCursor();
        else
            view->viewport()->setCursor(line.Orientation == Qt::Horizontal ? Qt::SplitHCursor
                                                                           : Qt::SplitVCursor);
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const Line line = lineAt(view, mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && line.Section >= 0) {
            const QPoint global = mouse->globalPosition().toPoint();
            m_drag = line;
            m_dragOrigin = line.Orientation == Qt::Horizontal ? global.x() : global.y();
            m_dragStartSize = line.Orientation == Qt::Horizontal ? columnWidth(line.Section)
                                                                 : rowHeight(line.Section);
        }
        setFocus(Qt::MouseFocusReason);
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_drag = {};
        return true;
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::Wheel:
        // Turning the wheel over the fixed cells scrolls the grid.
        QApplication::sendEvent(viewport(), event);
        return true;
    case QEvent::Leave:
        if (m_drag.Section < 0)
            view->viewport()->unsetCursor();
        return false;
    default:
        return false;
    }
}

bool TluFrozenGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (QTableView *view = viewOf(watched))
        return mouseOnFrozen(view, event);
    return QTableWidget::eventFilter(watched, event);
}
