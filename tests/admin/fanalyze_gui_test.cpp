/*
 * Tests the statistics dialog, TfrmAnalyze, on the SCOTT schema of the demo database, along with
 * the parallel-server probe and the menu actions that open admin windows. The fixture logs on,
 * selects the SCOTT node and reloads the object list, so each test starts with fresh rows and none
 * selected. Tests call btnStartClick directly, then check the messages collected in
 * prompter.messages, which rows are still selected, the dialog result, and server-side effects
 * read through AnalyzeCount and StatisticsColumns.
 */
#include "admin/adminactions.h"
#include "admin/fanalyze.h"
#include "admin/fsupport.h"
#include "admin/servercommand.h"
#include "admin/serverprobe.h"

#include "analyzecount.h"
#include "mainwindowfixture.h"
#include "whenshown.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QTreeWidget>

// The statistics dialog on an object list of the demo database.

namespace {

class AnalyzeDialog : public MainWindowFixture<>
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // A skipped fixture returns before logging on, so list stays null and the test body is not
        // run.
        if (IsSkipped())
            return;
        list = logOn();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->SelectNode({QStringLiteral("SCOTT")}));
        list->ReloadList(false);
        // Reloading may leave rows selected; clearing the selection makes each test choose its own
        // rows.
        list->lstObject->clearSelection();
    }

    QTreeWidgetItem *row(const QString &name) const
    {
        const auto found = list->lstObject->findItems(name, Qt::MatchExactly, 0);
        // Only an exact match in column 0 counts. When there is none this returns nullptr, which
        // the callers' ASSERTs catch.
        return found.isEmpty() ? nullptr : found.first();
    }

    TfrmObject *list = nullptr;
};

} // namespace

TEST_F(AnalyzeDialog, collectsForSelectedTablesSkipsOtherKindsAndStaysOpenWhileRowsRemain)
{
    QTreeWidgetItem *table = row(QStringLiteral("SALGRADE"));
    QTreeWidgetItem *view = row(QStringLiteral("V_EMP"));
    ASSERT_TRUE(table && view);
    table->setSelected(true);
    view->setSelected(true);
    // Taking the count first makes the check relative: one collect run must add exactly one.
    const int before = AnalyzeCount(QStringLiteral("salgrade"));
    ASSERT_GE(before, 0);

    TfrmAnalyze dialog(list, main);
    EXPECT_TRUE(dialog.rdoCollect->isChecked());
    EXPECT_TRUE(dialog.rdoLvl2->isChecked());
    // Only the table is processed. Its row is deselected afterwards, while the view row stays
    // selected, so the dialog is not accepted and stays open.
    dialog.btnStartClick();
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("最適化情報の収集が完了しました。")});
    EXPECT_EQ(AnalyzeCount(QStringLiteral("salgrade")), before + 1);
    EXPECT_FALSE(table->isSelected());
    EXPECT_TRUE(view->isSelected());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST_F(AnalyzeDialog, levelFollowsTheKindDeleteRemovesStatisticsAndFailuresAreReported)
{
    TfrmAnalyze dialog(list, main);
    // Delete takes no level, so the level group is disabled while it is checked.
    dialog.rdoDelete->setChecked(true);
    EXPECT_FALSE(dialog.grpLevel->isEnabled());
    dialog.rdoCollect->setChecked(true);
    EXPECT_TRUE(dialog.grpLevel->isEnabled());

    // With no row selected, the run stops at the "no table" message.
    dialog.btnStartClick();
    ASSERT_EQ(prompter.messages, QStringList{QStringLiteral("テーブルが指定されていません。")});

    // Deleting: the level is not passed, the statistics go, and with no row left selected the
    // dialog closes.
    QTreeWidgetItem *table = row(QStringLiteral("SALGRADE"));
    ASSERT_NE(table, nullptr);
    table->setSelected(true);
    dialog.rdoDelete->setChecked(true);
    dialog.btnStartClick();
    EXPECT_EQ(prompter.messages.last(), QStringLiteral("最適化情報の削除が完了しました。"));
    EXPECT_EQ(StatisticsColumns(QStringLiteral("salgrade")), 0);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // A table gone since the list was read: the run stops at the failure, with the command
    // failure message and no completion message, and the row stays selected.
    HiRDBSession &session = list->Session();
    session.ExecSQL(QStringLiteral("CREATE TABLE SCOTT.LU_AN_T (A INTEGER)"));
    session.ExecSQL(QStringLiteral("COMMIT"));
    list->ReloadList(false);
    QTreeWidgetItem *gone = row(QStringLiteral("LU_AN_T"));
    ASSERT_NE(gone, nullptr);
    gone->setSelected(true);
    // The table is dropped after its row was read, so the run hits a server failure for a row the
    // list still shows.
    session.ExecSQL(QStringLiteral("DROP TABLE SCOTT.LU_AN_T"));
    session.ExecSQL(QStringLiteral("COMMIT"));
    // Clearing the messages lets the next check compare the whole list exactly.
    prompter.messages.clear();
    dialog.rdoCollect->setChecked(true);
    dialog.btnStartClick();
    EXPECT_EQ(prompter.messages, QStringList{kCommandFailedMessage});
    EXPECT_TRUE(gone->isSelected());
    // This restores the statistics removed by the delete step above.
    session.ExecSQL(QStringLiteral("ANALYZE SCOTT.SALGRADE")); // as the demo had it
    session.ExecSQL(QStringLiteral("COMMIT"));
}

TEST_F(AnalyzeDialog, parallelServerProbeReportsAFailedCommand)
{
    const TluSQLConnection &c = list->Session().dmHiRDB->Connection;
    // With valid credentials the probe returns false and reports nothing. With a wrong password
    // the failed command is reported and the probe still returns false.
    EXPECT_FALSE(IsParallelServer(c.UserID, c.Password, c.Server, c.Port));
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_FALSE(IsParallelServer(c.UserID, QStringLiteral("not the password"), c.Server, c.Port));
    EXPECT_EQ(prompter.messages, QStringList{kProbeFailedMessage});
}

TEST_F(AnalyzeDialog, theObjectListAndTheHelpMenuOpenTheirWindows)
{
    InstallAdminActions();
    QString analyzeTitle, supportTitle;
    // The handler closes the dialog as soon as it is shown, so the modal run returns and the title
    // can be checked.
    whenShown<TfrmAnalyze>(main, [&](TfrmAnalyze *d) {
        analyzeTitle = d->windowTitle();
        d->reject();
    });
    list->RunObjectAction(QStringLiteral("ObjectAnalyze"));
    EXPECT_EQ(analyzeTitle, QStringLiteral("統計情報"));

    whenShown<TfrmSupport>(main, [&](TfrmSupport *d) {
        supportTitle = d->windowTitle();
        d->accept();
    });
    main->Action(QStringLiteral("HelpSupport"))->trigger();
    EXPECT_EQ(supportTitle, QStringLiteral("サポート情報"));
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join(u'|').toStdString();
}
