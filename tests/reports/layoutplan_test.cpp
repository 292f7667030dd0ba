/*
 * Checks the pieces that turn a report definition and database object data into sheet rows:
 * LayoutPlan's arithmetic, the ReportData built from a table, a view or an object list, and
 * FillReportSheet writing into a form. A ReportDefinition places named items at row and column
 * offsets inside one record of the detail area, which starts at BodyTop. ReportData supplies a
 * Head map for header items and Area1 and Area2 record lists for Body and Body2. Filled workbooks
 * are saved and read back with openpyxl, so checks see the file as that library does. Layouts too
 * large for a sheet must make FillReportSheet throw XlsxError.
 */
#include "editors/tabledef.h"
#include "editors/viewddl.h"
#include "openpyxlreader.h"
#include "platform/xlsx/workbook.h"
#include "reports/defreport.h"
#include "reports/layoutplan.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace reports;
namespace x = platform::xlsx;

namespace {

// Body and Body2 items are {name, row, column} offsets within one record; BodyCount is the number
// of records per block.
ReportDefinition definition(int top, int count, const QList<ReportCell> &body,
                            const QList<ReportCell> &body2 = {})
{
    ReportDefinition d;
    d.BodyTop = top;
    d.BodyCount = count;
    d.Body = body;
    d.Body2 = body2;
    return d;
}

// A key column is also made not-null, so its Area1 record reports both flags.
TableColumnRow column(const QString &name, const QString &type = {}, const QString &length = {},
                      bool key = false)
{
    TableColumnRow c;
    c.PrimaryKey = key;
    c.NotNull = key;
    c.Name = name;
    c.DataType = type;
    c.Length = length;
    return c;
}

TableNode node(const QString &name, const QString &kind, const QString &parameters = {})
{
    TableNode n;
    n.Name = name;
    n.KindText = kind;
    n.Parameters = parameters;
    return n;
}

// Four grid rows, one with a blank name that TableReportData leaves out, so Area1 has three
// records. The two constraints and one index fill Area2, and the trigger adds nothing there. The
// leading '=' in Default and Comment checks that such text is written as text, not as a formula.
TableDefinition threeColumnsTwoConstraintsOneIndex()
{
    TableDefinition t;
    t.Schema = QStringLiteral("SCOTT");
    t.Name = QStringLiteral("EMP");
    t.Comment = QStringLiteral("社員");
    t.Storage.Kind = skHash;
    t.Storage.RdArea = QStringLiteral("RU01");
    t.Storage.PartitionColumn = QStringLiteral("EMPNO");
    const TableColumnRow a = column("EMPNO", "DECIMAL", "10,2", true);
    TableColumnRow b = column("ENAME", "VARCHAR", "20");
    b.Default = QStringLiteral("'=X'");
    b.Comment = QStringLiteral("=SUM(A1)");
    t.Columns = {a, b, column("  "), column("HIRED", "DATE")};
    t.Constraints = {node("C1", "CHECK", "(EMPNO > 0)"),
                     node("F1", "FOREIGN KEY", "(D) REFERENCES S.DEPT")};
    t.Indexes = {node("I1", "UNIQUE INDEX", "ENAME")};
    t.Triggers = {node("T1", "TRIGGER")};
    return t;
}

} // namespace

