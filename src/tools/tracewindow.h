#pragma once

#include "components/luforms.h"

#include <QStringList>

class QComboBox;
class QDateEdit;
class QTimeEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// What SQL catch and the table access matrix share: the trace files of PDCLTPATH changed since
// the chosen date and time, read into a list whose last column is the statement, with
// explain, copy, Excel and clipboard output. One window of each kind per session.
class TfrmTraceWindow : public TluForm
{
    Q_OBJECT
public:
    TfrmTraceWindow(QWidget *owner, const QString &caption, const QString &settingsKey);

    QTreeWidget *List() const { return m_list; }
    QDateEdit *FromDate() const { return dtpFromDate; }
    QTimeEdit *FromTime() const { return dtpFromTime; }
    QComboBox *SessionBox() const { return cmbDBName; }

    // "表示(&V)": reads the files again into the list.
    void ShowTrace();
    // "SQL文をコピー(&C)": the selected statement to the clipboard.
    void CopySql();
    // "実行計画(&P)": the selected statement in a new SQL window, explained.
    void ExplainSql();
    // "エクセル出力" to path; "クリップボード出力".
    void ExportToWorkbook(const QString &path);
    void ExportToClipboard();

    QString SelectedSql() const;

    void DBChange() override;
    void BeforeClose() override;

protected:
    void ObjectListChanged() override;
    // Checks that may stop "表示" before anything is read (a message shown: false).
    virtual bool canShow() { return true; }
    // Reads the files into the list (emptied before); throws ELuError to stop with a message.
    virtual void fill(const QStringList &files) = 0;
    // Called after the session changed.
    virtual void sessionChanged() {}
    // The list with its columns; the last column is the statement.
    void setColumns(const QStringList &titles);
    // Adds the list's controls of the window's kind above the list.
    QWidget *optionsArea() const { return m_options; }
    // A new row in the list.
    QTreeWidgetItem *addRow(const QStringList &texts);
    QString m_baseName; // of the Excel file

private:
    void updateActions();
    void exportToWorkbook();

    QString m_caption;
    QString m_settingsKey;
    QDateEdit *dtpFromDate = nullptr;
    QTimeEdit *dtpFromTime = nullptr;
    QComboBox *cmbDBName = nullptr;
    QWidget *m_options = nullptr;
    QTreeWidget *m_list = nullptr;
    QToolButton *btnOutput = nullptr;
    QToolButton *btnExplain = nullptr;
    QToolButton *btnCopy = nullptr;
};

// The message when PDCLTPATH holds no trace file.
QString NoTraceFileText();

// Shows the window of the class already open on the current session, or opens one made by
// create. Nothing without a session.
void OpenTraceWindow(const QMetaObject &kind, TfrmTraceWindow *(*create)(QWidget *session));
