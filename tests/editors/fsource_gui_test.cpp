/*
 * GUI tests that drive the routine and trigger editor windows, opened from the object list,
 * against a live database. The fixture creates a table, two overloads of LMRW_F, a trigger
 * function and a trigger in SCOTT, and drops them again before and after each test. A prompter
 * answers yes and hands out queued names when a paste asks for one. Each test selects rows with
 * listAndSelect, runs an object-list action or opens a window, edits the source with
 * replaceInEditor, and triggers compile. It then checks the prompter's messages, the window's
 * identity and query results read through scalar.
 */
#include "app/fmain.h"
#include "base/globals.h"
#include "catalogue/fobject.h"
#include "catalogue/objectkinds.h"
#include "components/lucodeassist.h"
#include "components/lumemo.h"
#include "editors/fsample.h"
#include "editors/fsource.h"
#include "editors/ftable.h"
#include "editors/ftrigger.h"
#include "session/assistcatalog.h"
#include "sqlexec/fexecprc.h"
#include "editors/objectlistactions.h"
#include "editors/routineddl.h"
#include "editors/tablecompile.h"

#include "headlesshost.h"
#include "mainwindowfixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Says yes, and gives the names of a paste in turn.
class NamingPrompter : public YesPrompter
{
public:
    // Hands out the queued names front first, removing each one as it goes. Once the queue is
    // empty it returns false and declines the prompt. One queued name with two prompts gives the
    // name, then a refusal.
    bool InputValue(const QString &, const QString &, QString &value, bool,
                    QList<TluInputOption> &) override
    {
        if (names.isEmpty())
            return false;
        value = names.takeFirst();
        return true;
    }
    QStringList names;
};

