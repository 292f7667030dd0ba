#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class HiRDBSession;

// The trigger window's source: the stored CREATE TRIGGER text, written with the qualifier the
// window or the script options ask for.

// The trigger's stored text (the first DEF_SOURCE row); nothing when the dictionary holds none.
std::optional<QString> LoadTriggerBody(HiRDBSession &session, const QString &schema,
                                       const QString &name);

// The statement of a trigger from its stored text: the name that stands as the identifier
// after CREATE TRIGGER (outside literals and comments, compared as a name, qualified or not)
// is written as prefix + the name as the text spells it; everything else is kept. For an
// existing trigger a separator line follows unless the text already ends with one.
QStringList MakeTriggerDDL(const QString &body, const QString &name, const QString &prefix,
                           const QString &separator, bool existing);

// "DROP TRIGGER S.TR1".
QString TriggerDropSQL(const QString &schema, const QString &name);

// A new trigger's source kept in step with its schema and name: an empty source gets
// "CREATE TRIGGER S.NAME", an empty line and a separator line; any other the head is changed
// in place. A trigger made for a table (onTable: its written qualified name) gets, in place
// of the empty line, the ON clause of that table after a hint of the trigger's timing.
QStringList SyncTriggerHeader(const QStringList &lines, const QString &oldSchema,
                              const QString &oldName, const QString &newSchema,
                              const QString &newName, const QString &separator,
                              const QString &onTable = QString());

// Whether schema.name is a trigger of the dictionary.
bool TriggerExists(HiRDBSession &session, const QString &schema, const QString &name);

struct SourceCompileResult;
// Replaces or creates schema.name from lines: for an existing trigger its current text (written
// qualified) is kept, the trigger dropped and run again when the new text fails.
SourceCompileResult CompileTrigger(HiRDBSession &session, const QString &schema,
                                   const QString &name, bool existing, const QStringList &lines,
                                   const QString &separator, const QString &rescueDir,
                                   const std::function<void(bool before)> &snapshot);
