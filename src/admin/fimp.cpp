#include "admin/fimp.h"

#include "admin/adminlistings.h"
#include "admin/commandarguments.h"
#include "admin/servercommand.h"
#include "base/globals.h"
#include "base/luregistry.h"
#include "base/mainwindow.h"
#include "base/startup.h"
#include "catalogue/fobject.h"
#include "components/lusub.h"
#include "session/dhirdb.h"
#include "sqlexec/sessioncombo.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kMasterServerSql =
    QStringLiteral(" SELECT SERVER_NAME FROM MASTER.SQL_RDAREAS WHERE RDAREA_TYPE = 'M'  AND "
                   "RDAREA_NAME = :NAME WITHOUT LOCK ");
const QString kStart = QStringLiteral("復元を開始します。よろしいですか？");
const QString kDone = QStringLiteral("復元を実行しました。");
const QString kSeeServerLog =
    QStringLiteral("\r\n実行結果についてはサーバー上の以下のログをご確認ください。\r\n場所 : ");
const QString kRemoteRestart =
    QStringLiteral("HiRDBの再起動が必要なリストアは\r\nリモート接続で実行できません。");
const QString kRestoreFailed = QStringLiteral("リストアに失敗しました。");
// What a failed restore leaves behind, said after the failure.
const QString kAreasReleased = QStringLiteral("\r\n\r\n対象のRDエリアの閉塞は解除しました。");
const QString kAreasStillHeld =
    QStringLiteral("\r\n\r\n対象のRDエリアは閉塞されたままです。pdrelsで解除してください。");
const QString kServerStopped =
    QStringLiteral("\r\nHiRDBは停止したままです。データベースとの接続は切断されています。");
const QString kDisconnected = QStringLiteral("\r\nデータベースとの接続は切断されています。");

const QString kUnits[] = {QStringLiteral("システム単位"), QStringLiteral("ユニット単位"),
                          QStringLiteral("サーバ単位"), QStringLiteral("RDエリア単位")};
const QString kUnitLabels[] = {QString(), QStringLiteral("ユニットの選択"),
                               QStringLiteral("サーバーの選択"), QStringLiteral("RDエリアの選択")};

class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The failure of one step of the offline procedure that ends it.
struct OfflineStop
{
    QString message;
};

void status(const QString &text)
{
    if (TluMainWindow *main = MainWindow())
        main->SetStatusText(2, text);
    QApplication::processEvents();
}

void pause(int ms)
{
    QThread::msleep(ms);
}

QLineEdit *field(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

QPushButton *browseButton(QWidget *parent, const QString &name)
{
    auto *b = new QPushButton(QStringLiteral("..."), parent);
    b->setObjectName(name);
    b->setFixedWidth(28);
    return b;
}

} // namespace

