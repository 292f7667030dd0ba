#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Editing rules of the table window's storage page that need no widgets: the matrix
// partitioning's RD-area grid, the dimension grids' blank rows and the partition column
// list.

// The text shown for an empty dimension value: the rest of the value range.
QString MatrixRestText();

// One row of the matrix RD-area grid: the two dimension values as shown (an empty value
// as MatrixRestText()) and the RD area of that cell.
struct MatrixRdRow
{
    QString Value1;
    QString Value2;
    QString RdArea;
    bool operator==(const MatrixRdRow &) const = default;
};

// The RD-area grid for the dimension rows given (every row of each dimension grid, blank
// ones included), first dimension major. Each cell's RD area is taken from the last kept
// row showing the same two values; failing that, when the number of cells is unchanged,
// from the kept row at the same position; else it is empty.
QList<MatrixRdRow> RebuildMatrixRdRows(const QList<MatrixRdRow> &kept, const QStringList &values1,
                                       const QStringList &values2);

// A dimension grid's rows after the user left it: blank rows are dropped except the last
// row, which always stays.
QStringList CompactDimensionRows(const QStringList &rows);

// The parts of a partition column text split at "," and trimmed; empty parts are dropped.
QStringList SplitColumnList(const QString &text);
// The table columns that the parts name, in table order; a part names a column when it is
// the column's name as typed or as QuoteName writes it.
QStringList ColumnsNamedBy(const QStringList &columns, const QStringList &parts);
// The partition column text for the chosen columns: each through QuoteName, joined by ", ".
QString JoinColumnList(const QStringList &columns);

struct TableStorage;

// Whether the storage now differs from the snapshot taken at load: any setting of the page,
// and of the partition grids only the one that the kind uses.
bool StorageDiffers(const TableStorage &snapshot, const TableStorage &now);
