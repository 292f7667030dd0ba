/*
 * Turns an executed statement's result set into values. describeAndBind picks a C type and buffer
 * width for each column and binds column-wise arrays, so that one SQLFetch fills a block of rows.
 * fetchBlock fetches the next block and re-reads in pieces any value that did not fit its buffer,
 * and Next steps through the block's rows. Value, AsString, Cell, SqlLiteral and BoundColumn read
 * the current row either from the bound buffers or from m_pieces, a map keyed by (row << 16) |
 * column that holds values read with SQLGetData. When a long column meets a driver that cannot
 * call SQLGetData inside a block, nothing is bound, blocks hold one row, and every value of the
 * row is read in pieces.
 */
#include "session/odsql.h"

#include "session/odsql_p.h"
#include "session/quoting.h"
#include "session/serveradapter.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <cstring>

// Reading a query's result: columns described and bound, blocks fetched, cells and values.

using namespace odbccall;

namespace {

// Texts of the errors thrown below; %1 is filled with the column's name.
const QString kDescribeFailed = QStringLiteral("結果の列情報を取得できません。");
const QString kColumnBindFailed = QStringLiteral("結果の列 %1 を読み込めません。");
const QString kValueReadFailed = QStringLiteral("値を読み込めません。");
const QString kLongReadFailed = QStringLiteral("長い値を読み込めません。");
const QString kFetchFailed = QStringLiteral("結果を読み込めません。");
const QString kLongerThanDescribed =
    QStringLiteral("列 %1 の値が、ドライバーの示した長さを超えています。");
const QString kPositionFailed = QStringLiteral("長い値の行に位置付けできません。");
const QString kNoSuchColumn = QStringLiteral("結果に列 %1 がありません。");

// SQL types that describeAndBind treats as long whatever size the driver describes for them.
bool isLongType(SQLSMALLINT t)
{
    return t == SQL_LONGVARCHAR || t == SQL_WLONGVARCHAR || t == SQL_LONGVARBINARY;
}

// SQL types bound as raw bytes (SQL_C_BINARY), which carry no terminator.
bool isBinaryType(SQLSMALLINT t)
{
    return t == SQL_BINARY || t == SQL_VARBINARY || t == SQL_LONGVARBINARY;
}

// Exact numerics, which cTypeFor reads as text, so no digits are lost to a double.
bool isDecimalType(SQLSMALLINT t)
{
    return t == SQL_DECIMAL || t == SQL_NUMERIC;
}

// The C type a column of SQL type t is read as, by the driver's bind table.
SQLSMALLINT cTypeFor(SQLSMALLINT t, const TluBindPolicy &policy)
{
    // Every integer type, BIT included, widens to a signed 64-bit value, and every approximate
    // type widens to a double. Binary and decimal types are checked before the text fallback.
    // Anything else, character types and any type not listed, is read as text, as UTF-8 or UTF-16
    // as the policy says.
    switch (t) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
    case SQL_BIT:
        return SQL_C_SBIGINT;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return SQL_C_DOUBLE;
    case SQL_TYPE_DATE:
        return SQL_C_TYPE_DATE;
    case SQL_TYPE_TIME:
        return SQL_C_TYPE_TIME;
    case SQL_TYPE_TIMESTAMP:
        return SQL_C_TYPE_TIMESTAMP;
    default:
        if (isBinaryType(t))
            return SQL_C_BINARY;
        if (isDecimalType(t))
            return policy.Utf8Decimal ? SQL_C_CHAR : SQL_C_WCHAR;
        return policy.Utf8Text ? SQL_C_CHAR : SQL_C_WCHAR;
    }
}

// Bytes the driver spends on the terminating NUL of a bound value.
SQLLEN terminatorOf(SQLSMALLINT cType)
{
    // Only the text types end with a NUL; binary and fixed-size values have none, so all of their
    // buffer holds data.
    switch (cType) {
    case SQL_C_WCHAR:
        return SQLLEN(sizeof(SQLWCHAR));
    case SQL_C_CHAR:
        return 1;
    default:
        return 0;
    }
}

