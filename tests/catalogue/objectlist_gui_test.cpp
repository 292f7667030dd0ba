/*
 * Exercises the object list window from start to finish against the database reached through
 * testLogon. It covers logging on, the user and kind tree, the columns each list query fills,
 * search, sessions, opening, deleting and renaming objects, menus and shortcuts, the work space,
 * copying and full-text search. Most tests create a window with CreateObjectList, pick a tree node
 * with SelectNode, set the search box and call ReloadList before reading the rows. Window and
 * script factories are registered per test and record what they are asked to open. Messages are
 * read back from the prompter. Tests that create objects drop them first and clean up afterwards,
 * so a rerun starts from the same schema.
 */
#include "app/fmain.h"
#include "base/globals.h"
#include "base/luregistry.h"
#include "components/lusub.h"
#include "base/workspace.h"
#include "app/workspaceview.h"
#include "catalogue/fgrep.h"
#include "catalogue/fobject.h"
#include "catalogue/fproject.h"
#include "catalogue/objectkinds.h"
#include "platform/keychain.h"

#include "mainwindowfixture.h"
#include "qtprint.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ObjectListWindow : public MainWindowFixture<>
{
protected:
    void TearDown() override
    {
        // The factories are process-wide and capture the test's locals.
        for (int kind : registered)
            RegisterObjectWindow(kind, nullptr);
        MainWindowFixture::TearDown();
    }

    // Registers a window factory for this test only.
    void registerWindow(int kind, ObjectWindowFactory factory)
    {
        // Only kinds registered through this method are cleared in TearDown; a direct call to
        // RegisterObjectWindow would outlive the test.
        registered.insert(kind);
        RegisterObjectWindow(kind, std::move(factory));
    }

    static LogonValues scott() { return testLogon(); }

    // Rows of the list as name -> the texts of every column.
    static QMap<QString, QStringList> rows(QTreeWidget *list)
    {
        // Rows are keyed by the first column, the object name. A later row with the same name
        // replaces an earlier one, as QMap::insert does.
        QMap<QString, QStringList> r;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QStringList texts;
            for (int c = 0; c < list->columnCount(); ++c)
                texts << list->topLevelItem(i)->text(c);
            r.insert(texts.first(), texts);
        }
        return r;
    }

    // Kinds registered by the current test, all cleared again in TearDown.
    QSet<int> registered;
};

} // namespace

TEST_F(ObjectListWindow, logonBuildsTheTreeAndAKindNodeListsItsObjects)
{
    TfrmObject *w = CreateObjectList(scott());
    ASSERT_NE(w, nullptr);
    // The title joins the list caption, the user and the database.
    EXPECT_EQ(w->windowTitle(),
              "オブジェクトリスト - " + scott().UserID + " @ " + scott().Database);
    // Each logon adds one entry, user @ database, and the new window becomes the current session.
    EXPECT_EQ(main->SessionTexts(), QStringList{scott().UserID + " @ " + scott().Database});
    EXPECT_EQ(main->CurrentSession(), w);

    // User-first order: the logon user's node holds the kinds.
    QTreeWidgetItem *root = w->lstTree->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), scott().Database);
    // The path is user then kind. ReloadList(false) fills the list from the selected node and the
    // search box.
    ASSERT_TRUE(w->SelectNode({"SCOTT", "TABLE"}));
    w->ReloadList(false);
    // With TreeData off, a kind node still lists through the generic all-kinds query with six
    // columns. The next test turns TreeData on and gets the table query instead.
    EXPECT_EQ(w->CurrentListQuery(), ListQuery::AllKinds);
    EXPECT_EQ(w->lstObject->columnCount(), 6);
    const auto tables = rows(w->lstObject);
    ASSERT_TRUE(tables.contains("EMP")) << w->LastStatement().toStdString();
    ASSERT_TRUE(tables.contains("DEPT"));
    EXPECT_FALSE(tables.contains("V_EMP")); // views are not tables
    const QStringList emp = tables.value("EMP");
    EXPECT_EQ(emp[1], "SCOTT");
    EXPECT_EQ(emp[2], "TABLE");
    // The created and changed times must read as four-digit year, month and day separated by
    // slashes, then hours, minutes and seconds.
    const QRegularExpression stamp("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}$");
    EXPECT_TRUE(stamp.match(emp[3]).hasMatch()) << emp[3].toStdString();
    EXPECT_TRUE(stamp.match(emp[4]).hasMatch()) << emp[4].toStdString();
    EXPECT_FALSE(emp[5].isEmpty()); // the table's comment
    // Status field 2 reports the number of rows listed.
    EXPECT_EQ(main->StatusText(2), QString::number(tables.size()) + "個のオブジェクトがあります。");

    // Every kind of the demo schema appears under the user with its own icon kind.
    ASSERT_TRUE(w->SelectNode({"SCOTT"}));
    w->ReloadList(false);
    QSet<int> kinds;
    for (int i = 0; i < w->lstObject->topLevelItemCount(); ++i)
        kinds.insert(w->lstObject->topLevelItem(i)->data(0, Qt::UserRole + 1).toInt());
    for (int k :
         {okTable, okIndex, okView, okProcedure, okFunction, okTrigger, okSequence, okConstraint})
        EXPECT_TRUE(kinds.contains(k)) << k;
}

