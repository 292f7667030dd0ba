/*
 * A visual query designer. A diagram of table boxes and join lines sits over a grid of fields, and
 * both are drawn from the single TluQueryDesign held in m_design, from which SQL() builds the
 * statement. Edits in the diagram, the grid or the bar controls change m_design, redraw the views
 * they affect and emit DesignChanged through changed(). Scene items refer to tables and joins by
 * index into m_design, so every change to the table or join lists rebuilds the whole scene, while
 * a change of fields only repaints it. Item handlers that could rebuild the scene defer that work
 * with a zero timer, so an item is never deleted while it handles its own event. m_filling mutes
 * the controls' signals while the code fills them itself.
 */
#include "sqlexec/sqldesign.h"

#include "base/globals.h"
#include "base/workspace.h"
#include "catalogue/objectkinds.h"
#include "components/luimages.h"
#include "components/lusub.h"
#include "session/quoting.h"
#include "sqlexec/designcatalog.h"
#include "sqlexec/sqlsplit.h"
#include "sqltext/sqlformat.h"
#include "sqltext/sqltokens.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPathStroker>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Column order of the field grid. gcCount is the number of columns and must stay last, and
// kGridHeaders holds one header per column in this same order.
enum GridColumn {
    gcExpression,
    gcAlias,
    gcOutput,
    gcSort,
    gcSortOrder,
    gcGroup,
    gcCondition,
    gcValue,
    gcCount
};

const QStringList kGridHeaders = {QStringLiteral("列"),       QStringLiteral("別名"),
                                  QStringLiteral("出力"),     QStringLiteral("ソート"),
                                  QStringLiteral("ソート順"), QStringLiteral("グループ化"),
                                  QStringLiteral("条件"),     QStringLiteral("値")};
// Indexed by TSortKind value. fillGrid shows kSortTexts.value(f.Sort), and gridEdited turns a text
// back into a kind by its position, an unknown text giving 0.
const QStringList kSortTexts = {QString(), QStringLiteral("昇順"), QStringLiteral("降順")};
// Combo position i stands for TStatementKind i + 1, both in the activated handler and in
// applyKindControls.
const QStringList kKindTexts = {QStringLiteral("SELECT"), QStringLiteral("INSERT"),
                                QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
                                QStringLiteral("CREATE VIEW")};
// Indexed by TJoinKind: lineMenu makes one checkable action per entry and turns the chosen
// position back into the kind.
const QStringList kJoinTexts = {QStringLiteral("内部結合"), QStringLiteral("左外部結合"),
                                QStringLiteral("右外部結合")};

// Diagram geometry in scene units: kPad is the inner padding, kCheck the side of a column's check
// box, and kGap the space freePlace leaves between boxes.
constexpr qreal kPad = 4;
constexpr qreal kCheck = 10;
constexpr qreal kGap = 40;

// INSERT and UPDATE name their columns bare; the other kinds qualify them.
bool bareColumns(TStatementKind kind)
{
    // For these kinds a field's expression is the plain column name. ToggleColumn removes such a
    // field outright, and ColumnChecked ignores its Output flag.
    return kind == skInsert || kind == skUpdate;
}

// A box is as wide as its title and its widest column need.
qreal boxWidth(const TluDesignTable &t, const QFontMetricsF &metrics)
{
    // The same title text the box draws, so the width fits what is painted.
    const QString title = t.Alias.isEmpty() ? t.Name : t.Name + u' ' + t.Alias;
    // A box is at least 100 wide. A column row needs its text plus the check box and three
    // paddings: a column 60 wide needs 60 + 12 + 10 = 82, so the minimum wins.
    qreal width = std::max<qreal>(100, metrics.horizontalAdvance(title) + 2 * kPad);
    for (const QString &c : t.Columns)
        width = std::max<qreal>(width, metrics.horizontalAdvance(c) + 3 * kPad + kCheck);
    return width;
}

QString fieldExpression(const TluQueryDesign &d, int table, const QString &column)
{
    // Gives the text under which a box column is stored as a field, so ColumnChecked and
    // ToggleColumn find the same field for the same column.
    return bareColumns(d.Kind) ? column : DesignColumnExpression(d.Tables[table], column);
}

} // namespace

// A table on the diagram: its name over the list of its columns, each with a check box that
// puts it in the statement. Dragging from one column to a column of another box joins them.
class TluDesignBox : public QGraphicsItem
{
public:
    // Keeps a pointer to the pane and reads everything else from the pane's design by table index,
    // so the box is only valid until the next scene rebuild.
    TluDesignBox(TluSQLDesign *pane, int table, const QFont &font)
        : m_pane(pane)
        , m_table(table)
        , m_font(font)
        , m_metrics(font)
    {
        // ItemSendsGeometryChanges is needed for itemChange to receive ItemPositionHasChanged,
        // which writes each move back into the design.
        setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
        const TluDesignTable &t = pane->m_design.Tables[table];
        m_title = t.Alias.isEmpty() ? t.Name : t.Name + u' ' + t.Alias;
        m_width = boxWidth(t, m_metrics);
        // A column row is two units taller than the font; the title row is two more again
        // (TitleHeight).
        m_rowHeight = m_metrics.height() + 2;
        setPos(t.Pos);
        setToolTip(m_title);
    }

