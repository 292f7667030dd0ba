#pragma once

#include "components/assistpopup.h"
#include "components/lumemo.h"

#include <functional>
#include <optional>

class HiRDBSession;

// The routine a routine source window shows, for its parameters in the list.
struct AssistRoutine
{
    QString owner; // the schema box's text, as it stands
    QString name;  // the name field's text, as it stands
    QString specific; // the overload's SPECIFIC_NAME; empty for every overload of the name
};

// F6 in an editor of a window on session: offers the names that complete or follow the word
// before the caret. Does nothing when code assist is off, a pop-up is open, the session is
// closed or busy, or the word asks for nothing. routine: the existing procedure or function a
// routine source window shows, or null. Dictionary failures other than the user lookup are
// thrown (the caller's RunGuarded shows them).
void ShowCodeAssist(TluMemo *editor, QWidget *window, HiRDBSession *session,
                    const AssistRoutine *routine = nullptr);

// Makes F6 in editor offer code assist in window, on the session the window has at that moment;
// routine, when given, names the existing routine the window shows (none: no parameters).
void ConnectCodeAssist(TluMemo *editor, QWidget *window, std::function<HiRDBSession *()> session,
                       std::function<std::optional<AssistRoutine>()> routine = {});
