/*
 * The user-defined command dialog: a list of command names on the left, the fields of the shown
 * command on the right, and a toolbar to save, add, delete, revert and exit. The entries, the
 * shown index and the changed flag live in m_editor; fill copies an entry into the controls and
 * fields reads them back. While the code itself moves the list or sets fields, m_filling is set so
 * their signals neither mark the entry changed nor switch rows. Switching rows, reverting and
 * closing first ask about unsaved changes. TluHotKey is a read-only line edit that records a
 * pressed key combination as the shortcut value.
 */
#include "app/fusercmd.h"

#include "components/luimages.h"
#include "components/lusub.h"
#include "components/lumemo.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpressionValidator>
#include <QToolBar>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kCaption = QStringLiteral("ユーザー定義コマンド");
const QString kMsgChanged = QStringLiteral("情報が変更されています。登録しますか？");
const QString kMsgDelete = QStringLiteral("選択中のコマンドを削除しますか？");
const QString kMsgRevert = QStringLiteral("全ての変更を取り消しますか？");
// Label texts in which a doubled "&" stands for one.
// clang-format off
const char *const kHelpLines[] = {
    "【 利用可能な置換変数 】",
    "&&0 または &&NAME  →オブジェクト名",
    "&&1 または &&OWNER →スキーマ名",
    "&&2 または &&TYPE  →オブジェクトタイプ",
    "&&3～ 　　        →その他の情報",
    "※数値はオブジェクトリスト中の詳細情報の連番です。",
};
// clang-format on

constexpr int kButtonWidth = 78;

// The help labels are plain text with no buddy, so the doubled "&" is undone here: "&&1 または
// &&OWNER" is shown as "&1 または &OWNER".
QString shownLabel(const char *text)
{
    return QString::fromUtf8(text).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

} // namespace

// ---- TluHotKey

TluHotKey::TluHotKey(QWidget *parent)
    : QLineEdit(parent)
{
    // The field is read-only because keyPressEvent sets its value and text; typed characters never
    // reach it.
    setReadOnly(true);
    // Keys go to keyPressEvent, not to the text; the context menu would offer edits.
    setContextMenuPolicy(Qt::NoContextMenu);
}

void TluHotKey::SetValue(int value)
{
    // Only the low 16 bits are kept, and the text is built from that masked value, so the text and
    // m_value always agree.
    m_value = value & 0xFFFF;
    setText(ShortCutFromInt(m_value).toString(QKeySequence::NativeText));
}

void TluHotKey::keyPressEvent(QKeyEvent *event)
{
    // Only Shift, Ctrl and Alt count; any other modifier is dropped before the checks below.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = event->key();
    // Without a modifier, Tab, Return and Escape are ignored so they still move focus or reach the
    // dialog. Backspace and Delete clear the shortcut to 0 and report it.
    if (mods == Qt::NoModifier) {
        switch (key) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->ignore();
            return;
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            SetValue(0);
            emit valueEdited(0);
            event->accept();
            return;
        default:
            break;
        }
    }
    // Pressing the stored combination again returns below without emitting valueEdited, so the
    // entry is not marked changed.
    const int value = ShortCutToInt(event->keyCombination());
    event->accept();
    // A modifier alone, or a key without a stored code, leaves the field as it was.
    if (value == 0 || value == m_value)
        return;
    SetValue(value);
    emit valueEdited(value);
}

// ---- TfrmUserCommand

TfrmUserCommand::TfrmUserCommand(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmUserCommand"));
    setWindowTitle(kCaption);
    buildUi();
    // Sets the toolbar's enabled state before any entry is shown.
    updateActions();
}

