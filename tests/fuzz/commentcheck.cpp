// The comment check's scanner over routine sources: listed lines must be lines of the text, in
// order, each with its own text; the colour stretches of a listed line must tile it; the no
// comment row appears exactly when nothing is listed.

#include "fuzzsupport.h"

#include "editors/commentcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString source = fuzz::text(data, size);
    QStringList lines;
    {
        QString rest = source;
        rest.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        rest.replace(u'\r', u'\n');
        lines = rest.split(u'\n');
    }
    int previous = 0;
    for (const CommentLine &line : ScanCommentLines(source)) {
        fuzz::check(line.Number >= previous && line.Number >= 1 && line.Number <= lines.size(),
                    "listed line numbers are out of order or range", source);
        fuzz::check(line.Text == lines[line.Number - 1], "a listed line's text is not its line",
                    source);
        previous = line.Number;
        qsizetype at = 0;
        for (const CommentSpan &span : CommentSpans(line.Text, line.StartsInBlock)) {
            fuzz::check(span.Start == at && span.Length > 0, "colour stretches do not tile",
                        line.Text);
            at += span.Length;
        }
        fuzz::check(at == line.Text.size(), "colour stretches do not cover the line", line.Text);
    }
    const QList<CommentRow> rows = CommentRows({"S", "N", "PROCEDURE", 51}, source);
    fuzz::check(!rows.isEmpty() && rows.first().Name == QLatin1StringView("N"),
                "the object's first row lacks its name", source);
    fuzz::check((rows.first().Text == NoCommentText()) == ScanCommentLines(source).isEmpty(),
                "the no-comment row does not match the scan", source);
    QList<QStringList> cells;
    for (const CommentRow &r : rows)
        cells << QStringList{r.Name, r.KindWord, r.LineNo, r.Text};
    CommentClipboardText(cells, u',');
    return 0;
}
