/*
 * Finds the comment lines of a routine's source, splits a line into comment and code spans for
 * display, builds listing rows for objects and exports the grid as clipboard text or a workbook.
 * ScanCommentLines runs the SQL scanner over the whole source once and maps its runs onto lines
 * split at any break. CommentRows turns those lines into rows for one object, CommentObjectsOf
 * expands procedures and functions into their overloads through the session, and LoadRoutineSource
 * fetches the text those rows are built from.
 */
#include "editors/commentcheck.h"

#include <algorithm>

#include "base/csvtext.h"
#include "catalogue/objectkinds.h"
#include "catalogue/dictrows.h"
#include "editors/routineddl.h"
#include "editors/sourcelines.h"
#include "platform/xlsx/workbook.h"
#include "session/dhirdb.h"
#include "sqltext/sqlscanner.h"

namespace {

struct LineRange
{
    qsizetype start;
    qsizetype end; // exclusive, before the break
};

// "\r", "\n" and "\r\n" each end a line: "a\r\nb" gives {0,1} and {3,4}. Empty text gives the one
// line {0,0}, and a text ending in a break gets no empty line after it.
QList<LineRange> lineRanges(const QString &text)
{
    QList<LineRange> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines.append({start, i});
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // A final comment after the last break is a line too.
    if (start < text.size() || lines.isEmpty())
        lines.append({start, text.size()});
    return lines;
}

bool isComment(SqlRunKind kind)
{
    return kind == SqlRunKind::LineComment || kind == SqlRunKind::BlockComment;
}

} // namespace

QList<CommentLine> ScanCommentLines(const QString &source)
{
    const QList<SqlRun> runs = ScanSqlRuns(source);
    QList<CommentLine> listed;
    int number = 0;
    qsizetype first = 0; // runs are consecutive: the first one that reaches the line
    for (const LineRange &line : lineRanges(source)) {
        ++number;
        // first only moves forward, skipping runs that end at or before the line's start, so the
        // whole scan visits each run about once.
        while (first < runs.size() && runs[first].start + runs[first].length <= line.start)
            ++first;
        bool commented = false;
        bool inBlock = false;
        // Stops at the first run that starts past the line's end.
        for (qsizetype k = first; k < runs.size() && runs[k].start <= line.end; ++k) {
            const SqlRun &run = runs[k];
            if (!isComment(run.kind))
                continue;
            const qsizetype runEnd = run.start + run.length;
            // coversText needs characters of the line inside the run; an empty line has none, so
            // spansLine marks it when a comment opens before it and closes after it.
            const bool coversText = run.start < line.end && runEnd > line.start;
            const bool spansLine = run.start < line.start && runEnd > line.end; // an empty line
            if (coversText || spansLine)
                commented = true;
            // The line starts in a block when a block comment run crosses its start.
            if (run.start < line.start && runEnd > line.start)
                inBlock = run.kind == SqlRunKind::BlockComment;
        }
        if (!commented)
            continue;
        const QString text = source.mid(line.start, line.end - line.start);
        const qsizetype copies = std::max<qsizetype>(1, text.count(QStringLiteral("/*")));
        for (qsizetype i = 0; i < copies; ++i)
            listed.append({number, text, inBlock});
    }
    return listed;
}

QList<CommentSpan> CommentSpans(const QString &line, bool startsInBlock)
{
    // A line that begins inside a block comment is read as if its opening mark stood before it.
    const qsizetype shift = startsInBlock ? 2 : 0;
    const QString text = startsInBlock ? QStringLiteral("/*") + line : line;
    QList<CommentSpan> spans;
    for (const SqlRun &run : ScanSqlRuns(text)) {
        qsizetype start = run.start - shift;
        qsizetype length = run.length;
        if (start < 0) {
            length += start;
            start = 0;
        }
        // A run lying wholly inside the added prefix is dropped.
        if (length <= 0)
            continue;
        const bool comment = isComment(run.kind);
        // Adjacent runs of the same kind are merged, so the spans alternate between comment and
        // code.
        if (!spans.isEmpty() && spans.last().Comment == comment)
            spans.last().Length += length;
        else
            spans.append({start, length, comment});
    }
    return spans;
}

QString NoCommentText()
{
    return QStringLiteral("（コメントはありません）");
}

QList<CommentRow> CommentRows(const CommentObject &object, const QString &source)
{
    QList<CommentRow> rows;
    for (const CommentLine &line : ScanCommentLines(source)) {
        CommentRow row{{}, {}, QString::number(line.Number), line.Text, object.Name,
                       object.Schema, object.KindWord, object.Kind, line.StartsInBlock};
        rows.append(row);
    }
    // An object with no comment lines still gets one row, numbered "-" with NoCommentText.
    if (rows.isEmpty())
        rows.append({{}, {}, QStringLiteral("-"), NoCommentText(), object.Name, object.Schema,
                     object.KindWord, object.Kind, false});
    // Shown, when set, carries the overload's signature; otherwise the plain name is shown.
    const QString shown = object.Shown.isEmpty() ? object.Name : object.Shown;
    for (CommentRow &row : rows) {
        row.Specific = object.Specific;
        row.ShownName = shown;
    }
    // The first row is given the shown name and kind word.
    rows.first().Name = shown;
    rows.first().KindWord = object.KindWord;
    return rows;
}

