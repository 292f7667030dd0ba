/*
 * Opens the session, lock, database and user listing windows through main window actions and tree
 * menus, and checks their rows against a live database. Tests that need a second session start the
 * fixture's LockHolder, which holds a table lock under a process ID the listings are searched for.
 * TearDown ends it before the base teardown. open triggers an action and returns the one child
 * window of the requested type, or null when there is none or more than one, so a refused open can
 * be told apart from a successful one.
 */
#include "admin/adminactions.h"
#include "admin/fdb.h"
#include "admin/flock.h"
#include "admin/fsession.h"
#include "admin/fuser.h"
#include "admin/fuserlist.h"
#include "admin/servercommand.h"
#include "catalogue/objectkinds.h"

#include "lockholder.h"
#include "mainwindowfixture.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

// The session, lock and database information windows on the demo database, opened from the
// main window's administration menu.

namespace {

class ListingWindows : public MainWindowFixture<>
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (IsSkipped())
            return;
        // The admin actions are installed after the base SetUp; open looks them up in main by
        // name.
        InstallAdminActions();
    }
    void TearDown() override
    {
        // Ends the holder even after a failed test, so no leftover session keeps its lock into the
        // next test.
        holder.end();
        MainWindowFixture::TearDown();
    }

    QString startLockHolder() { return holder.start(); }

    // Scans the top-level rows in order and returns the first whose column matches exactly. Null
    // means no such row, which the tests use to show a session has gone.
    static QTreeWidgetItem *rowOf(QTreeWidget *list, int column, const QString &text)
    {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(column) == text)
                return list->topLevelItem(i);
        return nullptr;
    }

    template <class T> T *open(const char *action)
    {
        main->Action(QString::fromLatin1(action))->trigger();
        const QList<T *> windows = childWindows<T>();
        // Several windows of one type count as a failure too, which is how the test that opens
        // AdminSession twice sees that the window was reused.
        return windows.size() == 1 ? windows.first() : nullptr;
    }

    LockHolder holder;
};

} // namespace

TEST_F(ListingWindows, theSessionWindowEndsAnotherSessionAfterAsking)
{
    ASSERT_NE(logOn(true), nullptr);
    const QString pid = startLockHolder();
    ASSERT_FALSE(pid.isEmpty());

    TfrmSession *form = open<TfrmSession>("AdminSession");
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("セッション情報 - ")));
    // Disconnect stays disabled until a row is selected.
    EXPECT_FALSE(form->btnDisconnect->isEnabled());
    // Column 1 holds the process ID, which is the key used to find the holder's row.
    QTreeWidgetItem *row = rowOf(form->lstSession, 1, pid);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(0), QStringLiteral("稼働中"));
    EXPECT_EQ(row->text(3), QStringLiteral("sds01"));
    EXPECT_EQ(row->text(5), QStringLiteral("lock_holder"));
    EXPECT_EQ(row->text(7), QStringLiteral("Y"));
    // The listing command's own session is not one to end.
    for (int i = 0; i < form->lstSession->topLevelItemCount(); ++i)
        EXPECT_NE(form->lstSession->topLevelItem(i)->text(5), QStringLiteral("pdcmd"));

    // Opening it again shows the open window.
    EXPECT_EQ(open<TfrmSession>("AdminSession"), form);

    // No: nothing ends.
    row->setSelected(true);
    EXPECT_TRUE(form->btnDisconnect->isEnabled());
    // The first question is answered No. The second call has no answer queued, and the holder
    // ends, so that run goes ahead.
    prompter.answers = {mrNo};
    form->actDisconnectExecute();
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("指定したセッションを切断しますか？")});
    EXPECT_TRUE(holder.running());

    prompter.messages.clear();
    form->actDisconnectExecute();
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("指定したセッションを切断しますか？")});
    // Waits up to 30 seconds for the holder to exit; its row is then gone from the listing.
    EXPECT_TRUE(holder.ends(30000));
    EXPECT_EQ(rowOf(form->lstSession, 1, pid), nullptr);
}