// Buffer bytes for a value of chars characters: UTF-8 takes up to 4 bytes a character.
SQLLEN textWidth(SQLSMALLINT cType, SQLULEN chars)
{
    // For 10 characters, CHAR needs 10 * 4 + 1 = 41 bytes, WCHAR with a two-byte SQLWCHAR needs
    // (10 + 1) * 2 = 22, and BINARY needs 10. The width is then rounded up to a multiple of 8 (48,
    // 24, 16), which keeps every row's slot in a column-wise array 8-byte aligned.
    SQLLEN bytes = cType == SQL_C_BINARY ? SQLLEN(chars)
                   : cType == SQL_C_CHAR ? SQLLEN(chars * 4 + 1)
                                         : SQLLEN((chars + 1) * sizeof(SQLWCHAR));
    return (bytes + 7) & ~SQLLEN(7);
}

// Size of the C value for the fixed-size types. A 0 marks a variable-width (text or binary) type,
// and callers use that 0 as their test for variable width.
SQLLEN fixedWidth(SQLSMALLINT cType)
{
    switch (cType) {
    case SQL_C_SBIGINT:
        return sizeof(SQLBIGINT);
    case SQL_C_DOUBLE:
        return sizeof(SQLDOUBLE);
    case SQL_C_TYPE_DATE:
        return sizeof(SQL_DATE_STRUCT);
    case SQL_C_TYPE_TIME:
        return sizeof(SQL_TIME_STRUCT);
    case SQL_C_TYPE_TIMESTAMP:
        return sizeof(SQL_TIMESTAMP_STRUCT);
    default:
        return 0;
    }
}

// A value read in pieces (kept as a QVariant) in the form Cell hands out.
TluCell cellOf(const QVariant &v)
{
    // Only the members the kind needs are set. An unlisted type, the invalid QVariant of a NULL
    // included, leaves the default-constructed cell, the same one DecodeCell returns for NULL.
    TluCell cell;
    switch (v.typeId()) {
    case QMetaType::LongLong:
        cell.kind = TluCell::Integer;
        cell.integer = v.toLongLong();
        break;
    case QMetaType::Double:
        cell.kind = TluCell::Float;
        cell.real = v.toDouble();
        break;
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        // A QDate becomes midnight UTC, so a Date cell has zero time fields. A QDateTime keeps
        // only milliseconds, so nanos is a whole number of milliseconds: 123 ms gives 123000000.
        const QDateTime dt = v.typeId() == QMetaType::QDate
                                 ? QDateTime(v.toDate(), QTime(0, 0), Qt::UTC)
                                 : v.toDateTime();
        cell.kind = v.typeId() == QMetaType::QDate ? TluCell::Date : TluCell::TimeStamp;
        cell.year = dt.date().year();
        cell.month = dt.date().month();
        cell.day = dt.date().day();
        cell.hour = dt.time().hour();
        cell.minute = dt.time().minute();
        cell.second = dt.time().second();
        cell.nanos = quint32(dt.time().msec()) * 1000000u;
        break;
    }
    case QMetaType::QTime:
        // nanos stays at its default, since the QTime built by toVariant carries no fraction.
        cell.kind = TluCell::Time;
        cell.hour = v.toTime().hour();
        cell.minute = v.toTime().minute();
        cell.second = v.toTime().second();
        break;
    case QMetaType::QByteArray: {
        // The QVariant shares its data: the bytes stay put while the value is kept.
        const QByteArray *bytes = static_cast<const QByteArray *>(v.constData());
        cell.kind = TluCell::Binary;
        cell.data = bytes->constData();
        cell.size = bytes->size();
        break;
    }
    case QMetaType::QString: {
        const QString *text = static_cast<const QString *>(v.constData());
        cell.kind = TluCell::Utf16;
        cell.data = reinterpret_cast<const char *>(text->utf16());
        // size counts UTF-16 code units, not bytes, as DecodeCell does for Utf16; the pointer is
        // into the QString held by the kept QVariant.
        cell.size = text->size();
        break;
    }
    default:
        break;
    }
    return cell;
}

