#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The SQL reference: statement templates kept as .sql files in the shared data folder's
// sample/template folder, one sub-folder per group. Users add, change and remove files there;
// the shipped ones are put back only where missing.

struct SqlTemplateNode
{
    QString title;  // the file or folder name without its order prefix ("01_") and ".sql"
    QString path;   // the file or folder
    bool folder = false;
    QList<SqlTemplateNode> children;
};

// The tree under root: folders first, then files, each in the order of their names (so a
// "NN_" prefix orders them); only .sql files (any case) count, hidden entries are skipped,
// and a folder without any template below it is left out. Links are not followed.
QList<SqlTemplateNode> LoadSqlTemplates(const QString &root);

// The title shown for a file or folder name.
QString SqlTemplateTitle(const QString &fileName);

// The template folder of the shared data folder (ends with the separator).
QString SqlTemplateFolder(const QString &commonDataDir);

// Copies the shipped templates into SqlTemplateFolder(commonDataDir) where a file of that name
// is missing; a file already there is never replaced. False with the reason in *error when a
// folder or file cannot be written; what was copied stays.
bool InstallShippedSqlTemplates(const QString &commonDataDir, QString *error = nullptr);

// The same from a given shipped folder (tests; ":/..." resource folders work too).
bool InstallSqlTemplatesFrom(const QString &shippedRoot, const QString &commonDataDir,
                             QString *error = nullptr);

// A template's text as it goes into an editor: UTF-8 or Shift_JIS files, line breaks as in the
// editor (\n), no trailing blank lines.
QString ReadSqlTemplate(const QString &path, QString *error = nullptr);
