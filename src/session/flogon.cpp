/*
 * Builds the logon dialog and ties it to the logon flow. TfrmLogon mirrors a LogonForm that the
 * caller owns: showFields writes the form into the widgets, readFields copies the widgets back,
 * and each list button passes its action to the form and then rebuilds the list. DialogPrompter
 * gives RunLogon this dialog and the standard message boxes. Logon wires a ProfileStore over the
 * settings registry and the platform secret store into RunLogon. The dialog's size is read from
 * the registry when it is built and written back whenever it closes.
 */
#include "session/flogon.h"

#include "base/globals.h"
#include "base/luregistry.h"
#include "platform/keychain.h"
#include "session/odsql.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("ログオン");
const QString kAppTitle = QStringLiteral("Lumara for HiRDB");
const QString kLabelUser = QStringLiteral("ユーザー名");
const QString kLabelPassword = QStringLiteral("パスワード");
const QString kLabelDatabase = QStringLiteral("データベース");
const QString kLabelServer = QStringLiteral("サーバー");
const QString kLabelPort = QStringLiteral("ポート");
const QString kSave = QStringLiteral("接続先リストに登録する");
const QString kList = QStringLiteral("接続先リスト");
const QString kColumnUser = QStringLiteral("ユーザーID");
const QString kColumnDatabase = QStringLiteral("データベース");
const QString kDelete = QStringLiteral("削除");
const QString kUp = QStringLiteral("上へ移動");
const QString kDown = QStringLiteral("下へ移動");
const QString kConnect = QStringLiteral("接続");
const QString kCancel = QStringLiteral("キャンセル");
// Registry key under which the dialog's width and height are kept between runs.
const QString kSizeKey = QStringLiteral("GUI\\LOGON");

// Message boxes get single newlines: each "\r\n" pair in the text becomes "\n".
QString displayText(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The dialog and the standard message boxes.
class DialogPrompter : public LogonPrompter
{
public:
    DialogPrompter(ProfileStore &store, QWidget *owner)
        : m_store(store)
        , m_owner(owner)
    {}
    // A new dialog is built on each call over the caller's form, so the user's edits stay in the
    // form after it closes; only acceptance gives true, while Cancel or closing the window gives
    // false.
    bool ShowDialog(LogonForm &form) override
    {
        TfrmLogon dialog(form, m_store, m_owner);
        return dialog.exec() == QDialog::Accepted;
    }
    void Warning(const QString &text) override
    {
        QMessageBox::warning(m_owner, kAppTitle, displayText(text));
    }
    void ShowError(const QString &text) override
    {
        QMessageBox::critical(m_owner, kAppTitle, displayText(text));
    }
    void Information(const QString &text) override
    {
        QMessageBox::information(m_owner, kAppTitle, displayText(text));
    }

private:
    ProfileStore &m_store;
    QWidget *m_owner;
};

} // namespace

