#pragma once

#include "admin/backupcommands.h"
#include "admin/backupwindow.h"

// The restore window: pdrstr of a backup taken by the backup window. A restore that touches
// the master directory stops and restarts the server around it, on this machine only; any
// other restore holds its RD areas, restores them online and releases them again.
class TfrmImp : public TfrmBackupWindow
{
    Q_OBJECT
public:
    explicit TfrmImp(QWidget *owner);

    // Checks, asks and restores.
    void Execute() override;

    QLineEdit *txtBkName = nullptr;
    QLineEdit *txtCmdWork = nullptr;
    QGroupBox *grpSabun = nullptr;

protected:
    void sessionChanged() override;
    void updateControls() override;
    QWidget *fieldWidget(BackupField field) const override;

private:
    // The restore itself; true when it ran to the end without a failure.
    bool restore(const RestoreSettings &s);
    bool onlineRestore(const RestoreSettings &s);
    bool offlineRestore(const RestoreSettings &s);
};

void InstallRestoreWindow();
