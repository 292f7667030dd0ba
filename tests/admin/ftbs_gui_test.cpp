/*
 * Exercises the RD area list and definition windows against the demo database through a DBA
 * session. SetUp gives each test an area name built from the clock, a file path under
 * /lumara/rdarea derived from it, and control file paths in a temporary directory. Whether or not
 * the test made the area, TearDown releases and removes it with pdrels and pdmod as the DBA from
 * the environment. The first test reads the demo areas' figures and the refusals for areas in use.
 * The second creates an area in output and then input mode, compiles it unchanged and removes it,
 * refreshing the storage list between steps.
 */
#include "admin/adminactions.h"
#include "admin/fstorage.h"
#include "admin/ftbs.h"
#include "admin/servercommand.h"
#include "catalogue/fobject.h"
#include "catalogue/objectkinds.h"
#include "components/lucodeassist.h"
#include "components/lumemo.h"

#include "mainwindowfixture.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

// The RD area windows on the demo database: the list opened from the administration menu as
// the DBA, an area's definition and stored objects, and a new area made and removed through
// the definition window with the server commands.

namespace {

// Asked before input mode compiles; the second test compares it twice.
const QString kUpdateAsked = QStringLiteral("オブジェクトを更新しますか？");

class RdAreaWindows : public MainWindowFixture<>
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (IsSkipped())
            return;
        InstallAdminActions();
        // The millisecond clock modulo 100000000 leaves at most eight digits, so names differ
        // between runs. The file path is lowercased with 01 appended, so LUTBS12345678 becomes
        // /lumara/rdarea/lutbs12345678/lutbs1234567801.
        area = QStringLiteral("LUTBS%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000000);
        file = QStringLiteral("/lumara/rdarea/") + area.toLower() + u'/' + area.toLower() +
               QStringLiteral("01");
        createCtrl = dir.path() + QStringLiteral("/create.ctl");
        deleteCtrl = dir.path() + QStringLiteral("/delete.ctl");
    }
    void TearDown() override
    {
        // The area goes whatever the test reached: released, then removed.
        if (!area.isEmpty() && !qEnvironmentVariableIsEmpty("LUMARA_TEST_DSN")) {
            const QString cleanup = dir.path() + QStringLiteral("/cleanup.ctl");
            QFile f(cleanup);
            if (f.open(QIODevice::WriteOnly)) {
                f.write("remove rdarea " + area.toUtf8() + " ;\n");
                f.close();
                dba(QStringLiteral("pdrels"), QStringLiteral("-r;") + area);
                dba(QStringLiteral("pdmod"), QStringLiteral("-a;") + cleanup);
            }
        }
        MainWindowFixture::TearDown();
    }
    static int dba(const QString &command, const QString &param)
    {
        // The socket directory and port fill the server and port places that the session
        // connection's Server and Port fill elsewhere.
        return RunServerCommand(qEnvironmentVariable("LUMARA_TEST_DBA_USER"),
                                qEnvironmentVariable("LUMARA_TEST_DBA_PASSWORD"),
                                qEnvironmentVariable("LUMARA_PG_SOCKET_DIR"),
                                qEnvironmentVariable("LUMARA_PG_PORT"), command, param, QString(),
                                QString());
    }
    // Returns the first top-level row whose given column matches exactly, or null.
    static QTreeWidgetItem *rowOf(QTreeWidget *list, int column, const QString &text)
    {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(column) == text)
                return list->topLevelItem(i);
        return nullptr;
    }
    TfrmStorage *openStorage()
    {
        // Triggering the action when a storage window exists shows that one; the result is null
        // unless exactly one exists.
        main->Action(QStringLiteral("AdminStorage"))->trigger();
        const QList<TfrmStorage *> windows = childWindows<TfrmStorage>();
        return windows.size() == 1 ? windows.first() : nullptr;
    }
    TfrmTBS *tbsWindow(const QString &captionStart)
    {
        // Matches on the title prefix because titles end with the session text.
        for (TfrmTBS *w : childWindows<TfrmTBS>())
            if (w->windowTitle().startsWith(captionStart))
                return w;
        return nullptr;
    }
    // An empty string stands for a file that could not be opened.
    static QString read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Joined with bars so failure output shows every message on one line.
    QString messages() const { return prompter.messages.join(u'|'); }

    QTemporaryDir dir;
    QString area;
    QString file;
    QString createCtrl;
    QString deleteCtrl;
};

} // namespace

