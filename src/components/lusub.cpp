/*
 * Shows messages and the value dialog through a replaceable prompter, turns the exception being
 * handled into an error box, and polls for Escape with an application-wide event filter. ShowMsg
 * and InputValueDialog open an EventPumpScope and go through Prompter(), which uses the built-in
 * DialogPrompter when no replacement is set. EscapePressed installs the filter on first use and
 * runs pending events inside a work pump scope, during which the filter may drop user input at
 * that pump and loop level. The filter's pressed flag is set by key presses and by the work
 * stopper, and cleared by each EscapePressed and ResetEscape.
 */
#include "components/lusub.h"

#include "base/globals.h"
#include "session/sessionwork.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

namespace {

// The same limits as the header promises: nine digits for numbers, 255 characters for text.
constexpr int kNumericDigits = 9;
constexpr int kTextLength = 255;

class DialogPrompter : public TluPrompter
{
public:
    // flags carries the icon in bits 0xF0 and the button set in bits 0xF; the result is the
    // TMsgResult of the button pressed.
    int Message(const QString &text, int flags) override
    {
        // A message is read with the normal cursor, also under a wait cursor, which comes back
        // after it.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        // The guard restores the cursor on every exit path, also when exec() throws.
        const auto restoring = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(AppTitle());
        box.setText(text);
        // Any icon code besides these four leaves the box without an icon.
        switch (flags & 0xF0) {
        case mfIconError:
            box.setIcon(QMessageBox::Critical);
            break;
        case mfIconQuestion:
            box.setIcon(QMessageBox::Question);
            break;
        case mfIconWarning:
            box.setIcon(QMessageBox::Warning);
            break;
        case mfIconInformation:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
        }
        QList<QPair<QMessageBox::StandardButton, int>> buttons;
        // mfOk (0) and any unknown button code both give a single OK button.
        switch (flags & 0xF) {
        case mfOkCancel:
            buttons = {{QMessageBox::Ok, mrOk}, {QMessageBox::Cancel, mrCancel}};
            break;
        case mfYesNoCancel:
            buttons = {{QMessageBox::Yes, mrYes},
                       {QMessageBox::No, mrNo},
                       {QMessageBox::Cancel, mrCancel}};
            break;
        case mfYesNo:
            buttons = {{QMessageBox::Yes, mrYes}, {QMessageBox::No, mrNo}};
            break;
        default:
            buttons = {{QMessageBox::Ok, mrOk}};
            break;
        }
        QMessageBox::StandardButtons all;
        for (const auto &b : buttons)
            all |= b.first;
        box.setStandardButtons(all);
        // For example, mfYesNo | mfDefButton2 makes No the default; with OK alone the flag is
        // ignored and OK stays the default.
        const int defaultIndex = (flags & mfDefButton2) && buttons.size() > 1 ? 1 : 0;
        box.setDefaultButton(buttons.at(defaultIndex).first);
        // Only buttons present in the box are relabelled; OK keeps its standard text.
        const QList<QPair<QMessageBox::StandardButton, QString>> texts = {
            {QMessageBox::Yes, QStringLiteral("はい(&Y)")},
            {QMessageBox::No, QStringLiteral("いいえ(&N)")},
            {QMessageBox::Cancel, QStringLiteral("キャンセル")}};
        for (const auto &t : texts) {
            if (QAbstractButton *b = box.button(t.first))
                b->setText(t.second);
        }
        // exec() returns the standard button that was pressed.
        const auto pressed = QMessageBox::StandardButton(box.exec());
        for (const auto &b : buttons) {
            if (b.first == pressed)
                return b.second;
        }
        // A result matching none of the buttons counts as No for a Yes/No box and as Cancel for
        // every other set.
        return (flags & 0xF) == mfYesNo ? mrNo : mrCancel;
    }

