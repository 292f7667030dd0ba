/*
 * Drives the restore window against a live database and checks what each restore leaves behind.
 * Each test sets the unit, kind, backup file and log controls, calls Execute, and then checks the
 * prompter's recorded messages, the table's rows, whether the area takes writes again and whether
 * the session is still open. RestoreWindow's SetUp takes a fresh pdcopy backup of the test RD area
 * before every test. Its TearDown runs pdrels on that area, so a test that stops midway does not
 * leave the area held for the next one. OfflineRestore adds shell scripts on PATH and reads back
 * their calls.txt log to check the order of the restart steps.
 */
#include "admin/adminactions.h"
#include "admin/fimp.h"
#include "admin/servercommand.h"

#include "backuparea.h"
#include "loopguard.h"
#include "mainwindowfixture.h"
#include "qtprint.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>

// The restore window on the demo database, as the DBA: online restores of the table of
// backuparea.h, and the restores that need a restart.

namespace {

// The confirmation Execute shows once the input checks pass, so it is the first message in every
// run that reaches the server steps, including the refused remote restart.
const QString kStart = QStringLiteral("復元を開始します。よろしいですか？");
// The completion message; over a remote connection the success test expects the server-side log
// location appended to it.
const QString kDone = QStringLiteral("復元を実行しました。");

class RestoreWindow : public BackupAreaWindowFixture<TfrmImp>
{
protected:
    // openWindow comes first; on a skip or fatal failure SetUp returns before pdcopy, so no backup
    // exists and the test body does not run.
    void SetUp() override
    {
        openWindow(QStringLiteral("AdminImport"));
        if (IsSkipped() || HasFatalFailure())
            return;
        backup = dir.path() + QStringLiteral("/area.bk");
        const TluSQLConnection &c = connection();
        // The arguments go as one semicolon-separated string with the backup path and kBackupArea
        // substituted in. The backup is taken before any test changes the table, so every later
        // restore must bring back exactly the rows 1|x and 2|y.
        ASSERT_EQ(RunServerCommand(c.UserID, c.Password, c.Server, c.Port, QStringLiteral("pdcopy"),
                                   QStringLiteral("-m;x;-M;r;-b;%1;-r;%2").arg(backup, kBackupArea),
                                   QString(), QString()),
                  0)
            << LastServerCommandMessage().toStdString();
    }
    // pdrels runs only when the window's list exists, because connection() dereferences it. Its
    // result is ignored, since the area is usually released already. It runs before the base
    // teardown so the credentials are read while the session is still in use.
    void TearDown() override
    {
        if (!IsSkipped() && list) {
            const TluSQLConnection &c = connection();
            RunServerCommand(c.UserID, c.Password, c.Server, c.Port, QStringLiteral("pdrels"),
                             QStringLiteral("-r;") + kBackupArea, QString(), QString());
        }
        BackupAreaWindowFixture::TearDown();
    }

    // Returns a reference so tests can change Server and Port in place and put them back later;
    // callers need list to be non-null.
    TluSQLConnection &connection() { return list->Session().dmHiRDB->Connection; }

    // Clicks the unit first and then writes the names straight into lstDest, skipping the source
    // selection and AddNames that the first test goes through.
    void chooseUnit(int unit, const QStringList &names)
    {
        window->rdgUnit->button(unit)->click();
        window->lstDest->addItems(names);
    }

    // Path of the pdcopy output inside the temporary folder; the restore tests pass it as the
    // backup file name.
    QString backup;
};

} // namespace

