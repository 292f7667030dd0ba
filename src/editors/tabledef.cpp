/*
 * Reads a table's definition from the MASTER dictionary tables through ForEachDictionaryRow.
 * LoadTableDefinition first runs the table query and gives nothing when no row comes back. It then
 * loads storage (with loadMatrix for the matrix kinds), columns, check and foreign-key
 * constraints, indexes and triggers. The storage loader reads the partition column the table query
 * stored, so that query must run first. Separate loaders give the dictionary columns for the
 * backup copy, the grants, a trigger's source and the row count; fixed lists feed the type and
 * storage-kind choices.
 */
#include "editors/tabledef.h"

#include "catalogue/dictrows.h"
#include "editors/storagedivisions.h"
#include "session/dhirdb.h"
#include "session/quoting.h"

#include <QMap>

namespace {

QString trimmed(const TluSQLQuery &q, int col)
{
    // Every dictionary text passes through here trimmed, except where AsString is called directly
    // to keep blanks.
    return q.AsString(col).trimmed();
}

// Result columns are read by position in the loaders, so the order of each select list must stay
// as it is.
const char *const kTableSql =
    "SELECT TABLE_COMMENT, FREE_PAGE, FREE_AREA, RDAREA_NAME, DCOLUMN_NAME, FIX_TABLE FROM "
    "MASTER.SQL_TABLES WHERE TABLE_SCHEMA = :OWNER AND TABLE_NAME = :NAME WITHOUT LOCK";
const char *const kColumnSql =
    "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, LOB_LENGTH, IS_NULLABLE, DEFAULT_VALUE, "
    "COLUMN_COMMENT, PRIMARY_KEY FROM MASTER.SQL_COLUMNS WHERE TABLE_SCHEMA = :OWNER AND "
    "TABLE_NAME = :NAME ORDER BY COLUMN_ID WITHOUT LOCK";
const char *const kCheckSql =
    "SELECT CONSTRAINT_NAME, CONSTRAINT_SCHEMA, CHK_SOURCE FROM MASTER.SQL_CHECKS WHERE "
    "TABLE_SCHEMA = :OWNER AND TABLE_NAME = :NAME WITHOUT LOCK";
// Every foreign key with all its columns in key order.
const char *const kForeignSql =
    "SELECT REF_CONST.CONSTRAINT_NAME, REF_CONST.COLUMN_NAME, REF_CONST.R_OWNER, "
    "REF_CONST.R_TABLE_NAME, REF_CONST.R_COLUMN_NAME, REF_CONST.DELETE_RULE, "
    "REF_CONST.UPDATE_RULE FROM MASTER.SQL_REFERENTIAL_CONSTRAINTS REF_CONST WHERE "
    "REF_CONST.CONSTRAINT_SCHEMA = :OWNER AND REF_CONST.TABLE_NAME = :NAME ORDER BY "
    "REF_CONST.CONSTRAINT_NAME, REF_CONST.COLUMN_ORDER WITHOUT LOCK";
// Index names beginning with "(" are excluded by the LIKE condition.
const char *const kIndexSql =
    "SELECT TABLE_SCHEMA, INDEX_NAME, UNIQUE_TYPE FROM MASTER.SQL_INDEXES WHERE "
    "TABLE_SCHEMA = :OWNER AND TABLE_NAME = :NAME AND INDEX_NAME NOT LIKE '(%' WITHOUT LOCK";
const char *const kIndexColumnSql =
    "SELECT COLUMN_NAME, ASC_DESC FROM MASTER.SQL_INDEX_COLINF WHERE TABLE_SCHEMA = :OWNER "
    "AND INDEX_NAME = :NAME ORDER BY INDEX_ORDER WITHOUT LOCK";
const char *const kTriggerSql =
    "SELECT TRIGGER_SCHEMA, TRIGGER_NAME, TRIGGER_VALID FROM MASTER.SQL_TRIGGERS WHERE "
    "TABLE_SCHEMA = :OWNER AND TABLE_NAME = :NAME WITHOUT LOCK";
const char *const kStorageSql =
    "SELECT INSERT_ONLY, FREE_AREA, FREE_PAGE, SEGMENT_REUSE, REUSE_SEGMENT_SIZE, "
    "REUSE_SEGMENT_SIZE_TYPE, ENQ_RESOURCE_SIZE, WITHOUT_ROLLBACK, DIV_TYPE, "
    "HASH_NAME,RDAREA_NAME,N_RDAREA,N_DIV_DIMENSION FROM MASTER.SQL_TABLES WHERE "
    "TABLE_SCHEMA = :OWNER AND TABLE_NAME = :NAME WITHOUT LOCK";
// This query names its second parameter :TABLE rather than :NAME; it still gets the same schema
// and name pair.
const char *const kPkAreaSql =
    "SELECT RDAREA_NAME FROM MASTER.SQL_INDEXES WHERE 0 = 0 AND TABLE_SCHEMA = :OWNER  AND "
    "TABLE_NAME = :TABLE  AND PRIMARY_KEY = 'Y'";
// Key-range divisions in order, each with the partition column and its type.
const char *const kKeyRangeSql =
    "SELECT DIV_TBL.RDAREA_NAME, TABLES.DCOLUMN_NAME, COLS.DATA_TYPE, DIV_TBL.DCOND, "
    "DIV_TBL.DCVALUES FROM MASTER.SQL_DIV_TABLE DIV_TBL LEFT JOIN  MASTER.SQL_TABLES TABLES "
    "LEFT JOIN  MASTER.SQL_COLUMNS COLS ON TABLES.TABLE_SCHEMA = COLS.TABLE_SCHEMA AND "
    "TABLES.TABLE_NAME = COLS.TABLE_NAME AND TABLES.DCOLUMN_NAME = COLS.COLUMN_NAME ON "
    "TABLES.TABLE_SCHEMA = DIV_TBL.TABLE_SCHEMA AND TABLES.TABLE_NAME = DIV_TBL.TABLE_NAME "
    "WHERE 0 = 0 AND DIV_TBL.TABLE_SCHEMA = :OWNER AND DIV_TBL.TABLE_NAME = :NAME ORDER BY "
    "DIV_TBL.DIV_NO ASC WITHOUT LOCK";
const char *const kPartitionSql =
    "SELECT DIVT.DCOND, DIVT.DCVALUES, DIVT.RDAREA_NAME FROM MASTER.SQL_DIV_TABLE DIVT WHERE "
    "DIVT.TABLE_SCHEMA = :OWNER AND DIVT.TABLE_NAME = :NAME ORDER BY DIVT.DIV_NO ASC "
    "WITHOUT LOCK";
const char *const kDivColumnSql =
    "SELECT DCOLUMN_NAME  FROM MASTER.SQL_TABLES  WHERE TABLE_SCHEMA = :OWNER AND TABLE_NAME = "
    ":NAME   WITHOUT LOCK";
// Lists every divided-key column with its type; loadMatrix picks dimension 1 out of it by name.
const char *const kDividedKeySql =
    "SELECT COLUMN_NAME , DATA_TYPE FROM MASTER.SQL_COLUMNS  WHERE TABLE_SCHEMA = :OWNER AND "
    "TABLE_NAME = :NAME   AND DIVIDED_KEY = 'Y'  WITHOUT LOCK";
const char *const kMatrixDivisionSql =
    "SELECT DCOND, DCVALUES, DCVALUES2, RDAREA_NAME FROM MASTER.SQL_DIV_TABLE WHERE 0 = 0 AND "
    "TABLE_SCHEMA = :OWNER AND TABLE_NAME = :NAME ORDER BY DIV_NO ASC WITHOUT LOCK";
const char *const kRangeKeySql =
    "SELECT COLUMN_NAME , DATA_TYPE FROM MASTER.SQL_COLUMNS  WHERE TABLE_SCHEMA = :OWNER AND "
    "TABLE_NAME = :NAME   AND DIVIDED_KEY = 'Y'  AND HASH_KEY <> 'Y'  WITHOUT LOCK";
// Rows with DIV_TYPE 'P' are excluded, leaving the hash division's function name and type.
const char *const kHashDivTypeSql =
    "SELECT HASH_NAME , DIV_TYPE FROM MASTER.SQL_DIV_TYPE  WHERE TABLE_SCHEMA = :OWNER AND "
    "TABLE_NAME = :NAME   AND DIV_TYPE <> 'P'  WITHOUT LOCK";
const char *const kHashKeySql =
    "SELECT COLUMN_NAME  FROM MASTER.SQL_COLUMNS  WHERE TABLE_SCHEMA = :OWNER AND TABLE_NAME = "
    ":NAME   AND DIVIDED_KEY = 'Y'  AND HASH_KEY = 'Y'  WITHOUT LOCK";
const char *const kDictColumnSql =
    "SELECT COLUMN_ID , COLUMN_NAME, DATA_TYPE, DATA_LENGTH, LOB_LENGTH,IS_NULLABLE FROM "
    "MASTER.SQL_COLUMNS WHERE 0 = 0 AND TABLE_SCHEMA = :OWNER AND TABLE_NAME = :NAME ORDER BY "
    "COLUMN_ID ASC WITHOUT LOCK";
const char *const kGrantSql =
    "SELECT GRANTEE, TABLE_NAME, SELECT_PRIVILEGE, INSERT_PRIVILEGE, DELETE_PRIVILEGE, "
    "UPDATE_PRIVILEGE FROM MASTER.SQL_TABLE_PRIVILEGES WHERE 0 = 0 AND TABLE_SCHEMA = :OWNER "
    "AND TABLE_NAME = :NAME WITHOUT LOCK";
const char *const kTriggerSourceSql =
    "SELECT DEF_SOURCE FROM MASTER.SQL_TRIGGER_DEF_SOURCE WHERE TRIGGER_SCHEMA = :OWNER AND "
    "TRIGGER_NAME = :NAME ORDER BY SOURCE_ORDER WITHOUT LOCK";

bool isCharType(const QString &type)
{
    // Matches by substring, unlike the exact list in the data page: VARCHAR, NCHAR, MVARCHAR and
    // so on all count.
    return type.contains(QLatin1StringView("CHAR"));
}

// The dimension columns, values and RD areas of a matrix or hash matrix.
void loadMatrix(HiRDBSession &session, const QString &schema, const QString &name, TableStorage &s)
{
    const QStringList key{schema, name};
    QString type1, type2;
    QStringList hashColumns;
    // For a matrix, dimension 1 is the table's division column; the other divided-key column
    // becomes dimension 2, and if there are several the last one read wins.
    if (s.Kind == skMatrix) {
        ForEachDictionaryRow(session, QString::fromLatin1(kDivColumnSql), key,
                   [&](TluSQLQuery &q) { s.Matrix1Column = trimmed(q, 0); });
        ForEachDictionaryRow(session, QString::fromLatin1(kDividedKeySql), key, [&](TluSQLQuery &q) {
            if (trimmed(q, 0) == s.Matrix1Column) {
                type1 = trimmed(q, 1);
            } else {
                s.Matrix2Column = trimmed(q, 0);
                type2 = trimmed(q, 1);
            }
        });
    } else {
        // For a hash matrix, dimension 1 is the divided key that is not a hash key. Matrix2Column
        // gets the hash function name, and DIV_TYPE "F" sets the FIX flag.
        ForEachDictionaryRow(session, QString::fromLatin1(kRangeKeySql), key, [&](TluSQLQuery &q) {
            s.Matrix1Column = trimmed(q, 0);
            type1 = trimmed(q, 1);
        });
        ForEachDictionaryRow(session, QString::fromLatin1(kHashDivTypeSql), key, [&](TluSQLQuery &q) {
            s.Matrix2Column = trimmed(q, 0);
            s.MatrixHashFix = trimmed(q, 1) == QLatin1StringView("F");
        });
        ForEachDictionaryRow(session, QString::fromLatin1(kHashKeySql), key,
                   [&](TluSQLQuery &q) { hashColumns.append(trimmed(q, 0)); });
    }
    QList<MatrixDivisionRow> rows;
    ForEachDictionaryRow(session, QString::fromLatin1(kMatrixDivisionSql), key, [&](TluSQLQuery &q) {
        auto value = [&q](int col) {
            // Null division values become the text "(Null)" before MatrixFromDivisions sees them.
            return q.IsNull(col) ? QStringLiteral("(Null)") : q.AsString(col);
        };
        rows.append({value(1), value(2), trimmed(q, 3)});
    });
    // Whether values are quoted follows each dimension's type; for a hash matrix type2 stays
    // empty.
    const MatrixGrids grids =
        MatrixFromDivisions(rows, IsQuotedDivisionType(type1), IsQuotedDivisionType(type2));
    s.Matrix1Values = grids.Values1;
    // The hash columns end in the blank row as the grid does, so that the window's snapshot
    // and the loaded definition group the RD areas alike.
    s.Matrix2Values = s.Kind == skMatrix ? grids.Values2 : hashColumns << QString();
    s.MatrixRdAreas = grids.RdAreas;
}

void loadStorage(HiRDBSession &session, const QString &schema, const QString &name, TableStorage &s)
{
    QString divType, nDimension;
    int nRdArea = 0;
    bool hasArea = false;
    bool withoutRollback = false;
    // One row is expected; if several came, the last would win.
    ForEachDictionaryRow(session, QString::fromLatin1(kStorageSql), {schema, name}, [&](TluSQLQuery &q) {
        s.InsertOnly = trimmed(q, 0) == QLatin1StringView("Y");
        s.PctFree = trimmed(q, 1);
        s.PctUsed = trimmed(q, 2);
        s.SegmentReuse = trimmed(q, 3) == QLatin1StringView("Y");
        // Size and size type are joined with no separator.
        s.SegmentReuseSize = trimmed(q, 4) + trimmed(q, 5);
        // ENQ_RESOURCE_SIZE "P" gives page locking and anything else row locking; WITHOUT_ROLLBACK
        // overrides both after the loop.
        s.LockUnit = trimmed(q, 6) == QLatin1StringView("P") ? luPage : luRow;
        withoutRollback = trimmed(q, 7) == QLatin1StringView("Y");
        divType = trimmed(q, 8);
        if (!q.IsNull(9))
            s.HashFunction = trimmed(q, 9);
        hasArea = !q.IsNull(10);
        nRdArea = trimmed(q, 11).toInt();
        nDimension = q.IsNull(12) ? QString() : trimmed(q, 12);
    });
    if (withoutRollback)
        s.LockUnit = luNone;
    s.Kind = skStandard;
    // A table counts as partitioned only when RDAREA_NAME is null and more than one area is
    // recorded. A DIV_TYPE other than these codes leaves it standard.
    if (!hasArea && nRdArea > 1) {
        if (divType.isEmpty())
            s.Kind = skKeyRange;
        else if (divType == QLatin1StringView("P"))
            s.Kind = nDimension.isEmpty() ? skBoundary : skMatrix;
        else if (divType == QLatin1StringView("H"))
            s.Kind = skHash;
        else if (divType == QLatin1StringView("F")) {
            s.Kind = skHash;
            s.FixHash = true;
        } else if (divType == QLatin1StringView("M"))
            s.Kind = skHashMatrix;
    }
    // If several rows come back, the last primary-key area read wins.
    ForEachDictionaryRow(session, QString::fromLatin1(kPkAreaSql), {schema, name},
               [&](TluSQLQuery &q) { s.RdAreaPk = trimmed(q, 0); });
    // The kind must be settled before this point, since it picks which division loader runs.
    if (s.Kind == skMatrix || s.Kind == skHashMatrix)
        loadMatrix(session, schema, name, s);
    if (s.Kind == skKeyRange) {
        // Each division row carries the partition column's type: it decides whether values
        // are literals.
        QList<KeyRangeDivisionRow> keyRows;
        bool charColumn = false;
        ForEachDictionaryRow(
            session, QString::fromLatin1(kKeyRangeSql), {schema, name}, [&](TluSQLQuery &q) {
                keyRows.append({trimmed(q, 3), q.IsNull(4) ? QString() : q.AsString(4),
                                trimmed(q, 0)});
                // One character-typed row is enough to treat every key-range value as a character
                // literal.
                charColumn = charColumn || isCharType(trimmed(q, 2));
            });
        // PartitionColumn was set from DCOLUMN_NAME by the table query in LoadTableDefinition
        // before loadStorage ran.
        s.KeyRanges = KeyRangesFromDivisions(keyRows, s.PartitionColumn, charColumn);
    }
    if (s.Kind == skBoundary || s.Kind == skHash) {
        // The column's type decides whether values are literals.
        bool charColumn = false;
        ForEachDictionaryRow(session, QString::fromLatin1(kColumnSql), {schema, name}, [&](TluSQLQuery &q) {
            // Only the first name of a comma-separated partition column decides the type.
            if (s.PartitionColumn.split(u',').first().trimmed() == trimmed(q, 0))
                charColumn = isCharType(trimmed(q, 1));
        });
        ForEachDictionaryRow(
            session, QString::fromLatin1(kPartitionSql), {schema, name}, [&](TluSQLQuery &q) {
                const QString values = q.IsNull(1) ? QString() : q.AsString(1);
                // A null value becomes MAXVALUE, which MakeStorageClause writes as an area without
                // a value. Character values are quoted untrimmed; others are trimmed.
                s.Partitions.append({trimmed(q, 2), values.isNull()
                                                        ? QStringLiteral("MAXVALUE")
                                                        : (charColumn ? QuoteStr(values)
                                                                      : values.trimmed())});
            });
    }
}

} // namespace

