/*
 * Holds a query's result column by column in blocks of 8,192 rows and turns the stored cells back
 * into variants, display texts and SQL literals. Reset fixes each column's storage kind and byte
 * width from the field list. AppendRow and AppendRows then add rows, starting a new block on every
 * column whenever the row count reaches a block boundary. A row that fails part-way is undone, and
 * a bulk append that might overflow falls back to one row. Fixed-width kinds sit in a per-block
 * byte array indexed by row; text, DECIMAL and binary values go into a per-block arena addressed
 * by end offsets. Readers find a cell by splitting the row into a block index and a row within
 * that block.
 */
#include "sqlexec/resultstore.h"
#include "sqlexec/sqltypecodes.h"

#include "base/luerror.h"
#include "session/quoting.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Messages thrown as ELuError: one when a block's arena would pass the 32-bit offset limit, one
// when a cell's kind does not fit its column (%1 is the 1-based column number).
const QString kValueTooLarge = QStringLiteral("結果の値が大きすぎるため、保持できません。");
const QString kCellKindMismatch = QStringLiteral("結果の列 %1 の値の型が列の型と異なります。");

constexpr qint64 kMicrosPerSecond = 1000000;
constexpr qint64 kSecondsPerDay = 86400;

// Dates as year, month and day in one integer: no calendar arithmetic, so every date the
// driver gives (year 1 included) comes back as it was.
qint32 packDate(int year, int month, int day)
{
    // The year is offset by 32768 into the high bits, the month takes 4 bits and the day 5. For
    // example, 2024-03-15 packs to (34792 << 9) | (3 << 5) | 15 = 17,813,615, and unpackDate
    // reverses the shifts.
    return qint32((quint32(year + 32768) << 9) | (quint32(month & 15) << 5) | quint32(day & 31));
}

void unpackDate(qint32 packed, TluCell &cell)
{
    cell.year = int(quint32(packed) >> 9) - 32768;
    cell.month = (packed >> 5) & 15;
    cell.day = packed & 31;
}

bool isText(TluCell::Kind k)
{
    return k == TluCell::Utf8 || k == TluCell::Utf16;
}

QString dateText(const TluCell &c)
{
    return QString::asprintf("%04d-%02d-%02d", c.year, c.month, c.day);
}

QString timeText(const TluCell &c)
{
    return QString::asprintf("%02d:%02d:%02d", c.hour, c.minute, c.second);
}

// Empty, never null: a null QString means NULL to the callers.
QString hexText(QByteArrayView bytes)
{
    // The text of empty bytes may be a null QString, which the readers would take for NULL, so it
    // is replaced with a non-null empty string.
    QString text = QString::fromLatin1(bytes.toByteArray().toHex().toUpper());
    return text.isNull() ? QStringLiteral("") : text;
}

QString utf8Text(QUtf8StringView text)
{
    // Same reason as hexText: an empty value must stay distinct from NULL, whose DisplayText is a
    // null QString.
    return text.isEmpty() ? QStringLiteral("") : text.toString();
}

} // namespace

// The fixed kinds follow the cell kind alone; every other cell kind (Utf8, Utf16 and the rest) is
// kept as text, or as Decimal when the SQL type is DECIMAL or NUMERIC. AppendRows and append pass
// sqlType 0 to get the plain mapping of a cell kind.
TluResultStore::Kind TluResultStore::KindFor(int sqlType, TluCell::Kind cellKind)
{
    switch (cellKind) {
    case TluCell::Integer:
        return Kind::Integer;
    case TluCell::Float:
        return Kind::Float;
    case TluCell::Date:
        return Kind::Date;
    case TluCell::Time:
        return Kind::Time;
    case TluCell::TimeStamp:
        return Kind::TimeStamp;
    case TluCell::Binary:
        return Kind::Binary;
    default:
        return sqlType == sqltype::Decimal || sqlType == sqltype::Numeric ? Kind::Decimal
                                                                          : Kind::Text;
    }
}

