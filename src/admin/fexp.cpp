#include "admin/fexp.h"

#include "admin/adminlistings.h"
#include "admin/backupcommands.h"
#include "admin/commandarguments.h"
#include "admin/fexpfile.h"
#include "admin/servercommand.h"
#include "base/globals.h"
#include "base/luregistry.h"
#include "base/mainwindow.h"
#include "catalogue/fobject.h"
#include "components/lusub.h"
#include "session/dhirdb.h"
#include "sqlexec/sessioncombo.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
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
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kMasterSql = QStringLiteral(
    " SELECT PHYSICAL_FILE_NAME, RDAREA_NAME FROM MASTER.SQL_PHYSICAL_FILES WHERE RDAREA_NAME = "
    "( SELECT RDAREA_NAME FROM MASTER.SQL_RDAREAS WHERE RDAREA_TYPE = 'M' ) WITHOUT LOCK ");
const QString kServersSql =
    QStringLiteral(" SELECT DISTINCT(SERVER_NAME) FROM MASTER.SQL_PHYSICAL_FILES WITHOUT LOCK ");
const QString kAreasSql = QStringLiteral(
    " SELECT RDAREA_NAME FROM MASTER.SQL_RDAREAS WHERE RDAREA_TYPE <> 'A'  WITHOUT LOCK ");
const QString kNoMasterFile = QStringLiteral("HiRDBファイル名称を読み込めませんでした。");
const QString kNoServers = QStringLiteral("サーバー情報を読み込めませんでした。");

const QString kStart = QStringLiteral("バックアップを開始します。よろしいですか？");
const QString kLogExists = QStringLiteral("指定したログは既に存在しています。上書きしますか？");
const QString kFileExists =
    QStringLiteral("指定したファイルは既に存在しています。上書きしますか？");
const QString kDone = QStringLiteral("バックアップを実行しました。");
const QString kSeeServerLog =
    QStringLiteral("\r\n実行結果についてはサーバー上の以下のログをご確認ください。\r\n場所 : ");

const QString kKinds[] = {
    QStringLiteral("フルバックアップ"),
    QStringLiteral("差分用フルバックアップ"),
    QStringLiteral("累積差分（前回フルバックアップから）"),
    QStringLiteral("累積差分（前回累積差分バックアップおよび、前回フルバックアップから）"),
    QStringLiteral("差分（前回取得したバックアップから）"),
};
const QString kUnits[] = {QStringLiteral("システム単位"), QStringLiteral("ユニット単位"),
                          QStringLiteral("サーバ単位"), QStringLiteral("RDエリア単位")};
const QString kUnitLabels[] = {QString(), QStringLiteral("ユニットの選択"),
                               QStringLiteral("サーバーの選択"), QStringLiteral("RDエリアの選択")};

constexpr int kFixedWidth = 541;

class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The first column of every row, trimmed.
QStringList firstColumn(HiRDBSession &session, const QString &sql)
{
    QStringList values;
    TluSQLQuery &q = session.OpenSQL(sql);
    const auto closing = qScopeGuard([&q] { q.Close(); });
    for (; !q.Eof(); q.Next())
        values << q.AsString(0).trimmed();
    return values;
}

QLineEdit *fileField(QWidget *parent, const QString &name)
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

bool ReadBackupLists(HiRDBSession &session, BackupLists &lists)
{
    lists = BackupLists();
    try {
        TluSQLQuery &q = session.OpenSQL(kMasterSql);
        const auto closing = qScopeGuard([&q] { q.Close(); });
        if (q.Eof())
            throw ELuError(kNoMasterFile);
        lists.MasterFile = q.AsString(0).trimmed();
        lists.MasterArea = q.AsString(1).trimmed();
    } catch (const std::exception &) {
        ShowMsg(kNoMasterFile, mfOk | mfIconError);
        return false;
    }
    QStringList lines;
    if (!RunAdminListing(session.dmHiRDB->Connection, QStringLiteral("pdls"),
                         QStringLiteral("-d;svr;-a"), QStringLiteral("pdls_svr_"), true, lines))
        return false;
    lists.Units = ReadUnitNames(lines);
    try {
        lists.Servers = firstColumn(session, kServersSql);
        lists.Areas = firstColumn(session, kAreasSql);
    } catch (const std::exception &) {
        ShowMsg(kNoServers, mfOk | mfIconError);
        return false;
    }
    return true;
}

