/*
 * Tests the non-GUI side of user commands: the XML file that WriteUserCommand writes and that
 * LoadUserCommand, ListUserCommands and ReadUserCommand read back, and TluUserCommandEditor, which
 * keeps the sorted entry list, the shown index and the changed flag behind the dialog. The fixture
 * sets up globals on a temporary environment and gives raw access to the .cmd files in the usercmd
 * folder. Editor tests follow the dialog's order of calls: LoadList, Show an index into a
 * TluUserCommand, SetChanged after edits, then Actions, Save, Add or Delete. Save and Add return a
 * problem that tests false on success. The last table checks the mapping between key combinations
 * and stored numbers.
 */
#include "base/globals.h"
#include "base/ludoc.h"
#include "app/usercmdedit.h"
#include "catalogue/usercommand.h"
#include "tempenv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class UserCommandFiles : public ::testing::Test
{
protected:
    void SetUp() override { InitGlobals(env.settingsFile()); }
    void TearDown() override { FreeGlobals(); }

    QString dir() const { return CommonDataDir + QStringLiteral("usercmd"); }
    QString fileOf(const QString &name) const
    {
        return dir() + u'/' + name + QStringLiteral(".cmd");
    }
    // The folder may not exist yet when no command has been written, so it is created first.
    void writeRaw(const QString &name, const QByteArray &bytes)
    {
        QDir().mkpath(dir());
        QFile f(fileOf(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readRaw(const QString &name) const
    {
        QFile f(fileOf(name));
        // A missing file reads as empty bytes, so the comparison fails instead of the test
        // crashing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static TluUserCommand command(const QString &name, int seq, const QString &sql)
    {
        TluUserCommand c;
        c.Name = name;
        c.Seq = seq;
        c.SQL = sql;
        return c;
    }
    static QStringList names(const TluUserCommandEditor &editor)
    {
        QStringList out;
        for (const TluCommandEntry &e : editor.Entries())
            out << e.Name;
        return out;
    }

    TempEnvironment env;
};

// The file keeps the name with its spaces and writes attributes in a fixed order, with flags as
// 0/1. & is escaped, and each SQL line break, whether \n or \r, is written as a CR LF pair of
// character references.
TEST_F(UserCommandFiles, writesTheAttributesInOrderWithTheNameAsTypedAndCrLfLines)
{
    TluUserCommand c = command(QStringLiteral(" 集計 "), 3,
                               QStringLiteral("SELECT *\nFROM &OWNER.&NAME\rWHERE 1=1"));
    c.ShortCut = 0x4046;
    c.Dialog = true;
    c.IgnoreErrors = true;
    WriteUserCommand(c);

    EXPECT_EQ(QString::fromUtf8(readRaw(QStringLiteral(" 集計 "))),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<LUDOC LUDOC-VERSION=\"2\">\n"
                             "  <USERCMD SEQ=\"3\" NAME=\" 集計 \" SHORTCUT=\"16454\" DIALOG=\"1\" "
                             "SQLWINDOW=\"0\" ERROR=\"1\" SQL=\"SELECT *&#13;&#10;FROM "
                             "&amp;OWNER.&amp;NAME&#13;&#10;WHERE 1=1\" />\n"
                             "</LUDOC>\n"));
    // What the runner and the menu read from it.
    const std::optional<UserCommand> run = LoadUserCommand(QStringLiteral(" 集計 "));
    ASSERT_TRUE(run.has_value());
    EXPECT_TRUE(run->Dialog);
    EXPECT_FALSE(run->SqlWindow);
    EXPECT_TRUE(run->IgnoreErrors);
    // Both the lone \n and the lone \r come back as \r\n.
    EXPECT_EQ(run->SQL, QStringLiteral("SELECT *\r\nFROM &OWNER.&NAME\r\nWHERE 1=1"));
    EXPECT_EQ(ListUserCommands(), (QList<TluCommandEntry>{{QStringLiteral(" 集計 "), 3, 0x4046}}));
    TluUserCommand back;
    ReadUserCommand(QStringLiteral(" 集計 "), back);
    // Apart from the normalized line breaks, ReadUserCommand gives back exactly the command that
    // was written.
    c.SQL = run->SQL;
    EXPECT_EQ(back, c);
}

TEST_F(UserCommandFiles, missingAttributesReadAsZeroAndEmpty)
{
    // "late" has a number but no SQL; "plain" is a version-1 file with no SEQ and DIALOG="5".
    writeRaw(QStringLiteral("late"), "<LUDOC LUDOC-VERSION=\"2\"><USERCMD SEQ=\"1\"/></LUDOC>");
    writeRaw(QStringLiteral("plain"),
             "<LUDOC LUDOC-VERSION=\"1\"><USERCMD SQL=\"SELECT 1\" DIALOG=\"5\"/></LUDOC>");
    TluUserCommandEditor editor;
    editor.LoadList();
    // No SEQ sorts as 0, before "late" with 1.
    EXPECT_EQ(names(editor), (QStringList{"plain", "late"}));
    TluUserCommand c;
    editor.Show(0, c);
    TluUserCommand expected = command(QStringLiteral("plain"), 0, QStringLiteral("SELECT 1"));
    expected.Dialog = true; // any non-zero number counts as set
    EXPECT_EQ(c, expected);
    EXPECT_EQ(c.ShortCut, 0);
}

struct UnreadableCase
{
    const char *label;
    QByteArray bytes;
    bool formatError; // else the version error
};

void PrintTo(const UnreadableCase &c, std::ostream *os)
{
    *os << c.label;
}

class UnreadableCommand : public UserCommandFiles,
                          public ::testing::WithParamInterface<UnreadableCase>
{
};

// Whatever the error, the bad file is listed by name with number 0, after "good" with -2. Show
// throws, but it still fills in the name, clears the leftover SQL and marks the entry as shown. An
// edit and Save can then replace the file with a readable one.
TEST_P(UnreadableCommand, isListedWithNumberZeroAndShowsItsNameOnly)
{
    writeRaw(QStringLiteral("bad"), GetParam().bytes);
    writeRaw(QStringLiteral("good"),
             "<LUDOC LUDOC-VERSION=\"2\"><USERCMD SEQ=\"-2\" SQL=\"SELECT 1\"/></LUDOC>");
    TluUserCommandEditor editor;
    editor.LoadList();
    ASSERT_EQ(names(editor), (QStringList{"good", "bad"}));
    EXPECT_EQ(editor.Entries().at(1).Seq, 0);

    TluUserCommand c;
    c.SQL = QStringLiteral("left over");
    if (GetParam().formatError)
        EXPECT_THROW(editor.Show(1, c), EDocFormat);
    else
        EXPECT_THROW(editor.Show(1, c), EDocVersion);
    EXPECT_EQ(c, command(QStringLiteral("bad"), 0, QString()));
    // Still the shown entry, so typing and 保存 write a valid document over it.
    EXPECT_EQ(editor.Shown(), 1);
    EXPECT_FALSE(editor.Changed());
    c.SQL = QStringLiteral("SELECT 2");
    editor.SetChanged();
    ASSERT_TRUE(editor.Actions(c.Name).Save);
    EXPECT_FALSE(editor.Save(c));
    EXPECT_EQ(LoadUserCommand(QStringLiteral("bad"))->SQL, QStringLiteral("SELECT 2"));
}

// Non-XML and empty bytes raise the format error; a wrong root element or version 2.5 raises the
// version error.
INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableCommand,
    ::testing::Values(UnreadableCase{"notXml", "not xml", true}, UnreadableCase{"empty", "", true},
                      UnreadableCase{"wrongRoot", "<DOC><USERCMD SEQ=\"4\"/></DOC>", false},
                      UnreadableCase{"newer",
                                     "<LUDOC LUDOC-VERSION=\"2.5\"><USERCMD SEQ=\"4\"/></LUDOC>",
                                     false}),
    [](const auto &info) { return std::string(info.param.label); });

struct CheckCase
{
    const char *label;
    const char *name;
    const char *sql;
    const char *message; // "" when accepted
    TCommandField field;
};

void PrintTo(const CheckCase &c, std::ostream *os)
{
    *os << c.label;
}

class CommandCheck : public UserCommandFiles, public ::testing::WithParamInterface<CheckCase>
{
};

// A blank name or SQL is refused with a message and the field to focus; nothing is written and no
// entry is added.
TEST_P(CommandCheck, refusesBlankNameOrSqlWithoutWriting)
{
    const CheckCase p = GetParam();
    TluUserCommandEditor editor;
    editor.LoadList();
    const TluCommandProblem problem =
        editor.Add(command(QString::fromUtf8(p.name), 1, QString::fromUtf8(p.sql)));
    EXPECT_EQ(problem.Message, QString::fromUtf8(p.message));
    EXPECT_EQ(problem.Field, p.field);
    // An empty expected message marks the accepted case.
    const bool accepted = *p.message == '\0';
    EXPECT_EQ(QFile::exists(fileOf(QString::fromUtf8(p.name))), accepted);
    EXPECT_EQ(editor.Entries().size(), accepted ? 1 : 0);
}

// The name is checked before the SQL, so bothEmpty reports the name. Blank means whitespace only,
// tab, CR and LF included, while " x " has real text and is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandCheck,
    ::testing::Values(
        CheckCase{"emptyName", "", "SELECT 1", "名前を入力して下さい。", TCommandField::Name},
        CheckCase{"blankName", " \t ", "SELECT 1", "名前を入力して下さい。", TCommandField::Name},
        CheckCase{"bothEmpty", "", "", "名前を入力して下さい。", TCommandField::Name},
        CheckCase{"emptySql", "a", "", "ＳＱＬ文を入力して下さい。", TCommandField::Sql},
        CheckCase{"blankSql", "a", " \r\n\t", "ＳＱＬ文を入力して下さい。", TCommandField::Sql},
        CheckCase{"accepted", "a", " x ", "", TCommandField::None}),
    [](const auto &info) { return std::string(info.param.label); });

// After renaming the shown entry only Add is offered. Add writes B and leaves A's file alone. The
// shown index and reference name move to B and the changed flag clears, and a reload from disk
// still finds both.
TEST_F(UserCommandFiles, aRenamedCommandIsOnlyStoredByAddAndBothFilesStay)
{
    WriteUserCommand(command(QStringLiteral("A"), 1, QStringLiteral("SELECT 'a'")));
    TluUserCommandEditor editor;
    editor.LoadList();
    TluUserCommand c;
    editor.Show(0, c);
    c.Name = QStringLiteral("B");
    c.SQL = QStringLiteral("SELECT 'b'");
    editor.SetChanged();
    const TluCommandActions actions = editor.Actions(c.Name);
    EXPECT_FALSE(actions.Save);
    EXPECT_TRUE(actions.Add);

    EXPECT_FALSE(editor.Add(c));
    EXPECT_EQ(names(editor), (QStringList{"A", "B"}));
    EXPECT_EQ(editor.Shown(), 1);
    EXPECT_EQ(editor.ReferenceName(), QStringLiteral("B"));
    EXPECT_FALSE(editor.Changed());
    EXPECT_EQ(LoadUserCommand(QStringLiteral("A"))->SQL, QStringLiteral("SELECT 'a'"));
    EXPECT_EQ(LoadUserCommand(QStringLiteral("B"))->SQL, QStringLiteral("SELECT 'b'"));
    editor.LoadList();
    EXPECT_EQ(names(editor), (QStringList{"A", "B"}));
}

// Names are compared without case. "WEEKLY" clashes with another entry and is refused, with the
// edits still pending. "daily" matches the shown entry, so Add overwrites Daily's file; the entry
// keeps the listed name "Daily", and its new number 5 sorts it after Weekly's 2.
TEST_F(UserCommandFiles, addWithTheShownNameOverwritesAndAnotherEntrysNameIsRefused)
{
    WriteUserCommand(command(QStringLiteral("Daily"), 1, QStringLiteral("SELECT 1")));
    WriteUserCommand(command(QStringLiteral("Weekly"), 2, QStringLiteral("SELECT 2")));
    TluUserCommandEditor editor;
    editor.LoadList();
    TluUserCommand c;
    editor.Show(0, c);

    // Another entry's name, in other case: refused, nothing written.
    c.Name = QStringLiteral("WEEKLY");
    c.SQL = QStringLiteral("SELECT 9");
    editor.SetChanged();
    const TluCommandProblem refused = editor.Add(c);
    EXPECT_EQ(refused.Message, QStringLiteral("同名のコマンドが既に存在しています。"));
    EXPECT_EQ(refused.Field, TCommandField::Name);
    EXPECT_TRUE(editor.Changed());
    EXPECT_EQ(LoadUserCommand(QStringLiteral("Weekly"))->SQL, QStringLiteral("SELECT 2"));

    // The shown entry's own name, in other case: replaces its file, no second entry.
    c.Name = QStringLiteral("daily");
    c.Seq = 5;
    EXPECT_FALSE(editor.Add(c));
    EXPECT_EQ(names(editor), (QStringList{"Weekly", "Daily"}));
    EXPECT_EQ(editor.Entries().at(1).Seq, 5);
    EXPECT_EQ(editor.Shown(), 1);
    editor.LoadList();
    EXPECT_EQ(names(editor), (QStringList{"Weekly", "Daily"}));
    EXPECT_EQ(LoadUserCommand(QStringLiteral("Daily"))->SQL, QStringLiteral("SELECT 9"));
}

// A slash, a parent step or a question mark cannot form a file name. Save throws ELuError, adds no
// entry, keeps the change pending, and no .cmd file appears anywhere under the data folder.
TEST_F(UserCommandFiles, aNameThatCannotBeAFileNameFailsAndLeavesTheList)
{
    TluUserCommandEditor editor;
    editor.LoadList();
    for (const QString &name :
         {QStringLiteral("a/b"), QStringLiteral("../x"), QStringLiteral("what?")}) {
        editor.SetChanged();
        EXPECT_THROW(editor.Save(command(name, 0, QStringLiteral("SELECT 1"))), ELuError)
            << name.toStdString();
        EXPECT_TRUE(editor.Entries().isEmpty());
        EXPECT_TRUE(editor.Changed());
    }
    QDirIterator files(CommonDataDir, {QStringLiteral("*.cmd")}, QDir::Files,
                       QDirIterator::Subdirectories);
    EXPECT_FALSE(files.hasNext()) << files.next().toStdString();
}

// After the last delete, Show(-1) yields a default command, Actions equals a default-constructed
// set, and a second Delete returns false.
TEST_F(UserCommandFiles, deletingTheLastCommandLeavesAnEmptyList)
{
    WriteUserCommand(command(QStringLiteral("only"), 0, QStringLiteral("SELECT 1")));
    TluUserCommandEditor editor;
    editor.LoadList();
    TluUserCommand c;
    editor.Show(0, c);
    EXPECT_TRUE(editor.Actions(c.Name).Delete);
    EXPECT_TRUE(editor.Delete());
    EXPECT_FALSE(QFile::exists(fileOf(QStringLiteral("only"))));
    EXPECT_TRUE(editor.Entries().isEmpty());
    editor.Show(-1, c);
    EXPECT_EQ(c, TluUserCommand());
    EXPECT_EQ(editor.Actions(QString()), TluCommandActions());
    EXPECT_FALSE(editor.Delete());
}

// Raising A's number to 3 sorts it after B's 2, and the shown index follows A to row 1.
TEST_F(UserCommandFiles, savingANewNumberResortsAndKeepsTheEntryShown)
{
    WriteUserCommand(command(QStringLiteral("A"), 1, QStringLiteral("SELECT 1")));
    WriteUserCommand(command(QStringLiteral("B"), 2, QStringLiteral("SELECT 2")));
    TluUserCommandEditor editor;
    editor.LoadList();
    TluUserCommand c;
    editor.Show(0, c);
    c.Seq = 3;
    editor.SetChanged();
    ASSERT_TRUE(editor.Actions(c.Name).Save);
    EXPECT_FALSE(editor.Save(c));
    EXPECT_EQ(names(editor), (QStringList{"B", "A"}));
    EXPECT_EQ(editor.Shown(), 1);
}

struct ActionCase
{
    const char *label;
    bool shown;
    bool changed;
    const char *typed;
    TluCommandActions expected; // Save, Add, Delete, Revert, Exit
};

void PrintTo(const ActionCase &c, std::ostream *os)
{
    *os << c.label;
}

class CommandActions : public UserCommandFiles, public ::testing::WithParamInterface<ActionCase>
{
};

// The test shows index 0 or none, optionally marks a change, and asks for the actions with the
// typed name. Asking before showing another index follows the changed flag, and showing the same
// index never asks.
TEST_P(CommandActions, followTheSelectionTheEditsAndTheName)
{
    const ActionCase p = GetParam();
    WriteUserCommand(command(QStringLiteral("Cmd"), 0, QStringLiteral("SELECT 1")));
    TluUserCommandEditor editor;
    editor.LoadList();
    TluUserCommand c;
    editor.Show(p.shown ? 0 : -1, c);
    if (p.changed)
        editor.SetChanged();
    EXPECT_EQ(editor.Actions(QString::fromUtf8(p.typed)), p.expected);
    EXPECT_EQ(editor.AsksBeforeShowing(p.shown ? -1 : 0), p.changed);
    EXPECT_FALSE(editor.AsksBeforeShowing(editor.Shown()));
}

// Save needs a change and a typed name equal, case included, to the shown entry's; otherCase "CMD"
// therefore allows only Add. Add and Revert need a change, Delete needs a shown entry, and Exit is
// allowed in every case.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandActions,
    ::testing::Values(
        ActionCase{"shownUnchanged", true, false, "Cmd", {false, false, true, false, true}},
        ActionCase{"shownChanged", true, true, "Cmd", {true, true, true, true, true}},
        ActionCase{"renamed", true, true, "Cmd2", {false, true, true, true, true}},
        ActionCase{"otherCase", true, true, "CMD", {false, true, true, true, true}},
        ActionCase{"noneUnchanged", false, false, "", {false, false, false, false, true}},
        ActionCase{"noneChanged", false, true, "", {false, true, false, true, true}}),
    [](const auto &info) { return std::string(info.param.label); });

