/*
 * GUI tests that drive the view and index editor windows against a live database session. The
 * fixture logs on, then creates a demo table with one row, a view with a table comment, and an
 * index on NAME. Each test opens a window through OpenObjectWindow, changes its controls, and
 * triggers actCompile or actDelete. Compiles are caught by a whenShown hook that copies the DDL
 * preview's text and clicks start, so the hook must be armed before the trigger. Results are
 * checked in the preview text, the prompter's messages and the catalogue, and TearDown drops the
 * table again.
 */
#include "app/fmain.h"
#include "base/globals.h"
#include "components/lusub.h"
#include "catalogue/fobject.h"
#include "catalogue/objectkinds.h"
#include "components/lumemo.h"
#include "editors/fddlpreview.h"
#include "editors/findex.h"
#include "editors/ftable.h"
#include "editors/fview.h"
#include "editors/indexddl.h"
#include "editors/rdatapage.h"
#include "editors/viewddl.h"
#include "platform/keychain.h"
#include "sqlexec/feditstring.h"
#include "sqlexec/rdata.h"

#include "mainwindowfixture.h"
#include "qtprint.h"
#include "whenshown.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// qEnvironmentVariable returns an empty string when the variable is unset, so the expected titles
// then end in "@ ".
QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

// Takes the preview's text and starts the run.
void whenPreviewShown(QObject *context, QString *previewed)
{
    // The text is copied before btnStart is clicked, so previewed holds the script exactly as the
    // run receives it. The pointer must stay valid until the dialog appears, which is why each
    // test passes a local declared just before it triggers the compile.
    whenShown<TfrmDDLPreview>(context, [previewed](TfrmDDLPreview *preview) {
        *previewed = preview->txtSource->text();
        preview->btnStart->click();
    });
}

// The prompter records every message in prompter.messages, which the tests compare against. The
// delete test relies on it confirming the delete question.
class ViewIndexWindows : public MainWindowFixture<YesPrompter>
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Stops before logOn and the demo SQL when the base fixture skipped or failed, leaving
        // list null.
        if (IsSkipped() || HasFatalFailure())
            return;
        InstallTableWindow();
        list = logOn();
        // These options make a compile go through the DDL preview that whenPreviewShown
        // intercepts.
        Option.ShowDDL = true;
        Option.CloseDDL = true;
        // Clears leftovers of an earlier aborted run, so the CREATE TABLE below does not fail.
        dropDemo();
        // The statements run in order: the view, the comment and the index each need the table, or
        // the view, created before them.
        for (const char *sql :
             {"CREATE TABLE SCOTT.LMVW_GUI_T (ID INTEGER NOT NULL, NAME VARCHAR(20), AT DATE)",
              "INSERT INTO SCOTT.LMVW_GUI_T VALUES (1, 'a', NULL)",
              "CREATE VIEW SCOTT.LMVW_GUI_V AS SELECT ID, NAME FROM SCOTT.LMVW_GUI_T",
              "COMMENT ON TABLE SCOTT.LMVW_GUI_V IS 'ビュー'",
              "CREATE INDEX LMIX_GUI_I ON SCOTT.LMVW_GUI_T (NAME)", "COMMIT"})
            list->Session().ExecSQL(QString::fromUtf8(sql));
    }
    void TearDown() override
    {
        if (main) {
            // Discarding first keeps closing windows from raising questions about unsaved edits.
            // The drop needs a logged-on list.
            discardWindowChanges();
            if (list)
                dropDemo();
        }
        MainWindowFixture::TearDown();
    }
    void dropDemo()
    {
        try {
            // Throws when the table is already gone, for example on a first run, and that
            // exception is swallowed. CASCADE is relied on to remove the view and indexes built on
            // the table, including those the tests create.
            list->Session().ExecSQL("DROP TABLE SCOTT.LMVW_GUI_T CASCADE");
        } catch (const std::exception &) {
        }
        // Runs whether or not the drop threw.
        list->Session().ExecSQL("COMMIT");
    }
    // Returns the first child window castable to T, or nullptr. With TfrmDefinition it matches
    // either editor.
    template <class T> T *window() const
    {
        for (QWidget *w : main->ChildWindows()) {
            if (auto *t = qobject_cast<T *>(w))
                return t;
        }
        return nullptr;
    }

    // Set by logOn in SetUp. It stays null when SetUp returned early, and TearDown checks for
    // that.
    TfrmObject *list = nullptr;
};

