/*
 * Runs the load window, whose four tabs write an unload or load control file and run pdrorg or
 * pdload with one. Execute dispatches on the current tab to writeControlFile or runUtility. Each
 * of these reads the tab's controls into a settings struct, validates it with the loadcommands
 * checks, asks for confirmation and then saves the values into Option.Load. The drop-downs refill
 * from the current session every time they open. A utility run holds the session as work and
 * disables running and session switching. It goes through LoaderRun with a SessionCommandRunner
 * that issues the server commands on the session's connection.
 */
#include "admin/fload.h"

#include "admin/adminlistings.h"
#include "admin/loadcommands.h"
#include "admin/servercommand.h"
#include "base/globals.h"
#include "base/luregistry.h"
#include "base/mainwindow.h"
#include "base/openers.h"
#include "components/luforms.h"
#include "components/luplacement.h"
#include "components/lusub.h"
#include "session/dhirdb.h"
#include "session/sessionwork.h"
#include "sqlexec/sessioncombo.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace {

const QString kCaption = QStringLiteral("ロード");
// Fills the parallel-server drop-downs of both control-file tabs.
const QString kServersSql =
    QStringLiteral(" SELECT DISTINCT(SERVER_NAME) FROM MASTER.SQL_PHYSICAL_FILES WITHOUT LOCK ");
// One owner's base tables, excluding the MASTER and HiRDB schemas; FillTables reads column 1, the
// table name.
const QString kTablesSql =
    QStringLiteral(" SELECT TABLE_SCHEMA, TABLE_NAME FROM MASTER.SQL_TABLES WHERE 0 = 0 AND "
                   "TABLE_SCHEMA <> 'MASTER'  AND TABLE_SCHEMA <> 'HiRDB'  AND TABLE_TYPE = "
                   "'BASE TABLE' ") +
    QStringLiteral(" AND TABLE_SCHEMA = :OWNER ") + QStringLiteral(" ORDER BY TABLE_NAME") +
    QStringLiteral(" WITHOUT LOCK ");
const QString kOpenFilter = QStringLiteral("すべてのファイル (*.*);;テキストファイル(*.txt)");

const QString kAskUnloadControl =
    QStringLiteral("アンロード用制御ファイルを出力します。よろしいですか？");
const QString kAskLoadControl =
    QStringLiteral("ロード用制御ファイルを出力します。よろしいですか？");
const QString kControlWritten = QStringLiteral("制御ファイルを出力しました。");
const QString kControlNotWritten = QStringLiteral("制御ファイルを出力できませんでした。\r\n");
const QString kAskUnload =
    QStringLiteral("データベースの内容をファイルに書き込みます。よろしいですか？");
const QString kAskLoad =
    QStringLiteral("ファイルの内容をデータベースに読み込みます。よろしいですか？");
const QString kUnloadDone = QStringLiteral("アンロードを実行しました。");
const QString kLoadDone = QStringLiteral("ロードを実行しました。");
// Shown when LoaderRun reports NoAreas, meaning no command was run.
const QString kNoAreas =
    QStringLiteral("テーブルのRDエリアが見つからないため、何も実行しませんでした。\r\n"
                   "ユーザーIDとテーブル名を確認してください。");

// Both the smallest allowed size and the default placement size.
constexpr int kMinWidth = 480;
constexpr int kMinHeight = 510;
const TluPlacement kPlacement{.Key = QStringLiteral("GUI\\LOADER"),
                              .Size = {kMinWidth, kMinHeight}};

// A drop-down whose list is read again each time it opens; an editable one keeps its text.
class DropDownCombo : public QComboBox
{
public:
    DropDownCombo(QWidget *parent, const QString &name, bool editable)
        : QComboBox(parent)
    {
        setObjectName(name);
        setEditable(editable);
    }
    // When empty, opening the popup leaves the list as it is.
    std::function<void(QComboBox *)> fill;