const QStringList &StorageKindTexts()
{
    // The six captions of the storage-kind choice, in a fixed order.
    static const QStringList kinds{QStringLiteral("標準"),
                                   QStringLiteral("キーレンジ分割"),
                                   QStringLiteral("境界値指定"),
                                   QStringLiteral("マトリクス分割"),
                                   QStringLiteral("ハッシュ混在マトリクス分割"),
                                   QStringLiteral("ハッシュ分割")};
    return kinds;
}

const QStringList &DataTypeList()
{
    static const QStringList list{QStringLiteral("BINARY"),
                                  QStringLiteral("CHAR"),
                                  QStringLiteral("DATE"),
                                  QStringLiteral("DECIMAL"),
                                  QStringLiteral("DOUBLE PRECISION"),
                                  QStringLiteral("FLOAT"),
                                  QStringLiteral("INTEGER"),
                                  QStringLiteral("INTERVAL HOUR TO SECOND"),
                                  QStringLiteral("INTERVAL YEAR TO DAY"),
                                  QStringLiteral("MCHAR"),
                                  QStringLiteral("MVARCHAR"),
                                  QStringLiteral("NCHAR"),
                                  QStringLiteral("NVARCHAR"),
                                  QStringLiteral("REAL"),
                                  QStringLiteral("SMALLFLT"),
                                  QStringLiteral("SMALLINT"),
                                  QStringLiteral("TIME"),
                                  QStringLiteral("TIMESTAMP"),
                                  QStringLiteral("VARCHAR")};
    return list;
}

