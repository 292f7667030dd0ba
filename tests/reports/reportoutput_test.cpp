/*
 * Checks how report workbooks are written to disk from a form in the common data folder.
 * WriteReportFile fills one copy of the form into one file, and SheetReportBook adds a sheet per
 * object to one workbook and saves it. ReportEndMessage builds the closing message. Before each
 * test, the fixture writes a small form and a matching object list definition. Results are read
 * back with openpyxl.
 */
#include "base/globals.h"
#include "openpyxlreader.h"
#include "platform/xlsx/workbook.h"
#include "reports/defreport.h"
#include "reports/reportoutput.h"
#include "tempenv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

using namespace reports;
namespace x = platform::xlsx;

namespace {

class ReportOutput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGlobals(env.settingsFile());
        QDir().mkpath(CommonDataDir + QStringLiteral("xlsdef"));
        // The form: its first sheet carries a caption and a styled detail row 3.
        x::Workbook form(QStringLiteral("FORM"));
        x::Worksheet sheet = form.sheet(0);
        sheet.writeCell(1, 1, x::CellValue::text(QStringLiteral("一覧")));
        x::CellStyle bold;
        bold.bold = true;
        // The bold style on row 3, columns A to C, is the detail row that filled records copy.
        sheet.setStyle({3, 1, 3, 3}, form.addStyle(bold));
        form.save(CommonDataDir + QStringLiteral("xlsdef/form.xlsx"));
        def.XlsFile = QStringLiteral("form.xlsx");
        def.BodyTop = 3;
        def.BodyCount = 1;
        // SCHEMA goes to B1; each record takes one row from row 3, with SEQ in column A and
        // OBJECTNAME in column B.
        def.Header = {{QStringLiteral("SCHEMA"), 1, 2}};
        def.Body = {{QStringLiteral("SEQ"), 1, 1}, {QStringLiteral("OBJECTNAME"), 1, 2}};
    }
    void TearDown() override { FreeGlobals(); }

    // The out folder is not created beforehand, so a written file there shows that the writer
    // makes missing folders.
    QString out(const QString &name) const { return env.path() + QStringLiteral("/out/") + name; }

    TempEnvironment env;
    ReportDefinition def;
};

ReportData twoObjects(const QString &schema)
{
    ObjectListRow table, view;
    table.KindName = QStringLiteral("TABLE");
    view.KindName = QStringLiteral("VIEW");
    table.Schema = view.Schema = schema;
    table.Name = QStringLiteral("EMP");
    view.Name = QStringLiteral("V1");
    // One TABLE row and one VIEW row under one schema give two Area1 records.
    return ObjectListData({table, view});
}

} // namespace

TEST_F(ReportOutput, objectListReportFillsTheFormIntoANewFolder)
{
    const QString path = out(QStringLiteral("list.xlsx"));
    WriteReportFile(def, twoObjects(QStringLiteral("SCOTT")), path);
    const QJsonObject report = readWithOpenpyxl(path);
    const QString s = QStringLiteral("FORM");
    EXPECT_EQ(cellReport(report, s, "A1").value("v").toString(), "一覧");
    EXPECT_EQ(cellReport(report, s, "B1").value("v").toString(), "SCOTT");
    EXPECT_EQ(cellReport(report, s, "B3").value("v").toString(), "EMP");
    // The second record lands on row 4 and copies row 3's bold style.
    EXPECT_EQ(cellReport(report, s, "A4").value("v").toInt(), 2);
    EXPECT_EQ(cellReport(report, s, "B4").value("v").toString(), "V1");
    EXPECT_TRUE(sheetReport(report, s)
                    .value("styles")
                    .toObject()
                    .value("B4")
                    .toObject()
                    .value("bold")
                    .toBool());
}

TEST_F(ReportOutput, withoutAFormANewWorkbookIsFilled)
{
    // With no form file at that name, a new workbook's default sheet is filled.
    def.XlsFile = QStringLiteral("missing.xlsx");
    const QString path = out(QStringLiteral("new.xlsx"));
    WriteReportFile(def, twoObjects(QStringLiteral("S")), path);
    const QJsonObject report = readWithOpenpyxl(path);
    EXPECT_EQ(cellReport(report, "Sheet1", "B3").value("v").toString(), "EMP");
}

TEST_F(ReportOutput, oneSheetPerObjectInFrontOfTheFormWhichGoes)
{
    const QString path = out(QStringLiteral("sheets.xlsx"));
    SheetReportBook book(def, path);
    book.AddObject(QStringLiteral("SCOTT"), QStringLiteral("EMP"), twoObjects(QStringLiteral("A")));
    book.AddObject(QStringLiteral("scott"), QStringLiteral("emp"), twoObjects(QStringLiteral("B")));
    book.AddObject(QStringLiteral("S"), QStringLiteral("[X]:Y"), twoObjects(QStringLiteral("C")));
    book.Save();
    const QJsonObject report = readWithOpenpyxl(path);
    // Sheet names are schema.name. A name equal to an earlier one when case is ignored gets '(2)',
    // and brackets and colons are dropped. The FORM sheet is gone after saving.
    EXPECT_EQ(report.value("sheets").toArray(), (QJsonArray{"SCOTT.EMP", "scott.emp(2)", "S.XY"}));
    EXPECT_EQ(cellReport(report, "scott.emp(2)", "B1").value("v").toString(), "B");
    // Each object sheet keeps the form's caption in A1.
    EXPECT_EQ(cellReport(report, "S.XY", "A1").value("v").toString(), "一覧");
}

TEST_F(ReportOutput, aFailedObjectLeavesNoSheetAndNothingIsSavedWithoutSheets)
{
    const QString path = out(QStringLiteral("failed.xlsx"));
    // Detail starting on the last sheet row leaves room for one record, but two are given, so
    // filling throws.
    def.BodyTop = x::MaxRows;
    SheetReportBook book(def, path);
    EXPECT_THROW(
        book.AddObject(QStringLiteral("S"), QStringLiteral("T"), twoObjects(QStringLiteral("S"))),
        x::XlsxError);
    // The failed object leaves no sheet, and Save with zero sheets writes no file.
    EXPECT_EQ(book.Sheets(), 0);
    book.Save();
    EXPECT_FALSE(QFile::exists(path));
}

TEST(ReportEnd, namesEveryFailedObject)
{
    // With no failures the plain completion text comes back; otherwise the failures follow a blank
    // line, one per line.
    EXPECT_EQ(ReportEndMessage(QStringLiteral("定義一覧"), {}),
              QStringLiteral("定義一覧 の出力が完了しました。"));
    EXPECT_EQ(ReportEndMessage(QStringLiteral("定義一覧"),
                               {QStringLiteral("S.A: 理由1"), QStringLiteral("S.B: 理由2")}),
              QStringLiteral("定義一覧 の出力で、次のオブジェクトを出力できませんでした。\n\n"
                             "S.A: 理由1\nS.B: 理由2"));
}
