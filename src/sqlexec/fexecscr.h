#pragma once

#include "components/luforms.h"
#include "sqlexec/scriptrun.h"

class HiRDBSession;
class QAction;
class QComboBox;
class QFileSystemModel;
class QLineEdit;
class QListView;
class QListWidget;
class QSplitter;
class TluMemo;

// Makes the main window's "スクリプト実行" open a TfrmExecScript on the current session.
void InstallScriptWindow();

// Script execution: runs a list of script files one after the other against one session,
// statement by statement, and logs what happened.
class TfrmExecScript : public TluForm
{
    Q_OBJECT
public:
    explicit TfrmExecScript(QWidget *owner = nullptr);

    // Appends files to the run list, sorted by name (the file list's selection, a drop).
    void AddFiles(QStringList files);
    QStringList Files() const;
    // The run list with the marks of the last run.
    const QList<ScriptItem> &Items() const { return m_items; }
    TluMemo *Log() const { return txtLog; }
    QListWidget *ScriptList() const { return lstScript; }
    HiRDBSession *Session() const;

    void actExecExecute();
    void actUpExecute();
    void actDownExecute();
    void actDeleteExecute();

    // TluForm
    void DBChange() override;
    void AfterCreate() override;
    void BeforeClose() override;

protected:
    void ObjectListChanged() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void createControls();
    void sessionChosen(int index);
    void updateActions();
    void showItems();
    void selectedFilesToList();
    void openSelectedScripts();
    void appendLog(const QString &line, bool mark);
    void move(int step);

    QComboBox *cmbFolder = nullptr;
    QListView *lstFile = nullptr;
    QFileSystemModel *m_files = nullptr;
    QListWidget *lstScript = nullptr;
    TluMemo *txtLog = nullptr;
    QComboBox *cmbDBName = nullptr;
    QLineEdit *txtSeparater = nullptr;
    QSplitter *m_vertical = nullptr;
    QSplitter *m_horizontal = nullptr;
    QAction *actSelect = nullptr;
    QAction *actExec = nullptr;
    QAction *actUp = nullptr;
    QAction *actDown = nullptr;
    QAction *actDelete = nullptr;
    QAction *actExit = nullptr;

    QList<ScriptItem> m_items;
    bool m_running = false;
};
