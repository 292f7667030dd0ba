/*
 * Maps registry-style key operations onto a QSettings store opened through platform::openSettings.
 * One key is open at a time: OpenKey normalizes the path into m_current and sets m_open, and
 * valuePath prefixes each value name with that path. While no key is open, value reads return the
 * caller's default, existence checks are false and writes are skipped. The typed readers also fall
 * back to the default when the stored variant has another type. Flush and Reload sync the store;
 * Reload also reopens it.
 */
#include "base/luregistry.h"

#include "platform/settingsstore.h"

// m_path and m_keptBadFile are declared before m_settings, so both exist when openSettings reads
// the path and stores the set-aside file name into m_keptBadFile.
TluRegistry::TluRegistry(const QString &path)
    : m_path(path)
    , m_settings(platform::openSettings(path, &m_keptBadFile))
{}

TluRegistry::~TluRegistry() = default;

QString TluRegistry::fileName() const
{
    return m_settings->fileName();
}

// Example: "\Software\Quorvant\LMH\GUI\\MAIN" becomes "/GUI//MAIN" after the root is stripped, and
// "GUI/MAIN" once empty parts are dropped. The root itself becomes the empty string.
QString TluRegistry::normalizeKey(const QString &key)
{
    QString k = key;
    k.replace(u'\\', u'/');
    static const QString root = QStringLiteral("/Software/Quorvant/LMH");
    if (k.startsWith(root, Qt::CaseInsensitive))
        k = k.mid(root.size());
    QStringList parts = k.split(u'/', Qt::SkipEmptyParts);
    return parts.join(u'/');
}

bool TluRegistry::OpenKey(const QString &key, bool canCreate)
{
    const QString k = normalizeKey(key);
    // The root (empty path) opens even without canCreate. A failed open leaves no key open,
    // including one that was open before.
    if (!canCreate && !k.isEmpty() && !KeyExists(k)) {
        m_open = false;
        return false;
    }
    m_current = k;
    m_open = true;
    return true;
}

void TluRegistry::CloseKey()
{
    m_current.clear();
    m_open = false;
}

bool TluRegistry::KeyExists(const QString &key) const
{
    const QString k = normalizeKey(key);
    if (k.isEmpty())
        return true;
    // "GUI/MAIN" gives parent "GUI" and leaf "MAIN". With no slash, slash is -1, so the parent is
    // the root and the leaf is the whole path.
    const int slash = k.lastIndexOf(u'/');
    const QString parent = slash < 0 ? QString() : k.left(slash);
    const QString leaf = k.mid(slash + 1);
    m_settings->beginGroup(parent);
    const bool found = m_settings->childGroups().contains(leaf);
    m_settings->endGroup();
    return found;
}

bool TluRegistry::DeleteKey(const QString &key)
{
    const QString k = normalizeKey(key);
    if (k.isEmpty())
        return false;
    const bool existed = KeyExists(k);
    // A key's own values and sub-keys go; a value of the parent with the same name stays.
    m_settings->beginGroup(k);
    // allKeys lists every value below k, including those in sub-keys, as relative paths. Removing
    // each one clears the whole subtree.
    const QStringList keys = m_settings->allKeys();
    m_settings->endGroup();
    for (const QString &sub : keys)
        m_settings->remove(k + u'/' + sub);
    return existed;
}

QString TluRegistry::valuePath(const QString &name) const
{
    return m_current.isEmpty() ? name : m_current + u'/' + name;
}

QVariant TluRegistry::rawValue(const QString &name) const
{
    if (!m_open)
        return QVariant();
    return m_settings->value(valuePath(name));
}

bool TluRegistry::ValueExists(const QString &name) const
{
    return m_open && m_settings->contains(valuePath(name));
}

bool TluRegistry::DeleteValue(const QString &name)
{
    if (!ValueExists(name))
        return false;
    m_settings->remove(valuePath(name));
    return true;
}

QStringList TluRegistry::GetValueNames() const
{
    if (!m_open)
        return {};
    m_settings->beginGroup(m_current);
    QStringList keys = m_settings->childKeys();
    m_settings->endGroup();
    return keys;
}

QStringList TluRegistry::GetKeyNames() const
{
    if (!m_open)
        return {};
    m_settings->beginGroup(m_current);
    QStringList groups = m_settings->childGroups();
    m_settings->endGroup();
    return groups;
}

namespace {
// Bool counts as an integer, so stored booleans and the 1/0 written by WriteBool both read back.
// Any other type, such as the string "1", counts as missing.
bool isInteger(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}
} // namespace

bool TluRegistry::ReadBoolDef(const QString &name, bool def) const
{
    const QVariant v = rawValue(name);
    return isInteger(v) ? v.toLongLong() != 0 : def;
}

int TluRegistry::ReadIntegerDef(const QString &name, int def) const
{
    const QVariant v = rawValue(name);
    return isInteger(v) ? int(v.toLongLong()) : def;
}

QString TluRegistry::ReadStringDef(const QString &name, const QString &def) const
{
    const QVariant v = rawValue(name);
    if (v.typeId() != QMetaType::QString)
        return def;
    const QString s = v.toString();
    return s.isEmpty() ? def : s;
}

QByteArray TluRegistry::ReadBinary(const QString &name) const
{
    const QVariant v = rawValue(name);
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}

void TluRegistry::WriteBool(const QString &name, bool value)
{
    // Booleans are stored as the integers 1 and 0, which ReadBoolDef reads back as a nonzero test.
    WriteInteger(name, value ? 1 : 0);
}

void TluRegistry::WriteInteger(const QString &name, int value)
{
    if (m_open)
        m_settings->setValue(valuePath(name), value);
}

void TluRegistry::WriteString(const QString &name, const QString &value)
{
    if (m_open)
        m_settings->setValue(valuePath(name), value);
}

void TluRegistry::WriteBinary(const QString &name, const QByteArray &value)
{
    if (m_open)
        m_settings->setValue(valuePath(name), value);
}

bool TluRegistry::Flush()
{
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

void TluRegistry::Reload()
{
    // Syncing first saves pending writes before the old QSettings object is dropped.
    m_settings->sync();
    QString kept;
    m_settings = platform::openSettings(m_path, &kept);
    // Only a new name replaces the old one, so a name not yet taken through TakeKeptBadFile
    // survives a clean reopen.
    if (!kept.isEmpty())
        m_keptBadFile = kept;
}
