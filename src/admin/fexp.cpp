/*
 * Builds the backup window on the shared backup base and runs pdcopy with arguments made from the
 * settings page. The constructor adds the page's rows in order, loads the remembered Option.Exp
 * values, calls finishPages last, and then updateControls. updateControls enables the unit lists
 * only for the two full kinds and the differential group from the differential base kind on.
 * Execute checks the input, builds the arguments, asks for confirmation and about overwriting
 * existing files, and writes the settings back into Option.Exp. Only then does it run the command,
 * and it shows the log when one was requested.
 */
#include "admin/fexp.h"

#include "admin/backupcommands.h"
#include "admin/fexpfile.h"
#include "admin/servercommand.h"
#include "base/globals.h"
#include "base/mainwindow.h"
#include "base/openers.h"
#include "components/luforms.h"
#include "components/lusub.h"
#include "session/dhirdb.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kStart = QStringLiteral("バックアップを開始します。よろしいですか？");
const QString kLogExists = QStringLiteral("指定したログは既に存在しています。上書きしますか？");
const QString kFileExists =
    QStringLiteral("指定したファイルは既に存在しています。上書きしますか？");
const QString kDone = QStringLiteral("バックアップを実行しました。");
const QString kSeeServerLog =
    QStringLiteral("\r\n実行結果についてはサーバー上の以下のログをご確認ください。\r\n場所 : ");

// The window's width whatever size was kept.
constexpr int kFixedWidth = 541;

} // namespace

TfrmExp::TfrmExp(QWidget *owner)
    : TfrmBackupWindow(owner, QStringLiteral("バックアップ"), QStringLiteral("EXPORT"),
                       QStringLiteral("データベース"), QSize(kFixedWidth, 640), kFixedWidth)
{
    setObjectName(QStringLiteral("frmExp"));
    auto *page = new QVBoxLayout(settingsPage());
    QPushButton *btnBkName = nullptr;
    txtBkName =
        addFileRow(page, QStringLiteral("バックアップ名"), QStringLiteral("txtBkName"), &btnBkName);
    addKindGroup(
        page,
        {QStringLiteral("フルバックアップ"), QStringLiteral("差分用フルバックアップ"),
         QStringLiteral("累積差分（前回フルバックアップから）"),
         QStringLiteral("累積差分（前回累積差分バックアップおよび、前回フルバックアップから）"),
         QStringLiteral("差分（前回取得したバックアップから）")},
        true);
    addUnitGroup(page);
    addNameLists(page, false);

    grpSabun = new QGroupBox(QStringLiteral("差分バックアップグループ"), settingsPage());
    grpSabun->setObjectName(QStringLiteral("grpSabun"));
    auto *sabun = new QGridLayout(grpSabun);
    addGroupRows(sabun);
    QPushButton *btnHistory = nullptr;
    // The history file goes on row 2, below the management file and group rows that addGroupRows
    // adds.
    addFileRow(sabun, 2, QStringLiteral("差分バックアップの履歴情報ファイル"), txtHistory,
               QStringLiteral("txtHistory"), &btnHistory);
    btnNewKanri = new QPushButton(QStringLiteral("新規管理ファイルの作成"), grpSabun);
    btnNewKanri->setObjectName(QStringLiteral("btnNewKanri"));
    sabun->addWidget(btnNewKanri, 3, 1);
    page->addWidget(grpSabun);
    addLogRow(page);

    // The remembered values; the chosen list starts empty.
    const TExpOption &o = Option.Exp;
    txtBkName->setText(o.BkName);
    // button() returns null when the remembered id matches no button, and the default check is
    // then kept.
    if (QAbstractButton *b = rdgKind->button(o.BkSyurui))
        b->setChecked(true);
    if (QAbstractButton *b = rdgUnit->button(o.BkTani))
        b->setChecked(true);
    txtKanriFile->setText(o.SabunKanriFile);
    // The group name is set as edit text because the drop-down's items are read from the
    // management file only later.
    cmbGroup->setEditText(o.SabunGroupe);
    txtHistory->setText(o.SabunLog);
    chkLog->setChecked(o.LogCheck);
    txtLogFile->setText(o.LogFile);

    connect(btnBkName, &QPushButton::clicked, this, [this] { browseFile(txtBkName, true); });
    connect(btnHistory, &QPushButton::clicked, this, [this] { browseFile(txtHistory, true); });
    connect(btnNewKanri, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            if (HiRDBSession *s = session()) {
                // Without a session the button does nothing.
                TfrmExpFile dialog(*s, this);
                dialog.exec();
            }
        });
    });
    finishPages();
    updateControls();
}