TEST(LayoutPlan, placesRecordsAndCountsBlocks)
{
    const ReportCell seq{QStringLiteral("SEQ"), 1, 1};
    const ReportCell second{QStringLiteral("COLUMNNAME"), 2, 3};
    // Each case gives the expected Height, Width, Records and Blocks, plus one RecordRow(record,
    // itemRow) probe and the sheet row it should give.
    struct Case
    {
        const char *what;
        ReportDefinition def;
        int area1, area2;
        int height, width, records, blocks;
        int record, itemRow, sheetRow;
    } cases[] = {
        {"two rows per record", definition(5, 1, {seq, second}), 2, 0, 2, 3, 2, 2, 1, 1, 7},
        {"second row of record 0", definition(5, 1, {seq, second}), 2, 0, 2, 3, 2, 2, 0, 2, 6},
        {"second row of record 1", definition(5, 1, {seq, second}), 2, 0, 2, 3, 2, 2, 1, 2, 8},
        {"25 records of 10", definition(4, 10, {seq}), 25, 0, 1, 1, 25, 3, 24, 1, 28},
        {"count 0 counts as 1", definition(2, 0, {seq}), 3, 0, 1, 1, 3, 3, 2, 1, 4},
        {"no records", definition(2, 5, {seq}), 0, 0, 1, 1, 0, 0, 0, 1, 2},
        {"area 2 without items", definition(2, 5, {seq}), 3, 4, 1, 1, 3, 1, 0, 1, 2},
        {"area 1 without items", definition(2, 2, {}, {seq}), 3, 4, 1, 1, 4, 2, 3, 1, 5},
        {"area 2 sets the height", definition(1, 2, {seq}, {{QStringLiteral("SEQ"), 3, 2}}), 1, 1,
         3, 2, 2, 1, 1, 3, 6},
    };
    for (const Case &c : cases) {
        // Height is the largest item row and Width the largest column over Body and Body2. Each
        // area's records count only when that area has items. Blocks is Records / BodyCount
        // rounded up, with 0 taken as 1. RecordRow is BodyTop + record × Height + itemRow − 1. For
        // example, two rows per record gives 5 + 1 × 2 + 0 = 7; 25 records of 10 give ceil(25 /
        // 10) = 3 blocks and row 4 + 24 = 28.
        const LayoutPlan p = LayoutPlan::For(c.def, c.area1, c.area2);
        EXPECT_EQ(p.Height, c.height) << c.what;
        EXPECT_EQ(p.Width, c.width) << c.what;
        EXPECT_EQ(p.Records(), c.records) << c.what;
        EXPECT_EQ(p.Blocks(), c.blocks) << c.what;
        EXPECT_EQ(p.RecordRow(c.record, c.itemRow), c.sheetRow) << c.what;
    }
}

TEST(DefinitionReport, tableRecordsHaveSeparatorsBeforeEachGroup)
{
    const ReportData data = TableReportData(threeColumnsTwoConstraintsOneIndex());
    const ReportDefinition def = definition(3, 2, {{QStringLiteral("COLUMNNAME"), 1, 1}},
                                            {{QStringLiteral("CONSTNAME"), 1, 1}});
    // With BodyCount 2, the 8 records fill 4 blocks.
    const LayoutPlan p = LayoutPlan::For(def, int(data.Area1.size()), int(data.Area2.size()));
    EXPECT_EQ(p.Records(), 8); // 3 + (1 + 2) + (1 + 1)
    EXPECT_EQ(p.Blocks(), 4);
    // Area2 is an empty separator, C1, F1, another separator, then I1; SEQ runs on across groups,
    // so the index is number 3.
    ASSERT_EQ(data.Area2.size(), 5);
    EXPECT_TRUE(data.Area2[0].isEmpty());
    EXPECT_EQ(data.Area2[2].value("SEQ"), "2");
    EXPECT_EQ(data.Area2[2].value("CONSTVALUE"), "(D) REFERENCES S.DEPT");
    EXPECT_TRUE(data.Area2[3].isEmpty());
    EXPECT_EQ(data.Area2[4].value("SEQ"), "3");
    EXPECT_EQ(data.Area2[4].value("CONSTNAME"), "I1");
    // The storage kind is reported as text, and the partition column as PARTKEY.
    EXPECT_EQ(data.Head.value("STORAGETYPE"), "ハッシュ分割");
    EXPECT_EQ(data.Head.value("PARTKEY"), "EMPNO");
    EXPECT_EQ(data.Area1[2].value("SEQ"), "3");
    EXPECT_EQ(data.Area1[2].value("COLUMNNAME"), "HIRED");
}

