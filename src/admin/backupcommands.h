#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the backup and restore windows send to the server and read from it: the pdcopy,
// pdfmkfs, pdrstr, pdhold and pdrels arguments, the checks before a run, the readers of the
// pdls and pdfls listings and the restart decision of a restore. No widgets, so tests drive it.

// The kinds of backup, in the order of the window's radio group.
enum BackupKind {
    bkFull = 0,
    bkDiffBase = 1,       // full backup as the base of differentials
    bkCumulative = 2,     // since the last full backup
    bkCumulativeLast = 3, // since the last cumulative differential and full backup
    bkDifferential = 4,   // since the last backup taken
};

// The units of a backup or restore, in the order of the windows' radio groups.
enum BackupUnit { buSystem = 0, buUnit = 1, buServer = 2, buRdArea = 3 };

// The field a failed check sends the focus to.
enum class BackupField {
    None,
    Kind,
    BackupName,
    Names,
    Unit,
    ManagementFile,
    GroupName,
    HistoryFile,
    LogFile,
};

// The fields the settings pages of the backup and restore windows share (-1: no kind or unit
// chosen).
struct BackupPageSettings
{
    QString MasterFile;
    int Kind = -1; // backup: 0 full to 4; restore: 0 full, 1 differential
    int Unit = -1;
    QString BackupName;
    bool Log = false;
    QString LogFile;
    QString ManagementFile;
    QString GroupName;
    QStringList Names; // the chosen units, servers or RD areas
};

// The fields of the backup window's settings page.
struct BackupSettings : BackupPageSettings
{
    QString HistoryFile;
};

// The first check a backup fails, with the field to focus; empty when it may run.
QString BackupInputError(const BackupSettings &s, BackupField &field);
// pdcopy's argument text. Throws ELuError naming the field whose value cannot be passed.
QString BackupArguments(const BackupSettings &s);

// The fields of the differential management file dialog.
struct ManagementFileSettings
{
    QString FileName;
    QString AreaLength = QStringLiteral("10");
    QString MaxFiles = QStringLiteral("4096");
    QString Extensions = QStringLiteral("60000");
};
QString ManagementFileInputError(const ManagementFileSettings &s);
// pdfmkfs's argument text.
QString ManagementFileArguments(const ManagementFileSettings &s);

// The units of a "pdls -d svr -a" listing (comma-separated, quoted), each once, in order.
QStringList ReadUnitNames(const QStringList &lines);
// The groups of a "pdfls -H" listing: the tenth blank-separated field of every line after
// the heading.
QStringList ReadGroupNames(const QStringList &lines);

// The fields of the restore window's settings page.
struct RestoreSettings : BackupPageSettings
{
};

QString RestoreInputError(const RestoreSettings &s, BackupField &field);
// pdrstr's argument text for the online restore (through the command bridge).
QString OnlineRestoreArguments(const RestoreSettings &s);
// pdrstr's arguments for the offline restore, run as a local program.
QStringList OfflineRestoreArguments(const RestoreSettings &s);

// Where the master directory lives, for the restart decision.
struct MasterPlace
{
    QString Area;   // the master directory RD area
    QString Server; // its server (for the server unit)
    QString Unit;   // the unit of that server (for the unit unit)
};
// Whether the restore touches the master directory, so that the server must be restarted.
bool RestartNeeded(int unit, const QStringList &names, const MasterPlace &master);
// The unit of server in a "pdls -d svr -a" listing; empty when none.
QString UnitOfServer(const QStringList &lines, const QString &server);
// The servers of the units in a "pdls -d svr" listing (blank-separated), units in order, then
// rows in order; servers marked with "*" are left out.
QStringList ServersOfUnits(const QStringList &lines, const QStringList &units);
// The statement that lists the RD areas of the servers (every RD area for none).
QString AreasOfServersSql(const QStringList &servers);
// The -r operand of pdhold and pdrels: the names trimmed, quoted as names, joined by ",".
QString AreaListOperand(const QStringList &areas);
// pdhold's and pdrels's argument texts for the areas.
QString HoldArguments(const QStringList &areas);
QString ReleaseArguments(const QStringList &areas);