    int Table() const { return m_table; }
    qreal TitleHeight() const { return m_rowHeight + 2; }
    QRectF boundingRect() const override
    {
        // The height is read from the design on each call: the title row, one row per column, and
        // 2 for the border. With rows 16 high and 3 columns that is 18 + 48 + 2 = 68.
        const int rows = int(m_pane->m_design.Tables[m_table].Columns.size());
        return QRectF(0, 0, m_width, TitleHeight() + rows * m_rowHeight + 2);
    }
    // The row of the column under a point in item coordinates, -1 for the title or outside.
    int RowAt(const QPointF &p) const
    {
        // With rows 16 high the title takes 18, so y = 50 gives row int(32 / 16) = 2. A point
        // below the last row gives -1.
        if (p.y() < TitleHeight() || p.x() < 0 || p.x() > m_width)
            return -1;
        const int row = int((p.y() - TitleHeight()) / m_rowHeight);
        return row < m_pane->m_design.Tables[m_table].Columns.size() ? row : -1;
    }
    int RowOf(const QString &column) const
    {
        // Names match case-insensitively, so a join or field that spells a column in another case
        // still finds its row.
        const QStringList &columns = m_pane->m_design.Tables[m_table].Columns;
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].compare(column, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    // Where a join line meets the box at a column: the side facing towards x.
    QPointF Anchor(const QString &column, qreal towardsX) const
    {
        const int row = RowOf(column);
        // A column the box does not list, for example when the catalog could not list the table,
        // anchors at the middle of the title.
        const qreal y = row < 0 ? TitleHeight() / 2 : TitleHeight() + (row + 0.5) * m_rowHeight;
        const QRectF r = sceneBoundingRect();
        // Uses the left edge when x lies left of the box centre and the right edge otherwise, so a
        // line leaves from the side facing the other box.
        return QPointF(towardsX < r.center().x() ? r.left() : r.right(), r.top() + y);
    }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        const TluDesignTable &t = m_pane->m_design.Tables[m_table];
        const QPalette pal = QApplication::palette();
        const QRectF r = boundingRect();
        painter->setFont(m_font);
        painter->fillRect(r, pal.base());
        const QRectF title(0, 0, m_width, TitleHeight());
        painter->fillRect(title, isSelected() ? pal.highlight() : pal.button());
        painter->setPen(isSelected() ? pal.highlightedText().color() : pal.buttonText().color());
        painter->drawText(title.adjusted(kPad, 0, -kPad, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          m_title);
        painter->setPen(pal.text().color());
        for (int i = 0; i < t.Columns.size(); ++i) {
            const qreal y = TitleHeight() + i * m_rowHeight;
            const QRectF box(kPad, y + (m_rowHeight - kCheck) / 2, kCheck, kCheck);
            painter->drawRect(box);
            // The check mark comes from the design's fields, not from state kept in the item, so
            // m_scene->update() is enough after a field change.
            if (m_pane->ColumnChecked(m_table, t.Columns[i])) {
                // Two strokes draw the tick inside the 10-unit box.
                painter->drawLine(box.topLeft() + QPointF(2, 5), box.topLeft() + QPointF(4, 8));
                painter->drawLine(box.topLeft() + QPointF(4, 8), box.topLeft() + QPointF(8, 2));
            }
            painter->drawText(QRectF(2 * kPad + kCheck, y, m_width, m_rowHeight),
                              Qt::AlignVCenter | Qt::AlignLeft, t.Columns[i]);
        }
        painter->setPen(pal.mid().color());
        // Shrunk by one so the right and bottom border lines fall inside boundingRect.
        painter->drawRect(r.adjusted(0, 0, -1, -1));
    }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override
    {
        // Reports every move, so the table's stored position and its join lines follow the box
        // while it is dragged.
        if (change == ItemPositionHasChanged)
            m_pane->boxMoved(m_table, value.toPointF());
        return QGraphicsItem::itemChange(change, value);
    }
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override
    {
        // Only a left press on a column row starts the column handling. A press on the title, or
        // with another button, goes to the default handling, which selects and moves the box.
        m_pressRow = event->button() == Qt::LeftButton ? RowAt(event->pos()) : -1;
        if (m_pressRow < 0) {
            QGraphicsItem::mousePressEvent(event);
            return;
        }
        // Only this box stays selected.
        scene()->clearSelection();
        setSelected(true);
        m_pressPos = event->scenePos();
        // Accepting the press keeps the move and release events with this item. The base handler
        // is not called, so the box does not move while a line is drawn from a column.
        event->accept();
    }
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override
    {
        if (m_pressRow < 0) {
            QGraphicsItem::mouseMoveEvent(event);
            return;
        }
        // The rubber line appears only after the pointer has moved the platform's drag distance,
        // so a plain click remains a toggle.
        if (!m_link && (event->scenePos() - m_pressPos).manhattanLength() >=
                           QApplication::startDragDistance()) {
            m_link = scene()->addLine(QLineF(m_pressPos, m_pressPos), QPen(Qt::DashLine));
        }
        if (m_link)
            m_link->setLine(QLineF(m_pressPos, event->scenePos()));
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override
    {
        if (m_pressRow < 0) {
            QGraphicsItem::mouseReleaseEvent(event);
            return;
        }
        // Copied into locals because the deferred call can run after a scene rebuild has deleted
        // this item.
        const QString column = m_pane->m_design.Tables[m_table].Columns[m_pressRow];
        const int table = m_table;
        TluSQLDesign *pane = m_pane;
        m_pressRow = -1;
        if (!m_link) {
            // The scene is rebuilt by the change: not while this item handles its event.
            QTimer::singleShot(0, pane, [pane, table, column] {
                RunGuarded([&] { pane->ToggleColumn(table, column); });
            });
            return;
        }
        // The rubber line is deleted before the hit test, so it is not among the items found under
        // the point.
        delete m_link;
        m_link = nullptr;
        // Items come topmost first, so the first other box under the release point decides.
        for (QGraphicsItem *item : scene()->items(event->scenePos())) {
            auto *other = dynamic_cast<TluDesignBox *>(item);
            if (!other || other == this)
                continue;
            const int row = other->RowAt(other->mapFromScene(event->scenePos()));
            // A release on another box's title or border ends the search with no join, even when a
            // box lies underneath.
            if (row < 0)
                break;
            const int otherTable = other->m_table;
            const QString otherColumn = pane->m_design.Tables[otherTable].Columns[row];
            // Deferred for the same reason as the toggle, since adding a join rebuilds the scene.
            QTimer::singleShot(0, pane, [=] {
                RunGuarded([&] { pane->AddJoin(table, column, otherTable, otherColumn); });
            });
            break;
        }
    }
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override
    {
        const int table = m_table;
        const QPoint screen = event->screenPos();
        TluSQLDesign *pane = m_pane;
        scene()->clearSelection();
        setSelected(true);
        // The menu runs after this event returns, because a choice in it can rebuild the scene and
        // delete this item.
        QTimer::singleShot(0, pane, [=] { pane->boxMenu(table, screen); });
    }

private:
    TluSQLDesign *m_pane;
    int m_table;
    QFont m_font;
    QFontMetricsF m_metrics;
    QString m_title;
    qreal m_width = 100;
    qreal m_rowHeight = 16;
    int m_pressRow = -1;
    QPointF m_pressPos;
    QGraphicsLineItem *m_link = nullptr;
};

// A join between two columns; outer joins are dashed with a dot at the side whose rows are
// all kept.
class TluDesignLine : public QGraphicsPathItem
{
public:
    // Holds only the pane and a join index; both boxes and the geometry are looked up in Place.
    TluDesignLine(TluSQLDesign *pane, int join)
        : m_pane(pane)
        , m_join(join)
    {
        // A negative z value draws lines beneath the boxes.
        setZValue(-1);
        const TluDesignJoin &j = pane->m_design.Joins[join];
        // The tooltip shows the join kind text and both sides as reference.column.
        setToolTip(kJoinTexts.value(j.Kind) + QStringLiteral(": ") +
                   pane->m_design.Tables[j.Left].Ref() + u'.' + j.LeftColumn +
                   QStringLiteral(" = ") + pane->m_design.Tables[j.Right].Ref() + u'.' +
                   j.RightColumn);
    }
    int Join() const { return m_join; }
    void Place(const TluDesignBox *left, const TluDesignBox *right)
    {
        const TluDesignJoin &j = m_pane->m_design.Joins[m_join];
        // Each end anchors on the side of its box that faces the other box's centre.
        const QPointF a = left->Anchor(j.LeftColumn, right->sceneBoundingRect().center().x());
        const QPointF b = right->Anchor(j.RightColumn, left->sceneBoundingRect().center().x());
        QPainterPath path(a);
        path.lineTo(b);
        // jkLeft puts the dot at the left table's end; any other outer kind puts it at the right
        // table's end.
        const QPointF kept = j.Kind == jkLeft ? a : b;
        if (j.Kind != jkInner)
            path.addEllipse(kept, 3, 3);
        setPath(path);
        QPen pen(QApplication::palette().text().color(), 1.5);
        if (j.Kind != jkInner)
            pen.setStyle(Qt::DashLine);
        setPen(pen);
    }
    QPainterPath shape() const override
    {
        QPainterPathStroker stroker;
        // Hits use an 8-unit stroke around the path, so the thin line is easy to right-click.
        stroker.setWidth(8);
        return stroker.createStroke(path());
    }

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override
    {
        const int join = m_join;
        const QPoint screen = event->screenPos();
        TluSQLDesign *pane = m_pane;
        // Deferred like the box menu, since removing the join rebuilds the scene.
        QTimer::singleShot(0, pane, [=] { pane->lineMenu(join, screen); });
    }

private:
    TluSQLDesign *m_pane;
    int m_join;
};

// Builds the bar, the diagram view, and the field grid with its condition editors, then shows the
// empty design.
TluSQLDesign::TluSQLDesign(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlBuild"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(2, 2, 2, 0);
    cmbKind = new QComboBox(this);
    cmbKind->setObjectName(QStringLiteral("cmbKind"));
    cmbKind->addItems(kKindTexts);
    bar->addWidget(cmbKind);
    m_viewLabel = new QLabel(QStringLiteral("ビュー名"), this);
    bar->addWidget(m_viewLabel);
    txtViewName = new QLineEdit(this);
    txtViewName->setObjectName(QStringLiteral("txtViewName"));
    bar->addWidget(txtViewName, 1);
    chkDistinct = new QCheckBox(QStringLiteral("DISTINCT"), this);
    chkDistinct->setObjectName(QStringLiteral("chkDistinct"));
    bar->addWidget(chkDistinct);
    m_toolBar = new QHBoxLayout;
    bar->addLayout(m_toolBar);
    bar->addStretch(1);
    layout->addLayout(bar);

    m_split = new QSplitter(Qt::Vertical, this);
    m_split->setChildrenCollapsible(false);
    m_scene = new QGraphicsScene(this);
    SQLDesign = new QGraphicsView(m_scene, m_split);
    SQLDesign->setObjectName(QStringLiteral("SQLDesign"));
    SQLDesign->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Small panes stay usable: the splitters may take these down to a few lines.
    SQLDesign->setMinimumHeight(30);
    SQLDesign->setRenderHint(QPainter::Antialiasing);
    SQLDesign->setAcceptDrops(true);
    SQLDesign->viewport()->setAcceptDrops(true);
    // Both the viewport and the view are filtered: context menus and drops arrive at the viewport,
    // key presses at the view.
    SQLDesign->viewport()->installEventFilter(this);
    SQLDesign->installEventFilter(this);

    auto *gridPanel = new QWidget(m_split);
    auto *gridLayout = new QVBoxLayout(gridPanel);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(2);
    grdColumn = new QTableWidget(0, gcCount, gridPanel);
    grdColumn->setObjectName(QStringLiteral("grdColumn"));
    grdColumn->setHorizontalHeaderLabels(kGridHeaders);
    grdColumn->setMinimumHeight(40);
    grdColumn->horizontalHeader()->setStretchLastSection(true);
    // Rows are six units taller than the font; SetFonts keeps this rule when the font changes.
    grdColumn->verticalHeader()->setDefaultSectionSize(grdColumn->fontMetrics().height() + 6);
    // Filtered so Delete on the grid removes the selected field rows.
    grdColumn->installEventFilter(this);
    gridLayout->addWidget(grdColumn, 1);
    auto *where = new QHBoxLayout;
    where->addWidget(new QLabel(QStringLiteral("その他の条件"), gridPanel));
    txtOtherWhere = new QLineEdit(gridPanel);
    txtOtherWhere->setObjectName(QStringLiteral("txtOtherWhere"));
    where->addWidget(txtOtherWhere, 2);
    m_havingLabel = new QLabel(QStringLiteral("HAVING"), gridPanel);
    where->addWidget(m_havingLabel);
    txtHaving = new QLineEdit(gridPanel);
    txtHaving->setObjectName(QStringLiteral("txtHaving"));
    where->addWidget(txtHaving, 1);
    gridLayout->addLayout(where);
    lblStatus = new QLabel(gridPanel);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    gridLayout->addWidget(lblStatus);
    layout->addWidget(m_split, 1);
    // The diagram keeps its height; the grid takes what the pane gains or loses.
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);

    // The activated position i stands for kind i + 1; SetKind ignores an unchanged or out-of-range
    // kind.
    connect(cmbKind, &QComboBox::activated, this,
            [this](int index) { RunGuarded([&] { SetKind(TStatementKind(index + 1)); }); });
    // Each editor writes to m_design only when its text differs from the stored value, and never
    // while m_filling is set by applyKindControls, so filling the controls emits no DesignChanged.
    connect(txtViewName, &QLineEdit::editingFinished, this, [this] {
        if (m_filling || txtViewName->text() == m_design.ViewName)
            return;
        m_design.ViewName = txtViewName->text().trimmed();
        changed();
    });
    connect(chkDistinct, &QCheckBox::toggled, this, [this](bool on) {
        if (m_filling)
            return;
        m_design.Distinct = on;
        changed();
    });
    connect(txtOtherWhere, &QLineEdit::editingFinished, this, [this] {
        if (m_filling || txtOtherWhere->text().trimmed() == m_design.OtherWhere)
            return;
        m_design.OtherWhere = txtOtherWhere->text().trimmed();
        changed();
    });
    connect(txtHaving, &QLineEdit::editingFinished, this, [this] {
        if (m_filling || txtHaving->text().trimmed() == m_design.Having)
            return;
        m_design.Having = txtHaving->text().trimmed();
        changed();
    });
    // fillGrid sets m_filling while it replaces items, so only edits made by the user reach
    // gridEdited.
    connect(grdColumn, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (!m_filling)
            RunGuarded([&] { gridEdited(row, column); });
    });
    // Builds the scene, the grid and the kind controls for the starting empty design.
    SetDesign(m_design);
}

