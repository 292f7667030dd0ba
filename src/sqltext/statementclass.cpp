#include "sqltext/statementclass.h"

#include "sqltext/sqlscanner.h"

namespace {

bool isChangeWord(const QString &w)
{
    return w == u"INSERT" || w == u"UPDATE" || w == u"DELETE" || w == u"MERGE" || w == u"PURGE";
}

} // namespace

SqlStatementClass ClassifyStatement(const QString &sql)
{
    QString first;
    bool changes = false;
    bool ended = false; // a ";" was read
    for (const SqlToken &t : ScanSqlTokens(sql)) {
        if (IsSqlComment(t.kind))
            continue;
        if (ended)
            return SqlStatementClass::Other;
        const QStringView text = QStringView(sql).mid(t.start, t.length);
        if (t.kind == SqlTokenKind::Operator && text == u";") {
            ended = true;
            continue;
        }
        if (first.isEmpty() && !(t.kind == SqlTokenKind::Operator && text == u"(")) {
            if (t.kind != SqlTokenKind::Word)
                return SqlStatementClass::Other;
            first = text.toString().toUpper();
        }
        if (t.kind != SqlTokenKind::Word)
            continue;
        const QString w = text.toString().toUpper();
        // SELECT ... INTO makes a table on some servers; FOR UPDATE takes locks.
        if (isChangeWord(w) || w == u"INTO")
            changes = true;
    }
    if (first == u"SELECT" || first == u"WITH")
        return changes ? SqlStatementClass::DataChange : SqlStatementClass::Query;
    if (isChangeWord(first))
        return SqlStatementClass::DataChange;
    return SqlStatementClass::Other;
}
