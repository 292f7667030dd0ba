/*
 * Lets the user pick a session's data source, name a script-name table by schema and name, and
 * browse or edit its rows in the embedded data frame. The data source combo drives everything:
 * sessionChanged rebinds the frame to that session, refills the schema list and takes the stored
 * schema and name from the script options. Register creates the table when it has no columns and
 * then offers the initial data, and RegisterInitialData rewrites the rows. After a registration,
 * storeEntry writes schema.name back as the data source's entry in Option.Script.NameTable, where
 * the script output dialog reads it.
 */
#include "editors/fnametable.h"

#include "base/globals.h"
#include "base/mainwindow.h"
#include "base/luerror.h"
#include "base/openers.h"
#include "components/luforms.h"
#include "components/lusub.h"
#include "editors/defwindow.h"
#include "editors/nametable.h"
#include "editors/scriptoutput.h"
#include "session/dhirdb.h"
#include "sqlexec/rdata.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kRegistryKey = QStringLiteral("GUI\\NAMETABLE");
const QString kCaption = QStringLiteral("スクリプト名テーブル");
const QString kEditCaption = QStringLiteral("スクリプト名テーブル編集 - ");
const QString kNameMissing = QStringLiteral("名前を入力して下さい。");
const QString kSchemaMissing = QStringLiteral("スキーマ名を入力して下さい。");
const QString kCreateQuestion = QStringLiteral("テーブルが見つかりません。新規作成しますか？");
const QString kInitQuestion =
    QStringLiteral("初期データを登録しますか？\n編集済みの登録データは失われます。");

} // namespace

