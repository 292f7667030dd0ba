#pragma once

#include "editors/defwindow.h"
#include "editors/viewddl.h"

class HiRDBSession;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QToolButton;
class TfraDataPage;
class TfraExplan;

// The view definition window: comments and the read-only attribute on the definition page,
// the stored CREATE text on the source page and the rows on the data page. A compile
// re-creates the view (with its grants and the views that use it) or creates a new one.
class TfrmView : public TfrmDefinition
{
    Q_OBJECT
public:
    // owner: the object list window. tab: 1 source, 2 data, 3 cross reference, else the
    // definition page. An empty name makes a new view.
    TfrmView(QWidget *owner, const QString &schema, const QString &name, int tab = 0,
             int rowCount = 0);
    ~TfrmView() override;

    // "VIEW - 新規" or "VIEW - SCOTT.V @ DSN".
    static QString CaptionFor(const QString &schema, const QString &name,
                              const QString &dataSource);

    // Fills every page from the dictionary; false when the view is missing.
    bool LoadDefinition() override;
    ViewDefinition CurrentDefinition() const;
    // The definition as last loaded from the dictionary.
    const ViewDefinition &LoadedDefinition() const { return m_loaded; }
    // The view's statements: full (the stored text and every comment) in script mode or on
    // the source page, else the changed comments.
    QStringList MakeViewDDL() const;

    void ChangedIsNew() override;
    void Compile() override;
    void AfterCreate() override;
    void BeforeClose() override;

    QWidget *tabData = nullptr;
    QLineEdit *txtComment = nullptr;
    QCheckBox *chkReadOnly = nullptr;
    QTableWidget *grdColumn = nullptr;
    QTableWidget *grdBind = nullptr; // the bind variables of the data statement
    QLabel *lblStatus = nullptr;
    TfraDataPage *fraDataPage = nullptr;
    QWidget *tabExplan = nullptr;
    TfraExplan *fraExplan = nullptr;
    QAction *actDataGenerate = nullptr;

private:
    void buildUi();
    void fillGrid(const QList<TableColumnRow> &rows);
    void updateActions() override;
    void pageChanged(int index);
    void syncHeader();
    // Gives the data page the view and its columns; false without a session or for a new view.
    bool bindDataPage();
    void openData();
    void explainData();
    // Fills the bind grid for the statement's parameters; false while their values are to
    // be given (new names).
    bool bindValues(const QString &sql);

    ViewDefinition m_loaded;
    QString m_headerSchema; // what the source head was last written for
    QString m_headerName;
    QStringList m_bindNames; // parameters of the last data statement
    int m_rowCount = 0;
};

// Registers the view window with the object list.
void InstallViewWindow();
