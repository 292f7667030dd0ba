#pragma once

#include "editors/grantrules.h"

#include <QWidget>

#include <functional>

class QButtonGroup;
class QListWidget;
class QTabWidget;
class QRadioButton;
class QTreeWidget;
class TluForm;

// The privileges page of the table and view windows: which users hold which table privileges
// on the one object, changed through the check items and turned into GRANT and REVOKE
// statements by the window's compile.
class TfraGrant : public QWidget
{
    Q_OBJECT
public:
    // owner: the definition window whose session, kind and change mark the frame uses.
    TfraGrant(TluForm *owner, QWidget *parent = nullptr);

    // Reads the users and their privileges on schema.name. For a window that is neither a
    // table nor a view window nothing happens. Dictionary errors are thrown.
    void LoadGrants(const QString &schema, const QString &name);
    // Appends the statements of the listed users, each followed by the separator line.
    void MakeGrantDDL(QStringList &statements) const;

    // The rows as listed now.
    QList<GrantUserRow> Rows() const;
    // Selects the rows of these users (and no others).
    void SelectUsers(const QStringList &users);

    QTreeWidget *lstGrant = nullptr;
    QRadioButton *rdoOnlyGranted = nullptr; // rdoShowMode item 0
    QRadioButton *rdoAllUsers = nullptr;    // rdoShowMode item 1
    QListWidget *chkGrant = nullptr;
    // Called after a click on the check items marked the window changed.
    std::function<void()> Changed;

private:
    void selectionChanged();
    void itemClicked();
    void showRow(int index);

    TluForm *m_owner;
    QString m_schema;
    QString m_name;
    QList<GrantUserRow> m_rows;
    bool m_columnsMade = false;
    bool m_updating = false;
};

// Puts a privileges frame for owner on a new page "権限" of pages; changed runs after a click
// on its items. Returns the frame.
TfraGrant *CreateGrantPage(TluForm *owner, QTabWidget *pages, std::function<void()> changed);

// The check state of an item and its three-state value.
Qt::CheckState GrantCheckState(GrantCheck check);
GrantCheck GrantCheckOfState(Qt::CheckState state);
// The values of the four items of a check list.
std::array<GrantCheck, GrantPrivilegeCount> GrantItemChecks(const QListWidget *items);
