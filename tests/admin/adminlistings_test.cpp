/*
 * Checks the readers that turn command-server listings into rows, fields or lines. Each test feeds
 * a reader either a fixture file from the source tree or inline lines, then compares what comes
 * back with exact expected texts. Fixtures are loaded through ReadListingFile, so every
 * fixture-based test also depends on that reader and on LUMARA_SOURCE_DIR naming the source tree.
 * Line-end handling and the wording of a command failure are checked separately at the end.
 */
#include "admin/adminlistings.h"
#include "admin/servercommand.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The readers of the pdls and pdadmvr listings over files in the command server's shape.

namespace {

// Joins LUMARA_SOURCE_DIR with the data directory. A missing file reads as an empty list (see the
// line-end test), so a wrong directory fails the size assertions instead of crashing.
QStringList fixture(const char *name)
{
    return ReadListingFile(qEnvironmentVariable("LUMARA_SOURCE_DIR") +
                           QStringLiteral("/tests/admin/data/") + QString::fromLatin1(name));
}

// Builds an expected row from UTF-8 literals, so Japanese status words compare equal to the
// QString fields the readers return.
QStringList row(std::initializer_list<const char *> texts)
{
    QStringList r;
    for (const char *t : texts)
        r << QString::fromUtf8(t);
    return r;
}

} // namespace

TEST(AdminListings, sessionRowsTakeTheirHostFromTheSectionAndActivityByHostProcessAndServer)
{
    // The process listing supplies status, PID, host, server and start time. The activity listing
    // fills the last three fields: row 0 gets "pdcmd", "16386", "Y", and an unmatched row gets
    // "-", an empty field and "N".
    const QList<QStringList> rows =
        ReadSessionList(fixture("pdls_prc.txt"), fixture("pdls_act.txt"));
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0],
              row({"稼働中", "1975", "vm", "sds01", "20261213191455", "pdcmd", "16386", "Y"}));
    // Same process number on another host and server: not this process's activity.
    EXPECT_EQ(rows[1], row({"起動中", "23285", "vm", "sds01", "20261213191008", "-", "", "N"}));
    EXPECT_EQ(rows[2],
              row({"停止中", "25141", "vm2", "sds02", "20261213191025", "lumara", "16385", "N"}));
    // An empty status is kept as an empty first field; the row is not dropped and its other fields
    // are still filled.
    EXPECT_EQ(rows[3], row({"", "29207", "vm2", "sds02", "20261213191208", "-", "", "N"}));
    // Matched or not, every row has exactly one field per SessionColumns heading.
    for (const QStringList &r : rows)
        EXPECT_EQ(r.size(), SessionColumns().size());
}

TEST(AdminListings, headingsAndEmptyListingsGiveNoRows)
{
    // A host line plus a column-heading line must give no rows, so readers skip headings instead
    // of parsing them as data.
    const QStringList headingsOnly{QStringLiteral("HOSTNAME : vm(unt1)"),
                                   QStringLiteral("STATUS PID SVID START-TIME PROGRAM")};
    EXPECT_TRUE(ReadSessionList(headingsOnly, {}).isEmpty());
    EXPECT_TRUE(ReadSessionList({}, {}).isEmpty());
    EXPECT_TRUE(ReadLockList(headingsOnly).isEmpty());
    EXPECT_TRUE(ReadMemoryList(headingsOnly).isEmpty());
    EXPECT_TRUE(ReadVersionLines({}).isEmpty());
}

TEST(AdminListings, eachLockIsARowOfItsOwnWithItsHost)
{
    // Two table locks of one process and a lock it waits for: none hides behind another.
    const QList<QStringList> rows = ReadLockList(fixture("pdls_lck.txt"));
    // Rows 0 to 2 share host, server and process 2020 and differ only in the fifth and seventh
    // fields, so keying rows by process would lose two of them.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0],
              row({"vm", "sds01", "2020", "0", "TABLE", "0", "EX", "761", "16386", "Y", "0"}));
    EXPECT_EQ(rows[1],
              row({"vm", "sds01", "2020", "0", "TABLE", "0", "SR", "761", "16386", "Y", "0"}));
    EXPECT_EQ(rows[2],
              row({"vm", "sds01", "2020", "0", "ROW", "0", "EX", "761", "16386", "Y", "0"}));
    EXPECT_EQ(rows[3],
              row({"vm", "sds01", "2020", "0", "TABLE", "7", "EX", "761", "16386", "N", "0"}));
    EXPECT_EQ(rows[4],
              row({"vm2", "sds02", "3141", "0", "TABLE", "12", "EX", "0", "16385", "N", "1"}));
    EXPECT_EQ(LockColumns().size(), rows[0].size());
}

