#pragma once

#include "reports/layoutplan.h"

#include <QStringList>

#include <functional>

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

// The cross-reference tree of an object as lines, each preceded by one tab per level.
// covered: the objects that use it ("被参照"), else those it uses ("参照").
using CrossReferenceSource =
    std::function<QStringList(const QString &schema, const QString &name, bool covered)>;
// Installed by the cross-reference frame; without one the items write nothing.
void SetCrossReferenceSource(CrossReferenceSource source);
// Tabs become the full-width blank, lines are joined with line feeds.
QString CrossReferenceText(const QStringList &lines);

// Table report: head values, one record per named column, then area 2: a separator and the
// constraints, a separator and the indexes (a group without nodes has no separator).
ReportData TableReportData(const TableDefinition &def);
// View report: head values with the statements as one text, one record per column.
ReportData ViewReportData(const ViewDefinition &def, const QStringList &ddl);

// The view's statements as its report shows them: the stored text and every comment.
QStringList ViewReportDdl(const ViewDefinition &def);

// Loads the object from the dictionary and builds its report; throws ELuError when the
// object is missing or is no table or view (kind: the object kind code).
ReportData LoadDefinitionReportData(HiRDBSession &session, int kind, const QString &schema,
                                    const QString &name);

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
