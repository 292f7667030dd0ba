/*
 * Tests the RD area helpers: kind letters and names, and the figures, states and buffer names read
 * out of pddbls and pdbufls listings. They also cover building the create and remove control
 * lines, writing them to a file, the ordered checks run before a create, the argument texts for
 * each server command, and the command sequences of a create and a remove. The run tests go
 * through RecordingServer, which logs every call as its command plus arguments and answers
 * listings from a scripted queue of area states, so a test can steer the run and compare the exact
 * calls. definition() supplies a valid user area that each test alters.
 */
#include "admin/rdareas.h"

#include "base/luerror.h"
#include "qtprint.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The RD area windows' kinds, listing readers, control files, checks, argument texts and the
// create and remove runs over a recording server.

namespace {

// These four kind names are shared by many cases; the first three make up ChangeableRdAreaKinds().
const QString kUser = QStringLiteral("ﾕｰｻﾞ用RDｴﾘｱ");
const QString kUserLob = QStringLiteral("ﾕｰｻﾞLOB用RDｴﾘｱ");
const QString kList = QStringLiteral("ﾘｽﾄ用RDｴﾘｱ");
const QString kMaster = QStringLiteral("ﾏｽﾀﾃﾞｨﾚｸﾄﾘ用RDｴﾘｱ");

// A definition that passes every check: user kind, a global buffer, 4096-byte pages, 50-page
// segments, extension 0, two files, and both control file paths.
RdAreaDefinition definition()
{
    RdAreaDefinition d;
    d.Name = QStringLiteral("RDNEW01");
    d.Kind = kUser;
    d.GlobalBuffer = QStringLiteral("gbuf01");
    d.PageSize = QStringLiteral("4096");
    d.SegmentSize = QStringLiteral("50");
    d.ExtensionSize = QStringLiteral("0");
    // The empty third row stands for the grid's blank line; the control-line test shows it
    // produces no file lines.
    d.Files = {{QStringLiteral("/hirdb/rd/new01"), QStringLiteral("100")},
               {QStringLiteral("/hirdb/rd/new02"), QStringLiteral("20")},
               {QString(), QString()}};
    d.CreateCtrl = QStringLiteral("/work/create.ctl");
    d.DeleteCtrl = QStringLiteral("/work/delete.ctl");
    return d;
}

} // namespace

TEST(RdAreaKinds, lettersNameTheKindsAndOnlyThreeAreChangeable)
{
    const QList<QPair<QString, QString>> cases = {
        {"M", kMaster},
        {"D", QStringLiteral("ﾃﾞｰﾀﾃﾞｨﾚｸﾄﾘ用RDｴﾘｱ")},
        {"S", QStringLiteral("ﾃﾞｰﾀﾃﾞｨｸｼｮﾅﾘ用RDｴﾘｱ")},
        {"W", QStringLiteral("ﾜｰｸ用RDｴﾘｱ")},
        {"U", kUser},
        {"P", QStringLiteral("ﾃﾞｰﾀﾃﾞｨｸｼｮﾅﾘLOB用RDｴﾘｱ")},
        {"L", kUserLob},
        {"R", QStringLiteral("ﾚｼﾞｽﾄﾘ用RDｴﾘｱ")},
        {"K", QStringLiteral("ﾚｼﾞｽﾄﾘLOB用RDｴﾘｱ")},
        {"A", kList},
    };
    // Each pair is checked both ways, so the letter-to-name and name-to-letter lookups stay
    // inverse.
    for (const auto &[letter, name] : cases) {
        EXPECT_EQ(RdAreaKindName(letter), name) << letter.toStdString();
        EXPECT_EQ(RdAreaKindLetter(name), letter) << letter.toStdString();
    }
    // An unknown letter gives an empty name.
    EXPECT_EQ(RdAreaKindName(QStringLiteral("X")), QString());
    EXPECT_EQ(ChangeableRdAreaKinds(), (QStringList{kUser, kUserLob, kList}));
    // For a master area the choices put its own kind ahead of the changeable ones. For a kind
    // already changeable they are just the changeable kinds.
    EXPECT_EQ(RdAreaKindChoices(kMaster), (QStringList{kMaster, kUser, kUserLob, kList}));
    EXPECT_EQ(RdAreaKindChoices(kUserLob), (QStringList{kUser, kUserLob, kList}));
}