TEST(AdminListings, unitStatusTakesLinesOneToFourAndTheSixth)
{
    // The pairs come back in a fixed order with constant labels, whatever the listing's own
    // heading words are.
    const QList<QPair<QString, QString>> items = ReadUnitStatus(fixture("pdls_ust.txt"));
    const QList<QPair<QString, QString>> expected{
        {QStringLiteral("HiRDB識別子"), QStringLiteral("LUMA")},
        {QStringLiteral("ユニット識別子"), QStringLiteral("unt1")},
        {QStringLiteral("実行したユニットのホスト名"), QStringLiteral("vm")},
        {QStringLiteral("スタンバイ型系切り替え機能"), QStringLiteral("N")},
        {QStringLiteral("ユニットの状態"), QStringLiteral("ACTIVE")},
        {QStringLiteral("フロントエンドサーバの状態"), QStringLiteral("ACTIVE")},
        {QStringLiteral("セットアップ状態"), QStringLiteral("COMPLETE")}};
    EXPECT_EQ(items, expected);
    // A cut-off listing leaves the missing values empty.
    EXPECT_EQ(ReadUnitStatus({QStringLiteral("HiRDBID : LUMA")}).value(4).second, QString());
}

TEST(AdminListings, memoryRowsAreTheFirstFiveFieldsAfterTheHeadings)
{
    const QList<QStringList> rows = ReadMemoryList(fixture("pdls_mem.txt"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], row({"1", "4208256", "4208200", "XLOG_Ctl", "1"}));
    EXPECT_EQ(rows[1], row({"1", "384", "296", "Control_File", "2"}));
    // The two empty lines take the place of the headings. A data line with only two fields is
    // padded to five, with three empty strings.
    EXPECT_EQ(ReadMemoryList({QString(), QString(), QStringLiteral("7 64")}).value(0),
              row({"7", "64", "", "", ""}));
}

TEST(AdminListings, versionLinesArePaddedLabelsWithoutTheSixthField)
{
    const QStringList lines = ReadVersionLines(fixture("pdadmvr.txt"));
    ASSERT_EQ(lines.size(), 14);
    const QString kind = QStringLiteral("HiRDBの種類");
    // Labels are padded with blanks to a width counted in QChars. "HiRDBの種類" is 8 characters, so
    // it gets 20 blanks to reach 28, followed by " : single".
    EXPECT_EQ(lines[0], kind + QString(28 - kind.size(), u' ') + QStringLiteral(" : single"));
    EXPECT_EQ(lines[1].section(QStringLiteral(" : "), 1), QStringLiteral("15-18"));
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("文字コード種別")));
    EXPECT_EQ(lines[5].section(QStringLiteral(" : "), 1), QStringLiteral("UTF8"));
    const QString plus = QStringLiteral("HiRDB Plusのセットアップ有無");
    // This label is padded to 56, not 28, so the width belongs to each line rather than to the
    // whole listing.
    EXPECT_EQ(lines[12], plus + QString(56 - plus.size(), u' ') + QStringLiteral(" : N"));
    // No line may mention PostgreSQL; this is how the test confirms the sixth field of the listing
    // is left out.
    for (const QString &line : lines)
        EXPECT_FALSE(line.contains(QStringLiteral("PostgreSQL"))) << line.toStdString();
}

TEST(AdminListings, listingFilesAreReadWithEitherLineEnd)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pdls_prc_1.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // CRLF and LF both end a line, and the empty line left by the final "\r\n" is dropped, giving
    // exactly two lines.
    f.write("a b\r\nc\n\r\n");
    f.close();
    EXPECT_EQ(ReadListingFile(path), (QStringList{QStringLiteral("a b"), QStringLiteral("c")}));
    // A file that does not exist gives an empty list, not an error.
    EXPECT_TRUE(ReadListingFile(dir.filePath(QStringLiteral("none.txt"))).isEmpty());
}

TEST(AdminListings, aFailureNamesTheCommandAndWhatTheServerSaid)
{
    // The server text loses its leading blank and trailing newline. The parts are joined with
    // CRLF: message, blank line, "command param", server text.
    EXPECT_EQ(CommandFailureText(QStringLiteral("pdkill"), QStringLiteral("123"),
                                 QStringLiteral(" KFPZ00001-E not a DBA\n")),
              kCommandFailedMessage +
                  QStringLiteral("\r\n\r\npdkill 123\r\nKFPZ00001-E not a DBA"));
    // With no server text, the trailing CRLF and text are left off, and the result ends at the
    // command line.
    EXPECT_EQ(CommandFailureText(QStringLiteral("pdls"), QStringLiteral("-d;prc"), QString()),
              kCommandFailedMessage + QStringLiteral("\r\n\r\npdls -d;prc"));
}
