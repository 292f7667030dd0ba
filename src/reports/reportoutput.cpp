/*
 * Opens the workbook a report run fills and writes it, either as one file per report
 * (WriteReportFile) or as one workbook with a sheet per object (SheetReportBook). Both take the
 * active sheet, or else the first, as the form. SheetReportBook copies that form for each object
 * and fills the copy. Save removes the form and writes the file only when an object was added.
 * Saving creates the target folder first.
 */
#include "reports/reportoutput.h"

#include "platform/folders.h"

#include <QFileInfo>

namespace reports {

namespace x = platform::xlsx;

namespace {

const QString kDone = QStringLiteral("%1 の出力が完了しました。");
const QString kFailed = QStringLiteral("%1 の出力で、次のオブジェクトを出力できませんでした。");

x::Worksheet activeOrFirst(const x::Workbook &book)
{
    x::Worksheet sheet = book.activeSheet();
    // A workbook without an active sheet falls back to its first sheet.
    return sheet.isNull() ? book.sheet(0) : sheet;
}

void saveBook(x::Workbook &book, const QString &path)
{
    const QString dir = QFileInfo(path).absolutePath();
    if (!platform::ensureDir(dir))
        throw x::XlsxError(QStringLiteral("フォルダー %1 を作成できません。").arg(dir));
    book.save(path);
}

} // namespace

x::Workbook OpenReportWorkbook(const ReportDefinition &def, const QString &outputPath)
{
    const QString form = FormPathFor(def.XlsFile, outputPath);
    // An empty or missing form path gives a default-constructed workbook.
    if (!form.isEmpty() && QFileInfo::exists(form))
        return x::Workbook::open(form);
    return x::Workbook();
}

void WriteReportFile(const ReportDefinition &def, const ReportData &data, const QString &path)
{
    x::Workbook book = OpenReportWorkbook(def, path);
    x::Worksheet sheet = activeOrFirst(book);
    FillReportSheet(book, sheet, def, data);
    saveBook(book, path);
}

SheetReportBook::SheetReportBook(const ReportDefinition &def, const QString &outputPath)
    : m_def(def)
    , m_path(outputPath)
    , m_book(OpenReportWorkbook(def, outputPath))
{
    m_form = activeOrFirst(m_book);
}

void SheetReportBook::AddObject(const QString &schema, const QString &name, const ReportData &data)
{
    // The name is made unique against the sheets already in the book, so repeated schema.name
    // pairs get a numbered suffix.
    x::Worksheet sheet =
        m_book.copySheet(m_form, m_form, SheetName(schema, name, m_book.sheetNames()));
    try {
        FillReportSheet(m_book, sheet, m_def, data);
    } catch (...) {
        m_book.deleteSheet(sheet);
        throw;
    }
    // Counted only after a successful fill, and Save depends on this count.
    ++m_added;
}

void SheetReportBook::Save()
{
    if (m_added == 0)
        return;
    // The form is deleted only at save time because every AddObject copies it; the first remaining
    // sheet is then activated.
    m_book.deleteSheet(m_form);
    m_book.activate(m_book.sheet(0), 1, 1);
    saveBook(m_book, m_path);
}

QString ReportEndMessage(const QString &definitionName, const QStringList &failures)
{
    if (failures.isEmpty())
        return kDone.arg(definitionName);
    // The failures follow a blank line, one per line.
    return kFailed.arg(definitionName) + QStringLiteral("\n\n") + failures.join(u'\n');
}

} // namespace reports
