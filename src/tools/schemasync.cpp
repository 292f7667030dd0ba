/*
 * Turns the results of a schema comparison into a script that makes the target schema match the
 * source. Each object gets a block of statements, and a table that must be recreated also gets a
 * record of its backup copy. BuildSyncPlan can first drop objects that exist only in the target,
 * then creates or changes objects kind by kind, using tableBlock for tables and sourceBlock for
 * the other kinds. SyncRunGuard is given each statement through Before before it runs and told of
 * a failure through Failed. It matches statements against the recorded backup texts to stop a
 * table or its backup from being dropped after a step between them failed.
 */
#include "tools/schemasync.h"

#include "base/luerror.h"
#include "catalogue/objectkinds.h"
#include "editors/grantrules.h"
#include "editors/routineddl.h"
#include "editors/tableddl.h"
#include "editors/triggerddl.h"
#include "session/quoting.h"

// Thrown by SyncRunGuard::Before when the drop of a backup is refused because a step after the
// backup's creation failed.
const QString kBackupKeptSyncText = QStringLiteral("退避テーブル %1 は削除せずに残しています。");
// Thrown by SyncRunGuard::Before when the drop of the original table is refused because the
// backup's creation or fill failed.
const QString kBackupFailedSyncText =
    QStringLiteral("退避テーブル %1 の作成に失敗したため、テーブルは削除しません。");

