/*
 * Builds the object list window's context menu and runs its actions on the selected rows.
 * FillObjectMenu builds a fresh menu at each opening from showObjectMenu. Most entries carry an
 * action name that RunObjectAction sends to a local method, to a handler registered under that
 * name, or to the "not available" message. Opening, deleting, copying, adding to the workspace,
 * user commands and reports all work from the current selection. Deletion also reads routine
 * parameters and constraint tables from the MASTER dictionary through m_session.
 */
#include "catalogue/fobject.h"
#include "catalogue/objectrows.h"

#include "base/globals.h"
#include "base/mainwindow.h"
#include "base/usercmdorder.h"
#include "base/workspace.h"
#include "catalogue/objectactions.h"
#include "catalogue/objectkinds.h"
#include "catalogue/usercommand.h"
#include "components/luimages.h"
#include "components/luprint.h"
#include "components/lusub.h"
#include "session/quoting.h"
#include "session/sessionwork.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QTreeWidget>

// The object menu of the object list window and the actions it runs on the selected rows.

namespace {

const QString kDeleteQuestion = QStringLiteral("オブジェクトを削除しますか？");
const QString kDeleted = QStringLiteral("オブジェクトが削除されました。");
const QString kNotDeleted =
    QStringLiteral("次のオブジェクトは削除できないため、一覧に残しています。");
// Parameter types of every overload of a routine, in parameter order; used for a function row that
// has no SPECIFIC_NAME.
const QString kRoutineParams = QStringLiteral(
    "SELECT DATA_TYPE ,DATA_LENGTH,LOB_LENGTH,LOB_LENGTH_TYPE FROM MASTER.SQL_ROUTINE_PARAMS "
    "WHERE 0 = 0 AND ROUTINE_SCHEMA = :OWNER AND ROUTINE_NAME = :NAME ORDER BY PARAMETER_NO ASC  "
    "WITHOUT LOCK ");
// The parameters of one overload.
const QString kOverloadParams = QStringLiteral(
    "SELECT DATA_TYPE ,DATA_LENGTH,LOB_LENGTH,LOB_LENGTH_TYPE FROM MASTER.SQL_ROUTINE_PARAMS "
    "WHERE 0 = 0 AND ROUTINE_SCHEMA = :OWNER AND ROUTINE_NAME = :NAME AND SPECIFIC_NAME = "
    ":SPECIFIC ORDER BY PARAMETER_NO ASC  WITHOUT LOCK ");

} // namespace

// tab picks the page each window opens on; each object's specific name is passed along with its
// kind, schema and name.
void TfrmObject::openSelected(int tab)
{
    for (const Selected &s : SelectedObjects())
        OpenObjectWindow(this, s.kind, s.schema, s.name, tab, 0, s.specific);
}