    bool InputValue(const QString &caption, const QString &prompt, QString &value, bool numeric,
                    QList<TluInputOption> &options) override
    {
        QDialog dlg(QApplication::activeWindow());
        dlg.setWindowTitle(caption);
        auto *layout = new QVBoxLayout(&dlg);
        auto *label = new QLabel(prompt, &dlg);
        label->setWordWrap(true);
        layout->addWidget(label);
        auto *edit = new QLineEdit(value, &dlg);
        if (numeric) {
            edit->setMaxLength(kNumericDigits);
            // Digits only, no sign, up to nine; an empty field is accepted.
            edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9]{0,9}")), edit));
        } else {
            edit->setMaxLength(kTextLength);
        }
        // The preset is selected so typing replaces it.
        edit->selectAll();
        layout->addWidget(edit);
        QList<QCheckBox *> boxes;
        for (const TluInputOption &o : options) {
            auto *box = new QCheckBox(o.Text, &dlg);
            box->setChecked(o.Checked);
            layout->addWidget(box);
            boxes << box;
        }
        auto *buttons = new QDialogButtonBox(&dlg);
        QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
        buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
        ok->setDefault(true);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
        layout->addWidget(buttons);
        // The size is settled first so the centring below uses the final width and height.
        dlg.adjustSize();
        if (const QScreen *screen = dlg.screen()) {
            const QRect area = screen->availableGeometry();
            // Centred on the available area of the dialog's screen.
            dlg.move(area.center() - QPoint(dlg.width() / 2, dlg.height() / 2));
        }
        if (dlg.exec() != QDialog::Accepted)
            return false;
        // value and the options change only on OK; a cancel leaves both as they were passed in.
        value = edit->text();
        for (int i = 0; i < boxes.size(); ++i)
            options[i].Checked = boxes.at(i)->isChecked();
        return true;
    }
};

// g_prompter null means the built-in dialogs answer.
DialogPrompter g_dialogs;
TluPrompter *g_prompter = nullptr;

// The input kinds the Escape filter drops while a hold is set.
bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

class EscapeFilter : public QObject
{
public:
    using QObject::QObject;
    // Set by an Escape key press anywhere in the application and by the work stopper; read and
    // cleared by EscapePressed.
    bool pressed = false;
    // While a loop that named nothing of what it uses looks for Escape, the user's input is
    // held back there (pump level and event-loop level of that look; -1 when none): nothing
    // the loop uses can be known to be safe from it. A dialog opened meanwhile takes input.
    int holdPump = -1;
    int holdLoop = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Escape is recorded before the hold test, so it is noted even when the event itself is
        // then dropped.
        const bool escape = event->type() == QEvent::KeyPress &&
                            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
        if (escape)
            pressed = true;
        // Input is dropped only at the exact pump level and thread loop level recorded; a dialog
        // opened meanwhile runs its own nested loop, whose level differs, so its input passes.
        if (holdPump >= 0 && isUserInput(event->type()) && PumpLevel() == holdPump &&
            QThread::currentThread()->loopLevel() == holdLoop)
            return true;
        return QObject::eventFilter(watched, event);
    }
};

// Created once and parented to qApp, which owns it.
EscapeFilter *g_escape = nullptr;

} // namespace

QString AppTitle()
{
    return QStringLiteral("Lumara for HiRDB");
}

TluPrompter *SetPrompter(TluPrompter *prompter)
{
    TluPrompter *old = g_prompter;
    g_prompter = prompter;
    return old;
}

TluPrompter &Prompter()
{
    return g_prompter ? *g_prompter : static_cast<TluPrompter &>(g_dialogs);
}

int ShowMsg(const QString &text, int flags)
{
    // The box is a pump: what it delivers runs above any work waiting for the answer.
    const EventPumpScope pump(false);
    // Pending events run before the question is asked.
    QCoreApplication::processEvents();
    return Prompter().Message(text, flags);
}

int ShowMsgFmt(const QString &format, const QStringList &arguments, int flags)
{
    // Each argument fills the lowest-numbered placeholder left: "%1 of %2" with {"a", "b"} gives
    // "a of b".
    QString text = format;
    for (const QString &a : arguments)
        text = text.arg(a);
    return ShowMsg(text, flags);
}