TluSQLDesign::~TluSQLDesign() = default;

// Stored as a function and called at each use, so the catalog current at that time is asked. An
// empty function means tables get no columns from a dictionary.
void TluSQLDesign::SetCatalog(std::function<TluDesignCatalog *()> catalog)
{
    m_catalog = std::move(catalog);
}

void TluSQLDesign::SetFonts(const QFont &diagram, const QFont &grid)
{
    m_diagramFont = diagram;
    grdColumn->setFont(grid);
    // The grid's row height follows the new font, and the boxes are rebuilt with the new diagram
    // font.
    grdColumn->verticalHeader()->setDefaultSectionSize(QFontMetrics(grid).height() + 6);
    rebuildScene();
}

void TluSQLDesign::AddToolAction(QAction *action)
{
    auto *button = new QToolButton(this);
    button->setDefaultAction(action);
    m_toolBar->addWidget(button);
}

void TluSQLDesign::ShowStatus(const QString &text)
{
    lblStatus->setText(text);
}

QPointF TluSQLDesign::freePlace() const
{
    // Returns a spot at the top, right of the rightmost box plus kGap. A box at x 10 and width 120
    // gives 10 + 120 + 40 = 170; with no tables the spot is (10, 10).
    qreal x = 10;
    const QFontMetricsF metrics(m_diagramFont);
    for (const TluDesignTable &t : m_design.Tables)
        x = std::max(x, t.Pos.x() + boxWidth(t, metrics) + kGap);
    return QPointF(x, 10);
}

