#include "sqltext/sqlformatcheck.h"

#include "sqltext/sqlscanner.h"
#include "sqltext/sqltokens.h"

#include <QList>
#include <QStringView>

namespace {

bool isBlank(char16_t c)
{
    return c == ' ' || c == '\t';
}

bool isWhite(char16_t c)
{
    return isSqlWhitespace(QChar(c));
}

// Where the layout holds the token's characters from `from` on (blanks in between skipped),
// as the index just past them; -1 when the layout does not hold them.
qsizetype matchLaid(QStringView token, QStringView laid, qsizetype from, bool anyCase)
{
    qsizetype j = from;
    for (const QChar c : token) {
        if (isWhite(c.unicode()))
            continue;
        while (j < laid.size() && isWhite(laid[j].unicode()))
            ++j;
        if (j >= laid.size())
            return -1;
        const bool same = anyCase ? QStringView(&c, 1).compare(laid.mid(j, 1),
                                                               Qt::CaseInsensitive) == 0
                                  : c == laid[j];
        if (!same)
            return -1;
        ++j;
    }
    return j;
}

QString withoutBlanks(QStringView s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s)
        if (!isWhite(c.unicode()))
            out += c;
    return out;
}

// A block comment with each line break and the blanks around it read as one "\n": the layout
// may re-indent a comment's lines but not change its words.
QString commentLines(QStringView s)
{
    QString out;
    qsizetype i = 0;
    while (i < s.size()) {
        if (s[i] == u'\n' || s[i] == u'\r') {
            while (!out.isEmpty() && isBlank(out.back().unicode()))
                out.chop(1);
            out += u'\n';
            while (i < s.size() && isWhite(s[i].unicode()))
                ++i;
            continue;
        }
        out += s[i++];
    }
    return out;
}

// The blanks between two tokens as laid out, unless they would join the tokens into others:
// "- -1" laid out as "--1" starts a comment, and a line comment must end its line.
QString separation(const SqlToken &prev, const QString &prevText, QStringView gap,
                   const QString &nextText)
{
    if (prev.kind == SqlTokenKind::LineComment)
        return gap.contains(u'\n') || gap.contains(u'\r') ? gap.toString() : QStringLiteral("\n");
    if (!gap.isEmpty())
        return gap.toString();
    const QList<SqlToken> joined = ScanSqlTokens(QString(prevText + nextText));
    if (joined.size() == 2 && joined[0].length == prevText.size())
        return QString();
    return QStringLiteral(" ");
}

// Whether a literal, quoted name or block comment runs to the end of the text unclosed.
bool leftOpen(const SqlToken &token, const QString &text)
{
    switch (token.kind) {
    case SqlTokenKind::Literal:
    case SqlTokenKind::QuotedName: {
        // Closed runs hold their quote an even number of times (doubled ones inside).
        const QChar quote = token.kind == SqlTokenKind::QuotedName ? u'"' : u'\'';
        return text.count(quote) % 2 != 0;
    }
    case SqlTokenKind::BlockComment:
        return text.size() < 4 || !text.endsWith(QStringLiteral("*/"));
    default:
        return false;
    }
}

} // namespace

QString KeepInputTokens(const QString &source, const QList<SqlToken> &tokens, const QString &laid)
{
    QString out;
    out.reserve(laid.size() + 16);
    qsizetype q = 0;
    const SqlToken *prev = nullptr;
    QString prevText;
    for (const SqlToken &t : tokens) {
        const qsizetype gapStart = q;
        while (q < laid.size() && isWhite(laid[q].unicode()))
            ++q;
        const QStringView gap = QStringView(laid).mid(gapStart, q - gapStart);
        const QStringView src = QStringView(source).mid(t.start, t.length);
        QString text;
        qsizetype end = -1;
        switch (t.kind) {
        case SqlTokenKind::Word:
        case SqlTokenKind::Number:
        case SqlTokenKind::Parameter:
            end = matchLaid(src, laid, q, true);
            if (end < 0) {
                // Case mappings that change the length, such as a German sharp s.
                for (const QString &form : {src.toString().toUpper(), src.toString().toLower()}) {
                    end = matchLaid(form, laid, q, false);
                    if (end >= 0)
                        break;
                }
            }
            if (end >= 0) {
                text = withoutBlanks(QStringView(laid).mid(q, end - q));
                // A case change is kept only when it names the same thing: some letters do
                // not come back from lower case as they were (U+03F4 gives θ, then Θ).
                if (text.toUpper() != src.toString().toUpper())
                    text = src.toString();
            }
            break;
        case SqlTokenKind::BlockComment:
            end = matchLaid(src, laid, q, false);
            if (end >= 0) {
                const QStringView shown = QStringView(laid).mid(q, end - q);
                text = commentLines(shown) == commentLines(src) ? shown.toString()
                                                                : src.toString();
            }
            break;
        default:
            // A prefix letter (X'..') may have been case-converted as a word.
            end = matchLaid(src, laid, q, t.kind == SqlTokenKind::Literal && src[0] != u'\'');
            text = src.toString();
            if (end >= 0 && t.kind == SqlTokenKind::Literal && src[0] != u'\'')
                text[0] = laid[q];
            break;
        }
        if (end < 0)
            return source;
        out += prev ? separation(*prev, prevText, gap, text) : gap.toString();
        out += text;
        q = end;
        prev = &t;
        prevText = text;
    }
    for (qsizetype i = q; i < laid.size(); ++i)
        if (!isWhite(laid[i].unicode()))
            return source;
    // Blanks after a literal, quoted name or comment left open at the end would land inside it.
    if (!prev || !leftOpen(*prev, prevText))
        out += QStringView(laid).mid(q);
    return out;
}
