#pragma once

#include "reports/layoutplan.h"

#include <QStringList>

#include <optional>

class HiRDBSession;
struct TableDefinition;
struct ViewDefinition;

// The values of the definition reports (table and view) and of the object list report, as
// the windows and the object list show them.
namespace reports {

// "10,2" → {"10", "2"}; "20" → {"20", ""}.
struct LengthParts
{
    QString Length;
    QString Scale;
};
LengthParts SplitLength(const QString &cell);

// The cross-reference trees of an object as the report writes them: "参照" (what it uses) and
// "被参照" (what uses it), one line per node, each level below the root indented by one
// full-width blank.
struct CrossReferenceTexts
{
    QString Uses;
    QString UsedBy;
};
// A tree's text (one tab per level) as the report writes it: tabs become the full-width blank.
QString CrossReferenceText(const QString &treeText);
// Builds both trees from the dictionary as the cross-reference page does, every kind shown
// and the CrossLevel setting as deep.
CrossReferenceTexts LoadCrossReferenceTexts(HiRDBSession &session, int kind, const QString &schema,
                                            const QString &name);
// Whether the definition's head has the cross-reference items (worth the dictionary queries).
bool WantsCrossReference(const ReportDefinition &def);

// Table report: head values, one record per named column, then area 2: a separator and the
// constraints, a separator and the indexes (a group without nodes has no separator).
// cross: the trees, when the report has their items.
ReportData TableReportData(const TableDefinition &def,
                           const std::optional<CrossReferenceTexts> &cross = std::nullopt);
// View report: head values with the statements as one text, one record per column.
ReportData ViewReportData(const ViewDefinition &def, const QStringList &ddl,
                          const std::optional<CrossReferenceTexts> &cross = std::nullopt);

// The view's statements as its report shows them: the stored text and every comment.
QStringList ViewReportDdl(const ViewDefinition &def);

// A definition window's report of what it loaded, with the trees when def has their items
// and a session is given.
ReportData TableReportFor(const ReportDefinition &def, const TableDefinition &table,
                          HiRDBSession *session);
ReportData ViewReportFor(const ReportDefinition &def, const ViewDefinition &view,
                         HiRDBSession *session);

// Loads the object from the dictionary and builds its report, with the cross-reference trees
// when withCross; throws ELuError when the object is missing or is no table or view (kind: the
// object kind code).
ReportData LoadDefinitionReportData(HiRDBSession &session, int kind, const QString &schema,
                                    const QString &name, bool withCross = false);

// One object of the object list as its row shows it.
struct ObjectListRow
{
    QString KindName;
    QString Schema;
    QString Name;
    QString Created;
    QString Updated;
    QString Comment;
};
// Picks the row's values by the list's column titles ("作成日時", "更新日時", "コメント").
ObjectListRow ObjectListRowFrom(const QString &kindName, const QString &schema, const QString &name,
                                const QStringList &titles, const QStringList &texts);
// One record per object; the head's type and schema when all objects share them.
ReportData ObjectListData(const QList<ObjectListRow> &rows);

} // namespace reports
