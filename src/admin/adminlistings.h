#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Readers of the server's listing commands (pdls, pdadmvr) for the session, lock and database
// information windows. They take the listing's lines as the command wrote them and return the
// rows the windows show; lines they cannot use are skipped, never guessed at.

// The session window's columns: status text, process ID, host, server, start time, program,
// user number, lock held.
QStringList SessionColumns();
// One row per process of the "-d;prc" listing, its last two columns from the "-d;act" line of
// the same host, process and server ("" and "N" when there is none).
QList<QStringList> ReadSessionList(const QStringList &processLines,
                                   const QStringList &activityLines);
// The status letter as the window shows it: D, L, C; anything else empty.
QString ProcessStatusText(const QString &letter);

// The lock window's columns: the host, then the ten fields of a lock line.
QStringList LockColumns();
// One row per lock line of the "-d;lck" listing, host first.
QList<QStringList> ReadLockList(const QStringList &lockLines);

// The database window's page "一般": (item, value) from the "-d;ust" listing.
QList<QPair<QString, QString>> ReadUnitStatus(const QStringList &unitLines);
// The page "メモリ": the first five fields of every line after the first two.
QStringList MemoryColumns();
QList<QStringList> ReadMemoryList(const QStringList &memoryLines);
// The page "バージョン情報": one labelled line per field of each "pdadmvr -s -c" line, the
// sixth field (the internal version text) left out.
QStringList ReadVersionLines(const QStringList &versionLines);

// The lines of a listing file (CR LF or LF), or nothing when it cannot be read.
QStringList ReadListingFile(const QString &path);

// The command failure message followed by the failing command, its arguments and what the
// server said (left out when it said nothing).
QString CommandFailureText(const QString &command, const QString &arguments,
                           const QString &serverMessage);
