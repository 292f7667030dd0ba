#pragma once

#include "sqltext/sqlsplitter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// What the script execution window does, without the window: cutting a script file into
// statements, the run over the list of files and the log it writes.

// Script files compare their separator lines trimmed, letter case kept: with the separator
// "go" a line "GO" is statement text.
constexpr SeparatorRule kScriptSeparatorRule = SeparatorRule::Trimmed;

// The statements of a script's lines, each without its leading and trailing remark lines
// (blank, REM, REMARK; comments stay); statements left empty are dropped. Separator lines
// inside literals, comments and routine bodies belong to the statement.
QList<QStringList> SplitScript(const QStringList &lines, const QString &separator);

// The lines of a failed statement as the log shows them: more than 4 lines give the first 3,
// "  -- (中略) --" and the last one.
QStringList ScriptLogExcerpt(const QStringList &statement);

// One file of the run list and whether its last run went through without an error.
struct ScriptItem
{
    QString path;
    bool succeeded = false;
    bool operator==(const ScriptItem &) const = default;
};

// How a run ended.
struct ScriptRunResult
{
    int errorCount = 0;
    bool escaped = false;
    QString readError; // a file that could not be read ended the run; the reason
};

// Runs the files of a list one after the other, statement by statement, and writes the log
// through Log. Every hook is called on the caller's thread; Execute throws ELuError (or
// EDatabaseError) for a failed statement, EAbort to end the run quietly.
class ScriptRunner
{
public:
    std::function<bool(const QString &path, QString &text, QString &error)> ReadFile;
    std::function<void()> CommitPending; // commits the previous statement's work
    std::function<void(const QString &sql)> Execute;
    std::function<void(const QString &line, bool mark)> Log;
    std::function<bool()> EscapePressed;
    // Whether the statement that just failed was cancelled by the user (Escape while it ran):
    // the run stops there, as after Escape between statements.
    std::function<bool()> Cancelled;
    std::function<void(int index, int count)> Progress;

    QString Separator;
    bool StopOnError = false;

    // Marks are reset first; an item is marked successful when all of its statements ran.
    ScriptRunResult Run(QList<ScriptItem> &items);

private:
    bool runStatement(const QStringList &statement, ScriptItem &item, ScriptRunResult &result);
};

// What is left of the list after a run with "remove the successful scripts" on: after a run
// without errors nothing, otherwise the items not marked successful.
QList<ScriptItem> ScriptItemsAfterRun(const QList<ScriptItem> &items, int errorCount);

// The closing message of a run.
QString ScriptRunMessage(int errorCount);
