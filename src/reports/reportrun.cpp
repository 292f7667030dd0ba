/*
 * Connects report definitions to the UI. The object list's report menu runs a definition over the
 * selected objects, and table and view windows get output-menu entries that report on the loaded
 * definition. RunObjectListReport picks one of three outputs from the definition: an object-list
 * file, one file per object, or one workbook with a sheet per object. It asks for the target,
 * records per-object failures instead of stopping, and shows one end message. The target dialog
 * can be replaced through SetReportPathChooser. Each run that gets past target selection stores
 * its folder in Option.ExcelDir as the next proposal.
 */
#include "reports/reportrun.h"

#include "base/globals.h"
#include "base/openers.h"
#include "base/luoption.h"
#include "base/startup.h"
#include "catalogue/objectkinds.h"
#include "components/luimages.h"
#include "components/lusub.h"
#include "editors/ftable.h"
#include "editors/fview.h"
#include "platform/folders.h"
#include "reports/defreport.h"
#include "reports/reportoutput.h"
#include "session/dhirdb.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

namespace reports {

namespace {

const QString kChooseFolder = QStringLiteral("出力先を選択して下さい。");
const QString kFileWritten = QStringLiteral("ファイルが出力されました。");
const QString kAllFiles = QStringLiteral("すべてのファイル(*.*)");
const char *kEntryProperty = "lumaraReportEntry";
constexpr int kReportIcon = 44;

// A function-local static, so it exists on first use; while it holds no callable, choose falls
// back to the Qt dialogs.
ReportPathChooser &pathChooser()
{
    static ReportPathChooser chooser;
    return chooser;
}

QString excelDir()
{
    // An empty ExcelDir falls back to DocumentDir.
    return Option.ExcelDir.isEmpty() ? DocumentDir : Option.ExcelDir;
}

QString excelExt()
{
    // Lower-cased, with ".xlsx" when unset; ".XLSM" becomes ".xlsm".
    return (Option.ExcelExt.isEmpty() ? QStringLiteral(".xlsx") : Option.ExcelExt).toLower();
}

QString choose(QWidget *parent, bool folder, const QString &proposed)
{
    if (pathChooser())
        return pathChooser()(parent, folder, proposed);
    if (folder)
        return QFileDialog::getExistingDirectory(parent, kChooseFolder, proposed);
    return QFileDialog::getSaveFileName(parent, QString(), proposed,
                                        ExcelFileFilter() + QStringLiteral(";;") + kAllFiles);
}

// Asks for the file a report is saved as; "" when cancelled.
QString chooseFile(QWidget *parent, const QString &baseName)
{
    // Example: baseName "EMP" with the default extension proposes EMP.xlsx in excelDir(), passed
    // through platform::uniqueFileName.
    const QString proposed = platform::uniqueFileName(platform::fileInDir(excelDir(), baseName + excelExt()));
    QString path = choose(parent, false, proposed);
    // A name typed without a suffix gets the extension; any other suffix is kept as typed.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += excelExt();
    return path;
}

void keepFolder(const QString &folder)
{
    // Kept with native separators and a trailing separator.
    Option.ExcelDir = platform::withTrailingSeparator(QDir::toNativeSeparators(folder));
}

bool hasDefinitionReport(int kind)
{
    // Only tables and views have per-object report data; step skips other kinds without recording
    // a failure.
    return kind == okTable || kind == okView;
}

QString failure(const ReportTarget &t, const QString &reason)
{
    return t.Schema + u'.' + t.Name + QStringLiteral(": ") + reason;
}

} // namespace

void SetReportPathChooser(ReportPathChooser chooser)
{
    pathChooser() = std::move(chooser);
}

void RunObjectListReport(QWidget *parent, const QString &definitionName, const ReportRun &run)
{
    if (run.Objects.isEmpty())
        return;
    const ReportDefinition def = LoadReportDefinition(definitionName);
    const bool objectList = def.TypeItem() == riTypeObjectList;
    // OUTPUTTYPE 1 gives one workbook with a sheet per object, and any other value gives a file
    // per object; an object-list definition always writes one file.
    const bool filePerObject = !objectList && def.OutputType != 1;

    QString target;
    if (filePerObject) {
        target = choose(parent, true, excelDir());
        if (target.isEmpty())
            return;
        target = platform::withTrailingSeparator(target);
    } else {
        target = chooseFile(parent, definitionName);
        if (target.isEmpty())
            return;
    }

    QStringList failures;
    if (objectList) {
        QList<ObjectListRow> rows;
        rows.reserve(run.Objects.size());
        for (const ReportTarget &t : run.Objects)
            rows << ObjectListRowFrom(NameOfKind(t.Kind), t.Schema, t.Name, run.Titles, t.RowTexts);
        // Every selected object goes into the list, whatever its kind; nothing here catches a
        // write error, so it propagates.
        WriteReportFile(def, ObjectListData(rows), target);
    } else {
        const bool withCross = WantsCrossReference(def);
        // Engaged only in sheet-per-object mode; otherwise each object writes its own file.
        std::optional<SheetReportBook> book;
        if (!filePerObject)
            book.emplace(def, target);
        // step always returns true, so only ForEach itself ends early; only std::exception is
        // caught, and the failure is recorded and the run moves on.
        auto step = [&](int index) {
            const ReportTarget &t = run.Objects.at(index);
            if (!hasDefinitionReport(t.Kind))
                return true;
            try {
                // Without a session, each table and view is listed as a failure with this reason.
                if (!run.Session)
                    throw ELuError(QStringLiteral("データベースに接続されていません。"));
                const ReportData data =
                    LoadDefinitionReportData(*run.Session, t.Kind, t.Schema, t.Name, withCross);
                if (book)
                    book->AddObject(t.Schema, t.Name, data);
                else
                    WriteReportFile(def, data, ObjectReportPath(target, t.Name, excelExt()));
            } catch (const std::exception &e) {
                failures << failure(t, QString::fromUtf8(e.what()));
            }
            return true;
        };
        if (run.ForEach)
            run.ForEach(step);
        else
            for (int i = 0; i < run.Objects.size(); ++i)
                step(i);
        // Save writes nothing when no sheet was added, for example when every object failed.
        if (book)
            book->Save();
    }
    // A folder target is kept as is; a file target is kept as its directory.
    keepFolder(filePerObject ? target : QFileInfo(target).absolutePath());
    ShowMsg(ReportEndMessage(definitionName, failures),
            mfOk | (failures.isEmpty() ? mfIconInformation : mfIconWarning));
}

void AddDefinitionReportEntries(QMenu *menu, int type,
                                const std::function<void(const QString &name)> &run)
{
    for (QAction *a : menu->actions()) {
        // Entries from earlier calls carry kEntryProperty; removing them first lets the menu be
        // rebuilt each time without duplicates, and deleteLater defers the deletion to the event
        // loop.
        if (a->property(kEntryProperty).toBool()) {
            menu->removeAction(a);
            a->deleteLater();
        }
    }
    const QString label = ItemLabel(type);
    for (const QString &name : SortedReportDefinitions()) {
        try {
            // Definitions match by their TYPE text compared with the label of the type code.
            if (LoadReportDefinition(name).Type != label)
                continue;
        } catch (const ELuError &) {
            continue; // an unreadable file is no report of the window
        }
        QAction *a = menu->addAction(KindIcon(kReportIcon), name);
        a->setProperty(kEntryProperty, true);
        // run and name are captured by value, so the slot outlives this call; menu is the context
        // object, so the connection ends with the menu.
        QObject::connect(a, &QAction::triggered, menu,
                         [run, name] { RunGuarded([&] { run(name); }); });
    }
}

void WriteWindowReport(QWidget *parent, const QString &definitionName, const QString &objectName,
                       const std::function<ReportData(const ReportDefinition &)> &build)
{
    const ReportDefinition def = LoadReportDefinition(definitionName);
    const QString path = chooseFile(parent, objectName);
    if (path.isEmpty())
        return;
    // The wait cursor is restored on both paths, and an exception is rethrown after restoring so
    // the override cursor stack stays balanced.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        WriteReportFile(def, build(def), path);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    // The message and the folder are kept only after a successful write.
    ShowMsg(kFileWritten, mfOk | mfIconInformation);
    keepFolder(QFileInfo(path).absolutePath());
}

namespace {

// The selected rows of the object list as one run.
void runOnList(SessionWindow *list, const QString &name)
{
    ReportRun run;
    run.Session = &list->Session();
    run.Titles = list->ListTitles();
    // texts.value(i) gives an empty list when fewer row texts than objects come back.
    const QList<QStringList> texts = list->SelectedRowTexts();
    const QList<SessionObject> objects = list->SelectedObjects();
    for (int i = 0; i < objects.size(); ++i)
        run.Objects << ReportTarget{objects[i].kind, objects[i].schema, objects[i].name,
                                    texts.value(i)};
    // index counts visited objects, so step receives 0, 1, 2 and so on, the positions used for
    // run.Objects.
    run.ForEach = [list](const std::function<bool(int)> &step) {
        int index = 0;
        list->ForEachSelected([&](const SessionObject &) { return step(index++); });
    };
    RunObjectListReport(list->Window(), name, run);
}

HiRDBSession *sessionOf(const TluForm *window)
{
    SessionWindow *list = window->ObjectList();
    // nullptr when the window has no object list; the report builders receive that nullptr.
    return list ? &list->Session() : nullptr;
}

// A table or view window's output menu: a report of what the window loaded, while it shows
// the object as it stands.
void addWindowEntries(QMenu *menu, QWidget *window, int kind)
{
    // The entries are added only when both the window class and the kind match.
    if (auto *table = qobject_cast<TfrmTable *>(window); table && kind == okTable) {
        AddDefinitionReportEntries(menu, riTypeTable, [table](const QString &report) {
            // A new or changed window does nothing, so the report always reflects the loaded,
            // saved definition.
            if (table->IsNew() || table->IsChanged())
                return;
            WriteWindowReport(table, report, table->DefinedName(),
                              [table](const ReportDefinition &def) {
                                  return TableReportFor(def, table->LoadedDefinition(),
                                                        sessionOf(table));
                              });
        });
    } else if (auto *view = qobject_cast<TfrmView *>(window); view && kind == okView) {
        AddDefinitionReportEntries(menu, riTypeView, [view](const QString &report) {
            if (view->IsNew() || view->IsChanged())
                return;
            WriteWindowReport(view, report, view->DefinedName(),
                              [view](const ReportDefinition &def) {
                                  return ViewReportFor(def, view->LoadedDefinition(),
                                                       sessionOf(view));
                              });
        });
    }
}

} // namespace

void InstallReports()
{
    SetReportOpeners(SortedReportDefinitions, runOnList, addWindowEntries);
}

} // namespace reports