// The types whose length cell shows DATA_LENGTH; BINARY is listed but ColumnLengthText takes its
// LOB length first.
const QStringList &TypesWithLength()
{
    static const QStringList list{QStringLiteral("CHAR"),    QStringLiteral("VARCHAR"),
                                  QStringLiteral("NCHAR"),   QStringLiteral("NVARCHAR"),
                                  QStringLiteral("MCHAR"),   QStringLiteral("MVARCHAR"),
                                  QStringLiteral("DECIMAL"), QStringLiteral("BINARY")};
    return list;
}

const QStringList &LengthRequiredTypes()
{
    static const QStringList list{QStringLiteral("VARCHAR"), QStringLiteral("MVARCHAR"),
                                  QStringLiteral("NVARCHAR"), QStringLiteral("BINARY")};
    return list;
}

QString ColumnLengthText(const QString &dataType, const QString &dataLength,
                         const QString &lobLength)
{
    // BINARY is tested first, so it takes the LOB length even though TypesWithLength also lists
    // it.
    const QString type = dataType.trimmed();
    if (type == QLatin1StringView("BINARY"))
        return lobLength.trimmed();
    if (TypesWithLength().contains(type))
        return dataLength.trimmed();
    if (type == QLatin1StringView("TIMESTAMP")) {
        // Example: a TIMESTAMP with data length 9 gives "4"; a length other than 8, 9 or 10 gives
        // an empty text.
        const int bytes = dataLength.trimmed().toInt();
        switch (bytes) {
        case 8:
            return QStringLiteral("2");
        case 9:
            return QStringLiteral("4");
        case 10:
            return QStringLiteral("6");
        default:
            return QString();
        }
    }
    return QString();
}

