/*
 * Defines the process-wide folders, settings store, options and SQL history index, and creates and
 * releases them.
 */
#include "base/globals.h"

#include "base/luregistry.h"
#include "platform/folders.h"

QString ExeDir;
QString DocumentDir;
QString CommonDataDir;
TluRegistry *Registry = nullptr;
TluOption Option;
QStringList SQLLogIndex;

void InitGlobals(const QString &settingsPath)
{
    ExeDir = platform::exeDir();
    DocumentDir = platform::documentDir();
    CommonDataDir = platform::commonDataDir();
    // Deleting any earlier store first lets InitGlobals run again without keeping two stores.
    delete Registry;
    Registry = new TluRegistry(settingsPath);
}

void FreeGlobals()
{
    delete Registry;
    Registry = nullptr;
    Option = TluOption();
    SQLLogIndex.clear();
}

OptionFolders CurrentFolders()
{
    return OptionFolders{DocumentDir, CommonDataDir};
}
