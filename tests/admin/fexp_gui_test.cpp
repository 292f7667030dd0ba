#include "admin/adminactions.h"
#include "admin/fexp.h"
#include "admin/fexpfile.h"
#include "admin/servercommand.h"

#include "backuparea.h"
#include "mainwindowfixture.h"
#include "qtprint.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QThread>

// The backup window and its management file dialog on the demo database, as the DBA.

namespace {

const QString kStart = QStringLiteral("バックアップを開始します。よろしいですか？");
const QString kDone = QStringLiteral("バックアップを実行しました。");

// The table of backuparea.h in RD area RDINDX01.
class BackupWindow : public BackupAreaWindowFixture<TfrmExp>
{
protected:
    void SetUp() override { openWindow(QStringLiteral("AdminExport")); }

    void chooseArea(const QString &area)
    {
        window->rdgUnit->button(3)->click();
        const auto found = window->lstSource->findItems(area, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        found.first()->setSelected(true);
        window->AddNames(false);
        ASSERT_EQ(window->lstDest->count(), 1);
    }
};

} // namespace

TEST_F(BackupWindow, backsUpAnRdAreaToAFileShowsTheLogAndAsksBeforeOverwriting)
{
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join(u'|').toStdString();
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("バックアップ - ")));
    EXPECT_FALSE(window->Lists().MasterFile.isEmpty());
    EXPECT_TRUE(window->Lists().Units.contains(QStringLiteral("unt1")));
    EXPECT_FALSE(window->Lists().Areas.contains(QStringLiteral("RDLIST01"))); // type A
    // The system unit offers nothing to choose.
    window->rdgUnit->button(0)->click();
    EXPECT_EQ(window->lstSource->count(), 0);
    EXPECT_FALSE(window->lstDest->isEnabled());
    ASSERT_NO_FATAL_FAILURE(chooseArea(kBackupArea));
    EXPECT_TRUE(window->lstDest->isEnabled());
    // Enter in the available list adds, Delete in the chosen list removes.
    window->lstDest->item(0)->setSelected(true);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(window->lstDest, &del);
    EXPECT_EQ(window->lstDest->count(), 0);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(window->lstSource, &enter);
    ASSERT_EQ(window->ChosenNames(), QStringList{kBackupArea});

    const QString backup = dir.path() + QStringLiteral("/rd area.bk");
    const QString log = dir.path() + QStringLiteral("/copy.log");
    window->rdgKind->button(0)->click();
    window->txtBkName->setText(backup);
    window->chkLog->setChecked(true);
    window->txtLogFile->setText(log);
    window->Execute();

    const TluSQLConnection &c = list->Session().dmHiRDB->Connection;
    QString done = kDone;
    if (IsRemoteHost(c.Server))
        done += QStringLiteral("\r\n実行結果についてはサーバー上の以下のログをご確認ください。\r\n"
                               "場所 : ") +
                log;
    EXPECT_EQ(prompter.messages, QStringList({kStart, done}));
    EXPECT_GT(QFileInfo(backup).size(), 0);
    EXPECT_EQ(window->pagMain->currentIndex(), 1);
    EXPECT_TRUE(window->memLog->toPlainText().contains(QStringLiteral("LUMADBA.LU_BK_T")))
        << window->memLog->toPlainText().toStdString();
    // The log page may be resized; the settings page is back at its fixed width.
    EXPECT_EQ(window->maximumWidth(), QWIDGETSIZE_MAX);
    window->pagMain->setCurrentIndex(0);
    EXPECT_EQ(window->minimumWidth(), 541);
    EXPECT_EQ(window->maximumWidth(), 541);
    EXPECT_EQ(Option.Exp.BkTani, 3);
    EXPECT_EQ(Option.Exp.BkName, backup);
    EXPECT_EQ(Option.Exp.LogFile, log);

    // Both files exist now: yes to the log (deleted), no to the backup file, which stays.
    const qint64 size = QFileInfo(backup).size();
    prompter.messages.clear();
    prompter.answers = {mrYes, mrYes, mrNo};
    window->Execute();
    EXPECT_EQ(
        prompter.messages,
        QStringList({kStart, QStringLiteral("指定したログは既に存在しています。上書きしますか？"),
                     QStringLiteral("指定したファイルは既に存在しています。上書きしますか？")}));
    EXPECT_FALSE(QFileInfo::exists(log));
    EXPECT_EQ(QFileInfo(backup).size(), size);
    EXPECT_EQ(window->pagMain->currentIndex(), 0);

    // No to the start question: nothing is asked or run after it.
    prompter.messages.clear();
    prompter.answers = {mrNo};
    window->Execute();
    EXPECT_EQ(prompter.messages, QStringList{kStart});
}

