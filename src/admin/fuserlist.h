#pragma once

#include "admin/listingwindow.h"

// The user information window: every user with its privileges (MASTER.SQL_USERS); new,
// open, script output and deletion of the selected users. Only a DBA's session opens it.
class TfrmUserList : public TfrmListingWindow
{
    Q_OBJECT
public:
    explicit TfrmUserList(QWidget *owner);

    void Refresh() override;
    // "削除(&D)": after the question, each selected user's deletion statements, with progress
    // and Escape; the first failure stops it and goes to the standard error box.
    void actDeleteExecute();
    // "開く(&O)" and double-click: the user window of each selected user.
    void actOpenExecute();
    // "スクリプト出力(&S)": each selected user's GRANT script in its own file, its table
    // privileges placed by the script option GrantMode.
    void actScriptExecute();

    QTreeWidget *lstUser = nullptr;
    QToolButton *btnDelete = nullptr;

private:
    void updateActions();
};

void InstallUserListWindow();
