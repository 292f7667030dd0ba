/*
 * Drives the user-command dialog TfrmUserCommand through its widgets and actions. The fixture
 * points the globals at a temporary environment, stores commands A and B, and opens the dialog on
 * them. AnsweringPrompter stands in as the global prompter for each test, so every question the
 * dialog asks is recorded and answered from a queued list instead of a modal box. The tests check
 * what the list, fields and actions show, what reaches the files through WriteUserCommand and
 * LoadUserCommand, and how each answer decides whether edits are saved, dropped or kept. The last
 * test opens the dialog from the main window and checks that the menu is rebuilt afterwards.
 */
#include "app/fmain.h"
#include "app/fusercmd.h"
#include "base/globals.h"
#include "components/lusub.h"
#include "catalogue/usercommand.h"
#include "components/lumemo.h"
#include "tempenv.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Answers from a list (none left: Cancel) and records each text with its flags.
class AnsweringPrompter : public TluPrompter
{
public:
    // Keeps the prompter it replaces so the destructor can put it back, leaving later tests with
    // the prompter they had before.
    AnsweringPrompter() { m_previous = SetPrompter(this); }
    ~AnsweringPrompter() override { SetPrompter(m_previous); }
    int Message(const QString &text, int flags) override
    {
        messages << text;
        this->flags << flags;
        // Once the queue is empty every further question gets mrCancel, so a test that queues
        // nothing sees each question cancelled.
        return answers.isEmpty() ? mrCancel : answers.takeFirst();
    }
    bool InputValue(const QString &, const QString &, QString &, bool,
                    QList<TluInputOption> &) override
    {
        // Every input request reports failure, as if the input box were cancelled, and leaves the
        // value untouched.
        return false;
    }
    QStringList messages;
    // Runs parallel to messages: flags.at(i) are the flags passed with messages.at(i).
    QList<int> flags;
    QList<int> answers;

private:
    TluPrompter *m_previous = nullptr;
};

// The question asked before unsaved edits would be left behind, whether by selecting another entry
// or by closing; the selection and close tests expect it as the first message.
const QString kAsk = QStringLiteral("情報が変更されています。登録しますか？");

class UserCommandDialog : public ::testing::Test
{
protected:
    // InitGlobals must run before save(), because the commands are written into the data folder
    // that the temporary settings set up.
    void SetUp() override
    {
        InitGlobals(env.settingsFile());
        save(QStringLiteral("A"), 1, QStringLiteral("SELECT 'a'"));
        save(QStringLiteral("B"), 2, QStringLiteral("SELECT 'b'"));
    }
    void TearDown() override
    {
        // The dialog is destroyed first, while the globals set up in SetUp are still in place.
        dialog.reset();
        FreeGlobals();
    }
    static void save(const QString &name, int seq, const QString &sql)
    {
        TluUserCommand c;
        c.Name = name;
        c.Seq = seq;
        c.SQL = sql;
        WriteUserCommand(c);
    }
    void open()
    {
        dialog = std::make_unique<TfrmUserCommand>(nullptr);
        // The list is filled before show(), and the tests expect row 0 to be selected and its
        // fields filled straight after open().
        dialog->LoadList();
        dialog->show();
    }
    QStringList listed() const
    {
        QStringList out;
        for (int i = 0; i < dialog->lstCommand->count(); ++i)
            out << dialog->lstCommand->item(i)->text();
        return out;
    }
    // value() throws std::bad_optional_access if the command cannot be loaded, so a missing file
    // fails the test instead of yielding an empty SQL.
    static QString sqlOf(const QString &name) { return LoadUserCommand(name).value().SQL; }

    TempEnvironment env;
    AnsweringPrompter prompter;
    std::unique_ptr<TfrmUserCommand> dialog;
};

