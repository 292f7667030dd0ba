/*
 * Reads a check or referential constraint from the dictionary tables, renders it as a
 * table-definition node, and rebuilds the table with a constraint added, replaced or removed.
 * LoadConstraintDefinition reads the constraint row first. It then reads either the check source
 * or the referential column pairs, which it lines up with the referenced table's primary key.
 * ConstraintNode and constraintBody produce the text that the definition, the printout and
 * MakeConstraintScript use. RebuildTableConstraints checks the pairs, loads the current table
 * definition and applies the change to a copy. It then passes both versions to CompileTable, which
 * runs the re-creation.
 */
#include "editors/constddl.h"

#include "base/luerror.h"
#include "catalogue/dictrows.h"
#include "editors/tabledef.h"
#include "session/quoting.h"

const QString kConstraintCheck = QStringLiteral("CHECK");
const QString kConstraintForeign = QStringLiteral("FOREIGN KEY");

namespace {

const char *const kConstraintSql =
    "SELECT CONSTRAINT_SCHEMA, CONSTRAINT_NAME, CONSTRAINT_TYPE, TABLE_SCHEMA, TABLE_NAME FROM "
    "MASTER.SQL_TABLE_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = :OWNER AND CONSTRAINT_NAME  = :NAME "
    "WITHOUT LOCK";
const char *const kCheckSql = "SELECT CHK_SOURCE FROM MASTER.SQL_CHECKS WHERE CONSTRAINT_SCHEMA = "
                              ":OWNER AND CONSTRAINT_NAME  = :NAME WITHOUT LOCK";
// One row per column pair, in the key's order.
const char *const kForeignSql =
    "SELECT REF_CONST.COLUMN_NAME, REF_CONST.R_OWNER, REF_CONST.R_TABLE_NAME, "
    "REF_CONST.R_COLUMN_NAME, REF_CONST.DELETE_RULE, REF_CONST.UPDATE_RULE FROM "
    "MASTER.SQL_REFERENTIAL_CONSTRAINTS REF_CONST WHERE REF_CONST.CONSTRAINT_SCHEMA = :OWNER AND "
    "REF_CONST.CONSTRAINT_NAME  = :NAME ORDER BY REF_CONST.COLUMN_ORDER ASC WITHOUT LOCK";
// Key columns come back in COLUMN_ID order, which is the table's column order and not necessarily
// the key's order.
const char *const kKeySql =
    "SELECT COLUMN_NAME FROM  MASTER.SQL_COLUMNS WHERE PRIMARY_KEY = 'Y'  AND TABLE_SCHEMA = "
    ":OWNER AND TABLE_NAME  = :NAME ORDER BY COLUMN_ID ASC WITHOUT LOCK";
const char *const kColumnSql =
    "SELECT COLUMN_NAME FROM MASTER.SQL_COLUMNS WHERE TABLE_SCHEMA = :OWNER AND TABLE_NAME = "
    ":NAME ORDER BY COLUMN_ID ASC WITHOUT LOCK";

const QString kLoadFailed = QStringLiteral("定義情報を読み込めませんでした。");

// A cell holding only blanks counts as empty, so "  " in the grid is treated like "".
bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// Collects the first field of each row, trimmed, in the query's order. A table with no rows gives
// an empty list.
QStringList columnsOf(HiRDBSession &session, const char *sql, const QString &schema,
                      const QString &table)
{
    QStringList names;
    ForEachDictionaryRow(session, sql, {schema, table},
                         [&](TluSQLQuery &q) { names << q.AsString(0).trimmed(); });
    return names;
}

// The pairs with a column on both sides, each through QuoteName.
void quotedPairs(const ConstraintDefinition &c, QStringList &own, QStringList &referenced)
{
    // Runs to the longer list, and value(i) gives an empty string past the end, so a pair missing
    // either side is dropped. Example: Columns {A, B} and RefColumns {X} give own {A} and
    // referenced {X}.
    for (qsizetype i = 0; i < qMax(c.Columns.size(), c.RefColumns.size()); ++i) {
        const QString mine = c.Columns.value(i).trimmed();
        const QString theirs = c.RefColumns.value(i).trimmed();
        if (!mine.isEmpty() && !theirs.isEmpty()) {
            own << QuoteName(mine);
            referenced << QuoteName(theirs);
        }
    }
}

// Any type other than kConstraintForeign is written as a check: the condition exactly as typed,
// inside parentheses. A foreign key is written as its own columns, then the referenced
// schema.table, with RESTRICT for each rule whose cascade flag is off.
QString constraintBody(const ConstraintDefinition &c)
{
    if (c.Type != kConstraintForeign)
        return u'(' + c.Check + u')';
    QStringList own, referenced;
    quotedPairs(c, own, referenced);
    return u'(' + own.join(QStringLiteral(", ")) + QStringLiteral(") REFERENCES ") +
           QuoteName(c.RefSchema.trimmed()) + u'.' + QuoteName(c.RefTable.trimmed()) +
           (c.DeleteCascade ? QStringLiteral(" ON DELETE CASCADE")
                            : QStringLiteral(" ON DELETE RESTRICT")) +
           (c.UpdateCascade ? QStringLiteral(" ON UPDATE CASCADE")
                            : QStringLiteral(" ON UPDATE RESTRICT"));
}

} // namespace

