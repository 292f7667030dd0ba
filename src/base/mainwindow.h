#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QMdiSubWindow;
class QWidget;
class SessionWindow;
class TluMemo;
struct CommandLineLogon;
struct TluWorkSpace;

// What the windows below the main window may ask of it. The main window registers itself at
// creation, so nothing below it includes the main window's own header.
class TluMainWindow
{
public:
    virtual ~TluMainWindow() = default;

    // The main window as a widget: the parent of dialogs and child windows.
    virtual QWidget *Window() = 0;

    // Replaces what an action does (windows register their opening here).
    virtual void SetActionHandler(const QString &name, std::function<void()> handler) = 0;
    // The logon at start-up, with the values of the command line.
    virtual void SetFirstLogon(std::function<void(const CommandLineLogon &)> logon) = 0;

    // Sessions: the object list window adds itself when its logon succeeded and removes
    // itself as it closes.
    virtual void AddSession(QWidget *window, const QString &text) = 0;
    virtual void RemoveSession(QWidget *window) = 0;
    virtual SessionWindow *CurrentSession() const = 0;
    virtual SessionWindow *FindSession(const QString &text) const = 0;
    virtual QStringList SessionTexts() const = 0;
    virtual void SetCurrentSession(QWidget *window) = 0;

    // Status panels and the progress of long loops.
    virtual void ShowProgress(int i, int n) = 0;
    virtual void ShowCount() = 0;
    virtual void SetStatusText(int panel, const QString &text) = 0;

    // Child windows.
    virtual QMdiSubWindow *AddChild(QWidget *window) = 0;
    virtual QList<QWidget *> ChildWindows() const = 0;
    virtual QAbstractButton *AddTaskButton(QWidget *window) = 0;
    // Message 0x8001 to every child.
    virtual void BroadcastDBChange() = 0;

    // The work space: entries of the open sessions (minus a closing one).
    virtual void RebuildWorkSpace(QWidget *closing = nullptr) = 0;
    virtual int AddToWorkSpace(const QList<TluWorkSpace> &entries) = 0;

    // The focused SQL editor, or null.
    virtual TluMemo *FocusedMemo() const = 0;

    // Runs a main-window action as its menu item would (on the current session).
    virtual void TriggerAction(const QString &name) = 0;
    // The key of a main-window action as the options dialog last set it (empty when none).
    virtual QKeySequence ShortcutOf(const QString &name) const = 0;
};

// The main window of the process; null before it is created and after it is gone.
TluMainWindow *MainWindow();
void SetMainWindow(TluMainWindow *window);
// The main window as a widget (the parent of dialogs), or null.
QWidget *MainWidget();
