#pragma once

#include "base/luerror.h"

#include <QList>
#include <QString>

#include <functional>

class HiRDBSession;
class QObject;

// Message boxes, the value dialog, the standard error box and the Escape test shared by
// every window. Every question goes through a TluPrompter, which tests replace.

// Buttons and icon of a message, as bits (the values of the Windows message-box flags).
enum TMsgFlag : int {
    mfOk = 0x0,
    mfOkCancel = 0x1,
    mfYesNoCancel = 0x3,
    mfYesNo = 0x4,
    mfIconError = 0x10,
    mfIconQuestion = 0x20,
    mfIconWarning = 0x30,
    mfIconInformation = 0x40,
    mfDefButton2 = 0x100,
};

// The button pressed.
enum TMsgResult : int { mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// A check box under the value of InputValueDialog: its text and state (updated on OK).
struct TluInputOption
{
    QString Text;
    bool Checked = false;
};

// Answers the program's questions. The default one shows dialogs.
class TluPrompter
{
public:
    virtual ~TluPrompter() = default;
    virtual int Message(const QString &text, int flags) = 0;
    // value in: the preset; out: what was typed. false when cancelled.
    virtual bool InputValue(const QString &caption, const QString &prompt, QString &value,
                            bool numeric, QList<TluInputOption> &options) = 0;
};

// Replaces the prompter (null restores the dialogs); returns the previous one.
TluPrompter *SetPrompter(TluPrompter *prompter);
TluPrompter &Prompter();

// Lets pending events run, then asks; returns the button pressed (TMsgResult).
int ShowMsg(const QString &text, int flags = mfOk | mfIconInformation);
// QString::arg-style format: "%1", "%2" ...
int ShowMsgFmt(const QString &format, const QStringList &arguments,
               int flags = mfOk | mfIconInformation);

// Numeric: at most 9 digits; text: at most 255 characters. true when OK was pressed.
bool InputValueDialog(const QString &caption, const QString &prompt, QString &value,
                      bool numeric = false, QList<TluInputOption> *options = nullptr);
// "データを開く(件数指定)": asks for a row count (blank is 0) preset to DefTopRecord, which
// it becomes when "既定値にする" is checked. false when cancelled.
bool AskRecordCount(int &count);

// The standard error box for the exception being handled: nothing for EAbort, the message
// with the error icon otherwise. Call inside a catch block.
void ShowCurrentException();
// Runs an action at a slot or event boundary; no exception escapes it.
void RunGuarded(const std::function<void()> &action);

// Records Escape key presses anywhere in the application (installed once).
void InstallEscapeFilter();
// Lets pending events run, as the pump of running work (see session/sessionwork.h: what it
// delivers may not close, commit, log off, run or query under the loop asking), and tells
// whether Escape was pressed since the last call or ResetEscape; the record is cleared. When
// the loop took no work scope, the user's clicks and keys meanwhile are dropped (Escape is
// only recorded).
bool EscapePressed();
void ResetEscape();
// The first step of every run: true, after the running-work message, when the run would start
// under work on the same session or window (from an event delivered while that work waits);
// the run must not start.
bool RefuseRunUnderWork(const HiRDBSession *session, const QObject *owner);

// The application title, the caption of every message.
QString AppTitle();

// The wait cursor while it lives (it nests: each one restores what it set).
class TluWaitCursor
{
public:
    TluWaitCursor();
    ~TluWaitCursor();
    TluWaitCursor(const TluWaitCursor &) = delete;
    TluWaitCursor &operator=(const TluWaitCursor &) = delete;
};
