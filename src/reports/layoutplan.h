#pragma once

#include "reports/xlsdef.h"

#include <QHash>
#include <QList>
#include <QString>

namespace platform::xlsx {
class Workbook;
class Worksheet;
} // namespace platform::xlsx

namespace reports {

// One record of a detail area: item code → value. An empty record of area 2 is the
// separator before a group of nodes.
using ReportRecord = QHash<QString, QString>;

// What a report writes: the head values by item code and the records of the two detail
// areas. Items without a value write nothing in the head.
struct ReportData
{
    QHash<QString, QString> Head;
    QList<ReportRecord> Area1;
    QList<ReportRecord> Area2;
};

// Where the records of a definition go on the sheet. Rows are 1-based sheet rows.
struct LayoutPlan
{
    int Top = 1;    // BODYTOP
    int Count = 1;  // records per block (BODYCOUNT; 0 or less counts as 1)
    int Height = 1; // rows per record: the largest ROW of the detail items, at least 1
    int Width = 1;  // the largest COL of all items, at least 1
    int Area1 = 0;  // records of area 1 (0 when the area has no item)
    int Area2 = 0;  // records of area 2, separators included (0 when it has no item)

    static LayoutPlan For(const ReportDefinition &def, int area1Records, int area2Records);

    // Counted in 64 bits: the numbers come from a file and are checked against the sheet's
    // size before anything is written.
    qint64 Records() const { return qint64(Area1) + Area2; }
    qint64 BlockRows() const { return qint64(Count) * Height; }
    // Blocks the records fill, the form's own block included; 0 without records.
    qint64 Blocks() const { return (Records() + Count - 1) / Count; }
    // First row of block k (0 is the form's block).
    qint64 BlockTop(qint64 k) const { return Top + k * BlockRows(); }
    // Sheet row of an item on itemRow (1-based) of record (0-based).
    qint64 RecordRow(qint64 record, int itemRow) const
    {
        return Top + record * Height + itemRow - 1;
    }
    // Last sheet row the detail values cover; Top - 1 without records.
    qint64 LastRow() const { return Top + Records() * Height - 1; }
    // Cells of the detail values, written in one range.
    qint64 DetailCells() const { return Records() * Height * Width; }
};

// At most this many detail cells are written in one report (the range is held in memory).
inline constexpr qint64 kMaxDetailCells = qint64(20) * 1000 * 1000;

// Fills a sheet as the definition lays it out: copies the form's detail block below itself
// for every further block, writes the head items and all detail values in one range, then
// selects A1. Values are written as text; "SEQ", "LENGTH" and "SCALE" as numbers when they
// read as numbers. Throws XlsxError, before writing anything, when the records would pass
// the sheet's last row or kMaxDetailCells.
void FillReportSheet(platform::xlsx::Workbook &book, platform::xlsx::Worksheet &sheet,
                     const ReportDefinition &def, const ReportData &data);

} // namespace reports
