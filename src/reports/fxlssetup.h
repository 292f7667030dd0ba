#pragma once

#include "reports/xlsdef.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableWidget;
class QToolButton;

// The report definition window ("レポート定義"): one tab per definition file, the type, name,
// form file, detail rows and output type of the selected one, and its three grids of items
// (head, detail area 1, detail area 2).
class TfrmXLSSetup : public QDialog
{
    Q_OBJECT
public:
    using ReportDefinition = reports::ReportDefinition;
    using ReportArea = reports::ReportArea;
    using ReportCell = reports::ReportCell;

    explicit TfrmXLSSetup(QWidget *parent = nullptr);
    ~TfrmXLSSetup() override;

    // Lists the definition files as tabs and loads the first.
    void LoadTabs();
    bool Changed() const { return m_changed; }
    // What the fields hold now.
    ReportDefinition CurrentDefinition() const;
    // The definition's name as loaded ("" for a new tab).
    QString LoadedName() const { return m_loadedName; }

    // Writes the definition after its checks; false (and the field focused) when refused.
    bool Register();
    void AddDefinition();
    void DeleteDefinition();
    void RevertDefinition();

    // The form-file dialog: returns the chosen path or "" (tests replace it).
    using FileChooser = std::function<QString(QWidget *parent, const QString &dir)>;
    static void SetFileChooser(FileChooser chooser);

    QTabBar *tabXls = nullptr;
    QComboBox *cmbType = nullptr;
    QLineEdit *txtName = nullptr;
    QLineEdit *txtFile = nullptr;
    QToolButton *btnFile = nullptr;
    QLineEdit *txtBodyTop = nullptr;
    QLineEdit *txtBodyCount = nullptr;
    QComboBox *cmbOutputType = nullptr;
    QTableWidget *grdHeader = nullptr;
    QTableWidget *grdBody1 = nullptr;
    QTableWidget *grdBody2 = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnRevert = nullptr;
    QPushButton *btnRegister = nullptr;
    QPushButton *btnClose = nullptr;

protected:
    void reject() override;

private:
    void buildUi();
    void clearFields();
    void loadTab(int index);
    void typeChosen(int index);
    void markChanged();
    void updateButtons();
    // Asks to save a changed definition; true when the current tab may be left.
    bool mayLeave();
    void tabClicked(int index);
    void chooseFile();
    QTableWidget *grid(ReportArea area) const;
    void resetGrid(QTableWidget *grid, ReportArea area);
    void addGridRow(QTableWidget *grid, ReportArea area, const ReportCell &cell = {});
    void gridEdited(QTableWidget *grid, ReportArea area, int row);
    QList<ReportCell> gridCells(QTableWidget *grid) const;
    void restoreGeometry();
    void saveGeometry();

    QString m_loadedName;
    bool m_changed = false;
    bool m_filling = false;
    int m_currentTab = -1;
};
