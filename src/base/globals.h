#pragma once

#include "base/luoption.h"

#include <QString>
#include <QStringList>

class TluRegistry;

// Process-wide state, created by InitGlobals before the main window and kept to the end.
extern QString ExeDir;      // folder of the executable, ends with a separator
extern QString DocumentDir; // the user's documents, ends with a separator
extern QString
    CommonDataDir; // shared data (commands, report definitions, temp), ends with a separator
extern TluRegistry *Registry;   // the one settings store of the process
extern TluOption Option;        // every setting
extern QStringList SQLLogIndex; // index of the SQL history, file "SQLLOG.IDX" in TempDir

// Fills the folders and opens the settings store. settingsPath overrides the store's file.
void InitGlobals(const QString &settingsPath = QString());
// Releases what InitGlobals created (tests call it between cases).
void FreeGlobals();

OptionFolders CurrentFolders();
