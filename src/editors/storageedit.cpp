/*
 * Holds the storage page's editing rules that need no widgets. They rebuild the matrix RD-area
 * grid as the dimension grids change, tidy the dimension rows, read and write the partition column
 * list, and tell whether the storage settings have moved from the loaded snapshot.
 */
#include "editors/storageedit.h"

#include "editors/tabledef.h"
#include "session/quoting.h"

namespace {

QString shown(const QString &value)
{
    const QString text = value.trimmed();
    // Blank and whitespace-only values both show as MatrixRestText(), so the blank "rest" row
    // matches the text a kept row already carries.
    return text.isEmpty() ? MatrixRestText() : text;
}

} // namespace

QString MatrixRestText()
{
    return QStringLiteral("(指定値以外)");
}

QList<MatrixRdRow> RebuildMatrixRdRows(const QList<MatrixRdRow> &kept, const QStringList &values1,
                                       const QStringList &values2)
{
    QList<MatrixRdRow> rows;
    rows.reserve(values1.size() * values2.size());
    for (const QString &v1 : values1) {
        for (const QString &v2 : values2)
            rows.append({shown(v1), shown(v2), QString()});
    }
    // The fallback by position applies only when the cell count is unchanged. For example, 2×2
    // values before and after an in-place edit give 4 cells, so the cells of a renamed value keep
    // the RD areas at their positions.
    const bool sameCount = kept.size() == rows.size();
    for (int i = 0; i < rows.size(); ++i) {
        MatrixRdRow &row = rows[i];
        bool matched = false;
        // Searched from the end, so when kept rows repeat a value pair, the last one wins.
        for (auto it = kept.crbegin(); it != kept.crend(); ++it) {
            if (it->Value1 == row.Value1 && it->Value2 == row.Value2) {
                row.RdArea = it->RdArea;
                matched = true;
                break;
            }
        }
        if (!matched && sameCount)
            row.RdArea = kept[i].RdArea;
    }
    return rows;
}

QStringList CompactDimensionRows(const QStringList &rows)
{
    QStringList out;
    for (int i = 0; i < rows.size(); ++i) {
        // The last row always stays, even when blank. For example, rows A, blank, B, blank become
        // A, B, blank.
        if (i == rows.size() - 1 || !rows[i].trimmed().isEmpty())
            out.append(rows[i]);
    }
    return out;
}

QStringList SplitColumnList(const QString &text)
{
    QStringList parts;
    for (const QString &part : text.split(u',')) {
        if (!part.trimmed().isEmpty())
            parts.append(part.trimmed());
    }
    return parts;
}

QStringList ColumnsNamedBy(const QStringList &columns, const QStringList &parts)
{
    QStringList named;
    for (const QString &column : columns) {
        // A column matches as typed or in its QuoteName form. The result keeps table order, not
        // the order typed, and lists a column once even if it is named twice.
        if (parts.contains(column) || parts.contains(QuoteName(column)))
            named.append(column);
    }
    return named;
}

QString JoinColumnList(const QStringList &columns)
{
    QStringList quoted;
    for (const QString &column : columns)
        quoted.append(QuoteName(column));
    return quoted.join(QStringLiteral(", "));
}

bool StorageDiffers(const TableStorage &snapshot, const TableStorage &now)
{
    const TableStorage &a = snapshot;
    const TableStorage &b = now;
    if (a.Kind != b.Kind || a.RdArea != b.RdArea || a.RdAreaPk != b.RdAreaPk ||
        a.PartitionColumn != b.PartitionColumn || a.HashFunction != b.HashFunction ||
        a.FixHash != b.FixHash || a.Matrix1Column != b.Matrix1Column ||
        a.Matrix2Column != b.Matrix2Column || a.MatrixHashFix != b.MatrixHashFix ||
        a.InsertOnly != b.InsertOnly || a.PctFree != b.PctFree || a.PctUsed != b.PctUsed ||
        a.SegmentReuse != b.SegmentReuse || a.SegmentReuseSize != b.SegmentReuseSize ||
        a.LockUnit != b.LockUnit)
        return true;
    // The grid compared depends on the new kind, and the kinds already match here, so a grid the
    // kind does not use never counts as a difference.
    switch (b.Kind) {
    case skKeyRange:
        return a.KeyRanges != b.KeyRanges;
    case skBoundary:
    case skHash:
        return a.Partitions != b.Partitions;
    case skMatrix:
    case skHashMatrix:
        return a.Matrix1Values != b.Matrix1Values || a.Matrix2Values != b.Matrix2Values ||
               a.MatrixRdAreas != b.MatrixRdAreas;
    default:
        return false;
    }
}
