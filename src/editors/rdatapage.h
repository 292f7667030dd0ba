#pragma once

#include "sqlexec/datasql.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class HiRDBSession;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TfraData;

// The data page of the table and view windows: the filter and sort grid, the free WHERE text
// with its history per object, the row count, the display-column choice and the result frame
// that shows the rows.
class TfraDataPage : public QWidget
{
    Q_OBJECT
public:
    // rowCount > 0 starts the row count field with it, else with setting DefTopRecord.
    TfraDataPage(QWidget *parent, int rowCount);

    // The object whose rows are shown and its columns (names and types in definition
    // order): the condition grid keeps its conditions by column name; the WHERE history is
    // read when the object changes; a display-column choice that matches no column any more
    // falls back to all columns.
    void SetObject(HiRDBSession *session, const QString &schema, const QString &name,
                   const QStringList &columns, const QStringList &types);
    // Builds the statement from the page and opens it in the frame; a bad row count warns
    // and opens nothing. The free WHERE text goes to the top of its history, which is saved.
    void OpenData();
    // The statement OpenData would run, as the page stands (the view window explains it).
    QString Statement() const;
    // Back to all columns (after the object was changed).
    void ResetColumnChoice() { m_chosenColumns.clear(); }
    QStringList ChosenColumns() const { return m_chosenColumns; }
    void SetChosenColumns(const QStringList &columns) { m_chosenColumns = columns; }
    // Closes the frame and forgets the session (the window closes).
    void Detach();

    // Asked with the statement before it runs (the view window's bind variables): false
    // keeps it from running. May be empty.
    std::function<bool(const QString &sql)> BeforeOpen;

    QPushButton *btnExec = nullptr;          // データを表示
    QPushButton *btnWhere = nullptr;         // shows the condition grid
    QPushButton *btnGrdWhereClear = nullptr; // empties its conditions and sort
    QPushButton *btnColumns = nullptr;       // 表示項目の指定
    QLineEdit *txtRecord = nullptr;
    QComboBox *cmbWhere = nullptr;
    QTableWidget *grdWhere = nullptr;
    TfraData *fraData = nullptr;

private:
    QList<TluWhereRow> readWhere() const;
    // The condition rows, quoted where setting WhereAutoQuote asks for it.
    QList<TluWhereRow> whereRows() const;
    // TableDataSQL may complete the rows (OpenData stores them so).
    QString statementOf(QList<TluWhereRow> &rows) const;
    void writeWhere(const QList<TluWhereRow> &rows);
    void clearWhere();
    void chooseColumns();

    HiRDBSession *m_session = nullptr;
    QString m_schema;
    QString m_name;
    QStringList m_columns;
    QStringList m_types;
    QStringList m_chosenColumns; // empty: all columns
};
