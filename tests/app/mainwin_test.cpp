/*
 * Tests the main window and its helpers: action enabling that follows the open sessions and
 * AutoCommit, closing MDI children and the questions this asks, task-bar captions, schema prefixes
 * and the workspace list. They also cover the Escape filter and the work guard that refuses closes
 * and runs while a loop pumps events, the standard error box, and the saving and restoring of
 * layout and shortcuts. Fixture tests build a fresh TfrmMain over globals read from a temporary
 * settings file. Standalone tests that need those globals set them up and free them themselves.
 */
#include "app/fmain.h"
#include "base/globals.h"
#include "components/luimages.h"
#include "base/luregistry.h"
#include "base/workspace.h"
#include "session/sessionwork.h"
#include "app/workspaceview.h"
#include "mainwin_support.h"
#include "tempenv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QDialog>
#include <QEventLoop>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Actions that need a session (or the current one) by the enabling rules.
const QStringList kSessionActions = {
    "DBLogoff",         "DBCommit",    "DBRollback",    "ViewSQL",      "ViewScript",
    "ViewField",        "ViewComp",    "ViewTemplate",  "ViewSQLCatch", "ViewSQLCRUD",
    "ToolIndexAdviser", "AdminImport", "AdminLoader",   "AdminUser",    "AdminStorage",
    "AdminSession",     "AdminLock",   "AdminDatabase", "AdminExport",  "ViewList",
    "ViewReport",       "NewTable",    "NewIndex",      "NewView",      "NewProcedure",
    "NewFunction",      "NewType",     "NewTrigger",    "NewSequence",  "NewConstraint",
    "ObjectNew",        "ObjectOpen",  "ObjectDelete",  "ObjectGrep",
};
// Actions that stay enabled with no session; the first test checks both lists against a fresh
// window.
const QStringList kAlwaysActions = {"DBLogon",  "FileExit",    "ToolOption",   "ToolEditorOption",
                                    "EditFind", "ViewRefresh", "WindowCascade"};

class MainWindow : public ::testing::Test
{
protected:
    // The globals come from this test's own settings file and exist before the window is
    // constructed.
    void SetUp() override
    {
        InitGlobals(env.settingsFile());
        main = std::make_unique<TfrmMain>();
    }
    void TearDown() override
    {
        // The window is destroyed and deferred deletions are flushed while the globals still
        // exist, so no child is deleted after FreeGlobals.
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FreeGlobals();
    }
    // Removes windows closed with deleteLater.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    TempEnvironment env;
    std::unique_ptr<TfrmMain> main;
};

TEST_F(MainWindow, startsWithEverySessionActionDisabled)
{
    for (const QString &name : kSessionActions) {
        ASSERT_NE(main->Action(name), nullptr) << name.toStdString();
        EXPECT_FALSE(main->Action(name)->isEnabled()) << name.toStdString();
    }
    for (const QString &name : kAlwaysActions)
        EXPECT_TRUE(main->Action(name)->isEnabled()) << name.toStdString();
    EXPECT_EQ(main->CurrentSession(), nullptr);
}

TEST_F(MainWindow, sessionRulesFollowTheSessionsAndAutoCommit)
{
    auto *old = new TestSession(QStringLiteral("SCOTT"), QStringLiteral("DS1"), 90001);
    main->AddSession(old, old->SessionText());
    EXPECT_EQ(main->CurrentSession(), old);
    EXPECT_TRUE(main->Action("ViewSQL")->isEnabled());
    EXPECT_TRUE(main->Action("AdminUser")->isEnabled());
    // AutoCommit is on by default: commit and rollback stay off; old servers have no sequences.
    EXPECT_FALSE(main->Action("DBCommit")->isEnabled());
    EXPECT_FALSE(main->Action("NewSequence")->isEnabled());

    // Turned off before the second session is added, so the rules applied for that session offer
    // commit and rollback.
    Option.AutoCommit = false;
    auto *current = new TestSession(QStringLiteral("ADMIN"), QStringLiteral("DS2"), 90002);
    main->AddSession(current, current->SessionText());
    EXPECT_EQ(main->CurrentSession(), current);
    EXPECT_TRUE(main->Action("DBCommit")->isEnabled());
    EXPECT_TRUE(main->Action("NewSequence")->isEnabled());
    // FindSession matches the whole session text: the older session is still found although it is
    // no longer current, and an unknown user gives null.
    EXPECT_EQ(main->FindSession(QStringLiteral("SCOTT @ DS1")), old);
    EXPECT_EQ(main->FindSession(QStringLiteral("NOBODY @ DS1")), nullptr);

    // Commit goes to the current session only, so only ADMIN records COMMIT, and the third status
    // panel names that session.
    main->Action("DBCommit")->trigger();
    EXPECT_EQ(current->executed, QStringList{"COMMIT"});
    EXPECT_EQ(
        main->StatusText(2),
        QStringLiteral("現行データベース [ ADMIN @ DS2 ] のトランザクションを COMMIT しました。"));

    // Deleting the session widgets is all the main window is told; once both are gone every
    // session action is off again.
    delete current; // the object list window goes away
    delete old;
    for (const QString &name : kSessionActions)
        EXPECT_FALSE(main->Action(name)->isEnabled()) << name.toStdString();
}