TEST_F(RdAreaWindows, theListShowsTheDemoAreasWithTheirFiguresAndOpensOne)
{
    TfrmObject *list = logOn(true);
    ASSERT_NE(list, nullptr);
    // The tree's root menu opens the window; the main window's action shows the same one.
    QMenu rootMenu;
    // The root item's menu offers the storage window.
    list->FillTreeMenu(rootMenu, list->lstTree->topLevelItem(0));
    QAction *fromTree = nullptr;
    for (QAction *a : rootMenu.actions())
        if (a->text() == QStringLiteral("RDエリア情報(&T)"))
            fromTree = a;
    ASSERT_NE(fromTree, nullptr);
    fromTree->trigger();
    // After the tree's action exactly one storage window exists, and openStorage must find that
    // same one.
    ASSERT_EQ(childWindows<TfrmStorage>().size(), 1) << messages().toStdString();
    TfrmStorage *storage = openStorage();
    ASSERT_EQ(storage, childWindows<TfrmStorage>().first());
    EXPECT_TRUE(storage->windowTitle().startsWith(QStringLiteral("RDエリア - ")));
    // Its database drop-down shows the session it lists.
    ASSERT_NE(storage->cmbDBName, nullptr);
    EXPECT_GE(storage->cmbDBName->count(), 1);
    EXPECT_TRUE(storage->windowTitle().endsWith(storage->cmbDBName->currentText()))
        << storage->windowTitle().toStdString() << " / "
        << storage->cmbDBName->currentText().toStdString();
    // Columns hold the name, kind, segment size, total, used, usage ratio, unused and status. The
    // used count and ratio must come from total and unused: 100 total and 25 unused give 75 used
    // and 0.75.
    const QTreeWidgetItem *data = rowOf(storage->lstTBS, 0, QStringLiteral("RDDATA01"));
    ASSERT_NE(data, nullptr) << messages().toStdString();
    EXPECT_EQ(data->text(1), QStringLiteral("ﾕｰｻﾞ用RDｴﾘｱ"));
    EXPECT_EQ(data->text(2), QStringLiteral("50"));
    const int total = data->text(3).toInt();
    const int unused = data->text(6).toInt();
    EXPECT_GT(total, 0);
    EXPECT_EQ(data->text(4).toInt(), total - unused);
    EXPECT_DOUBLE_EQ(data->text(5).toDouble(), 1.0 - double(unused) / total);
    EXPECT_EQ(data->text(7), QStringLiteral("OPEN"));
    const QTreeWidgetItem *lob = rowOf(storage->lstTBS, 0, QStringLiteral("RDLOB01"));
    ASSERT_NE(lob, nullptr);
    EXPECT_EQ(lob->text(1), QStringLiteral("ﾕｰｻﾞLOB用RDｴﾘｱ"));
    // The master directory area is found by its kind, because its name is not fixed here.
    const QTreeWidgetItem *master = rowOf(storage->lstTBS, 1, QStringLiteral("ﾏｽﾀﾃﾞｨﾚｸﾄﾘ用RDｴﾘｱ"));
    ASSERT_NE(master, nullptr);
    // In the file list, column 1 holds the area name and column 0 the file path.
    EXPECT_NE(rowOf(storage->lstFile, 1, QStringLiteral("RDDATA01")), nullptr);

    // RDDATA01 in its definition window, its tables on the stored objects page.
    storage->lstTBS->clearSelection();
    rowOf(storage->lstTBS, 0, QStringLiteral("RDDATA01"))->setSelected(true);
    // Opens the selected area; its window's title carries the area name followed by " @ " and the
    // session.
    storage->actOpenExecute();
    TfrmTBS *tbs = tbsWindow(QStringLiteral("RDエリア - RDDATA01 @ "));
    ASSERT_NE(tbs, nullptr) << messages().toStdString();
    EXPECT_EQ(tbs->cmbKind->currentText(), QStringLiteral("ﾕｰｻﾞ用RDｴﾘｱ"));
    // An ordinary area is offered three kinds; the master directory area gets four.
    EXPECT_EQ(tbs->cmbKind->count(), 3);
    EXPECT_EQ(tbs->txtSegSize->text(), QStringLiteral("50"));
    EXPECT_EQ(tbs->cmbGBuffer->currentText(), QStringLiteral("gbuf01"));
    ASSERT_EQ(tbs->grdFile->rowCount(), 2); // the file and the empty row
    EXPECT_EQ(tbs->grdFile->item(0, 0)->text(),
              rowOf(storage->lstFile, 1, QStringLiteral("RDDATA01"))->text(0));
    // A file already in the area cannot be edited in the grid.
    EXPECT_FALSE(tbs->grdFile->item(0, 0)->flags() & Qt::ItemIsEditable);
    tbs->pagMain->setCurrentWidget(tbs->tabObjects);
    const QTreeWidgetItem *emp = rowOf(tbs->lstObj, 0, QStringLiteral("EMP"));
    ASSERT_NE(emp, nullptr) << messages().toStdString();
    EXPECT_EQ(emp->text(1), QStringLiteral("SCOTT"));
    EXPECT_EQ(emp->text(2), QStringLiteral("TABLE"));
    EXPECT_NE(rowOf(tbs->lstObj, 0, QStringLiteral("DEPT")), nullptr);

    // The source page holds the create statements; F6 there offers names.
    tbs->pagMain->setCurrentWidget(tbs->tabSource);
    EXPECT_TRUE(tbs->txtSource->text().startsWith(QStringLiteral("create rdarea RDDATA01\n")))
        << tbs->txtSource->text().toStdString();
    // Code assist must be on for F6. The cursor goes to the end of the line after "SCOTT.", so
    // SCOTT's objects are offered.
    Option.CodeAssist = true;
    tbs->txtSource->setText(QStringLiteral("SELECT * FROM SCOTT."));
    tbs->txtSource->setCursorPosition(0, int(tbs->txtSource->text(0).size()));
    QTest::keyClick(tbs->txtSource, Qt::Key_F6);
    ASSERT_TRUE(tbs->txtSource->Assist) << messages().toStdString();
    EXPECT_TRUE(tbs->txtSource->Assist->List().Candidates().contains(
        AssistCandidate{QStringLiteral("EMP"), QStringLiteral("TABLE"), okTable}));
    // Escape closes the popup before the change check.
    QTest::keyClick(tbs->txtSource->Assist, Qt::Key_Escape);
    // An edit of the statements is no change of the definition.
    EXPECT_FALSE(tbs->IsChanged());

    // An area holding tables is never removed; nothing is asked.
    prompter.messages.clear();
    // Removal is refused before any question, and no control file is written.
    tbs->txtDeleteCtrl->setText(deleteCtrl);
    tbs->actDeleteExecute();
    EXPECT_EQ(prompter.messages,
              QStringList{QStringLiteral("表，インデクス，及びLOB列が格納されているため、\r\n"
                                         "このRDエリアは削除できません\r\n")});
    EXPECT_FALSE(QFile::exists(deleteCtrl));
    // Nor re-created after a change: the question, then the refusal, and no file written.
    tbs->txtCreateCtrl->setText(createCtrl);
    tbs->pagMain->setCurrentWidget(tbs->tabDefine);
    // Typing a digit into the segment size makes a real change, so Compile has something to apply.
    QTest::keyClicks(tbs->txtSegSize, QStringLiteral("0"));
    EXPECT_TRUE(tbs->IsChanged());
    prompter.messages.clear();
    // Compile asks first, then refuses, because applying the change would remove the area.
    tbs->Compile();
    EXPECT_EQ(prompter.messages,
              (QStringList{QStringLiteral("制御文を出力しますか？"),
                           QStringLiteral("表，インデクス，及びLOB列が格納されているため、\r\n"
                                          "このRDエリアは削除できません\r\n")}));
    EXPECT_FALSE(QFile::exists(deleteCtrl));
    EXPECT_FALSE(QFile::exists(createCtrl));

    // The master directory area lists its own kind first and refuses a change.
    const QString masterName = master->text(0);
    // Opened by kind and name. The title prefix ends in a space, so the name must be followed by
    // one.
    OpenObjectWindow(list, okRDArea, QString(), masterName, 0);
    TfrmTBS *masterWindow = tbsWindow(QStringLiteral("RDエリア - ") + masterName + u' ');
    ASSERT_NE(masterWindow, nullptr) << messages().toStdString();
    EXPECT_EQ(masterWindow->cmbKind->itemText(0), QStringLiteral("ﾏｽﾀﾃﾞｨﾚｸﾄﾘ用RDｴﾘｱ"));
    EXPECT_EQ(masterWindow->cmbKind->count(), 4);
    masterWindow->txtCreateCtrl->setText(createCtrl);
    masterWindow->txtDeleteCtrl->setText(deleteCtrl);
    prompter.messages.clear();
    masterWindow->Compile();
    // No question: the refusal comes alone.
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("このRDエリアは変更できません。")});
}