TEST(RdAreaListings, theKthLineGivesTheKthAreasFigures)
{
    // Each row is a name, a kind letter and a figure of the area's own. Listing lines pair with
    // areas by position, and the fourth area has no line at all.
    const QList<RdAreaRow> areas = {{QStringLiteral("PG_GLOBAL"), QStringLiteral("M"), "10"},
                                    {QStringLiteral("RDDATA01"), QStringLiteral("U"), "50"},
                                    {QStringLiteral("RDEMPTY"), QStringLiteral("W"), "10"},
                                    {QStringLiteral("RDNOLINE"), QStringLiteral("A"), "10"}};
    const QStringList lines = {
        QStringLiteral("\"PG_GLOBAL\",\"M\",\"OPEN\",\"150\",\"200\""),
        QStringLiteral("\"RDDATA01\",\"U\",\"CLOSE HOLD(CMD)\",\"999\",\"1000\""),
        QStringLiteral("\"RDEMPTY\",\"W\",\"OPEN\",\"0\",\"0\"")};
    const QList<QStringList> rows = RdAreaListRows(areas, lines);
    ASSERT_EQ(rows.size(), 4);
    // Traced: the figures 150 and 200 give the total 200, then 200-150=50, then its share
    // 50/200=0.25, then 150 itself and the state.
    EXPECT_EQ(rows[0],
              (QStringList{"PG_GLOBAL", kMaster, "10", "200", "50", "0.25", "150", "OPEN"}));
    EXPECT_EQ(rows[1], (QStringList{"RDDATA01", kUser, "50", "1000", "1", "0.001", "999",
                                    "CLOSE HOLD(CMD)"}));
    // No figures to divide: the rate stays empty rather than dividing by zero.
    EXPECT_EQ(rows[2], (QStringList{"RDEMPTY", QStringLiteral("ﾜｰｸ用RDｴﾘｱ"), "10", "0", "0", "",
                                    "0", "OPEN"}));
    // With no listing line, the name, the kind and the area's own figure remain, and every listing
    // column is empty.
    EXPECT_EQ(rows[3], (QStringList{"RDNOLINE", kList, "10", "", "", "", "", ""}));
    // The header list must be as wide as a row.
    EXPECT_EQ(RdAreaListColumns().size(), rows[0].size());
}

TEST(RdAreaListings, stateAndBuffersAreReadByExactName)
{
    // The second line's name extends the first by one character, and the third has a space inside
    // its quotes.
    const QStringList dbls = {QStringLiteral("\"RDDATA01\",\"U\",\"OPEN\",\"999\",\"1000\""),
                              QStringLiteral("\"RDDATA011\",\"U\",\"CLOSE\",\"1\",\"2\""),
                              QStringLiteral("\"rd a\",\"U\",\"CLOSE HOLD(CMD)\",\"1\",\"2\"")};
    // Lookup is by the whole quoted name, so a prefix, an extension or a different case finds
    // nothing.
    EXPECT_EQ(RdAreaState(dbls, QStringLiteral("RDDATA01")), std::optional<QString>("OPEN"));
    EXPECT_EQ(RdAreaState(dbls, QStringLiteral("rd a")), std::optional<QString>("CLOSE HOLD(CMD)"));
    EXPECT_EQ(RdAreaState(dbls, QStringLiteral("RDDATA0")), std::nullopt);
    EXPECT_EQ(RdAreaState(dbls, QStringLiteral("rddata01")), std::nullopt);

    // pdbufls lines start with the buffer name and end with the area it serves.
    const QStringList bufls = {
        QStringLiteral("\"gbuf01\",\"sds01\",\"4096\",\"1000\",\"0\",\"0\",\"PG_DEFAULT\""),
        QStringLiteral("\"gbuf02\",\"sds01\",\"8192\",\"1000\",\"0\",\"0\",\"RDDATA01\""),
        QStringLiteral("\"gbuf01\",\"sds01\",\"8192\",\"1000\",\"0\",\"0\",\"RDLOB01\"")};
    // gbuf01 appears twice but is listed once, in first-seen order.
    EXPECT_EQ(GlobalBufferNames(bufls), (QStringList{"gbuf01", "gbuf02"}));
    // The buffer is found by the area in the last field; an area that no line names gives an empty
    // string.
    EXPECT_EQ(GlobalBufferOf(bufls, QStringLiteral("RDDATA01")), QStringLiteral("gbuf02"));
    EXPECT_EQ(GlobalBufferOf(bufls, QStringLiteral("RDNONE")), QString());
}

