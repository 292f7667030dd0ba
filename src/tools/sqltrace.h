#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The client's access-path trace files (PDCLTPATH\*.trc) as SQL catch and the table access
// matrix read them. A file holds statement blocks:
//   *SQL* <statement text, possibly over several lines>
//   ... "Total Cost : n" ... "Scan Type : ..." ... "Table Name : S.T 0x..." ...
//   ------

// One traced statement: how often it was read and the sum of its costs.
struct TTraceItem
{
    QString SQL;
    qint64 Count = 0;
    double Cost = 0;
    // "SCHEMA.TABLE" (or "TABLE") read by a TABLE SCAN in any of its blocks, in order met.
    QStringList TableScans;
};

// The statements in order of first appearance.
class TTraceList
{
public:
    // Appends an item (count and cost 0); returns its index.
    int Add(const QString &sql);
    // The first item whose text equals sql exactly, or -1.
    int IndexOf(const QString &sql) const;
    // Throws ELuError for an index out of range.
    TTraceItem &operator[](int index);
    const TTraceItem &operator[](int index) const;
    int Count() const { return int(m_items.size()); }
    void Clear();

private:
    QList<TTraceItem> m_items;
    QHash<QString, int> m_first;
};

// The trace files of folder modified at or after from, in name order; folders are skipped.
QStringList TraceFilesSince(const QString &folder, const QDateTime &from);
// A trace file's lines (UTF-8 or Shift_JIS); false when it cannot be read.
bool ReadTraceLines(const QString &path, QStringList &lines);

// The statement of the block whose "*SQL*" line is lines[start]: its lines up to the stop line
// (one containing "Result of SQL Optimizer" or "00:", or blank), joined by one blank, every
// "*SQL*" removed, trimmed. *stop is set to the stop line's index (lines.size() at the end).
QString TraceStatementText(const QStringList &lines, int start, int *stop);

// The cost written on a "Total Cost" line (from two characters after its first ":"). Throws
// ELuError when it is not a number.
double TraceCost(const QString &line);

// The SQL catch scan of one file's lines into list; with summary, a statement read again adds
// to its first item. A block is recorded when its cost is above 0, at its "------" line, at
// the next "*SQL*" line or at the end of the file.
void ScanTraceCatch(const QStringList &lines, TTraceList &list, bool summary);

// The statement with its numbers written as 0 and its character literals emptied (''):
// WHERE A = 12.5 AND B = 'X' becomes WHERE A = 0.0 AND B = ''. Names, comments and quoted
// names are kept; a digit after a letter or digit (COL1) is part of a name.
QString MaskTraceLiterals(const QString &sql);

// A table named in a trace or a statement: schema (may be empty) and name, upper case.
struct TraceTable
{
    QString schema;
    QString name;
    bool operator==(const TraceTable &) const = default;
};
// The table of a "Table Name", "L Table" or "R Table" line: the text between its first ":"
// and its "0x", trimmed.
TraceTable TraceLineTable(const QString &line);
// The table an INSERT, UPDATE or DELETE writes: the name after INTO, UPDATE or FROM.
TraceTable StatementTargetTable(const QString &sql);

// One row of the table access matrix.
struct TraceCrudRow
{
    QString table;
    QString c, r, u, d;
    QString sql;
    bool operator==(const TraceCrudRow &) const = default;
};

// The table access scan over the files of one reading. Tables are matched by name with the
// targets; a qualified name matches only when its schema is owner.
class TraceCrudScan
{
public:
    // targets empty: every table; mask: statements through MaskTraceLiterals.
    TraceCrudScan(const QString &owner, const QStringList &targets, bool mask);
    void ScanFile(const QStringList &lines);
    // The rows, sorted by table name (stable: statements in reading order).
    QList<TraceCrudRow> Rows() const;

private:
    bool isTarget(const TraceTable &table) const;
    void emitRows(const QString &kind, const QList<TraceTable> &tables, const QString &sql);

    QString m_owner;
    QSet<QString> m_targets;
    bool m_mask;
    QSet<QString> m_seen; // statement texts, upper case
    QString m_scanType;   // the last one read, across blocks and files
    QList<TraceCrudRow> m_rows;
};