TEST_F(ObjectListWindow, treeDataShowsTheTableColumnsAndPartitions)
{
    // Option is global. With TreeData on, a kind node uses its own query, which has kind-specific
    // columns.
    Option.TreeData = true;
    TfrmObject *w = CreateObjectList(scott());
    ASSERT_TRUE(w->SelectNode({"SCOTT", "TABLE"}));
    w->ReloadList(false);
    EXPECT_EQ(w->CurrentListQuery(), ListQuery::Table);
    ASSERT_EQ(w->lstObject->columnCount(), 9);
    EXPECT_EQ(w->lstObject->headerItem()->text(3), "RDエリア名");
    const auto tables = rows(w->lstObject);
    ASSERT_TRUE(tables.contains("SALES"));
    // A partitioned table shows (PARTITION) in the area column instead of a single area name.
    EXPECT_EQ(tables.value("SALES")[3], "(PARTITION)");
    ASSERT_TRUE(tables.contains("EMP"));
    EXPECT_NE(tables.value("EMP")[3], "(PARTITION)");
    EXPECT_EQ(tables.value("EMP")[7], "Y"); // primary key
    // Column 5 is right-aligned, checked here on the first row.
    EXPECT_EQ(w->lstObject->topLevelItem(0)->textAlignment(5) & Qt::AlignRight, Qt::AlignRight);
}

TEST_F(ObjectListWindow, searchTextNarrowsTheListAndIsRemembered)
{
    TfrmObject *w = CreateObjectList(scott());
    ASSERT_TRUE(w->SelectNode({"SCOTT"}));
    w->cmbFind->lineEdit()->setFocus();
    // The text is typed in lower case. The query searches for it in upper case with wildcards on
    // both sides, and it is saved as the first entry in the combo box.
    QTest::keyClicks(w->cmbFind->lineEdit(), "emp");
    w->ReloadList(false);
    EXPECT_TRUE(w->LastStatement().contains("\"NAME\" LIKE '%EMP%'"))
        << w->LastStatement().toStdString();
    const auto found = rows(w->lstObject);
    ASSERT_FALSE(found.isEmpty());
    for (const QString &name : found.keys())
        EXPECT_TRUE(name.contains("EMP")) << name.toStdString();
    EXPECT_EQ(w->cmbFind->itemText(0), "EMP");

    // The full-text search path ignores the search box.
    w->ReloadList(true);
    EXPECT_GT(w->lstObject->topLevelItemCount(), found.size());
}

