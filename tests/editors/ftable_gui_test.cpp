/*
 * GUI tests of the table editor window and, on their own, of the DDL execution dialog, run against
 * a live database. The fixture logs on, sets the DDL options and creates LU_TWIN_DEMO with three
 * columns, a comment, an index and one row. Tests open the window with OpenObjectWindow and a page
 * index, then edit the column grid, the comment, the storage page or the data page. A preview
 * callback is registered with whenPreviewShown before compile is triggered; it records the DDL and
 * presses start or cancel. Results are checked through the prompter's messages, the reloaded
 * definition, row queries and files the window writes.
 */
#include "app/fmain.h"
#include "base/globals.h"
#include "components/luprint.h"
#include "base/luregistry.h"
#include "components/lusub.h"
#include "catalogue/fobject.h"
#include "catalogue/objectkinds.h"
#include "components/lumemo.h"
#include "editors/ddlrun.h"
#include "editors/fddlexec.h"
#include "editors/fddlpreview.h"
#include "editors/defprint.h"
#include "editors/ftable.h"
#include "editors/rdatapage.h"
#include "editors/objectlistactions.h"
#include "editors/rstorage.h"
#include "platform/keychain.h"
#include "platform/textfile.h"
#include "reports/reportrun.h"
#include "sqlexec/rdata.h"

#include "../session/serveractivity.h"
#include "mainwindowfixture.h"
#include "qtprint.h"
#include "whenshown.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolButton>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Reads an environment variable; the tests use it for the connection name that appears in window
// titles.
QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

// Passes act to whenShown for preview windows. The tests call it before triggering the compile
// that opens the preview.
void whenPreviewShown(QObject *context, std::function<void(TfrmDDLPreview *)> act)
{
    whenShown<TfrmDDLPreview>(context, std::move(act));
}

class TableWindow : public MainWindowFixture<YesPrompter>
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Registers the table window and the report definitions before logging on.
        InstallTableWindow();
        reports::InstallReports(); // the output menu's report definitions
        list = logOn();
        // After the logon, which reads the settings.
        Option.ShowStorageSource = false;
        // With ShowDDL set, every compile goes through the preview. With CloseDDL set, a clean run
        // closes the execution dialog.
        Option.ShowDDL = true;
        Option.CloseDDL = true;
        dropDemo();
        HiRDBSession &s = list->Session();
        // DECIMAL(9,2), the comment and the index are read back by several tests, and the single
        // row lets the recreation tests check that data survives.
        s.ExecSQL("CREATE TABLE SCOTT.LU_TWIN_DEMO (ID INTEGER NOT NULL PRIMARY KEY, NAME "
                  "VARCHAR(20) DEFAULT 'x', AMOUNT DECIMAL(9,2))");
        s.ExecSQL("COMMENT ON TABLE SCOTT.LU_TWIN_DEMO IS 'デモ'");
        s.ExecSQL("CREATE INDEX LU_TWIN_IX ON SCOTT.LU_TWIN_DEMO (NAME)");
        s.ExecSQL("INSERT INTO SCOTT.LU_TWIN_DEMO VALUES (1, 'a', 1.25)");
        s.ExecSQL("COMMIT");
    }
    void TearDown() override
    {
        // Same guard as in SetUp: the drop needs both the main window and a logged-on list.
        if (main) {
            discardWindowChanges();
            if (list)
                dropDemo();
        }
        MainWindowFixture::TearDown();
    }
    // The demo tables and any backup a failed run kept.
    void dropDemo()
    {
        // In LIKE, the underscore after LU_TWIN matches any single character and the percent sign
        // matches any rest. So the pattern picks up the demo, pair, names, new and listed tables
        // and their backups.
        QStringList tables;
        TluSQLQuery &q = list->Session().OpenSQL(
            "SELECT TABLE_NAME FROM MASTER.SQL_TABLES WHERE TABLE_SCHEMA = 'SCOTT' AND "
            "TABLE_NAME LIKE 'LU_TWIN_%'");
        for (; !q.Eof(); q.Next())
            tables << q.AsString(0).trimmed();
        // The names are collected and the cursor is closed before any DROP runs.
        q.Close();
        // Each table is dropped and committed on its own, and a failing DROP is skipped.
        for (const QString &table : tables) {
            try {
                list->Session().ExecSQL("DROP TABLE SCOTT." + table);
            } catch (const std::exception &) {
            }
            list->Session().ExecSQL("COMMIT");
        }
    }
    HiRDBSession &s() { return list->Session(); }
    // Keeps the main window's children that are table windows, in the order ChildWindows returns
    // them.
    QList<TfrmTable *> tableWindows() const
    {
        QList<TfrmTable *> found;
        for (QWidget *w : main->ChildWindows()) {
            if (auto *t = qobject_cast<TfrmTable *>(w))
                found << t;
        }
        return found;
    }

    TfrmObject *list = nullptr;
};

