/*
 * Text helpers for SQL: trimming and cutting, finding remark lines, comment stripping that keeps
 * the scanner's tokens, and a separate reader that works character by character. strippedStatement
 * scans the joined lines once. It trims each line outside literals and quoted names while
 * recording where every character moves, then drops comments, and with cutAtSemicolon everything
 * from the first ";" token, moving the surviving tokens along. NextToken, SkipComments, ReadItem
 * and FirstItem consume text from its front in place. They do not use the scanner, and they have
 * their own delimiter set and quote rule.
 */
#include "sqltext/sqltokens.h"

#include "sqltext/sqlscanner.h"

#include <QStringView>

#include <algorithm>

// For example, cutText("ABC", -2, 9) gives "ABC", and cutText("ABC", 2, 1) gives "".
QString cutText(const QString &text, qsizetype first, qsizetype last)
{
    if (first < 0)
        first = 0;
    if (last >= text.size())
        last = text.size() - 1;
    if (last < first)
        return QString();
    return text.mid(first, last - first + 1);
}

QString trimSql(const QString &text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isSqlWhitespace(text[b]))
        ++b;
    while (e > b && isSqlWhitespace(text[e - 1]))
        --e;
    if (b == 0 && e == text.size())
        return text;
    return text.mid(b, e - b);
}

bool IsRemarkLine(const QString &line)
{
    const QString s = trimSql(line).toUpper();
    // A blank line counts as a remark, so StripRemarkLines also drops blank lines at both ends,
    // and StatementState::feed skips blank lines.
    if (s.isEmpty())
        return true;
    auto remark = [&s](QLatin1StringView word) {
        // The word must be followed by a blank or the end: "REM x" matches, "REMOVE" does not, and
        // "REMARK" fails the REM test but matches the second one.
        return s.startsWith(word) && (s.size() == word.size() || isSqlWhitespace(s[word.size()]));
    };
    return remark(QLatin1StringView("REM")) || remark(QLatin1StringView("REMARK"));
}

void StripRemarkLines(QStringList &lines)
{
    while (!lines.isEmpty() && IsRemarkLine(lines.first()))
        lines.removeFirst();
    while (!lines.isEmpty() && IsRemarkLine(lines.last()))
        lines.removeLast();
}