    // The list is refilled before the base opens the popup, so it shows what the session holds at
    // that moment; the refill runs under RunGuarded.
    void showPopup() override
    {
        if (fill)
            RunGuarded([this] { fill(this); });
        QComboBox::showPopup();
    }
};

// Blocking signals matters: refilling cmbLoadUser would otherwise fire editTextChanged and clear
// txtLoadPass. A non-editable combo whose previous text is missing from the new list gets index
// -1, i.e. no selection.
void setItems(QComboBox *combo, const QStringList &items)
{
    const QString text = combo->currentText();
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItems(items);
    if (combo->isEditable())
        combo->setEditText(text);
    else
        combo->setCurrentIndex(combo->findText(text));
}

// The server commands of a run, on the session's connection. The wait keeps the window
// painting; closing it or the session is refused meanwhile (the run is session work).
class SessionCommandRunner : public LoaderCommandRunner
{
public:
    // Keeps a reference to the connection, so the runner must not outlive the session; runUtility
    // creates it inside the work scope.
    SessionCommandRunner(const TluSQLConnection &c, const QString &utilityPassword)
        : m_c(c)
        , m_utilityPassword(utilityPassword)
    {}
    // Returns RunServerCommand's result unchanged, with the environment as the last argument.
    int Run(const QString &command, const QString &arguments, const QString &environment) override
    {
        return RunServerCommand(m_c.UserID, m_c.Password, m_c.Server, m_c.Port, command, arguments,
                                QString(), environment);
    }
    void Wait(int ms) override
    {
        const EventPumpScope pump(true); // the wait is part of running work
        // The nested loop keeps processing events until the single-shot timer quits it after ms
        // milliseconds.
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // The utility password is masked out of the server message before the failure is shown.
    void Failed(const QString &command, const QString &arguments) override
    {
        const QString message =
            MaskedServerMessage(command, LastServerCommandMessage(), m_utilityPassword);
        ShowMsg(CommandFailureText(command, arguments, message), mfOk | mfIconError);
    }

private:
    const TluSQLConnection &m_c;
    QString m_utilityPassword;
};

QLineEdit *lineEdit(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

// A fixed 28-pixel "..." button that opens a file dialog.
QPushButton *browseButton(QWidget *parent)
{
    auto *b = new QPushButton(QStringLiteral("..."), parent);
    b->setFixedWidth(28);
    return b;
}

} // namespace

TfrmLoader::TfrmLoader(QWidget *owner)
    : TluForm(owner)
{
    setObjectName(QStringLiteral("frmLoader"));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    btnExec = AddTextButton(bar, QStringLiteral("btnExec"), QStringLiteral("実行(&E)"));
    btnExit = AddTextButton(bar, QStringLiteral("btnExit"), QStringLiteral("終了(&X)"));
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral("　データベース"), this));
    cmbDBName = new QComboBox(this);
    cmbDBName->setObjectName(QStringLiteral("cmbDBName"));
    cmbDBName->setMinimumContentsLength(16);
    bar->addWidget(cmbDBName);
    layout->addWidget(bar);

    pagLoad = new QTabWidget(this);
    pagLoad->setObjectName(QStringLiteral("pagLoad"));
    layout->addWidget(pagLoad, 1);

    // Labels and the browse button take the edit's parent, so each edit must be created on its
    // page first. When save is true the button opens a save dialog, otherwise an open dialog;
    // cancelling leaves the text unchanged.
    const auto fileRow = [this](QGridLayout *grid, int row, const QString &label, QLineEdit *edit,
                                bool save) {
        QWidget *parent = edit->parentWidget();
        grid->addWidget(new QLabel(label, parent), row, 0);
        grid->addWidget(edit, row, 1);
        QPushButton *browse = browseButton(parent);
        grid->addWidget(browse, row, 2);
        connect(browse, &QPushButton::clicked, this, [this, edit, save] {
            const QString path =
                save ? QFileDialog::getSaveFileName(this, QString(), edit->text(), kOpenFilter)
                     : QFileDialog::getOpenFileName(this, QString(), edit->text(), kOpenFilter);
            if (!path.isEmpty())
                edit->setText(path);
        });
    };
    const auto serverCombo = [this](QWidget *parent, const QString &name, bool editable) {
        auto *c = new DropDownCombo(parent, name, editable);
        c->fill = [this](QComboBox *combo) { FillServers(combo); };
        return c;
    };
    // Returns the user, password and table widgets through the reference arguments. The suffix
    // shapes the object names, e.g. "Unld" gives cmbUnldUser, txtUnldPass and cmbUnldTable. The
    // table list is read for whatever user text u holds when it opens.
    const auto connectGroup = [this](QWidget *parent, QGridLayout *grid, int row,
                                     const QString &suffix, QComboBox *&user, QLineEdit *&password,
                                     QComboBox *&table) {
        auto *group = new QGroupBox(QStringLiteral("接続先"), parent);
        auto *g = new QGridLayout(group);
        g->addWidget(new QLabel(QStringLiteral("ﾕｰｻﾞｰID"), group), 0, 0);
        auto *u = new DropDownCombo(group, QStringLiteral("cmb%1User").arg(suffix), true);
        u->fill = [this](QComboBox *combo) { FillUsers(combo); };
        g->addWidget(u, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("ﾊﾟｽﾜｰﾄﾞ"), group), 1, 0);
        password = lineEdit(group, QStringLiteral("txt%1Pass").arg(suffix));
        password->setEchoMode(QLineEdit::Password);
        g->addWidget(password, 1, 1);
        grid->addWidget(group, row, 0, 1, 3);
        grid->addWidget(new QLabel(QStringLiteral("ﾃｰﾌﾞﾙ"), parent), row + 1, 0);
        auto *t = new DropDownCombo(parent, QStringLiteral("cmb%1Table").arg(suffix), true);
        t->fill = [this, u](QComboBox *combo) { FillTables(combo, u->currentText()); };
        grid->addWidget(t, row + 1, 1, 1, 2);
        user = u;
        table = t;
    };

    // 制御文(DB→ファイル)
    auto *unloadControl = new QWidget(pagLoad);
    auto *g0 = new QGridLayout(unloadControl);
    txtUnldCtrlSave = lineEdit(unloadControl, QStringLiteral("txtUnldCtrlSave"));
    fileRow(g0, 0, QStringLiteral("制御ファイル保存先"), txtUnldCtrlSave, true);
    txtUnldFile = lineEdit(unloadControl, QStringLiteral("txtUnldFile"));
    fileRow(g0, 1, QStringLiteral("アンロードファイル"), txtUnldFile, true);
    chkUnldPla = new QCheckBox(QStringLiteral("パラレル対応"), unloadControl);
    chkUnldPla->setObjectName(QStringLiteral("chkUnldPla"));
    g0->addWidget(chkUnldPla, 2, 0, 1, 3);
    g0->addWidget(new QLabel(QStringLiteral("サーバ名"), unloadControl), 3, 0);
    cmbUnldServer = serverCombo(unloadControl, QStringLiteral("cmbUnldServer"), true);
    g0->addWidget(cmbUnldServer, 3, 1, 1, 2);
    g0->setRowStretch(4, 1);
    // Tabs are added in order, and that index is what Execute and warn compare with the pg
    // constants.
    pagLoad->addTab(unloadControl, QStringLiteral("制御文(DB→ファイル)"));

    // DB→ファイル
    auto *unload = new QWidget(pagLoad);
    auto *g1 = new QGridLayout(unload);
    txtUnldCtrl = lineEdit(unload, QStringLiteral("txtUnldCtrl"));
    fileRow(g1, 0, QStringLiteral("制御ファイル"), txtUnldCtrl, false);
    connectGroup(unload, g1, 1, QStringLiteral("Unld"), cmbUnldUser, txtUnldPass, cmbUnldTable);
    g1->setRowStretch(3, 1);
    pagLoad->addTab(unload, QStringLiteral("DB→ファイル"));

    // 制御文(ファイル→DB)
    auto *loadControl = new QWidget(pagLoad);
    auto *g2 = new QGridLayout(loadControl);
    txtLoadCtrlSave = lineEdit(loadControl, QStringLiteral("txtLoadCtrlSave"));
    fileRow(g2, 0, QStringLiteral("制御ファイル保存先"), txtLoadCtrlSave, true);
    txtLoadFile = lineEdit(loadControl, QStringLiteral("txtLoadFile"));
    fileRow(g2, 1, QStringLiteral("データファイル"), txtLoadFile, false);
    chkLoadPla = new QCheckBox(QStringLiteral("パラレル対応"), loadControl);
    chkLoadPla->setObjectName(QStringLiteral("chkLoadPla"));
    g2->addWidget(chkLoadPla, 2, 0, 1, 3);
    g2->addWidget(new QLabel(QStringLiteral("サーバ名"), loadControl), 3, 0);
    // Not editable, so its text can only come from an item; the stored LoadServer is added as an
    // item below.
    cmbLoadServer = serverCombo(loadControl, QStringLiteral("cmbLoadServer"), false);
    g2->addWidget(cmbLoadServer, 3, 1, 1, 2);
    g2->setRowStretch(4, 1);
    pagLoad->addTab(loadControl, QStringLiteral("制御文(ファイル→DB)"));

    // ファイル→DB
    auto *load = new QWidget(pagLoad);
    auto *g3 = new QGridLayout(load);
    txtLoadCtrl = lineEdit(load, QStringLiteral("txtLoadCtrl"));
    fileRow(g3, 0, QStringLiteral("制御ファイル"), txtLoadCtrl, false);
    connectGroup(load, g3, 1, QStringLiteral("Load"), cmbLoadUser, txtLoadPass, cmbLoadTable);
    // Button ids equal list positions and object names append the position, e.g. rdoIndex0 to
    // rdoIndex3.
    const auto radioGroup = [this, load](const QString &title, const QStringList &texts,
                                         const QString &name) {
        auto *box = new QGroupBox(title, load);
        auto *v = new QVBoxLayout(box);
        auto *group = new QButtonGroup(this);
        for (int i = 0; i < texts.size(); ++i) {
            auto *r = new QRadioButton(texts[i], box);
            r->setObjectName(name + QString::number(i));
            group->addButton(r, i);
            v->addWidget(r);
        }
        return std::pair{box, group};
    };
    auto [indexBox, indexGroup] =
        radioGroup(QStringLiteral("インデクス操作"),
                   {QStringLiteral("一括作成"), QStringLiteral("更新モード"),
                    QStringLiteral("抑止モード"), QStringLiteral("情報出力モード")},
                   QStringLiteral("rdoIndex"));
    auto [modeBox, modeGroup] = radioGroup(
        QStringLiteral("入力モード"), {QStringLiteral("追加モード"), QStringLiteral("作成モード")},
        QStringLiteral("rdoInputMode"));
    // Index ids run 0 to 3; input mode id 1 is the one utilitySettings turns into CreateMode.
    rdgIndex = indexGroup;
    rdgInputMode = modeGroup;
    auto *groups = new QHBoxLayout;
    groups->addWidget(indexBox);
    groups->addWidget(modeBox);
    g3->addLayout(groups, 3, 0, 1, 3);
    chkErrorStop = new QCheckBox(QStringLiteral("エラー時に中断"), load);
    chkErrorStop->setObjectName(QStringLiteral("chkErrorStop"));
    g3->addWidget(chkErrorStop, 4, 0, 1, 3);
    g3->addWidget(new QLabel(QStringLiteral("区切り文字"), load), 5, 0);
    txtSeparator = lineEdit(load, QStringLiteral("txtSeparator"));
    txtSeparator->setMaxLength(1);
    g3->addWidget(txtSeparator, 5, 1, 1, 2);
    g3->addWidget(new QLabel(QStringLiteral("入力開始行数"), load), 6, 0);
    // Free text; rememberUtilityPage stores it only when it parses as an integer.
    txtBeginRow = lineEdit(load, QStringLiteral("txtBeginRow"));
    g3->addWidget(txtBeginRow, 6, 1, 1, 2);
    g3->setRowStretch(7, 1);
    pagLoad->addTab(load, QStringLiteral("ファイル→DB"));

    // The remembered values; the run pages' user and password follow the session on opening.
    const TLoadOption &o = Option.Load;
    txtUnldCtrlSave->setText(o.UnldCtrlSave);
    txtUnldFile->setText(o.UnldFile);
    chkUnldPla->setChecked(o.UnldPla);
    cmbUnldServer->setEditText(o.UnldServer);
    txtUnldCtrl->setText(o.UnldCtrl);
    cmbUnldUser->setEditText(o.UnldUser);
    txtUnldPass->setText(o.UnldPass);
    cmbUnldTable->setEditText(o.UnldTable);
    txtLoadCtrlSave->setText(o.LoadCtrlSave);
    txtLoadFile->setText(o.LoadFile);
    chkLoadPla->setChecked(o.LoadPla);
    // setEditText would show nothing on a non-editable combo, so the value becomes the first item.
    if (!o.LoadServer.isEmpty()) {
        cmbLoadServer->addItem(o.LoadServer);
        cmbLoadServer->setCurrentIndex(0);
    }
    txtLoadCtrl->setText(o.LoadCtrl);
    cmbLoadUser->setEditText(o.LoadUser);
    txtLoadPass->setText(o.LoadPass);
    cmbLoadTable->setEditText(o.LoadTable);
    // A stored id with no matching button leaves the group unchecked, and checkedId then gives -1.
    if (QAbstractButton *b = rdgIndex->button(o.IndexCtrl))
        b->setChecked(true);
    if (QAbstractButton *b = rdgInputMode->button(o.InputMode))
        b->setChecked(true);
    chkErrorStop->setChecked(o.ErrorTyudan);
    txtSeparator->setText(o.Separater);
    txtBeginRow->setText(QString::number(o.BeginRow));

    connect(btnExec, &QToolButton::clicked, this, [this] { RunGuarded([this] { Execute(); }); });
    connect(btnExit, &QToolButton::clicked, this, &QWidget::close);
    // activated fires only on a user choice. ObjectListChanged runs only when ChooseComboSession
    // reports that the session was switched.
    connect(cmbDBName, &QComboBox::activated, this, [this](int index) {
        RunGuarded([this, index] {
            if (ChooseComboSession(cmbDBName, index, this))
                ObjectListChanged();
        });
    });
    connect(chkUnldPla, &QCheckBox::toggled, this, [this] { updateParallel(); });
    connect(chkLoadPla, &QCheckBox::toggled, this, [this] { updateParallel(); });
    // Only the load tab clears its password when the user text changes; setItems' signal blocking
    // keeps a list refill from doing so.
    connect(cmbLoadUser, &QComboBox::editTextChanged, txtLoadPass, &QLineEdit::clear);

    // A stored size below the smallest is raised to it.
    setMinimumSize(kMinWidth, kMinHeight);
    // Restored after setMinimumSize, so a stored size smaller than the minimum is raised to it.
    RestorePlacement(this, kPlacement);
    FillSessionCombo(cmbDBName, this);
    updateParallel();
    // The window always opens on the unload control tab.
    pagLoad->setCurrentIndex(pgUnloadControl);
    ObjectListChanged();
}

