/*
 * GUI tests for the SQL editor widget TluMemo and the edit commands working on it. They cover
 * search and replace, line jump, formatting under a line-length limit, keyboard macros,
 * double-click word selection, wheel scrolling, editor settings such as the ruler and the caret's
 * moves past line ends and through tabs, case and indent changes, and colours. The Editor fixture
 * initialises the globals with a settings file from a temporary environment, sets two reserved
 * words and resets the global macro list. Its ScriptedPrompter records the messages and prompts
 * the commands show and hands back queued answers. Macro state lives in the global MacroList, so a
 * recording made in one memo replays in another.
 */
#include "app/editcommands.h"
#include "app/edittext.h"
#include "base/globals.h"
#include "base/lucolor.h"
#include "components/lumemo.h"
#include "mainwin_support.h"
#include "tempenv.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPalette>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class Editor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGlobals(env.settingsFile());
        Option.ReservedWords = {QStringLiteral("FROM"), QStringLiteral("SELECT")};
        // MacroList is a global, so it is reset here to keep one test's recording out of the next.
        MacroList = TluMacroList();
    }
    void TearDown() override { FreeGlobals(); }

    TempEnvironment env;
    ScriptedPrompter prompter;
    TluEditCommands commands{nullptr};
};

struct ReplaceCase
{
    const char *text;
    const char *search;
    const char *replacement;
    bool matchCase;
    int count;
    const char *result;
};

class ReplaceAll : public Editor, public ::testing::WithParamInterface<ReplaceCase>
{
};

TEST_P(ReplaceAll, countsEveryReplacementFromTheStart)
{
    const ReplaceCase c = GetParam();
    TluMemo memo;
    memo.setText(QString::fromUtf8(c.text));
    memo.setCursorPosition(0, int(memo.text().size())); // the command starts from the top anyway
    commands.SearchText = QString::fromUtf8(c.search);
    commands.ReplaceText = QString::fromUtf8(c.replacement);
    commands.MatchCase = c.matchCase;
    // The count is returned and also reported in a single message, even when it is zero.
    EXPECT_EQ(commands.ReplaceAll(&memo), c.count);
    EXPECT_EQ(memo.text(), QString::fromUtf8(c.result));
    EXPECT_EQ(prompter.messages,
              QStringList{QString::number(c.count) + QStringLiteral("個の置換を行いました。")});
}

// Matching runs left to right without overlap and does not rescan inserted text. "aaa" with "aa"
// gives one replacement, "ba", and "a" to "aa" in "a a" gives two rather than looping. Without
// match case, ABC counts too, giving 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceAll,
    ::testing::Values(ReplaceCase{"abc ABC abc", "abc", "xyz", true, 2, "xyz ABC xyz"},
                      ReplaceCase{"abc ABC abc", "abc", "xyz", false, 3, "xyz xyz xyz"},
                      ReplaceCase{"日本語の日本", "日本", "にほん", true, 2, "にほん語のにほん"},
                      ReplaceCase{"aaa", "aa", "b", true, 1, "ba"},
                      ReplaceCase{"a a", "a", "aa", true, 2, "aa aa"},
                      ReplaceCase{"select 1", "from", "FROM", false, 0, "select 1"}));

TEST_F(Editor, findNextAndPreviousSelectMatchesAndReportTheEnd)
{
    TluMemo memo;
    memo.setText(QStringLiteral("one two ONE one"));
    commands.SearchText = QStringLiteral("one");
    commands.MatchCase = true;
    // Forward search from the caret selects 0, then skips ONE at 8 because case matters and
    // selects 12. A third search finds nothing and reports it.
    ASSERT_TRUE(commands.FindNext(&memo, true));
    EXPECT_EQ(memo.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART), 0);
    ASSERT_TRUE(commands.FindNext(&memo, true));
    EXPECT_EQ(memo.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART), 12);
    EXPECT_FALSE(commands.FindNext(&memo, true));
    EXPECT_EQ(prompter.messages,
              QStringList{QStringLiteral("検索文字列 one は見つかりませんでした。")});
    // Searching backward from the selection at 12 finds the previous exact match, at 0.
    ASSERT_TRUE(commands.FindNext(&memo, false));
    EXPECT_EQ(memo.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART), 0);
    commands.MatchCase = false;
    // With case ignored, the next match after the selection at 0 is ONE at 8.
    ASSERT_TRUE(commands.FindNext(&memo, true));
    EXPECT_EQ(memo.selectedText(), QStringLiteral("ONE"));
}