void TfrmObject::RunUserCommand(const QString &name)
{
    const std::optional<UserCommand> command = LoadUserCommand(name);
    if (!command)
        return; // an unreadable command file ends the command silently
    // Dialog asks once, before any object is touched, and any answer but Yes ends the command.
    if (command->Dialog &&
        ShowMsg(name + QStringLiteral(" を実行しますか？"), mfYesNo | mfIconQuestion) != mrYes)
        return;
    const QString done = QStringLiteral("コマンドを実行しました。");
    const SqlWindowOpener openSql = RegisteredSqlWindowOpener();
    // The SQL goes to an SQL window only when the command asks for one and an opener is
    // registered; otherwise it runs directly on this session.
    const bool inWindow = command->SqlWindow && openSql;
    // With no '&' the SQL is run or opened exactly once, whatever the selection; with one it is
    // expanded and run once per selected object.
    if (!HasUserCommandVariables(command->SQL)) {
        if (inWindow) {
            openSql(this, command->SQL);
            return;
        }
        try {
            m_session.ExecSQL(command->SQL);
        } catch (const std::exception &) {
            // errors are ignored for a command without variables
        }
        ShowMsg(done, mfOk | mfIconInformation);
        return;
    }
    // Row texts are paired with the objects by position: the n-th visited object takes the n-th
    // text list, and value() gives an empty list past the end.
    const QList<QStringList> texts = SelectedRowTexts();
    int row = 0;
    bool stopped = false;
    ForEachSelected([&](const Selected &object) {
        const QStringList columns = texts.value(row++);
        // Column 0 is left out, so &1 stands for the second column of the row; NAME, OWNER and
        // TYPE come from the object itself.
        const QString sql = UserCommandText(
            command->SQL, {object.name, object.schema, NameOfKind(object.kind), columns.mid(1)});
        // Each expanded statement opens its own SQL window, and the walk goes on to the next
        // object.
        if (inWindow) {
            openSql(this, sql);
            return true;
        }
        try {
            m_session.ExecSQL(sql);
        } catch (const std::exception &e) {
            // IgnoreErrors skips the failing object and goes on; otherwise the error and the
            // failing SQL are shown, and returning false ends the walk with stopped set.
            if (command->IgnoreErrors)
                return true;
            ShowMsg(QString::fromUtf8(e.what()) + QStringLiteral("\r\n\r\n") + sql,
                    mfOk | mfIconError);
            stopped = true;
            return false;
        }
        return true;
    });
    // The closing message appears only for direct execution that ran to the end.
    if (!inWindow && !stopped)
        ShowMsg(done, mfOk | mfIconInformation);
}

void TfrmObject::RunReport(const QString &name)
{
    RunObjectListReport(this, name);
}

void TfrmObject::openDataWithCount()
{
    int count = 0;
    // Nothing happens with no selection or when the count prompt is not accepted; the one count
    // applies to every selected object, each opened on tab 2, the data tab.
    if (lstObject->selectedItems().isEmpty() || !AskRecordCount(count))
        return;
    for (const Selected &s : SelectedObjects())
        OpenObjectWindow(this, s.kind, s.schema, s.name, 2, count);
}

void TfrmObject::deleteSelected()
{
    // List order, not selection order, so the objects are dropped top to bottom as shown.
    const QList<QTreeWidgetItem *> rows = SelectedInListOrder(lstObject);
    if (rows.isEmpty() || ShowMsg(kDeleteQuestion, mfYesNo | mfIconQuestion) != mrYes)
        return;
    QStringList kept; // objects without a DROP statement stay in the list and are named
    for (QTreeWidgetItem *row : rows) {
        const int kind = row->data(0, KindRole).toInt();
        const QString schema = row->text(1);
        const QString name = row->text(0);
        // Stays empty except for functions, whose DROP needs the parameter types.
        QString signature;
        if (kind == okFunction) {
            std::vector<RoutineParamType> params;
            // The overload of this row: another overload's parameters would drop that one.
            const QString specific = row->data(0, SpecificRole).toString();
            TluSQLQuery &q =
                specific.isEmpty()
                    ? m_session.OpenSQLParams(kRoutineParams, {schema, name})
                    : m_session.OpenSQLParams(kOverloadParams, {schema, name, specific});
            // Each parameter row adds its type, length and LOB length; FunctionSignature turns
            // these, in PARAMETER_NO order, into the signature passed to DropObjectSQL.
            for (; !q.Eof(); q.Next())
                params.push_back({q.AsString(0), q.AsString(1), q.AsString(2)});
            q.Close();
            signature = FunctionSignature(params);
        }
        if (kind == okConstraint) {
            // A constraint goes with a re-creation of its table.
            const QString table = constraintTable(schema, name);
            const ConstraintDropper drop = RegisteredConstraintDropper();
            // With no owning table found or no dropper registered, the constraint is kept and
            // named in the closing message.
            if (table.isEmpty() || !drop) {
                kept << schema + u'.' + name;
                continue;
            }
            // A dropper returning false stops the whole loop; the rows handled before it are
            // already gone from the list.
            if (!drop(this, schema, name, table))
                break; // cancelled: the rest stays
            // Deleting the item removes its row from lstObject.
            delete row;
            continue;
        }
        const QString sql = DropObjectSQL(kind, schema, name, signature);
        // An empty statement means DropObjectSQL gives no DROP for this kind; the row stays and is
        // named.
        if (sql.isEmpty()) {
            kept << schema + u'.' + name;
            continue;
        }
        // The first failure is shown by the caller's error box and ends the action; the
        // rows dropped so far are gone from the list.
        m_session.ExecSQL(sql);
        delete row;
    }
    // Reached after a full pass or a cancelled constraint drop; kept lists each object as
    // schema.name on its own line, e.g. HR.EMP_PK.
    showCount();
    if (kept.isEmpty())
        ShowMsg(kDeleted, mfOk | mfIconInformation);
    else
        ShowMsg(kDeleted + QStringLiteral("\r\n") + kNotDeleted + QStringLiteral("\r\n") +
                    kept.join(QStringLiteral("\r\n")),
                mfOk | mfIconInformation);
}

