/*
 * Checks the backup and restore windows' settings and turns them into argument texts built with
 * CommandArguments, which OfflineRestoreArguments splits at ';'. It also reads the listing lines
 * and builds the SQL the windows need. BackupInputError and RestoreInputError return the message
 * of the first rule that fails and set the field to focus. The builders trim the same text fields
 * that the checks test. ReadUnitNames, ReadGroupNames, UnitOfServer and ServersOfUnits parse
 * listing lines, and RestartNeeded, AreasOfServersSql and the hold and release texts serve the
 * restore.
 */
#include "admin/backupcommands.h"

#include "admin/commandarguments.h"
#include "admin/servercommand.h"
#include "session/quoting.h"

namespace {

// Field names of the refusals, as the windows label them.
const QString kFieldMaster = QStringLiteral("HiRDBファイル名称");
const QString kFieldBackup = QStringLiteral("バックアップ名");
const QString kFieldLog = QStringLiteral("ログ出力");
const QString kFieldManagement = QStringLiteral("差分管理ファイル選択");
const QString kFieldGroup = QStringLiteral("差分バックアップグループ名");
const QString kFieldHistory = QStringLiteral("差分バックアップの履歴情報ファイル");
const QString kFieldNames = QStringLiteral("対象オブジェクト");
const QString kFieldAreas = QStringLiteral("RDエリア");

// The hand-off value of the bridge holds at most this many bytes; a longer list of names
// could never reach the server.
constexpr int kMaxListLength = 511;

// True for kinds 1 to 4. The base full backup counts because it also takes the -d, -K, -g and -o
// items.
bool isDifferential(int kind)
{
    return kind >= bkDiffBase && kind <= bkDifferential;
}

// These units need a chosen list of names; only the system unit goes without one.
bool unitWithNames(int unit)
{
    return unit == buUnit || unit == buServer || unit == buRdArea;
}

// Trims each name and joins them with commas and no blank, so " a " and "b" give a,b. With quoted
// set, each trimmed name first goes through QuoteName.
QString joinedNames(const QStringList &names, bool quoted)
{
    QStringList parts;
    for (const QString &name : names)
        parts << (quoted ? QuoteName(name.trimmed()) : name.trimmed());
    return parts.join(u',');
}

// "-a" for the system, else the unit's option and the chosen names.
void addUnit(CommandArguments &args, int unit, const QStringList &names, bool quoted)
{
    // Indexed by BackupUnit, so the range check must come first: buUnit gives "-u" and buRdArea
    // gives "-r".
    static const char *const options[] = {"-a", "-u", "-s", "-r"};
    if (unit < buSystem || unit > buRdArea)
        return;
    args.option(QString::fromLatin1(options[unit]));
    if (unit != buSystem)
        args.value(kFieldNames, joinedNames(names, quoted), kMaxListLength);
}

} // namespace

