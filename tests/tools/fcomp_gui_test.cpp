/*
 * Drives the object comparison window through the main window fixture. SetUp installs the window
 * and logs on, and open() triggers the ViewComp action and returns the single compare window. The
 * tests then pick sessions and schemas, call Compare(), and read Items(), the result tree, the
 * diff grid, the plan and an exported workbook. find() and choose() are lookups that both tests
 * use. The second test checks that an interrupted Compare() keeps the items of the previous
 * comparison.
 */
#include "tools/fcomp.h"

#include "catalogue/objectkinds.h"

#include "mainwindowfixture.h"
#include "openpyxlreader.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

// The comparison window on the demo database: opened from "ViewComp", the test user's schema
// against HANAKO's, a chosen object, Escape and the workbook of the list.

namespace {

class CompareWindow : public MainWindowFixture<>
{
protected:
    void SetUp() override
    {
        // The base may have skipped the test or failed fatally; going on would use a main window
        // that is not there.
        MainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        InstallCompareWindow();
        // The logged-on object list is the source session every test compares from. A null list
        // makes the ASSERT end SetUp, and gtest then does not run the test body.
        list = logOn();
        ASSERT_NE(list, nullptr);
    }
    TfrmComp *open()
    {
        main->Action(QStringLiteral("ViewComp"))->trigger();
        const QList<TfrmComp *> forms = childWindows<TfrmComp>();
        // Null unless exactly one compare window exists, so a second trigger that opened another
        // window would fail the reuse check in the first test.
        return forms.size() == 1 ? forms.first() : nullptr;
    }
    static const CompareItem *find(const TfrmComp *form, int kind, const QString &name)
    {
        // Linear scan: the first item matching both kind and name is returned, null when none
        // matches.
        for (const CompareItem &c : form->Items()) {
            if (c.Kind == kind && c.Name == name)
                return &c;
        }
        return nullptr;
    }
    static void choose(QComboBox *box, const QString &text)
    {
        const int index = box->findText(text);
        // An ASSERT in a void helper ends only the helper, so the calling test still goes on after
        // a missing text.
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
    }

    // QPointer becomes null if the list window is destroyed.
    QPointer<TfrmObject> list;
};

TEST_F(CompareWindow, opensOnTheSessionAndComparesItsSchemaWithAnother)
{
    TfrmComp *form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "オブジェクト比較 - " + list->SessionText());
    EXPECT_EQ(form->cmbSrcSession->currentText(), list->SessionText());
    EXPECT_EQ(form->cmbSrcSchema->currentText(), "SCOTT");
    EXPECT_FALSE(form->actSync->isEnabled()); // nothing compared yet
    EXPECT_FALSE(form->chkDropTargetOnly->isChecked());
    EXPECT_FALSE(form->lstObject->findItems("TABLE EMP", Qt::MatchExactly).isEmpty());
    // A second request brings the same window forward.
    EXPECT_EQ(open(), form);

    // The target is another session: HANAKO's own.
    LogonValues logon = testLogon();
    logon.UserID = "HANAKO";
    logon.Password = "SAKURA";
    // Logging on as HANAKO adds a second session to the session boxes, while the source must stay
    // on the first one.
    TfrmObject *hanako = CreateObjectList(logon);
    ASSERT_NE(hanako, nullptr);
    EXPECT_EQ(form->cmbSrcSession->currentText(), list->SessionText());
    choose(form->cmbDstSession, hanako->SessionText());
    EXPECT_EQ(form->cmbDstSchema->currentText(), "HANAKO");
    // DEPT exists only in the source schema and is expected as Added; INVENTORY exists only in
    // HANAKO and is expected as Removed. Sync becomes enabled only after this comparison.
    ASSERT_TRUE(form->Compare());
    const CompareItem *dept = find(form, okTable, "DEPT");
    ASSERT_NE(dept, nullptr);
    EXPECT_EQ(dept->State, CompareState::Added);
    const CompareItem *inventory = find(form, okTable, "INVENTORY");
    ASSERT_NE(inventory, nullptr);
    EXPECT_EQ(inventory->State, CompareState::Removed);
    EXPECT_TRUE(form->actSync->isEnabled());