void TluSQLDesign::SetDesign(const TluQueryDesign &design)
{
    // The old tables are kept so that equal tables in the new design keep their positions and
    // column lists, and re-reading SQL does not move the boxes.
    const QList<TluDesignTable> before = m_design.Tables;
    m_design = design;
    m_design.Tables.clear();
    TluDesignCatalog *catalog = m_catalog ? m_catalog() : nullptr;
    for (TluDesignTable t : design.Tables) {
        // Tables match by TluDesignTable's equality.
        const auto same = std::find(before.begin(), before.end(), t);
        if (same != before.end()) {
            t.Pos = same->Pos;
            if (t.Columns.isEmpty())
                t.Columns = same->Columns;
        } else if (t.Pos.isNull()) {
            t.Pos = freePlace();
        }
        // Columns are asked of the catalog only when neither the new design nor a matching old
        // table supplied them.
        if (catalog && t.Columns.isEmpty()) {
            try {
                t.Columns = DesignTableColumns(t, *catalog);
            } catch (const ELuError &) {
                // A table the dictionary cannot list is shown without its columns.
            }
        }
        m_design.Tables << t;
    }
    // Scene, grid, then controls. Loading a design does not itself emit DesignChanged.
    rebuildScene();
    fillGrid();
    applyKindControls();
}

