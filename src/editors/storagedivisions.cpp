/*
 * Turns the dictionary's partition rows into the storage page's grids: matrix dimensions become
 * de-duplicated value lists, and key ranges become {RD area, condition} rows.
 */
#include "editors/storagedivisions.h"

#include "session/quoting.h"

bool IsQuotedDivisionType(const QString &dataType)
{
    // A substring test on the type name, so VARCHAR and TIMESTAMP count as well as CHAR, DATE and
    // TIME.
    return dataType.contains(QLatin1StringView("CHAR")) ||
           dataType.contains(QLatin1StringView("DATE")) ||
           dataType.contains(QLatin1StringView("TIME"));
}

MatrixGrids MatrixFromDivisions(const QList<MatrixDivisionRow> &rows, bool quote1, bool quote2)
{
    MatrixGrids grids;
    auto add = [](QStringList &values, const QString &value, bool quote) {
        if (value == QLatin1StringView("(Null)"))
            return;
        const QString text = quote ? QuoteStr(value) : value.trimmed();
        // De-duplication compares the trimmed or quoted text, so in an unquoted dimension "A " and
        // "A" count as one value.
        if (!values.contains(text))
            values.append(text);
    };
    for (const MatrixDivisionRow &row : rows) {
        add(grids.Values1, row.Value1, quote1);
        add(grids.Values2, row.Value2, quote2);
        // RD areas are not de-duplicated: there is one per division row, in row order.
        grids.RdAreas.append(row.RdArea.trimmed());
    }
    grids.Values1.append(QString());
    grids.Values2.append(QString());
    return grids;
}

QList<QStringList> KeyRangesFromDivisions(const QList<KeyRangeDivisionRow> &rows,
                                          const QString &column, bool charColumn)
{
    const auto value = [charColumn](const QString &v) {
        return charColumn ? QuoteStr(v) : v.trimmed();
    };
    QList<QStringList> grid;
    for (qsizetype i = 0; i < rows.size();) {
        const KeyRangeDivisionRow &row = rows[i];
        qsizetype end = i + 1;
        // Rows on one RD area merge only when the first row and each later one have a condition.
        // Rows (=,1,R1), (=,2,R1), (=,3,R2) give "C = ( 1,2 )" on R1, then "C = 3" on R2.
        while (end < rows.size() && rows[end].RdArea == row.RdArea &&
               !rows[end].Condition.isEmpty() && !row.Condition.isEmpty())
            ++end;
        QString condition;
        if (end - i > 1) {
            QStringList values;
            for (qsizetype k = i; k < end; ++k)
                values << value(rows[k].Values);
            condition = column + QStringLiteral(" = ( ") + values.join(u',') + QStringLiteral(" )");
        } else if (!row.Condition.isEmpty()) {
            // A lone row with a null Values gets its condition followed by an empty value.
            condition = column + u' ' + row.Condition + u' ' +
                        (row.Values.isNull() ? QString() : value(row.Values));
        }
        grid.append({row.RdArea, condition});
        i = end;
    }
    return grid;
}
