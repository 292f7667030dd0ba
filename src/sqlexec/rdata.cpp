/*
 * Runs a statement on the session and shows its result in two grids that share one model: grdData1
 * shows records as rows, and grdData2 shows them as columns through a transpose proxy. The usual
 * order of calls is SetStatement, then ApplySort, then OpenData; OpenSQL makes all three. In
 * update mode OpenData checks the dictionary to see whether every result column belongs to one
 * table. Edits wait in the model's row cache, and ApplyUpdates writes them back row by row when
 * the current record changes, before an insert and after a delete. m_resultNumber is increased by
 * every Close, so a long read notices when the result it started on has gone.
 */
#include "sqlexec/rdata.h"

#include "base/csvtext.h"
#include "base/mainwindow.h"
#include "base/globals.h"
#include "components/lusub.h"
#include "base/startup.h"
#include "platform/folders.h"
#include "platform/xlsx/workbook.h"
#include "session/dhirdb.h"
#include "session/sessionwork.h"
#include "components/checkmessage.h"
#include "sqlexec/colwidths.h"
#include "sqlexec/datamodel.h"
#include "sqlexec/editbutton.h"
#include "sqlexec/feditstring.h"
#include "sqlexec/runworker.h"
#include "sqlexec/selectionstatsline.h"
#include "sqlexec/sessioncombo.h"
#include "sqltext/sqlstatement.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QToolButton>
#include <QTransposeProxyModel>
#include <QVBoxLayout>

namespace {

// Shown by ApplyUpdates when FetchAll is stopped or fails before the first write; the pending
// edits stay in the cache.
const QString kWriteNotStarted = QStringLiteral(
    "全行の読み込みが中断されたため、変更はまだ書き込まれていません。");

// Shown when update mode is switched on but findWriteTarget found no table to write to.
const QString kUnwritable = QStringLiteral("この結果セットには書き込み出来ません。");
const QString kDeleteQuestion = QStringLiteral("レコードを削除しますか？");
const QString kCopyQuestion = QStringLiteral("結果をクリップボードにコピーしますか？");
const QString kCopyTitles = QStringLiteral("見出しを出力する");
const QString kCopyComma = QStringLiteral("カンマ区切りにする(非チェック時はタブ区切り)");
const QString kCopied = QStringLiteral("クリップボードに出力しました。");
const QString kWritten = QStringLiteral("ファイルに出力しました。");
const QString kSummaryFailed = QStringLiteral("集計情報を求めることができません。");
const QString kNoRecords = QStringLiteral("レコードがありません");
// A write-back whose row condition does not hit exactly one row.
const QString kNotOneRow = QStringLiteral(
    "対象の行が %1 "
    "行あるため、この行だけを変更することができません。この行の変更は取り消しました。");
// A write that changed more than one row in the session's open transaction: only a rollback of
// the whole transaction undoes it.
const QString kTransactionRolledBack =
    QStringLiteral("対象の行が %1 行あったため、トランザクション全体をロールバックしました。"
                   "コミットしていない変更はすべて取り消されました。データを読み込み直します。");

// Ctrl+0 in a grid sets the current field to NULL.
class NullKeyFilter : public QObject
{
public:
    // Parented to the frame, so it is deleted with the frame; createControls installs one on each
    // grid.
    explicit NullKeyFilter(TfraData *frame)
        : QObject(frame)
        , m_frame(frame)
    {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Only Ctrl+0 is handled; every other key, and Ctrl+0 with no current cell, goes on to
            // the base filter.
            if (key->key() == Qt::Key_0 && (key->modifiers() & Qt::ControlModifier)) {
                auto *view = qobject_cast<QTableView *>(watched);
                if (view && view->currentIndex().isValid()) {
                    QModelIndex i = view->currentIndex();
                    // grdData2 shows the transpose proxy, so its index has row and column swapped.
                    // It is mapped back before SetNull: proxy (2, 5) becomes record 5, field 2.
                    if (view->model() != m_frame->Model())
                        i = static_cast<QTransposeProxyModel *>(view->model())->mapToSource(i);
                    m_frame->Model()->SetNull(i.row(), i.column());
                    // Returning true keeps the key from the grid, so the AnyKeyPressed edit
                    // trigger does not open an editor holding "0".
                    return true;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TfraData *m_frame;
};

// Calls back when the watched widget is hidden (the date picker's drop-down closing).
class HideWatcher : public QObject
{
public:
    HideWatcher(QObject *parent, std::function<void()> hidden)
        : QObject(parent)
        , m_hidden(std::move(hidden))
    {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Fires on every Hide, not only the first, because the filter stays installed.
        if (event->type() == QEvent::Hide)
            m_hidden();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_hidden;
};

// Picker display and the text written to the field: what the database reads back as the
// date (and time) chosen.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
// Used both to parse a field value held as text in editDate and to write the picked value back.
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Builds a flat auto-raise button parented to the frame; createControls adds them to the bar in
// the order given.
QToolButton *toolButton(QWidget *parent, const QString &name, const QString &text,
                        const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

} // namespace

// afterOpenClose runs last, after the update button takes the saved option, so the buttons start
// disabled while nothing is open.
TfraData::TfraData(QWidget *parent)
    : QWidget(parent)
    , m_query(std::make_unique<TluSQLQuery>())
{
    setObjectName(QStringLiteral("fraData"));
    createControls();
    btnUpdate->setChecked(Option.UpdateMode);
    afterOpenClose();
}

TfraData::~TfraData()
{
    // Widths are saved before the model closes, because saveColumnWidths does nothing once the
    // result is closed.
    saveColumnWidths();
    m_model->Close();
}

void TfraData::createControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(2, 2, 2, 2);
    btnUpdate = toolButton(this, QStringLiteral("btnUpdate"), QStringLiteral("編集"),
                           QStringLiteral("結果を編集可能にする"));
    btnUpdate->setCheckable(true);
    btnGridType = toolButton(this, QStringLiteral("btnGridType"), QStringLiteral("方向"),
                             QStringLiteral("出力方向変更"));
    btnExcel = toolButton(this, QStringLiteral("btnExcel"), QStringLiteral("Excel"),
                          QStringLiteral("結果をExcelファイルに出力する"));
    btnCopy = toolButton(this, QStringLiteral("btnCopy"), QStringLiteral("コピー"),
                         QStringLiteral("結果をクリップボードに出力する"));
    btnIns = toolButton(this, QStringLiteral("btnIns"), QStringLiteral("挿入"),
                        QStringLiteral("レコードの挿入"));
    btnDel = toolButton(this, QStringLiteral("btnDel"), QStringLiteral("削除"),
                        QStringLiteral("レコードの削除"));
    btnFirst = toolButton(this, QStringLiteral("btnFirst"), QStringLiteral("|<"), QString());
    btnPrev = toolButton(this, QStringLiteral("btnPrev"), QStringLiteral("<"), QString());
    btnNext = toolButton(this, QStringLiteral("btnNext"), QStringLiteral(">"), QString());
    btnLast = toolButton(this, QStringLiteral("btnLast"), QStringLiteral(">|"), QString());
    for (QToolButton *b : {btnUpdate, btnGridType, btnExcel, btnCopy, btnIns, btnDel, btnFirst,
                           btnPrev, btnNext, btnLast})
        bar->addWidget(b);
    bar->addStretch(1);
    layout->addLayout(bar);

    // Both grids read the same model, so a switch of direction needs no reopen; in grdData2 a
    // field is a row and a record is a column.
    m_model = new TluDataModel(this);
    m_transposed = new QTransposeProxyModel(this);
    m_transposed->setSourceModel(m_model);
    m_stack = new QStackedWidget(this);
    grdData1 = new QTableView(m_stack);
    grdData1->setObjectName(QStringLiteral("grdData1"));
    grdData1->setModel(m_model);
    grdData2 = new QTableView(m_stack);
    grdData2->setObjectName(QStringLiteral("grdData2"));
    grdData2->setModel(m_transposed);
    QFont font(Option.DataFontName, Option.DataFontSize);
    font.setStyleHint(QFont::TypeWriter);
    for (QTableView *grid : {grdData1, grdData2}) {
        grid->setFont(font);
        grid->setSelectionBehavior(QAbstractItemView::SelectItems);
        grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
        // Row height follows the data font: its line height plus 6 pixels.
        grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
        grid->installEventFilter(new NullKeyFilter(this));
        auto *delegate = new TluEditButtonDelegate(
            [this](const QModelIndex &i) {
                const QModelIndex source = sourceIndex(i);
                // The view index is mapped to its source column first, since in grdData2 the field
                // is the row; value() gives a default field for a column out of range.
                return EditButtonOf(m_model->Cache().Fields().value(source.column()).SqlType);
            },
            grid);
        grid->setItemDelegate(delegate);
        connect(delegate, &TluEditButtonDelegate::ButtonClicked, this,
                [this](const QModelIndex &i) { RunGuarded([&] { editButtonClicked(i); }); });
        m_stack->addWidget(grid);
    }
    // The horizontal grid uses one width for all its columns: DataColWidthH characters of 'A' in
    // the grid's font.
    grdData2->horizontalHeader()->setDefaultSectionSize(defaultHorizontalWidth());
    layout->addWidget(m_stack, 1);
    layout->addWidget(new TluSelectionStatsLine(m_model, {grdData1, grdData2}, this));
    connect(grdData1->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        // Widths set by code (m_settingWidths) or on a closed result are not counted as user
        // changes; saveColumnWidths writes only when this flag is set.
        if (!m_settingWidths && IsOpen())
            m_verticalWidthsChanged = true;
    });
    connect(grdData2->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int, int, int newSize) {
                if (!m_settingWidths && IsOpen())
                    m_horizontalWidth = newSize;
            });

    // One hidden picker serves every date cell; editDate places it over the cell and opens it.
    dtpInputDate = new QDateTimeEdit(this);
    dtpInputDate->setObjectName(QStringLiteral("dtpInputDate"));
    dtpInputDate->setCalendarPopup(true);
    dtpInputDate->hide();
    // Each change writes into m_dateIndex; writePickedDate ignores the change while that index is
    // invalid.
    connect(dtpInputDate, &QDateTimeEdit::dateTimeChanged, this, [this] { writePickedDate(); });
    // Closing the drop-down puts the picker away.
    if (QCalendarWidget *calendar = dtpInputDate->calendarWidget())
        calendar->window()->installEventFilter(
            new HideWatcher(this, [this] { dtpInputDate->hide(); }));

    // The horizontal grid shows records as columns: more rows are read when it reaches
    // its right end, as the vertical grid does at its bottom by itself.
    connect(grdData2->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // The handler reads only when the scroll bar is at its maximum and the model reports more
        // rows to read.
        if (value >= grdData2->horizontalScrollBar()->maximum() &&
            m_model->canFetchMore(QModelIndex()))
            m_model->fetchMore(QModelIndex());
    });
    connect(m_model, &TluDataModel::FetchFailed, this,
            [](const QString &message) { ShowMsg(message, mfOk | mfIconError); });