TfrmImp::TfrmImp(QWidget *owner)
    : TluForm(owner)
{
    setObjectName(QStringLiteral("frmImp"));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    const auto tool = [this, bar](const QString &name, const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(b);
        return b;
    };
    btnExec = tool(QStringLiteral("btnExec"), QStringLiteral("実行(&E)"));
    btnExit = tool(QStringLiteral("btnExit"), QStringLiteral("終了(&X)"));
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral("　データベース "), this));
    cmbDBName = new QComboBox(this);
    cmbDBName->setObjectName(QStringLiteral("cmbDBName"));
    cmbDBName->setMinimumContentsLength(16);
    bar->addWidget(cmbDBName);
    layout->addWidget(bar);

    pagImp = new QTabWidget(this);
    pagImp->setObjectName(QStringLiteral("pagImp"));
    auto *setting = new QWidget(pagImp);
    auto *page = new QVBoxLayout(setting);

    auto *files = new QGridLayout;
    files->addWidget(new QLabel(QStringLiteral("バックアップ名"), setting), 0, 0);
    txtBkName = field(setting, QStringLiteral("txtBkName"));
    files->addWidget(txtBkName, 0, 1);
    QPushButton *btnBkName = browseButton(setting, QStringLiteral("btnBkName"));
    files->addWidget(btnBkName, 0, 2);
    files->addWidget(new QLabel(QStringLiteral("コマンド作業フォルダの指定"), setting), 1, 0);
    txtCmdWork = field(setting, QStringLiteral("txtCmdWork"));
    files->addWidget(txtCmdWork, 1, 1);
    QPushButton *btnCmdWork = browseButton(setting, QStringLiteral("btnCmdWork"));
    files->addWidget(btnCmdWork, 1, 2);
    page->addLayout(files);

    auto *grpKind = new QGroupBox(QStringLiteral("バックアップの種類"), setting);
    auto *kindLayout = new QHBoxLayout(grpKind);
    rdgKind = new QButtonGroup(this);
    const QString kinds[] = {QStringLiteral("フルバックアップ"),
                             QStringLiteral("差分用バックアップ")};
    for (int i = 0; i < 2; ++i) {
        auto *r = new QRadioButton(kinds[i], grpKind);
        r->setObjectName(QStringLiteral("rdoKind%1").arg(i));
        rdgKind->addButton(r, i);
        kindLayout->addWidget(r);
    }
    page->addWidget(grpKind);

    auto *grpUnit = new QGroupBox(QStringLiteral("バックアップ単位"), setting);
    auto *unitLayout = new QHBoxLayout(grpUnit);
    rdgUnit = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        auto *r = new QRadioButton(kUnits[i], grpUnit);
        r->setObjectName(QStringLiteral("rdoUnit%1").arg(i));
        rdgUnit->addButton(r, i);
        unitLayout->addWidget(r);
    }
    page->addWidget(grpUnit);

    lblSelect = new QLabel(setting);
    lblSelect->setObjectName(QStringLiteral("lblSelect"));
    page->addWidget(lblSelect);
    auto *lists = new QHBoxLayout;
    lstSource = new QListWidget(setting);
    lstSource->setObjectName(QStringLiteral("lstSource"));
    lstSource->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstDest = new QListWidget(setting);
    lstDest->setObjectName(QStringLiteral("lstDest"));
    lstDest->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto *moves = new QVBoxLayout;
    const auto move = [setting, moves](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, setting);
        b->setObjectName(name);
        moves->addWidget(b);
        return b;
    };
    QPushButton *btnAddAll = move(QStringLiteral("btnAddAll"), QStringLiteral("全て追加"));
    QPushButton *btnAdd = move(QStringLiteral("btnAdd"), QStringLiteral("追加"));
    QPushButton *btnDel = move(QStringLiteral("btnDel"), QStringLiteral("削除"));
    QPushButton *btnDelAll = move(QStringLiteral("btnDelAll"), QStringLiteral("全て削除"));
    moves->addStretch();
    lists->addWidget(lstSource, 1);
    lists->addLayout(moves);
    lists->addWidget(lstDest, 1);
    page->addLayout(lists, 1);

    grpSabun = new QGroupBox(QStringLiteral("差分グループ"), setting);
    grpSabun->setObjectName(QStringLiteral("grpSabun"));
    auto *sabun = new QGridLayout(grpSabun);
    sabun->addWidget(new QLabel(QStringLiteral("差分管理ファイル選択"), grpSabun), 0, 0);
    txtKanriFile = field(grpSabun, QStringLiteral("txtKanriFile"));
    sabun->addWidget(txtKanriFile, 0, 1);
    QPushButton *btnKanriFile = browseButton(grpSabun, QStringLiteral("btnKanriFile"));
    sabun->addWidget(btnKanriFile, 0, 2);
    sabun->addWidget(new QLabel(QStringLiteral("差分バックアップグループ名"), grpSabun), 1, 0);
    cmbGroup = new QComboBox(grpSabun);
    cmbGroup->setObjectName(QStringLiteral("cmbGroup"));
    cmbGroup->setEditable(true);
    sabun->addWidget(cmbGroup, 1, 1);
    page->addWidget(grpSabun);

    auto *logRow = new QHBoxLayout;
    chkLog = new QCheckBox(QStringLiteral("ログ出力"), setting);
    chkLog->setObjectName(QStringLiteral("chkLog"));
    logRow->addWidget(chkLog);
    txtLogFile = field(setting, QStringLiteral("txtLogFile"));
    logRow->addWidget(txtLogFile, 1);
    btnLogFile = browseButton(setting, QStringLiteral("btnLogFile"));
    logRow->addWidget(btnLogFile);
    page->addLayout(logRow);

    memLog = new QPlainTextEdit(pagImp);
    memLog->setObjectName(QStringLiteral("memLog"));
    memLog->setReadOnly(true);
    memLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    pagImp->addTab(setting, QStringLiteral("設定"));
    pagImp->addTab(memLog, QStringLiteral("ログ出力"));
    layout->addWidget(pagImp, 1);

    // The remembered values; the unit starts at the system (the database choice resets it).
    const TImpOption &o = Option.Imp;
    txtBkName->setText(o.BkName);
    txtCmdWork->setText(o.CmdWork);
    if (QAbstractButton *b = rdgKind->button(o.Syurui))
        b->setChecked(true);
    rdgUnit->button(buSystem)->setChecked(true);
    txtKanriFile->setText(o.GroupFile);
    cmbGroup->setEditText(o.GroupName);
    chkLog->setChecked(o.Log);
    txtLogFile->setText(o.LogFile);

    const auto openFile = [this](QLineEdit *target) {
        const QString path =
            QFileDialog::getOpenFileName(this, QString(), target->text(), QStringLiteral("*.*"));
        if (!path.isEmpty())
            target->setText(path);
    };
    connect(btnBkName, &QPushButton::clicked, this, [this, openFile] { openFile(txtBkName); });
    connect(btnKanriFile, &QPushButton::clicked, this,
            [this, openFile] { openFile(txtKanriFile); });
    connect(btnCmdWork, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(
            this, QStringLiteral("コマンドの作業フォルダを選択して下さい。"), txtCmdWork->text());
        if (!folder.isEmpty())
            txtCmdWork->setText(folder);
    });
    connect(btnLogFile, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QString(), txtLogFile->text(),
                                                          QStringLiteral("*.*"));
        if (!path.isEmpty())
            txtLogFile->setText(path);
    });
    connect(btnExec, &QToolButton::clicked, this, [this] { RunGuarded([this] { Execute(); }); });
    connect(btnExit, &QToolButton::clicked, this, &QWidget::close);
    connect(cmbDBName, &QComboBox::activated, this, [this](int index) {
        RunGuarded([this, index] {
            if (ChooseComboSession(cmbDBName, index, this))
                sessionChanged();
        });
    });
    connect(rdgKind, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            updateKind();
    });
    connect(rdgUnit, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            SetUnit(id);
    });
    connect(chkLog, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            txtLogFile->clear();
        updateLog();
    });
    connect(txtKanriFile, &QLineEdit::textChanged, this,
            [this] { RunGuarded([this] { ReadGroups(); }); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { AddNames(false); });
    connect(btnAddAll, &QPushButton::clicked, this, [this] { AddNames(true); });
    connect(btnDel, &QPushButton::clicked, this, [this] { RemoveNames(false); });
    connect(btnDelAll, &QPushButton::clicked, this, [this] { RemoveNames(true); });
    connect(lstSource, &QListWidget::itemDoubleClicked, this, [this] { AddNames(false); });
    connect(lstDest, &QListWidget::itemDoubleClicked, this, [this] { RemoveNames(false); });
    lstSource->installEventFilter(this);
    lstDest->installEventFilter(this);
    connect(pagImp, &QTabWidget::currentChanged, this, [this](int index) { pageChanged(index); });

    int width = 540, height = 650;
    if (Registry && Registry->OpenKey(QStringLiteral("GUI\\IMP"), false)) {
        width = Registry->ReadIntegerDef(QStringLiteral("Width"), width);
        height = Registry->ReadIntegerDef(QStringLiteral("Height"), height);
        Registry->CloseKey();
    }
    m_openedSize = QSize(width, height);
    resize(m_openedSize);
    FillSessionCombo(cmbDBName, this);
    updateKind();
    updateLog();
    ObjectListChanged();
}