// Widths decide the layout: 4 or 8 bytes a row in Block::fixed for the fixed kinds, 0 for arena
// kinds (Text, Decimal, Binary). An Integer column starting at 4 bytes is widened by append when a
// value needs it.
void TluResultStore::Reset(const QList<TluFieldDef> &fields, const QList<TluCell::Kind> &cellKinds)
{
    m_columns.clear();
    m_rows = 0;
    m_columns.resize(size_t(fields.size()));
    for (qsizetype i = 0; i < fields.size(); ++i) {
        Column &c = m_columns[size_t(i)];
        // A column with no given cell kind is taken as Utf16, so it becomes Text, or Decimal for a
        // DECIMAL type.
        c.kind = KindFor(fields[i].SqlType, cellKinds.value(i, TluCell::Utf16));
        c.nullable = fields[i].Nullable;
        switch (c.kind) {
        case Kind::Integer: {
            const int t = fields[i].SqlType;
            // Types no wider than 32 bits are kept in 4 bytes (widened if a value says else).
            c.width = t == sqltype::Integer || t == sqltype::SmallInt || t == sqltype::TinyInt ||
                              t == sqltype::Bit
                          ? 4
                          : 8;
            break;
        }
        case Kind::Date:
        case Kind::Time:
            c.width = 4;
            break;
        case Kind::Float:
        case Kind::TimeStamp:
            c.width = 8;
            break;
        default:
            c.width = 0;
            break;
        }
    }
}

void TluResultStore::Reset(const TluSQLQuery &query)
{
    QList<TluCell::Kind> kinds;
    for (int c = 0; c < query.FieldCount(); ++c)
        kinds << query.CellKind(c);
    Reset(query.Fields(), kinds);
}

void TluResultStore::AppendRow(const TluSQLQuery &query)
{
    const int columns = ColumnCount();
    // Up to 64 columns are gathered on the stack; wider rows use the heap vector.
    TluCell cells[64];
    std::vector<TluCell> many;
    TluCell *row = cells;
    if (columns > int(std::size(cells))) {
        many.resize(size_t(columns));
        row = many.data();
    }
    for (int c = 0; c < columns; ++c)
        row[c] = query.Cell(c);
    AppendRow(std::span<const TluCell>(row, size_t(columns)));
}

void TluResultStore::startBlockIfDue()
{
    // Runs only when m_rows is a multiple of kBlockRows (0, 8192, 16384 ...), so the first append
    // of each block adds one Block to every column.
    if ((m_rows & (kBlockRows - 1)) != 0)
        return;
    for (Column &c : m_columns) {
        Block b;
        if (c.width) {
            b.fixed.resize(size_t(kBlockRows) * size_t(c.width));
        } else {
            b.ends.resize(kBlockRows);
            // The block before tells how much the next one needs: no growth by doubling.
            if (!c.blocks.empty())
                b.arena.reserve(c.blocks.back().arena.size());
        }
        c.blocks.push_back(std::move(b));
    }
}

int TluResultStore::AppendRows(const TluSQLQuery &query, int maxRows)
{
    // Rows still free in the current block: at m_rows 8190 this is 2; at 8192 it is a whole new
    // block (8192), so a batch never crosses a block end.
    const int inBlock = kBlockRows - (m_rows & (kBlockRows - 1));
    const int rows = std::min({maxRows, query.BoundRowsLeft(), inBlock});
    // A zero batch, or a query whose field count differs, goes through the one-row path, which
    // reports 1.
    if (rows <= 0 || ColumnCount() != query.FieldCount()) {
        AppendRow(query);
        return 1;
    }
    std::vector<TluBoundColumn> bound(m_columns.size());
    for (size_t i = 0; i < m_columns.size(); ++i) {
        bound[i] = query.BoundColumn(int(i));
        const Column &c = m_columns[i];
        const bool text = c.kind == Kind::Text || c.kind == Kind::Decimal;
        // Any bound column whose kind the store cannot take directly sends the whole batch to the
        // one-row path before anything is written.
        if (!(c.kind == KindFor(0, bound[i].kind) || (text && isText(bound[i].kind)))) {
            AppendRow(query);
            return 1;
        }
        if (c.width)
            continue;
        // Room first, so that a block that does not fit leaves nothing half written.
        quint64 bytes = 0;
        for (int r = 0; r < rows; ++r)
            bytes += quint64(std::max<qint64>(0, bound[i].lengths[r]));
        // UTF-16 lengths are in bytes, 2 per unit, and a unit can need up to 3 bytes in UTF-8: 10
        // bytes (5 units) reserve room for 15.
        if (bound[i].kind == TluCell::Utf16)
            bytes = bytes / 2 * 3;
        // When the batch opens a new block, that block's arena will start empty.
        const quint64 used =
            c.blocks.empty() || inBlock == kBlockRows ? 0 : c.blocks.back().arena.size();
        // A batch that might pass the limit is appended one row at a time instead, so the one-row
        // path decides when to throw.
        if (used + bytes > std::numeric_limits<quint32>::max()) {
            AppendRow(query);
            return 1;
        }
    }
    startBlockIfDue();
    for (size_t i = 0; i < m_columns.size(); ++i)
        appendBound(m_columns[i], bound[i], rows);
    m_rows += rows;
    // Once a block is full its arenas get no more bytes, so the capacity reserved from the block
    // before is given back.
    if ((m_rows & (kBlockRows - 1)) == 0) {
        for (Column &c : m_columns)
            if (!c.width)
                c.blocks.back().arena.shrink_to_fit();
    }
    return rows;
}

