#include "editors/sourcelines.h"

#include <QRegularExpression>

QString BreakSourceLines(const QString &text, bool kaigyo)
{
    if (!kaigyo || text.contains(u'\n') || text.trimmed().isEmpty())
        return text;
    static const QRegularExpression token(QStringLiteral(R"(;|BEGIN|\*/)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QString crlf = QStringLiteral("\r\n");
    QString out;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = token.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(from, m.capturedStart() - from);
        const QString found = m.captured();
        if (found.compare(QLatin1StringView("BEGIN"), Qt::CaseInsensitive) == 0)
            out += crlf + found + crlf;
        else
            out += found + crlf;
        from = m.capturedEnd();
    }
    out += text.mid(from);
    return out;
}

QString TrimSource(const QString &text)
{
    static const QRegularExpression ends(QStringLiteral(R"(^[ \t\r\n]+|[ \t\r\n]+$)"));
    QString out = text;
    return out.remove(ends);
}

QStringList SourceTextLines(const QString &text)
{
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return normal.split(u'\n');
}

QStringList StoredSourceLines(const QStringList &rows, bool kaigyo)
{
    QStringList parts;
    for (const QString &row : rows)
        parts << TrimSource(BreakSourceLines(row, kaigyo));
    return SourceTextLines(parts.join(u'\n'));
}
