/*
 * Tests the history of executed SQL. AddSQLLogEntry writes a text to an SQLLOGn.SQL file in a
 * folder and puts its name first in an index of at most the given size. When the index is full it
 * reuses the oldest name, and the index file is written so that LoadSQLLogIndex reads back the
 * same list. Other tests cover the name check, index cleaning, file permissions and the history
 * position helpers.
 */
#include "sqlexec/sqllog.h"

#include "base/globals.h"
#include "base/startup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Trace with a limit of 3: runs 0 to 2 create 1, 2 and 3. Run 3 reuses SQLLOG1, the oldest at the
// end of the index, and run 4 reuses SQLLOG2. The index ends as 2, 1, 3, and SQLLOG2 now holds
// "SELECT 4".
TEST(SQLLogRing, reusesTheOldestNameWhenFull)
{
    QTemporaryDir dir;
    QStringList index;
    const QStringList expectedNames = {"SQLLOG1.SQL", "SQLLOG2.SQL", "SQLLOG3.SQL", "SQLLOG1.SQL",
                                       "SQLLOG2.SQL"};
    for (int run = 0; run < expectedNames.size(); ++run) {
        const QString name = AddSQLLogEntry(index, dir.path(), QString("SELECT %1").arg(run), 3);
        EXPECT_EQ(name, expectedNames[run]) << "run " << run;
        EXPECT_LE(index.size(), 3);
        EXPECT_EQ(index.first(), name);
    }
    EXPECT_EQ(index, (QStringList{"SQLLOG2.SQL", "SQLLOG1.SQL", "SQLLOG3.SQL"}));
    QString text;
    ASSERT_TRUE(ReadSQLLogEntry(dir.path(), "SQLLOG2.SQL", text));
    EXPECT_EQ(text, "SELECT 4");
    EXPECT_EQ(LoadSQLLogIndex(dir.path()), index);
}

// A limit of 0 returns an empty name and leaves both the index and the folder untouched.
TEST(SQLLogRing, writesNothingWithSQLBufZero)
{
    QTemporaryDir dir;
    QStringList index{"SQLLOG1.SQL"};
    EXPECT_EQ(AddSQLLogEntry(index, dir.path(), "SELECT 1", 0), "");
    EXPECT_EQ(index, QStringList{"SQLLOG1.SQL"});
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// An index of five with a limit of 3 ends with three entries: SQLLOG3 first, then the two newest
// kept entries.
TEST(SQLLogRing, trimsAnOverlongIndexBelowSQLBuf)
{
    QTemporaryDir dir;
    QStringList index{"SQLLOG1.SQL", "SQLLOG2.SQL", "SQLLOG3.SQL", "SQLLOG4.SQL", "SQLLOG5.SQL"};
    EXPECT_EQ(AddSQLLogEntry(index, dir.path(), "X", 3), "SQLLOG3.SQL");
    EXPECT_EQ(index, (QStringList{"SQLLOG3.SQL", "SQLLOG1.SQL", "SQLLOG2.SQL"}));
}

TEST(SQLLogRing, filesAreReadableByTheUserOnly)
{
    QTemporaryDir dir;
    QStringList index;
    const QString name = AddSQLLogEntry(index, dir.path(), "SELECT 1", 5);
    // Both the entry and the index file SQLLOG.IDX must be readable by the owner and closed to
    // group and others.
    for (const QString &file : {name, QString("SQLLOG.IDX")}) {
        const auto p = QFile::permissions(QDir(dir.path()).filePath(file));
        EXPECT_TRUE(p & QFileDevice::ReadOwner) << file.toStdString();
        EXPECT_FALSE(p & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                          QFileDevice::WriteGroup | QFileDevice::WriteOther))
            << file.toStdString();
    }
}

// Names match case-insensitively and must number from 1 with no path parts. CleanSQLLogIndex drops
// foreign names and later duplicates. ReadSQLLogEntry refuses a name that is not the program's
// own, even when the file exists, and leaves text empty.
TEST(SQLLogIndex, acceptsOnlyTheProgramsOwnNames)
{
    const struct
    {
        QString name;
        bool own;
    } cases[] = {{"SQLLOG1.SQL", true},    {"sqllog32.sql", true},    {"SQLLOG0.SQL", false},
                 {"../etc/passwd", false}, {"SQLLOG1.SQL/..", false}, {"/tmp/SQLLOG1.SQL", false},
                 {"SQLLOG.IDX", false},    {"SQLLOGX.SQL", false},    {"", false}};
    for (const auto &c : cases)
        EXPECT_EQ(IsSQLLogFileName(c.name), c.own) << c.name.toStdString();
    EXPECT_EQ(CleanSQLLogIndex({"SQLLOG2.SQL", "../x", "SQLLOG2.SQL", "SQLLOG1.SQL"}),
              (QStringList{"SQLLOG2.SQL", "SQLLOG1.SQL"}));
    QTemporaryDir dir;
    QFile f(QDir(dir.path()).filePath("secret.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("secret");
    f.close();
    QString text;
    EXPECT_FALSE(ReadSQLLogEntry(dir.path(), "secret.txt", text));
    EXPECT_TRUE(text.isEmpty());
}

// -1 means no position. Prev moves toward older entries and stops at the last index, count-1,
// while Next moves toward 0 and then back to -1.
TEST(HistoryPositions, moveWithinTheIndex)
{
    const struct
    {
        int pos, count, prev, next;
    } cases[] = {{-1, 0, -1, -1}, {-1, 3, 0, -1}, {0, 3, 1, -1}, {2, 3, 2, 1}, {1, 3, 2, 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(PrevHistoryPos(c.pos, c.count), c.prev) << c.pos << "/" << c.count;
        EXPECT_EQ(NextHistoryPos(c.pos), c.next) << c.pos;
    }
}

} // namespace
