/*
 * Shows an ER diagram in a window and keeps its layout. TfrmERDiagram::Load reads the diagram
 * through LoadErDiagram and places the boxes. It uses the layout kept in the registry, or Graphviz
 * when that layout does not place every table, and then passes the diagram to TluErDiagramView.
 * The view keeps its own copy of the ErDiagram. Each box is a TluErTableItem that reads its table
 * by index from that copy, and dragging a box writes the new position back and redraws the
 * foreign-key lines that touch it. The layout is saved on close and after an automatic layout. PNG
 * output and printing render the scene, while SVG is built from the diagram data.
 */
#include "catalogue/ferdiagram.h"

#include "base/globals.h"
#include "base/luregistry.h"
#include "base/mainwindow.h"
#include "base/openers.h"
#include "components/luforms.h"
#include "session/dhirdb.h"
#include "components/luimages.h"
#include "components/lupicture.h"
#include "components/luprint.h"
#include "components/lusub.h"

#include <QGraphicsItem>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Registry key under which layouts are kept, one value per LayoutName().
const QString kLayoutKey = QStringLiteral("ERDIAGRAM");
// Object kind used for the window image, for picking tables out of the list selection and for
// opening a table's window.
constexpr int kTableKind = 45;

// Pixel size rather than point size keeps the text the same size in scene units whatever the
// screen resolution.
QFont diagramFont(bool bold = false)
{
    QFont f(QStringLiteral("sans-serif"));
    f.setPixelSize(12);
    f.setBold(bold);
    return f;
}

// A table that references itself gets a small loop off its right border, 16 wide, from 8 to 20
// below its top. Any other key is the ErEdgeLine segment with a circle of radius 3 at its p2 end.
// SetDiagram gives these paths no brush, so the circle is drawn as an outline.
QPainterPath edgePath(const ErDiagram &d, const ErForeignKey &k)
{
    const QRectF from = d.Tables[k.From].Rect, to = d.Tables[k.To].Rect;
    QPainterPath path;
    if (k.From == k.To) {
        path.moveTo(from.right(), from.top() + 8);
        path.lineTo(from.right() + 16, from.top() + 8);
        path.lineTo(from.right() + 16, from.top() + 20);
        path.lineTo(from.right(), from.top() + 20);
        return path;
    }
    const QLineF l = ErEdgeLine(from, to);
    path.moveTo(l.p1());
    path.lineTo(l.p2());
    path.addEllipse(l.p2(), 3, 3);
    return path;
}

} // namespace

// One table's box; its position is the table's top left corner.
class TluErTableItem : public QGraphicsItem
{
public:
    // ItemSendsGeometryChanges is what makes itemChange see ItemPositionHasChanged. Data slot 0
    // holds the table index so mouseDoubleClickEvent can recover it from a plain QGraphicsItem.
    TluErTableItem(TluErDiagramView *view, int table)
        : m_view(view)
        , m_table(table)
    {
        setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
        setCursor(Qt::SizeAllCursor);
        setData(0, table);
    }
    // Local coordinates start at the box's top left. The box is grown by 1 on each side so that
    // the 2-pixel selected pen, centred on the border, stays inside the repainted area.
    QRectF boundingRect() const override
    {
        const QRectF r = m_view->m_diagram.Tables[m_table].Rect;
        return QRectF(QPointF(0, 0), r.size()).adjusted(-1, -1, 1, 1);
    }
    // Baselines must agree with ErBoxSize's measures. Column k is drawn at kErTitleHeight + 14 + k
    // * kErLineHeight; for example, column 2 is at 22 + 14 + 32 = 68.
    void paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        const ErTable &t = m_view->m_diagram.Tables[m_table];
        const QRectF r(QPointF(0, 0), t.Rect.size());
        p->setPen(QPen(isSelected() ? QColor(0x20, 0x50, 0xc0) : QColor(0x40, 0x40, 0x40),
                       isSelected() ? 2 : 1));
        p->setBrush(Qt::white);
        p->drawRect(r);
        p->setBrush(QColor(0xdd, 0xe6, 0xf5));
        p->drawRect(QRectF(0, 0, r.width(), kErTitleHeight));
        p->setPen(Qt::black);
        p->setFont(diagramFont(true));
        p->drawText(QPointF(8, 16), t.Title());
        p->setFont(diagramFont());
        for (int k = 0; k < t.Columns.size(); ++k)
            p->drawText(QPointF(8, kErTitleHeight + 14 + k * kErLineHeight),
                        ErColumnLine(t.Columns[k]));
    }