TEST_F(ObjectListWindow, twoSessionsAndClosingOne)
{
    TfrmObject *first = CreateObjectList(scott());
    const LogonValues dba = testLogon(true);
    TfrmObject *second = CreateObjectList(dba);
    EXPECT_EQ(main->SessionTexts().size(), 2);
    // testLogon(true) logs on with DBA rights.
    EXPECT_TRUE(second->Session().IsDBA);
    // A DBA sees every user in the tree.
    QStringList users;
    for (int i = 0; i < second->lstTree->topLevelItem(0)->childCount(); ++i)
        users << second->lstTree->topLevelItem(0)->child(i)->text(0);
    // The users sit under the database node, so the DBA's tree also lists users other than the
    // logon user.
    EXPECT_TRUE(users.contains("SCOTT") && users.contains("HANAKO"))
        << users.join(',').toStdString();

    // QPointer turns null once the window is deleted. The deletion is deferred, so the posted
    // DeferredDelete events are delivered first.
    QPointer<TfrmObject> guard(second);
    // Closing the window's parent ends the session and removes it from the session list.
    ASSERT_TRUE(second->parentWidget()->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    // Only the first session remains in the list.
    EXPECT_EQ(main->SessionTexts(), QStringList{first->SessionText()});
}

TEST_F(ObjectListWindow, failedLogonLeavesNoWindow)
{
    LogonValues wrong = scott();
    wrong.Password = "wrong-password";
    // A refused logon throws out of CreateObjectList and must leave neither a session entry nor a
    // child window behind.
    EXPECT_ANY_THROW(CreateObjectList(wrong));
    EXPECT_TRUE(main->SessionTexts().isEmpty());
    EXPECT_TRUE(main->ChildWindows().isEmpty());
}

TEST_F(ObjectListWindow, openingAKindWithoutWindowSaysSo)
{
    TfrmObject *w = CreateObjectList(scott());
    // No factory is registered for tables yet, so a message is shown instead of a window.
    OpenObjectWindow(w, okTable, "SCOTT", "EMP", 0);
    EXPECT_EQ(prompter.messages, QStringList{"この画面はまだ利用できません。"});

    QStringList opened;
    registerWindow(okIndex,
                   [&](SessionWindow *, const QString &schema, const QString &name, int tab, int) {
                       opened << schema + "." + name + "/" + QString::number(tab);
                   });
    // An index partition opens its index's window. The part from the dot onward is cut from the
    // name, and the tab is passed on unchanged.
    OpenObjectWindow(w, okIndexPartition, "SCOTT", "IX_SALES.P1", 2);
    EXPECT_EQ(opened, QStringList{"SCOTT.IX_SALES/2"});
}

TEST_F(ObjectListWindow, openDefinitionFindsTheNamedObjects)
{
    TfrmObject *w = CreateObjectList(scott());
    QStringList opened;
    auto record = [&](SessionWindow *, const QString &schema, const QString &name, int tab, int) {
        opened << schema + "." + name + "/" + QString::number(tab);
    };
    registerWindow(okTable, record);
    registerWindow(okView, record);
    // OpenMode 2 shows up as the tab in each call. Names are trimmed and upper-cased and may carry
    // a schema. The return value is how many objects were opened.
    Option.OpenMode = 2;
    EXPECT_EQ(OpenDefinitionOfName(w, "emp"), 1);
    EXPECT_EQ(OpenDefinitionOfName(w, " scott.v_emp "), 1);
    EXPECT_EQ(OpenDefinitionOfName(w, "NO_SUCH_OBJECT"), 0);
    EXPECT_EQ(OpenDefinitionOfName(w, "x' OR '1'='1"), 0); // bound, never spliced
    EXPECT_EQ(opened, QStringList({"SCOTT.EMP/2", "SCOTT.V_EMP/2"}));
}

TEST(ConfiguredUsersDialog, okNeedsAtLeastOneCheckedUser)
{
    RecordingPrompter prompter;
    TluPrompter *previous = SetPrompter(&prompter);
    // All four users are offered, and hr starts checked. Checks match any case and are reported in
    // upper case, as scott and HR show.
    TfrmProject dialog({"SCOTT", "HR", "PUBLIC", "MASTER"}, {"hr"});
    EXPECT_EQ(dialog.CheckedUsers(), QStringList{"HR"});
    dialog.SetChecked({});
    // Accepting with no user checked shows a message and leaves the dialog rejected.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(prompter.messages, QStringList{"所属するユーザーを最低一つは選択して下さい。"});
    dialog.SetChecked({"scott", "PUBLIC"});
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.CheckedUsers(), QStringList({"SCOTT", "PUBLIC"}));
    // SetPrompter returned the prompter it replaced, and that one is put back here.
    SetPrompter(previous);
}

TEST_F(ObjectListWindow, escapeStopsALongLoadAndKeepsTheRowsSoFar)
{
    // A DBA at the database node lists every user's objects, which gives enough rows for the load
    // to be broken off part way.
    const LogonValues dba = testLogon(true);
    TfrmObject *w = CreateObjectList(dba);
    ASSERT_TRUE(w->SelectNode({}));
    w->ReloadList(false);
    const int all = w->lstObject->topLevelItemCount();
    ASSERT_GT(all, 64) << "the database node lists every user's objects";

    // Escape arrives while rows are being read.
    QCoreApplication::postEvent(w->lstObject,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    // The key press is posted, not sent, so it waits in the queue until the load handles events
    // while reading rows.
    w->ReloadList(false);
    const int kept = w->lstObject->topLevelItemCount();
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, all);
    // The status counts the rows that were kept, not every row.
    EXPECT_EQ(main->StatusText(2), QString::number(kept) + "個のオブジェクトがあります。");
}