bool TfrmImp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (watched == lstSource && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            AddNames(false);
            return true;
        }
        if (watched == lstDest && key == Qt::Key_Delete) {
            RemoveNames(false);
            return true;
        }
    }
    return TluForm::eventFilter(watched, event);
}

HiRDBSession *TfrmImp::session() const
{
    auto *list = qobject_cast<TfrmObject *>(ObjectListWindow());
    return list ? &list->Session() : nullptr;
}

void TfrmImp::ObjectListChanged()
{
    SessionWindow *s = ObjectList();
    const QString text = s ? s->SessionText() : QString();
    setWindowTitle(QStringLiteral("復元 - ") + text);
    SetTaskCaption(text);
}

void TfrmImp::AfterCreate()
{
    sessionChanged();
}

void TfrmImp::sessionChanged()
{
    ObjectListChanged();
    WaitCursor wait;
    m_lists = BackupLists();
    if (HiRDBSession *s = session())
        ReadBackupLists(*s, m_lists);
    if (rdgUnit->checkedId() == buSystem)
        SetUnit(buSystem);
    else
        rdgUnit->button(buSystem)->setChecked(true);
}

void TfrmImp::DBChange()
{
    if (!RefreshSessionCombo(cmbDBName, this))
        close();
}

void TfrmImp::BeforeClose()
{
    if (Registry && windowState() == Qt::WindowNoState &&
        Registry->OpenKey(QStringLiteral("GUI\\IMP"), true)) {
        const QSize size = pagImp->currentIndex() == 0 ? this->size() : m_openedSize;
        Registry->WriteInteger(QStringLiteral("Width"), size.width());
        Registry->WriteInteger(QStringLiteral("Height"), size.height());
        Registry->CloseKey();
    }
}