// Null when there is no object list; the fill methods then produce empty lists and runUtility
// returns without running anything.
HiRDBSession *TfrmLoader::session() const
{
    auto *list = ObjectList();
    return list ? &list->Session() : nullptr;
}

// With no session the title ends in " - " followed by nothing.
void TfrmLoader::ObjectListChanged()
{
    SessionWindow *s = ObjectList();
    const QString text = s ? s->SessionText() : QString();
    setWindowTitle(kCaption + QStringLiteral(" - ") + text);
    SetTaskCaption(text);
}

// Overwrites the remembered user and password on both run tabs with the session's. The user is set
// first because it fires editTextChanged, which clears txtLoadPass; setting the password
// afterwards keeps it.
void TfrmLoader::AfterCreate()
{
    HiRDBSession *s = session();
    if (!s)
        return;
    const TluSQLConnection &c = s->dmHiRDB->Connection;
    for (auto [user, password] :
         {std::pair{cmbUnldUser, txtUnldPass}, std::pair{cmbLoadUser, txtLoadPass}}) {
        user->setEditText(c.UserID);
        password->setText(c.Password);
    }
}

// The window closes when RefreshSessionCombo returns false.
void TfrmLoader::DBChange()
{
    if (!RefreshSessionCombo(cmbDBName, this))
        close();
}

