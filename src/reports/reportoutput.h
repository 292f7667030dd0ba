#pragma once

#include "platform/xlsx/workbook.h"
#include "reports/layoutplan.h"

#include <QStringList>

// Writing report workbooks from a definition: one file per report, or one sheet per object.
namespace reports {

// The workbook a run fills: the definition's form (FormPathFor) when it exists, else a new
// workbook with one sheet. Throws XlsxError for a form that cannot be read.
platform::xlsx::Workbook OpenReportWorkbook(const ReportDefinition &def, const QString &outputPath);

// Fills the form's active sheet and saves the workbook as path (its folder is created).
void WriteReportFile(const ReportDefinition &def, const ReportData &data, const QString &path);

// One sheet per object in one workbook: each object gets a copy of the form sheet, in front
// of it, named after schema.name (SheetName); the form sheet goes when the book is saved.
class SheetReportBook
{
public:
    SheetReportBook(const ReportDefinition &def, const QString &outputPath);
    // Adds and fills the object's sheet. A failure leaves no sheet of it behind.
    void AddObject(const QString &schema, const QString &name, const ReportData &data);
    int Sheets() const { return m_added; }
    // Deletes the form sheet and saves; nothing is written when no object was added.
    void Save();

private:
    ReportDefinition m_def;
    QString m_path;
    platform::xlsx::Workbook m_book;
    platform::xlsx::Worksheet m_form;
    int m_added = 0;
};

// The end of a run over several objects: "<name> の出力が完了しました。" when every object was
// written, else the objects that failed, each with its reason ("SCHEMA.NAME: reason").
QString ReportEndMessage(const QString &definitionName, const QStringList &failures);

} // namespace reports
