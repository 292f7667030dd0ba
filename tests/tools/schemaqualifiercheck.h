#pragma once

#include "session/quoting.h"
#include "sqltext/sqlscanner.h"

#include <QList>
#include <QString>

// The check of a schema qualifier mapping, shared by the property test and the fuzz target:
// the output scans to the same tokens as the input, every qualifier that names the old schema
// now names the new one and every other token, literals and comments included, is
// byte-identical.

namespace qualifiercheck {

// The name a bare word or a closed quoted name stands for, as the server reads it.
inline QString nameOf(QStringView written, SqlTokenKind kind)
{
    if (kind == SqlTokenKind::Word)
        return written.toString().toUpper();
    QString inner = written.mid(1, written.size() - 2).toString();
    return inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
}

inline bool isName(QStringView written, SqlTokenKind kind)
{
    return kind == SqlTokenKind::Word ||
           (kind == SqlTokenKind::QuotedName && written.size() >= 2 && written.endsWith(u'"'));
}

inline QString kindText(SqlTokenKind kind)
{
    static const char *const names[] = {"word",    "number",      "parameter",    "operator",
                                        "literal", "quoted name", "line comment", "block comment"};
    return QString::fromLatin1(names[int(kind)]);
}

// What is wrong with out as the mapping of in from schema from to schema to; empty when
// nothing is.
inline QString fault(const QString &in, const QString &out, const QString &from, const QString &to)
{
    const QList<SqlToken> a = ScanSqlTokens(in);
    const QList<SqlToken> b = ScanSqlTokens(out);
    const auto dot = [](const QString &text, const QList<SqlToken> &tokens, qsizetype k) {
        return k >= 0 && k < tokens.size() && tokens[k].kind == SqlTokenKind::Operator &&
               QStringView(text).mid(tokens[k].start, tokens[k].length) == u".";
    };
    if (a.size() != b.size())
        return QStringLiteral("%1 tokens became %2").arg(a.size()).arg(b.size());
    const bool changing = !from.isEmpty() && !to.isEmpty() && from != to;
    for (qsizetype k = 0; k < a.size(); ++k) {
        const QStringView x = QStringView(in).mid(a[k].start, a[k].length);
        const QStringView y = QStringView(out).mid(b[k].start, b[k].length);
        const QString where =
            QStringLiteral("token %1 (%2 %3): ").arg(k).arg(kindText(a[k].kind), x.toString());
        const bool qualifier = isName(x, a[k].kind) && dot(in, a, k + 1) && !dot(in, a, k - 1);
        // A bare word can only name a regular name: any other is written quoted.
        const bool names = qualifier && nameOf(x, a[k].kind) == from &&
                           (a[k].kind != SqlTokenKind::Word || QuoteName(from) == from);
        if (!changing || !names) {
            if (a[k].kind != b[k].kind || x != y)
                return where +
                       QStringLiteral("changed to %1 %2").arg(kindText(b[k].kind), y.toString());
            continue;
        }
        if (!isName(y, b[k].kind) || nameOf(y, b[k].kind) != to)
            return where + QStringLiteral("does not name %1 but is %2 %3")
                               .arg(to, kindText(b[k].kind), y.toString());
        // A regular name written in lower case stays lower case where that names it.
        const bool lower = a[k].kind == SqlTokenKind::Word && x == x.toString().toLower() &&
                           x != x.toString().toUpper();
        if (lower && QuoteName(to) == to && to.toLower().toUpper() == to && y != to.toLower())
            return where + QStringLiteral("lost its lower case: %1").arg(y.toString());
    }
    return QString();
}

} // namespace qualifiercheck