TEST_F(ObjectListWindow, deleteDropsTheSelectedObjectsAndKeepsThoseWithoutStatement)
{
    TfrmObject *w = CreateObjectList(scott());
    HiRDBSession &s = w->Session();
    // Dropping first lets a rerun after a failed run start clean.
    for (const char *sql :
         {"DROP VIEW IF EXISTS SCOTT.LU_DEL_V", "DROP TABLE IF EXISTS SCOTT.LU_DEL_T",
          "DROP FUNCTION IF EXISTS SCOTT.LU_DEL_F(integer, varchar)",
          "DROP SEQUENCE IF EXISTS SCOTT.LU_DEL_S"})
        s.ExecSQL(sql);
    s.ExecSQL("CREATE TABLE SCOTT.LU_DEL_T (A INTEGER)");
    s.ExecSQL("CREATE VIEW SCOTT.LU_DEL_V AS SELECT DEPTNO FROM SCOTT.DEPT");
    // The function is dropped above by its argument types, so its signature must match that DROP.
    s.ExecSQL("CREATE FUNCTION SCOTT.LU_DEL_F(X INTEGER, Y VARCHAR) RETURNS INTEGER "
              "LANGUAGE SQL AS 'SELECT X'");
    s.ExecSQL("CREATE SEQUENCE SCOTT.LU_DEL_S");
    s.ExecSQL("COMMIT");

    ASSERT_TRUE(w->SelectNode({"SCOTT"}));
    // A LIKE pattern entered as is finds the four objects.
    w->cmbFind->setCurrentText("LU_DEL_%");
    w->ReloadList(false);
    ASSERT_EQ(w->lstObject->topLevelItemCount(), 4) << w->LastStatement().toStdString();
    w->lstObject->selectAll();
    // The confirmation is asked once for the whole selection, and a report follows that names the
    // objects that were not dropped.
    w->RunObjectAction("ObjectDelete");

    // The sequence has no DROP statement here: it stays and is named.
    ASSERT_EQ(w->lstObject->topLevelItemCount(), 1);
    EXPECT_EQ(w->lstObject->topLevelItem(0)->text(0), "LU_DEL_S");
    ASSERT_EQ(prompter.messages.size(), 2);
    EXPECT_EQ(prompter.messages[0], "オブジェクトを削除しますか？");
    EXPECT_TRUE(prompter.messages[1].startsWith("オブジェクトが削除されました。"));
    EXPECT_TRUE(prompter.messages[1].contains("SCOTT.LU_DEL_S"));
    w->ReloadList(false);
    EXPECT_EQ(w->lstObject->topLevelItemCount(), 1);
    s.ExecSQL("DROP SEQUENCE SCOTT.LU_DEL_S");

    // A refused DROP is shown with the server's text and ends the action; the row stays.
    s.ExecSQL("CREATE TABLE SCOTT.LU_DEL_T (A INTEGER)");
    // The view depends on the table, so the server refuses to drop the table.
    s.ExecSQL("CREATE VIEW SCOTT.LU_DEL_V AS SELECT A FROM SCOTT.LU_DEL_T");
    s.ExecSQL("COMMIT");
    w->cmbFind->setCurrentText("LU_DEL_T");
    w->ReloadList(false);
    ASSERT_EQ(w->lstObject->topLevelItemCount(), 1);
    w->lstObject->selectAll();
    prompter.messages.clear();
    w->RunObjectAction("ObjectDelete");
    EXPECT_EQ(w->lstObject->topLevelItemCount(), 1);
    ASSERT_EQ(prompter.messages.size(), 2);
    // The server's message names the dependent view in its own lower case.
    EXPECT_TRUE(prompter.messages[1].contains("lu_del_v")) << prompter.messages[1].toStdString();
    // ROLLBACK comes first, and the cleanup then commits on its own.
    s.ExecSQL("ROLLBACK");
    s.ExecSQL("DROP VIEW SCOTT.LU_DEL_V");
    s.ExecSQL("DROP TABLE SCOTT.LU_DEL_T");
    s.ExecSQL("COMMIT");
}

TEST_F(ObjectListWindow, renamingATableInPlaceRunsTheRenameAndRestoresOnError)
{
    TfrmObject *w = CreateObjectList(scott());
    HiRDBSession &s = w->Session();
    s.ExecSQL("DROP TABLE IF EXISTS SCOTT.LU_REN_A");
    s.ExecSQL("DROP TABLE IF EXISTS SCOTT.LU_REN_B");
    s.ExecSQL("CREATE TABLE SCOTT.LU_REN_A (X INTEGER)");
    s.ExecSQL("COMMIT");
    ASSERT_TRUE(w->SelectNode({"SCOTT", "TABLE"}));
    w->cmbFind->setCurrentText("LU_REN_%");
    w->ReloadList(false);
    ASSERT_EQ(w->lstObject->topLevelItemCount(), 1);
    QTreeWidgetItem *row = w->lstObject->topLevelItem(0);
    ASSERT_TRUE(row->flags() & Qt::ItemIsEditable); // the user's own table

    // Setting the text the way the in-place editor would runs the rename. The caption then shows
    // the name in upper case.
    row->setText(0, "lu_ren_b"); // as typed in the list
    EXPECT_EQ(row->text(0), "LU_REN_B");
    // Committed here before the existence checks.
    s.ExecSQL("COMMIT");
    EXPECT_TRUE(s.ObjectExists("SCOTT", "LU_REN_B", "TABLE"));
    EXPECT_FALSE(s.ObjectExists("SCOTT", "LU_REN_A", "TABLE"));

    // A name the server refuses: the old caption comes back and the error is shown.
    s.ExecSQL("CREATE TABLE SCOTT.LU_REN_A (X INTEGER)");
    s.ExecSQL("COMMIT");
    prompter.messages.clear();
    // LU_REN_A exists again, so renaming to it is refused.
    row->setText(0, "LU_REN_A");
    // The row keeps the caption it had before the edit.
    EXPECT_EQ(row->text(0), "LU_REN_B");
    EXPECT_EQ(prompter.messages.size(), 1);
    s.ExecSQL("ROLLBACK");
    s.ExecSQL("DROP TABLE SCOTT.LU_REN_A");
    s.ExecSQL("DROP TABLE SCOTT.LU_REN_B");
    s.ExecSQL("COMMIT");
}