TEST_F(TableWindow, commentChangeIsPreviewedAndRun)
{
    OpenObjectWindow(list, okTable, "SCOTT", "LU_TWIN_DEMO", 0);
    ASSERT_EQ(tableWindows().size(), 1);
    TfrmTable *form = tableWindows().first();
    EXPECT_EQ(form->windowTitle(), "TABLE - SCOTT.LU_TWIN_DEMO @ " + env("LUMARA_TEST_DSN"));
    EXPECT_FALSE(form->pnlName->isEnabled());
    // Three rows plus the blank row used for adding columns.
    ASSERT_EQ(form->grdColumn->rowCount(), 4); // three columns and the blank row
    EXPECT_EQ(form->grdColumn->item(0, 1)->text(), "ID");
    // ID's row, the NOT NULL primary key column, is checked in column 0.
    EXPECT_EQ(form->grdColumn->item(0, 0)->checkState(), Qt::Checked);
    // The DECIMAL(9,2) column shows its length and scale as "9,2".
    EXPECT_EQ(form->grdColumn->item(2, 3)->text(), "9,2");
    EXPECT_EQ(form->txtComment->text(), "デモ");
    // The second top-level node lists the indexes.
    QTreeWidgetItem *indexes = form->lstConst->topLevelItem(1);
    ASSERT_EQ(indexes->childCount(), 1);
    EXPECT_EQ(indexes->child(0)->text(0), "LU_TWIN_IX");
    EXPECT_FALSE(form->IsChanged());

    // Editors: a type only for a named row, a length only for types that have one.
    QAbstractItemDelegate *delegate = form->grdColumn->itemDelegate();
    QStyleOptionViewItem option;
    // Asks the grid delegate for an editor at a cell and reports whether it made one. The editor
    // is deleted straight away, so nothing is left in the grid.
    auto editorAt = [&](int row, int column) {
        QWidget *editor = delegate->createEditor(form->grdColumn->viewport(), option,
                                                 form->grdColumn->model()->index(row, column));
        const bool made = editor != nullptr;
        delete editor;
        return made;
    };
    EXPECT_TRUE(editorAt(0, 2));
    EXPECT_FALSE(editorAt(3, 2)); // the blank row
    EXPECT_FALSE(editorAt(0, 3)); // INTEGER
    EXPECT_TRUE(editorAt(1, 3));  // VARCHAR
    EXPECT_TRUE(editorAt(2, 3));  // DECIMAL
    EXPECT_FALSE(form->IsChanged());

    // Opening it again brings the same window forward.
    OpenObjectWindow(list, okTable, "SCOTT", "LU_TWIN_DEMO", 0);
    EXPECT_EQ(tableWindows().size(), 1);

    form->txtComment->setFocus();
    form->txtComment->selectAll();
    // The typed apostrophe is doubled in the preview, giving 'It''s new'.
    QTest::keyClicks(form->txtComment, "It's new");
    EXPECT_TRUE(form->IsChanged());

    QTemporaryDir snapshots;
    // Both snapshots go to the temporary folder, with no renumbering and no head. That makes the
    // files before/SCOTT/TABLE/LU_TWIN_DEMO.SQL and after/SCOTT/TABLE/LU_TWIN_DEMO.SQL.
    Option.SaveBeforeSource = Option.SaveAfterSource = true;
    Option.SaveBeforeSrcDir = snapshots.path() + "/before/";
    Option.SaveAfterSrcDir = snapshots.path() + "/after/";
    Option.SaveBeforeSrcRenum = Option.SaveAfterSrcRenum = false;
    Option.SaveBeforeSrcHead = Option.SaveAfterSrcHead = false;

    QString previewed;
    QString title;
    // Records the preview's title and text, then starts the run.
    whenPreviewShown(main, [&](TfrmDDLPreview *preview) {
        title = preview->windowTitle();
        previewed = preview->txtSource->text();
        preview->btnStart->click();
    });
    // A comment change compiles to a single COMMENT statement. After it the window is unchanged
    // and the server holds the new comment.
    form->actCompile->trigger();

    EXPECT_EQ(title, "SCOTT.LU_TWIN_DEMO のコンパイル");
    EXPECT_EQ(previewed, "COMMENT ON TABLE SCOTT.LU_TWIN_DEMO IS 'It''s new'\n;");
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('\n').toStdString();
    EXPECT_FALSE(form->IsChanged());
    EXPECT_EQ(form->txtComment->text(), "It's new");
    const auto reloaded = LoadTableDefinition(list->Session(), "SCOTT", "LU_TWIN_DEMO");
    ASSERT_TRUE(reloaded.has_value());
    EXPECT_EQ(reloaded->Comment, "It's new");

    // The source before and after the change was kept.
    QString before, after;
    ASSERT_TRUE(
        platform::readTextFile(snapshots.path() + "/before/SCOTT/TABLE/LU_TWIN_DEMO.SQL", before));
    ASSERT_TRUE(
        platform::readTextFile(snapshots.path() + "/after/SCOTT/TABLE/LU_TWIN_DEMO.SQL", after));
    EXPECT_TRUE(before.contains("COMMENT ON TABLE SCOTT.LU_TWIN_DEMO IS 'デモ'"))
        << before.toStdString();
    EXPECT_TRUE(after.contains("COMMENT ON TABLE SCOTT.LU_TWIN_DEMO IS 'It''s new'"))
        << after.toStdString();
}

TEST_F(TableWindow, movedColumnRecreatesWithRowsAndIndex)
{
    // Asks the recreation to keep the table's rows.
    Option.BackupData = true;
    OpenObjectWindow(list, okTable, "SCOTT", "LU_TWIN_DEMO", 0);
    ASSERT_EQ(tableWindows().size(), 1);
    TfrmTable *form = tableWindows().first();
    // Moving AMOUNT, in row 2, up gives the order ID, AMOUNT, NAME.
    form->grdColumn->setCurrentCell(2, 1);
    form->actColUp->trigger(); // AMOUNT before NAME
    EXPECT_TRUE(form->IsChanged());

    QString previewed;
    whenPreviewShown(main, [&](TfrmDDLPreview *preview) {
        previewed = preview->txtSource->text();
        preview->btnStart->click();
    });
    form->actCompile->trigger();

    // A column move is previewed as a DROP and a CREATE of the table, followed by the index again.
    EXPECT_TRUE(previewed.startsWith("DROP TABLE SCOTT.LU_TWIN_DEMO\n;\nCREATE TABLE"))
        << previewed.toStdString();
    EXPECT_TRUE(
        previewed.contains("CREATE INDEX SCOTT.LU_TWIN_IX ON SCOTT.LU_TWIN_DEMO (NAME ASC)"))
        << previewed.toStdString();
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('\n').toStdString();
    EXPECT_FALSE(form->IsChanged());
    // The grid reloads in the new order, and the index node still has one entry.
    EXPECT_EQ(form->grdColumn->item(1, 1)->text(), "AMOUNT");
    EXPECT_EQ(form->lstConst->topLevelItem(1)->childCount(), 1);
    // The row's values are still there after the recreation: 'a' and 1.25.
    TluSQLQuery &q =
        list->Session().OpenSQL("SELECT ID, NAME, AMOUNT FROM SCOTT.LU_TWIN_DEMO WITHOUT LOCK");
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.AsString(1), "a");
    EXPECT_EQ(q.AsString(2).toDouble(), 1.25);
    q.Close();
}

