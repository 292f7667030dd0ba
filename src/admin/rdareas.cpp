/*
 * Builds the SQL, control-file lines and command argument texts the RD area windows use, reads the
 * fields of pddbls and pdbufls listings, checks a definition, and runs create and remove through
 * an RdAreaServer. A definition goes through CheckRdAreaCreate, then CreateRdAreaControl or
 * RemoveRdAreaControl, and WriteRdAreaControl writes the result. The command runs build every
 * argument text first, run pdfmkfs, pdhold and pdmod, and judge each step by rereading the area's
 * state from a fresh pddbls listing after a one-second pause. User values pass through
 * refuseLineBreak, plainWord and number, which throw ELuError naming the field, so a bad value
 * stops the work before any command runs. Apart from the constants, no state is shared between
 * calls.
 */
#include "admin/rdareas.h"

#include "admin/commandarguments.h"
#include "admin/servercommand.h"
#include "base/luerror.h"
#include "platform/textfile.h"
#include "session/quoting.h"

#include <QRegularExpression>

// Rows come in RDAREA_ID order; RdAreaListRows pairs them by position with the listing lines, so
// this order is what puts figures next to their area.
const QString kRdAreaListSql = QStringLiteral(
    " SELECT RDAREA_NAME,RDAREA_TYPE,SEGMENT_SIZE FROM MASTER.SQL_RDAREAS  ORDER BY RDAREA_ID  "
    "WITHOUT LOCK ");
const QString kHiRDBFileListSql =
    QStringLiteral("SELECT PHYSICAL_FILE_NAME,RDAREA_NAME,INITIAL_SIZE FROM "
                   "MASTER.SQL_PHYSICAL_FILES WITHOUT LOCK ");
const QString kRdAreaDefinitionSql = QStringLiteral(
    "SELECT RDAREA_NAME ,RDAREA_TYPE ,PAGE_SIZE ,SEGMENT_SIZE ,EXTENSION_SEGMENT_SIZE FROM "
    "MASTER.SQL_RDAREAS WHERE RDAREA_NAME = :RDAREA WITHOUT LOCK ");
// The union of tables (BASE TABLE shown as TABLE) and indexes, kept to those stored in the area
// bound to :RDAREA.
const QString kRdAreaObjectsSql = QStringLiteral(
    "SELECT TABLE_NAME,TABLE_SCHEMA,TABLE_TYPE,RDAREA_NAME FROM (SELECT "
    "TABLE_NAME,TABLE_SCHEMA,CASE WHEN TABLE_TYPE = 'BASE TABLE' THEN 'TABLE' ELSE TABLE_TYPE END "
    "TABLE_TYPE,RDAREA_NAME FROM MASTER.SQL_TABLES UNION SELECT INDEX_NAME,TABLE_SCHEMA,'INDEX' "
    "TABLE_TYPE,RDAREA_NAME FROM MASTER.SQL_INDEXES) A   WHERE A.RDAREA_NAME = :RDAREA WITHOUT "
    "LOCK ");
const QString kServerNamesSql =
    QStringLiteral("SELECT DISTINCT(SERVER_NAME) FROM MASTER.SQL_PHYSICAL_FILES WITHOUT LOCK");

const QString kRdAreaNotEmpty = QStringLiteral(
    "表，インデクス，及びLOB列が格納されているため、\r\nこのRDエリアは削除できません\r\n");
const QString kRdAreaAskOutput = QStringLiteral("制御文を出力しますか？");
const QString kRdAreaAskUpdate = QStringLiteral("オブジェクトを更新しますか？");
const QString kRdAreaAskDelete = QStringLiteral("オブジェクトを削除しますか？");
const QString kCreateCtrlWritten = QStringLiteral("生成用制御文ファイルを作成しました。");
const QString kDeleteCtrlWritten = QStringLiteral("削除用制御文ファイルを作成しました。");
const QString kRdAreaUpdated = QStringLiteral("オブジェクトが更新されました。");
const QString kRdAreaUpdatedOnRestart =
    QStringLiteral("オブジェクトが更新されました。\r\nHiRDBを再起動したときに反映されます。");
