/*
 * Drives the main window against a live session to check privilege editing and the cross-reference
 * pages end to end. Before each test, SetUp logs on, creates a table owned by the logged-on user,
 * a view on it and an index, and grants SELECT on the table to TARO. Each test reaches an editor
 * window through the object list, changes checks or selections in its widgets and runs an action.
 * It then compares the DDL preview, the prompter messages, or the grants read back through
 * LoadTableGrants. The cross-reference test reads the SCOTT demo objects instead. TearDown
 * discards window edits and drops the view, then the table.
 */
#include "app/fmain.h"
#include "catalogue/fobject.h"
#include "catalogue/objectkinds.h"
#include "catalogue/rcross.h"
#include "components/lumemo.h"
#include "editors/fddlpreview.h"
#include "editors/fgrant.h"
#include "editors/ftable.h"
#include "editors/fview.h"
#include "editors/rgrant.h"
#include "editors/tabledef.h"

#include "mainwindowfixture.h"
#include "objectlistrows.h"
#include "qtprint.h"
#include "whenshown.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The DBA lists every user, and owns the objects it grants on here.
class GrantAndCross : public MainWindowFixture<YesPrompter>
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // When the base set-up skipped or failed fatally, the method returns before logOn, so list
        // stays null and TearDown leaves the drops out.
        if (IsSkipped() || HasFatalFailure())
            return;
        InstallTableWindow();
        list = logOn(true);
        Option.ShowDDL = true;
        Option.CloseDDL = true;
        // The logged-on user owns the demo objects, so every statement and expected grant below is
        // built from this name rather than from a fixed schema.
        owner = list->Session().UserID();
        // Leftovers of an earlier aborted run are dropped first, so the CREATE statements below
        // don't fail on existing names.
        dropDemo();
        // The grant to TARO gives the table one grantee besides the owner before any test runs.
        // The COMMIT ends the transaction before the tests read the dictionary.
        for (const QString &sql :
             {"CREATE TABLE " + owner + ".LU_GR_T (ID INTEGER)",
              "CREATE VIEW " + owner + ".LU_GR_V AS SELECT ID FROM " + owner + ".LU_GR_T",
              "CREATE INDEX LU_GR_IX ON " + owner + ".LU_GR_T (ID)",
              "GRANT SELECT ON " + owner + ".LU_GR_T TO TARO", QString("COMMIT")})
            list->Session().ExecSQL(sql);
    }
    void TearDown() override
    {
        if (main) {
            // Edits left in open windows are discarded before anything is dropped. The drops run
            // only when a main window and a session exist, since SetUp may have returned early.
            discardWindowChanges();
            if (list)
                dropDemo();
        }
        MainWindowFixture::TearDown();
    }
    void dropDemo()
    {
        // The view goes before the table it selects from. Each DROP may fail when the object is
        // absent, as on a first run; the error is swallowed and COMMIT still follows each attempt.
        for (const QString &sql : {"DROP VIEW " + owner + ".LU_GR_V", "DROP TABLE " + owner + ".LU_GR_T"}) {
            try {
                list->Session().ExecSQL(sql);
            } catch (const std::exception &) {
            }
            list->Session().ExecSQL("COMMIT");
        }
    }
    // grantee -> "SIDU" values as the dictionary holds them now.
    QMap<QString, QString> grantsOf(const QString &name)
    {
        QMap<QString, QString> found;
        // A later row for the same grantee overwrites an earlier one. A row with Select Y and the
        // rest N becomes "YNNN".
        for (const TableGrantRow &r : LoadTableGrants(list->Session(), owner, name))
            found[r.Grantee] = r.Select + r.Insert + r.Delete + r.Update;
        return found;
    }
    // Flattens each top-level row into its column texts joined by '|'. An empty cell leaves bars
    // side by side, as in "TARO|Y|||".
    QStringList listed(QTreeWidget *tree)
    {
        QStringList rows;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < tree->columnCount(); ++c)
                cells << tree->topLevelItem(i)->text(c);
            rows << cells.join('|');
        }
        return rows;
    }

    // The session's object list window, set in SetUp; it stays null until logOn returns, which
    // TearDown checks.
    TfrmObject *list = nullptr;
    QString owner;
};

