/*
 * Drives the constraint, sequence and script-name-table windows against a live session through
 * MainWindowFixture with a YesPrompter; the tests compare prompter.messages with the expected
 * messages. SetUp installs the table window, logs on, sets the storage, DDL and commit options,
 * and builds a parent table plus a table with a primary key, a default and a check constraint.
 * TearDown discards window changes and drops every demo object. The helpers differ in how they
 * handle failure: exec fails the test, quietly ignores the error and commits anyway, and value
 * returns the trimmed first column of the first row, or empty text when no row comes back.
 */
#include "app/fmain.h"
#include "base/globals.h"
#include "base/luerror.h"
#include "catalogue/fobject.h"
#include "catalogue/objectkinds.h"
#include "components/lumemo.h"
#include "editors/fconst.h"
#include "editors/fddlexec.h"
#include "editors/fnametable.h"
#include "editors/fscriptoption.h"
#include "editors/fseq.h"
#include "editors/ftable.h"
#include "editors/objectlistactions.h"
#include "editors/tabledef.h"

#include "mainwindowfixture.h"
#include "platform/textfile.h"
#include "sqlexec/rdata.h"
#include "whenshown.h"
#include "qtprint.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class ConstSeqWindows : public MainWindowFixture<YesPrompter>
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Stops before logOn and the statements below when the base fixture skipped the test or
        // failed fatally.
        if (IsSkipped() || HasFatalFailure())
            return;
        InstallTableWindow();
        list = logOn();
        Option.ShowStorageSource = false;
        Option.ShowDDL = false;
        Option.CloseDDL = true;
        Option.AutoCommit = true;
        // Leftovers from an interrupted run are dropped first, so every test starts from the same
        // objects.
        dropDemo();
        exec("CREATE TABLE SCOTT.LU_CWIN_PARENT (K INTEGER NOT NULL PRIMARY KEY)");
        exec("INSERT INTO SCOTT.LU_CWIN_PARENT VALUES (1)");
        exec("CREATE TABLE SCOTT.LU_CWIN_T (ID INTEGER NOT NULL PRIMARY KEY, PK INTEGER, AMOUNT "
             "DECIMAL(9,2) DEFAULT 2.5, CONSTRAINT LU_CWIN_CK CHECK (ID > 0))");
        exec("INSERT INTO SCOTT.LU_CWIN_T VALUES (1, 1, 1.25)");
        exec("COMMIT");
    }
    void TearDown() override
    {
        // list is checked as well, because SetUp can return before logOn sets it.
        if (main) {
            discardWindowChanges();
            if (list)
                dropDemo();
        }
        MainWindowFixture::TearDown();
    }
    void exec(const QString &sql)
    {
        try {
            list->Session().ExecSQL(sql);
        } catch (const std::exception &e) {
            // FAIL returns only from this helper, so the test goes on after a failed statement.
            FAIL() << sql.toStdString() << ": " << e.what();
        }
    }
    void quietly(const QString &sql)
    {
        try {
            list->Session().ExecSQL(sql);
        } catch (const std::exception &) {
        }
        // The commit runs whether or not the statement failed.
        list->Session().ExecSQL("COMMIT");
    }
    void dropDemo()
    {
        // LU_CWIN_T is dropped before LU_CWIN_PARENT, because a test gives it a foreign key that
        // refers to the parent.
        quietly("DROP TABLE SCOTT.LU_CWIN_T");
        quietly("DROP TABLE SCOTT.LU_CWIN_PARENT");
        quietly("DROP SEQUENCE SCOTT.LU_CWIN_SEQ");
        quietly("DROP TABLE SCOTT.LU_CWIN_NAMES");
    }
    QString value(const QString &sql)
    {
        TluSQLQuery &q = list->Session().OpenSQL(sql);
        // No row gives an empty string rather than an error.
        const QString v = q.Eof() ? QString() : q.AsString(0).trimmed();
        q.Close();
        return v;
    }

    TfrmObject *list = nullptr;
};