const QString kRdAreaRemoved = QStringLiteral("オブジェクトを削除しました。");
const QString kRdAreaLoadFailed = QStringLiteral("定義情報を読み込めませんでした。");

namespace {

// One RDAREA_TYPE letter and the kind name shown for it; the name is UTF-8 and is converted on
// each lookup.
struct KindEntry
{
    const char *letter;
    const char *name;
};
const KindEntry kKinds[] = {
    {"M", "ﾏｽﾀﾃﾞｨﾚｸﾄﾘ用RDｴﾘｱ"}, {"D", "ﾃﾞｰﾀﾃﾞｨﾚｸﾄﾘ用RDｴﾘｱ"}, {"S", "ﾃﾞｰﾀﾃﾞｨｸｼｮﾅﾘ用RDｴﾘｱ"},
    {"W", "ﾜｰｸ用RDｴﾘｱ"},        {"U", "ﾕｰｻﾞ用RDｴﾘｱ"},        {"P", "ﾃﾞｰﾀﾃﾞｨｸｼｮﾅﾘLOB用RDｴﾘｱ"},
    {"L", "ﾕｰｻﾞLOB用RDｴﾘｱ"},    {"R", "ﾚｼﾞｽﾄﾘ用RDｴﾘｱ"},      {"K", "ﾚｼﾞｽﾄﾘLOB用RDｴﾘｱ"},
    {"A", "ﾘｽﾄ用RDｴﾘｱ"},
};

// These must equal the names in kKinds exactly, because CreateRdAreaControl compares the
// definition's kind against them to choose the "for" line.
const QString kUserKind = QStringLiteral("ﾕｰｻﾞ用RDｴﾘｱ");
const QString kUserLobKind = QStringLiteral("ﾕｰｻﾞLOB用RDｴﾘｱ");
const QString kListKind = QStringLiteral("ﾘｽﾄ用RDｴﾘｱ");
// The state RemoveRdAreaByCommands requires in the listing after pdhold before it runs pdmod.
const QString kHeld = QStringLiteral("CLOSE HOLD(CMD)");
// The pause before each reread of the listing, so the listing can show the effect of the last
// command.
constexpr int kCheckPauseMs = 1000;
// The bridge takes at most 511 bytes a value.
constexpr int kMaxPathLength = 511;

const QString kFieldName = QStringLiteral("RDエリア名");
const QString kFieldBuffer = QStringLiteral("割り当てグローバルバッファ名");
const QString kFieldPage = QStringLiteral("ページ長");
const QString kFieldSegment = QStringLiteral("セグメントサイズ");
const QString kFieldExtension = QStringLiteral("自動増分セグメント数");
const QString kFieldServer = QStringLiteral("サーバー名");
const QString kFieldFile = QStringLiteral("HiRDBファイル名");
const QString kFieldSegments = QStringLiteral("セグメント数");
const QString kFieldCreateCtrl = QStringLiteral("生成用");
const QString kFieldDeleteCtrl = QStringLiteral("削除用");

const QString kExists = QStringLiteral("指定のRDエリアが存在しています。\r\nRDエリアの状態、および"
                                       "、データベースの状態を確認してください。");
const QString kNotCreated =
    QStringLiteral("オブジェクトの作成に失敗しました。\r\n制御文の設定内容、\r\nおよび、"
                   "データベースの起動状態を確認してください。");
const QString kNotHeld = QStringLiteral(
    "RDエリアのクローズ(コマンド閉塞)に失敗しました。\r\nRDエリアの状態、\r\nおよび、"
    "データベースの起動状態を確認してください。");
const QString kNotRemoved =
    QStringLiteral("指定のRDエリアが削除できませんでした。\r\nRDエリアの状態、および、"
                   "データベースの起動状態を確認してください。");
// After a failed removal the hold is taken back, so the area is as it was.
const QString kReleased = QStringLiteral("RDエリアの閉塞を解除しました。");
const QString kStillHeld =
    QStringLiteral("RDエリアは閉塞されたままです。pdrels で閉塞を解除してください。");

bool blank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// Strips one enclosing pair only when both ends are quotes: "\"ABC\"" gives ABC, while a lone "\""
// (size 1) and inner quotes stay as they are.
QString unquoted(QString field)
{
    if (field.size() >= 2 && field.startsWith(u'"') && field.endsWith(u'"'))
        field = field.mid(1, field.size() - 2);
    return field;
}

// Both line-end characters are refused, since either would start a new line of the control file.
void refuseLineBreak(const QString &field, const QString &text)
{
    if (text.contains(u'\n') || text.contains(u'\r'))
        throw ELuError(QStringLiteral("「%1」に改行は指定できません。").arg(field));
}

// A word of a control statement that is not quoted: no blanks, ";", quotes or line breaks.
QString plainWord(const QString &field, const QString &text)
{
    // Static, so the pattern is compiled once; \s also covers tabs and line breaks. The text is
    // trimmed first, so outer blanks are allowed, and an empty value passes.
    static const QRegularExpression bad(QStringLiteral("[\\s;\"']"));
    const QString t = text.trimmed();
    if (t.contains(bad))
        throw ELuError(QStringLiteral("「%1」に空白、「;」、引用符は指定できません。").arg(field));
    return t;
}

// A size: empty, or a whole number.
QString number(const QString &field, const QString &text)
{
    const QString t = text.trimmed();
    bool ok = true;
    if (!t.isEmpty())
        t.toLongLong(&ok);
    if (!ok || t.startsWith(u'+') || t.startsWith(u'-'))
        throw ELuError(QStringLiteral("「%1」には数値を入力してください。").arg(field));
    return t;
}

// A Failed result whose message defaults to empty, because the failure has already been reported
// through server.Failed.
RdAreaRunResult failed(const QString &message = QString())
{
    return {RdAreaRunResult::Failed, message};
}

// The area's state in the live listing; nullopt in *state when it is not there. False when
// the listing failed (and was reported).
bool readState(RdAreaServer &server, const QString &name, std::optional<QString> *state)
{
    const QString command = QStringLiteral("pddbls");
    const QString arguments = PddblsArguments(false);
    const std::optional<QStringList> lines = server.Listing(command, arguments);
    if (!lines) {
        server.Failed(command, arguments);
        return false;
    }
    *state = RdAreaState(*lines, name);
    return true;
}

} // namespace