TEST_F(Editor, singleReplaceReplacesTheMatchThenFindsTheNext)
{
    TluMemo memo;
    memo.setText(QStringLiteral("cat Cat cat"));
    commands.SearchText = QStringLiteral("cat");
    commands.ReplaceText = QStringLiteral("dog");
    commands.MatchCase = false;
    EXPECT_TRUE(commands.ReplaceOnce(&memo)); // nothing selected yet: finds the first
    EXPECT_EQ(memo.text(), QStringLiteral("cat Cat cat"));
    // Each later call replaces the selected match and selects the next: the second call leaves
    // "dog Cat cat" and the third "dog dog cat". The fourth replaces the last match, finds nothing
    // more and returns false.
    EXPECT_TRUE(commands.ReplaceOnce(&memo));
    EXPECT_TRUE(commands.ReplaceOnce(&memo));
    EXPECT_FALSE(commands.ReplaceOnce(&memo));
    EXPECT_EQ(memo.text(), QStringLiteral("dog dog dog"));
    // The not-found message here has no blanks around the search text, unlike FindNext's.
    EXPECT_EQ(prompter.messages,
              QStringList{QStringLiteral("検索文字列catは見つかりませんでした。")});
}

TEST_F(Editor, singleReplaceWithMatchCaseLeavesOtherCase)
{
    TluMemo memo;
    memo.setText(QStringLiteral("Cat cat"));
    commands.SearchText = QStringLiteral("cat");
    commands.ReplaceText = QStringLiteral("dog");
    commands.MatchCase = true;
    memo.setSelection(0, 0, 0, 3); // "Cat" is selected but does not match exactly
    // With match case the selected Cat is not replaced; this call only selects cat at 4. The next
    // call replaces it, finds no more and returns false.
    EXPECT_TRUE(commands.ReplaceOnce(&memo));
    EXPECT_EQ(memo.text(), QStringLiteral("Cat cat"));
    EXPECT_FALSE(commands.ReplaceOnce(&memo));
    EXPECT_EQ(memo.text(), QStringLiteral("Cat dog"));
}

struct JumpCase
{
    const char *typed; // nullptr: cancelled
    int line;          // expected caret line (0-based); -1 for the message
};

class JumpToLine : public Editor, public ::testing::WithParamInterface<JumpCase>
{
};