QVariant toVariant(SQLSMALLINT cType, const char *p, SQLLEN ind)
{
    // ind is the byte length of a variable-width value; for fixed-size types only this NULL check
    // reads it.
    if (ind == SQL_NULL_DATA)
        return QVariant();
    switch (cType) {
    case SQL_C_SBIGINT: {
        SQLBIGINT v;
        // memcpy reads the value without assuming anything about the alignment or type of the
        // bytes at p.
        std::memcpy(&v, p, sizeof v);
        return QVariant(qlonglong(v));
    }
    case SQL_C_DOUBLE: {
        SQLDOUBLE v;
        std::memcpy(&v, p, sizeof v);
        return QVariant(double(v));
    }
    case SQL_C_TYPE_DATE: {
        SQL_DATE_STRUCT d;
        std::memcpy(&d, p, sizeof d);
        return QVariant(QDate(d.year, d.month, d.day));
    }
    case SQL_C_TYPE_TIME: {
        SQL_TIME_STRUCT t;
        std::memcpy(&t, p, sizeof t);
        // SQL_TIME_STRUCT has no fraction, so the time is whole seconds.
        return QVariant(QTime(t.hour, t.minute, t.second));
    }
    case SQL_C_TYPE_TIMESTAMP: {
        SQL_TIMESTAMP_STRUCT ts;
        std::memcpy(&ts, p, sizeof ts);
        // fraction is in nanoseconds
        // A database time stamp has no zone: kept as UTC so that no local-time rule (a
        // daylight-saving gap) can move it, and no zone lookup is paid per value.
        return QVariant(QDateTime(QDate(ts.year, ts.month, ts.day),
                                  QTime(ts.hour, ts.minute, ts.second, int(ts.fraction / 1000000)),
                                  Qt::UTC));
    }
    case SQL_C_BINARY:
        return QVariant(QByteArray(p, qsizetype(ind)));
    case SQL_C_CHAR:
        return QVariant(QString::fromUtf8(p, qsizetype(ind)));
    default:
        // Any other C type is taken as UTF-16 (SQL_C_WCHAR); ind, in bytes, is divided by
        // sizeof(SQLWCHAR) to get code units.
        return QVariant(fromWide(reinterpret_cast<const SQLWCHAR *>(p),
                                 qsizetype(ind) / qsizetype(sizeof(SQLWCHAR))));
    }
}

// Characters bound per text value before a value is re-read in pieces.
constexpr SQLULEN kMaxBoundChars = 4000;
// Characters bound for a long column when the driver can re-read values of a block; anything
// longer comes back cut and is re-read in fetchBlock.
constexpr SQLULEN kLongBoundChars = 255;
// Bytes of bound buffers per block that the block size aims at.
constexpr SQLLEN kBlockBytes = 1 << 20;
constexpr int kMaxBlockRows = 2000;

} // namespace

