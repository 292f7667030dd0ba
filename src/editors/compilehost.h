#pragma once

#include "editors/ddlrun.h"

#include <QString>
#include <QStringList>

#include <functional>

// What every definition compile (table, view, index, routine, trigger, sequence) shares: the
// window that runs it and what it reports. Kept apart so the builders need not include each
// other.

// What a compile asks of the window that runs it. The window answers with its
// dialogs; tests answer directly.
class TableCompileHost
{
public:
    virtual ~TableCompileHost() = default;
    // A Yes/No warning with No as the default; true for Yes.
    virtual bool Confirm(const QString &text) = 0;
    // Shows the statements when the preview is on; may take edited lines back. False when
    // the user cancels.
    virtual bool Preview(QStringList &lines, const QString &schema, const QString &name) = 0;
    // Drives the run to its end or to a stop the user keeps (the execution dialog).
    virtual void Run(DdlScriptRun &run) = 0;
    // Runs long work of the compile (the backup copy, the restore); cancel stops it from
    // another thread. Windows run it off their thread so Escape works.
    virtual void Work(const std::function<void()> &work, const std::function<void()> &cancel)
    {
        work();
    }
};

struct TableCompileResult
{
    enum Outcome { NoChange, Cancelled, Done, Failed };
    Outcome outcome = Cancelled;
    QString Message;     // for the user; empty after a clean run
    QString BackupTable; // the backup table that stays in the database, if any
    QStringList Statements;
    int Errors = 0;
    // Statements were run: the table may no longer be what the window loaded.
    bool Ran = false;
};

inline const QString kNoChangeText = QStringLiteral("変更箇所が見つかりませんでした。");