TEST_F(ViewIndexWindows, viewOpenedFromTheListIsChangedThroughThePreview)
{
    OpenObjectWindow(list, okView, "SCOTT", "LMVW_GUI_V", 0);
    auto *form = window<TfrmView>();
    ASSERT_NE(form, nullptr) << prompter.messages.join('\n').toStdString();
    EXPECT_EQ(form->windowTitle(), "VIEW - SCOTT.LMVW_GUI_V @ " + env("LUMARA_TEST_DSN"));
    EXPECT_EQ(form->txtComment->text(), "ビュー");
    ASSERT_EQ(form->grdColumn->rowCount(), 2);
    EXPECT_EQ(form->grdColumn->item(1, 1)->text(), "NAME");
    // The column name cells are display only. Only the comment column, 6, is edited below.
    EXPECT_FALSE(form->grdColumn->item(1, 1)->flags() & Qt::ItemIsEditable);

    // Checking read-only is what turns the script's CREATE into CREATE READ ONLY.
    form->chkReadOnly->setChecked(true);
    whenShown<TfrmEditString>(main, [](TfrmEditString *dialog) {
        dialog->Editor()->setPlainText("名前");
        dialog->OkButton()->click();
    });
    // A double-click on the comment cell opens the string editor, which the handler above fills
    // and confirms.
    emit form->grdColumn->cellDoubleClicked(1, 6);
    EXPECT_EQ(form->grdColumn->item(1, 6)->text(), "名前");
    ASSERT_TRUE(form->IsChanged());
    QString previewed;
    whenPreviewShown(main, &previewed);
    form->actCompile->trigger();

    // An existing view is replaced by a drop followed by a create.
    EXPECT_TRUE(previewed.startsWith("DROP VIEW SCOTT.LMVW_GUI_V\n;\nCREATE READ ONLY VIEW "
                                     "SCOTT.LMVW_GUI_V AS\n"))
        << previewed.toStdString();
    // The comments name the view's schema, whatever the script option says: unqualified they
    // would name a view of the session user.
    EXPECT_TRUE(previewed.contains("COMMENT ON TABLE SCOTT.LMVW_GUI_V IS 'ビュー'\n;\n"
                                   "COMMENT ON COLUMN SCOTT.LMVW_GUI_V.NAME IS '名前'\n;"))
        << previewed.toStdString();
    // An empty message list means the compile reported no error.
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('\n').toStdString();
    // A successful compile clears the changed flag but keeps the edited read-only state and column
    // comment.
    EXPECT_FALSE(form->IsChanged());
    EXPECT_TRUE(form->chkReadOnly->isChecked());
    EXPECT_EQ(form->grdColumn->item(1, 6)->text(), "名前");

    // The window opens only once.
    OpenObjectWindow(list, okView, "SCOTT", "LMVW_GUI_V", 0);
    // The second open must reuse the existing window, so exactly one TfrmView is counted.
    int views = 0;
    for (QWidget *w : main->ChildWindows())
        views += qobject_cast<TfrmView *>(w) ? 1 : 0;
    EXPECT_EQ(views, 1);
}

TEST_F(ViewIndexWindows, newViewFollowsItsNameAndIsCreatedFromTheSource)
{
    OpenObjectWindow(list, okView, "SCOTT", QString(), 0);
    auto *form = window<TfrmView>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "VIEW - 新規");
    // A new view has no definition tab until it exists.
    EXPECT_FALSE(form->pagMain->isTabVisible(form->pagMain->indexOf(form->tabDefine)));
    form->txtName->setText("LMVW_GUI_NEW");
    // setText does not emit editingFinished. The signal is what rebuilds the source template from
    // the name, qualified with the schema.
    emit form->txtName->editingFinished();
    EXPECT_EQ(form->txtSource->text(), "CREATE VIEW SCOTT.LMVW_GUI_NEW\n  AS SELECT");
    form->txtSource->setText(form->txtSource->text() + " ID FROM SCOTT.LMVW_GUI_T\n;");
    QString previewed;
    whenPreviewShown(main, &previewed);
    form->actCompile->trigger();
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('\n').toStdString();
    // After creation the window becomes an existing object and takes the titled form with the
    // schema, name and connection.
    EXPECT_FALSE(form->IsNew());
    EXPECT_EQ(form->windowTitle(), "VIEW - SCOTT.LMVW_GUI_NEW @ " + env("LUMARA_TEST_DSN"));
    EXPECT_TRUE(ViewExists(list->Session(), "SCOTT", "LMVW_GUI_NEW"));
}

