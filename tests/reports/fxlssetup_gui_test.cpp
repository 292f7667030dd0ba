/*
 * Drives the report definition window through its public widgets and checks what it loads,
 * proposes, validates, writes and deletes. Each test saves definition files into a temporary
 * environment, builds the window and calls LoadTabs, which makes one tab per file. It then edits
 * widgets and calls Register, AddDefinition or DeleteDefinition. Questions go to a recording
 * prompter: its queued answers decide each Yes, No or Cancel, and its messages list is checked
 * afterwards. Disk state is checked through exists and LoadReportDefinition rather than through
 * the window.
 */
#include "base/globals.h"
#include "recordingprompter.h"
#include "reports/fxlssetup.h"
#include "tempenv.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabBar>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace reports;

namespace {

class XlsSetupWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // CommonDataDir, which exists and the saved definitions build their paths from, is set up
        // here from the temporary settings file.
        InitGlobals(env.settingsFile());
        // The recording prompter replaces the active one, so messages are captured and answers
        // come from its queue; the old one is kept for TearDown.
        previous = SetPrompter(&prompter);
    }
    void TearDown() override
    {
        // Restored before FreeGlobals, the reverse of SetUp's order.
        SetPrompter(previous);
        FreeGlobals();
    }

    // Every definition made here has the same file, body area and items, so two calls with the
    // same type give equal definitions; the first test compares their bytes.
    static ReportDefinition definition(const char *type, int output = 0)
    {
        ReportDefinition d;
        d.Type = QString::fromUtf8(type);
        d.XlsFile = QStringLiteral("form.xlsx");
        d.BodyTop = 4;
        d.BodyCount = 10;
        d.OutputType = output;
        d.Header = {{QStringLiteral("SCHEMA"), 1, 2}};
        d.Body = {{QStringLiteral("SEQ"), 1, 1}, {QStringLiteral("COLUMNNAME"), 1, 2}};
        return d;
    }
    void save(const QString &name, const ReportDefinition &d)
    {
        // ASSERT in a void helper ends only this helper, not the calling test, which goes on after
        // a failed save.
        ASSERT_TRUE(SaveReportDefinition(d, name));
    }
    static bool exists(const QString &name)
    {
        // Definitions live as name plus .def in the xlsdef folder under CommonDataDir.
        return QFileInfo::exists(CommonDataDir + QStringLiteral("xlsdef/") + name +
                                 QStringLiteral(".def"));
    }
    static void choose(QComboBox *combo, int index)
    {
        combo->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so
        // it is emitted here for the window's handler to run.
        emit combo->activated(index);
    }
    static void chooseItem(QTableWidget *grid, int row, const QString &label)
    {
        // Column 2 of each grid row holds an item combo box as a cell widget; a row without one
        // fails the helper. If the label is absent, findText gives -1 and the combo is cleared.
        auto *items = qobject_cast<QComboBox *>(grid->cellWidget(row, 2));
        ASSERT_TRUE(items);
        choose(items, items->findText(label));
    }

    TempEnvironment env;
    RecordingPrompter prompter;
    TluPrompter *previous = nullptr;
};

} // namespace

TEST_F(XlsSetupWindow, loadsEachFileAsATabWithItsGrids)
{
    save(QStringLiteral("一覧"), definition("オブジェクト一覧"));
    TfrmXLSSetup w;
    w.LoadTabs();
    ASSERT_EQ(w.tabXls->count(), 1);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("レポート定義"));
    EXPECT_EQ(w.txtName->text(), QStringLiteral("一覧"));
    EXPECT_EQ(w.cmbType->currentText(), QStringLiteral("オブジェクト一覧"));
    EXPECT_EQ(w.txtBodyTop->text(), QStringLiteral("4"));
    EXPECT_EQ(w.grdBody1->rowCount(), 3); // two items and the empty row
    // Column 1 holds the item's sheet column: COLUMNNAME was saved at column 2, and column 0 holds
    // its row.
    EXPECT_EQ(w.grdBody1->item(1, 1)->text(), QStringLiteral("2"));
    EXPECT_EQ(qobject_cast<QComboBox *>(w.grdBody1->cellWidget(1, 2))->currentText(),
              QStringLiteral("カラム名"));
    EXPECT_FALSE(w.cmbOutputType->isEnabled());
    // Loading alone does not mark the window as changed.
    EXPECT_FALSE(w.Changed());
    // What Register would write is what was read (the empty grid rows are not written).
    EXPECT_EQ(ReportDefinitionBytes(w.CurrentDefinition()),
              ReportDefinitionBytes(definition("オブジェクト一覧")));
}

