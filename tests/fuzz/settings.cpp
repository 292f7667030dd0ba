// The settings file reader. A file that reads is written back and read again: the second
// read must give the values of the first (keys as the store sees them, "a//b" being "a/b"),
// and a second write-read round must change nothing, or saving would slowly lose settings.

#include "fuzzsupport.h"

#include "platform/settingsstore.h"

#include <QBuffer>
#include <QHash>

namespace {

bool readMap(const QByteArray &bytes, QSettings::SettingsMap &map)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return platform::readJsonSettings(buffer, map);
}

QByteArray writeMap(const QSettings::SettingsMap &map)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    fuzz::check(platform::writeJsonSettings(buffer, map), "writing to memory failed");
    return out;
}

QString describe(const QSettings::SettingsMap &map)
{
    QString s;
    for (auto it = map.begin(); it != map.end(); ++it)
        s += it.key() + QStringLiteral(" = ") + it.value().toString() + u'\n';
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::ensureApp();
    QSettings::SettingsMap first;
    if (!readMap(fuzz::bytes(data, size), first))
        return 0;
    QSettings::SettingsMap second;
    fuzz::check(readMap(writeMap(first), second), "a written file does not read", describe(first));
    QSettings::SettingsMap third;
    fuzz::check(readMap(writeMap(second), third), "a rewritten file does not read");
    fuzz::check(second == third, "a second save changed the values",
                describe(second) + QStringLiteral("--\n") + describe(third));

    // Keys that differ only in empty parts ("z" and "z//") address one setting: one wins.
    // A member named "@value" inside a key is the store's own mark for a group's value.
    QHash<QString, int> addressed;
    for (auto it = first.begin(); it != first.end(); ++it) {
        const QStringList parts = it.key().split(u'/', Qt::SkipEmptyParts);
        if (parts.contains(QStringLiteral("@value")))
            return 0;
        ++addressed[parts.join(u'/')];
    }
    for (auto it = first.begin(); it != first.end(); ++it) {
        if (it.key().split(u'/').contains(QString()) || addressed.value(it.key()) > 1)
            continue;
        fuzz::check(second.value(it.key()) == it.value(), "a value was lost on save",
                    it.key() + QStringLiteral(": ") + it.value().toString());
    }
    return 0;
}