// A re-creation whose copied rows are in but whose index cannot come back (it names a
// column the change renamed) leaves the table in its new shape; a second compile must pair
// the grid with those columns, not with the ones first loaded.
TEST_F(TableWindow, retryAfterAFailedRecreationCopiesEveryValueToItsColumn)
{
    Option.BackupData = true;
    // The index names SECOND, which the test renames. Re-creating that index after the copy
    // therefore fails.
    s().ExecSQL("CREATE TABLE SCOTT.LU_TWIN_PAIR (ID INTEGER NOT NULL PRIMARY KEY, FIRST "
                "VARCHAR(10), SECOND VARCHAR(10), THIRD VARCHAR(10))");
    s().ExecSQL("CREATE INDEX LU_TWIN_PAIR_IX ON SCOTT.LU_TWIN_PAIR (SECOND)");
    s().ExecSQL("INSERT INTO SCOTT.LU_TWIN_PAIR VALUES (1, 'f1', 's1', 't1'), "
                "(2, 'f2', 's2', NULL), (3, NULL, 's3', 't3')");
    s().ExecSQL("COMMIT");
    // The expected rows, with each NULL shown as '-' through COALESCE.
    const QStringList rows{"1 f1 s1 t1", "2 f2 s2 -", "3 - s3 t3"};
    auto rowsNow = [this] {
        QStringList found;
        // Reads the column MIDDLE, so this query works only once the rename has reached the
        // server.
        TluSQLQuery &q = s().OpenSQL(
            "SELECT ID, COALESCE(FIRST, '-'), COALESCE(MIDDLE, '-'), COALESCE(THIRD, '-') "
            "FROM SCOTT.LU_TWIN_PAIR ORDER BY ID");
        for (; !q.Eof(); q.Next())
            found << QStringList{q.AsString(0), q.AsString(1), q.AsString(2), q.AsString(3)}.join(
                ' ');
        q.Close();
        return found;
    };
    // Lists the grid's column names and skips the trailing blank row.
    auto gridNames = [](TfrmTable *form) {
        QStringList names;
        for (int r = 0; r + 1 < form->grdColumn->rowCount(); ++r)
            names << form->grdColumn->item(r, 1)->text();
        return names;
    };
    // 'LU_TWIN_PAIR_%' needs at least one character after the PAIR underscore, so LU_TWIN_PAIR
    // itself is not listed; only longer table names such as backups are.
    auto backups = [this] {
        QStringList names;
        TluSQLQuery &q = s().OpenSQL("SELECT TABLE_NAME FROM MASTER.SQL_TABLES WHERE TABLE_SCHEMA "
                                     "= 'SCOTT' AND TABLE_NAME LIKE 'LU_TWIN_PAIR_%'");
        for (; !q.Eof(); q.Next())
            names << q.AsString(0).trimmed();
        q.Close();
        return names;
    };
    // Ends the execution dialog when it stops at an error.
    auto endAtTheError = [this] {
        whenShown<TfrmDDLExec>(
            main, [](TfrmDDLExec *dialog) { return dialog->btnContinue->isEnabled(); },
            [](TfrmDDLExec *dialog) { dialog->btnCancel->click(); });
    };
    // Starts the run when the preview appears.
    auto start = [this] {
        whenPreviewShown(main, [](TfrmDDLPreview *preview) { preview->btnStart->click(); });
    };

    OpenObjectWindow(list, okTable, "SCOTT", "LU_TWIN_PAIR", 0);
    TfrmTable *form = nullptr;
    for (TfrmTable *t : tableWindows())
        form = t;
    ASSERT_NE(form, nullptr);
    // Renames SECOND to MIDDLE, then moves THIRD up: ID, FIRST, MIDDLE, THIRD becomes ID, FIRST,
    // THIRD, MIDDLE.
    form->grdColumn->item(2, 1)->setText("MIDDLE");
    form->grdColumn->setCurrentCell(3, 1);
    form->actColUp->trigger();
    ASSERT_EQ(gridNames(form), QStringList({"ID", "FIRST", "THIRD", "MIDDLE"}));
    // Both callbacks must be in place before the compile, which shows the preview and then the
    // execution dialog.
    start();
    endAtTheError();
    form->actCompile->trigger();

    EXPECT_EQ(rowsNow(), rows); // the copy ran; the index after it failed
    const QStringList kept = backups();
    ASSERT_EQ(kept.size(), 1);
    ASSERT_FALSE(prompter.messages.isEmpty());
    // The last message names the backup table that the failed run kept.
    EXPECT_TRUE(prompter.messages.last().contains("退避テーブル SCOTT." + kept.first()))
        << prompter.messages.last().toStdString();
    // The window shows the table as the failed run left it.
    EXPECT_FALSE(form->IsChanged());
    EXPECT_EQ(gridNames(form), QStringList({"ID", "FIRST", "THIRD", "MIDDLE"}));

    // The retry: MIDDLE back above THIRD, FIRST longer, and "作成(&C)" again.
    form->grdColumn->setCurrentCell(3, 1);
    form->actColUp->trigger();
    form->grdColumn->item(1, 3)->setText("12");
    ASSERT_EQ(gridNames(form), QStringList({"ID", "FIRST", "MIDDLE", "THIRD"}));
    start();
    endAtTheError(); // none is expected; a stop must not hang the test
    form->actCompile->trigger();

    EXPECT_EQ(rowsNow(), rows);
    EXPECT_EQ(backups(), kept); // the clean run dropped only its own backup
    EXPECT_FALSE(form->IsChanged());
    EXPECT_EQ(gridNames(form), QStringList({"ID", "FIRST", "MIDDLE", "THIRD"}));
    EXPECT_EQ(form->grdColumn->item(1, 3)->text(), "12");
}