// The letter is trimmed, so " U" finds the user kind; the first match wins.
QString RdAreaKindName(const QString &letter)
{
    for (const KindEntry &k : kKinds)
        if (letter.trimmed() == QLatin1String(k.letter))
            return QString::fromUtf8(k.name);
    return QString();
}

// Unlike RdAreaKindName, the name is compared exactly, without trimming.
QString RdAreaKindLetter(const QString &name)
{
    for (const KindEntry &k : kKinds)
        if (name == QString::fromUtf8(k.name))
            return QString::fromLatin1(k.letter);
    return QString();
}

QStringList ChangeableRdAreaKinds()
{
    return {kUserKind, kUserLobKind, kListKind};
}

// For an area of a kind that cannot be changed, e.g. the master directory kind, the list has four
// entries; CheckRdAreaCreate uses that extra entry to refuse the area.
QStringList RdAreaKindChoices(const QString &ownKind)
{
    QStringList kinds = ChangeableRdAreaKinds();
    if (!ownKind.isEmpty() && !kinds.contains(ownKind))
        kinds.prepend(ownKind);
    return kinds;
}

// The name is inserted as a quoted literal through QuoteStr rather than bound as a parameter.
QString RdAreaFilesSql(const QString &name)
{
    return QStringLiteral("SELECT PHYSICAL_FILE_NAME ,INITIAL_SIZE FROM MASTER.SQL_PHYSICAL_FILES "
                          "WHERE RDAREA_NAME = ") +
           QuoteStr(name) + QStringLiteral(" ORDER BY PHYSICAL_FILE_ID  WITHOUT LOCK ");
}