TEST(DefinitionReport, columnValuesAsTheGridShowsThem)
{
    struct Case
    {
        const char *length;
        const char *expectLength, *expectScale;
    } cases[] = {{"10,2", "10", "2"}, {"20", "20", ""}, {"", "", ""}, {",5", "", "5"}};
    for (const Case &c : cases) {
        // The length text splits at the comma: the part before is Length and the part after is
        // Scale. Either may be empty, as ',5' shows.
        const LengthParts parts = SplitLength(QString::fromUtf8(c.length));
        EXPECT_EQ(parts.Length, QString::fromUtf8(c.expectLength)) << c.length;
        EXPECT_EQ(parts.Scale, QString::fromUtf8(c.expectScale)) << c.length;
    }
    const ReportData data = TableReportData(threeColumnsTwoConstraintsOneIndex());
    // EMPNO was made with key set, which set both PrimaryKey and NotNull.
    EXPECT_EQ(data.Area1[0].value("PK"), "Y");
    EXPECT_EQ(data.Area1[0].value("NOTNULL"), "Y");
    EXPECT_EQ(data.Area1[1].value("PK"), "");
    EXPECT_EQ(data.Area1[1].value("NOTNULL"), "");
    EXPECT_EQ(data.Area1[1].value("COMMENT"), "=SUM(A1)"); // no apostrophe: written as text

    ViewDefinition v;
    v.Schema = QStringLiteral("SCOTT");
    v.Name = QStringLiteral("V1");
    // The second view column has a null name, yet it still becomes a record, unlike the blank
    // table column.
    v.Columns = {column("A"), column(QString())};
    const ReportData view =
        ViewReportData(v, {QStringLiteral("CREATE VIEW V1"), QStringLiteral("AS SELECT 1")});
    EXPECT_EQ(view.Area1.size(), 2); // every grid row of a view
    EXPECT_FALSE(view.Area1[0].contains("PK"));
    // The DDL lines are joined with a newline into one header value.
    EXPECT_EQ(view.Head.value("DDL"), "CREATE VIEW V1\nAS SELECT 1");
    EXPECT_EQ(view.Head.value("VIEWNAME"), "V1");
}

TEST(DefinitionReport, crossReferenceTreesBecomeIndentedText)
{
    // Each leading tab becomes one full-width space, so depth 2 gives two.
    EXPECT_EQ(CrossReferenceText(QStringLiteral("SCOTT.EMP\n\tSCOTT.V1\n\t\tSCOTT.V2")),
              QStringLiteral("SCOTT.EMP\n　SCOTT.V1\n　　SCOTT.V2"));
    // Given texts, CROSS holds the first one, and COVERCROSS is present even though the second
    // text is null; without the argument there is no CROSS key.
    const ReportData with = TableReportData(threeColumnsTwoConstraintsOneIndex(),
                                            CrossReferenceTexts{QStringLiteral("A"), QString()});
    EXPECT_EQ(with.Head.value("CROSS"), "A");
    EXPECT_TRUE(with.Head.contains("COVERCROSS"));
    EXPECT_FALSE(TableReportData(threeColumnsTwoConstraintsOneIndex()).Head.contains("CROSS"));

    ReportDefinition def;
    // An empty definition has no items, so it wants no cross-reference.
    EXPECT_FALSE(WantsCrossReference(def));
    def.Body = {{QStringLiteral("CROSS"), 1, 1}};
    EXPECT_FALSE(WantsCrossReference(def)); // a head item only
    // A COVERCROSS header item is enough.
    def.Header = {{QStringLiteral("SCHEMA"), 1, 1}, {QStringLiteral("COVERCROSS"), 2, 1}};
    EXPECT_TRUE(WantsCrossReference(def));
}

TEST(ObjectListReport, valuesComeFromTheListColumns)
{
    const QStringList titles{"オブジェクト名", "所有者",   "タイプ",
                             "作成日時",       "更新日時", "コメント"};
    // Values are matched to fields by their column titles. A title that is missing, as for b's
    // update time, leaves that field empty.
    const ObjectListRow a = ObjectListRowFrom(
        "TABLE", "SCOTT", "EMP", titles,
        {"EMP", "SCOTT", "TABLE", "2024/01/02 03:04:05", "2024/02/03 04:05:06", "社員"});
    EXPECT_EQ(a.Created, "2024/01/02 03:04:05");
    EXPECT_EQ(a.Comment, "社員");
    const ObjectListRow b = ObjectListRowFrom("VIEW", "SCOTT", "V1", {"オブジェクト名"}, {"V1"});
    EXPECT_TRUE(b.Updated.isEmpty());
    // OBJECTTYPE is set only when every row has the same kind; SCHEMA comes from the rows, and SEQ
    // counts from 1.
    const ReportData same = ObjectListData({a, a});
    EXPECT_EQ(same.Head.value("OBJECTTYPE"), "TABLE");
    const ReportData mixed = ObjectListData({a, b});
    EXPECT_EQ(mixed.Head.value("OBJECTTYPE"), "");
    EXPECT_EQ(mixed.Head.value("SCHEMA"), "SCOTT");
    EXPECT_EQ(mixed.Area1[1].value("SEQ"), "2");
    EXPECT_EQ(mixed.Area1[1].value("OBJECTNAME"), "V1");
}

