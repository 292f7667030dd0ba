/*
 * Drives the user window and the user list against a live database through the main window
 * fixture, and checks what the windows load, which GRANT and REVOKE statements they build, what
 * they run, and what MASTER.SQL_USERS holds afterwards. Each test first logs on and stores the
 * returned object window in list, whose session every helper uses. Dialogs are handled by
 * whenShown callbacks, which are registered before the action that shows them. Message boxes go
 * through prompter: tests read its messages and queue its answers. TearDown removes the test's own
 * users and table only when list was set.
 */
#include "admin/adminactions.h"
#include "admin/fuser.h"
#include "admin/fuserlist.h"
#include "catalogue/objectkinds.h"
#include "components/lumemo.h"
#include "editors/fddlexec.h"
#include "editors/fddlpreview.h"
#include "editors/fgrant.h"
#include "editors/fscriptoption.h"
#include "platform/textfile.h"

#include "mainwindowfixture.h"
#include "whenshown.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

// The user window and the user list's new, open and script output on the demo database. The
// users it makes and deletes are its own (LU_...); the demo logins are only read, as the
// server refuses to change them.

namespace {

// The password given to the tests' own users; several checks assert that it never appears in a
// log, a source page or a message.
const QString kPassword = QStringLiteral("Pw#Secret9");
// The users the tests make, dropped after every test whatever it left.
const QStringList kTestUsers = {"LU_NEW_USER", "LU_UWIN_DBA", "LU_UWIN_DEL"};

class UserWindow : public MainWindowFixture<>
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // A skipped or failed base SetUp leaves no usable main window, so the admin actions are
        // installed only after a good start.
        if (IsSkipped() || HasFatalFailure())
            return;
        InstallAdminActions();
        // Each test starts with the preview shown and the execution window closing itself;
        // compileAndReadLog turns both off for a real run.
        Option.ShowDDL = true;
        Option.CloseDDL = true;
    }
    void TearDown() override
    {
        // Cleanup needs the session of list, which exists only after a test has logged on. The
        // table is dropped before the users. Every drop goes through quietly, so a user or table
        // the test never made does not stop the remaining drops.
        if (main) {
            discardWindowChanges();
            if (list) {
                quietly("DROP TABLE SCOTT.LU_UWIN_T");
                for (const QString &user : kTestUsers)
                    dropUser(user);
            }
        }
        MainWindowFixture::TearDown();
    }
    // Swallows any std::exception from the statement, then commits either way, so a failed DROP
    // does not leave the session mid-transaction. Only an exception from the COMMIT itself reaches
    // the caller.
    void quietly(const QString &sql)
    {
        try {
            list->Session().ExecSQL(sql);
        } catch (const std::exception &) {
        }
        list->Session().ExecSQL("COMMIT");
    }
    void dropUser(const QString &name)
    {
        // The schema goes before the CONNECT grant. Either step fails silently when the user or
        // schema does not exist, which makes it usable both to clear leftovers before a test and
        // after one.
        quietly("DROP SCHEMA AUTHORIZATION " + name);
        quietly("REVOKE CONNECT FROM " + name);
    }
    // DBA_PRIVILEGE and SCHEMA_PRIVILEGE of a user as the dictionary shows them ("YS"), empty
    // when the user is not listed.
    QString dictionaryRow(const QString &name)
    {
        // Commits first, so the read starts a new transaction in this session.
        list->Session().ExecSQL("COMMIT");
        TluSQLQuery &q = list->Session().OpenSQL(
            "SELECT DBA_PRIVILEGE, SCHEMA_PRIVILEGE FROM MASTER.SQL_USERS WHERE USER_ID = '" +
            name + "'");
        // No row gives an empty string. Otherwise the two flags are trimmed and joined, so "Y" and
        // "N" give "YN".
        const QString row = q.Eof() ? QString() : q.AsString(0).trimmed() + q.AsString(1).trimmed();
        q.Close();
        return row;
    }
    // Runs "作成(&C)" without the preview; the execution log, kept open to be read.
    QString compileAndReadLog(TfrmUser *form)
    {
        // With ShowDDL off, actCompile runs without the preview. With CloseDDL off, the execution
        // window stays open until the callback below has copied its log and closed it.
        Option.ShowDDL = false;
        Option.CloseDDL = false;
        QString log;
        // The callback fires once the run has finished or has stopped with Continue enabled, so a
        // failed run is read as well. It is registered before the trigger because the window
        // appears while the trigger runs.
        whenShown<TfrmDDLExec>(
            form, [](TfrmDDLExec *d) { return d->Finished() || d->btnContinue->isEnabled(); },
            [&log](TfrmDDLExec *d) {
                log = d->txtLog->text();
                d->close();
            });
        form->actCompile->trigger();
        // Stays empty if the execution window never appeared.
        return log;
    }
    TfrmUser *openUser(int kind, const QString &name)
    {
        // Returns the last user window in the list. When the user is already open and no window is
        // added, that can be another user's window, so callers that reopen a user compare window
        // counts instead.
        OpenObjectWindow(list, kind, QString(), name, 0);
        const QList<TfrmUser *> windows = childWindows<TfrmUser>();
        return windows.isEmpty() ? nullptr : windows.last();
    }
    TfrmUserList *openUserList()
    {
        // Returns null unless exactly one list window exists, so triggering this a second time is
        // a failure rather than a second list.
        main->Action(QStringLiteral("AdminUser"))->trigger();
        const QList<TfrmUserList *> windows = childWindows<TfrmUserList>();
        return windows.size() == 1 ? windows.first() : nullptr;
    }
    static void selectUsers(TfrmUserList *form, const QStringList &names)
    {
        // Column 0 must equal a name exactly. Names not found in the list are ignored, so callers
        // check the selection size when it matters.
        form->lstUser->clearSelection();
        for (int i = 0; i < form->lstUser->topLevelItemCount(); ++i)
            if (names.contains(form->lstUser->topLevelItem(i)->text(0)))
                form->lstUser->topLevelItem(i)->setSelected(true);
    }
    // The statements "作成(&C)" previews, with the preview cancelled: nothing runs.
    QStringList previewedStatements(TfrmUser *form)
    {
        QString previewed;
        bool shown = false;
        // The preview is cancelled, so the statements are read but nothing runs.
        whenShown<TfrmDDLPreview>(form, [&](TfrmDDLPreview *preview) {
            shown = true;
            previewed = preview->txtSource->text();
            preview->btnCancel->click();
        });
        form->actCompile->trigger();
        // If no preview appeared, the recorded messages show which check refused the compile.
        EXPECT_TRUE(shown) << prompter.messages.join(u'|').toStdString();
        QStringList statements;
        // Drops separator lines and blank lines but keeps each statement line untrimmed. For
        // example "A", Separator, "B", Separator gives {"A", "B"}.
        for (const QString &line : previewed.split(u'\n'))
            if (line.trimmed() != Option.Separator && !line.trimmed().isEmpty())
                statements << line;
        return statements;
    }
    static void typePassword(TfrmUser *form, const QString &first, const QString &second)
    {
        form->txtPassword1->setText(first);
        form->txtPassword2->setText(second);
        // QLineEdit::setText does not emit textEdited, so the signal is sent by hand to make the
        // form react as it would to typing. It is sent only for the first box.
        emit form->txtPassword1->textEdited(first);
    }

    // The object window returned by logOn. It stays null until a test logs on, which TearDown
    // checks before touching the session.
    TfrmObject *list = nullptr;
};