    // The list names kind, object and state; a chosen row shows its definitions side by side.
    QTreeWidgetItem *row = nullptr;
    // The loop does not stop early; the last matching row is kept.
    for (int r = 0; r < form->lstResult->topLevelItemCount(); ++r) {
        QTreeWidgetItem *item = form->lstResult->topLevelItem(r);
        if (item->text(0) == "TABLE" && item->text(1) == "DEPT")
            row = item;
    }
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(2), "追加");
    form->lstResult->setCurrentItem(row);
    // The grid holds one row per source line of the selected item, and for an added object only
    // the source column has text.
    ASSERT_EQ(form->grdDiff->rowCount(), dept->SourceLines.size());
    EXPECT_EQ(form->grdDiff->item(0, 1)->text(), "CREATE TABLE HANAKO.DEPT");
    EXPECT_EQ(form->grdDiff->item(0, 0)->text(), "1*");
    EXPECT_TRUE(form->grdDiff->item(0, 3)->text().isEmpty());

    // The plan creates what only the source has, and drops nothing unless asked.
    const QStringList lines = form->BuildPlan().Lines();
    EXPECT_TRUE(lines.contains("CREATE TABLE HANAKO.DEPT"));
    EXPECT_FALSE(lines.contains("DROP TABLE HANAKO.INVENTORY"));
    form->chkDropTargetOnly->setChecked(true);
    EXPECT_TRUE(form->BuildPlan().Lines().contains("DROP TABLE HANAKO.INVENTORY"));

    QTemporaryDir dir;
    const QString book = dir.filePath("comp.xlsx");
    form->ExportToWorkbook(book);
    const QJsonObject report = readWithOpenpyxl(book);
    EXPECT_EQ(cellReport(report, "Sheet1", "A1").value("v").toString(), "種類");
    EXPECT_EQ(cellReport(report, "Sheet1", "C1").value("v").toString(), "状態");
    // Workbook rows are 1-based with the header in row 1, so Items()[i] is expected in row i + 2;
    // DEPT at index 3 would be in B5 and C5.
    const int deptRow = int(dept - form->Items().constData()) + 2;
    EXPECT_EQ(cellReport(report, "Sheet1", "B" + QString::number(deptRow)).value("v").toString(),
              "DEPT");
    EXPECT_EQ(cellReport(report, "Sheet1", "C" + QString::number(deptRow)).value("v").toString(),
              "追加");
}

TEST_F(CompareWindow, comparesOnlyTheChosenObjectsAndStopsWithEscape)
{
    TfrmComp *form = open();
    ASSERT_NE(form, nullptr);
    // A schema the list does not offer can be typed.
    form->cmbDstSchema->setCurrentText("HANAKO");
    form->rdoSelected->setChecked(true);
    const QList<QListWidgetItem *> emp = form->lstObject->findItems("TABLE EMP", Qt::MatchExactly);
    ASSERT_EQ(emp.size(), 1);
    emp.first()->setCheckState(Qt::Checked);
    ASSERT_TRUE(form->Compare());
    ASSERT_EQ(form->Items().size(), 1);
    EXPECT_EQ(form->Items().first().Name, "EMP");
    EXPECT_EQ(form->Items().first().State, CompareState::Added);

    form->rdoAll->setChecked(true);
    // A zero-delay timer fires only when events are processed, so the Escape reaches the result
    // list while the following Compare() is running.
    QTimer::singleShot(0, form, [form] {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(form->lstResult, &esc);
    });
    // The interrupted comparison returns false and leaves its message with the prompter.
    EXPECT_FALSE(form->Compare());
    EXPECT_TRUE(prompter.messages.contains("処理を中断します。"));
    // The earlier result stays.
    EXPECT_EQ(form->Items().size(), 1);
}

} // namespace
