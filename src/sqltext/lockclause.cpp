#include "sqltext/lockclause.h"

#include <algorithm>

namespace {

// True when token i is the word (any case).
bool isWord(const SqlStatement &s, qsizetype i, QLatin1StringView word)
{
    const QList<SqlToken> &t = s.tokens();
    return i < t.size() && t[i].kind == SqlTokenKind::Word &&
           s.textOf(t[i]).compare(word, Qt::CaseInsensitive) == 0;
}

} // namespace

SqlStatement RemoveWithoutLock(const SqlStatement &sql, QString &clause)
{
    clause.clear();
    if (!sql.text().contains(QLatin1StringView("WITHOUT"), Qt::CaseInsensitive))
        return sql;
    const QList<SqlToken> &t = sql.tokens();
    auto text = [&](qsizetype i) { return sql.textOf(t[i]).toString(); };
    SqlStatementBuilder out;
    qsizetype copied = 0;
    for (qsizetype i = 0; i + 1 < t.size(); ++i) {
        // The words are tokens of their own with only blanks between them.
        if (!isWord(sql, i, QLatin1StringView("WITHOUT")) ||
            !isWord(sql, i + 1, QLatin1StringView("LOCK")))
            continue;
        qsizetype last = i + 1;
        QString words = text(i) + u' ' + text(i + 1);
        if (isWord(sql, i + 2, QLatin1StringView("NOWAIT")) ||
            isWord(sql, i + 2, QLatin1StringView("WAIT"))) {
            last = i + 2;
            words += u' ' + text(i + 2);
        }
        // The blanks before the clause go with it; the line break that ends a line comment
        // stays, or what follows would become comment.
        qsizetype start = i > 0 ? t[i - 1].end() : 0;
        if (i > 0 && t[i - 1].kind == SqlTokenKind::LineComment)
            ++start;
        start = std::max(start, copied);
        out.append(sql, copied, start);
        // With the blanks gone, the tokens on either side must not join ("-" and "-").
        if (i > 0 && start == t[i - 1].end() && last + 1 < t.size() &&
            t[last + 1].start == t[last].end()) {
            const QString pair = text(i - 1) + text(last + 1);
            const QList<SqlToken> joined = ScanSqlTokens(pair);
            if (joined.size() != 2 || joined[0].length != t[i - 1].length)
                out.append(QStringLiteral(" "));
        }
        copied = t[last].end();
        if (clause.isEmpty())
            clause = words;
        i = last;
    }
    if (clause.isEmpty())
        return sql;
    out.append(sql, copied, sql.text().size());
    return out.take();
}

SqlStatement RemoveWithoutLock(const SqlStatement &sql)
{
    QString clause;
    return RemoveWithoutLock(sql, clause);
}

QString RemoveWithoutLock(const QString &sql, QString &clause)
{
    clause.clear();
    if (!sql.contains(QLatin1StringView("WITHOUT"), Qt::CaseInsensitive))
        return sql;
    return RemoveWithoutLock(SqlStatement(sql), clause).text();
}

QString RemoveWithoutLock(const QString &sql)
{
    QString clause;
    return RemoveWithoutLock(sql, clause);
}
