#pragma once

#include "admin/backupcommands.h"
#include "admin/fexp.h"

// The restore window: pdrstr of a backup taken by the backup window. A restore that touches
// the master directory stops and restarts the server around it, on this machine only; any
// other restore holds its RD areas, restores them online and releases them again.
class TfrmImp : public TluForm
{
    Q_OBJECT
public:
    explicit TfrmImp(QWidget *owner);

    // "実行(&E)": checks, asks and restores.
    void Execute();
    void SetUnit(int unit);
    void AddNames(bool all);
    void RemoveNames(bool all);
    void ReadGroups();

    void AfterCreate() override;
    void BeforeClose() override;
    void DBChange() override;

    QComboBox *cmbDBName = nullptr;
    QToolButton *btnExec = nullptr;
    QToolButton *btnExit = nullptr;
    QTabWidget *pagImp = nullptr;
    QLineEdit *txtBkName = nullptr;
    QLineEdit *txtCmdWork = nullptr;
    QButtonGroup *rdgKind = nullptr;
    QButtonGroup *rdgUnit = nullptr;
    QLabel *lblSelect = nullptr;
    QListWidget *lstSource = nullptr;
    QListWidget *lstDest = nullptr;
    QGroupBox *grpSabun = nullptr;
    QLineEdit *txtKanriFile = nullptr;
    QComboBox *cmbGroup = nullptr;
    QCheckBox *chkLog = nullptr;
    QLineEdit *txtLogFile = nullptr;
    QPushButton *btnLogFile = nullptr;
    QPlainTextEdit *memLog = nullptr;

    const BackupLists &Lists() const { return m_lists; }

protected:
    void ObjectListChanged() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sessionChanged();
    void updateKind();
    void updateLog();
    void pageChanged(int index);
    // The restore itself; true when it ran to the end without a failure.
    bool restore(const RestoreSettings &s);
    bool onlineRestore(const RestoreSettings &s);
    bool offlineRestore(const RestoreSettings &s);
    HiRDBSession *session() const;

    BackupLists m_lists;
    QSize m_openedSize;
};

void InstallRestoreWindow();
