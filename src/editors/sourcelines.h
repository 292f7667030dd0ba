#pragma once

#include <QString>
#include <QStringList>

// A stored source text that the dictionary gives as one line (views, routines, triggers)
// broken into lines for the source page: with kaigyo on and a text that holds no line feed
// and is not blank, every ";" is followed by CR LF, every word BEGIN (any case) is put on a
// line of its own and every block comment is followed by CR LF. Only statement text is
// broken: inside literals, quoted names and comments, and inside longer words (BEGIN_DATE),
// nothing changes. Other texts are unchanged.
QString BreakSourceLines(const QString &text, bool kaigyo);

// The text without blanks, tabs and line breaks at both ends (inside it nothing changes).
QString TrimSource(const QString &text);

// The text's lines, whatever line breaks it uses (CR LF, LF or CR).
QStringList SourceTextLines(const QString &text);

// The source page's lines of stored source rows: each row broken into lines as
// BreakSourceLines does, trimmed at both ends, the rows one after the other.
QStringList StoredSourceLines(const QStringList &rows, bool kaigyo);
