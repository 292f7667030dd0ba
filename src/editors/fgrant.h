#pragma once

#include "components/luforms.h"
#include "editors/grantrules.h"

class QAction;
class QListWidget;
class QToolBar;
class QTreeWidget;
class SessionWindow;

// "権限付与": grants or revokes the four table privileges of one user on every table and view
// selected in the object list, and revokes the grants listed for them. One per session; its
// targets follow the object list's selection each time it becomes active.
class TfrmGrant : public TluForm
{
    Q_OBJECT
public:
    explicit TfrmGrant(QWidget *owner);

    // "権限付与 - user @ dsn".
    static QString CaptionFor(const QString &sessionCaption);
    // Brings the session's grant window forward, or makes one.
    static TfrmGrant *Open(SessionWindow *list);

    // Rebuilds the targets from the object list's selection and reloads the grant list.
    void Activated();
    // Re-reads the grants listed for the targets, then the selected user's check items.
    void ReloadGrants();
    // Reads the check items of the selected user over the targets.
    void UserSelected();
    // "実行(&E)".
    void actExecExecute();
    // "権限の取消" and the Delete key.
    void actRevokeExecute();

    const QList<GrantTarget> &Targets() const { return m_targets; }
    const QList<ListedGrant> &Grants() const { return m_grants; }
    std::array<GrantCheck, GrantPrivilegeCount> Checks() const;

    void AfterCreate() override;
    void BeforeClose() override;

    QTreeWidget *lstUser = nullptr;
    QListWidget *chkGrant = nullptr;
    QTreeWidget *lstGrant = nullptr;
    QAction *actExec = nullptr;
    QAction *actRevoke = nullptr;
    QAction *actExit = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SessionWindow *list() const;
    QString selectedUser() const;
    void updateActions();

    QList<GrantTarget> m_targets;
    QList<ListedGrant> m_grants;
};
