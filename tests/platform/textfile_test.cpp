/*
 * Tests the platform text-file helpers. decodeText guesses between UTF-8 and Shift JIS,
 * writeTextFile writes UTF-8 that readTextFile reads back, and a failed write leaves the old file
 * and no other files. The failing write comes from RLIMIT_FSIZE, restored straight after the call,
 * together with the SIGXFSZ handler.
 */
#include "platform/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

TEST(TextFile, detectsUtf8AndShiftJis)
{
    struct Case
    {
        QByteArray bytes;
        platform::TextEncoding encoding;
        QString text;
    };
    // Plain ASCII reads as UTF-8, and a UTF-8 byte order mark is dropped from the decoded text.
    const Case cases[] = {
        {QByteArray("SELECT 1"), platform::TextEncoding::Utf8, QStringLiteral("SELECT 1")},
        {QByteArray("\xEF\xBB\xBF\xE8\xA1\xA8"), platform::TextEncoding::Utf8,
         QStringLiteral("表")},
        {QByteArray("\xE7\xA4\xBE\xE5\x93\xA1"), platform::TextEncoding::Utf8,
         QStringLiteral("社員")},
        // "社員" and "表" in code page 932
        {QByteArray("\x8E\xD0\x88\xF5"), platform::TextEncoding::ShiftJis, QStringLiteral("社員")},
        {QByteArray("-- \x95\x5C"), platform::TextEncoding::ShiftJis, QStringLiteral("-- 表")},
    };
    for (const Case &c : cases) {
        platform::TextEncoding detected{};
        EXPECT_EQ(platform::decodeText(c.bytes, &detected), c.text) << c.bytes.toHex().constData();
        EXPECT_EQ(detected, c.encoding) << c.bytes.toHex().constData();
    }
}

TEST(TextFile, writesUtf8AndReadsBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.sql");
    // The exact bytes show UTF-8 with no byte order mark, and the CR LF is kept as written.
    ASSERT_TRUE(platform::writeTextFile(path, QStringLiteral("SELECT '表' FROM T;\r\n")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("SELECT '\xE8\xA1\xA8' FROM T;\r\n"));
    QString text;
    ASSERT_TRUE(platform::readTextFile(path, text));
    EXPECT_EQ(text, QStringLiteral("SELECT '表' FROM T;\r\n"));
}

TEST(TextFile, failedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.txt");
    ASSERT_TRUE(platform::writeTextFile(path, QStringLiteral("old")));
    // The write of the same path fails part way: a file size limit lets the first bytes
    // through and refuses the rest (it binds root too, unlike file modes).
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // SIGXFSZ is ignored, so going over the limit makes the write fail with an error instead of
    // ending the test process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Eight bytes let the write begin, while the 64-character text needs more.
    small.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const bool written = platform::writeTextFile(path, QString(64, u'n'), &error);
    // Limit and handler are restored before any expectation is checked, so a failure can't leave
    // them in force for later tests.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    QString text;
    ASSERT_TRUE(platform::readTextFile(path, text));
    EXPECT_EQ(text, "old");
    // Only keep.txt may remain, so nothing from the failed attempt is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.txt"}); // no leftovers
}

TEST(TextFile, writeIntoAMissingFolderFailsWithItsReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("missing/keep.txt");
    QString error;
    // The missing folder is not created for the write, and no file appears at path.
    EXPECT_FALSE(platform::writeTextFile(path, "new", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(TextFile, missingFileReadsAsFailure)
{
    // text starts non-empty to show that a failed read clears it.
    QString text = "x";
    EXPECT_FALSE(platform::readTextFile("/nonexistent/file.sql", text));
    EXPECT_TRUE(text.isEmpty());
}