namespace {

// The separator goes on its own line after each statement. An empty statement, such as
// dropStatement's result for an unknown kind, adds nothing, so no bare separator is left behind.
void addStatement(QStringList &lines, const QString &statement, const QString &separator)
{
    if (statement.isEmpty())
        return;
    lines << statement << separator;
}

// Only these four fields count, so two nodes that differ elsewhere still compare equal.
bool sameNode(const TableNode &a, const TableNode &b)
{
    return a.Name == b.Name && a.KindText == b.KindText && a.Parameters == b.Parameters &&
           a.Enabled == b.Enabled;
}

// Order is ignored: each node of a needs an equal node somewhere in b, and the sizes must match.
bool sameNodes(const QList<TableNode> &a, const QList<TableNode> &b)
{
    if (a.size() != b.size())
        return false;
    for (const TableNode &n : a) {
        if (std::none_of(b.begin(), b.end(), [&](const TableNode &m) { return sameNode(n, m); }))
            return false;
    }
    return true;
}

// The pointer points into list and stays valid only while that list is unchanged.
const IndexDefinition *findIndex(const QList<IndexDefinition> &list, const QString &name)
{
    for (const IndexDefinition &i : list) {
        if (i.Name == name)
            return &i;
    }
    return nullptr;
}

// Each column becomes its name plus " DESC" or plus a bare space, so ASC and no order are treated
// alike. For example, "SAL " differs from "SAL DESC". Only uniqueness and the column list are
// compared.
bool sameIndex(const IndexDefinition &a, const IndexDefinition &b)
{
    auto names = [](const IndexDefinition &i) {
        QStringList out;
        for (const IndexColumn &c : i.Columns)
            out << c.Name + u' ' + (c.Order == QLatin1StringView("DESC") ? c.Order : QString());
        return out;
    };
    return a.Unique == b.Unique && names(a) == names(b);
}

// The index is created with its own schema and table owner as prefixes, not the target schema
// passed to the blocks.
QStringList createIndex(const IndexDefinition &index, const QString &separator)
{
    IndexDdlOptions opts;
    opts.SchemaPrefix = QuoteName(index.Schema) + u'.';
    opts.TableOwnerPrefix = QuoteName(index.TableOwner) + u'.';
    opts.Separator = separator;
    return MakeIndexDDL(index, true, opts);
}

// A missing row means no privilege is held, so a grantee present on only one side compares as all
// unchecked.
std::array<GrantCheck, GrantPrivilegeCount> grantChecks(const TableGrantRow *row)
{
    std::array<GrantCheck, GrantPrivilegeCount> checks;
    checks.fill(GrantCheck::Unchecked);
    if (!row)
        return checks;
    // Select, Insert, Delete and Update fill the privilege slots in that order, and only a trimmed
    // "Y" counts as granted.
    const QString *values[] = {&row->Select, &row->Insert, &row->Delete, &row->Update};
    for (int p = 0; p < GrantPrivilegeCount; ++p) {
        if (values[p]->trimmed() == QLatin1StringView("Y"))
            checks[p] = GrantCheck::Checked;
    }
    return checks;
}

// Grantees are compared after trimming, and the first matching row wins.
const TableGrantRow *findGrant(const std::vector<TableGrantRow> &rows, const QString &grantee)
{
    for (const TableGrantRow &r : rows) {
        if (r.Grantee.trimmed() == grantee)
            return &r;
    }
    return nullptr;
}

// Drops the rows of the owners listed, so their privileges are never granted or revoked.
std::vector<TableGrantRow> grantsOf(const std::vector<TableGrantRow> &rows,
                                    const QStringList &owners)
{
    std::vector<TableGrantRow> out;
    for (const TableGrantRow &r : rows) {
        if (!owners.contains(r.Grantee.trimmed()))
            out.push_back(r);
    }
    return out;
}

// GRANT and REVOKE for every grantee whose privileges differ.
QStringList grantChanges(const QString &schema, const QString &table,
                         const std::vector<TableGrantRow> &source,
                         const std::vector<TableGrantRow> &target, const QString &separator)
{
    // Grantees from both sides, source first, without duplicates. A grantee found only in the
    // target gets all-unchecked wanted privileges, so its grants are revoked.
    QStringList grantees;
    for (const TableGrantRow &r : source)
        grantees << r.Grantee.trimmed();
    for (const TableGrantRow &r : target)
        grantees << r.Grantee.trimmed();
    grantees.removeDuplicates();
    QStringList lines;
    for (const QString &g : grantees) {
        const auto wanted = grantChecks(findGrant(source, g));
        if (wanted == grantChecks(findGrant(target, g)))
            continue;
        for (const QString &statement :
             GrantRunStatements(GrantTarget{schema, table, okTable}, g, wanted))
            addStatement(lines, statement, separator);
    }
    return lines;
}

// The object is dropped under the given schema rather than its own. Routines are identified by
// their specific name and signature so that the right overload goes.
QString dropStatement(const SchemaObject &o, const QString &schema)
{
    const SchemaObjectRef &r = o.Ref;
    switch (r.Kind) {
    case okTable:
        return QStringLiteral("DROP TABLE ") + QualifiedTableName(schema, r.Name);
    case okView:
        return ViewDropSQL(schema, r.Name);
    case okProcedure:
    case okFunction:
        return RoutineDropSQL(RoutineId{r.Kind, schema, r.Name, r.Specific}, r.Signature);
    case okTrigger:
        return TriggerDropSQL(schema, r.Name);
    case okSequence:
        return SequenceDropSQL(schema, r.Name);
    default:
        return QString();
    }
}

// The wanted table: the source's columns, constraints and comment on the target's storage
// (storage is not compared), each column carrying the position of its namesake in the target
// as the table window's snapshot would.
TableDefinition wantedTable(const TableDefinition &source, const TableDefinition &target)
{
    // Example: the target has columns ID and SAL. Source column SAL gets Ordinal 2, and a new
    // source column NOTE keeps Ordinal 0.
    TableDefinition wanted = source;
    wanted.Storage = target.Storage;
    wanted.Fix = target.Fix;
    for (TableColumnRow &c : wanted.Columns) {
        c.Ordinal = 0;
        for (int i = 0; i < target.Columns.size(); ++i) {
            if (target.Columns[i].Name == c.Name) {
                c.Ordinal = i + 1;
                break;
            }
        }
    }
    return wanted;
}

// backup and statements are outputs, filled only when the table has to be recreated. BuildSyncPlan
// uses a non-empty backup to tell that case apart.
QStringList tableBlock(const CompareItem &item, const QString &schema, const QStringList &owners,
                       const SyncOptions &options, QString &backup, SyncPlan::Backup &statements)
{
    const QString &sep = options.Separator;
    TableDdlOptions opts;
    opts.SchemaPrefix = QuoteName(schema) + u'.';
    opts.Separator = sep;
    const SchemaObject &source = *item.Source;
    QStringList lines;
    // A new table is created from an empty definition, then its indexes and its grants (owners
    // excluded) are added.
    if (item.State == CompareState::Added) {
        lines << MakeCreateDDL(TableDefinition{}, *source.Table, opts);
        for (const IndexDefinition &index : source.IndexDefs)
            lines << createIndex(index, sep);
        lines << MakeGrantDDL(schema, source.Ref.Name, grantsOf(source.Grants, owners), sep);
        return lines;
    }
    const SchemaObject &target = *item.Target;
    const TableDefinition &loaded = *target.Table;
    const TableDefinition wanted = wantedTable(*source.Table, loaded);
    // Only a change in constraints is passed as a recreate fact. The other three facts stay false,
    // so NeedsRecreate decides from the two definitions and this flag.
    const bool constraintsChanged = !sameNodes(source.Table->Constraints, loaded.Constraints);
    const RecreateFacts facts{false, false, false, constraintsChanged};
    if (!NeedsRecreate(loaded, wanted, facts)) {
        lines << MakeAlterDDL(loaded, wanted, opts);
        // Changed or vanished indexes are dropped before the source's indexes are created, so an
        // index that keeps its name but changes columns is not created while the old one still
        // exists.
        for (const IndexDefinition &index : target.IndexDefs) {
            const IndexDefinition *want = findIndex(source.IndexDefs, index.Name);
            if (!want || !sameIndex(*want, index))
                addStatement(lines, IndexDropSQL(index.Schema, index.Name), sep);
        }
        for (const IndexDefinition &index : source.IndexDefs) {
            const IndexDefinition *have = findIndex(target.IndexDefs, index.Name);
            if (!have || !sameIndex(index, *have))
                lines << createIndex(index, sep);
        }
        lines << grantChanges(schema, loaded.Name, grantsOf(source.Grants, owners),
                              grantsOf(target.Grants, owners), sep);
        return lines;
    }
    // As the table window's compile: the rows go to a backup copy, the table is made anew
    // and filled from it; what hung on the table comes back, then the copy goes.
    if (!options.RecreateFacts)
        throw ELuError(
            QStringLiteral("%1 を再作成できません。").arg(QualifiedTableName(schema, loaded.Name)));
    // The backup's name and the copied columns come from the caller's callback. The trimmed texts
    // stored in statements are what SyncRunGuard later matches statements against.
    const TableRecreateFacts got = options.RecreateFacts(loaded);
    backup = got.BackupTable;
    statements.Create = CopyTableCreateSQL(schema, backup, got.Columns);
    statements.Drop = QStringLiteral("DROP TABLE ") + QualifiedTableName(schema, backup);
    statements.DropTable = QStringLiteral("DROP TABLE ") + QualifiedTableName(schema, loaded.Name);
    statements.Name = QualifiedTableName(schema, backup);
    addStatement(lines, statements.Create, sep);
    addStatement(lines, CopyTableInsertSQL(schema, loaded.Name, backup), sep);
    // The copied rows are committed before the original table is dropped, so they survive a
    // failure in a later step.
    addStatement(lines, QStringLiteral("COMMIT"), sep);
    lines << MakeDropDDL(schema, loaded.Name, sep);
    lines << MakeCreateDDL(loaded, wanted, opts);
    lines << MakeRowCopyDDL(wanted, got.Columns, backup, sep);
    for (const IndexDefinition &index : source.IndexDefs)
        lines << createIndex(index, sep);
    // Trigger scripts loaded from the old table are replayed after the new table and its indexes
    // exist.
    for (const QString &trigger : got.TriggerScripts)
        addStatement(lines, trigger, sep);
    lines << MakeGrantDDL(schema, loaded.Name, grantsOf(source.Grants, owners), sep);
    // The backup is dropped last, only after the rows, indexes, triggers and grants are back.
    addStatement(lines, statements.Drop, sep);
    return lines;
}

QStringList sourceBlock(const CompareItem &item, const QString &schema, const QString &sep)
{
    const SchemaObject &source = *item.Source;
    // Changed objects are dropped by the target's own name and identity before being created
    // again. Added objects are only created.
    const bool existing = item.State == CompareState::Changed;
    const QString prefix = QuoteName(schema) + u'.';
    QStringList lines;
    switch (item.Kind) {
    case okSequence: {
        // A copy of the sequence is moved to the target schema. The flag passed tells
        // SequenceCompileLines whether the sequence is new.
        SequenceDefinition s = *source.Sequence;
        s.Schema = schema;
        return SequenceCompileLines(s, !existing, MakeSequenceDDL(s, prefix, sep), sep);
    }
    case okView: {
        if (existing)
            addStatement(lines, ViewDropSQL(schema, item.Target->Ref.Name), sep);
        ViewDdlOptions opts;
        opts.SchemaPrefix = prefix;
        opts.Separator = sep;
        lines << MakeViewDDL(*source.View, *source.View, true, opts);
        return lines;
    }
    case okTrigger:
        if (existing)
            addStatement(lines, TriggerDropSQL(schema, item.Target->Ref.Name), sep);
        // The trigger's stored text is rejoined into one statement and created under the target
        // schema prefix.
        return lines << MakeTriggerDDL(source.Source.join(u'\n'), source.Ref.Name, prefix, sep,
                                       true);
    case okProcedure:
    case okFunction:
        if (existing)
            addStatement(lines, dropStatement(*item.Target, schema), sep);
        lines << source.Source;
        // A separator is appended unless the stored source already ends with one, or when the
        // source is empty.
        if (lines.isEmpty() || lines.constLast().trimmed() != sep)
            lines << sep;
        return lines;
    default:
        return lines;
    }
}

} // namespace

