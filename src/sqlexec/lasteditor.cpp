/*
 * Remembers the last editable TluMemo that held the keyboard focus, so other windows can insert
 * into it after they have taken the focus themselves. A QPointer holds it and reads as null once
 * the memo is destroyed. The focus hook is connected only once, and LastSqlEditor also checks the
 * current focus widget, so a memo that was focused before the hook existed still counts.
 */
#include "sqlexec/lasteditor.h"

#include "components/luforms.h"
#include "components/lumemo.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

QPointer<TluMemo> g_lastEditor;

} // namespace

void FollowSqlEditors()
{
    static bool connected = false;
    if (connected)
        return;
    connected = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget *, QWidget *now) {
        auto *memo = qobject_cast<TluMemo *>(now);
        if (memo && !memo->isReadOnly())
            g_lastEditor = memo;
    });
}

TluMemo *LastSqlEditor()
{
    FollowSqlEditors();
    if (auto *memo = qobject_cast<TluMemo *>(QApplication::focusWidget());
        memo && !memo->isReadOnly())
        g_lastEditor = memo;
    return g_lastEditor.data();
}

bool InsertIntoLastSqlEditor(const QString &text)
{
    TluMemo *memo = LastSqlEditor();
    if (!memo || memo->isReadOnly())
        return false;
    memo->replaceSelectedText(text);
    // Walks up the parents to the nearest MDI subwindow, if there is one, and activates it, so the
    // editor's window comes to the front before the editor gets the focus.
    for (QWidget *w = memo; w; w = w->parentWidget()) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w)) {
            if (QMdiArea *area = sub->mdiArea())
                area->setActiveSubWindow(sub);
            break;
        }
    }
    memo->setFocus();
    return true;
}

QString NoSqlEditorText()
{
    return QStringLiteral("挿入先のSQLエディタがありません。SQL 実行画面などのエディタを一度選択してから、もう一度操作して下さい。");
}