QString BackupInputError(const BackupSettings &s, BackupField &field)
{
    const bool differential = isDifferential(s.Kind);
    // The field is reset first, so a passing check leaves None. The checks run in a fixed order
    // and the first failure wins: an empty backup name is reported even when the unit is also
    // unset.
    field = BackupField::None;
    // Here a kind of -1, meaning no radio button is checked, is refused.
    if (s.Kind < bkFull || s.Kind > bkDifferential) {
        field = BackupField::Kind;
        return QStringLiteral("バックアップの種類を選択して下さい。");
    }
    if (s.BackupName.trimmed().isEmpty()) {
        field = BackupField::BackupName;
        return QStringLiteral("バックアップファイル名を入力して下さい。");
    }
    // Differential kinds carry no unit, so their (disabled) lists are not asked for.
    if (!(s.Kind > bkDiffBase) && unitWithNames(s.Unit) && s.Names.isEmpty()) {
        field = BackupField::Names;
        return QStringLiteral("対象オブジェクトを選択して下さい。");
    }
    // An unset unit (-1) passes the Names check above because unitWithNames is false for it, and
    // it is caught here.
    if (s.Unit < buSystem || s.Unit > buRdArea) {
        field = BackupField::Unit;
        return QStringLiteral("バックアップの単位を選択して下さい。");
    }
    // Every differential kind, the base included, needs the management file, the group and the
    // history file.
    if (differential && s.ManagementFile.trimmed().isEmpty()) {
        field = BackupField::ManagementFile;
        return QStringLiteral("差分管理ファイルを入力して下さい。");
    }
    if (differential && s.GroupName.trimmed().isEmpty()) {
        field = BackupField::GroupName;
        return QStringLiteral("グループ名を入力してください。");
    }
    if (differential && s.HistoryFile.trimmed().isEmpty()) {
        field = BackupField::HistoryFile;
        return QStringLiteral("差分バックアップの履歴情報ファイルを入力して下さい。");
    }
    // A log file is required only while logging is ticked.
    if (s.Log && s.LogFile.trimmed().isEmpty()) {
        field = BackupField::LogFile;
        return QStringLiteral("ログ出力ファイルを入力して下さい。");
    }
    return QString();
}

QString BackupArguments(const BackupSettings &s)
{
    CommandArguments args;
    // The master file is passed as it came from the server list. Every other text field is trimmed
    // here, as in the checks.
    args.option(QStringLiteral("-m")).value(kFieldMaster, s.MasterFile);
    args.option(QStringLiteral("-M")).option(QStringLiteral("r"));
    args.option(QStringLiteral("-b")).value(kFieldBackup, s.BackupName.trimmed());
    if (s.Log)
        args.option(QStringLiteral("-p")).value(kFieldLog, s.LogFile.trimmed());
    if (isDifferential(s.Kind)) {
        static const char *const kinds[] = {"a", "b", "c", "d"};
        // kinds is indexed from the base: bkDiffBase gives "-d a" and bkDifferential gives "-d d".
        args.option(QStringLiteral("-d")).option(QString::fromLatin1(kinds[s.Kind - bkDiffBase]));
        args.option(QStringLiteral("-K")).value(kFieldManagement, s.ManagementFile.trimmed());
        // The base of the differentials names its group with "(S)".
        const QString group = s.GroupName.trimmed();
        args.option(QStringLiteral("-g"))
            .value(kFieldGroup, s.Kind == bkDiffBase ? group + QStringLiteral("(S)") : group);
        args.option(QStringLiteral("-o")).value(kFieldHistory, s.HistoryFile.trimmed());
    }
    // Only the two full kinds add a unit; the cumulative and differential kinds send no unit
    // option at all.
    if (s.Kind == bkFull || s.Kind == bkDiffBase)
        addUnit(args, s.Unit, s.Names, false);
    return args.text();
}

QString ManagementFileInputError(const ManagementFileSettings &s)
{
    // The checks run in the dialog's field order and return the first missing value's message, or
    // an empty text when all are present.
    if (s.FileName.trimmed().isEmpty())
        return QStringLiteral("差分グループ名を入力して下さい。");
    if (s.AreaLength.trimmed().isEmpty())
        return QStringLiteral("領域長を入力して下さい。");
    if (s.MaxFiles.trimmed().isEmpty())
        return QStringLiteral("最大ファイル数を入力して下さい。");
    if (s.Extensions.trimmed().isEmpty())
        return QStringLiteral("増分回数を入力して下さい。");
    return QString();
}

