/*
 * Holds one statement's text with its scanner tokens and gets the class, the first word and the
 * indexes of the :NAME markers from a single walk over them. driverText and parameterNames then
 * work from those indexes and never read the text again. SqlStatementBuilder joins pieces of text
 * and carries their tokens over, shifted by the length already built. When a seam could change how
 * the scanner reads the text, it sets m_rescan and stops keeping tokens, and take() scans the
 * whole text instead. take() empties the builder so it can be used again.
 */
#include "sqltext/sqlstatement.h"

#include <algorithm>

namespace {

bool isChangeWord(QStringView w)
{
    // Callers pass words that are already upper-cased, and the comparison is exact.
    return w == u"INSERT" || w == u"UPDATE" || w == u"DELETE" || w == u"MERGE" || w == u"PURGE";
}

} // namespace

SqlStatement::SqlStatement(const QString &text)
    : m_text(text)
    , m_tokens(ScanSqlTokens(text))
{
    read();
}

SqlStatement::SqlStatement(const QString &text, const QList<SqlToken> &tokens)
    : m_text(text)
    , m_tokens(tokens)
{
    read();
}

// Kind, first word and parameters from the tokens, in one walk.
void SqlStatement::read()
{
    QString first;
    bool firstSeen = false; // the first token that is not a comment was read
    bool changes = false;
    bool ended = false;     // a ";" was read
    bool several = false;   // text after the ";"
    bool notWord = false;   // the statement starts with something other than a word
    for (qsizetype i = 0; i < m_tokens.size(); ++i) {
        const SqlToken &t = m_tokens[i];
        // Markers are recorded before the ";" handling, so markers after a ";" still count for
        // driverText and parameterNames.
        if (t.kind == SqlTokenKind::Parameter)
            m_parameters.append(i);
        if (IsSqlComment(t.kind))
            continue;
        const QStringView text = textOf(t);
        // firstWord comes from the first code token even when it is "(", so "(SELECT 1)" has an
        // empty firstWord but still gets "SELECT" as first and the kind Query.
        if (!firstSeen) {
            firstSeen = true;
            if (t.kind == SqlTokenKind::Word)
                m_firstWord = text.toString().toUpper();
        }
        // Only code tokens get here, so "SELECT 1; -- done" stays a Query, while "SELECT 1; SELECT
        // 2" becomes Other.
        if (ended) {
            several = true;
            continue;
        }
        if (t.kind == SqlTokenKind::Operator && text == u";") {
            ended = true;
            continue;
        }
        // A query in brackets is still a query.
        if (first.isEmpty() && !notWord && !(t.kind == SqlTokenKind::Operator && text == u"(")) {
            if (t.kind == SqlTokenKind::Word)
                first = text.toString().toUpper();
            else
                notWord = true;
        }
        if (t.kind != SqlTokenKind::Word)
            continue;
        const QString w = text.toString().toUpper();
        // SELECT ... INTO makes a table on some servers; FOR UPDATE takes locks.
        if (isChangeWord(w) || w == u"INTO")
            changes = true;
    }
    if (several || notWord)
        m_kind = SqlStatementClass::Other;
    else if (first == u"SELECT" || first == u"WITH")
        m_kind = changes ? SqlStatementClass::DataChange : SqlStatementClass::Query;
    else if (isChangeWord(first))
        m_kind = SqlStatementClass::DataChange;
    else
        m_kind = SqlStatementClass::Other;
}

QList<SqlToken> SqlStatement::codeTokens() const
{
    // Indexes into this list do not match tokens(), so parameters() must not be used with it.
    QList<SqlToken> code = m_tokens;
    code.removeIf([](const SqlToken &t) { return IsSqlComment(t.kind); });
    return code;
}

QStringList SqlStatement::parameterNames() const
{
    QStringList names;
    for (qsizetype i : m_parameters)
        names.append(textOf(m_tokens[i]).mid(1).toString());
    return names;
}

QString SqlStatement::driverText() const
{
    if (m_parameters.isEmpty())
        return m_text;
    // Markers come in token order, so each one lies after the text already copied. For example,
    // "a=:X and b=:Y" becomes "a=? and b=?".
    QString out;
    out.reserve(m_text.size());
    qsizetype copied = 0;
    for (qsizetype i : m_parameters) {
        const SqlToken &t = m_tokens[i];
        out += QStringView(m_text).mid(copied, t.start - copied);
        out += u'?';
        copied = t.end();
    }
    out += QStringView(m_text).mid(copied);
    return out;
}