namespace {

// The lines (remark lines already gone) as StripSQLComments leaves them, joined by LF, with
// the tokens of that text. The text is scanned once; trimming and cutting out comments only
// remove blanks beside line breaks and whole comments (a blank or line break keeps the tokens
// on either side apart), so the tokens are those read, moved to their new places.
SqlStatement strippedStatement(const QStringList &lines, bool cutAtSemicolon)
{
    const QString text = lines.join(u'\n');
    const QList<SqlToken> tokens = ScanSqlTokens(text);

    // Each line without blanks at both ends, except where a literal or quoted name spans the
    // line break: its text stays as it is.
    QList<bool> quoted(text.size() + 1, false);
    for (const SqlToken &t : tokens) {
        if (t.kind == SqlTokenKind::Literal || t.kind == SqlTokenKind::QuotedName)
            std::fill(quoted.begin() + t.start, quoted.begin() + t.end(), true);
    }
    QString trimmed;
    trimmed.reserve(text.size());
    // Where each character of text lands in trimmed (the next kept one for those dropped).
    QList<qsizetype> moved(text.size() + 1, 0);
    qsizetype start = 0;
    for (const QString &line : lines) {
        qsizetype b = start;
        qsizetype e = start + line.size();
        // Blanks that belong to a literal spanning the line break stay, for example both sides of
        // "'a  \n  b'".
        while (b < e && !quoted[b] && isSqlWhitespace(text[b]))
            ++b;
        while (e > b && !quoted[e - 1] && isSqlWhitespace(text[e - 1]))
            --e;
        if (start > 0)
            trimmed += u'\n';
        // Take a line "  ab " at start 0: b = 2 and e = 4. moved[0..2] become 0, moved[3] becomes
        // 1, and moved[4..5] become 2, where the next LF will go.
        for (qsizetype i = start; i < b; ++i)
            moved[i] = trimmed.size();
        for (qsizetype i = b; i < e; ++i)
            moved[i] = trimmed.size() + (i - b);
        trimmed += QStringView(text).mid(b, e - b);
        // Going up to start + line.size() also maps the LF after the line, or the end of the text
        // after the last line.
        for (qsizetype i = e; i <= start + line.size() && i <= text.size(); ++i)
            moved[i] = trimmed.size();
        start += line.size() + 1;
    }

    // Comments go, but the line breaks inside block comments stay so the lines keep their places.
    QString kept;
    QList<SqlToken> keptTokens;
    qsizetype copied = 0;
    bool cut = false;
    for (const SqlToken &read : tokens) {
        // A block comment spanning lines can lose blanks beside its line breaks, so its length
        // comes from the mapped end, not from the old length.
        const SqlToken t{read.kind, moved[read.start], moved[read.end()] - moved[read.start]};
        cut = cutAtSemicolon && t.kind == SqlTokenKind::Operator && trimmed[t.start] == u';';
        if (!cut && !IsSqlComment(t.kind)) {
            // The trimmed text between copied and t.start is copied unchanged later, so a kept
            // token moves by kept.size() - copied. For example, with kept at 4 characters and
            // copied = 10, a token at 11 lands at 5.
            keptTokens.append({t.kind, kept.size() + t.start - copied, t.length});
            continue;
        }
        kept += QStringView(trimmed).mid(copied, t.start - copied);
        copied = t.end();
        // Breaking with cut still set keeps the tail after the ";" from being added below.
        if (cut)
            break;
        if (t.kind == SqlTokenKind::BlockComment) {
            const qsizetype breaks = QStringView(trimmed).mid(t.start, t.length).count(u'\n');
            // A line comment ends before its line break, so that break stays in the text after it;
            // a block comment puts back its own breaks here.
            kept += QString(breaks, u'\n');
            // "A/* c */B" stays two words.
            if (breaks == 0 && t.start > 0 && !isSqlWhitespace(trimmed[t.start - 1]) &&
                t.end() < trimmed.size() && !isSqlWhitespace(trimmed[t.end()]))
                kept += u' ';
        }
    }
    if (!cut)
        kept += QStringView(trimmed).mid(copied);
    return SqlStatement(kept, keptTokens);
}

} // namespace

// When every line is a remark, the result is an empty statement of kind Other.
SqlStatement StripSqlStatement(QStringList lines, bool cutAtSemicolon)
{
    StripRemarkLines(lines);
    if (lines.isEmpty())
        return SqlStatement();
    return strippedStatement(lines, cutAtSemicolon);
}

void StripSQLComments(QStringList &lines, bool cutAtSemicolon)
{
    StripRemarkLines(lines);
    if (lines.isEmpty())
        return;
    // Because block comments leave their line breaks, the split gives one line for each line that
    // survived the remark stripping, unless the text was cut at a ";".
    lines = strippedStatement(lines, cutAtSemicolon).text().split(u'\n');
}

namespace {

// The 33 delimiter characters of the token reader.
bool isDelimiter(QChar c)
{
    // Quotes are not delimiters, though NextToken ends a word at them. "@", "#" and "$" are
    // delimiters here, unlike in the scanner's names.
    switch (c.unicode()) {
    case ' ':
    case '.':
    case ':':
    case ';':
    case ',':
    case '+':
    case '-':
    case '<':
    case '>':
    case '/':
    case '*':
    case '%':
    case '^':
    case '=':
    case '(':
    case ')':
    case '[':
    case ']':
    case '|':
    case '&':
    case '~':
    case '@':
    case '#':
    case '$':
    case '\\':
    case '`':
    case '{':
    case '}':
    case '!':
    case '?':
    case '\n':
    case '\r':
    case '\t':
        return true;
    default:
        return false;
    }
}

// A mark matches only when the text holds all of it, so an empty mark or text matches nothing.
bool startsWithMark(const QString &text, QStringView mark)
{
    return !mark.isEmpty() && text.startsWith(mark);
}

qsizetype skipBlanks(const QString &text)
{
    qsizetype i = 0;
    // Only space and tab are skipped; a line break is read as a delimiter token.
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    return i;
}

} // namespace