protected:
    // Fires for drags and for every setPos, so MoveTable and SetDiagram's initial placement also
    // pass through tableMoved.
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override
    {
        if (change == ItemPositionHasChanged)
            m_view->tableMoved(m_table);
        return QGraphicsItem::itemChange(change, value);
    }

private:
    TluErDiagramView *m_view;
    int m_table;
};

// ScrollHandDrag pans when the background is dragged; boxes are movable items, so dragging them
// moves them instead.
TluErDiagramView::TluErDiagramView(QWidget *parent)
    : QGraphicsView(parent)
{
    setObjectName(QStringLiteral("grfDiagram"));
    setScene(new QGraphicsScene(this));
    setRenderHint(QPainter::Antialiasing);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setBackgroundBrush(Qt::white);
    // Hundreds of boxes: an index over their rectangles keeps painting and hits quick.
    scene()->setItemIndexMethod(QGraphicsScene::BspTreeIndex);
}

// scene()->clear() deletes the old items, so m_tables and m_edges are emptied with it. Edges are
// added in Keys order, so m_edges[i] belongs to Keys[i], which updateEdges relies on. Their z of
// -1 puts the boxes over them.
void TluErDiagramView::SetDiagram(const ErDiagram &diagram)
{
    scene()->clear();
    m_tables.clear();
    m_edges.clear();
    m_diagram = diagram;
    const QPen pen(QColor(0x60, 0x60, 0x60));
    for (const ErForeignKey &k : m_diagram.Keys) {
        auto *edge = scene()->addPath(edgePath(m_diagram, k), pen, QColor(0x60, 0x60, 0x60));
        edge->setBrush(Qt::NoBrush);
        edge->setZValue(-1);
        m_edges << edge;
    }
    for (int i = 0; i < m_diagram.Tables.size(); ++i) {
        auto *item = new TluErTableItem(this, i);
        item->setPos(m_diagram.Tables[i].Rect.topLeft());
        scene()->addItem(item);
        m_tables << item;
    }
    scene()->setSceneRect(DrawingRect());
}

// QList::value gives null for an index out of range.
QGraphicsItem *TluErDiagramView::TableItem(int table) const
{
    return m_tables.value(table);
}

// setPos reaches tableMoved through itemChange, so the diagram, the lines and TableMoved all
// follow, just as with a drag.
void TluErDiagramView::MoveTable(int table, const QPointF &topLeft)
{
    if (table >= 0 && table < m_tables.size())
        m_tables[table]->setPos(topLeft);
}

QRectF TluErDiagramView::DrawingRect() const
{
    return m_diagram.Bounds();
}

// The range check also turns away the call made by SetDiagram's setPos, which happens before the
// item is appended to m_tables. The scene rectangle only ever grows by union, so dragging a box
// back never shrinks the scroll area.
void TluErDiagramView::tableMoved(int table)
{
    if (table < 0 || table >= m_tables.size())
        return;
    m_diagram.Tables[table].Rect.moveTopLeft(m_tables[table]->pos());
    updateEdges(table);
    scene()->setSceneRect(scene()->sceneRect().united(DrawingRect()));
    emit TableMoved(table);
}

// Scans every key on each move and relies on m_edges being parallel to Keys.
void TluErDiagramView::updateEdges(int table)
{
    for (int i = 0; i < m_diagram.Keys.size(); ++i) {
        const ErForeignKey &k = m_diagram.Keys[i];
        if (k.From == table || k.To == table)
            static_cast<QGraphicsPathItem *>(m_edges[i])->setPath(edgePath(m_diagram, k));
    }
}

// Limited to 0.05 through 4. For example, zooming out from 0.05 gives 0.04, which is raised back
// to 0.05. The transform is replaced, not combined.
void TluErDiagramView::SetZoom(double zoom)
{
    m_zoom = std::clamp(zoom, 0.05, 4.0);
    setTransform(QTransform::fromScale(m_zoom, m_zoom));
}

// An upward wheel step zooms in by 1.25; any other delta, zero included, zooms out by 0.8. Without
// Ctrl the view scrolls as usual.
void TluErDiagramView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        SetZoom(m_zoom * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
        event->accept();
        return;
    }
    QGraphicsView::wheelEvent(event);
}

// Walks up from the item under the cursor; double clicks on lines or on empty space go to the base
// class.
void TluErDiagramView::mouseDoubleClickEvent(QMouseEvent *event)
{
    for (QGraphicsItem *item = itemAt(event->pos()); item; item = item->parentItem())
        if (auto *table = dynamic_cast<TluErTableItem *>(item)) {
            emit TableDoubleClicked(table->data(0).toInt());
            event->accept();
            return;
        }
    QGraphicsView::mouseDoubleClickEvent(event);
}