void TfrmImp::SetUnit(int unit)
{
    lstSource->clear();
    lstDest->clear();
    lblSelect->setText(unit >= 0 && unit < 4 ? kUnitLabels[unit] : QString());
    if (unit == buUnit)
        lstSource->addItems(m_lists.Units);
    else if (unit == buServer)
        lstSource->addItems(m_lists.Servers);
    else if (unit == buRdArea)
        lstSource->addItems(m_lists.Areas);
    lstDest->setEnabled(unit > buSystem);
}

void TfrmImp::AddNames(bool all)
{
    for (int i = 0; i < lstSource->count(); ++i) {
        QListWidgetItem *item = lstSource->item(i);
        if ((all || item->isSelected()) &&
            lstDest->findItems(item->text(), Qt::MatchExactly).isEmpty())
            lstDest->addItem(item->text());
    }
}

void TfrmImp::RemoveNames(bool all)
{
    if (all)
        lstDest->clear();
    else
        qDeleteAll(lstDest->selectedItems());
}

void TfrmImp::updateKind()
{
    grpSabun->setEnabled(rdgKind->checkedId() == 1);
}

void TfrmImp::updateLog()
{
    txtLogFile->setEnabled(chkLog->isChecked());
    btnLogFile->setEnabled(chkLog->isChecked());
}

void TfrmImp::ReadGroups()
{
    const QString file = txtKanriFile->text().trimmed();
    HiRDBSession *s = session();
    if (file.isEmpty() || !s)
        return;
    const QString typed = cmbGroup->currentText();
    cmbGroup->clear();
    cmbGroup->setEditText(typed);
    QString arguments;
    try {
        arguments = CommandArguments()
                        .option(QStringLiteral("-H"))
                        .value(QStringLiteral("差分管理ファイル選択"), file)
                        .text();
    } catch (const ELuError &) {
        return; // a name that cannot be passed has no groups to show
    }
    QStringList lines;
    if (RunAdminListing(s->dmHiRDB->Connection, QStringLiteral("pdfls"), arguments,
                        QStringLiteral("pdfls_"), true, lines, true)) {
        cmbGroup->addItems(ReadGroupNames(lines));
        cmbGroup->setEditText(typed);
    }
}

void TfrmImp::pageChanged(int index)
{
    QWidget *frame = SubWindow() ? static_cast<QWidget *>(SubWindow()) : this;
    frame->resize(index == 1 ? QSize(800, 500) : m_openedSize);
}

