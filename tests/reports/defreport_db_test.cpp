/*
 * Tests LoadDefinitionReportData and SheetReportBook against a live database through
 * SessionFixture. SetUp creates a department table and an employee table with a default, a check,
 * a foreign key, an index and a column comment, plus a view on the employee table. dropAll removes
 * them again and ignores errors for objects that don't exist. The first test checks the loaded
 * records and the cross-reference trees directly. The second writes an xlsx workbook and reads it
 * back through openpyxl.
 */
#include "catalogue/objectkinds.h"
#include "openpyxlreader.h"
#include "reports/defreport.h"
#include "reports/reportoutput.h"

#include "../session/sessionfixture.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace reports;

namespace {

class DefinitionReportDb : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        // Nothing is created when the fixture was skipped or failed.
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("CREATE TABLE SCOTT.LMRP_DEPT (DEPTNO INTEGER NOT NULL PRIMARY KEY)");
        exec("CREATE TABLE SCOTT.LMRP_EMP (EMPNO INTEGER NOT NULL PRIMARY KEY, "
             "ENAME VARCHAR(20) DEFAULT 'x', SAL DECIMAL(9,2), DEPTNO INTEGER, "
             "CONSTRAINT LMRP_SAL CHECK (SAL > 0), "
             "CONSTRAINT LMRP_FK FOREIGN KEY (DEPTNO) REFERENCES SCOTT.LMRP_DEPT (DEPTNO))");
        exec("CREATE INDEX LMRP_ENAME ON SCOTT.LMRP_EMP (ENAME)");
        // The comment starts with '=', so the workbook test can check that it is stored as text
        // and not as a formula.
        exec("COMMENT ON COLUMN SCOTT.LMRP_EMP.ENAME IS '=1+2'");
        exec("CREATE VIEW SCOTT.LMRP_V AS SELECT EMPNO, ENAME FROM SCOTT.LMRP_EMP");
        exec("COMMIT");
    }
    void dropAll() override
    {
        // Dropped in dependency order: the view, then the referencing table, then the referenced
        // one.
        for (const char *sql : {"DROP VIEW SCOTT.LMRP_V", "DROP TABLE SCOTT.LMRP_EMP",
                                "DROP TABLE SCOTT.LMRP_DEPT"}) {
            // Each drop is tried on its own, so a missing object doesn't stop the rest.
            try {
                session.ExecSQL(QString::fromLatin1(sql));
            } catch (const std::exception &) {
            }
        }
        session.ExecSQL(QStringLiteral("COMMIT"));
    }
};

} // namespace

