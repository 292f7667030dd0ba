// Statement analysis in both modes. Text it cannot take apart must end in ESQLParseError,
// never a fault or another exception.

#include "fuzzsupport.h"

#include "sqltext/sqlanalyze.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = fuzz::text(data, size);
    for (const QString &errorMessage : {QString(), QStringLiteral("解析できません")}) {
        TluParseList columns, tables, orderItems;
        QString viewName;
        QStringList having, groups, where;
        try {
            const TStatementKind kind = AnalyzeStatement(sql, columns, tables, viewName,
                                                         errorMessage, having, groups, where,
                                                         orderItems);
            fuzz::check(kind >= skNone && kind <= skCreateView, "unknown statement kind", sql);
        } catch (const ESQLParseError &e) {
            fuzz::check(e.message() == errorMessage, "parse error with another message", sql);
        }
    }
    return 0;
}
