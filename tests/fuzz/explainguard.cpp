// The explain guard: the statement the SQL window explains (the first statement, comments
// gone, cut at its first semicolon, on one line) and its class, which decides whether it runs
// as it is (a query), inside a savepoint that is rolled back (a data change) or not at all.
// Checks the class against one read by the independent reference reader, and that the cut
// and the one-line form change no literal or quoted name.

#include "fuzzsupport.h"

#include "sqlexec/explainplan.h"
#include "sqlexec/sqlsplit.h"
#include "sqltext/sqlstatement.h"

#include "sqltokenoracle.h"

namespace {

bool isCode(const QString &t)
{
    return !t.startsWith(QLatin1StringView("--")) && !t.startsWith(QLatin1StringView("/*"));
}

bool isQuoted(const QString &t)
{
    return t.startsWith(u'\'') || t.startsWith(u'"') ||
           ((t.startsWith(u'X') || t.startsWith(u'N')) && t.size() > 1 && t[1] == u'\'');
}

// The class as the reference reader's tokens give it.
SqlStatementClass referenceClass(const QString &sql)
{
    QStringList tokens;
    for (const QString &t : sqlReferenceTokens(sql))
        if (isCode(t))
            tokens << t;
    const qsizetype semicolon = tokens.indexOf(QStringLiteral(";"));
    if (semicolon >= 0 && semicolon + 1 < tokens.size())
        return SqlStatementClass::Other;
    QString first;
    for (const QString &t : tokens)
        if (t != u"(") {
            first = t;
            break;
        }
    static const QStringList changes{"INSERT", "UPDATE", "DELETE", "MERGE", "PURGE"};
    bool changing = false;
    for (const QString &t : tokens)
        changing = changing || changes.contains(t) || t == u"INTO";
    if (first == u"SELECT" || first == u"WITH")
        return changing ? SqlStatementClass::DataChange : SqlStatementClass::Query;
    return changes.contains(first) ? SqlStatementClass::DataChange : SqlStatementClass::Other;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = fuzz::text(data, size);
    const QString plan = ExplainedStatement(TextLines(input), QStringLiteral(";"));
    const SqlStatementClass kind = ClassifyStatement(plan);
    fuzz::check(kind == referenceClass(plan), "the class differs from the reference reader's",
                plan);
    fuzz::check(PlanStatementText(plan) == plan, "the one-line form changes when read again", plan);
    for (const QString &t : sqlReferenceTokens(plan))
        fuzz::check(isCode(t) && t != u";", "a comment or a semicolon reached the plan", plan);
    // What the statement says in its literals and names is what the user wrote, line breaks
    // read as the editor's lines.
    QString written = input;
    written.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    for (const QString &t : sqlReferenceTokens(plan)) {
        if (!isQuoted(t))
            continue;
        const QString body = t[0] == u'\'' || t[0] == u'"' ? t : t.mid(1);
        fuzz::check(written.contains(body, Qt::CaseSensitive),
                    "a literal or quoted name was changed", input + QStringLiteral("\n->\n") + plan);
    }
    return 0;
}