TEST_P(JumpToLine, goesToTheLineOrNamesTheText)
{
    const JumpCase c = GetParam();
    TluMemo memo;
    memo.setText(QStringLiteral("a\nb\nc"));
    memo.setCursorPosition(1, 1);
    if (c.typed)
        prompter.typed << QString::fromUtf8(c.typed);
    commands.Jump(&memo);
    EXPECT_EQ(prompter.inputs, QStringList{QStringLiteral("行ジャンプ|指定行")});
    int line = 0, index = 0;
    memo.getCursorPosition(&line, &index);
    if (c.line >= 0) {
        EXPECT_EQ(line, c.line);
        EXPECT_TRUE(prompter.messages.isEmpty());
    } else {
        EXPECT_EQ(line, 1);
        EXPECT_EQ(prompter.messages,
                  QStringList{QStringLiteral("指定行 ") + QString::fromUtf8(c.typed) +
                              QStringLiteral(" は見つかりませんでした。")});
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, JumpToLine,
                         ::testing::Values(JumpCase{"3", 2}, JumpCase{"1", 0}, JumpCase{nullptr, 1},
                                           JumpCase{"4", -1}, JumpCase{"0", -1}, JumpCase{"x", -1},
                                           JumpCase{"", -1}));

TEST_F(Editor, formatRefusesALineOverTheLimitItNames)
{
    EXPECT_TRUE(FormatLimitMessage().contains(QString::number(kFormatLineLimit)));
    TluMemo memo;
    QStringList seen;
    commands.Formatter = [&](const QString &text) {
        seen << text;
        return text.toUpper();
    };
    // This line is 7 + (kFormatLineLimit - 6) characters, one over the limit, so Format refuses
    // the whole text with the message and never calls Formatter.
    const QString tooLong = QStringLiteral("select ") + QString(kFormatLineLimit - 6, u'x');
    memo.setText(QStringLiteral("select 1\n") + tooLong);
    commands.Format(&memo);
    EXPECT_EQ(prompter.messages, QStringList{FormatLimitMessage()});
    EXPECT_TRUE(seen.isEmpty());

    prompter.messages.clear();
    // A line of exactly the limit is accepted.
    const QString atLimit = QString(kFormatLineLimit, u'y');
    memo.setText(QStringLiteral("select 1\n") + atLimit + QStringLiteral("\nfrom t"));
    memo.setSelection(1, 3, 1, 5); // widened to the whole second line
    commands.Format(&memo);
    EXPECT_TRUE(prompter.messages.isEmpty());
    ASSERT_EQ(seen.size(), 1);
    // The formatter gets the widened line with its newline, and its result replaces only that
    // line.
    EXPECT_EQ(seen.first(), atLimit + u'\n');
    EXPECT_EQ(memo.text(),
              QStringLiteral("select 1\n") + atLimit.toUpper() + QStringLiteral("\nfrom t"));
}

TEST_F(Editor, macroRecordedInOneEditorReplaysInAnother)
{
    TluMemo first, second;
    second.setText(QStringLiteral("X"));
    second.setCursorPosition(0, 1);
    EXPECT_FALSE(MacroList.HasMacro());
    // ToggleMacro starts recording from idle and stops it while recording. Keys typed in between
    // go into the memo and into the macro.
    commands.ToggleMacro(&first);
    EXPECT_EQ(MacroList.MacroState, TluMacroList::msRecording);
    QTest::keyClicks(&first, QStringLiteral("sel"));
    QTest::keyClick(&first, Qt::Key_Return);
    QTest::keyClicks(&first, QStringLiteral("1"));
    commands.ToggleMacro(&first);
    EXPECT_EQ(MacroList.MacroState, TluMacroList::msRecorded);
    ASSERT_TRUE(MacroList.HasMacro());
    EXPECT_EQ(first.text(), QStringLiteral("sel\n1"));

    // Replay types at the second memo's caret, after the X, and leaves the state recorded.
    commands.PlayMacro(&second);
    EXPECT_EQ(second.text(), QStringLiteral("Xsel\n1"));
    EXPECT_EQ(MacroList.MacroState, TluMacroList::msRecorded);

    // A new recording replaces the old one; cancelling leaves nothing to replay.
    first.StartMacro();
    QTest::keyClicks(&first, QStringLiteral("z"));
    first.CancelMacro();
    EXPECT_EQ(MacroList.MacroState, TluMacroList::msIdle);
    EXPECT_FALSE(MacroList.HasMacro());
    const QString before = second.text();
    second.PlayMacro();
    EXPECT_EQ(second.text(), before);
}

TEST_F(Editor, recordingEndsWhenItsEditorGoesAway)
{
    auto *memo = new TluMemo;
    memo->StartMacro();
    QTest::keyClicks(memo, QStringLiteral("ab"));
    // Deleting the recording memo ends the recording as a stop would, keeping the keys typed so
    // far.
    delete memo;
    EXPECT_EQ(MacroList.MacroState, TluMacroList::msRecorded);
    TluMemo other;
    other.PlayMacro();
    EXPECT_EQ(other.text(), QStringLiteral("ab"));
}

TEST_F(Editor, macroTakesInTheInputMethodsCommittedText)
{
    TluMemo first, second;
    first.StartMacro();
    // Preedit text is not recorded; only the committed 日本 and the keys after it are replayed.
    QInputMethodEvent compose(QStringLiteral("にほん"), {});
    QCoreApplication::sendEvent(&first, &compose);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("日本"));
    QCoreApplication::sendEvent(&first, &commit);
    QTest::keyClicks(&first, QStringLiteral("ab"));
    first.StopMacro();
    EXPECT_EQ(first.text(), QStringLiteral("日本ab"));

    second.PlayMacro();
    EXPECT_EQ(second.text(), QStringLiteral("日本ab"));
}

struct MacroCase
{
    // S start, T stop, C cancel, P play, Q stop playing, a types "a"
    const char *ops;
    TluMacroList::TMacroState state;
    bool hasMacro;
    const char *replayed; // what a replay into an empty editor types
};