TEST_F(GrantAndCross, privilegesPageRebuildsTheGrantsOfTheShownUsers)
{
    OpenObjectWindow(list, okTable, owner, "LU_GR_T", 0);
    TfrmTable *form = FindChildWindow<TfrmTable>();
    ASSERT_NE(form, nullptr);
    // Shows the privileges page, which is filled from the dictionary grants of the table.
    form->pagMain->setCurrentWidget(form->tabGrant);
    TfraGrant *frame = form->fraGrant;
    // At first only users holding a grant are listed: the owner with G in all four columns, and
    // TARO with Y only for SELECT. The checks stay disabled until a user is selected.
    EXPECT_EQ(listed(frame->lstGrant),
              QStringList({owner + "|G|G|G|G", "TARO|Y|||"})); // only users with a grant
    EXPECT_FALSE(frame->chkGrant->isEnabled());

    frame->rdoAllUsers->setChecked(true); // the window reloads its page
    QStringList users;
    // Listing all users brings in users without grants, while PUBLIC and MASTER are still kept out
    // of the rows.
    for (const GrantUserRow &r : frame->Rows())
        users << r.User;
    EXPECT_TRUE(users.contains("HANAKO") && users.contains("SCOTT")) << users.join(',').toStdString();
    EXPECT_FALSE(users.contains("PUBLIC") || users.contains("MASTER"));

    // HANAKO holds nothing and TARO holds SELECT, so the first check is mixed and the second
    // clear. Checking the second marks the form changed and enables compile.
    frame->SelectUsers({"HANAKO", "TARO"});
    EXPECT_TRUE(frame->chkGrant->isEnabled());
    EXPECT_EQ(frame->chkGrant->item(0)->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(frame->chkGrant->item(1)->checkState(), Qt::Unchecked);
    frame->chkGrant->item(1)->setCheckState(Qt::Checked); // INSERT for both
    EXPECT_TRUE(form->IsChanged());
    EXPECT_TRUE(form->actCompile->isEnabled());

    // The owner's items cannot be changed.
    frame->SelectUsers({owner});
    EXPECT_FALSE(frame->chkGrant->item(0)->flags() & Qt::ItemIsEnabled);

    QString previewed;
    // The handler is installed before the trigger, so the preview dialog shown during compile is
    // read and then started from inside that call.
    whenShown<TfrmDDLPreview>(
        main, [](TfrmDDLPreview *) { return true; },
        [&](TfrmDDLPreview *preview) {
            previewed = preview->txtSource->text();
            preview->btnStart->click();
        });
    form->actCompile->trigger();
    const QString target = owner + ".LU_GR_T";
    // Each shown user except the owner is rebuilt with REVOKE ALL followed by one GRANT per held
    // privilege. TARO therefore keeps SELECT and gains INSERT, and no statement revokes from the
    // owner.
    EXPECT_TRUE(previewed.contains("REVOKE ALL ON " + target + " FROM HANAKO\n;\nGRANT INSERT ON " +
                                   target + " TO HANAKO\n;"))
        << previewed.toStdString();
    EXPECT_TRUE(previewed.contains("REVOKE ALL ON " + target + " FROM TARO\n;\nGRANT SELECT ON " +
                                   target + " TO TARO\n;\nGRANT INSERT ON " + target + " TO TARO"))
        << previewed.toStdString();
    EXPECT_FALSE(previewed.contains("FROM " + owner));

    // Read back, HANAKO holds only INSERT and TARO holds SELECT and INSERT. SCOTT was shown but
    // never selected, so it has either no row or an all-N row.
    const auto grants = grantsOf("LU_GR_T");
    EXPECT_EQ(grants.value(owner), "GGGG");
    EXPECT_EQ(grants.value("HANAKO"), "NYNN");
    EXPECT_EQ(grants.value("TARO"), "YYNN");
    EXPECT_FALSE(grants.contains("SCOTT") && grants.value("SCOTT") != "NNNN");
}

TEST_F(GrantAndCross, grantWindowGrantsOnEverySelectedObjectAndRevokesListedGrants)
{
    // Selects the demo table and view in the object list; the grant window takes them as targets
    // in that order, each with its kind.
    SelectListRows(list, {owner}, {"LU_GR_T", "LU_GR_V"});
    TfrmGrant *form = TfrmGrant::Open(list);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "権限付与 - " + list->Session().Caption());
    EXPECT_EQ(form->Targets(), (QList<GrantTarget>{{owner, "LU_GR_T", okTable},
                                                   {owner, "LU_GR_V", okView}}));
    // The lower list has one row per existing grant, here only TARO's on the table. Exec stays
    // disabled until a user is chosen.
    EXPECT_EQ(listed(form->lstGrant), QStringList({owner + "|TARO|" + owner + ".LU_GR_T"}));
    EXPECT_FALSE(form->actExec->isEnabled());

    // TARO holds SELECT on one of the two: grayed; running without touching it revokes it.
    for (int i = 0; i < form->lstUser->topLevelItemCount(); ++i)
        form->lstUser->topLevelItem(i)->setSelected(form->lstUser->topLevelItem(i)->text(0) == "TARO");
    EXPECT_EQ(form->chkGrant->item(0)->checkState(), Qt::PartiallyChecked);
    // Checking item 3, the fourth privilege, grants it on both targets. The mixed SELECT left
    // untouched is revoked, giving NNNY on the table and the view alike.
    form->chkGrant->item(3)->setCheckState(Qt::Checked);
    form->actExec->trigger();
    EXPECT_EQ(prompter.messages.takeLast(), "権限を付与しました。");
    EXPECT_EQ(grantsOf("LU_GR_T").value("TARO"), "NNNY");
    EXPECT_EQ(grantsOf("LU_GR_V").value("TARO"), "NNNY");
    // After the run the checks reload from the new grants, so SELECT is now clear. The grants list
    // holds two rows, one per target.
    EXPECT_EQ(form->chkGrant->item(3)->checkState(), Qt::Checked);
    EXPECT_EQ(form->chkGrant->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(form->lstGrant->topLevelItemCount(), 2);

    // Revoke the listed grant on the view.
    for (int i = 0; i < form->lstGrant->topLevelItemCount(); ++i)
        form->lstGrant->topLevelItem(i)->setSelected(
            form->lstGrant->topLevelItem(i)->text(2).endsWith("LU_GR_V"));
    // Only the view's row is selected, so only that grant goes and the table's row remains.
    form->actRevoke->trigger();
    EXPECT_EQ(prompter.messages.takeLast(), "アクセス権限を取り消しました。");
    EXPECT_EQ(listed(form->lstGrant), QStringList({owner + "|TARO|" + owner + ".LU_GR_T"}));
    EXPECT_FALSE(grantsOf("LU_GR_V").contains("TARO") &&
                 grantsOf("LU_GR_V").value("TARO") != "NNNN");

    // An index among the targets refuses the run; one window per session.
    SelectListRows(list, {owner}, {"LU_GR_T", "LU_GR_IX"});
    // Open hands back the window already open for this session, now with the new selection, index
    // included, as its targets.
    EXPECT_EQ(TfrmGrant::Open(list), form);
    form->actExec->trigger();
    // With an index among the targets, the run ends in this message.
    EXPECT_EQ(prompter.messages.takeLast(), "テーブル、もしくはビューを選択して下さい。");
}

TEST_F(GrantAndCross, aGrantTheServerOnlyWarnsAboutIsReportedAsNotDone)
{
    // Another user's table: the DBA holds no grant option on it, and the server says only a
    // warning. Read back, nothing changed, and the window says so.
    SelectListRows(list, {"SCOTT"}, {"DEPT"});
    TfrmGrant *form = TfrmGrant::Open(list);
    ASSERT_NE(form, nullptr);
    for (int i = 0; i < form->lstUser->topLevelItemCount(); ++i)
        form->lstUser->topLevelItem(i)->setSelected(form->lstUser->topLevelItem(i)->text(0) == "TARO");
    // Checks SELECT for TARO on SCOTT.DEPT.
    form->chkGrant->item(0)->setCheckState(Qt::Checked);
    form->actExec->trigger();
    const QString message = prompter.messages.takeLast();
    // Instead of the success text, the message names the target and the privilege the server did
    // not apply.
    EXPECT_TRUE(message.startsWith("次の権限は、サーバーで付与または取り消しされませんでした。\nSCOTT.DEPT: SELECT"))
        << message.toStdString();
    EXPECT_NE(message, "権限を付与しました。");
    QString taro;
    // Reads the dictionary directly; TARO's SELECT on DEPT must not have become Y.
    for (const TableGrantRow &r : LoadTableGrants(list->Session(), "SCOTT", "DEPT"))
        if (r.Grantee == "TARO")
            taro = r.Select;
    EXPECT_NE(taro, "Y");
}

TEST_F(GrantAndCross, crossPagesShowTheDemoViewChain)
{
    // Page index 3 lands on the view's cross-reference tab, as the next check confirms.
    OpenObjectWindow(list, okView, "SCOTT", "V_DEPT_TOP", 3);
    auto *view = FindChildWindow<TfrmView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->pagMain->currentWidget(), view->tabCross);
    // The first tree lists what the view uses, one name per line with one more tab per level: the
    // view, the view it reads, the view below that, then two tables.
    QStringList uses = TfraCross::TreeText(view->fraCross->lstTree1).split('\n');
    ASSERT_EQ(uses.size(), 5) << uses.join('\n').toStdString();
    // The last two lines are siblings whose order is not fixed, so they are sorted before
    // comparing.
    std::sort(uses.begin() + 3, uses.end());
    EXPECT_EQ(uses, QStringList({"SCOTT.V_DEPT_TOP", "\tSCOTT.V_DEPT_SAL", "\t\tSCOTT.V_EMP",
                                 "\t\t\tSCOTT.DEPT", "\t\t\tSCOTT.EMP"}));
    // The second tree, which holds the users of the view, contains only the view itself.
    EXPECT_EQ(TfraCross::TreeText(view->fraCross->lstTree2), "SCOTT.V_DEPT_TOP");

    // The cross-reference action opens tables on that page and passes routines over.
    SelectListRows(list, {"SCOTT"}, {"EMP", "GET_DEPT_NAME"});
    list->RunObjectAction("ObjectCross");
    auto *table = FindChildWindow<TfrmTable>();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->pagMain->currentWidget(), table->tabCross);
    // In EMP's used-by tree the primary key appears in parentheses, each view sits one tab deeper
    // than the view it reads, and the trigger sits directly under the table.
    const QString usedBy = TfraCross::TreeText(table->fraCross->lstTree2);
    for (const char *line : {"\n\tSCOTT.(PK_EMP)", "\n\tSCOTT.V_EMP\n", "\n\t\tSCOTT.V_DEPT_SAL\n",
                             "\n\t\t\tSCOTT.V_DEPT_TOP", "\n\tSCOTT.TRG_EMP_SAL"})
        EXPECT_TRUE(usedBy.contains(line)) << line << "\n" << usedBy.toStdString();
    EXPECT_EQ(TfraCross::TreeText(table->fraCross->lstTree1), "SCOTT.EMP");
    // Counts child windows that are forms, leaving out the object list itself.
    int windows = 0;
    for (QWidget *w : main->ChildWindows())
        windows += qobject_cast<TluForm *>(w) && w != list ? 1 : 0;
    EXPECT_EQ(windows, 2); // the view and the table, no routine window

    // Without views nothing below a view is listed.
    table->fraCross->btnTree1View->setChecked(false);
    // ShowCrossReference rebuilds the page for SCOTT.EMP with the view button cleared; afterwards
    // no name containing V_ remains in the used-by tree.
    table->fraCross->ShowCrossReference("SCOTT", "EMP");
    EXPECT_FALSE(TfraCross::TreeText(table->fraCross->lstTree2).contains("V_"));
}

} // namespace