TEST_F(TableWindow, dataPageShowsTheRowsAndScriptModeWritesTheCreateStatement)
{
    // Page index 2 opens the data tab with the rows already loaded.
    OpenObjectWindow(list, okTable, "SCOTT", "LU_TWIN_DEMO", 2);
    ASSERT_EQ(tableWindows().size(), 1);
    TfrmTable *form = tableWindows().first();
    EXPECT_EQ(form->pagMain->currentWidget(), form->tabData);
    EXPECT_TRUE(form->fraData->IsOpen());
    EXPECT_EQ(form->fraData->RowCount(), 1);

    // Conditions from the grid and the free text: quoted by type, kept in the history.
    ASSERT_EQ(form->grdWhere->rowCount(), 3);
    EXPECT_EQ(form->grdWhere->item(1, 0)->text(), "NAME");
    // Puts b into the NAME row's condition, column 5. Pressing Return quotes it by type as '%b%'
    // and joins it with the free condition ID >= 0.
    form->grdWhere->item(1, 5)->setText("b");
    form->cmbWhere->setEditText("ID >= 0");
    // The added row is the only one whose NAME contains b, so the rerun shows one row.
    s().ExecSQL("INSERT INTO SCOTT.LU_TWIN_DEMO VALUES (2, 'abc', 2)");
    s().ExecSQL("COMMIT");
    QTest::keyClick(form->cmbWhere->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(form->grdWhere->item(1, 5)->text(), "'%b%'");
    EXPECT_EQ(form->fraData->RowCount(), 1);
    // The free condition goes to the top of the history.
    EXPECT_EQ(form->cmbWhere->itemText(0), "ID >= 0");

    // A refused row count leaves the frame as it was.
    form->txtRecord->setText("0");
    form->txtRecord->setFocus();
    QTest::keyClick(form->txtRecord, Qt::Key_Return);
    // A row count of 0 is refused with this message.
    EXPECT_EQ(prompter.messages, QStringList{"表示件数には1以上の整数を入力して下さい。"});

    Option.Script.Schema = 0; // always qualified
    Option.Script.RdAreaOutput = false;
    // The table's script as script output writes it (the window's own DDL in script mode).
    const QStringList ddl = WriteObjectScript(list, okTable, "SCOTT", "LU_TWIN_DEMO").value();
    EXPECT_EQ(ddl, QStringList({"CREATE TABLE SCOTT.LU_TWIN_DEMO", " (",
                                "    ID                             INTEGER NOT NULL,",
                                "    NAME                           VARCHAR(20) DEFAULT 'x',",
                                "    \"AMOUNT\"                       DECIMAL(9,2),",
                                "    PRIMARY KEY (ID) ", " )", ";",
                                "COMMENT ON TABLE SCOTT.LU_TWIN_DEMO IS 'デモ'", ";"}));
    Option.Script.Schema = 2; // never qualified
    Option.Script.RdAreaOutput = true;
    const QStringList withAreas =
        WriteObjectScript(list, okTable, "SCOTT", "LU_TWIN_DEMO").value();
    // With RD areas, the primary key line and the table's closing line carry IN clauses. Names are
    // written without the schema.
    ASSERT_GE(withAreas.size(), 8);
    EXPECT_EQ(withAreas[0], "CREATE TABLE LU_TWIN_DEMO");
    EXPECT_EQ(withAreas[5], "    PRIMARY KEY (ID) IN  (RDUSER01) ");
    EXPECT_EQ(withAreas[7], " IN RDUSER01");
    EXPECT_TRUE(WriteObjectScript(list, okTable, "SCOTT", "LU_TWIN_MISSING").value().isEmpty());
    // The one message is still the refused row count, so none of the script calls, the missing
    // table included, added a message.
    EXPECT_EQ(prompter.messages.size(), 1);
}

// The execution dialog alone: a failing statement stops the run until continue is pressed;
// without the stop box the run goes through and counts the error.
TEST(DDLExecDialog, stopsAtErrorAndContinues)
{
    // Runs the dialog without the main window. The prompter and globals are set up here and
    // restored at the end; only EXPECTs are used, so the restore always runs.
    TempEnvironment tempEnv;
    YesPrompter prompter;
    TluPrompter *previous = SetPrompter(&prompter);
    InitGlobals();
    Option.CloseDDL = true;
    QStringList ran;
    // Records every statement it is given and throws for any that starts with BAD.
    auto exec = [&ran](const QString &sql) {
        ran << sql;
        if (sql.startsWith("BAD"))
            throw ELuError("no such table");
    };
    // The ";" lines end statements, giving three: A, BAD and C.
    const QStringList lines{"A", ";", "BAD", ";", "C", ";"};
    {
        DdlScriptRun run(lines, ";", exec);
        TfrmDDLExec dialog(nullptr, run);
        dialog.show();
        // With the stop box checked, the run halts at BAD, leaves C for later and enables
        // continue.
        dialog.Execute();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.btnContinue->isEnabled());
        EXPECT_EQ(ran, QStringList({"A", "BAD"}));
        EXPECT_TRUE(dialog.txtLog->text().contains("《エラー》\nno such table\n"));
        // Continue runs C, and the summary counts one error. The dialog stays open because an
        // error occurred.
        dialog.btnContinue->click();
        EXPECT_EQ(ran, QStringList({"A", "BAD", "C"}));
        EXPECT_TRUE(dialog.txtLog->text().contains("エラー: 1 件"));
        EXPECT_EQ(dialog.btnCancel->text(), "終了(&X)");
        EXPECT_TRUE(dialog.isVisible()); // an error keeps the log on screen
        EXPECT_TRUE(prompter.messages.isEmpty());
    }
    ran.clear();
    {
        DdlScriptRun run(lines, ";", exec);
        TfrmDDLExec dialog(nullptr, run);
        // With the stop box cleared, all three statements run and the error is only counted.
        dialog.chkErrorStop->setChecked(false);
        dialog.show();
        dialog.Execute();
        EXPECT_EQ(ran, QStringList({"A", "BAD", "C"}));
        EXPECT_EQ(run.ErrorCount(), 1);
        EXPECT_TRUE(run.Finished());
    }
    ran.clear();
    {
        // A run with no error closes the dialog itself because CloseDDL is set.
        DdlScriptRun run({"A", ";"}, ";", exec);
        TfrmDDLExec dialog(nullptr, run);
        dialog.show();
        dialog.Execute();
        EXPECT_TRUE(dialog.txtLog->text().contains("エラー: 0 件"));
        EXPECT_FALSE(dialog.isVisible()); // closes itself after a clean run
    }
    FreeGlobals();
    SetPrompter(previous);
}

