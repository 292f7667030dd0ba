#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Cuts lines of SQL into statements at separator lines. A line that would match the separator
// but lies inside a literal, a quoted name, a block comment or the BEGIN ... END body of a
// CREATE PROCEDURE, FUNCTION or TRIGGER belongs to the statement. A remark line (REM, REMARK)
// outside a literal or comment is not read as statement text.

// How a line is compared with the separator; each caller keeps the rule it has always had.
enum class SeparatorRule {
    Exact,          // the line equals the separator (statement lists of the DDL run)
    Trimmed,        // the line without blanks at both ends equals the separator, case kept
    TrimmedAnyCase, // both trimmed, letter case ignored; an empty separator matches nothing
};

bool IsSeparatorLine(const QString &line, const QString &separator, SeparatorRule rule);

// One statement's lines and where they stand in the lines that were split (0-based; lastLine
// is the separator line that ended it, or the last line of the text).
struct TluStatementLines
{
    QStringList lines;
    int firstLine = 0;
    int lastLine = 0;
    bool operator==(const TluStatementLines &) const = default;
};

// The statements in order. Every separator line ends one (possibly empty) statement; the lines
// after the last separator form the final one.
QList<TluStatementLines> SplitSqlLines(const QStringList &lines, const QString &separator,
                                       SeparatorRule rule);

// The statements' texts (lines joined by "\n"), leaving out those that are only blanks.
QStringList SplitSqlStatements(const QStringList &lines, const QString &separator,
                               SeparatorRule rule);