TEST_F(ConstSeqWindows, theTableWindowsConstraintNodeOpensTheWindowThatChangesIt)
{
    OpenObjectWindow(list, okTable, "SCOTT", "LU_CWIN_T", 0);
    ASSERT_EQ(childWindows<TfrmTable>().size(), 1);
    TfrmTable *table = childWindows<TfrmTable>().first();
    // Top-level item 0 holds the constraints; its single child is LU_CWIN_CK, as the window opened
    // from it shows.
    QTreeWidgetItem *constraints = table->lstConst->topLevelItem(0);
    ASSERT_EQ(constraints->childCount(), 1);
    table->lstConst->setFocus();
    table->lstConst->setCurrentItem(constraints->child(0));
    // Return on the focused constraint node opens the constraint window.
    QTest::keyClick(table->lstConst, Qt::Key_Return);

    ASSERT_EQ(childWindows<TfrmConst>().size(), 1);
    TfrmConst *form = childWindows<TfrmConst>().first();
    EXPECT_EQ(form->windowTitle(),
              "CONSTRAINT - SCOTT.LU_CWIN_CK @ " + qEnvironmentVariable("LUMARA_TEST_DSN"));
    EXPECT_EQ(form->cmbTableName->currentText(), "LU_CWIN_T");
    EXPECT_EQ(form->cmbConstType->currentText(), "CHECK");
    EXPECT_TRUE(form->txtCheck->toPlainText().contains("> 0")) << form->txtCheck->toPlainText().toStdString();
    EXPECT_FALSE(form->IsChanged());

    form->txtCheck->setPlainText("ID > 0 AND AMOUNT < 100");
    EXPECT_TRUE(form->IsChanged());
    // Compiling first asks for confirmation, which YesPrompter accepts, and then reports the
    // update. The window closes once events are processed.
    form->actCompile->trigger();
    EXPECT_EQ(prompter.messages,
              QStringList({"オブジェクトをコンパイルしますか？", "オブジェクトが更新されました。"}));
    QApplication::processEvents();
    EXPECT_TRUE(childWindows<TfrmConst>().isEmpty()); // the window closes after a compile
    const QString check = value("SELECT CHK_SOURCE FROM MASTER.SQL_CHECKS WHERE "
                                "CONSTRAINT_SCHEMA = 'SCOTT' AND CONSTRAINT_NAME = 'LU_CWIN_CK'");
    EXPECT_TRUE(check.contains("100")) << check.toStdString();
    // The existing row and its value survive the constraint change.
    EXPECT_EQ(value("SELECT AMOUNT FROM SCOTT.LU_CWIN_T WHERE ID = 1"), "1.25");

    // A new foreign key for the table: the referenced key fills the grid.
    prompter.messages.clear();
    // A new constraint window starts on the given table and has no object name in its title.
    OpenNewConstraintWindow(list, "SCOTT", "LU_CWIN_T");
    ASSERT_EQ(childWindows<TfrmConst>().size(), 1);
    form = childWindows<TfrmConst>().first();
    EXPECT_EQ(form->windowTitle(), "CONSTRAINT - 新規");
    EXPECT_EQ(form->cmbTableName->currentText(), "LU_CWIN_T");
    // The name of a constraint that is there already is refused.
    form->txtName->setText("LU_CWIN_CK");
    // The duplicate name is refused with a message before any statement runs.
    form->actCompile->trigger();
    EXPECT_EQ(prompter.messages, QStringList({"同じ名前の制約が既に存在します。"}));
    prompter.messages.clear();
    form->txtName->setText("LU_CWIN_FK");
    form->cmbConstType->setCurrentText("FOREIGN KEY");
    // Choosing FOREIGN KEY switches the page to the foreign-key tab.
    EXPECT_EQ(form->pagMain->currentWidget(), form->tabForeign);
    form->cmbRefSchema->setCurrentText("SCOTT");
    form->cmbRefTable->setCurrentText("LU_CWIN_PARENT");
    // Choosing the referenced table fills one grid row per referenced key column, here K. Column 1
    // of that row holds a combo for picking this table's own column.
    ASSERT_EQ(form->grdForeign->rowCount(), 1);
    EXPECT_EQ(form->grdForeign->item(0, 0)->text(), "K");
    auto *pick = qobject_cast<QComboBox *>(form->grdForeign->cellWidget(0, 1));
    ASSERT_NE(pick, nullptr);
    EXPECT_TRUE(pick->findText("PK") >= 0);

    // Without its own column the key is refused and nothing runs.
    form->actCompile->trigger();
    // With no own column picked, the compile stops at a single message and asks for nothing.
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0], "外部キーの列を設定して下さい。");
    pick->setCurrentText("PK");
    // Delete option 0 is stored as CASCADE, as the dictionary query below shows.
    form->rdoDeleteAction[0]->setChecked(true);
    prompter.messages.clear();
    form->actCompile->trigger();
    // The first message is the confirmation, so only the second one is checked.
    EXPECT_EQ(prompter.messages.value(1), "オブジェクトが更新されました。")
        << prompter.messages.join('\n').toStdString();
    EXPECT_EQ(value("SELECT DELETE_RULE FROM MASTER.SQL_REFERENTIAL_CONSTRAINTS WHERE "
                    "CONSTRAINT_SCHEMA = 'SCOTT' AND CONSTRAINT_NAME = 'LU_CWIN_FK'"),
              "CASCADE");
    // The count is two with the new key and drops back to one after the key's own delete below.
    EXPECT_EQ(value("SELECT COUNT(*) FROM MASTER.SQL_TABLE_CONSTRAINTS WHERE TABLE_SCHEMA = "
                    "'SCOTT' AND TABLE_NAME = 'LU_CWIN_T'"),
              "2");

    // Its own delete re-creates the table without it.
    QApplication::processEvents();
    OpenObjectWindow(list, okConstraint, "SCOTT", "LU_CWIN_FK", 0);
    ASSERT_EQ(childWindows<TfrmConst>().size(), 1);
    form = childWindows<TfrmConst>().first();
    EXPECT_EQ(form->cmbRefTable->currentText(), "LU_CWIN_PARENT");
    // Reopened from the dictionary, the window selects delete option 0 as chosen and update option
    // 1.
    EXPECT_TRUE(form->rdoDeleteAction[0]->isChecked());
    EXPECT_TRUE(form->rdoUpdateAction[1]->isChecked());
    prompter.messages.clear();
    form->actDelete->trigger();
    // Deleting asks first and then reports; afterwards the constraint count is back to one and the
    // row is still there.
    EXPECT_EQ(prompter.messages,
              QStringList({"オブジェクトを削除しますか？", "オブジェクトが削除されました。"}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM MASTER.SQL_TABLE_CONSTRAINTS WHERE TABLE_SCHEMA = "
                    "'SCOTT' AND TABLE_NAME = 'LU_CWIN_T'"),
              "1");
    EXPECT_EQ(value("SELECT COUNT(*) FROM SCOTT.LU_CWIN_T"), "1");
}

