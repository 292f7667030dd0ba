/*
 * TluForm is the base widget of child windows. At construction it binds one session window from
 * its owner. Once built, it walks its controls and runs AfterCreate a single time. It keeps its
 * kind icon and the main window's task-bar button in step. closeEvent refuses while work runs on
 * the window, asks the unsaved-changes question unless already answered, runs BeforeClose and
 * closes the MDI frame. Free functions give script schema prefixes, show one window per session
 * and kind, and add text-only tool buttons.
 */
#include "components/luforms.h"

#include "base/globals.h"
#include "base/mainwindow.h"
#include "components/luimages.h"
#include "components/lumemo.h"
#include "components/lusub.h"
#include "session/quoting.h"
#include "session/sessionwork.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QShortcut>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QValidator>

namespace {

constexpr int kTaskCaptionLength = 12;

// Upper-cases what is typed into an edit whose design asks for upper case.
class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    // Always Acceptable: the input is upper-cased in place, never rejected.
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

QString CloseQuestionText()
{
    return QStringLiteral("情報が変更されています。コンパイルしますか？");
}

TluForm::TluForm(QWidget *owner)
    : QWidget(nullptr)
    , m_owner(owner)
{
    // The option is read once, so later changes to it do not reach an open window.
    m_keepCase = Option.UserLowerName;
    // Bind the session: an object list window is its own session; a child window passes its
    // session on; the main window (or no owner) gives the current session.
    if (owner && dynamic_cast<SessionWindow *>(owner))
        m_objectList = owner;
    else if (auto *form = qobject_cast<TluForm *>(owner))
        m_objectList = form->ObjectListWindow();
    else if (TluMainWindow *main = MainWindow()) {
        if (SessionWindow *current = main->CurrentSession())
            m_objectList = current->Window();
    }
    // Ctrl+Page Down and Ctrl+Page Up cycle the pages whenever focus is anywhere inside the form.
    auto *next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), this);
    next->setContext(Qt::WidgetWithChildrenShortcut);
    connect(next, &QShortcut::activated, this, [this] { movePage(1); });
    auto *prev = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), this);
    prev->setContext(Qt::WidgetWithChildrenShortcut);
    connect(prev, &QShortcut::activated, this, [this] { movePage(-1); });
}

TluForm::~TluForm()
{
    // The button lives on the main window's task bar, so the form removes it. The QPointer is null
    // if the button is gone already.
    delete m_taskButton;
}

void TluForm::FinishCreate()
{
    // Create and the first show both call this; only the first call runs.
    if (m_created)
        return;
    m_created = true;
    walkControls();
    AfterCreate();
}

void TluForm::walkControls()
{
    // The first tab widget found becomes the page control. For a combo box's line edit, the
    // upperCase property is read from the combo. An edit that already has a validator is left
    // alone.
    const QList<QWidget *> children = findChildren<QWidget *>();
    for (QWidget *w : children) {
        if (auto *memo = qobject_cast<TluMemo *>(w))
            memo->ApplyEditorLook();
        if (!m_pageControl)
            m_pageControl = qobject_cast<QTabWidget *>(w);
        // Edits designed for upper case keep the case typed when lower-case names are allowed.
        QLineEdit *edit = qobject_cast<QLineEdit *>(w);
        if (!edit)
            continue;
        QWidget *designed = edit;
        if (auto *combo = qobject_cast<QComboBox *>(edit->parentWidget()))
            designed = combo;
        if (designed->property("upperCase").toBool() && !m_keepCase && !edit->validator())
            edit->setValidator(new UpperCaseValidator(edit));
    }
}

SessionWindow *TluForm::ObjectList() const
{
    // Null when the window is gone or is not a SessionWindow.
    return dynamic_cast<SessionWindow *>(m_objectList.data());
}

void TluForm::SetObjectList(QWidget *window)
{
    // Rebinding the same window does not run ObjectListChanged.
    if (m_objectList == window)
        return;
    m_objectList = window;
    ObjectListChanged();
}

// The icon goes on the form, its MDI frame and its task button, whichever exist.
void TluForm::SetImageKind(int kind)
{
    m_imageKind = kind;
    const QIcon icon = KindIcon(kind);
    setWindowIcon(icon);
    if (QMdiSubWindow *sub = SubWindow())
        sub->setWindowIcon(icon);
    if (m_taskButton)
        m_taskButton->setIcon(icon);
}

void TluForm::SetIsNew(bool value)
{
    m_isNew = value;
    ChangedIsNew();
}

QAbstractButton *TluForm::TaskButton() const
{
    return m_taskButton.data();
}

void TluForm::CreateTaskButton()
{
    if (m_taskButton)
        return;
    if (TluMainWindow *main = MainWindow())
        m_taskButton = main->AddTaskButton(this);
}