TEST(RdAreaStatements, queriesQuoteTheirValues)
{
    // The single quote inside the area name is doubled inside the SQL literal.
    EXPECT_EQ(RdAreaFilesSql(QStringLiteral("RD'X")),
              QStringLiteral("SELECT PHYSICAL_FILE_NAME ,INITIAL_SIZE FROM "
                             "MASTER.SQL_PHYSICAL_FILES WHERE RDAREA_NAME = 'RD''X' ORDER BY "
                             "PHYSICAL_FILE_ID  WITHOUT LOCK "));
    // With 90002 the object count adds N_SEQUENCE; with 90001 it does not.
    EXPECT_EQ(RdAreaObjectCountSql(90001),
              QStringLiteral(" SELECT N_TABLE + N_INDEX \"N_OBJECT\" FROM MASTER.SQL_RDAREAS "
                             "WHERE 0 = 0 AND RDAREA_NAME = :RDAREA WITHOUT LOCK"));
    EXPECT_EQ(RdAreaObjectCountSql(90002),
              QStringLiteral(" SELECT N_TABLE + N_INDEX + N_SEQUENCE \"N_OBJECT\" FROM "
                             "MASTER.SQL_RDAREAS WHERE 0 = 0 AND RDAREA_NAME = :RDAREA WITHOUT "
                             "LOCK"));
    // Upper-case names stay bare. Others are double-quoted, with inner double quotes doubled, so
    // emp becomes "emp" and a"b becomes "a""b".
    EXPECT_EQ(StoredObjectDropSql(QStringLiteral("TABLE"), QStringLiteral("SCOTT"),
                                  QStringLiteral("emp")),
              QStringLiteral("DROP TABLE SCOTT.\"emp\""));
    EXPECT_EQ(
        StoredObjectDropSql(QStringLiteral("INDEX"), QStringLiteral("a\"b"), QStringLiteral("IX1")),
        QStringLiteral("DROP INDEX \"a\"\"b\".IX1"));
}

TEST(RdAreaControlFiles, aNewUserAreaWithTwoFilesListsThemInGridOrder)
{
    // Line order: name, buffer, kind clause, page, segment and extension, with extension 0 written
    // as nouse. Then comes a name and initial-size pair for each file in grid order, while the
    // blank row adds nothing.
    EXPECT_EQ(CreateRdAreaControl(definition()),
              (QStringList{"create rdarea RDNEW01", "  globalbuffer gbuf01",
                           "  for user used by  PUBLIC", "  page 4096 characters",
                           "  storage control segment 50 pages", "  extension  nouse",
                           "  file name \"/hirdb/rd/new01\"", "  initial 100 segments",
                           "  file name \"/hirdb/rd/new02\"", "  initial 20 segments", "  ;"}));
}