void TfrmExp::updateControls()
{
    const int kind = rdgKind->checkedId();
    // Units are chosen only for bkFull and bkDiffBase, and the differential group is enabled from
    // bkDiffBase on, so bkDiffBase enables both.
    const bool units = kind == bkFull || kind == bkDiffBase;
    grpUnit->setEnabled(units);
    lstSource->setEnabled(units);
    btnAdd->setEnabled(units);
    btnAddAll->setEnabled(units);
    btnDel->setEnabled(units);
    btnDelAll->setEnabled(units);
    // The chosen list is enabled only for a unit id above buSystem, even among the full kinds.
    lstDest->setEnabled(units && rdgUnit->checkedId() > buSystem);
    grpSabun->setEnabled(kind >= bkDiffBase);
}

QWidget *TfrmExp::fieldWidget(BackupField field) const
{
    // Only the two fields this window adds are handled here; every other field goes to the base.
    if (field == BackupField::HistoryFile)
        return txtHistory;
    return field == BackupField::BackupName ? txtBkName : TfrmBackupWindow::fieldWidget(field);
}

void TfrmExp::Execute()
{
    BackupSettings s;
    readPage(s, txtBkName);
    s.HistoryFile = txtHistory->text();

    BackupField field = BackupField::None;
    // BackupInputError sets field to the failed field, so the warning can focus its control.
    const QString error = BackupInputError(s, field);
    if (!error.isEmpty()) {
        showCheckFailure(error, field);
        return;
    }
    HiRDBSession *session = this->session();
    // Without a session this returns silently; masterFileKnown shows its own message before
    // returning false.
    if (!session || !masterFileKnown())
        return;
    const TluSQLConnection &c = session->dmHiRDB->Connection;
    // Built before anything is asked, so a value that cannot be passed stops here.
    const QString arguments = BackupArguments(s);
    const bool remote = IsRemoteHost(c.Server);

    // The second button is the default, so pressing Enter does not start the backup.
    if (ShowMsg(kStart, mfYesNo | mfIconQuestion | mfDefButton2) != mrYes)
        return;
    const QString logFile = s.LogFile.trimmed();
    const QString backupFile = s.BackupName.trimmed();
    // An existing log is removed as soon as the user agrees, before the backup file question;
    // declining that later question still leaves the log removed.
    if (s.Log && QFileInfo::exists(logFile)) {
        if (ShowMsg(kLogExists, mfYesNo | mfIconQuestion | mfDefButton2) != mrYes) {
            pagMain->setCurrentIndex(0);
            txtLogFile->setFocus();
            return;
        }
        QFile::remove(logFile);
    }
    // An existing backup file is only asked about and is not removed here.
    if (QFileInfo::exists(backupFile) &&
        ShowMsg(kFileExists, mfYesNo | mfIconQuestion | mfDefButton2) != mrYes) {
        pagMain->setCurrentIndex(0);
        txtBkName->setFocus();
        return;
    }

    // The settings are saved after every question but before the command, so they are remembered
    // even when pdcopy fails.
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
        // The block limits the wait cursor object to the command's run, which ends before any
        // message is shown.
        TluWaitCursor wait;
        if (!RunAdminCommand(c, QStringLiteral("pdcopy"), arguments))
            return;
    }
    QString done = kDone;
    // Only for a remote server does the message add the log's location on the server.
    if (remote && s.Log)
        done += kSeeServerLog + logFile;
    ShowMsg(done, mfOk | mfIconInformation);
    if (s.Log)
        showLog(logFile);
}

void InstallBackupWindow()
{
    const auto show = [] {
        RunGuarded([] {
            ShowSessionWindow(TfrmExp::staticMetaObject, [](QWidget *session) -> TluForm * {
                return TluForm::Create<TfrmExp>(session);
            });
        });
    };
    if (TluMainWindow *main = MainWindow())
        main->SetActionHandler(QStringLiteral("AdminExport"), show);
    // The selected objects are not carried over: the window starts from its remembered unit.
    RegisterObjectAction(QStringLiteral("ObjectExport"), [show](SessionWindow *list) {
        // The list's session window is made current first, so the backup window opens for that
        // list's database.
        if (TluMainWindow *main = MainWindow())
            main->SetCurrentSession(list->Window());
        show();
    });
}
