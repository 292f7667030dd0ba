/*
 * Runs the report menus end to end against a live session through the main window fixture. Shipped
 * forms are installed, and demo tables, an index and a view are created in SCOTT. Each test then
 * selects them in the object list, or opens a table window, and triggers a report action. The path
 * chooser is replaced, so no dialog opens, each proposed path is recorded and output goes to a
 * temporary folder. Completion and failure messages land in the recording prompter, and written
 * workbooks are read with openpyxl and checked by sheet and cell.
 */
#include "app/fmain.h"
#include "base/globals.h"
#include "base/luoption.h"
#include "catalogue/fobject.h"
#include "catalogue/objectkinds.h"
#include "editors/ftable.h"
#include "openpyxlreader.h"
#include "platform/xlsx/shippedforms.h"
#include "reports/reportrun.h"

#include "mainwindowfixture.h"
#include "reports/fxlssetup.h"
#include "whenshown.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class ReportRuns : public MainWindowFixture<RecordingPrompter>
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // A skipped or failed base setup leaves no session to work with.
        if (IsSkipped() || HasFatalFailure())
            return;
        InstallTableWindow();
        reports::InstallReports();
        // The shipped forms go into CommonDataDir; RebuildReportMenu at the end of SetUp builds
        // the menu from what is there.
        ASSERT_TRUE(platform::installShippedForms(CommonDataDir));
        list = logOn();
        ASSERT_TRUE(list);
        // Objects left over from an earlier run are dropped before the demo is created.
        dropDemo();
        for (const char *sql :
             {"CREATE TABLE SCOTT.LMRR_A (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))",
              "CREATE INDEX LMRR_IX ON SCOTT.LMRR_A (NAME)",
              "CREATE TABLE SCOTT.LMRR_B (CODE CHAR(3))",
              "CREATE VIEW SCOTT.LMRR_V AS SELECT ID FROM SCOTT.LMRR_A", "COMMIT"})
            list->Session().ExecSQL(QString::fromLatin1(sql));
        // Folder mode gets the temporary folder itself and file mode a fixed report.xlsx inside
        // it; the proposal is kept so tests can check its name.
        reports::SetReportPathChooser([this](QWidget *, bool folder, const QString &proposed) {
            proposals << proposed;
            return folder ? out.path() : out.filePath(QStringLiteral("report.xlsx"));
        });
        main->RebuildReportMenu();
    }
    void TearDown() override
    {
        // The chooser captures this fixture, so it is cleared before the fixture goes away.
        reports::SetReportPathChooser(nullptr);
        if (main) {
            discardWindowChanges();
            if (list)
                dropDemo();
        }
        MainWindowFixture::TearDown();
    }
    void dropDemo()
    {
        // Each drop is tried on its own, so a missing object does not stop the others. The view is
        // dropped first because it selects from LMRR_A.
        for (const char *sql :
             {"DROP VIEW SCOTT.LMRR_V", "DROP TABLE SCOTT.LMRR_A", "DROP TABLE SCOTT.LMRR_B"}) {
            try {
                list->Session().ExecSQL(QString::fromLatin1(sql));
            } catch (const std::exception &) {
            }
        }
        list->Session().ExecSQL(QStringLiteral("COMMIT"));
    }
    // Lists the user's objects and selects the demo's.
    void selectDemo()
    {
        ASSERT_TRUE(list->SelectNode({QStringLiteral("SCOTT")}));
        list->ReloadList(false);
        for (int i = 0; i < list->lstObject->topLevelItemCount(); ++i) {
            QTreeWidgetItem *row = list->lstObject->topLevelItem(i);
            // The index LMRR_IX also has the prefix and is left out, leaving two tables and the
            // view.
            row->setSelected(row->text(0).startsWith(QStringLiteral("LMRR_")) &&
                             row->text(0) != QStringLiteral("LMRR_IX"));
        }
        ASSERT_EQ(list->SelectedObjects().size(), 3);
    }
    QMenu *reportMenu() const
    {
        for (QMenu *m : main->findChildren<QMenu *>())
            if (m->title() == QStringLiteral("レポート出力"))
                return m;
        return nullptr;
    }
    QAction *menuEntry(const QString &name) const
    {
        // Returns null when no entry has the name; run turns that into a failed assertion.
        for (QAction *a : reportMenu()->actions())
            if (a->text() == name)
                return a;
        return nullptr;
    }
    void run(const char *definition)
    {
        QAction *entry = menuEntry(QString::fromUtf8(definition));
        ASSERT_TRUE(entry) << definition;
        entry->trigger();
    }

    TfrmObject *list = nullptr;
    QTemporaryDir out;
    QStringList proposals;
};

} // namespace