TEST_F(BackupWindow, differentialBackupsRunOnceTheirManagementFileExists)
{
    const QString backup = dir.path() + QStringLiteral("/diff.bk");
    window->rdgKind->button(2)->click();
    EXPECT_FALSE(window->grpUnit->isEnabled());
    EXPECT_TRUE(window->grpSabun->isEnabled());
    window->txtBkName->setText(backup);
    window->chkLog->setChecked(false);
    const QString name =
        QStringLiteral("/lumara/diff/lu_bkd_%1.mng").arg(QDateTime::currentMSecsSinceEpoch());
    window->txtKanriFile->setText(name);
    window->txtHistory->setText(dir.path() + QStringLiteral("/diff.hst"));
    // The group is missing: a warning, on the settings page.
    window->cmbGroup->setEditText(QString());
    window->pagMain->setCurrentIndex(1);
    prompter.messages.clear();
    window->Execute();
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("グループ名を入力してください。")});
    EXPECT_EQ(window->pagMain->currentIndex(), 0);

    // Without its management file the server refuses, and the window says so.
    window->cmbGroup->setEditText(QStringLiteral("GRP1"));
    prompter.messages.clear();
    window->Execute();
    ASSERT_EQ(prompter.messages.size(), 2) << prompter.messages.join(u'|').toStdString();
    EXPECT_EQ(prompter.messages[0], kStart);
    EXPECT_TRUE(prompter.messages[1].startsWith(kCommandFailedMessage));
    EXPECT_TRUE(prompter.messages[1].contains(QStringLiteral("KFPR26012-E")))
        << prompter.messages[1].toStdString();
    EXPECT_FALSE(QFileInfo::exists(backup));

    // With the file: the base of the group ("(S)"), then a cumulative backup over it.
    TfrmExpFile dialog(list->Session(), window);
    dialog.txtFileName->setText(name);
    ASSERT_TRUE(dialog.Execute()) << prompter.messages.join(u'|').toStdString();
    window->rdgKind->button(1)->click();
    ASSERT_NO_FATAL_FAILURE(chooseArea(kBackupArea));
    window->cmbGroup->setEditText(QStringLiteral("GRP1"));
    const QString base = dir.path() + QStringLiteral("/base.bk");
    window->txtBkName->setText(base);
    prompter.messages.clear();
    window->Execute();
    EXPECT_EQ(prompter.messages, QStringList({kStart, kDone}));
    EXPECT_TRUE(QFileInfo(base).size() > 0);
    window->txtKanriFile->setText(QString());
    window->txtKanriFile->setText(name);
    emit window->txtKanriFile->editingFinished(); // leaving the field reads it
    EXPECT_EQ(window->cmbGroup->itemText(0), QStringLiteral("GRP1"));

    window->rdgKind->button(2)->click();
    window->cmbGroup->setEditText(QStringLiteral("GRP1"));
    window->txtBkName->setText(backup);
    prompter.messages.clear();
    window->Execute();
    EXPECT_EQ(prompter.messages, QStringList({kStart, kDone}));
    EXPECT_TRUE(QFileInfo::exists(backup));
    QFile::remove(qEnvironmentVariable("LUMARA_PG_DIR") + QStringLiteral("/hirdbfs") + name);
}

