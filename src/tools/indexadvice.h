#pragma once

#include "sqltext/sqlanalyze.h"

#include <QList>
#include <QString>
#include <QStringList>

class HiRDBSession;

// The index adviser's logic: a statement taken apart by the strict statement analysis, the
// dictionary columns and indexes of its tables, and from them the CREATE INDEX statements
// that would serve its predicates and its sort.

// "この SQL を解析することは出来ません。": the message of every statement the adviser cannot use.
QString IndexAdviceParseMessage();

// A table of the FROM list: dictionary names (unquoted: upper case; quoted: as written).
struct AdviceTableRef
{
    QString Schema;
    QString Name;
    QString Alias; // correlation name, empty when none
    bool operator==(const AdviceTableRef &) const = default;
};

struct AdviceOrderItem
{
    QString Expression;
    QString Direction; // "ASC", "DESC" or empty
};

// What the adviser reads from a statement.
struct AdviceStatement
{
    TStatementKind Kind = skNone;
    QList<AdviceTableRef> Tables;
    QStringList SelectItems; // select-list expressions, for ORDER BY by position
    QStringList WhereTokens; // WHERE and ON conditions
    QStringList GroupItems;
    QList<AdviceOrderItem> OrderItems;
};

// Strips comments (the text ends at the first semicolon), runs the strict analysis and reads
// the table references; tables without a schema get defaultSchema. Throws ESQLParseError with
// IndexAdviceParseMessage() when the statement cannot be taken apart or names no table. An
// INSERT with a query gives the query's tables (the strict analysis leaves out the target).
AdviceStatement AnalyzeAdviceStatement(const QString &sql, const QString &defaultSchema);

struct AdviceIndex
{
    QString Name;
    QStringList Columns; // in key order
};

// A table as the dictionary holds it; a table without columns is not known (or is a view).
struct AdviceTable
{
    QString Schema;
    QString Name;
    QStringList Columns;
    QList<AdviceIndex> Indexes;
};

// One row of the advice: a proposal, or the existing index that already serves the columns.
struct IndexProposal
{
    QString Schema;
    QString Table;
    QStringList Columns;
    QString Reason;
    QString IndexName; // generated name; empty when covered
    QString Statement; // CREATE INDEX ...; empty when covered
    QString CoveredBy; // the covering index; empty for a proposal
    bool operator==(const IndexProposal &) const = default;
};

// The advice for each table of the statement, in FROM order: equality columns (against
// values, joins and IN lists) first, then one range column (<, >, <=, >=, BETWEEN, LIKE with a
// fixed prefix), then ORDER BY (else GROUP BY) columns where the index can deliver that order.
// Predicates under OR or NOT are not used, except that a join stays a join. Columns resolve
// through correlation names, table names and, unqualified, the one table that has them.
// takenNames: index names already in use in the tables' schemas (proposals get unused ones);
// scannedTables: "SCHEMA.TABLE" (or a bare table name) read by a table scan in the trace,
// named in the reason.
QList<IndexProposal> AdviseIndexes(const AdviceStatement &statement,
                                   const QList<AdviceTable> &tables,
                                   const QStringList &takenNames = {},
                                   const QStringList &scannedTables = {});

// "CREATE INDEX S.I ON S.T (C1, C2)", every name through QuoteName.
QString IndexProposalSQL(const QString &schema, const QString &index, const QString &table,
                         const QStringList &columns);

// The dictionary's columns and indexes of a base table (an unknown table or a view gives no
// columns); index names of the schema.
AdviceTable LoadAdviceTable(HiRDBSession &session, const QString &schema, const QString &name);
QStringList LoadSchemaIndexNames(HiRDBSession &session, const QString &schema);