void TfrmImp::Execute()
{
    RestoreSettings s;
    s.MasterFile = m_lists.MasterFile;
    s.Kind = rdgKind->checkedId();
    s.Unit = rdgUnit->checkedId();
    s.BackupName = txtBkName->text();
    s.Log = chkLog->isChecked();
    s.LogFile = txtLogFile->text();
    s.ManagementFile = txtKanriFile->text();
    s.GroupName = cmbGroup->currentText();
    for (int i = 0; i < lstDest->count(); ++i)
        s.Names << lstDest->item(i)->text();

    BackupField field = BackupField::None;
    const QString error = RestoreInputError(s, field);
    if (!error.isEmpty()) {
        ShowMsg(error, mfOk | mfIconWarning);
        pagImp->setCurrentIndex(0);
        QWidget *focus = nullptr;
        switch (field) {
        case BackupField::Kind:
            focus = rdgKind->button(0);
            break;
        case BackupField::BackupName:
            focus = txtBkName;
            break;
        case BackupField::Names:
            focus = lstSource;
            break;
        case BackupField::Unit:
            focus = rdgUnit->button(0);
            break;
        case BackupField::ManagementFile:
            focus = txtKanriFile;
            break;
        case BackupField::GroupName:
            focus = cmbGroup;
            break;
        case BackupField::LogFile:
            focus = txtLogFile;
            break;
        default:
            break;
        }
        if (focus)
            focus->setFocus();
        return;
    }
    if (ShowMsg(kStart, mfYesNo | mfIconQuestion | mfDefButton2) != mrYes)
        return;
    TImpOption &o = Option.Imp;
    o.Syurui = s.Kind;
    o.BkName = s.BackupName;
    o.Tani = s.Unit;
    o.GroupFile = s.ManagementFile;
    o.GroupName = s.GroupName;
    o.CmdWork = txtCmdWork->text();
    o.Log = s.Log;
    o.LogFile = s.LogFile;

    restore(s);
    if (s.Log) {
        memLog->clear();
        QFile f(s.LogFile.trimmed());
        if (f.open(QIODevice::ReadOnly))
            memLog->setPlainText(QString::fromUtf8(f.readAll()));
        pagImp->setCurrentIndex(1);
    }
}

bool TfrmImp::restore(const RestoreSettings &s)
{
    HiRDBSession *session = this->session();
    if (!session)
        return false;
    WaitCursor wait;
    const TluSQLConnection &c = session->dmHiRDB->Connection;
    const bool remote = IsRemoteHost(c.Server);

    MasterPlace master{m_lists.MasterArea, QString(), QString()};
    if (s.Unit == buServer || s.Unit == buUnit) {
        TluSQLQuery &q = session->OpenSQLParams(kMasterServerSql, {m_lists.MasterArea});
        const auto closing = qScopeGuard([&q] { q.Close(); });
        if (!q.Eof())
            master.Server = q.AsString(0).trimmed();
    }
    if (s.Unit == buUnit) {
        QStringList lines;
        if (!RunAdminListing(c, QStringLiteral("pdls"), QStringLiteral("-d;svr;-a"),
                             QStringLiteral("pdls_svr_"), true, lines))
            return false;
        master.Unit = UnitOfServer(lines, master.Server);
    }
    const bool restart = RestartNeeded(s.Unit, s.Names, master);

    try {
        session->ExecSQL(QStringLiteral("COMMIT"));
    } catch (const std::exception &) {
        // An open transaction that cannot be committed does not stop the restore.
    }
    bool done = false;
    if (!restart) {
        done = onlineRestore(s);
    } else if (remote) {
        // Refused: nothing ran, so no completion is claimed.
        ShowMsg(kRemoteRestart, mfOk | mfIconWarning);
        return false;
    } else {
        done = offlineRestore(s);
    }
    if (!done)
        return false;
    QString text = kDone;
    if (remote && s.Log)
        text += kSeeServerLog + s.LogFile.trimmed();
    ShowMsg(text, mfOk | mfIconInformation);
    return true;
}

