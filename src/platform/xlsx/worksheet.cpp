/*
 * Builds and edits worksheet XML for an .xlsx package, keeping each sheet's pugixml tree (a
 * SheetPart) in step with a map from row number to row node so rows and cells can be found and
 * inserted in order. prepareSheet must run first on a loaded sheet: it fills the row map, adds
 * missing references and turns shared formulas into plain ones. Worksheet methods then write
 * values, styles, merges, widths, heights and breaks into the tree. streamRow instead moves
 * finished rows out of the tree into a buffer and a private temporary file, and rows at or above
 * lastStreamedRow can no longer change. sheetEntry computes the used range and, for a streamed
 * sheet, splits the serialized XML so the streamed rows can be spliced into sheetData.
 */
#include "platform/xlsx/workbook.h"

#include "platform/folders.h"
#include "platform/xlsx/workbookdata.h"

#include <QDir>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace platform::xlsx {

namespace {

// Text longer than this does not fit a cell; it is cut rather than making the file unreadable.
constexpr qsizetype MaxCellText = 32767;
// The stream buffer is written to the temporary file once it holds at least this many bytes (256
// KiB).
constexpr int StreamFlushBytes = 256 * 1024;

// Reads the column letters at the start of a reference and stops at the first other character,
// skipping '$' and accepting lower case. Example: "AB12" gives 1, then 1*26+2 = 28; "$C$5" gives
// 3. With no letters at all the result is 0.
int parseColumnOf(const char *ref)
{
    int column = 0;
    for (const char *p = ref; *p; ++p) {
        char c = *p;
        if (c == '$')
            continue;
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c < 'A' || c > 'Z')
            break;
        column = column * 26 + (c - 'A' + 1);
    }
    return column;
}

int cellColumn(pugi::xml_node cell)
{
    return parseColumnOf(cell.attribute("r").value());
}

// Builds a reference such as "B7" from row 7 and column 2.
std::string cellRef(int row, int column)
{
    std::string s;
    appendColumnName(s, column);
    s += std::to_string(row);
    return s;
}

// True when the text starts or ends with a space, tab, newline or carriage return (" abc" is
// true), which is when xml:space="preserve" is needed to keep it. Empty text gives false.
bool needsPreserve(QStringView text)
{
    if (text.isEmpty())
        return false;
    auto ws = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    return ws(text.front()) || ws(text.back());
}

// If the cut would fall between the two halves of a surrogate pair, one more character is dropped,
// so the result is 32766 characters instead of 32767.
QStringView cappedText(const QString &text)
{
    QStringView view(text);
    if (view.size() <= MaxCellText)
        return view;
    qsizetype n = MaxCellText;
    if (QChar::isHighSurrogate(view[n - 1].unicode()))
        --n;
    return view.left(n);
}

void throwIf(bool condition, const QString &message)
{
    if (condition)
        throw XlsxError(message);
}

// Rows run from 1 to MaxRows and columns from 1 to MaxColumns; anything outside throws XlsxError.
void checkCell(int row, int column)
{
    throwIf(row < 1 || row > MaxRows || column < 1 || column > MaxColumns,
            QStringLiteral("セル(%1, %2)はシートの範囲外です。").arg(row).arg(column));
}

// Clears the cell's type and every formula, value and inline string child, but keeps the node, its
// reference and its style.
void removeValue(pugi::xml_node cell)
{
    cell.remove_attribute("t");
    while (pugi::xml_node f = cell.child("f"))
        cell.remove_child(f);
    while (pugi::xml_node v = cell.child("v"))
        cell.remove_child(v);
    while (pugi::xml_node is = cell.child("is"))
        cell.remove_child(is);
}

// The row node of a sheet, made when missing and placed in row order.
pugi::xml_node rowNode(SheetPart &sheet, int row, bool create)
{
    // The row map and the sheetData children are kept in the same ascending order, so a new node
    // goes before the first row with a greater number, or at the end when there is none. A missing
    // row is only made when create is set; otherwise a null node comes back. Making a row at or
    // above lastStreamedRow throws, because that row is already in the stream.
    auto it = sheet.rows.find(row);
    if (it != sheet.rows.end())
        return it->second;
    if (!create)
        return {};
    throwIf(row <= sheet.lastStreamedRow,
            QStringLiteral("%1 行目は書き出し済みのため変更できません。").arg(row));
    auto next = sheet.rows.upper_bound(row);
    pugi::xml_node node = next == sheet.rows.end()
                              ? sheet.sheetData.append_child("row")
                              : sheet.sheetData.insert_child_before("row", next->second);
    node.append_attribute("r") = row;
    sheet.rows.emplace(row, node);
    return node;
}

