#pragma once

#include "app/mainlayout.h"
#include "app/optionhost.h"
#include "base/mainwindow.h"
#include "base/sessionwindow.h"
#include "base/startup.h"
#include "base/workspace.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSplitter;
class QToolBar;
class TluEditCommands;
class TluForm;
class TluMemo;
class TluTaskBar;
class TluWorkSpaceView;

// The frame of the program: menus, the five tool bars, the current-database combo, the
// task bar, the work space, the status bar and the child windows.
class TfrmMain : public QMainWindow, public TluMainWindow, public OptionHost
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    QWidget *Window() override { return this; }

    // An action by its name in the "SHORTCUT" key (DBCommit, EditFind, ObjectNew, ...) or
    // by its own name for those without a stored key (ViewField, NewTable, WindowCascade...).
    QAction *Action(const QString &name) const override;
    QStringList ActionNames() const;
    // Replaces what an action does (windows register their opening here). Actions whose
    // window does not exist yet tell the user so.
    void SetActionHandler(const QString &name, std::function<void()> handler) override;

    // Sessions ("現行データベース"). The object list window calls AddSession when its logon
    // succeeded and RemoveSession as it closes (its destruction also removes it).
    void AddSession(QWidget *window, const QString &text) override;
    void RemoveSession(QWidget *window) override;
    // The selected session, or null.
    SessionWindow *CurrentSession() const override;
    // The current session when its text matches, else the first whose text matches.
    SessionWindow *FindSession(const QString &text) const override;
    QStringList SessionTexts() const override;
    void SetCurrentSession(QWidget *window) override;

    // Third status panel: "i / n [ESC]キーを押すと処理を中断", and the object count.
    void ShowProgress(int i, int n) override;
    void ShowCount() override;
    void SetStatusText(int panel, const QString &text) override;
    QString StatusText(int panel) const;

    // Child windows.
    QMdiSubWindow *AddChild(QWidget *window) override;
    QList<QWidget *> ChildWindows() const override;
    QAbstractButton *AddTaskButton(QWidget *window) override;
    // Messages 0x8001 (every child) and 0x8002 (the active child).
    void BroadcastDBChange() override;
    void ReloadActive();
    // Asks every child whether it may close; true when all agree.
    bool QueryCloseChildren();

    // The work space: entries of the open sessions (minus a closing one).
    void RebuildWorkSpace(QWidget *closing = nullptr) override;
    int AddToWorkSpace(const QList<TluWorkSpace> &entries) override;
    TluWorkSpaceView *WorkSpaceView() const { return lstWorkSpace; }

    // Editor commands act on the focused editor.
    TluMemo *FocusedMemo() const override;
    QKeySequence ShortcutOf(const QString &name) const override;
    void TriggerAction(const QString &name) override { runAction(name); }
    TluEditCommands *EditCommands() const { return m_edit; }

    // Layout ("GUI\MAIN") and shortcuts (Option.Shortcuts).
    TluMainLayout CurrentLayout() const;
    void ApplyLayout(const TluMainLayout &layout);
    void ApplyShortcuts();
    void ApplyOptions(bool treeOrderChanged) override;
    void StoreShortcuts();
    QToolBar *ToolBar(const QString &name) const;
    QStringList ToolBarNames() const;

    // The user-command and report menus, from the files in CommonDataDir.
    void RebuildUserCommandMenu();
    // "ユーザー定義コマンドの登録(&M)": the command editor, modal; then the menu is rebuilt.
    void OpenUserCommands();
    // Entries in name order; each carries its tag (0 object list, 1 file, 2 sheet per object).
    void RebuildReportMenu();
    // "レポート定義の登録(&R)": the report definition window, modal; then the menu is rebuilt.
    void OpenReportDefinitions();

    // Enables the actions by the rules (sessions, AutoCommit, editor state).
    void UpdateActions();

    // The logon at start-up, with the values of the command line (the logon dialog when
    // no user was given). Set by the session layer; without it the window opens empty.
    void SetFirstLogon(std::function<void(const CommandLineLogon &)> logon) override
    {
        m_firstLogon = std::move(logon);
    }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Runs once, after the window is first shown: the command-line logon or the logon dialog.
    void FirstShow();
    void createActions();
    void createMenus();
    void createToolBars();
    void createCentral();
    void createStatusBar();
    void runAction(const QString &name);
    void notAvailable();
    void editAction(const QString &name);
    void sessionChosen(int index);
    void childActivated(QMdiSubWindow *sub);
    void applyWorkSpaceAlign(int align);
    void applyWorkSpaceSize();
    void tile(bool horizontal);
    void openWorkSpaceEntry(const TluWorkSpace &entry, int tab, int rowCount);

    bool m_firstShowDone = false;
    std::function<void(const CommandLineLogon &)> m_firstLogon;
    QHash<QString, QAction *> m_actions;
    QStringList m_actionOrder;
    QHash<QString, std::function<void()>> m_handlers;
    QList<QPointer<QWidget>> m_sessions; // parallel to the combo items
    bool m_destroying = false;
    QMdiArea *m_mdi = nullptr;
    QComboBox *cmbDBName = nullptr;
    QSplitter *splWorkSpace = nullptr;
    TluWorkSpaceView *lstWorkSpace = nullptr;
    TluTaskBar *m_taskBar = nullptr;
    QLabel *m_panels[3] = {nullptr, nullptr, nullptr};
    QList<QToolBar *> m_bars;
    QMenu *popEditor = nullptr;
    QMenu *mnuObject = nullptr; // merged while an object list window is active
    QMenu *mnuUserCommand = nullptr;
    QAction *m_userCommandSeparator = nullptr;
    QMenu *mnuReport = nullptr;
    TluEditCommands *m_edit = nullptr;
    int m_workSpaceAlign = 2;
    int m_workSpaceSize = 120;
    QString m_progressSuffix;
};

// The main window of the process (null before it is created).
TfrmMain *frmMain();
