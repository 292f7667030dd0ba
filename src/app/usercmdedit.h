#pragma once

#include "base/usercmdorder.h"

#include <QList>
#include <QString>

// The user-defined command editor without its widgets: the command files, the list in
// command order, which entry is shown, the edit state, the checks and the enabling rules.

// One command as the editor shows and stores it.
struct TluUserCommand
{
    QString Name; // as typed; the file name is what counts when reading
    int Seq = 0;
    int ShortCut = 0; // virtual-key code + 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt; 0 for none
    bool Dialog = false;
    bool SqlWindow = false;
    bool IgnoreErrors = false;
    QString SQL;
    bool operator==(const TluUserCommand &) const = default;
};

// The field a refused save puts the focus on.
enum class TCommandField { None, Name, Sql };

// Why a save was refused: the warning to show and the field to focus. Empty when accepted.
struct TluCommandProblem
{
    QString Message;
    TCommandField Field = TCommandField::None;
    explicit operator bool() const { return !Message.isEmpty(); }
};

// Enabled states of the tool-bar actions.
struct TluCommandActions
{
    bool Save = false;
    bool Add = false;
    bool Delete = false;
    bool Revert = false;
    bool Exit = true;
    bool operator==(const TluCommandActions &) const = default;
};

// Fills cmd from the file of the named command: the name first, then the attributes
// (missing ones read as 0 or empty). Throws EDocFormat or EDocVersion, leaving in cmd what
// was filled before the failure.
void ReadUserCommand(const QString &name, TluUserCommand &cmd);

// Writes cmd to CommonDataDir/usercmd/<name as typed>.cmd, creating the folder and replacing
// an existing file (found ignoring case). SQL lines are joined by CR LF. Throws ELuError
// when the name cannot be a file name or the file cannot be written.
void WriteUserCommand(const TluUserCommand &cmd);

// Removes the file of the named command; false when it could not be removed.
bool DeleteUserCommand(const QString &name);

// The checks before a save: a name that is not blank, SQL that is not blank.
TluCommandProblem CheckUserCommand(const TluUserCommand &cmd);

class TluUserCommandEditor
{
public:
    // Reads the entries from the folder in command order. Shows nothing: call Show next.
    void LoadList();
    const QList<TluCommandEntry> &Entries() const { return m_entries; }
    // Position of the entry with this name (ignoring case), -1 when none.
    int IndexOf(const QString &name) const;

    // Index of the entry whose data are shown, -1 for none.
    int Shown() const { return m_shown; }
    // The name as it was shown; 保存 only overwrites while the typed name equals it.
    QString ReferenceName() const { return m_reference; }
    bool Changed() const { return m_changed; }
    void SetChanged() { m_changed = true; }

    // Shows an entry (-1: none): cmd is cleared and filled from the file; the shown name
    // becomes the reference and Changed is cleared. A file that cannot be read is still
    // shown with what was read, then the error is rethrown.
    void Show(int index, TluUserCommand &cmd);

    // SaveCommand: checks, writes, then updates or adds the entry, re-sorts and shows the
    // saved entry as current. A refused save changes nothing; a failed write throws and
    // leaves the list as it was.
    TluCommandProblem Save(const TluUserCommand &cmd);
    // 追加: refuses a name that another entry than the shown one has, then saves.
    TluCommandProblem Add(const TluUserCommand &cmd);
    // Deletes the shown entry's file and reloads the list. false when nothing was removed.
    bool Delete();

    // Whether showing another entry must first ask about unsaved edits.
    bool AsksBeforeShowing(int index) const { return m_changed && index != m_shown; }
    TluCommandActions Actions(const QString &typedName) const;

private:
    QList<TluCommandEntry> m_entries;
    int m_shown = -1;
    QString m_reference;
    bool m_changed = false;
};
