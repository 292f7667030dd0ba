/*
 * The user definition window: a definition page with the name, two password fields, the CONNECT,
 * DBA and schema privilege boxes and a list of table privileges that can be revoked, plus a source
 * page holding the GRANT script. Loading fills the fields from LoadUserDefinition and keeps the
 * result in m_loaded, which Compile later compares with the boxes to build its statements. Compile
 * previews the statements with the password still masked, then runs them one at a time through
 * runUnmasked, which puts the typed password in only at that point and removes it from any error
 * text. Programmatic fills are bracketed by m_loading. InstallUserWindow registers the window and
 * its script for both plain users and the logon user.
 */
#include "admin/fuser.h"

#include "base/globals.h"
#include "base/luerror.h"
#include "base/mainwindow.h"
#include "base/openers.h"
#include "components/luforms.h"
#include "catalogue/objectkinds.h"
#include "components/lumemo.h"
#include "components/lusub.h"
#include "editors/ddlrun.h"
#include "editors/fddlexec.h"
#include "editors/objectlistactions.h"
#include "editors/sourcelines.h"
#include "editors/viewddl.h"
#include "session/dhirdb.h"
#include "session/quoting.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kKindWord = QStringLiteral("USER");
const QString kRegistryKey = QStringLiteral("GUI\\USER");
const QString kNameMissing = QStringLiteral("名前を入力して下さい。");
const QString kPasswordMismatch = QStringLiteral("パスワードが一致しません。");
const QString kNoChange = QStringLiteral("変更箇所が見つかりませんでした。");
const QString kAskRevoke = QStringLiteral("オブジェクト権限を取り消しますか？");
const QString kRevoked = QStringLiteral("権限を取り消しました。");
const QString kNotRevoked = QStringLiteral("次の権限は、サーバーで取り消されませんでした。");
const QString kAskDelete = QStringLiteral("オブジェクトを削除しますか？");
const QString kDeleted = QStringLiteral("オブジェクトが削除されました。");
// What the password fields of a loaded user hold: nothing typed.
const QString kUntypedPassword = QString(10, u' ');
// Item data role of lstObj: a string list of privilege, schema and table, in that order, which
// actRevokeExecute reads back by position.
constexpr int kPrivilegeRole = Qt::UserRole;
// Used as pagMain tab indexes, so they must follow the order in which buildUi adds the tabs: the
// definition tab first, then addSourcePage.
enum { pageDefine, pageSource };

// Runs one statement with the typed password in place of the mask; the server's message
// never carries the password back.
void runUnmasked(HiRDBSession &session, const QString &statement, const QString &password,
                 bool typed)
{
    // Only this one statement gets the password; the lines held by Compile keep the mask.
    const QString sql = UnmaskPasswords({statement}, password, typed).constFirst();
    try {
        session.ExecSQL(sql);
    } catch (const std::exception &e) {
        // The error is rethrown unchanged when no password was typed, or when the statement held
        // no mask to replace, because then the message cannot contain the password.
        if (!typed || sql == statement)
            throw;
        QString message = QString::fromUtf8(e.what());
        // The quoted form is replaced first so that its quotes go with it. The bare form follows,
        // but only for a password that is not all blanks.
        message.replace(QuoteName(password), PasswordMask());
        if (!password.trimmed().isEmpty())
            message.replace(password, PasswordMask());
        // The cleaned text comes back as ELuError, so callers see that type instead of the
        // original exception.
        throw ELuError(message);
    }
}

} // namespace

// buildUi must run before SetIsNew, showPage and ChangedIsNew, since those use txtName, chkConnect
// and the actions it creates.
TfrmUser::TfrmUser(QWidget *owner, const QString &name, int tab)
    : TfrmDefinition(owner, kKindWord, QString(), name)
{
    setObjectName(QStringLiteral("frmUser"));
    SetImageKind(okUser);
    buildUi();
    SetIsNew(name.isEmpty());
    // Any tab value other than 1, for example 0 or 2, opens the definition page.
    m_page = tab == 1 ? pageSource : pageDefine;
    showPage(m_page);
    ChangedIsNew();
}

TfrmUser::~TfrmUser() = default;