TEST_F(MainWindow, windowActionsWithoutTheirWindowSaySo)
{
    ScriptedPrompter prompter;
    auto session = std::make_unique<TestSession>(QStringLiteral("U"), QStringLiteral("D"));
    main->AddSession(session.get(), session->SessionText());
    // With no handler registered, the action only reports that the screen is not available yet.
    main->Action("ViewSQL")->trigger();
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("この画面はまだ利用できません。")});
    bool opened = false;
    // Once a handler is set, the action calls it and shows nothing, so the message count stays at
    // one.
    main->SetActionHandler(QStringLiteral("ViewSQL"), [&] { opened = true; });
    main->Action("ViewSQL")->trigger();
    EXPECT_TRUE(opened);
    EXPECT_EQ(prompter.messages.size(), 1);
}

TEST_F(MainWindow, progressAndCountUseTheThirdPanel)
{
    // Panel index 2 shows current / total followed by the Escape hint; a zero total leaves only
    // the hint after a space.
    main->ShowProgress(3, 10);
    EXPECT_EQ(main->StatusText(2), QStringLiteral("3 / 10 [ESC]キーを押すと処理を中断"));
    main->ShowProgress(0, 0);
    EXPECT_EQ(main->StatusText(2), QStringLiteral(" [ESC]キーを押すと処理を中断"));
    auto session = std::make_unique<TestSession>(QStringLiteral("U"), QStringLiteral("D"));
    main->AddSession(session.get(), session->SessionText());
    // The count text is taken from the current session's CountText.
    main->ShowCount();
    EXPECT_EQ(main->StatusText(2), QStringLiteral("3個のオブジェクトがあります。"));
}

TEST_F(MainWindow, childThatRefusesToCloseKeepsEveryWindowOpen)
{
    ScriptedPrompter prompter;
    QList<QPointer<TestForm>> forms;
    for (int i = 0; i < 3; ++i) {
        TestForm *form = TluForm::Create<TestForm>(main.get());
        form->setWindowTitle(QStringLiteral("子%1").arg(i));
        main->AddChild(form);
        forms << form;
    }
    // Only the middle window has changes, so only it asks; the single Cancel stops the whole
    // close, and no window reaches BeforeClose.
    forms[1]->SetIsChanged(true);
    prompter.answers = {mrCancel};
    EXPECT_FALSE(main->close());
    settle();
    for (const auto &f : forms)
        ASSERT_FALSE(f.isNull());
    EXPECT_EQ(main->ChildWindows().size(), 3);
    EXPECT_EQ(prompter.messages,
              QStringList{QStringLiteral("情報が変更されています。コンパイルしますか？")});
    for (const auto &f : forms)
        EXPECT_EQ(f->beforeCloses, 0);

    // Yes compiles; a window still changed afterwards stays, and so does everything else.
    prompter.answers = {mrYes};
    // Without compileApplies, Compile leaves the window changed, so even a Yes answer cannot let
    // the main window close.
    EXPECT_FALSE(main->close());
    settle();
    EXPECT_EQ(forms[1]->compiles, 1);
    EXPECT_EQ(main->ChildWindows().size(), 3);

    // A window that did not ask before asks again after the cancelled close.
    prompter.messages.clear();
    // No discards the changes: the changed window asks once more, then all three close and are
    // deleted when the deferred deletions run.
    prompter.answers = {mrNo};
    EXPECT_TRUE(main->close());
    settle();
    EXPECT_EQ(prompter.messages.size(), 1);
    for (const auto &f : forms)
        EXPECT_TRUE(f.isNull());
}

