#pragma once

#include "components/luforms.h"
#include "editors/tabledef.h"
#include "sqlexec/datasql.h"

class HiRDBSession;
class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TfraData;
class TfraCross;
class TfraDataPage;
class TfraGrant;
class TfraStorage;
class TluMemo;

// The table definition window: columns, constraints, indexes, triggers and comments on the
// definition page, the storage page, the CREATE statement on the source page and the rows
// on the data page. Compiling turns the changes into DDL (in place or by re-creation),
// previews and runs it.
class TfrmTable : public TluForm
{
    Q_OBJECT
public:
    // owner: the object list window. tab: 1 source, 2 data, 3 cross reference, else the
    // definition page. An empty name makes a new table.
    TfrmTable(QWidget *owner, const QString &schema, const QString &name, int tab = 0,
              int rowCount = 0);
    ~TfrmTable() override;

    // "TABLE - 新規" or "TABLE - SCOTT.EMP @ DSN".
    static QString CaptionFor(const QString &schema, const QString &name,
                              const QString &dataSource);

    // Fills every page from the dictionary; false when the table row is missing.
    bool LoadDefinition();
    // What the controls hold now.
    TableDefinition CurrentDefinition() const;
    const TableDefinition &LoadedDefinition() const { return m_loaded; }
    QString DefinedName() const { return m_name; }
    QStringList CreateDDL() const;

    void ChangedIsNew() override;
    void Compile() override;
    void Reload() override;
    void AfterCreate() override;
    void BeforeClose() override;

    // Controls, reachable for tests.
    QWidget *pnlName = nullptr;
    QComboBox *cmbSchema = nullptr;
    QLineEdit *txtName = nullptr;
    QTabWidget *pagMain = nullptr;
    QWidget *tabDefine = nullptr;
    QWidget *tabStorage = nullptr;
    QWidget *tabSource = nullptr;
    QWidget *tabData = nullptr;
    QWidget *tabGrant = nullptr;
    QWidget *tabCross = nullptr;
    TfraGrant *fraGrant = nullptr;
    TfraCross *fraCross = nullptr;
    QLineEdit *txtComment = nullptr;
    QCheckBox *chkFix = nullptr;
    QTableWidget *grdColumn = nullptr;
    QTreeWidget *lstConst = nullptr;
    QSplitter *splConst = nullptr; // column grid above, constraint list below
    QPushButton *btnColInsert = nullptr;
    QPushButton *btnColDelete = nullptr;
    QAction *actColUp = nullptr;
    QAction *actColDown = nullptr;
    TfraStorage *fraStorage = nullptr;
    TluMemo *txtSource = nullptr;
    QLineEdit *txtRecord = nullptr;
    QPushButton *btnWhere = nullptr;
    QTableWidget *grdWhere = nullptr;
    QComboBox *cmbWhere = nullptr;
    TfraData *fraData = nullptr;
    TfraDataPage *fraDataPage = nullptr; // holds the data page's controls above
    QAction *actCompile = nullptr;
    QAction *actRefresh = nullptr;
    QAction *actDelete = nullptr;
    QAction *actSave = nullptr;
    QAction *actPrint = nullptr;
    QToolButton *btnOutput = nullptr;
    QAction *actExit = nullptr;
    QAction *actDataGenerate = nullptr;

private:
    void reloadObjectList();
    HiRDBSession *session() const;
    QString dataSource() const;
    void buildUi();
    void fillGrid(const QList<TableColumnRow> &rows);
    void fillConstraintList(const TableDefinition &def);
    QStringList columnNames() const;
    void loadRdAreas();
    void ensureBlankRow();
    void markChanged();
    void pageChanged(int index);
    void openData();
    void fillWhere();
    void updateActions();
    void colInsert();
    void colDelete();
    void colMove(int step);
    void actDeleteExecute();
    void actSaveExecute();
    void constOpen();
    void constDelete();
    void constNew();

    TableDefinition m_loaded;
    QString m_schema;
    QString m_name;
    int m_page = 0;
    int m_rowCount = 0;
    bool m_loading = false;
    bool m_switching = false;
};

// Registers the table window with the object list.
void InstallTableWindow();