TEST_F(RestoreWindow, anOnlineRestoreOfAnRdAreaBringsTheRowsBackAndReleasesTheArea)
{
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join(u'|').toStdString();
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("復元 - ")));
    EXPECT_EQ(window->rdgUnit->checkedId(), 0);
    EXPECT_FALSE(window->Lists().MasterArea.isEmpty());
    // Makes three changes the restore must undo: row 1 is updated, row 2 is deleted and row 3 is
    // added. After the restore the rows read 1|x and 2|y, and row 3 is gone.
    ASSERT_TRUE(BackupAreaSql(QStringLiteral(
        "UPDATE lumadba.lu_bk_t SET b = 'changed' WHERE a = 1; DELETE FROM lumadba.lu_bk_t "
        "WHERE a = 2; INSERT INTO lumadba.lu_bk_t VALUES (3, 'new')")));

    // Unit 3 lists RD areas in lstSource. The one test area is selected there and moved to the
    // destination by AddNames, as a user would do it.
    window->rdgUnit->button(3)->click();
    const auto found = window->lstSource->findItems(kBackupArea, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    found.first()->setSelected(true);
    window->AddNames(false);
    // Kind 0 needs only the backup file; kind 1, in the next test, also takes a management file
    // and a group.
    window->rdgKind->button(0)->click();
    window->txtBkName->setText(backup);
    const QString log = dir.path() + QStringLiteral("/rstr.log");
    window->chkLog->setChecked(true);
    window->txtLogFile->setText(log);
    window->Execute();

    // When the server is remote, the log is written on that machine, so the message adds CRLF
    // lines and the log path, for example "...\r\n場所 : /tmp/x/rstr.log".
    QString done = kDone;
    if (IsRemoteHost(connection().Server))
        done += QStringLiteral("\r\n実行結果についてはサーバー上の以下のログをご確認ください。\r\n"
                               "場所 : ") +
                log;
    EXPECT_EQ(prompter.messages, QStringList({kStart, done}));
    EXPECT_EQ(BackupAreaRows(), QStringLiteral("1|x\n2|y"));
    // Released: the table takes writes again.
    EXPECT_TRUE(BackupAreaSql(QStringLiteral("INSERT INTO lumadba.lu_bk_t VALUES (4, 'w')")));
    // Execute switches to page 1, where memLog shows the command output; the check looks for the
    // line pdrstr prints when it ends.
    EXPECT_EQ(window->pagMain->currentIndex(), 1);
    EXPECT_TRUE(window->memLog->toPlainText().contains(QStringLiteral("pdrstr ended")));
    // The unit and the backup path are kept in Option.Imp after a run, so they read 3 and the
    // pdcopy file.
    EXPECT_EQ(Option.Imp.Tani, 3);
    EXPECT_EQ(Option.Imp.BkName, backup);

    // Unchecking the log empties its file name.
    window->chkLog->setChecked(false);
    EXPECT_TRUE(window->txtLogFile->text().isEmpty());
}

TEST_F(RestoreWindow, aFailedRestoreReleasesTheAreasAndSaysSo)
{
    // A file that is not a backup, so pdrstr fails on the server after the area has been held.
    const QString junk = dir.path() + QStringLiteral("/junk.bk");
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a backup\n");
    }
    chooseUnit(3, {kBackupArea});
    window->rdgKind->button(0)->click();
    window->txtBkName->setText(junk);
    window->chkLog->setChecked(false);
    window->Execute();

    // Exactly two messages: the confirmation and one failure message. That message starts with
    // kCommandFailedMessage, carries the server's message ID and ends with the note that the areas
    // were released.
    ASSERT_EQ(prompter.messages.size(), 2) << prompter.messages.join(u'|').toStdString();
    EXPECT_EQ(prompter.messages[0], kStart);
    EXPECT_TRUE(prompter.messages[1].startsWith(kCommandFailedMessage));
    EXPECT_TRUE(prompter.messages[1].contains(QStringLiteral("KFPR26010-E")))
        << prompter.messages[1].toStdString();
    EXPECT_TRUE(
        prompter.messages[1].endsWith(QStringLiteral("対象のRDエリアの閉塞は解除しました。")));
    // The rows are untouched and a new insert succeeds, which shows that the release really
    // happened.
    EXPECT_EQ(BackupAreaRows(), QStringLiteral("1|x\n2|y"));
    EXPECT_TRUE(BackupAreaSql(QStringLiteral("INSERT INTO lumadba.lu_bk_t VALUES (4, 'w')")));

    // A differential restore whose management file does not exist is refused by the server;
    // the area is released all the same.
    window->rdgKind->button(1)->click();
    window->txtBkName->setText(backup);
    window->txtKanriFile->setText(dir.path() + QStringLiteral("/diff.mng"));
    window->cmbGroup->setEditText(QStringLiteral("GRP1"));
    // Cleared so that the size check counts only the messages from the second run.
    prompter.messages.clear();
    window->Execute();
    ASSERT_EQ(prompter.messages.size(), 2) << prompter.messages.join(u'|').toStdString();
    EXPECT_TRUE(prompter.messages[1].contains(QStringLiteral("KFPR26012-E")));
    EXPECT_TRUE(BackupAreaSql(QStringLiteral("INSERT INTO lumadba.lu_bk_t VALUES (5, 'w')")));
}