void TluResultStore::appendBound(Column &c, const TluBoundColumn &b, int rows)
{
    // append writes the row m_rows stands on: it is moved along the block and put back.
    const int at = m_rows;
    // append and its helpers read the slot from m_rows, so m_rows steps through the batch for this
    // column and is reset for the next column. Only after every column is written does AppendRows
    // advance it.
    for (int i = 0; i < rows; ++i) {
        m_rows = at + i;
        append(c, TluSQLQuery::DecodeCell(b.kind, b.data + qsizetype(i) * b.width, b.lengths[i]));
    }
    m_rows = at;
}

void TluResultStore::AppendRow(std::span<const TluCell> cells)
{
    const int columns = ColumnCount();
    startBlockIfDue();
    int done = 0;
    // done counts the columns already written; if a later column throws, rollBack undoes those
    // first done columns, and the row count does not change.
    try {
        for (; done < columns; ++done) {
            Column &c = m_columns[size_t(done)];
            const TluCell none;
            // Columns past the given cells get a default TluCell.
            const TluCell &cell = size_t(done) < cells.size() ? cells[size_t(done)] : none;
            append(c, cell);
        }
    } catch (...) {
        rollBack(done);
        throw;
    }
    ++m_rows;
    if ((m_rows & (kBlockRows - 1)) == 0) {
        for (Column &c : m_columns)
            if (!c.width)
                c.blocks.back().arena.shrink_to_fit();
    }
}

void TluResultStore::rollBack(int columns)
{
    // Undoes the current row (slot r) in the first columns: it clears its NULL bit, cuts the arena
    // back to the previous row's end and drops its sub-microsecond entry. When the row was the
    // first of a block, the block that startBlockIfDue added is removed from every column.
    const int r = m_rows & (kBlockRows - 1);
    for (int i = 0; i < columns; ++i) {
        Column &c = m_columns[size_t(i)];
        Block &b = c.blocks.back();
        if (!b.nulls.empty())
            b.nulls[size_t(r) >> 6] &= ~(quint64(1) << (r & 63));
        if (!c.width)
            b.arena.resize(r ? b.ends[size_t(r) - 1] : 0);
        if (!c.subMicros.empty() && c.subMicros.back().first == m_rows)
            c.subMicros.pop_back();
    }
    if (r == 0)
        for (Column &c : m_columns)
            c.blocks.pop_back();
}

