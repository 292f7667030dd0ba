#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The storage page's partition grids read from the dictionary's division rows, as the table
// definition loads them; no widgets and no session.

// One row of the dictionary's division table of a matrix-partitioned table, with a null
// value read as "(Null)".
struct MatrixDivisionRow
{
    QString Value1;
    QString Value2;
    QString RdArea;
};
// The dimension grids and RD areas of a loaded matrix: each distinct value of a dimension
// once in the order first seen ("(Null)", the rest of the range, skipped) followed by the
// blank row that stands for that rest; one RD area per division row. Values of a quoted
// dimension (character, date or time) go through QuoteStr, others are trimmed.
struct MatrixGrids
{
    QStringList Values1;
    QStringList Values2;
    QStringList RdAreas;
    bool operator==(const MatrixGrids &) const = default;
};
MatrixGrids MatrixFromDivisions(const QList<MatrixDivisionRow> &rows, bool quote1, bool quote2);
// Whether dimension values of a column of this type are written as literals.
bool IsQuotedDivisionType(const QString &dataType);

// One row of the dictionary's division table of a key-range partitioned table; Values is
// null for the last RD area, which has no condition.
struct KeyRangeDivisionRow
{
    QString Condition; // DCOND, "<=", "=", ...
    QString Values;    // DCVALUES as stored
    QString RdArea;
};
// The key-range grid ({RD area, storage condition}) of the rows in division order.
// Consecutive rows on the same RD area are one grid row "column = ( v1,v2 )"; a row alone
// is "column condition value"; the area without a condition gets an empty one. Values of a
// character column go through QuoteStr, others are trimmed.
QList<QStringList> KeyRangesFromDivisions(const QList<KeyRangeDivisionRow> &rows,
                                          const QString &column, bool charColumn);