// Below version 90002 the count sums tables and indexes; from 90002 on it adds sequences, e.g.
// 90002 gives N_TABLE + N_INDEX + N_SEQUENCE.
QString RdAreaObjectCountSql(int serverVersion)
{
    const QString sum = serverVersion < 90002 ? QStringLiteral("N_TABLE + N_INDEX")
                                              : QStringLiteral("N_TABLE + N_INDEX + N_SEQUENCE");
    return QStringLiteral(" SELECT ") + sum +
           QStringLiteral(" \"N_OBJECT\" FROM MASTER.SQL_RDAREAS WHERE 0 = 0 AND RDAREA_NAME = "
                          ":RDAREA WITHOUT LOCK");
}

// Any type other than INDEX gives DROP TABLE; schema and name are each quoted with QuoteName.
QString StoredObjectDropSql(const QString &type, const QString &schema, const QString &name)
{
    const QString kind =
        type == QLatin1String("INDEX") ? QStringLiteral("INDEX") : QStringLiteral("TABLE");
    return QStringLiteral("DROP ") + kind + u' ' + QuoteName(schema) + u'.' + QuoteName(name);
}

// Lines are split on commas by SplitFields, then each field loses its enclosing quotes.
QList<QStringList> ListingFields(const QStringList &lines)
{
    QList<QStringList> rows = SplitFields(lines, QStringLiteral(","));
    for (QStringList &row : rows)
        for (QString &field : row)
            field = unquoted(field);
    return rows;
}

QStringList RdAreaListColumns()
{
    return {QStringLiteral("RDｴﾘｱ名"),    QStringLiteral("種類"),     QStringLiteral("ｾｸﾞﾒﾝﾄｻｲｽﾞ"),
            QStringLiteral("全ｾｸﾞﾒﾝﾄ数"), QStringLiteral("使用済み"), QStringLiteral("使用率"),
            QStringLiteral("未使用"),     QStringLiteral("状態")};
}

// Listing fields by position: 2 is the state, 3 the unused segments and 4 the total. For unused 25
// and total 100 the figures are 100, 75, 0.75 and 25; a total of 0 leaves the ratio empty, and a
// missing or non-numeric figure empties all four.
QList<QStringList> RdAreaListRows(const QList<RdAreaRow> &areas, const QStringList &listingLines)
{
    const QList<QStringList> fields = ListingFields(listingLines);
    QList<QStringList> rows;
    for (int k = 0; k < areas.size(); ++k) {
        const RdAreaRow &a = areas[k];
        QStringList row{a.Name, RdAreaKindName(a.Type), a.SegmentSize};
        const QStringList f = fields.value(k);
        bool unusedOk = false, totalOk = false;
        const qint64 unused = f.value(3).toLongLong(&unusedOk);
        const qint64 total = f.value(4).toLongLong(&totalOk);
        if (unusedOk && totalOk) {
            row << QString::number(total) << QString::number(total - unused)
                << (total > 0 ? QString::number(1.0 - double(unused) / double(total)) : QString())
                << QString::number(unused);
        } else {
            row << QString() << QString() << QString() << QString();
        }
        row << f.value(2);
        rows << row;
    }
    return rows;
}

// Returns field 2 of the first line whose first field equals the name; a short line gives an empty
// state rather than nullopt.
std::optional<QString> RdAreaState(const QStringList &listingLines, const QString &name)
{
    for (const QStringList &f : ListingFields(listingLines))
        if (f.value(0) == name)
            return f.value(2);
    return std::nullopt;
}

// Names come from field 0, in first-seen order; empty names and repeats are skipped.
QStringList GlobalBufferNames(const QStringList &listingLines)
{
    QStringList names;
    for (const QStringList &f : ListingFields(listingLines))
        if (!f.value(0).isEmpty() && !names.contains(f.value(0)))
            names << f.value(0);
    return names;
}

// Field 6 names the area and field 0 holds its buffer; the first matching line wins.
QString GlobalBufferOf(const QStringList &listingLines, const QString &area)
{
    for (const QStringList &f : ListingFields(listingLines))
        if (f.value(6) == area)
            return f.value(0);
    return QString();
}

