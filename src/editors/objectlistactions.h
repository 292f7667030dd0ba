#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class TableCompileHost;
class TfrmObject;

// The object list's actions that need the definition windows: script output and paste,
// and the table's script for every action that writes objects.

// The table's script as script output writes it: the CREATE statement and, with the
// script option Index, the statements of its indexes.
QStringList WriteTableScript(TfrmObject *list, const QString &schema, const QString &name);

// Writes the scripts of the selected objects under path with the script options (the
// name table, when given, names the files). Asks before names that differ only in case
// would overwrite each other (nullopt when the user stops there). Returns the objects whose
// kind writes no script yet. Files written so far stay when an error ends the run.
std::optional<QStringList> WriteScripts(TfrmObject *list, const QString &path, const QString &nameTable);

// Pastes the copied objects into the list's paste schema under names the user gives,
// showing the statements before they run.
void PasteObjects(TfrmObject *list, TableCompileHost &host);

// Registers the table's script writer and the "ObjectScript" and "ObjectPaste" actions.
void InstallObjectListActions();