void TluSQLDesign::ReadSQL(const QString &text)
{
    // The text is split into lines and stripped of SQL comments before the design is read from it.
    QStringList lines = TextLines(text);
    StripSQLComments(lines, true);
    SetDesign(ReadDesignSQL(lines.join(u'\n')));
    ShowStatus(QString());
}

QString TluSQLDesign::SQL() const
{
    // An empty build is returned as it is, without formatting.
    const QString text = BuildDesignSQL(m_design);
    return text.isEmpty() ? text : FormatSQL(text, Option.Format);
}

void TluSQLDesign::changed()
{
    // Any earlier status message no longer applies once the design changes.
    ShowStatus(QString());
    emit DesignChanged();
}

void TluSQLDesign::AddTables(const QStringList &names)
{
    if (names.isEmpty())
        return;
    TluDesignCatalog *catalog = m_catalog ? m_catalog() : nullptr;
    for (const QString &name : names) {
        TluDesignTable t = NewDesignTable(m_design, name);
        t.Pos = freePlace();
        // Columns come from the catalog only when one is set; a table without it is shown with no
        // columns.
        if (catalog)
            t.Columns = DesignTableColumns(t, *catalog);
        m_design.Tables << t;
        if (catalog)
            m_design.Joins << ForeignKeyJoins(m_design, int(m_design.Tables.size()) - 1, *catalog);
    }
    rebuildScene();
    fillGrid();
    changed();
}

int TluSQLDesign::SelectedTable() const
{
    // Returns the first selected box found; a selected join line is not a table.
    for (QGraphicsItem *item : m_scene->selectedItems())
        if (auto *box = dynamic_cast<TluDesignBox *>(item))
            return box->Table();
    return -1;
}

void TluSQLDesign::SelectTable(int table)
{
    m_scene->clearSelection();
    for (QGraphicsItem *item : m_scene->items())
        if (auto *box = dynamic_cast<TluDesignBox *>(item); box && box->Table() == table)
            box->setSelected(true);
}

void TluSQLDesign::RemoveTable(int table)
{
    if (table < 0 || table >= m_design.Tables.size())
        return;
    // Table indexes shift after a removal, so the scene is rebuilt rather than patched.
    RemoveDesignTable(m_design, table);
    rebuildScene();
    fillGrid();
    changed();
}

void TluSQLDesign::AddJoin(int left, const QString &leftColumn, int right,
                           const QString &rightColumn)
{
    if (left == right || left < 0 || right < 0 || left >= m_design.Tables.size() ||
        right >= m_design.Tables.size())
        return;
    // A new join is always inner; its kind is changed later from the line's menu. An equal join
    // already in the list is not added again.
    const TluDesignJoin join{left, right, leftColumn, rightColumn, jkInner};
    if (m_design.Joins.contains(join))
        return;
    m_design.Joins << join;
    rebuildScene();
    changed();
}

void TluSQLDesign::SetJoinKind(int join, TJoinKind kind)
{
    // An out-of-range index or an unchanged kind does nothing.
    if (join < 0 || join >= m_design.Joins.size() || m_design.Joins[join].Kind == kind)
        return;
    m_design.Joins[join].Kind = kind;
    rebuildScene();
    changed();
}

void TluSQLDesign::RemoveJoin(int join)
{
    if (join < 0 || join >= m_design.Joins.size())
        return;
    // Later join indexes shift, and the rebuild gives each line its new index.
    m_design.Joins.removeAt(join);
    rebuildScene();
    changed();
}

QPoint TluSQLDesign::ColumnPoint(int table, const QString &column) const
{
    for (QGraphicsItem *item : m_scene->items()) {
        auto *box = dynamic_cast<TluDesignBox *>(item);
        if (!box || box->Table() != table || box->RowOf(column) < 0)
            continue;
        const QPointF anchor = box->Anchor(column, -1e9); // the left edge at the row
        // Offset past the padding and check box, so the point lies where the column's name starts,
        // in view coordinates. A table without that column gives a null point.
        return SQLDesign->mapFromScene(anchor + QPointF(2 * kPad + kCheck, 0));
    }
    return {};
}

