#pragma once

#include "sqlexec/datasql.h"

#include <QList>
#include <QStringList>

// The data page's condition grid: one row per table column, in column order. Conditions
// typed earlier stay with their column by name; rows of dropped columns go.
QList<TluWhereRow> RebuildWhereRows(const QList<TluWhereRow> &previous, const QStringList &columns);

// Quotes condition values the way the data page does before it runs: character columns get
// QuoteStr unless already quoted (a bare LIKE value without "%" or "_" becomes %value%
// first); date and time columns get QuoteStr in "=", lower and upper bound unless quoted or
// written with TO_DATE / TO_TIMESTAMP. dataTypes holds one type per row.
void AutoQuoteWhereRows(QList<TluWhereRow> &rows, const QStringList &dataTypes);

// The columns the data page selects: the chosen ones that still exist, in table order; all
// columns when nothing was chosen or none of the chosen exists any more.
QStringList DisplayColumns(const QStringList &columns, const QStringList &chosen);
