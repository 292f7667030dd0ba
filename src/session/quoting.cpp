/*
 * Builds SQL literals and identifiers: QuoteStr doubles single quotes inside quotes, while
 * QuoteName leaves a regular, non-reserved, upper-case name bare and delimits any other.
 * QuoteTypedName passes one well-formed delimited identifier through as typed.
 */
#include "session/quoting.h"

#include "base/globals.h"
#include "sqltext/reserved.h"

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'@' || c == u'$';
}

} // namespace

QString QuoteStr(const QString &value)
{
    QString out;
    out.reserve(value.size() + 2);
    out += u'\'';
    for (QChar c : value) {
        if (c == u'\'')
            out += u'\'';
        out += c;
    }
    out += u'\'';
    return out;
}

bool IsRegularIdentifier(const QString &name, bool userLowerName)
{
    // With userLowerName on, no name counts as regular, so QuoteName delimits every non-empty
    // name.
    if (userLowerName || name.isEmpty() || name.front().isDigit())
        return false;
    for (QChar c : name) {
        if (!isNameChar(c))
            return false;
    }
    // Any lower-case letter fails the test: "Emp" is not regular and is quoted as "Emp" in double
    // quotes.
    return name == name.toUpper();
}

bool IsDelimitedIdentifier(const QString &name)
{
    if (name.size() < 3 || name.front() != u'"' || name.back() != u'"')
        return false;
    const qsizetype end = name.size() - 1;
    for (qsizetype i = 1; i < end; ++i) {
        if (name[i] != u'"')
            continue;
        // An inner quote must be doubled; the pair may not use the closing quote.
        if (i + 1 >= end || name[i + 1] != u'"')
            return false;
        // Steps over the second quote of the pair, so that "A""B" with its outer quotes passes.
        ++i;
    }
    return true;
}

QString QuoteName(const QString &name, bool userLowerName)
{
    if (name.isEmpty() ||
        (IsRegularIdentifier(name, userLowerName) && !IsBuiltinReservedWord(name)))
        return name;
    QString out;
    out.reserve(name.size() + 2);
    out += u'"';
    for (QChar c : name) {
        if (c == u'"')
            out += u'"';
        out += c;
    }
    out += u'"';
    return out;
}

QString QuoteName(const QString &name)
{
    return QuoteName(name, Option.UserLowerName);
}

QString QuoteTypedName(const QString &name, bool userLowerName)
{
    // The blanks are trimmed only for the test; a delimited name is returned with them.
    return IsDelimitedIdentifier(name.trimmed()) ? name : QuoteName(name, userLowerName);
}

QString QuoteGrantee(const QString &name)
{
    return name == QLatin1StringView("PUBLIC") ? name : QuoteName(name);
}

QString QuoteTypedName(const QString &name)
{
    return QuoteTypedName(name, Option.UserLowerName);
}
