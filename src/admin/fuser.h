#pragma once

#include "admin/userdef.h"
#include "editors/defwindow.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QListWidget;

// The user window: one user's CONNECT, DBA and schema definition privileges, the table
// privileges granted to it and its GRANT script. A typed password is never shown: the source
// page and the preview carry the mask, and the password is put in only as each statement runs.
class TfrmUser : public TfrmDefinition
{
    Q_OBJECT
public:
    // tab: 1 source, else the definition page. An empty name makes a new user.
    TfrmUser(QWidget *owner, const QString &name, int tab = 0);
    ~TfrmUser() override;

    // "USER - name @ data source", or "USER - 新規" without a name.
    static QString CaptionFor(const QString &name, const QString &dataSource);

    bool LoadDefinition() override;
    void Compile() override;
    void AfterCreate() override;
    void BeforeClose() override;
    void ChangedIsNew() override;

    // The GRANT script of what the definition page holds, the mask standing for a typed
    // password; each statement followed by the separator line.
    QStringList GrantScript() const;
    // "削除(&D)": after the question, the user's deletion; the window closes.
    void actDeleteExecute();
    // "取消(&R)" of the table privileges: after the question, the selected ones are revoked.
    void actRevokeExecute();

    QLineEdit *txtPassword1 = nullptr;
    QLineEdit *txtPassword2 = nullptr;
    QCheckBox *chkConnect = nullptr;
    QCheckBox *chkDBA = nullptr;
    QCheckBox *chkSchema = nullptr;
    QListWidget *lstObj = nullptr;
    QAction *actRevoke = nullptr;

private:
    void buildUi();
    void updateActions() override;
    void fill(const UserDefinition &user);
    void fillTablePrivileges(const QList<TablePrivilege> &tables);
    void pageChanged(int index);
    bool passwordTyped() const;
    UserChange currentChange(const QString &name) const;
    // Shows the message and, for a loaded user, reloads; always false.
    bool refuse(const QString &message);

    UserDefinition m_loaded;
};

// Registers the user window for the users and the logon user of the object list, and their
// GRANT script for script output.
void InstallUserWindow();
