#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A line diff of two texts by their longest common subsequence, and its side-by-side rows.

enum class DiffOp { Same, Removed, Added };

// One line of the edit script: Removed lines are the left text's, Added the right's. Line
// numbers count from 1; the side a line is not on has 0.
struct DiffLine
{
    DiffOp Op = DiffOp::Same;
    QString Text;
    int LeftNo = 0;
    int RightNo = 0;
    bool operator==(const DiffLine &) const = default;
};

// The shortest edit script from left to right; removals come before additions where both
// touch the same place.
QList<DiffLine> DiffTextLines(const QStringList &left, const QStringList &right);

enum class SideKind { Same, Changed, LeftOnly, RightOnly };

// One row of the side-by-side view: a run of removals next to the additions that follow it
// pairs up as Changed rows; the rest stand alone.
struct SideBySideRow
{
    SideKind Kind = SideKind::Same;
    QString Left;
    QString Right;
    int LeftNo = 0; // 0 where the row has no line on that side
    int RightNo = 0;
    bool operator==(const SideBySideRow &) const = default;
};
QList<SideBySideRow> SideBySide(const QList<DiffLine> &diff);

// The text as compared: each line without the blanks at its end, and no blank lines at the end
// of the text.
QStringList NormalizeTextLines(const QStringList &lines);
