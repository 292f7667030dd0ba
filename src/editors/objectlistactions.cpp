/*
 * Builds the object list's script output and paste actions and registers them, with the table,
 * view and index script writers. WriteScripts works in two passes over the selection: it first
 * reads every object's base name (from the name table when one is given) and checks them all, then
 * walks the selection again and hands each script, its table rows and its grants to one
 * ScriptOutput. That output is flushed even when an error ends the walk. PasteObjects turns each
 * copied object's script into statements under a new name in the paste schema, lets the host
 * preview them, then runs them. Both read the global Option; PasteObjects overrides Option.Script
 * for a while and restores it.
 */
#include "editors/objectlistactions.h"

#include "base/mainwindow.h"
#include "base/globals.h"
#include "components/luforms.h"
#include "base/luerror.h"
#include "components/lusub.h"
#include "catalogue/crossref.h"
#include "catalogue/fmatrix.h"
#include "base/openers.h"
#include "session/dhirdb.h"
#include "catalogue/objectkinds.h"
#include "editors/ddlrun.h"
#include "editors/fconst.h"
#include "editors/fddlexec.h"
#include "editors/fddlpreview.h"
#include "editors/fcomment.h"
#include "editors/fgrant.h"
#include "editors/fscriptoption.h"
#include "editors/fseq.h"
#include "editors/indexddl.h"
#include "editors/nametable.h"
#include "editors/findex.h"
#include "editors/fsource.h"
#include "editors/ftrigger.h"
#include "editors/fview.h"
#include "catalogue/objectactions.h"
#include "editors/routineddl.h"
#include "editors/scriptoutput.h"
#include "editors/sourcesnapshots.h"
#include "editors/tablecompile.h"
#include "editors/tableddl.h"
#include "editors/tabledef.h"
#include "editors/viewddl.h"
#include "platform/folders.h"
#include "platform/textfile.h"
#include "session/quoting.h"
#include "session/sessionwork.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSaveFile>
#include <QFileDialog>
#include <QScopeGuard>