    // The header that names the fields sorts: the column header of grdData1 and the row header of
    // grdData2.
    connect(grdData1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { RunGuarded([&] { SortBy(section); }); });
    connect(grdData2->verticalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { RunGuarded([&] { SortBy(section); }); });
    grdData1->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(
        grdData1->horizontalHeader(), &QWidget::customContextMenuRequested, this,
        [this](const QPoint &p) { showColumnMenu(grdData1->horizontalHeader()->mapToGlobal(p)); });
    grdData2->verticalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(
        grdData2->verticalHeader(), &QWidget::customContextMenuRequested, this,
        [this](const QPoint &p) { showColumnMenu(grdData2->verticalHeader()->mapToGlobal(p)); });
    // The record menu belongs to the record indicator: rows of the vertical grid, columns of
    // the horizontal one.
    recordMenuOn(grdData1->verticalHeader());
    // In grdData2 a record is a column, so its column header carries the record menu.
    recordMenuOn(grdData2->horizontalHeader());

    connect(grdData1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &, const QModelIndex &previous) {
                // The record just left is passed on, and its pending edits are written; the
                // horizontal grid reports the column, which is the record there.
                currentRowChanged(previous.row());
            });
    connect(grdData2->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
            [this](const QModelIndex &, const QModelIndex &previous) {
                currentRowChanged(previous.column());
            });