void TfrmLoader::BeforeClose()
{
    SavePlacement(this, kPlacement);
}

// A server can be chosen only when the matching parallel box is checked.
void TfrmLoader::updateParallel()
{
    cmbUnldServer->setEnabled(chkUnldPla->isChecked());
    cmbLoadServer->setEnabled(chkLoadPla->isChecked());
}

void TfrmLoader::FillServers(QComboBox *combo)
{
    QStringList servers;
    if (HiRDBSession *s = session()) {
        TluSQLQuery &q = s->OpenSQL(kServersSql);
        const auto closing = qScopeGuard([&q] { q.Close(); });
        for (; !q.Eof(); q.Next())
            servers << q.AsString(0).trimmed();
    }
    setItems(combo, servers);
}

void TfrmLoader::FillUsers(QComboBox *combo)
{
    QStringList users;
    if (HiRDBSession *s = session())
        s->GetUserList(users, false, false);
    setItems(combo, users);
}

// A blank user gives an empty list without running a query.
void TfrmLoader::FillTables(QComboBox *combo, const QString &user)
{
    QStringList tables;
    HiRDBSession *s = session();
    if (s && !user.trimmed().isEmpty()) {
        TluSQLQuery &q = s->OpenSQLParams(kTablesSql, {user.trimmed()});
        const auto closing = qScopeGuard([&q] { q.Close(); });
        for (; !q.Eof(); q.Next())
            tables << q.AsString(1).trimmed();
    }
    setItems(combo, tables);
}

