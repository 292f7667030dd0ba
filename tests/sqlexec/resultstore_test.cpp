/*
 * Checks that TluResultStore gives back each appended cell exactly. Tests build TluCell values
 * with small helpers, declare the columns with Reset (field definitions plus one cell kind per
 * column), append rows as spans of cells, and read them back by row and column through Value,
 * ExactValue, DisplayText, SqlLiteral, Integer, Text and DateTimeParts. A round-trip table pairs
 * each input cell with the expected result of four readers. Other tests cover many rows across
 * blocks, a UTF-16 value ending in half a surrogate pair, an integer column widening past its
 * declared type, and a row refused for a cell of the wrong kind.
 */
#include "sqlexec/resultstore.h"

#include "base/luerror.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// ODBC SQL type codes of the columns below.
constexpr int kInteger = 4, kBigInt = -5, kDouble = 8, kDecimal = 3, kVarChar = 12, kDate = 91,
              kTime = 92, kTimeStamp = 93, kVarBinary = -3;

// Builds an Integer cell; every helper below follows the same pattern, setting the kind and only
// the fields that kind reads.
TluCell integer(qint64 v)
{
    TluCell c;
    c.kind = TluCell::Integer;
    c.integer = v;
    return c;
}

TluCell real(double v)
{
    TluCell c;
    c.kind = TluCell::Float;
    c.real = v;
    return c;
}

// size comes from strlen, so it counts bytes, not characters; the CJK sample is therefore longer
// in size than in letters.
TluCell utf8(const char *text)
{
    TluCell c;
    c.kind = TluCell::Utf8;
    c.data = text;
    c.size = qsizetype(std::strlen(text));
    return c;
}

// The text must outlive the cell.
TluCell utf16(const QString &text)
{
    // The cell keeps only a pointer into text's own buffer, and size counts UTF-16 code units
    // rather than bytes.
    TluCell c;
    c.kind = TluCell::Utf16;
    c.data = reinterpret_cast<const char *>(text.utf16());
    c.size = text.size();
    return c;
}

TluCell bytes(const QByteArray &b)
{
    TluCell c;
    c.kind = TluCell::Binary;
    c.data = b.constData();
    c.size = b.size();
    return c;
}

// Fills every date and time field; date and time below reuse it and change only the kind, leaving
// the parts they do not use at zero.
TluCell stamp(int y, int mo, int d, int h, int mi, int s, quint32 nanos)
{
    TluCell c;
    c.kind = TluCell::TimeStamp;
    c.year = y, c.month = mo, c.day = d, c.hour = h, c.minute = mi, c.second = s, c.nanos = nanos;
    return c;
}

TluCell date(int y, int mo, int d)
{
    TluCell c = stamp(y, mo, d, 0, 0, 0, 0);
    c.kind = TluCell::Date;
    return c;
}

TluCell time(int h, int mi, int s)
{
    TluCell c = stamp(0, 0, 0, h, mi, s, 0);
    c.kind = TluCell::Time;
    return c;
}

// One row of the round-trip table: the column's SQL type and cell kind, the cell to append, and
// the expected result of each reader named in the field comments.
struct RoundTrip
{
    const char *what;
    int sqlType;
    TluCell::Kind cellKind;
    TluCell cell;
    QVariant value;   // Value
    QVariant exact;   // ExactValue
    QString display;  // DisplayText
    QString literal;  // SqlLiteral
};

// Ends with 𠮷, a character outside the Basic Multilingual Plane, so its UTF-16 form needs a
// surrogate pair.
const QString kCjk = QStringLiteral("日本語𠮷");
// The explicit length of 4 keeps the embedded zero bytes that a plain C string would cut off.
const QByteArray kBinary("\x00\xff\x41\x00", 4);
// Held at namespace scope so that the UTF-16 cell pointing into it stays valid for as long as the
// table is used.
const QString kDecimalText = QStringLiteral("-12.340");

