#pragma once

#include "catalogue/erdiagram.h"
#include "components/luforms.h"

#include <QGraphicsView>

class QGraphicsItem;
class QToolButton;
class SessionWindow;
class TluErTableItem;

// The drawing of an ER diagram: a box per table that the user can drag, the foreign keys as
// lines that follow the boxes; Ctrl + wheel zooms, dragging the background pans.
class TluErDiagramView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit TluErDiagramView(QWidget *parent = nullptr);

    void SetDiagram(const ErDiagram &diagram);
    // The diagram with the boxes where they are now.
    const ErDiagram &Diagram() const { return m_diagram; }
    QGraphicsItem *TableItem(int table) const;
    // Moves a table's box (as dragging it does).
    void MoveTable(int table, const QPointF &topLeft);

    double Zoom() const { return m_zoom; }
    void SetZoom(double zoom);
    // The drawing's area.
    QRectF DrawingRect() const;

signals:
    void TableDoubleClicked(int table);
    void TableMoved(int table);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    friend class TluErTableItem;
    void tableMoved(int table);
    void updateEdges(int table);

    ErDiagram m_diagram;
    QList<TluErTableItem *> m_tables;
    QList<QGraphicsItem *> m_edges; // one per foreign key
    double m_zoom = 1.0;
};

// "ER図": the tables of a schema, or those chosen in the object list, as a diagram.
class TfrmERDiagram : public TluForm
{
    Q_OBJECT
public:
    // owner: the session; schema and tables: what to show (no tables: the whole schema).
    TfrmERDiagram(QWidget *owner, const QString &schema, const QStringList &tables);

    // Reads the dictionary and lays out (the kept layout when it places every table);
    // false when there was nothing to show or Escape stopped it.
    bool Load();
    // "自動配置(&L)": Graphviz's layout again.
    void AutoLayout();
    bool ExportPng(const QString &path);
    bool ExportSvg(const QString &path);
    bool SavePicture(bool svg);
    void Print();

    QString Schema() const { return m_schema; }
    TluErDiagramView *View() const { return grfDiagram; }
    // The settings name the layout is kept under.
    QString LayoutName() const;

    void BeforeClose() override;

    TluErDiagramView *grfDiagram = nullptr;
    QToolButton *btnLayout = nullptr;
    QToolButton *btnZoomIn = nullptr;
    QToolButton *btnZoomOut = nullptr;
    QToolButton *btnPng = nullptr;
    QToolButton *btnSvg = nullptr;
    QToolButton *btnPrint = nullptr;
    QToolButton *btnExit = nullptr;

protected:
    void ObjectListChanged() override;

private:
    void keepLayout();
    void openTable(int table);

    QString m_schema;
    QStringList m_tables;
};

// The tables an "ER図" of the object list shows: the selected tables of one schema, or, with
// none selected, every table of the selected user (the session user's by default).
void InstallErDiagram();
// Opens the diagram window of the list's selection; returns it (null when nothing opened).
TfrmERDiagram *OpenErDiagram(SessionWindow *list);