// With A (1) and B (2) stored, the list follows the numbers and keeps each number under
// Qt::UserRole. Loading row 0 leaves no undo history and no change. An edit enables Save and
// Revert. A different name allows only Add, and restoring the name lets Save write the flag
// without asking.
TEST_F(UserCommandDialog, showsTheFirstEntryAndTracksEdits)
{
    open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("ユーザー定義コマンド"));
    EXPECT_EQ(listed(), (QStringList{"A", "B"}));
    EXPECT_EQ(dialog->lstCommand->item(1)->data(Qt::UserRole).toInt(), 2);
    EXPECT_EQ(dialog->lstCommand->currentRow(), 0);
    EXPECT_EQ(dialog->txtName->text(), QStringLiteral("A"));
    EXPECT_EQ(dialog->txtSeq->text(), QStringLiteral("1"));
    EXPECT_EQ(dialog->txtSQL->text(), QStringLiteral("SELECT 'a'"));
    EXPECT_FALSE(dialog->txtSQL->isUndoAvailable());
    EXPECT_FALSE(dialog->Changed());
    EXPECT_FALSE(dialog->actSave->isEnabled());
    EXPECT_TRUE(dialog->actDelete->isEnabled());
    EXPECT_EQ(dialog->lblHelp.at(1)->text(), QStringLiteral("&0 または &NAME  →オブジェクト名"));

    dialog->chkSQLWindow->setChecked(true);
    EXPECT_TRUE(dialog->Changed());
    EXPECT_TRUE(dialog->actSave->isEnabled());
    EXPECT_TRUE(dialog->actRevert->isEnabled());
    dialog->txtName->setText(QStringLiteral("A2"));
    // A name other than the shown entry's cannot be saved over that entry, only added as a new
    // one.
    EXPECT_FALSE(dialog->actSave->isEnabled());
    EXPECT_TRUE(dialog->actAdd->isEnabled());
    dialog->txtName->setText(QStringLiteral("A"));
    dialog->actSave->trigger();
    EXPECT_FALSE(dialog->Changed());
    EXPECT_TRUE(LoadUserCommand(QStringLiteral("A"))->SqlWindow);
    // Saving through the action asks nothing, because the name matches the shown entry.
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(UserCommandDialog, keyFieldStoresThePressedCombination)
{
    open();
    // Ctrl+Shift+F5 is stored as 0x6074, and capturing it counts as an edit.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::sendEvent(dialog->hotCommand, &press);
    EXPECT_EQ(dialog->hotCommand->Value(), 0x6074);
    EXPECT_TRUE(dialog->Changed());
    // A modifier key pressed on its own must leave the stored combination as it was.
    QKeyEvent modifier(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QApplication::sendEvent(dialog->hotCommand, &modifier);
    EXPECT_EQ(dialog->hotCommand->Value(), 0x6074);
    dialog->actSave->trigger();
    // Each entry holds the name, number and shortcut; A is still first because its number 1 sorts
    // before B's 2.
    EXPECT_EQ(ListUserCommands().at(0), (TluCommandEntry{QStringLiteral("A"), 1, 0x6074}));

    // Backspace clears the shortcut to 0 and empties the field, and that too marks the dialog
    // changed.
    QKeyEvent clear(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(dialog->hotCommand, &clear);
    EXPECT_EQ(dialog->hotCommand->Value(), 0);
    EXPECT_TRUE(dialog->hotCommand->text().isEmpty());
    EXPECT_TRUE(dialog->Changed());
}

// One row of the selection-question table: the answer queued for kAsk, the SQL typed into A, and
// the row, name, changed state and stored SQL of A expected afterwards.
struct SwitchCase
{
    const char *label;
    int answer;
    const char *sql; // typed into A before B is clicked
    QStringList messages;
    int row;           // selected afterwards
    const char *shown; // name field afterwards
    bool changed;
    const char *storedA;
};

// Makes gtest print only the label when it reports a failing parameter.
void PrintTo(const SwitchCase &c, std::ostream *os)
{
    *os << c.label;
}

class SelectionQuestion : public UserCommandDialog, public ::testing::WithParamInterface<SwitchCase>
{
};

// Typing into A and then clicking row 1 raises kAsk with Yes/No/Cancel and a question icon. The
// answer decides the row, the fields, the changed state and what is stored for A.
TEST_P(SelectionQuestion, answerDecidesWhatHappensToTheEdits)
{
    const SwitchCase p = GetParam();
    open();
    dialog->txtSQL->setText(QString::fromUtf8(p.sql));
    prompter.answers = {p.answer};
    dialog->lstCommand->setCurrentRow(1);
    EXPECT_EQ(prompter.messages, p.messages);
    EXPECT_EQ(prompter.flags.at(0), mfYesNoCancel | mfIconQuestion);
    EXPECT_EQ(dialog->lstCommand->currentRow(), p.row);
    EXPECT_EQ(dialog->txtName->text(), QString::fromUtf8(p.shown));
    EXPECT_EQ(dialog->Changed(), p.changed);
    // The editor's shown index must follow the list row, so a cancelled switch leaves both at 0.
    EXPECT_EQ(dialog->Editor().Shown(), p.row);
    EXPECT_EQ(sqlOf(QStringLiteral("A")), QString::fromUtf8(p.storedA));
    // Only when the edits are kept must the typed SQL still be in the field.
    if (p.changed) {
        EXPECT_EQ(dialog->txtSQL->text(), QString::fromUtf8(p.sql));
    }
}

// Cancel stays on A with the edits. Yes saves "SELECT 'x'" into A and then shows B. No shows B and
// leaves A's file unchanged. The blank SQL "  " makes the save after Yes fail with a second
// message, so the dialog stays on A as with Cancel.
INSTANTIATE_TEST_SUITE_P(
    Answers, SelectionQuestion,
    ::testing::Values(
        SwitchCase{
            "cancelKeepsTheEdits", mrCancel, "SELECT 'x'", {kAsk}, 0, "A", true, "SELECT 'a'"},
        SwitchCase{"yesSavesThenShows", mrYes, "SELECT 'x'", {kAsk}, 1, "B", false, "SELECT 'x'"},
        SwitchCase{"noDropsTheEdits", mrNo, "SELECT 'x'", {kAsk}, 1, "B", false, "SELECT 'a'"},
        SwitchCase{"yesWithARefusedSaveStays",
                   mrYes,
                   "  ",
                   {kAsk, QStringLiteral("ＳＱＬ文を入力して下さい。")},
                   0,
                   "A",
                   true,
                   "SELECT 'a'"}),
    [](const auto &info) { return std::string(info.param.label); });

// Yes after a rename adds "0-first" instead of overwriting A, and A's SQL goes into the new file.
// Its number 0 sorts it first, so the clicked entry B moves from row 1 to row 2 and stays
// selected.
TEST_F(UserCommandDialog, yesToTheQuestionAfterARenameAddsAndStillShowsTheClickedEntry)
{
    open();
    dialog->txtName->setText(QStringLiteral("0-first"));
    dialog->txtSeq->setText(QStringLiteral("0"));
    prompter.answers = {mrYes};
    dialog->lstCommand->setCurrentRow(1);
    EXPECT_EQ(listed(), (QStringList{"0-first", "A", "B"}));
    EXPECT_EQ(dialog->txtName->text(), QStringLiteral("B"));
    EXPECT_EQ(dialog->lstCommand->currentRow(), 2);
    EXPECT_EQ(sqlOf(QStringLiteral("0-first")), QStringLiteral("SELECT 'a'"));
}

// answers are used in order for successive messages; open tells whether the dialog must still be
// visible after Exit.
struct CloseCase
{
    const char *label;
    QList<int> answers;
    const char *sql;
    bool open;
};

void PrintTo(const CloseCase &c, std::ostream *os)
{
    *os << c.label;
}

class CloseQuestion : public UserCommandDialog, public ::testing::WithParamInterface<CloseCase>
{
};

// Exit with an edit always asks kAsk first; the queued answers decide whether the window closes.
TEST_P(CloseQuestion, closesOnlyWhenTheEditsAreSavedOrDropped)
{
    const CloseCase p = GetParam();
    open();
    dialog->txtSQL->setText(QString::fromUtf8(p.sql));
    prompter.answers = p.answers;
    dialog->actExit->trigger();
    EXPECT_EQ(prompter.messages.value(0), kAsk);
    EXPECT_EQ(dialog->isVisible(), p.open);
}

// yesRefused types empty SQL, so the save after Yes fails, mrOk answers the error message and the
// dialog stays open. With No the empty SQL is dropped and the dialog closes.
INSTANTIATE_TEST_SUITE_P(Answers, CloseQuestion,
                         ::testing::Values(CloseCase{"cancel", {mrCancel}, "SELECT 2", true},
                                           CloseCase{"yes", {mrYes}, "SELECT 2", false},
                                           CloseCase{"yesRefused", {mrYes, mrOk}, "", true},
                                           CloseCase{"no", {mrNo}, "", false}),
                         [](const auto &info) { return std::string(info.param.label); });

// Without edits, Exit closes at once and no question is raised.
TEST_F(UserCommandDialog, closingWithoutEditsAsksNothing)
{
    open();
    dialog->actExit->trigger();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(prompter.messages.isEmpty());
}

// Removing B's file before opening leaves only A. The first Delete is answered No and A stays. The
// second, answered Yes, removes the last command; every field is then empty and unticked, and
// Delete and Save are disabled.
TEST_F(UserCommandDialog, deleteAsksWithNoPreselectedAndTheLastLeavesClearedFields)
{
    QFile::remove(CommonDataDir + QStringLiteral("usercmd/B.cmd"));
    open();
    prompter.answers = {mrNo};
    dialog->actDelete->trigger();
    EXPECT_EQ(listed(), QStringList{"A"});
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("選択中のコマンドを削除しますか？")});
    // The delete question uses Yes/No buttons with mfDefButton2 set, unlike the Yes/No/Cancel
    // switch question.
    EXPECT_EQ(prompter.flags.at(0), mfYesNo | mfIconQuestion | mfDefButton2);

    prompter.answers = {mrYes};
    dialog->actDelete->trigger();
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_TRUE(ListUserCommands().isEmpty());
    EXPECT_TRUE(dialog->txtName->text().isEmpty());
    EXPECT_TRUE(dialog->txtSeq->text().isEmpty());
    EXPECT_TRUE(dialog->txtSQL->text().isEmpty());
    EXPECT_FALSE(dialog->chkDialog->isChecked());
    EXPECT_FALSE(dialog->Changed());
    EXPECT_FALSE(dialog->actDelete->isEnabled());
    EXPECT_FALSE(dialog->actSave->isEnabled());
}