TEST_F(ListingWindows, aRefusedPdkillShowsTheFailureAndTheSessionStays)
{
    // A non-DBA logon, so the server refuses pdkill. The message starts with the failure text, a
    // blank line and the command with the process ID.
    ASSERT_NE(logOn(false), nullptr);
    const QString pid = startLockHolder();
    ASSERT_FALSE(pid.isEmpty());
    TfrmSession *form = open<TfrmSession>("AdminSession");
    ASSERT_NE(form, nullptr);
    QTreeWidgetItem *row = rowOf(form->lstSession, 1, pid);
    ASSERT_NE(row, nullptr) << prompter.messages.join(u'|').toStdString();
    row->setSelected(true);
    form->actDisconnectExecute();
    ASSERT_EQ(prompter.messages.size(), 2) << prompter.messages.join(u'|').toStdString();
    EXPECT_TRUE(prompter.messages[1].startsWith(kCommandFailedMessage +
                                                QStringLiteral("\r\n\r\npdkill ") + pid))
        << prompter.messages[1].toStdString();
    // The holder has not finished after a second, so its session survived the refused pdkill.
    EXPECT_FALSE(holder.process.waitForFinished(1000));
    row = rowOf(form->lstSession, 1, pid);
    ASSERT_NE(row, nullptr);

    // A process ID that would add arguments is refused before anything is asked or run.
    prompter.messages.clear();
    // Appending ";-a" to the ID is caught by the check on ";" and "'". That check runs before the
    // confirmation, so only its message appears.
    row->setText(1, pid + QStringLiteral(";-a"));
    row->setSelected(true);
    form->btnDisconnect->click();
    EXPECT_EQ(prompter.messages,
              QStringList{QStringLiteral("「プロセスID」に「;」または「'」は指定できません。")});
}

TEST_F(ListingWindows, theLockWindowShowsTheHeldTableLockOnce)
{
    ASSERT_NE(logOn(true), nullptr);
    const QString pid = startLockHolder();
    ASSERT_FALSE(pid.isEmpty());
    TfrmLock *form = open<TfrmLock>("AdminLock");
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("ロック情報 - ")));
    int tableLocks = 0;
    for (int i = 0; i < form->lstLock->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *lock = form->lstLock->topLevelItem(i);
        // Counts only the holder's TABLE rows; exactly one is expected, held in EX mode.
        if (lock->text(2) == pid && lock->text(4) == QStringLiteral("TABLE")) {
            ++tableLocks;
            EXPECT_EQ(lock->text(6), QStringLiteral("EX"));
            EXPECT_FALSE(lock->text(0).isEmpty());
        }
    }
    EXPECT_EQ(tableLocks, 1);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join(u'|').toStdString();
}

TEST_F(ListingWindows, theDatabaseWindowReadsEachPageWhenItIsChosen)
{
    ASSERT_NE(logOn(true), nullptr);
    TfrmDB *form = open<TfrmDB>("AdminDatabase");
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("データベース情報 - ")));
    ASSERT_EQ(form->lstGeneral->topLevelItemCount(), 7);
    EXPECT_EQ(form->lstGeneral->topLevelItem(0)->text(1), QStringLiteral("LUMA"));
    EXPECT_EQ(form->lstGeneral->topLevelItem(4)->text(1), QStringLiteral("ACTIVE"));
    // Only the general page is read when the window opens; the memory list stays empty until its
    // page is chosen.
    EXPECT_EQ(form->lstMemory->topLevelItemCount(), 0);

    form->pagDB->setCurrentWidget(form->lstMemory);
    EXPECT_GE(form->lstMemory->topLevelItemCount(), 1);
    EXPECT_FALSE(form->lstMemory->topLevelItem(0)->text(3).isEmpty());

    form->pagDB->setCurrentWidget(form->txtVersion);
    EXPECT_TRUE(form->txtVersion->toPlainText().startsWith(QStringLiteral("HiRDBの種類")));
    EXPECT_TRUE(form->txtVersion->toPlainText().contains(QStringLiteral(" : single")));
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join(u'|').toStdString();
}

TEST_F(ListingWindows, theUserListOpensOnlyForADbaAndMarksTheLogonUser)
{
    ASSERT_NE(logOn(false), nullptr);
    // For a non-DBA no window opens, so open returns null and only the privilege message is shown.
    EXPECT_EQ(open<TfrmUserList>("AdminUser"), nullptr);
    EXPECT_EQ(prompter.messages,
              QStringList{QStringLiteral("権限が不足している為、情報を表示する事が出来ません。")});
    prompter.messages.clear();

    ASSERT_NE(logOn(true), nullptr);
    TfrmUserList *form = open<TfrmUserList>("AdminUser");
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join(u'|').toStdString();
    EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("ユーザー情報 - ")));
    const QString dba = qEnvironmentVariable("LUMARA_TEST_DBA_USER").toUpper();
    QTreeWidgetItem *me = rowOf(form->lstUser, 0, dba);
    QTreeWidgetItem *scott = rowOf(form->lstUser, 0, QStringLiteral("SCOTT"));
    ASSERT_TRUE(me && scott);
    // Qt::UserRole carries the object kind: the logon user is marked okLogonUser and other users
    // okUser.
    EXPECT_EQ(me->data(0, Qt::UserRole).toInt(), int(okLogonUser));
    EXPECT_EQ(me->text(2), QStringLiteral("Y"));
    EXPECT_EQ(scott->data(0, Qt::UserRole).toInt(), int(okUser));
    EXPECT_EQ(scott->text(1), QStringLiteral("Y"));
    EXPECT_EQ(scott->text(3), QStringLiteral("S"));
    EXPECT_FALSE(scott->text(4).isEmpty());
    // Each name is strictly less than the next, so the list is sorted by name with no duplicate
    // rows.
    for (int i = 1; i < form->lstUser->topLevelItemCount(); ++i)
        EXPECT_LT(form->lstUser->topLevelItem(i - 1)->text(0),
                  form->lstUser->topLevelItem(i)->text(0));
}