void TfrmUserCommand::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tolCommand"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Each toolbar button gets the same fixed width, so buttons with different texts line up.
    auto add = [bar](const QString &text, int image) {
        QAction *action = bar->addAction(KindIcon(image), text);
        // The button shows the icon text; keeping the "&" there keeps the Alt key.
        action->setIconText(text);
        if (QWidget *button = bar->widgetForAction(action))
            button->setFixedWidth(kButtonWidth);
        return action;
    };
    actSave = add(QStringLiteral("保存(&S)"), 15);
    actAdd = add(QStringLiteral("追加(&A)"), 39);
    actDelete = add(QStringLiteral("削除(&D)"), 41);
    actRevert = add(QStringLiteral("戻す(&R)"), 16);
    actExit = add(QStringLiteral("終了(&X)"), 42);
    layout->addWidget(bar);

    auto *body = new QHBoxLayout;
    layout->addLayout(body, 1);
    lstCommand = new QListWidget(this);
    lstCommand->setObjectName(QStringLiteral("lstCommand"));
    lstCommand->setFixedWidth(170);
    body->addWidget(lstCommand);

    auto *right = new QVBoxLayout;
    body->addLayout(right, 1);
    auto *grid = new QGridLayout;
    right->addLayout(grid);
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtSeq = new QLineEdit(this);
    txtSeq->setObjectName(QStringLiteral("txtSeq"));
    // Digits only, few enough to stay an int.
    txtSeq->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), txtSeq));
    hotCommand = new TluHotKey(this);
    hotCommand->setObjectName(QStringLiteral("hotCommand"));
    const struct
    {
        const char *label;
        QWidget *field;
    } rows[] = {{"名　前", txtName}, {"コマンド番号", txtSeq}, {"ショートカット", hotCommand}};
    int row = 0;
    for (const auto &r : rows) {
        auto *label = new QLabel(QString::fromUtf8(r.label), this);
        label->setBuddy(r.field);
        grid->addWidget(label, row, 0);
        grid->addWidget(r.field, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    chkDialog = new QCheckBox(QStringLiteral("実行時に確認画面を表示する"), this);
    chkError = new QCheckBox(QStringLiteral("エラーを無視する"), this);
    chkSQLWindow = new QCheckBox(QStringLiteral("SQL実行画面を使用する"), this);
    for (QCheckBox *check : {chkDialog, chkError, chkSQLWindow})
        right->addWidget(check);
    txtSQL = new TluMemo(this);
    txtSQL->setObjectName(QStringLiteral("txtSQL"));
    right->addWidget(txtSQL, 1);

    auto *help = new QFrame(this);
    help->setObjectName(QStringLiteral("pnlHelp"));
    help->setFrameShape(QFrame::StyledPanel);
    auto *helpLayout = new QVBoxLayout(help);
    helpLayout->setSpacing(0);
    for (const char *line : kHelpLines) {
        auto *label = new QLabel(shownLabel(line), help);
        label->setTextFormat(Qt::PlainText);
        helpLayout->addWidget(label);
        lblHelp << label;
    }
    right->addWidget(help);
    resize(680, 520);

    // Row changes made while m_filling is set come from fillList or selectRow and are ignored;
    // only a user's click goes on to rowChanged.
    connect(lstCommand, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_filling)
            RunGuarded([&] { rowChanged(row); });
    });
    connect(txtName, &QLineEdit::textChanged, this, &TfrmUserCommand::edited);
    connect(txtSeq, &QLineEdit::textChanged, this, &TfrmUserCommand::edited);
    connect(hotCommand, &TluHotKey::valueEdited, this, &TfrmUserCommand::edited);
    for (QCheckBox *check : {chkDialog, chkError, chkSQLWindow})
        connect(check, &QCheckBox::toggled, this, &TfrmUserCommand::edited);
    connect(txtSQL, &TluMemo::textChanged, this, &TfrmUserCommand::edited);

    connect(actSave, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            // Save checks Actions again with the current name, so it does nothing whenever the
            // enabled state would not allow it.
            if (m_editor.Actions(txtName->text()).Save)
                saveCommand(false);
        });
    });
    connect(actAdd, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            // Add does nothing unless the fields have been edited since the entry was shown.
            if (m_editor.Changed())
                saveCommand(true);
        });
    });
    connect(actDelete, &QAction::triggered, this,
            [this] { RunGuarded([this] { actDeleteExecute(); }); });
    connect(actRevert, &QAction::triggered, this,
            [this] { RunGuarded([this] { actRevertExecute(); }); });
    // Exit goes through reject, so unsaved changes are asked about there too.
    connect(actExit, &QAction::triggered, this, &TfrmUserCommand::reject);
}

void TfrmUserCommand::LoadList()
{
    m_editor.LoadList();
    fillList();
    // Order: the editor loads, the list is built from its entries, then the first entry is shown,
    // or -1 when the list is empty.
    RunGuarded([this] { showEntry(m_editor.Entries().isEmpty() ? -1 : 0); });
}

void TfrmUserCommand::fillList()
{
    m_filling = true;
    lstCommand->setUpdatesEnabled(false);
    lstCommand->clear();
    for (const TluCommandEntry &e : m_editor.Entries()) {
        auto *item = new QListWidgetItem(e.Name, lstCommand);
        // The command number is kept with each item in Qt::UserRole.
        item->setData(Qt::UserRole, e.Seq);
    }
    // The selection is put back on the editor's shown entry after the rebuild.
    lstCommand->setCurrentRow(m_editor.Shown());
    lstCommand->setUpdatesEnabled(true);
    m_filling = false;
}

void TfrmUserCommand::selectRow(int row)
{
    m_filling = true;
    lstCommand->setCurrentRow(row);
    m_filling = false;
}

// A failure in Show is held back until the list selection and the fields match whatever index the
// editor ended on, then rethrown for RunGuarded to report. The number field is left empty when
// nothing is shown or Show failed.
void TfrmUserCommand::showEntry(int index)
{
    TluUserCommand cmd;
    std::exception_ptr failure;
    try {
        m_editor.Show(index, cmd);
    } catch (...) {
        failure = std::current_exception();
    }
    selectRow(m_editor.Shown());
    fill(cmd, m_editor.Shown() >= 0 && !failure);
    if (failure)
        std::rethrow_exception(failure);
}

