#pragma once

#include <QString>

#include <functional>

class HiRDBSession;
class QObject;

// Work that runs on a session while the GUI thread keeps handling events (a statement on a
// worker, a loop that looks for Escape between rows). While it runs, nothing may close the
// window doing it, close or log off the session, commit or roll back under it, start a
// second run on it or query it from the GUI thread: the places that would do so ask here
// first. GUI thread only, except where said.
//
// Events are delivered to code below work only by a pump (processEvents, a local event
// loop). Every pump used while work runs takes an EventPumpScope, so what it delivers is
// known to run above that work and is refused what would break it.

// Marks the session and the object doing the work (a window or frame; may be null) busy for
// the scope's life. Scopes nest.
class SessionWorkScope
{
public:
    SessionWorkScope(const HiRDBSession *session, const QObject *owner);
    ~SessionWorkScope();
    SessionWorkScope(const SessionWorkScope &) = delete;
    SessionWorkScope &operator=(const SessionWorkScope &) = delete;
};

// A pump of events for the scope's life. work: the pump is run by work (a loop looking for
// Escape); when that work took no SessionWorkScope, every session and every window counts as
// busy while it pumps, so a loop that forgot its scope still cannot be broken from under it.
class EventPumpScope
{
public:
    explicit EventPumpScope(bool work);
    ~EventPumpScope();
    EventPumpScope(const EventPumpScope &) = delete;
    EventPumpScope &operator=(const EventPumpScope &) = delete;
    // The work pumping took no scope: nothing is known of what it uses.
    bool NamedNothing() const { return m_marked; }

private:
    bool m_marked = false;
};

// Lets pending events run as the pump of running work (see EventPumpScope).
void PumpWorkEvents();
// How many pumps run now, nested (what code running at this moment was delivered by).
int PumpLevel();

bool SessionHasWork(const HiRDBSession *session);
// True when the object, or any object below it in the parent chain, is doing work.
bool ObjectHasWork(const QObject *object);
bool AnyWorkRunning();

// True when the caller runs in an event that a pump delivered while work on session, or by
// owner (or an object above or below it), waits below: a run or a query started here would
// run on the session under that work, or break the window doing it.
bool WorkRunsBelow(const HiRDBSession *session, const QObject *owner);

// The session layer asks this before every statement: on the GUI thread, a statement under
// work on the same session (WorkRunsBelow) throws ELuError with WorkRunningText, since it
// would wait for the worker with no way to stop it, or change the transaction the work is
// in. Any thread; nothing on others.
void CheckSessionQuery(const HiRDBSession *session);

// A way of stopping running work (the statement cancel, the Escape flag), kept by name so a
// second registration replaces the first.
void SetWorkStopper(const QString &name, std::function<void()> stop);
// Asks every running piece of work to stop; the work still ends in its own time.
void StopAllWork();

// Runs f once on context's thread, queued, as soon as no work runs (at once, queued, when none
// does). Dropped when context is destroyed first.
void WhenWorkEnds(QObject *context, std::function<void()> f);

// The message shown when a close, commit, roll back, log-off, run or query is refused for
// running work.
QString WorkRunningText();