QString CommentSourceCaption(const CommentRow &row, const QString &dataSource)
{
    // For example, kind word "PROCEDURE", schema "S", shown name "P1(INT)" and data source "DB"
    // give "PROCEDURE - S.P1(INT) @ DB".
    return row.ObjectKindWord + QStringLiteral(" - ") + row.Schema + u'.' +
           (row.ShownName.isEmpty() ? row.ObjectName : row.ShownName) + QStringLiteral(" @ ") +
           dataSource;
}

QList<CommentObject> CommentObjectsOf(HiRDBSession &session, const QList<CommentObject> &selected)
{
    QList<CommentObject> objects;
    for (const CommentObject &object : selected) {
        // Objects that are not procedures or functions, and nameless ones, are passed on as given,
        // without the duplicate test.
        if ((object.Kind != okProcedure && object.Kind != okFunction) || object.Name.isEmpty()) {
            objects << object;
            continue;
        }
        const std::vector<RoutineOverload> overloads =
            LoadRoutineOverloads(session, object.Kind, object.Schema, object.Name);
        // The signature is added to the shown name only when the name has several overloads.
        const bool several = overloads.size() > 1;
        QList<CommentObject> each;
        for (const RoutineOverload &o : overloads) {
            // An object that already names its specific keeps only that overload.
            if (!object.Specific.isEmpty() && o.Specific != object.Specific)
                continue;
            CommentObject one = object;
            one.Specific = o.Specific;
            if (several)
                one.Shown = object.Name + o.Signature;
            each << one;
        }
        // With no overload found or matched, the object is kept as it was selected.
        if (each.isEmpty())
            each << object;
        for (const CommentObject &one : each) {
            // A name's overloads may be chosen as one row or as a row each: each is checked once.
            const bool seen = std::any_of(objects.cbegin(), objects.cend(), [&](const CommentObject &o) {
                return o.Kind == one.Kind && o.Schema == one.Schema && o.Name == one.Name &&
                       o.Specific == one.Specific;
            });
            if (!seen)
                objects << one;
        }
    }
    return objects;
}

QString RoutineTypeOf(const QString &kindWord)
{
    // Any kind word besides these two gives "X", which LoadRoutineSource takes as having no
    // source.
    if (kindWord == QLatin1StringView("PROCEDURE"))
        return QStringLiteral("P");
    if (kindWord == QLatin1StringView("FUNCTION"))
        return QStringLiteral("F");
    return QStringLiteral("X");
}

QString LoadRoutineSource(HiRDBSession &session, const CommentObject &object, bool kaigyo)
{
    if (RoutineTypeOf(object.KindWord) == QLatin1StringView("X"))
        return QString();
    // As the source window reads it: the same overload, the same lines.
    const RoutineId id{object.KindWord == QLatin1StringView("PROCEDURE") ? int(okProcedure)
                                                                        : int(okFunction),
                       object.Schema, object.Name, object.Specific};
    std::optional<QStringList> lines = ::LoadRoutineSource(session, id, QString(), kaigyo, QString());
    if (!lines)
        return QString();
    lines->removeLast(); // the separator line
    // With several overloads and no specific, the text is read again for the first overload
    // listed.
    if (object.Specific.isEmpty()) {
        // Without its overload only the first of the name is read.
        const std::vector<RoutineOverload> overloads =
            LoadRoutineOverloads(session, id.Kind, object.Schema, object.Name);
        if (overloads.size() > 1) {
            RoutineId first = id;
            first.Specific = overloads.front().Specific;
            lines = ::LoadRoutineSource(session, first, QString(), kaigyo, QString());
            if (!lines)
                return QString();
            lines->removeLast();
        }
    }
    // The lines are joined with "\n" alone.
    return lines->join(u'\n');
}

QString CommentClipboardText(const QList<QStringList> &rows, QChar separator)
{
    QString text;
    // Each row is copied, so the replacement below leaves the caller's rows untouched; only "\r\n"
    // pairs are replaced, a lone "\n" stays.
    for (QStringList cells : rows) {
        for (QString &c : cells)
            c.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        text += CsvLine(cells, separator);
    }
    return text;
}

void WriteCommentWorkbook(const QList<QStringList> &grid, const QString &target)
{
    namespace x = platform::xlsx;
    x::Workbook book;
    x::Worksheet sheet = book.sheet(0);
    sheet.setColumnWidth(4, 100);
    QList<x::CellRow> rows;
    for (const QStringList &row : grid) {
        x::CellRow cells;
        for (QString text : row) {
            text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            // Empty text becomes an empty cell rather than an empty string.
            cells << (text.isEmpty() ? x::CellValue() : x::CellValue::text(text));
        }
        rows << cells;
    }
    // The range starts at row 1, column 1 and is written only when the grid has rows.
    if (!rows.isEmpty())
        sheet.writeRange(1, 1, rows);
    book.activate(sheet, 1, 1);
    book.save(target);
}