// The zoom steps 1.25 and 0.8 are exact inverses, so one step in and one out return to the same
// zoom unless the clamp intervened.
TfrmERDiagram::TfrmERDiagram(QWidget *owner, const QString &schema, const QStringList &tables)
    : TluForm(owner)
    , m_schema(schema)
    , m_tables(tables)
{
    setObjectName(QStringLiteral("frmERDiagram"));
    SetImageKind(kTableKind);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    layout->addWidget(bar);
    btnLayout = AddTextButton(bar, QStringLiteral("btnLayout"), QStringLiteral("自動配置(&L)"));
    btnZoomIn = AddTextButton(bar, QStringLiteral("btnZoomIn"), QStringLiteral("拡大(&I)"));
    btnZoomOut = AddTextButton(bar, QStringLiteral("btnZoomOut"), QStringLiteral("縮小(&O)"));
    bar->addSeparator();
    btnPng = AddTextButton(bar, QStringLiteral("btnPng"), QStringLiteral("PNG出力(&N)"));
    btnSvg = AddTextButton(bar, QStringLiteral("btnSvg"), QStringLiteral("SVG出力(&S)"));
    btnPrint = AddTextButton(bar, QStringLiteral("btnPrint"), QStringLiteral("印刷(&P)"));
    bar->addSeparator();
    btnExit = AddTextButton(bar, QStringLiteral("btnExit"), QStringLiteral("終了(&X)"));
    grfDiagram = new TluErDiagramView(this);
    layout->addWidget(grfDiagram, 1);
    resize(800, 600);

    connect(btnLayout, &QToolButton::clicked, this, [this] { RunGuarded([this] { AutoLayout(); }); });
    connect(btnZoomIn, &QToolButton::clicked, this,
            [this] { grfDiagram->SetZoom(grfDiagram->Zoom() * 1.25); });
    connect(btnZoomOut, &QToolButton::clicked, this,
            [this] { grfDiagram->SetZoom(grfDiagram->Zoom() * 0.8); });
    connect(btnPng, &QToolButton::clicked, this, [this] { RunGuarded([this] { SavePicture(false); }); });
    connect(btnSvg, &QToolButton::clicked, this, [this] { RunGuarded([this] { SavePicture(true); }); });
    connect(btnPrint, &QToolButton::clicked, this, [this] { RunGuarded([this] { Print(); }); });
    connect(btnExit, &QToolButton::clicked, this, &QWidget::close);
    connect(grfDiagram, &TluErDiagramView::TableDoubleClicked, this,
            [this](int table) { RunGuarded([this, table] { openTable(table); }); });
    ObjectListChanged();
}

// Title "ER図 - schema - session text"; the session text is empty when the window has no object
// list.
void TfrmERDiagram::ObjectListChanged()
{
    SessionWindow *s = ObjectList();
    const QString text = s ? s->SessionText() : QString();
    setWindowTitle(QStringLiteral("ER図 - ") + m_schema + QStringLiteral(" - ") + text);
    SetTaskCaption(m_schema);
}

// The key depends on the session text and the schema only, for example "S : SALES". A diagram of
// chosen tables therefore shares it with the whole schema's diagram.
QString TfrmERDiagram::LayoutName() const
{
    SessionWindow *s = ObjectList();
    return (s ? s->SessionText() : QString()) + QStringLiteral(" : ") + m_schema;
}

// Escape is reset first so that an earlier press does not stop this load. A missing key leaves the
// kept text empty, so ApplyErLayout moves none of the tables. Because Tables is not empty here,
// Graphviz then lays out every table, including those the kept layout placed.
bool TfrmERDiagram::Load()
{
    auto *list = ObjectList();
    if (!list)
        return false;
    ResetEscape();
    ErLoadResult loaded = LoadErDiagram(list->Session(), m_schema, m_tables, [](int done, int total) {
        if (MainWindow())
            MainWindow()->ShowProgress(done, total);
        return !EscapePressed();
    });
    if (MainWindow())
        MainWindow()->ShowCount();
    if (loaded.Stopped)
        return false;
    if (loaded.Diagram.Tables.isEmpty()) {
        ShowMsg(ErNoTablesText(), mfOk | mfIconInformation);
        return false;
    }
    ErDiagram &d = loaded.Diagram;
    QString kept;
    if (Registry && Registry->OpenKey(kLayoutKey, false)) {
        kept = Registry->ReadStringDef(LayoutName(), QString());
        Registry->CloseKey();
    }
    if (ApplyErLayout(d, kept) < d.Tables.size()) {
        QString error;
        if (!LayoutErDiagram(d, &error)) {
            ShowMsg(ErLayoutFailedText(error), mfOk | mfIconError);
            return false;
        }
    }
    grfDiagram->SetDiagram(d);
    grfDiagram->centerOn(grfDiagram->DrawingRect().topLeft());
    return true;
}