    connect(btnUpdate, &QToolButton::clicked, this, [this] {
        RunGuarded([&] {
            // Close and ApplySort turn editing off; OpenData then looks up the write target only
            // if the button is now checked.
            Close();
            ApplySort();
            // With no statement text the result stays closed, so the unwritable check below does
            // not apply.
            if (!m_base.text().trimmed().isEmpty())
                OpenData();
            // Update mode is refused when the result has no table to write to: the message is
            // shown and the button is unchecked.
            if (btnUpdate->isChecked() && IsOpen() && !m_writable) {
                ShowMsg(kUnwritable, mfOk | mfIconWarning);
                btnUpdate->setChecked(false);
                m_model->SetEditable(false);
            }
        });
    });
    connect(btnGridType, &QToolButton::clicked, this,
            [this] { SetVerticalShown(!m_verticalShown); });
    connect(btnCopy, &QToolButton::clicked, this,
            [this] { RunGuarded([&] { CopyToClipboard(); }); });
    connect(btnExcel, &QToolButton::clicked, this, [this] {
        RunGuarded([&] {
            // An empty path means nothing was written (cancelled, stopped or closed), so no
            // message is shown.
            if (!ExportToWorkbook().isEmpty())
                ShowMsg(kWritten);
        });
    });
    connect(btnIns, &QToolButton::clicked, this, [this] {
        RunGuarded([&] {
            // Pending edits are written first; if any is refused or the read is stopped, no record
            // is inserted.
            if (!ApplyUpdates())
                return;
            // The new record goes at the current record (the column in the horizontal grid), or at
            // row 0 when there is no current cell.
            const int row = std::max(0, Grid()->currentIndex().isValid()
                                            ? (m_verticalShown ? Grid()->currentIndex().row()
                                                               : Grid()->currentIndex().column())
                                            : 0);
            m_model->InsertRecord(row);
            const QModelIndex i = m_model->index(row, 0);
            // The current index is set on grdData1 even when the horizontal grid is shown.
            grdData1->setCurrentIndex(i);
            m_currentRow = row;
        });
    });
    connect(btnDel, &QToolButton::clicked, this, [this] {
        RunGuarded([&] {
            if (RowCount() == 0)
                return;
            if (ShowMsg(kDeleteQuestion, mfOkCancel | mfIconQuestion) != mrOk)
                return;
            QList<int> rows;
            // Whole selected rows are used only in the vertical grid. Otherwise, or when no full
            // row is selected, only the current record is deleted.
            const QModelIndexList selected =
                m_verticalShown ? grdData1->selectionModel()->selectedRows() : QModelIndexList();
            for (const QModelIndex &i : selected)
                rows << i.row();
            if (rows.isEmpty()) {
                QModelIndex i = Grid()->currentIndex();
                if (!i.isValid())
                    return;
                rows << (m_verticalShown ? i.row() : i.column());
            }
            DeleteRows(rows);
        });
    });
    // where: 0 first, 1 previous, 2 next, 3 last. The current field is kept, and only the record
    // moves.
    auto move = [this](int where) {
        QTableView *grid = Grid();
        if (RowCount() == 0)
            return;
        QModelIndex cur = grid->currentIndex();
        int row = cur.isValid() ? (m_verticalShown ? cur.row() : cur.column()) : 0;
        const int col = cur.isValid() ? (m_verticalShown ? cur.column() : cur.row()) : 0;
        if (where == 0)
            row = 0;
        else if (where == 3) {
            // Last reads every row first; if Escape stops the read, it goes to the last row read
            // so far.
            FetchAll();
            // The rows just read are laid out first, or the grid scrolls within the old range.
            grid->doItemsLayout();
            row = RowCount() - 1;
        } else {
            // Moves are clamped: previous on row 0 stays at 0, and next on the last row stays on
            // it.
            row = std::clamp(row + (where == 1 ? -1 : 1), 0, RowCount() - 1);
        }
        // The proxy index takes (field, record), the reverse of the model's (record, field).
        grid->setCurrentIndex(m_verticalShown ? m_model->index(row, col)
                                              : m_transposed->index(col, row));
    };
    connect(btnFirst, &QToolButton::clicked, this, [move] { move(0); });
    connect(btnPrev, &QToolButton::clicked, this, [move] { move(1); });
    connect(btnNext, &QToolButton::clicked, this, [move] { move(2); });
    connect(btnLast, &QToolButton::clicked, this, [move] { move(3); });
}

// The grid that is shown now, chosen by direction.
QTableView *TfraData::Grid() const
{
    return m_verticalShown ? grdData1 : grdData2;
}

void TfraData::SetSession(HiRDBSession *session)
{
    // The old result is closed before the switch; a null session leaves the query with no
    // connection.
    Close();
    m_session = session;
    m_query->SetConnection(session ? &session->dmHiRDB->Connection : nullptr);
}

QStringList TfraData::ParamNames(const QString &sql)
{
    return SqlStatement(sql).parameterNames();
}

void TfraData::SetStatement(const QString &sql)
{
    SetStatement(SqlStatement(sql));
}

// A new statement clears the sort (column -1, ascending) but does not reopen; ApplySort and
// OpenData must follow.
void TfraData::SetStatement(const SqlStatement &sql)
{
    m_base = sql;
    m_sortColumn = -1;
    m_sortDescending = false;
}

void TfraData::ApplySort()
{
    Close();
    // The 0-based sort column is passed 1-based: -1 (no sort) gives 0, and field 3 gives 4.
    m_sorted = SortedStatement(m_base, m_sortColumn + 1, m_sortDescending);
    m_model->SetEditable(false);
}

// Throws ELuError when the session is not open, the row limit text is invalid, or the limit cannot
// be applied; false means the statement gave no result columns.
bool TfraData::OpenData()
{
    Close();
    if (!m_session || !m_session->IsOpen())
        throw ELuError(QStringLiteral("データベースに接続されていません。"));
    int limit = 0;
    if (!m_rowLimitText.isEmpty() && !ParseRowLimit(m_rowLimitText, limit))
        throw ELuError(RowLimitErrorText());
    SqlStatement sql;
    QString error;
    // m_sorted is empty when ApplySort has not run since the last statement, so the base statement
    // is used as it is.
    if (!RowLimitStatement(m_sorted.text().isEmpty() ? m_base : m_sorted, limit, sql, error))
        throw ELuError(error);

    // The worker lambda captures the query pointer and copies of the check flag and values instead
    // of this frame.
    TluSQLQuery *query = m_query.get();
    const bool paramCheck = m_paramCheck;
    const QStringList values = m_paramValues;
    RunWithCancel(
        m_session, this,
        [query, sql, paramCheck, values] {
            query->Close();
            query->SetParamCheck(paramCheck);
            query->SetSQL(sql);
            for (int i = 0; i < query->ParamCount(); ++i)
                query->SetParamValue(i, values.value(i));
            query->Open();
        },
        [query] { query->Cancel(); });
    // A statement without result columns is closed at once, and nothing is shown.
    if (query->FieldCount() == 0) {
        query->Close();
        afterOpenClose();
        return false;
    }
    m_model->Open(query);
    m_currentRow = -1;
    m_writable = false;
    // The old write target is cleared, so a result opened outside update mode stays read-only even
    // after the button is checked.
    m_target = TluWriteTarget();
    if (btnUpdate->isChecked())
        findWriteTarget();
    m_model->SetEditable(btnUpdate->isChecked() && m_writable);
    afterOpenClose();
    return true;
}