TEST_F(ObjectListWindow, menusFollowTheSelectedNode)
{
    TfrmObject *w = CreateObjectList(scott());
    QStringList created;
    registerWindow(okView,
                   [&](SessionWindow *, const QString &schema, const QString &name, int tab, int) {
                       created << schema + "." + name + "/" + QString::number(tab);
                   });

    auto texts = [](QMenu &menu) {
        QStringList t;
        for (QAction *a : menu.actions()) {
            if (!a->isSeparator())
                t << a->text();
        }
        return t;
    };

    // On a kind node the generic new item creates that kind for the logon user.
    ASSERT_TRUE(w->SelectNode({"SCOTT", "VIEW"}));
    // SelectedKindNode gives the kind of a kind node and 0 for a user node.
    EXPECT_EQ(w->SelectedKindNode(), okView);
    QMenu objectMenu;
    w->FillObjectMenu(objectMenu);
    // On a kind node the menu starts with the plain New item.
    EXPECT_EQ(texts(objectMenu).first(), "新規作成(&N)");
    // The open items carry no accelerators here (the work space's menu keeps its own).
    for (const char *open : {"定義情報を開く", "ソースを開く", "データを開く"})
        EXPECT_TRUE(texts(objectMenu).contains(QString::fromUtf8(open))) << open;
    // New on a kind node calls that kind's factory with the logon user, an empty name and tab 0.
    w->RunObjectAction("ObjectNew");
    EXPECT_EQ(created, QStringList{"SCOTT./0"});
    // Nothing is selected in the list: the actions on selected rows are off.
    for (QAction *a : objectMenu.actions()) {
        // Open and Delete need selected rows, and none are selected.
        if (a->text() == "開く(&O)" || a->text() == "削除(&D)")
            EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    }

    // On a user node: the kinds in a sub-menu, and the tree offers to connect as that user.
    ASSERT_TRUE(w->SelectNode({"SCOTT"}));
    EXPECT_EQ(w->SelectedKindNode(), 0);
    QMenu userMenu;
    w->FillObjectMenu(userMenu);
    EXPECT_EQ(texts(userMenu).first(), "新規オブジェクト");
    QMenu treeMenu;
    // The tree menu offers to connect only on a user node, and the area information item appears
    // only on the root.
    w->FillTreeMenu(treeMenu, w->lstTree->currentItem());
    EXPECT_EQ(texts(treeMenu).first(), "接続(&C)");
    EXPECT_FALSE(texts(treeMenu).contains("RDエリア情報(&T)"));
    QMenu rootMenu;
    w->FillTreeMenu(rootMenu, w->lstTree->topLevelItem(0));
    EXPECT_FALSE(texts(rootMenu).contains("接続(&C)"));
    EXPECT_TRUE(texts(rootMenu).contains("RDエリア情報(&T)"));
}

TEST_F(ObjectListWindow, objectMenuShowsTheKeysTheMainWindowsActionsHaveNow)
{
    TfrmObject *w = CreateObjectList(scott());
    ASSERT_TRUE(w->SelectNode({"SCOTT", "TABLE"}));
    // Shortcuts are set in the global options and applied by the main window. An empty entry
    // clears the action's key.
    Option.Shortcuts.insert("ObjectOpen", "Ctrl+Shift+O");
    Option.Shortcuts.insert("ObjectScript", "");
    Option.Shortcuts.insert("EditDelete", "Ctrl+D");
    main->ApplyShortcuts();

    QMenu menu;
    w->FillObjectMenu(menu);
    auto keyOf = [&](const char *text) {
        for (QAction *a : menu.actions()) {
            if (a->text() == QString::fromUtf8(text))
                return a->shortcut().toString(QKeySequence::PortableText);
        }
        return QStringLiteral("<missing>");
    };
    // The keys are read from the context menu's actions, which reflect the main window's actions
    // after ApplyShortcuts.
    EXPECT_EQ(keyOf("開く(&O)"), "Ctrl+Shift+O");
    EXPECT_EQ(keyOf("スクリプト出力(&S)"), "");
    // The list's delete follows the edit menu's delete.
    EXPECT_EQ(keyOf("削除(&D)"), "Ctrl+D");
}

