#pragma once

#include "editors/tabledef.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Builders of the table window's DDL. Each returns statement lines; every statement is
// followed by one line holding exactly the separator. Names go through QuoteName, comments
// through QuoteStr; defaults, check conditions and partition values are SQL text as typed.

struct TableDdlOptions
{
    QString SchemaPrefix; // "" or the quoted schema followed by "."
    QString Separator = QStringLiteral(";");
    bool StorageClauses = true; // storage (IN, partitions, PCTFREE ...) belongs in CREATE
};

// "SCOTT.EMP" with both parts through QuoteName.
QString QualifiedTableName(const QString &schema, const QString &name);

// Whether a cell of the current grid differs from the snapshot at the same row index; rows
// beyond the snapshot compare with the blank row.
bool ColumnNameModified(const TableDefinition &loaded, const TableDefinition &current, int row);
bool ColumnDefaultModified(const TableDefinition &loaded, const TableDefinition &current, int row);
bool ColumnCommentModified(const TableDefinition &loaded, const TableDefinition &current, int row);
bool ColumnsModified(const TableDefinition &loaded, const TableDefinition &current);

// The storage clause lines of a table (nothing when opts.StorageClauses is off). Ratios of
// "30" (free) and "10" (page) count as not given.
QStringList MakeStorageClause(const TableStorage &storage, const TableDdlOptions &opts);

// The checks of the storage page before a compile: rows without an RD area are removed
// from the partition grids; the message of the first failure, or nothing.
std::optional<QString> CheckStorage(TableStorage &storage);

// CREATE TABLE with its storage clause and the comments. loaded is the snapshot (an empty
// definition for a new table): a default emptied by the user is written DEFAULT NULL.
QStringList MakeCreateDDL(const TableDefinition &loaded, const TableDefinition &current,
                          const TableDdlOptions &opts);

// The in-place changes: renamed columns, defaults, one added column, comments.
QStringList MakeAlterDDL(const TableDefinition &loaded, const TableDefinition &current,
                         const TableDdlOptions &opts);

QStringList MakeDropDDL(const QString &schema, const QString &name, const QString &separator);

// What besides the grid decides a re-creation.
struct RecreateFacts
{
    bool IsNew = false;
    bool ScriptMode = false;
    bool SourcePage = false;
    bool StorageChanged = false;
};
// True when the change cannot be made in place: a column moved, removed, inserted before
// the end, or its type, length, NOT NULL or key flag changed (renames, defaults, comments
// and one column added at the end can).
bool NeedsRecreate(const TableDefinition &loaded, const TableDefinition &current,
                   const RecreateFacts &facts);

// Bytes of a name in the database's double-byte encoding: one for ASCII and half-width
// katakana, two for any other character.
int NameByteLength(const QString &name);
// The backup copy's name: the table name cut to 19 bytes (a double-byte character that
// straddles byte 19 is dropped whole), "_" and the time as MMddhhmmss.
QString BackupTableName(const QString &table, const QDateTime &now);

// The column type for the backup copy with its full length, precision and scale, or
// fractional digits, so that no value changes on the way through it.
QString BackupColumnType(const DictionaryColumn &column);
// CREATE TABLE of the copy table and the statement copying all rows into it.
QString CopyTableCreateSQL(const QString &schema, const QString &target,
                           const std::vector<DictionaryColumn> &columns);
QString CopyTableInsertSQL(const QString &schema, const QString &source, const QString &target);

// GRANT statements that give the grantees back what they held ('Y'; 'G' is the owner's).
QStringList MakeGrantDDL(const QString &schema, const QString &table,
                         const std::vector<TableGrantRow> &rows, const QString &separator);

// The row copy from the backup: each column still in the dictionary is paired with the
// first named grid row whose ordinal is its COLUMN_ID. Empty when nothing pairs.
QStringList MakeRowCopyDDL(const TableDefinition &current,
                           const std::vector<DictionaryColumn> &dictionary,
                           const QString &backupTable, const QString &separator);