void TluResultStore::append(Column &c, const TluCell &cell)
{
    // r is the slot within the current block, where m_rows stands.
    const int r = m_rows & (kBlockRows - 1);
    Block &b = c.blocks.back();
    if (cell.kind == TluCell::Null) {
        if (b.nulls.empty())
            b.nulls.assign(kBlockRows / 64, 0);
        b.nulls[size_t(r) >> 6] |= quint64(1) << (r & 63);
        if (!c.width)
            b.ends[size_t(r)] = r ? b.ends[size_t(r) - 1] : 0;
        return;
    }
    // Decimal and Text columns take both Utf8 and Utf16 cells; any other kind has to map to
    // exactly the column's kind.
    const bool fits = c.kind == KindFor(0, cell.kind) ||
                      ((c.kind == Kind::Text || c.kind == Kind::Decimal) && isText(cell.kind));
    if (!fits)
        throw ELuError(kCellKindMismatch.arg(&c - m_columns.data() + 1));
    switch (c.kind) {
    case Kind::Integer:
        if (c.width == 4) {
            if (cell.integer < std::numeric_limits<qint32>::min() ||
                cell.integer > std::numeric_limits<qint32>::max()) {
                // The whole column moves to 8-byte slots, then the same cell is appended again,
                // this time through the 8-byte branch.
                widen(c);
                return append(c, cell);
            }
            const qint32 v = qint32(cell.integer);
            appendFixed(c, &v);
        } else {
            appendFixed(c, &cell.integer);
        }
        break;
    case Kind::Float:
        appendFixed(c, &cell.real);
        break;
    case Kind::Date: {
        const qint32 v = packDate(cell.year, cell.month, cell.day);
        appendFixed(c, &v);
        break;
    }
    case Kind::Time: {
        const qint32 v = cell.hour * 3600 + cell.minute * 60 + cell.second;
        appendFixed(c, &v);
        break;
    }
    case Kind::TimeStamp: {
        // Seconds counted from the packed date times a day, then microseconds. The nanoseconds
        // below a microsecond go to subMicros: nanos 123,456,789 store 123,456 µs plus (row, 789).
        const qint64 seconds = qint64(packDate(cell.year, cell.month, cell.day)) * kSecondsPerDay +
                               cell.hour * 3600 + cell.minute * 60 + cell.second;
        const qint64 v = seconds * kMicrosPerSecond + cell.nanos / 1000;
        appendFixed(c, &v);
        // subMicros gets rows in increasing order, so DateTimeParts can search it with
        // lower_bound.
        if (cell.nanos % 1000)
            c.subMicros.emplace_back(m_rows, quint16(cell.nanos % 1000));
        break;
    }
    default:
        if (cell.kind == TluCell::Utf16)
            appendUtf16(c, reinterpret_cast<const char16_t *>(cell.data), cell.size);
        else
            appendBytes(c, cell.data, cell.size);
        break;
    }
}

void TluResultStore::widen(Column &c)
{
    // Every earlier block is full; the current block holds only the rows before the one being
    // appended, so only those are copied.
    const int filled = m_rows & (kBlockRows - 1);
    for (size_t i = 0; i < c.blocks.size(); ++i) {
        Block &b = c.blocks[i];
        std::vector<char> wide(size_t(kBlockRows) * 8);
        const int rows = i + 1 == c.blocks.size() ? filled : kBlockRows;
        for (int r = 0; r < rows; ++r) {
            qint32 v;
            std::memcpy(&v, b.fixed.data() + size_t(r) * 4, 4);
            const qint64 w = v;
            // Each value is copied as a 32-bit signed integer into a 64-bit one, which keeps its
            // sign.
            std::memcpy(wide.data() + size_t(r) * 8, &w, 8);
        }
        b.fixed = std::move(wide);
    }
    c.width = 8;
}

void TluResultStore::appendFixed(Column &c, const void *value)
{
    const int r = m_rows & (kBlockRows - 1);
    std::memcpy(c.blocks.back().fixed.data() + size_t(r) * size_t(c.width), value,
                size_t(c.width));
}

void TluResultStore::appendBytes(Column &c, const char *data, qsizetype size)
{
    const int r = m_rows & (kBlockRows - 1);
    Block &b = c.blocks.back();
    if (quint64(b.arena.size()) + quint64(size) > std::numeric_limits<quint32>::max())
        throw ELuError(kValueTooLarge);
    b.arena.insert(b.arena.end(), data, data + size);
    b.ends[size_t(r)] = quint32(b.arena.size());
}

void TluResultStore::appendUtf16(Column &c, const char16_t *data, qsizetype size)
{
    const int r = m_rows & (kBlockRows - 1);
    Block &b = c.blocks.back();
    const QStringView text(data, size);
    // The encoder's required space is an upper bound: the arena grows by that much, the text is
    // encoded, and the arena is cut back to where the encoder stopped.
    const qsizetype room = m_utf8.requiredSpace(size);
    if (quint64(b.arena.size()) + quint64(room) > std::numeric_limits<quint32>::max())
        throw ELuError(kValueTooLarge);
    const size_t at = b.arena.size();
    b.arena.resize(at + size_t(room));
    char *end = m_utf8.appendToBuffer(b.arena.data() + at, text);
    b.arena.resize(size_t(end - b.arena.data()));
    b.ends[size_t(r)] = quint32(b.arena.size());
}