// The routine and trigger windows opened from the object list on the compatibility database.
class RoutineWindows : public MainWindowFixture<NamingPrompter>
{
protected:
    // Sets up the demo objects.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // A skipped or failed base setup leaves no session to run SQL on, so the demo objects are
        // not created.
        if (IsSkipped() || HasFatalFailure())
            return;
        InstallTableWindow();
        list = logOn();
        // Clears whatever an earlier, interrupted run left behind, so the CREATE statements below
        // do not collide with it.
        dropDemo();
        // The order matters: the table comes before the trigger that names it, and the trigger
        // function comes before the trigger that executes it. The final COMMIT ends the
        // transaction.
        for (const char *sql :
             {"CREATE TABLE SCOTT.LMRW_T (ID INTEGER, V INTEGER)",
              "CREATE FUNCTION SCOTT.LMRW_F(A INTEGER) RETURNS INTEGER LANGUAGE plpgsql AS "
              "$$ BEGIN RETURN A + 1; END $$",
              "CREATE FUNCTION SCOTT.LMRW_F(A INTEGER, B VARCHAR) RETURNS INTEGER LANGUAGE "
              "plpgsql AS $$ BEGIN RETURN A + 2; END $$",
              "CREATE FUNCTION SCOTT.LMRW_TRF() RETURNS trigger LANGUAGE plpgsql AS "
              "$$ BEGIN NEW.V := 7; RETURN NEW; END $$",
              "CREATE TRIGGER LMRW_TR BEFORE INSERT ON SCOTT.LMRW_T FOR EACH ROW WHEN (NEW.V IS "
              "NULL) EXECUTE FUNCTION SCOTT.LMRW_TRF()",
              "COMMIT"})
            list->Session().ExecSQL(QString::fromUtf8(sql));
    }
    void TearDown() override
    {
        // The main window exists only if the base setup got that far. Its window edits are
        // discarded before the demo objects are dropped, and the drop also needs a logged-on list.
        if (main) {
            discardWindowChanges();
            if (list)
                dropDemo();
        }
        MainWindowFixture::TearDown();
    }
    // Each DROP runs in its own try, and failures are ignored. LMRW_P and LMRW_G exist only after
    // particular tests, so a missing one must not stop the rest. CASCADE on the table also removes
    // the trigger on it.
    void dropDemo()
    {
        for (const char *sql :
             {"DROP TABLE SCOTT.LMRW_T CASCADE", "DROP FUNCTION SCOTT.LMRW_F(INTEGER)",
              "DROP FUNCTION SCOTT.LMRW_F(INTEGER, VARCHAR)", "DROP FUNCTION SCOTT.LMRW_TRF()",
              "DROP PROCEDURE SCOTT.LMRW_P", "DROP FUNCTION SCOTT.LMRW_G(INTEGER, VARCHAR)",
              "COMMIT"}) {
            try {
                list->Session().ExecSQL(QString::fromUtf8(sql));
            } catch (const std::exception &) {
            }
        }
    }
    // Returns the first column of the first row as an int, or -1 when the query returns no row.
    // For example, "SELECT SCOTT.LMRW_F(1)" gives 1 + 1 = 2. A non-numeric text comes back from
    // toInt as 0.
    int scalar(const char *sql)
    {
        TluSQLQuery &q = list->Session().OpenSQL(QString::fromUtf8(sql));
        const int value = q.Eof() ? -1 : q.AsString(0).toInt();
        q.Close();
        return value;
    }
    // Lists SCOTT's LMRW objects and selects the rows for which pick holds.
    int listAndSelect(const std::function<bool(const TfrmObject::Selected &)> &pick)
    {
        // Filters SCOTT's objects by the text "LMRW" and reloads the list.
        EXPECT_TRUE(list->SelectNode({"SCOTT"}));
        list->cmbFind->setCurrentText("LMRW");
        list->ReloadList(false);
        // Clears the earlier selection so that only the rows pick accepts end up selected. The
        // return value counts those rows.
        list->lstObject->clearSelection();
        int picked = 0;
        for (int i = 0; i < list->lstObject->topLevelItemCount(); ++i) {
            QTreeWidgetItem *row = list->lstObject->topLevelItem(i);
            if (pick(list->RowObject(row))) {
                row->setSelected(true);
                ++picked;
            }
        }
        return picked;
    }
    // The specific name of LMRW_F's overload with these parameter types.
    QString overload(const QString &signature)
    {
        // Matches the exact signature text, such as "(INTEGER,VARCHAR)". When nothing matches, the
        // failure is recorded and the test goes on with an empty specific name.
        for (const RoutineOverload &o :
             LoadRoutineOverloads(list->Session(), okFunction, "SCOTT", "LMRW_F")) {
            if (o.Signature == signature)
                return o.Specific;
        }
        ADD_FAILURE() << "no overload " << signature.toStdString();
        return QString();
    }
    // The ASSERT leaves only this helper, not the calling test. Only the first occurrence of from
    // is replaced.
    static void replaceInEditor(TluMemo *memo, const QString &from, const QString &to)
    {
        QString text = memo->text();
        ASSERT_TRUE(text.contains(from)) << text.toStdString();
        text.replace(text.indexOf(from), from.size(), to);
        memo->setText(text);
    }

    // The object-list window returned by logOn. It stays null until SetUp reaches the logon.
    TfrmObject *list = nullptr;
};