TEST_F(ViewIndexWindows, indexOpenedFromTheListIsReplacedThroughThePreview)
{
    OpenObjectWindow(list, okIndex, "SCOTT", "LMIX_GUI_I", 0);
    auto *form = window<TfrmIndex>();
    ASSERT_NE(form, nullptr) << prompter.messages.join('\n').toStdString();
    EXPECT_EQ(form->windowTitle(), "INDEX - SCOTT.LMIX_GUI_I @ " + env("LUMARA_TEST_DSN"));
    EXPECT_EQ(form->cmbTableName->currentText(), "LMVW_GUI_T");
    // The table has the columns ID, NAME and AT. The index starts with NAME only.
    ASSERT_EQ(form->lstTabCol->count(), 3);
    ASSERT_EQ(form->lstIdxCol->count(), 1);

    // "追加" takes the selected columns that are not index columns yet.
    form->lstTabCol->item(1)->setSelected(true); // NAME: already there
    form->lstTabCol->item(2)->setSelected(true); // AT
    // NAME is skipped because it is already an index column, so only AT is appended, giving a
    // count of 2.
    form->btnInsClick();
    ASSERT_EQ(form->lstIdxCol->count(), 2);
    EXPECT_EQ(form->lstIdxCol->item(1)->text(), "AT");
    form->chkUnique->setChecked(true);
    form->txtPctFree->setText("15");
    // Emitted by hand because setText does not emit textEdited, and the edit only counts as a
    // change through that signal.
    emit form->txtPctFree->textEdited("15");
    QString previewed;
    whenPreviewShown(main, &previewed);
    form->actCompile->trigger();

    // NAME keeps its ASC from the loaded definition, while the added AT is written quoted.
    EXPECT_TRUE(
        previewed.startsWith("DROP INDEX SCOTT.LMIX_GUI_I\n;\nCREATE UNIQUE INDEX "
                             "SCOTT.LMIX_GUI_I\n ON SCOTT.LMVW_GUI_T\n (NAME ASC, \"AT\")\n"))
        << previewed.toStdString();
    // The existing index keeps its storage clause, with the new PCTFREE appended after it.
    EXPECT_TRUE(previewed.endsWith(" IN RDUSER01\n PCTFREE = 15\n;")) << previewed.toStdString();
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('\n').toStdString();
    EXPECT_FALSE(form->IsChanged());
    // Reads the index back from the catalogue, so the checks cover what the server stored, not
    // just the script.
    const std::optional<IndexDefinition> now =
        LoadIndexDefinition(list->Session(), "SCOTT", "LMIX_GUI_I");
    ASSERT_TRUE(now);
    EXPECT_TRUE(now->Unique);
    EXPECT_EQ(now->PctFree, "15");
    EXPECT_EQ(now->Columns.size(), 2);
}

TEST_F(ViewIndexWindows, newIndexOfATableStartsWithItsColumnsAndIsCreated)
{
    OpenNewIndexWindow(list, "SCOTT", "LMVW_GUI_T");
    auto *form = window<TfrmIndex>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "INDEX - 新規");
    EXPECT_EQ(form->cmbTableOwner->currentText(), "SCOTT");
    EXPECT_EQ(form->cmbTableName->currentText(), "LMVW_GUI_T");
    ASSERT_EQ(form->lstTabCol->count(), 3);
    // A new index starts with the table's columns listed and no index columns.
    EXPECT_EQ(form->lstIdxCol->count(), 0);
    form->txtName->setText("LMIX_GUI_NEW");
    form->lstTabCol->item(0)->setSelected(true);
    form->btnInsClick();
    QString previewed;
    whenPreviewShown(main, &previewed);
    form->actCompile->trigger();
    // A new index has no storage clause: the server's defaults apply.
    EXPECT_EQ(previewed, "CREATE INDEX SCOTT.LMIX_GUI_NEW\n ON SCOTT.LMVW_GUI_T\n (ID)\n;");
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('\n').toStdString();
    EXPECT_FALSE(form->IsNew());
    EXPECT_TRUE(IndexExists(list->Session(), "SCOTT", "LMIX_GUI_NEW"));
}

// What the two windows share through their frame: the checks before a compile and the drop.
struct FrameCase
{
    // Used as the SCOPED_TRACE label so a failure names the case.
    const char *name;
    int kind;
    const char *object;
    // Catalogue check used to prove that nothing was created, or that the object was dropped.
    bool (*exists)(HiRDBSession &, const QString &, const QString &);
    void (*edit)(TfrmDefinition *); // an edit that lets a new object compile
};
// The view case needs no edit. The index case must pick a table and one column before compile is
// enabled.
const FrameCase kFrameCases[] = {
    {"view", okView, "LMVW_GUI_V", ViewExists, [](TfrmDefinition *) {}},
    {"index", okIndex, "LMIX_GUI_I", IndexExists,
     [](TfrmDefinition *form) {
         auto *index = static_cast<TfrmIndex *>(form);
         index->cmbTableName->setCurrentText("LMVW_GUI_T");
         // setCurrentText does not emit activated. The signal loads the table's columns, so
         // item(0) exists afterwards.
         emit index->cmbTableName->activated(0);
         index->lstTabCol->item(0)->setSelected(true);
         index->btnInsClick();
     }},
};

