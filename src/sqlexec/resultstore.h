#pragma once

#include "session/odsql.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringEncoder>
#include <QUtf8StringView>
#include <QVariant>

#include <span>
#include <vector>

// The rows of a result as read, column by column and compact: integers and floating values
// unboxed, dates, times and time stamps as packed integers, text, DECIMAL and binary values
// in one arena per block of rows with end offsets, NULL in a bitmap. Rows are only appended;
// cells are read in place. Every value comes back exactly as the driver gave it (DECIMAL
// digits, time stamps to the nanosecond). Not thread-safe.
class TluResultStore
{
public:
    enum class Kind : quint8 { Integer, Float, Date, Time, TimeStamp, Text, Decimal, Binary };

    // Drops every row and takes the columns of a new result: fields and the kind of cell
    // each column's values come in (TluSQLQuery::CellKind).
    void Reset(const QList<TluFieldDef> &fields, const QList<TluCell::Kind> &cellKinds);
    void Reset(const TluSQLQuery &query);
    void Clear() { Reset({}, {}); }

    // Appends the query's current row, or a row of cells, one per column in order. A cell is
    // Null or of its column's cell kind (text columns take Utf8 and Utf16 alike); anything
    // else throws ELuError, as does a block's arena that would pass 4 GiB. A row that
    // throws is not added.
    void AppendRow(const TluSQLQuery &query);
    void AppendRow(std::span<const TluCell> cells);
    // Appends up to maxRows rows of the query from its current one, column by column from
    // the driver's buffers where it can (else one row); returns how many. The query stays
    // where it is: the caller moves it on (TluSQLQuery::Skip).
    int AppendRows(const TluSQLQuery &query, int maxRows);

    int RowCount() const { return m_rows; }
    int ColumnCount() const { return int(m_columns.size()); }
    Kind KindOf(int column) const { return m_columns[size_t(column)].kind; }
    // The kind a column is kept as: by its cell kind, text of a DECIMAL type as Decimal.
    static Kind KindFor(int sqlType, TluCell::Kind cellKind);

    // Readers of one cell; row and column must be in range, and the reader must fit the
    // column's kind (Text: Text and Decimal columns; Bytes: Binary).
    bool IsNull(int row, int column) const;
    qint64 Integer(int row, int column) const;
    double Float(int row, int column) const;
    QUtf8StringView Text(int row, int column) const;
    QByteArrayView Bytes(int row, int column) const;
    // Date, Time and TimeStamp cells as the driver's parts (TluCell fields, nanos included).
    TluCell DateTimeParts(int row, int column) const;

    // The cell as TluSQLQuery::Value gives it (time stamps to the millisecond as QDateTime).
    QVariant Value(int row, int column) const;
    // Value, except a time stamp finer than a millisecond, which is its text with every
    // fractional digit: what write-back binds so that the condition hits the row.
    QVariant ExactValue(int row, int column) const;
    // The cell as the grid, the clipboard and the workbook show it: NULL gives a null
    // QString, floating values 15 digits, binary upper-case hex, time stamps with at least
    // three fractional digits when they have a fraction and every digit they have.
    QString DisplayText(int row, int column) const;
    // The cell as an SQL literal that gives it back exactly, as TluSQLQuery::SqlLiteral.
    QString SqlLiteral(int row, int column) const;

private:
    static constexpr int kBlockShift = 13; // 8,192 rows a block
    static constexpr int kBlockRows = 1 << kBlockShift;

    struct Block
    {
        std::vector<quint64> nulls; // one bit a row; empty while the block has no NULL
        std::vector<char> fixed;    // Integer, Float, Date, Time, TimeStamp: width bytes a row
        std::vector<char> arena;    // Text, Decimal (UTF-8) and Binary bytes
        std::vector<quint32> ends;  // where each row's value ends in the arena
    };
    struct Column
    {
        Kind kind = Kind::Text;
        int width = 0; // bytes a row in Block::fixed
        bool nullable = true;
        std::vector<Block> blocks;
        std::vector<std::pair<int, quint16>> subMicros; // (row, nanoseconds below the µs)
    };

    void startBlockIfDue();
    void appendBound(Column &c, const TluBoundColumn &b, int rows);
    void append(Column &c, const TluCell &cell);
    void rollBack(int columns);
    void appendBytes(Column &c, const char *data, qsizetype size);
    void appendUtf16(Column &c, const char16_t *data, qsizetype size);
    void appendFixed(Column &c, const void *value);
    void widen(Column &c);
    const Block &blockOf(const Column &c, int row) const
    {
        return c.blocks[size_t(row) >> kBlockShift];
    }
    const char *fixedAt(const Column &c, int row) const;
    QString timeStampText(int row, int column, int minDigits) const;

    std::vector<Column> m_columns;
    int m_rows = 0;
    // Stateless: a value ending in half a surrogate pair must not reach into the next one.
    QStringEncoder m_utf8{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
};

// A cell value held as a QVariant (an edited one) as the grid shows it, the same texts as
// TluResultStore::DisplayText for values read.
QString ResultValueText(const QVariant &value);
