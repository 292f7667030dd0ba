#pragma once

#include "components/luforms.h"
#include "base/openers.h"
#include "base/sessionwindow.h"
#include "base/workspace.h"
#include "catalogue/catalogquery.h"
#include "catalogue/fgrep.h"
#include "catalogue/objectlist.h"
#include "session/dhirdb.h"

#include <QStringList>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QMenu;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The home of a session: it opens the session at logon, owns it, ends it when it closes,
// and shows the database as a tree of users and kinds beside the objects of the selected
// node.
class TfrmObject : public TluForm, public SessionWindow
{
    Q_OBJECT
public:
    // owner: the main window.
    explicit TfrmObject(QWidget *owner = nullptr);
    ~TfrmObject() override;

    // Connects (throws the driver's error; the window is then discarded by the caller),
    // registers the session with the main window and builds tree and list.
    void OpenSession(const LogonValues &logon);

    HiRDBSession &Session() override { return m_session; }
    const HiRDBSession &Session() const { return m_session; }

    // SessionWindow
    QWidget *Window() override { return this; }
    QString SessionText() const override { return m_session.Caption(); }
    QString SessionUser() const override { return m_session.UserID(); }
    bool Busy() const override;
    int ServerVersion() const override { return m_session.ServerVersion; }
    void ExecSQL(const QString &sql) override { m_session.ExecSQL(sql); }
    QString CountText() const override;
    void RunObjectAction(const QString &name) override;
    void OpenObject(int kind, const QString &schema, const QString &name, int tab,
                    int rowCount = 0) override;
    void SetReportStyle(bool report) override;
    void NewObject(int kind) override;
    // Runs a procedure or function through the executor set with SetObjectExecutor.
    void ExecObject(int kind, const QString &schema, const QString &name) override;

    // TluForm
    void Reload() override { ReloadList(false); }
    // Rebuilds the tree when the order changed.
    void ApplyListOptions(bool orderChanged) override;

    void BuildTree();
    // Rebuilds the list for the selected tree node; skipSearch ignores the search text.
    void ReloadList(bool skipSearch) override;

    // The selected rows as (kind, schema, name, SPECIFIC_NAME).
    using Selected = SessionObject;
    QList<Selected> SelectedObjects() const override;
    // What "コピー(&C)" took: schema, name and kind of each row. One list for the whole
    // program, emptied whenever an object list window closes.
    static const QList<Selected> &CopyList();
    // The schema that "貼り付け(&V)" puts objects into: the selected tree user; the session
    // user on the database node or on a kind node in kind-first order.
    QString PasteSchema() const override;
    // The list row's texts of a selected object (name first), for user commands.
    QList<QStringList> SelectedRowTexts() const override;
    QStringList ListTitles() const override;
    // What "印刷(&P)" prints: the column titles and the selected rows, tab-separated.
    QString SelectedRowsText() const;
    // Runs the user command of that name on the selected rows.
    void RunUserCommand(const QString &name) override;
    // Runs the report definition of that name on the selected rows.
    void RunReport(const QString &name) override;
    // Calls action for each selected row in list order with the progress text in the status
    // bar, deselecting rows as they are done; stops when action returns false or on Escape.
    // Returns the rows done.
    int ForEachSelected(const std::function<bool(const Selected &)> &action) override;
    // Empties the list, then adds back the rows of objects for which keep is true (rows
    // are read first; Escape stops early, keeping the rows found so far). Returns the
    // number of rows kept.
    int FilterRows(const QList<QTreeWidgetItem *> &candidates,
                   const std::function<bool(const Selected &)> &keep);
    Selected RowObject(QTreeWidgetItem *row) const override;
    QTreeWidget *ObjectRows() override { return lstObject; }

    // Controls, reachable for tests.
    QTreeWidget *lstTree = nullptr;
    QTreeWidget *lstObject = nullptr;
    QComboBox *cmbTree = nullptr;
    QComboBox *cmbFind = nullptr;
    QToolButton *btnTree1 = nullptr;
    QToolButton *btnTree2 = nullptr;
    QToolButton *btnLevel0 = nullptr;
    QToolButton *btnLevel1 = nullptr;
    QToolButton *btnWhere = nullptr;
    QToolButton *btnGrep = nullptr; // full-text search

    TreeOrder Order() const { return m_order; }
    bool KindFirst() const override { return m_order == TreeOrder::KindFirst; }
    TreeFilter Filter() const { return m_filter; }
    ListQuery CurrentListQuery() const { return m_listQuery; }
    QString LastStatement() const { return m_lastStatement; }
    // Selects the tree node at a path of texts below the root ({} is the root).
    bool SelectNode(const QStringList &path);
    // The kind of the selected tree node when it is a kind node, else 0.
    int SelectedKindNode() const;
    // The object menu as it stands for the current selection (the list's context menu).
    void FillObjectMenu(QMenu &menu) override;
    // The tree's pop-up menu for a node.
    void FillTreeMenu(QMenu &menu, QTreeWidgetItem *node);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void setOrder(TreeOrder order);
    void treeFilterChosen(int index);
    bool editConfiguredUsers();
    QStringList configuredUsers() const;
    QString treeKey() const;
    void saveColumnWidths();
    void showCount();
    void openSelected(int tab);
    void openDataWithCount();
    void deleteSelected();
    // The table of a constraint; empty when the dictionary has none.
    QString constraintTable(const QString &schema, const QString &constraint);
    void copySelected();
    // Appends the selected rows not yet there to the work space; returns how many.
    int addToWorkSpace();
    QList<TluWorkSpace> workSpaceEntries(const QList<Selected> &objects) const;
    void itemRenamed(QTreeWidgetItem *item, int column);
    void showObjectMenu(const QPoint &pos);
    void showTreeMenu(const QPoint &pos);
    bool closeChildren();
    void endSession();

    HiRDBSession m_session;
    TreeOrder m_order = TreeOrder::UserFirst;
    TreeFilter m_filter = TreeFilter::AllUsers;
    ListQuery m_listQuery = ListQuery::AllKinds;
    QList<ListColumn> m_columns;
    QList<bool> m_numericColumns; // per list column: sorts as a number
    QString m_lastStatement;
    QStringList m_history;
    QSplitter *m_split = nullptr;
    QTimer *m_treeDelay = nullptr;
    int m_previousFilter = 0;
    bool m_loading = false;
    bool m_listLoading = false; // ReloadList is filling the list
    bool m_reloadAgain = false; // a reload was asked for while it did
    bool m_renaming = false;
    bool m_ended = false;
};

// Opens the definition windows of the object named by a selected text ("NAME" or
// "OWNER.NAME"), found in the dictionary of the session; returns how many were opened.
int OpenDefinitionOfName(SessionWindow *session, const QString &selected);

// The search of the list's objects' scripts (see GrepList).
GrepList GrepListOf(TfrmObject *list);
int GrepObjects(TfrmObject *list, const GrepRequest &request,
                QStringList *kindsNotSearched = nullptr);

// Wires the logon to the main window: "データベース接続(&L)" and the first logon at start-up
// with the values of the command line.
void InstallObjectList();

// Creates the object list window for a logon; throws the driver's error when the
// connection fails (no window is left behind).
TfrmObject *CreateObjectList(const LogonValues &logon);
