/*
 * Compares the objects of two schemas. It lists a schema's tables, views, procedures, functions,
 * triggers and sequences from the dictionary, loads each definition, and pairs source objects with
 * target objects by kind and key. Source objects are first rewritten into the target schema by
 * MapObjectSchema, whose qualifier renaming works on scanned SQL tokens, and both sides are
 * rendered as normalized DDL lines under the target schema's prefix. Tables are judged by
 * comparing columns, keys, constraints, indexes, comments and grants; the other kinds by equal
 * lines. The expected order of calls is ListSchemaObjects, then LoadSchemaObjects for each side,
 * then CompareSchemaObjects.
 */
#include "tools/schemacompare.h"

#include "catalogue/objectkinds.h"
#include "catalogue/dictrows.h"
#include "editors/routineddl.h"
#include "editors/sourcelines.h"
#include "editors/tableddl.h"
#include "editors/triggerddl.h"
#include "session/dhirdb.h"
#include "session/quoting.h"
#include "sqltext/sqlscanner.h"
#include "tools/linediff.h"

#include <QMap>

#include <algorithm>

namespace {

// Base tables are the rows whose TABLE_TYPE does not contain VIEW; kViewsSql takes the rows that
// do contain it.
const char *const kTablesSql =
    "SELECT TABLE_NAME FROM MASTER.SQL_TABLES WHERE TABLE_SCHEMA = :OWNER AND TABLE_TYPE NOT "
    "LIKE '%VIEW%' ORDER BY TABLE_NAME WITHOUT LOCK";
const char *const kViewsSql =
    "SELECT TABLE_NAME FROM MASTER.SQL_TABLES WHERE TABLE_SCHEMA = :OWNER AND TABLE_TYPE LIKE "
    "'%VIEW%' ORDER BY TABLE_NAME WITHOUT LOCK";
// Run once per routine type with :RTYPE bound; ordering by name and then specific name keeps the
// overloads of one name together in a stable order.
const char *const kRoutinesSql =
    "SELECT ROUTINE_NAME, SPECIFIC_NAME FROM MASTER.SQL_ROUTINES WHERE ROUTINE_SCHEMA = :OWNER "
    "AND ROUTINE_TYPE = :RTYPE AND ROUTINE_BODY IS NULL AND ROUTINE_ADT_OWNER IS NULL ORDER BY "
    "ROUTINE_NAME, SPECIFIC_NAME WITHOUT LOCK";
const char *const kTriggersSql = "SELECT TRIGGER_NAME FROM MASTER.SQL_TRIGGERS WHERE "
                                 "TRIGGER_SCHEMA = :OWNER ORDER BY TRIGGER_NAME WITHOUT LOCK";
// Sequence names that start with an opening parenthesis are left out of the list.
const char *const kSequencesSql =
    "SELECT SEQUENCE_NAME FROM MASTER.SQL_SEQUENCES WHERE SEQUENCE_SCHEMA = :OWNER AND "
    "SEQUENCE_NAME NOT LIKE '(%' ORDER BY SEQUENCE_NAME WITHOUT LOCK";

// Shown in difference lines in place of an empty default, a missing primary key or an absent
// grant.
const QString kNone = QStringLiteral("なし");

// The lines are joined before mapping, so tokens are scanned across line ends just as in the full
// text.
QStringList mapLines(const QStringList &lines, const QString &from, const QString &to)
{
    return MapSchemaQualifier(lines.join(u'\n'), from, to).split(u'\n');
}

// Example: DataType "CHAR " with Length "10" gives "CHAR(10)"; an empty length gives only the
// trimmed type.
QString typeText(const TableColumnRow &c)
{
    const QString length = c.Length.trimmed();
    return c.DataType.trimmed() + (length.isEmpty() ? QString() : u'(' + length + u')');
}

QString orNone(const QString &text)
{
    return text.isEmpty() ? kNone : text;
}

// Key columns come in column order, e.g. "(ID, CODE)", so the same key columns in a different
// order give a different text.
QString primaryKeyText(const TableDefinition &t)
{
    QStringList keys;
    for (const TableColumnRow &c : t.Columns) {
        if (c.PrimaryKey)
            keys << c.Name;
    }
    return keys.isEmpty() ? kNone : u'(' + keys.join(QStringLiteral(", ")) + u')';
}

const TableColumnRow *findColumn(const TableDefinition &t, const QString &name)
{
    for (const TableColumnRow &c : t.Columns) {
        if (c.Name == name)
            return &c;
    }
    return nullptr;
}

const TableNode *findNode(const QList<TableNode> &nodes, const QString &name)
{
    for (const TableNode &n : nodes) {
        if (n.Name == name)
            return &n;
    }
    return nullptr;
}

// The caller matches nodes by name; two nodes of one name are the same only when kind text,
// parameters and enabled flag all agree.
bool sameNode(const TableNode &a, const TableNode &b)
{
    return a.KindText == b.KindText && a.Parameters == b.Parameters && a.Enabled == b.Enabled;
}

// The nodes added, removed and changed, as lines that start with word.
void nodeDifferences(const QList<TableNode> &source, const QList<TableNode> &target,
                     const QString &word, QStringList &out)
{
    // A node found only in source gets the "を追加" line and one found only in target gets the "を削除"
    // line, matched by name alone.
    for (const TableNode &s : source) {
        const TableNode *t = findNode(target, s.Name);
        if (!t)
            out << QStringLiteral("%1 %2 を追加").arg(word, s.Name);
        else if (!sameNode(s, *t))
            out << QStringLiteral("%1 %2 が異なります").arg(word, s.Name);
    }
    for (const TableNode &t : target) {
        if (!findNode(source, t.Name))
            out << QStringLiteral("%1 %2 を削除").arg(word, t.Name);
    }
}

// Granted privileges per grantee ("SELECT,INSERT"), the owners left out.
QMap<QString, QString> grantedPrivileges(const std::vector<TableGrantRow> &rows,
                                         const QStringList &owners)
{
    QMap<QString, QString> out;
    // A privilege counts only when its flag trims to "Y"; a row with no such flag adds nothing,
    // and a grantee with several rows keeps only the last row's privileges.
    for (const TableGrantRow &r : rows) {
        const QString grantee = r.Grantee.trimmed();
        if (owners.contains(grantee))
            continue;
        QStringList words;
        const QString *values[] = {&r.Select, &r.Insert, &r.Delete, &r.Update};
        static const char *const names[] = {"SELECT", "INSERT", "DELETE", "UPDATE"};
        for (int i = 0; i < 4; ++i) {
            if (values[i]->trimmed() == QLatin1StringView("Y"))
                words << QLatin1StringView(names[i]);
        }
        if (!words.isEmpty())
            out[grantee] = words.join(u',');
    }
    return out;
}

// Drops grant rows to either compared schema, so the GRANT lines of the two sides do not differ
// just because their owners differ.
std::vector<TableGrantRow> withoutOwners(const std::vector<TableGrantRow> &rows,
                                         const QStringList &owners)
{
    std::vector<TableGrantRow> out;
    for (const TableGrantRow &r : rows) {
        if (!owners.contains(r.Grantee.trimmed()))
            out.push_back(r);
    }
    return out;
}

// Renders both sides under one schema prefix with storage clauses off, so storage placement never
// shows as a line difference. Indexes keep their own schema and table-owner prefixes. Procedures,
// functions and triggers use their stored source lines. A table, view or sequence whose definition
// is missing gives no lines, and trailing blanks are not compared.
QStringList definitionLines(const SchemaObject &o, const QString &schema, const QStringList &owners)
{
    const QString prefix = QuoteName(schema) + u'.';
    const QString sep = QStringLiteral(";");
    QStringList lines;
    switch (o.Ref.Kind) {
    case okTable:
        if (o.Table) {
            TableDdlOptions opts;
            opts.SchemaPrefix = prefix;
            opts.StorageClauses = false;
            lines = MakeCreateDDL(*o.Table, *o.Table, opts);
            for (const IndexDefinition &index : o.IndexDefs) {
                IndexDdlOptions io;
                io.SchemaPrefix = QuoteName(index.Schema) + u'.';
                io.TableOwnerPrefix = QuoteName(index.TableOwner) + u'.';
                io.StorageClauses = false;
                lines << MakeIndexDDL(index, false, io);
            }
            lines << MakeGrantDDL(schema, o.Ref.Name, withoutOwners(o.Grants, owners), sep);
        }
        break;
    case okView:
        if (o.View) {
            ViewDdlOptions opts;
            opts.SchemaPrefix = prefix;
            lines = MakeViewDDL(*o.View, *o.View, true, opts);
        }
        break;
    case okSequence:
        if (o.Sequence)
            lines = MakeSequenceDDL(*o.Sequence, prefix, sep);
        break;
    default:
        lines = o.Source;
        break;
    }
    return NormalizeTextLines(lines);
}

} // namespace

