// The SQL text primitives: the scanner's tokens and runs, the token and item readers with each
// comment style and the comment stripper. Besides memory faults, checks that readers only ever
// consume what they report and always make progress (a stall would hang the editor), and that
// the scanner reads the same tokens as the independent reference reader.

#include "fuzzsupport.h"

#include "sqltext/sqlscanner.h"
#include "sqltext/sqlstatement.h"
#include "sqltext/sqltokens.h"

#include "sqltokenoracle.h"

namespace {

// Reads tokens one by one until NextToken reports tkNone, which it may do only once no text is
// left; each step must peel off nothing but leading blanks and then the token it returns.
void checkTokens(const QString &sql)
{
    QString rest = sql;
    QString token;
    for (;;) {
        const QString before = rest;
        if (NextToken(rest, token) == tkNone) {
            fuzz::check(rest.isEmpty(), "NextToken gave up with text left", rest);
            return;
        }
        fuzz::check(!token.isEmpty(), "NextToken read an empty token", before);
        // If the token plus what is left is a tail of the text before the call, the reader only
        // removed text from the front and rewrote nothing.
        const QString consumed = token + rest;
        fuzz::check(before.endsWith(consumed), "NextToken changed the text it read", before);
        // Whatever lies in front of that tail was skipped: for "  ab", token "ab" and rest "", the
        // skipped part is the two blanks.
        const QStringView skipped = QStringView(before).left(before.size() - consumed.size());
        for (QChar c : skipped)
            fuzz::check(c == u' ' || c == u'\t', "NextToken skipped more than blanks", before);
    }
}

// A ";" left at the front is dropped by the loop itself; any other call must shorten the rest, or
// this loop would never end.
void checkItems(const QString &sql, int style)
{
    QString rest = sql;
    QString item;
    while (!rest.isEmpty()) {
        const qsizetype before = rest.size();
        ReadItem(rest, QStringLiteral(";"), style, item);
        if (rest.startsWith(u';'))
            rest.remove(0, 1);
        else
            fuzz::check(rest.size() < before || rest.isEmpty(), "ReadItem made no progress",
                        rest);
    }
    rest = sql;
    // FirstItem is also given an empty separator; it may only shorten the text.
    FirstItem(rest, QString(), style, item);
    fuzz::check(rest.size() <= sql.size(), "FirstItem grew the text");
}

// Runs must tile the text: each starts where the last ended, none is empty, and no two code runs
// stand side by side.
void checkRuns(const QString &sql)
{
    qsizetype at = 0;
    const QList<SqlRun> runs = ScanSqlRuns(sql);
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const SqlRun &run = runs[i];
        fuzz::check(run.start == at && run.length > 0, "runs do not tile the text", sql);
        fuzz::check(i == 0 || run.kind != SqlRunKind::Code || runs[i - 1].kind != SqlRunKind::Code,
                    "two code runs side by side", sql);
        at += run.length;
    }
    fuzz::check(at == sql.size(), "runs do not cover the text", sql);
}

// The token as the reference reader writes it: words without case, comments without the
// blanks a layout may change.
QString referenceForm(const QString &sql, const SqlToken &token)
{
    const QString text = sql.mid(token.start, token.length);
    switch (token.kind) {
    case SqlTokenKind::Word:
    case SqlTokenKind::Number:
    case SqlTokenKind::Parameter:
        return text.toUpper();
    case SqlTokenKind::Literal:
        // A quoted string is kept as written; a literal with a letter in front has only that
        // letter upper-cased, so "n'ab'" becomes "N'ab'".
        return text.startsWith(u'\'') ? text : text.left(1).toUpper() + text.mid(1);
    case SqlTokenKind::LineComment: {
        QString t = text;
        // Trailing blanks of a line comment are dropped, as a layout may change them.
        while (t.endsWith(u' ') || t.endsWith(u'\t'))
            t.chop(1);
        return t;
    }
    case SqlTokenKind::BlockComment:
        return sqloracle_detail::normaliseBlockComment(text);
    default:
        return text;
    }
}

void checkScannerTokens(const QString &sql)
{
    qsizetype at = 0;
    QStringList texts;
    for (const SqlToken &token : ScanSqlTokens(sql)) {
        // Tokens must come in order, without overlap and inside the text; the gaps between them
        // may hold only what the reference reader counts as blank.
        fuzz::check(token.start >= at && token.length > 0 && token.end() <= sql.size(),
                    "scanner tokens overlap or leave the text", sql);
        for (qsizetype i = at; i < token.start; ++i)
            fuzz::check(sqloracle_detail::isBlank(sql[i]), "scanner skipped more than blanks",
                        sql);
        texts << referenceForm(sql, token);
        at = token.end();
    }
    const QStringList reference = sqlReferenceTokens(sql);
    fuzz::check(texts == reference, "scanner and reference reader disagree",
                sql + QStringLiteral("\nscanner:   ") + texts.join(u'|') +
                    QStringLiteral("\nreference: ") + reference.join(u'|'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = fuzz::text(data, size);
    checkTokens(sql);
    // Also the value 3, beyond the three named styles.
    for (int style : {int(csHash), int(csDashes), int(csSlashes), 3})
        checkItems(sql, style);
    checkRuns(sql);
    checkScannerTokens(sql);

    // With and without cutting, StripSqlStatement must give the text that StripSQLComments leaves
    // in the lines, with tokens a fresh scan agrees with.
    for (bool cut : {false, true}) {
        QStringList lines = sql.split(u'\n');
        const SqlStatement stripped = StripSqlStatement(lines, cut);
        StripSQLComments(lines, cut);
        fuzz::check(stripped.text() == lines.join(u'\n'), "the stripped statement differs", sql);
        fuzz::check(stripped.tokens() == ScanSqlTokens(stripped.text()),
                    "the stripped statement carries other tokens than the scanner reads", sql);
    }
    // Any two parts put together carry the tokens of the whole.
    const SqlStatement read(sql);
    // The cut point runs from 0 to the text's length: with data[0] = 7 and five characters, 7 % 6
    // gives 1.
    const qsizetype half = size >= 1 ? qsizetype(data[0]) % (sql.size() + 1) : 0;
    // The text from the cut on is put before the text up to it, so tokens that met at the seam
    // have to be read again.
    const SqlStatement swapped =
        SqlStatementBuilder().append(read, half, sql.size()).append(read, 0, half).take();
    fuzz::check(swapped.tokens() == ScanSqlTokens(swapped.text()),
                "a built statement carries other tokens than the scanner reads", sql);
    const QString trimmed = trimSql(sql);
    fuzz::check(trimmed.size() <= sql.size(), "trimSql grew the text");
    if (size >= 2)
        cutText(sql, qsizetype(int8_t(data[0])), qsizetype(int8_t(data[1])) * 64);
    return 0;
}