class MacroStates : public Editor, public ::testing::WithParamInterface<MacroCase>
{
};

TEST_P(MacroStates, moveOnlyAlongTheirTransitions)
{
    const MacroCase &c = GetParam();
    TluMemo memo;
    // Ops run in order on one memo; a letter without a case does nothing.
    for (const char *op = c.ops; *op; ++op) {
        switch (*op) {
        case 'S':
            memo.StartMacro();
            break;
        case 'T':
            memo.StopMacro();
            break;
        case 'C':
            memo.CancelMacro();
            break;
        case 'P':
            memo.PlayMacro();
            break;
        case 'Q':
            memo.StopPlaying();
            break;
        case 'a':
            QTest::keyClick(&memo, Qt::Key_A);
            break;
        }
    }
    EXPECT_EQ(MacroList.MacroState, c.state);
    EXPECT_EQ(MacroList.HasMacro(), c.hasMacro);
    // Cancel discards only a recording still under way, as the SaT row's replay of a shows, so the
    // replay below sees the settled macro.
    memo.CancelMacro();
    TluMemo other;
    other.PlayMacro();
    EXPECT_EQ(other.text(), QString::fromUtf8(c.replayed));
}

// A second S while recording keeps the recording going, so SaSaT replays aa. S after a finished
// macro starts over, and cancelling that new recording drops the old macro too (SaTSC). T, C, P
// and Q from idle do nothing. An empty recording counts as recorded with no macro, and play then
// stop leaves the state recorded.
INSTANTIATE_TEST_SUITE_P(Cases, MacroStates,
                         ::testing::Values(MacroCase{"", TluMacroList::msIdle, false, ""},
                                           MacroCase{"Sa", TluMacroList::msRecording, false, ""},
                                           MacroCase{"SaT", TluMacroList::msRecorded, true, "a"},
                                           MacroCase{"SaC", TluMacroList::msIdle, false, ""},
                                           MacroCase{"TCPQ", TluMacroList::msIdle, false, ""},
                                           MacroCase{"SaSaT", TluMacroList::msRecorded, true, "aa"},
                                           MacroCase{"SaTSaaT", TluMacroList::msRecorded, true,
                                                     "aa"},
                                           MacroCase{"SaTSC", TluMacroList::msIdle, false, ""},
                                           MacroCase{"SaTPQ", TluMacroList::msRecorded, true, "a"},
                                           MacroCase{"ST", TluMacroList::msRecorded, false, ""},
                                           MacroCase{"STP", TluMacroList::msRecorded, false, ""}));

TEST_F(Editor, doubleClickSelectsTheWordBetweenDelimitersAndDots)
{
    TluMemo memo;
    memo.resize(400, 200);
    memo.show();
    memo.setText(QStringLiteral("SELECT T$1.C#2 FROM X"));
    // Clicks just inside the character: the point returned is the character's left edge at the top
    // of its line, so it is offset 1 px right and 3 px down.
    auto clickAt = [&](int index) {
        const long x =
            memo.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, long(index));
        const long y =
            memo.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, long(index));
        QTest::mouseDClick(memo.viewport(), Qt::LeftButton, {}, QPoint(int(x) + 1, int(y) + 3));
    };
    clickAt(12); // inside C#2
    // $ and # count as word characters while the dot separates words, so T$1.C#2 yields two words.
    EXPECT_EQ(memo.selectedText(), QStringLiteral("C#2"));
    clickAt(8); // inside T$1
    EXPECT_EQ(memo.selectedText(), QStringLiteral("T$1"));
}