// Both values are trimmed; a row with only one of the two is dropped silently here, so output
// mode's checks reject such half rows first.
QList<RdAreaFile> DefinedFiles(const QList<RdAreaFile> &rows)
{
    QList<RdAreaFile> files;
    for (const RdAreaFile &f : rows)
        if (!blank(f.Name) && !blank(f.Segments))
            files.append({f.Name.trimmed(), f.Segments.trimmed()});
    return files;
}

// The checks run in order and the first failure is returned. The file, buffer and page checks
// apply only in output mode, DeleteCtrl is required only for an existing area, and Server only for
// a parallel one.
RdAreaCheck CheckRdAreaCreate(const RdAreaDefinition &d, const QStringList &kindChoices,
                              bool outputMode, bool existing,
                              const std::function<bool()> &askNoBuffer)
{
    if (blank(d.Name))
        return {QStringLiteral("名前を入力して下さい。"), RdAreaField::Name};
    // More choices than the changeable kinds means RdAreaKindChoices prepended the area's own
    // unchangeable kind.
    if (kindChoices.size() > ChangeableRdAreaKinds().size())
        return {QStringLiteral("このRDエリアは変更できません。"), RdAreaField::Kind};
    if (outputMode) {
        for (const RdAreaFile &f : d.Files) {
            if (!blank(f.Segments) && blank(f.Name))
                return {QStringLiteral("データファイル名を指定して下さい。"), RdAreaField::Files};
            if (!blank(f.Name) && blank(f.Segments))
                return {QStringLiteral("セグメント数を指定して下さい。"), RdAreaField::Files};
        }
        if (DefinedFiles(d.Files).isEmpty())
            return {QStringLiteral("HiRDBファイルを１つ以上指定して下さい。"), RdAreaField::Files};
        // The question is asked only when the buffer is blank; a null callback counts as
        // declining, which gives Cancelled with an empty message.
        if (blank(d.GlobalBuffer) && !(askNoBuffer && askNoBuffer())) {
            RdAreaCheck cancelled;
            cancelled.Field = RdAreaField::GlobalBuffer;
            cancelled.Cancelled = true;
            return cancelled;
        }
        // A page that toInt cannot read becomes 0 and so fails the rule below. A kind whose name
        // contains LOB must first have page 8192 and segment 1. In the general rule, 6144 passes
        // (at least 4096, and 6144 % 2048 == 0), while 5000 fails.
        const int page = d.PageSize.trimmed().toInt();
        if (d.Kind.contains(QLatin1String("LOB"))) {
            if (page != 8192)
                return {QStringLiteral("ページ長に 8192 を入力してください。"),
                        RdAreaField::PageSize};
            if (d.SegmentSize.trimmed().toInt() != 1)
                return {QStringLiteral("セグメントサイズに 1 を入力してください。"),
                        RdAreaField::SegmentSize};
        }
        if (page < 4096 || page % 2048 != 0)
            return {
                QStringLiteral("ページ長は 4096以上、かつ2048の倍数になるよう入力してください。"),
                RdAreaField::PageSize};
    }
    if (blank(d.CreateCtrl))
        return {QStringLiteral("生成用制御文ファイルを入力してください。"),
                RdAreaField::CreateCtrl};
    if (existing && blank(d.DeleteCtrl))
        return {QStringLiteral("削除用制御文ファイルを入力してください。"),
                RdAreaField::DeleteCtrl};
    if (d.Parallel && blank(d.Server))
        return {QStringLiteral("サーバーを選択してください。"), RdAreaField::Server};
    return {};
}

