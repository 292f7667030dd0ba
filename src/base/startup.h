#pragma once

#include <QString>
#include <QStringList>

// Logon values from the command line: "/U=user[/password][@datasource]".
struct CommandLineLogon
{
    QString user;
    QString password;
    QString dataSource;
    bool given() const { return !user.isEmpty(); }
    bool operator==(const CommandLineLogon &) const = default;
};

// Scans the parameters in order; the last "/U=" (any case) wins whole. A password may hold
// "@": it ends at the last "@" after the "/". Nothing is trimmed.
CommandLineLogon ParseCommandLine(const QStringList &arguments);

// Parses argv (argv[0] is the program) and then removes every "/password" from the strings
// in place, so the process's argument list (ps, /proc/<pid>/cmdline) no longer shows it.
// The result is kept for CommandLineLogonAtStart. Call once, first thing in main().
CommandLineLogon TakeCommandLineLogon(int argc, char **argv);
// What TakeCommandLineLogon parsed; empty when it was not called.
CommandLineLogon CommandLineLogonAtStart();

// "--version" or "--help" (also "-v", "-h") among the arguments: the text to print on standard
// output before exiting, so either answers without a display. Empty otherwise.
QString CommandLineInfo(const QStringList &arguments, const QString &version);

// The work folder (setting TempDir), created private when missing.
QString TempFolder();

// The SQL history index in the work folder. A missing or unreadable file leaves the list
// empty; a failed write returns false and changes nothing on disk.
QStringList LoadSQLLogIndex(const QString &tempDir);
bool SaveSQLLogIndex(const QString &tempDir, const QStringList &index);

// The work done while the main window is created: settings, the history index, the
// spreadsheet extension, the shipped form workbooks.
void StartupOnCreate();

// The Excel file filter of the file dialogs, in Qt's filter syntax. Our spreadsheet layer
// writes Office Open XML only, so it names .xlsx files.
QString ExcelFileFilter();

// A message for the user about the start (a damaged settings file was set aside), or empty.
// Returned once: the call clears it.
QString TakeStartupNotice();

// The work done when the main window closes: settings and the history index are written;
// errors are swallowed, the program ends regardless.
void ShutdownOnClose();
