#pragma once

// A reference reader of SQL tokens for tests of anything that rewrites SQL layout (the
// formatter, its command-line tool, fuzz targets). It is written apart from the program's own
// scanner on purpose: the two must agree on every input, so neither can hide the other's bug.
//
// sqlReferenceTokens(sql) returns the significant tokens in order. Blanks (space, tab, CR, LF)
// separate tokens and are not tokens. What a layout change may and may not alter:
//   - words and numbers: upper-cased (unquoted names and keywords have no case; "1e5" is
//     "1E5"); a word is a run of characters that are neither blank, quote nor ASCII
//     punctuation, so "T_1", "#A", "$B", "@C" and Japanese names are single words;
//   - numbers: digits, or "." and digits, with an optional fraction and an exponent whose sign
//     belongs to it ("1.5e-3" is one token); a sign before a number is its own token;
//   - parameters: ":" directly followed by word characters is one token (":NAME");
//   - prefixed literals X'..' and N'..' are one token with the prefix upper-cased, since a
//     blank between the letter and the quote changes their meaning;
//   - literals '...' and quoted names "..." (a doubled quote stays inside): verbatim, line
//     breaks included; left open, they run to the end of the text;
//   - "--" comments: verbatim up to the line break, without trailing blanks;
//   - block comments: verbatim, except that the layout may re-indent their continuation
//     lines, so every line break with the blanks around it reads as one "\n";
//   - operators: "<>", "<=", ">=", "!=", "^=", "||", "::" are single tokens, every other ASCII
//     punctuation character is a token of its own. Two hyphens never read as two minus signs.

#include <QString>
#include <QStringList>

namespace sqloracle_detail {

inline bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

inline bool isPunct(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0x80)
        return false;
    // Name characters that SQL allows in unquoted words.
    if (u == u'_' || u == u'#' || u == u'@' || u == u'$')
        return false;
    return (u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60) ||
           (u >= 0x7B && u <= 0x7E);
}

inline bool isWordChar(QChar c)
{
    return !isBlank(c) && c != u'\'' && c != u'"' && !isPunct(c);
}

inline bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Index just past a quoted run that opens at `open`.
inline qsizetype quotedEnd(const QString &s, qsizetype open)
{
    const QChar q = s[open];
    qsizetype i = open + 1;
    while (i < s.size()) {
        if (s[i] == q) {
            if (i + 1 < s.size() && s[i + 1] == q) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return s.size();
}

inline QString normaliseBlockComment(const QString &c)
{
    QString out;
    qsizetype i = 0;
    while (i < c.size()) {
        if (c[i] == u'\r' || c[i] == u'\n') {
            while (!out.isEmpty() && (out.back() == u' ' || out.back() == u'\t'))
                out.chop(1);
            out += u'\n';
            while (i < c.size() && isBlank(c[i]))
                ++i;
            continue;
        }
        out += c[i++];
    }
    return out;
}

} // namespace sqloracle_detail

inline QStringList sqlReferenceTokens(const QString &sql)
{
    using namespace sqloracle_detail;
    QStringList tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto at = [&](qsizetype k) { return k < n ? sql[k] : QChar(); };
    while (i < n) {
        const QChar c = sql[i];
        if (isBlank(c)) {
            ++i;
            continue;
        }
        if (c == u'-' && at(i + 1) == u'-') {
            qsizetype e = i + 2;
            while (e < n && sql[e] != u'\n' && sql[e] != u'\r')
                ++e;
            QString t = sql.mid(i, e - i);
            while (t.endsWith(u' ') || t.endsWith(u'\t'))
                t.chop(1);
            tokens << t;
            i = e;
            continue;
        }
        if (c == u'/' && at(i + 1) == u'*') {
            const qsizetype close = sql.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype e = close < 0 ? n : close + 2;
            tokens << normaliseBlockComment(sql.mid(i, e - i));
            i = e;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            const qsizetype e = quotedEnd(sql, i);
            tokens << sql.mid(i, e - i);
            i = e;
            continue;
        }
        const bool prefix = (c == u'X' || c == u'x' || c == u'N' || c == u'n') &&
                            at(i + 1) == u'\'' && (i == 0 || !isWordChar(sql[i - 1]));
        if (prefix) {
            const qsizetype e = quotedEnd(sql, i + 1);
            tokens << QString(c.toUpper()) + sql.mid(i + 1, e - i - 1);
            i = e;
            continue;
        }
        if (isDigit(c) || (c == u'.' && isDigit(at(i + 1)))) {
            qsizetype e = i;
            while (e < n && isDigit(sql[e]))
                ++e;
            if (at(e) == u'.') {
                ++e;
                while (e < n && isDigit(sql[e]))
                    ++e;
            }
            if (at(e) == u'e' || at(e) == u'E') {
                qsizetype x = e + 1;
                if (at(x) == u'+' || at(x) == u'-')
                    ++x;
                if (isDigit(at(x))) {
                    e = x;
                    while (e < n && isDigit(sql[e]))
                        ++e;
                }
            }
            tokens << sql.mid(i, e - i).toUpper();
            i = e;
            continue;
        }
        if (c == u':' && at(i + 1) != QChar() && isWordChar(at(i + 1))) {
            qsizetype e = i + 1;
            while (e < n && isWordChar(sql[e]))
                ++e;
            tokens << sql.mid(i, e - i).toUpper();
            i = e;
            continue;
        }
        if (isPunct(c)) {
            static const char16_t *const pairs[] = {u"<>", u"<=", u">=", u"!=", u"^=", u"||", u"::"};
            qsizetype len = 1;
            for (const char16_t *p : pairs) {
                if (c == QChar(p[0]) && at(i + 1) == QChar(p[1])) {
                    len = 2;
                    break;
                }
            }
            tokens << sql.mid(i, len);
            i += len;
            continue;
        }
        qsizetype e = i;
        while (e < n && isWordChar(sql[e]))
            ++e;
        tokens << sql.mid(i, e - i).toUpper();
        i = e;
    }
    return tokens;
}