// Values are returned untrimmed; writeControlFile trims only SavePath when it writes.
ControlFileSettings TfrmLoader::controlSettings(bool load) const
{
    ControlFileSettings s;
    s.SavePath = (load ? txtLoadCtrlSave : txtUnldCtrlSave)->text();
    s.DataFile = (load ? txtLoadFile : txtUnldFile)->text();
    s.Parallel = (load ? chkLoadPla : chkUnldPla)->isChecked();
    s.Server = (load ? cmbLoadServer : cmbUnldServer)->currentText();
    return s;
}

// The load-only fields stay at their defaults for an unload. CreateMode is true only for input
// mode id 1, and IndexMode is -1 when no index button is checked.
UtilitySettings TfrmLoader::utilitySettings(bool load) const
{
    UtilitySettings s;
    s.ControlFile = (load ? txtLoadCtrl : txtUnldCtrl)->text();
    s.User = (load ? cmbLoadUser : cmbUnldUser)->currentText();
    s.Password = (load ? txtLoadPass : txtUnldPass)->text();
    s.Table = (load ? cmbLoadTable : cmbUnldTable)->currentText();
    if (load) {
        s.IndexMode = rdgIndex->checkedId();
        s.CreateMode = rdgInputMode->checkedId() == 1;
        s.StopOnError = chkErrorStop->isChecked();
        s.Separator = txtSeparator->text();
        s.StartLine = txtBeginRow->text();
    }
    return s;
}