// The first col element whose min..max span holds the column decides; 0 means no style.
int columnStyle(SheetPart &sheet, int column)
{
    for (pugi::xml_node col : sheet.doc->document_element().child("cols").children("col")) {
        if (column >= col.attribute("min").as_int() && column <= col.attribute("max").as_int())
            return col.attribute("style").as_int();
    }
    return 0;
}

// The cell node of a row, made when missing with the style a new cell there gets (the
// row's format when it has one, else its column's).
pugi::xml_node cellNode(SheetPart &sheet, pugi::xml_node row, int column, bool create,
                        pugi::xml_node hint = {})
{
    // Cells are in ascending column order, so the scan may stop at the first greater column and
    // the new cell goes before it. A hint lets callers that move left to right start from the cell
    // they last used. Example: a row with customFormat="1" s="4" gives a new cell s="4" whatever
    // the column says; otherwise the column's style is used, and 0 adds no s attribute.
    pugi::xml_node c = hint ? hint : row.child("c");
    for (; c; c = c.next_sibling("c")) {
        const int col = cellColumn(c);
        if (col == column)
            return c;
        if (col > column)
            break;
    }
    if (!create)
        return {};
    pugi::xml_node node = c ? row.insert_child_before("c", c) : row.append_child("c");
    node.append_attribute("r") = cellRef(row.attribute("r").as_int(), column).c_str();
    int style = 0;
    if (row.attribute("customFormat").as_bool())
        style = row.attribute("s").as_int();
    else
        style = columnStyle(sheet, column);
    if (style > 0)
        node.append_attribute("s") = style;
    return node;
}

void requireWorksheet(const SheetPart &sheet)
{
    throwIf(!sheet.isWorksheet, QStringLiteral("このシートはセルを持たないグラフシートです。"));
}

// Ranges whose ref does not parse are skipped, so they are gone once the list is written back by
// setMergedRanges.
std::vector<CellRange> mergedRanges(const SheetPart &sheet)
{
    std::vector<CellRange> ranges;
    for (pugi::xml_node m :
         sheet.doc->document_element().child("mergeCells").children("mergeCell")) {
        CellRange r;
        if (CellRange::parse(QString::fromUtf8(m.attribute("ref").value()), &r))
            ranges.push_back(r);
    }
    return ranges;
}

// Rewrites the whole mergeCells element; with no ranges left the element is left out entirely
// instead of being written empty.
void setMergedRanges(SheetPart &sheet, const std::vector<CellRange> &ranges)
{
    pugi::xml_node root = sheet.doc->document_element();
    root.remove_child("mergeCells");
    if (ranges.empty())
        return;
    pugi::xml_node node = childInOrder(root, "mergeCells", worksheetOrder());
    node.append_attribute("count") = int(ranges.size());
    for (const CellRange &r : ranges)
        node.append_child("mergeCell").append_attribute("ref") = r.name().toUtf8().constData();
}

// Column definitions, one entry per column, for copying widths.
std::map<int, pugi::xml_node> columnDefinitions(pugi::xml_node cols)
{
    // min is raised to at least 1 and max cut to MaxColumns. When col elements overlap, a later
    // one replaces an earlier one for the shared columns.
    std::map<int, pugi::xml_node> map;
    for (pugi::xml_node col : cols.children("col")) {
        const int first = std::max(1, col.attribute("min").as_int());
        const int last = std::min(MaxColumns, col.attribute("max").as_int());
        for (int c = first; c <= last; ++c)
            map[c] = col;
    }
    return map;
}

// Folds runs of consecutive columns with identical attribute lists back into one col element.
// Example: columns 2, 3 and 4 with the same width and column 6 alone give min=2 max=4 and min=6
// max=6.
void rebuildColumns(SheetPart &sheet,
                    const std::map<int, std::vector<std::pair<std::string, std::string>>> &defs)
{
    pugi::xml_node root = sheet.doc->document_element();
    root.remove_child("cols");
    if (defs.empty())
        return;
    pugi::xml_node cols = childInOrder(root, "cols", worksheetOrder());
    auto it = defs.begin();
    while (it != defs.end()) {
        auto end = std::next(it);
        int last = it->first;
        while (end != defs.end() && end->first == last + 1 && end->second == it->second) {
            last = end->first;
            ++end;
        }
        pugi::xml_node col = cols.append_child("col");
        col.append_attribute("min") = it->first;
        col.append_attribute("max") = last;
        for (const auto &[name, value] : it->second)
            col.append_attribute(name.c_str()) = value.c_str();
        it = end;
    }
}

using AttributeList = std::vector<std::pair<std::string, std::string>>;

