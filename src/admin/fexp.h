#pragma once

#include "admin/backupwindow.h"

// The backup window: pdcopy of the whole system, units, servers or RD areas, as a full
// backup or one of the differential kinds, with an optional pdcopy log shown afterwards.
class TfrmExp : public TfrmBackupWindow
{
    Q_OBJECT
public:
    explicit TfrmExp(QWidget *owner);

    // Checks, asks and runs the backup.
    void Execute() override;

    QLineEdit *txtBkName = nullptr;
    QGroupBox *grpSabun = nullptr;
    QLineEdit *txtHistory = nullptr;
    QPushButton *btnNewKanri = nullptr;

protected:
    void updateControls() override;
    QWidget *fieldWidget(BackupField field) const override;
};

void InstallBackupWindow();