bool TluResultStore::IsNull(int row, int column) const
{
    const Block &b = blockOf(m_columns[size_t(column)], row);
    const int r = row & (kBlockRows - 1);
    // Word r >> 6, bit r & 63: slot 70 is bit 6 of word 1. An empty bitmap means no NULL in the
    // block.
    return !b.nulls.empty() && (b.nulls[size_t(r) >> 6] >> (r & 63) & 1);
}

const char *TluResultStore::fixedAt(const Column &c, int row) const
{
    return blockOf(c, row).fixed.data() + size_t(row & (kBlockRows - 1)) * size_t(c.width);
}

qint64 TluResultStore::Integer(int row, int column) const
{
    const Column &c = m_columns[size_t(column)];
    if (c.width == 4) {
        qint32 v;
        std::memcpy(&v, fixedAt(c, row), 4);
        return v;
    }
    qint64 v;
    std::memcpy(&v, fixedAt(c, row), 8);
    return v;
}

double TluResultStore::Float(int row, int column) const
{
    double v;
    std::memcpy(&v, fixedAt(m_columns[size_t(column)], row), sizeof v);
    return v;
}

QUtf8StringView TluResultStore::Text(int row, int column) const
{
    const QByteArrayView bytes = Bytes(row, column);
    return QUtf8StringView(bytes.data(), bytes.size());
}

QByteArrayView TluResultStore::Bytes(int row, int column) const
{
    const Block &b = blockOf(m_columns[size_t(column)], row);
    const int r = row & (kBlockRows - 1);
    // A value starts where the previous slot's value ended, or at 0 for a block's first slot.
    const quint32 start = r ? b.ends[size_t(r) - 1] : 0;
    return QByteArrayView(b.arena.data() + start, qsizetype(b.ends[size_t(r)] - start));
}

TluCell TluResultStore::DateTimeParts(int row, int column) const
{
    const Column &c = m_columns[size_t(column)];
    TluCell cell;
    switch (c.kind) {
    case Kind::Date: {
        qint32 v;
        std::memcpy(&v, fixedAt(c, row), 4);
        cell.kind = TluCell::Date;
        unpackDate(v, cell);
        break;
    }
    case Kind::Time: {
        qint32 v;
        std::memcpy(&v, fixedAt(c, row), 4);
        cell.kind = TluCell::Time;
        // Seconds of the day back to parts: 45,296 gives 12:34:56.
        cell.hour = v / 3600;
        cell.minute = v / 60 % 60;
        cell.second = v % 60;
        break;
    }
    case Kind::TimeStamp: {
        qint64 v;
        std::memcpy(&v, fixedAt(c, row), 8);
        cell.kind = TluCell::TimeStamp;
        // Division by a day gives back the packed date, and the remainder gives the time of day.
        // Microseconds become nanoseconds, and any stored remainder below the microsecond is added
        // back.
        const qint64 seconds = v / kMicrosPerSecond;
        const int ofDay = int(seconds % kSecondsPerDay);
        unpackDate(qint32(seconds / kSecondsPerDay), cell);
        cell.hour = ofDay / 3600;
        cell.minute = ofDay / 60 % 60;
        cell.second = ofDay % 60;
        cell.nanos = quint32(v % kMicrosPerSecond) * 1000u;
        const auto sub = std::lower_bound(c.subMicros.begin(), c.subMicros.end(),
                                          std::pair<int, quint16>(row, 0));
        if (sub != c.subMicros.end() && sub->first == row)
            cell.nanos += sub->second;
        break;
    }
    default:
        break;
    }
    return cell;
}

