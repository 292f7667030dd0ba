#pragma once

#include "sqltext/codeassist.h"

#include <QTreeWidget>

#include <memory>

class QLineEdit;

// The editor a code-assist pop-up serves, as the pop-up sees it; whoever opens the pop-up
// gives it one.
class AssistEditor
{
public:
    virtual ~AssistEditor() = default;
    // The editor's widget, which gets the keys the pop-up passes on; null once it is gone.
    virtual QWidget *Widget() const = 0;
    virtual void ReplaceAroundCaret(int backspaces, int deletes, const QString &text) = 0;
    // Keeps the pop-up's size for the next one and frees it (later, so a handler can finish).
    virtual void CloseAssist() = 0;
    virtual void Paste() = 0;
    virtual void Cut() = 0;
};

// The code-assist pop-up of one editor: the candidates in two columns, filtered by what the
// user types; the typed characters also reach the editor, so its text follows the filter.
// Accepting replaces the typed word in the editor by the chosen name. Child of the window;
// the editor closes (and frees) it.
class TluCodeAssist : public QTreeWidget
{
    Q_OBJECT
public:
    static constexpr int MinimumWidth = 200;

    // Opens with size and the two column widths the editor kept from the last one.
    TluCodeAssist(std::shared_ptr<AssistEditor> editor, QWidget *window, const QString &nameCaption,
                  const QString &detailCaption, const QSize &size, int nameWidth, int detailWidth);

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

    std::shared_ptr<AssistEditor> m_editor;
    QLineEdit *m_filter = nullptr;
    AssistList m_list;
};
