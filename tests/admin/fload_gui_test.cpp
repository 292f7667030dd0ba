/*
 * Drives the load window end to end against the demo database. Each test rebuilds a three-row
 * table in its own RD area, opens the loader through the administration action on a DBA session,
 * fills a page's fields and calls Execute. It then checks the prompter's recorded messages, the
 * written files, the rows read back through psql, and whether the area's hold trigger is still on
 * the table. TearDown releases any hold left behind before dropping the table, so one test's
 * failure cannot leave the area held for the next. Options, the registry and the command log are
 * checked afterwards through the shared globals.
 */
#include "admin/adminactions.h"
#include "admin/fload.h"
#include "admin/loadcommands.h"
#include "admin/servercommand.h"
#include "base/luoption.h"
#include "base/luregistry.h"
#include "session/sessionwork.h"

#include "mainwindowfixture.h"
#include "qtprint.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

// The load window on the demo database: the session is the DBA's (pdhold and pdrels need
// it), the utilities run as the demo user on a table of its own, alone in RD area RDLOB01.

namespace {

// The tests compare the prompter's whole message list, so these texts must match the window's
// wording exactly.
const QString kAskUnload =
    QStringLiteral("データベースの内容をファイルに書き込みます。よろしいですか？");
const QString kAskLoad =
    QStringLiteral("ファイルの内容をデータベースに読み込みます。よろしいですか？");
const QString kUnloadDone = QStringLiteral("アンロードを実行しました。");
const QString kLoadDone = QStringLiteral("ロードを実行しました。");
const QString kWritten = QStringLiteral("制御ファイルを出力しました。");
const QString kArea = QStringLiteral("RDLOB01");

// Credentials come from the environment; an unset variable gives an empty string.
QString user()
{
    return qEnvironmentVariable("LUMARA_TEST_USER");
}
QString password()
{
    return qEnvironmentVariable("LUMARA_TEST_PASSWORD");
}

// psql as the demo user (or, with dba, the env script's logon); the output, trimmed, or
// "<failed>" when it did not run cleanly.
QString psql(const QString &sql, bool dba = false)
{
    QProcess p;
    // Without dba, the demo user's credentials override PGUSER and PGPASSWORD; with dba the
    // inherited environment is passed unchanged, so whatever logon it already sets applies.
    if (!dba) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("PGUSER"), user());
        e.insert(QStringLiteral("PGPASSWORD"), password());
        p.setProcessEnvironment(e);
    }
    // -X skips the startup file, -A gives unaligned output with columns joined by '|', -t drops
    // headers and -q quiet mode keeps DDL and INSERT silent. ON_ERROR_STOP makes a failing
    // statement in a multi-statement string end with a non-zero exit code.
    p.start(QStringLiteral("psql"), {QStringLiteral("-XAtq"), QStringLiteral("-v"),
                                     QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"), sql});
    p.waitForFinished(30000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("<failed>");
    // A statement with no output yields an empty string, which is what SetUp and the tests compare
    // against to mean success.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Rows come back in key order in unaligned form, and a NULL b shows as nothing after the bar: the
// seeded table reads 1|x, 2|y, z and 3| on three lines.
QString rows()
{
    return psql(QStringLiteral("SELECT a, b FROM scott.lu_ld_t ORDER BY a"));
}

// Whether the test's table is held (its RD area's hold trigger is on it).
bool areaHeld()
{
    // Any result other than "0" counts as held, including <failed> when psql did not run cleanly.
    return psql(QStringLiteral("SELECT count(*) FROM pg_trigger WHERE tgname = "
                               "'lumara_rdarea_hold' AND tgrelid = 'scott.lu_ld_t'::regclass")) !=
           QStringLiteral("0");
}

QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<none>");
}

// Fixture giving each test a fresh table, a DBA session's object list and the single loader window
// opened for it.
class LoadWindow : public MainWindowFixture<>
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (IsSkipped())
            return;
        // The table is placed in tablespace rdlob01, so RDLOB01 is the only area the hold has to
        // cover. An empty result means every statement succeeded, because a failure returns
        // <failed>.
        ASSERT_EQ(psql(QStringLiteral(
                      "DROP TABLE IF EXISTS scott.lu_ld_t; CREATE TABLE scott.lu_ld_t (a integer, "
                      "b text) TABLESPACE rdlob01; INSERT INTO scott.lu_ld_t VALUES (1, 'x'), "
                      "(2, 'y, z'), (3, NULL)")),
                  QString());
        // logOn(true) opens the DBA session; the loader opened next belongs to that session's
        // object list.
        list = logOn(true);
        ASSERT_NE(list, nullptr);
        InstallAdminActions();
        // The action must open exactly one loader child window, and every test works on that one.
        main->Action(QStringLiteral("AdminLoader"))->trigger();
        const QList<TfrmLoader *> windows = childWindows<TfrmLoader>();
        ASSERT_EQ(windows.size(), 1);
        window = windows.first();
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            // Nothing a failed test left may stay held.
            const TluSQLConnection &c = list->Session().dmHiRDB->Connection;
            // pdrels -r with the area name releases the hold through the session's own connection;
            // the check first avoids running a command when nothing is held.
            if (areaHeld())
                RunServerCommand(c.UserID, c.Password, c.Server, c.Port, QStringLiteral("pdrels"),
                                 QStringLiteral("-r;") + kArea, QString(), QString());
            psql(QStringLiteral("DROP TABLE IF EXISTS scott.lu_ld_t"));
        }
        // The base teardown comes last because the cleanup above still needs the session's
        // connection.
        MainWindowFixture::TearDown();
    }

    void runPage(int page)
    {
        // Clearing first lets each step compare only its own prompts. The page index chosen before
        // Execute decides which action runs.
        prompter.messages.clear();
        window->pagLoad->setCurrentIndex(page);
        window->Execute();
    }

    TfrmObject *list = nullptr;
    TfrmLoader *window = nullptr;
    // Holds the control and data files; removed with the fixture.
    QTemporaryDir dir;
};

} // namespace

