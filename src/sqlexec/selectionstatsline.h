#pragma once

#include <QLabel>
#include <QList>
#include <QPointer>

class QTableView;
class TluDataModel;

// The line under a result grid with the statistics of the selected cells of whichever of the
// grids is shown (grids over the model itself or over a proxy of it); it follows selection
// and data changes, once per pass of the event loop.
class TluSelectionStatsLine : public QLabel
{
    Q_OBJECT
public:
    TluSelectionStatsLine(TluDataModel *model, const QList<QTableView *> &grids,
                          QWidget *parent = nullptr);

    // Computes the line now (a pending update is dropped).
    void Update();

private:
    void schedule();

    TluDataModel *m_model;
    QList<QPointer<QTableView>> m_grids;
    bool m_due = false;
};