bool TluSQLDesign::ColumnChecked(int table, const QString &column) const
{
    // A column is checked when its field exists and, for the qualified kinds, is output; INSERT
    // and UPDATE fields have no output flag to honour.
    const int i = FindDesignField(m_design, fieldExpression(m_design, table, column));
    return i >= 0 && (bareColumns(m_design.Kind) || m_design.Fields[i].Output);
}

void TluSQLDesign::ToggleColumn(int table, const QString &column)
{
    if (table < 0 || table >= m_design.Tables.size())
        return;
    const QString expression = fieldExpression(m_design, table, column);
    const int i = FindDesignField(m_design, expression);
    // A missing field is added with default settings. For INSERT and UPDATE an existing field is
    // removed. Otherwise an output field with no sort, grouping, condition or value is removed,
    // and any other field just flips Output, so a column used only in a condition stays in the
    // grid when unchecked.
    if (i < 0) {
        TluDesignField f;
        f.Expression = expression;
        m_design.Fields << f;
    } else if (bareColumns(m_design.Kind)) {
        m_design.Fields.removeAt(i);
    } else {
        TluDesignField &f = m_design.Fields[i];
        const bool otherUse =
            f.Sort != sortNone || f.GroupBy || !f.Condition.isEmpty() || !f.Value.isEmpty();
        if (f.Output && !otherUse)
            m_design.Fields.removeAt(i);
        else
            f.Output = !f.Output;
    }
    // Fields change but tables do not, so repainting the boxes is enough.
    m_scene->update();
    fillGrid();
    changed();
}

void TluSQLDesign::SetKind(TStatementKind kind)
{
    // Kinds outside SELECT through CREATE VIEW, the span the combo offers, are ignored.
    if (kind == m_design.Kind || kind < skSelect || kind > skCreateView)
        return;
    const bool wasBare = bareColumns(m_design.Kind);
    m_design.Kind = kind;
    // Columns change between bare and qualified names with the kind.
    if (wasBare != bareColumns(kind) && !m_design.Tables.isEmpty()) {
        // Only the first table's names are converted: qualified expressions with its prefix lose
        // it, and bare names it lists gain it. Going from SELECT to UPDATE turns T.NAME into NAME
        // when T is the first table's reference.
        const TluDesignTable &first = m_design.Tables.first();
        for (TluDesignField &f : m_design.Fields) {
            if (bareColumns(kind)) {
                const QString prefix = first.Ref() + u'.';
                if (f.Expression.startsWith(prefix, Qt::CaseInsensitive))
                    f.Expression = f.Expression.mid(prefix.size());
            } else if (first.Columns.contains(f.Expression, Qt::CaseInsensitive)) {
                f.Expression = DesignColumnExpression(first, f.Expression);
            }
        }
    }
    m_scene->update();
    fillGrid();
    applyKindControls();
    changed();
}

void TluSQLDesign::applyKindControls()
{
    const TStatementKind kind = m_design.Kind;
    {
        // The rollback restores m_filling when the block ends, so the control signals raised by
        // these setters are ignored.
        const QScopedValueRollback<bool> filling(m_filling, true);
        // Combo position is the kind minus one, clamped into the list.
        cmbKind->setCurrentIndex(std::clamp(int(kind) - 1, 0, int(kKindTexts.size()) - 1));
        txtViewName->setText(m_design.ViewName);
        chkDistinct->setChecked(m_design.Distinct);
        txtOtherWhere->setText(m_design.OtherWhere);
        txtHaving->setText(m_design.Having);
    }
    // CREATE VIEW is built like a SELECT, so both show DISTINCT, HAVING and the select columns of
    // the grid.
    const bool select = kind == skSelect || kind == skCreateView;
    m_viewLabel->setVisible(kind == skCreateView);
    txtViewName->setVisible(kind == skCreateView);
    chkDistinct->setVisible(select);
    m_havingLabel->setVisible(select);
    txtHaving->setVisible(select);
    // INSERT takes no other condition and hides the condition column; only INSERT and UPDATE show
    // the value column.
    txtOtherWhere->setEnabled(kind != skInsert);
    for (int c : {gcAlias, gcOutput, gcSort, gcSortOrder, gcGroup})
        grdColumn->setColumnHidden(c, !select);
    grdColumn->setColumnHidden(gcCondition, kind == skInsert);
    grdColumn->setColumnHidden(gcValue, kind != skInsert && kind != skUpdate);
}

void TluSQLDesign::boxMoved(int table, const QPointF &pos)
{
    if (table < 0 || table >= m_design.Tables.size())
        return;
    // Only the stored position and the lines change here, because a rebuild would delete the box
    // being dragged.
    m_design.Tables[table].Pos = pos;
    refreshLines();
}

void TluSQLDesign::rebuildScene()
{
    // Every item is deleted and made again from m_design, so item indexes always match the lists.
    m_scene->clear();
    QList<TluDesignBox *> boxes;
    for (int i = 0; i < m_design.Tables.size(); ++i) {
        auto *box = new TluDesignBox(this, i, m_diagramFont);
        m_scene->addItem(box);
        boxes << box;
    }
    for (int j = 0; j < m_design.Joins.size(); ++j) {
        const TluDesignJoin &join = m_design.Joins[j];
        // A join whose table index lies outside the list gets no line.
        if (join.Left < 0 || join.Right < 0 || join.Left >= boxes.size() ||
            join.Right >= boxes.size())
            continue;
        auto *line = new TluDesignLine(this, j);
        m_scene->addItem(line);
    }
    refreshLines();
}