TfrmLogon::TfrmLogon(LogonForm &form, ProfileStore &store, QWidget *parent)
    : QDialog(parent)
    , m_form(form)
    , m_store(store)
{
    setObjectName(QStringLiteral("frmLogon"));
    setWindowTitle(kCaption);
    setModal(true);

    txtUserID = new QLineEdit(this);
    txtUserID->setObjectName(QStringLiteral("txtUserID"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    cmbDatabase = new QComboBox(this);
    cmbDatabase->setObjectName(QStringLiteral("cmbDatabase"));
    cmbDatabase->setEditable(true);
    // Typed data source names are never added to the list; readFields takes the typed text through
    // currentText.
    cmbDatabase->setInsertPolicy(QComboBox::NoInsert);
    cmbDatabase->setMaxVisibleItems(20);
    cmbDatabase->lineEdit()->setMaxLength(255);
    txtServer = new QLineEdit(this);
    txtServer->setObjectName(QStringLiteral("txtServer"));
    txtPort = new QLineEdit(this);
    txtPort->setObjectName(QStringLiteral("txtPort"));
    // Only digits are accepted, but the empty string also matches, so an empty port is left for
    // LogonForm::Check to report.
    txtPort->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), txtPort));
    chkSave = new QCheckBox(kSave, this);
    chkSave->setObjectName(QStringLiteral("chkSave"));

    auto *fields = new QFormLayout;
    fields->addRow(kLabelUser, txtUserID);
    fields->addRow(kLabelPassword, txtPassword);
    fields->addRow(kLabelDatabase, cmbDatabase);
    fields->addRow(kLabelServer, txtServer);
    fields->addRow(kLabelPort, txtPort);
    fields->addRow(QString(), chkSave);

    btnDelete = new QToolButton(this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnDelete->setText(kDelete);
    btnUp = new QToolButton(this);
    btnUp->setObjectName(QStringLiteral("btnUp"));
    btnUp->setText(kUp);
    btnDown = new QToolButton(this);
    btnDown->setObjectName(QStringLiteral("btnDown"));
    btnDown->setText(kDown);
    auto *tools = new QHBoxLayout;
    tools->addWidget(new QLabel(kList, this));
    tools->addStretch();
    tools->addWidget(btnDelete);
    tools->addWidget(btnUp);
    tools->addWidget(btnDown);

    lstUserID = new QTreeWidget(this);
    lstUserID->setObjectName(QStringLiteral("lstUserID"));
    lstUserID->setColumnCount(2);
    lstUserID->setHeaderLabels({kColumnUser, kColumnDatabase});
    lstUserID->setRootIsDecorated(false);
    lstUserID->setSelectionMode(QAbstractItemView::SingleSelection);
    lstUserID->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The filter lets Delete and Enter act on the list itself; see eventFilter.
    lstUserID->installEventFilter(this);

    btnOK = new QPushButton(kConnect, this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(kCancel, this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(btnOK, QDialogButtonBox::AcceptRole);
    buttons->addButton(btnCancel, QDialogButtonBox::RejectRole);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(tools);
    layout->addWidget(lstUserID, 1);
    layout->addWidget(buttons);

    cmbDatabase->addItems(m_form.DataSources);
    // The completer uses the same data source names, ignores case and completes in place while the
    // user types.
    auto *completer = new QCompleter(m_form.DataSources, cmbDatabase);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    cmbDatabase->setCompleter(completer);
    // The fields are filled before proposeAddress is connected, so building the dialog does not
    // replace the form's own server and port.
    showFields();
    fillList();

    if (Registry && Registry->OpenKey(kSizeKey, false)) {
        const int w = Registry->ReadIntegerDef(QStringLiteral("Width"), 0);
        const int h = Registry->ReadIntegerDef(QStringLiteral("Height"), 0);
        Registry->CloseKey();
        // A stored size is used only when both values are positive; a missing key or a zero keeps
        // the layout's own size.
        if (w > 0 && h > 0)
            resize(w, h);
    }

    connect(cmbDatabase, &QComboBox::currentTextChanged, this, &TfrmLogon::proposeAddress);
    // Called once by hand for the data source already shown. The last proposal starts empty, so
    // only empty server and port fields take what this data source names; fields the form already
    // filled keep their values.
    proposeAddress(cmbDatabase->currentText());
    connect(txtUserID, &QLineEdit::textChanged, this, &TfrmLogon::updateButtons);
    connect(txtPassword, &QLineEdit::textChanged, this, &TfrmLogon::updateButtons);
    connect(lstUserID, &QTreeWidget::itemSelectionChanged, this, &TfrmLogon::updateButtons);
    // Both signals load the row. itemClicked also covers a click on the row that is already
    // current, which emits no currentItemChanged. currentItemChanged covers moving through the
    // list with the keys, and the null check skips a change to no item.
    connect(lstUserID, &QTreeWidget::itemClicked, this, &TfrmLogon::lstUserIDSelect);
    connect(lstUserID, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item)
            lstUserIDSelect();
    });
    // The first click of a double click emits itemClicked, so the row's values are already in the
    // fields when the connect attempt reads them.
    connect(lstUserID, &QTreeWidget::itemDoubleClicked, this, &TfrmLogon::btnOKClick);
    connect(btnDelete, &QToolButton::clicked, this, &TfrmLogon::btnDeleteClick);
    connect(btnUp, &QToolButton::clicked, this, &TfrmLogon::btnUpClick);
    connect(btnDown, &QToolButton::clicked, this, &TfrmLogon::btnDownClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmLogon::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    updateButtons();
}

// Saves the size on every close, accepted or not. OpenKey is asked to create the key, so the size
// is kept on the first run too.
void TfrmLogon::done(int result)
{
    if (Registry) {
        Registry->OpenKey(kSizeKey, true);
        Registry->WriteInteger(QStringLiteral("Width"), width());
        Registry->WriteInteger(QStringLiteral("Height"), height());
        Registry->CloseKey();
    }
    QDialog::done(result);
}

bool TfrmLogon::eventFilter(QObject *watched, QEvent *event)
{
    // Delete removes the selected row, as the Delete button does. Return and Enter connect only
    // while a row is selected; other keys, and Enter with no selection, go on to the dialog's
    // normal handling.
    if (watched == lstUserID && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Delete) {
            btnDeleteClick();
            return true;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && currentRow() >= 0) {
            btnOKClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The combo first loses its selected item and then gets the text, so a name that is not in the
// list still shows. Setting the combo emits currentTextChanged, which may run proposeAddress;
// server and port are written after it, so the form's values win.
void TfrmLogon::showFields()
{
    txtUserID->setText(m_form.Fields.UserID);
    txtPassword->setText(m_form.Fields.Password);
    cmbDatabase->setCurrentIndex(-1);
    cmbDatabase->setEditText(m_form.Fields.Database);
    txtServer->setText(m_form.Fields.Server);
    txtPort->setText(m_form.Fields.Port);
    chkSave->setChecked(m_form.Save);
}

void TfrmLogon::proposeAddress(const QString &dataSource)
{
    // Server and port are what the data source itself names, where it names them. A value
    // the user typed stays; an empty field, or one still holding the last proposal, follows
    // the data source.
    const TluDataSourceAddress address = DataSourceAddress(dataSource.trimmed());
    // Example: the data source proposes server A into an empty field, so the field shows A and
    // last becomes A. After the user types B, a new data source that proposes C leaves B in the
    // field, and last becomes C.
    const auto propose = [](QLineEdit *field, QString &last, const QString &value) {
        if (field->text().isEmpty() || field->text() == last)
            field->setText(value);
        last = value;
    };
    propose(txtServer, m_proposedServer, address.Server);
    propose(txtPort, m_proposedPort, address.Port);
}

void TfrmLogon::readFields()
{
    m_form.Fields.UserID = txtUserID->text();
    m_form.Fields.Password = txtPassword->text();
    m_form.Fields.Database = cmbDatabase->currentText();
    m_form.Fields.Server = txtServer->text();
    m_form.Fields.Port = txtPort->text();
    m_form.Save = chkSave->isChecked();
}

void TfrmLogon::fillList()
{
    // Signals are blocked while the list is rebuilt, so clearing and adding rows neither loads a
    // row into the fields nor updates the buttons. The rebuilt list has no selection.
    const QSignalBlocker block(lstUserID);
    lstUserID->clear();
    for (const ConnectionProfile &p : std::as_const(m_form.Rows))
        lstUserID->addTopLevelItem(new QTreeWidgetItem({p.UserID, p.Database}));
}

int TfrmLogon::currentRow() const
{
    // The row comes from the selection, not the current item. With nothing selected it is -1,
    // which disables Delete and is passed as is to CanMoveUp and CanMoveDown.
    const QList<QTreeWidgetItem *> selected = lstUserID->selectedItems();
    return selected.isEmpty() ? -1 : lstUserID->indexOfTopLevelItem(selected.first());
}

void TfrmLogon::updateButtons()
{
    // Connecting needs a user and a password; the other fields are checked only when the button is
    // pressed, by LogonForm::Check.
    btnOK->setEnabled(!txtUserID->text().isEmpty() && !txtPassword->text().isEmpty());
    const int row = currentRow();
    btnDelete->setEnabled(row >= 0);
    btnUp->setEnabled(m_form.CanMoveUp(row));
    btnDown->setEnabled(m_form.CanMoveDown(row));
}

void TfrmLogon::lstUserIDSelect()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // The check box's state is stored in the form first, because showFields rewrites the box from
    // m_form.Save and the user's choice would otherwise be lost. Choosing a row replaces all five
    // fields, the password included.
    m_form.Save = chkSave->isChecked();
    m_form.SelectRow(row);
    showFields();
}

void TfrmLogon::btnDeleteClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // The profile leaves the store at once, both its registry key and its saved password, so
    // Cancel does not bring it back. Since the rebuilt list has no selection, the row buttons turn
    // off.
    m_form.DeleteRow(row, m_store);
    fillList();
    updateButtons();
}

void TfrmLogon::btnUpClick()
{
    const int row = currentRow();
    if (!m_form.CanMoveUp(row))
        return;
    // The order changes only in the form; it reaches the settings as the Sort value after a
    // successful logon. After the rebuild, the moved row is made current again at row - 1, which
    // selects it and reloads its values through currentItemChanged.
    m_form.MoveUp(row);
    fillList();
    lstUserID->setCurrentItem(lstUserID->topLevelItem(row - 1));
    updateButtons();
}

void TfrmLogon::btnDownClick()
{
    const int row = currentRow();
    if (!m_form.CanMoveDown(row))
        return;
    m_form.MoveDown(row);
    fillList();
    // As in btnUpClick, the moved row is made current again, this time at row + 1.
    lstUserID->setCurrentItem(lstUserID->topLevelItem(row + 1));
    updateButtons();
}

void TfrmLogon::btnOKClick()
{
    readFields();
    // When CanConnect refuses, the dialog stays open and shows no message.
    if (!m_form.CanConnect())
        return;
    // Check trims the fields and names the first empty one. showFields runs before the warning, so
    // the user sees the trimmed values whether the dialog stays open or is accepted.
    const QString warning = m_form.Check();
    showFields();
    if (!warning.isEmpty()) {
        QMessageBox::warning(this, kAppTitle, warning);
        return;
    }
    accept();
}

bool Logon(const QString &dataSource, const QString &user, bool autoConnect, const QString &port,
           const QString &server, const QString &password, const SessionOpener &open,
           QWidget *owner)
{
    // Without the settings registry no logon is tried and false is returned.
    if (!Registry)
        return false;
    ProfileStore store(*Registry, platform::secretStore());
    DialogPrompter prompter(store, owner);
    LogonRequest request{dataSource, user, autoConnect, port, server, password};
    // RunLogon decides whether the dialog is shown, retries after a failed open, and saves after a
    // successful one; its result is Logon's result.
    return RunLogon(request, prompter, open, store);
}
