#pragma once

#include "admin/listingwindow.h"

class QComboBox;
class QTabWidget;
class QTreeWidget;
class QToolButton;

// The RD area window: every RD area with its space figures (pddbls) and every HiRDB file;
// an RD area opens in its definition window.
class TfrmStorage : public TfrmListingWindow
{
    Q_OBJECT
public:
    explicit TfrmStorage(QWidget *owner);

    // "最新(&R)": the RD areas and the HiRDB files again.
    void Refresh() override;
    void BeforeClose() override;
    void AfterCreate() override;
    void DBChange() override;
    // "開く(&O)": each selected RD area in its definition window.
    void actOpenExecute();
    // "新規(&N)": the definition window of a new RD area.
    void actNewExecute();

    QTabWidget *pagMain = nullptr;
    QTreeWidget *lstTBS = nullptr;
    QTreeWidget *lstFile = nullptr;
    QToolButton *btnColumns = nullptr; // "列表示"
    QComboBox *cmbDBName = nullptr;     // "データベース": the session shown

private:
    void fillColumnMenu();
    void restoreColumns(QTreeWidget *list, const QString &prefix);
    void saveColumns(QTreeWidget *list, const QString &prefix);
};

// Makes the main window's "AdminStorage" open the window on the current session.
void InstallStorageWindow();
