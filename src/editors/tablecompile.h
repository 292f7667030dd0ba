#pragma once

#include "editors/ddlrun.h"
#include "editors/tableddl.h"

#include <QDateTime>

#include <functional>
#include <optional>

class HiRDBSession;

// What the table compile asks of the window that runs it. The window answers with its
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

enum class TablePage { Definition, Storage, Source, Other };

struct TableCompileRequest
{
    TableDefinition Loaded;  // the snapshot (empty for a new table)
    TableDefinition Current; // what the window holds now
    bool IsNew = false;
    bool ScriptMode = false;
    bool StorageChanged = false;
    // Constraints are added or removed: only a re-creation can do that.
    bool ConstraintsChanged = false;
    TablePage Page = TablePage::Definition;
    QStringList SourceLines; // the source page as typed
    QStringList OtherLines;  // what another page (privileges) gives
    TableDdlOptions Options;
    bool BackupData = true;
    // After a failure whose restore brought back the loaded definition with as many rows
    // as the backup holds, the backup is dropped; otherwise it stays and is named.
    bool DropRestoredBackup = false;
    QDateTime Now; // names the backup table
    // Called before the run of a change to an existing table (true) and after a clean run
    // (false), to keep source snapshots; may be empty.
    std::function<void(bool before)> Snapshot;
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

// A failed check of the grid: the message, and the row and grid column to focus (-1 none).
struct TableCheckFailure
{
    QString Message;
    int Row = -1;
    int Column = -1;
};
// The checks of the column grid before a compile; rows include the trailing blank row.
std::optional<TableCheckFailure> CheckTableColumns(const TableDefinition &current);
// Puts defaults that are neither quoted nor numbers through QuoteStr.
void AutoQuoteDefaults(TableDefinition &current);

// Builds the statements of a compile, confirms them, makes the backup, runs them, and on a
// failure restores the rows and keeps the backup. Dictionary errors while preparing throw.
TableCompileResult CompileTable(HiRDBSession &session, const TableCompileRequest &request,
                                TableCompileHost &host);

// Brings a table back from its backup after a failed re-creation: a missing table is
// created as it was loaded (or, failing that, as a copy of the backup) and filled; an empty
// table gets the backup's rows. Returns what was done, for the message; throws on failure.
QString RestoreFromBackup(HiRDBSession &session, const TableDefinition &loaded,
                          const QString &backupTable, const QStringList &afterLines,
                          const TableDdlOptions &options);

// Creates target with the columns of source (full types) and copies all rows; commits.
void CopyTable(HiRDBSession &session, const QString &source, const QString &target,
               const QString &schema);

extern const QString kRecreateWithoutBackupText;
extern const QString kRecreateFromSourceText;
extern const QString kNoChangeText;