TEST_F(LoadWindow, unloadsATableToAFileAndLoadsItBackAfterItsRowsWereDeleted)
{
    const TluSQLConnection &c = list->Session().dmHiRDB->Connection;
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ロード - ") + list->SessionText());
    EXPECT_EQ(window->pagLoad->currentIndex(), TfrmLoader::pgUnloadControl);
    // The run pages start as the session's user.
    EXPECT_EQ(window->cmbUnldUser->currentText(), c.UserID);
    EXPECT_EQ(window->txtUnldPass->text(), c.Password);
    EXPECT_EQ(window->cmbLoadUser->currentText(), c.UserID);
    EXPECT_EQ(window->txtLoadPass->text(), c.Password);

    // All files live in the temporary directory, so the paths written into the control files are
    // known exactly.
    const QString unloadControl = dir.path() + QStringLiteral("/unld.ctl");
    const QString loadControl = dir.path() + QStringLiteral("/load.ctl");
    const QString data = dir.path() + QStringLiteral("/lu_ld_t.csv");
    window->txtUnldCtrlSave->setText(unloadControl);
    window->txtUnldFile->setText(data);
    // Writing the unload control file asks once and reports once; the file holds a single unload
    // line naming the data path in quotes.
    runPage(TfrmLoader::pgUnloadControl);
    EXPECT_EQ(prompter.messages,
              QStringList({QStringLiteral("アンロード用制御ファイルを出力します。よろしいですか？"),
                           kWritten}));
    EXPECT_EQ(readFile(unloadControl), QStringLiteral("unload \"") + data + QStringLiteral("\"\n"));

    window->txtUnldCtrl->setText(unloadControl);
    window->cmbUnldUser->setEditText(user());
    window->txtUnldPass->setText(password());
    window->cmbUnldTable->setEditText(QStringLiteral("LU_LD_T"));
    // The pause after the hold lets events run; closing the window meanwhile is refused.
    bool execEnabledDuringRun = true;
    bool heldDuringRun = false;
    // Fires while Execute is still running, in the event loop spun after the hold. At that moment
    // the button is disabled, the area is held and the close request is refused. That is why the
    // window still exists afterwards and WorkRunningText sits between the question and the done
    // message.
    QTimer::singleShot(1500, window, [&] {
        execEnabledDuringRun = window->btnExec->isEnabled();
        heldDuringRun = areaHeld();
        window->SubWindow()->close();
    });
    runPage(TfrmLoader::pgUnload);
    EXPECT_FALSE(execEnabledDuringRun);
    EXPECT_TRUE(heldDuringRun);
    EXPECT_EQ(prompter.messages, QStringList({kAskUnload, WorkRunningText(), kUnloadDone}));
    ASSERT_EQ(childWindows<TfrmLoader>().size(), 1);
    EXPECT_TRUE(window->btnExec->isEnabled());
    // CSV form: the comma inside "y, z" forces quoting, and the NULL leaves an empty field after
    // the comma.
    EXPECT_EQ(readFile(data), QStringLiteral("1,x\n2,\"y, z\"\n3,\n"));
    // The hold is released once the unload ends.
    EXPECT_FALSE(areaHeld());

    ASSERT_EQ(psql(QStringLiteral("DELETE FROM scott.lu_ld_t")), QString());
    ASSERT_EQ(rows(), QString());

    window->txtLoadCtrlSave->setText(loadControl);
    window->txtLoadFile->setText(data);
    runPage(TfrmLoader::pgLoadControl);
    EXPECT_EQ(prompter.messages,
              QStringList({QStringLiteral("ロード用制御ファイルを出力します。よろしいですか？"),
                           kWritten}));
    // The load control file names its data with a source line instead of unload.
    EXPECT_EQ(readFile(loadControl), QStringLiteral("source \"") + data + QStringLiteral("\"\n"));

    window->txtLoadCtrl->setText(loadControl);
    // Choosing a user other than the session's clears the password, so the password must be set
    // after the user.
    window->cmbLoadUser->setEditText(user());
    // Another user empties the password.
    EXPECT_EQ(window->txtLoadPass->text(), QString());
    window->txtLoadPass->setText(password());
    window->cmbLoadTable->setEditText(QStringLiteral("LU_LD_T"));
    window->rdgIndex->button(imBatch)->click();
    window->rdgInputMode->button(0)->click();
    runPage(TfrmLoader::pgLoad);
    EXPECT_EQ(prompter.messages, QStringList({kAskLoad, kLoadDone}));
    // The deleted rows are back with the same values, including the NULL.
    EXPECT_EQ(rows(), QStringLiteral("1|x\n2|y, z\n3|"));
    // Released: the demo user writes to its table again.
    EXPECT_FALSE(areaHeld());
    // An INSERT succeeding as the demo user shows no hold trigger is left on the table.
    EXPECT_EQ(psql(QStringLiteral("INSERT INTO scott.lu_ld_t VALUES (4, 'w')")), QString());

    // The command log shows who the utilities ran as, never the password.
    const QString log = readFile(CommandLogPath());
    // The user appears with the password masked as four asterisks.
    EXPECT_TRUE(log.contains(QStringLiteral("PDUSER=") + user() + QStringLiteral("/****")))
        << log.toStdString();
    EXPECT_FALSE(log.contains(password())) << log.toStdString();

    // Each run remembered its page; the passwords reach the keychain, not the settings file.
    const TLoadOption &o = Option.Load;
    // Each Execute stored its page's fields in Option.Load, including the load password held in
    // memory.
    EXPECT_EQ(o.UnldCtrlSave, unloadControl);
    EXPECT_EQ(o.UnldFile, data);
    EXPECT_EQ(o.UnldTable, QStringLiteral("LU_LD_T"));
    EXPECT_EQ(o.LoadCtrl, loadControl);
    EXPECT_EQ(o.LoadUser, user());
    EXPECT_EQ(o.LoadPass, password());
    EXPECT_EQ(o.BeginRow, 0);
    // Saving and flushing writes the settings file so its text can be searched. The password is
    // absent from it, yet LoadOptions reads it back, so it is stored outside that file.
    ASSERT_TRUE(SaveOptions(*Registry, Option));
    Registry->Flush();
    const QString settings = readFile(tempEnv.settingsFile());
    EXPECT_TRUE(settings.contains(QStringLiteral("LU_LD_T")));
    EXPECT_FALSE(settings.contains(password()));
    TluOption reread;
    LoadOptions(*Registry, reread, CurrentFolders());
    EXPECT_EQ(reread.Load.LoadPass, password());
}