// The kind order in which CompareSchemaObjects groups its items.
const QList<int> &ComparedKinds()
{
    static const QList<int> kinds{okTable, okView, okProcedure, okFunction, okTrigger, okSequence};
    return kinds;
}

// Objects come out kind by kind (tables, views, procedures, functions, triggers, sequences), each
// kind in its query's name order, with names trimmed.
QList<SchemaObjectRef> ListSchemaObjects(HiRDBSession &session, const QString &schema)
{
    QList<SchemaObjectRef> out;
    auto names = [&](int kind, const char *sql) {
        ForEachDictionaryRow(session, sql, {schema}, [&](TluSQLQuery &q) {
            out.append({kind, q.AsString(0).trimmed(), QString(), QString()});
        });
    };
    // Routines keep their specific name in the third field; functions also run one signature query
    // each.
    auto routines = [&](int kind, const QString &type) {
        QList<SchemaObjectRef> found;
        ForEachDictionaryRow(session, kRoutinesSql, {schema, type}, [&](TluSQLQuery &q) {
            found.append({kind, q.AsString(0).trimmed(), q.AsString(1).trimmed(), QString()});
        });
        // The parameter types tell the overloads of a function apart (and name its DROP).
        if (kind == okFunction) {
            for (SchemaObjectRef &ref : found)
                ref.Signature = LoadRoutineSignature(session, schema, ref.Name, ref.Specific);
        }
        out << found;
    };
    names(okTable, kTablesSql);
    names(okView, kViewsSql);
    routines(okProcedure, QStringLiteral("P"));
    routines(okFunction, QStringLiteral("F"));
    names(okTrigger, kTriggersSql);
    names(okSequence, kSequencesSql);
    return out;
}

