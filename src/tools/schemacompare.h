#pragma once

#include "editors/indexddl.h"
#include "editors/seqddl.h"
#include "editors/tabledef.h"
#include "editors/viewddl.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class HiRDBSession;

// The object comparison of two schemas: what each schema holds, loaded with the definition
// windows' loaders, and how the objects of the source differ from the target's. Texts of the
// source are compared as they would be created in the target: its schema qualifiers become
// the target schema.

// The kinds compared, in the order the results list them.
const QList<int> &ComparedKinds();

// An object of a schema as listed: functions carry their overload and parameter types.
struct SchemaObjectRef
{
    int Kind = 0;
    QString Name;
    QString Specific;  // functions and procedures: SPECIFIC_NAME
    QString Signature; // functions: "(INTEGER,CHAR(3))"; empty for other kinds
    // The name as the comparison pairs and shows it: functions with their parameter types.
    QString Key() const { return Name + Signature; }
    bool operator==(const SchemaObjectRef &) const = default;
};

// One object's definition; only the part of its kind is filled.
struct SchemaObject
{
    SchemaObjectRef Ref;
    std::optional<TableDefinition> Table;
    std::vector<TableGrantRow> Grants; // tables
    QList<IndexDefinition> IndexDefs;  // tables: in the order of Table->Indexes
    std::optional<ViewDefinition> View;
    std::optional<SequenceDefinition> Sequence;
    QStringList Source; // procedures, functions: stored source; triggers: the stored text
};

// The objects of schema of the compared kinds, in ComparedKinds order and by name.
QList<SchemaObjectRef> ListSchemaObjects(HiRDBSession &session, const QString &schema);

// Loads one object; nothing when the dictionary no longer holds it.
std::optional<SchemaObject> LoadSchemaObject(HiRDBSession &session, const QString &schema,
                                             const SchemaObjectRef &ref);

// The text with every qualifier naming schema from (a name followed by ".", outside literals
// and comments) naming to instead. A regular name written in lower case stays lower case.
QString MapSchemaQualifier(const QString &text, const QString &from, const QString &to);

// The object as it would stand in schema to: its schema, qualifiers and references moved.
SchemaObject MapObjectSchema(const SchemaObject &object, const QString &from, const QString &to);

// The object's definition as the side-by-side view shows it and texts are compared:
// tables as CREATE (without storage) with their indexes and grants, views as their stored
// text with comments, sequences as CREATE SEQUENCE, routines and triggers as stored; each
// line without blanks at its end.
QStringList DefinitionLines(const SchemaObject &object, const QString &schema);

// The differences of a table, source first ("列 SAL の型が異なります (DECIMAL(9,2) / INTEGER)");
// grants of the two schemas' owners are not compared. Empty when the tables agree.
QStringList TableDifferences(const SchemaObject &source, const SchemaObject &target,
                             const QStringList &owners);

enum class CompareState { Added, Removed, Changed, Same };
// "追加" (only in the source), "削除" (only in the target), "変更", "同一".
QString CompareStateText(CompareState state);

struct CompareItem
{
    int Kind = 0;
    QString Name; // SchemaObjectRef::Key
    CompareState State = CompareState::Same;
    std::optional<SchemaObject> Source; // mapped to the target schema
    std::optional<SchemaObject> Target;
    QStringList SourceLines; // DefinitionLines of each side; empty for a missing side
    QStringList TargetLines;
    QStringList Differences;
};

// Pairs the objects by kind and name and compares them; the result is in ComparedKinds order
// and by name. Source objects are mapped from sourceSchema to targetSchema first.
QList<CompareItem> CompareSchemaObjects(const QList<SchemaObject> &source,
                                        const QString &sourceSchema,
                                        const QList<SchemaObject> &target,
                                        const QString &targetSchema);

// Loads the listed objects of schema (those gone meanwhile are left out). step is called
// with (done, total) before each object; when it returns false the load stops and nothing
// is returned.
std::optional<QList<SchemaObject>>
LoadSchemaObjects(HiRDBSession &session, const QString &schema, const QList<SchemaObjectRef> &refs,
                  const std::function<bool(int done, int total)> &step);