TEST_F(LoadWindow, aFailedLoadIsReportedTheAreasAreReleasedAndNoSuccessIsClaimed)
{
    const QString control = dir.path() + QStringLiteral("/load.ctl");
    const QString data = dir.path() + QStringLiteral("/bad.csv");
    // WriteControlFile serves here to write any text file: a first field that is not an integer
    // makes pdload fail.
    ASSERT_TRUE(WriteControlFile(data, QStringLiteral("not a number,x")));
    ASSERT_TRUE(WriteControlFile(control, QStringLiteral("source \"") + data + u'"'));
    window->txtLoadCtrl->setText(control);
    window->cmbLoadUser->setEditText(user());
    window->txtLoadPass->setText(password());
    window->cmbLoadTable->setEditText(QStringLiteral("LU_LD_T"));
    runPage(TfrmLoader::pgLoad);
    // Exactly two messages, the question and the failure; a done message would make three.
    ASSERT_EQ(prompter.messages.size(), 2) << prompter.messages.join(u'|').toStdString();
    EXPECT_EQ(prompter.messages.first(), kAskLoad);
    // The failure message is the fixed text, two CRLFs, then the command that failed.
    EXPECT_TRUE(prompter.messages.last().startsWith(kCommandFailedMessage +
                                                    QStringLiteral("\r\n\r\npdload ")))
        << prompter.messages.last().toStdString();
    // Even after a failed run the hold is released and the table keeps its rows.
    EXPECT_FALSE(areaHeld());
    EXPECT_EQ(rows(), QStringLiteral("1|x\n2|y, z\n3|"));

    // A wrong password: refused at logon, and the message does not show it.
    const QString wrong = QStringLiteral("WRONGPASS");
    // The data row is now valid, so the next failure can only come from the password.
    WriteControlFile(data, QStringLiteral("5,v"));
    window->txtLoadPass->setText(wrong);
    runPage(TfrmLoader::pgLoad);
    ASSERT_EQ(prompter.messages.size(), 2) << prompter.messages.join(u'|').toStdString();
    EXPECT_TRUE(prompter.messages.last().startsWith(kCommandFailedMessage));
    // The failure text must not contain the password that was typed.
    EXPECT_FALSE(prompter.messages.last().contains(wrong))
        << prompter.messages.last().toStdString();
    EXPECT_FALSE(areaHeld());
    EXPECT_EQ(rows(), QStringLiteral("1|x\n2|y, z\n3|"));
}