bool TfrmImp::onlineRestore(const RestoreSettings &s)
{
    HiRDBSession &session = *this->session();
    const TluSQLConnection &c = session.dmHiRDB->Connection;
    const QString arguments = OnlineRestoreArguments(s);

    QStringList areas;
    if (s.Unit == buRdArea) {
        areas = s.Names;
    } else {
        QStringList servers = s.Names;
        if (s.Unit == buUnit) {
            QStringList lines;
            if (!RunAdminListing(c, QStringLiteral("pdls"), QStringLiteral("-d;svr"),
                                 QStringLiteral("pdls_svr_"), false, lines))
                return false;
            servers = ServersOfUnits(lines, s.Names);
        }
        TluSQLQuery &q = session.OpenSQL(AreasOfServersSql(servers));
        const auto closing = qScopeGuard([&q] { q.Close(); });
        for (; !q.Eof(); q.Next())
            areas << q.AsString(0).trimmed();
    }
    const QString hold = HoldArguments(areas);
    const QString release = ReleaseArguments(areas);

    if (!RunAdminCommand(c, QStringLiteral("pdhold"), hold))
        return false;
    const bool restored =
        RunServerCommand(c.UserID, c.Password, c.Server, c.Port, QStringLiteral("pdrstr"),
                         arguments, QString(), QString()) == 0;
    const QString restoreFailure =
        restored
            ? QString()
            : CommandFailureText(QStringLiteral("pdrstr"), arguments, LastServerCommandMessage());
    // The areas are released whatever pdrstr did, so a failure leaves nothing held.
    const bool released =
        RunServerCommand(c.UserID, c.Password, c.Server, c.Port, QStringLiteral("pdrels"), release,
                         QString(), QString()) == 0;
    const QString releaseFailure = released ? QString()
                                            : CommandFailureText(QStringLiteral("pdrels"), release,
                                                                 LastServerCommandMessage());
    if (!restored)
        ShowMsg(restoreFailure + (released ? kAreasReleased : kAreasStillHeld), mfOk | mfIconError);
    if (!released)
        ShowMsg(releaseFailure + kAreasStillHeld, mfOk | mfIconError);
    return restored && released;
}

bool TfrmImp::offlineRestore(const RestoreSettings &s)
{
    HiRDBSession &session = *this->session();
    TluSQLConnection &c = session.dmHiRDB->Connection;
    const LogonValues logon{c.UserID, c.Password, c.Database, c.Server, c.Port};
    const QStringList arguments = OfflineRestoreArguments(s);
    const QString cmdWork = txtCmdWork->text().trimmed();
    const QString folder =
        !cmdWork.isEmpty() && QFileInfo(cmdWork).isDir() ? cmdWork : TempFolder();

    bool clean = true;
    const auto step = [&clean](const QString &program, const QStringList &args,
                               const QString &folder, const QString &failure) {
        if (RunBatchCommand(program, args, folder) == 0)
            return true;
        ShowMsg(failure, mfOk | mfIconError);
        status(QString());
        clean = false;
        return false;
    };
    try {
        session.Close();
        status(QStringLiteral("HiRDB 強制終了・・・"));
        RunServerCommand(logon.UserID, logon.Password, logon.Server, logon.Port,
                         QStringLiteral("pdstop"), QStringLiteral("-f"), QString(), QString());
        pause(1000);
        status(QStringLiteral("セーフモード起動中・・・"));
        if (!step(QStringLiteral("pdstart"), {QStringLiteral("-r")}, folder,
                  QStringLiteral("[pdstart -r]に失敗しました。")))
            throw OfflineStop{kRestoreFailed + kServerStopped};
        status(QStringLiteral("HiRDB セーフモード中・・・"));
        pause(500);
        status(QStringLiteral("HiRDB セーフモード・リストア中・・・"));
        pause(500);
        // Each later step runs whatever the one before did, so the server is started again.
        step(QStringLiteral("pdrstr"), arguments, folder,
             QStringLiteral("[pdrstr]に失敗しました。"));
        pause(1000);
        status(QStringLiteral("HiRDB 停止中・・・"));
        step(QStringLiteral("pdstop"), {}, folder, QStringLiteral("[pdstop]に失敗しました。"));
        pause(1000);
        status(QStringLiteral("HiRDB 起動中・・・"));
        step(QStringLiteral("pdstart"), {}, folder, QStringLiteral("[pdstart]に失敗しました。"));
        pause(1000);
        session.Open(logon);
        if (auto *list = qobject_cast<TfrmObject *>(ObjectListWindow()))
            list->ReloadList(false);
        status(QString());
    } catch (const OfflineStop &stop) {
        ShowMsg(stop.message, mfOk | mfIconError);
        status(QString());
        return false;
    } catch (const std::exception &) {
        ShowMsg(kRestoreFailed + kDisconnected, mfOk | mfIconError);
        status(QString());
        return false;
    }
    return clean;
}

void InstallRestoreWindow()
{
    if (TluMainWindow *main = MainWindow())
        main->SetActionHandler(QStringLiteral("AdminImport"), [] {
            RunGuarded([] {
                ShowSessionWindow(TfrmImp::staticMetaObject, [](QWidget *session) -> TluForm * {
                    return TluForm::Create<TfrmImp>(session);
                });
            });
        });
}