QString ManagementFileArguments(const ManagementFileSettings &s)
{
    CommandArguments args;
    // Each number goes through value() with a cap of 10, the same parameter that carries
    // kMaxListLength elsewhere.
    args.option(QStringLiteral("-n"))
        .value(QStringLiteral("HiRDBファイルシステム領域長"), s.AreaLength.trimmed(), 10);
    args.option(QStringLiteral("-l"))
        .value(QStringLiteral("最大ファイル数"), s.MaxFiles.trimmed(), 10);
    args.option(QStringLiteral("-e")).value(QStringLiteral("増分回数"), s.Extensions.trimmed(), 10);
    args.option(QStringLiteral("-k")).option(QStringLiteral("UTL"));
    // The file name follows the options as a bare operand, with no option letter before it.
    args.value(QStringLiteral("差分管理ファイル名"), s.FileName.trimmed());
    return args.text();
}

QStringList ReadUnitNames(const QStringList &lines)
{
    QStringList units;
    const QList<QStringList> rows = SplitFields(lines, QStringLiteral(","));
    // Row 0 is the heading and is skipped.
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QString field = rows[i].value(1);
        // The unit sits in the second field with one enclosing character on each side, which mid
        // strips: a quoted unt1 becomes unt1. A field under two characters cannot hold a name.
        if (field.size() < 2)
            continue;
        const QString unit = field.mid(1, field.size() - 2);
        // Empty and repeated names are dropped, keeping the order in which names are first seen.
        if (!unit.isEmpty() && !units.contains(unit))
            units << unit;
    }
    return units;
}

QStringList ReadGroupNames(const QStringList &lines)
{
    QStringList groups;
    const QList<QStringList> rows = SplitFields(lines, QStringLiteral(" "));
    for (qsizetype i = 1; i < rows.size(); ++i) {
        // value(9) gives an empty text for a row with fewer than ten fields, so such rows are
        // skipped.
        const QString group = rows[i].value(9);
        if (!group.isEmpty())
            groups << group;
    }
    return groups;
}

QString RestoreInputError(const RestoreSettings &s, BackupField &field)
{
    field = BackupField::None;
    // A restore knows only kind 0, full, and kind 1, differential.
    if (s.Kind != 0 && s.Kind != 1) {
        field = BackupField::Kind;
        return QStringLiteral("バックアップの種類を選択して下さい。");
    }
    if (s.BackupName.trimmed().isEmpty()) {
        field = BackupField::BackupName;
        return QStringLiteral("バックアップ名を入力して下さい。");
    }
    // Unlike the backup check, every restore kind asks for names.
    if (unitWithNames(s.Unit) && s.Names.isEmpty()) {
        field = BackupField::Names;
        return QStringLiteral("対象オブジェクトを選択して下さい。");
    }
    if (s.Unit < buSystem || s.Unit > buRdArea) {
        field = BackupField::Unit;
        return QStringLiteral("バックアップの単位を選択して下さい。");
    }
    // Only a differential restore needs the management file and the group. A restore has no
    // history file.
    if (s.Kind == 1 && s.ManagementFile.trimmed().isEmpty()) {
        field = BackupField::ManagementFile;
        return QStringLiteral("差分管理ファイルを選択して下さい。");
    }
    if (s.Kind == 1 && s.GroupName.trimmed().isEmpty()) {
        field = BackupField::GroupName;
        return QStringLiteral("グループ名を入力してください。");
    }
    if (s.Log && s.LogFile.trimmed().isEmpty()) {
        field = BackupField::LogFile;
        return QStringLiteral("ログ出力ファイルを入力して下さい。");
    }
    return QString();
}

namespace {

// pdrstr's items; quoteNames: the RD area names as the offline command line takes them.
CommandArguments restoreArguments(const RestoreSettings &s, bool quoteNames)
{
    CommandArguments args;
    args.option(QStringLiteral("-m")).value(kFieldMaster, s.MasterFile);
    args.option(QStringLiteral("-b")).value(kFieldBackup, s.BackupName.trimmed());
    if (s.Log)
        args.option(QStringLiteral("-p")).value(kFieldLog, s.LogFile.trimmed());
    // "-k u" is sent for every restore.
    args.option(QStringLiteral("-k")).option(QStringLiteral("u"));
    if (s.Kind == 1) {
        args.option(QStringLiteral("-g")).value(kFieldGroup, s.GroupName.trimmed());
        args.option(QStringLiteral("-K")).value(kFieldManagement, s.ManagementFile.trimmed());
    }
    // A restore adds the unit whatever its kind.
    addUnit(args, s.Unit, s.Names, quoteNames);
    return args;
}

} // namespace