TEST_F(MainWindow, closingOneChildAsksOnlyThatChild)
{
    ScriptedPrompter prompter;
    // With compileApplies set, the Yes answer compiles and clears the change, so closing the frame
    // succeeds and only one question is asked.
    TestForm *form = TluForm::Create<TestForm>(main.get(), true);
    main->AddChild(form);
    QPointer<TestForm> guard(form);
    form->SetIsChanged(true);
    prompter.answers = {mrYes};
    EXPECT_TRUE(form->SubWindow()->close());
    settle();
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(prompter.messages.size(), 1);
}

TEST_F(MainWindow, aWindowThatClosesItselfTakesItsFrameAndTaskButtonWithIt)
{
    ScriptedPrompter prompter;
    // Covers both an unchanged window and a changed one answered No; neither may leave an empty
    // frame or a task button behind.
    for (bool changed : {false, true}) {
        TestForm *form = TluForm::Create<TestForm>(main.get(), true);
        form->setWindowTitle(QStringLiteral("終了する子"));
        main->AddChild(form);
        QPointer<TestForm> guard(form);
        QPointer<QMdiSubWindow> frame(form->SubWindow());
        ASSERT_FALSE(frame.isNull());
        // Counted before the close, so a smaller count afterwards shows that the window's task
        // button went with it.
        const int buttons = main->findChildren<QAbstractButton *>().size();
        form->SetIsChanged(changed);
        prompter.answers = {mrNo};
        // What "終了(&X)" does: the window closes itself, not its frame.
        EXPECT_TRUE(form->close());
        settle();
        EXPECT_TRUE(guard.isNull());
        EXPECT_TRUE(frame.isNull()) << "an empty frame was left";
        EXPECT_TRUE(main->ChildWindows().isEmpty());
        EXPECT_LT(main->findChildren<QAbstractButton *>().size(), buttons)
            << "the task-bar button stayed";
    }
    // A window that refuses to close keeps its frame.
    TestForm *form = TluForm::Create<TestForm>(main.get(), true);
    main->AddChild(form);
    QPointer<QMdiSubWindow> frame(form->SubWindow());
    form->SetIsChanged(true);
    // Cancel refuses the close, and the frame stays with its window.
    prompter.answers = {mrCancel};
    EXPECT_FALSE(form->close());
    settle();
    EXPECT_FALSE(frame.isNull());
    EXPECT_EQ(main->ChildWindows().size(), 1);
}

TEST_F(MainWindow, childOutlivesItsSessionAndHearsOfIt)
{
    auto *session = new TestSession(QStringLiteral("SCOTT"), QStringLiteral("DS"));
    main->AddSession(session, session->SessionText());
    // AddChild calls AfterCreate once, and the form takes the current session as its object list;
    // a form created under that form gets the same session.
    TestForm *form = TluForm::Create<TestForm>(main.get());
    main->AddChild(form);
    EXPECT_EQ(form->afterCreates, 1);
    EXPECT_EQ(form->ObjectList(), session);
    TestForm *child = TluForm::Create<TestForm>(form);
    EXPECT_EQ(child->ObjectList(), session);
    const int before = form->dbChanges;
    // Deleting the session clears the object list and tells the form through exactly one DBChange
    // call; SchemaPrefix still answers without a session.
    delete session;
    EXPECT_EQ(form->ObjectList(), nullptr);
    EXPECT_EQ(form->dbChanges, before + 1);
    EXPECT_EQ(form->SchemaPrefix(QStringLiteral("SCOTT")), QStringLiteral("SCOTT."));
    delete child;
}

TEST_F(MainWindow, fullTextSearchOnlyWhileTheObjectListIsTheActiveWindow)
{
    main->show();
    auto *session = new TestSession(QStringLiteral("SCOTT"), QStringLiteral("DS"));
    main->AddSession(session, session->SessionText());
    main->AddChild(session);
    TestForm *form = TluForm::Create<TestForm>(session);
    main->AddChild(form);
    // The object list is itself added as a child, so it sits in an MDI frame that the test uses to
    // switch the active window.
    QMdiSubWindow *listFrame = session->parentWidget() ? qobject_cast<QMdiSubWindow *>(
                                                             session->parentWidget())
                                                       : nullptr;
    ASSERT_NE(listFrame, nullptr);
    ASSERT_NE(form->SubWindow(), nullptr);
    // Activating the other form keeps the current session but turns full-text search off;
    // activating the list's frame turns it back on.
    listFrame->mdiArea()->setActiveSubWindow(form->SubWindow());
    EXPECT_EQ(main->CurrentSession(), session);
    EXPECT_FALSE(main->Action("ObjectGrep")->isEnabled());
    listFrame->mdiArea()->setActiveSubWindow(listFrame);
    EXPECT_TRUE(main->Action("ObjectGrep")->isEnabled());
    delete form;
    delete session;
    settle();
}