// Expands the cols element into one attribute list per column, without min and max, so single
// columns can be changed and then folded back by rebuildColumns.
std::map<int, AttributeList> columnAttributes(SheetPart &sheet)
{
    std::map<int, AttributeList> defs;
    for (const auto &[column, node] :
         columnDefinitions(sheet.doc->document_element().child("cols"))) {
        AttributeList attrs;
        for (pugi::xml_attribute a : node.attributes()) {
            if (std::strcmp(a.name(), "min") != 0 && std::strcmp(a.name(), "max") != 0)
                attrs.emplace_back(a.name(), a.value());
        }
        defs[column] = attrs;
    }
    return defs;
}

// Adds a manual page break after row (or column) id, keeping the list sorted and counted.
void insertBreak(pugi::xml_node breaks, int id, int max)
{
    // An id already present leaves the list unchanged. Otherwise the new break goes after the last
    // one with a smaller id, or first when there is none. Both counts are recounted from the
    // children and prepended so count comes first.
    pugi::xml_node after;
    for (pugi::xml_node brk : breaks.children("brk")) {
        const int existing = brk.attribute("id").as_int();
        if (existing == id)
            return;
        if (existing < id)
            after = brk;
    }
    pugi::xml_node brk =
        after ? breaks.insert_child_after("brk", after) : breaks.prepend_child("brk");
    brk.append_attribute("id") = id;
    brk.append_attribute("max") = max;
    brk.append_attribute("man") = 1;
    int count = 0;
    for (pugi::xml_node b = breaks.child("brk"); b; b = b.next_sibling("brk"))
        ++count;
    breaks.remove_attribute("count");
    breaks.remove_attribute("manualBreakCount");
    breaks.prepend_attribute("manualBreakCount") = count;
    breaks.prepend_attribute("count") = count;
}

// The ids are collected before any insert, because insertBreak changes the list being walked. Row
// breaks span the columns and column breaks span the rows, which is why the max values are
// swapped. An offset of 0 would only copy breaks onto themselves, so it returns at once.
void copyBreaks(SheetPart &sheet, const char *element, int first, int last, int offset)
{
    pugi::xml_node breaks = sheet.doc->document_element().child(element);
    if (!breaks || offset == 0)
        return;
    std::vector<int> ids;
    for (pugi::xml_node brk : breaks.children("brk")) {
        const int id = brk.attribute("id").as_int();
        if (id >= first && id <= last)
            ids.push_back(id + offset);
    }
    const int max = std::strcmp(element, "rowBreaks") == 0 ? MaxColumns - 1 : MaxRows - 1;
    for (int id : ids)
        insertBreak(breaks, id, max);
}

// The row attributes that count as height, visibility, outline and format; copyRange clears and
// copies them together when CopyRowHeights is set.
const char *RowAttributes[] = {"ht",        "customHeight", "hidden",
                               "s",         "customFormat", "outlineLevel",
                               "collapsed", "thickTop",     "thickBot"};

// The number's text is written as Latin-1 with no escaping.
void appendNumber(std::string &out, const QString &digits)
{
    out += digits.toLatin1().constData();
}

// Writes the same markup writeCellNode would build, directly as text: a number becomes <v>,
// anything else an inline string, capped and escaped. Example: row 7, column 2, style 3 starts
// with <c r="B7" s="3">.
void appendStreamedCell(std::string &out, int row, int column, int style, const CellValue &v)
{
    out += "<c r=\"";
    appendColumnName(out, column);
    char buf[16];
    auto res = std::to_chars(buf, buf + sizeof buf, row);
    out.append(buf, res.ptr);
    out += '"';
    if (style > 0) {
        out += " s=\"";
        res = std::to_chars(buf, buf + sizeof buf, style);
        out.append(buf, res.ptr);
        out += '"';
    }
    if (v.kind() == CellValue::Kind::Number) {
        out += "><v>";
        appendNumber(out, v.textValue());
        out += "</v></c>";
        return;
    }
    const QStringView text = cappedText(v.textValue());
    out += needsPreserve(text) ? " t=\"inlineStr\"><is><t xml:space=\"preserve\">"
                               : " t=\"inlineStr\"><is><t>";
    appendEscapedCellText(out, text);
    out += "</t></is></c>";
}

// Turns shared formulas into plain ones, so each cell can be copied or overwritten alone.
void unshareFormulas(SheetPart &sheet)
{
    // Rows come from the map in ascending order and cells in document order, so each shared
    // group's master (the cell whose f has a ref) is recorded before the cells that follow it. A
    // follower gets the master's formula shifted by its row and column distance from the master.
    // Example: master in C2 and follower in C5 shift by 3 rows and 0 columns. Each shared cell
    // then loses t, si and ref.
    struct Master
    {
        QString formula;
        int row, column;
    };
    std::map<std::string, Master> masters;
    for (const auto &[r, row] : sheet.rows) {
        for (pugi::xml_node c : row.children("c")) {
            pugi::xml_node f = c.child("f");
            if (!f || std::strcmp(f.attribute("t").value(), "shared") != 0)
                continue;
            const std::string si = f.attribute("si").value();
            const int column = cellColumn(c);
            if (f.attribute("ref")) {
                masters[si] = {QString::fromUtf8(f.text().get()), r, column};
            } else if (auto m = masters.find(si); m != masters.end()) {
                const QString text =
                    shiftFormula(m->second.formula, r - m->second.row, column - m->second.column);
                f.text().set(text.toUtf8().constData());
            }
            f.remove_attribute("t");
            f.remove_attribute("si");
            f.remove_attribute("ref");
        }
    }
}

} // namespace