void TluSQLDesign::refreshLines()
{
    // Boxes are indexed by table number, and a line is placed only when both of its boxes are
    // found.
    QList<TluDesignBox *> boxes(m_design.Tables.size(), nullptr);
    QList<TluDesignLine *> lines;
    for (QGraphicsItem *item : m_scene->items()) {
        if (auto *box = dynamic_cast<TluDesignBox *>(item))
            boxes[box->Table()] = box;
        else if (auto *line = dynamic_cast<TluDesignLine *>(item))
            lines << line;
    }
    for (TluDesignLine *line : lines) {
        const TluDesignJoin &j = m_design.Joins[line->Join()];
        if (boxes.value(j.Left) && boxes.value(j.Right))
            line->Place(boxes[j.Left], boxes[j.Right]);
    }
}

void TluSQLDesign::fillGrid()
{
    const QScopedValueRollback<bool> filling(m_filling, true);
    // There is one row more than there are fields: the empty last row where a new field is typed.
    grdColumn->setRowCount(int(m_design.Fields.size()) + 1);
    auto checkItem = [](bool on) {
        auto *item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        return item;
    };
    for (int r = 0; r < grdColumn->rowCount(); ++r) {
        // value(r) gives a default field for the extra row, so it shows empty cells.
        const TluDesignField f = m_design.Fields.value(r);
        grdColumn->setItem(r, gcExpression, new QTableWidgetItem(f.Expression));
        grdColumn->setItem(r, gcAlias, new QTableWidgetItem(f.Alias));
        // The extra row's output box is always unchecked, whatever the default field holds.
        grdColumn->setItem(r, gcOutput, checkItem(r < m_design.Fields.size() && f.Output));
        grdColumn->setItem(r, gcSort, new QTableWidgetItem(kSortTexts.value(f.Sort)));
        grdColumn->setItem(
            r, gcSortOrder,
            new QTableWidgetItem(f.SortOrder > 0 ? QString::number(f.SortOrder) : QString()));
        grdColumn->setItem(r, gcGroup, checkItem(f.GroupBy));
        grdColumn->setItem(r, gcCondition, new QTableWidgetItem(f.Condition));
        grdColumn->setItem(r, gcValue, new QTableWidgetItem(f.Value));
        // The combo sits over the sort cell. Choosing an entry writes its text into the item
        // beneath, which raises cellChanged and reaches gridEdited as a sort edit.
        auto *sort = new QComboBox(grdColumn);
        sort->addItems(kSortTexts);
        sort->setCurrentIndex(f.Sort);
        // The captured row stays valid because fillGrid recreates every combo with each refill.
        connect(sort, &QComboBox::activated, this, [this, r](int index) {
            if (grdColumn->item(r, gcSort))
                grdColumn->item(r, gcSort)->setText(kSortTexts.value(index));
        });
        grdColumn->setCellWidget(r, gcSort, sort);
    }
}

void TluSQLDesign::gridEdited(int row, int column)
{
    QTableWidgetItem *item = grdColumn->item(row, column);
    if (!item)
        return;
    // Rows at or past the field count are the empty last row.
    const bool isNew = row >= m_design.Fields.size();
    if (isNew) {
        // The empty last row takes a new column once something is typed in it.
        if (column != gcExpression || item->text().trimmed().isEmpty()) {
            // Refilling discards whatever was typed in another column of the last row.
            fillGrid();
            return;
        }
        TluDesignField f;
        f.Expression = item->text().trimmed();
        m_design.Fields << f;
        m_scene->update();
        fillGrid();
        changed();
        return;
    }
    TluDesignField &f = m_design.Fields[row];
    const QString text = item->text().trimmed();
    switch (column) {
    case gcExpression:
        // Emptying the expression deletes the field; f is not touched after the removal.
        if (text.isEmpty())
            m_design.Fields.removeAt(row);
        else
            f.Expression = text;
        break;
    case gcAlias:
        f.Alias = text;
        break;
    case gcOutput:
        f.Output = item->checkState() == Qt::Checked;
        break;
    case gcSort: {
        // A text not found in kSortTexts counts as index 0.
        const auto sort = TSortKind(std::max<qsizetype>(0, kSortTexts.indexOf(text)));
        if (sort == f.Sort)
            return;
        f.Sort = sort;
        if (sort == sortNone) {
            f.SortOrder = 0;
        } else if (f.SortOrder == 0) {
            int last = 0;
            for (const TluDesignField &other : m_design.Fields)
                last = std::max(last, other.SortOrder);
            f.SortOrder = last + 1;
        }
        break;
    }
    case gcSortOrder:
        // Negative or non-numeric input becomes 0.
        f.SortOrder = std::max(0, text.toInt());
        break;
    case gcGroup:
        f.GroupBy = item->checkState() == Qt::Checked;
        break;
    case gcCondition:
        f.Condition = text;
        break;
    case gcValue:
        f.Value = text;
        break;
    default:
        return;
    }
    m_scene->update();
    // The grid is refilled on a later pass because this runs inside its cellChanged, and replacing
    // items now would delete the item being edited.
    QTimer::singleShot(0, this, [this] { fillGrid(); });
    changed();
}

void TluSQLDesign::boxMenu(int table, const QPoint &screen)
{
    if (table < 0 || table >= m_design.Tables.size())
        return;
    QMenu menu(this);
    QAction *alias = menu.addAction(QStringLiteral("別名の変更(&A)..."));
    QAction *remove = menu.addAction(QStringLiteral("テーブル削除(&D)"));
    // exec blocks until the menu closes, and the choice is compared by action pointer.
    QAction *chosen = menu.exec(screen);
    // An error thrown by the chosen action, such as a duplicate alias from editAlias, goes through
    // RunGuarded.
    RunGuarded([&] {
        if (chosen == remove)
            RemoveTable(table);
        else if (chosen == alias)
            editAlias(table);
    });
}