TEST(RdAreaControlFiles, linesFollowKindSizesAndServer)
{
    struct Case
    {
        const char *what;
        std::function<void(RdAreaDefinition &)> change;
        QStringList lines;
    };
    // The single remaining file's lines, which end every expected list.
    const QStringList file = {"  file name \"/hirdb/rd/new01\"", "  initial 100 segments", "  ;"};
    const QList<Case> cases = {
        {"LOB kind, extension used, no buffer",
         [](RdAreaDefinition &d) {
             // With the LOB kind and no buffer, the buffer line disappears and extension 5 becomes
             // "extension use 5 segments".
             d.Kind = kUserLob;
             d.GlobalBuffer.clear();
             d.ExtensionSize = QStringLiteral("5");
         },
         QStringList{"create rdarea RDNEW01", "  for LOB used by PUBLIC", "  page 4096 characters",
                     "  storage control segment 50 pages", "  extension use 5 segments"} +
             file},
        {"list kind, sizes 0 or empty are left out, parallel server",
         [](RdAreaDefinition &d) {
             // Page 0 and an empty segment or extension size drop their lines. Parallel with a
             // server adds a server name line after the kind clause.
             d.Kind = kList;
             d.GlobalBuffer.clear();
             d.PageSize = QStringLiteral("0");
             d.SegmentSize.clear();
             d.ExtensionSize.clear();
             d.Parallel = true;
             d.Server = QStringLiteral("bes1");
         },
         QStringList{"create rdarea RDNEW01", "  for list", "  server name bes1"} + file},
        {"a lower-case name and a name with a quote",
         [](RdAreaDefinition &d) {
             // A lower-case name, or one holding a quote, is quoted with its quote doubled.
             d.Name = QStringLiteral("rd\"x");
             d.GlobalBuffer.clear();
             d.ExtensionSize.clear();
         },
         QStringList{"create rdarea \"rd\"\"x\"", "  for user used by  PUBLIC",
                     "  page 4096 characters", "  storage control segment 50 pages"} +
             file},
    };
    for (const Case &c : cases) {
        RdAreaDefinition d = definition();
        // Keeps only the first file and a blank row, so every expected list ends with the same
        // file lines.
        d.Files = {d.Files[0], {QString(), QString()}};
        c.change(d);
        EXPECT_EQ(CreateRdAreaControl(d), c.lines) << c.what;
    }
    // A plain upper-case name stays bare, while a name with a space is quoted.
    EXPECT_EQ(RemoveRdAreaControl(QStringLiteral("RDNEW01")),
              QStringList{"remove rdarea RDNEW01 ;"});
    EXPECT_EQ(RemoveRdAreaControl(QStringLiteral("rd new")),
              QStringList{"remove rdarea \"rd new\" ;"});
}

TEST(RdAreaControlFiles, valuesThatWouldChangeTheStatementAreRefused)
{
    struct Case
    {
        std::function<void(RdAreaDefinition &)> change;
        QString message;
    };
    // Newlines in the name or a file name are refused, as are spaces, ';' or quotes in the buffer
    // or server name, and non-numeric or negative sizes. Each refusal is an ELuError whose text
    // names the field.
    const QList<Case> cases = {
        {[](RdAreaDefinition &d) { d.Name = QStringLiteral("RD\nremove rdarea X"); },
         QStringLiteral("「RDエリア名」に改行は指定できません。")},
        {[](RdAreaDefinition &d) { d.Files[0].Name = QStringLiteral("/a\n;"); },
         QStringLiteral("「HiRDBファイル名」に改行は指定できません。")},
        {[](RdAreaDefinition &d) { d.GlobalBuffer = QStringLiteral("gb ; remove"); },
         QStringLiteral("「割り当てグローバルバッファ名」に空白、「;」、引用符は指定できません。")},
        {[](RdAreaDefinition &d) {
             d.Parallel = true;
             d.Server = QStringLiteral("s1;");
         },
         QStringLiteral("「サーバー名」に空白、「;」、引用符は指定できません。")},
        {[](RdAreaDefinition &d) { d.PageSize = QStringLiteral("4096 x"); },
         QStringLiteral("「ページ長」には数値を入力してください。")},
        {[](RdAreaDefinition &d) { d.Files[1].Segments = QStringLiteral("-5"); },
         QStringLiteral("「セグメント数」には数値を入力してください。")},
    };
    for (const Case &c : cases) {
        RdAreaDefinition d = definition();
        c.change(d);
        try {
            CreateRdAreaControl(d);
            // Reaching this line means nothing was thrown, which fails the case.
            ADD_FAILURE() << c.message.toStdString();
        } catch (const ELuError &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), c.message);
        }
    }
}

TEST(RdAreaControlFiles, areWrittenWholeWithLineEnds)
{
    // Written text must be every line followed by a newline, the last one included.
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/create.ctl");
    ASSERT_TRUE(WriteRdAreaControl(path, RemoveRdAreaControl(QStringLiteral("RDNEW01"))));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("remove rdarea RDNEW01 ;\n"));
    QString why;
    // When the directory does not exist, the write returns false and sets a reason in why.
    EXPECT_FALSE(WriteRdAreaControl(dir.path() + QStringLiteral("/none/x.ctl"), {"x"}, &why));
    EXPECT_FALSE(why.isEmpty());
}