std::vector<RoundTrip> roundTrips()
{
    // Shared by Value and ExactValue of the millisecond case, where the two agree.
    const QDateTime ms(QDate(2024, 2, 29), QTime(12, 34, 56, 789), Qt::UTC);
    // Null cells give null variants and a null display string, but the literal NULL. Text literals
    // double embedded quotes, so it's becomes 'it''s'. A fraction finer than milliseconds survives
    // only in ExactValue, which turns into a string, while Value cuts it to milliseconds
    // (123456789 ns reads as .123). Half a second displays as .500, but its literal is trimmed to
    // .5.
    return {
        {"null text", kVarChar, TluCell::Utf8, TluCell{}, QVariant(), QVariant(), QString(), "NULL"},
        {"null integer", kInteger, TluCell::Integer, TluCell{}, QVariant(), QVariant(), QString(),
         "NULL"},
        {"empty text", kVarChar, TluCell::Utf8, utf8(""), QString(""), QString(""), "", "''"},
        {"CJK as UTF-8", kVarChar, TluCell::Utf8, utf8("日本語𠮷"), kCjk, kCjk, kCjk,
         "'" + kCjk + "'"},
        {"CJK as UTF-16", kVarChar, TluCell::Utf16, utf16(kCjk), kCjk, kCjk, kCjk, "'" + kCjk + "'"},
        {"quote in text", kVarChar, TluCell::Utf8, utf8("it's"), QString("it's"), QString("it's"),
         "it's", "'it''s'"},
        {"DECIMAL(31,3) lowest", kDecimal, TluCell::Utf8,
         utf8("-9999999999999999999999999999.999"),
         QString("-9999999999999999999999999999.999"), QString("-9999999999999999999999999999.999"),
         "-9999999999999999999999999999.999", "-9999999999999999999999999999.999"},
        {"DECIMAL(31,31) smallest", kDecimal, TluCell::Utf8,
         utf8("0.0000000000000000000000000000001"),
         QString("0.0000000000000000000000000000001"), QString("0.0000000000000000000000000000001"),
         "0.0000000000000000000000000000001", "0.0000000000000000000000000000001"},
        {"DECIMAL trailing zeros", kDecimal, TluCell::Utf16, utf16(kDecimalText),
         QString("-12.340"), QString("-12.340"), "-12.340", "-12.340"},
        {"INTEGER", kInteger, TluCell::Integer, integer(-2147483648LL), qlonglong(-2147483648LL),
         qlonglong(-2147483648LL), "-2147483648", "-2147483648"},
        {"BIGINT lowest", kBigInt, TluCell::Integer, integer(std::numeric_limits<qint64>::min()),
         qlonglong(std::numeric_limits<qint64>::min()),
         qlonglong(std::numeric_limits<qint64>::min()), "-9223372036854775808",
         "-9223372036854775808"},
        {"DOUBLE", kDouble, TluCell::Float, real(0.1), 0.1, 0.1, "0.1", "0.1"},
        {"DOUBLE large", kDouble, TluCell::Float, real(1e300), 1e300, 1e300, "1e+300", "1e+300"},
        {"DATE year 1", kDate, TluCell::Date, date(1, 1, 1), QDate(1, 1, 1), QDate(1, 1, 1),
         "0001-01-01", "'0001-01-01'"},
        {"TIME", kTime, TluCell::Time, time(23, 59, 58), QTime(23, 59, 58), QTime(23, 59, 58),
         "23:59:58", "'23:59:58'"},
        {"TIMESTAMP without fraction", kTimeStamp, TluCell::TimeStamp,
         stamp(9999, 12, 31, 23, 59, 59, 0),
         QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC),
         QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC), "9999-12-31 23:59:59",
         "'9999-12-31 23:59:59'"},
        {"TIMESTAMP milliseconds", kTimeStamp, TluCell::TimeStamp,
         stamp(2024, 2, 29, 12, 34, 56, 789000000), ms, ms, "2024-02-29 12:34:56.789",
         "'2024-02-29 12:34:56.789'"},
        {"TIMESTAMP half a second", kTimeStamp, TluCell::TimeStamp,
         stamp(2024, 2, 29, 12, 34, 56, 500000000),
         QDateTime(QDate(2024, 2, 29), QTime(12, 34, 56, 500), Qt::UTC),
         QDateTime(QDate(2024, 2, 29), QTime(12, 34, 56, 500), Qt::UTC), "2024-02-29 12:34:56.500",
         "'2024-02-29 12:34:56.5'"},
        {"TIMESTAMP microseconds", kTimeStamp, TluCell::TimeStamp,
         stamp(1, 1, 1, 0, 0, 0, 1000),
         QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC), QString("0001-01-01 00:00:00.000001"),
         "0001-01-01 00:00:00.000001", "'0001-01-01 00:00:00.000001'"},
        {"TIMESTAMP nanoseconds", kTimeStamp, TluCell::TimeStamp,
         stamp(2024, 2, 29, 12, 34, 56, 123456789),
         QDateTime(QDate(2024, 2, 29), QTime(12, 34, 56, 123), Qt::UTC),
         QString("2024-02-29 12:34:56.123456789"), "2024-02-29 12:34:56.123456789",
         "'2024-02-29 12:34:56.123456789'"},
        {"binary", kVarBinary, TluCell::Binary, bytes(kBinary), kBinary, kBinary, "00FF4100",
         "X'00FF4100'"},
        {"empty binary", kVarBinary, TluCell::Binary, bytes(QByteArray()), QByteArray(),
         QByteArray(), "", "X''"},
    };
}