// InstallUserWindow uses the same text to find an open window, so it has to match the title that
// ChangedIsNew sets.
QString TfrmUser::CaptionFor(const QString &name, const QString &dataSource)
{
    if (name.isEmpty())
        return kKindWord + QStringLiteral(" - 新規");
    return kKindWord + QStringLiteral(" - ") + name + QStringLiteral(" @ ") + dataSource;
}

void TfrmUser::buildUi()
{
    // The user's own tool bar: no schema, no output menu.
    buildPlainFrame();

    tabDefine = new QWidget;
    auto *grid = new QGridLayout(tabDefine);
    auto edit = [this](const QString &name, bool password) {
        auto *e = new QLineEdit(tabDefine);
        e->setObjectName(name);
        if (password)
            e->setEchoMode(QLineEdit::Password);
        // textEdited fires only for typing, not for setText, so programmatic fills do not mark the
        // window changed.
        connect(e, &QLineEdit::textEdited, this, [this] { markChanged(); });
        return e;
    };
    auto check = [this](const QString &name, const QString &text) {
        auto *c = new QCheckBox(text, tabDefine);
        c->setObjectName(name);
        // toggled also fires for setChecked, which is why programmatic checks elsewhere are
        // wrapped in m_loading.
        connect(c, &QCheckBox::toggled, this, [this] { markChanged(); });
        return c;
    };
    txtName = edit(QStringLiteral("txtName"), false);
    txtPassword1 = edit(QStringLiteral("txtPassword1"), true);
    txtPassword2 = edit(QStringLiteral("txtPassword2"), true);
    chkConnect = check(QStringLiteral("chkConnect"), QStringLiteral("CONNECT権限"));
    chkDBA = check(QStringLiteral("chkDBA"), QStringLiteral("DBA権限"));
    chkSchema = check(QStringLiteral("chkSchema"), QStringLiteral("ｽｷｰﾏ定義権限"));
    lstObj = new QListWidget(tabDefine);
    lstObj->setObjectName(QStringLiteral("lstObj"));
    // Extended selection lets one revoke cover several table privileges.
    lstObj->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The revoke action becomes the list's right-click menu.
    lstObj->setContextMenuPolicy(Qt::ActionsContextMenu);
    actRevoke = new QAction(QStringLiteral("取消(&R)"), lstObj);
    lstObj->addAction(actRevoke);
    grid->addWidget(new QLabel(QStringLiteral("ユーザー名"), tabDefine), 0, 0);
    grid->addWidget(txtName, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("パスワード"), tabDefine), 1, 0);
    grid->addWidget(txtPassword1, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("パスワード(確認)"), tabDefine), 2, 0);
    grid->addWidget(txtPassword2, 2, 1);
    grid->addWidget(chkConnect, 3, 1);
    grid->addWidget(chkDBA, 4, 1);
    grid->addWidget(chkSchema, 5, 1);
    grid->addWidget(new QLabel(QStringLiteral("オブジェクト権限"), tabDefine), 6, 0);
    grid->addWidget(lstObj, 7, 0, 1, 2);
    grid->setRowStretch(7, 1);
    pagMain->addTab(tabDefine, QStringLiteral("定義情報"));
    addSourcePage();

    connect(actCompile, &QAction::triggered, this, [this] { RunGuarded([this] { Compile(); }); });
    connect(actRefresh, &QAction::triggered, this, [this] { RunGuarded([this] { Reload(); }); });
    connect(actDelete, &QAction::triggered, this,
            [this] { RunGuarded([this] { actDeleteExecute(); }); });
    connect(actExit, &QAction::triggered, this, [this] { CloseDefinition(this); });
    connect(actRevoke, &QAction::triggered, this,
            [this] { RunGuarded([this] { actRevokeExecute(); }); });
    connect(lstObj, &QListWidget::itemSelectionChanged, this, [this] { updateActions(); });
    // Tab switches go through pageChanged, which may refuse to leave the page or may reload.
    connect(pagMain, &QTabWidget::currentChanged, this,
            [this](int index) { RunGuarded([this, index] { pageChanged(index); }); });
}