void prepareSheet(SheetPart &sheet, const QString &file)
{
    pugi::xml_node root = sheet.doc->document_element();
    // A part whose root is not worksheet (a chart sheet) is left untouched, and the Worksheet
    // methods refuse it.
    sheet.isWorksheet = std::strcmp(root.name(), "worksheet") == 0;
    if (!sheet.isWorksheet)
        return;
    // A row without r takes the previous row number plus 1, and a cell without r takes the
    // previous column plus 1 and gets its reference written. Row numbers and the columns within
    // each row must strictly increase and stay in range, or XlsxError names the file and the part.
    // rowNode and cellNode rely on this order.
    sheet.sheetData = childInOrder(root, "sheetData", worksheetOrder());
    int previousRow = 0;
    for (pugi::xml_node row = sheet.sheetData.child("row"); row; row = row.next_sibling("row")) {
        int r = row.attribute("r").as_int();
        if (r <= 0) {
            r = previousRow + 1;
            row.remove_attribute("r");
            row.prepend_attribute("r") = r;
        }
        throwIf(r <= previousRow || r > MaxRows,
                QStringLiteral("%1 は壊れています。(%2 の行の順序が正しくありません)")
                    .arg(QDir::toNativeSeparators(file), sheet.partName));
        previousRow = r;
        sheet.rows.emplace(r, row);
        int previousColumn = 0;
        for (pugi::xml_node c = row.child("c"); c; c = c.next_sibling("c")) {
            int column = c.attribute("r") ? cellColumn(c) : previousColumn + 1;
            if (!c.attribute("r"))
                c.prepend_attribute("r") = cellRef(r, column).c_str();
            throwIf(column <= previousColumn || column > MaxColumns,
                    QStringLiteral("%1 は壊れています。(%2 のセルの順序が正しくありません)")
                        .arg(QDir::toNativeSeparators(file), sheet.partName));
            previousColumn = column;
        }
    }
    // Runs last because it walks the row map filled above.
    unshareFormulas(sheet);
}

// An Empty value leaves a cell with only its reference and style, so formatting survives clearing.
// Text goes in as an inline string, not into the shared string table.
void writeCellNode(SheetPart &sheet, pugi::xml_node cell, const CellValue &value)
{
    removeValue(cell);
    switch (value.kind()) {
    case CellValue::Kind::Empty:
        break;
    case CellValue::Kind::Number:
        cell.append_child("v").text().set(value.textValue().toLatin1().constData());
        break;
    case CellValue::Kind::Text: {
        const QStringView text = cappedText(value.textValue());
        cell.append_attribute("t") = "inlineStr";
        pugi::xml_node t = cell.append_child("is").append_child("t");
        if (needsPreserve(text))
            t.append_attribute("xml:space") = "preserve";
        t.text().set(encodeCellText(text).c_str());
        break;
    }
    }
}

// Does nothing before streaming starts or when the buffer is empty. A short write throws with the
// file name and error string, and the buffer is cleared only after a full write.
void WorkbookData::flushStream(SheetPart &sheet)
{
    if (!sheet.streamFile || sheet.streamBuffer.empty())
        return;
    const qint64 n =
        sheet.streamFile->write(sheet.streamBuffer.data(), qint64(sheet.streamBuffer.size()));
    throwIf(n != qint64(sheet.streamBuffer.size()),
            QStringLiteral("書き出した行を %1 に書き込めません。(%2)")
                .arg(QDir::toNativeSeparators(sheet.streamFile->fileName()),
                     sheet.streamFile->errorString()));
    sheet.streamBuffer.clear();
}

