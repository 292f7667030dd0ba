#pragma once

#include <QList>
#include <QString>

#include <utility>

// Column widths of a table's data, kept in the table's ini file in the work folder (the file
// that also holds its WHERE history): section COLWIDTH_V, key = column title, value = width in
// pixels; section COLWIDTH_H, key "(ALL)", the default column width of the horizontal grid.
struct TluColumnWidths
{
    QList<std::pair<QString, int>> Vertical; // column title and width, in column order
    int HorizontalAll = 0;                   // 0: none kept

    // The kept width of a column title (compared without regard to case, as ini keys are);
    // 0 when none.
    int VerticalWidth(const QString &title) const;
    bool operator==(const TluColumnWidths &) const = default;
};

// The ini file of an object name (schema + "." + name) in a folder: the name + ".ini" with
// / * ? \ : < > " | removed, as the WHERE history names it; always a file inside the folder.
QString ColumnWidthFilePath(const QString &folder, const QString &objectName);

// The widths in an ini text; entries that are not positive whole numbers are passed over.
TluColumnWidths ParseColumnWidths(const QString &iniText);
// The ini text with its two width sections replaced by the widths; every other section is kept
// as it stands. Titles that could not be read back as keys (holding "=" or a line break,
// blanks at either end, or beginning with "[" or ";") are left out. Lines end with CR LF.
QString ColumnWidthIniText(const QString &iniText, const TluColumnWidths &widths);

// Reads the widths of a file; false when there is no readable file.
bool ReadColumnWidths(const QString &path, TluColumnWidths &widths);
// Writes the widths into the file (atomically), keeping its other sections.
bool WriteColumnWidths(const QString &path, const TluColumnWidths &widths,
                       QString *error = nullptr);