TEST_F(ObjectListWindow, theMainWindowsObjectMenuIsTheListsContextMenu)
{
    TfrmObject *w = CreateObjectList(scott());
    ASSERT_TRUE(w->SelectNode({"SCOTT", "TABLE"}));
    w->lstObject->selectAll();
    auto *mnuObject = main->findChild<QMenu *>(QStringLiteral("mnuObject"));
    ASSERT_NE(mnuObject, nullptr);
    // Twice: each opening rebuilds it.
    for (int round = 0; round < 2; ++round) {
        // aboutToShow is emitted directly, as opening the menu would emit it.
        emit mnuObject->aboutToShow();
        QMenu context;
        w->FillObjectMenu(context);
        // A std::function lets the lambda call itself for sub-menus. Each item is its text before
        // any tab, with [off] added when disabled, and separators appear as a dash.
        std::function<QStringList(QMenu *)> items = [&](QMenu *menu) {
            QStringList t;
            for (QAction *a : menu->actions()) {
                t << (a->isSeparator() ? QStringLiteral("-")
                                       : a->text().section(u'\t', 0, 0) +
                                             (a->isEnabled() ? QString() : QStringLiteral("[off]")));
                if (a->menu())
                    t << items(a->menu());
            }
            return t;
        };
        // The menu bar's object menu and the list's context menu must hold the same items in the
        // same enabled state.
        EXPECT_EQ(items(mnuObject), items(&context));
        for (const char *text : {"実行(&E)", "印刷(&P)", "統計情報(&A)", "コメントチェック(&O)",
                                 "コピー(&C)", "貼り付け(&V)", "ワークスペースに追加(&W)",
                                 "ユーザー定義コマンド(&U)", "レポート出力(&X)"})
            EXPECT_TRUE(items(mnuObject).join(u'|').contains(QString::fromUtf8(text))) << text;
        // The menu bar's copy shows its keys as text, so no key is claimed twice.
        for (QAction *a : mnuObject->actions())
            EXPECT_TRUE(a->shortcut().isEmpty()) << a->text().toStdString();
    }
}

TEST_F(ObjectListWindow, selectedRowsGoToTheWorkSpaceOnce)
{
    TfrmObject *w = CreateObjectList(scott());
    ASSERT_TRUE(w->SelectNode({"SCOTT", "TABLE"}));
    w->cmbFind->setCurrentText("DEPT");
    w->ReloadList(false);
    ASSERT_EQ(w->lstObject->topLevelItemCount(), 1);
    w->lstObject->selectAll();
    w->RunObjectAction("ObjectWorkSpace");
    w->RunObjectAction("ObjectWorkSpace"); // already there: not added again
    // Flush writes the registry, so LoadWorkSpace reads what was stored.
    Registry->Flush();
    const QList<TluWorkSpace> stored = LoadWorkSpace(*Registry);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].ObjectType, okTable);
    EXPECT_EQ(stored[0].Title, "DEPT (SCOTT)");
    EXPECT_EQ(stored[0].ObjectName, "DEPT");
    // Connect holds the session text of the window the rows came from.
    EXPECT_EQ(stored[0].Connect, w->SessionText());
}