TEST_F(Editor, aWheelNotchMovesTheTopLineByOne)
{
    TluMemo memo;
    memo.resize(300, 150);
    memo.show();
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QString::number(i);
    memo.setText(lines.join(u'\n'));
    ASSERT_EQ(memo.firstVisibleLine(), 0);
    auto wheel = [&](int delta) {
        const QPointF at(20, 20);
        QWheelEvent event(at, memo.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(memo.viewport(), &event);
    };
    // A negative delta scrolls down. Two notches move the top line to 2 and one back up to 1, and
    // five up stop at 0 instead of going past the top.
    wheel(-2 * QWheelEvent::DefaultDeltasPerStep);
    EXPECT_EQ(memo.firstVisibleLine(), 2);
    wheel(QWheelEvent::DefaultDeltasPerStep);
    EXPECT_EQ(memo.firstVisibleLine(), 1);
    wheel(5 * QWheelEvent::DefaultDeltasPerStep); // stops at the top
    EXPECT_EQ(memo.firstVisibleLine(), 0);
}

TEST_F(Editor, nextLineRulerAndSelectionMoveSettingsTakeEffect)
{
    TluMemo memo;
    memo.resize(300, 150);
    memo.show();
    memo.setText(QStringLiteral("ab\ncd"));
    TluEditorOption e = Option.Editor;
    e.NextLine = false;
    e.ShowRuler = true;
    e.RulerSize = 8;
    e.SelMove = false;
    // With NextLine off, Right at a line end stays on that line. The ruler, once shown, pushes the
    // viewport down by at least its height.
    memo.ApplyEditorOptions(e, {});
    int line = -1, index = -1;
    memo.setCursorPosition(0, 2);
    QTest::keyClick(&memo, Qt::Key_Right);
    memo.getCursorPosition(&line, &index);
    EXPECT_EQ(std::pair(line, index), std::pair(0, 2));
    ASSERT_NE(memo.Ruler(), nullptr);
    EXPECT_TRUE(memo.Ruler()->isVisible());
    EXPECT_GE(memo.viewport()->y(), memo.Ruler()->height());

    // A press inside the selection places the caret instead of starting a drag.
    memo.setSelection(0, 0, 0, 2);
    const long x = memo.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, 1L);
    const long y = memo.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, 1L);
    QTest::mousePress(memo.viewport(), Qt::LeftButton, {}, QPoint(int(x) + 1, int(y) + 3));
    EXPECT_FALSE(memo.hasSelectedText());
    QTest::mouseRelease(memo.viewport(), Qt::LeftButton, {}, QPoint(int(x) + 1, int(y) + 3));

    e.NextLine = true;
    e.ShowRuler = false;
    // Turning NextLine on lets Right wrap to the next line. Hiding the ruler deletes it and puts
    // the viewport back at the frame edge.
    memo.ApplyEditorOptions(e, {});
    memo.setCursorPosition(0, 2);
    QTest::keyClick(&memo, Qt::Key_Right);
    memo.getCursorPosition(&line, &index);
    EXPECT_EQ(std::pair(line, index), std::pair(1, 0));
    EXPECT_EQ(memo.Ruler(), nullptr);
    EXPECT_EQ(memo.viewport()->y(), memo.frameWidth());
}

TEST_F(Editor, withInTabTheCaretStepsThroughTabCellsAndAnEditThereSpreadsTheTab)
{
    TluMemo memo;
    memo.resize(300, 150);
    memo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
    memo.setText(QStringLiteral("a\tb"));
    TluEditorOption e = Option.Editor;
    e.TabSize = 8;
    e.InTab = false;
    memo.ApplyEditorOptions(e, {});
    int line = -1, index = -1;
    memo.setCursorPosition(0, 1);
    QTest::keyClick(&memo, Qt::Key_Right);
    memo.getCursorPosition(&line, &index);
    EXPECT_EQ(index, 2) << "without the setting a tab is one step";
    EXPECT_EQ(memo.TabCell(), 0);

    e.InTab = true;
    memo.ApplyEditorOptions(e, {});
    memo.setCursorPosition(0, 1);
    // The tab spans columns 1 to 7: six cells inside it, then past it.
    for (int cell = 1; cell <= 6; ++cell) {
        QTest::keyClick(&memo, Qt::Key_Right);
        memo.getCursorPosition(&line, &index);
        EXPECT_EQ(std::pair(index, memo.TabCell()), std::pair(1, cell));
    }
    QTest::keyClick(&memo, Qt::Key_Right);
    memo.getCursorPosition(&line, &index);
    EXPECT_EQ(std::pair(index, memo.TabCell()), std::pair(2, 0));
    // Left from past the tab re-enters it at cell 6, and three more Lefts reach cell 3.
    QTest::keyClick(&memo, Qt::Key_Left);
    memo.getCursorPosition(&line, &index);
    EXPECT_EQ(std::pair(index, memo.TabCell()), std::pair(1, 6));
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&memo, Qt::Key_Left);
    EXPECT_EQ(memo.TabCell(), 3);

    // Typing there turns the tab into blanks and puts the text where the caret was drawn.
    QTest::keyClick(&memo, 'X', Qt::ShiftModifier);
    // Cell 3 leaves three blanks before X and the other four of the tab's seven columns after it.
    EXPECT_EQ(memo.text(), QStringLiteral("a   X    b"));
    EXPECT_EQ(memo.TabCell(), 0);
    // Spreading the tab and typing undo as two steps, so two undos restore the tab.
    memo.undo();
    memo.undo();
    EXPECT_EQ(memo.text(), QStringLiteral("a\tb"));

    // A click inside the tab stands the caret on the cell clicked; other moves leave the tab.
    const long x = memo.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, 1L);
    const long y = memo.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, 1L);
    // The width of one blank is one column, so x plus two widths clicks into cell 2.
    const long cell = memo.SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH,
                                         ulong(QsciScintillaBase::STYLE_DEFAULT), " ");
    QTest::mouseClick(memo.viewport(), Qt::LeftButton, {}, QPoint(int(x + 2 * cell), int(y) + 3));
    memo.getCursorPosition(&line, &index);
    EXPECT_EQ(std::pair(index, memo.TabCell()), std::pair(1, 2));
    QTest::keyClick(&memo, Qt::Key_End);
    EXPECT_EQ(memo.TabCell(), 0);
    // Home then two Rights reach cell 1 of the tab. Backspace there spreads the tab and deletes
    // one blank, leaving six of its seven columns.
    QTest::keyClick(&memo, Qt::Key_Home);
    QTest::keyClick(&memo, Qt::Key_Right);
    QTest::keyClick(&memo, Qt::Key_Right);
    QTest::keyClick(&memo, Qt::Key_Backspace);
    EXPECT_EQ(memo.text(), QStringLiteral("a      b")) << "a blank of the spread tab went";
}