bool SqlStatement::endsOpen() const
{
    // Only the last token needs checking, because a token left open runs to the end of the text.
    return !m_tokens.isEmpty() && IsSqlTokenOpen(m_text, m_tokens.last());
}

SqlStatementBuilder &SqlStatementBuilder::append(const QString &text)
{
    // Once a rescan is due, take() scans the whole text anyway, so this piece is not scanned.
    appendTokens(text, m_rescan ? QList<SqlToken>() : ScanSqlTokens(text));
    return *this;
}

SqlStatementBuilder &SqlStatementBuilder::append(const SqlStatement &statement, qsizetype from,
                                                 qsizetype to)
{
    const QString &text = statement.text();
    // A range with to before from becomes empty, and appendTokens then ignores it.
    from = std::clamp<qsizetype>(from, 0, text.size());
    to = std::clamp<qsizetype>(to, from, text.size());
    QList<SqlToken> tokens;
    if (!m_rescan) {
        for (const SqlToken &t : statement.tokens()) {
            if (t.end() <= from || t.start >= to)
                continue;
            // Cutting "SELECT" at from = 3 leaves "ECT". Its carried token would be wrong, so the
            // whole text is scanned at take().
            if (t.start < from || t.end() > to)
                m_rescan = true; // the cut goes through a token
            // Offsets become relative to from, and appendTokens then adds the length already
            // built.
            tokens.append({t.kind, t.start - from, t.length});
        }
    }
    appendTokens(QStringView(text).mid(from, to - from), tokens);
    return *this;
}

void SqlStatementBuilder::appendTokens(QStringView text, const QList<SqlToken> &tokens)
{
    if (text.isEmpty())
        return;
    const qsizetype shift = m_text.size();
    // The seam is checked only when the last token ends at the very end of the built text; a blank
    // after it keeps the pieces apart.
    if (!m_rescan && !m_tokens.isEmpty() && m_tokens.last().end() == shift) {
        const SqlToken &last = m_tokens.last();
        const bool lineBreak = text[0] == u'\n' || text[0] == u'\r';
        // A line comment would take in text that does not start with a line break, and an open
        // literal, quoted name or block comment takes in anything that follows.
        if (last.kind == SqlTokenKind::LineComment ? !lineBreak : IsSqlTokenOpen(m_text, last)) {
            m_rescan = true;
        } else if (!tokens.isEmpty() && tokens.first().start == 0) {
            const SqlToken &first = tokens.first();
            // A number's exponent may span three tokens read apart ("1.5e" "-" "3").
            bool number = last.kind == SqlTokenKind::Number;
            // This walks back over at most three tokens that touch in a chain before the last one.
            // A Number among them forces a rescan, because the pair check sees only two tokens.
            for (qsizetype i = m_tokens.size() - 1; i > 0 && i >= m_tokens.size() - 3; --i) {
                if (m_tokens[i - 1].end() != m_tokens[i].start)
                    break;
                number = number || m_tokens[i - 1].kind == SqlTokenKind::Number;
            }
            const QString pair = QStringView(m_text).mid(last.start, last.length).toString() +
                                 text.mid(0, first.length).toString();
            const QList<SqlToken> joined = ScanSqlTokens(pair);
            if (number || joined.size() != 2 || joined[0].kind != last.kind ||
                joined[0].length != last.length || joined[1].kind != first.kind ||
                joined[1].length != first.length)
                m_rescan = true;
        }
    }
    // The text is always added, while its tokens are kept only while no rescan is due.
    m_text += text;
    if (m_rescan)
        return;
    for (const SqlToken &t : tokens)
        m_tokens.append({t.kind, t.start + shift, t.length});
}

SqlStatement SqlStatementBuilder::take()
{
    SqlStatement out = m_rescan ? SqlStatement(m_text) : SqlStatement(m_text, m_tokens);
    m_text.clear();
    m_tokens.clear();
    m_rescan = false;
    return out;
}

ParameterText ScanParameters(const QString &sql)
{
    const SqlStatement statement(sql);
    return {statement.driverText(), statement.parameterNames()};
}

SqlStatementClass ClassifyStatement(const QString &sql)
{
    return SqlStatement(sql).kind();
}