QString dsn()
{
    // Window titles of loaded users end with this DSN.
    return qEnvironmentVariable("LUMARA_TEST_DSN");
}

} // namespace

TEST_F(UserWindow, loadsEachUsersPrivilegesWithTheTenBlankPassword)
{
    list = logOn(true);
    ASSERT_NE(list, nullptr);
    struct Case
    {
        int kind;
        const char *name;
        bool dba;
        bool schema;
    };
    const QString dba = qEnvironmentVariable("LUMARA_TEST_DBA_USER").toUpper();
    for (const Case &c :
         {Case{okLogonUser, "LUMADBA", true, true}, Case{okUser, "HANAKO", false, true},
          Case{okUser, "TARO", false, false}}) {
        SCOPED_TRACE(c.name);
        TfrmUser *form = openUser(c.kind, QString::fromLatin1(c.name));
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), "USER - " + QString::fromLatin1(c.name) + " @ " + dsn());
        EXPECT_EQ(form->txtName->text(), c.name);
        EXPECT_EQ(form->ImageKind(), c.kind);
        EXPECT_FALSE(form->txtName->isEnabled());
        // A loaded user shows ten blanks in both password boxes rather than the real password.
        EXPECT_EQ(form->txtPassword1->text(), QString(10, u' '));
        EXPECT_EQ(form->txtPassword2->text(), QString(10, u' '));
        EXPECT_EQ(form->txtPassword1->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(form->chkConnect->isChecked());
        EXPECT_EQ(form->chkDBA->isChecked(), c.dba);
        EXPECT_EQ(form->chkSchema->isChecked(), c.schema);
        EXPECT_FALSE(form->IsChanged());
        // Opening it again shows the open window.
        const int windows = childWindows<TfrmUser>().size();
        openUser(c.kind, QString::fromLatin1(c.name));
        EXPECT_EQ(childWindows<TfrmUser>().size(), windows);
    }
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join(u'|').toStdString();

    // The source page holds the GRANT script, without a password for a loaded user.
    TfrmUser *hanako = childWindows<TfrmUser>()[1];
    hanako->pagMain->setCurrentWidget(hanako->tabSource);
    EXPECT_EQ(
        hanako->txtSource->text(),
        QStringList({"GRANT CONNECT TO HANAKO", Option.Separator, "GRANT SCHEMA TO HANAKO",
                     Option.Separator, "CREATE SCHEMA AUTHORIZATION HANAKO", Option.Separator})
            .join(u'\n'));

    // A user that is not there.
    TfrmUser *missing = openUser(okUser, QStringLiteral("LU_NO_SUCH_USER"));
    // A window still opens for an unknown user; the single recorded message reports that the
    // definition could not be read.
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("定義情報を読み込めませんでした。")});
}