PackageEntry sheetEntry(SheetPart &sheet)
{
    PackageEntry entry;
    entry.name = sheet.partName;
    if (!sheet.isWorksheet) {
        entry.bytes = toBytes(*sheet.doc);
        return entry;
    }
    pugi::xml_node root = sheet.doc->document_element();
    // The used range, from the rows in memory and those streamed.
    int top = sheet.streamFirstRow, bottom = sheet.lastStreamedRow;
    int left = sheet.streamMinColumn, right = sheet.streamMaxColumn;
    for (auto &[r, row] : sheet.rows) {
        row.remove_attribute("spans"); // a hint only; copies and writes may have made it wrong
        for (pugi::xml_node c : row.children("c")) {
            const int col = cellColumn(c);
            top = top ? std::min(top, r) : r;
            bottom = std::max(bottom, r);
            left = left ? std::min(left, col) : col;
            right = std::max(right, col);
        }
    }
    pugi::xml_node dimension = childInOrder(root, "dimension", worksheetOrder());
    dimension.remove_attribute("ref");
    const CellRange used = top ? CellRange{top, left, bottom, right} : CellRange{1, 1, 1, 1};
    dimension.append_attribute("ref") = used.name().toUtf8().constData();

    if (!sheet.streamFile) {
        entry.bytes = toBytes(*sheet.doc);
        return entry;
    }
    // Rows still in memory all lie below the streamed ones; the streamed file goes first.
    static const char marker[] = "lumara-streamed-rows";
    // The comment is placed first in sheetData and the document is serialized. Everything before
    // the comment becomes head and everything after it becomes tail, so the temporary file's rows
    // go at the start of sheetData, before any rows still in memory. The comment is removed from
    // the tree again straight after serializing.
    pugi::xml_node placeholder = sheet.sheetData.prepend_child(pugi::node_comment);
    placeholder.set_value(marker);
    const QByteArray all = toBytes(*sheet.doc);
    sheet.sheetData.remove_child(placeholder);
    const QByteArray comment = QByteArray("<!--") + marker + "-->";
    const qsizetype at = all.indexOf(comment);
    entry.head = all.left(at);
    entry.tail = all.mid(at + comment.size());
    entry.streamPath = sheet.streamFile->fileName();
    entry.streamSize = sheet.streamFile->size();
    return entry;
}

SheetPart &Worksheet::part() const
{
    // Throws when the Worksheet has no sheet attached.
    throwIf(!m_sheet, QStringLiteral("シートがありません。"));
    return *m_sheet;
}

void Worksheet::writeCell(int row, int column, const CellValue &value)
{
    SheetPart &sheet = part();
    requireWorksheet(sheet);
    checkCell(row, column);
    // An empty value never creates a row or cell. If the cell already exists, its value is removed
    // and its style kept.
    pugi::xml_node r = rowNode(sheet, row, !value.isEmpty());
    if (!r)
        return;
    pugi::xml_node c = cellNode(sheet, r, column, !value.isEmpty());
    if (c)
        writeCellNode(sheet, c, value);
}

void Worksheet::writeRange(int top, int left, const QList<CellRow> &rows)
{
    SheetPart &sheet = part();
    requireWorksheet(sheet);
    // The width is the longest row, and only the corners of that bounding box are checked, which
    // covers every cell in between. A row whose values are all empty creates no row node, and
    // empty values create no cells. Each written cell becomes the hint for the next one.
    int width = 0;
    for (const CellRow &row : rows)
        width = std::max(width, int(row.size()));
    if (rows.isEmpty() || width == 0)
        return;
    checkCell(top, left);
    checkCell(top + int(rows.size()) - 1, left + width - 1);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const CellRow &values = rows[i];
        bool any = false;
        for (const CellValue &v : values)
            any = any || !v.isEmpty();
        pugi::xml_node r = rowNode(sheet, top + int(i), any);
        if (!r)
            continue;
        pugi::xml_node hint;
        for (qsizetype j = 0; j < values.size(); ++j) {
            pugi::xml_node c = cellNode(sheet, r, left + int(j), !values[j].isEmpty(), hint);
            if (!c)
                continue;
            writeCellNode(sheet, c, values[j]);
            hint = c;
        }
    }
}

