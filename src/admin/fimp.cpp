/*
 * Runs the restore window, which is built on the shared backup window and restores a backup with
 * pdrstr. The constructor lays out the settings page and loads the remembered values from
 * Option.Imp. Execute validates the input, asks for confirmation, stores the values and calls
 * restore. restore finds where the master RD area lives and uses RestartNeeded to pick one of two
 * paths. The online path holds the areas, restores them and releases them through server commands.
 * The offline path closes the session, force-stops the server, restarts it in safe mode, restores,
 * stops and starts it again, then reopens the session, and it is refused on a remote host.
 */
#include "admin/fimp.h"

#include "admin/adminlistings.h"
#include "admin/servercommand.h"
#include "base/globals.h"
#include "base/mainwindow.h"
#include "base/startup.h"
#include "base/openers.h"
#include "components/luforms.h"
#include "components/lusub.h"
#include "session/dhirdb.h"
#include "session/sessionwork.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>
#include <QVBoxLayout>

namespace {

// Run only when the unit is buServer or buUnit; restore binds :NAME to Lists().MasterArea.
const QString kMasterServerSql =
    QStringLiteral(" SELECT SERVER_NAME FROM MASTER.SQL_RDAREAS WHERE RDAREA_TYPE = 'M'  AND "
                   "RDAREA_NAME = :NAME WITHOUT LOCK ");
const QString kStart = QStringLiteral("復元を開始します。よろしいですか？");
const QString kDone = QStringLiteral("復元を実行しました。");
// Appended after kDone only when the host is remote and logging was on, followed by the trimmed
// log file path.
const QString kSeeServerLog =
    QStringLiteral("\r\n実行結果についてはサーバー上の以下のログをご確認ください。\r\n場所 : ");
const QString kRemoteRestart =
    QStringLiteral("HiRDBの再起動が必要なリストアは\r\nリモート接続で実行できません。");
const QString kRestoreFailed = QStringLiteral("リストアに失敗しました。");
// What a failed restore leaves behind, said after the failure.
const QString kAreasReleased = QStringLiteral("\r\n\r\n対象のRDエリアの閉塞は解除しました。");
// Shown whenever pdrels did not return 0, whether pdrstr itself failed or not.
const QString kAreasStillHeld =
    QStringLiteral("\r\n\r\n対象のRDエリアは閉塞されたままです。pdrelsで解除してください。");
// Used when the safe-mode start fails: the session is already closed and the forced stop has run,
// so the server stays down and the session is not reopened.
const QString kServerStopped =
    QStringLiteral("\r\nHiRDBは停止したままです。データベースとの接続は切断されています。");
const QString kDisconnected = QStringLiteral("\r\nデータベースとの接続は切断されています。");

// The failure of one step of the offline procedure that ends it.
struct OfflineStop
{
    // The complete text that offlineRestore's catch shows; nothing is appended to it there.
    QString message;
};

// Writes to status pane 2 only when a main window exists, then pumps work events so the new text
// can appear between the blocking steps of offlineRestore.
void status(const QString &text)
{
    if (TluMainWindow *main = MainWindow())
        main->SetStatusText(2, text);
    PumpWorkEvents();
}

// Blocks the calling thread for the whole wait; nothing repaints during it, which is why each
// status call pumps events first.
void pause(int ms)
{
    QThread::msleep(ms);
}

} // namespace