TEST_F(ListingWindows, theObjectListsTreeMenuOpensTheWindowsOfItsOwnSession)
{
    TfrmObject *first = logOn(true);
    ASSERT_NE(first, nullptr);
    TfrmObject *second = logOn(false);
    ASSERT_NE(second, nullptr);
    // Matches the whole action text, including the "&" accelerator marker, and returns null when
    // no action matches.
    auto item = [](QMenu &menu, const char *text) -> QAction * {
        for (QAction *a : menu.actions())
            if (a->text() == QString::fromUtf8(text))
                return a;
        return nullptr;
    };

    // The database node of the first list, while the second is the current session.
    QMenu databaseMenu;
    // Built from the first list's database node while the second session is current. The window
    // that opens must belong to the first, DBA, session, which is why its title carries the DBA
    // user, compared case-insensitively.
    first->FillTreeMenu(databaseMenu, first->lstTree->topLevelItem(0));
    QAction *sessions = item(databaseMenu, "セッション情報(&S)");
    ASSERT_NE(sessions, nullptr);
    sessions->trigger();
    const QList<TfrmSession *> opened = childWindows<TfrmSession>();
    ASSERT_EQ(opened.size(), 1) << prompter.messages.join(u'|').toStdString();
    EXPECT_TRUE(opened.first()->windowTitle().startsWith(
        QStringLiteral("セッション情報 - ") + qEnvironmentVariable("LUMARA_TEST_DBA_USER"),
        Qt::CaseInsensitive))
        << opened.first()->windowTitle().toStdString();
    QAction *users = item(databaseMenu, "ユーザー情報(&U)");
    ASSERT_NE(users, nullptr);
    users->trigger();
    EXPECT_EQ(childWindows<TfrmUserList>().size(), 1);

    // A user node opens that user's window.
    ASSERT_TRUE(first->SelectNode({"SCOTT"}));
    QMenu userMenu;
    first->FillTreeMenu(userMenu, first->lstTree->currentItem());
    QAction *user = item(userMenu, "ユーザー情報(&U)");
    ASSERT_NE(user, nullptr);
    user->trigger();
    const QList<TfrmUser *> userWindows = childWindows<TfrmUser>();
    ASSERT_EQ(userWindows.size(), 1);
    EXPECT_TRUE(userWindows.first()->windowTitle().startsWith(QStringLiteral("USER - SCOTT")));
    // The user node's menu has no RD area entry but does offer backup.
    EXPECT_EQ(item(userMenu, "RDエリア情報(&T)"), nullptr);
    EXPECT_NE(item(userMenu, "バックアップ(&P)"), nullptr);
}

TEST_F(ListingWindows, aUserDeletionThatFailsShowsTheErrorNotSuccess)
{
    ASSERT_NE(logOn(true), nullptr);
    TfrmUserList *form = open<TfrmUserList>("AdminUser");
    ASSERT_NE(form, nullptr);
    const int users = form->lstUser->topLevelItemCount();
    QTreeWidgetItem *row = rowOf(form->lstUser, 0, QStringLiteral("SCOTT"));
    ASSERT_NE(row, nullptr);
    // A user that is not there: the first statement fails and nothing reports success.
    row->setText(0, QStringLiteral("NO_SUCH_USER_X"));
    row->setText(3, QStringLiteral("N"));
    row->setSelected(true);
    form->btnDelete->click();
    ASSERT_EQ(prompter.messages.size(), 2) << prompter.messages.join(u'|').toStdString();
    EXPECT_EQ(prompter.messages[0], QStringLiteral("オブジェクトを削除しますか？"));
    EXPECT_NE(prompter.messages[1], QStringLiteral("オブジェクトが削除されました。"));
    // The row count is unchanged and SCOTT is found again, so the renamed row did not survive and
    // nothing was removed.
    EXPECT_EQ(form->lstUser->topLevelItemCount(), users);
    EXPECT_NE(rowOf(form->lstUser, 0, QStringLiteral("SCOTT")), nullptr);
}