TEST_F(LoadWindow, aTableWithoutRdAreasRunsNoCommandAndSaysSo)
{
    window->txtUnldCtrl->setText(dir.path() + QStringLiteral("/unld.ctl"));
    window->cmbUnldUser->setEditText(user());
    window->txtUnldPass->setText(password());
    window->cmbUnldTable->setEditText(QStringLiteral("NO_SUCH_TABLE"));
    // A table the user does not have yields no RD areas, so nothing is held or run.
    runPage(TfrmLoader::pgUnload);
    EXPECT_EQ(
        prompter.messages,
        QStringList(
            {kAskUnload, QStringLiteral("テーブルのRDエリアが見つからないため、何も実行しませんでし"
                                        "た。\r\nユーザーIDとテーブル名を確認してください。")}));
    // No pdhold line reaches the command log.
    EXPECT_FALSE(readFile(CommandLogPath()).contains(QStringLiteral("pdhold")));
}

TEST_F(LoadWindow, checksShowTheirPageAndNoMeansNothingRuns)
{
    // Parallel without a server: the control-file page comes forward.
    window->txtLoadCtrlSave->setText(dir.path() + QStringLiteral("/load.ctl"));
    window->txtLoadFile->setText(dir.path() + QStringLiteral("/x.csv"));
    // The server drop-down is enabled only while the parallel box is checked.
    EXPECT_FALSE(window->cmbLoadServer->isEnabled());
    window->chkLoadPla->setChecked(true);
    EXPECT_TRUE(window->cmbLoadServer->isEnabled());
    window->pagLoad->setCurrentIndex(TfrmLoader::pgLoadControl);
    prompter.messages.clear();
    window->Execute();
    // With no server chosen, the check fails before any question is asked.
    EXPECT_EQ(prompter.messages,
              QStringList{QStringLiteral("パラレル対応にするにはサーバーを設定してください。")});

    // FillServers fills the drop-down from the database; the demo must define sds01.
    window->FillServers(window->cmbLoadServer);
    const int server = window->cmbLoadServer->findText(QStringLiteral("sds01"));
    ASSERT_GE(server, 0);
    window->cmbLoadServer->setCurrentIndex(server);
    // prompter.answers queues the reply to the confirmation. With yes, the control file is written
    // with the server name and a colon before the quoted path.
    prompter.answers = {mrYes};
    runPage(TfrmLoader::pgLoadControl);
    EXPECT_EQ(readFile(dir.path() + QStringLiteral("/load.ctl")),
              QStringLiteral("source sds01:\"") + dir.path() + QStringLiteral("/x.csv\"\n"));

    // No to the question: nothing is written.
    window->txtUnldCtrlSave->setText(dir.path() + QStringLiteral("/never.ctl"));
    window->txtUnldFile->setText(dir.path() + QStringLiteral("/x.csv"));
    // With no as the answer, the confirmation stops the run and no file appears.
    prompter.answers = {mrNo};
    runPage(TfrmLoader::pgUnloadControl);
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/never.ctl")));

    // An empty control file on the load page.
    window->txtLoadCtrl->clear();
    // An empty control path gives only the request message, with no confirmation, and the load
    // page stays in front.
    runPage(TfrmLoader::pgLoad);
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("制御ファイルを入力して下さい。")});
    EXPECT_EQ(window->pagLoad->currentIndex(), TfrmLoader::pgLoad);
}