TEST_F(ObjectListWindow, wholeRowSelectionFollowsTheSetting)
{
    TfrmObject *w = CreateObjectList(scott());
    ASSERT_TRUE(w->SelectNode({"SCOTT", "TABLE"}));
    w->cmbFind->setCurrentText("DEPT");
    w->ReloadList(false);
    ASSERT_EQ(w->lstObject->topLevelItemCount(), 1);
    const QColor highlight = w->lstObject->palette().color(QPalette::Highlight);
    // A selected cell of the list as its delegate draws it: the colour at its right end,
    // away from the text.
    auto drawnSelected = [&](int column) {
        QImage image(80, 18, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QStyleOptionViewItem option;
        option.initFrom(w->lstObject);
        option.rect = image.rect();
        option.state |= QStyle::State_Selected | QStyle::State_Enabled | QStyle::State_Active;
        option.palette.setCurrentColorGroup(QPalette::Active);
        option.showDecorationSelected = true; // as the list's rows are selected whole
        option.widget = w->lstObject;
        QPainter painter(&image);
        w->lstObject->itemDelegate()->paint(
            &painter, option, w->lstObject->model()->index(0, column));
        painter.end();
        // Pixel (77,9) is near the right end of the 80 by 18 image, at mid-height, where no text
        // is drawn.
        return image.pixelColor(77, 9) == highlight;
    };
    // Column 0 is highlighted either way; column 2 is highlighted only when whole rows are
    // selected.
    for (const bool rowSelect : {true, false}) {
        Option.RowSelect = rowSelect;
        w->ApplyListOptions(false);
        EXPECT_TRUE(drawnSelected(0)) << rowSelect;
        EXPECT_EQ(drawnSelected(2), rowSelect);
        EXPECT_EQ(w->lstObject->allColumnsShowFocus(), rowSelect);
    }
    // Resets the global option so later tests start with it off.
    Option.RowSelect = false;
}

TEST_F(ObjectListWindow, copyKeepsTheSelectedObjectsAndPutsTheirNamesOnTheClipboard)
{
    TfrmObject *w = CreateObjectList(scott());
    ASSERT_TRUE(w->SelectNode({"SCOTT", "TABLE"}));
    w->cmbFind->setCurrentText("DEPT");
    w->ReloadList(false);
    ASSERT_EQ(w->lstObject->topLevelItemCount(), 1);
    w->lstObject->selectAll();
    w->RunObjectAction("ObjectCopy");
    ASSERT_EQ(w->CopyList().size(), 1);
    EXPECT_EQ(w->CopyList()[0].schema, "SCOTT");
    EXPECT_EQ(w->CopyList()[0].name, "DEPT");
    EXPECT_EQ(w->CopyList()[0].kind, okTable);
    // The clipboard gets the object name as plain text.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "DEPT");

    // "印刷(&P)" prints the titles and the selected rows.
    const QStringList printed = w->SelectedRowsText().split('\n');
    ASSERT_EQ(printed.size(), 2);
    EXPECT_TRUE(printed[0].startsWith("オブジェクト名\t")) << printed[0].toStdString();
    EXPECT_TRUE(printed[1].startsWith("DEPT\tSCOTT")) << printed[1].toStdString();
}

namespace {

// Answers the row-count question with a value and the default box checked.
class CountPrompter : public RecordingPrompter
{
public:
    // Records the question as caption, prompt, initial value and numeric or text, joined by bars.
    // It then replaces the value with answer, ticks every option and returns true, as if OK had
    // been pressed.
    bool InputValue(const QString &caption, const QString &prompt, QString &value, bool numeric,
                    QList<TluInputOption> &options) override
    {
        asked << caption + '|' + prompt + '|' + value + '|' + (numeric ? "numeric" : "text");
        value = answer;
        for (TluInputOption &o : options)
            o.Checked = true;
        return true;
    }
    QString answer;
    QStringList asked;
};

TEST_F(ObjectListWindow, dataWithACountOpensEachSelectedObjectOnItsDataPage)
{
    CountPrompter counts;
    // counts is a local, so the prompter is switched back at the end of the test.
    SetPrompter(&counts);
    TfrmObject *w = CreateObjectList(scott());
    QStringList opened;
    registerWindow(okTable, [&](SessionWindow *, const QString &schema, const QString &name, int tab,
                                int rows) {
        opened << schema + "." + name + "/" + QString::number(tab) + "/" + QString::number(rows);
    });
    ASSERT_TRUE(w->SelectNode({"SCOTT", "TABLE"}));
    w->cmbFind->setCurrentText("DEPT");
    w->ReloadList(false);
    ASSERT_EQ(w->lstObject->topLevelItemCount(), 1);
    w->lstObject->selectAll();
    // The default row count is the value the question starts with.
    Option.DefTopRecord = 1000;

    counts.answer = "25";
    w->RunObjectAction("ObjectOpenDataTop");
    EXPECT_EQ(counts.asked,
              QStringList{"データを開く(件数指定)|レコード件数|1000|numeric"});
    // The rows from the answer reach the factory, and tab 2 is the data page.
    EXPECT_EQ(opened, QStringList{"SCOTT.DEPT/2/25"});
    EXPECT_EQ(Option.DefTopRecord, 25); // "既定値にする" was checked

    // A blank count opens with 0 (no limit) and leaves the default alone.
    counts.answer = "";
    w->RunObjectAction("ObjectOpenDataTop");
    // The blank answer reaches the factory as 0.
    EXPECT_EQ(opened.last(), "SCOTT.DEPT/2/0");
    EXPECT_EQ(Option.DefTopRecord, 25);
    SetPrompter(&prompter);
}

} // namespace

namespace {

TEST_F(ObjectListWindow, rowsDraggedOntoTheWorkSpaceAreAddedOnce)
{
    TfrmObject *w = CreateObjectList(scott());
    ASSERT_TRUE(w->SelectNode({"SCOTT", "TABLE"}));
    w->cmbFind->setCurrentText("DEPT");
    w->ReloadList(false);
    ASSERT_EQ(w->lstObject->topLevelItemCount(), 1);
    w->lstObject->selectAll();
    // What the list hands to a drag: its own format, read by the work space.
    const QModelIndexList rows = w->lstObject->selectionModel()->selectedRows();
    // mimeData returns a new object, which the unique_ptr frees at the end.
    std::unique_ptr<QMimeData> data(w->lstObject->model()->mimeData(rows));
    ASSERT_TRUE(data->hasFormat(kWorkSpaceMimeType));
    // The plain-text form of the data is the object name.
    EXPECT_EQ(data->text(), "DEPT");

    QWidget *target = main->WorkSpaceView()->viewport();
    for (int drop = 0; drop < 2; ++drop) { // the second drop finds it there already
        // The enter event must be accepted before the drop is delivered. The same data is then
        // dropped twice.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton,
                           Qt::NoModifier);
        QCoreApplication::sendEvent(target, &dropped);
    }
    Registry->Flush();
    const QList<TluWorkSpace> stored = LoadWorkSpace(*Registry);
    ASSERT_EQ(stored.size(), 1);
    // The stored title is the name followed by the schema in brackets.
    EXPECT_EQ(stored[0].Title, "DEPT (SCOTT)");
    EXPECT_EQ(stored[0].Connect, w->SessionText());
    // The view shows one entry as well.
    EXPECT_EQ(main->WorkSpaceView()->count(), 1);

    // Data of another kind is left to the list itself; damaged data adds nothing.
    EXPECT_TRUE(WorkSpaceFromDragData("garbage").isEmpty());
    // Encoding keeps duplicates; only the drop skips entries that are already stored.
    const QList<TluWorkSpace> two{stored[0], stored[0]};
    EXPECT_EQ(WorkSpaceFromDragData(WorkSpaceDragData(two)), two);
}

} // namespace

