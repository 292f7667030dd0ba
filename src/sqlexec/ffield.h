#pragma once

#include "components/luforms.h"

class HiRDBSession;
class QComboBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

// "表・列": the tables and views of a user of the window's session with their columns, to pick
// names for the SQL editors: a double-click, "挿入(&I)" or a drag puts the names of the chosen
// tables or columns into the last SQL editor.
class TfrmField : public TluForm
{
    Q_OBJECT
public:
    explicit TfrmField(QWidget *owner);

    QComboBox *OwnerBox() const { return cmbOwner; }
    QLineEdit *FilterEdit() const { return edtFilter; }
    QTreeWidget *Tree() const { return tvField; }

    // Lists the chosen user's tables and views again (the dictionary may have changed).
    void Refresh();
    // The text the chosen items stand for: tables with their schema as the settings qualify
    // it, columns by name, several joined with ", ".
    QString SelectionText() const;
    bool InsertSelection();

    void Reload() override { Refresh(); }
    void DBChange() override;

protected:
    void ObjectListChanged() override;

private:
    HiRDBSession *session() const;
    void fillOwners();
    void loadColumns(QTreeWidgetItem *table);
    void applyFilter();

    QComboBox *cmbOwner = nullptr;
    QLineEdit *edtFilter = nullptr;
    QTreeWidget *tvField = nullptr;
};

// Registers "ViewField" with the main window.
void InstallFieldWindow();
