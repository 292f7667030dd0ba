#pragma once

#include "admin/rdareas.h"
#include "editors/defwindow.h"

class QAction;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableWidget;
class QTreeWidget;

// The definition window of one RD area: its kind, buffer, sizes and HiRDB files (the create
// statements on the page "ソース", with code assist), created,
// re-created or removed through a control file written for the user ("出力") or by running
// pdfmkfs, pdmod and pdhold with the control file named ("入力"); and the tables and indexes
// stored in it.
class TfrmTBS : public TfrmDefinition
{
    Q_OBJECT
public:
    // An empty name makes a new RD area.
    TfrmTBS(QWidget *owner, const QString &name);
    ~TfrmTBS() override;

    // "RDエリア - name @ data source", or "RDエリア - 新規" without a name.
    static QString CaptionFor(const QString &name, const QString &dataSource);

    bool LoadDefinition() override;
    void Compile() override;
    void AfterCreate() override;
    void BeforeClose() override;
    void ChangedIsNew() override;
    // "削除(&D)": after the checks and the question, the RD area's removal.
    void actDeleteExecute();
    // The stored objects page: fills it again; "開く(&O)" and "削除(&D)" of its pop-up.
    void LoadStoredObjects();
    void actObjOpenExecute();
    void actObjDeleteExecute();

    // The create control file's lines: the page "ソース" as edited when it is the active
    // page, else built from the definition. Throws ELuError for a value that cannot be written.
    QStringList CreateControlLines() const;
    // What the page "定義情報" holds.
    RdAreaDefinition Definition() const;
    bool OutputMode() const;

    QComboBox *cmbKind = nullptr;
    QComboBox *cmbGBuffer = nullptr;
    QLineEdit *txtPagSize = nullptr;
    QLineEdit *txtSegSize = nullptr;
    QLineEdit *txtExSegSize = nullptr;
    QTableWidget *grdFile = nullptr;
    QLineEdit *txtCreateCtrl = nullptr;
    QLineEdit *txtDeleteCtrl = nullptr;
    QLabel *lblServer = nullptr;
    QComboBox *cmbServer = nullptr;
    QRadioButton *rdoInput = nullptr;  // "入力": runs the commands
    QRadioButton *rdoOutput = nullptr; // "出力": writes the control file
    QWidget *tabObjects = nullptr;
    QTreeWidget *lstObj = nullptr;
    QAction *actObjOpen = nullptr;
    QAction *actObjDelete = nullptr;

private:
    void buildUi();
    void updateActions() override;
    void modeChanged();
    void showSource();
    void gridChanged(int row, int column);
    void setFiles(const QList<RdAreaFile> &files);
    // The global buffers of pdbufls, the area's own chosen (none for an empty area name).
    void fillBuffers(const QString &area);
    void focusField(RdAreaField field);
    void storeSettings();
    // Whether the RD area holds nothing; any error counts as not empty.
    bool isEmptyArea(const QString &name);
    // The removal step of create and delete; true when the area is gone (or the control
    // file written).
    bool removeArea(const RdAreaDefinition &d);
    bool createArea(const RdAreaDefinition &d);
    bool writeControl(const QString &path, const QStringList &lines, const QString &done);
    // Runs a create or delete step with the session and window busy (events keep going), the
    // two actions off and the wait cursor; the actions come back after it.
    template <typename Step> auto whileBusy(HiRDBSession *s, Step &&step);

    bool m_parallel = false;
};

// Registers the window for RD areas (an empty script in script mode).
void InstallTbsWindow();