TEST_F(UserWindow, aNewUserWithDbaAndSchemaIsMadeFromFourStatementsWithThePasswordMasked)
{
    list = logOn(true);
    ASSERT_NE(list, nullptr);
    TfrmUserList *users = openUserList();
    ASSERT_NE(users, nullptr);
    users->findChild<QToolButton *>(QStringLiteral("btnNew"))->click();
    ASSERT_EQ(childWindows<TfrmUser>().size(), 1);
    TfrmUser *form = childWindows<TfrmUser>().first();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("USER - 新規"));
    EXPECT_TRUE(form->chkConnect->isChecked());
    EXPECT_FALSE(form->actDelete->isEnabled());

    // What "作成(&C)" refuses before anything is built.
    form->actCompile->trigger();
    form->txtName->setText(QStringLiteral("LU_NEW_USER"));
    typePassword(form, kPassword, kPassword + u'x');
    form->actCompile->trigger();
    typePassword(form, QString(), QString());
    form->actCompile->trigger();
    EXPECT_EQ(prompter.messages,
              QStringList({QStringLiteral("名前を入力して下さい。"),
                           QStringLiteral("パスワードが一致しません。"),
                           QStringLiteral("パスワード（IDENTIFIED BY句）を入力してください。")}));
    prompter.messages.clear();

    typePassword(form, kPassword, kPassword);
    form->chkDBA->setChecked(true);
    form->chkSchema->setChecked(true);
    EXPECT_TRUE(form->IsChanged());
    // Only the CONNECT and DBA grants carry IDENTIFIED BY, and both show the mask. The SCHEMA
    // grant and CREATE SCHEMA come after them.
    EXPECT_EQ(
        previewedStatements(form),
        QStringList({"GRANT CONNECT TO LU_NEW_USER IDENTIFIED BY ********",
                     "GRANT DBA TO LU_NEW_USER IDENTIFIED BY ********",
                     "GRANT SCHEMA TO LU_NEW_USER", "CREATE SCHEMA AUTHORIZATION LU_NEW_USER"}));
    EXPECT_TRUE(form->IsNew());

    // The source page shows the mask too.
    form->SetIsChanged(false);
    form->pagMain->setCurrentWidget(form->tabSource);
    EXPECT_TRUE(form->txtSource->text().startsWith(
        QStringLiteral("GRANT CONNECT TO LU_NEW_USER IDENTIFIED BY ********")));
    EXPECT_FALSE(form->txtSource->text().contains(kPassword));

    // A name the server keeps for itself: the run fails, and neither the execution log nor the
    // error box shows the password; the window stays new.
    form->pagMain->setCurrentWidget(form->tabDefine);
    form->txtName->setText(QStringLiteral("pg_new_user"));
    prompter.messages.clear();
    QString log = compileAndReadLog(form);
    // The lower-case name appears quoted in the log, while the password still appears only as the
    // mask.
    EXPECT_TRUE(
        log.contains(QStringLiteral("GRANT CONNECT TO \"pg_new_user\" IDENTIFIED BY ********")))
        << log.toStdString();
    EXPECT_FALSE(log.contains(kPassword)) << log.toStdString();
    ASSERT_FALSE(prompter.messages.isEmpty());
    EXPECT_TRUE(
        prompter.messages.last().startsWith(QStringLiteral("DDLの実行中にエラーが発生しました。")))
        << prompter.messages.join(u'|').toStdString();
    EXPECT_FALSE(prompter.messages.join(u'|').contains(kPassword));
    // A failed run leaves the window new, so the next compile again builds the statements for a
    // new user.
    EXPECT_TRUE(form->IsNew());

    // Its own name: the user is made, a DBA with its schema, and logs on with the password.
    form->txtName->setText(QStringLiteral("LU_NEW_USER"));
    prompter.messages.clear();
    log = compileAndReadLog(form);
    EXPECT_TRUE(log.contains(QStringLiteral("CREATE SCHEMA AUTHORIZATION LU_NEW_USER")))
        << log.toStdString();
    EXPECT_FALSE(log.contains(kPassword)) << log.toStdString();
    EXPECT_FALSE(prompter.messages.join(u'|').contains(QStringLiteral("エラー")))
        << prompter.messages.join(u'|').toStdString();
    // "YS" means the DBA flag is set and the schema flag is S, as granted above.
    EXPECT_EQ(dictionaryRow(QStringLiteral("LU_NEW_USER")), QStringLiteral("YS"));
    // After a successful run the window holds a loaded user, and its boxes still show DBA and
    // schema checked.
    EXPECT_FALSE(form->IsNew());
    EXPECT_TRUE(form->chkDBA->isChecked());
    EXPECT_TRUE(form->chkSchema->isChecked());
    QProcess psql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGUSER"), QStringLiteral("LU_NEW_USER"));
    env.insert(QStringLiteral("PGPASSWORD"), kPassword);
    // An empty password file stops psql from taking a password from any .pgpass, so only
    // PGPASSWORD can log the new user on.
    env.insert(QStringLiteral("PGPASSFILE"), QStringLiteral("/dev/null"));
    psql.setProcessEnvironment(env);
    // -X skips psqlrc, and -A with -t prints only the bare value, so the output is just
    // "LU_NEW_USER lu_new_user". The second word is the current schema created by CREATE SCHEMA
    // AUTHORIZATION.
    psql.start(QStringLiteral("psql"),
               {QStringLiteral("-XAt"), QStringLiteral("-c"),
                QStringLiteral("SELECT current_user || ' ' || current_schema()")});
    ASSERT_TRUE(psql.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(psql.readAllStandardOutput()).trimmed(),
              QStringLiteral("LU_NEW_USER lu_new_user"))
        << psql.readAllStandardError().toStdString();
}