TEST_F(ObjectListWindow, fullTextSearchKeepsTheKindsItCannotSearchAndNamesThem)
{
    TfrmObject *w = CreateObjectList(scott());
    // Only tables write a script here, and each table's script holds its name.
    RegisterObjectScript(okTable, [](SessionWindow *, const QString &schema, const QString &name) {
        return QStringList{"CREATE TABLE " + schema + "." + name + " (X INT)"};
    });
    // Unregisters in its destructor, so the script factory is removed even when an ASSERT ends the
    // test early.
    struct Unregister
    {
        ~Unregister() { RegisterObjectScript(okTable, nullptr); }
    } unregister;
    ASSERT_TRUE(w->SelectNode({"SCOTT"}));
    w->ReloadList(false);
    const auto listed = [w] {
        QList<QPair<QString, QString>> r; // name, kind
        for (int i = 0; i < w->lstObject->topLevelItemCount(); ++i)
            r.append({w->lstObject->topLevelItem(i)->text(0),
                      w->lstObject->topLevelItem(i)->text(2)});
        return r;
    };
    const auto before = listed();
    QList<QPair<QString, QString>> expected;
    // Every non-table row should stay, and tables should stay only if their name holds EMP.
    for (const auto &row : before) {
        if (row.second != "TABLE" || row.first.contains("EMP"))
            expected.append(row);
    }
    ASSERT_NE(expected.size(), before.size()) << "the fixture needs a table without EMP";

    QStringList notSearched;
    // Searches the listed objects for emp. Rows that do not match are removed, while kinds without
    // a script are kept and reported.
    const int matches = GrepObjects(w, {"emp", GrepScope::Listed, false}, &notSearched);
    auto after = listed();
    std::sort(after.begin(), after.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(after, expected);
    // The return value counts every row left, including the kept kinds that were not searched.
    EXPECT_EQ(matches, expected.size());
    EXPECT_TRUE(notSearched.contains("VIEW")) << notSearched.join(',').toStdString();
    EXPECT_TRUE(notSearched.contains("SEQUENCE")) << notSearched.join(',').toStdString();
    EXPECT_FALSE(notSearched.contains("TABLE"));
    // removeDuplicates returning 0 shows that each kind is named only once.
    EXPECT_EQ(notSearched.removeDuplicates(), 0);

    // With nothing left unsearched, the done text stands alone. Otherwise the kinds follow after
    // CRLF, joined by 、.
    EXPECT_EQ(GrepDoneText({}), "検索を完了しました。");
    const QString told = GrepDoneText(notSearched);
    EXPECT_TRUE(told.startsWith("検索を完了しました。\r\n"));
    EXPECT_TRUE(told.endsWith(notSearched.join("、"))) << told.toStdString();
}
