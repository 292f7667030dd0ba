#include "sqltext/sqlsplitter.h"

#include "sqltext/sqlscanner.h"
#include "sqltext/sqltokens.h"

#include <algorithm>

namespace {

bool isBlankText(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
    });
}

// Lexical state carried from line to line within one statement. The split reads line by line
// with the scanner because separator and REM lines are found per line, before there is a
// statement; the statement itself is then read once (SqlStatement) for the rest of its run.
class StatementState
{
public:
    // True when the next line starts in statement text and outside any routine body, so it
    // may be a separator line.
    bool atTopLevel()
    {
        resolveEnd(QString());
        return m_open.isEmpty() && m_depth == 0;
    }

    void feed(const QString &line)
    {
        // A remark line outside any literal or comment is no statement text: a quote in
        // "REM don't drop" opens nothing.
        if (m_open.isEmpty() && IsRemarkLine(line))
            return;
        // An open literal, quoted name or comment goes on: scan the line behind its opener.
        const QString text = m_open + line;
        const qsizetype shift = m_open.size();
        m_open.clear();
        const QList<SqlToken> tokens = ScanSqlTokens(text);
        for (const SqlToken &t : tokens) {
            if (t.kind == SqlTokenKind::Word && t.start >= shift)
                word(QStringView(text).mid(t.start, t.length).toString().toUpper());
            else if (t.kind != SqlTokenKind::LineComment && t.kind != SqlTokenKind::BlockComment)
                resolveEnd(QString());
        }
        if (!tokens.isEmpty())
            m_open = opener(text, tokens.last());
    }

private:
    // The text that reopens the token when it is left open at the end of a line.
    static QString opener(const QString &text, const SqlToken &t)
    {
        if (!IsSqlTokenOpen(text, t))
            return QString();
        if (t.kind == SqlTokenKind::BlockComment)
            return QStringLiteral("/*");
        return t.kind == SqlTokenKind::Literal ? QStringLiteral("'") : QStringLiteral("\"");
    }

    void word(const QString &w)
    {
        resolveEnd(w);
        if (m_words.size() < 5) {
            m_words.append(w);
            static const QStringList kinds{QStringLiteral("PROCEDURE"),
                                           QStringLiteral("FUNCTION"), QStringLiteral("TRIGGER")};
            if (m_words.first() == QLatin1StringView("CREATE") && kinds.contains(w))
                m_routine = true;
        }
        if (!m_routine)
            return;
        if (w == QLatin1StringView("BEGIN") || w == QLatin1StringView("CASE"))
            ++m_depth;
        else if (w == QLatin1StringView("END"))
            m_endPending = true;
    }

    // END closes a BEGIN or CASE block unless it ends a loop or IF (END IF, END LOOP, ...).
    void resolveEnd(const QString &next)
    {
        if (!m_endPending)
            return;
        m_endPending = false;
        static const QStringList loops{QStringLiteral("IF"), QStringLiteral("LOOP"),
                                       QStringLiteral("FOR"), QStringLiteral("WHILE"),
                                       QStringLiteral("REPEAT")};
        if (!loops.contains(next))
            m_depth = std::max(0, m_depth - 1);
    }

    QString m_open;
    QStringList m_words;
    bool m_routine = false;
    bool m_endPending = false;
    int m_depth = 0;
};

} // namespace

bool IsSeparatorLine(const QString &line, const QString &separator, SeparatorRule rule)
{
    switch (rule) {
    case SeparatorRule::Exact:
        return line == separator;
    case SeparatorRule::Trimmed:
        return line.trimmed() == separator;
    case SeparatorRule::TrimmedAnyCase: {
        const QString sep = separator.trimmed();
        return !sep.isEmpty() && line.trimmed().compare(sep, Qt::CaseInsensitive) == 0;
    }
    }
    return false;
}

QList<TluStatementLines> SplitSqlLines(const QStringList &lines, const QString &separator,
                                       SeparatorRule rule)
{
    QList<TluStatementLines> out;
    TluStatementLines current;
    StatementState state;
    for (int i = 0; i < lines.size(); ++i) {
        if (state.atTopLevel() && IsSeparatorLine(lines[i], separator, rule)) {
            current.lastLine = i;
            out << current;
            current = TluStatementLines();
            current.firstLine = i + 1;
            state = StatementState();
        } else {
            current.lines << lines[i];
            state.feed(lines[i]);
        }
    }
    current.lastLine = std::max(current.firstLine, int(lines.size()) - 1);
    out << current;
    return out;
}

QStringList SplitSqlStatements(const QStringList &lines, const QString &separator,
                               SeparatorRule rule)
{
    QStringList texts;
    for (const TluStatementLines &s : SplitSqlLines(lines, separator, rule)) {
        const QString text = s.lines.join(u'\n');
        if (!isBlankText(text))
            texts << text;
    }
    return texts;
}