void TluSQLQuery::describeAndBind()
{
    SQLSMALLINT count = 0;
    if (!ok(SQLNumResultCols(m_stmt, &count)))
        throwStatementError(SQL_ERROR, kDescribeFailed);
    // Drivers that can call SQLGetData on a row of a block keep block fetching even with long
    // columns; other drivers read one unbound row at a time.
    const bool blockGetData = m_connection->CanGetDataInBlocks();
    for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i) {
        // The buffer holds 255 characters and a NUL. nameLen is the full name's length even when
        // the name is cut, so it is clipped to 255 below.
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLen = 0, type = 0, decimals = 0, nullable = 0;
        SQLULEN size = 0;
        if (!ok(SQLDescribeColW(m_stmt, i, name, SQLSMALLINT(std::size(name)), &nameLen, &type,
                                &size, &decimals, &nullable)))
            throwStatementError(SQL_ERROR, kDescribeFailed);
        TluFieldDef f;
        f.Name = fromWide(name, std::min<qsizetype>(nameLen, std::size(name) - 1));
        f.SqlType = type;
        f.Size = size;
        f.Decimals = decimals;
        f.Nullable = nullable != SQL_NO_NULLS;
        auto col = std::make_unique<Column>();
        col->cType = cTypeFor(type, m_connection->BindPolicy());
        const SQLLEN fixed = fixedWidth(col->cType);
        // A column is long when it is variable width and either its type is a long type, its size
        // is unknown (0), or its size exceeds kMaxBoundChars. A VARCHAR of 10000 is long and bound
        // 255 characters wide, while a VARCHAR of 100 is bound for all 100.
        f.IsLong = fixed == 0 && (isLongType(type) || size == 0 || size > kMaxBoundChars);
        if (fixed) {
            // Column-wise binding puts fixed-size values at their own size apart, whatever
            // the buffer length: the width must be exactly that size.
            col->width = fixed;
        } else {
            // Long values are bound short where the driver can re-read a value of a block
            // in pieces; otherwise they are read row by row.
            col->width = textWidth(col->cType, f.IsLong ? kLongBoundChars : size);
        }
        // One long column without block SQLGetData switches the whole result to row-wise reading.
        if (f.IsLong && !blockGetData)
            m_rowWise = true;
        m_fields.append(f);
        m_columns.push_back(std::move(col));
    }
    if (m_fields.isEmpty())
        return;
    // The adapter may rewrite the result labels for this statement. Names are replaced position by
    // position, so FieldIndex and the bind errors below see the adapted names.
    if (m_connection->AdaptsStatements()) {
        QStringList labels;
        for (const TluFieldDef &f : std::as_const(m_fields))
            labels.append(f.Name);
        labels = AdaptResultLabels(labels, m_statement);
        for (qsizetype i = 0; i < m_fields.size(); ++i)
            m_fields[i].Name = labels[i];
    }

    // A requested block size is used as is; otherwise the block aims at about 1 MiB of buffers,
    // clamped to 1..MaxBlockRows. With an 8-byte SQLLEN, columns of widths 8 and 48 take (8 + 8) +
    // (48 + 8) = 72 bytes a row, giving 1048576 / 72 = 14563 rows before the clamp.
    if (m_rowWise) {
        m_blockSize = 1;
    } else {
        SQLLEN rowBytes = 0;
        for (const auto &c : m_columns)
            rowBytes += c->width + SQLLEN(sizeof(SQLLEN));
        const SQLLEN maxRows = std::max(1, m_connection->BindPolicy().MaxBlockRows);
        m_blockSize = m_requestedBlock > 0
                          ? m_requestedBlock
                          : int(std::clamp<SQLLEN>(kBlockBytes / std::max<SQLLEN>(1, rowBytes), 1,
                                                   maxRows));
    }
    // The driver writes the status array and m_rowsFetched on every SQLFetch, so the array needs
    // one entry per row of the block and must stay in place.
    m_rowStatus.assign(size_t(m_blockSize), 0);
    SQLSetStmtAttrW(m_stmt, SQL_ATTR_ROW_BIND_TYPE,
                    reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
    // A driver that refuses row arrays leaves the block at one row; the status array is already
    // sized for at least that.
    if (!ok(SQLSetStmtAttrW(m_stmt, SQL_ATTR_ROW_ARRAY_SIZE,
                            reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(m_blockSize)), 0)))
        m_blockSize = 1;
    SQLSetStmtAttrW(m_stmt, SQL_ATTR_ROWS_FETCHED_PTR, &m_rowsFetched, 0);
    SQLSetStmtAttrW(m_stmt, SQL_ATTR_ROW_STATUS_PTR, m_rowStatus.data(), 0);

    // Row by row nothing is bound: every value is read with SQLGetData in column order, so
    // no value can come back cut short.
    if (m_rowWise)
        return;
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        Column &c = *m_columns[size_t(i)];
        // Buffers are allocated inside the lambda, so a retry with another C type gets buffers of
        // the new width. The driver keeps these pointers, so the vectors must not reallocate while
        // the column stays bound.
        auto bind = [&] {
            c.data.assign(size_t(c.width) * size_t(m_blockSize), 0);
            c.ind.assign(size_t(m_blockSize), 0);
            return ok(SQLBindCol(m_stmt, SQLUSMALLINT(i + 1), c.cType, c.data.data(), c.width,
                                 c.ind.data()));
        };
        if (!bind()) {
            // A text column that cannot be bound has no further fallback.
            if (c.cType == SQL_C_WCHAR || c.cType == SQL_C_CHAR)
                throwStatementError(SQL_ERROR, kColumnBindFailed.arg(m_fields[i].Name));
            // A type the driver will not hand over as the bind table says is read as its text;
            // a value longer than the buffer is re-read in pieces like any text.
            c.cType = SQL_C_WCHAR;
            // The width comes from the described size clamped to 64..4000 characters. A size of 10
            // becomes 64 characters: (64 + 1) * 2 = 130 bytes with a two-byte SQLWCHAR, rounded up
            // to 136.
            c.width = textWidth(c.cType, std::clamp<SQLULEN>(m_fields[i].Size, 64, kMaxBoundChars));
            if (!bind())
                throwStatementError(SQL_ERROR, kColumnBindFailed.arg(m_fields[i].Name));
        }
        // Only columns marked bound are read from the buffers; the rest come from m_pieces.
        c.bound = true;
    }
}

