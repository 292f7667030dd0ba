#include "sqltext/lockclause.h"

#include "sqltext/sqlscanner.h"

#include <algorithm>

namespace {

class ClauseReader
{
public:
    explicit ClauseReader(const QString &sql)
        : m_sql(sql)
        , m_tokens(ScanSqlTokens(sql))
    {}

    // True when token i is the word (any case).
    bool isWord(qsizetype i, QLatin1StringView word) const
    {
        return i < m_tokens.size() && m_tokens[i].kind == SqlTokenKind::Word &&
               QStringView(m_sql).mid(m_tokens[i].start, m_tokens[i].length)
                       .compare(word, Qt::CaseInsensitive) == 0;
    }

    QString text(qsizetype i) const { return m_sql.mid(m_tokens[i].start, m_tokens[i].length); }

    const QList<SqlToken> &tokens() const { return m_tokens; }

private:
    const QString &m_sql;
    const QList<SqlToken> m_tokens;
};

} // namespace

QString RemoveWithoutLock(const QString &sql, QString &clause)
{
    clause.clear();
    if (!sql.contains(QLatin1StringView("WITHOUT"), Qt::CaseInsensitive))
        return sql;
    const ClauseReader r(sql);
    const QList<SqlToken> &t = r.tokens();
    QString out;
    qsizetype copied = 0;
    for (qsizetype i = 0; i + 1 < t.size(); ++i) {
        // The words are tokens of their own with only blanks between them.
        if (!r.isWord(i, QLatin1StringView("WITHOUT")) || !r.isWord(i + 1, QLatin1StringView("LOCK")))
            continue;
        qsizetype last = i + 1;
        QString words = r.text(i) + u' ' + r.text(i + 1);
        if (r.isWord(i + 2, QLatin1StringView("NOWAIT")) || r.isWord(i + 2, QLatin1StringView("WAIT"))) {
            last = i + 2;
            words += u' ' + r.text(i + 2);
        }
        // The blanks before the clause go with it; the line break that ends a line comment
        // stays, or what follows would become comment.
        qsizetype start = i > 0 ? t[i - 1].end() : 0;
        if (i > 0 && t[i - 1].kind == SqlTokenKind::LineComment)
            ++start;
        start = std::max(start, copied);
        out += QStringView(sql).mid(copied, start - copied);
        // With the blanks gone, the tokens on either side must not join ("-" and "-").
        if (i > 0 && start == t[i - 1].end() && last + 1 < t.size() &&
            t[last + 1].start == t[last].end()) {
            const QString pair = r.text(i - 1) + r.text(last + 1);
            const QList<SqlToken> joined = ScanSqlTokens(pair);
            if (joined.size() != 2 || joined[0].length != t[i - 1].length)
                out += u' ';
        }
        copied = t[last].end();
        if (clause.isEmpty())
            clause = words;
        i = last;
    }
    out += QStringView(sql).mid(copied);
    return out;
}

QString RemoveWithoutLock(const QString &sql)
{
    QString clause;
    return RemoveWithoutLock(sql, clause);
}
