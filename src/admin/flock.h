#pragma once

#include "admin/listingwindow.h"

// The lock information window: the locks held and awaited (pdls lck).
class TfrmLock : public TfrmListingWindow
{
    Q_OBJECT
public:
    explicit TfrmLock(QWidget *owner);

    void Refresh() override;

    QTreeWidget *lstLock = nullptr;
};

void InstallLockWindow();
