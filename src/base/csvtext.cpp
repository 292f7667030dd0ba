/*
 * Quotes single fields of separated text when needed and joins them into lines ending in CR LF.
 */
#include "base/csvtext.h"

QString CsvField(const QString &value, QChar separator)
{
    const bool quote = std::any_of(value.begin(), value.end(), [separator](QChar c) {
        return c == separator || c == u'\t' || c == u'\n' || c == u'\r' || c == u'"';
    });
    if (!quote)
        return value;
    QString v = value;
    // CR LF is folded before lone CR so a Windows break becomes one LF, not two; "a\r\nb" gives
    // "a\nb" inside quotes.
    v.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    v.replace(u'\r', u'\n');
    v.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + v + u'"';
}

QString CsvLine(const QStringList &values, QChar separator)
{
    QStringList out;
    out.reserve(values.size());
    for (const QString &v : values)
        out << CsvField(v, separator);
    return out.join(separator) + QStringLiteral("\r\n");
}