TEST_F(MainWindow, taskButtonsCutLongCaptions)
{
    QStringList captions{QStringLiteral("テーブル - SCOTT.EMPLOYEE_HISTORY"),
                         QStringLiteral("ビュー - ADMIN.SALES_SUMMARY_VIEW"),
                         QStringLiteral("SQL実行")};
    QList<TestForm *> forms;
    for (const QString &c : captions) {
        TestForm *form = TluForm::Create<TestForm>(main.get());
        form->setWindowTitle(c);
        form->SetImageKind(45);
        main->AddChild(form);
        forms << form;
    }
    ASSERT_NE(forms[0]->TaskButton(), nullptr);
    // Long captions are cut and end with an ellipsis, the tooltip keeps the full caption, and a
    // short caption is shown whole.
    EXPECT_EQ(forms[0]->TaskButton()->text(), QStringLiteral("テーブル - SCOTT…"));
    EXPECT_EQ(forms[1]->TaskButton()->text(), QStringLiteral("ビュー - ADMIN.…"));
    EXPECT_EQ(forms[2]->TaskButton()->text(), QStringLiteral("SQL実行"));
    EXPECT_EQ(forms[0]->TaskButton()->toolTip(), captions[0]);
    // Retitling a window afterwards updates its tooltip too.
    forms[2]->setWindowTitle(QStringLiteral("SQL実行 2"));
    EXPECT_EQ(forms[2]->TaskButton()->toolTip(), QStringLiteral("SQL実行 2"));
    EXPECT_EQ(TluForm::TaskCaption(QStringLiteral("123456789012")), QStringLiteral("123456789012"));
}

// A window designed with pages and an edit that asks for upper case.
class PagedForm : public TluForm
{
public:
    // Builds three pages and an edit whose upperCase property asks for capitals; the creation test
    // checks that Create finds both.
    explicit PagedForm(QWidget *owner)
        : TluForm(owner)
    {
        auto *layout = new QVBoxLayout(this);
        pages = new QTabWidget(this);
        for (const char *title : {"定義情報", "ソース情報", "データ"})
            pages->addTab(new QWidget(pages), QString::fromUtf8(title));
        name = new QLineEdit(this);
        name->setProperty("upperCase", true);
        layout->addWidget(pages);
        layout->addWidget(name);
    }
    QTabWidget *pages;
    QLineEdit *name;
};

TEST_F(MainWindow, creationFindsThePagesAndKeepsTheDesignedCase)
{
    // With lower names off, the edit turns a typed "a" into "A"; with them on, KeepCase is true
    // and the letter stays as typed.
    for (bool lowerNames : {false, true}) {
        Option.UserLowerName = lowerNames;
        std::unique_ptr<PagedForm> form(TluForm::Create<PagedForm>(main.get()));
        EXPECT_EQ(form->PageControl(), form->pages);
        EXPECT_EQ(form->KeepCase(), lowerNames);
        form->name->setFocus();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(form->name, &key);
        EXPECT_EQ(form->name->text(), lowerNames ? QStringLiteral("a") : QStringLiteral("A"));
    }
}

// One row of the prefix table: script mode, the Script.Schema option, the schema passed in and the
// prefix expected.
struct PrefixCase
{
    bool scriptMode;
    int schemaOption;
    const char *schema;
    const char *expected;
};

class SchemaPrefix : public MainWindow, public ::testing::WithParamInterface<PrefixCase>
{
};

TEST_P(SchemaPrefix, followsTheScriptOption)
{
    const PrefixCase c = GetParam();
    TestSession session(QStringLiteral("SCOTT"), QStringLiteral("DS"));
    TestForm form(&session);
    form.SetScriptMode(c.scriptMode);
    // The option is set after the form exists, so SchemaPrefix has to read it when it is called.
    Option.Script.Schema = c.schemaOption;
    EXPECT_EQ(form.SchemaPrefix(QString::fromUtf8(c.schema)), QString::fromUtf8(c.expected));
}