TEST_F(BackupWindow, theManagementFileDialogMakesTheFileOnceAndItsGroupsAreRead)
{
    const QString name =
        QStringLiteral("/lumara/diff/lu_bk_%1.mng").arg(QDateTime::currentMSecsSinceEpoch());
    const QString made = qEnvironmentVariable("LUMARA_PG_DIR") + QStringLiteral("/hirdbfs") + name;
    TfrmExpFile dialog(list->Session(), window);
    EXPECT_EQ(dialog.windowTitle(),
              QStringLiteral("差分管理ファイル作成 - ") + list->Session().Caption());
    EXPECT_FALSE(dialog.cmbDBName->isEnabled());
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("差分グループ名を入力して下さい。")});

    dialog.txtFileName->setText(name);
    prompter.messages.clear();
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(prompter.messages,
              QStringList({QStringLiteral("差分グループを作成します。よろしいですか？"),
                           QStringLiteral("差分管理ファイル作成が完了しました。")}));
    EXPECT_TRUE(QFileInfo::exists(made)) << made.toStdString();

    // The server refuses to make it twice, and says so.
    prompter.messages.clear();
    EXPECT_FALSE(dialog.Execute());
    ASSERT_EQ(prompter.messages.size(), 2);
    EXPECT_TRUE(prompter.messages[1].startsWith(kCommandFailedMessage));

    // Groups the server keeps in the file are offered; reading them is silent either way.
    {
        QFile f(made);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"kind": "UTL", "size": "10", "groups": ["GRP8", "GRP9"]})");
    }
    window->cmbGroup->addItem(QStringLiteral("OLD"));
    prompter.messages.clear();
    // Typed, the name is not looked up per keystroke, but once the typing pauses.
    window->txtKanriFile->clear();
    for (const QChar c : name)
        window->txtKanriFile->insert(QString(c)); // one change per keystroke
    EXPECT_EQ(window->cmbGroup->count(), 1);
    QElapsedTimer waited;
    waited.start();
    while (window->cmbGroup->count() == 1 && waited.elapsed() < 5000) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    ASSERT_EQ(window->cmbGroup->count(), 2);
    EXPECT_EQ(window->cmbGroup->itemText(1), QStringLiteral("GRP9"));
    // Leaving the field looks it up at once.
    window->txtKanriFile->setText(QStringLiteral("/lumara/diff/none.mng"));
    emit window->txtKanriFile->editingFinished();
    EXPECT_EQ(window->cmbGroup->count(), 0);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join(u'|').toStdString();
    QFile::remove(made);
}

// The demo's own tables, partitioned ones among them, back up with the window's first choices:
// a full backup of the system unit.
TEST_F(BackupWindow, aFullSystemBackupOfTheDemoTakesItsPartitionedTables)
{
    const QString backup = dir.path() + QStringLiteral("/system.bk");
    const QString log = dir.path() + QStringLiteral("/system.log");
    window->rdgKind->button(0)->click();
    window->rdgUnit->button(0)->click();
    window->txtBkName->setText(backup);
    window->chkLog->setChecked(true);
    window->txtLogFile->setText(log);
    window->Execute();
    ASSERT_EQ(prompter.messages.size(), 2) << prompter.messages.join(u'|').toStdString();
    EXPECT_TRUE(prompter.messages.last().startsWith(kDone))
        << prompter.messages.last().toStdString();
    const QString written = window->memLog->toPlainText();
    for (const char *table : {"SCOTT.SALES_2023", "SCOTT.SALES_2024", "SCOTT.SALES_LATER",
                              "SCOTT.BRANCHES_EAST", "SCOTT.BRANCHES_OTHER", "SCOTT.ALL_TYPES"})
        EXPECT_TRUE(written.contains(QLatin1StringView(table))) << table;
    EXPECT_GT(QFileInfo(backup).size(), 0);
}