TEST_F(UserWindow, uncheckingDbaRevokesItBeforeTheConnectGrant)
{
    list = logOn(true);
    ASSERT_NE(list, nullptr);
    struct Case
    {
        const char *what;
        QString password;
        QStringList expected;
    };
    // Both cases begin with REVOKE DBA and end with GRANT SCHEMA. Only a typed password adds a
    // CONNECT grant, which carries the mask.
    const Case cases[] = {
        {"newPassword",
         kPassword,
         {"REVOKE DBA FROM LUMADBA", "GRANT CONNECT TO LUMADBA IDENTIFIED BY ********",
          "GRANT SCHEMA TO LUMADBA"}},
        // The ten blanks left: CONNECT is kept as it is, not granted with a blank password.
        {"noPassword", QString(10, u' '), {"REVOKE DBA FROM LUMADBA", "GRANT SCHEMA TO LUMADBA"}},
    };
    TfrmUser *form = openUser(okLogonUser, QStringLiteral("LUMADBA"));
    ASSERT_NE(form, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // LoadDefinition at the end of each pass restores LUMADBA's DBA check, so every case
        // starts from the loaded state.
        ASSERT_TRUE(form->chkDBA->isChecked());
        typePassword(form, c.password, c.password);
        form->chkDBA->setChecked(false);
        EXPECT_EQ(previewedStatements(form), c.expected);
        // Clears the changed flag so reloading discards the unchecked DBA box for the next case.
        form->SetIsChanged(false);
        form->LoadDefinition();
    }
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join(u'|').toStdString();

    // On the source page a bare IDENTIFIED BY is refused and the page read again.
    form->pagMain->setCurrentWidget(form->tabSource);
    // IDENTIFIED BY with nothing after it: compile refuses with one message and reads the page
    // again, which leaves the CONNECT grant without the clause.
    form->txtSource->setText(QStringLiteral("GRANT CONNECT TO LUMADBA\nIDENTIFIED BY \n") +
                             Option.Separator);
    form->actCompile->trigger();
    EXPECT_EQ(prompter.messages,
              QStringList{QStringLiteral("パスワード（IDENTIFIED BY句）を入力してください。")});
    EXPECT_TRUE(form->txtSource->text().startsWith(QStringLiteral("GRANT CONNECT TO LUMADBA\n")));
    EXPECT_FALSE(form->txtSource->text().contains(QStringLiteral("IDENTIFIED BY")));
}

