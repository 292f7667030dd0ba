/*
 * A listing of all users read from MASTER.SQL_USERS, sorted by name, with the session's logon user
 * marked by its own kind and icon. From it the user can open or create user windows, write scripts
 * for the selected users, or delete them. Refresh runs after deletion, and the object list is
 * reloaded too. Reading, script output and deletion all run under a SessionWorkScope, and Escape
 * stops the reading loop, the script loop and the deletion loop. InstallUserListWindow opens the
 * window only for a DBA session.
 */
#include "admin/fuserlist.h"

#include "admin/userddl.h"
#include "admin/userdef.h"
#include "base/globals.h"
#include "base/luerror.h"
#include "base/mainwindow.h"
#include "base/openers.h"
#include "components/luforms.h"
#include "session/dhirdb.h"
#include "catalogue/objectkinds.h"
#include "components/luimages.h"
#include "components/lusub.h"
#include "editors/fscriptoption.h"
#include "editors/objectlistactions.h"
#include "editors/scriptoutput.h"
#include "session/sessionwork.h"

#include <QScopeGuard>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kNoPrivilege = QStringLiteral("権限が不足している為、情報を表示する事が出来ません。");
const QString kAskDelete = QStringLiteral("オブジェクトを削除しますか？");
const QString kDeleted = QStringLiteral("オブジェクトが削除されました。");
const QString kScriptWritten = QStringLiteral("スクリプトが出力されました。");
const QString kScriptNotWritten =
    QStringLiteral("\r\n次のオブジェクトはスクリプトを出力できないため、出力していません。\r\n");
// Five columns in header order: the constant 'Y' fills CONNECT for every user, and the creation
// time is reformatted from YYYYMMDDHHMISS to YYYY/MM/DD HH:MI:SS.
const QString kUsersSql = QStringLiteral(
    "SELECT  USER_ID ,'Y' ,DBA_PRIVILEGE ,SCHEMA_PRIVILEGE ,"
    "VARCHAR_FORMAT(TIMESTAMP_FORMAT(CREATE_TIME, 'YYYYMMDDHHMISS'),'YYYY/MM/DD HH:MI:SS') "
    "CREATE_TIME FROM  MASTER.SQL_USERS WITHOUT LOCK ");
// Holds okUser or okLogonUser so that opening chooses the matching window kind.
constexpr int kKindRole = Qt::UserRole;

SessionWindow *objectList(const TluForm *form)
{
    return form->ObjectList();
}
} // namespace

TfrmUserList::TfrmUserList(QWidget *owner)
    : TfrmListingWindow(owner, QStringLiteral("ユーザー情報"), QStringLiteral("USERLIST"))
{
    setObjectName(QStringLiteral("frmUserList"));
    QToolButton *btnNew = addButton(QStringLiteral("btnNew"), QStringLiteral("新規(&N)"));
    QToolButton *btnOpen = addButton(QStringLiteral("btnOpen"), QStringLiteral("開く(&O)"));
    QToolButton *btnScript =
        addButton(QStringLiteral("btnScript"), QStringLiteral("スクリプト出力(&S)"));
    // Kept as a member because updateActions enables it by the selection.
    btnDelete = addButton(QStringLiteral("btnDelete"), QStringLiteral("削除(&D)"));
    QToolButton *btnRefresh = addButton(QStringLiteral("btnRefresh"), QStringLiteral("最新(&R)"));
    QToolButton *btnExit = addButton(QStringLiteral("btnExit"), QStringLiteral("終了(&X)"));
    lstUser = newList(this, QStringLiteral("lstUser"),
                      {QStringLiteral("ユーザー名"), QStringLiteral("CONNECT権限"),
                       QStringLiteral("DBA権限"), QStringLiteral("スキーマ定義権限"),
                       QStringLiteral("スキーマ作成日時")});
    lstUser->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout()->addWidget(lstUser);

    connect(btnNew, &QToolButton::clicked, this, [this] {
        RunGuarded([this] {
            if (SessionWindow *list = objectList(this))
                OpenObjectWindow(list, okUser, QString(), QString(), 0);
        });
    });
    connect(btnOpen, &QToolButton::clicked, this,
            [this] { RunGuarded([this] { actOpenExecute(); }); });
    connect(lstUser, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunGuarded([this] { actOpenExecute(); }); });
    connect(btnScript, &QToolButton::clicked, this,
            [this] { RunGuarded([this] { actScriptExecute(); }); });
    connect(btnDelete, &QToolButton::clicked, this,
            [this] { RunGuarded([this] { actDeleteExecute(); }); });
    connect(btnRefresh, &QToolButton::clicked, this, [this] { RunGuarded([this] { Refresh(); }); });
    connect(btnExit, &QToolButton::clicked, this, &QWidget::close);
    connect(lstUser, &QTreeWidget::itemSelectionChanged, this, [this] { updateActions(); });
    ObjectListChanged();
    updateActions();
}

