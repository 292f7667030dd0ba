/*
 * Builds and checks what the load window sends to the server. The input checks return the first
 * blank required field, with its message and the field to focus. The control-line builders produce
 * the one-line control file. The argument builders chain CommandArguments options and
 * length-checked values into each utility's operand text. GetTableRDAreas collects a table's RD
 * areas from two catalog queries, and LoaderRun drives hold, pause, utility and release through a
 * LoaderCommandRunner, so the server side can be replaced.
 */
#include "admin/loadcommands.h"

#include "admin/commandarguments.h"
#include "base/globals.h"
#include "base/luerror.h"
#include "lucmd/requestblock.h"
#include "platform/textfile.h"
#include "session/dhirdb.h"
#include "session/quoting.h"

#include <QScopeGuard>

#include <exception>

// Skips the MASTER and HiRDB schemas and takes base tables only; its areas come first in
// GetTableRDAreas.
const QString kTableAreasSql = QStringLiteral(
    " SELECT RDAREA_NAME FROM MASTER.SQL_TABLES WHERE 0 = 0 AND TABLE_SCHEMA <> 'MASTER'  AND "
    "TABLE_SCHEMA <> 'HiRDB'  AND TABLE_TYPE = 'BASE TABLE'  AND TABLE_SCHEMA = :OWNER AND "
    "TABLE_NAME = :NAME WITHOUT LOCK ");
// DISTINCT removes repeats within this query only; an area found by both queries appears twice in
// the result.
const QString kDivTableAreasSql = QStringLiteral(
    " SELECT DISTINCT(RDAREA_NAME) FROM MASTER.SQL_DIV_TABLE WHERE 0 = 0 AND TABLE_SCHEMA <> "
    "'MASTER'  AND TABLE_SCHEMA <> 'HiRDB'  AND TABLE_SCHEMA = :OWNER AND TABLE_NAME = :NAME "
    "WITHOUT LOCK ");

namespace {

const QString kNoSavePath = QStringLiteral("制御ファイルの保存先を設定してください。");
const QString kNoUnloadFile = QStringLiteral("アンロード時の出力ファイルを設定してください。");
const QString kNoLoadFile = QStringLiteral("ロード時の出力ファイルを設定してください。");
const QString kNoServer = QStringLiteral("パラレル対応にするにはサーバーを設定してください。");
const QString kNoUnloadControl = QStringLiteral("制御ファイルの保存先を入力して下さい。");
const QString kNoLoadControl = QStringLiteral("制御ファイルを入力して下さい。");
const QString kNoUser = QStringLiteral("接続先ユーザーIDを入力して下さい。");
const QString kNoPassword = QStringLiteral("接続先パスワードを入力して下さい。");
const QString kNoUnloadTable = QStringLiteral("アンロードするテーブルを入力して下さい。");
const QString kNoLoadTable = QStringLiteral("ロードするテーブルを入力して下さい。");

// The names the user knows the fields by, for the refusals.
const QString kFieldControlFile = QStringLiteral("制御ファイル");
const QString kFieldUnloadFile = QStringLiteral("アンロードファイル");
const QString kFieldDataFile = QStringLiteral("データファイル");
const QString kFieldServer = QStringLiteral("サーバ名");
const QString kFieldUser = QStringLiteral("ﾕｰｻﾞｰID");
const QString kFieldPassword = QStringLiteral("ﾊﾟｽﾜｰﾄﾞ");
const QString kFieldTable = QStringLiteral("ﾃｰﾌﾞﾙ");
const QString kFieldSeparator = QStringLiteral("区切り文字");
const QString kFieldStartLine = QStringLiteral("入力開始行数");
const QString kFieldAreas = QStringLiteral("RDエリア");

// The bridge takes at most 511 bytes a value; the checks count characters, the bridge bytes.
constexpr int kMaxPathLength = 511;

bool blank(const QString &text)
{
    // A value of only spaces counts as blank, which matches the trimmed values the builders use.
    return text.trimmed().isEmpty();
}

QString controlInputError(const ControlFileSettings &s, const QString &noFile, LoaderField &field)
{
    // field is reset first, so a page that passes reports None. The order decides which message
    // wins: with SavePath and DataFile both blank, only the save-path message is shown. A server
    // is required only when Parallel is on.
    field = LoaderField::None;
    if (blank(s.SavePath)) {
        field = LoaderField::SavePath;
        return kNoSavePath;
    }
    if (blank(s.DataFile)) {
        field = LoaderField::DataFile;
        return noFile;
    }
    if (s.Parallel && blank(s.Server)) {
        field = LoaderField::Server;
        return kNoServer;
    }
    return QString();
}

QString utilityInputError(const UtilitySettings &s, const QString &noControl,
                          const QString &noTable, LoaderField &field)
{
    // The checks run in a fixed order: control file, then user, then password, then table; only
    // the first failure is returned.
    field = LoaderField::None;
    if (blank(s.ControlFile)) {
        field = LoaderField::ControlFile;
        return noControl;
    }
    if (blank(s.User)) {
        field = LoaderField::User;
        return kNoUser;
    }
    if (blank(s.Password)) {
        field = LoaderField::Password;
        return kNoPassword;
    }
    if (blank(s.Table)) {
        field = LoaderField::Table;
        return noTable;
    }
    return QString();
}

void refuseLineBreak(const QString &field, const QString &text)
{
    // Both CR and LF are refused because the control file holds exactly one line, and a break
    // inside a value would start a second one.
    if (text.contains(u'\n') || text.contains(u'\r'))
        throw ELuError(QStringLiteral("「%1」に改行は指定できません。").arg(field));
}

QString controlLine(const QString &keyword, const QString &fileField, const ControlFileSettings &s)
{
    // The value is trimmed before the check, so a trailing line break is dropped rather than
    // refused; only a break inside the value throws.
    const QString path = s.DataFile.trimmed();
    const QString server = s.Server.trimmed();
    refuseLineBreak(fileField, path);
    QString line = keyword + u' ';
    // The server is checked and written only when Parallel is on. For example, server SV1 with
    // path /DATA/X.DAT and lower-case names off gives "unload SV1:/DATA/X.DAT".
    if (s.Parallel) {
        refuseLineBreak(kFieldServer, server);
        line += server + u':';
    }
    return line + QuoteControlPath(path);
}

} // namespace

