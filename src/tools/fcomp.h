#pragma once

#include "components/luforms.h"
#include "tools/schemacompare.h"
#include "tools/schemasync.h"

#include <QList>

class HiRDBSession;
class QAction;
class QCheckBox;
class QComboBox;
class QListWidget;
class QRadioButton;
class QTableWidget;
class QTreeWidget;

// "オブジェクト比較": compares the objects of a source schema with a target schema (each on any
// open session), shows each object's state and its two definitions side by side, and makes
// the target like the source with the statements the definition windows would run.
class TfrmComp : public TluForm
{
    Q_OBJECT
public:
    explicit TfrmComp(QWidget *owner);

    // Loads both sides and fills the result list; false when stopped with Escape.
    bool Compare();
    // The statements that make the target like the source (empty before a comparison).
    SyncPlan BuildPlan() const;
    // Shows the statements in the preview and runs them in the execution dialog, then
    // compares again.
    void Synchronize();
    // The result list as a workbook of text cells.
    void ExportToWorkbook(const QString &path) const;
    const QList<CompareItem> &Items() const { return m_items; }

    QComboBox *cmbSrcSession = nullptr;
    QComboBox *cmbSrcSchema = nullptr;
    QComboBox *cmbDstSession = nullptr;
    QComboBox *cmbDstSchema = nullptr;
    QRadioButton *rdoAll = nullptr;
    QRadioButton *rdoSelected = nullptr;
    QListWidget *lstObject = nullptr;
    QCheckBox *chkDropTargetOnly = nullptr;
    QCheckBox *chkShowSame = nullptr;
    QTreeWidget *lstResult = nullptr;
    QTableWidget *grdDiff = nullptr;
    QAction *actCompare = nullptr;
    QAction *actSync = nullptr;
    QAction *actSaveScript = nullptr;
    QAction *actExcel = nullptr;
    QAction *actExit = nullptr;

    void DBChange() override;

protected:
    void ObjectListChanged() override;

private:
    HiRDBSession *sessionOf(const QComboBox *combo) const;
    void fillSessions();
    void fillSchemas(QComboBox *sessionBox, QComboBox *schemaBox);
    void fillObjects();
    void fillResults();
    void showDiff();
    void updateActions();
    void saveScript();
    void exportToWorkbook();

    QList<CompareItem> m_items;
    QString m_sourceSchema; // of the comparison shown
    QString m_targetSchema;
    QString m_targetSession;
    QString m_listed; // session and schema the object list shows
};

// Registers "ViewComp" with the main window.
void InstallCompareWindow();
