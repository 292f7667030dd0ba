#pragma once

#include "tools/tracewindow.h"

class QCheckBox;
class QListWidget;

// "テーブルアクセス表": for the chosen tables of an owner, the traced statements that create,
// read, update or delete their rows.
class TfrmSQLCRUD : public TfrmTraceWindow
{
    Q_OBJECT
public:
    explicit TfrmSQLCRUD(QWidget *owner);
    QComboBox *OwnerBox() const { return cmbOwner; }
    QListWidget *TableList() const { return lstTable; }
    QCheckBox *ParseBox() const { return chkPerseSQL; }

protected:
    bool canShow() override;
    void fill(const QStringList &files) override;
    void sessionChanged() override;

private:
    void fillTables();

    QCheckBox *chkPerseSQL = nullptr;
    QComboBox *cmbOwner = nullptr;
    QListWidget *lstTable = nullptr;
};

// Registers "ViewSQLCRUD" with the main window.
void InstallSqlCrudWindow();
