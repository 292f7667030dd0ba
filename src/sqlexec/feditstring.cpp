/*
 * Modal dialog with a single multi-line editor and OK and Cancel buttons; its placement is
 * restored in the constructor and saved in the destructor under the same key. Execute loads the
 * text, runs the dialog, and writes back only on OK with a real change.
 */
#include "sqlexec/feditstring.h"

#include "base/globals.h"
#include "components/luplacement.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Opens at 400 by 300 when nothing is stored, placed on the screen.
const TluPlacement kPlacement{.Key = QStringLiteral("GUI\\COMMENT"),
                              .Size = {400, 300},
                              .Position = TluPlacement::Place::OnScreen,
                              .Smallest = 51,
                              .EveryState = true};

} // namespace

TfrmEditString::TfrmEditString(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditString"));
    setWindowTitle(QStringLiteral("文字列の編集"));
    auto *layout = new QVBoxLayout(this);
    txtText = new QPlainTextEdit(this);
    txtText->setObjectName(QStringLiteral("txtText"));
    layout->addWidget(txtText, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter belongs to the editor: it breaks lines.
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Restored once every widget is in the layout.
    RestorePlacement(this, kPlacement);
}

TfrmEditString::~TfrmEditString()
{
    // Saved on destruction, so the size is kept whether the dialog ended with OK, Cancel or the
    // close box.
    SavePlacement(this, kPlacement);
}

bool TfrmEditString::Execute(QString &text)
{
    txtText->setPlainText(text);
    // Compared with the text as the editor holds it, so line breaks it rewrites are no change.
    const QString shown = txtText->toPlainText();
    txtText->setFocus();
    // Cancel, closing the window, and OK with the text unchanged all return false and leave text
    // untouched.
    if (exec() != QDialog::Accepted || txtText->toPlainText() == shown)
        return false;
    text = txtText->toPlainText();
    return true;
}