TEST_F(LoadWindow, dropDownsListUsersTablesOfTheUserAndServers)
{
    // The user list leaves out PUBLIC and MASTER.
    window->FillUsers(window->cmbUnldUser);
    QStringList users;
    for (int i = 0; i < window->cmbUnldUser->count(); ++i)
        users << window->cmbUnldUser->itemText(i);
    EXPECT_TRUE(users.contains(user()));
    EXPECT_FALSE(users.contains(QStringLiteral("PUBLIC")));
    EXPECT_FALSE(users.contains(QStringLiteral("MASTER")));

    window->FillTables(window->cmbLoadTable, user());
    EXPECT_GE(window->cmbLoadTable->findText(QStringLiteral("LU_LD_T")), 0);
    // Views are not offered, only tables.
    EXPECT_LT(window->cmbLoadTable->findText(QStringLiteral("V_EMP")), 0); // a view
    QStringList tables;
    for (int i = 0; i < window->cmbLoadTable->count(); ++i)
        tables << window->cmbLoadTable->itemText(i);
    QStringList sorted = tables;
    sorted.sort();
    EXPECT_GT(tables.size(), 2);
    // The table list comes back in sorted order.
    EXPECT_EQ(tables, sorted);
    // An empty user name empties the list.
    window->FillTables(window->cmbLoadTable, QString());
    EXPECT_EQ(window->cmbLoadTable->count(), 0);
}

TEST_F(LoadWindow, rdAreasOfATableIncludeItsPartitionsAndSkipNulls)
{
    HiRDBSession &s = list->Session();
    // The test table lies in one area only.
    EXPECT_EQ(GetTableRDAreas(s, user(), QStringLiteral("LU_LD_T")), QStringList{kArea});
    // A partitioned table has no area of its own: only its partitions' areas are listed.
    QStringList sales = GetTableRDAreas(s, user(), QStringLiteral("SALES"));
    // Sorted first because the order of the returned areas is not asserted.
    sales.sort();
    EXPECT_EQ(sales, QStringList({"RDDATA01", "RDDATA02", "RDUSER01"}));
    // An unknown owner gives an empty list.
    EXPECT_EQ(GetTableRDAreas(s, QStringLiteral("NOBODY"), QStringLiteral("LU_LD_T")),
              QStringList());
}

TEST_F(LoadWindow, theObjectListOpensTheSameWindowForItsSession)
{
    QMenu menu;
    // The object list's menu action shows the existing loader instead of opening a second one.
    list->FillObjectMenu(menu);
    QAction *load = nullptr;
    for (QAction *a : menu.actions())
        if (a->text() == QStringLiteral("ロード(&L)"))
            load = a;
    ASSERT_NE(load, nullptr);
    load->trigger();
    EXPECT_EQ(childWindows<TfrmLoader>().size(), 1);

    // Closed, it keeps its size; the object list then opens a new one.
    ASSERT_NE(window->SubWindow(), nullptr);
    window->SubWindow()->close();
    // close schedules deletion; flushing DeferredDelete makes the window disappear from
    // childWindows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(childWindows<TfrmLoader>().isEmpty());
    // OpenKey with false does not create the key. The stored size is at least 480 by 510.
    ASSERT_TRUE(Registry->OpenKey(QStringLiteral("GUI\\LOADER"), false));
    EXPECT_GE(Registry->ReadIntegerDef(QStringLiteral("Width"), 0), 480);
    EXPECT_GE(Registry->ReadIntegerDef(QStringLiteral("Height"), 0), 510);
    Registry->CloseKey();
    // The object action opens a fresh loader linked to the same object list.
    list->RunObjectAction(QStringLiteral("ObjectLoad"));
    const QList<TfrmLoader *> windows = childWindows<TfrmLoader>();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows.first()->ObjectListWindow(), list);
}