void Worksheet::copyRange(const CellRange &source, int destTop, int destLeft, int options)
{
    SheetPart &sheet = part();
    requireWorksheet(sheet);
    throwIf(!source.isValid(), QStringLiteral("コピー元の範囲が正しくありません。"));
    // Example: source B2:C3 copied to top 5, left 4 gives dr=3, dc=2 and the destination D5:E6.
    const int dr = destTop - source.top, dc = destLeft - source.left;
    const CellRange dest = source.shifted(dr, dc);
    throwIf(!dest.isValid(),
            QStringLiteral("%1 のコピー先がシートの範囲外になります。").arg(source.name()));
    // Streamed rows can be neither read nor replaced, so both the source and the destination must
    // start below lastStreamedRow.
    throwIf(dest.top <= sheet.lastStreamedRow || source.top <= sheet.lastStreamedRow,
            QStringLiteral("書き出し済みの行はコピーも変更もできません。"));
    if (dr == 0 && dc == 0)
        return;

    // Take the source first: source and destination may overlap.
    pugi::xml_document snapshot;
    // Source rows, with all their attributes and the cells inside the source columns, are copied
    // into a separate document. Clearing the destination cannot then remove cells still to be
    // copied. Only merges lying wholly inside the source are carried over.
    std::vector<std::pair<int, pugi::xml_node>> sourceRows;
    for (auto it = sheet.rows.lower_bound(source.top);
         it != sheet.rows.end() && it->first <= source.bottom; ++it) {
        pugi::xml_node copy = snapshot.append_child("row");
        for (pugi::xml_attribute a : it->second.attributes())
            copy.append_attribute(a.name()) = a.value();
        for (pugi::xml_node c : it->second.children("c")) {
            const int col = cellColumn(c);
            if (col >= source.left && col <= source.right)
                copy.append_copy(c);
        }
        sourceRows.emplace_back(it->first, copy);
    }
    std::vector<CellRange> merges = mergedRanges(sheet);
    std::vector<CellRange> copiedMerges;
    for (const CellRange &m : merges)
        if (source.contains(m))
            copiedMerges.push_back(m.shifted(dr, dc));

    // Clear the destination.
    for (auto it = sheet.rows.lower_bound(dest.top);
         it != sheet.rows.end() && it->first <= dest.bottom; ++it) {
        // The next sibling is taken before removing, so the walk survives the removal. With
        // CopyRowHeights the destination rows also lose their height and format attributes, so
        // rows whose source row has none end up with none.
        for (pugi::xml_node c = it->second.child("c"); c;) {
            pugi::xml_node next = c.next_sibling("c");
            const int col = cellColumn(c);
            if (col >= dest.left && col <= dest.right)
                it->second.remove_child(c);
            c = next;
        }
        if (options & CopyRowHeights) {
            for (const char *name : RowAttributes)
                it->second.remove_attribute(name);
        }
    }

    // Only source rows present in the map are copied; destination rows with no source row stay
    // cleared. Cells are placed in column order, starting after the last copy. Each copied formula
    // and its ref range are shifted by dr and dc, its cached value is dropped, and formulasCopied
    // is set on the workbook.
    for (const auto &[r, src] : sourceRows) {
        pugi::xml_node row = rowNode(sheet, r + dr, true);
        if (options & CopyRowHeights) {
            for (const char *name : RowAttributes)
                if (pugi::xml_attribute a = src.attribute(name))
                    row.append_attribute(name) = a.value();
        }
        pugi::xml_node hint;
        for (pugi::xml_node c : src.children("c")) {
            const int col = cellColumn(c) + dc;
            pugi::xml_node at = hint ? hint.next_sibling("c") : row.child("c");
            while (at && cellColumn(at) < col)
                at = at.next_sibling("c");
            pugi::xml_node copy = at ? row.insert_copy_before(c, at) : row.append_copy(c);
            copy.attribute("r").set_value(cellRef(r + dr, col).c_str());
            if (pugi::xml_node f = copy.child("f")) {
                const QString text = shiftFormula(QString::fromUtf8(f.text().get()), dr, dc);
                f.text().set(text.toUtf8().constData());
                if (pugi::xml_attribute ref = f.attribute("ref")) {
                    CellRange fr;
                    if (CellRange::parse(QString::fromUtf8(ref.value()), &fr))
                        ref.set_value(fr.shifted(dr, dc).name().toUtf8().constData());
                }
                copy.remove_child("v");
                m_book->formulasCopied = true;
            }
            hint = copy;
        }
    }

    // Existing merges touching the destination are dropped before the copied ones are added, so
    // merges never overlap.
    std::vector<CellRange> kept;
    for (const CellRange &m : merges)
        if (!m.intersects(dest))
            kept.push_back(m);
    kept.insert(kept.end(), copiedMerges.begin(), copiedMerges.end());
    setMergedRanges(sheet, kept);

    if (options & CopyRowHeights)
        copyBreaks(sheet, "rowBreaks", source.top, source.bottom, dr);
    // Source column attributes replace those of the destination columns; destination columns with
    // no source definition lose theirs. Column breaks are copied only together with widths.
    if (options & CopyColumnWidths) {
        std::map<int, AttributeList> defs = columnAttributes(sheet);
        std::map<int, AttributeList> sourceDefs;
        for (int c = source.left; c <= source.right; ++c)
            if (auto it = defs.find(c); it != defs.end())
                sourceDefs[c] = it->second;
        for (int c = dest.left; c <= dest.right; ++c)
            defs.erase(c);
        for (const auto &[c, attrs] : sourceDefs)
            defs[c + dc] = attrs;
        rebuildColumns(sheet, defs);
        copyBreaks(sheet, "colBreaks", source.left, source.right, dc);
    }
}