TEST_F(ReportRuns, theMenuListsEveryDefinitionWithItsTag)
{
    QStringList names;
    QList<int> tags;
    ASSERT_TRUE(reportMenu());
    for (QAction *a : reportMenu()->actions()) {
        names << a->text();
        tags << a->data().toInt();
    }
    EXPECT_EQ(names, (QStringList{"オブジェクト一覧", "テーブル定義書", "ビュー定義書"}));
    // Each action's data holds its definition's tag, which differs between the three shipped
    // definitions.
    EXPECT_EQ(tags, (QList<int>{0, 2, 1}));
}

TEST_F(ReportRuns, sheetPerObjectWritesEveryTableAndViewIntoOneWorkbook)
{
    selectDemo();
    // The table report writes one workbook with a sheet per selected object, the view included.
    run("テーブル定義書");
    ASSERT_EQ(prompter.messages.value(0), QStringLiteral("テーブル定義書 の出力が完了しました。"))
        << prompter.messages.join('\n').toStdString();
    EXPECT_TRUE(proposals.value(0).endsWith(QStringLiteral("テーブル定義書.xlsx")));
    const QJsonObject report = readWithOpenpyxl(out.filePath(QStringLiteral("report.xlsx")));
    EXPECT_EQ(report.value("sheets").toArray(),
              (QJsonArray{"SCOTT.LMRR_A", "SCOTT.LMRR_B", "SCOTT.LMRR_V"}));
    EXPECT_EQ(cellReport(report, "SCOTT.LMRR_A", "F2").value("v").toString(), "LMRR_A");
    EXPECT_EQ(cellReport(report, "SCOTT.LMRR_A", "B9").value("v").toString(), "NAME");
    EXPECT_EQ(cellReport(report, "SCOTT.LMRR_A", "H8").value("v").toString(), "Y");
    EXPECT_EQ(cellReport(report, "SCOTT.LMRR_A", "B11").value("v").toString(), "LMRR_IX");
    // The chosen folder is remembered as a native path ending in a separator.
    EXPECT_EQ(Option.ExcelDir, QDir::toNativeSeparators(out.path()) + QDir::separator());
}

TEST_F(ReportRuns, filePerObjectNamesEveryObjectThatFailed)
{
    selectDemo();
    // Dropped after selection, so the run meets two missing objects, names both in its message and
    // still writes LMRR_A.
    list->Session().ExecSQL(QStringLiteral("DROP VIEW SCOTT.LMRR_V"));
    list->Session().ExecSQL(QStringLiteral("DROP TABLE SCOTT.LMRR_B"));
    list->Session().ExecSQL(QStringLiteral("COMMIT"));
    run("ビュー定義書");
    const QString end = prompter.messages.value(0);
    EXPECT_TRUE(end.startsWith(
        QStringLiteral("ビュー定義書 の出力で、次のオブジェクトを出力できませんでした。")))
        << end.toStdString();
    EXPECT_TRUE(end.contains(QStringLiteral("SCOTT.LMRR_B: "))) << end.toStdString();
    EXPECT_TRUE(end.contains(QStringLiteral("SCOTT.LMRR_V: "))) << end.toStdString();
    EXPECT_FALSE(end.contains(QStringLiteral("LMRR_A")));
    // One file per object, named after it; only the object that could still be read has a file.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{"LMRR_A.xlsx"});
    const QJsonObject report = readWithOpenpyxl(out.filePath(QStringLiteral("LMRR_A.xlsx")));
    EXPECT_EQ(cellReport(report, "ビュー定義", "B7").value("v").toString(), "ID");
}

TEST_F(ReportRuns, objectListReportHasOneRowPerSelectedObject)
{
    selectDemo();
    run("オブジェクト一覧");
    EXPECT_EQ(prompter.messages.value(0),
              QStringLiteral("オブジェクト一覧 の出力が完了しました。"));
    const QJsonObject report = readWithOpenpyxl(out.filePath(QStringLiteral("report.xlsx")));
    const QString s = QStringLiteral("オブジェクト一覧");
    EXPECT_EQ(cellReport(report, s, "B3").value("v").toString(), "SCOTT");
    QStringList names;
    // Rows 6 to 8 hold the three objects in no fixed order, so the names are sorted before
    // comparing; the last row's SEQ is 3.
    for (int row = 6; row <= 8; ++row)
        names << cellReport(report, s, QStringLiteral("B%1").arg(row)).value("v").toString();
    names.sort();
    EXPECT_EQ(names, (QStringList{"LMRR_A", "LMRR_B", "LMRR_V"}));
    EXPECT_EQ(cellReport(report, s, "A8").value("v").toInt(), 3);
    EXPECT_FALSE(cellReport(report, s, "D6").value("v").toString().isEmpty()); // created
}