// For example, "  ab,c" gives the word "ab" and leaves ",c". A word that starts with a digit is a
// number, so "1.5" is read as "1", "." and "5".
TTokenKind NextToken(QString &text, QString &token)
{
    token.clear();
    text.remove(0, skipBlanks(text));
    if (text.isEmpty())
        return tkNone;
    const QChar c = text[0];
    qsizetype len = 1;
    TTokenKind kind;
    if (isDelimiter(c)) {
        kind = tkDelimiter;
    } else if (c == '\'' || c == '"') {
        kind = tkString;
        len = text.size();
        for (qsizetype i = 1; i < text.size(); ++i) {
            // A quote after a backslash does not close the string, and a doubled quote closes it
            // at the first one: "'it''s'" reads as "'it'" and then "'s'". A string with no closing
            // quote runs to the end of the text.
            if (text[i] == c && text[i - 1] != '\\') {
                len = i + 1;
                break;
            }
        }
    } else {
        qsizetype i = 1;
        while (i < text.size() && !isDelimiter(text[i]) && text[i] != '\'' && text[i] != '"')
            ++i;
        len = i;
        kind = (c >= '0' && c <= '9') ? tkNumber : tkWord;
    }
    token = text.left(len);
    text.remove(0, len);
    return kind;
}

bool SkipComments(QString &text, int style)
{
    QStringView lineMark;
    bool blocks = false;
    switch (style) {
    case csHash:
        lineMark = u"#";
        break;
    case csDashes:
        lineMark = u"--";
        blocks = true;
        break;
    case csSlashes:
        lineMark = u"//";
        blocks = true;
        break;
    default:
        break;
    }
    const qsizetype before = text.size();
    // Blanks and any number of comments in a row go. A line comment goes up to and including the
    // first LF, or the first CR when there is no LF, or else the rest of the text.
    for (;;) {
        text.remove(0, skipBlanks(text));
        if (startsWithMark(text, lineMark)) {
            qsizetype end = text.indexOf('\n');
            if (end < 0)
                end = text.indexOf('\r');
            text.remove(0, end < 0 ? text.size() : end + 1);
        } else if (blocks && startsWithMark(text, u"/*")) {
            const qsizetype end = text.indexOf(QLatin1StringView("*/"), 2);
            text.remove(0, end < 0 ? text.size() : end + 2);
        } else {
            break;
        }
    }
    // This is also true when only blanks were removed. Any other style leaves the mark empty, so
    // nothing is taken but blanks.
    return text.size() != before;
}

void ReadItem(QString &text, const QString &terminator, int style, QString &item)
{
    item.clear();
    SkipComments(text, style);
    // At a terminator the item stays empty and the text is left untouched; an empty terminator
    // never matches.
    if (startsWithMark(text, terminator))
        return;
    int round = 0;
    int square = 0;
    QString token;
    while (!text.isEmpty()) {
        // Each blank before a token becomes one space. A trailing one is chopped when no token
        // follows.
        if (text[0] == ' ' || text[0] == '\t')
            item += ' ';
        if (NextToken(text, token) == tkNone) {
            if (item.endsWith(' '))
                item.chop(1);
            break;
        }
        item += token;
        if (token == u"(")
            ++round;
        else if (token == u")")
            --round;
        else if (token == u"[")
            ++square;
        else if (token == u"]")
            --square;
        // With no open bracket a single token is the item. "(a, b) x" gives "(a, b)" and leaves "
        // x", because comments are skipped only before the item.
        if (round <= 0 && square <= 0)
            break;
    }
}

void FirstItem(QString &text, const QString &terminator, int style, QString &item)
{
    // This stops once the text is used up, because the item is then empty.
    do {
        ReadItem(text, terminator, style, item);
    } while (item == u"\t" || item == u"\n" || item == u"\r");
}