void TfrmUserList::updateActions()
{
    btnDelete->setEnabled(!lstUser->selectedItems().isEmpty());
}

void TfrmUserList::Refresh()
{
    SessionWindow *list = objectList(this);
    // A session already busy with other work refuses the refresh, and the list keeps its old rows.
    if (list && RefuseRunUnderWork(&list->Session(), this))
        return;
    // The list is cleared even without an object list, leaving it empty.
    lstUser->clear();
    if (!list)
        return;
    HiRDBSession &session = list->Session();
    QList<QStringList> rows;
    {
        const SessionWorkScope work(&session, this);
        TluSQLQuery &q = session.OpenSQL(kUsersSql);
        // The query is closed when the block ends, also when reading throws.
        const auto closing = qScopeGuard([&q] { q.Close(); });
        ResetEscape();
        for (; !q.Eof(); q.Next()) {
            // Escape keeps the rows read so far, and those are shown.
            if (EscapePressed())
                break;
            QStringList row;
            for (int c = 0; c < 5; ++c)
                row << q.AsString(c).trimmed();
            rows << row;
        }
    }
    // Plain QString comparison, so the order is by code point: for example "B" comes before "a".
    std::sort(rows.begin(), rows.end(),
              [](const QStringList &a, const QStringList &b) { return a.first() < b.first(); });
    QStringList names;
    for (const QStringList &row : rows)
        names << row.first();
    // Finds which sorted row belongs to the session's user; only that row gets okLogonUser.
    const int logon = LogonUserIndex(names, session.UserID());
    for (int i = 0; i < rows.size(); ++i) {
        auto *item = new QTreeWidgetItem(lstUser, rows[i]);
        const int kind = i == logon ? okLogonUser : okUser;
        item->setIcon(0, KindIcon(kind));
        item->setData(0, kKindRole, kind);
    }
    for (int c = 0; c < lstUser->columnCount(); ++c)
        lstUser->resizeColumnToContents(c);
    updateActions();
}

void TfrmUserList::actOpenExecute()
{
    SessionWindow *list = objectList(this);
    if (!list)
        return;
    for (const QTreeWidgetItem *item : lstUser->selectedItems())
        OpenObjectWindow(list, item->data(0, kKindRole).toInt(), QString(), item->text(0), 0);
}

