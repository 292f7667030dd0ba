#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The script-name table: a table of the database that maps objects (OBJECT_SCHEMA,
// OBJECT_NAME, OBJECT_TYPE) to the base name of their script file (SCRIPT_NAME). Statements
// and entry texts of its window, as plain functions.

struct NameTableName
{
    QString Schema;
    QString Name;
    bool operator==(const NameTableName &) const = default;
};

// A stored entry: "SCHEMA.NAME" splits at its first "." outside a delimited part; without
// one the schema is the session user and the whole entry the name. A part written as one
// delimited identifier ("a.b") is taken without its quotes.
NameTableName ParseNameTableEntry(const QString &entry, const QString &sessionUser);
// The entry text of schema and name; parts that would not read back alike are delimited.
QString NameTableEntry(const QString &schema, const QString &name);

// The table as statements name it: QuoteName(schema) + "." + QuoteName(name), PUBLIC's
// tables by their name alone.
QString NameTableQualified(const QString &schema, const QString &name);
// "SELECT OBJECT_SCHEMA, OBJECT_NAME, OBJECT_TYPE, SCRIPT_NAME FROM " + the table.
QString NameTableSelectSQL(const QString &schema, const QString &name);
// CREATE TABLE with the four columns on one line (the create of "登録").
QString NameTableCreateSQL(const QString &schema, const QString &name);
// The same with each column on a line of its own, then the separator.
QStringList NameTableCreateLines(const QString &schema, const QString &name,
                                 const QString &separator);

// The columns of a table in order (:OWNER, :NAME), to tell a script-name table by its shape.
QString NameTableColumnsSQL();
// True for exactly OBJECT_SCHEMA, OBJECT_NAME, OBJECT_TYPE, SCRIPT_NAME in this order.
bool IsNameTableShape(const QStringList &columns);
// Empties the table before the initial registration.
QString NameTableDeleteSQL(const QString &schema, const QString &name);

// The registration procedure LU_INITDATA, created in schema: a cursor over the objects of
// every kind (only schema's without allObjects; sequences when serverVersion > 90001) that
// inserts each with its name + ".sql". Lines as ExecLines runs them, then the separator.
QStringList InitDataProcedureLines(const QString &schema, const QString &name, bool allObjects,
                                   int serverVersion, const QString &separator);
QString InitDataProcedureName(const QString &schema); // QuoteName(schema) + ".LU_INITDATA"
// Whether the procedure exists in schema (:OWNER).
QString InitDataExistsSQL();

// A SCRIPT_NAME that would put the file outside the output folder: a path separator, a
// ".." part, a drive or an absolute path.
bool ScriptNameLeavesFolder(const QString &scriptName);

class HiRDBSession;

// The table's columns as the dictionary lists them; empty when there is no such table.
QStringList LoadNameTableColumns(HiRDBSession &session, const QString &schema,
                                 const QString &name);

// The initial registration: fills schema.name with one row per object (only schema's without
// allObjects), each named after the object + ".sql". The procedure is made first, so a user
// who may not create it there loses nothing; a table that is there must have the four
// columns and is emptied with DELETE, a missing one is created. The procedure is dropped
// again whatever happens. Failures throw ELuError with the message to show.
void RegisterInitialNameData(HiRDBSession &session, const QString &schema, const QString &name,
                             bool allObjects, const QString &separator);

extern const QString kNameTableNotCreatedText; // "テーブルが生成できませんでした。"
extern const QString kNotANameTableText;
