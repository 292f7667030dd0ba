#pragma once

#include "admin/listingwindow.h"

class QPlainTextEdit;
class QTabWidget;

// The database information window: unit status (pdls ust), shared memory (pdls mem) and
// version information (pdadmvr), the shown page read again when it is chosen.
class TfrmDB : public TfrmListingWindow
{
    Q_OBJECT
public:
    explicit TfrmDB(QWidget *owner);

    void Refresh() override;

    QTabWidget *pagDB = nullptr;
    QTreeWidget *lstGeneral = nullptr;
    QTreeWidget *lstMemory = nullptr;
    QPlainTextEdit *txtVersion = nullptr;
};

void InstallDatabaseWindow();
