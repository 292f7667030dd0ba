/*
 * Shows the support facts in a modal dialog as read-only, unwrapped monospace text, with an output
 * menu that copies the text to the clipboard or prints it. The constructor fills the text once,
 * from SupportInfoLines over CurrentSupportFacts, so both outputs hand on exactly what is shown.
 * Each new dialog gathers the facts again. Both menu actions run through RunGuarded.
 * ShowSupportInformation builds the dialog on the stack over the main widget and blocks in exec
 * until OK closes it.
 */
#include "admin/fsupport.h"

#include "admin/supportinfo.h"
#include "base/mainwindow.h"
#include "components/luprint.h"
#include "components/lusub.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kTitle = QStringLiteral("サポート情報");
const QString kOutput = QStringLiteral("出力(&P)");
const QString kClipboard = QStringLiteral("クリップボード出力(&C)");
const QString kPrint = QStringLiteral("印刷(&P)");
const QString kCopied = QStringLiteral("クリップボードに出力しました。");
} // namespace

TfrmSupport::TfrmSupport(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(kTitle);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    btnOutput = new QToolButton(bar);
    btnOutput->setObjectName(QStringLiteral("btnOutput"));
    btnOutput->setText(kOutput);
    // InstantPopup makes a click on the button open its menu at once, since the button has no
    // action of its own.
    btnOutput->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(btnOutput);
    QAction *actClipboard = menu->addAction(kClipboard);
    actClipboard->setObjectName(QStringLiteral("actClipboard"));
    QAction *actPrint = menu->addAction(kPrint);
    actPrint->setObjectName(QStringLiteral("actPrint"));
    btnOutput->setMenu(menu);
    bar->addWidget(btnOutput);
    layout->addWidget(bar);

    txtInfo = new QPlainTextEdit(this);
    txtInfo->setObjectName(QStringLiteral("txtInfo"));
    txtInfo->setReadOnly(true);
    txtInfo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    txtInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The facts are joined with bare newlines, and the clipboard and print paths read this same
    // widget text back.
    txtInfo->setPlainText(SupportInfoLines(CurrentSupportFacts()).join(u'\n'));
    layout->addWidget(txtInfo);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(actClipboard, &QAction::triggered, this,
            [this] { RunGuarded([this] { actClipboardExecute(); }); });
    connect(actPrint, &QAction::triggered, this,
            [this] { RunGuarded([this] { actPrintExecute(); }); });
    resize(640, 420);
}

void TfrmSupport::actClipboardExecute()
{
    QApplication::clipboard()->setText(txtInfo->toPlainText());
    ShowMsg(kCopied, mfOk | mfIconInformation);
}

void TfrmSupport::actPrintExecute()
{
    // The text goes in as a callback that reads the widget each time it is called.
    PrintTextDialog(this, kTitle, [this] { return txtInfo->toPlainText(); });
}

void ShowSupportInformation()
{
    TfrmSupport dialog(MainWidget());
    dialog.exec();
}
