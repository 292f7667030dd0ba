#pragma once

#include "admin/listingwindow.h"

// The session information window: the server processes (pdls prc and act), and "切断(&D)"
// ending the selected one with pdkill.
class TfrmSession : public TfrmListingWindow
{
    Q_OBJECT
public:
    explicit TfrmSession(QWidget *owner);

    void Refresh() override;
    // "切断(&D)": after the question, pdkill of the selected row's process, then a reload.
    void actDisconnectExecute();

    QTreeWidget *lstSession = nullptr;
    QToolButton *btnDisconnect = nullptr;

private:
    void updateActions();
};

void InstallSessionWindow();