QVariant TluResultStore::Value(int row, int column) const
{
    if (IsNull(row, column))
        return QVariant();
    switch (KindOf(column)) {
    case Kind::Integer:
        return QVariant(qlonglong(Integer(row, column)));
    case Kind::Float:
        return QVariant(Float(row, column));
    case Kind::Date: {
        const TluCell d = DateTimeParts(row, column);
        return QVariant(QDate(d.year, d.month, d.day));
    }
    case Kind::Time: {
        const TluCell t = DateTimeParts(row, column);
        return QVariant(QTime(t.hour, t.minute, t.second));
    }
    case Kind::TimeStamp: {
        // A database time stamp has no zone: UTC, so no local-time rule can move it.
        const TluCell t = DateTimeParts(row, column);
        // QTime keeps milliseconds only; finer digits are dropped here and kept by ExactValue.
        return QVariant(QDateTime(QDate(t.year, t.month, t.day),
                                  QTime(t.hour, t.minute, t.second, int(t.nanos / 1000000)),
                                  Qt::UTC));
    }
    case Kind::Binary:
        return QVariant(Bytes(row, column).toByteArray());
    default:
        return QVariant(utf8Text(Text(row, column)));
    }
}

QVariant TluResultStore::ExactValue(int row, int column) const
{
    // Only a time stamp with digits below the millisecond becomes text; all others, NULL included,
    // are the same as Value.
    if (KindOf(column) == Kind::TimeStamp && !IsNull(row, column) &&
        DateTimeParts(row, column).nanos % 1000000)
        return timeStampText(row, column, 0);
    return Value(row, column);
}

QString TluResultStore::timeStampText(int row, int column, int minDigits) const
{
    const TluCell t = DateTimeParts(row, column);
    QString text = dateText(t) + u' ' + timeText(t);
    if (t.nanos == 0)
        return text;
    // Nine digits, trailing zeros cut down to at most minDigits. For nanos 120,000,000 this gives
    // "120" with 3 and "12" with 0; a time stamp with no fraction gets no point.
    QString fraction = QString::asprintf("%09u", unsigned(t.nanos));
    while (fraction.size() > minDigits && fraction.endsWith(u'0'))
        fraction.chop(1);
    return text + u'.' + fraction;
}

QString TluResultStore::DisplayText(int row, int column) const
{
    if (IsNull(row, column))
        return QString();
    switch (KindOf(column)) {
    case Kind::Integer:
        return QString::number(Integer(row, column));
    case Kind::Float:
        return QString::number(Float(row, column), 'g', 15);
    case Kind::Date:
        return dateText(DateTimeParts(row, column));
    case Kind::Time:
        return timeText(DateTimeParts(row, column));
    case Kind::TimeStamp:
        return timeStampText(row, column, 3);
    case Kind::Binary:
        return hexText(Bytes(row, column));
    default:
        return utf8Text(Text(row, column));
    }
}

QString TluResultStore::SqlLiteral(int row, int column) const
{
    if (IsNull(row, column))
        return QStringLiteral("NULL");
    switch (KindOf(column)) {
    case Kind::Integer:
        return QString::number(Integer(row, column));
    case Kind::Float:
        // The shortest form that reads back as the same double.
        return QString::number(Float(row, column), 'g', QLocale::FloatingPointShortest);
    case Kind::Date:
        return QuoteStr(dateText(DateTimeParts(row, column)));
    case Kind::Time:
        return QuoteStr(timeText(DateTimeParts(row, column)));
    case Kind::TimeStamp:
        return QuoteStr(timeStampText(row, column, 0));
    case Kind::Binary:
        return QStringLiteral("X'") + hexText(Bytes(row, column)) + u'\'';
    case Kind::Decimal: {
        // DECIMAL text that reads as a plain number (sign, digits, point, exponent) is written
        // bare; any other text is quoted.
        static const QRegularExpression number(
            QStringLiteral(R"(^[-+]?\d*\.?\d+(?:[eE][-+]?\d+)?$)"));
        const QString text = Text(row, column).toString().trimmed();
        return number.match(text).hasMatch() ? text : QuoteStr(text);
    }
    default:
        return QuoteStr(Text(row, column).toString());
    }
}

QString ResultValueText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // Milliseconds are shown only when present, and at most three digits, since a QDateTime
        // holds no finer part.
        return dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                            : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QByteArray:
        // Binary values use the same upper-case hex as the stored cells.
        return hexText(v.toByteArray());
    default:
        return v.toString();
    }
}