QVariant TluSQLQuery::readPieces(int column)
{
    const Column &c = *m_columns[size_t(column)];
    const auto n = SQLUSMALLINT(column + 1);
    SQLLEN ind = 0;
    // Fixed-size values come in one call, into an aligned stack buffer larger than any of the
    // fixed structs.
    if (const SQLLEN fixed = fixedWidth(c.cType)) {
        alignas(8) char buf[64];
        const SQLRETURN rc = SQLGetData(m_stmt, n, c.cType, buf, fixed, &ind);
        if (!ok(rc))
            throwStatementError(rc, kValueReadFailed);
        return toVariant(c.cType, buf, ind);
    }
    // Variable-width values are read in 64 KiB chunks. While a value is longer than the room left
    // after the NUL, the driver fills the buffer less its terminator and reports the remaining
    // length or SQL_NO_TOTAL. A 100000-byte UTF-16 value with a two-byte terminator first gives
    // ind = 100000 > 65534, so 65534 bytes are kept; the next call gives ind = 34466, kept whole,
    // and the loop ends.
    const SQLLEN terminator = terminatorOf(c.cType);
    std::vector<char> buf(64 * 1024);
    QByteArray bytes;
    for (;;) {
        const SQLRETURN rc = SQLGetData(m_stmt, n, c.cType, buf.data(), SQLLEN(buf.size()), &ind);
        // SQL_NO_DATA means an earlier call already delivered the rest of the value.
        if (rc == SQL_NO_DATA)
            break;
        if (!ok(rc))
            throwStatementError(rc, kLongReadFailed);
        // NULL is reported on the first call, before any bytes are kept.
        if (ind == SQL_NULL_DATA)
            return QVariant();
        const bool more = ind == SQL_NO_TOTAL || ind > SQLLEN(buf.size()) - terminator;
        const SQLLEN got = more ? SQLLEN(buf.size()) - terminator : ind;
        bytes.append(buf.data(), qsizetype(got));
        if (!more)
            break;
    }
    // The kept bytes carry no terminators, so their count is the value's byte length for
    // toVariant.
    return toVariant(c.cType, bytes.constData(), SQLLEN(bytes.size()));
}

// Row-wise mode: no column is bound, so the whole row is read in column order. Each value is keyed
// by its column alone, which equals (0 << 16) | column, since m_row is 0 in a one-row block.
void TluSQLQuery::readLongValues()
{
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (!m_columns[size_t(i)]->bound)
            m_pieces.insert(quint64(i), readPieces(int(i)));
    }
}

