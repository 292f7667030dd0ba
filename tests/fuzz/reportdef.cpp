// Report definition files: a file that reads is written back and read again (the round must
// change nothing), checked as the definition window checks it, and laid out on a sheet with
// a few records of each area, which must either fill the sheet or be refused cleanly.

#include "fuzzsupport.h"

#include "base/globals.h"
#include "base/ludoc.h"
#include "platform/xlsx/workbook.h"
#include "reports/layoutplan.h"
#include "reports/xlsdef.h"

#include <QDir>
#include <QFile>

namespace {

// Failure details show a definition as the bytes its writer produces, read as UTF-8.
QString describe(const reports::ReportDefinition &d)
{
    return QString::fromUtf8(reports::ReportDefinitionBytes(d));
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed write stops the run rather than letting the readers see an older file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fuzz::fail("cannot write the scratch definition");
    file.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace reports;
    namespace x = platform::xlsx;
    fuzz::ensureApp();
    CommonDataDir = fuzz::scratchDir() + u'/';
    const QString folder = CommonDataDir + QString::fromLatin1(kDocDirXlsDef);
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/fuzz.def");
    writeFile(path, fuzz::bytes(data, size));

    ReportDefinition read;
    try {
        read = ReadReportDefinitionFile(path);
    } catch (const ELuError &) {
        // A definition that cannot be read must get menu tag 0.
        fuzz::check(ReportMenuTag(QStringLiteral("fuzz")) == 0,
                    "an unreadable definition gets a menu tag");
        return 0;
    }
    QString error;
    // The saved file is the scratch file at path, so LoadReportDefinition reads back what was just
    // written.
    if (!SaveReportDefinition(read, QStringLiteral("fuzz"), &error))
        fuzz::fail("cannot save a definition that was read", error);
    const ReportDefinition again = LoadReportDefinition(QStringLiteral("fuzz"));
    // Cells with an empty Item are dropped by the save-and-load round, so the expected value drops
    // them from all three areas before comparing.
    ReportDefinition expected = read;
    for (QList<ReportCell> *cells : {&expected.Header, &expected.Body, &expected.Body2})
        cells->removeIf([](const ReportCell &c) { return c.Item.isEmpty(); });
    fuzz::check(again == expected, "saving a definition changed it",
                describe(expected) + u'\n' + describe(again));
    const int tag = ReportMenuTag(QStringLiteral("fuzz"));
    // Tags outside 0 to 2 are reported as a failure.
    fuzz::check(tag >= 0 && tag <= 2, "menu tag out of range");

    const DefinitionProblem problem = CheckReportDefinition(read, QStringLiteral("fuzz"));
    // A problem placed in the grid must name a cell, with both row and column at least 0.
    if (problem.Where == DefinitionProblem::Grid)
        fuzz::check(problem.GridRow >= 0 && problem.GridColumn >= 0, "grid problem without cell");

    // Each header item gets a value starting with "=". Each of three records fills every item of
    // both body areas with its index, from "0" to "2", while the first record of Area2 stays
    // empty.
    ReportData records;
    for (const ReportCell &c : read.Header)
        records.Head.insert(c.Item, QStringLiteral("=head"));
    for (int i = 0; i < 3; ++i) {
        ReportRecord r;
        for (const ReportCell &c : read.Body + read.Body2)
            r.insert(c.Item, QString::number(i));
        records.Area1 << r;
        records.Area2 << (i == 0 ? ReportRecord() : r);
    }
    // The plan uses the same three records in each area that records holds.
    const LayoutPlan plan = LayoutPlan::For(read, 3, 3);
    fuzz::check(plan.Count >= 1 && plan.Height >= 1 && plan.Width >= 1, "plan without size");
    try {
        x::Workbook book;
        x::Worksheet sheet = book.sheet(0);
        FillReportSheet(book, sheet, read, records);
        // XlsxError is the accepted refusal; a fill that succeeds must have kept the plan's last
        // row within the sheet's row limit.
        fuzz::check(plan.LastRow() <= x::MaxRows, "a layout past the sheet was filled");
    } catch (const x::XlsxError &) {
    }
    return 0;
}
