#pragma once

#include "components/lumemo.h"
#include "sqltext/codeassist.h"

#include <QPointer>
#include <QTreeWidget>

#include <functional>

class HiRDBSession;
class QLineEdit;

// The code-assist pop-up of one editor: the candidates in two columns, filtered by what the
// user types; the typed characters also reach the editor, so its text follows the filter.
// Accepting replaces the typed word in the editor by the chosen name. Child of the window;
// the editor closes (and frees) it.
class TluCodeAssist : public QTreeWidget
{
    Q_OBJECT
public:
    TluCodeAssist(TluMemo *editor, QWidget *window, const QString &nameCaption,
                  const QString &detailCaption);

    TluMemo *Editor() const { return m_editor; }
    QLineEdit *FilterEdit() const { return m_filter; }
    AssistList &List() { return m_list; }

    // The filter edit gets the text, its caret at the end.
    void SetFilter(const QString &text);
    // Filters the candidates; the first PageSize matches become items, the first selected.
    void ApplyFilter();
    // Adds the next count matches as items.
    void ShowMore(int count = 1);
    // As Enter: inserts the selected name and closes.
    void Accept();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void addItems(int from, int to);
    void acceptWith(QChar typed);
    void passToEditor(QKeyEvent *event);

    QPointer<TluMemo> m_editor;
    QLineEdit *m_filter = nullptr;
    AssistList m_list;
};

// The routine a routine source window shows, for its parameters in the list.
struct AssistRoutine
{
    QString owner; // the schema box's text, as it stands
    QString name;  // the name field's text, as it stands
    QString specific; // the overload's SPECIFIC_NAME; empty for every overload of the name
};

// F6 in an editor of a window on session: offers the names that complete or follow the word
// before the caret. Does nothing when code assist is off, a pop-up is open, the session is
// closed or busy, or the word asks for nothing. routine: the existing procedure or function a
// routine source window shows, or null. Dictionary failures other than the user lookup are
// thrown (the caller's RunGuarded shows them).
void ShowCodeAssist(TluMemo *editor, QWidget *window, HiRDBSession *session,
                    const AssistRoutine *routine = nullptr);

// Makes F6 in editor offer code assist in window, on the session the window has at that moment;
// routine, when given, names the existing routine the window shows (none: no parameters).
void ConnectCodeAssist(TluMemo *editor, QWidget *window, std::function<HiRDBSession *()> session,
                       std::function<std::optional<AssistRoutine>()> routine = {});