void TfrmUser::AfterCreate()
{
    // 480 by 420 is the default size when nothing was saved under kRegistryKey.
    RestoreDefinitionSize(this, kRegistryKey, 480, 420);
    m_loading = true;
    // CONNECT starts checked for every user; for a new user the box is then disabled by
    // ChangedIsNew.
    chkConnect->setChecked(true);
    m_loading = false;
    if (!IsNew()) {
        txtName->setText(m_name);
        LoadDefinition();
    } else if (m_page == pageSource) {
        m_loading = true;
        txtSource->setText(GrantScript().join(u'\n'));
        m_loading = false;
    }
    // The initial fill does not count as an edit.
    SetIsChanged(false);
    updateActions();
}

void TfrmUser::BeforeClose()
{
    SaveDefinitionSize(this, kRegistryKey);
}

void TfrmUser::ChangedIsNew()
{
    setWindowTitle(
        CaptionFor(IsNew() ? QString() : m_name, session() ? session()->Database() : QString()));
    SetTaskCaption(IsNew() ? QStringLiteral("新規") : m_name);
    txtName->setEnabled(IsNew());
    // A new user always gets CONNECT with its password.
    chkConnect->setEnabled(!IsNew());
    if (IsNew())
        txtName->setFocus();
    updateActions();
}

void TfrmUser::updateActions()
{
    actDelete->setEnabled(!IsNew());
    // Compile stays available on the source page even with nothing changed, so the source text can
    // be run as it is.
    actCompile->setEnabled(IsChanged() || IsNew() || pagMain->currentIndex() == pageSource);
    actRevoke->setEnabled(!IsNew() && !lstObj->selectedItems().isEmpty());
}

// An empty field, or exactly the ten-space placeholder set by fill, counts as untyped. So a
// password typed as ten spaces is treated as untyped.
bool TfrmUser::passwordTyped() const
{
    const QString text = txtPassword1->text();
    return !text.isEmpty() && text != kUntypedPassword;
}

// Pairs the privileges loaded from the server (and whether the schema exists) with the boxes as
// they are now; UserChangeStatements and UserRevocations derive their statements from this
// difference.
UserChange TfrmUser::currentChange(const QString &name) const
{
    UserChange change;
    change.name = name;
    change.isNew = IsNew();
    change.loaded = m_loaded.Privileges;
    change.schemaExists = m_loaded.SchemaExists;
    change.wanted = {chkConnect->isChecked(), chkDBA->isChecked(), chkSchema->isChecked()};
    change.passwordTyped = passwordTyped();
    return change;
}

QStringList TfrmUser::GrantScript() const
{
    // A loaded user's name comes from m_name, since txtName is read-only then.
    const QString name = IsNew() ? txtName->text().trimmed() : m_name;
    // In script mode the password is never included, even when one was typed.
    return SeparatedStatements(UserGrantScript(name, !ScriptMode() && passwordTyped(),
                                               chkDBA->isChecked(), chkSchema->isChecked()),
                               Option.Separator);
}

void TfrmUser::fillTablePrivileges(const QList<TablePrivilege> &tables)
{
    lstObj->clear();
    for (const TablePrivilege &p : tables) {
        auto *item = new QListWidgetItem(TablePrivilegeText(p), lstObj);
        // The three parts are stored separately so the revoke can be rebuilt without parsing the
        // display text.
        item->setData(kPrivilegeRole, QStringList{p.privilege, p.schema, p.table});
    }
}

void TfrmUser::fill(const UserDefinition &user)
{
    m_loading = true;
    // The placeholder shows something in the fields while passwordTyped still reports false until
    // the user types.
    txtPassword1->setText(kUntypedPassword);
    txtPassword2->setText(kUntypedPassword);
    chkConnect->setChecked(true);
    chkDBA->setChecked(user.Privileges.dba);
    chkSchema->setChecked(user.Privileges.schema);
    fillTablePrivileges(user.Tables);
    m_loading = false;
}

bool TfrmUser::LoadDefinition()
{
    HiRDBSession *s = session();
    // A new user has nothing to load: returns false.
    if (!s || IsNew())
        return false;
    const std::optional<UserDefinition> user = LoadUserDefinition(*s, m_name);
    if (!user) {
        reportLoadFailure();
        return false;
    }
    // m_loaded is kept for the change computation in Compile and for the schema privilege used by
    // delete.
    m_loaded = *user;
    fill(m_loaded);
    showLoadedSource(pageSource, [this] { return GrantScript(); });
    SetIsChanged(false);
    updateActions();
    return true;
}