TEST_F(TableWindow, dataPageKeepsItsWhereHistoryChoosesColumnsAndClearsConditions)
{
    OpenObjectWindow(list, okTable, "SCOTT", "LU_TWIN_DEMO", 2);
    ASSERT_EQ(tableWindows().size(), 1);
    TfrmTable *form = tableWindows().first();
    auto *page = form->fraDataPage;
    ASSERT_NE(page, nullptr);

    // "データを表示" runs the free condition, which joins the table's history file.
    page->cmbWhere->setEditText("ID >= 0");
    page->btnExec->click();
    EXPECT_TRUE(page->fraData->IsOpen());
    page->cmbWhere->setEditText("ID >= 1");
    page->btnExec->click();
    // Closing the window and flushing deferred deletes destroys it. The window opened next
    // therefore has to read the history back.
    form->SubWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(tableWindows().isEmpty());
    OpenObjectWindow(list, okTable, "SCOTT", "LU_TWIN_DEMO", 0);
    ASSERT_EQ(tableWindows().size(), 1);
    form = tableWindows().first();
    page = form->fraDataPage;
    QStringList history;
    for (int i = 0; i < page->cmbWhere->count(); ++i)
        history << page->cmbWhere->itemText(i);
    EXPECT_EQ(history, (QStringList{"ID >= 1", "ID >= 0"})); // newest first

    // "表示項目の指定": only the checked columns are selected.
    form->pagMain->setCurrentWidget(form->tabData);
    // The chooser is modal, so this zero-delay timer runs inside its event loop. It checks only
    // NAME and accepts the dialog.
    QTimer::singleShot(0, [] {
        auto *chooser = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!chooser)
            return;
        auto *columns = chooser->findChild<QListWidget *>();
        for (int i = 0; columns && i < columns->count(); ++i)
            columns->item(i)->setCheckState(columns->item(i)->text() == "NAME" ? Qt::Checked
                                                                             : Qt::Unchecked);
        chooser->accept();
    });
    page->btnColumns->click();
    ASSERT_TRUE(page->fraData->IsOpen());
    ASSERT_EQ(page->fraData->FieldCount(), 1);
    EXPECT_EQ(page->fraData->FieldName(0), "NAME");

    // The clear button asks, then empties every condition and sort cell.
    page->grdWhere->item(0, 1)->setText("1");
    page->grdWhere->item(1, 6)->setText("1 DESC");
    prompter.messages.clear();
    page->btnGrdWhereClear->click();
    EXPECT_EQ(prompter.messages, QStringList{"抽出条件・ソート順をクリアしますか？"});
    EXPECT_EQ(page->grdWhere->item(0, 1)->text(), "");
    EXPECT_EQ(page->grdWhere->item(1, 6)->text(), "");
    EXPECT_EQ(page->grdWhere->item(1, 0)->text(), "NAME");
}

TEST_F(TableWindow, storageComboListsTheRdAreasInTheOrderTheyWereDefined)
{
    OpenObjectWindow(list, okTable, "SCOTT", "LU_TWIN_DEMO", 0);
    ASSERT_EQ(tableWindows().size(), 1);
    TfrmTable *form = tableWindows().first();
    QStringList byId;
    TluSQLQuery &q = s().OpenSQL("SELECT RDAREA_NAME FROM MASTER.SQL_RDAREAS ORDER BY RDAREA_ID");
    for (; !q.Eof(); q.Next())
        byId << q.AsString(0).trimmed();
    q.Close();
    QStringList byName = byId;
    byName.sort();
    // If the two orders were the same, the check below could not tell which order the combo uses.
    ASSERT_NE(byId, byName); // the demo's areas tell the two orders apart
    QStringList shown;
    for (int i = 0; i < form->fraStorage->cmbTBS->count(); ++i)
        shown << form->fraStorage->cmbTBS->itemText(i);
    EXPECT_EQ(shown, byId);
}

TEST_F(TableWindow, newTableIsCreatedFromTheGrid)
{
    // An empty name opens a window for a new table. It has no source tab yet, and its schema
    // defaults to SCOTT.
    OpenObjectWindow(list, okTable, "SCOTT", "", 0);
    ASSERT_EQ(tableWindows().size(), 1);
    TfrmTable *form = tableWindows().first();
    EXPECT_EQ(form->windowTitle(), "TABLE - 新規");
    EXPECT_TRUE(form->pnlName->isEnabled());
    EXPECT_FALSE(form->pagMain->isTabVisible(form->pagMain->indexOf(form->tabSource)));
    EXPECT_EQ(form->cmbSchema->currentText(), "SCOTT");
    EXPECT_GE(form->fraStorage->cmbTBS->findText("RDDATA01"), 0); // RD areas for a new table too

    form->txtName->setText("LU_TWIN_NEW");
    auto set = [&](int row, int column, const QString &text) {
        form->grdColumn->item(row, column)->setText(text);
    };
    set(0, 1, "ID");
    set(0, 2, "integer");
    // The checks in columns 0 and 4 on the ID row show up in the preview as NOT NULL and PRIMARY
    // KEY (ID).
    form->grdColumn->item(0, 0)->setCheckState(Qt::Checked);
    form->grdColumn->item(0, 4)->setCheckState(Qt::Checked);
    ASSERT_EQ(form->grdColumn->rowCount(), 2); // typing into the blank row added another
    set(1, 1, "LABEL");
    set(1, 2, "VARCHAR");
    EXPECT_TRUE(form->IsChanged());

    // A VARCHAR without a length is refused before anything runs.
    form->Compile();
    EXPECT_EQ(prompter.messages, QStringList{"列の長さを指定して下さい。"});
    EXPECT_EQ(form->grdColumn->currentRow(), 1);
    EXPECT_EQ(form->grdColumn->currentColumn(), 3);

    set(1, 3, "30");
    prompter.messages.clear();
    QString previewed;
    whenPreviewShown(main, [&](TfrmDDLPreview *preview) {
        previewed = preview->txtSource->text();
        preview->btnStart->click();
    });
    form->Compile();
    // LABEL is written quoted.
    EXPECT_EQ(previewed, "CREATE TABLE SCOTT.LU_TWIN_NEW\n"
                         " (\n"
                         "    ID                             INTEGER NOT NULL,\n"
                         "    \"LABEL\"                        VARCHAR(30),\n"
                         "    PRIMARY KEY (ID) \n"
                         " )\n"
                         ";");
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('\n').toStdString();
    EXPECT_FALSE(form->IsNew());
    EXPECT_EQ(form->windowTitle(), "TABLE - SCOTT.LU_TWIN_NEW @ " + env("LUMARA_TEST_DSN"));
    // Two columns plus the blank row.
    EXPECT_EQ(form->grdColumn->rowCount(), 3);
    // Drops the new table here because its name is not the demo's; a failure is reported, not
    // thrown.
    try {
        list->Session().ExecSQL("DROP TABLE SCOTT.LU_TWIN_NEW");
        list->Session().ExecSQL("COMMIT");
    } catch (const std::exception &e) {
        ADD_FAILURE() << e.what();
    }
}

