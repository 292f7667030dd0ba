#pragma once

#include "sqltext/sqlstatement.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Statement text of the result frame and the data tab: sort, row limit, summaries, the
// data tab's SELECT with its filter grid, and the write-back statements. Plain functions
// returning text, so what is sent can be compared exactly.

// Statement text is read through the scanner: words inside literals, quoted names and
// comments are never clauses, and nothing appended after a line comment becomes comment.

// BaseSQL with the title-click sort: unchanged without a sort column (1-based; 0 none) or
// when the statement already has its own ORDER BY; otherwise every WITHOUT LOCK removed,
// then " ORDER BY n[ DESC] WITHOUT LOCK " appended.
QString SortedSQL(const QString &baseSql, int sortColumn, bool descending);
SqlStatement SortedStatement(const SqlStatement &base, int sortColumn, bool descending);
// True when the statement has its own ORDER BY (outside brackets, literals and comments).
bool HasOwnOrderBy(const SqlStatement &sql);

// A row count as typed: true with the number when the trimmed text is a whole number of at
// least 1 that fits an int.
bool ParseRowLimit(const QString &text, int &limit);

// The statement with a row limit (limit 0: none). A query with WITHOUT LOCK becomes the
// limiting outer query over the query without the clause, the clause (with its WAIT or
// NOWAIT) appended again at the very end; the statement's own ORDER BY (outside brackets)
// stays outside the sub-query. Returns false with error set to the lock-option message when
// the query holds another lock option (a WITH without WITHOUT LOCK, or NO WAIT) together with
// a limit.
bool RowLimitSQL(const QString &sql, int limit, QString &result, QString &error);
bool RowLimitStatement(const SqlStatement &sql, int limit, SqlStatement &result, QString &error);

// The message shown when a lock option clashes with a row count.
QString LockOptionClashText();
// The message for a row-count text that is not an integer of at least 1.
QString RowLimitErrorText();

enum TluSummaryKind { smCount, smSum, smAvg, smMax, smMin };
// "select count(<field>) from (<base>) as dummy" with the field through QuoteName and every
// WITHOUT LOCK removed from the inner statement.
QString SummarySQL(TluSummaryKind kind, const QString &field, const QString &baseSql);
SqlStatement SummaryStatement(TluSummaryKind kind, const QString &field, const SqlStatement &base);
// "[field]列の件数 = result" and the like.
QString SummaryMessage(TluSummaryKind kind, const QString &field, const QString &result);

// One row of the data tab's filter and sort grid.
struct TluWhereRow
{
    QString Column;
    QString Equal, NotEqual, Lower, Upper, Like;
    QString Sort; // position digits, optionally DESC
    bool operator==(const TluWhereRow &) const = default;
};

// The data tab's SELECT: the columns in order (through QuoteName), the grid's
// conditions, the free WHERE text, the sort from the grid, and " WITHOUT LOCK " at the end.
// The sort cells of rows are rewritten (1, 2, ... with " DESC"; others emptied).
QString TableDataSQL(const QString &schema, const QString &name, const QStringList &columns,
                     QList<TluWhereRow> &rows, const QString &whereText);
// A filter value in its literal form for character columns when it is not one already.
QString AutoQuoteValue(const QString &dataType, const QString &value);
// The ini file name of an object (schema + "." + name): ".ini" appended, unsafe characters
// removed. It holds the WHERE history and the column widths of a table or view.
QString ObjectIniFileName(const QString &objectName);
// The WHERE history file name of a table or view.
QString WhereHistoryFileName(const QString &schema, const QString &name);

// The table a result is written back to and how a row is identified.
struct TluWriteTarget
{
    QString Schema; // as in the dictionary ("" when the statement had none)
    QString Name;
    QStringList Columns;  // result field names, in order
    QList<bool> Blob;     // per field: a LOB (never in a condition)
    QList<int> KeyFields; // fields of the primary key; empty: every non-BLOB field
    bool valid() const { return !Name.isEmpty(); }
};

// The table of a single-table SELECT ("FROM a.b" / "FROM b", optionally with a correlation
// name); false for joins, unions, grouping, sub-queries in FROM and anything else.
bool SelectTargetTable(const QString &sql, QString &schema, QString &name);
bool SelectTargetTable(const SqlStatement &sql, QString &schema, QString &name);

// A statement with its parameter values in order of the :Pn markers.
struct TluBoundSQL
{
    QString sql;
    QVariantList params;
    bool operator==(const TluBoundSQL &) const = default;
};

// The row condition: key fields (or every non-BLOB field) = :Pn, IS NULL for NULL values.
TluBoundSQL RowCondition(const TluWriteTarget &target, const QVariantList &original);
// UPDATE t SET changed = :Pn ... WHERE condition
TluBoundSQL UpdateRowSQL(const TluWriteTarget &target, const QVariantList &original,
                         const QVariantList &current, const QList<bool> &changed);
// INSERT INTO t (fields) VALUES (:P1, ...)
TluBoundSQL InsertRowSQL(const TluWriteTarget &target, const QVariantList &current);
// DELETE FROM t WHERE condition
TluBoundSQL DeleteRowSQL(const TluWriteTarget &target, const QVariantList &original);
// SELECT COUNT(*) FROM t WHERE condition WITHOUT LOCK: how many rows the condition hits.
TluBoundSQL CountRowSQL(const TluWriteTarget &target, const QVariantList &original);

// The dictionary queries of the write target: its columns and its primary key columns
// (parameters: schema, name).
QString TableColumnsSQL();
QString PrimaryKeySQL();

// The table picker's list: tables and/or views of :OWNER (each :OWNER is the same owner),
// followed by " WITHOUT LOCK "; "" when neither is wanted.
QString TableListSQL(bool tables, bool views);