void TfrmUserCommand::fill(const TluUserCommand &cmd, bool numberRead)
{
    m_filling = true;
    txtName->setText(cmd.Name);
    txtSeq->setText(numberRead ? QString::number(cmd.Seq) : QString());
    hotCommand->SetValue(cmd.ShortCut);
    chkDialog->setChecked(cmd.Dialog);
    chkError->setChecked(cmd.IgnoreErrors);
    chkSQLWindow->setChecked(cmd.SqlWindow);
    txtSQL->setText(cmd.SQL);
    // Clears the editor's undo history so Undo cannot bring back the previous entry's SQL.
    txtSQL->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    txtSQL->setCursorPosition(0, 0);
    m_filling = false;
    // Runs after m_filling is cleared so the enabled state reflects the newly shown entry.
    updateActions();
}

TluUserCommand TfrmUserCommand::fields() const
{
    TluUserCommand cmd;
    cmd.Name = txtName->text();
    // An empty field gives 0; the validator's nine-digit limit keeps the text within int range.
    cmd.Seq = txtSeq->text().toInt();
    cmd.ShortCut = hotCommand->Value();
    cmd.Dialog = chkDialog->isChecked();
    cmd.SqlWindow = chkSQLWindow->isChecked();
    cmd.IgnoreErrors = chkError->isChecked();
    cmd.SQL = txtSQL->text();
    return cmd;
}

// Returns true only when the editor accepts the command. A problem is shown as a warning and
// focuses the field it names; exceptions are shown and count as failure. On success the list is
// rebuilt because names and order may have changed.
bool TfrmUserCommand::saveCommand(bool add)
{
    const TluUserCommand cmd = fields();
    TluCommandProblem problem;
    try {
        problem = add ? m_editor.Add(cmd) : m_editor.Save(cmd);
    } catch (...) {
        ShowCurrentException();
        return false;
    }
    if (problem) {
        ShowMsg(problem.Message, mfOk | mfIconWarning);
        if (problem.Field == TCommandField::Name)
            txtName->setFocus();
        else if (problem.Field == TCommandField::Sql)
            txtSQL->setFocus();
        return false;
    }
    fillList();
    updateActions();
    return true;
}

void TfrmUserCommand::rowChanged(int row)
{
    // A click on the entry already shown does nothing.
    if (row == m_editor.Shown())
        return;
    if (m_editor.AsksBeforeShowing(row)) {
        // The clicked entry's name is taken before saving, because saving may add an entry and
        // move the indices.
        const QString clicked = row >= 0 ? m_editor.Entries().at(row).Name : QString();
        const int answer = ShowMsg(kMsgChanged, mfYesNoCancel | mfIconQuestion);
        // Cancel, or a save that fails, puts the selection back on the shown entry and keeps its
        // fields; No drops the edits and shows the clicked row.
        if (answer == mrCancel) {
            selectRow(m_editor.Shown());
            return;
        }
        if (answer == mrYes) {
            if (!saveCommand(false)) {
                selectRow(m_editor.Shown());
                return;
            }
            // The save may have added an entry: find the clicked one again.
            row = m_editor.IndexOf(clicked);
        }
    }
    showEntry(row);
}

void TfrmUserCommand::edited()
{
    // Changes made by fill do not count as edits.
    if (m_filling)
        return;
    m_editor.SetChanged();
    updateActions();
}

void TfrmUserCommand::updateActions()
{
    const TluCommandActions a = m_editor.Actions(txtName->text());
    actSave->setEnabled(a.Save);
    actAdd->setEnabled(a.Add);
    actDelete->setEnabled(a.Delete);
    actRevert->setEnabled(a.Revert);
    actExit->setEnabled(a.Exit);
}

void TfrmUserCommand::actDeleteExecute()
{
    if (m_editor.Shown() < 0)
        return;
    // The second button, No, is the default, so pressing Enter does not delete.
    if (ShowMsg(kMsgDelete, mfYesNo | mfIconQuestion | mfDefButton2) != mrYes)
        return;
    m_editor.Delete();
    fillList();
    // After a delete the first remaining entry is shown, or nothing when the list is empty.
    showEntry(m_editor.Entries().isEmpty() ? -1 : 0);
}

void TfrmUserCommand::actRevertExecute()
{
    if (!m_editor.Changed())
        return;
    if (ShowMsg(kMsgRevert, mfYesNo | mfIconQuestion) != mrYes)
        return;
    // Reverting shows the same entry again from the editor, which replaces every field with its
    // stored values.
    showEntry(m_editor.Shown());
}

void TfrmUserCommand::reject()
{
    // The dialog closes when nothing changed or on No; Cancel keeps it open, and Yes closes only
    // if the save succeeds.
    bool close = true;
    RunGuarded([&] {
        if (!m_editor.Changed())
            return;
        const int answer = ShowMsg(kMsgChanged, mfYesNoCancel | mfIconQuestion);
        if (answer == mrCancel)
            close = false;
        else if (answer == mrYes)
            close = saveCommand(false);
    });
    if (close)
        QDialog::reject();
}