// Picks the widget from the field and the tab. For example, User on pgLoad focuses cmbLoadUser,
// and LoaderField::None switches the tab without moving focus.
void TfrmLoader::warn(const QString &text, int page, LoaderField field)
{
    ShowMsg(text, mfOk | mfIconWarning);
    pagLoad->setCurrentIndex(page);
    const bool load = page == pgLoadControl || page == pgLoad;
    QWidget *focus = nullptr;
    switch (field) {
    case LoaderField::SavePath:
        focus = load ? txtLoadCtrlSave : txtUnldCtrlSave;
        break;
    case LoaderField::DataFile:
        focus = load ? txtLoadFile : txtUnldFile;
        break;
    case LoaderField::Server:
        focus = load ? cmbLoadServer : cmbUnldServer;
        break;
    case LoaderField::ControlFile:
        focus = load ? txtLoadCtrl : txtUnldCtrl;
        break;
    case LoaderField::User:
        focus = load ? cmbLoadUser : cmbUnldUser;
        break;
    case LoaderField::Password:
        focus = load ? txtLoadPass : txtUnldPass;
        break;
    case LoaderField::Table:
        focus = load ? cmbLoadTable : cmbUnldTable;
        break;
    case LoaderField::None:
        break;
    }
    if (focus)
        focus->setFocus();
}