std::optional<TableDefinition> LoadTableDefinition(HiRDBSession &session, const QString &schema,
                                                   const QString &name)
{
    TableDefinition def;
    def.Schema = schema;
    def.Name = name;
    bool found = false;
    ForEachDictionaryRow(session, QString::fromLatin1(kTableSql), {schema, name}, [&](TluSQLQuery &q) {
        found = true;
        def.Comment = q.AsString(0);
        def.Storage.RdArea = trimmed(q, 3);
        def.Storage.PartitionColumn = trimmed(q, 4);
        def.Fix = trimmed(q, 5) == QLatin1StringView("F");
    });
    // A table absent from SQL_TABLES gives nothing, and none of the other queries run.
    if (!found)
        return std::nullopt;
    loadStorage(session, schema, name, def.Storage);

    ForEachDictionaryRow(session, QString::fromLatin1(kColumnSql), {schema, name}, [&](TluSQLQuery &q) {
        TableColumnRow row;
        row.Name = trimmed(q, 0);
        row.DataType = trimmed(q, 1);
        row.Length = ColumnLengthText(row.DataType, q.AsString(2), q.AsString(3));
        // Any IS_NULLABLE other than "YES" counts as NOT NULL.
        row.NotNull = trimmed(q, 4) != QLatin1StringView("YES");
        // Default and comment keep their blanks, since the DDL builders compare them exactly with
        // the grid.
        row.Default = q.AsString(5);
        row.Comment = q.AsString(6);
        row.PrimaryKey = trimmed(q, 7) == QLatin1StringView("Y");
        // Ordinals count 1, 2, 3… in COLUMN_ID order; NeedsRecreate and MakeRowCopyDDL rely on
        // that numbering.
        row.Ordinal = int(def.Columns.size()) + 1;
        def.Columns.append(row);
    });

    ForEachDictionaryRow(session, QString::fromLatin1(kCheckSql), {schema, name}, [&](TluSQLQuery &q) {
        // Check conditions are wrapped in parentheses and loaded as enabled.
        def.Constraints.append(
            {trimmed(q, 0), QStringLiteral("CHECK"), u'(' + q.AsString(2) + u')', true, QString()});
    });

    struct Foreign
    {
        QStringList columns;
        QString rOwner, rTable, deleteRule, updateRule;
    };
    // QMap sorts by name, so order keeps the query's sequence of constraints separately.
    QList<QString> order;
    QMap<QString, Foreign> foreign;
    ForEachDictionaryRow(session, QString::fromLatin1(kForeignSql), {schema, name}, [&](TluSQLQuery &q) {
        const QString cname = trimmed(q, 0);
        if (!foreign.contains(cname)) {
            order.append(cname);
            // The first row of a constraint supplies the referenced owner, table and rules; later
            // rows only add their column.
            foreign[cname] = {{}, trimmed(q, 2), trimmed(q, 3), trimmed(q, 5), trimmed(q, 6)};
        }
        foreign[cname].columns.append(QuoteName(trimmed(q, 1)));
    });
    for (const QString &cname : order) {
        const Foreign &f = foreign[cname];
        // Example: columns A and B referencing S.T with delete rule CASCADE give "(A, B)
        // REFERENCES S.T ON DELETE CASCADE", every name quoted.
        QString params = u'(' + f.columns.join(QStringLiteral(", ")) + QStringLiteral(") ") +
                         QStringLiteral("REFERENCES ") + QuoteName(f.rOwner) + u'.' +
                         QuoteName(f.rTable);
        if (f.deleteRule == QLatin1StringView("CASCADE"))
            params += QStringLiteral(" ON DELETE CASCADE");
        if (f.updateRule == QLatin1StringView("CASCADE"))
            params += QStringLiteral(" ON UPDATE CASCADE");
        def.Constraints.append({cname, QStringLiteral("FOREIGN KEY"), params, true, f.rOwner});
    }

    struct IndexRow
    {
        QString tableSchema, name, unique;
    };
    QList<IndexRow> indexes;
    ForEachDictionaryRow(session, QString::fromLatin1(kIndexSql), {schema, name}, [&](TluSQLQuery &q) {
        indexes.append({trimmed(q, 0), trimmed(q, 1), trimmed(q, 2)});
    });
    for (const IndexRow &ix : indexes) {
        QStringList columns;
        // One column query per index, keyed by the index's own TABLE_SCHEMA and name.
        ForEachDictionaryRow(session, QString::fromLatin1(kIndexColumnSql), {ix.tableSchema, ix.name},
                   [&](TluSQLQuery &q) { columns.append(trimmed(q, 0)); });
        // UNIQUE_TYPE "U" gives UNIQUE INDEX and anything else NONUNIQUE INDEX. Columns are joined
        // unquoted, and indexes load as enabled.
        def.Indexes.append({ix.name,
                            ix.unique == QLatin1StringView("U") ? QStringLiteral("UNIQUE INDEX")
                                                                : QStringLiteral("NONUNIQUE INDEX"),
                            columns.join(QStringLiteral(", ")), true, ix.tableSchema});
    }

    ForEachDictionaryRow(session, QString::fromLatin1(kTriggerSql), {schema, name}, [&](TluSQLQuery &q) {
        // A trigger counts as enabled when TRIGGER_VALID is "Y"; its parameter text stays empty.
        def.Triggers.append({trimmed(q, 1), QStringLiteral("TRIGGER"), QString(),
                             trimmed(q, 2) == QLatin1StringView("Y"), trimmed(q, 0)});
    });
    return def;
}

