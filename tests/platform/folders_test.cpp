/*
 * Tests the platform folder helpers: the common data folder and its override, file-name sanitising
 * and joining, case-insensitive entry lookup, and ensureDir with and without private permissions.
 * With a TempEnvironment in scope, the data folder is expected at env.path()/data/LMH. The other
 * tests work inside a QTemporaryDir, which removes itself at the end of the test.
 */
#include "platform/folders.h"

#include "tempenv.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(Folders, commonDataDirIsPrivateAndOverridable)
{
    TempEnvironment env;
    const QString dir = platform::commonDataDir();
    // The returned folder must end in a separator, must exist, and must not be readable by group
    // or others.
    EXPECT_TRUE(dir.endsWith(QDir::separator()));
    EXPECT_EQ(QDir::cleanPath(dir), QDir::cleanPath(env.path() + "/data/LMH"));
    const QFileInfo info(dir);
    EXPECT_TRUE(info.isDir());
    EXPECT_EQ(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    // LUMARA_DATA_DIR, set after the first call, replaces the default location on the next call.
    qputenv("LUMARA_DATA_DIR", (env.path() + "/override").toLocal8Bit());
    EXPECT_EQ(QDir::cleanPath(platform::commonDataDir()),
              QDir::cleanPath(env.path() + "/override"));
}

TEST(Folders, sanitisedNamesStayInsideTheirFolder)
{
    const struct
    {
        const char *name;
        const char *expected;
    } cases[] = {
        {"EMP", "EMP"},
        {"../../etc/passwd", ".._.._etc_passwd"},
        {"..", "_"},
        {".", "_"},
        {"", "_"},
        {"A/B\\C:D*E?F\"G<H>I|J", "A_B_C_D_E_F_G_H_I_J"},
        {"社員\x01表", "社員_表"},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(platform::sanitizeFileName(name), QString::fromUtf8(c.expected)) << c.name;
        // cleanPath collapses any ".." before the parent folder is compared, so a name that
        // climbed out of dir, or named dir itself, would fail here.
        const QString path = QDir::cleanPath(platform::fileInDir(dir.path(), name));
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(dir.path()).absolutePath()) << c.name;
    }
}

TEST(Folders, entriesResolveCaseInsensitively)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("usercmd");
    // An existing entry is returned spelled as it is on disk. With no match, the name is appended
    // as given.
    EXPECT_EQ(platform::resolveEntry(dir.path(), "USERCMD"), QDir(dir.path()).filePath("usercmd"));
    EXPECT_EQ(platform::resolveEntry(dir.path(), "DATAGEN"), QDir(dir.path()).filePath("DATAGEN"));
}

TEST(Folders, onlyFoldersTheProgramCreatesArePrivate)
{
    // Keeps owner read, write and execute plus group and other read and execute, so the group and
    // other write bits that a umask usually clears don't affect the comparisons.
    const auto mode = [](const QString &path) {
        return QFileInfo(path).permissions() &
               (QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                QFileDevice::ExeOther | QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                QFileDevice::ExeOwner);
    };
    const QFileDevice::Permissions open = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                          QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther;
    const QFileDevice::Permissions owner =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

    QTemporaryDir dir;
    const QString chosen = dir.filePath("chosen");
    ASSERT_TRUE(QDir().mkdir(chosen));
    ASSERT_TRUE(QFile::setPermissions(chosen, open));
    QFile file(dir.filePath("plain.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    const struct
    {
        const char *path; // inside dir
        bool privateDir;
        bool ok;
        // the mode of each level, from "chosen" down; 0 for levels not checked
        QList<QFileDevice::Permissions> modes;
    } cases[] = {
        {"chosen", true, true, {open}},                      // chosen by the user: kept
        {"chosen/a/b", true, true, {open, owner, owner}},    // the levels made here only
        {"chosen/temp", false, true, {open, QFileDevice::Permissions()}},
        {"plain.txt", true, false, {}},                      // a file is no folder
        {"plain.txt/sub", true, false, {}},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.path));
        // ensureDir must return false for a path that is a file or lies under one.
        EXPECT_EQ(platform::ensureDir(path, c.privateDir), c.ok) << c.path;
        // level starts at chosen and gains one path part per step, so modes[i] is checked at
        // chosen, then chosen/a, then chosen/a/b. A zero entry skips its level.
        QString level = dir.filePath("chosen");
        const QStringList parts = QString::fromLatin1(c.path).split('/').mid(1);
        for (qsizetype i = 0; i < c.modes.size(); ++i) {
            if (i > 0)
                level += '/' + parts[i - 1];
            if (c.modes[i])
                EXPECT_EQ(mode(level), c.modes[i]) << c.path << " at " << level.toStdString();
        }
    }
    // Not private: the new folder gets what any new folder gets under the umask.
    ASSERT_TRUE(QDir().mkdir(dir.filePath("reference")));
    // chosen/temp, made without privateDir, must have the same mode as a folder made directly with
    // mkdir.
    EXPECT_EQ(mode(dir.filePath("chosen/temp")), mode(dir.filePath("reference")));
}
