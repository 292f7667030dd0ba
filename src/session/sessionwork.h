#pragma once

#include <QString>

#include <functional>

class HiRDBSession;
class QObject;

// Work that runs on a session while the GUI thread keeps handling events (a statement on a
// worker, a loop that looks for Escape between rows). While it runs, nothing may close the
// window doing it, close or log off the session, or commit or roll back under it: the places
// that would do so ask here first. GUI thread only.

// Marks the session and the object doing the work (a window or frame; may be null) busy for
// the scope's life. Scopes nest.
class SessionWorkScope
{
public:
    SessionWorkScope(const HiRDBSession *session, const QObject *owner);
    ~SessionWorkScope();
    SessionWorkScope(const SessionWorkScope &) = delete;
    SessionWorkScope &operator=(const SessionWorkScope &) = delete;

private:
    const HiRDBSession *m_session;
    const QObject *m_owner;
};

bool SessionHasWork(const HiRDBSession *session);
// True when the object, or any object below it in the parent chain, is doing work.
bool ObjectHasWork(const QObject *object);
bool AnyWorkRunning();

// A way of stopping running work (the statement cancel, the Escape flag), kept by name so a
// second registration replaces the first.
void SetWorkStopper(const QString &name, std::function<void()> stop);
// Asks every running piece of work to stop; the work still ends in its own time.
void StopAllWork();

// Runs f once on context's thread, queued, as soon as no work runs (at once, queued, when none
// does). Dropped when context is destroyed first.
void WhenWorkEnds(QObject *context, std::function<void()> f);

// The message shown when a close, commit, roll back or log-off is refused for running work.
QString WorkRunningText();
