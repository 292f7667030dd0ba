#pragma once

#include "admin/backupcommands.h"
#include "components/luforms.h"

#include <QSize>
#include <QStringList>

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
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

// What the backup and restore windows share: "実行(&E)", "終了(&X)" and the database drop-down;
// a settings page with the unit group, the available and chosen lists, the management file
// with its groups and the log check box; a log page; the lists of the database. The settings
// page keeps the size the window opened with, the log page is resizable at 800 by 500.
class TfrmBackupWindow : public TluForm
{
    Q_OBJECT
public:
    // title: the caption's first word; settingsKey: under GUI, for the window's size;
    // forcedWidth: the width whatever was kept (0: the kept one).
    TfrmBackupWindow(QWidget *owner, const QString &title, const QString &settingsKey,
                     const QString &databaseLabel, const QSize &defaultSize, int forcedWidth = 0);

    // "実行(&E)".
    virtual void Execute() = 0;
    // Fills the available list for the unit and empties the chosen list.
    void SetUnit(int unit);
    // Moves the selected (or all) names between the lists.
    void AddNames(bool all);
    void RemoveNames(bool all);
    // Refills the group drop-down from the management file (silent on failure). A change of
    // the field reads it once the field is left or the typing has paused, not per keystroke.
    void ReadGroups();
    // The names of the chosen list.
    QStringList ChosenNames() const;

    void AfterCreate() override;
    void BeforeClose() override;
    void DBChange() override;

    const BackupLists &Lists() const { return m_lists; }

    QComboBox *cmbDBName = nullptr;
    QToolButton *btnExec = nullptr;
    QToolButton *btnExit = nullptr;
    QTabWidget *pagMain = nullptr;
    QButtonGroup *rdgKind = nullptr;
    QGroupBox *grpUnit = nullptr;
    QButtonGroup *rdgUnit = nullptr;
    QLabel *lblSelect = nullptr;
    QListWidget *lstSource = nullptr;
    QListWidget *lstDest = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnAddAll = nullptr;
    QPushButton *btnDel = nullptr;
    QPushButton *btnDelAll = nullptr;
    QLineEdit *txtKanriFile = nullptr;
    QComboBox *cmbGroup = nullptr;
    QCheckBox *chkLog = nullptr;
    QLineEdit *txtLogFile = nullptr;
    QPushButton *btnLogFile = nullptr;
    QPlainTextEdit *memLog = nullptr;

protected:
    // The settings page's parts, added to page by the windows in their own order.
    QWidget *settingsPage() const { return m_setting; }
    // A labelled file field with its browse button (in a grid row when grid is given).
    QLineEdit *addFileRow(QBoxLayout *page, const QString &label, const QString &name,
                          QPushButton **browse);
    void addFileRow(QGridLayout *grid, int row, const QString &label, QLineEdit *&field,
                    const QString &name, QPushButton **browse);
    void addKindGroup(QBoxLayout *page, const QStringList &kinds, bool vertical);
    void addUnitGroup(QBoxLayout *page);
    // The lists and their buttons; addAllFirst puts "全て追加" above "追加".
    void addNameLists(QBoxLayout *page, bool addAllFirst);
    // The management file and group rows of the differential group.
    void addGroupRows(QGridLayout *grid);
    void addLogRow(QBoxLayout *page);
    // Adds the pages, sizes the window and binds the drop-down; call last in the constructor.
    void finishPages();

    void ObjectListChanged() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    HiRDBSession *session() const;
    // The database was chosen: the lists are read again and the unit list refilled.
    virtual void sessionChanged();
    // The unit or kind changed: the windows enable their controls.
    virtual void updateControls() {}
    // A failed check: the warning, the settings page and the focus on the field.
    void showCheckFailure(const QString &message, QWidget *focus);
    void showCheckFailure(const QString &message, BackupField field)
    {
        showCheckFailure(message, fieldWidget(field));
    }
    // The shared fields of the settings page as they stand (the backup name from field).
    void readPage(BackupPageSettings &s, const QLineEdit *backupName) const;
    // The control that holds a checked field; null for a field the window does not have.
    virtual QWidget *fieldWidget(BackupField field) const;
    // False, with the message of a failed read, while the master directory's file is unknown
    // (every backup and restore names it).
    bool masterFileKnown() const;
    // The log file on the log page (when it can be read), which is then shown.
    void showLog(const QString &path);
    // A file name from a save or open dialog into field.
    void browseFile(QLineEdit *field, bool save);

private:
    void pageChanged(int index);
    void groupFileSettled();

    QString m_title;
    QString m_settingsKey;
    QWidget *m_setting = nullptr;
    BackupLists m_lists;
    QSize m_openedSize;
    int m_forcedWidth = 0;
    QTimer *m_groupPause = nullptr;
    bool m_groupFileChanged = false; // the field changed since its groups were read
};