TEST_F(TableWindow, storagePageChecksPartitionsAndPreviewsTheClause)
{
    OpenObjectWindow(list, okTable, "SCOTT", "LU_TWIN_DEMO", 0);
    ASSERT_EQ(tableWindows().size(), 1);
    TfrmTable *form = tableWindows().first();
    form->pagMain->setCurrentWidget(form->tabStorage);
    EXPECT_FALSE(form->IsChanged());
    Option.ShowStorageSource = true;

    // Choosing hash storage selects HASH6 as the default hash type.
    form->fraStorage->cmbStorageType->setCurrentIndex(skHash);
    EXPECT_EQ(form->fraStorage->cmbHashType->currentText(), "HASH6");
    form->fraStorage->txtPartItem->setText("ID");
    // Setting the first area adds a second, empty row.
    form->fraStorage->grdPartition->setItem(0, 0, new QTableWidgetItem("RDDATA01"));
    ASSERT_EQ(form->fraStorage->grdPartition->rowCount(), 2);
    EXPECT_TRUE(form->IsChanged());
    // A single RD area is refused; a hash partition needs two or more.
    form->Compile();
    EXPECT_EQ(prompter.messages, QStringList{"RDエリアを２つ以上指定して下さい。"});

    form->fraStorage->grdPartition->setItem(1, 0, new QTableWidgetItem("RDDATA02"));
    prompter.messages.clear();
    QString previewed;
    whenPreviewShown(main, [&](TfrmDDLPreview *preview) {
        previewed = preview->txtSource->text();
        // Cancelling the preview runs nothing. The window stays changed, and the table keeps its
        // one row.
        preview->btnCancel->click();
    });
    form->Compile();
    EXPECT_TRUE(previewed.contains("\n HASH HASH6 BY ID IN (RDDATA01,RDDATA02)\n"))
        << previewed.toStdString();
    EXPECT_TRUE(form->IsChanged()); // cancelled: nothing ran
    EXPECT_EQ(TableRowCount(s(), "SCOTT", "LU_TWIN_DEMO"), 1);
}

TEST_F(TableWindow, matrixPageReachesThePreviewWithTheWindowsColumnsAndRdAreas)
{
    OpenObjectWindow(list, okTable, "SCOTT", "LU_TWIN_DEMO", 0);
    ASSERT_EQ(tableWindows().size(), 1);
    TfrmTable *form = tableWindows().first();
    form->pagMain->setCurrentWidget(form->tabStorage);
    Option.ShowStorageSource = true;
    TfraStorage *fra = form->fraStorage;
    EXPECT_FALSE(fra->StorageChanged());

    // A matrix partition with no first-dimension column is refused.
    fra->cmbStorageType->setCurrentIndex(skMatrix);
    EXPECT_TRUE(form->IsChanged());
    fra->cmbMtx1dmField->showPopup();
    fra->cmbMtx1dmField->hidePopup();
    ASSERT_EQ(fra->cmbMtx1dmField->count(), 3); // the columns of the definition page
    EXPECT_EQ(fra->cmbMtx1dmField->itemText(2), "AMOUNT");
    form->Compile();
    EXPECT_EQ(prompter.messages, QStringList{"第１次元分割列を指定して下さい。"});

    fra->cmbMtx1dmField->setCurrentText("ID");
    fra->cmbMtx2dmField->setCurrentText("NAME");
    fra->grdMatrix1dim->item(0, 0)->setText("100");
    fra->grdMatrix2dim->item(0, 0)->setText("'m'");
    // The test expects four area rows for two dimensions, each cut by one boundary.
    ASSERT_EQ(fra->grdMatrixRD->rowCount(), 4);
    // The RD areas on offer are the server's.
    QStyleOptionViewItem option;
    const QModelIndex area = fra->grdMatrixRD->model()->index(0, 2);
    std::unique_ptr<QWidget> editor(fra->grdMatrixRD->itemDelegateForColumn(2)->createEditor(
        fra->grdMatrixRD->viewport(), option, area));
    auto *combo = qobject_cast<QComboBox *>(editor.get());
    ASSERT_NE(combo, nullptr);
    EXPECT_GE(combo->findText("RDDATA02"), 0);
    // The first two area rows get RDDATA01 and the last two RDDATA02. The preview groups them as
    // (RDDATA01,RDDATA01),(RDDATA02,RDDATA02).
    for (int r = 0; r < 4; ++r)
        fra->grdMatrixRD->setItem(r, 2, new QTableWidgetItem(r < 2 ? "RDDATA01" : "RDDATA02"));

    prompter.messages.clear();
    QString previewed;
    whenPreviewShown(main, [&](TfrmDDLPreview *preview) {
        previewed = preview->txtSource->text();
        preview->btnCancel->click();
    });
    form->Compile();
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('\n').toStdString();
    // The partition change is previewed as a drop and a recreation. Cancelling it leaves the
    // table's one row in place.
    EXPECT_TRUE(previewed.startsWith("DROP TABLE SCOTT.LU_TWIN_DEMO\n;\nCREATE TABLE"))
        << previewed.toStdString();
    EXPECT_TRUE(previewed.contains("\n )\n PARTITIONED BY MULTIDIM( \n ID ((100)), \n"
                                   " NAME (('m')) \n ) IN ( (RDDATA01,RDDATA01),"
                                   "(RDDATA02,RDDATA02) ) \n"))
        << previewed.toStdString();
    EXPECT_EQ(TableRowCount(s(), "SCOTT", "LU_TWIN_DEMO"), 1);
}