bool TfraData::OpenSQL(const QString &sql)
{
    SetStatement(sql);
    ApplySort();
    return OpenData();
}

void TfraData::Close()
{
    // The new result number makes a FetchAll already running stop reading this result.
    ++m_resultNumber;
    // Widths are saved before the model closes, because saveColumnWidths needs IsOpen.
    saveColumnWidths();
    dtpInputDate->hide();
    // Cleared so that a late picker change cannot write into the closed result.
    m_dateIndex = QPersistentModelIndex();
    m_model->Close();
    m_query->Close();
    m_writable = false;
    m_currentRow = -1;
    afterOpenClose();
}

bool TfraData::IsOpen() const
{
    return m_model->IsOpen();
}

void TfraData::SortBy(int column)
{
    // A statement with its own ORDER BY is not re-sorted by header clicks.
    if (!IsOpen() || HasOwnOrderBy(m_base))
        return;
    // A click on the sorted column again flips the direction; another column starts ascending.
    if (column == m_sortColumn)
        m_sortDescending = !m_sortDescending;
    else
        m_sortDescending = false;
    m_sortColumn = column;
    ApplySort();
    OpenData();
}

bool TfraData::UpdateMode() const
{
    return btnUpdate->isChecked();
}

void TfraData::SetUpdateMode(bool on)
{
    btnUpdate->setChecked(on);
    // No target lookup happens here; editing turns on only if the last OpenData found a target.
    m_model->SetEditable(on && m_writable);
}

int TfraData::RowCount() const
{
    return m_model->rowCount();
}

bool TfraData::AllFetched() const
{
    return !m_model->canFetchMore(QModelIndex());
}

bool TfraData::FetchAll()
{
    // Returns true once every row is read; false when stopped with Escape, when the result
    // changed, or when another FetchAll is already reading.
    if (AllFetched())
        return true;
    // Events run between steps: a second request meanwhile (the last row asked for again)
    // leaves the reading to this one.
    if (m_fetchingAll)
        return false;
    // The flag is reset on every exit, exceptions included.
    const QScopedValueRollback fetching(m_fetchingAll, true);
    ResetEscape();
    const SessionWorkScope work(m_session, this);
    TluMainWindow *main = MainWindow();
    // A result opened or closed meanwhile (the statement run again) is not read on.
    const quint64 result = m_resultNumber;
    // Called between steps: it shows an open-ended progress (0, 0) and stops the read on Escape or
    // when Close has made a new result number.
    const bool all = m_model->FetchAll([this, main, result] {
        if (main)
            main->ShowProgress(0, 0);
        return EscapePressed() || m_resultNumber != result;
    });
    if (main)
        main->SetStatusText(2, QString());
    // Even when the model read to the end, a result changed meanwhile counts as not read.
    return all && m_resultNumber == result;
}

int TfraData::FieldCount() const
{
    return m_model->columnCount();
}

QString TfraData::FieldName(int column) const
{
    return m_model->Cache().Fields().value(column).Name;
}

QString TfraData::DisplayText(int row, int column) const
{
    return m_model->DisplayText(row, column);
}

void TfraData::SetVerticalShown(bool vertical)
{
    m_verticalShown = vertical;
    // Only the shown grid changes; the model and the result stay open.
    m_stack->setCurrentWidget(vertical ? grdData1 : grdData2);
}

void TfraData::afterOpenClose()
{
    const bool open = IsOpen();
    for (QToolButton *b : {btnCopy, btnExcel, btnFirst, btnPrev, btnNext, btnLast})
        b->setEnabled(open);
    btnIns->setEnabled(open && m_model->Editable());
    btnDel->setEnabled(open && m_model->Editable());
    // With AutoCommit on, an open result always has a transaction begun; a failure to begin is
    // passed over.
    if (open && m_session && Option.AutoCommit && !m_session->dmHiRDB->Connection.InTransaction()) {
        try {
            m_session->dmHiRDB->Connection.BeginTrans();
        } catch (...) {
        }
    }
    // Auto-sizing is skipped from 100 fields up. Each column fits its contents but is capped at
    // DataColWidthV characters of 'A', so with 30 a long column stops at the width of thirty 'A's.
    if (open && FieldCount() < 100) {
        QScopedValueRollback<bool> own(m_settingWidths, true);
        const int widest = grdData1->fontMetrics().horizontalAdvance(
            QString(Option.DataColWidthV, QLatin1Char('A')));
        grdData1->resizeColumnsToContents();
        for (int c = 0; c < FieldCount(); ++c)
            if (grdData1->columnWidth(c) > widest)
                grdData1->setColumnWidth(c, widest);
        // Saved widths, which replace the auto-sizes, apply only inside the table window.
        if (ownedByTableWindow())
            restoreColumnWidths();
    }
    // Cleared after the sizing by code, so only later user resizes are saved.
    m_verticalWidthsChanged = false;
    m_horizontalWidth = 0;
    emit DataOpenedOrClosed();
}

void TfraData::findWriteTarget()
{
    QString schema, name;
    // Only a statement that SelectTargetTable maps to one table can be written back.
    if (!SelectTargetTable(m_base, schema, name))
        return;
    TluWriteTarget target;
    target.Schema = schema;
    target.Name = name;
    // With no schema in the statement, the dictionary is searched under the session's user ID in
    // upper case.
    const QString dictSchema = schema.isEmpty() ? m_session->UserID().toUpper() : schema;
    TluSQLQuery dict(&m_session->dmHiRDB->Connection);
    QStringList tableColumns;
    QStringList keyColumns;
    try {
        dict.SetSQL(TableColumnsSQL());
        dict.SetParamByName(QStringLiteral("SCHEMA"), dictSchema);
        dict.SetParamByName(QStringLiteral("NAME"), name);
        dict.Open();
        for (; !dict.Eof(); dict.Next())
            tableColumns << dict.AsString(0);
        dict.Close();
        dict.SetSQL(PrimaryKeySQL());
        dict.SetParamByName(QStringLiteral("SCHEMA"), dictSchema);
        dict.SetParamByName(QStringLiteral("NAME"), name);
        dict.Open();
        for (; !dict.Eof(); dict.Next())
            keyColumns << dict.AsString(0);
        dict.Close();
    } catch (const ELuError &) {
        // Any dictionary error leaves the result read-only, with no message.
        return; // not a table the dictionary knows: read-only
    }
    if (tableColumns.isEmpty())
        return;
    const QList<TluFieldDef> &fields = m_model->Cache().Fields();
    for (const TluFieldDef &f : fields) {
        // Every result field must be a column of the table by name, ignoring case; one expression
        // or renamed field makes the whole result read-only.
        if (!tableColumns.contains(f.Name, Qt::CaseInsensitive))
            return; // an expression or a renamed column cannot be written back
        target.Columns << f.Name;
        // Blob marks columns of a blob type or long data, per result column.
        target.Blob << (TluDataModel::IsBlobType(f.SqlType) || f.IsLong);
    }
    // KeyFields holds, for each primary key column, its index in the result. For key (ID, SUB)
    // with only ID selected, SUB is not found and the list is emptied, but the result stays
    // writable.
    for (const QString &key : keyColumns) {
        int found = -1;
        for (int i = 0; i < target.Columns.size() && found < 0; ++i)
            if (target.Columns[i].compare(key, Qt::CaseInsensitive) == 0)
                found = i;
        if (found < 0) {
            target.KeyFields.clear(); // the key is not complete in the result
            break;
        }
        target.KeyFields << found;
    }
    m_target = target;
    m_writable = true;
}

