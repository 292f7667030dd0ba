#pragma once

#include "reports/layoutplan.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class HiRDBSession;
class QAction;
class QMenu;
class QWidget;

// Running report definitions: from the report menu for the objects of an object list, and
// from the output menus of the table and view windows.
namespace reports {

// One selected object of the list: its kind code, schema, name and the row's texts.
struct ReportTarget
{
    int Kind = 0;
    QString Schema;
    QString Name;
    QStringList RowTexts;
};

struct ReportRun
{
    HiRDBSession *Session = nullptr;
    QStringList Titles; // the list's column titles
    QList<ReportTarget> Objects;
    // Calls step for each object in list order with the progress shown, until step returns
    // false or Escape is pressed; null runs every object.
    std::function<void(const std::function<bool(int index)> &step)> ForEach;
};

// Runs the definition for the objects: type "オブジェクト一覧" into one file, else one file
// per table or view (OUTPUTTYPE 0) or one sheet per table or view (1). Asks for the target
// first; ends with the end message naming every object that failed, and keeps the folder in
// ExcelDir. Nothing happens without objects.
void RunObjectListReport(QWidget *parent, const QString &definitionName, const ReportRun &run);

// The output target dialog (tests replace it): a folder when folder is set, else a file to
// save (proposed: the proposed folder or file). Returns "" when cancelled.
using ReportPathChooser =
    std::function<QString(QWidget *parent, bool folder, const QString &proposed)>;
void SetReportPathChooser(ReportPathChooser chooser);

// Adds an entry to menu for each definition of the type (riTypeTable, riTypeView), in the
// report menu's order, after removing the entries a previous call added; choosing one calls
// run with the definition's name.
void AddDefinitionReportEntries(QMenu *menu, int type,
                                const std::function<void(const QString &name)> &run);

// A definition window's report: asks for the file (ExcelDir + object name + ExcelExt, made
// unique), writes what build makes for the definition, says "ファイルが出力されました。" and
// keeps the folder in ExcelDir.
void WriteWindowReport(QWidget *parent, const QString &definitionName, const QString &objectName,
                       const std::function<ReportData(const ReportDefinition &)> &build);

// Registers the reports with the object list and the table and view windows (their
// "レポート出力(&X)" entries and output menus).
void InstallReports();

} // namespace reports
