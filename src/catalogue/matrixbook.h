#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The matrix window's outputs without widgets: the clipboard text and the workbook.

// The grid as separated text: each row one line ending in CR LF, fields quoted as CSV does.
QString MatrixClipboardText(const QList<QStringList> &grid, QChar separator);

// Writes the grid (row r to sheet row r + 1) to target: onto target itself when it exists,
// else onto the form (the form's name with target's extension when such a file exists, else
// form itself) widened for the grid in blocks of rowsPerBlock x columnsPerBlock (0 counts as
// 1), else onto a new workbook. Cell A1 takes the caption. Texts stay text, never formulas.
// The file is replaced only once the new one is complete. Throws XlsxError.
void WriteMatrixWorkbook(const QList<QStringList> &grid, const QString &caption,
                         const QString &form, const QString &target, int rowsPerBlock,
                         int columnsPerBlock);
