#pragma once

#include <QStringList>

// Qt's own texts (the buttons of questions, the file dialogs) in Japanese, the program's
// language, whatever the system's locale says.
namespace platform {

// Loads Qt's Japanese translations into the running application; returns the files loaded
// (none where the translations are not installed, and Qt keeps its English texts).
QStringList installQtTranslations();

} // namespace platform