// Revert asks every time. The first answer, No, keeps the edits; the second, Yes, reloads A's
// stored SQL and clears the ticked box.
TEST_F(UserCommandDialog, revertAsksAndShowsTheStoredCommandAgain)
{
    open();
    dialog->txtSQL->setText(QStringLiteral("SELECT 'changed'"));
    dialog->chkError->setChecked(true);
    prompter.answers = {mrNo, mrYes};
    dialog->actRevert->trigger();
    EXPECT_TRUE(dialog->Changed());
    dialog->actRevert->trigger();
    EXPECT_EQ(prompter.messages, QStringList(2, QStringLiteral("全ての変更を取り消しますか？")));
    EXPECT_EQ(dialog->txtSQL->text(), QStringLiteral("SELECT 'a'"));
    EXPECT_FALSE(dialog->chkError->isChecked());
    EXPECT_FALSE(dialog->Changed());
}

// A file that is not XML is still listed by its file name and, as "0bad", sorts before A. Being
// row 0, it is shown on open: the format error goes through the prompter, only the name is filled,
// and the dialog stays open.
TEST_F(UserCommandDialog, unreadableFileIsListedAndReportedWhenShown)
{
    QFile bad(CommonDataDir + QStringLiteral("usercmd/0bad.cmd"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not xml");
    bad.close();
    open();
    EXPECT_EQ(listed(), (QStringList{"0bad", "A", "B"}));
    EXPECT_EQ(prompter.messages,
              QStringList{QStringLiteral("指定されたファイルの形式を認識できません。")});
    // Masking with 0xF0 keeps only the icon part of the flags, so the check holds whatever buttons
    // the message uses.
    EXPECT_EQ(prompter.flags.at(0) & 0xF0, mfIconError);
    EXPECT_EQ(dialog->txtName->text(), QStringLiteral("0bad"));
    EXPECT_TRUE(dialog->txtSeq->text().isEmpty());
    EXPECT_TRUE(dialog->isVisible());
}

// The main window's action opens the dialog modally and rebuilds the menu afterwards.
TEST(UserCommandSetup, mainWindowRebuildsTheMenuAfterTheDialog)
{
    TempEnvironment env;
    InitGlobals(env.settingsFile());
    {
        TfrmMain main;
        QMenu *menu = nullptr;
        for (QMenu *m : main.findChildren<QMenu *>()) {
            if (m->title() == QStringLiteral("ユーザー定義コマンド"))
                menu = m;
        }
        ASSERT_NE(menu, nullptr);
        bool seen = false;
        // The action runs the dialog modally, so the checks must run inside that modal loop; a
        // zero-delay timer fires there once the dialog is up. Writing a command before Exit gives
        // the rebuilt menu something new to show.
        QTimer::singleShot(0, [&] {
            TfrmUserCommand *dialog = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *d = qobject_cast<TfrmUserCommand *>(w); d && d->isVisible())
                    dialog = d;
            }
            // The dialog has to be modal and owned by the main window, not a free top-level
            // window.
            seen = dialog && dialog->isModal() && dialog->parentWidget() == &main;
            TluUserCommand c;
            c.Name = QStringLiteral("集計");
            c.SQL = QStringLiteral("SELECT 1");
            // This number is read back below as the menu item's Ctrl+F shortcut.
            c.ShortCut = 0x4046;
            WriteUserCommand(c);
            if (dialog)
                dialog->actExit->trigger();
        });
        // trigger() returns only after the timer callback has closed the dialog, so the menu is
        // checked after the rebuild.
        main.Action(QStringLiteral("ToolCommandSetup"))->trigger();
        EXPECT_TRUE(seen);
        ASSERT_FALSE(menu->actions().isEmpty());
        EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("集計"));
        EXPECT_EQ(menu->actions().first()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    }
    FreeGlobals();
}

} // namespace