void Worksheet::copyRowsBelow(int firstRow, int lastRow, int times)
{
    throwIf(lastRow < firstRow, QStringLiteral("コピーする行の範囲が空です。"));
    // Example: rows 3 to 4 with times 2 are copied to rows 5 to 6 and 7 to 8, over columns 1 to
    // 255 with row heights. A times of 0 or less copies nothing.
    const int height = lastRow - firstRow + 1;
    for (int k = 1; k <= times; ++k)
        copyRange({firstRow, 1, lastRow, 255}, firstRow + k * height, 1, CopyRowHeights);
}

void Worksheet::streamRow(int row, const CellRow &values, int firstColumn)
{
    SheetPart &sheet = part();
    requireWorksheet(sheet);
    checkCell(row, firstColumn);
    checkCell(row, firstColumn + std::max<int>(0, int(values.size()) - 1));
    // Rows must be streamed in strictly ascending order; a row equal to or below the last streamed
    // one throws.
    throwIf(row <= sheet.lastStreamedRow,
            QStringLiteral("行は昇順に書き出して下さい。%1 行目は書き出し済みの %2 行目より後にありません。")
                .arg(row)
                .arg(sheet.lastStreamedRow));
    if (!sheet.streamFile) {
        // Sheet rows can hold anything the database had: keep them out of the shared /tmp.
        sheet.streamFile = std::make_unique<QTemporaryFile>(
            privateTempDir() + QStringLiteral("lumara-sheet-XXXXXX.xml"));
        throwIf(!sheet.streamFile->open(),
                QStringLiteral("行を書き出す一時ファイルを作成できません。(%1)")
                    .arg(sheet.streamFile->errorString()));
        // The first streamed row starts the used range; streamFirstRow may drop below it when
        // lower rows still in memory are drained below.
        sheet.streamFirstRow = row;
        sheet.streamBuffer.reserve(StreamFlushBytes + 4096);
    }
    // Rows above this one that are still in memory go first.
    while (!sheet.rows.empty() && sheet.rows.begin()->first < row) {
        pugi::xml_node node = sheet.rows.begin()->second;
        appendNode(sheet.streamBuffer, node);
        for (pugi::xml_node c : node.children("c")) {
            const int col = cellColumn(c);
            sheet.streamMinColumn =
                sheet.streamMinColumn ? std::min(sheet.streamMinColumn, col) : col;
            sheet.streamMaxColumn = std::max(sheet.streamMaxColumn, col);
        }
        sheet.streamFirstRow = std::min(sheet.streamFirstRow, sheet.rows.begin()->first);
        sheet.sheetData.remove_child(node);
        sheet.rows.erase(sheet.rows.begin());
    }
    int minCol = 0, maxCol = 0;
    if (auto it = sheet.rows.find(row); it != sheet.rows.end()) {
        // A row of the form: keep its formats, fill in the values.
        pugi::xml_node node = it->second;
        // Existing cells keep their style and attributes. An empty value clears an existing cell
        // but creates no new one.
        pugi::xml_node hint;
        for (qsizetype j = 0; j < values.size(); ++j) {
            pugi::xml_node c =
                cellNode(sheet, node, firstColumn + int(j), !values[j].isEmpty(), hint);
            if (!c)
                continue;
            writeCellNode(sheet, c, values[j]);
            hint = c;
        }
        for (pugi::xml_node c : node.children("c")) {
            const int col = cellColumn(c);
            minCol = minCol ? std::min(minCol, col) : col;
            maxCol = std::max(maxCol, col);
        }
        appendNode(sheet.streamBuffer, node);
        sheet.sheetData.remove_child(node);
        sheet.rows.erase(it);
    } else {
        // The per-column style cache is built once, from index 0, which is never used. Columns
        // above 1024, or beyond the last col element, get style 0. setColumnWidth clears the cache
        // so it is rebuilt.
        if (sheet.columnStyles.empty()) {
            sheet.columnStyles.assign(1, 0);
            for (pugi::xml_node col : sheet.doc->document_element().child("cols").children("col")) {
                const int last = std::min(col.attribute("max").as_int(), 1024);
                if (int(sheet.columnStyles.size()) <= last)
                    sheet.columnStyles.resize(size_t(last) + 1, 0);
                for (int c = std::max(1, col.attribute("min").as_int()); c <= last; ++c)
                    sheet.columnStyles[size_t(c)] = col.attribute("style").as_int();
            }
        }
        std::string &out = sheet.streamBuffer;
        out += "<row r=\"";
        char buf[16];
        auto res = std::to_chars(buf, buf + sizeof buf, row);
        out.append(buf, res.ptr);
        out += "\">";
        for (qsizetype j = 0; j < values.size(); ++j) {
            const CellValue &v = values[j];
            // Empty values write no cell; minCol takes the first written column and maxCol the
            // last, since columns increase along the loop.
            if (v.isEmpty())
                continue;
            const int col = firstColumn + int(j);
            const int style =
                size_t(col) < sheet.columnStyles.size() ? sheet.columnStyles[size_t(col)] : 0;
            appendStreamedCell(out, row, col, style, v);
            minCol = minCol ? minCol : col;
            maxCol = col;
        }
        out += "</row>";
    }
    if (minCol) {
        sheet.streamMinColumn =
            sheet.streamMinColumn ? std::min(sheet.streamMinColumn, minCol) : minCol;
        sheet.streamMaxColumn = std::max(sheet.streamMaxColumn, maxCol);
    }
    sheet.lastStreamedRow = row;
    // Flushing waits until the threshold is reached, so most rows cost no file write.
    if (sheet.streamBuffer.size() >= size_t(StreamFlushBytes))
        m_book->flushStream(sheet);
}

