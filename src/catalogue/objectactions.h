#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Statements and file names of the object list's actions on selected objects: drop, paste
// under a new name, script output and source snapshots. Plain functions so that the
// window and the tests see the same text.

// One parameter of a function, as the dictionary gives it.
struct RoutineParamType
{
    QString DataType;
    QString DataLength;
    QString LobLength;
};
// "(CHAR(10),INTEGER)": the parameter types in order; "()" without parameters.
QString FunctionSignature(const std::vector<RoutineParamType> &params);

// The DROP statement of an object; empty for objects that have none (sequences, servers,
// PUBLIC tables, indexes, types and triggers, unknown kinds): those stay in the list and
// are named in the end message.
QString DropObjectSQL(int kind, const QString &schema, const QString &name,
                      const QString &signature = QString());

// A name as statements write it, and what it becomes.
struct NameRename
{
    QString From; // e.g. SCOTT.EMP (through QuoteName)
    QString To;
};
// Replaces whole written names only: a name that continues (EMP in EMP_HISTORY, SCOTT.EMP
// in SCOTT.EMP2) or sits inside a literal or comment is left alone.
QString RenameWholeNames(const QString &script, const QList<NameRename> &renames);

// The statements that copy a table under a new name: its script with the table and index
// names replaced, then, with includeData, the copy of its rows.
QStringList PasteTableScript(const QStringList &script, const QString &oldSchema,
                             const QString &oldName, const QString &newSchema,
                             const QString &newName, const QList<NameRename> &indexRenames,
                             bool includeData, const QString &separator);

// Base names that are equal apart from letter case (the later ones would overwrite the
// earlier files on a case-insensitive file system), one entry per clash.
QStringList CaseClashes(const QStringList &baseNames);

// The file of one object's script inside root: root/<base>.SQL, or with subDir
// root/<schema>/<kind>/<base>.SQL (kind first when kindFirst). Every part is sanitised
// and the path stays inside root.
QString ScriptFilePath(const QString &root, const QString &schema, const QString &kindName,
                       const QString &baseName, bool subDir, bool kindFirst);

// The snapshot file in dir: base + ".SQL", or with numbering base + "_00".."_99", "_100"...
// + ".SQL", the first that does not exist yet (compared without regard to case).
QString SnapshotFilePath(const QString &dir, const QString &baseName, bool numbering);

// One grantee's privileges on a table for the grant script: 'Y' is written.
struct GrantScriptRow
{
    QString TableName;
    QString Grantee;
    QString Select, Insert, Delete, Update;
};
QStringList TableGrantScript(const std::vector<GrantScriptRow> &rows, const QString &separator);

class QDateTime;

// One group of the source snapshot settings ("before" or "after" a change).
struct SnapshotSettings
{
    bool On = false;
    QString Dir;
    bool Numbering = false;
    bool Header = false;
    // The file's base name when the script-name table gives one (else the object name).
    QString BaseName = QString();
    // With the dialog setting: shown the proposed file, returns the file to write, empty to
    // skip the snapshot.
    std::function<QString(const QString &proposed)> Choose = nullptr;
};
// Writes the object's script into Dir/<schema>/<kind>/ as a new file (numbered when asked,
// never over an existing one); with Header the first line is "-- " + the time + " 変更前ソース"
// (" 変更後ソース" after). Returns the file written, empty when the setting is off; throws
// ELuError when the file cannot be written.
QString SaveSourceSnapshot(const SnapshotSettings &settings, bool before, const QString &schema,
                           const QString &name, const QString &kindName, const QStringList &script,
                           const QDateTime &now);