// Outside script mode the option is ignored: an empty schema gives no prefix, and "my schema" is
// quoted as "my schema". In script mode, option 0 keeps the prefix, option 1 drops it only for the
// session's user SCOTT, and option 2 drops it for OTHER too.
INSTANTIATE_TEST_SUITE_P(
    Cases, SchemaPrefix,
    ::testing::Values(PrefixCase{false, 2, "", ""}, PrefixCase{false, 2, "SCOTT", "SCOTT."},
                      PrefixCase{false, 2, "my schema", "\"my schema\"."},
                      PrefixCase{true, 0, "SCOTT", "SCOTT."}, PrefixCase{true, 1, "SCOTT", ""},
                      PrefixCase{true, 1, "OTHER", "OTHER."}, PrefixCase{true, 2, "OTHER", ""}));

TEST_F(MainWindow, workSpaceShowsOnlyEntriesOfOpenSessions)
{
    // Entries for two sessions are stored before any session is open, so the rebuilt view is
    // empty.
    SaveWorkSpace(*Registry,
                  {{45, QStringLiteral("EMP (SCOTT)"), "SCOTT", "EMP", "SCOTT @ DS"},
                   {47, QStringLiteral("V1 (ADMIN)"), "ADMIN", "V1", "ADMIN @ DS"},
                   {46, QStringLiteral("A_IDX (SCOTT)"), "SCOTT", "A_IDX", "SCOTT @ DS"}});
    main->RebuildWorkSpace();
    EXPECT_EQ(main->WorkSpaceView()->count(), 0);
    // Adding SCOTT shows only its two entries, with A_IDX first although it was stored last.
    auto *scott = new TestSession(QStringLiteral("SCOTT"), QStringLiteral("DS"));
    main->AddSession(scott, scott->SessionText());
    TluWorkSpaceView *view = main->WorkSpaceView();
    ASSERT_EQ(view->count(), 2);
    EXPECT_EQ(view->item(0)->text(), QStringLiteral("A_IDX (SCOTT)"));
    EXPECT_EQ(view->item(1)->text(), QStringLiteral("EMP (SCOTT)"));

    // Renaming to the same title returns false; a new title is written to the stored entry at
    // index 0, although that entry is shown at row 1.
    EXPECT_FALSE(view->Rename(1, QStringLiteral("EMP (SCOTT)")));
    EXPECT_TRUE(view->Rename(1, QStringLiteral("社員")));
    EXPECT_EQ(LoadWorkSpace(*Registry).at(0).Title, QStringLiteral("社員"));

    // Deleting the session empties the view but keeps all three stored entries.
    delete scott;
    EXPECT_EQ(view->count(), 0);
    EXPECT_EQ(LoadWorkSpace(*Registry).size(), 3);
}

TEST_F(MainWindow, kindIconsExistAtTheKindCodes)
{
    // Object kinds, the script (11) and stored program (28) windows, and the parameter modes
    // IN, OUT, INOUT and other (80, 81, 82, 113).
    for (int kind : {1, 2, 3, 11, 28, 45, 46, 47, 51, 52, 55, 57, 58, 64, 66, 69, 73, 74, 80, 81,
                     82, 113}) {
        // Each listed code must have an icon that renders at 16 by 16; code 255 has none.
        EXPECT_TRUE(HasKindIcon(kind)) << kind;
        EXPECT_FALSE(KindIcon(kind).pixmap(16, 16).isNull()) << kind;
    }
    EXPECT_FALSE(HasKindIcon(255));
    EXPECT_FALSE(main->Action("ViewSQL")->icon().isNull());
}

TEST(EscapeFilter, recordsEscapeOnceUntilAsked)
{
    // The flag is cleared first, so an Escape left over from another test cannot make the first
    // check true.
    InstallEscapeFilter();
    ResetEscape();
    QWidget target;
    EXPECT_FALSE(EscapePressed());
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&target, &other);
    EXPECT_FALSE(EscapePressed());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&target, &esc);
    // Reading the flag clears it, so one Escape reads true once and then false.
    EXPECT_TRUE(EscapePressed());
    EXPECT_FALSE(EscapePressed());
}