TEST_F(TableWindow, deleteKeyDropsTheSelectedIndex)
{
    OpenObjectWindow(list, okTable, "SCOTT", "LU_TWIN_DEMO", 0);
    ASSERT_EQ(tableWindows().size(), 1);
    TfrmTable *form = tableWindows().first();
    QTreeWidgetItem *indexes = form->lstConst->topLevelItem(1);
    ASSERT_EQ(indexes->childCount(), 1);
    form->lstConst->setFocus();
    form->lstConst->setCurrentItem(indexes->child(0));
    // The yes prompter confirms the drop, and a second message reports it. The index node ends up
    // empty, as does the reloaded definition.
    QTest::keyClick(form->lstConst, Qt::Key_Delete);
    EXPECT_EQ(prompter.messages,
              QStringList({"インデックスを削除しますか？", "インデックスが削除されました。"}));
    EXPECT_EQ(indexes->childCount(), 0);
    const auto reloaded = LoadTableDefinition(s(), "SCOTT", "LU_TWIN_DEMO");
    ASSERT_TRUE(reloaded.has_value());
    EXPECT_TRUE(reloaded->Indexes.isEmpty());
}

TEST_F(TableWindow, deletingAConstraintNodeRecreatesTheTableWithoutIt)
{
    s().ExecSQL("ALTER TABLE SCOTT.LU_TWIN_DEMO ADD CONSTRAINT LU_TWIN_CK CHECK (ID > 0)");
    s().ExecSQL("COMMIT");
    // With no preview, the compile runs straight away.
    Option.ShowDDL = false;
    OpenObjectWindow(list, okTable, "SCOTT", "LU_TWIN_DEMO", 0);
    ASSERT_EQ(tableWindows().size(), 1);
    TfrmTable *form = tableWindows().first();
    QTreeWidgetItem *constraints = form->lstConst->topLevelItem(0);
    ASSERT_EQ(constraints->childCount(), 1);
    EXPECT_EQ(constraints->child(0)->text(0), "LU_TWIN_CK");
    form->lstConst->setFocus();
    form->lstConst->setCurrentItem(constraints->child(0));
    // Deleting a constraint re-creates the table without it. The window reloads with the row and
    // the index kept and with nothing left changed.
    QTest::keyClick(form->lstConst, Qt::Key_Delete);
    EXPECT_EQ(prompter.messages.value(0), "制約を削除しますか？");
    // The window shows the table as it is now: no constraint, the row and index kept.
    EXPECT_EQ(form->lstConst->topLevelItem(0)->childCount(), 0);
    EXPECT_EQ(form->lstConst->topLevelItem(1)->childCount(), 1);
    EXPECT_FALSE(form->IsChanged());
    const auto reloaded = LoadTableDefinition(s(), "SCOTT", "LU_TWIN_DEMO");
    ASSERT_TRUE(reloaded.has_value());
    EXPECT_TRUE(reloaded->Constraints.isEmpty());
    TluSQLQuery &q = s().OpenSQL("SELECT COUNT(*) FROM SCOTT.LU_TWIN_DEMO WHERE NAME = 'a'");
    EXPECT_EQ(q.AsString(0), "1");
    q.Close();
}

TEST_F(TableWindow, changesKeepSourceSnapshotsNamedByTheNameTable)
{
    QTemporaryDir dir;
    const QString root = QDir(dir.path()).absolutePath() + '/';
    // The name table maps SCOTT.LU_TWIN_DEMO, kind TABLE, to the script name twin.sql.
    s().ExecSQL("CREATE TABLE SCOTT.LU_TWIN_NAMES (OBJECT_SCHEMA VARCHAR(30), OBJECT_NAME "
                "VARCHAR(50), OBJECT_TYPE VARCHAR(50), SCRIPT_NAME VARCHAR(50))");
    s().ExecSQL("INSERT INTO SCOTT.LU_TWIN_NAMES VALUES ('SCOTT', 'LU_TWIN_DEMO', 'TABLE', "
                "'twin.sql')");
    s().ExecSQL("COMMIT");
    // Links this connection to the name table.
    Option.Script.NameTable = {env("LUMARA_TEST_DSN") + "=SCOTT.LU_TWIN_NAMES"};
    Option.SaveBeforeSource = true;
    Option.SaveBeforeSrcDir = root + "before/";
    // The before snapshot is renumbered, which gives twin_00.SQL. The after snapshot asks the
    // chooser for its path.
    Option.SaveBeforeSrcRenum = true;
    Option.SaveAfterSource = true;
    Option.SaveAfterSrcDir = root + "after/";
    Option.SaveAfterSrcDialog = true;
    QStringList asked;
    // Records each question and accepts the proposed path. The scope guard removes the chooser
    // even if an assertion ends the test early.
    SetSnapshotFileChooser([&](const QString &title, const QString &proposed) {
        asked << title + "|" + proposed;
        return proposed;
    });
    auto restore = qScopeGuard([] { SetSnapshotFileChooser(nullptr); });
    Option.ShowDDL = false;

    OpenObjectWindow(list, okTable, "SCOTT", "LU_TWIN_DEMO", 0);
    ASSERT_EQ(tableWindows().size(), 1);
    TfrmTable *form = tableWindows().first();
    form->txtComment->setText("変更後");
    form->SetIsChanged(true);
    form->Compile();
    // Only the after snapshot asks, once, proposing after/SCOTT/TABLE/twin.SQL with the extension
    // in upper case.
    EXPECT_EQ(asked, QStringList{"変更後ソースの保存|" + root + "after/SCOTT/TABLE/twin.SQL"});
    QString before, after;
    ASSERT_TRUE(platform::readTextFile(root + "before/SCOTT/TABLE/twin_00.SQL", before));
    ASSERT_TRUE(platform::readTextFile(root + "after/SCOTT/TABLE/twin.SQL", after));
    EXPECT_TRUE(before.contains("'デモ'")) << before.toStdString();
    EXPECT_TRUE(after.contains("'変更後'")) << after.toStdString();
}

