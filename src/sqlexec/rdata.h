#pragma once

#include "sqlexec/datasql.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class HiRDBSession;
class QAction;
class QDateTimeEdit;
class QHeaderView;
class QMenu;
class QModelIndex;
class QStackedWidget;
class QTableView;
class QToolButton;
class QTransposeProxyModel;
class TluDataModel;
class TluSQLQuery;

// The result frame: shows the rows of one query, fetched in blocks as the view needs them
// (the first block at once), in a vertical or horizontal grid; sorts, summarises, copies to
// the clipboard or a workbook, and writes edited rows back to the query's table one row at a
// time. Runs on the GUI thread; only the statement itself runs on a worker.
class TfraData : public QWidget
{
    Q_OBJECT
public:
    explicit TfraData(QWidget *parent = nullptr);
    ~TfraData() override;

    // The session whose connection runs the statements (not owned; null detaches). Close the
    // frame (or destroy it) before the session closes: its open query belongs to the
    // session's connection.
    void SetSession(HiRDBSession *session);
    HiRDBSession *Session() const { return m_session; }

    // schema + "." + name of the table or view shown; "SQL" in the SQL window.
    QString ObjectName() const { return m_objectName; }
    void SetObjectName(const QString &name) { m_objectName = name; }

    // The owner's row-count text ("" for no limit); checked by OpenData.
    void SetRowLimitText(const QString &text) { m_rowLimitText = text; }
    QString RowLimitText() const { return m_rowLimitText; }

    // Parameter markers of the statement (off for CREATE statements) and their values in
    // order, as the SQL window's bind-variable grid gives them.
    void SetParamCheck(bool on) { m_paramCheck = on; }
    void SetParamValues(const QStringList &values) { m_paramValues = values; }
    // The names of the :NAME markers of a statement text (as the query finds them).
    static QStringList ParamNames(const QString &sql);

    // BaseSQL := sql; the sort is cleared.
    void SetStatement(const QString &sql);
    void SetStatement(const SqlStatement &sql);
    QString BaseSQL() const { return m_base.text(); }
    // Rebuilds the query text from BaseSQL and the sort; sets the editable state.
    void ApplySort();
    // Runs the query text (on a worker; Escape cancels) and shows the first rows. Throws the
    // statement's error, ELuError for a bad row limit. A statement without a result set
    // leaves the frame closed and returns false.
    bool OpenData();
    // SetStatement + ApplySort + OpenData.
    bool OpenSQL(const QString &sql);
    // Closes the rows; pending changes are dropped.
    void Close();
    bool IsOpen() const;

    // The statement as sent (after sort and row limit).
    QString QueryText() const { return m_sorted.text(); }
    int SortColumn() const { return m_sortColumn; }
    bool SortDescending() const { return m_sortDescending; }
    // A title click on column (0-based): same column flips the direction, another starts
    // ascending; the data is reopened. Statements with ORDER BY are not re-sorted.
    void SortBy(int column);

    // The edit toggle (btnUpdate). Editable results are written back when the current row
    // changes, before an insert and after a delete.
    bool UpdateMode() const;
    void SetUpdateMode(bool on);
    // True when the open result can be written back (one table, every field a column).
    bool Writable() const { return m_writable; }

    // Rows in the cache (fetched so far) and whether every row has been fetched.
    int RowCount() const;
    bool AllFetched() const;
    // Reads the rest of the result with the Escape note on the status line; Escape stops it
    // with the rows read so far kept. False when stopped or when reading failed.
    bool FetchAll();
    int FieldCount() const;
    QString FieldName(int column) const;
    // The cell's display text ("(NULL)" for NULL with ShowNull on).
    QString DisplayText(int row, int column) const;

    // Editing through the frame (the grids call the same): value changes, insert at row,
    // delete rows; ApplyUpdates writes every pending row and returns false when a row was
    // refused (the user has been told).
    void SetValue(int row, int column, const QVariant &value);
    void InsertRow(int row);
    void DeleteRows(QList<int> rows);
    bool ApplyUpdates();