TEST_F(XlsSetupWindow, choosingATypeProposesAFreeNameAndClearsTheGrids)
{
    save(QStringLiteral("テーブル定義"), definition("テーブル定義"));
    save(QStringLiteral("テーブル定義1"), definition("テーブル定義"));
    TfrmXLSSetup w;
    w.LoadTabs();
    // AddDefinition adds a third tab next to the two loaded ones, with an empty name.
    w.AddDefinition();
    EXPECT_EQ(w.tabXls->count(), 3);
    EXPECT_TRUE(w.txtName->text().isEmpty());
    choose(w.cmbType, w.cmbType->findText(QStringLiteral("テーブル定義")));
    // The type name and its copy with suffix 1 are both taken, so the first free suffix, 2, is
    // proposed.
    EXPECT_EQ(w.txtName->text(), QStringLiteral("テーブル定義2"));
    EXPECT_EQ(w.grdBody1->rowCount(), 1);
    EXPECT_TRUE(w.grdBody2->isEnabled());
    EXPECT_TRUE(w.cmbOutputType->isEnabled());
    // Once a name is set, a new type keeps it; this type disables the second grid and the output
    // type.
    choose(w.cmbType, w.cmbType->findText(QStringLiteral("オブジェクト一覧")));
    EXPECT_EQ(w.txtName->text(), QStringLiteral("テーブル定義2")); // a name stays
    EXPECT_FALSE(w.grdBody2->isEnabled());
    EXPECT_FALSE(w.cmbOutputType->isEnabled());
    EXPECT_TRUE(w.Changed());
}

TEST_F(XlsSetupWindow, registerRefusesABadCellAndWritesAGoodDefinition)
{
    TfrmXLSSetup w;
    w.LoadTabs();
    w.AddDefinition();
    choose(w.cmbType, w.cmbType->findText(QStringLiteral("ビュー定義")));
    w.txtBodyTop->setText(QStringLiteral("5"));
    w.txtBodyCount->setText(QStringLiteral("20"));
    // Choosing an item in the last, empty row makes it a real row; its column cell stays unset.
    chooseItem(w.grdBody1, 0, QStringLiteral("カラム名"));
    EXPECT_EQ(w.grdBody1->rowCount(), 2); // editing the last row appends one
    w.grdBody1->item(0, 0)->setText(QStringLiteral("1"));
    // Row 0 now has a row number but no column, so Register refuses it, shows the message, moves
    // the current cell to that column cell and writes nothing.
    EXPECT_FALSE(w.Register());
    EXPECT_EQ(prompter.messages.value(0), QStringLiteral("桁の指定が無効です。"));
    EXPECT_EQ(w.grdBody1->currentRow(), 0);
    EXPECT_EQ(w.grdBody1->currentColumn(), 1);
    EXPECT_FALSE(exists(QStringLiteral("ビュー定義")));

    w.grdBody1->item(0, 1)->setText(QStringLiteral("3"));
    // With column 3 set, Register writes under the name proposed from the type; the appended empty
    // row is left out, so Body holds one item.
    EXPECT_TRUE(w.Register());
    ASSERT_TRUE(exists(QStringLiteral("ビュー定義")));
    const ReportDefinition saved = LoadReportDefinition(QStringLiteral("ビュー定義"));
    EXPECT_EQ(saved.Body, (QList<ReportCell>{{QStringLiteral("COLUMNNAME"), 1, 3}}));
    EXPECT_EQ(saved.BodyTop, 5);
    EXPECT_EQ(w.tabXls->tabText(w.tabXls->currentIndex()), QStringLiteral("ビュー定義"));
    EXPECT_FALSE(w.Changed());
}