TEST_F(ConstSeqWindows, theSequenceWindowChecksTheIncrementAndReplacesTheSequence)
{
    exec("CREATE SEQUENCE SCOTT.LU_CWIN_SEQ START WITH 5 INCREMENT BY 2 MAXVALUE 900");
    exec("COMMIT");
    OpenObjectWindow(list, okSequence, "SCOTT", "LU_CWIN_SEQ", 0);
    ASSERT_EQ(childWindows<TfrmSeq>().size(), 1);
    TfrmSeq *form = childWindows<TfrmSeq>().first();
    EXPECT_EQ(form->windowTitle(),
              "SEQUENCE - SCOTT.LU_CWIN_SEQ @ " + qEnvironmentVariable("LUMARA_TEST_DSN"));
    EXPECT_EQ(form->txtStartValue->text(), "5");
    EXPECT_EQ(form->txtInc->text(), "2");
    EXPECT_EQ(form->txtMax->text(), "900");
    EXPECT_FALSE(form->chkNomax->isChecked());
    // The server's own BIGINT sequence is presented as HiRDB's nearest type, DECIMAL(19).
    EXPECT_TRUE(form->txtDataLen->isEnabled()); // only DECIMAL has a length
    EXPECT_EQ(form->txtDataLen->text(), "19");
    form->chkNomax->setChecked(true);
    EXPECT_FALSE(form->txtMax->isEnabled());
    // With no maximum ticked, the maximum field is disabled and the generated DDL writes NO
    // MAXVALUE.
    EXPECT_TRUE(form->MakeSequenceDDL().contains("  NO MAXVALUE"));

    form->txtInc->setText("0");
    form->actCompile->trigger();
    // An increment of 0 is refused before anything runs, so the dictionary still holds 2.
    EXPECT_EQ(prompter.messages, QStringList({"増分値は0以外を入力して下さい。"}));
    EXPECT_EQ(value("SELECT INCREMENT FROM MASTER.SQL_SEQUENCES WHERE SEQUENCE_SCHEMA = 'SCOTT' "
                    "AND SEQUENCE_NAME = 'LU_CWIN_SEQ'"),
              "2");

    prompter.messages.clear();
    form->txtInc->setText("3");
    form->actCompile->trigger();
    // A valid compile shows no message and leaves the window unchanged with the new increment.
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('\n').toStdString();
    EXPECT_FALSE(form->IsChanged());
    EXPECT_EQ(value("SELECT INCREMENT FROM MASTER.SQL_SEQUENCES WHERE SEQUENCE_SCHEMA = 'SCOTT' "
                    "AND SEQUENCE_NAME = 'LU_CWIN_SEQ'"),
              "3");
    EXPECT_EQ(form->txtInc->text(), "3");
    // After the re-create, the window shows either no maximum or a maximum other than 900; the
    // test accepts both.
    EXPECT_TRUE(form->chkNomax->isChecked() || form->txtMax->text() != "900");

    // The script of the object list is the window's CREATE statement.
    Option.Script.Schema = 0;
    const auto script = WriteObjectScript(list, okSequence, "SCOTT", "LU_CWIN_SEQ");
    ASSERT_TRUE(script.has_value());
    // The script's first line is the CREATE statement with the name qualified by SCOTT, and the
    // increment compiled above appears in it.
    EXPECT_EQ(script->value(0), "CREATE SEQUENCE SCOTT.LU_CWIN_SEQ");
    EXPECT_TRUE(script->contains("  INCREMENT BY 3"));
}