TEST_F(RoutineWindows, anOverloadOpensFromItsRowAndCompilesOrComesBack)
{
    // One row per overload, each with its own specific name.
    const QString two = overload("(INTEGER,VARCHAR)");
    // Two rows carry the name LMRW_F, but matching on the specific name selects just one of them.
    EXPECT_EQ(listAndSelect([](const TfrmObject::Selected &s) { return s.name == "LMRW_F"; }), 2);
    EXPECT_EQ(listAndSelect([&](const TfrmObject::Selected &s) { return s.specific == two; }), 1);
    // Opens only the selected overload; its title carries that overload's signature.
    list->RunObjectAction("ObjectOpen");
    const QList<TfrmSource *> opened = childWindows<TfrmSource>();
    ASSERT_EQ(opened.size(), 1) << prompter.messages.join('\n').toStdString();
    TfrmSource *form = opened.first();
    EXPECT_EQ(form->windowTitle(), "FUNCTION - SCOTT.LMRW_F(INTEGER,VARCHAR) @ " +
                                       qEnvironmentVariable("LUMARA_TEST_DSN"));
    EXPECT_EQ(form->Identity().Specific, two);

    replaceInEditor(form->txtSource, "A + 2", "A + 20");
    EXPECT_TRUE(form->IsChanged());
    // A successful compile clears the changed flag and reports exactly one message.
    form->actCompile->trigger();
    EXPECT_EQ(prompter.messages, QStringList{"コンパイルは正常に終了しました。"});
    EXPECT_FALSE(form->IsChanged());
    // The edited overload now returns 1 + 20 = 21, while the one-argument overload still returns 1
    // + 1 = 2.
    EXPECT_EQ(scalar("SELECT SCOTT.LMRW_F(1, 'x')"), 21);
    EXPECT_EQ(scalar("SELECT SCOTT.LMRW_F(1)"), 2);
    // The window follows its overload to the specific name the compile gave it.
    EXPECT_NE(form->Identity().Specific, two);
    EXPECT_EQ(LoadRoutineSignature(list->Session(), "SCOTT", "LMRW_F", form->Identity().Specific),
              "(INTEGER,VARCHAR)");

    // Code assist offers this overload's parameters, not its namesake's too.
    const std::optional<AssistRoutine> routine = form->CodeAssistRoutine();
    ASSERT_TRUE(routine.has_value());
    EXPECT_EQ(routine->specific, form->Identity().Specific);
    {
        SessionAssistCatalog catalog(list->Session(), nullptr);
        QStringList names;
        for (const AssistCandidate &c : catalog.RoutineParameters("SCOTT", "LMRW_F", routine->specific))
            names << c.name;
        EXPECT_EQ(names, (QStringList{"A", "B"}));
        names.clear();
        // With no specific name, the parameters of both overloads come back: A from the first and
        // A, B from the second, which makes three names.
        for (const AssistCandidate &c : catalog.RoutineParameters("SCOTT", "LMRW_F", QString()))
            names << c.name;
        EXPECT_EQ(names.size(), 3) << names.join(',').toStdString();
    }

    // 実行(&E) calls this overload: the window lists its own two parameters.
    form->actExec->trigger();
    const QList<TfrmExecProc *> exec = childWindows<TfrmExecProc>();
    ASSERT_EQ(exec.size(), 1) << prompter.messages.join('\n').toStdString();
    QStringList params;
    for (const RoutineParam &p : exec.first()->Params())
        params << p.name;
    EXPECT_TRUE(params.contains("A") && params.contains("B")) << params.join(',').toStdString();
    exec.first()->close();

    prompter.messages.clear();
    // Breaks the body on purpose. The compile fails, and the routine is re-created from the
    // definition it had before. Two messages are expected, the second of them the re-creation
    // notice.
    replaceInEditor(form->txtSource, "RETURN A + 20;", "RETURN A +;");
    form->actCompile->trigger();
    ASSERT_EQ(prompter.messages.size(), 2) << prompter.messages.join('\n').toStdString();
    EXPECT_TRUE(prompter.messages[1].contains("を変更前の定義で作成し直しました。"))
        << prompter.messages.join('\n').toStdString();
    EXPECT_TRUE(form->IsChanged()); // the text stays as typed
    EXPECT_TRUE(form->txtSource->text().contains("RETURN A +;"));
    // Still 21, because the restored definition is the A + 20 body that compiled last.
    EXPECT_EQ(scalar("SELECT SCOTT.LMRW_F(1, 'x')"), 21);
    // The restore neither adds nor loses an overload.
    EXPECT_EQ(LoadRoutineOverloads(list->Session(), okFunction, "SCOTT", "LMRW_F").size(), 2u);
}

TEST_F(RoutineWindows, aNewTriggerForATableNamesTheTableInItsHead)
{
    // Opens an empty trigger window for a table in SCOTT.
    OpenNewTriggerWindow(list, "SCOTT", "LMRW_T"); // the table window's 新規作成(&N)
    const QList<TfrmTrigger *> opened = childWindows<TfrmTrigger>();
    ASSERT_EQ(opened.size(), 1);
    TfrmTrigger *form = opened.first();
    EXPECT_EQ(form->windowTitle(), "TRIGGER - 新規");
    form->txtName->setText("LMRW_TR2");
    // setText does not emit editingFinished, so it is emitted by hand to make the window rebuild
    // the head from the name.
    emit form->txtName->editingFinished();
    EXPECT_EQ(form->txtSource->text(),
              "CREATE TRIGGER SCOTT.LMRW_TR2\n"
              "  /*｛BEFORE｜AFTER｝｛INSERT｜UPDATE｜DELETE｝*/ ON SCOTT.LMRW_T\n;");
    // Clears the changed flag on the unsaved new trigger before teardown.
    form->SetIsChanged(false);
}

