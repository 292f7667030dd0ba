/*
 * Reads client access-path trace lines as blocks that each begin at a "*SQL*" line, and feeds them
 * to two consumers. ScanTraceCatch turns each block with a positive cost into a count, a summed
 * cost and the tables read by full scan, stored in a TTraceList. TraceCrudScan turns each new
 * statement text into create, read, update or delete rows per table; its seen texts and last scan
 * type persist from file to file within one scan object. Both consumers rely on TraceStatementText
 * to join a statement's lines. TraceLineTable, StatementTargetTable and splitName take table names
 * from the same SQL tokens as the scanner.
 */
#include "tools/sqltrace.h"

#include "base/luerror.h"
#include "platform/textfile.h"
#include "sqltext/sqlscanner.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kSqlMark = QStringLiteral("*SQL*");
const QString kEndMark = QStringLiteral("------");

bool isSqlLine(const QString &line)
{
    return line.trimmed().startsWith(kSqlMark);
}

// Any blank line ends a statement's text, as does any line containing one of the two markers,
// wherever the marker falls in the line.
bool isStopLine(const QString &line)
{
    return line.contains(QLatin1String("Result of SQL Optimizer")) ||
           line.contains(QLatin1String("00:")) || line.trimmed().isEmpty();
}

bool isAsciiLetterOrDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// The first blank-separated word, upper-cased; text with a leading blank gives an empty kind, so
// callers pass trimmed text.
QString kindOf(const QString &sql)
{
    return sql.section(u' ', 0, 0).toUpper();
}

// Splits "S.T", "\"S\".\"T\"" or "T" as the scanner reads names.
TraceTable splitName(const QString &text)
{
    // Reading stops at the first token that is neither a name nor a dot. Of "A.B.C" only the last
    // two parts count, as schema B and name C. Quoted parts keep their case and have doubled
    // quotes undone.
    QStringList parts;
    const QList<SqlToken> tokens = ScanSqlTokens(text);
    for (const SqlToken &t : tokens) {
        const QString piece = text.mid(t.start, t.length);
        if (t.kind == SqlTokenKind::Word)
            parts << piece.toUpper();
        else if (t.kind == SqlTokenKind::QuotedName)
            parts << piece.mid(1, piece.size() - 2)
                         .replace(QLatin1String("\"\""), QLatin1String("\""));
        else if (!(t.kind == SqlTokenKind::Operator && piece == u"."))
            break;
    }
    if (parts.isEmpty())
        return {};
    return {parts.size() > 1 ? parts[parts.size() - 2] : QString(), parts.last()};
}

} // namespace

int TTraceList::Add(const QString &sql)
{
    // A repeated text is still appended as a new item; only the first index is kept in m_first,
    // which is what IndexOf answers.
    m_items.append({sql, 0, 0, {}});
    const int index = int(m_items.size()) - 1;
    if (!m_first.contains(sql))
        m_first.insert(sql, index);
    return index;
}

int TTraceList::IndexOf(const QString &sql) const
{
    return m_first.value(sql, -1);
}

TTraceItem &TTraceList::operator[](int index)
{
    if (index < 0 || index >= m_items.size())
        throw ELuError(QStringLiteral("リストのインデックスが範囲を超えています (%1)").arg(index));
    return m_items[index];
}

const TTraceItem &TTraceList::operator[](int index) const
{
    // The non-const operator only checks the index and returns an element, so casting away const
    // here changes nothing.
    return const_cast<TTraceList &>(*this)[index];
}

void TTraceList::Clear()
{
    m_items.clear();
    m_first.clear();
}

QStringList TraceFilesSince(const QString &folder, const QDateTime &from)
{
    QStringList files;
    // Returns without listing: an empty path given to QDir would mean the current directory.
    if (folder.isEmpty())
        return files;
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral("*.trc")}, QDir::Files, QDir::Name);
    for (const QFileInfo &info : entries) {
        if (info.lastModified() >= from)
            files << info.filePath();
    }
    return files;
}

bool ReadTraceLines(const QString &path, QStringList &lines)
{
    QString text;
    if (!platform::readTextFile(path, text))
        return false;
    // Only CRLF pairs are normalized; the final line break's empty element is dropped below so no
    // extra blank line is seen.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return true;
}

