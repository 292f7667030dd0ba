#pragma once

#include "catalogue/objectactions.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class HiRDBSession;

// The stored routine window's source and DDL: procedures and functions are their stored
// source, a type is rebuilt from the dictionary. A routine is named by schema, name and the
// dictionary's SPECIFIC_NAME, so that each overload of a function stands on its own.

struct RoutineId
{
    int Kind = 0; // okProcedure, okFunction or okType
    QString Schema;
    QString Name;
    QString Specific; // SPECIFIC_NAME; empty for types and for a routine not yet created
};

// One overload of schema.name as the dictionary lists it.
struct RoutineOverload
{
    QString Specific;
    QString Signature; // the parameter types as DROP writes them: "(VARCHAR(10),INTEGER)"
};

// The kind word of the routine window: "PROCEDURE", "FUNCTION" or "TYPE".
QString RoutineKindWord(int kind);

// The routines of schema.name of a kind (procedure or function), by specific name.
std::vector<RoutineOverload> LoadRoutineOverloads(HiRDBSession &session, int kind,
                                                  const QString &schema, const QString &name);

// The parameter types of one routine (of all routines of schema.name when specific is empty,
// as the dictionary of a server without overloads gives them).
QString LoadRoutineSignature(HiRDBSession &session, const QString &schema, const QString &name,
                             const QString &specific);

// The DROP statement of a routine or type (DropRoutine): functions name their parameter
// types; nothing for a PUBLIC type.
QString RoutineDropSQL(const RoutineId &id, const QString &signature);

// The head of a type rebuilt from the dictionary, one attribute and the type's own routines.
struct TypeHead
{
    QString Schema;
    QString Name;
    QString SourceName;   // the super type (UNDER); empty without one
    QString SourceTypeId; // empty without a super type
};
struct TypeAttribute
{
    QString Name;
    QString Encapsulation; // PUBLIC, PRIVATE, PROTECTED
    QString DataType;
    QString DataLength;
    QString LobLength;
    QString LobLengthType;
    QString NoSplit;
};
// CREATE TYPE prefix+name [UNDER super] ( members ): attributes first, then each routine's
// source, the first member led by a blank and every later one by ",".
QStringList MakeTypeSource(const TypeHead &head, const QString &prefix,
                           const std::vector<TypeAttribute> &attributes,
                           const QStringList &routineSources);

// The source page's statement of a stored routine: its lines, then a separator line. Reads
// the whole stored source (never cut). Nothing when the dictionary holds no such routine.
std::optional<QStringList> LoadRoutineSource(HiRDBSession &session, const RoutineId &id,
                                             const QString &prefix, bool kaigyo,
                                             const QString &separator);

// Whether the object still exists: a routine with that parameter list, a type, a trigger.
bool RoutineExists(HiRDBSession &session, const RoutineId &id, const QString &signature);

// The text a new routine starts with; prefix is SchemaPrefix(schema), ignored for PUBLIC.
QStringList RoutineTemplate(int kind, const QString &schema, const QString &prefix,
                            const QString &name, const QString &separator);

// A new routine's source kept in step with its schema and name: an empty source gets the
// template, any other the head changed in place as for views.
QStringList SyncRoutineHeader(const QStringList &lines, int kind, const QString &oldSchema,
                              const QString &oldName, const QString &newSchema,
                              const QString &newName, const QString &prefix,
                              const QString &separator);

// The steps of a compile that drops the object and runs the edited text. Each step throws
// the server's error; Restore returns the line that tells what became of the old object.
struct SourceCompileSteps
{
    std::function<void(bool before)> Snapshot; // may be empty
    std::function<QStringList()> LoadSpare;    // the object's statement as stored now
    std::function<void()> Drop;
    std::function<void(const QStringList &lines)> Run;
    std::function<QString(const QStringList &spare)> Restore;
};

struct SourceCompileResult
{
    bool Ok = false;
    QString Error;         // the failed step's error
    QString Restored;      // what the restore did; empty when nothing had been dropped
    QString SnapshotError; // the "after" snapshot failed after a clean compile
};

// Compiles lines: for an existing object the "before" snapshot, the spare source and the
// drop come first; a failure after the drop runs the spare again through Restore. An
// existing object whose source cannot be read is never dropped.
SourceCompileResult CompileSource(bool existing, const QStringList &lines,
                                  const SourceCompileSteps &steps);

// A compile of a routine's text. The spare is the routine as the dictionary holds it before
// the drop (written qualified); Target's Specific names the overload that is replaced.
struct RoutineCompileRequest
{
    RoutineId Target;
    bool Existing = false;
    QStringList Lines;
    bool Kaigyo = true;
    QString Separator = QStringLiteral(";");
    QString RescueDir; // where the old source goes when it cannot be created again
    std::function<void(bool before)> Snapshot;
};
SourceCompileResult CompileRoutine(HiRDBSession &session, const RoutineCompileRequest &request);

// The overload a compile created: the one specific name that is new since before; else the
// previous one when it is still there, else the only overload; empty when none can be told.
QString CreatedOverload(const std::vector<RoutineOverload> &before,
                        const std::vector<RoutineOverload> &now, const QString &previous);

// Where a statement "CREATE [OR REPLACE] [PUBLIC] <kindWord> name" writes the name it creates
// (found outside literals and comments): the whole written name, qualifier included, and its
// last part.
struct CreatedName
{
    qsizetype Start = 0; // the written name, [Start, End)
    qsizetype End = 0;
    qsizetype LastStart = 0; // its last part, [LastStart, End)
};
std::optional<CreatedName> FindCreatedName(const QString &text, const QString &kindWord);

// The text with the name it creates replaced by newName; nothing when it creates no object
// of the kind.
std::optional<QString> RenameCreatedObject(const QString &text, const QString &kindWord,
                                           const QString &newName);

// The file name of the sample of a kind in the sample folder: "procedure.sql", ...
QString RoutineSampleFile(int kind);
