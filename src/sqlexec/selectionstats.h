#pragma once

#include <QList>
#include <QString>

#include <functional>

class TluRowCache;

// How a column's values are compared: numbers as numbers (exactly, DECIMAL digits included),
// everything else by its shown text.
enum class TluStatClass { Number, Text, DateTime, Binary };

// The class of an ODBC SQL type.
TluStatClass StatClassOfType(int sqlType);

// A block of selected cells in the result's own rows and columns, bounds included.
struct TluCellRange
{
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

// Figures of the selected cells. NULL is counted, never a value. Minimum and maximum are
// the cells' texts as shown; sum and average are set only when every value is a number.
struct TluSelectionStats
{
    qint64 cells = 0;
    qint64 nulls = 0;
    qint64 distinct = 0;
    QString minimum; // null when there is no value
    QString maximum;
    QString sum; // null unless every value is a number
    QString average;
    bool capped = false; // cells past the cap were left out
};

// Cells past this many are left out, so that a whole column stays quick.
constexpr qint64 kSelectionStatsCap = 100000;

// The figures of the cells of ranges (a cell in two ranges counts once), in range order and
// row by row, up to cap cells. text gives a cell's shown text, a null QString for NULL.
TluSelectionStats ComputeSelectionStats(const QList<TluStatClass> &classes,
                                        const QList<TluCellRange> &ranges,
                                        const std::function<QString(int row, int column)> &text,
                                        qint64 cap = kSelectionStatsCap);
// The same over the rows a cache holds, edits included.
TluSelectionStats ComputeSelectionStats(const TluRowCache &cache, const QList<TluCellRange> &ranges,
                                        qint64 cap = kSelectionStatsCap);

// The line shown under the grid; "" for no cell.
QString SelectionStatsText(const TluSelectionStats &stats, qint64 cap = kSelectionStatsCap);