QString TraceStatementText(const QStringList &lines, int start, int *stop)
{
    QString text = lines.value(start);
    int i = start + 1;
    // Each continuation line is joined with one blank, up to the first stop line or the next
    // block's "*SQL*" line. For example, "*SQL* SELECT A" followed by "FROM T" and then a blank
    // line gives "SELECT A FROM T" with *stop at the blank line.
    while (i < lines.size() && !isStopLine(lines[i]) && !isSqlLine(lines[i]))
        text += u' ' + lines[i++];
    if (stop)
        *stop = i;
    text.remove(kSqlMark);
    return text.trimmed();
}

double TraceCost(const QString &line)
{
    const qsizetype colon = line.indexOf(u':');
    // The value starts two characters after the colon, so "Total Cost : 12.5" gives "12.5". A line
    // without a colon yields an empty value and throws.
    const QString value = colon < 0 ? QString() : line.mid(colon + 2).trimmed();
    bool ok = false;
    const double cost = value.toDouble(&ok);
    if (!ok)
        throw ELuError(QStringLiteral("'%1' は浮動小数点数ではありません。").arg(value));
    return cost;
}

void ScanTraceCatch(const QStringList &lines, TTraceList &list, bool summary)
{
    const auto record = [&](const QString &sql, double cost, const QStringList &scans) {
        // With summary, blocks are merged by exact text into their first item; without it, every
        // block gets its own item.
        int index = summary ? list.IndexOf(sql) : -1;
        if (index < 0)
            index = list.Add(sql);
        list[index].Count += 1;
        list[index].Cost += cost;
        for (const QString &table : scans) {
            if (!list[index].TableScans.contains(table))
                list[index].TableScans << table;
        }
    };
    int i = 0;
    while (i < lines.size()) {
        if (!isSqlLine(lines[i])) {
            ++i;
            continue;
        }
        int stop = 0;
        const QString sql = TraceStatementText(lines, i, &stop);
        double cost = 0;
        QString scanType;
        QStringList scans;
        // A fresh block begins: its cost, scan type and scanned tables are local and start empty.
        i = stop;
        bool recorded = false;
        for (; i < lines.size(); ++i) {
            const QString &line = lines[i];
            // The next statement ends this block: its cost is never charged to this one.
            if (isSqlLine(line))
                break;
            if (line.contains(QLatin1String("Total Cost"))) {
                // A later "Total Cost" line in the same block replaces the earlier value; it is
                // not added to it.
                cost = TraceCost(line);
            } else if (line.contains(QLatin1String("Scan Type"))) {
                scanType = line.mid(line.indexOf(u':') + 1).trimmed();
            } else if (line.contains(QLatin1String("Table Name")) ||
                       line.contains(QLatin1String("L Table")) ||
                       line.contains(QLatin1String("R Table"))) {
                // The index adviser names the tables the optimizer had to read in full.
                const TraceTable table = TraceLineTable(line);
                const QString name =
                    table.schema.isEmpty() ? table.name : table.schema + u'.' + table.name;
                // The scan type is the one last read within this block, so a "Scan Type" line
                // applies to the table lines that follow it.
                if (scanType == QLatin1String("TABLE SCAN") && !table.name.isEmpty() &&
                    !scans.contains(name))
                    scans << name;
            } else if (line.startsWith(kEndMark) && cost > 0) {
                record(sql, cost, scans);
                recorded = true;
                // Steps past the "------" line so that the outer loop resumes after this block.
                ++i;
                break;
            }
        }
        // The block ended at the next "*SQL*" line or at the end of the file; i already points
        // there, so that statement is read next.
        if (!recorded && cost > 0)
            record(sql, cost, scans);
    }
}

