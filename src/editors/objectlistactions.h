#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "catalogue/objectactions.h"
#include "editors/scriptoutput.h"
#include "editors/sourcesnapshots.h"
#include "editors/tablecompile.h"

class SessionWindow;

// The object list's actions that need the definition windows: script output and paste,
// and the table's script for every action that writes objects.

// The table's script as script output writes it: the CREATE statement and, with the
// script option Index, the statements of its indexes.
QStringList WriteTableScript(SessionWindow *list, const QString &schema, const QString &name);

// Where script output into path puts the files, by the script options and the list's tree
// order.
ScriptOutputPlan ScriptOutputPlanFor(SessionWindow *list, const QString &path);

// Asks whether to go on when base names differ only in letter case (the later file would
// overwrite the earlier one); true when there is no clash or the user goes on.
bool ConfirmScriptCaseClashes(const QStringList &baseNames);

// Writes the scripts of the selected objects under path with the script options (the
// name table, when given, names the files). Asks before names that differ only in case
// would overwrite each other (nullopt when the user stops there). Returns the objects whose
// kind writes no script yet. Files written so far stay when an error ends the run.
std::optional<QStringList> WriteScripts(SessionWindow *list, const QString &path, const QString &nameTable);

// Pastes the copied objects into the list's paste schema under names the user gives,
// showing the statements before they run.
void PasteObjects(SessionWindow *list, TableCompileHost &host);

// The scripts of a view and an index as script output, paste and full-text search write them.
QStringList WriteViewScript(SessionWindow *list, const QString &schema, const QString &name);
QStringList WriteIndexScript(SessionWindow *list, const QString &schema, const QString &name);

// Drops a check or referential constraint of a table by re-creating the table without it
// (the rows go through a backup table, which stays when a statement fails).
TableCompileResult DropTableConstraint(SessionWindow *list, const QString &schema,
                                       const QString &constraint, const QString &table,
                                       TableCompileHost &host);

// Registers the script writers of tables, views and indexes, the view and index windows, and
// the "ObjectScript" and "ObjectPaste" actions.
void InstallObjectListActions();