QString TluForm::TaskCaption(const QString &text)
{
    // A 15-character text gives its first 12 characters plus "…"; 12 or fewer stay as they are.
    if (text.size() <= kTaskCaptionLength)
        return text;
    return text.left(kTaskCaptionLength) + QStringLiteral("…");
}

void TluForm::SetTaskCaption(const QString &text)
{
    if (m_taskButton)
        m_taskButton->setText(TaskCaption(text));
}

// An empty schema gives "". Option 1 drops the prefix only on an exact match with sessionUser,
// option 2 always drops it, and any other value qualifies.
QString ScriptSchemaPrefix(const QString &schema, const QString &sessionUser)
{
    if (schema.isEmpty())
        return QString();
    switch (Option.Script.Schema) {
    case 1:
        if (schema == sessionUser)
            return QString();
        break;
    case 2:
        return QString();
    default:
        break;
    }
    return QuoteName(schema) + u'.';
}

QString TluForm::SchemaPrefix(const QString &schema) const
{
    if (schema.isEmpty())
        return QString();
    // Outside script mode the schema is always qualified. With the session gone, sessionUser is
    // empty, so option 1 qualifies every schema.
    if (m_scriptMode) {
        const SessionWindow *session = ObjectList();
        return ScriptSchemaPrefix(schema, session ? session->SessionUser() : QString());
    }
    return QuoteName(schema) + u'.';
}

bool TluForm::CloseQuery()
{
    // Already answered for this close (closing the session or the program asks first).
    if (m_closeApproved)
        return true;
    if (m_isChanged) {
        // Yes compiles; if the window is still marked changed afterwards, the close is refused. No
        // closes without compiling. The approval is kept, so later close events in this close do
        // not ask again.
        switch (ShowMsg(CloseQuestionText(), mfYesNoCancel | mfIconQuestion)) {
        case mrCancel:
            return false;
        case mrYes:
            RunGuarded([this] { Compile(); });
            if (m_isChanged)
                return false;
            break;
        default:
            break;
        }
    }
    m_closeApproved = true;
    return true;
}

QMdiSubWindow *TluForm::SubWindow() const
{
    return qobject_cast<QMdiSubWindow *>(parentWidget());
}

void TluForm::closeEvent(QCloseEvent *event)
{
    // Work on the stack below this event (a statement, a loop over rows) still uses the window.
    if (ObjectHasWork(this)) {
        // Approval is cleared, so the next attempt asks again.
        m_closeApproved = false;
        ShowMsg(WorkRunningText(), mfOk | mfIconWarning);
        event->ignore();
        return;
    }
    if (!m_closeApproved && !CloseQuery()) {
        event->ignore();
        return;
    }
    // Reset before BeforeClose: an approval covers one close only.
    m_closeApproved = false;
    RunGuarded([this] { BeforeClose(); });
    event->accept();
    // A window that closes itself (its exit action) takes its frame and task-bar button with
    // it; when the frame is what closes, this call finds it closing already.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
}

void TluForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The tooltip holds the full title, while the button text is the shortened caption.
    if (event->type() == QEvent::WindowTitleChange && m_taskButton)
        m_taskButton->setToolTip(windowTitle());
}

void TluForm::showEvent(QShowEvent *event)
{
    // Runs before the base show, so forms made without Create are finished before they appear.
    FinishCreate();
    QWidget::showEvent(event);
}

void TluForm::movePage(int step)
{
    if (!m_pageControl || m_pageControl->count() < 2)
        return;
    const int n = m_pageControl->count();
    // Adding n keeps the index non-negative: on page 0 of 3, step -1 gives (0 - 1 + 3) % 3 = 2.
    m_pageControl->setCurrentIndex((m_pageControl->currentIndex() + step + n) % n);
}

TluForm *ShowSessionWindow(const QMetaObject &kind,
                           const std::function<TluForm *(QWidget *session)> &create)
{
    TluMainWindow *main = MainWindow();
    SessionWindow *session = main ? main->CurrentSession() : nullptr;
    if (!session)
        return nullptr;
    for (QWidget *w : main->ChildWindows()) {
        auto *open = qobject_cast<TluForm *>(w);
        // The exact class must match, so a subclass window does not count. An open one is
        // activated in its MDI area, and null is returned.
        if (open && open->metaObject() == &kind && open->ObjectList() == session) {
            if (QMdiSubWindow *frame = open->SubWindow(); frame && frame->mdiArea())
                frame->mdiArea()->setActiveSubWindow(frame);
            return nullptr;
        }
    }
    TluForm *form = create(session->Window());
    main->AddChild(form);
    form->show();
    return form;
}

QToolButton *AddTextButton(QToolBar *bar, const QString &name, const QString &text)
{
    // Parented to the bar and added at its end.
    auto *b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
}