QString MaskTraceLiterals(const QString &sql)
{
    QString out;
    out.reserve(sql.size());
    qsizetype done = 0;
    for (const SqlToken &t : ScanSqlTokens(sql)) {
        if (t.kind != SqlTokenKind::Number && t.kind != SqlTokenKind::Literal)
            continue;
        // Text between masked tokens, such as names, comments and blanks, is copied unchanged from
        // the original.
        out += QStringView(sql).mid(done, t.start - done);
        const QStringView token = QStringView(sql).mid(t.start, t.length);
        if (t.kind == SqlTokenKind::Literal) {
            // X'..' and N'..' keep their prefix; a literal left open is left as it is.
            const qsizetype quote = token.indexOf(u'\'');
            // The closing quote must lie after the opening one: 'abc' becomes '' and X'0A' becomes
            // X''. A lone quote fails the size test and stays as it is.
            if (token.size() >= quote + 2 && token.endsWith(u'\''))
                out += token.left(quote).toString() + QStringLiteral("''");
            else
                out += token;
        } else {
            // Every run of digits that does not follow a letter or digit becomes one 0:
            // 12.5 gives 0.0, 1.5E-3 gives 0.0E-0.
            for (qsizetype k = 0; k < token.size();) {
                const QChar c = token[k];
                // The character before is taken from the whole statement, so at k 0 it is the one
                // preceding the token, and inside the token it is the token's own previous
                // character.
                const QChar before = t.start + k > 0 ? sql[t.start + k - 1] : QChar(u' ');
                // Non-ASCII digits are copied as they are, not masked.
                if (c.isDigit() && c.unicode() < 128 && !isAsciiLetterOrDigit(before)) {
                    while (k < token.size() && token[k].isDigit() && token[k].unicode() < 128)
                        ++k;
                    out += u'0';
                } else {
                    out += c;
                    ++k;
                }
            }
        }
        // Everything up to the end of this token has now been written to out.
        done = t.end();
    }
    out += QStringView(sql).mid(done);
    return out;
}

TraceTable TraceLineTable(const QString &line)
{
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0)
        return {};
    const qsizetype hex = line.indexOf(QLatin1String("0x"), colon + 1);
    // Without a "0x" the name runs to the end of the line. For example, "Table Name : S.T 0x..."
    // gives "S.T", which yields schema S and name T.
    const QString text = line.mid(colon + 1, hex < 0 ? -1 : hex - colon - 1).trimmed();
    return splitName(text);
}

TraceTable StatementTargetTable(const QString &sql)
{
    const QString kind = kindOf(sql.trimmed());
    const QString keyword = kind == u"INSERT"   ? QStringLiteral("INTO")
                            : kind == u"UPDATE" ? QStringLiteral("UPDATE")
                            : kind == u"DELETE" ? QStringLiteral("FROM")
                                                : QString();
    if (keyword.isEmpty())
        return {};
    const QList<SqlToken> tokens = ScanSqlTokens(sql);
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        // Only the first word equal to the keyword is tried. For UPDATE this is the statement's
        // own first word. If no name follows it, the result is empty and later words are not
        // tried.
        const SqlToken &t = tokens[i];
        if (t.kind != SqlTokenKind::Word ||
            sql.mid(t.start, t.length).compare(keyword, Qt::CaseInsensitive) != 0)
            continue;
        // The name runs over words, quoted names and dots that follow without a blank.
        qsizetype end = i + 1;
        // The first name token may follow after blanks; each later one must start exactly where
        // the previous one ended. So "FROM S.T WHERE" gives S.T, while "UPDATE S . T" stops at S.
        qsizetype last = end < tokens.size() ? tokens[end].start : sql.size();
        while (end < tokens.size() && tokens[end].start == last &&
               (tokens[end].kind == SqlTokenKind::Word ||
                tokens[end].kind == SqlTokenKind::QuotedName ||
                (tokens[end].kind == SqlTokenKind::Operator &&
                 sql.mid(tokens[end].start, tokens[end].length) == u"."))) {
            last = tokens[end].end();
            ++end;
        }
        if (end == i + 1)
            return {};
        return splitName(sql.mid(tokens[i + 1].start, last - tokens[i + 1].start));
    }
    return {};
}

TraceCrudScan::TraceCrudScan(const QString &owner, const QStringList &targets, bool mask)
    : m_owner(owner.trimmed().toUpper())
    , m_mask(mask)
{
    // The owner and the targets are stored trimmed and upper-case so that later lookups can
    // compare them directly with upper-cased names.
    for (const QString &t : targets)
        m_targets.insert(t.trimmed().toUpper());
}