void TfrmUserList::actScriptExecute()
{
    QStringList users;
    for (const QTreeWidgetItem *item : lstUser->selectedItems())
        users << item->text(0);
    SessionWindow *list = objectList(this);
    if (users.isEmpty() || !list || RefuseRunUnderWork(&list->Session(), this))
        return;
    QString path;
    QString nameTable; // names objects, not users
    if (!ScriptOutputDialog(list, path, nameTable))
        return;
    // A blank path stops the output with an error box through RunGuarded.
    if (path.trimmed().isEmpty())
        throw ELuError(QStringLiteral("出力先を指定して下さい。"));
    if (!ConfirmScriptCaseClashes(users))
        return;
    // Each user is its own schema in the folders; the files stay inside the output folder.
    ScriptOutput output(ScriptOutputPlanFor(list, path));
    // If the loop throws, the guard still writes what was gathered and swallows any flush error,
    // so the original error is the one reported.
    auto flush = qScopeGuard([&output] {
        try {
            output.Flush();
        } catch (...) {
        }
    });
    const QString kindName = NameOfKind(okUser);
    QStringList notWritten;
    const SessionWorkScope work(&list->Session(), this);
    ResetEscape();
    for (int i = 0; i < users.size(); ++i) {
        if (EscapePressed())
            break;
        // Progress is counted from 1, for example 3 of 5 for the third user.
        if (TluMainWindow *main = MainWindow())
            main->ShowProgress(i + 1, int(users.size()));
        const std::optional<UserDefinition> user = LoadUserDefinition(list->Session(), users[i]);
        if (!user) {
            notWritten << users[i];
            // Users that cannot be loaded are named in the final message instead of stopping the
            // output.
            continue;
        }
        output.AddObject(user->Name, kindName, user->Name, UserScript(*user, Option.Separator));
        output.AddGrants(user->Name, kindName, user->Name,
                         UserTableGrantScript(*user, Option.Separator));
    }
    // On the normal path flushing runs unguarded, so a write error reaches the user.
    flush.dismiss();
    output.Flush();
    ShowMsg(notWritten.isEmpty()
                ? kScriptWritten
                : kScriptWritten + kScriptNotWritten + notWritten.join(QStringLiteral("\r\n")),
            mfOk | mfIconInformation);
}

void TfrmUserList::actDeleteExecute()
{
    const QList<QTreeWidgetItem *> selected = lstUser->selectedItems();
    SessionWindow *list = objectList(this);
    if (selected.isEmpty() || !list || RefuseRunUnderWork(&list->Session(), this))
        return;
    if (ShowMsg(kAskDelete, mfYesNo | mfIconQuestion) != mrYes)
        return;
    // Name and the SCHEMA_PRIVILEGE column are copied first, because Refresh in the guard clears
    // the items.
    QList<QPair<QString, QString>> users; // name, SCHEMA_PRIVILEGE
    for (const QTreeWidgetItem *item : selected)
        users.append({item->text(0), item->text(3)});
    // Runs on every exit, including Escape and a failing statement, so both lists show what is
    // actually left.
    const auto reload = qScopeGuard([this, list] {
        Refresh();
        list->ReloadList(false);
    });
    const SessionWorkScope work(&list->Session(), this);
    ResetEscape();
    for (int i = 0; i < users.size(); ++i) {
        if (EscapePressed())
            return;
        if (TluMainWindow *main = MainWindow())
            main->ShowProgress(i + 1, int(users.size()));
        for (const QString &sql : UserDeleteStatements(users[i].first, users[i].second))
            list->Session().ExecSQL(sql);
    }
    ShowMsg(kDeleted, mfOk | mfIconInformation);
}

void InstallUserListWindow()
{
    // Without a main window at install time, no handler is registered.
    if (TluMainWindow *main = MainWindow())
        main->SetActionHandler(QStringLiteral("AdminUser"), [] {
            RunGuarded([] {
                TluMainWindow *main = MainWindow();
                SessionWindow *session = main ? main->CurrentSession() : nullptr;
                auto *list = session;
                if (!list)
                    return;
                // Only a DBA session may open the list; others get the warning.
                if (!list->Session().IsDBA) {
                    ShowMsg(kNoPrivilege, mfOk | mfIconWarning);
                    return;
                }
                OpenListingWindow(TfrmUserList::staticMetaObject,
                                  [](QWidget *session) -> TfrmListingWindow * {
                                      return TluForm::Create<TfrmUserList>(session);
                                  });
            });
        });
}
