/*
 * Turns a report definition and its data into one filled worksheet. LayoutPlan::For measures the
 * detail layout from the definition's cells and the record counts. FillReportSheet checks that
 * plan against the sheet's limits and kMaxDetailCells before it touches the sheet. It then copies
 * the form's detail block, writes the head cells one by one, and writes every detail record as one
 * in-memory range starting at the body's top row. Area 2 records follow the area 1 records, and
 * each record takes Height rows.
 */
#include "reports/layoutplan.h"

#include "platform/xlsx/workbook.h"

#include <algorithm>

namespace reports {

namespace x = platform::xlsx;

namespace {

const QString kTooLarge = QStringLiteral("明細がシートの最終行または最終列を超えます。");
const QString kTooManyCells = QStringLiteral("明細のセル数(%1)が多すぎます。");

bool hasItems(const QList<ReportCell> &cells)
{
    return std::any_of(cells.begin(), cells.end(),
                       [](const ReportCell &c) { return !c.Item.isEmpty(); });
}

// Largest Row or Col, chosen by the member pointer, among the cells that name an item; 0 when none
// does, which is why callers clamp with 1.
int largest(const QList<ReportCell> &cells, int ReportCell::*field)
{
    int most = 0;
    for (const ReportCell &c : cells)
        if (!c.Item.isEmpty())
            most = std::max(most, c.*field);
    return most;
}

// Codes whose values are counts: they go in as numbers, as the spreadsheet would take them.
bool numericItem(const QString &code)
{
    return code == ItemCode(riSeq) || code == ItemCode(riLength) || code == ItemCode(riScale);
}

x::CellValue cellValue(const QString &code, const QString &value)
{
    // An empty value gives a default CellValue rather than empty text.
    if (value.isEmpty())
        return {};
    return numericItem(code) ? x::CellValue::numberText(value) : x::CellValue::text(value);
}

// Puts the record's values of the area's items into rows (the record's first row at base).
void placeRecord(QList<x::CellRow> &rows, int base, const QList<ReportCell> &cells,
                 const ReportRecord &record)
{
    for (const ReportCell &c : cells) {
        // Height and Width are the maxima of these same fields, so a cell with Row and Col of at
        // least 1 always lands inside its record's rows.
        if (c.Item.isEmpty() || c.Row < 1 || c.Col < 1)
            continue;
        const auto value = record.constFind(c.Item);
        if (value == record.cend())
            continue;
        // Example: Height 3, record index 2 gives base 6; a cell at Row 2, Col 4 goes to
        // rows[7][3], which is sheet row Top+7, column 4.
        rows[base + c.Row - 1][c.Col - 1] = cellValue(c.Item, *value);
    }
}

} // namespace

LayoutPlan LayoutPlan::For(const ReportDefinition &def, int area1Records, int area2Records)
{
    LayoutPlan p;
    p.Top = std::max(1, def.BodyTop);
    p.Count = std::max(1, def.BodyCount);
    p.Height =
        std::max({1, largest(def.Body, &ReportCell::Row), largest(def.Body2, &ReportCell::Row)});
    p.Width = std::max({1, largest(def.Header, &ReportCell::Col),
                        largest(def.Body, &ReportCell::Col), largest(def.Body2, &ReportCell::Col)});
    // An area without any item gets no records, so its data takes no rows even when records were
    // supplied.
    p.Area1 = hasItems(def.Body) ? std::max(0, area1Records) : 0;
    p.Area2 = hasItems(def.Body2) ? std::max(0, area2Records) : 0;
    return p;
}

void FillReportSheet(x::Workbook &book, x::Worksheet &sheet, const ReportDefinition &def,
                     const ReportData &data)
{
    const LayoutPlan plan = LayoutPlan::For(def, int(data.Area1.size()), int(data.Area2.size()));
    // LastRow and DetailCells are 64-bit, so huge counts read from a file are compared without
    // overflowing.
    if (plan.LastRow() > x::MaxRows || plan.Width > x::MaxColumns)
        throw x::XlsxError(kTooLarge);
    if (plan.DetailCells() > kMaxDetailCells)
        throw x::XlsxError(kTooManyCells.arg(plan.DetailCells()));
    // Example: Count 5 and 12 records give 3 blocks; the form's Count*Height rows at Top are
    // copied twice below it.
    if (plan.Blocks() > 1)
        sheet.copyRowsBelow(plan.Top, int(plan.Top + plan.BlockRows() - 1), int(plan.Blocks() - 1));

    for (const ReportCell &c : def.Header) {
        const auto value = data.Head.constFind(c.Item);
        // Head cells outside the sheet are skipped rather than raising an error.
        if (c.Item.isEmpty() || value == data.Head.cend() || c.Row < 1 || c.Col < 1 ||
            c.Row > x::MaxRows || c.Col > x::MaxColumns)
            continue;
        sheet.writeCell(c.Row, c.Col, cellValue(c.Item, *value));
    }

    if (plan.Records() > 0) {
        // Example: 4 records, Height 2, Width 6 give 8 CellRows of 6 cells each.
        QList<x::CellRow> rows(qsizetype(plan.Records() * plan.Height), x::CellRow(plan.Width));
        for (int i = 0; i < plan.Area1; ++i)
            placeRecord(rows, i * plan.Height, def.Body, data.Area1[i]);
        for (int i = 0; i < plan.Area2; ++i)
            placeRecord(rows, (plan.Area1 + i) * plan.Height, def.Body2, data.Area2[i]);
        // Starts at column 1 because Width counts columns from 1.
        sheet.writeRange(plan.Top, 1, rows);
    }
    book.activate(sheet, 1, 1);
}

} // namespace reports
