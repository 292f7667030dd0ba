#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

// A user-defined command as the menus list it: the file name and what the file says
// about its place and key.
struct TluCommandEntry
{
    QString Name;
    int Seq = 0;      // "SEQ"; 0 when missing or the file cannot be read
    int ShortCut = 0; // "SHORTCUT": virtual-key code + 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt
    bool operator==(const TluCommandEntry &) const = default;
};

// Command order: names ascending ignoring case, then for each position i and every later
// j the two are exchanged when the number at j is smaller than the one at i.
void SortCommandOrder(QList<TluCommandEntry> &entries);

// Every CommonDataDir/USERCMD/*.cmd in command order. A file that cannot be read is
// listed with number 0 and no key.
QList<TluCommandEntry> ListUserCommands();

// The key of a stored shortcut number; empty for 0 or a key code this program does not map.
QKeySequence ShortCutFromInt(int value);

// The stored number of a key pressed with its modifiers; 0 for a key without a code in that
// form (a modifier alone, say). Keypad digits get their own codes (0x60 to 0x69).
int ShortCutToInt(QKeyCombination key);
