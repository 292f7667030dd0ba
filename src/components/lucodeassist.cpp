/*
 * Code assist is wired to a TluMemo. A request plans from the word before the caret and fills an
 * AssistList from the session's dictionary: routine parameters, objects and keywords, or a table's
 * columns. It then opens a TluCodeAssist under the caret, or inserts the match at once when
 * exactly one row results. MemoAssistEditor adapts the memo to the AssistEditor interface the
 * pop-up calls.
 */
#include "components/lucodeassist.h"

#include "base/globals.h"
#include "components/lusub.h"
#include "session/assistcatalog.h"
#include "session/dhirdb.h"
#include "session/sessionwork.h"

#include <QPointer>

namespace {

const QString kObjectCaption = QStringLiteral("オブジェクト名");
const QString kTypeCaption = QStringLiteral("タイプ");
const QString kColumnCaption = QStringLiteral("列名");
const QString kDataTypeCaption = QStringLiteral("データ型");
const QString kKeywordDetail = QStringLiteral("KEYWORD");

constexpr int kRightGap = 30;
constexpr int kShiftedHeight = 150;
constexpr int kCaretGap = 4;

// The editor control as its pop-up sees it.
class MemoAssistEditor : public AssistEditor
{
public:
    explicit MemoAssistEditor(TluMemo *memo)
        : m_memo(memo)
    {}
    QWidget *Widget() const override { return m_memo; }
    void ReplaceAroundCaret(int backspaces, int deletes, const QString &text) override
    {
        m_memo->ReplaceAroundCaret(backspaces, deletes, text);
    }
    void CloseAssist() override { m_memo->CloseAssist(); }
    void Paste() override { m_memo->paste(); }
    void Cut() override { m_memo->cut(); }

private:
    // A QPointer, so Widget() returns null once the memo is deleted; the pop-up checks that before
    // acting.
    QPointer<TluMemo> m_memo;
};

} // namespace

void ShowCodeAssist(TluMemo *editor, QWidget *window, HiRDBSession *session,
                    const AssistRoutine *routine)
{
    // A non-null editor->Assist means this editor already has a pop-up open.
    if (!Option.CodeAssist || !editor || editor->Assist || !session || !session->IsOpen())
        return;
    // The dictionary cannot be read while a statement runs on the session.
    if (SessionHasWork(session))
        return;
    SessionAssistCatalog catalog(*session, &session->NameCache);
    // A missing plan means the word before the caret asks for nothing.
    const std::optional<AssistPlan> plan =
        PlanCodeAssist(editor->WordBeforeCaret(), editor->text(), session->UserID(), catalog);
    if (!plan)
        return;

    AssistList list;
    // Keywords, and routine parameters when asked for, make the list worth showing even when they
    // add nothing. Objects and columns count only when some were found.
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
    auto *popup = new TluCodeAssist(
        std::make_shared<MemoAssistEditor>(editor), window ? window : editor->window(),
        objects ? kObjectCaption : kColumnCaption, objects ? kTypeCaption : kDataTypeCaption,
        QSize(editor->AssistWidth, editor->AssistHeight), editor->AssistColumnWidths[0],
        editor->AssistColumnWidths[1]);
    // The list is copied in before ApplyFilter builds the rows; the planned filter is set only
    // when the word is being completed.
    popup->List() = list;
    editor->Assist = popup;
    if (plan->completing)
        popup->SetFilter(plan->filter);
    popup->ApplyFilter();
    // A single match is inserted directly; the pop-up closes without ever being shown.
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
    // The width is cut to the editor's width, but not below MinimumWidth. If the right edge passes
    // the editor's right edge less 30, the pop-up moves left and becomes 150 high. For an area
    // from 0 to 799, a width of 300 and caret x 600: 900 > 769, so x becomes 469.
    if (popup->width() > area.width())
        popup->resize(qMax(TluCodeAssist::MinimumWidth, area.width()), popup->height());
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
    // Session and routine are asked at each request, so the window's state at that moment counts.
    // The routine pointer is valid only during the call.
    QObject::connect(editor, &TluMemo::codeAssistRequested, window,
                     [editor, window, session, routine] {
                         RunGuarded([&] {
                             const std::optional<AssistRoutine> shown =
                                 routine ? routine() : std::nullopt;
                             ShowCodeAssist(editor, window, session(), shown ? &*shown : nullptr);
                         });
                     });
}