// Returns the table a constraint belongs to, trimmed of surrounding blanks, or an empty string
// when the dictionary has no row for it.
QString TfrmObject::constraintTable(const QString &schema, const QString &constraint)
{
    TluSQLQuery &q = m_session.OpenSQLParams(
        QStringLiteral("SELECT TABLE_NAME FROM MASTER.SQL_TABLE_CONSTRAINTS WHERE "
                       "CONSTRAINT_SCHEMA = :OWNER AND CONSTRAINT_NAME = :NAME WITHOUT LOCK"),
        {schema, constraint});
    const QString table = q.Eof() ? QString() : q.AsString(0).trimmed();
    q.Close();
    return table;
}

void TfrmObject::OpenObject(int kind, const QString &schema, const QString &name, int tab,
                            int rowCount)
{
    OpenObjectWindow(this, kind, schema, name, tab, rowCount);
}

void TfrmObject::RunObjectAction(const QString &name)
{
    // Every action runs inside RunGuarded; names not matched here, such as ObjectExec or
    // ObjectScript, go to a handler registered under that name, and without one the "not
    // available" message is shown.
    RunGuarded([&] {
        if (name == QLatin1String("ObjectOpen"))
            openSelected(Option.OpenMode);
        else if (name == QLatin1String("ObjectOpenDefine"))
            openSelected(0);
        else if (name == QLatin1String("ObjectOpenSource"))
            openSelected(1);
        else if (name == QLatin1String("ObjectOpenData"))
            openSelected(2);
        else if (name == QLatin1String("ObjectDelete"))
            deleteSelected();
        else if (name == QLatin1String("ObjectCopy"))
            copySelected();
        else if (name == QLatin1String("ObjectWorkSpace"))
            addToWorkSpace();
        else if (name == QLatin1String("ObjectNew")) {
            // Does nothing when SelectedKindNode gives zero.
            if (const int kind = SelectedKindNode())
                NewObject(kind);
        } else if (name == QLatin1String("ObjectOpenDataTop"))
            openDataWithCount();
        else if (name == QLatin1String("ObjectGrep"))
            RunGrep(this, cmbFind->currentText(), GrepListOf(this));
        else if (name == QLatin1String("ObjectPrint")) {
            // Printing needs a selection; SelectedRowsText is handed over as a callback for the
            // dialog to call.
            if (!lstObject->selectedItems().isEmpty())
                PrintTextDialog(this, QStringLiteral("選択したオブジェクト"),
                                [this] { return SelectedRowsText(); });
        } else if (const auto handler = RegisteredObjectAction(name))
            handler(this);
        else
            ShowMsg(kNotAvailable, mfOk | mfIconInformation);
    });
}

void TfrmObject::NewObject(int kind)
{
    OpenObjectWindow(this, kind, SessionUser(), QString(), 0);
}

