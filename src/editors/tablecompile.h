#pragma once

#include "editors/compilehost.h"
#include "editors/tableddl.h"

#include <QDateTime>

#include <functional>
#include <optional>

class HiRDBSession;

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
