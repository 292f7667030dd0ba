#pragma once

#include <QString>

// Quoting of values and identifiers for SQL text. Every statement the program builds puts
// character values through QuoteStr and names through QuoteName, so that no text from the
// dictionary or the user can change what a statement does.

// A character literal: the text between single quotes, each single quote inside doubled.
QString QuoteStr(const QString &value);

// An identifier from the dictionary or the program: unchanged only when it is a regular
// identifier (letters, digits, "_", "#", "@", "$", not starting with a digit, no lower case,
// userLowerName off) that is not a reserved word; any other text is enclosed in double
// quotes with each double quote inside doubled, so a name whose text looks delimited ("EMP"
// with its quotes) stays that text. An empty text stays empty.
QString QuoteName(const QString &name, bool userLowerName);
// As above with the setting UserLowerName of the process.
QString QuoteName(const QString &name);

// A name as the user typed it: as QuoteName, except that one well-formed delimited identifier
// (possibly with blanks around it) is taken as written.
QString QuoteTypedName(const QString &name, bool userLowerName);
QString QuoteTypedName(const QString &name);

// A grantee of GRANT or REVOKE: PUBLIC is the keyword for every user and stays bare; any other
// name as QuoteName.
QString QuoteGrantee(const QString &name);

// True for a name of regular-identifier form (reserved words included).
bool IsRegularIdentifier(const QString &name, bool userLowerName);
// True for exactly one delimited identifier: "..." with every inner double quote doubled.
bool IsDelimitedIdentifier(const QString &name);