QString OnlineRestoreArguments(const RestoreSettings &s)
{
    return restoreArguments(s, false).text();
}

QStringList OfflineRestoreArguments(const RestoreSettings &s)
{
    // The same checks as the online text, then the items one argument each: no shell sees
    // them, so file names need no quotes; RD area names keep theirs, pdrstr reads them.
    return restoreArguments(s, true).text().split(u';');
}

bool RestartNeeded(int unit, const QStringList &names, const MasterPlace &master)
{
    switch (unit) {
    case buSystem:
        // The system unit restores everything, so it always touches the master directory.
        return true;
    case buRdArea:
        return names.contains(master.Area);
    case buServer:
        // The non-empty test keeps an empty master server from matching anything.
        return !master.Server.isEmpty() && names.contains(master.Server);
    case buUnit:
        return !master.Unit.isEmpty() && names.contains(master.Unit);
    default:
        return false;
    }
}

QString UnitOfServer(const QStringList &lines, const QString &server)
{
    // The row is a copy, so its quotes can be stripped in place. The first row whose third field
    // equals the server gives its second field.
    for (QStringList row : SplitFields(lines, QStringLiteral(","))) {
        for (QString &field : row)
            field.remove(u'"');
        if (row.value(2) == server)
            return row.value(1);
    }
    return QString();
}

QStringList ServersOfUnits(const QStringList &lines, const QStringList &units)
{
    QStringList unquoted;
    for (const QString &line : lines)
        unquoted << QString(line).remove(u'"');
    const QList<QStringList> rows = SplitFields(unquoted, QStringLiteral(" "));
    QStringList servers;
    // Units form the outer loop, so the result follows the order of units and, within one unit,
    // the order of rows.
    for (const QString &unit : units)
        for (const QStringList &row : rows)
            // A row cut short has no server to give.
            if (row.value(1) == unit && !row.value(2).isEmpty() && !row.value(2).contains(u'*'))
                servers << row.value(2);
    return servers;
}

QString AreasOfServersSql(const QStringList &servers)
{
    QString sql = QStringLiteral(" SELECT RDAREA_NAME FROM MASTER.SQL_RDAREAS WHERE 0 = 0");
    // The first server is joined with AND after the 0 = 0 seed and the rest with OR. (0 = 0 AND a)
    // OR b matches the same rows as a OR b, and with no servers every RD area is listed. Each name
    // is padded with blanks to eight characters before QuoteStr, so sv1 becomes "sv1" followed by
    // five blanks.
    for (qsizetype i = 0; i < servers.size(); ++i)
        sql += (i == 0 ? QStringLiteral(" AND") : QStringLiteral(" OR")) +
               QStringLiteral(" SERVER_NAME = ") + QuoteStr(servers[i].leftJustified(8, u' '));
    return sql + QStringLiteral(" WITHOUT LOCK ");
}

QString AreaListOperand(const QStringList &areas)
{
    return joinedNames(areas, true);
}

QString HoldArguments(const QStringList &areas)
{
    // Hold and release differ only in their final option, -c here and -o in ReleaseArguments.
    return CommandArguments()
        .option(QStringLiteral("-r"))
        .value(kFieldAreas, AreaListOperand(areas), kMaxListLength)
        .option(QStringLiteral("-c"))
        .text();
}

QString ReleaseArguments(const QStringList &areas)
{
    return CommandArguments()
        .option(QStringLiteral("-r"))
        .value(kFieldAreas, AreaListOperand(areas), kMaxListLength)
        .option(QStringLiteral("-o"))
        .text();
}