// An index that matches no case does nothing.
void TfrmLoader::Execute()
{
    switch (pagLoad->currentIndex()) {
    case pgUnloadControl:
        writeControlFile(false);
        break;
    case pgUnload:
        runUtility(false);
        break;
    case pgLoadControl:
        writeControlFile(true);
        break;
    case pgLoad:
        runUtility(true);
        break;
    }
}

// The line is built after validation and before the question. Option.Load is updated only after
// the file was written, so a failed write keeps the previous values.
void TfrmLoader::writeControlFile(bool load)
{
    const ControlFileSettings s = controlSettings(load);
    const int page = load ? pgLoadControl : pgUnloadControl;
    LoaderField field = LoaderField::None;
    const QString error =
        load ? LoadControlInputError(s, field) : UnloadControlInputError(s, field);
    if (!error.isEmpty()) {
        warn(error, page, field);
        return;
    }
    const QString line = load ? LoadControlLine(s) : UnloadControlLine(s);
    if (ShowMsg(load ? kAskLoadControl : kAskUnloadControl,
                mfYesNo | mfIconQuestion | mfDefButton2) != mrYes)
        return;
    QString why;
    if (!WriteControlFile(s.SavePath.trimmed(), line, &why)) {
        ShowMsg(kControlNotWritten + why, mfOk | mfIconError);
        return;
    }
    rememberControlPage(load);
    ShowMsg(kControlWritten, mfOk | mfIconInformation);
}

// Reads the controls again rather than reusing the settings writeControlFile checked.
void TfrmLoader::rememberControlPage(bool load)
{
    TLoadOption &o = Option.Load;
    const ControlFileSettings s = controlSettings(load);
    (load ? o.LoadCtrlSave : o.UnldCtrlSave) = s.SavePath;
    (load ? o.LoadFile : o.UnldFile) = s.DataFile;
    (load ? o.LoadPla : o.UnldPla) = s.Parallel;
    (load ? o.LoadServer : o.UnldServer) = s.Server;
}

