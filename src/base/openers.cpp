/*
 * Keeps process-wide tables of callbacks that one subsystem installs and others look up by object
 * kind, action name or single slot. They all live in one function-local Openers that is built on
 * first use, so registering does not depend on the order of other start-up code. Registering a
 * kind or name again replaces the earlier callback. A lookup that finds nothing yields an empty
 * std::function, which callers test before calling.
 */
#include "base/openers.h"

#include <QHash>

namespace {

struct Openers
{
    // Keyed by object kind. Routine kinds go in routineWindows and routineScripts, which are
    // consulted first.
    QHash<int, ObjectWindowFactory> windows;
    QHash<int, RoutineWindowFactory> routineWindows;
    QHash<int, ObjectScriptWriter> scripts;
    QHash<int, RoutineScriptWriter> routineScripts;
    QHash<QString, ObjectActionHandler> actions;
    std::function<void()> notAvailable;
    ObjectExecutor executor;
    ConstraintDropper dropper;
    SqlWindowOpener sqlWindow;
    ReportNames reportNames;
    ObjectListReportRunner reportRunner;
    DefinitionReportEntries reportEntries;
    // One copy list shared by every session; SetCopiedObjects replaces it whole.
    QList<SessionObject> copied;
};

Openers &openers()
{
    static Openers o;
    return o;
}

} // namespace

void RegisterObjectWindow(int kind, ObjectWindowFactory factory)
{
    openers().windows.insert(kind, std::move(factory));
}

void RegisterRoutineWindow(int kind, RoutineWindowFactory factory)
{
    openers().routineWindows.insert(kind, std::move(factory));
}

void OpenObjectWindow(SessionWindow *session, int kind, const QString &schema,
                      const QString &name, int tab, int rowCount, const QString &specific)
{
    // A missing kind gives an empty function, so this branch runs only where a routine opener is
    // registered; the plain factory is then skipped and rowCount is dropped.
    if (const auto routine = openers().routineWindows.value(kind)) {
        routine(session, schema, name, specific, tab);
        return;
    }
    // With neither opener registered, the notice runs, and nothing happens if no notice was set.
    if (const auto factory = openers().windows.value(kind))
        factory(session, schema, name, tab, rowCount);
    else
        ShowNotAvailable();
}

void SetNotAvailableNotice(std::function<void()> notice)
{
    openers().notAvailable = std::move(notice);
}

void ShowNotAvailable()
{
    if (openers().notAvailable)
        openers().notAvailable();
}

void RegisterObjectScript(int kind, ObjectScriptWriter writer)
{
    openers().scripts.insert(kind, std::move(writer));
}

std::optional<QStringList> WriteObjectScript(SessionWindow *session, int kind,
                                             const QString &schema, const QString &name)
{
    // Returning nullopt tells an unknown kind apart from a writer that returned an empty list.
    const auto writer = openers().scripts.value(kind);
    if (!writer)
        return std::nullopt;
    return writer(session, schema, name);
}

void RegisterRoutineScript(int kind, RoutineScriptWriter writer)
{
    openers().routineScripts.insert(kind, std::move(writer));
}

std::optional<QStringList> WriteObjectScript(SessionWindow *session, const SessionObject &object)
{
    // Routine kinds get object.specific; other kinds fall back to the kind-based overload, which
    // has no use for it.
    if (const auto writer = openers().routineScripts.value(object.kind))
        return writer(session, object.schema, object.name, object.specific);
    return WriteObjectScript(session, object.kind, object.schema, object.name);
}

void RegisterObjectAction(const QString &action, ObjectActionHandler handler)
{
    openers().actions.insert(action, std::move(handler));
}

ObjectActionHandler RegisteredObjectAction(const QString &action)
{
    // A copy of the handler, or an empty one when the name was never registered.
    return openers().actions.value(action);
}

void SetObjectExecutor(ObjectExecutor executor)
{
    openers().executor = std::move(executor);
}

ObjectExecutor RegisteredObjectExecutor()
{
    return openers().executor;
}

void SetConstraintDropper(ConstraintDropper dropper)
{
    openers().dropper = std::move(dropper);
}

ConstraintDropper RegisteredConstraintDropper()
{
    return openers().dropper;
}

void SetSqlWindowOpener(SqlWindowOpener opener)
{
    openers().sqlWindow = std::move(opener);
}

SqlWindowOpener RegisteredSqlWindowOpener()
{
    return openers().sqlWindow;
}

void SetReportOpeners(ReportNames names, ObjectListReportRunner runner,
                      DefinitionReportEntries entries)
{
    // The three report callbacks are only ever replaced together.
    openers().reportNames = std::move(names);
    openers().reportRunner = std::move(runner);
    openers().reportEntries = std::move(entries);
}

QStringList ReportDefinitionNames()
{
    return openers().reportNames ? openers().reportNames() : QStringList();
}

void RunObjectListReport(SessionWindow *session, const QString &name)
{
    if (openers().reportRunner)
        openers().reportRunner(session, name);
}

void AddDefinitionReportEntries(QMenu *menu, QWidget *window, int kind)
{
    if (openers().reportEntries)
        openers().reportEntries(menu, window, kind);
}

const QList<SessionObject> &CopiedObjects()
{
    return openers().copied;
}

void SetCopiedObjects(const QList<SessionObject> &objects)
{
    openers().copied = objects;
}