TEST_F(ConstSeqWindows, aCompiledSequenceGoesOnFromItsNextValueAndAFailedOneComesBack)
{
    exec("CREATE SEQUENCE SCOTT.LU_CWIN_SEQ START WITH 5 INCREMENT BY 2 MAXVALUE 900");
    exec("COMMIT");
    const QString draw = "SELECT NEXT VALUE FOR SCOTT.LU_CWIN_SEQ FROM MASTER.SQL_SEQUENCES "
                         "WHERE SEQUENCE_SCHEMA = 'SCOTT' AND SEQUENCE_NAME = 'LU_CWIN_SEQ'";
    // With start 5 and increment 2, three draws give 5, 7 and 9. SQL_SEQUENCES is queried only to
    // get one row to select from.
    EXPECT_EQ(value(draw), "5");
    EXPECT_EQ(value(draw), "7");
    EXPECT_EQ(value(draw), "9");
    OpenObjectWindow(list, okSequence, "SCOTT", "LU_CWIN_SEQ", 0);
    ASSERT_EQ(childWindows<TfrmSeq>().size(), 1);
    TfrmSeq *form = childWindows<TfrmSeq>().first();
    form->txtInc->clear();
    // The new increment is typed as keystrokes rather than set directly.
    QTest::keyClicks(form->txtInc, "3");
    form->actCompile->trigger();
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('\n').toStdString();
    ASSERT_EQ(value("SELECT INCREMENT FROM MASTER.SQL_SEQUENCES WHERE SEQUENCE_SCHEMA = 'SCOTT' "
                    "AND SEQUENCE_NAME = 'LU_CWIN_SEQ'"),
              "3"); // re-created
    const qlonglong afterCompile = value(draw).toLongLong();
    // The re-created sequence continues past 9, the last value issued.
    EXPECT_GT(afterCompile, 9); // nothing issued before is issued again

    // A CREATE that fails after the DROP: the sequence comes back, still beyond what it issued.
    form->pagMain->setCurrentIndex(1);
    // The source page is edited so that the CREATE fails after the DROP.
    QString text = form->txtSource->text();
    ASSERT_TRUE(text.contains("INCREMENT BY 3")) << text.toStdString();
    form->txtSource->setText(text.replace("INCREMENT BY 3", "INCREMENT BY X"));
    prompter.messages.clear();
    // The execution dialog stops at the error and is ended there.
    whenShown<TfrmDDLExec>(
        main, [](TfrmDDLExec *dialog) { return dialog->btnContinue->isEnabled(); },
        [](TfrmDDLExec *dialog) { dialog->btnCancel->click(); });
    // The dialog watcher set up above waits for the execution dialog to stop at the error, with
    // Continue enabled, and cancels it there, so this compile fails.
    form->actCompile->trigger();
    // On the failure, the window re-creates the sequence from its earlier definition and says so.
    // The increment stays 3, and the next value is still beyond what was issued.
    EXPECT_TRUE(prompter.messages.join('\n').contains(
        "順序数生成子 SCOTT.LU_CWIN_SEQ を変更前の定義で作成し直しました。"))
        << prompter.messages.join('\n').toStdString();
    EXPECT_EQ(value("SELECT INCREMENT FROM MASTER.SQL_SEQUENCES WHERE SEQUENCE_SCHEMA = 'SCOTT' "
                    "AND SEQUENCE_NAME = 'LU_CWIN_SEQ'"),
              "3");
    EXPECT_GT(value(draw).toLongLong(), afterCompile);
}

