// The formatter, with the reference token reader as its oracle: whatever the options, a layout
// may change blanks and the case of words, never the tokens. Formatting its own output again
// must give the same tokens too.

#include "fuzzsupport.h"

#include "sqltext/sqlformat.h"

#include "sqltokenoracle.h"

namespace {

TluFormatOption options(int indent, int itemReturn, int reservePos, int commaPos, int andPos,
                        int reserveTrans, int itemTrans)
{
    TluFormatOption o;
    o.Indent = indent;
    o.ItemReturn = itemReturn;
    o.ReservePos = reservePos;
    o.CommaPos = commaPos;
    o.AndPos = andPos;
    o.ReserveTrans = reserveTrans;
    o.ItemTrans = itemTrans;
    return o;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const TluFormatOption kOptions[] = {
        options(4, 0, 0, 0, 0, 0, 0), // the defaults
        options(0, 1, 1, 1, 1, 1, 1), // every choice flipped, no indent
        options(8, 0, 1, 1, 0, 2, 2), // case kept
        options(2, 1, 0, 0, 1, 0, 1),
    };
    const QString sql = fuzz::text(data, size);
    const QStringList tokens = sqlReferenceTokens(sql);
    for (const TluFormatOption &option : kOptions) {
        const QString formatted = FormatSQL(sql, option);
        const QStringList after = sqlReferenceTokens(formatted);
        fuzz::check(after == tokens, "the layout changed the tokens",
                    QStringLiteral("input:\n%1\nformatted (indent %2):\n%3\nbefore: %4\nafter:  %5")
                        .arg(sql)
                        .arg(option.Indent)
                        .arg(formatted, tokens.join(u'|'), after.join(u'|')));
        fuzz::check(sqlReferenceTokens(FormatSQL(formatted, option)) == tokens,
                    "formatting the output again changed the tokens", sql);
    }
    return 0;
}