TEST_F(UserWindow, uncheckingDbaOfAUserRevokesItOnTheServer)
{
    list = logOn(true);
    ASSERT_NE(list, nullptr);
    // Removes any leftover from an earlier run before granting afresh.
    dropUser(QStringLiteral("LU_UWIN_DBA"));
    list->Session().ExecSQL("GRANT DBA TO LU_UWIN_DBA IDENTIFIED BY \"" + kPassword + u'"');
    // GRANT DBA alone makes the user DBA without a schema, hence "YN".
    ASSERT_EQ(dictionaryRow(QStringLiteral("LU_UWIN_DBA")), QStringLiteral("YN"));

    TfrmUser *form = openUser(okUser, QStringLiteral("LU_UWIN_DBA"));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->chkDBA->isChecked());
    form->chkDBA->setChecked(false);
    const QString log = compileAndReadLog(form);
    EXPECT_TRUE(log.contains(QStringLiteral("REVOKE DBA FROM LU_UWIN_DBA"))) << log.toStdString();
    EXPECT_FALSE(prompter.messages.join(u'|').contains(QStringLiteral("エラー")))
        << prompter.messages.join(u'|').toStdString();
    // After the revoke only CONNECT remains, shown as "NN" and as CONNECT still checked in the
    // window.
    EXPECT_EQ(dictionaryRow(QStringLiteral("LU_UWIN_DBA")), QStringLiteral("NN"));
    EXPECT_FALSE(form->chkDBA->isChecked());
    EXPECT_TRUE(form->chkConnect->isChecked());
}

TEST_F(UserWindow, deletingAUserAsksAndAFailureIsNotReportedAsDone)
{
    list = logOn(true);
    ASSERT_NE(list, nullptr);
    TfrmUser *form = openUser(okUser, QStringLiteral("TARO"));
    ASSERT_NE(form, nullptr);
    // The queued No declines the first confirmation, so only the question is recorded and nothing
    // runs.
    prompter.answers = {mrNo};
    form->actDelete->trigger();
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("オブジェクトを削除しますか？")});
    prompter.messages.clear();

    // TARO has no schema: the first statement is REVOKE DBA, which the server refuses for a
    // demo login.
    form->actDelete->trigger();
    ASSERT_EQ(prompter.messages.size(), 2) << prompter.messages.join(u'|').toStdString();
    EXPECT_EQ(prompter.messages[0], QStringLiteral("オブジェクトを削除しますか？"));
    EXPECT_TRUE(prompter.messages[1].contains(QStringLiteral("demo kit")))
        << prompter.messages[1].toStdString();
    EXPECT_NE(prompter.messages[1], QStringLiteral("オブジェクトが削除されました。"));
    // Lets any queued close run before the windows are counted, so a window closed after a failed
    // delete would show up here.
    QApplication::processEvents();
    EXPECT_EQ(childWindows<TfrmUser>().size(), 1);
    // TARO keeps "NN": nothing was revoked.
    EXPECT_EQ(dictionaryRow(QStringLiteral("TARO")), QStringLiteral("NN"));

    // A user of its own with a schema is deleted with it.
    dropUser(QStringLiteral("LU_UWIN_DEL"));
    list->Session().ExecSQL("GRANT CONNECT TO LU_UWIN_DEL IDENTIFIED BY \"" + kPassword + u'"');
    list->Session().ExecSQL("GRANT SCHEMA TO LU_UWIN_DEL");
    list->Session().ExecSQL("CREATE SCHEMA AUTHORIZATION LU_UWIN_DEL");
    // A plain CONNECT grant with a schema, hence "NS". Deleting the user must remove the schema as
    // well, leaving no dictionary row.
    ASSERT_EQ(dictionaryRow(QStringLiteral("LU_UWIN_DEL")), QStringLiteral("NS"));
    TfrmUser *own = openUser(okUser, QStringLiteral("LU_UWIN_DEL"));
    ASSERT_NE(own, nullptr);
    prompter.messages.clear();
    own->actDelete->trigger();
    EXPECT_EQ(prompter.messages, QStringList({QStringLiteral("オブジェクトを削除しますか？"),
                                              QStringLiteral("オブジェクトが削除されました。")}));
    EXPECT_EQ(dictionaryRow(QStringLiteral("LU_UWIN_DEL")), QString());
}

