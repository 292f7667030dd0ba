#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <set>

class DbProbe;
class TfrmMain;
class TfrmObject;

// A fault the monkey saw: its kind ("english", "transaction", "select1", "disabled",
// "wait-cursor", "empty-frame", "autocommit", "hang"), what it saw, the seed and the actions of
// that seed up to it.
struct MonkeyFault
{
    QString kind;
    QString what;
    quint64 seed = 0;
    QStringList actions;
    // Faults of the same kind after the same action count once.
    QString key() const;
};

// Fires random sequences of what a user clicks at the main window and every window it and
// the object list open: tool-bar and menu actions, Escape, close, reopen, a change of the
// current session, a new selection in the object list. Every question is answered and every
// dialog ended by choices drawn from the seed; file dialogs are pointed into folder. After
// each action it checks what a person would see go wrong.
class Monkey
{
public:
    Monkey(TfrmMain *main, DbProbe &probe, const QString &folder, quint64 seed);
    ~Monkey();

    // Runs steps actions, stopping early once deadline (ms since the epoch) passes; returns
    // the number of actions fired.
    int Run(int steps, qint64 deadline);
    const QList<MonkeyFault> &Faults() const { return m_faults; }
    const QStringList &Actions() const { return m_actions; }
    // Where every action is written as it is fired, so that a crash leaves the list behind.
    void SetTraceFile(const QString &path) { m_traceFile = path; }
    // When the last action was fired or settled (ms since the epoch), for a watchdog.
    static std::atomic<qint64> Heartbeat;

    // The answer to a message of the prompter (TMsgResult) and to a value question.
    int Answer(const QString &text, int flags);
    bool Value(QString &value);

private:
    struct Candidate
    {
        QString text;
        std::function<void()> fire;
    };
    QList<Candidate> candidates();
    void fire(const Candidate &c);
    void settle();
    void check(const QString &after);
    void fault(const QString &kind, const QString &what);
    void endModal();
    void logOnAgain(bool dba);
    int pidOf(TfrmObject *list);
    QList<TfrmObject *> sessions() const;

    TfrmMain *m_main;
    DbProbe &m_probe;
    QString m_folder;
    quint64 m_seed;
    QRandomGenerator m_rng;
    QRandomGenerator m_dialogRng;
    QStringList m_actions;
    QStringList m_messages;
    QList<MonkeyFault> m_faults;
    QHash<TfrmObject *, int> m_pids;
    QString m_lastOpener; // the main-window action that last opened a window
    QString m_traceFile;
    int m_fileCount = 0;
    std::set<QString> m_seen; // lasting conditions already reported
    int m_windowFirst = 0; // where candidates() put the front window's own
    bool m_inModal = false;
};