void TluSQLQuery::fetchBlock()
{
    // Pieces and the row index belong to the previous block.
    m_pieces.clear();
    m_row = 0;
    m_rowsFetched = 0;
    const SQLRETURN rc = SQLFetch(m_stmt);
    if (rc == SQL_NO_DATA) {
        m_eof = true;
        return;
    }
    if (!ok(rc))
        throwStatementError(rc, kFetchFailed);
    // With one-row blocks, a successful fetch counts as one row even where the driver left the
    // rows-fetched count at 0.
    if (m_blockSize == 1 && m_rowsFetched == 0)
        m_rowsFetched = 1;
    if (m_rowsFetched == 0) {
        m_eof = true;
        return;
    }
    if (m_rowWise) {
        readLongValues();
        return;
    }
    // Truncation is reported as SQL_SUCCESS_WITH_INFO, so a plain success needs no scan of the
    // lengths.
    if (rc != SQL_SUCCESS_WITH_INFO)
        return;
    // A value longer than its buffer is read again in pieces.
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        const Column &c = *m_columns[size_t(i)];
        if (fixedWidth(c.cType))
            continue;
        // room is the data the buffer can hold. An indicator above it, or SQL_NO_TOTAL, marks a
        // cut value, while NULL (-1) passes.
        const SQLLEN room = c.width - terminatorOf(c.cType);
        for (quint64 r = 0; r < m_rowsFetched; ++r) {
            const SQLLEN ind = c.ind[size_t(r)];
            if (ind != SQL_NO_TOTAL && ind <= room)
                continue;
            // Without SQLGetData in blocks a cut value cannot be re-read, so the query is closed
            // and the error is thrown with SQLSTATE 01004.
            if (!m_connection->CanGetDataInBlocks()) {
                EDatabaseError e(kLongerThanDescribed.arg(m_fields[i].Name),
                                 QStringLiteral("01004"));
                Close();
                throw e;
            }
            // SQLSetPos places the cursor on row r + 1 of the block (1-based), so SQLGetData reads
            // that row's value.
            const SQLRETURN prc =
                SQLSetPos(m_stmt, SQLSETPOSIROW(r + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE);
            if (!ok(prc))
                throwStatementError(prc, kPositionFailed);
            // The key puts the row above bit 16 and the column below it: row 3, column 2 gives
            // 0x30002. SQLUSMALLINT column numbers fit in the low 16 bits.
            m_pieces.insert((r << 16) | quint64(i), readPieces(int(i)));
        }
    }
}

// Moves within the block until its last row, then fetches the next block; once m_eof is set,
// further calls do nothing.
void TluSQLQuery::Next()
{
    if (!m_active || m_eof)
        return;
    if (++m_row < m_rowsFetched)
        return;
    fetchBlock();
}