TEST_F(UserWindow, theUserListDeletesTheSelectedUsersWithTheirSchemas)
{
    list = logOn(true);
    ASSERT_NE(list, nullptr);
    // Removes leftovers of both users from an earlier run before granting afresh.
    for (const QString &user : {QStringLiteral("LU_UWIN_DBA"), QStringLiteral("LU_UWIN_DEL")})
        dropUser(user);
    list->Session().ExecSQL("GRANT DBA TO LU_UWIN_DBA IDENTIFIED BY \"" + kPassword + u'"');
    list->Session().ExecSQL("GRANT CONNECT TO LU_UWIN_DEL IDENTIFIED BY \"" + kPassword + u'"');
    list->Session().ExecSQL("GRANT SCHEMA TO LU_UWIN_DEL");
    list->Session().ExecSQL("CREATE SCHEMA AUTHORIZATION LU_UWIN_DEL");
    ASSERT_EQ(dictionaryRow(QStringLiteral("LU_UWIN_DBA")), QStringLiteral("YN"));
    ASSERT_EQ(dictionaryRow(QStringLiteral("LU_UWIN_DEL")), QStringLiteral("NS"));

    TfrmUserList *users = openUserList();
    ASSERT_NE(users, nullptr);
    selectUsers(users, {"LU_UWIN_DBA", "LU_UWIN_DEL"});
    ASSERT_EQ(users->lstUser->selectedItems().size(), 2);
    // One click deletes both selected users, with a single confirmation and a single done message.
    users->findChild<QToolButton *>(QStringLiteral("btnDelete"))->click();
    EXPECT_EQ(prompter.messages, QStringList({QStringLiteral("オブジェクトを削除しますか？"),
                                              QStringLiteral("オブジェクトが削除されました。")}));
    EXPECT_EQ(dictionaryRow(QStringLiteral("LU_UWIN_DBA")), QString());
    EXPECT_EQ(dictionaryRow(QStringLiteral("LU_UWIN_DEL")), QString());
    // The deleted user is also gone from the list itself.
    EXPECT_TRUE(
        users->lstUser->findItems(QStringLiteral("LU_UWIN_DEL"), Qt::MatchExactly).isEmpty());
}

