#pragma once

#include "components/luforms.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;
class QToolButton;
class HiRDBSession;
enum class LoaderField;
struct ControlFileSettings;
struct UtilitySettings;

// The load window: writes the control files of pdrorg and pdload, and unloads a table to a
// file or loads a file into a table with the table's RD areas held. One page each; "実行(&E)"
// acts on the page shown.
class TfrmLoader : public TluForm
{
    Q_OBJECT
public:
    enum Page { pgUnloadControl = 0, pgUnload = 1, pgLoadControl = 2, pgLoad = 3 };

    explicit TfrmLoader(QWidget *owner);

    // "実行(&E)": checks, asks and runs what the page shown does.
    void Execute();
    // Refills a drop-down list as its opening does.
    void FillServers(QComboBox *combo);
    void FillUsers(QComboBox *combo);
    void FillTables(QComboBox *combo, const QString &user);

    void AfterCreate() override;
    void BeforeClose() override;
    void DBChange() override;

    QComboBox *cmbDBName = nullptr;
    QToolButton *btnExec = nullptr;
    QToolButton *btnExit = nullptr;
    QTabWidget *pagLoad = nullptr;
    // 制御文(DB→ファイル)
    QLineEdit *txtUnldCtrlSave = nullptr;
    QLineEdit *txtUnldFile = nullptr;
    QCheckBox *chkUnldPla = nullptr;
    QComboBox *cmbUnldServer = nullptr;
    // DB→ファイル
    QLineEdit *txtUnldCtrl = nullptr;
    QComboBox *cmbUnldUser = nullptr;
    QLineEdit *txtUnldPass = nullptr;
    QComboBox *cmbUnldTable = nullptr;
    // 制御文(ファイル→DB)
    QLineEdit *txtLoadCtrlSave = nullptr;
    QLineEdit *txtLoadFile = nullptr;
    QCheckBox *chkLoadPla = nullptr;
    QComboBox *cmbLoadServer = nullptr;
    // ファイル→DB
    QLineEdit *txtLoadCtrl = nullptr;
    QComboBox *cmbLoadUser = nullptr;
    QLineEdit *txtLoadPass = nullptr;
    QComboBox *cmbLoadTable = nullptr;
    QButtonGroup *rdgIndex = nullptr;
    QButtonGroup *rdgInputMode = nullptr;
    QCheckBox *chkErrorStop = nullptr;
    QLineEdit *txtSeparator = nullptr;
    QLineEdit *txtBeginRow = nullptr;

protected:
    void ObjectListChanged() override;

private:
    void writeControlFile(bool load);
    void runUtility(bool load);
    ControlFileSettings controlSettings(bool load) const;
    UtilitySettings utilitySettings(bool load) const;
    void warn(const QString &text, int page, LoaderField field);
    void rememberControlPage(bool load);
    void rememberUtilityPage(bool load);
    void updateParallel();
    HiRDBSession *session() const;
};

void InstallLoadWindow();