void TfraData::currentRowChanged(int previous)
{
    // No write while ApplyUpdates or DeleteRows runs, or when there was no previous record.
    if (m_applying || previous < 0)
        return;
    RunGuarded([&] { ApplyUpdates(); });
}

void TfraData::SetValue(int row, int column, const QVariant &value)
{
    m_model->setData(m_model->index(row, column), value, Qt::EditRole);
}

void TfraData::InsertRow(int row)
{
    if (!ApplyUpdates())
        return;
    m_model->InsertRecord(row);
}

void TfraData::DeleteRows(QList<int> rows)
{
    // Highest row first, so a deletion does not move the rows still to delete: {2, 5} deletes 5
    // and then 2.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    // Current-row changes caused by the deletions do not each start a write; one ApplyUpdates
    // follows.
    m_applying = true;
    for (int r : rows)
        if (r >= 0 && r < RowCount())
            m_model->DeleteRecord(r);
    m_applying = false;
    ApplyUpdates();
    // A writable result is read again so that the grid shows what the database now holds.
    if (m_writable) {
        ApplySort();
        OpenData();
    }
}

bool TfraData::ApplyUpdates()
{
    // True means nothing is left unwritten: also when the result is closed, read-only or already
    // being written.
    if (!IsOpen() || !m_writable || m_applying)
        return true;
    TluRowCache &cache = m_model->Cache();
    if (cache.PendingRows().isEmpty() && cache.PendingDeletes().isEmpty())
        return true;
    // A commit ends the open cursor: read the rest of the result before the first write, in
    // steps that Escape stops. Stopped, nothing is written and the changes stay.
    if (!FetchAll()) {
        ShowMsg(kWriteNotStarted, mfOk | mfIconWarning);
        return false;
    }
    m_applying = true;
    // Every row has been read by now, so the query is closed and the cache is detached before any
    // statement runs on the connection.
    m_query->Close();
    cache.Detach();

    TluSQLConnection &conn = m_session->dmHiRDB->Connection;
    bool allWritten = true;
    auto countOf = [&](const TluBoundSQL &s) {
        TluSQLQuery q(&conn);
        q.SetSQL(s.sql);
        for (int i = 0; i < s.params.size(); ++i)
            q.SetParamValue(i, s.params[i]);
        q.Open();
        // The count is the first column of the first row, or 0 when the query returns no row.
        const qint64 n = q.Eof() ? 0 : q.Value(0).toLongLong();
        q.Close();
        return n;
    };
    auto execute = [&](const TluBoundSQL &s) {
        TluSQLQuery q(&conn);
        q.SetSQL(s.sql);
        for (int i = 0; i < s.params.size(); ++i)
            q.SetParamValue(i, s.params[i]);
        return q.ExecSQL();
    };
    auto afterRow = [&] {
        // With AutoCommit, each successful row write is committed at once and a new transaction
        // begins; errors here are passed over.
        if (Option.AutoCommit && conn.InTransaction()) {
            try {
                conn.CommitTrans();
                conn.BeginTrans();
            } catch (...) {
            }
        }
    };
    // Set when the session's transaction had to be rolled back: nothing more is written and
    // the rows are read again, since what they show is gone.
    bool rolledBack = false;
    // Rolls back the session's transaction and begins a new one; errors are passed over.
    auto undo = [&] {
        try {
            if (conn.InTransaction()) {
                conn.RollbackTrans();
                conn.BeginTrans();
            }
        } catch (...) {
        }
    };
    // Writes one statement whose condition must hit exactly one row; false (told) otherwise.
    auto writeOne = [&](const TluBoundSQL &s, const TluBoundSQL *count) -> bool {
        try {
            // Deletes and updates first count the rows their condition hits, and are not run
            // unless that count is 1.
            if (count) {
                const qint64 n = countOf(*count);
                if (n != 1) {
                    ShowMsg(kNotOneRow.arg(n), mfOk | mfIconWarning);
                    return false;
                }
            }
            const qint64 affected = execute(s);
            // More than one row changed: the write is undone by rolling back, and only without
            // AutoCommit does this drop earlier uncommitted work too, which forces a reread.
            if (affected > 1) {
                undo();
                // With AutoCommit on the transaction held this row's write alone.
                rolledBack = !Option.AutoCommit;
                ShowMsg((rolledBack ? kTransactionRolledBack : kNotOneRow).arg(affected),
                        mfOk | mfIconWarning);
                return false;
            }
            if (affected != 1) { // nothing was changed: nothing to undo
                ShowMsg(kNotOneRow.arg(affected), mfOk | mfIconWarning);
                return false;
            }
        } catch (const ELuError &e) {
            ShowMsg(e.message(), mfOk | mfIconWarning);
            return false;
        }
        afterRow();
        return true;
    };

    // Deletes run before updates and inserts. Each pending delete is dropped from the list whether
    // it was written or not.
    while (!rolledBack && !cache.PendingDeletes().isEmpty()) {
        const QVariantList original = cache.PendingDeletes().first();
        const TluBoundSQL count = CountRowSQL(m_target, original);
        if (!writeOne(DeleteRowSQL(m_target, original), &count))
            allWritten = false;
        cache.DropPendingDelete(0);
    }
    // A copy, because AcceptRow changes the cache's pending list during the loop.
    const QList<int> rows = cache.PendingRows();
    QList<int> refused;
    for (int row : rows) {
        if (rolledBack)
            break;
        bool ok;
        // Inserted rows have no original values to count against, so they run without a count.
        if (cache.RowState(row) == TluRowCache::rsInserted) {
            ok = writeOne(InsertRowSQL(m_target, cache.RowValues(row)), nullptr);
        } else {
            const QVariantList original = cache.OriginalValues(row);
            const TluBoundSQL count = CountRowSQL(m_target, original);
            ok = writeOne(
                UpdateRowSQL(m_target, original, cache.RowValues(row), cache.ChangedFields(row)),
                &count);
        }
        if (ok)
            cache.AcceptRow(row);
        else
            refused << row;
    }
    // A refused change is dropped: the cache shows the row as the database holds it.
    std::sort(refused.begin(), refused.end(), std::greater<int>());
    // Refused rows are reverted highest first, so a revert that removes a row leaves the lower
    // indexes valid.
    for (int row : refused) {
        m_model->RevertRecord(row);
        allWritten = false;
    }
    // Refreshes the record indicator of every row, since row states changed.
    emit m_model->headerDataChanged(Qt::Vertical, 0, std::max(0, RowCount() - 1));
    m_applying = false;
    // After a rollback the shown rows may no longer match the database, so the result is reopened.
    if (rolledBack) {
        ApplySort();
        OpenData();
    }
    return allWritten;
}

