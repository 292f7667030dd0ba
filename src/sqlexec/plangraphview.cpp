/*
 * Shows a PlanGraph in a QGraphicsScene with the same layout, colours and text lines that the SVG
 * export writes. SetPlan rebuilds the graph and the whole scene, and records the box items in
 * m_boxes in box order. Zoom is a uniform scale kept in m_zoom. The context menu zooms, and saves
 * either the scene as PNG or PlanGraphSvg's text as SVG.
 */
#include "sqlexec/plangraphview.h"

#include "components/lupicture.h"
#include "components/lusub.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QFontMetricsF>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QMenu>
#include <QWheelEvent>

#include <algorithm>

namespace {

const QColor kPathColour(0xe0, 0x70, 0x00);
const QColor kScanColour(0xd0, 0x00, 0x00);

QFont graphFont()
{
    QFont f(QStringLiteral("sans-serif"));
    f.setPixelSize(12);
    return f;
}

} // namespace

TluPlanGraphView::TluPlanGraphView(QWidget *parent)
    : QGraphicsView(parent)
{
    setObjectName(QStringLiteral("grfPlan"));
    setScene(new QGraphicsScene(this));
    setRenderHint(QPainter::Antialiasing);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFrameShape(QFrame::NoFrame);
    setBackgroundBrush(Qt::white);
}

void TluPlanGraphView::SetPlan(const PlanTree &tree)
{
    m_graph = BuildPlanGraph(tree);
    // clear deletes every item of the old plan, including the children of the boxes, so m_boxes is
    // emptied at the same time to drop the dead pointers.
    scene()->clear();
    m_boxes.clear();
    const QFont font = graphFont();
    for (const PlanGraphEdge &e : m_graph.edges) {
        const QRectF a = m_graph.boxes[e.from].rect, b = m_graph.boxes[e.to].rect;
        auto *line = scene()->addLine(QLineF(a.center().x(), a.bottom(), b.center().x(), b.top()),
                                      QPen(e.onPath ? kPathColour : QColor(0x80, 0x80, 0x80),
                                           e.onPath ? 3 : 1));
        // A negative z keeps the lines under the boxes, which are filled white and drawn over the
        // line ends.
        line->setZValue(-1);
    }
    for (int i = 0; i < m_graph.boxes.size(); ++i) {
        const PlanGraphBox &b = m_graph.boxes[i];
        auto *box = scene()->addRect(b.rect, QPen(b.onPath ? kPathColour : QColor(0x40, 0x40, 0x40),
                                                  b.onPath ? 3 : 1),
                                     Qt::white);
        // Data key 0 holds the box index, so an item found in the scene leads back to its entry in
        // m_graph.boxes.
        box->setData(0, i);
        if (b.share > 0)
            (new QGraphicsRectItem(QRectF(b.rect.x() + 8, b.rect.bottom() - 9,
                                          b.share * (b.rect.width() - 16), 5),
                                   box))
                ->setBrush(QColor(0x40, 0x60, 0xc0));
        const QStringList lines = PlanBoxLines(m_graph, i);
        for (int k = 0; k < lines.size(); ++k) {
            auto *text = new QGraphicsSimpleTextItem(lines[k], box);
            text->setFont(font);
            text->setBrush(k == 0 && b.tableScan ? kScanColour : QColor(Qt::black));
            // A simple text item is placed by its top-left corner, so the ascent is subtracted.
            // This puts the baseline 16 + 16k below the box top, as the SVG text does.
            text->setPos(b.rect.x() + 8, b.rect.y() + 16 + k * 16 - QFontMetricsF(font).ascent());
        }
        m_boxes << box;
    }
    scene()->setSceneRect(0, 0, m_graph.width, m_graph.height);
}

void TluPlanGraphView::SetZoom(double zoom)
{
    m_zoom = std::clamp(zoom, 0.1, 4.0);
    setTransform(QTransform::fromScale(m_zoom, m_zoom));
}

void TluPlanGraphView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // Each notch up multiplies the zoom by 1.25 and each notch down by 0.8. One up and one
        // down give the same zoom again unless the clamp to 0.1..4.0 cut in.
        SetZoom(m_zoom * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
        event->accept();
        return;
    }
    QGraphicsView::wheelEvent(event);
}

void TluPlanGraphView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("拡大(&I)"), this, [this] { SetZoom(m_zoom * 1.25); });
    menu.addAction(QStringLiteral("縮小(&O)"), this, [this] { SetZoom(m_zoom * 0.8); });
    menu.addAction(QStringLiteral("等倍(&N)"), this, [this] { SetZoom(1.0); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("PNG形式で保存(&P)..."), this,
                   [this] { RunGuarded([this] { SavePicture(false); }); });
    menu.addAction(QStringLiteral("SVG形式で保存(&S)..."), this,
                   [this] { RunGuarded([this] { SavePicture(true); }); });
    menu.exec(event->globalPos());
}

bool TluPlanGraphView::ExportPng(const QString &path)
{
    QString error;
    // The PNG is rendered from the scene over its scene rect, which SetPlan set to the full graph
    // size, so the current zoom does not change it.
    if (WriteScenePng(*scene(), scene()->sceneRect(), path, &error))
        return true;
    ShowMsg(PictureWriteFailedText(error), mfOk | mfIconError);
    return false;
}

bool TluPlanGraphView::ExportSvg(const QString &path)
{
    QString error;
    if (WriteSvgText(PlanGraphSvg(m_graph), path, &error))
        return true;
    ShowMsg(PictureWriteFailedText(error), mfOk | mfIconError);
    return false;
}

bool TluPlanGraphView::SavePicture(bool svg)
{
    // The suggested file name is PLAN_ followed by the current date and time as yyyyMMdd_HHmmss.
    const QString path = PictureSavePath(
        this, QStringLiteral("PLAN_") +
                  QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")),
        svg);
    if (path.isEmpty())
        return false;
    return svg ? ExportSvg(path) : ExportPng(path);
}
