#pragma once

#include <QString>

// The program's working folders. Every returned path ends with the native separator.
namespace platform {

QString exeDir();
// The user's documents folder; falls back to exeDir() when the system names none.
QString documentDir();
// Shared data: $LUMARA_DATA_DIR, else $XDG_DATA_HOME/LMH/ (per user, mode 0700 on Linux).
QString commonDataDir();

// The folder of the data that comes with an installed program (<prefix>/share/lumara/), found
// from the program's own folder; empty when the program runs from its build tree.
QString shippedDataDir();
// The same for a given program folder (tests).
QString shippedDataDirFor(const QString &exeDir);
// Where the shipped data lies relative to the program's folder ("../share/lumara").
QString shippedDataFromExe();
// A shipped file by its relative path ("xlsdef/lumatrix.xlsx"): the installed copy when there is
// one, else the copy linked into the program (":/lumara/...").
QString shippedFile(const QString &relativePath);

// The program's own folder for temporary files: commonDataDir() + "temp", created private.
// Unlike the system's shared temporary folder, other users cannot list or reach it.
QString privateTempDir();

// Creates a folder and its missing parents. With privateDir the levels created here get
// mode 0700; a folder that already exists keeps its permissions.
bool ensureDir(const QString &path, bool privateDir = false);

// Appends the separator when missing.
QString withTrailingSeparator(const QString &path);

// Resolves one name inside a folder case-insensitively (an existing entry wins
// over the name as given), so folders written on Windows read back here.
QString resolveEntry(const QString &dir, const QString &name);

// A file name made from outside text (a database name, say) that stays inside its folder:
// separators, control characters and characters that are not allowed in file names
// become "_"; "." and ".." and empty names become "_".
QString sanitizeFileName(const QString &name);

// Joins dir and a sanitised name; the result is always inside dir.
QString fileInDir(const QString &dir, const QString &name);

// A free file name for an output: path itself when free, else a two-digit number ("01" up
// to "99", then 100) before the extension.
QString uniqueFileName(const QString &path);

} // namespace platform
