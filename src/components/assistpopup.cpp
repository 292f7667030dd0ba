/*
 * A tree-widget pop-up lists code-assist candidates in a name column and a detail column, taking
 * them lazily from an AssistList. ApplyFilter rebuilds the rows from the list's current matches,
 * and ShowMore appends further matches as the user scrolls, pages or turns the wheel. A hidden
 * QLineEdit holds the filter text and its caret. Keys typed into the pop-up edit that filter and
 * are then resent to the editor, so the editor's text stays in step. Accepting turns the filter,
 * the caret and the chosen name into an AssistInsertion, hands it to the editor through
 * AssistEditor, and asks the editor to close the pop-up.
 */
#include "components/assistpopup.h"

#include "components/luimages.h"
#include "platform/fonts.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

constexpr int kMinimumHeight = 100;
// These are the matches added before the view moves: on Page Down, on any scroll-bar action, and
// per wheel notch (two notches add 16).
constexpr int kMoreOnPageDown = 8;
constexpr int kMoreOnScroll = 6;
constexpr int kMoreOnNotch = 8;

// Gives ClassifyAssistKey one character per key: Return and Enter become '\r', Tab '\t', Escape
// 0x1b and Backspace 0x08, and any other key gives the first character of its text. A key with no
// text gives a null QChar, which keyPressEvent only passes on to the editor.
QChar typedChar(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return u'\r';
    case Qt::Key_Tab:
        return u'\t';
    case Qt::Key_Escape:
        return QChar(0x1b);
    case Qt::Key_Backspace:
        return QChar(0x08);
    default:
        return event->text().isEmpty() ? QChar() : event->text().at(0);
    }
}

} // namespace

TluCodeAssist::TluCodeAssist(std::shared_ptr<AssistEditor> editor, QWidget *window,
                             const QString &nameCaption, const QString &detailCaption,
                             const QSize &size, int nameWidth, int detailWidth)
    : QTreeWidget(window)
    , m_editor(std::move(editor))
{
    setObjectName(QStringLiteral("CodeAssist"));
    setColumnCount(2);
    setHeaderLabels({nameCaption, detailCaption});
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::StyledPanel);
    setFont(platform::fontFromSetting(QStringLiteral("ＭＳ ゴシック"), 10));
    setMinimumSize(MinimumWidth, kMinimumHeight);
    setUniformRowHeights(true);
    resize(size);
    setColumnWidth(0, nameWidth);
    setColumnWidth(1, detailWidth);
    // The edit never shows; it only keeps the filter text and caret and does the editing (insert,
    // backspace, del).
    m_filter = new QLineEdit(this);
    m_filter->hide();
    // Any real scroll-bar action (an arrow or page click, or a drag) adds rows, so the list grows
    // as the user nears its end.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderNoAction)
            ShowMore(kMoreOnScroll);
    });
}

// Only sets the text; ApplyFilter must follow for the rows to change. With the caret at the end,
// the next typed character appends.
void TluCodeAssist::SetFilter(const QString &text)
{
    m_filter->setText(text);
    m_filter->setCursorPosition(int(text.size()));
}

// Builds rows for matches [from, to) and adds them in one call; to must not pass Matches().size().
// A negative image index leaves the row without an icon.
void TluCodeAssist::addItems(int from, int to)
{
    QList<QTreeWidgetItem *> items;
    items.reserve(to - from);
    for (int i = from; i < to; ++i) {
        const AssistCandidate &c = m_list.Matches().at(i);
        auto *item = new QTreeWidgetItem({c.name, c.detail});
        if (c.image >= 0)
            item->setIcon(0, KindIcon(c.image));
        items.append(item);
    }
    addTopLevelItems(items);
}

void TluCodeAssist::ApplyFilter()
{
    m_list.SetFilter(m_filter->text());
    m_list.ApplyFilter();
    // The list may keep a filter that differs from the typed text. The edit then takes the list's
    // filter, with the caret clamped to its length: caret 5 with a 3-character filter gives caret
    // 3.
    if (m_filter->text() != m_list.Filter()) {
        const int caret = qMin(m_filter->cursorPosition(), int(m_list.Filter().size()));
        m_filter->setText(m_list.Filter());
        m_filter->setCursorPosition(caret);
    }
    // Rows are rebuilt from scratch. Selecting the first row means Enter has a current item
    // whenever anything matches.
    clear();
    addItems(0, m_list.ItemCount());
    if (QTreeWidgetItem *first = topLevelItem(0)) {
        setCurrentItem(first);
        first->setSelected(true);
    }
}

void TluCodeAssist::ShowMore(int count)
{
    // Rows are added only when the list reports more than zero newly revealed matches, from the
    // old row count up to its new ItemCount.
    const int from = topLevelItemCount();
    if (m_list.ShowMore(count) > 0)
        addItems(from, m_list.ItemCount());
}

void TluCodeAssist::Accept()
{
    acceptWith(u'\r');
}