TEST(RdAreaChecks, comeInTheirOrderWithTheirField)
{
    struct Case
    {
        const char *what;
        std::function<void(RdAreaDefinition &)> change;
        bool output;
        bool existing;
        QString message;
        RdAreaField field;
    };
    // Checks run in a fixed order, and the first failure gives its message and field. A name of
    // only spaces counts as missing. A row with segments but no name, or a name but no segments,
    // is flagged before the test for no files at all. Page sizes must be at least 4096 and a
    // multiple of 2048, so 6144 passes while 2048 and 5000 fail. The LOB kind needs page 8192 and
    // then segment 1.
    const QList<Case> cases = {
        {"no name", [](RdAreaDefinition &d) { d.Name = QStringLiteral("  "); }, true, false,
         QStringLiteral("名前を入力して下さい。"), RdAreaField::Name},
        {"number without file", [](RdAreaDefinition &d) { d.Files[1].Name.clear(); }, true, false,
         QStringLiteral("データファイル名を指定して下さい。"), RdAreaField::Files},
        {"file without number", [](RdAreaDefinition &d) { d.Files[0].Segments.clear(); }, true,
         false, QStringLiteral("セグメント数を指定して下さい。"), RdAreaField::Files},
        {"no file",
         [](RdAreaDefinition &d) {
             d.Files = {{QString(), QString()}};
         },
         true, false, QStringLiteral("HiRDBファイルを１つ以上指定して下さい。"),
         RdAreaField::Files},
        {"page 6144 passes", [](RdAreaDefinition &d) { d.PageSize = QStringLiteral("6144"); }, true,
         false, QString(), RdAreaField::None},
        {"page 2048", [](RdAreaDefinition &d) { d.PageSize = QStringLiteral("2048"); }, true, false,
         QStringLiteral("ページ長は 4096以上、かつ2048の倍数になるよう入力してください。"),
         RdAreaField::PageSize},
        {"page 5000", [](RdAreaDefinition &d) { d.PageSize = QStringLiteral("5000"); }, true, false,
         QStringLiteral("ページ長は 4096以上、かつ2048の倍数になるよう入力してください。"),
         RdAreaField::PageSize},
        {"LOB page 6144",
         [](RdAreaDefinition &d) {
             d.Kind = kUserLob;
             d.PageSize = QStringLiteral("6144");
         },
         true, false, QStringLiteral("ページ長に 8192 を入力してください。"),
         RdAreaField::PageSize},
        {"LOB segment 50",
         [](RdAreaDefinition &d) {
             d.Kind = kUserLob;
             d.PageSize = QStringLiteral("8192");
         },
         true, false, QStringLiteral("セグメントサイズに 1 を入力してください。"),
         RdAreaField::SegmentSize},
        {"LOB 8192 and 1 pass",
         [](RdAreaDefinition &d) {
             d.Kind = kUserLob;
             d.PageSize = QStringLiteral("8192");
             d.SegmentSize = QStringLiteral("1");
         },
         true, false, QString(), RdAreaField::None},
        {"input mode skips the definition checks",
         [](RdAreaDefinition &d) {
             d.Files.clear();
             d.PageSize = QStringLiteral("5000");
         },
         false, false, QString(), RdAreaField::None},
        {"no create control file", [](RdAreaDefinition &d) { d.CreateCtrl.clear(); }, false, false,
         QStringLiteral("生成用制御文ファイルを入力してください。"), RdAreaField::CreateCtrl},
        {"no delete control file for a new area", [](RdAreaDefinition &d) { d.DeleteCtrl.clear(); },
         false, false, QString(), RdAreaField::None},
        {"no delete control file for an existing area",
         [](RdAreaDefinition &d) { d.DeleteCtrl.clear(); }, true, true,
         QStringLiteral("削除用制御文ファイルを入力してください。"), RdAreaField::DeleteCtrl},
        {"parallel without server", [](RdAreaDefinition &d) { d.Parallel = true; }, false, false,
         QStringLiteral("サーバーを選択してください。"), RdAreaField::Server},
    };
    for (const Case &c : cases) {
        RdAreaDefinition d = definition();
        c.change(d);
        // The last argument is asked whether to go on with an empty buffer; answering yes lets the
        // other checks run.
        const RdAreaCheck check = CheckRdAreaCreate(d, ChangeableRdAreaKinds(), c.output,
                                                    c.existing, [] { return true; });
        EXPECT_EQ(check.Message, c.message) << c.what;
        EXPECT_EQ(check.Field, c.field) << c.what;
        EXPECT_FALSE(check.Cancelled) << c.what;
    }
}