TEST_F(RestoreWindow, checksComeFirstAndARestartOverARemoteConnectionIsRefused)
{
    // Unit 2 with an empty lstDest while page 1 is current: the selection check refuses before the
    // confirmation is asked. The window turns back to page 0, where the selection is made.
    window->rdgKind->button(0)->click();
    window->txtBkName->setText(backup);
    window->rdgUnit->button(2)->click();
    window->pagMain->setCurrentIndex(1);
    window->Execute();
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("対象オブジェクトを選択して下さい。")});
    EXPECT_EQ(window->pagMain->currentIndex(), 0);

    // The system, or the master directory's RD area, needs a restart, which only runs on the
    // server's own machine: refused, and no completion claimed.
    const QString server = connection().Server;
    // A server address that counts as remote. The scope guard puts the real address back even when
    // an assertion leaves the test early.
    connection().Server = QStringLiteral("192.0.2.1");
    const auto restoring = qScopeGuard([this, server] { connection().Server = server; });
    struct Case
    {
        int unit;
        QStringList names;
    };
    // Both cases need a restart: unit 0 with no names, and unit 3 with the master directory's
    // area. Each one asks for confirmation first and is then refused.
    for (const Case &c : {Case{0, {}}, Case{3, {window->Lists().MasterArea}}}) {
        chooseUnit(c.unit, c.names);
        prompter.messages.clear();
        window->Execute();
        EXPECT_EQ(prompter.messages,
                  QStringList({kStart, QStringLiteral("HiRDBの再起動が必要なリストアは\r\n"
                                                      "リモート接続で実行できません。")}))
            << c.unit;
    }
    // The refusal comes before anything is stopped, so the session stays open.
    EXPECT_TRUE(list->Session().IsOpen());
}

