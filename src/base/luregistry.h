#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <utility>

// The settings store as the program sees it: keys with typed values, opened one at a
// time. Key paths are written as on the registry ("GUI\MAIN"); a leading
// "\Software\Quorvant\LMH" is accepted and means the root.
class TluRegistry
{
public:
    // An empty path uses the default store (the registry on Windows, the JSON file here).
    explicit TluRegistry(const QString &path = QString());
    ~TluRegistry();

    QString fileName() const;
    // The name under which a damaged settings file was set aside when the store was opened,
    // or empty; the call clears it, so the user is told once.
    QString TakeKeptBadFile() { return std::exchange(m_keptBadFile, QString()); }

    // Opens a key relative to the root. Without canCreate a missing key is not opened.
    bool OpenKey(const QString &key, bool canCreate);
    void CloseKey();
    QString CurrentPath() const { return m_current; }

    bool KeyExists(const QString &key) const;
    bool DeleteKey(const QString &key);
    bool ValueExists(const QString &name) const;
    bool DeleteValue(const QString &name);
    QStringList GetValueNames() const;
    QStringList GetKeyNames() const;

    // The tolerant readers: the default for a missing value or one of the wrong type.
    bool ReadBoolDef(const QString &name, bool def) const;
    int ReadIntegerDef(const QString &name, int def) const;
    // Also the default for an empty string.
    QString ReadStringDef(const QString &name, const QString &def) const;
    QByteArray ReadBinary(const QString &name) const;

    void WriteBool(const QString &name, bool value);
    void WriteInteger(const QString &name, int value);
    void WriteString(const QString &name, const QString &value);
    void WriteBinary(const QString &name, const QByteArray &value);

    // Writes pending changes to disk (atomically); false when the store could not be written.
    bool Flush();
    // Drops what is cached and reads the store again.
    void Reload();

    static QString normalizeKey(const QString &key);

private:
    QString valuePath(const QString &name) const;
    QVariant rawValue(const QString &name) const;

    QString m_path;
    QString m_keptBadFile;
    std::unique_ptr<QSettings> m_settings;
    QString m_current; // "/"-separated path of the open key; empty is the root
    bool m_open = false;
};