bool RunAdminCommand(const TluSQLConnection &c, const QString &command, const QString &arguments)
{
    if (RunServerCommand(c.UserID, c.Password, c.Server, c.Port, command, arguments, QString(),
                         QString()) == 0)
        return true;
    ShowMsg(CommandFailureText(command, arguments, LastServerCommandMessage()), mfOk | mfIconError);
    return false;
}

bool RunAdminListing(const TluSQLConnection &c, const QString &command, const QString &arguments,
                     const QString &filePrefix, bool withMs, QStringList &lines, bool quiet)
{
    lines.clear();
    const QString path = StampedTempFile(filePrefix, withMs);
    const auto removing = qScopeGuard([&path] { QFile::remove(path); });
    if (RunServerCommand(c.UserID, c.Password, c.Server, c.Port, command, arguments, path,
                         QString()) != 0) {
        if (!quiet)
            ShowMsg(CommandFailureText(command, arguments, LastServerCommandMessage()),
                    mfOk | mfIconError);
        return false;
    }
    lines = ReadListingFile(path);
    return true;
}

TfrmExp::TfrmExp(QWidget *owner)
    : TluForm(owner)
{
    setObjectName(QStringLiteral("frmExp"));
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
    bar->addWidget(new QLabel(QStringLiteral(" データベース "), this));
    cmbDBName = new QComboBox(this);
    cmbDBName->setObjectName(QStringLiteral("cmbDBName"));
    cmbDBName->setMinimumContentsLength(16);
    bar->addWidget(cmbDBName);
    layout->addWidget(bar);

    pagExp = new QTabWidget(this);
    pagExp->setObjectName(QStringLiteral("pagExp"));
    auto *setting = new QWidget(pagExp);
    auto *page = new QVBoxLayout(setting);

    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("バックアップ名"), setting));
    txtBkName = fileField(setting, QStringLiteral("txtBkName"));
    nameRow->addWidget(txtBkName, 1);
    QPushButton *btnBkName = browseButton(setting, QStringLiteral("btnBkName"));
    nameRow->addWidget(btnBkName);
    page->addLayout(nameRow);

    grpKind = new QGroupBox(QStringLiteral("バックアップの種類"), setting);
    grpKind->setObjectName(QStringLiteral("grpKind"));
    auto *kindLayout = new QVBoxLayout(grpKind);
    rdgKind = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i) {
        auto *r = new QRadioButton(kKinds[i], grpKind);
        r->setObjectName(QStringLiteral("rdoKind%1").arg(i));
        rdgKind->addButton(r, i);
        kindLayout->addWidget(r);
    }
    page->addWidget(grpKind);

    grpUnit = new QGroupBox(QStringLiteral("バックアップ単位"), setting);
    grpUnit->setObjectName(QStringLiteral("grpUnit"));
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
    btnAdd = move(QStringLiteral("btnAdd"), QStringLiteral("追加"));
    btnAddAll = move(QStringLiteral("btnAddAll"), QStringLiteral("全て追加"));
    btnDel = move(QStringLiteral("btnDel"), QStringLiteral("削除"));
    btnDelAll = move(QStringLiteral("btnDelAll"), QStringLiteral("全て削除"));
    moves->addStretch();
    lists->addWidget(lstSource, 1);
    lists->addLayout(moves);
    lists->addWidget(lstDest, 1);
    page->addLayout(lists, 1);

    grpSabun = new QGroupBox(QStringLiteral("差分バックアップグループ"), setting);
    grpSabun->setObjectName(QStringLiteral("grpSabun"));
    auto *sabun = new QGridLayout(grpSabun);
    sabun->addWidget(new QLabel(QStringLiteral("差分管理ファイル選択"), grpSabun), 0, 0);
    txtKanriFile = fileField(grpSabun, QStringLiteral("txtKanriFile"));
    sabun->addWidget(txtKanriFile, 0, 1);
    QPushButton *btnKanriFile = browseButton(grpSabun, QStringLiteral("btnKanriFile"));
    sabun->addWidget(btnKanriFile, 0, 2);
    sabun->addWidget(new QLabel(QStringLiteral("差分バックアップグループ名"), grpSabun), 1, 0);
    cmbGroup = new QComboBox(grpSabun);
    cmbGroup->setObjectName(QStringLiteral("cmbGroup"));
    cmbGroup->setEditable(true);
    sabun->addWidget(cmbGroup, 1, 1);
    sabun->addWidget(new QLabel(QStringLiteral("差分バックアップの履歴情報ファイル"), grpSabun), 2,
                     0);
    txtHistory = fileField(grpSabun, QStringLiteral("txtHistory"));
    sabun->addWidget(txtHistory, 2, 1);
    QPushButton *btnHistory = browseButton(grpSabun, QStringLiteral("btnHistory"));
    sabun->addWidget(btnHistory, 2, 2);
    btnNewKanri = new QPushButton(QStringLiteral("新規管理ファイルの作成"), grpSabun);
    btnNewKanri->setObjectName(QStringLiteral("btnNewKanri"));
    sabun->addWidget(btnNewKanri, 3, 1);
    page->addWidget(grpSabun);

    auto *logRow = new QHBoxLayout;
    chkLog = new QCheckBox(QStringLiteral("ログ出力"), setting);
    chkLog->setObjectName(QStringLiteral("chkLog"));
    logRow->addWidget(chkLog);
    txtLogFile = fileField(setting, QStringLiteral("txtLogFile"));
    logRow->addWidget(txtLogFile, 1);
    btnLogFile = browseButton(setting, QStringLiteral("btnLogFile"));
    logRow->addWidget(btnLogFile);
    page->addLayout(logRow);

    memLog = new QPlainTextEdit(pagExp);
    memLog->setObjectName(QStringLiteral("memLog"));
    memLog->setReadOnly(true);
    memLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    pagExp->addTab(setting, QStringLiteral("設定"));
    pagExp->addTab(memLog, QStringLiteral("ログ出力"));
    layout->addWidget(pagExp, 1);

    // The remembered values; the chosen list starts empty.
    const TExpOption &o = Option.Exp;
    txtBkName->setText(o.BkName);
    if (QAbstractButton *b = rdgKind->button(o.BkSyurui))
        b->setChecked(true);
    if (QAbstractButton *b = rdgUnit->button(o.BkTani))
        b->setChecked(true);
    txtKanriFile->setText(o.SabunKanriFile);
    cmbGroup->setEditText(o.SabunGroupe);
    txtHistory->setText(o.SabunLog);
    chkLog->setChecked(o.LogCheck);
    txtLogFile->setText(o.LogFile);

    const auto saveFile = [this](QLineEdit *field) {
        const QString path =
            QFileDialog::getSaveFileName(this, QString(), field->text(), QStringLiteral("*.*"));
        if (!path.isEmpty())
            field->setText(path);
    };
    connect(btnBkName, &QPushButton::clicked, this, [this, saveFile] { saveFile(txtBkName); });
    connect(btnHistory, &QPushButton::clicked, this, [this, saveFile] { saveFile(txtHistory); });
    connect(btnLogFile, &QPushButton::clicked, this, [this, saveFile] { saveFile(txtLogFile); });
    connect(btnKanriFile, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QString(), txtKanriFile->text(),
                                                          QStringLiteral("*.*"));
        if (!path.isEmpty())
            txtKanriFile->setText(path);
    });
    connect(btnNewKanri, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            if (HiRDBSession *s = session()) {
                TfrmExpFile dialog(*s, this);
                dialog.exec();
            }
        });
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
    connect(chkLog, &QCheckBox::toggled, this, [this] { updateLog(); });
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
    connect(pagExp, &QTabWidget::currentChanged, this, [this](int index) { pageChanged(index); });

    int height = 640;
    if (Registry && Registry->OpenKey(QStringLiteral("GUI\\EXPORT"), false)) {
        height = Registry->ReadIntegerDef(QStringLiteral("Height"), height);
        Registry->CloseKey();
    }
    m_openedSize = QSize(kFixedWidth, height);
    resize(m_openedSize);
    FillSessionCombo(cmbDBName, this);
    updateKind();
    updateLog();
    ObjectListChanged();
}

