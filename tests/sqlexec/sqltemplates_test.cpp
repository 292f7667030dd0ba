/*
 * Tests the SQL template folder. The tests cover titles made from file names, the tree read from a
 * folder, installing shipped templates next to the user's files, and reading a template file into
 * text. writeFile and readFile prepare and check files, and shape prints a tree compactly so one
 * string comparison checks both order and nesting.
 */
#include "sqlexec/sqltemplates.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Creates parent folders first. The ASSERT leaves only this helper, so the calling test
    // carries on after a failed open.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // Returns empty bytes for an unreadable file, so a comparison fails instead of the test
    // crashing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "title" for a file, "title[child,child]" for a folder.
QString shape(const QList<SqlTemplateNode> &nodes)
{
    QStringList parts;
    for (const SqlTemplateNode &n : nodes)
        parts << (n.folder ? n.title + u'[' + shape(n.children) + u']' : n.title);
    return parts.join(u',');
}

} // namespace

TEST(SqlTemplates, titlesDropTheOrderPrefixAndTheExtension)
{
    // A numeric prefix with "_" is dropped only when text follows it, so "01_.sql" stays "01_".
    // ".sql" is dropped in any case, but only as the last extension. "A_01" keeps its text because
    // the prefix is not numeric.
    const std::pair<const char *, const char *> cases[] = {
        {"01_SELECT.sql", "SELECT"},     {"SELECT.sql", "SELECT"},
        {"2024_report.SQL", "report"},   {"A_01.sql", "A_01"},
        {"01_問合せ", "問合せ"},          {"01_.sql", "01_"},
        {".sql", ".sql"},                {"notes.sql.txt", "notes.sql.txt"},
    };
    for (const auto &[name, title] : cases)
        EXPECT_EQ(SqlTemplateTitle(QString::fromUtf8(name)), QString::fromUtf8(title)) << name;
}

TEST(SqlTemplates, theTreeHoldsFoldersFirstInNameOrderAndOnlySqlFiles)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    writeFile(root + "/02_B/02_y.sql", "y");
    writeFile(root + "/02_B/01_x.SQL", "x");
    writeFile(root + "/02_B/notes.txt", "not a template");
    writeFile(root + "/01_A/a.sql", "a");
    writeFile(root + "/empty/readme.txt", "no template below");
    writeFile(root + "/.hidden/h.sql", "hidden");
    writeFile(root + "/top.sql", "t");
    writeFile(root + "/10_z.sql", "z");
    // A link back up is skipped rather than followed for ever.
    ASSERT_TRUE(QFile::link(root, root + "/01_A/loop"));

    const QList<SqlTemplateNode> tree = LoadSqlTemplates(root);
    // Folders come before files, then files follow by file name, which puts 10_z before top.
    // Folders with no .sql below them, hidden folders and other files are left out, and .SQL
    // counts.
    EXPECT_EQ(shape(tree), QStringLiteral("A[a],B[x,y],z,top"));
    ASSERT_EQ(tree.size(), 4);
    // The path keeps the real file name, prefix and extension case included.
    EXPECT_EQ(tree[1].children[0].path, root + "/02_B/01_x.SQL");
    EXPECT_TRUE(LoadSqlTemplates(root + "/missing").isEmpty());
}

TEST(SqlTemplates, installingFillsWhatIsMissingAndKeepsTheUsersFiles)
{
    QTemporaryDir shipped, data;
    writeFile(shipped.path() + "/sub/a.sql", "shipped a");
    writeFile(shipped.path() + "/sub/b.sql", "shipped b");
    writeFile(shipped.path() + "/c.sql", "shipped c");
    // The user edited a and renamed its folder's case.
    const QString folder = SqlTemplateFolder(data.path());
    writeFile(folder + "SUB/a.sql", "edited a");

    QString error;
    ASSERT_TRUE(InstallSqlTemplatesFrom(shipped.path(), data.path(), &error))
        << error.toStdString();
    EXPECT_EQ(readFile(folder + "SUB/a.sql"), "edited a");
    EXPECT_EQ(readFile(folder + "SUB/b.sql"), "shipped b");
    // The shipped folder "sub" matches the user's "SUB" without regard to case, so no second
    // folder is made.
    EXPECT_FALSE(QFileInfo::exists(folder + "sub"));
    EXPECT_EQ(readFile(folder + "c.sql"), "shipped c");

    // Nothing shipped is an error, not an empty success.
    QTemporaryDir none;
    EXPECT_FALSE(InstallSqlTemplatesFrom(none.path() + "/x", data.path(), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(SqlTemplates, theLinkedInReferenceIsTheShippedFolder)
{
    QTemporaryDir data;
    QString error;
    ASSERT_TRUE(InstallShippedSqlTemplates(data.path(), &error)) << error.toStdString();
    // The source tree is found through the environment, so the test needs LUMARA_SOURCE_DIR set.
    const QString source =
        qEnvironmentVariable("LUMARA_SOURCE_DIR") + "/resources/sample/template";
    int files = 0;
    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        ++files;
        const QString copy = SqlTemplateFolder(data.path()) + QDir(source).relativeFilePath(path);
        // Every shipped file must arrive byte for byte at the same relative path.
        EXPECT_EQ(readFile(copy), readFile(path)) << copy.toStdString();
    }
    EXPECT_GT(files, 0);
    const QList<SqlTemplateNode> tree = LoadSqlTemplates(SqlTemplateFolder(data.path()));
    ASSERT_FALSE(tree.isEmpty());
    EXPECT_EQ(tree[0].title, QStringLiteral("問合せ"));
    EXPECT_EQ(tree[0].children[0].title, QStringLiteral("SELECT"));
}

TEST(SqlTemplates, readingNormalisesLineBreaksAndEncodings)
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/crlf.sql", "\xEF\xBB\xBFSELECT *\r\n  FROM T\r\n\r\n\r\n");
    QStringEncoder sjis("Shift_JIS");
    writeFile(dir.path() + "/sjis.sql", QByteArray(sjis.encode(QStringLiteral("SELECT '表'\n"))));
    QString error;
    // The byte-order mark is removed, CRLF becomes LF, and the trailing blank lines are dropped.
    EXPECT_EQ(ReadSqlTemplate(dir.path() + "/crlf.sql", &error), QStringLiteral("SELECT *\n  FROM T"));
    EXPECT_EQ(ReadSqlTemplate(dir.path() + "/sjis.sql", &error), QStringLiteral("SELECT '表'"));
    EXPECT_TRUE(error.isEmpty());
    // A missing file gives empty text and sets the error, which the two successful reads left
    // empty.
    EXPECT_TRUE(ReadSqlTemplate(dir.path() + "/missing.sql", &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}
