/*
 * Turns table and view definitions and object lists into ReportData: Head holds single values
 * keyed by item code, while Area1 and Area2 hold one record per column, constraint, index or
 * object. Cross-reference texts are loaded through a HiRDBSession only when a session is given and
 * the report definition's header asks for them (or when LoadDefinitionReportData is told to), and
 * are added to Head in both directions. The *ReportFor and LoadDefinitionReportData functions load
 * what is needed and pass it on to TableReportData or ViewReportData.
 */
#include "reports/defreport.h"

#include "base/globals.h"
#include "base/luerror.h"
#include "base/luoption.h"
#include "catalogue/crossref.h"
#include "catalogue/objectkinds.h"
#include "editors/tabledef.h"
#include "editors/viewddl.h"
#include "session/quoting.h"

#include <algorithm>

namespace reports {

namespace {

const QString kMissing = QStringLiteral("%1.%2 が見つかりません。");
const QString kNoDefinitionReport = QStringLiteral("%1.%2 はテーブルでもビューでもありません。");
// Marks a true flag such as NOT NULL or primary key; false leaves the cell empty.
const QString kYes = QStringLiteral("Y");

QString code(int item)
{
    return ItemCode(item);
}

void addCrossReference(ReportData &data, const std::optional<CrossReferenceTexts> &cross)
{
    if (!cross)
        return;
    data.Head.insert(code(riCross), cross->Uses);
    data.Head.insert(code(riCoverCross), cross->UsedBy);
}

// The primary-key item is added only for tables; view records have none.
ReportRecord columnRecord(int seq, const TableColumnRow &c, bool withKey)
{
    const LengthParts length = SplitLength(c.Length);
    ReportRecord r{
        {code(riSeq), QString::number(seq)}, {code(riColumnName), c.Name},
        {code(riDataType), c.DataType},      {code(riLength), length.Length},
        {code(riScale), length.Scale},       {code(riNotNull), c.NotNull ? kYes : QString()},
        {code(riDefault), c.Default},        {code(riComment), c.Comment}};
    if (withKey)
        r.insert(code(riPrimaryKey), c.PrimaryKey ? kYes : QString());
    return r;
}

} // namespace

// Splits at the first comma. Example: "10,2" gives length "10" and scale "2", and "20" gives "20"
// and an empty scale.
LengthParts SplitLength(const QString &cell)
{
    const qsizetype comma = cell.indexOf(u',');
    if (comma < 0)
        return {cell, QString()};
    return {cell.left(comma), cell.mid(comma + 1)};
}

QString CrossReferenceText(const QString &treeText)
{
    // Tabs in the tree text become ideographic spaces (U+3000).
    QString text = treeText;
    text.replace(u'\t', QChar(0x3000));
    return text;
}

CrossReferenceTexts LoadCrossReferenceTexts(HiRDBSession &session, int kind, const QString &schema,
                                            const QString &name)
{
    // Both trees use an empty filter and the depth set in Option.CrossLevel.
    SessionCrossSource source(session);
    const CrossFilter all;
    auto tree = [&](CrossDirection direction) {
        return CrossReferenceText(CrossTreeText(
            BuildCrossTree(source, direction, schema, name, kind, all, Option.CrossLevel)));
    };
    return {tree(CrossDirection::Uses), tree(CrossDirection::UsedBy)};
}

bool WantsCrossReference(const ReportDefinition &def)
{
    return std::any_of(def.Header.begin(), def.Header.end(), [](const ReportCell &c) {
        return c.Item == ItemCode(riCross) || c.Item == ItemCode(riCoverCross);
    });
}

ReportData TableReportData(const TableDefinition &def,
                           const std::optional<CrossReferenceTexts> &cross)
{
    ReportData data;
    const TableStorage &s = def.Storage;
    data.Head = {
        {code(riSchema), def.Schema},
        {code(riComment), def.Comment},
        {code(riTableName), def.Name},
        {code(riStorageType), StorageKindTexts().value(s.Kind, StorageKindTexts().first())},
        {code(riStorage), s.RdArea},
        {code(riPartitionKey), s.PartitionColumn}};
    addCrossReference(data, cross);
    // Columns with a blank name are skipped, and the numbering counts only the columns kept.
    for (const TableColumnRow &c : def.Columns)
        if (!c.Name.trimmed().isEmpty())
            data.Area1 << columnRecord(int(data.Area1.size()) + 1, c, true);
    // Numbering carries on from the constraints into the indexes, and each non-empty group starts
    // with an empty record. Example: two constraints and one index give separator, 1, 2,
    // separator, 3.
    int seq = 0;
    for (const QList<TableNode> *group : {&def.Constraints, &def.Indexes}) {
        if (group->isEmpty())
            continue;
        data.Area2 << ReportRecord(); // the separator before the group
        for (const TableNode &node : *group)
            data.Area2 << ReportRecord{{code(riSeq), QString::number(++seq)},
                                       {code(riConstName), node.Name},
                                       {code(riConstValue), node.Parameters}};
    }
    return data;
}

ReportData ViewReportData(const ViewDefinition &def, const QStringList &ddl,
                          const std::optional<CrossReferenceTexts> &cross)
{
    ReportData data;
    data.Head = {{code(riSchema), def.Schema},
                 {code(riComment), def.Comment},
                 {code(riViewName), def.Name},
                 {code(riDdl), ddl.join(u'\n')}};
    addCrossReference(data, cross);
    for (int i = 0; i < def.Columns.size(); ++i)
        data.Area1 << columnRecord(i + 1, def.Columns[i], false);
    return data;
}

QStringList ViewReportDdl(const ViewDefinition &def)
{
    ViewDdlOptions opts;
    opts.SchemaPrefix = QuoteName(def.Schema) + u'.';
    return MakeViewDDL(def, def, true, opts);
}

ReportData TableReportFor(const ReportDefinition &def, const TableDefinition &table,
                          HiRDBSession *session)
{
    std::optional<CrossReferenceTexts> cross;
    // Without a session, or when the header has no cross-reference item, nothing is loaded and the
    // report has no cross texts.
    if (session && WantsCrossReference(def))
        cross = LoadCrossReferenceTexts(*session, okTable, table.Schema, table.Name);
    return TableReportData(table, cross);
}

ReportData ViewReportFor(const ReportDefinition &def, const ViewDefinition &view,
                         HiRDBSession *session)
{
    std::optional<CrossReferenceTexts> cross;
    if (session && WantsCrossReference(def))
        cross = LoadCrossReferenceTexts(*session, okView, view.Schema, view.Name);
    return ViewReportData(view, ViewReportDdl(view), cross);
}

ReportData LoadDefinitionReportData(HiRDBSession &session, int kind, const QString &schema,
                                    const QString &name, bool withCross)
{
    std::optional<CrossReferenceTexts> cross;
    // Called only after the definition has loaded, so a missing object throws before any
    // cross-reference work is done.
    auto crossOf = [&] {
        if (withCross)
            cross = LoadCrossReferenceTexts(session, kind, schema, name);
        return cross;
    };
    if (kind == okTable) {
        const std::optional<TableDefinition> def = LoadTableDefinition(session, schema, name);
        if (!def)
            throw ELuError(kMissing.arg(schema, name));
        return TableReportData(*def, crossOf());
    }
    if (kind == okView) {
        const std::optional<ViewDefinition> def = LoadViewDefinition(session, schema, name);
        if (!def)
            throw ELuError(kMissing.arg(schema, name));
        return ViewReportData(*def, ViewReportDdl(*def), crossOf());
    }
    // Any kind other than table or view throws.
    throw ELuError(kNoDefinitionReport.arg(schema, name));
}

ObjectListRow ObjectListRowFrom(const QString &kindName, const QString &schema, const QString &name,
                                const QStringList &titles, const QStringList &texts)
{
    // Each text is picked by the index of its title in titles; a title not found gives an empty
    // string.
    auto column = [&](const char *title) {
        const qsizetype i = titles.indexOf(QString::fromUtf8(title));
        return i < 0 ? QString() : texts.value(i);
    };
    return {kindName, schema, name, column("作成日時"), column("更新日時"), column("コメント")};
}

ReportData ObjectListData(const QList<ObjectListRow> &rows)
{
    ReportData data;
    if (!rows.isEmpty()) {
        // A Head value is filled only when every row has the same value, else it is empty; with no
        // rows Head gets no entries.
        auto shared = [&](QString ObjectListRow::*field) {
            const QString first = rows.first().*field;
            for (const ObjectListRow &r : rows)
                if (r.*field != first)
                    return QString();
            return first;
        };
        data.Head = {{code(riObjectType), shared(&ObjectListRow::KindName)},
                     {code(riSchema), shared(&ObjectListRow::Schema)}};
    }
    data.Area1.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const ObjectListRow &r = rows[i];
        data.Area1 << ReportRecord{
            {code(riSeq), QString::number(i + 1)}, {code(riObjectType), r.KindName},
            {code(riObjectName), r.Name},          {code(riSchema), r.Schema},
            {code(riCreated), r.Created},          {code(riUpdated), r.Updated},
            {code(riComment), r.Comment}};
    }
    return data;
}

} // namespace reports