TEST_F(RoutineWindows, aTriggerOpensQualifiedAndABrokenCompileRestoresIt)
{
    EXPECT_EQ(listAndSelect([](const TfrmObject::Selected &s) { return s.kind == okTrigger; }), 1);
    list->RunObjectAction("ObjectOpen");
    const QList<TfrmTrigger *> opened = childWindows<TfrmTrigger>();
    ASSERT_EQ(opened.size(), 1) << prompter.messages.join('\n').toStdString();
    TfrmTrigger *form = opened.first();
    EXPECT_EQ(form->windowTitle(),
              "TRIGGER - SCOTT.LMRW_TR @ " + qEnvironmentVariable("LUMARA_TEST_DSN"));
    // The stored source comes back with the trigger name in lower case after the schema.
    EXPECT_TRUE(form->txtSource->text().startsWith("CREATE TRIGGER SCOTT.lmrw_tr BEFORE INSERT"))
        << form->txtSource->text().toStdString();

    // An unknown event makes the compile fail. Three messages are expected: the second is the
    // compile error and the third is the notice that the old definition was re-created.
    replaceInEditor(form->txtSource, "BEFORE INSERT", "BEFORE NOTHING");
    form->actCompile->trigger();
    ASSERT_EQ(prompter.messages.size(), 3) << prompter.messages.join('\n').toStdString();
    EXPECT_EQ(prompter.messages[1], "コンパイルエラーが発生しました。");
    EXPECT_TRUE(prompter.messages[2].contains("トリガー SCOTT.LMRW_TR を変更前の定義で作成し直しました。"))
        << prompter.messages[2].toStdString();
    // The insert gives no V, so the restored trigger's WHEN (NEW.V IS NULL) holds and it sets V to
    // 7.
    list->Session().ExecSQL("INSERT INTO SCOTT.LMRW_T (ID) VALUES (1)");
    EXPECT_EQ(scalar("SELECT V FROM SCOTT.LMRW_T WHERE ID = 1"), 7);

    prompter.messages.clear();
    // A valid change afterwards compiles with the single success message.
    replaceInEditor(form->txtSource, "BEFORE NOTHING", "BEFORE UPDATE");
    form->actCompile->trigger();
    EXPECT_EQ(prompter.messages, QStringList{"コンパイルは正常に終了しました。"});
    EXPECT_TRUE(form->txtSource->text().contains("BEFORE UPDATE"));
}

TEST_F(RoutineWindows, aCompileFromTheCrossReferencePageFindsNoChange)
{
    // Page index 3 is expected to be the cross-reference tab.
    OpenObjectWindow(list, okTrigger, "SCOTT", "LMRW_TR", 3);
    const QList<TfrmTrigger *> opened = childWindows<TfrmTrigger>();
    ASSERT_EQ(opened.size(), 1) << prompter.messages.join('\n').toStdString();
    TfrmTrigger *form = opened.first();
    EXPECT_EQ(form->pagMain->currentWidget(), form->tabCross);
    // Compiling without edits reports that no change was found, and the trigger still appears once
    // in the catalogue.
    form->actCompile->trigger();
    EXPECT_EQ(prompter.messages, QStringList{"変更箇所が見つかりませんでした。"});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MASTER.SQL_TRIGGERS WHERE TRIGGER_NAME = 'LMRW_TR'"), 1);
}

TEST_F(RoutineWindows, theObjectListDropsOnlyTheOverloadOfItsRow)
{
    const QString two = overload("(INTEGER,VARCHAR)");
    EXPECT_EQ(listAndSelect([&](const TfrmObject::Selected &s) { return s.specific == two; }), 1);
    // Deletes only the selected (INTEGER,VARCHAR) overload. The one-argument overload remains and
    // still returns 1 + 1 = 2.
    list->RunObjectAction("ObjectDelete");
    const std::vector<RoutineOverload> left =
        LoadRoutineOverloads(list->Session(), okFunction, "SCOTT", "LMRW_F");
    ASSERT_EQ(left.size(), 1u) << prompter.messages.join('\n').toStdString();
    EXPECT_EQ(left.front().Signature, "(INTEGER)");
    EXPECT_EQ(scalar("SELECT SCOTT.LMRW_F(1)"), 2);
}

