#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class HiRDBSession;

// One row of the table window's column grid, as the cells hold it.
struct TableColumnRow
{
    bool PrimaryKey = false;
    QString Name;
    QString DataType;
    QString Length; // "10", "10,2", or for TIMESTAMP the fractional digits
    bool NotNull = false;
    QString Default; // SQL text
    QString Comment;
    int Ordinal = 0; // position in the table when loaded (1 = first), 0 for a row the user added
    bool operator==(const TableColumnRow &) const = default;
};

// A child of the constraint list: a check or foreign key, an index or a trigger.
struct TableNode
{
    QString Name;
    QString KindText;   // "CHECK", "FOREIGN KEY", "UNIQUE INDEX", "NONUNIQUE INDEX", "TRIGGER"
    QString Parameters; // "(cond)", "(A, B) REFERENCES S.T ...", index columns
    bool Enabled = true;
    QString Schema; // the object's schema; empty for check constraints
    bool operator==(const TableNode &) const = default;
};

// Storage kinds of a table.
enum TableStorageKind : int {
    skStandard = 0,
    skKeyRange = 1,
    skBoundary = 2,
    skMatrix = 3,
    skHashMatrix = 4,
    skHash = 5
};
// The storage kind combo's texts, by kind ("標準", ..., "ハッシュ分割").
const QStringList &StorageKindTexts();
// Lock units of the storage frame.
enum TableLockUnit : int { luRow = 0, luPage = 1, luNone = 2 };

// The storage frame's settings. Names of RD areas and columns are kept as the dictionary
// or the user gives them; conditions and boundary values are SQL text.
struct TableStorage
{
    int Kind = skStandard;
    QString RdArea;
    QString RdAreaPk;
    QString PartitionColumn; // comma-separated column names
    QString HashFunction;
    bool FixHash = false;
    QList<QStringList> Partitions; // {RD area, boundary value or "MAXVALUE"}
    QList<QStringList> KeyRanges;  // {RD area, storage condition}
    QString Matrix1Column;
    QString Matrix2Column; // second dimension column, or the hash function of a hash matrix
    QStringList Matrix1Values;
    QStringList Matrix2Values; // values, or the hash columns of a hash matrix
    QStringList MatrixRdAreas; // one per cell, first dimension major; empty cells allowed
    bool MatrixHashFix = false;
    bool InsertOnly = false;
    QString PctFree;
    QString PctUsed;
    bool SegmentReuse = false;
    QString SegmentReuseSize;
    int LockUnit = luRow;
    bool operator==(const TableStorage &) const = default;
};

// The definition of one table as the table window shows it. The window edits a copy and
// compares it with the one loaded (the snapshot) to decide what changed.
struct TableDefinition
{
    QString Schema;
    QString Name;
    QString Comment;
    bool Fix = false;
    QList<TableColumnRow> Columns; // without the grid's trailing blank row
    QList<TableNode> Constraints;
    QList<TableNode> Indexes;
    QList<TableNode> Triggers;
    TableStorage Storage;
};

// The grid's pick list of data types, in order.
const QStringList &DataTypeList();
// Types whose length cell is editable (TIMESTAMP's fraction is handled apart).
const QStringList &TypesWithLength();
// Types that must have a length.
const QStringList &LengthRequiredTypes();

// The length cell for a dictionary column: the trimmed DATA_LENGTH for the types with a
// length (LOB_LENGTH for BINARY), TIMESTAMP's byte count turned into fractional digits,
// else empty.
QString ColumnLengthText(const QString &dataType, const QString &dataLength,
                         const QString &lobLength);

// ---- loading from the dictionary ----

// Fills the definition of schema.name from the dictionary; nothing when the table row is
// missing. Dictionary errors are thrown by the session.
std::optional<TableDefinition> LoadTableDefinition(HiRDBSession &session, const QString &schema,
                                                   const QString &name);

// A column of a table as the dictionary holds it now.
struct DictionaryColumn
{
    int ColumnId = 0;
    QString Name;
    QString DataType;
    QString DataLength;
    QString LobLength;
    bool Nullable = true;
};
std::vector<DictionaryColumn> LoadDictionaryColumns(HiRDBSession &session, const QString &schema,
                                                    const QString &name);

// One grantee's privileges on a table: 'Y' granted, 'G' held as owner, else none.
struct TableGrantRow
{
    QString Grantee;
    QString Select, Insert, Delete, Update;
};
std::vector<TableGrantRow> LoadTableGrants(HiRDBSession &session, const QString &schema,
                                           const QString &name);

// The statement that re-creates a trigger of the list as it stands now (without separator);
// empty when the dictionary does not hold it any more. An index's is LoadIndexScript.
QString LoadTriggerScript(HiRDBSession &session, const QString &triggerSchema,
                          const QString &trigger);

// Whether the table exists, and its row count (-1 when it does not exist).
qint64 TableRowCount(HiRDBSession &session, const QString &schema, const QString &name);