bool TraceCrudScan::isTarget(const TraceTable &table) const
{
    if (table.name.isEmpty())
        return false;
    // The schema is checked only when both the table's schema and the owner are given; an
    // unqualified name always passes this check.
    if (!table.schema.isEmpty() && !m_owner.isEmpty() &&
        table.schema.compare(m_owner, Qt::CaseInsensitive) != 0)
        return false;
    return m_targets.isEmpty() || m_targets.contains(table.name.trimmed().toUpper());
}

void TraceCrudScan::emitRows(const QString &kind, const QList<TraceTable> &tables,
                             const QString &sql)
{
    // The statement's own table is named again by the trace's scan of it: one row a table.
    QSet<QString> done;
    for (const TraceTable &table : tables) {
        if (!isTarget(table) || done.contains(table.name.trimmed().toUpper()))
            continue;
        done.insert(table.name.trimmed().toUpper());
        // Only the name goes into the row; the schema is dropped, so tables of different schemas
        // with one name share the same upper-case key.
        TraceCrudRow row{table.name.trimmed().toUpper(), {}, {}, {}, {}, sql};
        if (kind == u"SELECT")
            row.r =
                m_scanType.trimmed() == u"TABLE SCAN" ? QStringLiteral("F") : QStringLiteral("*");
        else if (kind == u"INSERT")
            row.c = QStringLiteral("*");
        else if (kind == u"UPDATE")
            row.u = QStringLiteral("*");
        else if (kind == u"DELETE")
            row.d = QStringLiteral("*");
        else
            continue;
        m_rows.append(row);
    }
}

void TraceCrudScan::ScanFile(const QStringList &lines)
{
    int i = 0;
    while (i < lines.size()) {
        if (!isSqlLine(lines[i])) {
            ++i;
            continue;
        }
        int stop = 0;
        QString sql = TraceStatementText(lines, i, &stop);
        const QString kind = kindOf(sql);
        QList<TraceTable> tables;
        if (kind == u"INSERT" || kind == u"UPDATE" || kind == u"DELETE") {
            // The written table is taken before masking and placed first in tables, so its row is
            // the one kept when the trace names it again.
            const TraceTable target = StatementTargetTable(sql);
            if (!target.name.isEmpty())
                tables << target;
        }
        if (m_mask)
            sql = MaskTraceLiterals(sql);
        // Statements are deduplicated by their upper-case text after masking, across every file
        // this object reads. With masking, statements that differ only in literals count once.
        const QString seenKey = sql.toUpper();
        if (sql.isEmpty() || m_seen.contains(seenKey)) {
            // A skipped block's lines are passed over without being parsed, so its "Scan Type"
            // does not change m_scanType. The stop line is skipped unless it starts the next
            // block.
            i = stop < lines.size() && isSqlLine(lines[stop]) ? stop : stop + 1;
            continue;
        }
        m_seen.insert(seenKey);
        i = stop;
        bool ended = false;
        for (; i < lines.size(); ++i) {
            const QString &line = lines[i];
            const bool next = isSqlLine(line);
            // Without any table, a "------" line does not end the block and reading continues. At
            // the next "*SQL*" line the block ends with no rows.
            if ((next || line.startsWith(kEndMark)) && !tables.isEmpty()) {
                emitRows(kind, tables, sql);
                ended = true;
                // The next statement is read from its own line, never skipped.
                if (!next)
                    ++i;
                break;
            }
            if (next)
                break;
            if (line.contains(QLatin1String("Scan Type"))) {
                const qsizetype colon = line.indexOf(u':');
                m_scanType = colon < 0 ? QString() : line.mid(colon + 1);
            } else if (line.contains(QLatin1String("Table Name")) ||
                       line.contains(QLatin1String("L Table")) ||
                       line.contains(QLatin1String("R Table"))) {
                const TraceTable table = TraceLineTable(line);
                if (!table.name.isEmpty())
                    tables << table;
            }
        }
        // A block that runs to the end of the file is emitted here, provided it found a table.
        if (!ended && i >= lines.size() && !tables.isEmpty())
            emitRows(kind, tables, sql);
    }
}

QList<TraceCrudRow> TraceCrudScan::Rows() const
{
    QList<TraceCrudRow> rows = m_rows;
    // Sorts a copy, leaving m_rows in reading order for later files.
    std::stable_sort(rows.begin(), rows.end(), [](const TraceCrudRow &a, const TraceCrudRow &b) {
        return a.table < b.table;
    });
    return rows;
}