std::optional<ConstraintDefinition> LoadConstraintDefinition(HiRDBSession &session,
                                                             const QString &schema,
                                                             const QString &name)
{
    ConstraintDefinition c;
    bool found = false;
    // The found flag is set by any returned row; if several rows come back, the fields of the last
    // one are kept.
    ForEachDictionaryRow(session, kConstraintSql, {schema, name}, [&](TluSQLQuery &q) {
        found = true;
        c.Schema = q.AsString(0).trimmed();
        c.Name = q.AsString(1).trimmed();
        // Any type text containing "FOREIGN" becomes a foreign key; every other type is loaded as
        // a check.
        c.Type = q.AsString(2).trimmed().contains(QLatin1StringView("FOREIGN"))
                     ? kConstraintForeign
                     : kConstraintCheck;
        c.Table = q.AsString(4).trimmed();
    });
    if (!found)
        return std::nullopt;
    if (c.Type == kConstraintCheck) {
        // The check source is kept untrimmed, as the dictionary stores it.
        ForEachDictionaryRow(session, kCheckSql, {schema, name},
                             [&](TluSQLQuery &q) { c.Check = q.AsString(0); });
        return c;
    }
    QStringList own, referenced;
    // Each row adds one own/referenced pair in COLUMN_ORDER. The referenced table and the two
    // rules are overwritten by each row, so the last row's values stay.
    ForEachDictionaryRow(session, kForeignSql, {schema, name}, [&](TluSQLQuery &q) {
        own << q.AsString(0).trimmed();
        c.RefSchema = q.AsString(1).trimmed();
        c.RefTable = q.AsString(2).trimmed();
        referenced << q.AsString(3).trimmed();
        c.DeleteCascade = q.AsString(4).contains(QLatin1StringView("CASCADE"));
        c.UpdateCascade = q.AsString(5).contains(QLatin1StringView("CASCADE"));
    });
    // The grid lists the referenced key; each row shows the column that refers to it.
    c.RefColumns = LoadPrimaryKeyColumns(session, c.RefSchema, c.RefTable);
    for (const QString &key : std::as_const(c.RefColumns))
        c.Columns << own.value(referenced.indexOf(key));
    // Referenced columns outside the primary key are appended after the key columns, together with
    // their own columns, so no loaded pair is lost.
    for (qsizetype i = 0; i < referenced.size(); ++i) {
        if (!c.RefColumns.contains(referenced[i])) {
            c.RefColumns << referenced[i];
            c.Columns << own[i];
        }
    }
    return c;
}

QStringList LoadPrimaryKeyColumns(HiRDBSession &session, const QString &schema,
                                  const QString &table)
{
    return columnsOf(session, kKeySql, schema, table);
}

QStringList LoadTableColumnNames(HiRDBSession &session, const QString &schema,
                                 const QString &table)
{
    return columnsOf(session, kColumnSql, schema, table);
}