// Returns nullopt when a definition cannot be loaded, and for any kind other than the six handled
// here.
std::optional<SchemaObject> LoadSchemaObject(HiRDBSession &session, const QString &schema,
                                             const SchemaObjectRef &ref)
{
    SchemaObject o;
    o.Ref = ref;
    switch (ref.Kind) {
    case okTable:
        o.Table = LoadTableDefinition(session, schema, ref.Name);
        if (!o.Table)
            return std::nullopt;
        o.Grants = LoadTableGrants(session, schema, ref.Name);
        // An index whose definition fails to load is left out of IndexDefs without failing the
        // table.
        for (const TableNode &node : o.Table->Indexes) {
            if (std::optional<IndexDefinition> index =
                    LoadIndexDefinition(session, node.Schema, node.Name))
                o.IndexDefs << *index;
        }
        break;
    case okView:
        o.View = LoadViewDefinition(session, schema, ref.Name);
        if (!o.View)
            return std::nullopt;
        break;
    case okSequence:
        o.Sequence = LoadSequenceDefinition(session, schema, ref.Name);
        if (!o.Sequence)
            return std::nullopt;
        break;
    case okTrigger: {
        const std::optional<QString> body = LoadTriggerBody(session, schema, ref.Name);
        if (!body)
            return std::nullopt;
        o.Source = SourceTextLines(TrimSource(*body));
        break;
    }
    case okProcedure:
    case okFunction: {
        std::optional<QStringList> lines =
            LoadRoutineSource(session, RoutineId{ref.Kind, schema, ref.Name, ref.Specific},
                              QString(), true, QString());
        if (!lines)
            return std::nullopt;
        lines->removeLast(); // the separator line
        o.Source = *lines;
        break;
    }
    default:
        return std::nullopt;
    }
    return o;
}