std::vector<DictionaryColumn> LoadDictionaryColumns(HiRDBSession &session, const QString &schema,
                                                    const QString &name)
{
    std::vector<DictionaryColumn> columns;
    ForEachDictionaryRow(session, QString::fromLatin1(kDictColumnSql), {schema, name}, [&](TluSQLQuery &q) {
        // A COLUMN_ID that is not numeric becomes 0. Nullable holds only for "YES", the opposite
        // reading of NotNull above.
        columns.push_back({trimmed(q, 0).toInt(), trimmed(q, 1), trimmed(q, 2), trimmed(q, 3),
                           trimmed(q, 4), trimmed(q, 5) == QLatin1StringView("YES")});
    });
    return columns;
}

std::vector<TableGrantRow> LoadTableGrants(HiRDBSession &session, const QString &schema,
                                           const QString &name)
{
    std::vector<TableGrantRow> rows;
    ForEachDictionaryRow(session, QString::fromLatin1(kGrantSql), {schema, name}, [&](TluSQLQuery &q) {
        // Column 1, the table name, is skipped; the four privilege flags keep their dictionary
        // letters.
        rows.push_back({trimmed(q, 0), trimmed(q, 2), trimmed(q, 3), trimmed(q, 4), trimmed(q, 5)});
    });
    return rows;
}