namespace {

// Column order matters: tableGrants reads the six fields by position into a GrantScriptRow.
const QString kGrantRows = QStringLiteral(
    " SELECT TABLE_NAME, GRANTEE, SELECT_PRIVILEGE, INSERT_PRIVILEGE, DELETE_PRIVILEGE, "
    "UPDATE_PRIVILEGE FROM MASTER.SQL_TABLE_PRIVILEGES WHERE 0=0 AND TABLE_SCHEMA = :OWNER AND "
    "TABLE_NAME = :NAME WITHOUT LOCK ");
// The NOT LIKE '(%' pattern drops index names that begin with "("; the ORDER BY keeps the indexes
// in the same order from run to run.
const QString kTableIndexes = QStringLiteral(
    "SELECT INDEX_NAME FROM MASTER.SQL_INDEXES WHERE TABLE_SCHEMA = :OWNER AND TABLE_NAME = "
    ":TABLENAME AND INDEX_NAME NOT LIKE '(%' ORDER BY INDEX_NAME WITHOUT LOCK");

// The table's own indexes (not those of its constraints), by name.
QStringList tableIndexes(HiRDBSession &session, const QString &schema, const QString &table)
{
    QStringList indexes;
    TluSQLQuery &q = session.OpenSQLParams(kTableIndexes, {schema, table});
    for (; !q.Eof(); q.Next())
        indexes << q.AsString(0).trimmed();
    q.Close();
    return indexes;
}

// Reads the privilege rows of one table and turns them into GRANT lines with the global separator.
QStringList tableGrants(HiRDBSession &session, const QString &schema, const QString &name)
{
    std::vector<GrantScriptRow> rows;
    TluSQLQuery &q = session.OpenSQLParams(kGrantRows, {schema, name});
    for (; !q.Eof(); q.Next())
        rows.push_back(
            {q.AsString(0), q.AsString(1), q.AsString(2), q.AsString(3), q.AsString(4), q.AsString(5)});
    q.Close();
    return TableGrantScript(rows, Option.Separator);
}

// Without a name table the base is the object's own name and no query runs; otherwise the table is
// looked up by schema, name and kind name.
QString scriptBaseName(HiRDBSession &session, const QString &nameTable,
                       const SessionObject &object)
{
    if (nameTable.isEmpty())
        return object.name;
    TluSQLQuery &q = session.OpenSQLParams(ScriptNameQuery(nameTable),
                                           {object.schema, object.name, NameOfKind(object.kind)});
    // Only the first row counts; with no row an empty string goes to ScriptBaseName, which decides
    // between it and the object's name.
    const QString found = q.Eof() ? QString() : q.AsString(0);
    q.Close();
    return ScriptBaseName(found, object.name);
}

// Shows the statements always (a paste is never run unseen), then runs them.
class PasteHost : public DialogCompileHost
{
public:
    // The dialog may edit the statements; lines is replaced only when it is accepted, and a
    // rejected dialog makes PasteObjects skip the object.
    bool Preview(QStringList &lines, const QString &schema, const QString &name) override
    {
        TfrmDDLPreview dialog(MainWidget(), lines, schema, name);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        lines = dialog.Lines();
        return true;
    }
};

// The rows of a table as INSERT statements, each followed by a separator line, handed to
// sink as they are read. Escape stops (EAbort).
void tableRows(HiRDBSession &session, const QString &schema, const QString &name,
               const std::function<void(const QString &line)> &sink)
{
    // The INSERT target uses this prefix against the session user, while the SELECT below always
    // names the schema in full.
    const QString prefix = ScriptSchemaPrefix(schema, session.UserID());
    // The dictionary's names: a result set may give them in another case.
    QStringList columns;
    for (const DictionaryColumn &c : LoadDictionaryColumns(session, schema, name))
        columns << QuoteName(c.Name);
    // A table with no dictionary columns sends nothing to sink and runs no query.
    if (columns.isEmpty())
        return;
    TluSQLQuery query(&session.dmHiRDB->Connection);
    query.SetParamCheck(false);
    query.SetSQL(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                 QStringLiteral(" FROM ") + QuoteName(schema) + u'.' + QuoteName(name) +
                 QStringLiteral(" WITHOUT LOCK"));
    const SessionWorkScope work(&session, nullptr);
    query.Open();
    const QString table = prefix + QuoteName(name);
    QStringList literals;
    // Escape is polled once every 1000 rows, not on each row: sinceCheck reaches 1000, resets to
    // 0, then the key is checked.
    int sinceCheck = 0;
    for (; !query.Eof(); query.Next()) {
        // One list is reused for every row; it is cleared so a row never carries the literals of
        // the one before.
        literals.clear();
        for (int c = 0; c < query.FieldCount(); ++c)
            literals << query.SqlLiteral(c);
        sink(TableInsertStatement(table, columns, literals));
        sink(Option.Separator);
        if (++sinceCheck == 1000) {
            sinceCheck = 0;
            if (EscapePressed())
                throw EAbort();
        }
    }
    query.Close();
}

// A table's rows into a file of their own, written as they are read (a large table never
// sits in memory) and committed whole; a stopped run leaves the file as it was.
void writeTableRows(HiRDBSession &session, const QString &schema, const QString &name,
                    const QString &path, bool replace)
{
    // The folder must exist before QSaveFile can open its temporary file next to the target.
    if (!platform::ensureDir(QFileInfo(path).absolutePath()))
        throw ELuError(QStringLiteral("フォルダを作成できません: ") + QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ELuError(QStringLiteral("ファイルを書き込めません: ") + path);
    // Appending: the old content is copied into the new file first. QSaveFile leaves the target
    // untouched until commit, so it can still be read here. A newline is added when one is
    // missing, so the first INSERT starts on a line of its own.
    if (!replace && QFileInfo::exists(path)) {
        QString existing;
        if (!platform::readTextFile(path, existing))
            throw ELuError(QStringLiteral("ファイルを読み込めません: ") + path);
        if (!existing.isEmpty() && !existing.endsWith(u'\n'))
            existing += u'\n';
        file.write(existing.toUtf8());
    }
    // Every line the sink gets, separator lines included, ends with "\n".
    tableRows(session, schema, name, [&file](const QString &line) {
        file.write(line.toUtf8());
        file.write("\n", 1);
    });
    if (!file.commit())
        throw ELuError(QStringLiteral("ファイルを書き込めません: ") + path);
}

} // namespace

// Returns an empty list when the view has no definition.
QStringList WriteViewScript(SessionWindow *list, const QString &schema, const QString &name)
{
    HiRDBSession &session = list->Session();
    const std::optional<ViewDefinition> def = LoadViewDefinition(session, schema, name);
    if (!def)
        return {};
    ViewDdlOptions opts;
    opts.SchemaPrefix = ScriptSchemaPrefix(schema, session.UserID());
    opts.Separator = Option.Separator;
    opts.Kaigyo = Option.Kaigyo;
    return MakeViewDDL(*def, *def, true, opts);
}

// The table can belong to another schema than the index, so its prefix is worked out from its own
// owner.
QStringList WriteIndexScript(SessionWindow *list, const QString &schema, const QString &name)
{
    HiRDBSession &session = list->Session();
    const std::optional<IndexDefinition> def = LoadIndexDefinition(session, schema, name);
    if (!def)
        return {};
    IndexDdlOptions opts;
    opts.SchemaPrefix = ScriptSchemaPrefix(schema, session.UserID());
    // Example: an index of the session user's schema on another user's table gets its own prefix
    // and the table owner's prefix separately.
    opts.TableOwnerPrefix = ScriptSchemaPrefix(def->TableOwner, session.UserID());
    opts.Separator = Option.Separator;
    opts.StorageClauses = Option.Script.RdAreaOutput;
    return MakeIndexDDL(*def, true, opts);
}

TableCompileResult DropTableConstraint(SessionWindow *list, const QString &schema,
                                       const QString &constraint, const QString &table,
                                       TableCompileHost &host)
{
    return TfrmConst::DropConstraint(list, schema, constraint, table, host);
}

QStringList WriteTableScript(SessionWindow *list, const QString &schema, const QString &name)
{
    // The table window's script mode, without building a window for every object.
    HiRDBSession &session = list->Session();
    const std::optional<TableDefinition> def = LoadTableDefinition(session, schema, name);
    if (!def)
        return {};
    TableDdlOptions opts;
    opts.SchemaPrefix = ScriptSchemaPrefix(schema, session.UserID());
    opts.Separator = Option.Separator;
    opts.StorageClauses = Option.Script.RdAreaOutput;
    QStringList lines = MakeCreateDDL(*def, *def, opts);
    if (!Option.Script.Index)
        return lines;
    // Each index's statement is followed by a separator line; an index that gives no statement
    // adds nothing.
    for (const QString &index : tableIndexes(session, schema, name)) {
        const QString ddl =
            IndexCreateScript(session, schema, index, schema, Option.Script.RdAreaOutput);
        if (!ddl.isEmpty())
            lines << ddl << Option.Separator;
    }
    return lines;
}

// No clash means true without asking; otherwise only a Yes goes on.
bool ConfirmScriptCaseClashes(const QStringList &baseNames)
{
    return CaseClashes(baseNames).isEmpty() ||
           ShowMsg(QStringLiteral(
                       "大文字小文字の違いを除き、同名のオブジェクトが見つかりました。\r\n"
                       "同名のオブジェクトが複数存在する場合、先に出力した側のスクリプトは\r\n"
                       "上書きされてしまいますが、スクリプト出力を続行しますか？"),
                   mfYesNo | mfIconQuestion) == mrYes;
}

// A copy of the script options at call time, plus the list's tree order from KindFirst.
ScriptOutputPlan ScriptOutputPlanFor(SessionWindow *list, const QString &path)
{
    ScriptOutputPlan plan;
    const TScriptOption &o = Option.Script;
    plan.Path = path;
    plan.OneScript = o.OneScript;
    plan.SubDir = o.SubDir;
    plan.SameName = o.SameName;
    plan.KindFirst = list->KindFirst();
    plan.Grant = o.Grant;
    plan.GrantMode = o.GrantMode;
    plan.InsertMode = o.InsertMode;
    plan.NullLine = o.NullLine;
    return plan;
}

// Every base name is read and checked before anything is written, so one bad name from the table
// ends the run with no file touched.
std::optional<QStringList> WriteScripts(SessionWindow *list, const QString &path,
                                        const QString &nameTable)
{
    if (path.trimmed().isEmpty())
        throw ELuError(QStringLiteral("出力先を指定して下さい。"));
    HiRDBSession &session = list->Session();
    QStringList bases;
    for (const SessionObject &object : list->SelectedObjects()) {
        bases << scriptBaseName(session, nameTable, object);
        // A name from the table must not lead the file out of the output folder.
        if (ScriptNameLeavesFolder(bases.last()))
            throw ELuError(QStringLiteral("%1 のスクリプト名 %2 は出力先フォルダの外を指すため、"
                                          "スクリプトを出力できません。")
                               .arg(object.schema + u'.' + object.name, bases.last()));
    }
    // Declining the clash question gives nullopt, and the caller shows no message.
    if (!ConfirmScriptCaseClashes(bases))
        return std::nullopt;

    const TScriptOption &o = Option.Script;
    const ScriptOutputPlan plan = ScriptOutputPlanFor(list, path);
    ScriptOutput output(plan);
    // Whatever was collected is written even when an error ends the run.
    auto flush = qScopeGuard([&] {
        try {
            output.Flush();
        } catch (...) {
        }
    });
    QStringList notWritten;
    int row = 0; // the loop walks the selection in the order the names were read
    list->ForEachSelected([&](const SessionObject &object) {
        // Each object is paired with the name read for it in the first pass; if the walk yields
        // more objects than names were read, the object's own name is used.
        const QString base = bases.value(row++, object.name);
        // Constraints are passed over and do not appear in notWritten.
        if (object.kind == okConstraint)
            return true;
        const QString kindName = NameOfKind(object.kind);
        const std::optional<QStringList> script = WriteObjectScript(list, object);
        if (!script) {
            notWritten << object.schema + u'.' + object.name;
            return true;
        }
        output.AddObject(object.schema, kindName, base, *script);
        // The rows go straight into a file of their own when there is no single script, InsertMode
        // is non-zero and the output does not already hold that path. In every other case they are
        // gathered in memory and added to the output. SameName is passed on as replace: true
        // overwrites the data file, false appends to it.
        if (o.Insert && object.kind == okTable) {
            const QString dataPath = output.DataFile(object.schema, kindName, base);
            if (!plan.OneScript && plan.InsertMode != 0 && !output.Holds(dataPath)) {
                writeTableRows(session, object.schema, object.name, dataPath, plan.SameName);
                output.NoteWritten(dataPath);
            } else {
                QStringList rows;
                tableRows(session, object.schema, object.name,
                          [&rows](const QString &line) { rows << line; });
                output.AddData(object.schema, kindName, base, rows);
            }
        }
        if (plan.Grant && object.kind == okTable)
            output.AddGrants(object.schema, kindName, base,
                             tableGrants(session, object.schema, object.name));
        return true;
    });
    // On a normal end the guard is dismissed and Flush runs directly, so its errors do reach the
    // caller.
    flush.dismiss();
    output.Flush();
    return notWritten;
}

void PasteObjects(SessionWindow *list, TableCompileHost &host)
{
    const QList<SessionObject> copied = CopiedObjects();
    if (copied.isEmpty())
        return;
    HiRDBSession &session = list->Session();
    const QString schema = list->PasteSchema();
    // Option.Script is changed for each object below; the guard restores the saved copy on every
    // exit, thrown ones included.
    const TScriptOption saved = Option.Script;
    auto restore = qScopeGuard([saved] { Option.Script = saved; });
    bool ran = false;
    for (const SessionObject &object : copied) {
        const bool table = object.kind == okTable;
        QString newName = object.name;
        QList<TluInputOption> options;
        // Two checkboxes, both checked at first: options[0] keeps the indexes and options[1] the
        // data.
        if (table)
            options = {{QStringLiteral("インデックスも含める"), true},
                       {QStringLiteral("テーブルデータも含める"), true}};
        // A cancelled dialog, or a name that is empty after trimming, skips the object.
        if (!InputValueDialog(QStringLiteral("貼り付け"), QStringLiteral("新規オブジェクト名"),
                              newName, false, table ? &options : nullptr))
            continue;
        newName = newName.trimmed();
        if (newName.isEmpty())
            continue;
        const bool withIndexes = table && options[0].Checked;
        const bool withData = table && options[1].Checked;
        QList<NameRename> indexRenames;
        bool skipped = false;
        if (withIndexes) {
            for (const QString &index : tableIndexes(session, object.schema, object.name)) {
                QString newIndex = index;
                if (!InputValueDialog(QStringLiteral("貼り付け"),
                                      QStringLiteral("新規インデックス名"), newIndex)) {
                    skipped = true; // a cancelled index name skips the whole object
                    break;
                }
                // Each pair maps the old qualified index name to the new one in the paste schema,
                // written as the user typed it.
                indexRenames.append({QuoteName(object.schema) + u'.' + QuoteName(index),
                                     QuoteName(schema) + u'.' + QuoteTypedName(newIndex.trimmed())});
            }
        }
        if (skipped)
            continue;
        // Inserts are turned off here because the data comes from PasteTableScript with withData.
        // Index follows the user's choice. The options are restored right after the script is
        // written.
        Option.Script.Insert = false;
        Option.Script.Schema = 0;
        Option.Script.Index = withIndexes;
        const std::optional<QStringList> script = WriteObjectScript(list, object);
        Option.Script = saved;
        if (!script || script->isEmpty()) {
            ShowMsg(object.schema + u'.' + object.name +
                        QStringLiteral(" は貼り付けできません。"),
                    mfOk | mfIconWarning);
            continue;
        }
        QStringList lines;
        if (object.kind == okProcedure || object.kind == okFunction || object.kind == okType ||
            object.kind == okTrigger) {
            // The name after CREATE, however the stored source spells it: a source left
            // under its old name would replace the original.
            const std::optional<QString> renamed =
                RenameCreatedObject(script->join(u'\n'), NameOfKind(object.kind),
                                    QuoteName(schema) + u'.' + QuoteTypedName(newName));
            if (!renamed) {
                ShowMsg(object.schema + u'.' + object.name +
                            QStringLiteral(" は貼り付けできません。"),
                        mfOk | mfIconWarning);
                continue;
            }
            lines = renamed->split(u'\n');
        } else {
            // Every kind other than routines, types and triggers is rewritten by PasteTableScript.
            lines = PasteTableScript(*script, object.schema, object.name, schema, newName,
                                     indexRenames, withData, Option.Separator);
        }
        if (!host.Preview(lines, schema, newName))
            continue;
        // Each statement is run through ExecSQL, and a cancel is passed on to the session.
        DdlScriptRun run(lines, Option.Separator,
                         [&session](const QString &sql) { session.ExecSQL(sql); });
        run.Cancel = [&session] { session.Cancel(); };
        host.Run(run);
        ran = true;
    }
    // The list reloads once, and only when at least one paste was run.
    if (ran)
        list->ReloadList(false);
}

void InstallObjectListActions()
{
    RegisterObjectScript(okTable, [](SessionWindow *list, const QString &schema,
                                     const QString &name) {
        return WriteTableScript(list, schema, name);
    });
    RegisterObjectScript(okView, WriteViewScript);
    RegisterObjectScript(okIndex, WriteIndexScript);
    InstallViewWindow();
    InstallIndexWindow();
    InstallSourceWindows();
    InstallTriggerWindow();
    InstallConstraintWindow();
    InstallSequenceWindow();
    // An empty selection or a cancelled dialog does nothing.
    RegisterObjectAction(QStringLiteral("ObjectScript"), [](SessionWindow *list) {
        if (list->SelectedObjects().isEmpty())
            return;
        QString path;
        QString nameTable;
        if (!ScriptOutputDialog(list, path, nameTable))
            return;
        const std::optional<QStringList> result = WriteScripts(list, path, nameTable);
        if (!result)
            return;
        const QStringList &notWritten = *result;
        QString text = QStringLiteral("スクリプトが出力されました。");
        if (!notWritten.isEmpty())
            text += QStringLiteral("\r\n次のオブジェクトはスクリプトを出力できないため、"
                                   "出力していません。\r\n") +
                    notWritten.join(QStringLiteral("\r\n"));
        ShowMsg(text, mfOk | mfIconInformation);
    });
    RegisterObjectAction(QStringLiteral("ObjectGrant"), [](SessionWindow *list) {
        if (!list->SelectedObjects().isEmpty())
            TfrmGrant::Open(list);
    });
    RegisterObjectAction(QStringLiteral("ObjectComment"), OpenCommentCheck);
    RegisterObjectAction(QStringLiteral("ObjectMatrix"), [](SessionWindow *list) {
        if (list->SelectedObjects().isEmpty())
            return;
        // The matrix window belongs to the list's window and is added to the main window's
        // children only when there is a main window.
        auto *window = TluForm::Create<TfrmMatrix>(list->Window());
        if (MainWindow())
            MainWindow()->AddChild(window);
    });
    // Routine windows have no cross-reference page: their rows are passed over.
    RegisterObjectAction(QStringLiteral("ObjectCross"), [](SessionWindow *list) {
        list->ForEachSelected([list](const SessionObject &s) {
            if (HasCrossPage(s.kind))
                OpenObjectWindow(list, s.kind, s.schema, s.name, 3);
            return true;
        });
    });
    RegisterObjectAction(QStringLiteral("ObjectPaste"), [](SessionWindow *list) {
        PasteHost host;
        host.Session = &list->Session();
        host.Owner = list->Window();
        PasteObjects(list, host);
    });
    // A Failed outcome throws its message; true is returned only for Done and false for any other
    // outcome.
    SetConstraintDropper([](SessionWindow *list, const QString &schema, const QString &constraint,
                            const QString &table) {
        DialogCompileHost host;
        host.Session = &list->Session();
        host.Owner = list->Window();
        const TableCompileResult result =
            DropTableConstraint(list, schema, constraint, table, host);
        if (result.outcome == TableCompileResult::Failed)
            throw ELuError(result.Message);
        return result.outcome == TableCompileResult::Done;
    });
    // The tool handler is set only when a main window exists.
    if (TluMainWindow *main = MainWindow())
        main->SetActionHandler(QStringLiteral("ToolScriptOption"), [] {
            RunGuarded([] { ScriptOptionsDialog(MainWidget()); });
        });
}