void TfraData::CopyToClipboard()
{
    if (!IsOpen())
        return;
    // PasteColumn 1 means comma separated, anything else tab; PasteTitle 0 or 1 copies headings, 2
    // does not.
    QChar sep = Option.PasteColumn == 1 ? QLatin1Char(',') : QLatin1Char('\t');
    bool titles = Option.PasteTitle < 2;
    if (Option.PasteDialog) {
        QList<TluInputOption> options{{kCopyTitles, titles}, {kCopyComma, sep == QLatin1Char(',')}};
        if (ShowCheckMessage(kCopyQuestion, mfYesNo | mfIconQuestion, options) != mrYes)
            return;
        titles = options[0].Checked;
        sep = options[1].Checked ? QLatin1Char(',') : QLatin1Char('\t');
        // Only the separator choice is saved to the options; the heading choice holds for this
        // copy alone.
        Option.PasteColumn = options[1].Checked ? 1 : 0;
    }
    QString text;
    if (titles) {
        QStringList heads;
        for (int c = 0; c < FieldCount(); ++c) {
            QString head;
            // With PasteTitle 1 a heading from ColumnHeading is used when one is set and not
            // empty; otherwise the field name.
            if (Option.PasteTitle == 1 && ColumnHeading)
                head = ColumnHeading(FieldName(c));
            heads << (head.isEmpty() ? FieldName(c) : head);
        }
        text = CsvLine(heads, sep);
    }
    ResetEscape();
    const SessionWorkScope work(m_session, this);
    TluMainWindow *main = MainWindow();
    int row = 0;
    for (;; ++row) {
        // Rows are read as the copy reaches them; the loop ends when the model has no more rows,
        // or a fetch adds none.
        if (row >= RowCount()) {
            if (!m_model->canFetchMore(QModelIndex()))
                break;
            m_model->fetchMore(QModelIndex());
            if (row >= RowCount())
                break;
        }
        // Escape and progress are checked every 1000 rows: at rows 0, 1000, 2000 and so on.
        if (row % 1000 == 0) {
            if (EscapePressed())
                break;
            if (main)
                main->ShowProgress(row + 1, RowCount());
        }
        QStringList values;
        values.reserve(FieldCount());
        for (int c = 0; c < FieldCount(); ++c)
            values << m_model->CopyText(row, c);
        text += CsvLine(values, sep);
    }
    if (main)
        main->SetStatusText(2, QString());
    // After Escape the rows copied so far still go to the clipboard.
    QGuiApplication::clipboard()->setText(text);
    ShowMsg(kCopied);
}

QString TfraData::ExportToWorkbook()
{
    if (!IsOpen())
        return {};
    namespace x = platform::xlsx;
    // The rows as the database holds them now; rows edited here and not yet written are
    // what the user wants out, so they are not read over.
    if (Option.ExcelRefresh && m_model->Cache().PendingRows().isEmpty() &&
        m_model->Cache().PendingDeletes().isEmpty() && !OpenData())
        return {};
    // Stopped with Escape, or failed: no workbook of part of the rows.
    if (!FetchAll())
        return {};
    // The suggested file name is the object name, or "SQL", then '_', the current date and time as
    // yyyyMMdd_HHmmss, and ".xlsx".
    const QString path = WorkbookExportPath(
        this, (m_objectName.isEmpty() ? QStringLiteral("SQL") : m_objectName) + QLatin1Char('_') +
                  QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")) +
                  QStringLiteral(".xlsx"));
    if (path.isEmpty())
        return {};
    try {
        // A form workbook, when set, receives the rows on its sheet; otherwise a new book.
        x::Workbook book = !Option.ExcelForm.isEmpty() && QFileInfo::exists(Option.ExcelForm)
                               ? x::Workbook::open(Option.ExcelForm)
                               : x::Workbook(QStringLiteral("Sheet1"));
        x::Worksheet sheet =
            Option.ExcelSheet.isEmpty() ? book.sheet(0) : book.sheet(Option.ExcelSheet);
        // A sheet name not found in the book falls back to the first sheet.
        if (sheet.isNull())
            sheet = book.sheet(0);
        // The option offsets count from 0 and cells from 1, and negatives count as 0: ExcelTop 2
        // starts at row 3.
        const int top = std::max(0, Option.ExcelTop) + 1;
        const int left = std::max(0, Option.ExcelLeft) + 1;
        const QList<TluFieldDef> &fields = m_model->Cache().Fields();
        QList<x::CellRow> rows; // record by record; turned for the horizontal direction
        // ExcelTitle 2 writes no heading row; 1 prefers ColumnHeading, as the copy does.
        if (Option.ExcelTitle != 2) {
            x::CellRow heads;
            for (int c = 0; c < FieldCount(); ++c) {
                QString head;
                if (Option.ExcelTitle == 1 && ColumnHeading)
                    head = ColumnHeading(FieldName(c));
                heads << x::CellValue::text(head.isEmpty() ? FieldName(c) : head);
            }
            rows << heads;
        }
        for (int r = 0; r < RowCount(); ++r) {
            x::CellRow cells;
            for (int c = 0; c < FieldCount(); ++c) {
                const QString t = m_model->CopyText(r, c);
                // An empty text gives an empty cell; numeric types are written as numbers from
                // their text, and all others as text.
                if (t.isEmpty())
                    cells << x::CellValue();
                else if (TluDataModel::IsNumericType(fields[c].SqlType))
                    cells << x::CellValue::numberText(t);
                else
                    cells << x::CellValue::text(t);
            }
            rows << cells;
        }
        // ExcelMode 1 turns the rows so that each record is a column: turned[c] collects field c
        // of each row. Three fields, two records and headings give three rows of three cells.
        if (Option.ExcelMode == 1) {
            QList<x::CellRow> turned(FieldCount());
            for (const x::CellRow &row : rows)
                for (int c = 0; c < row.size(); ++c)
                    turned[c] << row[c];
            sheet.writeRange(top, left, turned);
        } else {
            for (int r = 0; r < rows.size(); ++r)
                sheet.streamRow(top + r, rows[r], left);
        }
        book.save(path);
    } catch (const x::XlsxError &e) {
        // Workbook errors reach the caller as ELuError.
        throw ELuError(QString::fromUtf8(e.what()));
    }
    return path;
}

