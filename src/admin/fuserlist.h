#pragma once

#include "admin/listingwindow.h"

// The user information window: every user with its privileges (MASTER.SQL_USERS), deleting
// the selected users. Only a DBA's session opens it.
class TfrmUserList : public TfrmListingWindow
{
    Q_OBJECT
public:
    explicit TfrmUserList(QWidget *owner);

    void Refresh() override;
    // "削除(&D)": after the question, each selected user's deletion statements, with progress
    // and Escape; the first failure stops it and goes to the standard error box.
    void actDeleteExecute();

    QTreeWidget *lstUser = nullptr;
    QToolButton *btnDelete = nullptr;

private:
    void updateActions();
};

void InstallUserListWindow();