TEST_F(ReportRuns, theTableWindowsOutputMenuWritesItsDefinitionReport)
{
    OpenObjectWindow(list, okTable, QStringLiteral("SCOTT"), QStringLiteral("LMRR_A"), 0);
    TfrmTable *form = nullptr;
    for (QWidget *w : main->ChildWindows())
        if (auto *t = qobject_cast<TfrmTable *>(w))
            form = t;
    ASSERT_TRUE(form);
    QAction *entry = nullptr;
    QStringList captions;
    // The table window's output menu offers the table report but not the view report.
    for (QAction *a : form->btnOutput->menu()->actions()) {
        captions << a->text();
        if (a->text() == QStringLiteral("テーブル定義書"))
            entry = a;
    }
    ASSERT_TRUE(entry) << captions.join(',').toStdString();
    EXPECT_FALSE(captions.contains(QStringLiteral("ビュー定義書")));
    entry->trigger();
    // A run from the table window ends with its own message rather than the report completion
    // text.
    EXPECT_EQ(prompter.messages.value(0), QStringLiteral("ファイルが出力されました。"));
    EXPECT_TRUE(proposals.value(0).endsWith(QStringLiteral("LMRR_A.xlsx")));
    const QJsonObject report = readWithOpenpyxl(out.filePath(QStringLiteral("report.xlsx")));
    EXPECT_EQ(cellReport(report, "テーブル定義", "F2").value("v").toString(), "LMRR_A");
    EXPECT_EQ(cellReport(report, "テーブル定義", "B8").value("v").toString(), "ID");
}

TEST_F(ReportRuns, theSetupActionOpensTheDefinitionWindowAndTheMenuFollowsIt)
{
    QStringList tabs;
    // whenShown runs the callback when the setup window appears: it lists the tabs, saves a copy
    // of a definition behind the window's back and closes it.
    whenShown<TfrmXLSSetup>(main, [&](TfrmXLSSetup *w) {
        for (int i = 0; i < w->tabXls->count(); ++i)
            tabs << w->tabXls->tabText(i);
        // A definition written while the window is open is in the menu once it closes.
        reports::ReportDefinition def =
            reports::LoadReportDefinition(QStringLiteral("ビュー定義書"));
        ASSERT_TRUE(reports::SaveReportDefinition(def, QStringLiteral("追加の定義")));
        w->btnClose->click();
    });
    main->Action(QStringLiteral("ToolReportSetup"))->trigger();
    tabs.sort();
    EXPECT_EQ(tabs, (QStringList{"オブジェクト一覧", "テーブル定義書", "ビュー定義書"}));
    // The menu follows the definitions after the window closes, so the copy appears with the tag
    // of the definition it was made from.
    EXPECT_TRUE(menuEntry(QStringLiteral("追加の定義")));
    EXPECT_EQ(menuEntry(QStringLiteral("追加の定義"))->data().toInt(), 1);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('\n').toStdString();
}

TEST_F(ReportRuns, theObjectListsMenuOffersTheDefinitionsForItsSelection)
{
    selectDemo();
    QMenu menu;
    // FillObjectMenu builds the list's context menu, whose report submenu lists the same
    // definitions as the main menu.
    list->FillObjectMenu(menu);
    QMenu *entries = nullptr;
    for (QAction *a : menu.actions())
        if (a->menu() && a->text() == QStringLiteral("レポート出力(&X)"))
            entries = a->menu();
    ASSERT_TRUE(entries);
    QStringList names;
    for (QAction *a : entries->actions())
        names << a->text();
    EXPECT_EQ(names, (QStringList{"オブジェクト一覧", "テーブル定義書", "ビュー定義書"}));
    // The first entry is the object list report, run on the current selection.
    entries->actions().first()->trigger();
    EXPECT_EQ(prompter.messages.value(0),
              QStringLiteral("オブジェクト一覧 の出力が完了しました。"));
    EXPECT_TRUE(QFileInfo::exists(out.filePath(QStringLiteral("report.xlsx"))));
}