// The comparison ignores case, the first of several equal names wins, and -1 means no such column.
int TluSQLQuery::FieldIndex(const QString &name) const
{
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// Gives the current row's slot in the bound buffer and its length. false sends the caller to
// m_pieces, either because the column is unbound or because this row's value was re-read there.
// The isEmpty test skips the lookup in blocks without re-read values.
bool TluSQLQuery::boundCell(int column, const char **data, qint64 *ind) const
{
    const Column &c = *m_columns[size_t(column)];
    if (!c.bound || (!m_pieces.isEmpty() && m_pieces.contains((m_row << 16) | quint64(column))))
        return false;
    SQLLEN n = c.ind[size_t(m_row)];
    // A variable-width length is clipped to the buffer's room, so a reader never goes past the
    // slot; NULL keeps -1.
    if (!fixedWidth(c.cType) && n != SQL_NULL_DATA) {
        const SQLLEN room = c.width - terminatorOf(c.cType);
        if (n == SQL_NO_TOTAL || n > room)
            n = room;
    }
    *data = c.data.data() + size_t(c.width) * m_row;
    *ind = n;
    return true;
}

// Gives an invalid (null) QVariant for NULL, an inactive query, the end of the result, a column
// out of range, or a value missing from m_pieces.
QVariant TluSQLQuery::Value(int column) const
{
    if (!m_active || m_eof || column < 0 || column >= m_fields.size())
        return QVariant();
    const char *data = nullptr;
    qint64 ind = 0;
    if (boundCell(column, &data, &ind))
        return toVariant(m_columns[size_t(column)]->cType, data, SQLLEN(ind));
    return m_pieces.value((m_row << 16) | quint64(column));
}

// Text and integers are converted straight from the buffer without a QVariant, and other bound
// types go through toVariant; a NULL gives a null QString.
QString TluSQLQuery::AsString(int column) const
{
    if (!m_active || m_eof || column < 0 || column >= m_fields.size())
        return QString();
    const char *data = nullptr;
    qint64 ind = 0;
    if (boundCell(column, &data, &ind)) {
        const SQLSMALLINT cType = m_columns[size_t(column)]->cType;
        if (ind == SQL_NULL_DATA)
            return QString();
        if (cType == SQL_C_WCHAR)
            return fromWide(reinterpret_cast<const SQLWCHAR *>(data),
                            qsizetype(ind) / qsizetype(sizeof(SQLWCHAR)));
        if (cType == SQL_C_CHAR)
            return QString::fromUtf8(data, qsizetype(ind));
        if (cType == SQL_C_SBIGINT) {
            SQLBIGINT v;
            std::memcpy(&v, data, sizeof v);
            return QString::number(qlonglong(v));
        }
        return toVariant(cType, data, SQLLEN(ind)).toString();
    }
    return m_pieces.value((m_row << 16) | quint64(column)).toString();
}

TluCell TluSQLQuery::Cell(int column) const
{
    if (!m_active || m_eof || column < 0 || column >= m_fields.size())
        return TluCell();
    const char *data = nullptr;
    qint64 ind = 0;
    // A re-read value is converted by cellOf and a bound one decoded by kind from the buffer; a
    // column missing from both gives a NULL cell.
    if (!boundCell(column, &data, &ind)) {
        const auto piece = m_pieces.constFind((m_row << 16) | quint64(column));
        return piece == m_pieces.cend() ? TluCell() : cellOf(*piece);
    }
    return DecodeCell(CellKind(column), data, ind);
}

// Reads only the kind's fixed size or the given length, and length SQL_NULL_DATA or kind Null
// gives the default cell. Unlike toVariant, a time stamp keeps its nanoseconds whole. The Utf16
// size is counted in code units, the Utf8 and Binary sizes in bytes.
TluCell TluSQLQuery::DecodeCell(TluCell::Kind kind, const char *data, qint64 length)
{
    TluCell cell;
    if (length == SQL_NULL_DATA || kind == TluCell::Null)
        return cell;
    cell.kind = kind;
    switch (kind) {
    case TluCell::Integer: {
        SQLBIGINT v;
        std::memcpy(&v, data, sizeof v);
        cell.integer = v;
        break;
    }
    case TluCell::Float:
        std::memcpy(&cell.real, data, sizeof cell.real);
        break;
    case TluCell::Date: {
        SQL_DATE_STRUCT d;
        std::memcpy(&d, data, sizeof d);
        cell.year = d.year;
        cell.month = d.month;
        cell.day = d.day;
        break;
    }
    case TluCell::Time: {
        SQL_TIME_STRUCT t;
        std::memcpy(&t, data, sizeof t);
        cell.hour = t.hour;
        cell.minute = t.minute;
        cell.second = t.second;
        break;
    }
    case TluCell::TimeStamp: {
        SQL_TIMESTAMP_STRUCT ts;
        std::memcpy(&ts, data, sizeof ts);
        cell.year = ts.year;
        cell.month = ts.month;
        cell.day = ts.day;
        cell.hour = ts.hour;
        cell.minute = ts.minute;
        cell.second = ts.second;
        cell.nanos = ts.fraction;
        break;
    }
    case TluCell::Utf16:
        cell.data = data;
        cell.size = qsizetype(length) / qsizetype(sizeof(SQLWCHAR));
        break;
    default: // Utf8, Binary
        cell.data = data;
        cell.size = qsizetype(length);
        break;
    }
    return cell;
}

// Counts the rows of the block, the current one included, that BoundColumn can serve from the
// buffers; 500 rows fetched at row 120 leaves 380. It is 0 in row-wise mode, or once any value of
// the block was re-read, since those buffers hold cut values.
int TluSQLQuery::BoundRowsLeft() const
{
    if (!m_active || m_eof || m_rowWise || !m_pieces.isEmpty() || m_rowsFetched <= m_row)
        return 0;
    return int(m_rowsFetched - m_row);
}

TluBoundColumn TluSQLQuery::BoundColumn(int column) const
{
    // The indicator array is handed out as qint64 lengths, which needs a 64-bit SQLLEN and NULL as
    // -1.
    static_assert(sizeof(SQLLEN) == sizeof(qint64) && SQL_NULL_DATA == -1);
    TluBoundColumn b;
    if (BoundRowsLeft() == 0 || column < 0 || column >= m_fields.size())
        return b;
    const Column &c = *m_columns[size_t(column)];
    b.kind = CellKind(column);
    b.width = qsizetype(c.width);
    // data and lengths start at the current row; the k-th row after it is at data + k * width and
    // lengths[k].
    b.data = c.data.data() + size_t(c.width) * m_row;
    b.lengths = reinterpret_cast<const qint64 *>(c.ind.data() + m_row);
    return b;
}

void TluSQLQuery::Skip(int rows)
{
    if (!m_active || m_eof || rows <= 0)
        return;
    // Adding one less leaves the last step to Next, which fetches a new block when the row passes
    // the end. At row 10, Skip(3) sets row 12 and Next moves to 13.
    m_row += quint64(rows) - 1;
    Next();
}

TluCell::Kind TluSQLQuery::CellKind(int column) const
{
    if (column < 0 || column >= m_fields.size())
        return TluCell::Null;
    // Follows the C type actually bound, so a column rebound as UTF-16 after a failed bind reports
    // Utf16.
    switch (m_columns[size_t(column)]->cType) {
    case SQL_C_SBIGINT:
        return TluCell::Integer;
    case SQL_C_DOUBLE:
        return TluCell::Float;
    case SQL_C_TYPE_DATE:
        return TluCell::Date;
    case SQL_C_TYPE_TIME:
        return TluCell::Time;
    case SQL_C_TYPE_TIMESTAMP:
        return TluCell::TimeStamp;
    case SQL_C_BINARY:
        return TluCell::Binary;
    case SQL_C_CHAR:
        return TluCell::Utf8;
    default:
        return TluCell::Utf16;
    }
}

// Unlike Value(int), an unknown name throws instead of giving NULL.
QVariant TluSQLQuery::Value(const QString &name) const
{
    const int i = FieldIndex(name);
    if (i < 0)
        throw ELuError(kNoSuchColumn.arg(name));
    return Value(i);
}

QString TluSQLQuery::SqlLiteral(int column) const
{
    // Renders the current value as an SQL literal; no value at all renders as NULL.
    if (!m_active || m_eof || column < 0 || column >= m_fields.size())
        return QStringLiteral("NULL");
    const char *data = nullptr;
    qint64 ind = 0;
    if (boundCell(column, &data, &ind) && ind != SQL_NULL_DATA &&
        m_columns[size_t(column)]->cType == SQL_C_TYPE_TIMESTAMP) {
        // Read from the driver's structure: a QDateTime would keep milliseconds only.
        SQL_TIMESTAMP_STRUCT ts;
        std::memcpy(&ts, data, sizeof ts);
        QString text =
            QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", int(ts.year), int(ts.month),
                              int(ts.day), int(ts.hour), int(ts.minute), int(ts.second));
        // The nine-digit fraction loses its trailing zeros: 120000000 ns prints as 120000000,
        // becomes 12, and the literal ends in .12. A zero fraction adds nothing.
        if (ts.fraction != 0) {
            QString fraction = QString::asprintf("%09u", unsigned(ts.fraction));
            while (fraction.endsWith(u'0'))
                fraction.chop(1);
            text += u'.' + fraction;
        }
        return QuoteStr(text);
    }
    // All other values, time stamps read in pieces included, go through the QVariant, whose time
    // stamps carry milliseconds only.
    const QVariant v = Value(column);
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
        // FloatingPointShortest writes the fewest digits that read back as the same double.
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDate:
        return QuoteStr(v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    case QMetaType::QTime:
        return QuoteStr(v.toTime().toString(QStringLiteral("HH:mm:ss")));
    case QMetaType::QDateTime:
        return QuoteStr(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    case QMetaType::QByteArray:
        return QStringLiteral("X'") + QString::fromLatin1(v.toByteArray().toHex().toUpper()) +
               u'\'';
    default:
        break;
    }
    // Text of a DECIMAL or NUMERIC column is written bare only when it is a plain number. -0.50
    // and 1e10 pass, while 12., NaN or an empty string fail and are quoted.
    switch (m_fields[column].SqlType) {
    case SQL_DECIMAL:
    case SQL_NUMERIC: {
        static const QRegularExpression number(
            QStringLiteral(R"(^[-+]?\d*\.?\d+(?:[eE][-+]?\d+)?$)"));
        const QString text = v.toString().trimmed();
        if (number.match(text).hasMatch())
            return text;
        return QuoteStr(text);
    }
    default:
        return QuoteStr(v.toString());
    }
}

// Builds the full value, so a long text is converted only to be tested.
bool TluSQLQuery::IsNull(int column) const
{
    return Value(column).isNull();
}