TEST_F(RoutineWindows, aNewProcedureStartsFromItsTemplateAndBecomesAnExistingOne)
{
    // An empty name opens a window for a new procedure in SCOTT.
    OpenObjectWindow(list, okProcedure, "SCOTT", QString(), 0);
    const QList<TfrmSource *> opened = childWindows<TfrmSource>();
    ASSERT_EQ(opened.size(), 1);
    TfrmSource *form = opened.first();
    EXPECT_EQ(form->windowTitle(), "PROCEDURE - 新規");
    EXPECT_EQ(form->cmbSchema->count(), 2); // the user and PUBLIC
    form->txtName->setText("LMRW_P");
    emit form->txtName->editingFinished();
    EXPECT_TRUE(form->txtSource->text().startsWith(
        "CREATE PROCEDURE SCOTT.LMRW_P() /* (｛IN｜OUT｜INOUT｝引数, ｛IN｜OUT｜INOUT｝引数...) */\n"
        "BEGIN\n"))
        << form->txtSource->text().toStdString();

    // The sample of the kind, from the shared data folder.
    form->actSample->trigger();
    ASSERT_TRUE(form->frmSample);
    EXPECT_TRUE(form->frmSample->isVisible());
    EXPECT_EQ(form->frmSample->windowTitle(), "PROCEDURE - サンプル");
    EXPECT_TRUE(form->frmSample->txtSample->text().contains("CREATE PROCEDURE"));

    // The server's own language for the body.
    form->txtSource->setText("CREATE PROCEDURE SCOTT.LMRW_P(INOUT C INTEGER) LANGUAGE plpgsql AS "
                             "$$ BEGIN C := C + 1; END $$\n;");
    form->actCompile->trigger();
    EXPECT_EQ(prompter.messages, QStringList{"コンパイルは正常に終了しました。"});
    // After a successful compile the window stops being new, and its title carries the qualified
    // name and the connection.
    EXPECT_FALSE(form->IsNew());
    EXPECT_EQ(form->windowTitle(),
              "PROCEDURE - SCOTT.LMRW_P @ " + qEnvironmentVariable("LUMARA_TEST_DSN"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MASTER.SQL_ROUTINES WHERE ROUTINE_NAME = 'LMRW_P'"), 1);
}

TEST_F(RoutineWindows, aPastedOverloadIsCreatedUnderItsNewNameAndLeavesTheOriginal)
{
    const QString two = overload("(INTEGER,VARCHAR)");
    EXPECT_EQ(listAndSelect([&](const TfrmObject::Selected &s) { return s.specific == two; }), 1);
    // Copies the selected (INTEGER,VARCHAR) overload.
    list->RunObjectAction("ObjectCopy");
    // The name is queued before the paste so that the rename prompt receives LMRW_G.
    prompter.names = {"LMRW_G"};
    // The host records each script the paste previews.
    HeadlessHost host;
    PasteObjects(list, host);
    // The stored source names the function in the server's lower case: it is renamed all the same.
    ASSERT_FALSE(host.previewed.isEmpty());
    EXPECT_TRUE(host.previewed.first().startsWith("CREATE OR REPLACE FUNCTION SCOTT.LMRW_G("))
        << host.previewed.join('\n').toStdString();
    // The copy keeps the A + 2 body, so LMRW_G(1, 'x') returns 3.
    EXPECT_EQ(scalar("SELECT SCOTT.LMRW_G(1, 'x')"), 3);
    // The original LMRW_F keeps both of its overloads and still returns 3 for the two-argument
    // call.
    EXPECT_EQ(LoadRoutineOverloads(list->Session(), okFunction, "SCOTT", "LMRW_F").size(), 2u);
    EXPECT_EQ(scalar("SELECT SCOTT.LMRW_F(1, 'x')"), 3);
}

} // namespace