// A loop that looks for Escape is work even when it took no scope of its own: what the look
// delivers may not close a window or start a run, and afterwards both act again.
TEST(EscapeFilter, lookingForEscapeIsWorkThatNothingClosesOrRunsUnder)
{
    ScriptedPrompter prompter;
    auto *form = TluForm::Create<TluForm>(nullptr);
    const QPointer<TluForm> alive(form);
    form->show();
    bool busyDuring = false, closedDuring = true, runRefused = false;
    // The timer fires only while EscapePressed pumps events. There the form counts as busy and
    // refuses both the close and a new run, and each refusal shows the work-running message once.
    QTimer::singleShot(0, form, [&] {
        busyDuring = AnyWorkRunning() && ObjectHasWork(form);
        closedDuring = form->close();
        runRefused = RefuseRunUnderWork(nullptr, form);
    });
    EXPECT_FALSE(EscapePressed());
    EXPECT_TRUE(busyDuring);
    EXPECT_FALSE(closedDuring);
    EXPECT_TRUE(runRefused);
    EXPECT_EQ(prompter.messages, (QStringList{WorkRunningText(), WorkRunningText()}));
    // Once the look has returned, its work is gone, so a run and the close are both accepted.
    EXPECT_FALSE(AnyWorkRunning());
    EXPECT_FALSE(RefuseRunUnderWork(nullptr, form));
    EXPECT_TRUE(form->close());
    // alive is null if closing deleted the form, and deleting null does nothing.
    delete alive.data();
}

