#pragma once

#include "catalogue/objectactions.h"

#include <QString>
#include <QStringList>

#include <functional>

class SessionWindow;
struct TableDefinition;

// The source snapshots a definition window keeps of a change: the object's statements
// before and after it, in the folders of the options.

// The source-snapshot settings of the "before" or "after" group for an object of the
// session: the file's base name from the data source's script-name table and, with the
// dialog setting, the save dialog.
SnapshotSettings SnapshotSettingsFor(SessionWindow *list, int kind, const QString &schema,
                                     const QString &name, bool before);
// Replaces the save dialog of the snapshots (title, proposed file -> file, empty skips);
// null restores the dialog.
using SnapshotFileChooser =
    std::function<QString(const QString &title, const QString &proposed)>;
void SetSnapshotFileChooser(SnapshotFileChooser chooser);

// Keeps the "before" and "after" source snapshots of a change to schema.name: the
// definition as loaded before, as the dictionary holds it after.
std::function<void(bool before)> TableSnapshot(SessionWindow *list, const QString &schema,
                                               const QString &name, const TableDefinition &loaded);

// The snapshots of any object: the script functions give its statements as they stand
// before the change (as loaded) and after it (as the dictionary holds them then).
std::function<void(bool before)> ObjectSnapshot(SessionWindow *list, int kind, const QString &schema,
                                                const QString &name,
                                                std::function<QStringList()> beforeScript,
                                                std::function<QStringList()> afterScript);