// Every field is vetted before the lines are returned, so a throw leaves no partial statement.
// Page and segment appear only when above 0, which includes leaving out an empty value; a kind
// other than the three changeable ones adds no "for" line.
QStringList CreateRdAreaControl(const RdAreaDefinition &d)
{
    const QString name = d.Name.trimmed();
    refuseLineBreak(kFieldName, name);
    QStringList lines{QStringLiteral("create rdarea ") + QuoteName(name)};
    if (!blank(d.GlobalBuffer))
        lines << QStringLiteral("  globalbuffer ") + plainWord(kFieldBuffer, d.GlobalBuffer);
    if (d.Kind == kUserKind)
        lines << QStringLiteral("  for user used by  PUBLIC");
    else if (d.Kind == kUserLobKind)
        lines << QStringLiteral("  for LOB used by PUBLIC");
    else if (d.Kind == kListKind)
        lines << QStringLiteral("  for list");
    const QString page = number(kFieldPage, d.PageSize);
    if (page.toLongLong() > 0)
        lines << QStringLiteral("  page ") + page + QStringLiteral(" characters");
    const QString segment = number(kFieldSegment, d.SegmentSize);
    if (segment.toLongLong() > 0)
        lines << QStringLiteral("  storage control segment ") + segment + QStringLiteral(" pages");
    // Empty leaves the clause out, 0 gives "extension nouse", and any other number gives
    // "extension use N segments".
    const QString extension = number(kFieldExtension, d.ExtensionSize);
    if (!extension.isEmpty())
        lines << (extension.toLongLong() != 0
                      ? QStringLiteral("  extension use ") + extension + QStringLiteral(" segments")
                      : QStringLiteral("  extension  nouse"));
    if (d.Parallel)
        lines << QStringLiteral("  server name ") + plainWord(kFieldServer, d.Server);
    for (const RdAreaFile &f : DefinedFiles(d.Files)) {
        refuseLineBreak(kFieldFile, f.Name);
        lines << QStringLiteral("  file name ") + QuoteName(f.Name);
        lines << QStringLiteral("  initial ") + number(kFieldSegments, f.Segments) +
                     QStringLiteral(" segments");
    }
    // Closes the statement after the last file clause.
    lines << QStringLiteral("  ;");
    return lines;
}

QStringList RemoveRdAreaControl(const QString &name)
{
    refuseLineBreak(kFieldName, name.trimmed());
    return {QStringLiteral("remove rdarea ") + QuoteName(name.trimmed()) + QStringLiteral(" ;")};
}

// Every line, the last included, ends with a line break; the path is trimmed before writing.
bool WriteRdAreaControl(const QString &path, const QStringList &lines, QString *error)
{
    QString text;
    for (const QString &line : lines)
        text += line + u'\n';
    return platform::writeTextFile(path.trimmed(), text, error);
}

// "-a" goes between "all" and "-x", giving "-r;all;-a;-x" for the list window.
QString PddblsArguments(bool allFigures)
{
    CommandArguments args;
    args.option(QStringLiteral("-r")).option(QStringLiteral("all"));
    if (allFigures)
        args.option(QStringLiteral("-a"));
    return args.option(QStringLiteral("-x")).text();
}

QString PdbuflsArguments()
{
    return CommandArguments()
        .option(QStringLiteral("-k"))
        .option(QStringLiteral("def"))
        .option(QStringLiteral("-x"))
        .text();
}

// The segment count goes through number and may throw; the file name is limited to kMaxPathLength.
QString PdfmkfsArguments(const RdAreaFile &file)
{
    return CommandArguments()
        .option(QStringLiteral("-n"))
        .value(kFieldSegments, number(kFieldSegments, file.Segments))
        .option(QStringLiteral("-k"))
        .option(QStringLiteral("DB"))
        .option(QStringLiteral("-i"))
        .option(QStringLiteral("-a"))
        .value(kFieldFile, file.Name.trimmed(), kMaxPathLength)
        .text();
}

QString PdmodArguments(const QString &controlFile)
{
    return CommandArguments()
        .option(QStringLiteral("-a"))
        .value(QStringLiteral("制御文ファイル"), controlFile.trimmed(), kMaxPathLength)
        .text();
}

// The area name is quoted with QuoteName before it is passed as the value.
QString PdholdArguments(const QString &area)
{
    return CommandArguments()
        .option(QStringLiteral("-r"))
        .value(kFieldName, QuoteName(area.trimmed()))
        .option(QStringLiteral("-c"))
        .text();
}