// step(i, total) runs before each object, so it sees 0 to total - 1 and is not called after the
// last one; returning false abandons everything loaded so far. Objects that fail to load are
// skipped, so the result can be shorter than refs.
std::optional<QList<SchemaObject>>
LoadSchemaObjects(HiRDBSession &session, const QString &schema, const QList<SchemaObjectRef> &refs,
                  const std::function<bool(int done, int total)> &step)
{
    QList<SchemaObject> out;
    const int total = int(refs.size());
    for (int i = 0; i < total; ++i) {
        if (step && !step(i, total))
            return std::nullopt;
        if (std::optional<SchemaObject> o = LoadSchemaObject(session, schema, refs[i]))
            out << *o;
    }
    return out;
}

QString MapSchemaQualifier(const QString &text, const QString &from, const QString &to)
{
    // Equal names, or an empty one, give the text back unchanged.
    if (from == to || from.isEmpty() || to.isEmpty())
        return text;
    // A name is regular when QuoteName leaves it as it is; only a regular from can match a bare
    // word.
    const bool fromRegular = QuoteName(from) == from;
    const bool toRegular = QuoteName(to) == to;
    const QList<SqlToken> tokens = ScanSqlTokens(text);
    auto isDot = [&](qsizetype k) {
        return k >= 0 && k < tokens.size() && tokens[k].kind == SqlTokenKind::Operator &&
               text[tokens[k].start] == u'.' && tokens[k].length == 1;
    };
    QString out;
    qsizetype copied = 0;
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        const SqlToken &t = tokens[k];
        if (!isDot(k + 1) || isDot(k - 1))
            continue;
        const QString written = text.mid(t.start, t.length);
        bool names = false;
        // A quoted name is compared exactly after removing its quotes and undoing doubled quotes,
        // so "A""B" names A"B.
        if (t.kind == SqlTokenKind::Word)
            names = fromRegular && written.toUpper() == from; // the server folds bare names
        else if (t.kind == SqlTokenKind::QuotedName && written.size() >= 2)
            names = written.mid(1, written.size() - 2)
                        .replace(QStringLiteral("\"\""), QStringLiteral("\"")) == from;
        if (!names)
            continue;
        // Example with from SALES and to DEV: sales.T becomes dev.T, while Sales.T and "SALES".T
        // both take QuoteName("DEV").
        const bool lower = t.kind == SqlTokenKind::Word && written == written.toLower() &&
                           written != written.toUpper();
        // Lower case only where the server folds it back to the same name.
        QString name =
            lower && toRegular && to.toLower().toUpper() == to ? to.toLower() : QuoteName(to);
        // Written right after a token, it must not join it (:P"S".T, X"S".T, 1"S".T).
        if (k > 0 && tokens[k - 1].end() == t.start) {
            const SqlToken &before = tokens[k - 1];
            const QList<SqlToken> again =
                ScanSqlTokens(text.mid(before.start, before.length) + name);
            // The pair must scan back as the earlier token unchanged plus exactly one more token;
            // otherwise a space keeps them apart.
            if (again.size() != 2 || again[0] != SqlToken{before.kind, 0, before.length})
                name.prepend(u' ');
        }
        // Text between replacements is copied unchanged, from copied up to the token; the rest is
        // appended after the loop.
        out += text.mid(copied, t.start - copied);
        out += name;
        copied = t.end();
    }
    out += text.mid(copied);
    return out;
}