void TfrmUser::pageChanged(int index)
{
    // Guards against re-entry while a page switch is being driven programmatically.
    if (m_switching)
        return;
    if (!leavePage())
        return;
    m_page = index;
    // For a new user the source is rebuilt from the fields each time the source page is shown. For
    // an existing user, every switch reloads from the server and refills both pages.
    if (IsNew()) {
        if (index == pageSource) {
            m_loading = true;
            txtSource->setText(GrantScript().join(u'\n'));
            m_loading = false;
        }
    } else {
        LoadDefinition();
    }
    updateActions();
}

bool TfrmUser::refuse(const QString &message)
{
    // Always returns false, so callers can return its result directly.
    ShowMsg(message, mfOk | mfIconWarning);
    if (!IsNew())
        LoadDefinition();
    return false;
}

void TfrmUser::Compile()
{
    // beginCompile gives null when compiling cannot start, and Compile then stops.
    HiRDBSession *s = beginCompile();
    if (!s)
        return;
    const QString name = IsNew() ? txtName->text().trimmed() : m_name;
    if (name.isEmpty()) {
        ShowMsg(kNameMissing, mfOk | mfIconWarning);
        txtName->setFocus();
        return;
    }
    if (txtPassword1->text() != txtPassword2->text()) {
        ShowMsg(kPasswordMismatch, mfOk | mfIconWarning);
        txtPassword1->setFocus();
        return;
    }
    const UserChange change = currentChange(name);
    const QString separator = Option.Separator;
    QStringList lines;
    // On the source page an existing user first gets the revocations derived from the boxes, then
    // the source text lines as typed.
    if (pagMain->currentIndex() == pageSource) {
        if (!IsNew())
            lines = SeparatedStatements(UserRevocations(change), separator);
        lines << SourceTextLines(txtSource->text());
    } else {
        try {
            lines = SeparatedStatements(UserChangeStatements(change), separator);
        } catch (const ELuError &e) {
            // A new user without a password.
            ShowMsg(QString::fromUtf8(e.what()), mfOk | mfIconWarning);
            txtPassword1->setFocus();
            return;
        }
    }
    // Lines that hold only blanks and separators mean nothing changed; a loaded user is reloaded
    // through refuse.
    if (OnlyBlankLines(lines, separator)) {
        refuse(kNoChange);
        return;
    }
    const QString password = txtPassword1->text();
    const bool typed = passwordTyped();
    // Only checks that the mask can be replaced, throwing away the result. The real substitution
    // happens per statement in runUnmasked, so the preview and result.Statements never show the
    // password.
    auto passwordsPlaced = [&] {
        try {
            UnmaskPasswords(lines, password, typed);
            return true;
        } catch (const ELuError &e) {
            return refuse(QString::fromUtf8(e.what()));
        }
    };
    if (!passwordsPlaced())
        return;
    DialogCompileHost host;
    host.Session = s;
    host.Owner = this;
    TableCompileResult result;
    // When the preview is declined, the default result, not marked as run, is reported.
    if (!host.Preview(lines, QString(), name)) {
        compileFinished(result, QString(), name);
        return;
    }
    // The preview may have been edited.
    if (!passwordsPlaced())
        return;
    std::function<void(bool)> snapshot;
    auto *list = ObjectList();
    if (list && !IsNew()) {
        // A copy of the loaded definition gives the before-script, and a fresh load after the run
        // gives the after-script.
        const UserDefinition loaded = m_loaded;
        snapshot = ObjectSnapshot(
            list, okUser, name, name, [loaded] { return UserScript(loaded, Option.Separator); },
            [list, name] {
                const std::optional<UserDefinition> now = LoadUserDefinition(list->Session(), name);
                return now ? UserScript(*now, Option.Separator) : QStringList();
            });
    }
    result.Statements = lines;
    // The snapshot is taken with true before the run, and with false only after a run that
    // finished without errors.
    if (!IsNew() && snapshot)
        snapshot(true);
    DdlScriptRun run(lines, separator, [s, password, typed](const QString &statement) {
        runUnmasked(*s, statement, password, typed);
    });
    // Cancelling the run cancels the statement on the session.
    run.Cancel = [s] { s->Cancel(); };
    result.Ran = true;
    host.Run(run);
    result.Errors = run.ErrorCount();
    // Done needs both a finished run and zero errors. Anything else is Failed, with the run's
    // failure text as the message.
    if (run.Finished() && run.ErrorCount() == 0) {
        result.outcome = TableCompileResult::Done;
        if (snapshot)
            snapshot(false);
    } else {
        result.outcome = TableCompileResult::Failed;
        result.Message = RunFailureText(run).join(u'\n');
    }
    compileFinished(result, QString(), name);
}