struct KeyCase
{
    const char *label;
    QKeyCombination key;
    int stored;
};

void PrintTo(const KeyCase &c, std::ostream *os)
{
    *os << c.label;
}

class ShortCutKeys : public ::testing::TestWithParam<KeyCase>
{
};

// The numbers must match both ways. The reverse check skips combinations with the keypad modifier,
// Backtab and Enter, and those stored as 0.
TEST_P(ShortCutKeys, pressedKeyGivesTheStoredNumberAndBack)
{
    const KeyCase p = GetParam();
    EXPECT_EQ(ShortCutToInt(p.key), p.stored);
    if (p.stored != 0 && !p.key.keyboardModifiers().testFlag(Qt::KeypadModifier) &&
        p.key.key() != Qt::Key_Backtab && p.key.key() != Qt::Key_Enter) {
        EXPECT_EQ(ShortCutFromInt(p.stored), QKeySequence(p.key));
    }
}

// A modifier alone, or a key with no mapping such as Ctrl+;, stores 0. Ctrl+7 gives 0x4037, while
// keypad Ctrl+3 gives 0x4063, so the keypad digit does not share the plain digit's low value.
INSTANTIATE_TEST_SUITE_P(
    Keys, ShortCutKeys,
    ::testing::Values(KeyCase{"ctrlF", Qt::CTRL | Qt::Key_F, 0x4046},
                      KeyCase{"letterAlone", QKeyCombination(Qt::Key_Q), 0x51},
                      KeyCase{"shiftAltF5", Qt::SHIFT | Qt::ALT | Qt::Key_F5, 0xA074},
                      KeyCase{"ctrlShiftF24", Qt::CTRL | Qt::SHIFT | Qt::Key_F24, 0x6087},
                      KeyCase{"ctrlDigit", Qt::CTRL | Qt::Key_7, 0x4037},
                      KeyCase{"keypadDigit",
                              QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_3),
                              0x4063},
                      KeyCase{"altDelete", Qt::ALT | Qt::Key_Delete, 0x802E},
                      KeyCase{"ctrlHome", Qt::CTRL | Qt::Key_Home, 0x4024},
                      KeyCase{"backtab", Qt::SHIFT | Qt::Key_Backtab, 0x2009},
                      KeyCase{"keypadEnter", Qt::CTRL | Qt::Key_Enter, 0x400D},
                      KeyCase{"modifierAlone", Qt::CTRL | Qt::Key_Control, 0},
                      KeyCase{"unmappedKey", Qt::CTRL | Qt::Key_Semicolon, 0}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