// A form whose detail block (rows 3 to 6: two records of two rows) is filled, bordered and
// has a merged cell on each record's first row.
class FilledSheet : public ::testing::Test
{
protected:
    // Styles rows 3 to 6 in columns A to D, merges B:C on rows 3 and 5 and sets row 4's height
    // before filling, so the test can see which of these each later block copies.
    QString fill(const ReportDefinition &def, const ReportData &data)
    {
        x::Workbook book(QStringLiteral("定義"));
        x::Worksheet sheet = book.sheet(0);
        x::CellStyle block;
        block.fillColor = QStringLiteral("FFF2CC");
        block.thinBorder = true;
        const int style = book.addStyle(block);
        sheet.setStyle({3, 1, 6, 4}, style);
        sheet.mergeCells({3, 2, 3, 3});
        sheet.mergeCells({5, 2, 5, 3});
        sheet.setRowHeight(4, 30);
        sheet.writeCell(1, 1, x::CellValue::text(QStringLiteral("テーブル名")));
        FillReportSheet(book, sheet, def, data);
        const QString path = dir.filePath(QStringLiteral("out.xlsx"));
        book.save(path);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(FilledSheet, copiesTheBlockAndWritesEveryRecordAsOpenpyxlReadsIt)
{
    ReportDefinition def = definition(3, 2,
                                      {{QStringLiteral("SEQ"), 1, 1},
                                       {QStringLiteral("COLUMNNAME"), 1, 2},
                                       {QStringLiteral("COMMENT"), 2, 2},
                                       {QStringLiteral("LENGTH"), 2, 4}},
                                      {{QStringLiteral("CONSTNAME"), 1, 2}});
    def.Header = {{QStringLiteral("TABLENAME"), 1, 2}, {QStringLiteral("CROSS"), 1, 3}};
    const ReportData data = TableReportData(threeColumnsTwoConstraintsOneIndex());
    // Item rows 1 to 2 and BodyCount 2 make each block four rows, rows 3 to 6 for the first,
    // matching the styled form block.
    const QJsonObject report = readWithOpenpyxl(fill(def, data));
    const QString s = QStringLiteral("定義");
    auto cell = [&](const char *name) { return cellReport(report, s, QString::fromLatin1(name)); };
    // 3 columns + 5 records of area 2 = 8 records of 2 rows: blocks at rows 3, 7, 11 and 15.
    EXPECT_EQ(cell("A1").value("v").toString(), "テーブル名");
    EXPECT_EQ(cell("B1").value("v").toString(), "EMP");
    EXPECT_TRUE(cell("C1").isEmpty()); // no cross-reference source: nothing written
    // SEQ is written as a number (type n), while B6's text starting with '=' stays a string (type
    // s) and the sheet has no formulas.
    EXPECT_EQ(cell("A3").value("t").toString(), "n");
    EXPECT_EQ(cell("A3").value("v").toInt(), 1);
    EXPECT_EQ(cell("B3").value("v").toString(), "EMPNO");
    // LENGTH '10,2' is split and only 10 is written, as a number, at item row 2, column 4 of
    // record 0.
    EXPECT_EQ(cell("D4").value("v").toInt(), 10);
    EXPECT_EQ(cell("B6").value("t").toString(), "s");
    EXPECT_EQ(cell("B6").value("v").toString(), "=SUM(A1)");
    EXPECT_EQ(cell("B7").value("v").toString(), "HIRED");
    EXPECT_TRUE(cell("B9").isEmpty()); // record 3: the separator
    // Area2 records follow Area1's: record 4 starts at row 3 + 4 × 2 = 11 and holds C1.
    EXPECT_EQ(cell("B11").value("v").toString(), "C1");
    EXPECT_EQ(cell("B13").value("v").toString(), "F1");
    EXPECT_TRUE(cell("B15").isEmpty());
    EXPECT_EQ(cell("B17").value("v").toString(), "I1");
    EXPECT_TRUE(cell("B19").isEmpty());
    const QJsonObject sheet = sheetReport(report, s);
    EXPECT_EQ(sheet.value("formulas").toInt(), 0);
    EXPECT_EQ(sheet.value("selection").toString(), "A1");
    const QJsonArray merged = sheet.value("merged").toArray();
    // Each record's first row gets the form's B:C merge. A record 8 would start at row 19, but
    // there are only 8 records, so neither merge nor fill reaches that row.
    for (const char *range :
         {"B3:C3", "B5:C5", "B7:C7", "B9:C9", "B11:C11", "B13:C13", "B15:C15", "B17:C17"})
        EXPECT_TRUE(merged.contains(QString::fromLatin1(range))) << range;
    EXPECT_FALSE(merged.contains(QStringLiteral("B19:C19")));
    const QJsonObject styles = sheet.value("styles").toObject();
    for (const char *c : {"A3", "D6", "A7", "D18", "D17"})
        EXPECT_EQ(styles.value(c).toObject().value("fill").toString(), "FFFFF2CC") << c;
    EXPECT_FALSE(styles.contains("A19"));
    // Row 4's height is copied to the same offset in the fourth block: 4 + 3 × 4 = 16.
    EXPECT_EQ(sheet.value("heights").toObject().value("16").toDouble(), 30);
}

TEST_F(FilledSheet, writesNothingInTheDetailAreaWithoutRecords)
{
    ReportDefinition def = definition(3, 2, {{QStringLiteral("COLUMNNAME"), 1, 2}});
    def.Header = {{QStringLiteral("TABLENAME"), 1, 2}};
    ReportData data;
    data.Head.insert(QStringLiteral("TABLENAME"), QStringLiteral("EMPTY"));
    const QJsonObject report = readWithOpenpyxl(fill(def, data));
    const QJsonObject sheet = sheetReport(report, QStringLiteral("定義"));
    // The only text cells are A1's caption and B1's header value.
    EXPECT_EQ(sheet.value("texts").toInt(), 2);
    // The form's two merges are the only ones, so no empty block was copied.
    EXPECT_EQ(sheet.value("merged").toArray().size(), 2); // the form's own block only
    EXPECT_EQ(cellReport(report, QStringLiteral("定義"), "B1").value("v").toString(), "EMPTY");
}

TEST(LayoutPlan, refusesLayoutsPastTheSheetBeforeWritingAnything)
{
    const ReportCell seq{QStringLiteral("SEQ"), 1, 1};
    struct Case
    {
        const char *what;
        ReportDefinition def;
        int records;
        bool refused;
    } cases[] = {
        {"last row", definition(x::MaxRows, 1, {seq}), 1, false},
        {"past the last row", definition(x::MaxRows, 1, {seq}), 2, true},
        {"top at INT_MAX", definition(INT_MAX, 1, {seq}), 1, true},
        {"count at INT_MAX", definition(1, INT_MAX, {seq}), 3, false},
        {"row at INT_MAX", definition(1, 1, {{QStringLiteral("SEQ"), INT_MAX, 1}}), 1, true},
        {"too many cells", definition(1, 1, {{QStringLiteral("SEQ"), 100, x::MaxColumns}}), 10000,
         true},
    };
    for (const Case &c : cases) {
        const LayoutPlan plan = LayoutPlan::For(c.def, c.records, 0);
        // Refused means the last detail row passes the sheet's end or the detail cell count
        // exceeds kMaxDetailCells. With BodyTop at MaxRows and height 1, one record ends on
        // MaxRows and two end one past it.
        EXPECT_EQ(plan.LastRow() > x::MaxRows || plan.DetailCells() > kMaxDetailCells, c.refused)
            << c.what;
        ReportData data;
        data.Head.insert(QStringLiteral("SEQ"), QStringLiteral("1"));
        for (int i = 0; i < c.records; ++i)
            data.Area1 << ReportRecord{{QStringLiteral("SEQ"), QString::number(i + 1)}};
        ReportDefinition def = c.def;
        // A header item is added so there is something FillReportSheet could write outside the
        // detail area.
        def.Header = {{QStringLiteral("SEQ"), 1, 1}};
        x::Workbook book;
        x::Worksheet sheet = book.sheet(0);
        if (c.refused) {
            EXPECT_THROW(FillReportSheet(book, sheet, def, data), x::XlsxError) << c.what;
        } else {
            EXPECT_NO_THROW(FillReportSheet(book, sheet, def, data)) << c.what;
        }
    }
}