TEST_F(ViewIndexWindows, aNewObjectIsNotCompiledWithoutItsNameAndSchema)
{
    for (const FrameCase &c : kFrameCases) {
        SCOPED_TRACE(c.name);
        OpenObjectWindow(list, c.kind, "SCOTT", QString(), 0);
        auto *form = window<TfrmDefinition>();
        ASSERT_NE(form, nullptr);
        c.edit(form);
        ASSERT_TRUE(form->actCompile->isEnabled());
        prompter.messages.clear();
        form->actCompile->trigger();
        // With the name empty, the name check fires first and the compile stops there.
        EXPECT_EQ(prompter.messages, QStringList{"名前を入力して下さい。"});
        form->txtName->setText("LMVW_GUI_NONE");
        // Clearing the schema after filling the name reaches the second check.
        form->cmbSchema->setEditText(QString());
        prompter.messages.clear();
        form->actCompile->trigger();
        EXPECT_EQ(prompter.messages, QStringList{"スキーマ名を入力して下さい。"});
        EXPECT_TRUE(form->IsNew());
        EXPECT_FALSE(c.exists(list->Session(), "SCOTT", "LMVW_GUI_NONE"));
        // Clearing the flag lets CloseDefinition close without asking about unsaved changes.
        form->SetIsChanged(false);
        CloseDefinition(form);
        // The window is removed by deferred deletion. Delivering it now keeps the next iteration's
        // window<TfrmDefinition>() from finding the old form.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(window<TfrmDefinition>(), nullptr);
    }
}

TEST_F(ViewIndexWindows, deleteAsksThenDropsTheObjectAndClosesItsWindow)
{
    for (const FrameCase &c : kFrameCases) {
        SCOPED_TRACE(c.name);
        OpenObjectWindow(list, c.kind, "SCOTT", c.object, 0);
        auto *form = window<TfrmDefinition>();
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->actDelete->isEnabled());
        prompter.messages.clear();
        form->actDelete->trigger();
        // The delete closes the window through deferred deletion, so it is delivered before the
        // window check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The confirmation question comes before the report that the object was dropped.
        EXPECT_EQ(prompter.messages,
                  (QStringList{"オブジェクトを削除しますか？", "オブジェクトが削除されました。"}));
        EXPECT_FALSE(c.exists(list->Session(), "SCOTT", c.object));
        EXPECT_EQ(window<TfrmDefinition>(), nullptr);
    }
}

TEST_F(ViewIndexWindows, dataPageAsksForBindVariablesBeforeItRuns)
{
    // The last argument 2 opens the window on its data page, which runs the query at once.
    OpenObjectWindow(list, okView, "SCOTT", "LMVW_GUI_V", 2);
    auto *form = window<TfrmView>();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->pagMain->currentWidget(), form->tabData);
    // With no bind variables in the query, the bind grid stays hidden.
    EXPECT_TRUE(form->grdBind->isHidden());
    EXPECT_EQ(form->fraDataPage->fraData->RowCount(), 1);

    form->fraDataPage->cmbWhere->setCurrentText("ID = :WANTED");
    // The first run with :WANTED does not query. It lists the variable in grdBind and asks for its
    // value, leaving the earlier result shown.
    form->fraDataPage->btnExec->click();
    ASSERT_EQ(form->grdBind->rowCount(), 1);
    EXPECT_EQ(form->grdBind->item(0, 0)->text(), "WANTED");
    EXPECT_EQ(form->lblStatus->text(), "バインド変数値を入力して下さい。");
    EXPECT_EQ(form->fraDataPage->fraData->RowCount(), 1); // still the earlier rows

    // ID 2 matches no row, so the result empties. ID 1 then brings back the single row.
    form->grdBind->item(0, 1)->setText("2");
    form->fraDataPage->btnExec->click();
    EXPECT_TRUE(form->lblStatus->text().isEmpty());
    EXPECT_EQ(form->fraDataPage->fraData->RowCount(), 0);
    form->grdBind->item(0, 1)->setText("1");
    form->fraDataPage->btnExec->click();
    EXPECT_EQ(form->fraDataPage->fraData->RowCount(), 1);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('\n').toStdString();
}

} // namespace
