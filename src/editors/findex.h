#pragma once

#include "editors/defwindow.h"
#include "editors/indexddl.h"

class HiRDBSession;
class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class SessionWindow;

// The index definition window: the table, uniqueness and the ordered key columns on the
// definition page, the RD area and free ratio on the storage page, the CREATE statement on
// the source page. A compile drops an existing index and creates it anew.
class TfrmIndex : public TfrmDefinition
{
    Q_OBJECT
public:
    // owner: the object list window. tab: 1 source, else the definition page. An empty name
    // makes a new index, of table when one is given.
    TfrmIndex(QWidget *owner, const QString &schema, const QString &name, int tab = 0,
              const QString &table = QString());
    ~TfrmIndex() override;

    // "INDEX - 新規" or "INDEX - SCOTT.IX @ DSN".
    static QString CaptionFor(const QString &schema, const QString &name,
                              const QString &dataSource);

    bool LoadDefinition() override;
    IndexDefinition CurrentDefinition() const;
    QStringList MakeIndexDDL() const;

    void ChangedIsNew() override;
    void Compile() override;
    void AfterCreate() override;
    void BeforeClose() override;

    QWidget *tabStorage = nullptr;
    QComboBox *cmbTableOwner = nullptr;
    QComboBox *cmbTableName = nullptr;
    QCheckBox *chkUnique = nullptr;
    QListWidget *lstTabCol = nullptr;
    QListWidget *lstIdxCol = nullptr;
    QPushButton *btnIns = nullptr;
    QPushButton *btnDel = nullptr;
    QComboBox *cmbTBS = nullptr;
    QLineEdit *txtPctFree = nullptr;
    QListWidget *lstDivision = nullptr; // the RD areas of a divided index, shown as loaded

    // "追加" and "削除" of the column lists.
    void btnInsClick();
    void btnDelClick();

private:
    void buildUi();
    void updateActions() override;
    void pageChanged(int index);
    void loadTableColumns();
    void tableChanged();
    void fillIndexColumns(const QList<IndexColumn> &columns);
    void fillOwners();
    void fillTables();
    void closeWindow();

    IndexDefinition m_loaded;
    QString m_table;
    QString m_columnsOf; // owner + "." + table whose columns the list shows
};

// Registers the index window with the object list.
void InstallIndexWindow();

// Opens the window of a new index of schema.table (the table window's "新規作成").
void OpenNewIndexWindow(SessionWindow *list, const QString &schema, const QString &table);
