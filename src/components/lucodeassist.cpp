#include "components/lucodeassist.h"

#include "base/globals.h"
#include "components/luimages.h"
#include "components/lusub.h"
#include "components/lumemo.h"
#include "platform/fonts.h"
#include "session/assistcatalog.h"
#include "session/dhirdb.h"
#include "session/sessionwork.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

const QString kObjectCaption = QStringLiteral("オブジェクト名");
const QString kTypeCaption = QStringLiteral("タイプ");
const QString kColumnCaption = QStringLiteral("列名");
const QString kDataTypeCaption = QStringLiteral("データ型");
const QString kKeywordDetail = QStringLiteral("KEYWORD");

constexpr int kMinimumWidth = 200;
constexpr int kMinimumHeight = 100;
constexpr int kRightGap = 30;
constexpr int kShiftedHeight = 150;
constexpr int kMoreOnPageDown = 8;
constexpr int kMoreOnScroll = 6;
constexpr int kMoreOnNotch = 8;
constexpr int kCaretGap = 4;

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

TluCodeAssist::TluCodeAssist(TluMemo *editor, QWidget *window, const QString &nameCaption,
                             const QString &detailCaption)
    : QTreeWidget(window)
    , m_editor(editor)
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
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    setUniformRowHeights(true);
    resize(editor->AssistWidth, editor->AssistHeight);
    setColumnWidth(0, editor->AssistColumnWidths[0]);
    setColumnWidth(1, editor->AssistColumnWidths[1]);
    m_filter = new QLineEdit(this);
    m_filter->hide();
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderNoAction)
            ShowMore(kMoreOnScroll);
    });
}

void TluCodeAssist::SetFilter(const QString &text)
{
    m_filter->setText(text);
    m_filter->setCursorPosition(int(text.size()));
}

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
    if (m_filter->text() != m_list.Filter()) {
        const int caret = qMin(m_filter->cursorPosition(), int(m_list.Filter().size()));
        m_filter->setText(m_list.Filter());
        m_filter->setCursorPosition(caret);
    }
    clear();
    addItems(0, m_list.ItemCount());
    if (QTreeWidgetItem *first = topLevelItem(0)) {
        setCurrentItem(first);
        first->setSelected(true);
    }
}

void TluCodeAssist::ShowMore(int count)
{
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
    if (!item || !m_editor)
        return;
    const AssistInsertion edit =
        AssistInsertionFor(m_filter->text(), m_filter->cursorPosition(), item->text(0), typed);
    QPointer<TluMemo> editor = m_editor;
    editor->ReplaceAroundCaret(edit.backspaces, edit.deletes, edit.text);
    editor->CloseAssist();
}

void TluCodeAssist::passToEditor(QKeyEvent *event)
{
    if (!m_editor)
        return;
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(),
                   event->isAutoRepeat(), ushort(event->count()));
    QCoreApplication::sendEvent(m_editor, &copy);
}

bool TluCodeAssist::event(QEvent *event)
{
    // TAB accepts here instead of moving the focus.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab) {
        keyPressEvent(static_cast<QKeyEvent *>(event));
        return true;
    }
    return QTreeWidget::event(event);
}

void TluCodeAssist::keyPressEvent(QKeyEvent *event)
{
    QPointer<TluCodeAssist> self = this;
    QPointer<TluMemo> editor = m_editor;
    if (!editor) {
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
        if (ctrl) {
            if (key == Qt::Key_V)
                editor->paste();
            else
                editor->cut();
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
    const int notches = qMax(1, qAbs(event->angleDelta().y()) / QWheelEvent::DefaultDeltasPerStep);
    ShowMore(kMoreOnNotch * notches);
    QTreeWidget::wheelEvent(event);
}

void TluCodeAssist::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    if (currentItem())
        Accept();
}

void ShowCodeAssist(TluMemo *editor, QWidget *window, HiRDBSession *session,
                    const AssistRoutine *routine)
{
    if (!Option.CodeAssist || !editor || editor->Assist || !session || !session->IsOpen())
        return;
    // The dictionary cannot be read while a statement runs on the session.
    if (SessionHasWork(session))
        return;
    SessionAssistCatalog catalog(*session, &session->NameCache);
    const std::optional<AssistPlan> plan =
        PlanCodeAssist(editor->WordBeforeCaret(), editor->text(), session->UserID(), catalog);
    if (!plan)
        return;

    AssistList list;
    bool created = false;
    if (plan->list == AssistPlan::Objects) {
        if (plan->extras && routine && session->HasRoutines) {
            list.Add(catalog.RoutineParameters(routine->owner, routine->name, routine->specific));
            created = true;
        }
        const QList<AssistCandidate> objects = catalog.Objects(plan->owner, session->HasRoutines);
        created = created || !objects.isEmpty();
        list.Add(objects);
        if (plan->extras) {
            created = true;
            for (const QString &word : editor->ReserveWordList())
                list.Add({word, kKeywordDetail, kAssistImageKeyword});
        }
    } else {
        const QList<AssistCandidate> columns = catalog.Columns(plan->owner, plan->table);
        created = !columns.isEmpty();
        list.Add(columns);
    }
    if (!created)
        return;

    const bool objects = plan->list == AssistPlan::Objects;
    auto *popup = new TluCodeAssist(editor, window ? window : editor->window(),
                                    objects ? kObjectCaption : kColumnCaption,
                                    objects ? kTypeCaption : kDataTypeCaption);
    popup->List() = list;
    editor->Assist = popup;
    if (plan->completing)
        popup->SetFilter(plan->filter);
    popup->ApplyFilter();
    if (popup->topLevelItemCount() == 1) {
        popup->Accept();
        return;
    }

    // Below the caret's line; no wider than the editor, and kept inside its right edge.
    const long pos = editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const QPoint caret(
        int(editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, pos)),
        int(editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, pos)));
    const int lineHeight =
        int(editor->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL));
    QWidget *parent = popup->parentWidget();
    QPoint at = editor->viewport()->mapTo(parent, caret + QPoint(0, lineHeight + kCaretGap));
    const QRect area(editor->mapTo(parent, QPoint(0, 0)), editor->size());
    if (popup->width() > area.width())
        popup->resize(qMax(kMinimumWidth, area.width()), popup->height());
    if (at.x() + popup->width() > area.right() - kRightGap) {
        at.setX(qMax(area.left(), area.right() - kRightGap - popup->width()));
        popup->resize(popup->width(), kShiftedHeight);
    }
    popup->move(at);
    popup->show();
    popup->raise();
    popup->setFocus();
}

void ConnectCodeAssist(TluMemo *editor, QWidget *window, std::function<HiRDBSession *()> session,
                       std::function<std::optional<AssistRoutine>()> routine)
{
    QObject::connect(editor, &TluMemo::codeAssistRequested, window,
                     [editor, window, session, routine] {
                         RunGuarded([&] {
                             const std::optional<AssistRoutine> shown =
                                 routine ? routine() : std::nullopt;
                             ShowCodeAssist(editor, window, session(), shown ? &*shown : nullptr);
                         });
                     });
}