// Arguments for every file and for pdmod are built up front, so a throw from number or the length
// limit happens before any command runs.
RdAreaRunResult CreateRdAreaByCommands(RdAreaServer &server, const RdAreaDefinition &d)
{
    const QString name = d.Name.trimmed();
    // Every argument is built before anything runs.
    QList<QPair<QString, QString>> files;
    for (const RdAreaFile &f : DefinedFiles(d.Files))
        files.append({f.Name, PdfmkfsArguments(f)});
    const QString pdmod = PdmodArguments(d.CreateCtrl);
    std::optional<QString> state;
    if (!readState(server, name, &state))
        return failed();
    // An area that already shows in the listing is refused before anything is created.
    if (state)
        return {RdAreaRunResult::Refused, kExists};
    for (const auto &[file, arguments] : files) {
        // A file that already exists as seen from this machine is not formatted again.
        if (server.FileExists(file))
            continue;
        if (server.Run(QStringLiteral("pdfmkfs"), arguments) != 0) {
            server.Failed(QStringLiteral("pdfmkfs"), arguments);
            return failed();
        }
    }
    if (server.Run(QStringLiteral("pdmod"), pdmod) != 0) {
        server.Failed(QStringLiteral("pdmod"), pdmod);
        return failed();
    }
    server.Wait(kCheckPauseMs);
    if (!readState(server, name, &state))
        return failed();
    // After pdmod the area must show in the listing; if it does not, the create control file's run
    // is taken as having failed.
    if (!state)
        return {RdAreaRunResult::Refused, kNotCreated};
    server.Wait(kCheckPauseMs);
    if (!readState(server, name, &state))
        return failed();
    // A second read after another pause decides the text: OPEN means the change is live, and any
    // other state, absent included, gives the restart message.
    return {RdAreaRunResult::Done,
            state && *state == QLatin1String("OPEN") ? kRdAreaUpdated : kRdAreaUpdatedOnRestart};
}

// The pdrels arguments (-r name -o) are built up front with the others, so releasing the hold
// cannot throw midway.
RdAreaRunResult RemoveRdAreaByCommands(RdAreaServer &server, const RdAreaDefinition &d)
{
    const QString name = d.Name.trimmed();
    const QString hold = PdholdArguments(name);
    const QString pdmod = PdmodArguments(d.DeleteCtrl);
    const QString release = CommandArguments()
                                .option(QStringLiteral("-r"))
                                .value(kFieldName, QuoteName(name))
                                .option(QStringLiteral("-o"))
                                .text();
    std::optional<QString> state;
    if (!readState(server, name, &state))
        return failed();
    // An area that is not listed has nothing to remove, so the result is Done with an empty
    // message and no command runs.
    if (!state)
        return {RdAreaRunResult::Done, QString()};
    if (server.Run(QStringLiteral("pdhold"), hold) != 0) {
        server.Failed(QStringLiteral("pdhold"), hold);
        return failed();
    }
    // The area is held from here: a removal that does not happen gives the hold back.
    auto releaseHold = [&] {
        return server.Run(QStringLiteral("pdrels"), release) == 0 ? kReleased : kStillHeld;
    };
    server.Wait(kCheckPauseMs);
    if (!readState(server, name, &state))
        return failed(releaseHold());
    // Only the exact state "CLOSE HOLD(CMD)" lets the removal go on; an area that has vanished or
    // is in another state is refused and its hold released.
    if (!state || *state != kHeld)
        return {RdAreaRunResult::Refused, kNotHeld + QStringLiteral("\r\n") + releaseHold()};
    if (server.Run(QStringLiteral("pdmod"), pdmod) != 0) {
        server.Failed(QStringLiteral("pdmod"), pdmod);
        return failed(releaseHold());
    }
    server.Wait(kCheckPauseMs);
    if (!readState(server, name, &state))
        return failed();
    // An area still listed after pdmod was not removed, so the hold is given back and the result
    // is Refused.
    if (state)
        return {RdAreaRunResult::Refused, kNotRemoved + QStringLiteral("\r\n") + releaseHold()};
    return {RdAreaRunResult::Done, kRdAreaRemoved};
}