TEST_F(TableWindow, outputMenuPrintsTheCreateStatementOnlyWhenNothingIsChanged)
{
    OpenObjectWindow(list, okTable, "SCOTT", "LU_TWIN_DEMO", 0);
    ASSERT_EQ(tableWindows().size(), 1);
    TfrmTable *form = tableWindows().first();
    EXPECT_TRUE(form->btnOutput->isEnabled());
    EXPECT_TRUE(form->actPrint->isEnabled());
    // Print and save, then the report definitions of tables (the shipped example).
    const QList<QAction *> outputs = form->btnOutput->menu()->actions();
    // Print, save and the one report definition for tables.
    ASSERT_EQ(outputs.size(), 3);
    EXPECT_EQ(outputs.mid(0, 2), (QList<QAction *>{form->actPrint, form->actSave}));
    EXPECT_EQ(outputs[2]->text(), QStringLiteral("テーブル定義書"));

    // "印刷" shows the preview of the laid-out definition.
    QString previewTitle;
    int previewPages = 0;
    // The preview is modal, so this timer runs inside it. It records the title and page count and
    // then closes the preview.
    QTimer::singleShot(0, [&] {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        if (!preview)
            return;
        previewTitle = preview->windowTitle();
        if (auto *pages = preview->findChild<QPrintPreviewWidget *>())
            previewPages = pages->pageCount();
        preview->reject();
    });
    form->actPrint->trigger();
    EXPECT_EQ(previewTitle, QStringLiteral("印刷 - SCOTT.LU_TWIN_DEMO"));
    EXPECT_GE(previewPages, 1);

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("emp.pdf"));
    // Prints the same definition document straight to a PDF file and checks that the file has a
    // PDF header and at least one page.
    PrintHtml(printer, PrintDocumentHtml(TablePrintDocument(form->LoadedDefinition(),
                                                            form->CreateDDL()),
                                         "monospace"));
    QFile pdf(dir.filePath("emp.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_TRUE(bytes.contains("/Type /Page")) << bytes.size();

    form->txtComment->setText("x");
    form->SetIsChanged(true);
    QTest::keyClick(form->txtComment, Qt::Key_Y); // any edit updates the actions
    EXPECT_FALSE(form->btnOutput->isEnabled());
    EXPECT_FALSE(form->actPrint->isEnabled());
}

TEST_F(TableWindow, escapeStopsALongStatementOfTheExecutionDialog)
{
    // The statement runs off the window's thread; Escape reaches the driver's cancel.
    DdlScriptRun run({"SELECT pg_sleep(60)", ";", "COMMIT", ";"}, ";",
                     [this](const QString &sql) { s().ExecSQL(sql); });
    // Escape reaches this hook, which cancels the statement on the session.
    run.Cancel = [this] { s().Cancel(); };
    TfrmDDLExec dialog(nullptr, run);
    dialog.show();
    // One Escape, once the statement runs on the server: an earlier one would be lost.
    ServerActivity server;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
        if (server.Running("pg_sleep(60)")) {
            poll.stop();
            QTest::keyClick(&dialog, Qt::Key_Escape);
        }
    });
    poll.start(50);
    QElapsedTimer clock;
    clock.start();
    dialog.Execute();
    EXPECT_LT(clock.elapsed(), 30000); // a cancel that did not arrive would wait a minute
    // The cancelled statement counts as the one error. The run stops there and waits with continue
    // enabled.
    EXPECT_EQ(run.ErrorCount(), 1);
    EXPECT_TRUE(run.StoppedAtError());
    EXPECT_EQ(run.LastFailedStatement(), "SELECT pg_sleep(60)");
    EXPECT_TRUE(dialog.btnContinue->isEnabled());
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(TableWindow, constraintListKeepsItsHeight)
{
    OpenObjectWindow(list, okTable, "SCOTT", "LU_TWIN_DEMO", 0);
    ASSERT_EQ(tableWindows().size(), 1);
    TfrmTable *form = tableWindows().first();
    // Lets the layout settle so that the splitter has real sizes.
    QCoreApplication::processEvents();
    const QList<int> first = form->splConst->sizes();
    const int total = first.value(0) + first.value(1);
    ASSERT_GT(total, 0);
    EXPECT_NEAR(first.value(1), total / 3, 2); // a third by default
    // The constraint pane is given 77 pixels. Closing the window stores that height under
    // GUI\TABLE as ConstHeight, and the window reopened later starts with it.
    form->splConst->setSizes({total - 77, 77});
    form->SubWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(Registry->OpenKey("GUI\\TABLE", false));
    EXPECT_EQ(Registry->ReadIntegerDef("ConstHeight", -1), 77);
    Registry->CloseKey();

    OpenObjectWindow(list, okTable, "SCOTT", "LU_TWIN_DEMO", 0);
    ASSERT_EQ(tableWindows().size(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(tableWindows().first()->splConst->sizes().value(1), 77);
}

TEST_F(TableWindow, theObjectListFollowsWhatTheWindowDropsAndCreates)
{
    // Lists SCOTT's tables filtered by LU_TWIN; at the start only the demo table is listed.
    ASSERT_TRUE(list->SelectNode({"SCOTT", "TABLE"}));
    list->cmbFind->setCurrentText("LU_TWIN");
    list->ReloadList(false);
    auto listed = [this] {
        QStringList names;
        for (int i = 0; i < list->lstObject->topLevelItemCount(); ++i)
            names << list->lstObject->topLevelItem(i)->text(0);
        return names;
    };
    ASSERT_EQ(listed(), QStringList{"LU_TWIN_DEMO"});
    OpenObjectWindow(list, okTable, "SCOTT", "LU_TWIN_DEMO", 0);
    ASSERT_EQ(tableWindows().size(), 1);
    // Dropping the table from its window removes its row from the list.
    tableWindows().first()->actDelete->trigger();
    EXPECT_TRUE(listed().isEmpty());

    Option.ShowDDL = false;
    // With no preview, compiling a new one-column table adds its row to the list.
    OpenObjectWindow(list, okTable, "SCOTT", QString(), 0);
    TfrmTable *form = nullptr;
    for (TfrmTable *t : tableWindows())
        form = t;
    ASSERT_NE(form, nullptr);
    form->txtName->setText("LU_TWIN_LISTED");
    form->grdColumn->item(0, 1)->setText("ID");
    form->grdColumn->item(0, 2)->setText("INTEGER");
    form->SetIsChanged(true);
    form->Compile();
    EXPECT_EQ(listed(), QStringList{"LU_TWIN_LISTED"});
}

} // namespace