// Works on a copy. The table, view and sequence take to as their schema outright, while
// constraint, index, trigger and index-definition schemas move only when they equal from, so
// references to other schemas stay. Constraint parameters and stored source text get their
// qualifiers mapped.
SchemaObject MapObjectSchema(const SchemaObject &object, const QString &from, const QString &to)
{
    SchemaObject o = object;
    if (from == to)
        return o;
    auto move = [&](QString &schema) {
        if (schema == from)
            schema = to;
    };
    if (o.Table) {
        o.Table->Schema = to;
        for (TableNode &n : o.Table->Constraints) {
            n.Parameters = MapSchemaQualifier(n.Parameters, from, to);
            move(n.Schema);
        }
        for (TableNode &n : o.Table->Indexes)
            move(n.Schema);
        for (TableNode &n : o.Table->Triggers)
            move(n.Schema);
    }
    for (IndexDefinition &index : o.IndexDefs) {
        move(index.Schema);
        move(index.TableOwner);
    }
    if (o.View) {
        o.View->Schema = to;
        // Stored rows stay rows: the view's DDL lays them out itself.
        for (QString &row : o.View->Source)
            row = MapSchemaQualifier(row, from, to);
    }
    if (o.Sequence)
        o.Sequence->Schema = to;
    if (!o.Source.isEmpty())
        o.Source = mapLines(o.Source, from, to);
    return o;
}

// With no owners, grants to every grantee are rendered.
QStringList DefinitionLines(const SchemaObject &object, const QString &schema)
{
    return definitionLines(object, schema, {});
}

QStringList TableDifferences(const SchemaObject &source, const SchemaObject &target,
                             const QStringList &owners)
{
    QStringList out;
    // Empty when either side has no table definition. Columns match by name: a source-only column
    // gets the add line and a target-only one the delete line.
    if (!source.Table || !target.Table)
        return out;
    const TableDefinition &s = *source.Table;
    const TableDefinition &t = *target.Table;
    // Only shared columns enter the two order lists, so adding or removing a column does not also
    // report a changed order. Example: source A, B, C against target B, A reports C as added, and
    // A, B against B, A as a different order.
    QStringList sourceOrder, targetOrder;
    for (const TableColumnRow &c : s.Columns) {
        const TableColumnRow *other = findColumn(t, c.Name);
        if (!other) {
            out << QStringLiteral("列 %1 を追加").arg(c.Name);
            continue;
        }
        sourceOrder << c.Name;
        if (typeText(c) != typeText(*other))
            out << QStringLiteral("列 %1 の型が異なります (%2 / %3)")
                       .arg(c.Name, typeText(c), typeText(*other));
        if (c.Default.trimmed() != other->Default.trimmed())
            out << QStringLiteral("列 %1 のデフォルトが異なります (%2 / %3)")
                       .arg(c.Name, orNone(c.Default.trimmed()), orNone(other->Default.trimmed()));
        if (c.NotNull != other->NotNull)
            out << QStringLiteral("列 %1 の NOT NULL が異なります (%2 / %3)")
                       .arg(c.Name, c.NotNull ? QStringLiteral("NOT NULL") : QStringLiteral("NULL"),
                            other->NotNull ? QStringLiteral("NOT NULL") : QStringLiteral("NULL"));
        if (c.Comment != other->Comment)
            out << QStringLiteral("列 %1 のコメントが異なります").arg(c.Name);
    }
    for (const TableColumnRow &c : t.Columns) {
        if (!findColumn(s, c.Name))
            out << QStringLiteral("列 %1 を削除").arg(c.Name);
        else
            targetOrder << c.Name;
    }
    if (sourceOrder != targetOrder)
        out << QStringLiteral("列の順序が異なります");
    if (primaryKeyText(s) != primaryKeyText(t))
        out << QStringLiteral("主キーが異なります (%1 / %2)")
                   .arg(primaryKeyText(s), primaryKeyText(t));
    nodeDifferences(s.Constraints, t.Constraints, QStringLiteral("制約"), out);
    nodeDifferences(s.Indexes, t.Indexes, QStringLiteral("インデックス"), out);
    if (s.Comment != t.Comment)
        out << QStringLiteral("表のコメントが異なります");
    // Grantees of both sides are compared in sorted order; a grantee missing on one side has an
    // empty value there, which is shown as kNone.
    const QMap<QString, QString> sg = grantedPrivileges(source.Grants, owners);
    const QMap<QString, QString> tg = grantedPrivileges(target.Grants, owners);
    QStringList grantees = sg.keys() + tg.keys();
    grantees.removeDuplicates();
    grantees.sort();
    for (const QString &g : grantees) {
        if (sg.value(g) != tg.value(g))
            out << QStringLiteral("権限 %1 が異なります (%2 / %3)")
                       .arg(g, orNone(sg.value(g)), orNone(tg.value(g)));
    }
    return out;
}

