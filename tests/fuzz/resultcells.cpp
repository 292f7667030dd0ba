// The compact result store: values as the driver hands them over (any bytes in text, any
// number, every date and time part the driver's structures allow) come back exactly, across
// blocks, with NULLs anywhere, and every text of them can be made.

#include "fuzzsupport.h"

#include "sqlexec/resultstore.h"

#include <cstring>
#include <vector>

namespace {

// A little-endian reader of the input; past its end it gives zeros.
struct Input
{
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    quint64 take(int bytes)
    {
        quint64 v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= quint64(at < size ? data[at++] : 0) << (8 * i);
        return v;
    }
    bool done() const { return at >= size; }
};

// ODBC SQL type codes: INTEGER, DOUBLE, DATE, TIME, TIMESTAMP, VARCHAR, VARCHAR, DECIMAL,
// VARBINARY; the two VARCHAR columns come as UTF-8 and as UTF-16.
constexpr int kTypes[] = {4, 8, 91, 92, 93, 12, 12, 3, -3};
constexpr TluCell::Kind kKinds[] = {TluCell::Integer, TluCell::Float,  TluCell::Date,
                                    TluCell::Time,    TluCell::TimeStamp, TluCell::Utf8,
                                    TluCell::Utf16,   TluCell::Utf8,   TluCell::Binary};
constexpr int kColumns = int(std::size(kTypes));

struct Value
{
    TluCell cell;
    QByteArray bytes; // the data of text and binary cells
};

Value makeValue(Input &in, int column)
{
    Value v;
    const quint64 head = in.take(1);
    if (head % 5 == 0)
        return v; // NULL
    TluCell &c = v.cell;
    c.kind = kKinds[column];
    switch (c.kind) {
    case TluCell::Integer:
        // Mostly 32-bit values, sometimes wider: the column widens.
        c.integer = head % 7 == 0 ? qint64(in.take(8)) : qint64(qint32(in.take(4)));
        break;
    case TluCell::Float: {
        const quint64 bits = in.take(8);
        std::memcpy(&c.real, &bits, 8);
        break;
    }
    case TluCell::TimeStamp:
        c.nanos = quint32(in.take(4) % 1000000000u);
        [[fallthrough]];
    case TluCell::Date:
    case TluCell::Time:
        c.year = int(qint16(in.take(2))); // SQLSMALLINT
        c.month = int(in.take(1) % 12) + 1;
        c.day = int(in.take(1) % 31) + 1;
        c.hour = int(in.take(1) % 24);
        c.minute = int(in.take(1) % 60);
        c.second = int(in.take(1) % 60);
        if (c.kind == TluCell::Date)
            c.hour = c.minute = c.second = 0;
        if (c.kind == TluCell::Time)
            c.year = c.month = c.day = 0;
        break;
    default: {
        const int length = int(in.take(1) % 40);
        for (int i = 0; i < length; ++i)
            v.bytes.append(char(in.take(1)));
        if (c.kind == TluCell::Utf16)
            v.bytes.resize(v.bytes.size() & ~qsizetype(1));
        break;
    }
    }
    return v;
}

QByteArray expectedBytes(const Value &v)
{
    if (v.cell.kind != TluCell::Utf16)
        return v.bytes;
    return QStringView(reinterpret_cast<const char16_t *>(v.bytes.constData()), v.bytes.size() / 2)
        .toUtf8();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::ensureApp();
    Input in{data, size};
    // Rows repeat the input so that a short one still fills more than one block.
    const int rows = int(in.take(2) % 20000);
    QList<TluFieldDef> fields;
    QList<TluCell::Kind> kinds;
    for (int c = 0; c < kColumns; ++c) {
        TluFieldDef f;
        f.SqlType = kTypes[c];
        fields << f;
        kinds << kKinds[c];
    }
    TluResultStore store;
    store.Reset(fields, kinds);
    std::vector<std::vector<Value>> values;
    const size_t start = in.at;
    for (int r = 0; r < rows; ++r) {
        if (in.done())
            in.at = start;
        std::vector<Value> row;
        std::vector<TluCell> cells;
        for (int c = 0; c < kColumns; ++c) {
            row.push_back(makeValue(in, c));
            TluCell cell = row.back().cell;
            cell.data = row.back().bytes.constData();
            cell.size = cell.kind == TluCell::Utf16 ? row.back().bytes.size() / 2
                                                    : row.back().bytes.size();
            cells.push_back(cell);
        }
        store.AppendRow(cells);
        values.push_back(std::move(row));
    }
    fuzz::check(store.RowCount() == rows, "rows lost");
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const TluCell &want = values[size_t(r)][size_t(c)].cell;
            const QString where = QStringLiteral("row %1 column %2").arg(r).arg(c);
            fuzz::check(store.IsNull(r, c) == (want.kind == TluCell::Null), "NULL differs", where);
            // Every text is made without a fault, NULL or not.
            const QString shown = store.DisplayText(r, c);
            fuzz::check(store.SqlLiteral(r, c).size() > 0, "empty literal", where);
            store.Value(r, c);
            store.ExactValue(r, c);
            if (want.kind == TluCell::Null) {
                fuzz::check(shown.isNull(), "NULL shown as a value", where);
                continue;
            }
            fuzz::check(!shown.isNull(), "value shown as NULL", where);
            switch (want.kind) {
            case TluCell::Integer:
                fuzz::check(store.Integer(r, c) == want.integer, "integer differs", where);
                break;
            case TluCell::Float: {
                const double got = store.Float(r, c);
                fuzz::check(std::memcmp(&got, &want.real, 8) == 0, "double differs", where);
                break;
            }
            case TluCell::Date:
            case TluCell::Time:
            case TluCell::TimeStamp: {
                const TluCell got = store.DateTimeParts(r, c);
                fuzz::check(got.year == want.year && got.month == want.month &&
                                got.day == want.day && got.hour == want.hour &&
                                got.minute == want.minute && got.second == want.second &&
                                got.nanos == want.nanos,
                            "date or time differs", where);
                break;
            }
            case TluCell::Binary:
                fuzz::check(store.Bytes(r, c) == QByteArrayView(expectedBytes(values[size_t(r)][size_t(c)])),
                            "bytes differ", where);
                break;
            default: {
                // Half a surrogate pair is no character: UTF-8 cannot keep it, only the rest.
                const Value &v = values[size_t(r)][size_t(c)];
                const bool whole = want.kind != TluCell::Utf16 ||
                                   QStringView(reinterpret_cast<const char16_t *>(v.bytes.constData()),
                                               v.bytes.size() / 2)
                                       .isValidUtf16();
                fuzz::check(!whole || QByteArrayView(store.Text(r, c).data(), store.Text(r, c).size()) ==
                                          QByteArrayView(expectedBytes(v)),
                            "text differs", where);
                break;
            }
            }
        }
    }
    return 0;
}
