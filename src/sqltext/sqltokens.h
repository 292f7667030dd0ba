#pragma once

#include "sqltext/sqlstatement.h"

#include <QString>
#include <QStringList>

// Shared primitives that treat SQL as text: comment stripping and the first-item reader.

// The characters from first to last inclusive (0-based), clamped to the text; empty when last
// lies before first. Every cut of statement text goes through here.
QString cutText(const QString &text, qsizetype first, qsizetype last);

// Tab, line feed, carriage return or space.
inline bool isSqlWhitespace(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\r';
}

// The text without tab, line feed, carriage return and space at both ends.
QString trimSql(const QString &text);

// A remark line: empty after trimming, or REM or REMARK as its first word, in any case.
bool IsRemarkLine(const QString &line);
// Removes leading, then trailing remark lines in place; comments stay.
void StripRemarkLines(QStringList &lines);

// Removes leading and trailing remark lines (empty, REM, REMARK), then comments, in place;
// the lines lose their blanks at both ends, except inside a literal or quoted name.
// With cutAtSemicolon the text ends before the first semicolon outside quotes and comments.
void StripSQLComments(QStringList &lines, bool cutAtSemicolon);
// The same, as one statement (the lines joined by LF) with its tokens: the text is read once.
SqlStatement StripSqlStatement(QStringList lines, bool cutAtSemicolon);

enum TTokenKind { tkNone = 0, tkDelimiter = 1, tkNumber = 2, tkWord = 3, tkString = 4 };

// Comment styles for the readers: 0 "#" line comments; 1 "--" and "/* */"; 2 "//" and "/* */";
// anything else recognises no comments.
enum TCommentStyle { csHash = 0, csDashes = 1, csSlashes = 2 };

// Skips blanks, reads one token from the front of text into token and removes what was read.
TTokenKind NextToken(QString &text, QString &token);

// Skips blanks and comments of the style at the front of text; true when anything was removed.
bool SkipComments(QString &text, int style);

// Reads one item (a token, or a bracketed group with its contents) from the front of text,
// unless text starts with terminator.
void ReadItem(QString &text, const QString &terminator, int style, QString &item);

// ReadItem, skipping items that are a lone tab, line feed or carriage return.
void FirstItem(QString &text, const QString &terminator, int style, QString &item);