// The rows are added in page order. The kind group gets two choices, and updateControls enables
// grpSabun only when id 1, the second one, is checked.
TfrmImp::TfrmImp(QWidget *owner)
    : TfrmBackupWindow(owner, QStringLiteral("復元"), QStringLiteral("IMP"),
                       QStringLiteral("　データベース"), QSize(540, 650))
{
    setObjectName(QStringLiteral("frmImp"));
    auto *page = new QVBoxLayout(settingsPage());
    QPushButton *btnBkName = nullptr;
    txtBkName =
        addFileRow(page, QStringLiteral("バックアップ名"), QStringLiteral("txtBkName"), &btnBkName);
    QPushButton *btnCmdWork = nullptr;
    txtCmdWork = addFileRow(page, QStringLiteral("コマンド作業フォルダの指定"),
                            QStringLiteral("txtCmdWork"), &btnCmdWork);
    addKindGroup(page, {QStringLiteral("フルバックアップ"), QStringLiteral("差分用バックアップ")},
                 false);
    addUnitGroup(page);
    addNameLists(page, true);
    grpSabun = new QGroupBox(QStringLiteral("差分グループ"), settingsPage());
    grpSabun->setObjectName(QStringLiteral("grpSabun"));
    addGroupRows(new QGridLayout(grpSabun));
    page->addWidget(grpSabun);
    addLogRow(page);

    // The remembered values; the unit starts at the system (the database choice resets it).
    const TImpOption &o = Option.Imp;
    txtBkName->setText(o.BkName);
    txtCmdWork->setText(o.CmdWork);
    // A stored Syurui with no matching button leaves no kind checked, so grpSabun stays disabled.
    if (QAbstractButton *b = rdgKind->button(o.Syurui))
        b->setChecked(true);
    // Option.Imp.Tani is written by Execute but not read back; the unit always starts at buSystem.
    rdgUnit->button(buSystem)->setChecked(true);
    txtKanriFile->setText(o.GroupFile);
    cmbGroup->setEditText(o.GroupName);
    chkLog->setChecked(o.Log);
    txtLogFile->setText(o.LogFile);

    connect(btnBkName, &QPushButton::clicked, this, [this] { browseFile(txtBkName, false); });
    connect(btnCmdWork, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(
            this, QStringLiteral("コマンドの作業フォルダを選択して下さい。"), txtCmdWork->text());
        if (!folder.isEmpty())
            txtCmdWork->setText(folder);
    });
    // Unchecking the log box empties the path, so Execute saves an empty LogFile with Log off.
    connect(chkLog, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            txtLogFile->clear();
    });
    // updateControls runs last, once rdgKind and grpSabun exist, so grpSabun's state matches the
    // restored kind.
    finishPages();
    updateControls();
}

// The QSignalBlocker stops rdgUnit from emitting while it is set back to buSystem, so no
// unit-change handler runs for this reset. The base then handles the new session.
void TfrmImp::sessionChanged()
{
    // Choosing the database starts again at the system unit.
    if (rdgUnit->checkedId() != buSystem) {
        const QSignalBlocker blocking(rdgUnit);
        rdgUnit->button(buSystem)->setChecked(true);
    }
    TfrmBackupWindow::sessionChanged();
}

void TfrmImp::updateControls()
{
    grpSabun->setEnabled(rdgKind->checkedId() == 1);
}

// Lets showCheckFailure focus txtBkName for a BackupName error; every other field is resolved by
// the base.
QWidget *TfrmImp::fieldWidget(BackupField field) const
{
    return field == BackupField::BackupName ? txtBkName : TfrmBackupWindow::fieldWidget(field);
}

// Option.Imp is written only after the user confirms and before restore runs, so the values are
// kept even when the restore fails. The log is shown whenever logging was on, whatever restore
// returned.
void TfrmImp::Execute()
{
    if (RefuseRunUnderWork(session(), this))
        return;
    RestoreSettings s;
    readPage(s, txtBkName);

    BackupField field = BackupField::None;
    const QString error = RestoreInputError(s, field);
    if (!error.isEmpty()) {
        showCheckFailure(error, field);
        return;
    }
    if (!masterFileKnown())
        return;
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
    if (s.Log)
        showLog(s.LogFile.trimmed());
}