// Passwords are stored in Option.Load like the other fields.
void TfrmLoader::rememberUtilityPage(bool load)
{
    TLoadOption &o = Option.Load;
    const UtilitySettings s = utilitySettings(load);
    // The passwords are kept in the keychain only, when the settings are saved.
    (load ? o.LoadCtrl : o.UnldCtrl) = s.ControlFile;
    (load ? o.LoadUser : o.UnldUser) = s.User;
    (load ? o.LoadPass : o.UnldPass) = s.Password;
    (load ? o.LoadTable : o.UnldTable) = s.Table;
    if (!load)
        return;
    o.IndexCtrl = rdgIndex->checkedId();
    o.InputMode = rdgInputMode->checkedId();
    o.ErrorTyudan = s.StopOnError;
    o.Separater = s.Separator;
    bool isNumber = false;
    // A non-integer keeps the previous BeginRow: "abc" changes nothing, while " 5 " stores 5.
    const int row = s.StartLine.trimmed().toInt(&isNumber);
    if (isNumber)
        o.BeginRow = row;
}

void TfrmLoader::runUtility(bool load)
{
    const UtilitySettings s = utilitySettings(load);
    LoaderField field = LoaderField::None;
    const QString error = load ? LoadInputError(s, field) : UnloadInputError(s, field);
    if (!error.isEmpty()) {
        warn(error, load ? pgLoad : pgUnload, field);
        return;
    }
    HiRDBSession *session = this->session();
    if (!session)
        return;
    // Built before anything is asked, so a value that cannot be passed stops here.
    const QString utility = load ? QStringLiteral("pdload") : QStringLiteral("pdrorg");
    const QString arguments = load ? LoadArguments(s) : UnloadArguments(s);
    const QString environment = UtilityEnvironment(s);
    if (ShowMsg(load ? kAskLoad : kAskUnload, mfYesNo | mfIconQuestion | mfDefButton2) != mrYes)
        return;
    rememberUtilityPage(load);

    // Stays Failed if anything throws, so no completion message follows an exception.
    LoaderRunResult result = LoaderRunResult::Failed;
    {
        // The guard below re-enables both controls when the block ends, including on an exception.
        const SessionWorkScope work(session, this);
        btnExec->setEnabled(false);
        cmbDBName->setEnabled(false);
        const auto enabling = qScopeGuard([this] {
            btnExec->setEnabled(true);
            cmbDBName->setEnabled(true);
        });
        // Held in an optional so it can end before ShowCurrentException shows its message; the
        // second reset after the try does nothing once it is empty.
        std::optional<TluWaitCursor> wait(std::in_place);
        try {
            session->ExecSQL(QStringLiteral("COMMIT"));
            const QStringList areas =
                GetTableRDAreas(*session, s.User.trimmed(), s.Table.trimmed());
            // Receives the password only so that Failed can mask it in server messages.
            SessionCommandRunner runner(session->dmHiRDB->Connection, s.Password);
            result = LoaderRun(runner).Run(areas, utility, arguments, environment);
        } catch (...) {
            wait.reset();
            ShowCurrentException();
        }
        wait.reset();
        // Runs after both success and failure, outside the try.
        session->ExecSQL(QStringLiteral("COMMIT"));
    }
    switch (result) {
    case LoaderRunResult::Done:
        ShowMsg(load ? kLoadDone : kUnloadDone, mfOk | mfIconInformation);
        break;
    case LoaderRunResult::NoAreas:
        ShowMsg(kNoAreas, mfOk | mfIconWarning);
        break;
    case LoaderRunResult::Failed:
        break; // each failure was shown as it happened
    }
}

// Registers two entry points. The object action first makes the list's window the current session,
// then opens the window the same way as the menu action.
void InstallLoadWindow()
{
    const auto show = [] {
        RunGuarded([] {
            ShowSessionWindow(TfrmLoader::staticMetaObject, [](QWidget *session) -> TluForm * {
                return TluForm::Create<TfrmLoader>(session);
            });
        });
    };
    if (TluMainWindow *main = MainWindow())
        main->SetActionHandler(QStringLiteral("AdminLoader"), show);
    RegisterObjectAction(QStringLiteral("ObjectLoad"), [show](SessionWindow *list) {
        if (TluMainWindow *main = MainWindow())
            main->SetCurrentSession(list->Window());
        show();
    });
}
