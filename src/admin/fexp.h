#pragma once

#include "components/luforms.h"

#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class HiRDBSession;
class TluSQLConnection;

// What the backup and restore windows read when their database is chosen.
struct BackupLists
{
    QString MasterFile; // the master directory's HiRDB file
    QString MasterArea; // the master directory RD area
    QStringList Units, Servers, Areas;
};
// Reads the lists for the session; a failure is shown with its message and returns false
// (what was read until then is kept).
bool ReadBackupLists(HiRDBSession &session, BackupLists &lists);

// Runs a server command on the connection without output; a failure shows the command failure
// message with what the server said, and returns false.
bool RunAdminCommand(const TluSQLConnection &c, const QString &command, const QString &arguments);
// Runs a listing command into a stamped file of the temporary folder and returns its lines;
// the file is deleted afterwards. A failure shows the command failure message (unless quiet).
bool RunAdminListing(const TluSQLConnection &c, const QString &command, const QString &arguments,
                     const QString &filePrefix, bool withMs, QStringList &lines,
                     bool quiet = false);

// The backup window: pdcopy of the whole system, units, servers or RD areas, as a full
// backup or one of the differential kinds, with an optional pdcopy log shown afterwards.
class TfrmExp : public TluForm
{
    Q_OBJECT
public:
    explicit TfrmExp(QWidget *owner);

    // "実行(&E)": checks, asks and runs the backup.
    void Execute();
    // Fills the available list for the unit and empties the chosen list.
    void SetUnit(int unit);
    // Moves the selected (or all) names between the lists.
    void AddNames(bool all);
    void RemoveNames(bool all);
    // Reads the group names of the management file (silent on failure).
    void ReadGroups();

    void AfterCreate() override;
    void BeforeClose() override;
    void DBChange() override;

    QComboBox *cmbDBName = nullptr;
    QToolButton *btnExec = nullptr;
    QToolButton *btnExit = nullptr;
    QTabWidget *pagExp = nullptr;
    QLineEdit *txtBkName = nullptr;
    QButtonGroup *rdgKind = nullptr;
    QGroupBox *grpKind = nullptr;
    QButtonGroup *rdgUnit = nullptr;
    QGroupBox *grpUnit = nullptr;
    QLabel *lblSelect = nullptr;
    QListWidget *lstSource = nullptr;
    QListWidget *lstDest = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnAddAll = nullptr;
    QPushButton *btnDel = nullptr;
    QPushButton *btnDelAll = nullptr;
    QGroupBox *grpSabun = nullptr;
    QLineEdit *txtKanriFile = nullptr;
    QComboBox *cmbGroup = nullptr;
    QLineEdit *txtHistory = nullptr;
    QPushButton *btnNewKanri = nullptr;
    QCheckBox *chkLog = nullptr;
    QLineEdit *txtLogFile = nullptr;
    QPushButton *btnLogFile = nullptr;
    QPlainTextEdit *memLog = nullptr;

    const BackupLists &Lists() const { return m_lists; }

protected:
    void ObjectListChanged() override;
    // Enter in the available list adds, Delete in the chosen list removes.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sessionChanged();
    void updateKind();
    void updateLog();
    void pageChanged(int index);
    bool loadLogPage(const QString &path);
    HiRDBSession *session() const;

    BackupLists m_lists;
    QSize m_openedSize;
};

void InstallBackupWindow();
