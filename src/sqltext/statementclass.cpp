/*
 * Classifies a statement's text by scanning it once and taking its kind.
 */
#include "sqltext/statementclass.h"

#include "sqltext/sqlstatement.h"

SqlStatementClass ClassifyStatement(const QString &sql)
{
    return SqlStatement(sql).kind();
}