TEST_F(RdAreaWindows, aNewAreaIsMadeByTheCommandsListedAndRemoved)
{
    ASSERT_NE(logOn(true), nullptr);
    TfrmStorage *storage = openStorage();
    ASSERT_NE(storage, nullptr) << messages().toStdString();
    // A new definition window hides the stored objects tab, since nothing is stored yet.
    storage->actNewExecute();
    TfrmTBS *tbs = tbsWindow(QStringLiteral("RDエリア - 新規"));
    ASSERT_NE(tbs, nullptr) << messages().toStdString();
    EXPECT_FALSE(tbs->pagMain->isTabVisible(tbs->pagMain->indexOf(tbs->tabObjects)));
    EXPECT_EQ(tbs->cmbKind->currentText(), QStringLiteral("ﾕｰｻﾞ用RDｴﾘｱ"));
    // New areas default to a page size of 4096 and an extension of 0.
    EXPECT_EQ(tbs->txtPagSize->text(), QStringLiteral("4096"));
    EXPECT_EQ(tbs->txtExSegSize->text(), QStringLiteral("0"));

    // Output mode writes the control file the run names.
    tbs->rdoOutput->setChecked(true);
    tbs->txtName->setText(area);
    tbs->cmbGBuffer->setCurrentText(QStringLiteral("gbuf01"));
    // Editing the last grid row appends an empty one, so the count stays at two.
    tbs->grdFile->setItem(0, 0, new QTableWidgetItem(file));
    tbs->grdFile->setItem(0, 1, new QTableWidgetItem(QStringLiteral("50")));
    EXPECT_EQ(tbs->grdFile->rowCount(), 2); // an edit of the last row appends one
    tbs->txtCreateCtrl->setText(createCtrl);
    tbs->txtDeleteCtrl->setText(deleteCtrl);
    // The exact text includes the double spaces the window writes.
    const QString statements =
        QStringLiteral("create rdarea ") + area +
        QStringLiteral("\n  globalbuffer gbuf01\n  for user used by  PUBLIC\n  page 4096 "
                       "characters\n  storage control segment 50 pages\n  extension  nouse\n"
                       "  file name \"") +
        file + QStringLiteral("\"\n  initial 50 segments\n  ;\n");
    // The source page shows what will be written.
    tbs->pagMain->setCurrentWidget(tbs->tabSource);
    // The source page holds the statements without their final newline.
    EXPECT_EQ(tbs->txtSource->text() + u'\n', statements);
    tbs->pagMain->setCurrentWidget(tbs->tabDefine);
    prompter.messages.clear();
    tbs->Compile();
    EXPECT_EQ(prompter.messages,
              (QStringList{QStringLiteral("制御文を出力しますか？"),
                           QStringLiteral("生成用制御文ファイルを作成しました。")}));
    EXPECT_EQ(read(createCtrl), statements);
    // Writing only the control file leaves the window in its new state.
    EXPECT_TRUE(tbs->IsNew());

    // Input mode runs pdfmkfs and pdmod and sees the area open.
    tbs->rdoInput->setChecked(true);
    // Input mode disables the file grid.
    EXPECT_FALSE(tbs->grdFile->isEnabled());
    prompter.messages.clear();
    tbs->Compile();
    // After the update the window is no longer new, and its title carries the area's name.
    ASSERT_EQ(prompter.messages,
              (QStringList{kUpdateAsked, QStringLiteral("オブジェクトが更新されました。")}));
    EXPECT_FALSE(tbs->IsNew());
    EXPECT_TRUE(tbs->windowTitle().startsWith(QStringLiteral("RDエリア - ") + area + u' '));
    // The list must be refreshed to show the area, open, with its file.
    storage->Refresh();
    const QTreeWidgetItem *made = rowOf(storage->lstTBS, 0, area);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->text(7), QStringLiteral("OPEN"));
    EXPECT_EQ(rowOf(storage->lstFile, 1, area)->text(0), file);

    // Pressed again unchanged: nothing is removed or created.
    prompter.messages.clear();
    tbs->Compile();
    // Pressed again with no change, only the question appears and nothing is run.
    EXPECT_EQ(prompter.messages, QStringList{kUpdateAsked});
    storage->Refresh();
    EXPECT_NE(rowOf(storage->lstTBS, 0, area), nullptr);

    // The remove control file, then the removal through pdhold and pdmod.
    tbs->rdoOutput->setChecked(true);
    prompter.messages.clear();
    tbs->actDeleteExecute();
    EXPECT_EQ(prompter.messages,
              (QStringList{QStringLiteral("制御文を出力しますか？"),
                           QStringLiteral("削除用制御文ファイルを作成しました。")}));
    // The remove control file holds a single remove statement.
    EXPECT_EQ(read(deleteCtrl), QStringLiteral("remove rdarea ") + area + QStringLiteral(" ;\n"));
    tbs->rdoInput->setChecked(true);
    prompter.messages.clear();
    tbs->actDeleteExecute();
    // Input mode asks, removes the area, and after a refresh the area is gone.
    EXPECT_EQ(prompter.messages, (QStringList{QStringLiteral("オブジェクトを削除しますか？"),
                                              QStringLiteral("オブジェクトを削除しました。")}));
    storage->Refresh();
    EXPECT_EQ(rowOf(storage->lstTBS, 0, area), nullptr);
}