// Fills menu from scratch. Entries added through add run through RunObjectAction by name, while
// the new-kind, user command and report entries call their methods directly inside RunGuarded; any
// gates the entries that need a selection.
void TfrmObject::FillObjectMenu(QMenu &menu)
{
    const bool any = !lstObject->selectedItems().isEmpty();
    // Adds one entry that runs action; its shortcut is the main window's key for that action, and
    // ObjectDelete shows the key of EditDelete.
    auto add = [&](QMenu *to, const QString &text, const QString &action, bool enabled) {
        QAction *a = to->addAction(text);
        a->setEnabled(enabled);
        // The menu is built at each opening, so it shows the keys the options dialog set last.
        if (TluMainWindow *main = MainWindow())
            a->setShortcut(main->ShortcutOf(
                action == QLatin1String("ObjectDelete") ? QStringLiteral("EditDelete") : action));
        // The action name is captured by value because the connection outlives this call of add.
        connect(a, &QAction::triggered, this, [this, action] { RunObjectAction(action); });
        return a;
    };
    // A kind node offers its own kind; elsewhere every kind is offered.
    if (const int kind = SelectedKindNode()) {
        add(&menu, QStringLiteral("新規作成(&N)"), QStringLiteral("ObjectNew"), true)
            ->setIcon(KindIcon(kind));
    } else {
        QMenu *sub = menu.addMenu(QStringLiteral("新規オブジェクト"));
        // The enabled flags are read from the session when the menu is built: the routine kinds
        // need HasRoutines, and sequences need a server version at or above the given number.
        const struct
        {
            const char *text;
            int kind;
            bool enabled;
        } kinds[] = {
            {"テーブル", okTable, true},
            {"インデックス", okIndex, true},
            {"ビュー", okView, true},
            {"プロシージャ", okProcedure, m_session.HasRoutines},
            {"ファンクション", okFunction, m_session.HasRoutines},
            {"タイプ", okType, m_session.HasRoutines},
            {"トリガー", okTrigger, m_session.HasRoutines},
            {"シーケンス", okSequence, m_session.ServerVersion >= 90002},
            {"制約", okConstraint, true},
        };
        for (const auto &k : kinds) {
            QAction *a = sub->addAction(KindIcon(k.kind), QString::fromUtf8(k.text));
            a->setEnabled(k.enabled);
            const int kind = k.kind;
            // kind is copied out so that each lambda holds its own value rather than a reference
            // to the loop entry.
            connect(a, &QAction::triggered, this,
                    [this, kind] { RunGuarded([this, kind] { NewObject(kind); }); });
        }
    }
    menu.addSeparator();
    add(&menu, QStringLiteral("開く(&O)"), QStringLiteral("ObjectOpen"), any);
    add(&menu, QStringLiteral("定義情報を開く"), QStringLiteral("ObjectOpenDefine"), any);
    add(&menu, QStringLiteral("ソースを開く"), QStringLiteral("ObjectOpenSource"), any);
    add(&menu, QStringLiteral("データを開く"), QStringLiteral("ObjectOpenData"), any);
    add(&menu, QStringLiteral("データを開く(件数指定)"), QStringLiteral("ObjectOpenDataTop"), any);
    add(&menu, QStringLiteral("実行(&E)"), QStringLiteral("ObjectExec"), any);
    menu.addSeparator();
    add(&menu, QStringLiteral("スクリプト出力(&S)"), QStringLiteral("ObjectScript"), any);
    add(&menu, QStringLiteral("印刷(&P)"), QStringLiteral("ObjectPrint"), any);
    add(&menu, QStringLiteral("全文検索"), QStringLiteral("ObjectGrep"), true);
    menu.addSeparator();
    add(&menu, QStringLiteral("相関 - クロスリファレンス(&F)"), QStringLiteral("ObjectCross"), any);
    add(&menu, QStringLiteral("マトリックス表(&M)"), QStringLiteral("ObjectMatrix"), any);
    add(&menu, QStringLiteral("ER図(&R)"), QStringLiteral("ObjectERDiagram"), true);
    add(&menu, QStringLiteral("権限(&G)"), QStringLiteral("ObjectGrant"), any);
    add(&menu, QStringLiteral("統計情報(&A)"), QStringLiteral("ObjectAnalyze"), any);
    // Comment check is enabled when at least one selected object is a procedure or a function.
    bool routine = false;
    for (const Selected &s : SelectedObjects())
        routine = routine || s.kind == okProcedure || s.kind == okFunction;
    add(&menu, QStringLiteral("コメントチェック(&O)"), QStringLiteral("ObjectComment"), routine);
    add(&menu, QStringLiteral("ロード(&L)"), QStringLiteral("ObjectLoad"), true);
    add(&menu, QStringLiteral("エクスポート(&R)"), QStringLiteral("ObjectExport"), any);
    menu.addSeparator();
    add(&menu, QStringLiteral("コピー(&C)"), QStringLiteral("ObjectCopy"), any);
    // Paste is enabled whenever something has been copied, with or without a selection.
    add(&menu, QStringLiteral("貼り付け(&V)"), QStringLiteral("ObjectPaste"),
        !CopyList().isEmpty());
    add(&menu, QStringLiteral("削除(&D)"), QStringLiteral("ObjectDelete"), any);
    menu.addSeparator();
    QMenu *commands = menu.addMenu(QStringLiteral("ユーザー定義コマンド(&U)"));
    // Each user command becomes an entry named after it, enabled only with a selection; the
    // submenu is disabled when there are no commands.
    for (const TluCommandEntry &c : ListUserCommands()) {
        QAction *a = commands->addAction(c.Name);
        a->setEnabled(any);
        const QString name = c.Name;
        connect(a, &QAction::triggered, this,
                [this, name] { RunGuarded([this, name] { RunUserCommand(name); }); });
    }
    commands->setEnabled(!commands->isEmpty());
    // Built at each opening, so it follows the definition files as the main menu does.
    QMenu *reportEntries = menu.addMenu(QStringLiteral("レポート出力(&X)"));
    // Report entries follow the same rules as the user commands.
    for (const QString &name : ReportDefinitionNames()) {
        QAction *a = reportEntries->addAction(name);
        a->setEnabled(any);
        connect(a, &QAction::triggered, this,
                [this, name] { RunGuarded([this, name] { RunReport(name); }); });
    }
    reportEntries->setEnabled(!reportEntries->isEmpty());
    add(&menu, QStringLiteral("ワークスペースに追加(&W)"), QStringLiteral("ObjectWorkSpace"), any);
}