TEST_F(ConstSeqWindows, anOlderServerSaysItHoldsNoSequences)
{
    // The version is changed only around the open and set to 90002 right after, so the checks
    // below run with the session as before.
    list->Session().ServerVersion = 80004;
    OpenObjectWindow(list, okSequence, "SCOTT", "ANY_SEQ", 0);
    list->Session().ServerVersion = 90002;
    EXPECT_TRUE(childWindows<TfrmSeq>().isEmpty());
    EXPECT_EQ(prompter.messages,
              QStringList{"このサーバーのバージョンでは順序数生成子を扱えません。"});
}

TEST_F(ConstSeqWindows, theNameTableWindowFromSettingsCreatesFillsAndNamesTheScripts)
{
    Option.Script.NameTable.clear();
    TfrmScriptOption dialog(main, list);
    ASSERT_TRUE(dialog.btnNameTable->isEnabled());
    dialog.cmbNameTable->setCurrentText("LU_CWIN_NAMES");
    QString caption;
    int rows = -1;
    // This runs when the name-table window opens from the button. The table does not exist yet, so
    // registering creates it after the first prompt and fills the initial rows after the second;
    // YesPrompter answers yes to both.
    whenShown<TfrmNameTable>(main, [&](TfrmNameTable *window) {
        caption = window->windowTitle();
        EXPECT_EQ(window->cmbSchema->currentText(), "SCOTT");
        EXPECT_EQ(window->txtName->text(), "LU_CWIN_NAMES");
        EXPECT_FALSE(window->fraData->IsOpen()); // not there yet
        window->btnRegister->defaultAction()->trigger();
        // Every row is fetched first, so RowCount counts them all.
        window->fraData->FetchAll();
        rows = window->fraData->RowCount();
        window->btnClose->click();
    });
    dialog.btnNameTable->click();
    EXPECT_EQ(caption, "スクリプト名テーブル編集 - SCOTT.LU_CWIN_NAMES @ " +
                           qEnvironmentVariable("LUMARA_TEST_DSN"));
    EXPECT_EQ(prompter.messages,
              QStringList({"テーブルが見つかりません。新規作成しますか？",
                           "初期データを登録しますか？\n編集済みの登録データは失われます。"}));
    EXPECT_GT(rows, 3);
    // After the window closes, the dialog's combo holds the schema-qualified table name.
    EXPECT_EQ(dialog.cmbNameTable->currentText(), "SCOTT.LU_CWIN_NAMES");
    // The initial data gives the table its own name with .sql as its script file.
    EXPECT_EQ(value("SELECT SCRIPT_NAME FROM SCOTT.LU_CWIN_NAMES WHERE OBJECT_NAME = 'LU_CWIN_T' "
                    "AND OBJECT_TYPE = 'TABLE'"),
              "LU_CWIN_T.sql");

    // The scripts take their file names from the table; a name that leaves the folder is
    // refused, naming the object, and nothing is written.
    exec("UPDATE SCOTT.LU_CWIN_NAMES SET SCRIPT_NAME = 'tables_t.sql' WHERE OBJECT_NAME = "
         "'LU_CWIN_T'");
    exec("COMMIT");
    // The rename above takes effect after the commit; the list is then narrowed to SCOTT tables
    // matching LU_CWIN.
    ASSERT_TRUE(list->SelectNode({"SCOTT", "TABLE"}));
    list->cmbFind->setCurrentText("LU_CWIN");
    list->ReloadList(false);
    // Selects only the row whose first column equals the name.
    auto select = [&](const QString &name) {
        list->lstObject->clearSelection();
        for (int i = 0; i < list->lstObject->topLevelItemCount(); ++i) {
            QTreeWidgetItem *row = list->lstObject->topLevelItem(i);
            row->setSelected(row->text(0) == name);
        }
    };
    select("LU_CWIN_T");
    ASSERT_EQ(list->SelectedObjects().size(), 1);
    QTemporaryDir out;
    const QString root = QDir(out.path()).absolutePath() + '/';
    Option.Script.OneScript = false;
    Option.Script.SubDir = false;
    // One file per object and no subfolder, so the file is written directly under root with the
    // name from the table; the read below expects the extension as .SQL.
    ASSERT_TRUE(WriteScripts(list, root, "SCOTT.LU_CWIN_NAMES").has_value());
    QString text;
    ASSERT_TRUE(platform::readTextFile(root + "tables_t.SQL", text));
    EXPECT_TRUE(text.contains("CREATE TABLE")) << text.toStdString();

    // The new name ../escaped.sql would leave the output folder.
    exec("UPDATE SCOTT.LU_CWIN_NAMES SET SCRIPT_NAME = '../escaped.sql' WHERE OBJECT_NAME = "
         "'LU_CWIN_T'");
    exec("COMMIT");
    select("LU_CWIN_T");
    ASSERT_EQ(list->SelectedObjects().size(), 1);
    try {
        // The target is inner/ under root, so ../ would land in root. The call must throw ELuError
        // naming SCOTT.LU_CWIN_T, and afterwards neither the file nor the inner folder may exist.
        WriteScripts(list, root + "inner/", "SCOTT.LU_CWIN_NAMES");
        ADD_FAILURE() << "a name outside the folder was written: "
                      << value("SELECT SCRIPT_NAME FROM SCOTT.LU_CWIN_NAMES WHERE OBJECT_NAME "
                               "= 'LU_CWIN_T' AND OBJECT_TYPE = 'TABLE'")
                             .toStdString();
    } catch (const ELuError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("SCOTT.LU_CWIN_T")) << e.what();
    }
    EXPECT_FALSE(QFileInfo::exists(root + "escaped.SQL"));
    EXPECT_FALSE(QFileInfo::exists(root + "inner"));
}

} // namespace