TEST(RdAreaChecks, aMasterAreaIsRefusedAndAnEmptyBufferIsAskedAbout)
{
    RdAreaDefinition d = definition();
    d.Kind = kMaster;
    // A master area is refused even though the kind list passed in contains its kind.
    EXPECT_EQ(CheckRdAreaCreate(d, RdAreaKindChoices(kMaster), false, true, {}).Message,
              QStringLiteral("このRDエリアは変更できません。"));

    d = definition();
    // An empty buffer is asked about before the page check. Answering no cancels with no message,
    // and the question is asked once.
    d.GlobalBuffer.clear();
    d.PageSize = QStringLiteral("2048");
    int asked = 0;
    const RdAreaCheck no = CheckRdAreaCreate(d, ChangeableRdAreaKinds(), true, false, [&] {
        ++asked;
        return false;
    });
    EXPECT_TRUE(no.Cancelled);
    EXPECT_EQ(no.Message, QString());
    EXPECT_EQ(asked, 1);
    // Yes goes on to the next check; input mode asks nothing.
    EXPECT_EQ(CheckRdAreaCreate(d, ChangeableRdAreaKinds(), true, false, [] { return true; }).Field,
              RdAreaField::PageSize);
    // With output false the question callback is never called, so asked stays at 1.
    EXPECT_EQ(CheckRdAreaCreate(d, ChangeableRdAreaKinds(), false, false,
                                [&] {
                                    ++asked;
                                    return false;
                                })
                  .Message,
              QString());
    EXPECT_EQ(asked, 1);
}

TEST(RdAreaArguments, textsAndRefusals)
{
    // True adds "-a" between "all" and "-x".
    EXPECT_EQ(PddblsArguments(false), QStringLiteral("-r;all;-x"));
    EXPECT_EQ(PddblsArguments(true), QStringLiteral("-r;all;-a;-x"));
    EXPECT_EQ(PdbuflsArguments(), QStringLiteral("-k;def;-x"));
    // The path is trimmed, and the segment count comes before it.
    EXPECT_EQ(PdfmkfsArguments({QStringLiteral(" /lumara/rdarea/a/a01 "), QStringLiteral("50")}),
              QStringLiteral("-n;50;-k;DB;-i;-a;/lumara/rdarea/a/a01"));
    EXPECT_EQ(PdmodArguments(QStringLiteral("/work/create.ctl")),
              QStringLiteral("-a;/work/create.ctl"));
    EXPECT_EQ(PdholdArguments(QStringLiteral("RDDATA01")), QStringLiteral("-r;RDDATA01;-c"));
    // A name with a space is quoted inside the argument text.
    EXPECT_EQ(PdholdArguments(QStringLiteral("rd a")), QStringLiteral("-r;\"rd a\";-c"));
    // Values holding ';', which separates arguments in these texts, throw ELuError.
    EXPECT_THROW(PdfmkfsArguments({QStringLiteral("/a;-k;UTL"), QStringLiteral("5")}), ELuError);
    EXPECT_THROW(PdmodArguments(QStringLiteral("/x.ctl;-b")), ELuError);
    EXPECT_THROW(PdholdArguments(QStringLiteral("A,B;x")), ELuError);
}

