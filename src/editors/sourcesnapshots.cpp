/*
 * Builds the callbacks that save an object's source before and after a change. SnapshotSettingsFor
 * picks the "before" or "after" option group, reads the file's base name from the data source's
 * name table and, when the dialog option is set, attaches a chooser. ObjectSnapshot wraps that
 * lookup and SaveSourceSnapshot in one function that is called with true before the run and with
 * false after it, so the settings and the name are read again at each call. TableSnapshot feeds it
 * CREATE statements: the loaded definition for "before" and a fresh dictionary load for "after". A
 * chooser set through SetSnapshotFileChooser replaces the save dialog for every snapshot.
 */
#include "editors/sourcesnapshots.h"

#include "base/globals.h"
#include "base/mainwindow.h"
#include "base/sessionwindow.h"
#include "catalogue/objectkinds.h"
#include "editors/nametable.h"
#include "editors/scriptoutput.h"
#include "editors/tableddl.h"
#include "editors/tabledef.h"
#include "session/dhirdb.h"
#include "session/quoting.h"

#include <QDateTime>
#include <QFileDialog>

namespace {

SnapshotFileChooser &snapshotChooser()
{
    // A function-local static, so the chooser is built on first use and shared by every snapshot
    // in the process.
    static SnapshotFileChooser chooser;
    return chooser;
}

QString chooseSnapshotFile(const QString &title, const QString &proposed)
{
    // An empty chooser, whether the default or set back to null, falls through to the Qt save
    // dialog, parented to the main window.
    if (snapshotChooser())
        return snapshotChooser()(title, proposed);
    return QFileDialog::getSaveFileName(
        MainWidget(), title, proposed, QStringLiteral("SQLファイル(*.sql);;すべてのファイル(*.*)"));
}

} // namespace

SnapshotSettings SnapshotSettingsFor(SessionWindow *list, int kind, const QString &schema,
                                     const QString &name, bool before)
{
    SnapshotSettings settings =
        before ? SnapshotSettings{Option.SaveBeforeSource, Option.SaveBeforeSrcDir,
                                  Option.SaveBeforeSrcRenum, Option.SaveBeforeSrcHead}
               : SnapshotSettings{Option.SaveAfterSource, Option.SaveAfterSrcDir,
                                  Option.SaveAfterSrcRenum, Option.SaveAfterSrcHead};
    // When the group is off or there is no session window, the option values come back as they
    // are, with no name-table query and no chooser.
    if (!settings.On || !list)
        return settings;
    HiRDBSession &session = list->Session();
    const QString table = NameTableFor(Option.Script.NameTable, session.Database());
    // An empty name-table name skips the lookup, and BaseName keeps whatever the options gave it.
    if (!table.isEmpty()) {
        try {
            TluSQLQuery &q =
                session.OpenSQLParams(ScriptNameQuery(table) + QStringLiteral(" WITHOUT LOCK "),
                                      {schema, name, NameOfKind(kind)});
            // Only the first matching row is read; with no row, the base name stays as it was.
            if (!q.Eof())
                settings.BaseName = ScriptBaseName(q.AsString(0), name);
            q.Close();
        } catch (const std::exception &) {
            // A name table that cannot be read leaves the object's own name.
        }
    }
    if (before ? Option.SaveBeforeSrcDialog : Option.SaveAfterSrcDialog) {
        const QString title =
            before ? QStringLiteral("変更前ソースの保存") : QStringLiteral("変更後ソースの保存");
        // The title is captured by value, so the lambda outlives this call. It goes through
        // chooseSnapshotFile, so a chooser set later still applies when the snapshot fires.
        settings.Choose = [title](const QString &proposed) {
            return chooseSnapshotFile(title, proposed);
        };
    }
    return settings;
}

void SetSnapshotFileChooser(SnapshotFileChooser chooser)
{
    snapshotChooser() = std::move(chooser);
}

std::function<void(bool before)> ObjectSnapshot(SessionWindow *list, int kind, const QString &schema,
                                                const QString &name,
                                                std::function<QStringList()> beforeScript,
                                                std::function<QStringList()> afterScript)
{
    // Captures everything by copy, the two script functions included. Settings are read only when
    // the snapshot fires, and the script is built only if that group is on.
    return [=](bool before) {
        const SnapshotSettings settings = SnapshotSettingsFor(list, kind, schema, name, before);
        if (settings.On)
            SaveSourceSnapshot(settings, before, schema, name, NameOfKind(kind),
                               before ? beforeScript() : afterScript(),
                               QDateTime::currentDateTime());
    };
}

std::function<void(bool before)> TableSnapshot(SessionWindow *list, const QString &schema,
                                               const QString &name, const TableDefinition &loaded)
{
    auto script = [](const TableDefinition &def) {
        TableDdlOptions opts;
        opts.SchemaPrefix = QuoteName(def.Schema) + u'.';
        opts.Separator = Option.Separator;
        opts.StorageClauses = Option.ShowStorageSource;
        return MakeCreateDDL(def, def, opts);
    };
    return ObjectSnapshot(
        list, okTable, schema, name, [script, loaded] { return script(loaded); },
        [script, list, schema, name] {
            // The "after" script reloads the table from the dictionary at call time; a failed load
            // gives an empty script.
            const auto now = LoadTableDefinition(list->Session(), schema, name);
            return now ? script(*now) : QStringList();
        });
}