TEST_F(UserWindow, revokesTheSelectedTablePrivilegeAndReadsTheListAgain)
{
    list = logOn(false);
    ASSERT_NE(list, nullptr);
    // Removes a table left by an earlier run; a missing table is ignored.
    quietly("DROP TABLE SCOTT.LU_UWIN_T");
    list->Session().ExecSQL("CREATE TABLE SCOTT.LU_UWIN_T (ID INTEGER)");
    list->Session().ExecSQL("GRANT SELECT, UPDATE ON SCOTT.LU_UWIN_T TO HANAKO");
    list->Session().ExecSQL("COMMIT");

    TfrmUser *form = openUser(okUser, QStringLiteral("HANAKO"));
    ASSERT_NE(form, nullptr);
    // Keeps only the entries ending in LU_UWIN_T, so any other privileges HANAKO holds do not
    // affect the comparisons.
    auto items = [form] {
        QStringList texts;
        for (int i = 0; i < form->lstObj->count(); ++i)
            if (form->lstObj->item(i)->text().endsWith(QStringLiteral("LU_UWIN_T")))
                texts << form->lstObj->item(i)->text();
        return texts;
    };
    ASSERT_EQ(items(), QStringList({"SELECT ON SCOTT.LU_UWIN_T", "UPDATE ON SCOTT.LU_UWIN_T"}));
    // Revoke stays disabled until a privilege is selected.
    EXPECT_FALSE(form->actRevoke->isEnabled());
    form->lstObj->findItems(QStringLiteral("SELECT ON SCOTT.LU_UWIN_T"), Qt::MatchExactly)
        .first()
        ->setSelected(true);
    EXPECT_TRUE(form->actRevoke->isEnabled());

    // The first confirmation is declined, so both privileges remain.
    prompter.answers = {mrNo};
    form->actRevoke->trigger();
    EXPECT_EQ(items().size(), 2);

    form->actRevoke->trigger();
    // Two questions, one per trigger, then one report for the revoke that ran.
    EXPECT_EQ(prompter.messages, QStringList({QStringLiteral("オブジェクト権限を取り消しますか？"),
                                              QStringLiteral("オブジェクト権限を取り消しますか？"),
                                              QStringLiteral("権限を取り消しました。")}));
    EXPECT_EQ(items(), QStringList{"UPDATE ON SCOTT.LU_UWIN_T"});
    // The dictionary must agree with the list: SELECT revoked (N), UPDATE kept (Y).
    TluSQLQuery &q = list->Session().OpenSQL(
        "SELECT SELECT_PRIVILEGE, UPDATE_PRIVILEGE FROM MASTER.SQL_TABLE_PRIVILEGES WHERE "
        "GRANTEE = 'HANAKO' AND TABLE_SCHEMA = 'SCOTT' AND TABLE_NAME = 'LU_UWIN_T'");
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.AsString(0).trimmed(), "N");
    EXPECT_EQ(q.AsString(1).trimmed(), "Y");
    q.Close();
}

TEST_F(UserWindow, refreshAsksBeforeDroppingChanges)
{
    list = logOn(true);
    ASSERT_NE(list, nullptr);
    TfrmUser *form = openUser(okUser, QStringLiteral("TARO"));
    ASSERT_NE(form, nullptr);
    form->actRefresh->trigger();
    // With nothing changed, refresh reloads without asking.
    EXPECT_TRUE(prompter.messages.isEmpty());

    form->chkDBA->setChecked(true);
    EXPECT_TRUE(form->IsChanged());
    prompter.answers = {mrNo};
    // Declining keeps the edit and the changed flag; the second refresh is confirmed and reloads
    // the definition.
    form->actRefresh->trigger();
    EXPECT_TRUE(form->chkDBA->isChecked());
    EXPECT_TRUE(form->IsChanged());

    form->actRefresh->trigger();
    EXPECT_EQ(prompter.messages, QStringList({QStringLiteral("全ての変更を取り消しますか？"),
                                              QStringLiteral("全ての変更を取り消しますか？")}));
    EXPECT_FALSE(form->chkDBA->isChecked());
    EXPECT_FALSE(form->IsChanged());
}

TEST_F(UserWindow, theUserListAndTheGrantWindowOpenTheUserWindow)
{
    list = logOn(true);
    ASSERT_NE(list, nullptr);
    TfrmUserList *users = openUserList();
    ASSERT_NE(users, nullptr);
    selectUsers(users, {"SCOTT", "HANAKO"});
    users->findChild<QToolButton *>(QStringLiteral("btnOpen"))->click();
    QStringList captions;
    for (TfrmUser *w : childWindows<TfrmUser>())
        captions << w->windowTitle();
    // Sorted because the test does not rely on the order the windows open in.
    captions.sort();
    EXPECT_EQ(captions, QStringList({"USER - HANAKO @ " + dsn(), "USER - SCOTT @ " + dsn()}));
    // A double-click opens the selected users again: the open windows come forward.
    emit users->lstUser->itemDoubleClicked(users->lstUser->selectedItems().first(), 0);
    EXPECT_EQ(childWindows<TfrmUser>().size(), 2);

    TfrmGrant *grant = TfrmGrant::Open(list);
    ASSERT_NE(grant, nullptr);
    const QList<QTreeWidgetItem *> taro =
        grant->lstUser->findItems(QStringLiteral("TARO"), Qt::MatchExactly);
    ASSERT_EQ(taro.size(), 1);
    // The grant window's double-click opens TARO through the same path, adding a third window.
    emit grant->lstUser->itemDoubleClicked(taro.first(), 0);
    ASSERT_EQ(childWindows<TfrmUser>().size(), 3);
    EXPECT_EQ(childWindows<TfrmUser>().last()->windowTitle(), "USER - TARO @ " + dsn());
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join(u'|').toStdString();
}