// Nothing is known of what such a loop uses, so the user's clicks and keys are dropped while it
// looks for Escape, which is still seen (and does not reach a dialog under the loop); a dialog
// the loop's events open takes input, and so does everything under a loop that took a scope.
TEST(EscapeFilter, aLoopThatNamedNothingDropsTheUsersInputButSeesEscape)
{
    QPushButton button(QStringLiteral("run"));
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    QDialog dialog;
    dialog.show();
    ResetEscape();
    // The click and the Space key on the button are dropped during the look, while the Escape sent
    // to the dialog is recorded and leaves it open.
    QTimer::singleShot(0, [&] {
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::keyClick(&button, Qt::Key_Space);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_TRUE(EscapePressed());
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(dialog.isVisible());

    // A nested loop entered from the look takes input again, so the click inside it counts and no
    // Escape is recorded.
    QTimer::singleShot(0, [&] {
        QEventLoop nested; // a dialog's own loop, opened by what the look delivered
        QTimer::singleShot(0, [&] {
            QTest::mouseClick(&button, Qt::LeftButton);
            nested.quit();
        });
        nested.exec();
    });
    EXPECT_FALSE(EscapePressed());
    EXPECT_EQ(clicks, 1);
    {
        // Under a scope that names its window, the look does not drop input, so this click counts.
        const SessionWorkScope work(nullptr, &dialog);
        QTimer::singleShot(0, [&] { QTest::mouseClick(&button, Qt::LeftButton); });
        EXPECT_FALSE(EscapePressed());
        EXPECT_EQ(clicks, 2);
    }
    // With no look running, clicks reach the button directly.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 3);
}

// A question asked by running work is a pump as well: a run it lets start on the same session
// is refused, one on another session is not.
TEST(EscapeFilter, aQuestionAskedByWorkRefusesRunsOnItsSession)
{
    ScriptedPrompter prompter;
    // Two distinct pointer values let the guard tell the busy session from the idle one.
    const auto *busy = reinterpret_cast<const HiRDBSession *>(quintptr(0x1000));
    const auto *idle = reinterpret_cast<const HiRDBSession *>(quintptr(0x2000));
    QObject window;
    const SessionWorkScope work(busy, &window);
    EXPECT_FALSE(RefuseRunUnderWork(busy, &window)); // the work's own steps
    bool sameRefused = false, otherRefused = true;
    QTimer::singleShot(0, [&] {
        sameRefused = RefuseRunUnderWork(busy, nullptr);
        otherRefused = RefuseRunUnderWork(idle, nullptr);
    });
    // The question pumps events, so the timer runs during it: a run on the busy session is
    // refused, and its message is recorded before the question's own.
    ShowMsg(QStringLiteral("続けますか？"), mfYesNo);
    EXPECT_TRUE(sameRefused);
    EXPECT_FALSE(otherRefused);
    EXPECT_EQ(prompter.messages, (QStringList{WorkRunningText(), QStringLiteral("続けますか？")}));
}

TEST(StandardErrorBox, showsMessagesButNotSilentAborts)
{
    ScriptedPrompter prompter;
    // EAbort is silent: RunGuarded catches it and shows nothing, while a library error and a
    // standard exception both show their text.
    RunGuarded([] { throw EAbort(); });
    EXPECT_TRUE(prompter.messages.isEmpty());
    RunGuarded([] { throw ELuError(QStringLiteral("表が見つかりません。")); });
    RunGuarded([] { throw std::runtime_error("driver text"); });
    EXPECT_EQ(prompter.messages,
              (QStringList{QStringLiteral("表が見つかりません。"), QStringLiteral("driver text")}));
    // The question goes out with its buttons, and the user's answer, whichever it is, comes
    // back.
    for (const int answer : {mrYes, mrNo}) {
        // Each queued answer must come back unchanged, with the argument put in place of %1 and
        // the flags reaching the prompter as given.
        prompter.answers = {answer};
        EXPECT_EQ(ShowMsgFmt(QStringLiteral("%1 を実行しますか？"), {QStringLiteral("集計")},
                             mfYesNo | mfIconQuestion),
                  answer);
        EXPECT_EQ(prompter.messages.last(), QStringLiteral("集計 を実行しますか？"));
        EXPECT_EQ(prompter.flagsAsked.last(), mfYesNo | mfIconQuestion);
    }
}

TEST(MainWindowStart, aDamagedSettingsFileIsReportedOnceWhenTheWindowFirstShows)
{
    TempEnvironment env;
    QDir().mkpath(QFileInfo(env.settingsFile()).path());
    {
        QFile f(env.settingsFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A JSON text cut off partway makes the stored settings damaged.
        f.write("{\"GUI\": ");
    }
    ScriptedPrompter prompter;
    InitGlobals(env.settingsFile());
    {
        TfrmMain w;
        // The first paint queues its work; let it run, then paint once more.
        const auto runEvents = [] {
            QElapsedTimer t;
            t.start();
            // Events are run for 300 ms so that the work queued by the first paint can finish.
            while (t.elapsed() < 300)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        };
        w.show();
        runEvents();
        w.hide();
        w.show();
        runEvents();
        // Although the window was shown twice, the damage is reported only once, and the message
        // names a .bad file.
        ASSERT_EQ(prompter.messages.size(), 1);
        EXPECT_TRUE(prompter.messages[0].contains(QStringLiteral(".bad")))
            << prompter.messages[0].toStdString();
    }
    FreeGlobals();
}

TEST(MainLayout, layoutAndShortcutsSurviveARestart)
{
    TempEnvironment env;
    InitGlobals(env.settingsFile());
    // Stored texts: one that names no key, one that differs from the built-in key.
    Registry->OpenKey(QStringLiteral("SHORTCUT"), true);
    // A text that names no key leaves EditJump without a shortcut, yet the text survives the
    // restart in Option.Shortcuts.
    Registry->WriteString(QStringLiteral("EditJump"), QStringLiteral("garbage"));
    Registry->WriteString(QStringLiteral("EditFind"), QStringLiteral("Ctrl+Shift+Q"));
    Registry->CloseKey();
    ASSERT_TRUE(Registry->Flush());
    {
        TfrmMain w;
        EXPECT_TRUE(w.Action("EditJump")->shortcut().isEmpty());
        EXPECT_EQ(w.Action("EditFind")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+Q")));
        EXPECT_EQ(w.Action("EditCopy")->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
        EXPECT_EQ(w.Action("EditDelete")->shortcut(), QKeySequence(Qt::Key_Delete));
        // As the options dialog would change a key.
        w.Action("EditReplace")->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+H")));
        w.show();
        w.move(40, 30);
        w.resize(900, 640);
        // The hidden admin bar, the unchecked task bar, workspace alignment 3 and style 1 are all
        // expected back after the restart.
        w.ToolBar(QStringLiteral("pnlAdmin"))->hide();
        w.Action("ViewTaskBar")->setChecked(false);
        emit w.WorkSpaceView()->alignRequested(3);
        w.WorkSpaceView()->SetViewStyle(1);
        QCoreApplication::processEvents();
        // The window is closed and destroyed and the globals freed, so the second window reads
        // everything back from the settings file.
        ASSERT_TRUE(w.close());
    }
    FreeGlobals();

    InitGlobals(env.settingsFile());
    {
        TfrmMain w;
        EXPECT_EQ(w.Action("EditReplace")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+H")));
        EXPECT_EQ(w.Action("EditFind")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+Q")));
        EXPECT_TRUE(w.Action("EditJump")->shortcut().isEmpty());
        EXPECT_EQ(Option.Shortcuts.value(QStringLiteral("EditJump")), QStringLiteral("garbage"));
        const TluMainLayout l = w.CurrentLayout();
        EXPECT_EQ(l.Width, 900);
        EXPECT_EQ(l.Height, 640);
        EXPECT_EQ(l.Left, 40);
        EXPECT_EQ(l.Top, 30);
        EXPECT_EQ(l.WorkSpaceAlign, 3);
        EXPECT_EQ(l.WorkSpaceStyle, 1);
        EXPECT_FALSE(l.TaskBar);
        EXPECT_TRUE(l.StatusBar);
        EXPECT_TRUE(l.WorkSpace);
        EXPECT_FALSE(l.Bars.value(QStringLiteral("pnlAdmin")).Visible);
        EXPECT_TRUE(l.Bars.value(QStringLiteral("pnlDB")).Visible);
        EXPECT_FALSE(w.Action("BarpnlAdmin")->isChecked());
    }
    FreeGlobals();
}

TEST(MainLayout, theFirstStartFitsTheScreenAndAStoredLayoutIsKept)
{
    TluMainLayout first;
    // Without stored bounds the window takes 90% of the area, centred. 1600 by 1000 gives 1440 by
    // 900 at 80, 50. 800 by 570 at y 30 gives 720 by 513 at 40, 58. An empty area gives 1024 by
    // 720 at the origin.
    EXPECT_EQ(MainWindowBounds(first, QRect(0, 0, 1600, 1000)), QRect(80, 50, 1440, 900));
    EXPECT_EQ(MainWindowBounds(first, QRect(0, 30, 800, 570)), QRect(40, 58, 720, 513));
    EXPECT_EQ(MainWindowBounds(first, QRect()), QRect(0, 0, 1024, 720));
    TluMainLayout stored;
    stored.HasBounds = true;
    stored.Left = 40;
    stored.Top = 30;
    stored.Width = 900;
    stored.Height = 640;
    // Stored bounds are returned unchanged.
    EXPECT_EQ(MainWindowBounds(stored, QRect(0, 0, 1600, 1000)), QRect(40, 30, 900, 640));
}

TEST(MainLayout, childFramesAreKeptInsideTheWorkArea)
{
    const QRect area(0, 0, 800, 500);
    const struct
    {
        QRect frame, expected;
    } cases[] = {
        {{10, 10, 300, 200}, {10, 10, 300, 200}},   // inside: unchanged
        {{600, 400, 300, 200}, {500, 300, 300, 200}}, // past the right and bottom: moved in
        {{-50, -30, 300, 200}, {0, 0, 300, 200}},      // title bar above the area: moved down
        {{100, 50, 1200, 900}, {0, 0, 800, 500}},      // larger than the area: shrunk
    };
    for (const auto &c : cases)
        EXPECT_EQ(FitChildInto(c.frame, area), c.expected) << c.frame.x() << "," << c.frame.y();
}

TEST(MainLayout, storedValuesOutsideTheirRangeFallBack)
{
    TempEnvironment env;
    InitGlobals(env.settingsFile());
    TluMainLayout l;
    // A minimized state and alignment 9 are outside what is kept; they come back as normal and 2.
    l.WindowState = TluMainLayout::wsMinimized;
    l.HasBounds = true;
    l.Width = 700;
    l.Height = 500;
    l.WorkSpaceAlign = 9;
    l.Bars.insert(QStringLiteral("pnlDB"), {QRect(10, 20, 300, 28), true, true});
    SaveMainLayout(*Registry, l);
    const TluMainLayout back = LoadMainLayout(*Registry, {QStringLiteral("pnlDB")});
    EXPECT_EQ(back.WindowState, TluMainLayout::wsNormal);
    EXPECT_EQ(back.WorkSpaceAlign, 2);
    // A bar's rectangle and its floating flag come back as they were saved.
    EXPECT_EQ(back.Bars.value(QStringLiteral("pnlDB")).Rect, QRect(10, 20, 300, 28));
    EXPECT_TRUE(back.Bars.value(QStringLiteral("pnlDB")).Float);
    // A rectangle is stored as 16 bytes, and a 15-byte value reads back as an empty rectangle.
    EXPECT_EQ(RectToBinary(QRect(1, 2, 3, 4)).size(), 16);
    EXPECT_EQ(RectFromBinary(QByteArray(15, 'x')), QRect());
    // The workspace size is clamped: 0 becomes 1, and 500 against 600 becomes 300.
    EXPECT_EQ(ClampWorkSpaceSize(0, 600), 1);
    EXPECT_EQ(ClampWorkSpaceSize(500, 600), 300);
    FreeGlobals();
}

} // namespace