void TfrmUser::actDeleteExecute()
{
    HiRDBSession *s = session();
    if (!s || IsNew())
        return;
    // The default button is No.
    if (ShowMsg(kAskDelete, mfYesNo | mfIconQuestion | mfDefButton2) != mrYes)
        return;
    // A failing statement throws out of the loop, so the later statements are skipped, the window
    // stays open and the success message is not shown.
    for (const QString &sql : UserDeleteStatements(m_name, m_loaded.SchemaPrivilege))
        s->ExecSQL(sql);
    ShowMsg(kDeleted, mfOk | mfIconInformation);
    SetIsChanged(false);
    ReloadObjectList(this);
    CloseDefinition(this);
}

void TfrmUser::actRevokeExecute()
{
    HiRDBSession *s = session();
    const QList<QListWidgetItem *> selected = lstObj->selectedItems();
    if (!s || IsNew() || selected.isEmpty())
        return;
    if (ShowMsg(kAskRevoke, mfYesNo | mfIconQuestion) != mrYes)
        return;
    // The selection is copied before running anything, because fillTablePrivileges later clears
    // the items.
    QList<TablePrivilege> privileges;
    for (const QListWidgetItem *item : selected) {
        const QStringList p = item->data(kPrivilegeRole).toStringList();
        privileges.append({p.value(0), p.value(1), p.value(2)});
    }
    // The first failure ends the loop through the standard error box.
    QStringList warnings;
    for (const TablePrivilege &p : privileges) {
        s->ExecSQL(TablePrivilegeRevoke(p, m_name));
        if (!s->LastWarnings().isEmpty())
            warnings << s->LastWarnings();
    }
    // The list is rebuilt from the server instead of just dropping the revoked rows, so what is
    // shown matches the dictionary.
    const QList<TablePrivilege> now = LoadUserTablePrivileges(*s, m_name);
    m_loading = true;
    fillTablePrivileges(now);
    m_loading = false;
    updateActions();
    // A REVOKE the server accepts may revoke nothing (one granted by another grantor): say
    // what the dictionary still holds.
    QStringList kept;
    for (const TablePrivilege &p : privileges) {
        // Depends on TablePrivilege equality over privilege, schema and table.
        if (now.contains(p))
            kept << TablePrivilegeText(p);
    }
    if (!kept.isEmpty()) {
        warnings.removeDuplicates();
        ShowMsg(kNotRevoked + u'\n' + kept.join(u'\n') +
                    (warnings.isEmpty() ? QString() : u'\n' + warnings.join(u'\n')),
                mfOk | mfIconError);
        return;
    }
    ShowMsg(kRevoked, mfOk | mfIconInformation);
}

void InstallUserWindow()
{
    // One script writer serves both kinds and yields an empty list when the user cannot be loaded.
    const ObjectScriptWriter script = [](SessionWindow *list, const QString &, const QString &name) {
        const std::optional<UserDefinition> user = LoadUserDefinition(list->Session(), name);
        return user ? UserScript(*user, Option.Separator) : QStringList();
    };
    for (const int kind : {int(okUser), int(okLogonUser)}) {
        RegisterObjectWindow(
            kind, [kind](SessionWindow *list, const QString &, const QString &name, int tab, int) {
                // An existing user whose window is already open is only activated; a new user
                // always gets a new window.
                if (!name.isEmpty() &&
                    ActivateOpenDefinition("TfrmUser",
                                           TfrmUser::CaptionFor(name, list->Session().Database())))
                    return;
                auto *window = TluForm::Create<TfrmUser>(list->Window(), name, tab);
                // Replaces the okUser image set in the constructor, so the logon user keeps its
                // own kind.
                window->SetImageKind(kind);
                if (MainWindow())
                    MainWindow()->AddChild(window);
            });
        RegisterObjectScript(kind, script);
    }
}