TEST_F(UserWindow, scriptOutputWritesOneFilePerUserWithTheGrantsWhereGrantModeSays)
{
    list = logOn(true);
    ASSERT_NE(list, nullptr);
    TfrmUserList *users = openUserList();
    ASSERT_NE(users, nullptr);
    const QString sep = Option.Separator;
    // The trailing empty string makes the join end with a newline, so the expected text is each
    // statement and separator on its own line.
    const QString scott = QStringList({"GRANT CONNECT TO SCOTT", sep, "GRANT SCHEMA TO SCOTT", sep,
                                       "CREATE SCHEMA AUTHORIZATION SCOTT", sep, ""})
                              .join(u'\n');
    const QString taro = QStringList({"GRANT CONNECT TO TARO", sep, ""}).join(u'\n');
    const QString inventory = QStringLiteral("GRANT SELECT ON HANAKO.INVENTORY TO SCOTT");
    // The script mode writer of the object list gives the same script.
    const std::optional<QStringList> written =
        WriteObjectScript(list, okUser, QString(), QStringLiteral("SCOTT"));
    ASSERT_TRUE(written.has_value());
    // The object list's writer returns the lines without the final newline, so one is added before
    // comparing.
    EXPECT_EQ(written->join(u'\n') + u'\n', scott);

    struct Case
    {
        int grantMode;
        const char *grantFile; // where SCOTT's table privileges go
    };
    // Where SCOTT's table privileges go: with mode 0 into SCOTT.SQL, with mode 1 into
    // SCOTT/GRANT/SCOTT.SQL, with mode 2 into a shared _GRANT.SQL.
    for (const Case &c :
         {Case{0, "SCOTT.SQL"}, Case{1, "SCOTT/GRANT/SCOTT.SQL"}, Case{2, "_GRANT.SQL"}}) {
        SCOPED_TRACE(c.grantMode);
        // A new temporary directory per case, so files left by one mode cannot satisfy the checks
        // of another.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString root = dir.path() + u'/';
        // One file per user. The options are set on each pass before the script button is clicked.
        Option.Script.OneScript = false;
        Option.Script.SubDir = false;
        Option.Script.SameName = true;
        Option.Script.GrantMode = c.grantMode;
        selectUsers(users, {"SCOTT", "TARO"});
        // Accepts the script option dialog with the temporary directory as the path.
        whenShown<TfrmScriptOption>(users, [root](TfrmScriptOption *d) {
            d->txtPath->setText(root);
            d->accept();
        });
        prompter.messages.clear();
        users->findChild<QToolButton *>(QStringLiteral("btnScript"))->click();
        EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("スクリプトが出力されました。")});
        QString text;
        ASSERT_TRUE(platform::readTextFile(root + "SCOTT.SQL", text));
        // startsWith, because in mode 0 the table privileges follow the user's own grants in the
        // same file.
        EXPECT_TRUE(text.startsWith(scott)) << text.toStdString();
        ASSERT_TRUE(platform::readTextFile(root + "TARO.SQL", text));
        EXPECT_TRUE(text.startsWith(taro)) << text.toStdString();
        QString grants;
        ASSERT_TRUE(platform::readTextFile(root + QString::fromLatin1(c.grantFile), grants));
        EXPECT_TRUE(grants.contains(inventory + u'\n' + sep + u'\n')) << grants.toStdString();
        // For modes 1 and 2 the table privilege must appear only in its own file and not also in
        // SCOTT.SQL.
        if (c.grantMode != 0) {
            ASSERT_TRUE(platform::readTextFile(root + "SCOTT.SQL", text));
            EXPECT_FALSE(text.contains(inventory));
        }
    }
}
