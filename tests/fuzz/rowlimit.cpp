// The row limit of the data pages: the query wrapped as the limited sub-query, its own ORDER BY
// outside, its WITHOUT LOCK moved to the end. The first byte picks the limit (0: none). Checks
// with the reference reader that no literal, quoted name or comment changes, that a query
// stays a query and a data change stays one, and that the lock clause is kept exactly once.

#include "fuzzsupport.h"

#include "sqlexec/datasql.h"
#include "sqltext/lockclause.h"
#include "sqltext/sqlstatement.h"

#include "sqltokenoracle.h"

namespace {

QStringList protectedTokens(const QString &sql)
{
    QStringList out;
    for (const QString &t : sqlReferenceTokens(sql))
        if (t.startsWith(u'\'') || t.startsWith(u'"') || t.startsWith(QLatin1StringView("--")) ||
            t.startsWith(QLatin1StringView("/*")) ||
            ((t.startsWith(u'X') || t.startsWith(u'N')) && t.size() > 1 && t[1] == u'\''))
            out << t;
    out.removeAll(QStringLiteral("\"DATA\"")); // the sub-query's name, the one token added
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int limit = data[0] % 4 == 0 ? 0 : data[0];
    const QString sql = fuzz::text(data + 1, size - 1);
    QString result, error;
    if (!RowLimitSQL(sql, limit, result, error)) {
        fuzz::check(error == LockOptionClashText() && limit > 0, "refused without the lock message",
                    sql);
        return 0;
    }
    fuzz::check(error.isEmpty(), "an error text with a result", sql);
    SqlStatement limited;
    QString refused;
    fuzz::check(RowLimitStatement(SqlStatement(sql), limit, limited, refused) &&
                    limited.text() == result,
                "the statement's row limit differs from the text's", sql);
    fuzz::check(limited.tokens() == ScanSqlTokens(limited.text()),
                "the limited statement carries other tokens than the scanner reads", sql);
    const QString shown = sql + QStringLiteral("\n->\n") + result;
    fuzz::check(protectedTokens(result) == protectedTokens(sql),
                "a literal, quoted name or comment changed", shown);
    const SqlStatementClass before = ClassifyStatement(sql);
    const SqlStatementClass after = ClassifyStatement(result);
    if (before != SqlStatementClass::Other)
        fuzz::check(after == before, "the class of the statement changed", shown);
    QString had, has;
    RemoveWithoutLock(sql, had);
    const QString unlocked = RemoveWithoutLock(result, has);
    fuzz::check(has.toUpper() == had.toUpper(), "the lock clause was lost or changed", shown);
    QString twice;
    RemoveWithoutLock(unlocked, twice);
    fuzz::check(twice.isEmpty(), "the lock clause is there twice", shown);
    return 0;
}