bool AskRecordCount(int &count)
{
    QString value = QString::number(Option.DefTopRecord);
    QList<TluInputOption> options{{QStringLiteral("既定値にする"), false}};
    if (!InputValueDialog(QStringLiteral("データを開く(件数指定)"), QStringLiteral("レコード件数"),
                          value, true, &options))
        return false;
    // A blank or non-numeric entry converts to 0.
    count = value.trimmed().toInt();
    // The default changes only when the box is checked and the count is positive, so 0 is never
    // stored.
    if (options.first().Checked && count > 0)
        Option.DefTopRecord = count;
    return true;
}

bool InputValueDialog(const QString &caption, const QString &prompt, QString &value, bool numeric,
                      QList<TluInputOption> *options)
{
    // An empty list stands in when the caller passes no options.
    QList<TluInputOption> none;
    const EventPumpScope pump(false);
    return Prompter().InputValue(caption, prompt, value, numeric, options ? *options : none);
}

void ShowCurrentException()
{
    try {
        // Rethrowing the current exception sorts it by type; with no exception being handled, a
        // bare throw calls std::terminate.
        throw;
    } catch (const EAbort &) {
    } catch (const ELuError &e) {
        ShowMsg(e.message(), mfOk | mfIconError);
    } catch (const std::exception &e) {
        ShowMsg(QString::fromUtf8(e.what()), mfOk | mfIconError);
    } catch (...) {
        ShowMsg(QStringLiteral("不明なエラーが発生しました。"), mfOk | mfIconError);
    }
}

void RunGuarded(const std::function<void()> &action)
{
    try {
        action();
    } catch (...) {
        try {
            ShowCurrentException();
        } catch (...) {
            // A failing message box must not take the event loop down with it.
        }
    }
}

void InstallEscapeFilter()
{
    // Installed at most once, and only once an application exists.
    if (g_escape || !qApp)
        return;
    g_escape = new EscapeFilter(qApp);
    qApp->installEventFilter(g_escape);
    // Stopping all work (the main window closing) stops the loops that look for Escape.
    SetWorkStopper(QStringLiteral("escape"), [] {
        if (g_escape)
            g_escape->pressed = true;
    });
}

bool EscapePressed()
{
    InstallEscapeFilter();
    // The loop asking is work: what the pump delivers may not close, commit, log off or run
    // under it.
    {
        const EventPumpScope pump(true);
        // The previous hold is saved and restored afterwards, so a nested call leaves an outer
        // caller's hold in place.
        const int pumpWas = g_escape ? g_escape->holdPump : -1;
        const int loopWas = g_escape ? g_escape->holdLoop : -1;
        // Input is held back only when the pump scope named nothing.
        if (g_escape && pump.NamedNothing()) {
            g_escape->holdPump = PumpLevel();
            g_escape->holdLoop = QThread::currentThread()->loopLevel();
        }
        QCoreApplication::processEvents();
        if (g_escape) {
            g_escape->holdPump = pumpWas;
            g_escape->holdLoop = loopWas;
        }
    }
    if (!g_escape)
        return false;
    // Reading the flag also clears it, so each press is reported once.
    const bool pressed = g_escape->pressed;
    g_escape->pressed = false;
    return pressed;
}

bool RefuseRunUnderWork(const HiRDBSession *session, const QObject *owner)
{
    // Nothing is shown when no work runs below on this session or window.
    if (!WorkRunsBelow(session, owner))
        return false;
    ShowMsg(WorkRunningText(), mfOk | mfIconWarning);
    return true;
}

void ResetEscape()
{
    InstallEscapeFilter();
    if (g_escape)
        g_escape->pressed = false;
}

TluWaitCursor::TluWaitCursor()
{
    // Each instance pushes one override cursor and its destructor pops one, so nested instances
    // unwind in order.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TluWaitCursor::~TluWaitCursor()
{
    QApplication::restoreOverrideCursor();
}
