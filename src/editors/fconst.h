#pragma once

#include "editors/constddl.h"
#include "editors/defwindow.h"

class QButtonGroup;
class QComboBox;
class QPlainTextEdit;
class QRadioButton;
class QTableWidget;
class SessionWindow;

// The constraint window: one check or referential constraint of a table. A compile or a
// delete re-creates the table around the changed constraint list (rows through a backup)
// and closes the window.
class TfrmConst : public TfrmDefinition
{
    Q_OBJECT
public:
    // An empty name makes a new constraint; table: the constrained table, when known.
    TfrmConst(QWidget *owner, const QString &schema, const QString &name,
              const QString &table = QString());
    ~TfrmConst() override;

    static QString CaptionFor(const QString &schema, const QString &name,
                              const QString &dataSource);

    bool LoadDefinition() override;
    ConstraintDefinition CurrentDefinition() const;
    void Compile() override;
    void AfterCreate() override;
    void BeforeClose() override;
    void ChangedIsNew() override;

    // The table rebuild: edit puts this window's constraint in, remove leaves the existing
    // one of its name out.
    TableCompileResult RebuildTableConstraints(bool edit, bool remove, TableCompileHost &host);

    // The drop of the object list and the table window: the window, made hidden for the
    // constraint of table, runs the rebuild without it and is discarded.
    static TableCompileResult DropConstraint(SessionWindow *list, const QString &schema,
                                             const QString &name, const QString &table,
                                             TableCompileHost &host);

    QComboBox *cmbTableName = nullptr;
    QComboBox *cmbConstType = nullptr;
    QWidget *tabCheck = nullptr;
    QWidget *tabForeign = nullptr;
    QPlainTextEdit *txtCheck = nullptr;
    QComboBox *cmbRefSchema = nullptr;
    QComboBox *cmbRefTable = nullptr;
    QRadioButton *rdoDeleteAction[2] = {}; // 連鎖(CASCADE), 禁止(RESTRICT)
    QRadioButton *rdoUpdateAction[2] = {};
    QTableWidget *grdForeign = nullptr;

private:
    void buildUi();
    void updateActions() override;
    void typeChanged();
    void fillTables(QComboBox *combo, const QString &schema);
    void refSchemaChanged();
    void refTableChanged();
    void fillForeignGrid(const QStringList &keys, const QStringList &own);
    void actDeleteExecute();
    void finish(const TableCompileResult &result, const QString &done);

    QString m_table;
};

// A new constraint of schema.table.
void OpenNewConstraintWindow(SessionWindow *list, const QString &schema, const QString &table);

// Registers the constraint window and its script writer with the object list.
void InstallConstraintWindow();