// Same, and any value outside the listed cases, gets the same-state text.
QString CompareStateText(CompareState state)
{
    switch (state) {
    case CompareState::Added:
        return QStringLiteral("追加");
    case CompareState::Removed:
        return QStringLiteral("削除");
    case CompareState::Changed:
        return QStringLiteral("変更");
    case CompareState::Same:
        break;
    }
    return QStringLiteral("同一");
}

QList<CompareItem> CompareSchemaObjects(const QList<SchemaObject> &source,
                                        const QString &sourceSchema,
                                        const QList<SchemaObject> &target,
                                        const QString &targetSchema)
{
    // Source objects are mapped into targetSchema first, so the keys and DDL of both sides compare
    // as if they were in one schema. owners holds both schemas, so grants to either one are
    // ignored.
    const QStringList owners{sourceSchema, targetSchema};
    QMap<QString, const SchemaObject *> sourceByKey, targetByKey;
    QList<SchemaObject> mapped;
    mapped.reserve(source.size());
    for (const SchemaObject &o : source)
        mapped << MapObjectSchema(o, sourceSchema, targetSchema);
    // The kind and a tab prefix each key, so objects of different kinds that share a key stay
    // apart.
    auto mapKey = [](int kind, const QString &key) { return QString::number(kind) + u'\t' + key; };
    // These pointers stay valid because mapped is complete before the first one is taken and is
    // not changed afterwards. A key repeated within one kind keeps the last object.
    for (const SchemaObject &o : mapped)
        sourceByKey.insert(mapKey(o.Ref.Kind, o.Ref.Key()), &o);
    for (const SchemaObject &o : target)
        targetByKey.insert(mapKey(o.Ref.Kind, o.Ref.Key()), &o);

    QList<CompareItem> items;
    // Items are grouped in ComparedKinds order and sorted by key within each kind; keys from both
    // sides are merged, so each key gives one item.
    for (int kind : ComparedKinds()) {
        QStringList keys;
        for (const SchemaObject &o : mapped) {
            if (o.Ref.Kind == kind)
                keys << o.Ref.Key();
        }
        for (const SchemaObject &o : target) {
            if (o.Ref.Kind == kind)
                keys << o.Ref.Key();
        }
        keys.removeDuplicates();
        std::sort(keys.begin(), keys.end());
        for (const QString &key : keys) {
            const SchemaObject *s = sourceByKey.value(mapKey(kind, key));
            const SchemaObject *t = targetByKey.value(mapKey(kind, key));
            CompareItem item;
            item.Kind = kind;
            item.Name = key;
            if (s) {
                item.Source = *s;
                item.SourceLines = definitionLines(*s, targetSchema, owners);
            }
            if (t) {
                item.Target = *t;
                item.TargetLines = definitionLines(*t, targetSchema, owners);
            }
            // Added means only the source has the object; Removed means only the target has it.
            if (!t) {
                item.State = CompareState::Added;
            } else if (!s) {
                item.State = CompareState::Removed;
            } else {
                // A table's state comes only from TableDifferences, even when its rendered lines
                // differ; any other kind is Changed on any line difference, with a single generic
                // line.
                item.Differences = kind == okTable ? TableDifferences(*s, *t, owners)
                                   : item.SourceLines != item.TargetLines
                                       ? QStringList{QStringLiteral("定義が異なります")}
                                       : QStringList();
                item.State =
                    item.Differences.isEmpty() ? CompareState::Same : CompareState::Changed;
            }
            items << item;
        }
    }
    return items;
}
