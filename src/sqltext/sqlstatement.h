#pragma once

#include "sqltext/sqlscanner.h"
#include "sqltext/statementclass.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// One statement with what the scanner read in it. A run reads its statement once: the kind,
// the parameters, the row-limit rewrite and the server adapter all take these tokens, and a
// rewrite hands its result on with tokens again (SqlStatementBuilder), so no step reads the
// text a second time.
class SqlStatement
{
public:
    SqlStatement() = default;
    // Scans the text: the one reading of it.
    explicit SqlStatement(const QString &text);
    // A text whose tokens were already read; they must be the scanner's tokens of this text.
    SqlStatement(const QString &text, const QList<SqlToken> &tokens);

    const QString &text() const { return m_text; }
    const QList<SqlToken> &tokens() const { return m_tokens; }
    QStringView textOf(const SqlToken &token) const
    {
        return QStringView(m_text).mid(token.start, token.length);
    }
    // The tokens that are statement text: comments left out.
    QList<SqlToken> codeTokens() const;

    // What running it may do (see ClassifyStatement).
    SqlStatementClass kind() const { return m_kind; }
    // The first token upper-cased when it is a word (comments before it skipped), else "".
    const QString &firstWord() const { return m_firstWord; }
    // Indexes into tokens() of the :NAME markers, in order.
    const QList<qsizetype> &parameters() const { return m_parameters; }
    QStringList parameterNames() const;
    // The text with each marker replaced by "?", as the driver takes it.
    QString driverText() const;
    // True when the text ends inside a literal, quoted name or block comment.
    bool endsOpen() const;

    bool operator==(const SqlStatement &other) const
    {
        return m_text == other.m_text && m_tokens == other.m_tokens;
    }

private:
    void read();

    QString m_text;
    QList<SqlToken> m_tokens;
    SqlStatementClass m_kind = SqlStatementClass::Other;
    QString m_firstWord;
    QList<qsizetype> m_parameters;
};

// Puts a statement together from pieces of others, whose tokens are carried over, and new
// text, of which only that text is scanned. Where two pieces meet so that the scanner could
// read them otherwise (joined words, a line comment or an open literal before more text, a
// cut through a token), the result is scanned whole instead.
class SqlStatementBuilder
{
public:
    // New text.
    SqlStatementBuilder &append(const QString &text);
    // The characters [from, to) of a statement.
    SqlStatementBuilder &append(const SqlStatement &statement, qsizetype from, qsizetype to);
    SqlStatementBuilder &append(const SqlStatement &statement)
    {
        return append(statement, 0, statement.text().size());
    }
    const QString &text() const { return m_text; }
    SqlStatement take();

private:
    void appendTokens(QStringView text, const QList<SqlToken> &tokens);

    QString m_text;
    QList<SqlToken> m_tokens;
    bool m_rescan = false;
};

// Statement text with its :NAME markers replaced by "?" for the driver, and the names in
// order of appearance (a name used twice appears twice). Markers inside literals, quoted
// names and comments are text, as is a "::" pair.
struct ParameterText
{
    QString sql;
    QStringList names;
};
ParameterText ScanParameters(const QString &sql);

// The class of the text as one statement; a ";" followed by more text makes it Other.
SqlStatementClass ClassifyStatement(const QString &sql);
