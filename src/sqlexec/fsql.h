#pragma once

#include "components/luforms.h"
#include "sqlexec/sqlsplit.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>

#include <memory>

class HiRDBSession;
class QAction;
class QComboBox;
class QLineEdit;
class QSplitter;
class QStackedWidget;
class QTableWidget;
class QTabWidget;
class QTimer;
class SessionDesignCatalog;
class QToolButton;
class TfraData;
class TfraExplan;
class TluMemo;
class TluSQLDesign;

// Makes the main window's SQL command open a TfrmSQL on the current session, and wires the
// script execution and stored program windows.
void InstallSqlWindows();

// The SQL window: the user types statements separated by separator lines and runs them
// against the window's session; queries show their rows in result tabs, other statements
// report the rows they touched. Keeps the history of runs on disk.
class TfrmSQL : public TluForm
{
    Q_OBJECT
public:
    explicit TfrmSQL(QWidget *owner = nullptr);
    ~TfrmSQL() override;

    TluMemo *Editor() const { return txtSQL; }
    QTabWidget *ResultPages() const { return pagData; }
    TfraData *DataFrame() const { return fraData; }
    TfraExplan *ExplainFrame() const { return fraExplan; }
    QToolButton *ExplainButton() const { return btnExplan; }
    const QList<QPointer<TfraData>> &ResultFrames() const { return m_resultFrames; }
    QTableWidget *ParamGrid() const { return grdParam; }
    int HistoryPos() const { return m_historyPos; }
    TluSQLDesign *DesignPane() const { return pnlBuild; }
    QToolButton *DesignButton() const { return btnShowDesign; }
    QSplitter *SqlPanelSplitter() const { return m_splitter; }
    QSplitter *BuildSplitter() const { return m_buildSplitter; }
    HiRDBSession *Session() const;

    // actExec: runs the text (or the selection) statement by statement.
    void actExecExecute();
    void actPrevExecute();
    void actNextExecute();
    void actLogExecute();
    void actOpenExecute();
    void actSaveExecute();
    // Appends the files (sorted by name) to the text; the editor is cleared first when
    // replace is set (dropped files).
    void AppendFiles(QStringList files, bool replace);
    // Loads history entry index (in SQLLogIndex) into the editor.
    void LoadHistory(int index);
    // btnShowDesign: shows the designer pane with the default heights, or hides it.
    void ShowDesign(bool shown);
    // Rebuilds the designer from the first statement of the text. A statement it cannot show
    // is reported in a message box when tell is set, else on the pane's status line.
    bool ReadDesignFromText(bool tell);
    // actInsTable, with the names the table picker returned.
    void AddDesignTables(const QStringList &names);
    void actInsTableExecute();
    void actDelTableExecute();

    // TluForm
    void DBChange() override;
    void BeforeClose() override;

protected:
    void ObjectListChanged() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum TRunResult { rrGoOn, rrStop };
    void createControls();
    void sessionChosen(int index);
    void updateCaption();
    void updateActions();
    void clearResults();
    void explainStatement(const QStringList &lines, int lineOffset);
    TRunResult executeStatement(const TluStatementLines &statement, const QStringList &allLines,
                                int lineOffset);
    bool bindVariables(const QStringList &names, QStringList &values);
    void showElapsed();
    void selectFailedLines(int first, int last);
    void loadText(const QString &text);
    void restoreLayout();
    void storeLayout();
    int layoutRoom() const;
    void placeDesign(bool shown, int buildHeight, int designHeight);
    void designChanged();
    void wholeTextChanged();

    TluMemo *txtSQL = nullptr;
    QComboBox *cmbDBName = nullptr;
    QLineEdit *txtSeparater = nullptr;
    QTableWidget *grdParam = nullptr;
    QTabWidget *pagData = nullptr;
    TfraData *fraData = nullptr;
    QStackedWidget *m_resultStack = nullptr;
    QTabWidget *pagExplan = nullptr;
    TfraExplan *fraExplan = nullptr;
    QToolButton *btnExplan = nullptr;
    QSplitter *m_splitter = nullptr;
    QSplitter *m_sqlSplitter = nullptr;
    QSplitter *m_buildSplitter = nullptr;
    TluSQLDesign *pnlBuild = nullptr;
    QToolButton *btnShowDesign = nullptr;
    QAction *actInsTable = nullptr;
    QAction *actDelTable = nullptr;
    QTimer *m_designTimer = nullptr;
    std::unique_ptr<SessionDesignCatalog> m_catalog;
    bool m_writingDesign = false;
    QAction *actExec = nullptr;
    QAction *actPrev = nullptr;
    QAction *actNext = nullptr;
    QAction *actLog = nullptr;
    QAction *actOpen = nullptr;
    QAction *actSave = nullptr;
    QAction *actExit = nullptr;
    QAction *actCancel = nullptr;

    int m_historyPos = -1;
    QList<QPointer<TfraData>> m_resultFrames;
    bool m_resultShown = false;
    int m_resultTabCount = 0;
    bool m_running = false;
    bool m_continueOnError = false;
    bool m_hideNotices = false;
    QElapsedTimer m_timer;
};
