#pragma once

#include "base/sessionwindow.h"

#include <QPointer>

#include <QWidget>
#include <functional>

class QToolBar;
class QToolButton;
class QAbstractButton;
class QMdiSubWindow;
class QTabWidget;

// The base of every child window: bound to one session (its object list window) for its
// life, with its kind icon, its task-bar button and the close question for unsaved changes.
// Create child windows with TluForm::Create so that the creation steps that need the finished
// window (the walk over its controls, AfterCreate) run once it is built.
class TluForm : public QWidget
{
    Q_OBJECT
public:
    // owner: an object list window (the session), the main window (the current session) or
    // another child window (its session). The owner is not the Qt parent.
    explicit TluForm(QWidget *owner = nullptr);
    ~TluForm() override;

    template <class T, class... Args> static T *Create(QWidget *owner, Args &&...args)
    {
        T *form = new T(owner, std::forward<Args>(args)...);
        form->FinishCreate();
        return form;
    }
    // The steps after construction; runs once (Create calls it, a first show catches forms
    // made without Create).
    void FinishCreate();

    // The session, or null once its window is gone.
    SessionWindow *ObjectList() const;
    QWidget *ObjectListWindow() const { return m_objectList.data(); }
    void SetObjectList(QWidget *window);

    int ImageKind() const { return m_imageKind; }
    void SetImageKind(int kind);
    bool IsNew() const { return m_isNew; }
    void SetIsNew(bool value);
    bool IsChanged() const { return m_isChanged; }
    void SetIsChanged(bool value) { m_isChanged = value; }
    bool KeepCase() const { return m_keepCase; }
    bool ScriptMode() const { return m_scriptMode; }
    void SetScriptMode(bool value) { m_scriptMode = value; }
    QTabWidget *PageControl() const { return m_pageControl; }
    QAbstractButton *TaskButton() const;

    // The main window's task-bar button for this window.
    void CreateTaskButton();
    // The button text: the text cut to 12 characters + "…" when longer.
    void SetTaskCaption(const QString &text);
    static QString TaskCaption(const QString &text);

    // "" for an empty schema, else the quoted schema + "."; in script mode the script
    // option Schema decides (0 always, 1 not for the session user, 2 never).
    QString SchemaPrefix(const QString &schema) const;

    // The close question for unsaved changes; true when the window may close. A yes that
    // leaves the window still changed keeps it.
    bool CloseQuery();
    // Forgets an earlier yes (when closing everything was called off).
    void ClearCloseApproval() { m_closeApproved = false; }

    // The MDI frame around this window, once the main window has placed it.
    QMdiSubWindow *SubWindow() const;

    // Hooks for the windows; all do nothing here.
    virtual void ChangedIsNew() {}
    virtual void Compile() {}
    virtual void Reload() {}   // a window created, changed or dropped an object
    virtual void DBChange() {} // a session opened or closed
    virtual void AfterCreate() {}
    virtual void BeforeClose() {}

protected:
    // The session changed: queries of the window are bound again here.
    virtual void ObjectListChanged() {}
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void walkControls();
    void movePage(int step);

    QPointer<QWidget> m_objectList;
    QPointer<QWidget> m_owner;
    QPointer<QAbstractButton> m_taskButton;
    QTabWidget *m_pageControl = nullptr;
    int m_imageKind = -1;
    bool m_isNew = false;
    bool m_isChanged = false;
    bool m_keepCase = false;
    bool m_scriptMode = false;
    bool m_created = false;
    bool m_closeApproved = false;
};

// The child window of class kind bound to the current session is brought forward; when there
// is none, create makes one (for the session's window), which is added and shown. Returns the
// new window, or null when one was open already or there is no session.
// A tool button showing its text only, with an object name, at the end of bar.
QToolButton *AddTextButton(QToolBar *bar, const QString &name, const QString &text);

TluForm *ShowSessionWindow(const QMetaObject &kind,
                           const std::function<TluForm *(QWidget *session)> &create);

// The question asked when a changed window closes.
QString CloseQuestionText();

// The schema qualifier of a script by the script option Schema: always, not for the
// session user's own objects, or never ("" or the quoted schema and ".").
QString ScriptSchemaPrefix(const QString &schema, const QString &sessionUser);
