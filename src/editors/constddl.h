#pragma once

#include "editors/tablecompile.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class HiRDBSession;

// A check or referential constraint as the constraint window holds it.
struct ConstraintDefinition
{
    QString Schema; // the constraint's and its table's schema
    QString Name;
    QString Table;
    QString Type; // kConstraintCheck or kConstraintForeign
    QString Check; // the condition, SQL text as typed
    QString RefSchema;
    QString RefTable;
    QStringList RefColumns; // the referenced key's columns (grid column 0)
    QStringList Columns;    // the constrained table's column paired with each (grid column 1)
    bool DeleteCascade = false;
    bool UpdateCascade = false;
    bool operator==(const ConstraintDefinition &) const = default;
};

extern const QString kConstraintCheck;   // "CHECK"
extern const QString kConstraintForeign; // "FOREIGN KEY"

// The constraint schema.name from the dictionary; nothing when it is not there. A foreign
// key's own columns are paired with the referenced key's by the referenced column, whatever
// the key order.
std::optional<ConstraintDefinition> LoadConstraintDefinition(HiRDBSession &session,
                                                             const QString &schema,
                                                             const QString &name);
// The primary-key columns of a table in column order, and all its columns.
QStringList LoadPrimaryKeyColumns(HiRDBSession &session, const QString &schema,
                                  const QString &table);
QStringList LoadTableColumnNames(HiRDBSession &session, const QString &schema,
                                 const QString &table);

// A foreign key's pairs: refused (with the message) when either list is blank or a row is
// filled on one side only; rows blank on both sides are left out.
std::optional<QString> CheckForeignColumns(const ConstraintDefinition &c);

// The constraint as the table definition lists it ("CHECK", "(cond)" or "FOREIGN KEY",
// "(A, B) REFERENCES S.T ON DELETE ... ON UPDATE ...").
TableNode ConstraintNode(const ConstraintDefinition &c);

// The table's constraint list with c put in (edit: in place of the one of the same name, or
// added) or the one of c's name left out (remove). False when remove finds no such one.
bool ApplyConstraintChange(TableDefinition &def, const ConstraintDefinition &c, bool edit,
                           bool remove);

// "ALTER TABLE <prefix>T ADD CONSTRAINT N ..." and the separator: the constraint's script.
QStringList MakeConstraintScript(const ConstraintDefinition &c, const QString &tablePrefix,
                                 const QString &separator);

struct ConstraintRebuildRequest
{
    ConstraintDefinition Constraint;
    bool Edit = false;   // put the window's constraint in
    bool Remove = false; // leave the existing one of the same name out
    TableDdlOptions Options;
    QDateTime Now; // names the backup table
    std::function<void(bool before)> Snapshot;
};

// Re-creates the table around its changed constraint list with the table re-creation
// generator: every column with its full type, default and comment, the key, the other
// constraints, indexes, triggers and grants stay, the rows go through a backup table. On a
// failure the table is made again as it was and refilled; the backup is dropped only when
// the table holds as many rows as it does, else it is kept and named in the message.
// Dictionary errors and a constraint that is not there are thrown before anything changes.
TableCompileResult RebuildTableConstraints(HiRDBSession &session,
                                           const ConstraintRebuildRequest &request,
                                           TableCompileHost &host);
