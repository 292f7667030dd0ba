#pragma once

#include <QSettings>
#include <QString>

#include <memory>

// The settings store: the registry on Windows, a typed JSON file elsewhere.
// Values keep their types (integers, strings, binary), so readers can tell an
// integer from a string exactly as on the registry.
namespace platform {

// The QSettings format used for the settings file; registered on first call.
QSettings::Format settingsFormat();

// Default location of the settings file: $XDG_CONFIG_HOME/Quorvant/LMH.json.
QString defaultSettingsPath();

// Opens the store. An empty path means the default location (the registry on Windows).
// A file that does not parse is first set aside (setAsideDamagedSettings), so the store
// starts from defaults and never writes over it; keptBadFile receives the kept name.
std::unique_ptr<QSettings> openSettings(const QString &path = QString(),
                                        QString *keptBadFile = nullptr);

// When the settings file exists and does not parse, renames it to
// "<file>.<yyyyMMdd-HHmmss>[-n].bad" (copies it when it cannot be renamed) and returns that
// name; an existing .bad file is never replaced. Empty when the file is missing or sound.
QString setAsideDamagedSettings(const QString &file);

// The file format itself, exposed so tests can check what lands on disk.
bool readJsonSettings(QIODevice &device, QSettings::SettingsMap &map);
bool writeJsonSettings(QIODevice &device, const QSettings::SettingsMap &map);

} // namespace platform
