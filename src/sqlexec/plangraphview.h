#pragma once

#include "sqlexec/plangraph.h"

#include <QGraphicsView>

class QGraphicsRectItem;

// The explain plan drawn as a graph (see BuildPlanGraph): Ctrl + wheel or the context menu
// zooms, the context menu saves the graph as PNG or SVG.
class TluPlanGraphView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit TluPlanGraphView(QWidget *parent = nullptr);

    void SetPlan(const PlanTree &tree);
    const PlanGraph &Graph() const { return m_graph; }
    QGraphicsRectItem *BoxItem(int box) const { return m_boxes.value(box); }

    double Zoom() const { return m_zoom; }
    void SetZoom(double zoom);

    // Write the graph; a failure shows the message and returns false.
    bool ExportPng(const QString &path);
    bool ExportSvg(const QString &path);
    // Asks for the path first; false when cancelled or failed.
    bool SavePicture(bool svg);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    PlanGraph m_graph;
    QList<QGraphicsRectItem *> m_boxes;
    double m_zoom = 1.0;
};
