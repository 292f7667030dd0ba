/*
 * Shows the statements of a compile before they run. Start accepts the dialog and Cancel rejects
 * it, and a button saves the text to a .sql file. The memo is read-only, and the check box that
 * would make it editable is hidden. PreviewDDL skips the dialog entirely when Option.ShowDDL is
 * off. When the dialog is accepted, it replaces the caller's lines with the memo's lines. The
 * placement is restored in the constructor and saved in the destructor.
 */
#include "editors/fddlpreview.h"

#include "base/globals.h"
#include "base/mainwindow.h"
#include "components/lumemo.h"
#include "components/luplacement.h"
#include "components/lusub.h"
#include "platform/textfile.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const TluPlacement kPlacement{.Key = QStringLiteral("GUI\\SQLPREVIEW"),
                              .Size = {640, 480},
                              .Position = TluPlacement::Place::Kept,
                              .EveryState = true};
const QString kEditable = QStringLiteral("ソースを変更可能にする");
const QString kStart = QStringLiteral("開始(&E)");
const QString kCancel = QStringLiteral("キャンセル");
const QString kSave = QStringLiteral("&SQL出力");
const QString kSaveTitle = QStringLiteral("SQL文の保存");
const QString kSaveFilter = QStringLiteral("SQLファイル(*.sql);;すべてのファイル(*.*)");
const QString kSaved = QStringLiteral("SQL文の保存が完了しました。");
} // namespace

QString DDLPreviewTitle(const QString &schema, const QString &name)
{
    // For schema "S" and name "T" the title starts "S.T". With an empty schema it starts with the
    // name alone.
    return (schema.isEmpty() ? name : schema + u'.' + name) + QStringLiteral(" のコンパイル");
}

TfrmDDLPreview::TfrmDDLPreview(QWidget *parent, const QStringList &lines, const QString &schema,
                               const QString &name)
    : QDialog(parent)
    , m_schema(schema)
    , m_name(name)
{
    setObjectName(QStringLiteral("frmDDLPreview"));
    setWindowTitle(DDLPreviewTitle(schema, name));
    auto *layout = new QVBoxLayout(this);
    txtSource = new TluMemo(this);
    txtSource->setText(lines.join(u'\n'));
    txtSource->setReadOnly(true);
    layout->addWidget(txtSource);
    auto *buttons = new QHBoxLayout;
    chkEditable = new QCheckBox(kEditable, this);
    chkEditable->setVisible(false);
    buttons->addWidget(chkEditable);
    btnSave = new QPushButton(kSave, this);
    buttons->addWidget(btnSave);
    buttons->addStretch();
    btnStart = new QPushButton(kStart, this);
    btnCancel = new QPushButton(kCancel, this);
    btnStart->setDefault(true);
    buttons->addWidget(btnStart);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(chkEditable, &QCheckBox::toggled, txtSource,
            [this](bool on) { txtSource->setReadOnly(!on); });
    connect(btnStart, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSave, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btnSaveClick(); }); });

    // The dialog is centered over the parent only when no saved placement was restored.
    if (!RestorePlacement(this, kPlacement) && parent) {
        move(parent->geometry().center() - rect().center());
    }
}

TfrmDDLPreview::~TfrmDDLPreview()
{
    SavePlacement(this, kPlacement);
}

QStringList TfrmDDLPreview::Lines() const
{
    // Reverses the join done in the constructor. A text without any newline gives a list of one
    // line.
    return txtSource->text().split(u'\n');
}

void TfrmDDLPreview::btnSaveClick()
{
    // The suggested file is schema.name.sql in Option.FileDir. The SQL suffix is added when the
    // user types a name without one.
    const QString base =
        (m_schema.isEmpty() ? m_name : m_schema + u'.' + m_name) + QStringLiteral(".sql");
    QFileDialog dialog(this, kSaveTitle, QDir(Option.FileDir).filePath(base), kSaveFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("SQL"));
    // A cancelled file dialog, or one with no file selected, returns without saving and without a
    // message.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString error;
    // A trailing newline is added. A failed write is thrown as ELuError carrying the message, and
    // the button's handler runs this function under RunGuarded.
    if (!platform::writeTextFile(dialog.selectedFiles().first(), Lines().join(u'\n') + u'\n',
                                 &error))
        throw ELuError(error);
    ShowMsg(kSaved, mfOk | mfIconInformation);
}

bool PreviewDDL(QStringList &lines, const QString &schema, const QString &name)
{
    // With the preview turned off, the compile goes ahead with the lines unchanged.
    if (!Option.ShowDDL)
        return true;
    TfrmDDLPreview dialog(MainWidget(), lines, schema, name);
    // A cancel returns false, leaves the lines as they were, and the caller does not run them.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    lines = dialog.Lines();
    return true;
}
