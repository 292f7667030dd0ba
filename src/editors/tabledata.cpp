/*
 * Prepares the data page's condition grid and column choice before a query runs. RebuildWhereRows
 * lines the condition rows up with the current columns by name. AutoQuoteWhereRows then quotes
 * each row's values according to the type at the same index. DisplayColumns narrows the select
 * list to the chosen columns.
 */
#include "editors/tabledata.h"

#include "session/quoting.h"

namespace {

// Matches the whole trimmed, upper-cased type against the list, so "varchar " matches but
// "CHAR(10)" does not.
bool isCharType(const QString &type)
{
    static const QStringList types{QStringLiteral("CHAR"),  QStringLiteral("VARCHAR"),
                                   QStringLiteral("NCHAR"), QStringLiteral("NVARCHAR"),
                                   QStringLiteral("MCHAR"), QStringLiteral("MVARCHAR")};
    return types.contains(type.trimmed().toUpper());
}

// Matches by substring, so TIMESTAMP and any other type containing DATE or TIME counts.
bool isTimeType(const QString &type)
{
    const QString t = type.trimmed().toUpper();
    return t.contains(QLatin1StringView("DATE")) || t.contains(QLatin1StringView("TIME"));
}

// Leading blanks are not trimmed first, so " 'x'" is still quoted.
void quote(QString &cell)
{
    if (!cell.isEmpty() && !cell.startsWith(u'\''))
        cell = QuoteStr(cell);
}

// Upper-casing only serves the TO_DATE / TO_TIMESTAMP test, so "to_date(...)" is left as typed
// too.
void quoteTime(QString &cell)
{
    const QString upper = cell.toUpper();
    if (!cell.isEmpty() && !cell.startsWith(u'\'') &&
        !upper.contains(QLatin1StringView("TO_DATE")) &&
        !upper.contains(QLatin1StringView("TO_TIMESTAMP")))
        cell = QuoteStr(cell);
}

} // namespace

QList<TluWhereRow> RebuildWhereRows(const QList<TluWhereRow> &previous, const QStringList &columns)
{
    QList<TluWhereRow> rows;
    for (const QString &column : columns) {
        TluWhereRow row;
        row.Column = column;
        // The first old row with the same name wins and is copied whole; a name that appears twice
        // in columns gets a copy each time.
        for (const TluWhereRow &old : previous) {
            if (old.Column == column) {
                row = old;
                break;
            }
        }
        rows.append(row);
    }
    return rows;
}

void AutoQuoteWhereRows(QList<TluWhereRow> &rows, const QStringList &dataTypes)
{
    // Rows beyond the end of dataTypes are left as they are.
    for (qsizetype i = 0; i < rows.size() && i < dataTypes.size(); ++i) {
        TluWhereRow &r = rows[i];
        if (isCharType(dataTypes[i])) {
            // The wrapping happens before quoting, so "ab" becomes %ab% and then goes through
            // QuoteStr; a value already holding "%" or "_" is taken as a pattern.
            if (!r.Like.isEmpty() && !r.Like.startsWith(u'\'') && !r.Like.contains(u'%') &&
                !r.Like.contains(u'_'))
                r.Like = u'%' + r.Like + u'%';
            for (QString *cell : {&r.Equal, &r.NotEqual, &r.Lower, &r.Upper, &r.Like})
                quote(*cell);
        } else if (isTimeType(dataTypes[i])) {
            // NotEqual and Like are not touched for time columns.
            for (QString *cell : {&r.Equal, &r.Lower, &r.Upper})
                quoteTime(*cell);
        }
    }
}

QStringList DisplayColumns(const QStringList &columns, const QStringList &chosen)
{
    QStringList shown;
    for (const QString &c : columns) {
        if (chosen.contains(c))
            shown << c;
    }
    // An empty columns list gives an empty result.
    return shown.isEmpty() ? columns : shown;
}