TEST_F(Editor, caseAndIndentActOnTheSelection)
{
    TluMemo memo;
    memo.setText(QStringLiteral("select a\nfrom t\nwhere x"));
    // The selection runs across two lines, and the case changes keep it selected.
    memo.setSelection(0, 0, 1, 4);
    memo.ChangeSelectionCase(true);
    EXPECT_EQ(memo.text(), QStringLiteral("SELECT A\nFROM t\nwhere x"));
    EXPECT_EQ(memo.selectedText(), QStringLiteral("SELECT A\nFROM"));
    memo.ChangeSelectionCase(false);
    EXPECT_EQ(memo.text(), QStringLiteral("select a\nfrom t\nwhere x"));
    memo.setIndentationsUseTabs(false);
    memo.setIndentationWidth(4);
    memo.setSelection(0, 2, 2, 0); // the third line is not taken in
    // Indenting takes whole lines: with spaces and width 4 each line gains four blanks, and
    // unindenting removes them.
    memo.IndentLines(true);
    EXPECT_EQ(memo.text(), QStringLiteral("    select a\n    from t\nwhere x"));
    memo.IndentLines(false);
    EXPECT_EQ(memo.text(), QStringLiteral("select a\nfrom t\nwhere x"));

    QLineEdit edit;
    edit.setText(QStringLiteral("abc def"));
    edit.setSelection(4, 3);
    // The static ChangeCase works on a QLineEdit's selection too, here def at 4 for 3 characters.
    TluEditCommands::ChangeCase(&edit, true);
    EXPECT_EQ(edit.text(), QStringLiteral("abc DEF"));
}