QString TfraData::Summarise(TluSummaryKind kind, int column)
{
    // Runs the summary over the base statement, so the sort and the row limit do not apply;
    // returns the message shown, or empty.
    if (!IsOpen() || !m_session)
        return {};
    const QString field = FieldName(column);
    TluSQLQuery q(&m_session->dmHiRDB->Connection);
    QString result;
    bool isNull = false;
    try {
        q.SetParamCheck(false);
        q.SetSQL(SummaryStatement(kind, field, m_base));
        RunWithCancel(
            m_session, this, [&] { q.Open(); }, [&] { q.Cancel(); });
        isNull = q.Eof() || q.IsNull(0);
        if (!isNull)
            result = q.AsString(0);
        q.Close();
    } catch (const EAbort &) {
        // A cancel passes on to the caller; other database errors give the failure message.
        throw;
    } catch (const ELuError &) {
        ShowMsg(kSummaryFailed, mfOk | mfIconWarning);
        return {};
    }
    // No row or a NULL result both give the no-records message.
    if (isNull) {
        ShowMsg(kNoRecords, mfOk | mfIconWarning);
        return {};
    }
    const QString message = SummaryMessage(kind, field, result);
    ShowMsg(message);
    return message;
}

QModelIndex TfraData::sourceIndex(const QModelIndex &index) const
{
    // Only indexes of the horizontal grid need mapping; model indexes pass through.
    if (index.model() == m_transposed)
        return m_transposed->mapToSource(index);
    return index;
}

// One tab-separated line per row in the order given, without headings.
QString TfraData::RecordText(const QList<int> &rows) const
{
    QString text;
    for (int row : rows) {
        QStringList values;
        for (int c = 0; c < FieldCount(); ++c)
            values << m_model->CopyText(row, c);
        text += CsvLine(values, QLatin1Char('\t'));
    }
    return text;
}

void TfraData::editButtonClicked(const QModelIndex &viewIndex)
{
    const QModelIndex index = sourceIndex(viewIndex);
    // Works only in an editable result on a cell the model lets be edited.
    if (!index.isValid() || !m_model->Editable() || !(m_model->flags(index) & Qt::ItemIsEditable))
        return;
    switch (EditButtonOf(m_model->Cache().Fields().value(index.column()).SqlType)) {
    case TluEditButton::Text:
        editString(index);
        break;
    case TluEditButton::Date:
    case TluEditButton::DateTime:
        editDate(index, viewIndex);
        break;
    case TluEditButton::None:
        break;
    }
}

void TfraData::editString(const QModelIndex &index)
{
    QString text = m_model->CopyText(index.row(), index.column());
    TfrmEditString dialog(this);
    // The cell is written only when the dialog is accepted.
    if (dialog.Execute(text))
        m_model->setData(index, text, Qt::EditRole);
}

void TfraData::editDate(const QModelIndex &index, const QModelIndex &viewIndex)
{
    m_dateOnly = EditButtonOf(m_model->Cache().Fields().value(index.column()).SqlType) ==
                 TluEditButton::Date;
    // The start value comes from a date-time value, or from text read with the date-time format
    // and then the date format; NULL or unreadable text starts at midnight today.
    const QVariant value = m_model->Cache().Value(index.row(), index.column());
    QDateTime start = value.toDateTime();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        start = QDateTime::fromString(text, kDateTimeFormat);
        if (!start.isValid())
            start = QDateTime(QDate::fromString(text, kDateFormat), QTime(0, 0));
    }
    if (value.isNull() || !start.isValid())
        start = QDateTime(QDate::currentDate(), QTime(0, 0));
    // The index is cleared before the start value is set, so the dateTimeChanged this causes
    // writes nowhere; it is set right after.
    m_dateIndex = QPersistentModelIndex();
    dtpInputDate->setDisplayFormat(m_dateOnly ? kDateFormat : kDateTimeFormat);
    dtpInputDate->setDateTime(start);
    m_dateIndex = index;

    QTableView *grid = Grid();
    const QRect cell = grid->visualRect(viewIndex);
    // The cell rectangle is in viewport coordinates and is mapped to the frame; the picker is at
    // least its own size hint.
    const QPoint topLeft = grid->viewport()->mapTo(this, cell.topLeft());
    const QSize hint = dtpInputDate->sizeHint();
    dtpInputDate->setGeometry(topLeft.x(), topLeft.y(), std::max(cell.width(), hint.width()),
                              std::max(cell.height(), hint.height()));
    dtpInputDate->show();
    dtpInputDate->raise();
    dtpInputDate->setFocus();
    // The picker comes up with its drop-down open: the picker opens it on a press on its arrow.
    QStyleOptionComboBox arrow;
    arrow.initFrom(dtpInputDate);
    arrow.editable = true;
    arrow.frame = true;
    arrow.subControls = QStyle::SC_All;
    const QPoint at =
        dtpInputDate->style()
            ->subControlRect(QStyle::CC_ComboBox, &arrow, QStyle::SC_ComboBoxArrow, dtpInputDate)
            .center();
    // A press at the centre of the arrow, measured as a combo box arrow in the current style,
    // opens the calendar at once.
    QMouseEvent press(QEvent::MouseButtonPress, at, dtpInputDate->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dtpInputDate, &press);
}

void TfraData::writePickedDate()
{
    // Nothing is written unless editDate has set a target cell.
    if (!m_dateIndex.isValid())
        return;
    m_model->setData(m_dateIndex,
                     dtpInputDate->dateTime().toString(m_dateOnly ? kDateFormat : kDateTimeFormat),
                     Qt::EditRole);
}