// The blocks' lines in plan order, forming the whole script.
QStringList SyncPlan::Lines() const
{
    QStringList lines;
    for (const SyncBlock &b : Blocks)
        lines << b.Lines;
    return lines;
}

SyncPlan BuildSyncPlan(const QList<CompareItem> &items, const QString &sourceSchema,
                       const QString &targetSchema, const SyncOptions &options)
{
    SyncPlan plan;
    const QString &sep = options.Separator;
    // The owners' own privileges are not compared, so they are neither granted nor revoked.
    const QStringList owners{sourceSchema, targetSchema};
    // Dependents go first, triggers and views before the routines and tables they may use, and
    // sequences last. Within a kind, items keep the order of the comparison results.
    if (options.DropTargetOnly) {
        for (int kind : {int(okTrigger), int(okView), int(okProcedure), int(okFunction),
                         int(okTable), int(okSequence)}) {
            for (const CompareItem &item : items) {
                if (item.Kind != kind || item.State != CompareState::Removed)
                    continue;
                // Drop blocks get no COMMIT of their own.
                SyncBlock block{kind, item.Name, {}, {}};
                addStatement(block.Lines, dropStatement(*item.Target, targetSchema), sep);
                plan.Blocks << block;
            }
        }
    }
    // Creation runs the other way round: sequences and tables before the routines, views and
    // triggers that may refer to them. Items in the Same or Removed state are skipped.
    for (int kind : {int(okSequence), int(okTable), int(okFunction), int(okProcedure), int(okView),
                     int(okTrigger)}) {
        for (const CompareItem &item : items) {
            if (item.Kind != kind ||
                (item.State != CompareState::Added && item.State != CompareState::Changed))
                continue;
            SyncBlock block{kind, item.Name, {}, {}};
            if (kind == okTable) {
                SyncPlan::Backup backup;
                block.Lines =
                    tableBlock(item, targetSchema, owners, options, block.BackupTable, backup);
                // Only a recreated table has a backup name, so only that case is recorded for
                // SyncRunGuard.
                if (!block.BackupTable.isEmpty())
                    plan.Backups << backup;
            } else {
                block.Lines = sourceBlock(item, targetSchema, sep);
            }
            // Blocks that produced no statements are left out instead of consisting of a lone
            // COMMIT.
            if (block.Lines.isEmpty())
                continue;
            addStatement(block.Lines, QStringLiteral("COMMIT"), sep);
            plan.Blocks << block;
        }
    }
    return plan;
}

