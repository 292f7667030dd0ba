#include "sqlexec/feditstring.h"

#include "base/globals.h"
#include "base/luregistry.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const QString kLayoutKey = QStringLiteral("GUI\\COMMENT");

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

    resize(400, 300);
    if (Registry && Registry->OpenKey(kLayoutKey, false)) {
        const QRect kept(Registry->ReadIntegerDef(QStringLiteral("Left"), x()),
                         Registry->ReadIntegerDef(QStringLiteral("Top"), y()),
                         Registry->ReadIntegerDef(QStringLiteral("Width"), width()),
                         Registry->ReadIntegerDef(QStringLiteral("Height"), height()));
        Registry->CloseKey();
        if (kept.width() > 50 && kept.height() > 50)
            resize(kept.size());
        // A place on a screen that is no longer there is not restored.
        if (QGuiApplication::screenAt(kept.center()))
            move(kept.topLeft());
    }
}

TfrmEditString::~TfrmEditString()
{
    if (Registry && Registry->OpenKey(kLayoutKey, true)) {
        Registry->WriteInteger(QStringLiteral("Left"), x());
        Registry->WriteInteger(QStringLiteral("Top"), y());
        Registry->WriteInteger(QStringLiteral("Width"), width());
        Registry->WriteInteger(QStringLiteral("Height"), height());
        Registry->CloseKey();
    }
}

bool TfrmEditString::Execute(QString &text)
{
    txtText->setPlainText(text);
    // Compared with the text as the editor holds it, so line breaks it rewrites are no change.
    const QString shown = txtText->toPlainText();
    txtText->setFocus();
    if (exec() != QDialog::Accepted || txtText->toPlainText() == shown)
        return false;
    text = txtText->toPlainText();
    return true;
}