QString LoadTriggerScript(HiRDBSession &session, const QString &triggerSchema,
                          const QString &trigger)
{
    QString source;
    // Source pieces are joined in SOURCE_ORDER with no separator, and the whole is trimmed once;
    // no rows give an empty text.
    ForEachDictionaryRow(session, QString::fromLatin1(kTriggerSourceSql), {triggerSchema, trigger},
               [&](TluSQLQuery &q) { source += q.AsString(0); });
    return source.trimmed();
}

qint64 TableRowCount(HiRDBSession &session, const QString &schema, const QString &name)
{
    bool exists = false;
    ForEachDictionaryRow(session,
               QStringLiteral("SELECT TABLE_NAME FROM MASTER.SQL_TABLES WHERE TABLE_SCHEMA = "
                              ":OWNER AND TABLE_NAME = :NAME WITHOUT LOCK"),
               {schema, name}, [&](TluSQLQuery &) { exists = true; });
    // -1 tells a missing table apart from an empty one.
    if (!exists)
        return -1;
    TluSQLQuery &q = session.OpenSQL(QStringLiteral("SELECT COUNT(*) FROM ") + QuoteName(schema) +
                                     u'.' + QuoteName(name) + QStringLiteral(" WITHOUT LOCK"));
    // An empty result counts as 0, and so does a text that does not parse as a number.
    const qint64 count = q.Eof() ? 0 : q.AsString(0).trimmed().toLongLong();
    q.Close();
    return count;
}
