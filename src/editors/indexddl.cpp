/*
 * Reads an index from the dictionary and turns a definition into CREATE INDEX lines, for the
 * window's own DDL, for a one-line script of the current index, and for the compile. The index row
 * decides whether the index exists; its key columns are then read, and when it is divided, its RD
 * areas too. CompileIndex drops an existing index before creating the new one. Before the drop, it
 * reads the old definition and writes it out with its storage, so that it can be handed to
 * BringBack when the index is missing after the run.
 */
#include "editors/indexddl.h"

#include "base/luerror.h"
#include "catalogue/dictrows.h"
#include "editors/viewddl.h"
#include "session/dhirdb.h"
#include "session/quoting.h"

// Thrown by MakeIndexDDL when a divided index has no RD areas listed or one of them is blank.
const QString kIndexDivisionText = QStringLiteral(
    "インデックスの分割格納先のRDエリアを読み込めないため、分割を保ったまま作成し直せません。");

namespace {

// The parameters bind in the order {schema, name}, and the schema is matched against TABLE_SCHEMA,
// so callers pass the table's schema here. IndexExists reuses this query only to see whether a row
// comes back.
const char *const kIndexSql =
    "SELECT UNIQUE_TYPE, CLUSTER_KEY, PRIMARY_KEY, TABLE_SCHEMA, TABLE_NAME, FREE_AREA, "
    "RDAREA_NAME, DIV_IN_SRV FROM MASTER.SQL_INDEXES WHERE TABLE_SCHEMA = :OWNER AND INDEX_NAME "
    "= :NAME WITHOUT LOCK";
// INDEX_ORDER gives the key order that Columns keeps and the CREATE column list repeats.
const char *const kColumnSql =
    "SELECT COLUMN_NAME, ASC_DESC FROM MASTER.SQL_INDEX_COLINF WHERE TABLE_SCHEMA = :OWNER AND "
    "INDEX_NAME = :NAME ORDER BY INDEX_ORDER WITHOUT LOCK";
// DIV_NO keeps DivRdAreas in division order, which the IN list of MakeIndexDDL writes unchanged.
const char *const kDivisionSql =
    "SELECT RDAREA_NAME FROM MASTER.SQL_DIV_INDEX WHERE TABLE_SCHEMA = :OWNER AND INDEX_NAME = "
    ":NAME ORDER BY DIV_NO WITHOUT LOCK";

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// Always qualifies both the index and its table with QuoteName(schema) + ".". This differs from
// request.Options, whose prefixes may be empty, so a restore or script statement never depends on
// the current schema.
IndexDdlOptions qualifiedOptions(const IndexDefinition &index, const QString &separator,
                                 bool storageClauses)
{
    IndexDdlOptions opts;
    opts.SchemaPrefix = QuoteName(index.Schema) + u'.';
    opts.TableOwnerPrefix = QuoteName(index.TableOwner) + u'.';
    opts.Separator = separator;
    opts.StorageClauses = storageClauses;
    return opts;
}

} // namespace

