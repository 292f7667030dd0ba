#pragma once

#include "components/luforms.h"
#include "sqlexec/routinecall.h"

class HiRDBSession;
class QLineEdit;
class QPlainTextEdit;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class TfrmExecProc;

// Opens the stored program window for a procedure (kind 51) or function (52) on the session
// of window (an object list or a child window of it). specificName picks one overload;
// empty takes the first by specific name. Nothing opens, and null comes back, when the
// session has no routines in its dictionary.
TfrmExecProc *OpenExecProcedure(QWidget *window, int kind, const QString &schema,
                                const QString &name, const QString &specificName = QString());

// Wires "実行(&E)" of the object list and the work space to OpenExecProcedure.
void InstallExecProcedure();

// Stored program execution: runs one procedure or function with the values typed into its
// parameter list and shows what came back.
class TfrmExecProc : public TluForm
{
    Q_OBJECT
public:
    TfrmExecProc(QWidget *owner, int kind, const QString &schema, const QString &name,
                 const QString &specificName);

    HiRDBSession *Session() const;
    const QList<RoutineParam> &Params() const { return m_params; }
    QTreeWidget *ParamList() const { return lstParam; }
    QLineEdit *ParamEditor() const { return txtParam; }
    QPlainTextEdit *Output() const { return txtOutput; }
    // 0 before the first run, 1 after a successful one, 2 after a failed one.
    int RunState() const { return m_runState; }

    // Reads the parameters of the routine from the dictionary.
    void LoadParameters();
    // Sets the value of the node at index, as typing it would.
    void SetValue(int index, const QString &value);
    void btnExecClick();

    // TluForm
    void AfterCreate() override;
    void BeforeClose() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void createControls();
    void nodeSelected();
    void placeEditor();
    void storeEditor();
    void showValues();
    void selectStep(int step);

    int m_kind;
    QString m_schema;
    QString m_name;
    QString m_specificName;
    QList<RoutineParam> m_params;
    QTreeWidgetItem *m_editingNode = nullptr;
    int m_runState = 0;

    QLineEdit *cmbSchema = nullptr;
    QLineEdit *txtName = nullptr;
    QTreeWidget *lstParam = nullptr;
    QLineEdit *txtParam = nullptr;
    QPlainTextEdit *txtOutput = nullptr;
    QSplitter *m_splitter = nullptr;
};
