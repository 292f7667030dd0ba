#pragma once

#include "base/sessionwindow.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QMenu;
class QWidget;

// Where two subsystems meet: each registers what it opens or writes here at start-up, and the
// others reach it through these registries, never through its headers.

// Opens the definition window of an object; tab: 0 definition, 1 source, 2 data.
using ObjectWindowFactory = std::function<void(SessionWindow *session, const QString &schema,
                                               const QString &name, int tab, int rowCount)>;
void RegisterObjectWindow(int kind, ObjectWindowFactory factory);
// Routines open by their SPECIFIC_NAME as well (empty: every overload of the name).
using RoutineWindowFactory = std::function<void(SessionWindow *session, const QString &schema,
                                                const QString &name, const QString &specific,
                                                int tab)>;
void RegisterRoutineWindow(int kind, RoutineWindowFactory factory);
// Kinds without a window give the not-available notice.
void OpenObjectWindow(SessionWindow *session, int kind, const QString &schema,
                      const QString &name, int tab, int rowCount = 0,
                      const QString &specific = QString());

// What a part not built yet does (the object list sets it: it says so in a box).
void SetNotAvailableNotice(std::function<void()> notice);
void ShowNotAvailable();

// Writes an object's DDL as its definition window does in script mode. Kinds without a
// writer give nullopt; errors are thrown.
using ObjectScriptWriter = std::function<QStringList(SessionWindow *session,
                                                     const QString &schema, const QString &name)>;
void RegisterObjectScript(int kind, ObjectScriptWriter writer);
std::optional<QStringList> WriteObjectScript(SessionWindow *session, int kind,
                                             const QString &schema, const QString &name);
// Routines write the overload of their SPECIFIC_NAME (every overload when it is empty).
using RoutineScriptWriter =
    std::function<QStringList(SessionWindow *session, const QString &schema,
                              const QString &name, const QString &specific)>;
void RegisterRoutineScript(int kind, RoutineScriptWriter writer);
// A selected object's script: by its SPECIFIC_NAME where its kind's writer takes one.
std::optional<QStringList> WriteObjectScript(SessionWindow *session, const SessionObject &object);

// Object-list actions built by other subsystems ("ObjectScript", "ObjectPaste" ...): the
// object list runs the registered handler for the action's name (null: none registered).
using ObjectActionHandler = std::function<void(SessionWindow *session)>;
void RegisterObjectAction(const QString &action, ObjectActionHandler handler);
ObjectActionHandler RegisteredObjectAction(const QString &action);

// Runs a procedure or function ("実行(&E)" of the work space); set by the subsystem that
// owns the stored program window.
using ObjectExecutor = std::function<void(SessionWindow *session, int kind,
                                          const QString &schema, const QString &name)>;
void SetObjectExecutor(ObjectExecutor executor);
ObjectExecutor RegisteredObjectExecutor();

// Drops a table's constraint (the table is re-created without it); true when it was
// dropped, false when the user cancelled; failures are thrown.
using ConstraintDropper = std::function<bool(SessionWindow *session, const QString &schema,
                                             const QString &constraint, const QString &table)>;
void SetConstraintDropper(ConstraintDropper dropper);
ConstraintDropper RegisteredConstraintDropper();

// Opens a new SQL window on the session with a text (user commands that ask for one).
using SqlWindowOpener = std::function<void(SessionWindow *session, const QString &text)>;
void SetSqlWindowOpener(SqlWindowOpener opener);
SqlWindowOpener RegisteredSqlWindowOpener();

// The report definitions: their names for the object menu, a run of one on the object
// list's selected rows, and the entries of a definition window's output menu.
using ReportNames = std::function<QStringList()>;
using ObjectListReportRunner = std::function<void(SessionWindow *session, const QString &name)>;
// Adds the reports of the window's kind to menu; the window is a table or view window.
using DefinitionReportEntries = std::function<void(QMenu *menu, QWidget *window, int kind)>;
void SetReportOpeners(ReportNames names, ObjectListReportRunner runner,
                      DefinitionReportEntries entries);
QStringList ReportDefinitionNames();
// Nothing happens before the reports are installed.
void RunObjectListReport(SessionWindow *session, const QString &name);
void AddDefinitionReportEntries(QMenu *menu, QWidget *window, int kind);

// What "コピー(&C)" of the object list took: one list for the whole program.
const QList<SessionObject> &CopiedObjects();
void SetCopiedObjects(const QList<SessionObject> &objects);