QString UnloadControlInputError(const ControlFileSettings &s, LoaderField &field)
{
    return controlInputError(s, kNoUnloadFile, field);
}

QString LoadControlInputError(const ControlFileSettings &s, LoaderField &field)
{
    return controlInputError(s, kNoLoadFile, field);
}

QString UnloadInputError(const UtilitySettings &s, LoaderField &field)
{
    return utilityInputError(s, kNoUnloadControl, kNoUnloadTable, field);
}

QString LoadInputError(const UtilitySettings &s, LoaderField &field)
{
    return utilityInputError(s, kNoLoadControl, kNoLoadTable, field);
}

QString QuoteControlPath(const QString &path, bool userLowerName)
{
    // These characters force quotes: space, hyphen, ASCII and full-width parentheses, and the
    // double quote.
    static const QString kForcing = QStringLiteral(" -()（）\"");
    // A bare path needs lower-case names off, a non-empty path and a path that upper-casing leaves
    // unchanged. An empty path therefore comes out as "". "/data/x.dat" is quoted, and A"B becomes
    // "A""B".
    bool bare = !userLowerName && !path.isEmpty() && path == path.toUpper();
    for (QChar c : path)
        bare = bare && !kForcing.contains(c) && !c.isSpace();
    if (bare)
        return path;
    QString out = QStringLiteral("\"");
    for (QChar c : path) {
        if (c == u'"')
            out += u'"';
        out += c;
    }
    return out + u'"';
}

QString QuoteControlPath(const QString &path)
{
    // Takes the lower-case setting from the global Option.
    return QuoteControlPath(path, Option.UserLowerName);
}

QString UnloadControlLine(const ControlFileSettings &s)
{
    return controlLine(QStringLiteral("unload"), kFieldUnloadFile, s);
}

QString LoadControlLine(const ControlFileSettings &s)
{
    return controlLine(QStringLiteral("source"), kFieldDataFile, s);
}

bool WriteControlFile(const QString &path, const QString &line, QString *error)
{
    return platform::writeTextFile(path, line + u'\n', error);
}

QString AreaArguments(const QStringList &areas)
{
    // Each name is trimmed, but blank names are kept. {" A", "B "} joins to "A,B", and the whole
    // list is checked as one value against the 511 limit.
    QStringList names;
    for (const QString &a : areas)
        names << a.trimmed();
    return CommandArguments()
        .option(QStringLiteral("-r"))
        .value(kFieldAreas, names.join(u','), kMaxPathLength)
        .text();
}

QString UnloadArguments(const UtilitySettings &s)
{
    return CommandArguments()
        .option(QStringLiteral("-k"))
        .option(QStringLiteral("unld"))
        .option(QStringLiteral("-t"))
        .value(kFieldTable, QuoteName(s.Table.trimmed()))
        .option(QStringLiteral("-W"))
        .option(QStringLiteral("dat"))
        .value(kFieldControlFile, s.ControlFile.trimmed(), kMaxPathLength)
        .text();
}