// Returns false without a message when there is no session or when a pdls listing fails.
bool TfrmImp::restore(const RestoreSettings &s)
{
    HiRDBSession *session = this->session();
    if (!session)
        return false;
    // The offline steps close the session and let events run between them.
    const SessionWorkScope work(session, this);
    TluWaitCursor wait;
    const TluSQLConnection &c = session->dmHiRDB->Connection;
    const bool remote = IsRemoteHost(c.Server);

    // Server and Unit start empty and are filled only for buServer and buUnit, so for buRdArea or
    // buSystem RestartNeeded sees just the area name.
    MasterPlace master{Lists().MasterArea, QString(), QString()};
    if (s.Unit == buServer || s.Unit == buUnit) {
        TluSQLQuery &q = session->OpenSQLParams(kMasterServerSql, {Lists().MasterArea});
        const auto closing = qScopeGuard([&q] { q.Close(); });
        // If there is no row, Server stays empty.
        if (!q.Eof())
            master.Server = q.AsString(0).trimmed();
    }
    if (s.Unit == buUnit) {
        // The -a listing of servers is what UnitOfServer uses to map the master's server to its
        // unit.
        QStringList lines;
        if (!RunAdminListing(c, QStringLiteral("pdls"), QStringLiteral("-d;svr;-a"),
                             QStringLiteral("pdls_svr_"), true, lines))
            return false;
        master.Unit = UnitOfServer(lines, master.Server);
    }
    // Decided before anything is committed or run; a refused remote case therefore changes nothing
    // but the COMMIT.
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
    // kSeeServerLog is added only for a remote host, where the log is written on the server.
    QString text = kDone;
    if (remote && s.Log)
        text += kSeeServerLog + s.LogFile.trimmed();
    ShowMsg(text, mfOk | mfIconInformation);
    return true;
}

// Collects the RD areas first: the names themselves for buRdArea, or the areas of the chosen
// servers. For buUnit, the servers come from mapping the chosen units through a pdls listing. The
// areas are then held, restored with pdrstr and released with pdrels.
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
            // Unlike restore's listing, this pdls call has no -a and passes false.
            servers = ServersOfUnits(lines, s.Names);
        }
        TluSQLQuery &q = session.OpenSQL(AreasOfServersSql(servers));
        const auto closing = qScopeGuard([&q] { q.Close(); });
        for (; !q.Eof(); q.Next())
            areas << q.AsString(0).trimmed();
    }
    const QString hold = HoldArguments(areas);
    const QString release = ReleaseArguments(areas);

    // If pdhold fails, nothing was held, so the function returns before pdrstr and pdrels run.
    if (!RunAdminCommand(c, QStringLiteral("pdhold"), hold))
        return false;
    const bool restored =
        RunServerCommand(c.UserID, c.Password, c.Server, c.Port, QStringLiteral("pdrstr"),
                         arguments, QString(), QString()) == 0;
    // Built right after pdrstr because the pdrels run below replaces LastServerCommandMessage.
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
    // If both commands fail, two messages appear: the pdrstr failure with kAreasStillHeld, then
    // the pdrels failure with kAreasStillHeld.
    if (!restored)
        ShowMsg(restoreFailure + (released ? kAreasReleased : kAreasStillHeld), mfOk | mfIconError);
    if (!released)
        ShowMsg(releaseFailure + kAreasStillHeld, mfOk | mfIconError);
    return restored && released;
}

// Runs each command as a batch command in the chosen folder. Only the safe-mode start failing
// stops the sequence; failures after it are shown and recorded in clean, while the remaining steps
// still run.
bool TfrmImp::offlineRestore(const RestoreSettings &s)
{
    HiRDBSession &session = *this->session();
    TluSQLConnection &c = session.dmHiRDB->Connection;
    // Taken before session.Close so that Open at the end uses the same logon.
    const LogonValues logon{c.UserID, c.Password, c.Database, c.Server, c.Port};
    const QStringList arguments = OfflineRestoreArguments(s);
    const QString cmdWork = txtCmdWork->text().trimmed();
    // The work folder is used only when it names an existing directory. For example, a path to a
    // file or a missing folder falls back to TempFolder().
    const QString folder =
        !cmdWork.isEmpty() && QFileInfo(cmdWork).isDir() ? cmdWork : TempFolder();

    // Becomes false on the first failed step; the return value then reports failure after the
    // server has been restarted.
    bool clean = true;
    // A step succeeds when the batch command returns 0. On failure it shows its message, clears
    // the status text and marks clean false.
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
        // The forced stop's result is not checked; the safe-mode start decides whether the
        // sequence goes on.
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
        // If reopening throws, the std::exception handler reports the restore as failed with the
        // session disconnected.
        session.Open(logon);
        if (auto *list = ObjectList())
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
    // True only when every step returned 0. Each failed step has already shown its message, so
    // restore shows no completion.
    return clean;
}

// Registers the AdminImport action; ShowSessionWindow gets a factory that creates a TfrmImp for
// the given session widget.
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