bool TfrmExp::eventFilter(QObject *watched, QEvent *event)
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

HiRDBSession *TfrmExp::session() const
{
    auto *list = qobject_cast<TfrmObject *>(ObjectListWindow());
    return list ? &list->Session() : nullptr;
}

void TfrmExp::ObjectListChanged()
{
    SessionWindow *s = ObjectList();
    const QString text = s ? s->SessionText() : QString();
    setWindowTitle(QStringLiteral("バックアップ - ") + text);
    SetTaskCaption(text);
}

void TfrmExp::AfterCreate()
{
    sessionChanged();
}

void TfrmExp::sessionChanged()
{
    ObjectListChanged();
    WaitCursor wait;
    m_lists = BackupLists();
    if (HiRDBSession *s = session())
        ReadBackupLists(*s, m_lists);
    SetUnit(rdgUnit->checkedId());
}

void TfrmExp::DBChange()
{
    if (!RefreshSessionCombo(cmbDBName, this))
        close();
}

void TfrmExp::BeforeClose()
{
    if (Registry && windowState() == Qt::WindowNoState &&
        Registry->OpenKey(QStringLiteral("GUI\\EXPORT"), true)) {
        Registry->WriteInteger(QStringLiteral("Width"), kFixedWidth);
        Registry->WriteInteger(QStringLiteral("Height"),
                               pagExp->currentIndex() == 0 ? height() : m_openedSize.height());
        Registry->CloseKey();
    }
}