int Worksheet::lastStreamedRow() const
{
    return part().lastStreamedRow;
}

void Worksheet::setColumnWidth(int column, double width)
{
    SheetPart &sheet = part();
    requireWorksheet(sheet);
    checkCell(1, column);
    // Other attributes of the column, such as its style, are kept; only width and customWidth are
    // replaced. QString::number writes 12.5 as "12.5".
    std::map<int, AttributeList> defs = columnAttributes(sheet);
    AttributeList &attrs = defs[column];
    std::erase_if(attrs,
                  [](const auto &a) { return a.first == "width" || a.first == "customWidth"; });
    attrs.emplace_back("width", QString::number(width).toStdString());
    attrs.emplace_back("customWidth", "1");
    rebuildColumns(sheet, defs);
    sheet.columnStyles.clear();
}

void Worksheet::setRowHeight(int row, double points)
{
    SheetPart &sheet = part();
    requireWorksheet(sheet);
    checkCell(row, 1);
    // Creates the row when missing, so a height can be set on an empty row; a row already streamed
    // throws.
    pugi::xml_node r = rowNode(sheet, row, true);
    r.remove_attribute("ht");
    r.remove_attribute("customHeight");
    r.append_attribute("ht") = QString::number(points).toUtf8().constData();
    r.append_attribute("customHeight") = 1;
}

void Worksheet::mergeCells(const CellRange &range)
{
    SheetPart &sheet = part();
    requireWorksheet(sheet);
    throwIf(!range.isValid(), QStringLiteral("結合する範囲が正しくありません。"));
    // Every existing merge that touches the range is removed. A single-cell range adds nothing, so
    // it only unmerges.
    std::vector<CellRange> kept;
    for (const CellRange &m : mergedRanges(sheet))
        if (!m.intersects(range))
            kept.push_back(m);
    if (range.rows() > 1 || range.columns() > 1)
        kept.push_back(range);
    setMergedRanges(sheet, kept);
}

void Worksheet::setStyle(const CellRange &range, int style)
{
    SheetPart &sheet = part();
    requireWorksheet(sheet);
    throwIf(!range.isValid(), QStringLiteral("書式を設定する範囲が正しくありません。"));
    // Every cell in the range is created if missing, so a large range adds that many nodes. A
    // style of 0 removes s, and a new s is placed right after r.
    for (int r = range.top; r <= range.bottom; ++r) {
        pugi::xml_node row = rowNode(sheet, r, true);
        pugi::xml_node hint;
        for (int c = range.left; c <= range.right; ++c) {
            pugi::xml_node cell = cellNode(sheet, row, c, true, hint);
            cell.remove_attribute("s");
            if (style > 0)
                cell.insert_attribute_after("s", cell.attribute("r")) = style;
            hint = cell;
        }
    }
}

void Worksheet::setLandscape(bool landscape)
{
    SheetPart &sheet = part();
    requireWorksheet(sheet);
    pugi::xml_node root = sheet.doc->document_element();
    pugi::xml_node margins = childInOrder(root, "pageMargins", worksheetOrder());
    // Default margins are written only when the element has no left attribute, as with one just
    // made by childInOrder.
    if (!margins.attribute("left")) {
        for (auto [name, value] : {std::pair{"left", "0.7"},
                                   {"right", "0.7"},
                                   {"top", "0.75"},
                                   {"bottom", "0.75"},
                                   {"header", "0.3"},
                                   {"footer", "0.3"}})
            margins.append_attribute(name) = value;
    }
    pugi::xml_node setup = childInOrder(root, "pageSetup", worksheetOrder());
    setup.remove_attribute("orientation");
    setup.append_attribute("orientation") = landscape ? "landscape" : "portrait";
}

void Worksheet::addRowBreak(int row)
{
    SheetPart &sheet = part();
    requireWorksheet(sheet);
    checkCell(row, 1);
    pugi::xml_node breaks =
        childInOrder(sheet.doc->document_element(), "rowBreaks", worksheetOrder());
    // Adds a manual break after the row that spans the columns; a break already there is left as
    // it is.
    insertBreak(breaks, row, MaxColumns - 1);
}

} // namespace platform::xlsx