// The combo lists the main window's sessions in their order, plus the given session when it is not
// among them. m_sessions keeps the same order, so a combo index is also a list index.
TfrmNameTable::TfrmNameTable(QWidget *owner, SessionWindow *session)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmNameTable"));
    setWindowTitle(kCaption);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("データソース"), this), 0, 0);
    cmbDataSource = new QComboBox(this);
    top->addWidget(cmbDataSource, 0, 1, 1, 3);
    top->addWidget(new QLabel(QStringLiteral("スキーマ"), this), 1, 0);
    cmbSchema = new QComboBox(this);
    cmbSchema->setEditable(true);
    top->addWidget(cmbSchema, 1, 1);
    top->addWidget(new QLabel(QStringLiteral("名前"), this), 1, 2);
    txtName = new QLineEdit(this);
    top->addWidget(txtName, 1, 3);
    layout->addLayout(top);

    auto *buttons = new QHBoxLayout;
    btnRegister = new QToolButton(this);
    btnRegister->setPopupMode(QToolButton::MenuButtonPopup);
    actRegister = new QAction(QStringLiteral("登録(&C)"), btnRegister);
    btnRegister->setDefaultAction(actRegister);
    auto *menu = new QMenu(btnRegister);
    actInitData = menu->addAction(QStringLiteral("初期データ登録"));
    btnRegister->setMenu(menu);
    buttons->addWidget(btnRegister);
    chkAllObjects = new QCheckBox(
        QStringLiteral("全オブジェクトを登録する(非チェック時は所有オブジェクトのみ)"), this);
    buttons->addWidget(chkAllObjects);
    buttons->addStretch();
    btnClose = new QPushButton(QStringLiteral("閉じる"), this);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    fraData = new TfraData(this);
    layout->addWidget(fraData, 1);

    // The data source combo copies the main window's session list.
    if (MainWindow()) {
        for (const QString &text : MainWindow()->SessionTexts()) {
            SessionWindow *s = MainWindow()->FindSession(text);
            if (auto *list = s) {
                m_sessions << list;
                cmbDataSource->addItem(text);
            }
        }
    }
    if (session && !m_sessions.contains(session)) {
        m_sessions << session;
        cmbDataSource->addItem(session->SessionText());
    }
    // A null session gives index -1, so nothing is selected and Session() returns null.
    cmbDataSource->setCurrentIndex(int(m_sessions.indexOf(session)));

    // This is connected only after the combo is filled, so adding items does not run
    // sessionChanged each time. The explicit call at the end does the first load instead.
    connect(cmbDataSource, &QComboBox::currentIndexChanged, this,
            [this] { RunGuarded([this] { sessionChanged(); }); });
    connect(actRegister, &QAction::triggered, this, [this] { RunGuarded([this] { Register(); }); });
    connect(actInitData, &QAction::triggered, this,
            [this] { RunGuarded([this] { RegisterInitialData(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmbSchema, &QComboBox::currentTextChanged, this, [this] { updateCaption(); });
    connect(txtName, &QLineEdit::textChanged, this, [this] { updateCaption(); });
    RestoreDefinitionSize(this, kRegistryKey, 640, 440);
    RunGuarded([this] { sessionChanged(); });
}

TfrmNameTable::~TfrmNameTable() = default;

// QList::value returns null for index -1 or any index past the end.
SessionWindow *TfrmNameTable::Session() const
{
    return m_sessions.value(cmbDataSource->currentIndex());
}

// This runs for both accept and reject. The frame is closed and detached from the session before
// the size is saved and the dialog ends.
void TfrmNameTable::done(int result)
{
    fraData->Close();
    fraData->SetSession(nullptr);
    SaveDefinitionSize(this, kRegistryKey);
    QDialog::done(result);
}

// The frame is closed first so rows of the previous session are never shown for the new one. With
// no session the controls stay empty and the caption falls back to the plain title.
void TfrmNameTable::sessionChanged()
{
    fraData->Close();
    SessionWindow *list = Session();
    cmbSchema->clear();
    txtName->clear();
    if (!list) {
        updateCaption();
        return;
    }
    HiRDBSession &s = list->Session();
    fraData->SetSession(&s);
    QStringList users;
    s.GetUserList(users, true);
    cmbSchema->addItems(users);
    // The data source's stored entry is parsed into schema and name, with the login user ID given
    // to the parser. Rows are shown only when this yields a name.
    const NameTableName entry =
        ParseNameTableEntry(NameTableFor(Option.Script.NameTable, s.Database()), s.UserID());
    cmbSchema->setCurrentText(entry.Schema);
    txtName->setText(entry.Name);
    updateCaption();
    if (!entry.Name.isEmpty())
        ShowRows();
}

void TfrmNameTable::updateCaption()
{
    SessionWindow *list = Session();
    const QString name = txtName->text().trimmed();
    if (!list || name.isEmpty()) {
        setWindowTitle(kCaption);
        return;
    }
    // For example, schema SCOTT, name NT and data source DSN give "スクリプト名テーブル編集 - SCOTT.NT @ DSN".
    setWindowTitle(kEditCaption + cmbSchema->currentText().trimmed() + u'.' + name +
                   QStringLiteral(" @ ") + list->Session().Database());
}

// The frame is closed before anything is checked, so a false return also leaves it empty.
bool TfrmNameTable::ShowRows()
{
    SessionWindow *list = Session();
    const QString schema = cmbSchema->currentText().trimmed();
    const QString name = txtName->text().trimmed();
    fraData->Close();
    if (!list || name.isEmpty() || schema.isEmpty())
        return false;
    fraData->SetObjectName(schema + u'.' + name);
    try {
        fraData->OpenSQL(NameTableSelectSQL(schema, name));
    } catch (const std::exception &) {
        // A table that is not there yet shows no rows; "登録" offers to create it.
        return false;
    }
    // Editing is allowed only when the frame reports its query as writable.
    fraData->SetUpdateMode(fraData->Writable());
    return true;
}

// The name is checked before the schema, so with both empty only the name warning shows and the
// name edit gets the focus.
bool TfrmNameTable::identityGiven()
{
    if (txtName->text().trimmed().isEmpty()) {
        ShowMsg(kNameMissing, mfOk | mfIconWarning);
        txtName->setFocus();
        return false;
    }
    if (cmbSchema->currentText().trimmed().isEmpty()) {
        ShowMsg(kSchemaMissing, mfOk | mfIconWarning);
        cmbSchema->setFocus();
        return false;
    }
    return true;
}

// Replaces this data source's entry in the options; with no session nothing is written.
void TfrmNameTable::storeEntry()
{
    if (SessionWindow *list = Session())
        Option.Script.NameTable =
            WithNameTable(Option.Script.NameTable, list->Session().Database(),
                          NameTableEntry(cmbSchema->currentText().trimmed(),
                                         txtName->text().trimmed()));
}

// Pending edits in the frame are saved first; if saving fails, nothing else happens.
void TfrmNameTable::Register()
{
    SessionWindow *list = Session();
    if (!list || !identityGiven())
        return;
    HiRDBSession &s = list->Session();
    const QString schema = cmbSchema->currentText().trimmed();
    const QString name = txtName->text().trimmed();
    if (fraData->IsOpen() && !fraData->ApplyUpdates())
        return;
    // An empty column list is taken to mean the table does not exist yet.
    if (LoadNameTableColumns(s, schema, name).isEmpty()) {
        if (ShowMsg(kCreateQuestion, mfYesNo | mfIconQuestion) != mrYes)
            return;
        // A failed create is rethrown as ELuError, carrying the fixed text followed by the
        // driver's message.
        try {
            s.ExecSQL(NameTableCreateSQL(schema, name));
            s.ExecSQL(QStringLiteral("COMMIT"));
        } catch (const std::exception &e) {
            throw ELuError(kNameTableNotCreatedText + QStringLiteral("\r\n") +
                           QString::fromUtf8(e.what()));
        }
        // The entry is stored before the initial-data question, so it is kept even when the user
        // declines to fill the table.
        storeEntry();
        RegisterInitialData();
        return;
    }
    ShowRows();
    storeEntry();
}

void TfrmNameTable::RegisterInitialData()
{
    SessionWindow *list = Session();
    if (!list || !identityGiven())
        return;
    // The question defaults to No because filling replaces edited rows; declining only shows the
    // current rows again.
    if (ShowMsg(kInitQuestion, mfYesNo | mfIconQuestion | mfDefButton2) != mrYes) {
        ShowRows();
        return;
    }
    // The frame stays closed while the rows are rewritten, and ShowRows reopens it afterwards.
    fraData->Close();
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The destructor restores the cursor even when RegisterInitialNameData throws; in that
        // case the exception also skips storeEntry and ShowRows.
        struct Restore
        {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        RegisterInitialNameData(list->Session(), cmbSchema->currentText().trimmed(),
                                txtName->text().trimmed(), chkAllObjects->isChecked(),
                                Option.Separator);
    }
    storeEntry();
    ShowRows();
}