// Existence is decided by the index query alone. Columns and division areas are read only after it
// returned a row. If several rows came back, the last one's values stay.
std::optional<IndexDefinition> LoadIndexDefinition(HiRDBSession &session, const QString &schema,
                                                   const QString &name)
{
    IndexDefinition def;
    def.Schema = schema;
    def.Name = name;
    bool found = false;
    ForEachDictionaryRow(session, kIndexSql, {schema, name}, [&](TluSQLQuery &q) {
        found = true;
        // Values are trimmed before comparison, so a padded "U " still marks the index unique.
        def.Unique = q.AsString(0).trimmed() == QLatin1StringView("U");
        def.TableOwner = q.AsString(3).trimmed();
        def.TableName = q.AsString(4).trimmed();
        def.PctFree = q.AsString(5).trimmed();
        def.RdArea = q.AsString(6).trimmed();
        def.Divided = q.AsString(7).trimmed() == QLatin1StringView("Y");
    });
    if (!found)
        return std::nullopt;
    ForEachDictionaryRow(session, kColumnSql, {schema, name}, [&](TluSQLQuery &q) {
        const QString order = q.AsString(1).trimmed();
        // "D" becomes DESC and "A" becomes ASC. Any other value leaves Order empty, so no order
        // keyword is written for that column.
        def.Columns.append(
            {q.AsString(0).trimmed(), order == QLatin1StringView("D")   ? QStringLiteral("DESC")
                                      : order == QLatin1StringView("A") ? QStringLiteral("ASC")
                                                                        : QString()});
    });
    // Division areas are read only when DIV_IN_SRV is "Y". An undivided index keeps DivRdAreas
    // empty and uses RdArea instead.
    if (def.Divided)
        ForEachDictionaryRow(session, kDivisionSql, {schema, name}, [&](TluSQLQuery &q) {
            def.DivRdAreas.append(q.AsString(0).trimmed());
        });
    return def;
}

// Names compare exactly and case-sensitively. Because an appended name is then present, a name
// repeated in selected is added once. Example: columns {A} and selected {A, B, B, " "} append only
// B and return true.
bool AddIndexColumns(QList<IndexColumn> &columns, const QStringList &selected)
{
    bool added = false;
    for (const QString &name : selected) {
        const bool present = std::any_of(columns.cbegin(), columns.cend(),
                                         [&](const IndexColumn &c) { return c.Name == name; });
        if (present || isBlank(name))
            continue;
        columns.append({name, QString()});
        added = true;
    }
    return added;
}

// The table name is checked before the columns, so only the first missing item is reported.
std::optional<QString> CheckIndexDefinition(const IndexDefinition &index)
{
    if (isBlank(index.TableName))
        return QStringLiteral("テーブル名を入力して下さい。");
    if (index.Columns.isEmpty())
        return QStringLiteral("インデックス列を指定して下さい。");
    return std::nullopt;
}

// Every clause after the first starts with a blank, so joining the lines with an empty string
// yields one valid statement. Storage clauses are written only for an existing index with
// StorageClauses set, so a new index gets none.
QStringList MakeIndexDDL(const IndexDefinition &index, bool existing, const IndexDdlOptions &opts)
{
    QStringList columns;
    for (const IndexColumn &c : index.Columns)
        columns << QuoteName(c.Name) + (c.Order.isEmpty() ? QString() : u' ' + c.Order);
    QStringList lines{QStringLiteral("CREATE ") +
                          (index.Unique ? QStringLiteral("UNIQUE ") : QString()) +
                          QStringLiteral("INDEX ") + opts.SchemaPrefix + QuoteName(index.Name),
                      QStringLiteral(" ON ") + opts.TableOwnerPrefix + QuoteName(index.TableName),
                      QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + u')'};
    if (existing && opts.StorageClauses) {
        if (index.Divided) {
            // Example: areas {"R1", " "} are not known because one is blank, and an empty list is
            // not known either. Both cases throw rather than create an undivided index.
            const bool known =
                !index.DivRdAreas.isEmpty() &&
                std::none_of(index.DivRdAreas.cbegin(), index.DivRdAreas.cend(), isBlank);
            if (!known)
                throw ELuError(kIndexDivisionText);
            QStringList areas;
            // RD area names are written as the table's are: through the quoting rule.
            for (const QString &area : index.DivRdAreas)
                areas << u'(' + QuoteName(area.trimmed()) + u')';
            lines << QStringLiteral(" IN (") + areas.join(u',') + u')';
        } else if (!isBlank(index.RdArea)) {
            lines << QStringLiteral(" IN ") + QuoteName(index.RdArea.trimmed());
        }
        // The comparison is on text: "30" is left out as the default, while any other non-empty
        // text is written as it stands.
        if (!index.PctFree.isEmpty() && index.PctFree != QLatin1StringView("30"))
            lines << QStringLiteral(" PCTFREE = ") + index.PctFree;
    }
    // The separator is always the last line; callers that want a bare statement remove it.
    lines << opts.Separator;
    return lines;
}

