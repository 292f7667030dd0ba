/*
 * Turns stored source rows into editor lines: one-line source can be broken at statement
 * boundaries, each row is trimmed, then all are split into lines.
 */
#include "editors/sourcelines.h"

#include "sqltext/sqlscanner.h"

#include <QRegularExpression>

QString BreakSourceLines(const QString &text, bool kaigyo)
{
    // Only single-line, non-blank text is broken, and only when kaigyo is set.
    if (!kaigyo || text.contains(u'\n') || text.trimmed().isEmpty())
        return text;
    const QString crlf = QStringLiteral("\r\n");
    QString out;
    qsizetype from = 0;
    for (const SqlToken &t : ScanSqlTokens(text)) {
        const QStringView found = QStringView(text).mid(t.start, t.length);
        const bool semicolon = t.kind == SqlTokenKind::Operator && found == u";";
        const bool begin = t.kind == SqlTokenKind::Word &&
                           found.compare(QLatin1StringView("BEGIN"), Qt::CaseInsensitive) == 0;
        const bool commentEnd = t.kind == SqlTokenKind::BlockComment && t.length >= 4 &&
                                found.endsWith(u"*/");
        // The scanner's kinds keep a ';' or BEGIN inside strings or comments from counting.
        if (!semicolon && !begin && !commentEnd)
            continue;
        out += QStringView(text).mid(from, t.start - from);
        // BEGIN gets a break before and after, the rest after: "BEGIN X; END;" gives
        // "\r\nBEGIN\r\n X;\r\n END;\r\n".
        if (begin)
            out += crlf;
        out += found;
        out += crlf;
        from = t.end();
    }
    out += QStringView(text).mid(from);
    return out;
}

QString TrimSource(const QString &text)
{
    // Only spaces, tabs, CR and LF are removed, and only at both ends.
    static const QRegularExpression ends(QStringLiteral(R"(^[ \t\r\n]+|[ \t\r\n]+$)"));
    QString out = text;
    return out.remove(ends);
}

QStringList SourceTextLines(const QString &text)
{
    QString normal = text;
    // CRLF and lone CR both become LF before the split.
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return normal.split(u'\n');
}

QStringList StoredSourceLines(const QStringList &rows, bool kaigyo)
{
    QStringList parts;
    // Each row is broken and trimmed on its own; the join and split then give a row holding
    // several lines one entry per line.
    for (const QString &row : rows)
        parts << TrimSource(BreakSourceLines(row, kaigyo));
    return SourceTextLines(parts.join(u'\n'));
}