TEST_F(DefinitionReportDb, tableAndViewValuesComeFromTheDictionary)
{
    const ReportData table = LoadDefinitionReportData(session, okTable, QStringLiteral("SCOTT"),
                                                      QStringLiteral("LMRP_EMP"));
    // One record per column in table order, so index 1 is ENAME with its comment and index 2 is
    // SAL, a DECIMAL(9,2), with length 9, scale 2 and no PK mark.
    ASSERT_EQ(table.Area1.size(), 4);
    EXPECT_EQ(table.Head.value("TABLENAME"), "LMRP_EMP");
    EXPECT_EQ(table.Area1[0].value("PK"), "Y");
    EXPECT_EQ(table.Area1[0].value("NOTNULL"), "Y");
    EXPECT_EQ(table.Area1[1].value("COMMENT"), "=1+2");
    EXPECT_EQ(table.Area1[2].value("LENGTH"), "9");
    EXPECT_EQ(table.Area1[2].value("SCALE"), "2");
    EXPECT_EQ(table.Area1[2].value("PK"), "");
    // Area 2: a separator, the two constraints, a separator, the index.
    ASSERT_GE(table.Area2.size(), 5);
    EXPECT_TRUE(table.Area2[0].isEmpty());
    QStringList names;
    for (const ReportRecord &r : table.Area2)
        names << r.value("CONSTNAME");
    EXPECT_TRUE(names.contains("LMRP_SAL"));
    EXPECT_TRUE(names.contains("LMRP_FK"));
    EXPECT_TRUE(names.contains("LMRP_ENAME"));

    const ReportData view = LoadDefinitionReportData(session, okView, QStringLiteral("SCOTT"),
                                                     QStringLiteral("LMRP_V"));
    EXPECT_EQ(view.Area1.size(), 2);
    EXPECT_TRUE(view.Head.value("DDL").contains("LMRP_V")) << view.Head.value("DDL").toStdString();
    EXPECT_TRUE(view.Area2.isEmpty());

    // The trees only when asked for: the table is used by the view, the view uses the table.
    EXPECT_FALSE(table.Head.contains("COVERCROSS"));
    // Passing true adds COVERCROSS. It starts with the table's qualified name, then lists the view
    // indented by an ideographic space, never a tab.
    const ReportData crossed = LoadDefinitionReportData(session, okTable, QStringLiteral("SCOTT"),
                                                        QStringLiteral("LMRP_EMP"), true);
    EXPECT_TRUE(crossed.Head.value("COVERCROSS").startsWith("SCOTT.LMRP_EMP\n　"))
        << crossed.Head.value("COVERCROSS").toStdString();
    EXPECT_TRUE(crossed.Head.value("COVERCROSS").contains("　SCOTT.LMRP_V"));
    EXPECT_FALSE(crossed.Head.value("COVERCROSS").contains(u'\t'));
    // For a view, the tree is under CROSS and lists the table the view uses.
    const ReportData viewCrossed = LoadDefinitionReportData(
        session, okView, QStringLiteral("SCOTT"), QStringLiteral("LMRP_V"), true);
    EXPECT_TRUE(viewCrossed.Head.value("CROSS").contains("　SCOTT.LMRP_EMP"))
        << viewCrossed.Head.value("CROSS").toStdString();

    // A missing object and the index kind both throw ELuError.
    EXPECT_THROW(LoadDefinitionReportData(session, okTable, QStringLiteral("SCOTT"),
                                          QStringLiteral("LMRP_NONE")),
                 ELuError);
    EXPECT_THROW(LoadDefinitionReportData(session, okIndex, QStringLiteral("SCOTT"),
                                          QStringLiteral("LMRP_ENAME")),
                 ELuError);
}

TEST_F(DefinitionReportDb, oneSheetPerObjectHoldsEachDefinition)
{
    ReportDefinition def;
    def.BodyTop = 3;
    def.BodyCount = 2;
    // Header fields map to A1 and B1. Body records take one row each from row 3, so ENAME, the
    // second column, lands on row 4, and after the four columns area 2 begins at row 7 with its
    // empty separator.
    def.Header = {{QStringLiteral("TABLENAME"), 1, 1}, {QStringLiteral("VIEWNAME"), 1, 2}};
    def.Body = {{QStringLiteral("COLUMNNAME"), 1, 1}, {QStringLiteral("COMMENT"), 1, 2}};
    def.Body2 = {{QStringLiteral("CONSTNAME"), 1, 1}};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defs.xlsx"));
    SheetReportBook book(def, path);
    for (const auto &[kind, name] :
         {std::pair{int(okTable), "LMRP_EMP"}, std::pair{int(okView), "LMRP_V"}})
        book.AddObject(QStringLiteral("SCOTT"), QString::fromLatin1(name),
                       LoadDefinitionReportData(session, kind, QStringLiteral("SCOTT"),
                                                QString::fromLatin1(name)));
    book.Save();
    const QJsonObject report = readWithOpenpyxl(path);
    // One sheet per object, named schema.object, in the order added.
    EXPECT_EQ(report.value("sheets").toArray(), (QJsonArray{"SCOTT.LMRP_EMP", "SCOTT.LMRP_V"}));
    EXPECT_EQ(cellReport(report, "SCOTT.LMRP_EMP", "A1").value("v").toString(), "LMRP_EMP");
    // The comment cell's type is s, a string, and the sheet's formula count of 0 confirms that
    // "=1+2" was not stored as a formula.
    EXPECT_EQ(cellReport(report, "SCOTT.LMRP_EMP", "B4").value("t").toString(), "s");
    EXPECT_EQ(cellReport(report, "SCOTT.LMRP_EMP", "B4").value("v").toString(), "=1+2");
    EXPECT_TRUE(cellReport(report, "SCOTT.LMRP_EMP", "A7").isEmpty()); // the separator
    EXPECT_EQ(cellReport(report, "SCOTT.LMRP_V", "B1").value("v").toString(), "LMRP_V");
    EXPECT_EQ(cellReport(report, "SCOTT.LMRP_V", "A4").value("v").toString(), "ENAME");
    EXPECT_EQ(sheetReport(report, "SCOTT.LMRP_EMP").value("formulas").toInt(), 0);
}