namespace {

// A server whose listing shows what the script says at each call.
class RecordingServer : public RdAreaServer
{
public:
    // Logs the call and fails with -1 only for commands listed in failing.
    int Run(const QString &command, const QString &arguments) override
    {
        calls << command + u' ' + arguments;
        return failing.contains(command) ? -1 : 0;
    }
    // Each listing call takes the next scripted state. An empty queue or "fail" gives no listing.
    // Otherwise the answer holds an OTHER line, plus an RDNEW01 line in that state unless the
    // state is empty.
    std::optional<QStringList> Listing(const QString &command, const QString &arguments) override
    {
        calls << command + u' ' + arguments;
        if (listings.isEmpty())
            return std::nullopt;
        const QString state = listings.takeFirst();
        if (state == QLatin1String("fail"))
            return std::nullopt;
        QStringList lines{QStringLiteral("\"OTHER\",\"U\",\"OPEN\",\"1\",\"2\"")};
        if (!state.isEmpty())
            lines << QStringLiteral("\"RDNEW01\",\"U\",\"%1\",\"1\",\"2\"").arg(state);
        return lines;
    }
    // Records the wait instead of sleeping.
    void Wait(int ms) override { calls << QStringLiteral("wait %1").arg(ms); }
    // Only paths listed in existing count as present.
    bool FileExists(const QString &path) override { return existing.contains(path); }
    // Records which command was reported as failed.
    void Failed(const QString &command, const QString &) override
    {
        calls << QStringLiteral("failed ") + command;
    }
    QStringList calls;
    QStringList failing;
    QStringList listings; // per listing: the area's state, "" for absent, "fail"
    QStringList existing;
};

// A pddbls listing call as the recorder writes it.
const QString kDbls = QStringLiteral("pddbls -r;all;-x");

} // namespace

TEST(RdAreaRuns, createInitialisesMissingFilesAndReadsTheStateTwice)
{
    RecordingServer server;
    // The area is absent before the create, CLOSE after the first wait and OPEN after the second.
    // new02 already exists, so pdfmkfs runs only for new01.
    server.listings = {"", "CLOSE", "OPEN"};
    server.existing = {QStringLiteral("/hirdb/rd/new02")};
    const RdAreaRunResult r = CreateRdAreaByCommands(server, definition());
    EXPECT_EQ(r.outcome, RdAreaRunResult::Done);
    EXPECT_EQ(r.Message, QStringLiteral("オブジェクトが更新されました。"));
    EXPECT_EQ(server.calls,
              (QStringList{kDbls, "pdfmkfs -n;100;-k;DB;-i;-a;/hirdb/rd/new01",
                           "pdmod -a;/work/create.ctl", "wait 1000", kDbls, "wait 1000", kDbls}));

    RecordingServer later;
    // The state is still CLOSE at the second read, so a second line is added to the done message.
    later.listings = {"", "CLOSE", "CLOSE"};
    EXPECT_EQ(
        CreateRdAreaByCommands(later, definition()).Message,
        QStringLiteral("オブジェクトが更新されました。\r\nHiRDBを再起動したときに反映されます。"));
}

TEST(RdAreaRuns, createStopsAtTheFirstFailure)
{
    struct Case
    {
        const char *what;
        QStringList listings;
        QStringList failing;
        RdAreaRunResult::Outcome outcome;
        QString message;
        QString lastCall;
    };
    // Each case stops at its first failure, and the last recorded call shows where. A failed
    // listing or command gives Failed with its "failed" call. An area already there is refused
    // after the first listing. An area still absent at the read after pdmod is refused right
    // there.
    const QList<Case> cases = {
        {"listing fails", {"fail"}, {}, RdAreaRunResult::Failed, QString(), "failed pddbls"},
        {"area exists",
         {"OPEN"},
         {},
         RdAreaRunResult::Refused,
         QStringLiteral("指定のRDエリアが存在しています。\r\nRDエリアの状態、および、"
                        "データベースの状態を確認してください。"),
         kDbls},
        {"pdfmkfs fails", {""}, {"pdfmkfs"}, RdAreaRunResult::Failed, QString(), "failed pdfmkfs"},
        {"pdmod fails", {""}, {"pdmod"}, RdAreaRunResult::Failed, QString(), "failed pdmod"},
        {"area not there after pdmod",
         {"", ""},
         {},
         RdAreaRunResult::Refused,
         QStringLiteral("オブジェクトの作成に失敗しました。\r\n制御文の設定内容、\r\nおよび、"
                        "データベースの起動状態を確認してください。"),
         kDbls},
    };
    for (const Case &c : cases) {
        RecordingServer server;
        server.listings = c.listings;
        server.failing = c.failing;
        const RdAreaRunResult r = CreateRdAreaByCommands(server, definition());
        EXPECT_EQ(r.outcome, c.outcome) << c.what;
        EXPECT_EQ(r.Message, c.message) << c.what;
        EXPECT_EQ(server.calls.last(), c.lastCall) << c.what;
    }
}