void TluCodeAssist::acceptWith(QChar typed)
{
    QTreeWidgetItem *item = currentItem();
    // Nothing happens without a selected row, or once the editor widget is gone.
    if (!item || !m_editor->Widget())
        return;
    const AssistInsertion edit =
        AssistInsertionFor(m_filter->text(), m_filter->cursorPosition(), item->text(0), typed);
    // The local copy keeps the adapter alive for both calls, apart from the pop-up's own member,
    // which CloseAssist releases with the pop-up.
    const std::shared_ptr<AssistEditor> editor = m_editor;
    editor->ReplaceAroundCaret(edit.backspaces, edit.deletes, edit.text);
    editor->CloseAssist();
}

void TluCodeAssist::passToEditor(QKeyEvent *event)
{
    QWidget *editor = m_editor->Widget();
    if (!editor)
        return;
    // A new event with the same type, key, modifiers, text, repeat flag and count; sendEvent
    // delivers it synchronously, so the editor has handled it before this returns.
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(),
                   event->isAutoRepeat(), ushort(event->count()));
    QCoreApplication::sendEvent(editor, &copy);
}

bool TluCodeAssist::event(QEvent *event)
{
    // TAB accepts here instead of moving the focus.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab) {
        // Returning true marks Tab as handled, so focus navigation never sees it.
        keyPressEvent(static_cast<QKeyEvent *>(event));
        return true;
    }
    return QTreeWidget::event(event);
}

void TluCodeAssist::keyPressEvent(QKeyEvent *event)
{
    // self becomes null if the pop-up is deleted while the editor handles a key passed to it;
    // setFocus is called only through that check.
    QPointer<TluCodeAssist> self = this;
    const std::shared_ptr<AssistEditor> editor = m_editor;
    // Once its editor is gone, the pop-up has no use and schedules its own deletion.
    if (!editor->Widget()) {
        deleteLater();
        return;
    }
    const int key = event->key();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int caret = m_filter->cursorPosition();
    switch (key) {
    case Qt::Key_Up:
        QTreeWidget::keyPressEvent(event);
        return;
    // Down, Page Down and End add rows first, so the move has rows to land on; End reveals every
    // remaining match.
    case Qt::Key_Down:
        ShowMore(1);
        QTreeWidget::keyPressEvent(event);
        return;
    case Qt::Key_PageDown:
        ShowMore(kMoreOnPageDown);
        QTreeWidget::keyPressEvent(event);
        return;
    case Qt::Key_PageUp:
    case Qt::Key_Home:
        QTreeWidget::keyPressEvent(event);
        return;
    case Qt::Key_End:
        ShowMore(int(m_list.Matches().size()));
        QTreeWidget::keyPressEvent(event);
        return;
    case Qt::Key_Left:
        // Left at the filter's start, or Right at its end, leaves the word: the pop-up closes and
        // the editor moves its own caret. Otherwise only the filter caret moves, and the key then
        // reaches the editor too.
        if (caret <= 0) {
            editor->CloseAssist();
            passToEditor(event);
            return;
        }
        m_filter->cursorBackward(false);
        break;
    case Qt::Key_Right:
        if (caret >= m_filter->text().size()) {
            editor->CloseAssist();
            passToEditor(event);
            return;
        }
        m_filter->cursorForward(false);
        break;
    case Qt::Key_Delete:
        m_filter->del();
        ApplyFilter();
        break;
    case Qt::Key_V:
    case Qt::Key_X:
        // Ctrl+V and Ctrl+X change the editor's text outside the filter, so the pop-up closes. A
        // plain V or X is an ordinary character.
        if (ctrl) {
            if (key == Qt::Key_V)
                editor->Paste();
            else
                editor->Cut();
            editor->CloseAssist();
            return;
        }
        [[fallthrough]];
    default: {
        const QChar c = typedChar(event);
        if (c.isNull()) {
            // Keys without a character (Shift, F-keys...) only move the editor along.
            passToEditor(event);
            if (self)
                setFocus();
            return;
        }
        // The action depends on the character, Ctrl, and the caret position in the filter.
        switch (ClassifyAssistKey(c, ctrl, caret)) {
        case AssistKeyAction::Accept:
            if (currentItem())
                acceptWith(c);
            return;
        case AssistKeyAction::Ignore:
            return;
        case AssistKeyAction::Close:
            editor->CloseAssist();
            return;
        case AssistKeyAction::CloseAndPass:
            editor->CloseAssist();
            passToEditor(event);
            return;
        case AssistKeyAction::Filter:
            // Backspace removes the character before the filter caret; any other key's text is
            // inserted at the caret.
            if (c == QChar(0x08))
                m_filter->backspace();
            else
                m_filter->insert(event->text());
            ApplyFilter();
            break;
        }
    }
    }
    // The editor follows the filter: it gets the same key, and the pop-up keeps the focus.
    passToEditor(event);
    if (self)
        setFocus();
}

void TluCodeAssist::wheelEvent(QWheelEvent *event)
{
    // One notch is 120 units of angleDelta. A delta of 240 gives 2 notches and 16 rows, and any
    // smaller delta still counts as one notch.
    const int notches = qMax(1, qAbs(event->angleDelta().y()) / QWheelEvent::DefaultDeltasPerStep);
    ShowMore(kMoreOnNotch * notches);
    QTreeWidget::wheelEvent(event);
}

void TluCodeAssist::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base class first makes the clicked row current, so Accept takes that row.
    QTreeWidget::mouseDoubleClickEvent(event);
    if (currentItem())
        Accept();
}