    // Output of every row (copy: clipboard; Excel: a workbook in Option.ExcelDir).
    void CopyToClipboard();
    // The workbook written, or "" when nothing was written. Throws on failure.
    QString ExportToWorkbook();
    // Rows as clipboard lines: fields joined by tabs, values quoted where needed.
    QString RecordText(const QList<int> &rows) const;
    // Summary of a column: the message shown, "" when it could not be computed.
    QString Summarise(TluSummaryKind kind, int column);

    // Vertical (one record per row) or horizontal (one record per column) display.
    bool VerticalShown() const { return m_verticalShown; }
    void SetVerticalShown(bool vertical);

    // The heading of a column for clipboard output with PasteTitle 1 (the owning window's
    // column grid); empty means the field name.
    std::function<QString(const QString &field)> ColumnHeading;

    QTableView *Grid() const;
    TluDataModel *Model() const { return m_model; }
    // The record menu (insert, copy, paste, delete) as the row indicator's pop-up shows it.
    void FillRecordMenu(QMenu &menu);
    // The in-place date picker (hidden until a date field's editor button is pressed).
    QDateTimeEdit *DatePicker() const { return dtpInputDate; }

signals:
    // After opening or closing (buttons and menus have been updated).
    void DataOpenedOrClosed();

private:
    void createControls();
    void afterOpenClose();
    void findWriteTarget();
    bool applyRow(int row);
    void showColumnMenu(const QPoint &pos);
    void showRecordMenu(const QPoint &pos);
    void recordMenuOn(QHeaderView *indicator);
    void editButtonClicked(const QModelIndex &viewIndex);
    void editString(const QModelIndex &index);
    void editDate(const QModelIndex &index, const QModelIndex &viewIndex);
    void writePickedDate();
    bool ownedByTableWindow() const;
    int defaultHorizontalWidth() const;
    void restoreColumnWidths();
    void saveColumnWidths();
    QModelIndex sourceIndex(const QModelIndex &index) const;
    void currentRowChanged(int previous);

    HiRDBSession *m_session = nullptr;
    std::unique_ptr<TluSQLQuery> m_query;
    TluDataModel *m_model = nullptr;
    QTransposeProxyModel *m_transposed = nullptr;
    QStackedWidget *m_stack = nullptr;
    QTableView *grdData1 = nullptr;
    QTableView *grdData2 = nullptr;
    QToolButton *btnUpdate = nullptr;
    QToolButton *btnGridType = nullptr;
    QToolButton *btnExcel = nullptr;
    QToolButton *btnCopy = nullptr;
    QToolButton *btnIns = nullptr;
    QToolButton *btnDel = nullptr;
    QToolButton *btnFirst = nullptr;
    QToolButton *btnPrev = nullptr;
    QToolButton *btnNext = nullptr;
    QToolButton *btnLast = nullptr;
    QDateTimeEdit *dtpInputDate = nullptr;

    QString m_objectName;
    QString m_rowLimitText;
    SqlStatement m_base;   // as given, read once
    SqlStatement m_sorted; // with the title-click sort; empty until ApplySort
    bool m_paramCheck = true;
    QStringList m_paramValues;
    int m_sortColumn = -1; // 0-based; -1 none
    bool m_sortDescending = false;
    bool m_verticalShown = true;
    bool m_writable = false;
    bool m_applying = false;
    bool m_fetchingAll = false;
    quint64 m_resultNumber = 0; // counts closes: tells a result from the one after it
    TluWriteTarget m_target;
    int m_currentRow = -1;
    QPersistentModelIndex m_dateIndex; // the field the date picker writes to
    bool m_dateOnly = false;
    // Column widths: set by the frame itself (not the user's), changed by the user.
    bool m_settingWidths = false;
    bool m_verticalWidthsChanged = false;
    int m_horizontalWidth = 0; // the user's last width in the horizontal grid; 0 none
};
