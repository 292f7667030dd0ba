#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class HiRDBSession;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// An object of the list as (kind, schema, name); a routine also by its SPECIFIC_NAME, which
// tells its overloads apart (empty where the row does not give it).
struct SessionObject
{
    int kind;
    QString schema;
    QString name;
    QString specific = QString();
};

// What the main window and the child windows need from a session's object list window.
// The object list window implements it; everyone else holds it through a QPointer to
// Window(), so a closed session is seen as gone, never as a dangling pointer.
class SessionWindow
{
public:
    virtual ~SessionWindow() = default;

    // The object list window itself (a QWidget that also derives from SessionWindow).
    virtual QWidget *Window() = 0;
    // user + " @ " + data source: the text of the session in "現行データベース".
    virtual QString SessionText() const = 0;
    // The logon user (schema of the user's own objects).
    virtual QString SessionUser() const = 0;
    virtual int ServerVersion() const = 0;
    // The session the window owns: child windows run their statements on it.
    virtual HiRDBSession &Session() = 0;

    // Runs a statement on the session ("COMMIT" and "ROLLBACK" end the transaction).
    // Throws on failure.
    virtual void ExecSQL(const QString &sql) = 0;
    // Work runs on the session: it may not be committed, rolled back or closed now.
    virtual bool Busy() const { return false; }

    // The status-panel text of the object list (row and selection counts).
    virtual QString CountText() const { return QString(); }
    // An action of the object menu (name as in the "SHORTCUT" key: ObjectNew, ObjectOpen...).
    virtual void RunObjectAction(const QString &name) {}
    // The object menu as it stands for the selection: the list's context menu and the main
    // window's object menu are this one menu.
    virtual void FillObjectMenu(QMenu &menu) {}
    // A new object of the kind (the new-object buttons).
    virtual void NewObject(int kind) {}
    // Opens an object's window on a tab (0 definition, 1 source, 2 data); rowCount limits data.
    virtual void OpenObject(int kind, const QString &schema, const QString &name, int tab,
                            int rowCount = 0)
    {}
    // Runs a stored procedure or function in its execution window.
    virtual void ExecObject(int kind, const QString &schema, const QString &name) {}
    // List (false) or report (true) style of the object list.
    virtual void SetReportStyle(bool report) {}
    // Runs a user-defined command or a report definition on the selection.
    virtual void RunUserCommand(const QString &name) {}
    virtual void RunReport(const QString &name) {}
    // The list settings the options dialog changed (search panel, row selection and, when
    // orderChanged, the tree order).
    virtual void ApplyListOptions(bool orderChanged) {}

    // The selected rows of the list, in list order.
    virtual QList<SessionObject> SelectedObjects() const { return {}; }
    // The list's texts of the selected rows (name first) and its column titles.
    virtual QList<QStringList> SelectedRowTexts() const { return {}; }
    virtual QStringList ListTitles() const { return {}; }
    // Calls action for each selected row in list order with the progress text in the status
    // bar, deselecting rows as they are done; stops when action returns false or on Escape.
    // Returns the rows done.
    virtual int ForEachSelected(const std::function<bool(const SessionObject &)> &action)
    {
        return 0;
    }
    // Reads the list again for the selected tree node; skipSearch ignores the search text.
    virtual void ReloadList(bool skipSearch) {}
    // The tree shows kinds first (kind, then user), else users first.
    virtual bool KindFirst() const { return false; }
    // The schema that pasted objects go into.
    virtual QString PasteSchema() const { return SessionUser(); }
    // The list's rows, for work that walks them itself, and the object of one row.
    virtual QTreeWidget *ObjectRows() { return nullptr; }
    virtual SessionObject RowObject(QTreeWidgetItem *row) const { return {0, {}, {}}; }
};
