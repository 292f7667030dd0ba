#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The server command runner: server commands through the command bridge, local commands as
// programs with argument lists, and the small parsers and probes built on them. Every call
// runs on the user-interface thread, one command at a time.

// The command failure message of the administration windows, and the parallel-server probe's
// variant.
extern const QString kCommandFailedMessage;
extern const QString kProbeFailedMessage;

// Hands the command to the bridge and returns its SQLCODE (0 on success), or -1 when the
// hand-off key cannot be written or anything throws. The key gets every value but the
// password; the password, and Param and Environment in their unmasked form, go to the bridge
// in memory. With an outputPath the file holds the command's output on return (compacted
// when the command succeeded).
int RunServerCommand(const QString &userId, const QString &password, const QString &host,
                     const QString &port, const QString &command, const QString &param,
                     const QString &outputPath, const QString &environment);

// The Escape test a running server command looks at (the windows install the program's; none by
// default). Where the client library can end a command (the stand-in can), Escape ends it and
// RunServerCommand returns a failure with the library's message. A command started while one
// runs (from events handled during that test) is refused. reset forgets an Escape pressed before
// a command starts.
void SetServerCommandEscapeCheck(std::function<bool()> check,
                                 std::function<void()> reset = nullptr);

// The server's message of the last RunServerCommand (empty when none).
QString LastServerCommandMessage();

// Runs a local program with its arguments (no shell) in folder and returns its exit code, or
// -1 when it cannot be started or did not end normally. One line goes to the command log.
int RunBatchCommand(const QString &program, const QStringList &arguments, const QString &folder);

// Waits until the file's size is the same non-zero size at two polls 50 ms apart, or limitMs.
void WaitForFileToSettle(const QString &path, int limitMs);
// Trims every line and drops the empty ones, saving the rest over the file (atomically).
void CompactTextFile(const QString &path);
// The folder with one trailing separator.
QString IncludeTrailingBackslash(const QString &folder);

// One row of fields per line, cut at each separator; empty pieces are dropped and the rest
// trimmed. Every row is padded with empty strings to the widest row.
QList<QStringList> SplitFields(const QStringList &lines, const QString &separator);

// The path of the command log: "lucmd.log" in the temporary folder.
QString CommandLogPath();
// A listing file's path in the temporary folder: prefix + stamp + ".txt", stamp
// "yyyyMMddHHmmss" with milliseconds when withMs.
QString StampedTempFile(const QString &prefix, bool withMs);

// pdgetcst for one table: collect (level 1 or 2; 0 when the level group is off) or delete the
// optimizer information. The user and password go in the ENVIRONMENT operand's PDUSER, as
// for the utilities, never among the arguments. Throws ELuError naming the field when a value
// cannot be passed (a ";" or "'" would add arguments).
struct AnalyzeCommand
{
    QString Arguments;
    QString Environment;
};
AnalyzeCommand AnalyzeArguments(const QString &userId, const QString &password,
                                const QString &owner, const QString &table, bool deleting,
                                int level);

// Whether the server is a parallel server, from pdadmvr; nullopt when the command failed.
std::optional<bool> ProbeParallelServer(const QString &userId, const QString &password,
                                        const QString &host, const QString &port);

// True unless host resolves to an address of this machine (or names a local socket folder).
// Any failure to resolve counts as remote, so nothing that must run locally runs elsewhere.
bool IsRemoteHost(const QString &host);
