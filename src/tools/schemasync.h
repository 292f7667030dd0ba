#pragma once

#include "tools/schemacompare.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class HiRDBSession;

// The statements that make the target schema like the source, from the comparison's result
// and the definition windows' generators. Every statement is followed by a separator line.

// What a table re-creation needs of the target database as it stands.
struct TableRecreateFacts
{
    std::vector<DictionaryColumn> Columns; // the target table's columns now
    QString BackupTable;                   // a free name for the copy of its rows
    QStringList TriggerScripts;            // its triggers' statements, without separator
};

struct SyncOptions
{
    QString Separator = QStringLiteral(";");
    bool DropTargetOnly = false; // "ターゲットのみのオブジェクトを削除する"
    // Answers for a changed table that must be re-created (tests give fixed ones).
    std::function<TableRecreateFacts(const TableDefinition &loaded)> RecreateFacts;
};

// The statements of one object.
struct SyncBlock
{
    int Kind = 0;
    QString Name;
    QStringList Lines;
    QString BackupTable; // a re-created table's copy of its rows, dropped at the block's end
};

struct SyncPlan
{
    QList<SyncBlock> Blocks;
    QStringList Lines() const; // all blocks in order
    // A re-creation's backup copy: the statements that make it and drop it, and the drop of
    // the table it saves.
    struct Backup
    {
        QString Name; // qualified
        QString Create;
        QString Drop;
        QString DropTable;
    };
    QList<Backup> Backups;
};

// Orders the work: drops of target-only objects (when asked; dependants first), then
// sequences, tables, functions, procedures, views and triggers of the source.
// A changed table is altered in place when the table window's planner allows it, else
// re-created: its rows copied to a backup table, dropped, created as the source has it, the
// rows copied back, indexes, triggers and grants restored, the backup dropped.
// Source items carry the target schema already (CompareSchemaObjects); grants of both
// schemas' owners are left alone.
SyncPlan BuildSyncPlan(const QList<CompareItem> &items, const QString &sourceSchema,
                       const QString &targetSchema, const SyncOptions &options);

// What a re-creation needs, read from the target session: its columns, a backup name free at
// now (or the next free second), and its triggers' statements.
TableRecreateFacts LoadRecreateFacts(HiRDBSession &session, const TableDefinition &loaded,
                                     const QDateTime &now);

// Keeps a run of the plan from losing rows: after any statement failed since a backup copy was
// begun, neither the table it saves nor the copy is dropped (Before throws for those
// statements). Failed is told every failure.
class SyncRunGuard
{
public:
    explicit SyncRunGuard(const QList<SyncPlan::Backup> &backups);
    void Before(const QString &statement);
    void Failed();
    // Backups kept because a statement failed after they were made.
    QStringList KeptBackups() const { return m_kept; }

private:
    QList<SyncPlan::Backup> m_backups;
    QList<int> m_open;  // made, not yet dropped
    QList<int> m_dirty; // a statement failed since made
    QStringList m_kept;
};

extern const QString kBackupKeptSyncText; // "退避テーブル %1 は削除せずに残しています。"
extern const QString kBackupFailedSyncText; // "退避テーブル %1 の作成に失敗したため、..."