std::optional<QString> CheckForeignColumns(const ConstraintDefinition &c)
{
    const auto filled = [](const QStringList &cells) {
        return std::count_if(cells.begin(), cells.end(),
                             [](const QString &cell) { return !isBlank(cell); });
    };
    if (filled(c.Columns) == 0 || filled(c.RefColumns) == 0)
        return QStringLiteral("外部キーの列を設定して下さい。");
    // Rows are compared position by position. Example: Columns {A, ""} and RefColumns {X, Y} are
    // refused at the second row. Rows that are blank on both sides pass.
    for (qsizetype i = 0; i < qMax(c.Columns.size(), c.RefColumns.size()); ++i) {
        if (isBlank(c.Columns.value(i)) != isBlank(c.RefColumns.value(i)))
            return QStringLiteral("外部キーの列と親テーブルの列の数が一致しません。");
    }
    return std::nullopt;
}

TableNode ConstraintNode(const ConstraintDefinition &c)
{
    // For a foreign key the node's schema is the referenced schema, so the printout's node section
    // shows the name as RefSchema.Name.
    return {c.Name, c.Type == kConstraintForeign ? kConstraintForeign : kConstraintCheck,
            constraintBody(c), true,
            c.Type == kConstraintForeign ? c.RefSchema.trimmed() : QString()};
}

bool ApplyConstraintChange(TableDefinition &def, const ConstraintDefinition &c, bool edit,
                           bool remove)
{
    // Matching uses the exact name only, without trimming.
    const auto same = [&c](const TableNode &node) { return node.Name == c.Name; };
    const auto at = std::find_if(def.Constraints.begin(), def.Constraints.end(), same);
    // When nothing matches, index equals the list size; it is used only in the branches where a
    // match exists.
    const qsizetype index = at - def.Constraints.begin();
    if (remove && at == def.Constraints.end())
        return false;
    // With both edit and remove set, edit takes precedence. Edit always returns true; remove
    // returns false only when no constraint has that name.
    if (edit) {
        if (at != def.Constraints.end())
            def.Constraints[index] = ConstraintNode(c);
        else
            def.Constraints.append(ConstraintNode(c));
    } else if (remove) {
        def.Constraints.removeAt(index);
    }
    return true;
}

// Returns two entries, the statement and then the separator on its own line, which is the form
// DdlScriptRun splits on. tablePrefix is placed unquoted before the quoted table name.
QStringList MakeConstraintScript(const ConstraintDefinition &c, const QString &tablePrefix,
                                 const QString &separator)
{
    const TableNode node = ConstraintNode(c);
    return {QStringLiteral("ALTER TABLE ") + tablePrefix + QuoteName(c.Table) +
                QStringLiteral(" ADD CONSTRAINT ") + QuoteName(c.Name) + u' ' + node.KindText +
                u' ' + node.Parameters,
            separator};
}

TableCompileResult RebuildTableConstraints(HiRDBSession &session,
                                           const ConstraintRebuildRequest &request,
                                           TableCompileHost &host)
{
    const ConstraintDefinition &c = request.Constraint;
    // Pairs are checked only when a foreign key is put in; removals and checks skip the test.
    if (request.Edit && c.Type == kConstraintForeign) {
        if (const std::optional<QString> refused = CheckForeignColumns(c))
            throw ELuError(*refused);
    }
    // Throws before anything is run when the table cannot be loaded or a removal finds no such
    // constraint.
    const std::optional<TableDefinition> loaded = LoadTableDefinition(session, c.Schema, c.Table);
    if (!loaded)
        throw ELuError(kLoadFailed);
    // Works on a copy so that Loaded keeps the dictionary's state and Current carries only this
    // one constraint change.
    TableDefinition current = *loaded;
    if (!ApplyConstraintChange(current, c, request.Edit, request.Remove))
        throw ELuError(kLoadFailed);
    TableCompileRequest table;
    table.Loaded = *loaded;
    table.Current = current;
    table.ConstraintsChanged = true;
    table.Page = TablePage::Definition;
    table.Options = request.Options;
    table.BackupData = true; // the rows always go through a backup
    table.DropRestoredBackup = true;
    table.Now = request.Now;
    table.Snapshot = request.Snapshot;
    return CompileTable(session, table, host);
}