// For each table row, a fresh one-column store holds the value as the middle of three rows, and
// every reader is checked on row 1.
TEST(ResultStore, everyValueTypeComesBackExactly)
{
    for (const RoundTrip &t : roundTrips()) {
        SCOPED_TRACE(t.what);
        TluFieldDef f;
        f.SqlType = t.sqlType;
        TluResultStore store;
        store.Reset({f}, {t.cellKind});
        // Rows around the value, so that it sits between others in its block.
        static const QString x = QStringLiteral("x");
        // Text columns get a filler of their own kind; every other kind gets a null cell, so the
        // filler never has to match a number or date kind.
        const TluCell filler = t.cellKind == TluCell::Utf16 ? utf16(x)
                               : t.cellKind == TluCell::Utf8 ? utf8("x")
                                                             : TluCell{};
        store.AppendRow(std::span(&filler, 1));
        store.AppendRow(std::span(&t.cell, 1));
        store.AppendRow(std::span(&filler, 1));
        ASSERT_EQ(store.RowCount(), 3);
        EXPECT_EQ(store.IsNull(1, 0), t.cell.kind == TluCell::Null);
        EXPECT_EQ(store.Value(1, 0), t.value);
        // Checks the variant's type as well, not just an equal value.
        EXPECT_EQ(store.Value(1, 0).typeId(), t.value.typeId());
        EXPECT_EQ(store.ExactValue(1, 0), t.exact);
        EXPECT_EQ(store.DisplayText(1, 0), t.display);
        // QString equality treats null and empty text as equal, so this separates a null display
        // (null cells) from an empty one (empty text or binary).
        EXPECT_EQ(store.DisplayText(1, 0).isNull(), t.display.isNull());
        EXPECT_EQ(store.SqlLiteral(1, 0), t.literal);
    }
}