TEST(RdAreaRuns, removeHoldsChecksAndRemoves)
{
    RecordingServer server;
    // The area is OPEN, then held after pdhold and one wait, then gone after pdmod with the delete
    // file and one wait.
    server.listings = {"OPEN", "CLOSE HOLD(CMD)", ""};
    const RdAreaRunResult r = RemoveRdAreaByCommands(server, definition());
    EXPECT_EQ(r.outcome, RdAreaRunResult::Done);
    EXPECT_EQ(r.Message, QStringLiteral("オブジェクトを削除しました。"));
    EXPECT_EQ(server.calls, (QStringList{kDbls, "pdhold -r;RDNEW01;-c", "wait 1000", kDbls,
                                         "pdmod -a;/work/delete.ctl", "wait 1000", kDbls}));

    // An area that is not there: nothing runs.
    RecordingServer absent;
    // An area that is absent from the start counts as done after the single listing.
    absent.listings = {""};
    EXPECT_EQ(RemoveRdAreaByCommands(absent, definition()).outcome, RdAreaRunResult::Done);
    EXPECT_EQ(absent.calls, QStringList{kDbls});
}

TEST(RdAreaRuns, aRemovalThatDoesNotHappenGivesTheHoldBack)
{
    const QString notHeld = QStringLiteral(
        "RDエリアのクローズ(コマンド閉塞)に失敗しました。\r\nRDエリアの状態、\r\nおよび、"
        "データベースの起動状態を確認してください。");
    const QString notRemoved =
        QStringLiteral("指定のRDエリアが削除できませんでした。\r\nRDエリアの状態、および、"
                       "データベースの起動状態を確認してください。");
    const QString released = QStringLiteral("RDエリアの閉塞を解除しました。");
    const QString stillHeld =
        QStringLiteral("RDエリアは閉塞されたままです。pdrels で閉塞を解除してください。");
    struct Case
    {
        const char *what;
        QStringList listings;
        QStringList failing;
        RdAreaRunResult::Outcome outcome;
        QString message;
        bool released;
    };
    // A failed pdhold gives Failed with nothing to release. After a hold has been attempted, each
    // later failure runs pdrels and appends its result. If the area is still OPEN after the hold,
    // the run is refused. If pdmod fails, or the area remains after the removal, the run fails or
    // is refused. When pdrels fails too, the still-held message replaces the released one.
    const QList<Case> cases = {
        {"pdhold fails", {"OPEN"}, {"pdhold"}, RdAreaRunResult::Failed, QString(), false},
        {"not held",
         {"OPEN", "OPEN"},
         {},
         RdAreaRunResult::Refused,
         notHeld + "\r\n" + released,
         true},
        {"pdmod fails",
         {"OPEN", "CLOSE HOLD(CMD)"},
         {"pdmod"},
         RdAreaRunResult::Failed,
         released,
         true},
        {"pdmod fails and so does pdrels",
         {"OPEN", "CLOSE HOLD(CMD)"},
         {"pdmod", "pdrels"},
         RdAreaRunResult::Failed,
         stillHeld,
         true},
        {"still there",
         {"OPEN", "CLOSE HOLD(CMD)", "CLOSE HOLD(CMD)"},
         {},
         RdAreaRunResult::Refused,
         notRemoved + "\r\n" + released,
         true},
    };
    for (const Case &c : cases) {
        RecordingServer server;
        server.listings = c.listings;
        server.failing = c.failing;
        const RdAreaRunResult r = RemoveRdAreaByCommands(server, definition());
        EXPECT_EQ(r.outcome, c.outcome) << c.what;
        EXPECT_EQ(r.Message, c.message) << c.what;
        // pdrels with "-o" is the release call, and the test checks whether it was recorded.
        EXPECT_EQ(server.calls.contains(QStringLiteral("pdrels -r;RDNEW01;-o")), c.released)
            << c.what;
    }
}
