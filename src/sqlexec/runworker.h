#pragma once

#include <functional>

class HiRDBSession;
class QObject;

// Runs a statement on a worker thread while the GUI thread waits in a local event loop with
// the busy cursor, so the window keeps painting. Escape (anywhere in the application) or
// CancelRunningStatement calls cancel, which must be safe from the GUI thread while work
// runs (the driver's cancel is); once asked for, the cancel is repeated until work ends.
// While it runs, session and owner (the window or frame that runs it) count as busy, so
// nothing closes them or ends the transaction under the worker. Returns when work is done;
// its exception is rethrown here. Calls do not nest: the caller disables what could start
// another.
void RunWithCancel(const HiRDBSession *session, const QObject *owner,
                   const std::function<void()> &work, const std::function<void()> &cancel);

// Cancels the statement RunWithCancel is waiting for; nothing when none runs.
void CancelRunningStatement();
bool StatementRunning();
// Whether the user asked to cancel the statement of the last RunWithCancel.
bool LastRunCancelled();