TEST_F(Editor, editorSettingsColourTheText)
{
    TluEditorOption e;
    e.ReserveColor = 16711680; // blue
    e.CommentColor = 32768;    // green
    e.ConstColor = 255;        // red
    e.ConstBkColor = kColorNone;
    e.CRColor = kColorNone;
    e.EOFColor = 0x00FFFF; // yellow
    TluMemo memo;
    // Colours are Windows-style integers read with red in the low byte: 16711680 is 0xFF0000, so
    // blue. The comment colour goes to both comment styles and the constant colour to
    // single-quoted strings. The reserved words become lexer keyword set 1, lower-cased and
    // blank-separated.
    memo.ApplyEditorOptions(e, {QStringLiteral("SELECT"), QStringLiteral("WITHOUT")});
    TluSqlLexer *lexer = memo.Lexer();
    EXPECT_EQ(lexer->color(QsciLexerSQL::Keyword), QColor(0, 0, 255));
    EXPECT_EQ(lexer->color(QsciLexerSQL::Comment), QColor(0, 128, 0));
    EXPECT_EQ(lexer->color(QsciLexerSQL::CommentLine), QColor(0, 128, 0));
    EXPECT_EQ(lexer->color(QsciLexerSQL::SingleQuotedString), QColor(255, 0, 0));
    // "none" backgrounds take the editor's paper, the system window colour by default.
    EXPECT_EQ(lexer->paper(QsciLexerSQL::Keyword), QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(lexer->color(QsciLexerSQL::Default), QApplication::palette().color(QPalette::Text));
    EXPECT_STREQ(lexer->keywords(1), "select without");
    // A none mark colour gives an invalid QColor.
    EXPECT_FALSE(memo.MarkColor("CR").isValid());
    EXPECT_EQ(memo.MarkColor("EOF"), QColor(255, 255, 0));
    EXPECT_TRUE(memo.marginLineNumbers(0));

    // Turning ShowRecNo off removes the line numbers and narrows margin 0 to nothing.
    e.ShowRecNo = false;
    memo.ApplyEditorOptions(e, {});
    EXPECT_FALSE(memo.marginLineNumbers(0));
    EXPECT_EQ(memo.marginWidth(0), 0);
}

TEST_F(Editor, eachBlankIsMarkedInItsOwnSettingsColour)
{
    struct Case
    {
        int half, full, tab;
        bool halfDots; // the half-width blank is drawn
    };
    const Case cases[] = {
        {kColorNone, 255, kColorNone, false},  // the defaults' way: full-width only
        {32768, kColorNone, kColorNone, true}, // half-width only
        {kColorNone, kColorNone, 12632256, false}, // tabs without blanks
        {32768, 255, 12632256, true},
    };
    for (const Case &c : cases) {
        TluEditorOption e;
        e.SemiSpaceColor = c.half;
        e.SpaceColor = c.full;
        e.TABColor = c.tab;
        TluMemo memo;
        memo.ApplyEditorOptions(e, {});
        // In every case the full-width mark follows SpaceColor, and none gives an invalid colour.
        EXPECT_EQ(memo.MarkColor("Space"), WinColorToQColor(c.full)) << c.half << ' ' << c.full;
        // Whitespace view is on when a half-width or a tab colour is set. With it on, its dots
        // have a size only when the half-width blank has a colour.
        const bool drawn = memo.SendScintilla(QsciScintillaBase::SCI_GETVIEWWS) != 0;
        EXPECT_EQ(drawn && memo.SendScintilla(QsciScintillaBase::SCI_GETWHITESPACESIZE) > 0,
                  c.halfDots)
            << c.half << ' ' << c.full;
        EXPECT_EQ(drawn, c.half != kColorNone || c.tab != kColorNone);
    }
}

struct ColourCase
{
    int value;
    QColor expected; // invalid: none
};

class WinColour : public ::testing::TestWithParam<ColourCase>
{
};

TEST_P(WinColour, readsRedFromTheLowByte)
{
    // Red comes from the low byte, green from the next and blue from the third. So 8421376 is
    // 0x808000, giving (0,128,128), and 0x0000FF is pure red.
    EXPECT_EQ(WinColorToQColor(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, WinColour,
                         ::testing::Values(ColourCase{8421376, QColor(0, 128, 128)},
                                           ColourCase{12632256, QColor(192, 192, 192)},
                                           ColourCase{0x0000FF, QColor(255, 0, 0)},
                                           ColourCase{kColorNone, QColor()}));

TEST(WinColourSystem, systemValuesTakeThePalette)
{
    const QPalette pal = QApplication::palette();
    // The system-colour constants map to palette roles rather than to fixed colours.
    EXPECT_EQ(WinColorToQColor(kColorWindow), pal.color(QPalette::Base));
    EXPECT_EQ(WinColorToQColor(kColorWindowText), pal.color(QPalette::Text));
    EXPECT_EQ(WinColorToQColor(kColorBtnFace), pal.color(QPalette::Button));
    // QColorToWinColor packs the other way: (0,128,128) gives 0x808000, which is 8421376.
    EXPECT_EQ(QColorToWinColor(QColor(0, 128, 128)), 8421376);
}

} // namespace