QString IndexDropSQL(const QString &schema, const QString &name)
{
    return QStringLiteral("DROP INDEX ") + QuoteName(schema) + u'.' + QuoteName(name);
}

// Looks the index up by the table's schema, then renames its schema to indexSchema so the CREATE
// names the index where it lives. An unknown division can still throw ELuError from MakeIndexDDL.
QString IndexCreateScript(HiRDBSession &session, const QString &indexSchema, const QString &name,
                          const QString &tableSchema, bool storageClauses)
{
    std::optional<IndexDefinition> def = LoadIndexDefinition(session, tableSchema, name);
    if (!def)
        return QString();
    def->Schema = indexSchema;
    QStringList lines = MakeIndexDDL(*def, true, qualifiedOptions(*def, QString(), storageClauses));
    lines.removeLast();           // the separator
    return lines.join(QString()); // each clause starts with its blank: one line
}

QString LoadIndexScript(HiRDBSession &session, const QString &indexSchema, const QString &index,
                        const QString &tableSchema, const QString &table)
{
    Q_UNUSED(table); // the dictionary names the index's table
    return IndexCreateScript(session, indexSchema, index, tableSchema, true);
}

bool IndexExists(HiRDBSession &session, const QString &schema, const QString &name)
{
    bool found = false;
    ForEachDictionaryRow(session, kIndexSql, {schema, name}, [&](TluSQLQuery &) { found = true; });
    return found;
}

// The Source page runs its lines as typed. The other pages generate DDL, with storage only when
// the index already exists.
TableCompileResult CompileIndex(HiRDBSession &session, const IndexCompileRequest &request,
                                TableCompileHost &host)
{
    TableCompileResult result;
    const IndexDefinition &cur = request.Current;
    const QString &sep = request.Options.Separator;
    QStringList body = request.Page == IndexPage::Source
                           ? request.SourceLines
                           : MakeIndexDDL(cur, !request.IsNew, request.Options);
    // A body of nothing but blanks and separators runs nothing and reports no change.
    if (OnlyBlankLines(body, sep)) {
        result.outcome = TableCompileResult::NoChange;
        result.Message = kNoChangeText;
        return result;
    }
    QStringList lines;
    QStringList restore;
    // Building restore can throw for a divided index with unknown areas; that happens before the
    // drop, so nothing is dropped. If the old index cannot be read, restore stays empty and no
    // restore is tried.
    if (!request.IsNew) {
        // Read before the drop, with its storage, so the old index can always come back.
        if (std::optional<IndexDefinition> old = LoadIndexDefinition(session, cur.Schema, cur.Name))
            restore = MakeIndexDDL(*old, true, qualifiedOptions(*old, sep, true));
        lines << IndexDropSQL(cur.Schema, cur.Name) << sep;
    }
    lines << body;
    // A declined preview returns the untouched result without running any statement.
    if (!host.Preview(lines, cur.Schema, cur.Name))
        return result;
    QStringList message;
    // When RunCompileStatements returns true, its result is returned as is, and the restore step
    // is skipped.
    if (RunCompileStatements(session, lines, sep, host, request.Snapshot, !request.IsNew, result,
                             message))
        return result;
    // Restore runs only when an old statement was captured and the index is now absent. The lambda
    // lets BringBack confirm that the re-create took effect.
    if (!restore.isEmpty() && !IndexExists(session, cur.Schema, cur.Name))
        message << BringBack(session, QStringLiteral("インデックス"), cur.Schema, cur.Name, restore,
                             sep, request.RescueDir,
                             [&] { return IndexExists(session, cur.Schema, cur.Name); });
    result.Message = message.join(u'\n');
    return result;
}