QString LoadArguments(const UtilitySettings &s)
{
    // Indexed by LoadIndexMode, so the letters follow that enum's order. The range check below
    // leaves -i out for any other IndexMode instead of reading past the table.
    static const char *const kIndexModes[] = {"c", "s", "x", "n"};
    CommandArguments args;
    args.option(QStringLiteral("-n")).option(QStringLiteral("10"));
    if (s.CreateMode)
        args.option(QStringLiteral("-d"));
    if (s.IndexMode >= imBatch && s.IndexMode <= imInformation)
        args.option(QStringLiteral("-i")).option(QString::fromLatin1(kIndexModes[s.IndexMode]));
    // An empty separator or a comma sends no -s; any other separator must be exactly one
    // character.
    if (!s.Separator.isEmpty() && s.Separator != QLatin1String(","))
        args.option(QStringLiteral("-s")).value(kFieldSeparator, s.Separator, 1);
    const QString start = s.StartLine.trimmed();
    // An empty start line or "0" sends no -r. " 0 " also sends none after trimming, but "00" is
    // passed.
    if (!start.isEmpty() && start != QLatin1String("0"))
        args.option(QStringLiteral("-r")).value(kFieldStartLine, start);
    if (s.StopOnError)
        args.option(QStringLiteral("-e"));
    // The table and the control file always come last, after every option.
    return args.value(kFieldTable, QuoteName(s.Table.trimmed()))
        .value(kFieldControlFile, s.ControlFile.trimmed(), kMaxPathLength)
        .text();
}

QString UtilityEnvironment(const UtilitySettings &s)
{
    // The values are checked as arguments: a ";" or "'" would end the operand early.
    const QString user = QuoteName(s.User.trimmed());
    // The password is not trimmed, unlike the user.
    const QString password = QuoteName(s.Password);
    // The result is discarded. Building the arguments runs only the value checks, so a user or
    // password that cannot be passed throws here, before the PDUSER text is formed.
    CommandArguments().value(kFieldUser, user).value(kFieldPassword, password);
    return QStringLiteral("PDUSER=") + user + u'/' + password;
}

QString MaskedServerMessage(const QString &command, const QString &message, const QString &password)
{
    QString text = QString::fromUtf8(lucmd::MaskPasswords(command.toUtf8(), message.toUtf8()));
    // replace changes every occurrence, including one inside a longer word of the message.
    if (password.size() >= 4)
        text.replace(password, QStringLiteral("****"));
    return text;
}

QStringList GetTableRDAreas(HiRDBSession &session, const QString &owner, const QString &table)
{
    QStringList areas;
    // The two queries run in turn. The guard closes each query even when reading it throws, before
    // the next query opens.
    for (const QString &sql : {kTableAreasSql, kDivTableAreasSql}) {
        TluSQLQuery &q = session.OpenSQLParams(sql, {owner, table});
        const auto closing = qScopeGuard([&q] { q.Close(); });
        for (; !q.Eof(); q.Next())
            if (!q.IsNull(0))
                areas << q.AsString(0).trimmed();
    }
    return areas;
}

LoaderRunResult LoaderRun::Run(const QStringList &areas, const QString &utility,
                               const QString &arguments, const QString &environment)
{
    // With no areas nothing is held, so nothing needs releasing.
    if (areas.isEmpty())
        return LoaderRunResult::NoAreas;
    const QString areaArguments = AreaArguments(areas);
    const QString hold = QStringLiteral("pdhold");
    const QString release = QStringLiteral("pdrels");
    // A failed hold returns before the utility runs, and there is no release because nothing was
    // held.
    if (m_runner.Run(hold, areaArguments, QString()) != 0) {
        m_runner.Failed(hold, areaArguments);
        return LoaderRunResult::Failed;
    }
    bool ok = true;
    std::exception_ptr thrown;
    // The wait and the utility sit inside the try, so an exception from either one still reaches
    // the release. The exception is stored and rethrown after the release has run.
    try {
        m_runner.Wait(kHoldPauseMs);
        if (m_runner.Run(utility, arguments, environment) != 0) {
            ok = false;
            m_runner.Failed(utility, arguments);
        }
    } catch (...) {
        ok = false;
        thrown = std::current_exception();
    }
    // Held areas refuse every other session's writes: they are released in every case.
    if (m_runner.Run(release, areaArguments, QString()) != 0) {
        ok = false;
        m_runner.Failed(release, areaArguments);
    }
    // A thrown exception takes precedence over the result. A utility that succeeds followed by a
    // failed release still gives Failed.
    if (thrown)
        std::rethrow_exception(thrown);
    return ok ? LoaderRunResult::Done : LoaderRunResult::Failed;
}
