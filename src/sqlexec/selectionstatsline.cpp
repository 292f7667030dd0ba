/*
 * Shows, in a label, statistics for the cells selected in whichever of its grids is visible, all
 * over one data model. The constructor connects these to schedule: each grid's selection changes,
 * page switches of a stack holding a grid, and the model's reset, data and row signals. schedule
 * posts at most one queued call to Update at a time. Update gathers the selection ranges of each
 * live, visible grid and maps proxy selections to the model's own rows. It passes the ranges to
 * the statistics functions; a closed model gives empty text.
 */
#include "sqlexec/selectionstatsline.h"

#include "sqlexec/datamodel.h"
#include "sqlexec/selectionstats.h"

#include <QAbstractProxyModel>
#include <QItemSelectionModel>
#include <QStackedWidget>
#include <QTableView>

TluSelectionStatsLine::TluSelectionStatsLine(TluDataModel *model, const QList<QTableView *> &grids,
                                             QWidget *parent)
    : QLabel(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("lblSelectionStats"));
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setContentsMargins(4, 1, 4, 1);
    // A stack with several grid pages is connected once, by the unique connection, so a page
    // switch schedules a single recount.
    for (QTableView *grid : grids) {
        m_grids << grid;
        connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &TluSelectionStatsLine::schedule);
        // Grids on the pages of a stack: the page shown is the one counted.
        if (auto *stack = qobject_cast<QStackedWidget *>(grid->parentWidget()))
            connect(stack, &QStackedWidget::currentChanged, this, &TluSelectionStatsLine::schedule,
                    Qt::UniqueConnection);
    }
    // A reset, edit, insert or removal changes the cached values the statistics are read from, so
    // each of them schedules a recount the same way a selection change does.
    connect(model, &QAbstractItemModel::modelReset, this, &TluSelectionStatsLine::schedule);
    connect(model, &QAbstractItemModel::dataChanged, this, &TluSelectionStatsLine::schedule);
    connect(model, &QAbstractItemModel::rowsInserted, this, &TluSelectionStatsLine::schedule);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &TluSelectionStatsLine::schedule);
}

void TluSelectionStatsLine::schedule()
{
    // A drag over the grid changes the selection at every step: one count per pass.
    if (m_due)
        return;
    m_due = true;
    // The queued call has this label as context, so it runs on a later pass of the event loop, and
    // it is dropped if the label is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // If Update was called directly before the queued call runs, it has already cleared
            // m_due and done the work, so the queued call does nothing.
            if (m_due)
                Update();
        },
        Qt::QueuedConnection);
}

void TluSelectionStatsLine::Update()
{
    // Clearing the flag here makes a direct call cancel any queued one, and lets the next signal
    // schedule a fresh pass.
    m_due = false;
    QList<TluCellRange> ranges;
    for (const QPointer<QTableView> &grid : m_grids) {
        // A QPointer turns null when its grid is destroyed. Visibility is tested relative to the
        // grid's parent, so a grid on a stack page that is not current is skipped even while the
        // window itself is hidden.
        if (!grid || !grid->isVisibleTo(grid->parentWidget()) || !grid->selectionModel())
            continue;
        QItemSelection selection = grid->selectionModel()->selection();
        // A grid over a proxy selects proxy rows and columns; mapping the selection to the source
        // makes every range index the model's cache.
        if (auto *proxy = qobject_cast<QAbstractProxyModel *>(grid->model()))
            selection = proxy->mapSelectionToSource(selection);
        for (const QItemSelectionRange &r : std::as_const(selection)) {
            // Ranges whose model is not m_model are dropped, so a grid over some other model adds
            // nothing.
            if (r.isValid() && r.model() == m_model)
                ranges << TluCellRange{r.top(), r.left(), r.bottom(), r.right()};
        }
    }
    // A model that is not open shows an empty line instead of statistics.
    setText(m_model->IsOpen() ? SelectionStatsText(ComputeSelectionStats(m_model->Cache(), ranges))
                              : QString());
}