void TfrmExp::SetUnit(int unit)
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
    updateKind();
}

void TfrmExp::AddNames(bool all)
{
    for (int i = 0; i < lstSource->count(); ++i) {
        QListWidgetItem *item = lstSource->item(i);
        if ((all || item->isSelected()) &&
            lstDest->findItems(item->text(), Qt::MatchExactly).isEmpty())
            lstDest->addItem(item->text());
    }
}

void TfrmExp::RemoveNames(bool all)
{
    if (all) {
        lstDest->clear();
        return;
    }
    qDeleteAll(lstDest->selectedItems());
}

void TfrmExp::updateKind()
{
    const int kind = rdgKind->checkedId();
    const bool units = kind == bkFull || kind == bkDiffBase;
    const bool differential = kind >= bkDiffBase;
    grpUnit->setEnabled(units);
    lstSource->setEnabled(units);
    btnAdd->setEnabled(units);
    btnAddAll->setEnabled(units);
    btnDel->setEnabled(units);
    btnDelAll->setEnabled(units);
    lstDest->setEnabled(units && rdgUnit->checkedId() > buSystem);
    grpSabun->setEnabled(differential);
}

void TfrmExp::updateLog()
{
    txtLogFile->setEnabled(chkLog->isChecked());
    btnLogFile->setEnabled(chkLog->isChecked());
}