void TluSQLDesign::editAlias(int table)
{
    QString alias = m_design.Tables[table].Alias;
    // Cancelling the dialog leaves the alias unchanged.
    if (!InputValueDialog(QStringLiteral("別名の変更"), QStringLiteral("別名"), alias))
        return;
    alias = alias.trimmed();
    const QString oldRef = m_design.Tables[table].Ref();
    TluDesignTable renamed = m_design.Tables[table];
    // An empty alias removes it; any other is quoted before the check, so the comparison sees the
    // reference as it will be written.
    renamed.Alias = alias.isEmpty() ? QString() : QuoteTypedName(alias);
    // The new reference must differ, ignoring case, from every other table's reference; otherwise
    // the error is thrown before anything is changed.
    for (int i = 0; i < m_design.Tables.size(); ++i)
        if (i != table && m_design.Tables[i].Ref().compare(renamed.Ref(), Qt::CaseInsensitive) == 0)
            throw ELuError(QStringLiteral("別名が重複しています。"));
    m_design.Tables[table].Alias = renamed.Alias;
    // The grid's columns of the table follow its new name.
    const QString oldPrefix = oldRef + u'.';
    // Fields that begin with the old reference and a dot are renamed: an old reference T and new
    // alias X turn T.NAME into X.NAME.
    for (TluDesignField &f : m_design.Fields)
        if (f.Expression.startsWith(oldPrefix, Qt::CaseInsensitive))
            f.Expression = renamed.Ref() + u'.' + f.Expression.mid(oldPrefix.size());
    rebuildScene();
    fillGrid();
    changed();
}

void TluSQLDesign::lineMenu(int join, const QPoint &screen)
{
    if (join < 0 || join >= m_design.Joins.size())
        return;
    QMenu menu(this);
    QList<QAction *> kinds;
    for (int k = 0; k < kJoinTexts.size(); ++k) {
        QAction *a = menu.addAction(kJoinTexts[k]);
        a->setCheckable(true);
        // The action at position k is checked when the join's kind equals k.
        a->setChecked(m_design.Joins[join].Kind == k);
        kinds << a;
    }
    menu.addSeparator();
    QAction *remove = menu.addAction(QStringLiteral("結合の削除(&D)"));
    QAction *chosen = menu.exec(screen);
    RunGuarded([&] {
        if (chosen == remove)
            RemoveJoin(join);
        else if (kinds.contains(chosen))
            SetJoinKind(join, TJoinKind(kinds.indexOf(chosen)));
    });
}

bool TluSQLDesign::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == SQLDesign->viewport() && event->type() == QEvent::ContextMenu) {
        auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        // Only a right-click on empty space offers to add a table. On a box or line, the event
        // passes on to the view, which hands it to that item.
        if (!SQLDesign->itemAt(menuEvent->pos())) {
            QMenu menu(this);
            QAction *add = menu.addAction(QStringLiteral("テーブル追加(&I)"));
            if (menu.exec(menuEvent->globalPos()) == add)
                emit AddTableRequested();
            return true;
        }
    }
    if (watched == SQLDesign->viewport()) {
        const QString format = QString::fromLatin1(kWorkSpaceMimeType);
        // Only drags that carry workspace data are accepted; all others fall through to the view.
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto *drag = static_cast<QDragMoveEvent *>(event);
            if (drag->mimeData()->hasFormat(format)) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            if (drop->mimeData()->hasFormat(format)) {
                QStringList names;
                // Only tables and views are kept. m_connect, when set, decides whether an entry's
                // connection suits this designer, and names are schema-qualified.
                for (const TluWorkSpace &e : WorkSpaceFromDragData(drop->mimeData()->data(format)))
                    if (e.ObjectType == okTable || e.ObjectType == okView)
                        if (!m_connect || m_connect(e.Connect))
                            names << e.Schema + u'.' + e.ObjectName;
                drop->acceptProposedAction();
                // The drop is accepted even when no entry qualifies; AddTables then returns at
                // once.
                RunGuarded([&] { AddTables(names); });
                return true;
            }
        }
    } else if ((watched == SQLDesign || watched == grdColumn) &&
               event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Delete on the diagram removes the selected box's table.
        if (key->key() == Qt::Key_Delete && watched == SQLDesign && SelectedTable() >= 0) {
            RunGuarded([&] { RemoveTable(SelectedTable()); });
            return true;
        }
        // While a cell is edited the keys go to its editor, not to the grid.
        if (key->key() == Qt::Key_Delete && watched == grdColumn) {
            // Each row is collected once, and the empty last row is left out. With only that row
            // selected, the key goes on to the grid.
            QList<int> rows;
            for (const QModelIndex &index : grdColumn->selectionModel()->selectedIndexes())
                if (index.row() < m_design.Fields.size() && !rows.contains(index.row()))
                    rows << index.row();
            if (rows.isEmpty())
                return false;
            // Rows are removed from the highest down, so each removal leaves the indexes still to
            // be removed unchanged.
            std::sort(rows.rbegin(), rows.rend());
            for (int r : rows)
                m_design.Fields.removeAt(r);
            m_scene->update();
            fillGrid();
            changed();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
