#pragma once

#include <QList>
#include <QString>

class HiRDBSession;

// What the comment check lists of a routine's source: the lines that hold a comment, found
// by the program's SQL scanner, and how to colour a listed line.

// A listed source line. A line holding two "/*" is listed twice.
struct CommentLine
{
    int Number = 0;              // from 1
    QString Text;                // without its line break
    bool StartsInBlock = false;  // the line begins inside a block comment
    bool operator==(const CommentLine &) const = default;
};

// The lines of source that hold "--", "/*" or "*/" as comment marks, or lie (partly) inside
// a block comment. Lines end at CR LF, LF or CR; the text after the last break is a line too.
QList<CommentLine> ScanCommentLines(const QString &source);

// A stretch of a listed line, drawn green when it is comment.
struct CommentSpan
{
    qsizetype Start = 0;
    qsizetype Length = 0;
    bool Comment = false;
    bool operator==(const CommentSpan &) const = default;
};
// The code and comment stretches of one line, covering it.
QList<CommentSpan> CommentSpans(const QString &line, bool startsInBlock);

// An object of the check, as selected in the object list.
struct CommentObject
{
    QString Schema;
    QString Name;
    QString KindWord; // "PROCEDURE", "FUNCTION", ...
    int Kind = 0;
    QString Specific; // the overload; empty: the first of the name
    QString Shown;    // the name as the source window's caption shows it; empty: Name
};

// The objects of a selection: a routine without its specific name stands for every overload,
// each shown with its parameter types when the name has more than one.
QList<CommentObject> CommentObjectsOf(HiRDBSession &session, const QList<CommentObject> &selected);

// One row of the check's grid.
struct CommentRow
{
    QString Name;     // only on the object's first row
    QString KindWord; // only on the object's first row
    QString LineNo;   // "-" for an object without comments
    QString Text;
    // Kept for opening the source and colouring.
    QString ObjectName;
    QString Schema;
    QString ObjectKindWord;
    int Kind = 0;
    bool StartsInBlock = false;
    QString Specific;
    QString ShownName; // in the source window's caption
    bool operator==(const CommentRow &) const = default;
};

// The caption of the source window that shows the row's object.
QString CommentSourceCaption(const CommentRow &row, const QString &dataSource);

// The text of the row of an object without comments.
QString NoCommentText();

// The grid rows of one object: one per listed line, or the no-comment row.
QList<CommentRow> CommentRows(const CommentObject &object, const QString &source);

// The routine type letter of a kind word: "P", "F", else "X".
QString RoutineTypeOf(const QString &kindWord);
// The routine's stored source (empty when the dictionary has none): the object's overload,
// in the lines the source window shows (broken when kaigyo is on, trimmed at both ends).
QString LoadRoutineSource(HiRDBSession &session, const CommentObject &object, bool kaigyo);

// The clipboard text of the rows (without the header): fields as CSV quotes them, a line
// break inside a field becomes one blank, every line ends in CR LF.
QString CommentClipboardText(const QList<QStringList> &rows, QChar separator);

// A new workbook with every cell of the grid (header row included) at (row + 1, column + 1),
// as text, CR LF inside a cell made one blank, column 4 100 wide, saved as target (replacing
// it only once complete). Throws XlsxError.
void WriteCommentWorkbook(const QList<QStringList> &grid, const QString &target);