void TfrmExp::ReadGroups()
{
    const QString file = txtKanriFile->text().trimmed();
    if (file.isEmpty())
        return;
    const QString typed = cmbGroup->currentText();
    cmbGroup->clear();
    cmbGroup->setEditText(typed);
    HiRDBSession *s = session();
    if (!s)
        return;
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

void TfrmExp::pageChanged(int index)
{
    QWidget *frame = SubWindow() ? static_cast<QWidget *>(SubWindow()) : this;
    if (index == 1) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        frame->resize(800, 500);
    } else {
        frame->resize(m_openedSize);
    }
}

bool TfrmExp::loadLogPage(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    memLog->setPlainText(QString::fromUtf8(f.readAll()));
    pagExp->setCurrentIndex(1);
    return true;
}

void TfrmExp::Execute()
{
    BackupSettings s;
    s.MasterFile = m_lists.MasterFile;
    s.Kind = rdgKind->checkedId();
    s.Unit = rdgUnit->checkedId();
    s.BackupName = txtBkName->text();
    s.Log = chkLog->isChecked();
    s.LogFile = txtLogFile->text();
    s.ManagementFile = txtKanriFile->text();
    s.GroupName = cmbGroup->currentText();
    s.HistoryFile = txtHistory->text();
    for (int i = 0; i < lstDest->count(); ++i)
        s.Names << lstDest->item(i)->text();

    BackupField field = BackupField::None;
    const QString error = BackupInputError(s, field);
    if (!error.isEmpty()) {
        ShowMsg(error, mfOk | mfIconWarning);
        pagExp->setCurrentIndex(0);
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
        case BackupField::HistoryFile:
            focus = txtHistory;
            break;
        case BackupField::LogFile:
            focus = txtLogFile;
            break;
        case BackupField::None:
            break;
        }
        if (focus)
            focus->setFocus();
        return;
    }
    HiRDBSession *session = this->session();
    if (!session)
        return;
    const TluSQLConnection &c = session->dmHiRDB->Connection;
    // Built before anything is asked, so a value that cannot be passed stops here.
    const QString arguments = BackupArguments(s);
    const bool remote = IsRemoteHost(c.Server);

    if (ShowMsg(kStart, mfYesNo | mfIconQuestion | mfDefButton2) != mrYes)
        return;
    const QString logFile = s.LogFile.trimmed();
    const QString backupFile = s.BackupName.trimmed();
    if (s.Log && QFileInfo::exists(logFile)) {
        if (ShowMsg(kLogExists, mfYesNo | mfIconQuestion | mfDefButton2) != mrYes) {
            pagExp->setCurrentIndex(0);
            txtLogFile->setFocus();
            return;
        }
        QFile::remove(logFile);
    }
    if (QFileInfo::exists(backupFile) &&
        ShowMsg(kFileExists, mfYesNo | mfIconQuestion | mfDefButton2) != mrYes) {
        pagExp->setCurrentIndex(0);
        txtBkName->setFocus();
        return;
    }

    TExpOption &o = Option.Exp;
    o.BkSyurui = s.Kind;
    o.BkName = s.BackupName;
    o.BkTani = s.Unit;
    o.SabunKanriFile = s.ManagementFile;
    o.SabunGroupe = s.GroupName;
    o.SabunLog = s.HistoryFile;
    o.LogCheck = s.Log;
    o.LogFile = s.LogFile;

    {
        WaitCursor wait;
        if (!RunAdminCommand(c, QStringLiteral("pdcopy"), arguments))
            return;
    }
    QString done = kDone;
    if (remote && s.Log)
        done += kSeeServerLog + logFile;
    ShowMsg(done, mfOk | mfIconInformation);
    if (s.Log) {
        memLog->clear();
        if (!loadLogPage(logFile))
            pagExp->setCurrentIndex(1);
    }
}

void InstallBackupWindow()
{
    if (TluMainWindow *main = MainWindow())
        main->SetActionHandler(QStringLiteral("AdminExport"), [] {
            RunGuarded([] {
                ShowSessionWindow(TfrmExp::staticMetaObject, [](QWidget *session) -> TluForm * {
                    return TluForm::Create<TfrmExp>(session);
                });
            });
        });
}
