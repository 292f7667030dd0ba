/*
 * Maps driver SQL type codes to an editor-button kind and implements the grid delegate that draws
 * and handles that button. paint records the current cell it drew in m_shown. editorEvent accepts
 * a press only inside ButtonRect on that same cell, and m_pressed pairs that press with its
 * release; a double click on any cell with a button also counts. Inside an in-place line editor
 * the button becomes a trailing action that commits and closes the editor first. Every path ends
 * in emitClicked, which defers ButtonClicked to the event loop and drops it if the index has gone.
 */
#include "sqlexec/editbutton.h"
#include "sqlexec/sqltypecodes.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <algorithm>

namespace {

// Shared by the painted button, the editor action's text and the action's icon, so all three show
// the same glyph.
const QString kEllipsis = QStringLiteral("…");

// The in-place editor's button: an action needs an icon to show, so the ellipsis is drawn.
QIcon ellipsisIcon(const QFont &font)
{
    // A transparent 16 by 16 pixmap, so only the glyph shows over the editor's background.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, kEllipsis);
    return QIcon(pixmap);
}

} // namespace

// Narrow and wide character codes share the Text kind, and each pair of date and timestamp codes
// shares a kind; any code not listed yields None, so those cells get no button.
TluEditButton EditButtonOf(int sqlType)
{
    switch (sqlType) {
    case sqltype::Char:
    case sqltype::VarChar:
    case sqltype::LongVarChar:
    case sqltype::WChar:
    case sqltype::WVarChar:
    case sqltype::WLongVarChar:
        return TluEditButton::Text;
    case sqltype::Date2:
    case sqltype::Date:
        return TluEditButton::Date;
    case sqltype::TimeStamp2:
    case sqltype::TimeStamp:
        return TluEditButton::DateTime;
    default:
        return TluEditButton::None;
    }
}

TluEditButtonDelegate::TluEditButtonDelegate(
    std::function<TluEditButton(const QModelIndex &)> kindOf, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_kindOf(std::move(kindOf))
{}

QRect TluEditButtonDelegate::ButtonRect(const QRect &cell)
{
    // A square as wide as the cell is high, but no wider than half the cell and at least 1 pixel:
    // a 20-high, 100-wide cell gives 20; a 20-high, 30-wide cell gives 15; a 0-wide cell gives 1.
    const int w = std::clamp(cell.height(), 1, std::max(1, cell.width() / 2));
    // Right-aligned: right() is the last pixel column, so the +1 makes the button end exactly
    // there (cell 0..99 with w 20 starts at 80).
    return QRect(cell.right() - w + 1, cell.top(), w, cell.height());
}

bool TluEditButtonDelegate::hasButton(const QModelIndex &index) const
{
    // All four must hold, so a read-only cell never gets a button, whatever its type.
    return index.isValid() && (index.flags() & Qt::ItemIsEditable) && m_kindOf &&
           m_kindOf(index) != TluEditButton::None;
}

bool TluEditButtonDelegate::isCurrent(const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    // Only an item view has a current index; with any other widget, or none, no cell counts as
    // current.
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    return view && view->currentIndex() == index;
}

void TluEditButtonDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    // The cell's own content is drawn first, so the button lies on top of it.
    QStyledItemDelegate::paint(painter, option, index);
    if (!isCurrent(option, index))
        return;
    // Set before the hasButton test, so m_shown follows the current cell even when it has no
    // button; editorEvent then rejects that cell through hasButton. It is mutable because paint is
    // const.
    m_shown = index;
    if (!hasButton(index))
        return;
    QStyleOptionButton button;
    button.rect = ButtonRect(option.rect);
    button.text = kEllipsis;
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    button.palette = option.palette;
    // The view's style when there is a widget, otherwise the application's.
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
}

QWidget *TluEditButtonDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    // Only a QLineEdit can carry the trailing action; any other editor is returned as the base
    // class made it.
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line || !hasButton(index))
        return editor;
    auto *action = line->addAction(ellipsisIcon(option.font), QLineEdit::TrailingPosition);
    action->setObjectName(QStringLiteral("actEditButton"));
    action->setText(kEllipsis);
    // createEditor is const, but the lambda has to emit signals from the delegate.
    auto *self = const_cast<TluEditButtonDelegate *>(this);
    // Persistent, so the index follows row moves between the editor's creation and the click;
    // emitClicked checks that it still exists.
    const QPersistentModelIndex target(index);
    connect(action, &QAction::triggered, self, [self, line, target] {
        // What was typed goes to the field first; the dialog then starts from it.
        emit self->commitData(line);
        emit self->closeEditor(line, QAbstractItemDelegate::NoHint);
        self->emitClicked(target);
    });
    return editor;
}

void TluEditButtonDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                         const QModelIndex &index) const
{
    // isModified stays false until the user types, so an untouched line editor leaves the model as
    // it is; any other editor always commits.
    if (auto *line = qobject_cast<QLineEdit *>(editor); line && !line->isModified())
        return;
    QStyledItemDelegate::setModelData(editor, model, index);
}

void TluEditButtonDelegate::emitClicked(const QPersistentModelIndex &index)
{
    // Queued: the dialog or picker opens after the event that asked for it has been handled.
    QTimer::singleShot(0, this, [this, index] {
        // The row may have been removed between the click and the timer; then nothing is emitted.
        if (index.isValid())
            emit ButtonClicked(index);
    });
}

bool TluEditButtonDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                        const QStyleOptionViewItem &option,
                                        const QModelIndex &index)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Only where the button was drawn: the cell was current before this press.
        if (mouse->button() == Qt::LeftButton && index == m_shown && hasButton(index) &&
            ButtonRect(option.rect).contains(mouse->position().toPoint())) {
            // Consumed, so the view neither moves the selection nor starts editing; the release
            // must come on this same cell.
            m_pressed = index;
            return true;
        }
        // Any other press drops a pending one, so pressing elsewhere and releasing over the button
        // does nothing.
        m_pressed = QPersistentModelIndex();
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && m_pressed.isValid() && m_pressed == index) {
            m_pressed = QPersistentModelIndex();
            // A release outside the button is still consumed but emits nothing: dragging off the
            // button cancels the click.
            if (ButtonRect(option.rect).contains(mouse->position().toPoint()))
                emitClicked(index);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Any cell with a button counts, current or not and anywhere in the cell; consuming the
        // event keeps the view from opening the in-place editor as well.
        if (mouse->button() == Qt::LeftButton && hasButton(index)) {
            emitClicked(index);
            return true;
        }
        break;
    }
    default:
        break;
    }
    // Every other event, and presses and releases not claimed above, get the base handling.
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
