#pragma once

#include "sqltext/sqlsplitter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The run of a statement list, one statement at a time, as the execution dialog shows it:
// the log lines, the error count and where the run stopped. The dialog and the headless
// compile both drive it; it never shows anything itself.
class DdlScriptRun
{
public:
    using Executor = std::function<void(const QString &statement)>;

    DdlScriptRun(const QStringList &lines, const QString &separator, Executor exec);

    // Statements end at lines that equal the separator once trimmed, outside literals, comments and
    // routine bodies. Runs statements until the list ends or, with stopOnError, after the first failure.
    // Returns true when the list is done. Calling it again after a stop resumes with the
    // statement after the failed one.
    bool Run(bool stopOnError);

    bool Finished() const { return m_finished; }
    bool StoppedAtError() const { return m_stopped; }
    int ErrorCount() const { return m_errors; }
    const QStringList &Log() const { return m_log; }
    // The message of the most recent failed statement and the statement itself.
    const QString &LastError() const { return m_lastError; }
    const QString &LastFailedStatement() const { return m_lastFailed; }
    // The statements that ran without error, in order.
    const QStringList &Succeeded() const { return m_succeeded; }

    // Called with each line appended to the log.
    std::function<void(const QString &line)> LogLine;
    // Stops the statement being run, from another thread (the session's cancel). When set,
    // the execution dialog runs each statement off the window's thread, so Escape works.
    std::function<void()> Cancel;
    // Runs one statement's work; empty runs it directly.
    std::function<void(const std::function<void()> &work)> Around;

private:
    void log(const QString &line);

    QList<TluStatementLines> m_statements;
    Executor m_exec;
    qsizetype m_pos = 0;
    int m_errors = 0;
    bool m_finished = false;
    bool m_stopped = false;
    QStringList m_log;
    QString m_lastError;
    QString m_lastFailed;
    QStringList m_succeeded;
};

// "エラー: n 件", with 0 written as "0".
QString DdlErrorCountText(int errors);