TEST_F(XlsSetupWindow, renamingDeletesTheOldFileAndAsksBeforeReplacingAnother)
{
    save(QStringLiteral("A"), definition("テーブル定義"));
    save(QStringLiteral("C"), definition("ビュー定義"));
    TfrmXLSSetup w;
    w.LoadTabs();
    for (int i = 0; i < w.tabXls->count(); ++i)
        if (w.tabXls->tabText(i) == QStringLiteral("A"))
            w.tabXls->setCurrentIndex(i);
    // LoadedName reports the file the current tab was read from.
    ASSERT_EQ(w.LoadedName(), QStringLiteral("A"));

    w.txtName->setText(QStringLiteral("C"));
    // Replacing the other file is declined, so Register fails and both files stay as they were.
    prompter.answers = {mrNo};
    EXPECT_FALSE(w.Register());
    EXPECT_EQ(prompter.messages.value(0), QStringLiteral("C は既に存在します。置き換えますか？"));
    EXPECT_TRUE(exists(QStringLiteral("A")));
    EXPECT_EQ(LoadReportDefinition(QStringLiteral("C")).Type, QStringLiteral("ビュー定義"));

    w.txtName->setText(QStringLiteral("B"));
    // B is free, so the file is written as B and the old file A is removed.
    EXPECT_TRUE(w.Register());
    EXPECT_FALSE(exists(QStringLiteral("A")));
    EXPECT_TRUE(exists(QStringLiteral("B")));

    // Saving under its own name keeps the file.
    ASSERT_EQ(w.LoadedName(), QStringLiteral("B"));
    w.txtName->setText(QStringLiteral(" B "));
    // The padded name matches the loaded one, so no replace question is asked and the message
    // count stays at one.
    EXPECT_TRUE(w.Register());
    EXPECT_TRUE(exists(QStringLiteral("B")));
    EXPECT_EQ(prompter.messages.size(), 1);
}

TEST_F(XlsSetupWindow, deleteAsksAndLeavingAChangedTabAsksToSave)
{
    save(QStringLiteral("A"), definition("テーブル定義"));
    save(QStringLiteral("B"), definition("テーブル定義"));
    TfrmXLSSetup w;
    w.LoadTabs();
    const QString first = w.LoadedName();
    prompter.answers = {mrNo};
    // Answering No keeps the file.
    w.DeleteDefinition();
    EXPECT_EQ(prompter.messages.value(0), QStringLiteral("このExcel定義を削除しますか？"));
    EXPECT_TRUE(exists(first));

    w.txtFile->setText(QStringLiteral("other.xlsx"));
    // setText alone does not emit textEdited, so the signal is emitted to mark the tab changed.
    emit w.txtFile->textEdited(w.txtFile->text());
    ASSERT_TRUE(w.Changed());
    w.DeleteDefinition(); // not for a changed definition
    EXPECT_EQ(prompter.messages.size(), 1);
    prompter.answers = {mrCancel};
    // Leaving a changed tab asks to save; Cancel keeps the window on tab 0 with the same
    // definition loaded.
    w.tabXls->setCurrentIndex(1);
    EXPECT_EQ(prompter.messages.value(1), QStringLiteral("情報が変更されています。保存しますか？"));
    EXPECT_EQ(w.tabXls->currentIndex(), 0);
    EXPECT_EQ(w.LoadedName(), first);
    prompter.answers = {mrNo};
    // No lets the tab change without writing, so the first file still names form.xlsx.
    w.tabXls->setCurrentIndex(1);
    EXPECT_EQ(w.tabXls->currentIndex(), 1);
    EXPECT_EQ(LoadReportDefinition(first).XlsFile, QStringLiteral("form.xlsx"));

    prompter.answers = {mrYes};
    const QString second = w.LoadedName();
    // With Yes, the second tab's file is removed and its tab closes, leaving one.
    w.DeleteDefinition();
    EXPECT_FALSE(exists(second));
    EXPECT_EQ(w.tabXls->count(), 1);
}
