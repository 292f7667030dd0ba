/*
 * Tests the JSON settings store behind platform::openSettings. It covers round-tripping a
 * SettingsMap through writeJsonSettings and readJsonSettings, the nesting of slash-separated keys,
 * and the rejection of text that does not parse. It also covers how openSettings sets a damaged
 * file aside, starts from defaults and writes a new file, and how setAsideDamagedSettings names
 * the copies it keeps. roundTrip writes into a QBuffer, can hand back the written JSON, then
 * rereads the same buffer.
 */
#include "platform/settingsstore.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QSettings::SettingsMap roundTrip(const QSettings::SettingsMap &in, QByteArray *json = nullptr)
{
    QBuffer buffer;
    // Closing and reopening the buffer read-only rewinds it, so the read starts at the first
    // written byte.
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(platform::writeJsonSettings(buffer, in));
    buffer.close();
    if (json)
        *json = buffer.data();
    buffer.open(QIODevice::ReadOnly);
    QSettings::SettingsMap out;
    EXPECT_TRUE(platform::readJsonSettings(buffer, out));
    return out;
}

} // namespace

TEST(SettingsFile, valuesKeepTheirTypes)
{
    QSettings::SettingsMap in;
    in.insert("TreeSort", 1);
    in.insert("TempDir", QStringLiteral("/tmp/x/"));
    in.insert("Number", QStringLiteral("12")); // a string that looks like a number stays a string
    // These bytes include a zero and 0xff, which are not valid text, so they must come back as a
    // QByteArray, not a string.
    in.insert("GUI/MAIN/Rect", QByteArray("\x01\x00\x00\x00\xff", 5));
    in.insert("FontName", QStringLiteral("ＭＳ ゴシック"));
    // 2^40 does not fit an int, so this checks that 64-bit values survive the round trip.
    in.insert("Big", qint64(1) << 40);
    const auto out = roundTrip(in);
    ASSERT_EQ(out.size(), in.size());
    EXPECT_EQ(out.value("TreeSort").typeId(), QMetaType::Int);
    EXPECT_EQ(out.value("Number").typeId(), QMetaType::QString);
    EXPECT_EQ(out.value("Number").toString(), "12");
    EXPECT_EQ(out.value("GUI/MAIN/Rect").typeId(), QMetaType::QByteArray);
    EXPECT_EQ(out.value("GUI/MAIN/Rect").toByteArray(), QByteArray("\x01\x00\x00\x00\xff", 5));
    EXPECT_EQ(out.value("FontName").toString(), QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(out.value("Big").toLongLong(), qint64(1) << 40);
}

// GUI holds a value and is also the parent of GUI/MAIN/Left, and both must survive the round trip.
TEST(SettingsFile, keyHoldingValueAndSubKeysKeepsBoth)
{
    QSettings::SettingsMap in;
    in.insert("GUI", 5);
    in.insert("GUI/MAIN/Left", 10);
    const auto out = roundTrip(in);
    EXPECT_EQ(out.value("GUI").toInt(), 5);
    EXPECT_EQ(out.value("GUI/MAIN/Left").toInt(), 10);
}

TEST(SettingsFile, fileIsNestedJsonByKey)
{
    QSettings::SettingsMap in;
    // The slash splits the key into an object FORMAT with a member Indent, which the parsed JSON
    // below checks directly.
    in.insert("FORMAT/Indent", 4);
    QByteArray json;
    roundTrip(in, &json);
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(root.value("FORMAT").toObject().value("Indent").toInt(), 4);
}

TEST(SettingsFile, damagedFileIsRejected)
{
    QBuffer buffer;
    buffer.setData("{ not json");
    buffer.open(QIODevice::ReadOnly);
    QSettings::SettingsMap out;
    EXPECT_FALSE(platform::readJsonSettings(buffer, out));
}

TEST(SettingsFile, openSettingsWritesTheNamedFile)
{
    QTemporaryDir dir;
    // The sub folder doesn't exist yet, so writing must create it. The inner scope destroys the
    // QSettings before the file is read.
    const QString path = dir.filePath("sub/LMH.json");
    {
        auto s = platform::openSettings(path);
        s->setValue("A/B", 3);
        s->sync();
        EXPECT_EQ(s->status(), QSettings::NoError);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    EXPECT_EQ(root.value("A").toObject().value("B").toInt(), 3);
}

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void putBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

// A file that does not parse, a JSON array and non-text bytes count as damaged. An empty file
// counts as sound and is not set aside. A damaged file yields defaults and a kept path of the form
// path.<suffix>.bad holding the original bytes, and the store then writes a new object file at
// path.
TEST(SettingsFile, aFileThatDoesNotParseIsKeptAsideAndNeverWrittenOver)
{
    const struct
    {
        const char *name;
        QByteArray content;
        bool damaged;
    } cases[] = {
        {"garbage", "{ not json", true},
        {"cut short", "{\"GUI\": {\"MAIN\": {\"Width\": 8", true},
        {"not an object", "[1, 2, 3]", true},
        {"binary", QByteArray("\xff\xfe\x00\x01", 4), true},
        {"sound", "{\"A\": {\"B\": 3}}", false},
        {"empty", "", false},
    };
    for (const auto &c : cases) {
        // A fresh folder per case, so the file-list check sees only that case's files.
        QTemporaryDir dir;
        const QString path = dir.filePath("LMH.json");
        putBytes(path, c.content);
        QString kept;
        {
            auto s = platform::openSettings(path, &kept);
            EXPECT_EQ(!kept.isEmpty(), c.damaged) << c.name;
            if (c.damaged) {
                EXPECT_TRUE(s->allKeys().isEmpty()) << c.name; // defaults
            }
            s->setValue("X/Y", 1);
            s->sync();
            EXPECT_EQ(s->status(), QSettings::NoError) << c.name;
        }
        if (!c.damaged) {
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"LMH.json"}) << c.name;
            continue;
        }
        EXPECT_TRUE(kept.startsWith(path + '.')) << kept.toStdString();
        EXPECT_TRUE(kept.endsWith(".bad")) << kept.toStdString();
        EXPECT_EQ(fileBytes(kept), c.content) << c.name;
        // The store wrote a new, sound file beside the kept one.
        EXPECT_TRUE(QJsonDocument::fromJson(fileBytes(path)).isObject()) << c.name;
    }
}

// Two set-asides in quick succession must get distinct names and each keep its own bytes. The
// original path is gone afterwards, and a missing file yields an empty name.
TEST(SettingsFile, aSecondDamagedFileInTheSameSecondGetsItsOwnName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("LMH.json");
    putBytes(path, "first {");
    const QString first = platform::setAsideDamagedSettings(path);
    putBytes(path, "second {");
    const QString second = platform::setAsideDamagedSettings(path);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second);
    EXPECT_EQ(fileBytes(first), "first {");
    EXPECT_EQ(fileBytes(second), "second {");
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(platform::setAsideDamagedSettings(dir.filePath("missing.json")).isEmpty());
}