bool TfraData::ownedByTableWindow() const
{
    // Walks up every ancestor for one named "frmTable".
    for (const QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (w->objectName() == QStringLiteral("frmTable"))
            return true;
    return false;
}

int TfraData::defaultHorizontalWidth() const
{
    return grdData2->fontMetrics().horizontalAdvance(
        QString(Option.DataColWidthH, QLatin1Char('A')));
}

void TfraData::restoreColumnWidths()
{
    // Without an object name no file is read, so the widths fall back to the auto-sizes and the
    // DataColWidthH default.
    TluColumnWidths widths; // none kept when there is no file
    if (!m_objectName.isEmpty())
        ReadColumnWidths(ColumnWidthFilePath(TempFolder(), m_objectName), widths);
    for (int c = 0; c < FieldCount(); ++c)
        if (const int w = widths.VerticalWidth(FieldName(c)); w > 0)
            grdData1->setColumnWidth(c, w);
    grdData2->horizontalHeader()->setDefaultSectionSize(
        widths.HorizontalAll > 0 ? widths.HorizontalAll : defaultHorizontalWidth());
}

void TfraData::saveColumnWidths()
{
    // Saves only for an open result in the table window, with fewer than 100 fields, an object
    // name, and a user resize since the last save.
    if (!IsOpen() || (!m_verticalWidthsChanged && m_horizontalWidth == 0) || FieldCount() >= 100 ||
        m_objectName.isEmpty() || !ownedByTableWindow())
        return;
    const QString path = ColumnWidthFilePath(TempFolder(), m_objectName);
    TluColumnWidths widths;
    // The file is read first, so that a save of one direction keeps what is stored for the other.
    ReadColumnWidths(path, widths);
    if (m_verticalWidthsChanged) {
        // Columns not in this result keep what the file had for them.
        TluColumnWidths shown;
        for (int c = 0; c < FieldCount(); ++c)
            shown.Vertical.append({FieldName(c), grdData1->columnWidth(c)});
        // Widths of fields not in this result are kept after those shown, found by a width of 0 in
        // this result.
        for (const auto &kept : std::as_const(widths.Vertical))
            if (shown.VerticalWidth(kept.first) == 0)
                shown.Vertical.append(kept);
        widths.Vertical = shown.Vertical;
    }
    if (m_horizontalWidth > 0)
        widths.HorizontalAll = m_horizontalWidth;
    // The flags are cleared before the write, so a write that fails is not tried again.
    m_verticalWidthsChanged = false;
    m_horizontalWidth = 0;
    // Widths are a convenience: a file that cannot be written is passed over.
    WriteColumnWidths(path, widths);
}

void TfraData::showRecordMenu(const QPoint &globalPos)
{
    // Only where records can be edited, as the update button is.
    if (!IsOpen() || !btnUpdate->isVisibleTo(this))
        return;
    QMenu menu(this);
    FillRecordMenu(menu);
    menu.exec(globalPos);
}

void TfraData::recordMenuOn(QHeaderView *indicator)
{
    indicator->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is shown where the header was clicked, mapped to screen coordinates.
    connect(indicator, &QWidget::customContextMenuRequested, this,
            [this, indicator](const QPoint &p) { showRecordMenu(indicator->mapToGlobal(p)); });
}

void TfraData::FillRecordMenu(QMenu &menu)
{
    QTableView *grid = Grid();
    // Insert and delete click the buttons, so they run the same checks and confirmation.
    QAction *ins =
        menu.addAction(QStringLiteral("レコードの挿入(&I)"), btnIns, &QToolButton::click);
    menu.addAction(QStringLiteral("レコードのコピー(&C)"), this, [this, grid] {
        QList<int> rows;
        const QModelIndexList selected = grid->selectionModel()->selectedIndexes();
        // Collects each record once, as a source row, from every selected cell, in either grid.
        for (const QModelIndex &i : selected) {
            const int row = sourceIndex(i).row();
            if (!rows.contains(row))
                rows << row;
        }
        std::sort(rows.begin(), rows.end());
        // With one record or none selected, only the current cell's text is copied.
        if (rows.size() <= 1) {
            const QModelIndex i = sourceIndex(grid->currentIndex());
            if (i.isValid())
                QGuiApplication::clipboard()->setText(m_model->CopyText(i.row(), i.column()));
            return;
        }
        QGuiApplication::clipboard()->setText(RecordText(rows));
    });
    QAction *paste = menu.addAction(QStringLiteral("レコードの貼り付け(&V)"), this, [this, grid] {
        const QModelIndex i = sourceIndex(grid->currentIndex());
        // The clipboard text is written whole into the current cell.
        if (i.isValid())
            m_model->setData(i, QGuiApplication::clipboard()->text(), Qt::EditRole);
    });
    QAction *del =
        menu.addAction(QStringLiteral("レコードの削除(&D)"), btnDel, &QToolButton::click);
    ins->setEnabled(btnIns->isEnabled());
    del->setEnabled(btnDel->isEnabled());
    // Paste is enabled whenever insert is, that is, for an open editable result.
    paste->setEnabled(btnIns->isEnabled());
}

void TfraData::showColumnMenu(const QPoint &globalPos)
{
    if (!IsOpen())
        return;
    QHeaderView *header =
        m_verticalShown ? grdData1->horizontalHeader() : grdData2->verticalHeader();
    const QPoint local = header->mapFromGlobal(globalPos);
    // In the vertical grid the field is found by x on the column header, in the horizontal grid by
    // y on the row header.
    const int column = header->logicalIndexAt(m_verticalShown ? local.x() : local.y());
    if (column < 0)
        return;
    QMenu menu(this);
    menu.addAction(QStringLiteral("並び替え(&S)"), this,
                   [this, column] { RunGuarded([&] { SortBy(column); }); });
    QMenu *sub = menu.addMenu(QStringLiteral("集計情報を表示(&T)"));
    // The five summary kinds, each with its menu text; each action summarises the clicked field.
    const std::pair<const char *, TluSummaryKind> entries[] = {{"件数(&C)", smCount},
                                                               {"合計(&S)", smSum},
                                                               {"平均(&A)", smAvg},
                                                               {"最大(&M)", smMax},
                                                               {"最小(&N)", smMin}};
    for (const auto &e : entries) {
        const TluSummaryKind kind = e.second;
        sub->addAction(QString::fromUtf8(e.first), this,
                       [this, kind, column] { RunGuarded([&] { Summarise(kind, column); }); });
    }
    menu.exec(globalPos);
}