namespace {

// Stand-ins for the local pdstart, pdrstr and pdstop on PATH: each writes its name, arguments
// and working folder to calls.txt, and fails while a file "fail-<name><arguments>" exists.
// The window's connection points at a folder without a server, so the bridge's forced stop
// reaches nothing and the shared database keeps running.
class OfflineRestore : public RestoreWindow
{
protected:
    // The base SetUp runs first; a skip or fatal failure there ends this SetUp before PATH or the
    // connection is touched.
    void SetUp() override
    {
        RestoreWindow::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        bin = dir.path() + QStringLiteral("/bin");
        work = dir.path() + QStringLiteral("/work");
        ASSERT_TRUE(QDir().mkpath(bin) && QDir().mkpath(work));
        // Each script appends "<name> <arguments> @ <folder>" to calls.txt. It fails only when
        // fail-<name><first argument> exists, because $1 is the first argument alone. So
        // "pdrstr-m" matches any pdrstr -m call, and "pdstart-r" matches the safe-mode start but
        // not the plain pdstart.
        for (const char *name : {"pdstart", "pdrstr", "pdstop"}) {
            QFile f(bin + u'/' + QLatin1String(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral(
                        "#!/bin/sh\necho \"$(basename \"$0\") $* @ $(pwd)\" >> '%1/calls.txt'\n"
                        "[ -e \"%1/fail-$(basename \"$0\")$1\" ] && exit 1\nexit 0\n")
                        .arg(dir.path())
                        .toUtf8());
            f.close();
            // Gives the owner execute permission, without which the scripts could not run from
            // PATH.
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        m_path = qgetenv("PATH");
        // bin goes in front of the old PATH, so these scripts are found before any installed
        // commands of the same names.
        qputenv("PATH", bin.toUtf8() + ':' + m_path);
        m_server = connection().Server;
        m_port = connection().Port;
        // Saves the real server and port for TearDown, then points the connection at the temporary
        // folder with port 1.
        connection().Server = dir.path();
        connection().Port = QStringLiteral("1");
        // The scripts log their working folder, so the tests can check that every step ran in
        // txtCmdWork's folder.
        window->txtCmdWork->setText(work);
        window->rdgKind->button(0)->click();
        window->txtBkName->setText(backup);
        window->chkLog->setChecked(false);
        // Unit 0 with no names is the system restore, the kind that needs a restart.
        chooseUnit(0, {});
    }
    // The null checks skip restoring what SetUp never saved. The server and port go back before
    // RestoreWindow::TearDown, so its pdrels reaches the real server.
    void TearDown() override
    {
        if (!m_path.isNull())
            qputenv("PATH", m_path);
        if (list && !m_server.isNull()) {
            connection().Server = m_server;
            connection().Port = m_port;
        }
        RestoreWindow::TearDown();
    }
    // Reads calls.txt and then deletes it, so each call returns only the steps run since the last
    // read; a missing file gives an empty list.
    QStringList calls()
    {
        QFile f(dir.path() + QStringLiteral("/calls.txt"));
        QStringList lines;
        if (f.open(QIODevice::ReadOnly))
            lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        f.remove();
        return lines;
    }
    // Creates an empty marker file named after a step and its first argument. The ASSERT can only
    // stop this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void fail(const QString &step)
    {
        QFile f(dir.path() + QStringLiteral("/fail-") + step);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QString bin, work;

private:
    // Stays null unless SetUp got past its early returns; TearDown tests this before it restores
    // PATH.
    QByteArray m_path;
    QString m_server, m_port;
};

} // namespace

TEST_F(OfflineRestore, stopsStartsInSafeModeRestoresRestartsAndReconnects)
{
    prompter.messages.clear();
    window->Execute();
    EXPECT_EQ(prompter.messages, QStringList({kStart, kDone}));
    const QString at = QStringLiteral(" @ ") + work;
    // Expected order: the safe-mode start, then pdrstr with the window's master file and the
    // backup, then stop and a normal start, all in the work folder. "pdstop " ends in a space
    // because $* is empty.
    EXPECT_EQ(
        calls(),
        QStringList(
            {QStringLiteral("pdstart -r") + at,
             QStringLiteral("pdrstr -m %1 -b %2 -k u -a").arg(window->Lists().MasterFile, backup) +
                 at,
             QStringLiteral("pdstop ") + at, QStringLiteral("pdstart ") + at}));
    EXPECT_TRUE(list->Session().IsOpen());
    // The reconnection uses the window's connection settings, so Server still holds the temporary
    // folder afterwards.
    EXPECT_EQ(connection().Server, dir.path());
    EXPECT_TRUE(main->StatusText(2).isEmpty());

    // A failed restore is reported and the server is still stopped and started again; no
    // completion is claimed.
    ASSERT_NO_FATAL_FAILURE(fail(QStringLiteral("pdrstr-m")));
    prompter.messages.clear();
    window->Execute();
    EXPECT_EQ(prompter.messages, QStringList({kStart, QStringLiteral("[pdrstr]に失敗しました。")}));
    EXPECT_EQ(calls().size(), 4);
    EXPECT_TRUE(list->Session().IsOpen());
}

TEST_F(OfflineRestore, nothingClosesCommitsRunsOrQueriesBetweenItsSteps)
{
    // The steps close the session and let events run between them.
    Option.AutoCommit = false;
    main->UpdateActions();
    prompter.messages.clear();
    // The second lambda runs while Execute lets events run between its steps. It checks that the
    // session is closed and that every other route, including a second Execute, is refused at that
    // moment.
    const bool tried = WhileLoopRuns(
        window, [&] { window->Execute(); },
        [&] {
            EXPECT_FALSE(list->Session().IsOpen());
            ExpectEveryRouteRefused("OfflineRestore", main, prompter, window, list,
                                    [&] { window->Execute(); });
        });
    EXPECT_TRUE(tried);
    EXPECT_EQ(prompter.messages, QStringList{kDone});
    EXPECT_EQ(calls().size(), 4); // every step ran once
    EXPECT_TRUE(list->Session().IsOpen());
    // After the last step no background work is left running.
    EXPECT_FALSE(AnyWorkRunning());
}

TEST_F(OfflineRestore, aFailedSafeModeStartEndsTheRestoreAndSaysTheServerIsDown)
{
    // Only the safe-mode start fails. The restore stops right there: one logged call, a message
    // that the server is still down and the connection is cut, and the session left closed.
    ASSERT_NO_FATAL_FAILURE(fail(QStringLiteral("pdstart-r")));
    prompter.messages.clear();
    window->Execute();
    EXPECT_EQ(prompter.messages,
              QStringList({kStart, QStringLiteral("[pdstart -r]に失敗しました。"),
                           QStringLiteral("リストアに失敗しました。\r\nHiRDBは停止したままです。"
                                          "データベースとの接続は切断されています。")}));
    EXPECT_EQ(calls(), QStringList{QStringLiteral("pdstart -r @ ") + work});
    EXPECT_FALSE(list->Session().IsOpen());
}

TEST_F(RestoreWindow, choosingAnotherDatabaseRebindsTheWindowAndStartsAgainAtTheSystemUnit)
{
    // A second session to switch to; DBChange reloads the database list so that session shows up
    // in cmbDBName.
    TfrmObject *other = logOn(false);
    ASSERT_NE(other, nullptr);
    window->DBChange();
    const int index = window->cmbDBName->findText(other->Session().Caption());
    ASSERT_GE(index, 0);
    // Unit 3 with a name in lstDest, so the reset to unit 0 and the empty lists can be seen after
    // the switch.
    chooseUnit(3, {kBackupArea});
    prompter.messages.clear();
    // Emits activated as a user choice would. The window rebinds to the other list without any
    // message, and its title, unit and lists start again.
    emit window->cmbDBName->activated(index);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join(u'|').toStdString();
    EXPECT_EQ(window->ObjectListWindow(), other);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("復元 - ") + other->SessionText());
    EXPECT_EQ(window->rdgUnit->checkedId(), 0);
    EXPECT_EQ(window->lstSource->count(), 0);
    EXPECT_EQ(window->lstDest->count(), 0);
    EXPECT_FALSE(window->Lists().Areas.isEmpty());
}