// Lays out a copy, so a Graphviz failure leaves the shown diagram untouched. On success every item
// is rebuilt, which drops the selection, and the new layout is saved at once.
void TfrmERDiagram::AutoLayout()
{
    ErDiagram d = grfDiagram->Diagram();
    QString error;
    if (!LayoutErDiagram(d, &error)) {
        ShowMsg(ErLayoutFailedText(error), mfOk | mfIconError);
        return;
    }
    grfDiagram->SetDiagram(d);
    keepLayout();
}

// Skips an empty diagram so that a kept layout is not overwritten by empty text; OpenKey with true
// may create the key.
void TfrmERDiagram::keepLayout()
{
    if (Registry && !grfDiagram->Diagram().Tables.isEmpty() &&
        Registry->OpenKey(kLayoutKey, true)) {
        Registry->WriteString(LayoutName(), ErLayoutText(grfDiagram->Diagram()));
        Registry->CloseKey();
    }
}

// Positions from dragging are saved only here and by AutoLayout.
void TfrmERDiagram::BeforeClose()
{
    keepLayout();
}

// A bad index gives a default ErTable, whose empty Name stops the open.
void TfrmERDiagram::openTable(int table)
{
    auto *list = ObjectList();
    const ErTable t = grfDiagram->Diagram().Tables.value(table);
    if (list && !t.Name.isEmpty())
        OpenObjectWindow(list, kTableKind, t.Owner, t.Name, 0);
}

// The selection is cleared so that a selected box's blue 2-pixel border does not appear in the
// picture; SVG needs no such step because it is built from the data.
bool TfrmERDiagram::ExportPng(const QString &path)
{
    QString error;
    grfDiagram->scene()->clearSelection();
    if (WriteScenePng(*grfDiagram->scene(), grfDiagram->DrawingRect(), path, &error))
        return true;
    ShowMsg(PictureWriteFailedText(error), mfOk | mfIconError);
    return false;
}

bool TfrmERDiagram::ExportSvg(const QString &path)
{
    QString error;
    if (WriteSvgText(ErDiagramSvg(grfDiagram->Diagram()), path, &error))
        return true;
    ShowMsg(PictureWriteFailedText(error), mfOk | mfIconError);
    return false;
}

// The suggested name is "ER_" plus the schema. An empty path means the user cancelled, which
// returns false with no message.
bool TfrmERDiagram::SavePicture(bool svg)
{
    const QString path = PictureSavePath(this, QStringLiteral("ER_") + m_schema, svg);
    if (path.isEmpty())
        return false;
    return svg ? ExportSvg(path) : ExportPng(path);
}

// Scales the whole drawing into the page's paint area while keeping its proportions, so a large
// diagram prints smaller rather than being cut off.
void TfrmERDiagram::Print()
{
    grfDiagram->scene()->clearSelection();
    PrintPreviewDialog(this, windowTitle(), [this](QPrinter &printer) {
        QPainter painter(&printer);
        const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
        grfDiagram->scene()->render(&painter, QRectF(QPointF(0, 0), page.size()),
                                    grfDiagram->DrawingRect(), Qt::KeepAspectRatio);
    });
}

// The schema comes from the first selected table, and selected tables of other schemas are
// dropped. With no table selected, the schema is the list's paste schema or else the upper-cased
// session user, and tables stays empty, meaning the whole schema. A failed Load deletes the form,
// so no empty window is left.
TfrmERDiagram *OpenErDiagram(SessionWindow *list)
{
    if (!list)
        return nullptr;
    QString schema;
    QStringList tables;
    for (const SessionObject &s : list->SelectedObjects()) {
        if (s.kind != kTableKind)
            continue;
        if (schema.isEmpty())
            schema = s.schema;
        if (s.schema == schema)
            tables << s.name;
    }
    if (schema.isEmpty()) {
        schema = list->PasteSchema();
        if (schema.isEmpty())
            schema = list->SessionUser().toUpper();
    }
    auto *form = TluForm::Create<TfrmERDiagram>(list->Window(), schema, tables);
    if (!form->Load()) {
        delete form;
        return nullptr;
    }
    if (MainWindow())
        MainWindow()->AddChild(form);
    form->show();
    return form;
}

// OpenErDiagram's returned window is not needed by the action and is dropped.
void InstallErDiagram()
{
    RegisterObjectAction(QStringLiteral("ObjectERDiagram"),
                         [](SessionWindow *list) { OpenErDiagram(list); });
}