TableRecreateFacts LoadRecreateFacts(HiRDBSession &session, const TableDefinition &loaded,
                                     const QDateTime &now)
{
    TableRecreateFacts facts;
    facts.Columns = LoadDictionaryColumns(session, loaded.Schema, loaded.Name);
    // A name of now, or of the next second that is free: a backup kept by an earlier failed
    // run must not be overwritten.
    constexpr int kSecondsTried = 60;
    // If all sixty names from now onward are taken, now's name is kept.
    facts.BackupTable = BackupTableName(loaded.Name, now);
    for (int step = 0; step < kSecondsTried; ++step) {
        const QString name = BackupTableName(loaded.Name, now.addSecs(step));
        // A name with no dictionary columns is taken to hold no table, so it is free.
        if (LoadDictionaryColumns(session, loaded.Schema, name).empty()) {
            facts.BackupTable = name;
            break;
        }
    }
    for (const TableNode &node : loaded.Triggers) {
        // Nodes whose name contains "(" are skipped and are not reloaded as trigger scripts.
        if (node.Name.contains(u'('))
            continue;
        const QString ddl = LoadTriggerScript(session, node.Schema, node.Name);
        if (!ddl.isEmpty())
            facts.TriggerScripts << ddl;
    }
    return facts;
}

SyncRunGuard::SyncRunGuard(const QList<SyncPlan::Backup> &backups)
    : m_backups(backups)
{}

// Call before each statement runs. Trimmed text is compared with every backup's recorded Create,
// DropTable and Drop texts.
void SyncRunGuard::Before(const QString &statement)
{
    const QString text = statement.trimmed();
    for (int i = 0; i < m_backups.size(); ++i) {
        const SyncPlan::Backup &b = m_backups[i];
        // A backup's creation marks it open and clears any earlier failure. Because it is marked
        // before running, a failing Create is already open when Failed is called.
        if (text == b.Create) {
            m_dirty.removeAll(i);
            if (!m_open.contains(i))
                m_open << i;
        } else if (text == b.DropTable && m_dirty.contains(i)) {
            if (!m_kept.contains(b.Name))
                m_kept << b.Name;
            throw ELuError(kBackupFailedSyncText.arg(b.Name));
        } else if (text == b.Drop && m_dirty.contains(i)) {
            if (!m_kept.contains(b.Name))
                m_kept << b.Name;
            throw ELuError(kBackupKeptSyncText.arg(b.Name));
        } else if (text == b.Drop) {
            m_open.removeAll(i);
        }
    }
}

// Call after a statement fails. Every backup still open, created but not yet dropped, becomes
// dirty, and Before then refuses its later drops.
void SyncRunGuard::Failed()
{
    for (int i : std::as_const(m_open)) {
        if (!m_dirty.contains(i))
            m_dirty << i;
    }
}
