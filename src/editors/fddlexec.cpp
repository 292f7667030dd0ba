/*
 * Shows a DDL script run in a dialog that logs each statement and can stop at an error. The
 * constructor installs the run's LogLine hook, and also its Around hook when the run can be
 * cancelled. The destructor removes both hooks, because m_run is a reference to a run that
 * outlives the dialog. RunDDL opens the dialog application-modal, starts Execute on the next event
 * cycle and blocks in a local event loop until the dialog is destroyed. DialogCompileHost answers
 * a table compile with these dialogs, the preview and cancellable work.
 */
#include "editors/fddlexec.h"

#include "editors/fddlpreview.h"

#include "base/globals.h"
#include "base/mainwindow.h"
#include "components/lumemo.h"
#include "components/luplacement.h"
#include "components/lusub.h"
#include "editors/ddlrun.h"
#include "session/dhirdb.h"
#include "session/sessionwork.h"
#include "sqlexec/runworker.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const TluPlacement kPlacement{.Key = QStringLiteral("GUI\\LOG"),
                              .Size = {560, 400},
                              .Position = TluPlacement::Place::Kept,
                              .EveryState = true};
const QString kTitle = QStringLiteral("スクリプト実行");
const QString kErrorStop = QStringLiteral("エラー発生時に処理を中断する");
const QString kContinue = QStringLiteral("継続(&U)");
const QString kCancel = QStringLiteral("中止(&A)");
const QString kExit = QStringLiteral("終了(&X)");
const QString kStopQuestion = QStringLiteral("処理を中断しますか？");
} // namespace

TfrmDDLExec::TfrmDDLExec(QWidget *parent, DdlScriptRun &run)
    : QDialog(parent)
    , m_run(run)
{
    setObjectName(QStringLiteral("frmDDLExec"));
    setWindowTitle(kTitle);
    auto *layout = new QVBoxLayout(this);
    txtLog = new TluMemo(this);
    txtLog->setReadOnly(true);
    layout->addWidget(txtLog);
    auto *buttons = new QHBoxLayout;
    chkErrorStop = new QCheckBox(kErrorStop, this);
    chkErrorStop->setChecked(true);
    buttons->addWidget(chkErrorStop);
    buttons->addStretch();
    btnContinue = new QPushButton(kContinue, this);
    btnContinue->setEnabled(false);
    btnCancel = new QPushButton(kCancel, this);
    buttons->addWidget(btnContinue);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnContinue, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { Execute(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::close);
    // With a way to cancel, statements run on a worker thread: the dialog keeps painting and
    // Escape stops a long statement (a row copy, an index build).
    if (m_run.Cancel)
        m_run.Around = [this, cancel = m_run.Cancel](const std::function<void()> &work) {
            RunWithCancel(nullptr, this, work, cancel);
        };
    // After each line, the cursor moves to the last line and events other than user input are
    // processed, so the log repaints between statements while clicks and keys wait.
    m_run.LogLine = [this](const QString &line) {
        txtLog->append(line + u'\n');
        txtLog->setCursorPosition(txtLog->lines() - 1, 0);
        const EventPumpScope pump(true);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };

    RestorePlacement(this, kPlacement);
}

TfrmDDLExec::~TfrmDDLExec()
{
    // Both hooks capture this dialog. They are cleared so that the run never calls back into a
    // deleted dialog.
    m_run.LogLine = nullptr;
    m_run.Around = nullptr;
}

bool TfrmDDLExec::Finished() const
{
    return m_run.Finished();
}

void TfrmDDLExec::Execute()
{
    // Guards against starting Execute again while a run is in progress, including through the
    // event processing in LogLine.
    if (m_running)
        return;
    m_running = true;
    btnContinue->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool done = m_run.Run(chkErrorStop->isChecked());
    QApplication::restoreOverrideCursor();
    m_running = false;
    // Run returns false when it stopped at an error with the check box ticked. Continue is then
    // enabled and resumes the run on the next click.
    if (!done) {
        btnContinue->setEnabled(true);
        btnContinue->setFocus();
        return;
    }
    btnCancel->setText(kExit);
    btnCancel->setFocus();
    // The dialog closes by itself only when there were no errors and the CloseDDL option is set.
    // Otherwise it stays open, with Cancel now labeled as Exit.
    if (m_run.ErrorCount() == 0 && Option.CloseDDL)
        close();
}

void TfrmDDLExec::closeEvent(QCloseEvent *event)
{
    // Closing is refused while statements run. An unfinished run closes only when the question is
    // answered Yes, and the question defaults to No. The placement is saved only when the close
    // goes ahead.
    if (m_running || (!m_run.Finished() &&
                      ShowMsg(kStopQuestion, mfYesNo | mfIconQuestion | mfDefButton2) != mrYes)) {
        event->ignore();
        return;
    }
    SavePlacement(this, kPlacement);
    event->accept();
}

void RunDDL(DdlScriptRun &run)
{
    // Application-modal: the main window takes no input until the dialog is closed.
    QPointer<TfrmDDLExec> dialog = new TfrmDDLExec(MainWidget(), run);
    // Closing deletes the dialog, and its destroyed signal ends the loop below, so RunDDL returns
    // only after the dialog is gone.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    dialog->show();
    // The dialog is the timer's context, so if it is deleted before the timer fires, the call is
    // dropped.
    QTimer::singleShot(0, dialog, [dialog] { RunGuarded([dialog] { dialog->Execute(); }); });
    loop.exec();
}

bool DialogCompileHost::Confirm(const QString &text)
{
    return ShowMsg(text, mfYesNo | mfIconWarning | mfDefButton2) == mrYes;
}

bool DialogCompileHost::Preview(QStringList &lines, const QString &schema, const QString &name)
{
    return PreviewDDL(lines, schema, name);
}

void DialogCompileHost::Run(DdlScriptRun &run)
{
    // The caller waits on its stack for the dialog: its window and session must outlive it.
    SessionWorkScope scope(Session, Owner);
    RunDDL(run);
    // Data statements of the run (a row copy) are not left pending either.
    if (Session)
        Session->CommitIfAutoCommit();
}

void DialogCompileHost::Work(const std::function<void()> &work, const std::function<void()> &cancel)
{
    // The work runs under the same session and owner as the execution dialog, with cancel as the
    // way to stop it.
    RunWithCancel(Session, Owner, work, cancel);
}
