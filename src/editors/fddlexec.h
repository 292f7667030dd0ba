#pragma once

#include "editors/tablecompile.h"

#include <QDialog>

class DdlScriptRun;
class QCheckBox;
class QPushButton;
class TluMemo;

// The execution dialog of a definition window: runs the statements one by one with their
// log, stops at an error when asked (continue resumes), and reports the error count.
class TfrmDDLExec : public QDialog
{
    Q_OBJECT
public:
    TfrmDDLExec(QWidget *parent, DdlScriptRun &run);
    ~TfrmDDLExec() override;

    // Runs until the list ends or stops at an error.
    void Execute();
    bool Finished() const;

    TluMemo *txtLog = nullptr;
    QCheckBox *chkErrorStop = nullptr;
    QPushButton *btnContinue = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    DdlScriptRun &m_run;
    bool m_running = false;
};

// Runs the statements in the execution dialog over the disabled main window and returns
// when the dialog is closed. The run tells how it ended (finished, stopped, errors).
void RunDDL(DdlScriptRun &run);

class HiRDBSession;
class QObject;

// A compile answered by the program's dialogs: warnings with No as default, the preview
// when the setting asks for it, the execution dialog.
class DialogCompileHost : public TableCompileHost
{
public:
    // The session the statements run on and the window that compiles: both count as busy
    // while work or the execution dialog runs. Either may be null.
    HiRDBSession *Session = nullptr;
    const QObject *Owner = nullptr;

    bool Confirm(const QString &text) override;
    bool Preview(QStringList &lines, const QString &schema, const QString &name) override;
    void Run(DdlScriptRun &run) override;
    void Work(const std::function<void()> &work, const std::function<void()> &cancel) override;
};
