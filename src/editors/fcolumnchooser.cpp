/*
 * A modal check list: the constructor lists the given columns in their order, each one checkable
 * and checked when its name appears in chosen, and once the dialog closes with OK the caller reads
 * the checked names through Chosen(). OK is the default button, and the two buttons end the dialog
 * through accept and reject.
 */
#include "editors/fcolumnchooser.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kCaption = QStringLiteral("項目一覧");
} // namespace

TfrmColumnChooser::TfrmColumnChooser(const QStringList &columns, const QStringList &chosen,
                                     QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmColumnChooser"));
    setWindowTitle(kCaption);
    auto *layout = new QVBoxLayout(this);
    lstColumn = new QListWidget(this);
    for (const QString &column : columns) {
        auto *item = new QListWidgetItem(column, lstColumn);
        // Without the user-checkable flag the item shows no check box to click; a name in chosen
        // that is not among columns is simply dropped.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(chosen.contains(column) ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(lstColumn);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmColumnChooser::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmColumnChooser::reject);
    layout->addWidget(buttons);
}

QStringList TfrmColumnChooser::Chosen() const
{
    QStringList columns;
    // The list is walked in place rather than tracking clicks, so the result keeps table order
    // whatever order the user checked in.
    for (int i = 0; i < lstColumn->count(); ++i) {
        if (lstColumn->item(i)->checkState() == Qt::Checked)
            columns << lstColumn->item(i)->text();
    }
    return columns;
}
