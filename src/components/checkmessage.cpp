/*
 * A message is shown with one check box per option, and the function returns the button pressed,
 * writing each box's final state back into its option. A handler installed with
 * SetCheckMessageHandler answers first when set. Without options, ShowMsg shows the message;
 * otherwise a QDialog is built here.
 */
#include "components/checkmessage.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// It is empty until SetCheckMessageHandler stores one; an empty function tests false.
TluCheckMessageHandler g_handler;

// The icon bits of flags (0xF0) pick the icon, with information as the default, and the low bits
// pick the buttons. result starts as the answer for closing without a button: Cancel, No for
// Yes/No, Ok for Ok only.
int showDialog(const QString &text, int flags, QList<TluInputOption> &options)
{
    QDialog box(QApplication::activeWindow());
    box.setWindowTitle(AppTitle());
    auto *layout = new QVBoxLayout(&box);
    auto *row = new QHBoxLayout;
    QStyle::StandardPixmap icon = QStyle::SP_MessageBoxInformation;
    switch (flags & 0xF0) {
    case mfIconError:
        icon = QStyle::SP_MessageBoxCritical;
        break;
    case mfIconWarning:
        icon = QStyle::SP_MessageBoxWarning;
        break;
    case mfIconQuestion:
        icon = QStyle::SP_MessageBoxQuestion;
        break;
    default:
        break;
    }
    auto *iconLabel = new QLabel;
    iconLabel->setPixmap(box.style()->standardIcon(icon).pixmap(32, 32));
    row->addWidget(iconLabel, 0, Qt::AlignTop);
    row->addWidget(new QLabel(text), 1);
    layout->addLayout(row);
    QList<QCheckBox *> checks;
    for (int i = 0; i < options.size(); ++i) {
        auto *check = new QCheckBox(options[i].Text);
        // Each box gets an object name "Check" plus its index, so it can be found by name.
        check->setObjectName(QStringLiteral("Check") + QString::number(i));
        check->setChecked(options[i].Checked);
        layout->addWidget(check);
        checks << check;
    }
    auto *buttons = new QDialogButtonBox;
    int result = mrCancel;
    // Each button stores its value and accepts. The references to box and result stay valid
    // because exec blocks until the dialog closes.
    auto add = [&](QDialogButtonBox::StandardButton b, int value) {
        QPushButton *button = buttons->addButton(b);
        QObject::connect(button, &QPushButton::clicked, &box, [&box, &result, value] {
            result = value;
            box.accept();
        });
    };
    switch (flags & 0x0F) {
    case mfOkCancel:
        add(QDialogButtonBox::Ok, mrOk);
        add(QDialogButtonBox::Cancel, mrCancel);
        break;
    case mfYesNo:
        add(QDialogButtonBox::Yes, mrYes);
        add(QDialogButtonBox::No, mrNo);
        result = mrNo;
        break;
    case mfYesNoCancel:
        add(QDialogButtonBox::Yes, mrYes);
        add(QDialogButtonBox::No, mrNo);
        add(QDialogButtonBox::Cancel, mrCancel);
        break;
    default:
        add(QDialogButtonBox::Ok, mrOk);
        result = mrOk;
        break;
    }
    layout->addWidget(buttons);
    box.exec();
    // States are written back whatever button ended the dialog, Cancel included.
    for (int i = 0; i < options.size(); ++i)
        options[i].Checked = checks[i]->isChecked();
    return result;
}

} // namespace

int ShowCheckMessage(const QString &text, int flags, QList<TluInputOption> &options)
{
    // A handler answers even when there are no options.
    if (g_handler)
        return g_handler(text, flags, options);
    if (options.isEmpty())
        return ShowMsg(text, flags);
    return showDialog(text, flags, options);
}

void SetCheckMessageHandler(TluCheckMessageHandler handler)
{
    g_handler = std::move(handler);
}
