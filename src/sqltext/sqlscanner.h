#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The one reader of SQL text: every splitter, rewriter, formatter and analyser finds
// literals, quoted names, comments and parameters through it, so they agree on where each
// one ends. Blanks are space, tab, CR and LF.

enum class SqlTokenKind {
    Word,         // name or keyword: characters that are neither blank, quote nor ASCII punctuation
    Number,       // 12, 1.5, .5, 1.5E-3 (a sign before it is an operator)
    Parameter,    // :NAME
    Operator,     // one punctuation character, or <> <= >= != ^= || ::
    Literal,      // '...' with '' inside, also X'..' and N'..'
    QuotedName,   // "..." with "" inside
    LineComment,  // -- up to (not including) the line break
    BlockComment, // /* ... */, not nested
};

// One token; start and length in UTF-16 units of the scanned text. A literal, quoted name or
// block comment left open runs to the end of the text.
struct SqlToken
{
    SqlTokenKind kind;
    qsizetype start;
    qsizetype length;
    qsizetype end() const { return start + length; }
    bool operator==(const SqlToken &) const = default;
};

// The tokens of the text in order; the blanks between them are not tokens.
QList<SqlToken> ScanSqlTokens(QStringView sql);

// True for tokens that are not statement text: comments.
inline bool IsSqlComment(SqlTokenKind kind)
{
    return kind == SqlTokenKind::LineComment || kind == SqlTokenKind::BlockComment;
}

// True when the token is a literal, quoted name or block comment left open: it runs to the
// end of the text, so nothing may be written after it.
bool IsSqlTokenOpen(QStringView sql, const SqlToken &token);

// Lexical view that tells statement text apart from what must never be rewritten.
enum class SqlRunKind { Code, Literal, QuotedName, LineComment, BlockComment };

// A stretch of text of one kind; start and length in UTF-16 units of the scanned text.
struct SqlRun
{
    SqlRunKind kind;
    qsizetype start;
    qsizetype length;
    bool operator==(const SqlRun &) const = default;
};

// Consecutive runs covering the whole text; blanks belong to code runs, and the prefix
// letter of X'..' stays code.
QList<SqlRun> ScanSqlRuns(const QString &sql);

// Letters, digits and "_", "#", "@", "$": what a name or keyword is made of.
bool IsSqlNameChar(QChar c);
