#include "sqlexec/sqlsplit.h"

#include "sqltext/sqltokens.h"

#include <QRegularExpression>

QStringList TextLines(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    return text.split(breaks);
}

bool CanExecuteText(const QString &text)
{
    return !text.isEmpty() && text != QStringLiteral("\n") && text != QStringLiteral("\r\n") &&
           text != QStringLiteral("\r");
}

QString StatementText(const QStringList &lines)
{
    QStringList stripped = lines;
    StripSQLComments(stripped, false);
    const QString text = stripped.join(QLatin1Char('\n'));
    return text.trimmed().isEmpty() ? QString() : text;
}

QString StatementWord(const QString &text, const QString &separator)
{
    QString rest = text;
    QString item;
    FirstItem(rest, separator, csDashes, item);
    return item.toUpper();
}

bool WantsParamCheck(const QString &text)
{
    return text.left(6).toUpper() != QStringLiteral("CREATE");
}

TluBindGrid UpdateBindGrid(const QStringList &gridNames, const QStringList &gridValues,
                           const QStringList &paramNames)
{
    TluBindGrid grid;
    grid.names = paramNames;
    grid.prompt = gridNames.size() != paramNames.size();
    for (int i = 0; i < paramNames.size(); ++i) {
        if (i < gridNames.size() && gridNames[i] == paramNames[i]) {
            grid.values << gridValues.value(i);
        } else {
            grid.values << QString();
            grid.prompt = true;
        }
    }
    return grid;
}