// 30000 rows of an integer, a UTF-16 text and a timestamp column, with nulls placed by different
// moduli so that they fall on different rows in each column.
TEST(ResultStore, rowsAcrossManyBlocksKeepTheirValuesAndNulls)
{
    TluFieldDef id, name, when;
    id.SqlType = kInteger;
    name.SqlType = kVarChar;
    when.SqlType = kTimeStamp;
    TluResultStore store;
    store.Reset({id, name, when}, {TluCell::Integer, TluCell::Utf16, TluCell::TimeStamp});
    constexpr int rows = 30000; // several blocks, the last one part full
    for (int r = 0; r < rows; ++r) {
        // r % 7 repeats of a CJK character before the number vary the text length from row to row;
        // for example, row 9 is two 語 followed by 9.
        const QString text = QString(r % 7, u'語') + QString::number(r);
        const TluCell row[] = {
            r % 5 == 0 ? TluCell{} : integer(r),
            r % 3 == 0 ? TluCell{} : utf16(text),
            stamp(2020, 1, 1 + r % 28, r % 24, r % 60, r % 60, quint32(r) * 1001),
        };
        store.AppendRow(row);
    }
    ASSERT_EQ(store.RowCount(), rows);
    // ASSERT stops at the first wrong row, and the streamed row number names it in the message.
    for (int r = 0; r < rows; ++r) {
        ASSERT_EQ(store.IsNull(r, 0), r % 5 == 0) << r;
        if (r % 5)
            ASSERT_EQ(store.Integer(r, 0), r) << r;
        ASSERT_EQ(store.IsNull(r, 1), r % 3 == 0) << r;
        if (r % 3)
            ASSERT_EQ(store.Text(r, 1).toString(), QString(r % 7, u'語') + QString::number(r));
        // DateTimeParts hands back the stored parts as a TluCell, so the fields are checked
        // without a QDateTime conversion.
        const TluCell t = store.DateTimeParts(r, 2);
        ASSERT_EQ(t.day, 1 + r % 28) << r;
        ASSERT_EQ(t.second, r % 60) << r;
        ASSERT_EQ(t.nanos, quint32(r) * 1001) << r;
    }
}

TEST(ResultStore, halfASurrogatePairEndingAValueDoesNotReachIntoTheNext)
{
    TluFieldDef f;
    f.SqlType = kVarChar;
    TluResultStore store;
    store.Reset({f}, {TluCell::Utf16});
    // A lone high surrogate stored as a whole value; the value after it must read back unchanged,
    // so decoding the first must stop at its own length.
    const QString half(QChar(char16_t(0xD841)));
    const QString next = QStringLiteral("A語");
    store.AppendRow(std::vector<TluCell>{utf16(half)});
    store.AppendRow(std::vector<TluCell>{utf16(next)});
    EXPECT_EQ(store.DisplayText(1, 0), next);
}

TEST(ResultStore, anIntegerTooWideForItsDescribedTypeWidensTheColumn)
{
    TluFieldDef f;
    f.SqlType = kInteger; // kept in four bytes until a value needs more
    TluResultStore store;
    store.Reset({f}, {TluCell::Integer});
    // Rows 0 to 9999 alternate between -7 (even rows) and null (odd rows). Next comes 2^40, which
    // does not fit in four bytes, then 5. The earlier rows must keep their values after the column
    // widens.
    const TluCell cells[] = {integer(-7), TluCell{}, integer(1LL << 40), integer(5)};
    for (int i = 0; i < 10000; ++i)
        store.AppendRow(std::span(&cells[i % 2], 1));
    store.AppendRow(std::span(&cells[2], 1));
    store.AppendRow(std::span(&cells[3], 1));
    EXPECT_EQ(store.Integer(0, 0), -7);
    EXPECT_EQ(store.Integer(9998, 0), -7);
    EXPECT_TRUE(store.IsNull(9999, 0));
    EXPECT_EQ(store.Integer(10000, 0), 1LL << 40);
    EXPECT_EQ(store.Integer(10001, 0), 5);
}

TEST(ResultStore, aCellOfTheWrongKindIsRefusedAndItsRowLeftOut)
{
    TluFieldDef a, b;
    a.SqlType = kVarChar;
    b.SqlType = kInteger;
    TluResultStore store;
    store.Reset({a, b}, {TluCell::Utf8, TluCell::Integer});
    const TluCell good[] = {utf8("kept"), integer(1)};
    store.AppendRow(good);
    // The second cell is Utf8 in an Integer column. AppendRow throws ELuError, and the row count
    // of 2 shows that neither cell of that row was kept, so the good rows sit at 0 and 1.
    const TluCell bad[] = {utf8("dropped"), utf8("not a number")};
    EXPECT_THROW(store.AppendRow(bad), ELuError);
    store.AppendRow(good);
    ASSERT_EQ(store.RowCount(), 2);
    EXPECT_EQ(store.DisplayText(1, 0), QStringLiteral("kept"));
    EXPECT_EQ(store.DisplayText(1, 1), QStringLiteral("1"));
}

} // namespace