void TfrmObject::copySelected()
{
    // The selection is stored first and then read back from CopiedObjects, so the clipboard gets
    // the stored names, one per line.
    SetCopiedObjects(SelectedObjects());
    QStringList names;
    for (const Selected &s : CopiedObjects())
        names << s.name;
    QGuiApplication::clipboard()->setText(names.join(u'\n'));
}

// One workspace entry per object, titled as name (schema), e.g. EMP (HR), and tagged with this
// window's session text.
QList<TluWorkSpace> TfrmObject::workSpaceEntries(const QList<Selected> &objects) const
{
    QList<TluWorkSpace> entries;
    for (const Selected &s : objects) {
        TluWorkSpace e;
        e.ObjectType = s.kind;
        e.Title = s.name + QStringLiteral(" (") + s.schema + u')';
        e.Schema = s.schema;
        e.ObjectName = s.name;
        e.Connect = SessionText();
        entries << e;
    }
    return entries;
}

// Returns 0 without a main window, and otherwise what AddToWorkSpace returns for the entries.
int TfrmObject::addToWorkSpace()
{
    TluMainWindow *main = MainWindow();
    if (!main)
        return 0;
    return main->AddToWorkSpace(workSpaceEntries(SelectedObjects()));
}

// pos arrives in lstObject viewport coordinates and is mapped to the screen; the menu and its
// actions live only for this exec call.
void TfrmObject::showObjectMenu(const QPoint &pos)
{
    QMenu menu(this);
    FillObjectMenu(menu);
    menu.exec(lstObject->viewport()->mapToGlobal(pos));
}

// Runs through a registered executor; without one, only the "not available" message appears.
void TfrmObject::ExecObject(int kind, const QString &schema, const QString &name)
{
    if (const ObjectExecutor exec = RegisteredObjectExecutor())
        exec(this, kind, schema, name);
    else
        ShowMsg(kNotAvailable, mfOk | mfIconInformation);
}
