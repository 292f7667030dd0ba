#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QComboBox;
class QLineEdit;
class QToolBar;
class QToolButton;
class HiRDBSession;
class QWidget;
class TluForm;
struct TableCompileResult;

// The parts every definition window shares: the command tool bar with the name panel, the
// file output of its script, and closing.

struct DefinitionToolbar
{
    QToolBar *tolCmd = nullptr;
    QAction *actCompile = nullptr;
    QAction *actRefresh = nullptr;
    QAction *actDelete = nullptr;
    QToolButton *btnOutput = nullptr; // its menu holds actPrint and actSave
    QAction *actPrint = nullptr;
    QAction *actSave = nullptr;
    QAction *actExit = nullptr;
    QWidget *pnlName = nullptr;
    QComboBox *cmbSchema = nullptr;
    QLineEdit *txtName = nullptr;
};
DefinitionToolbar BuildDefinitionToolbar(QWidget *parent);

// What the tool bar's actions need of the window besides Compile and Reload: the drop, and
// the object's schema, name and script for print and file output (both only while the
// window is neither new nor changed).
struct DefinitionCommands
{
    std::function<void()> Delete;
    std::function<QString()> Schema;
    std::function<QString()> Name;
    std::function<QStringList()> Script;
};
// Connects the tool bar's actions to form; errors are shown in the standard error box.
void ConnectDefinitionToolbar(TluForm *form, const DefinitionToolbar &bar,
                              const DefinitionCommands &commands);

// Asks for a file (from setting FileDir + schema.name.sql), writes the lines to it, keeps the
// folder in FileDir and says so. A cancelled dialog writes nothing; a failed write throws.
void SaveScriptFile(QWidget *parent, const QString &schema, const QString &name,
                    const QStringList &lines);

// Brings forward an open definition window of the same class and caption; true when found.
bool ActivateOpenDefinition(const char *className, const QString &caption);

// Closes the window through its MDI frame when it has one.
void CloseDefinition(TluForm *form);

// "VIEW - 新規" for a new object, else "VIEW - SCOTT.V @ DSN".
QString DefinitionCaption(const QString &kindWord, const QString &schema, const QString &name,
                          const QString &dataSource);

// The window's size kept under key ("GUI\\VIEW"), read when it opens and written when it
// closes in the normal state.
void RestoreDefinitionSize(QWidget *window, const QString &key, int width, int height);
void SaveDefinitionSize(QWidget *window, const QString &key);

// Before leaving a page with changes: asks whether to compile them (Yes compiles, No drops
// them). True when the page may change; false keeps the page (Cancel, or a compile that
// left changes).
bool LeavePageWithChanges(TluForm *form);

// Shows how a compile ended: nothing for a cancel, the message of a compile without change
// (the window is then unchanged) or of a failure (the object list is reloaded, as part of
// the change may have been made). True only after a clean run.
bool ReportDefinitionCompile(TluForm *form, const TableCompileResult &result);

// The object list of the window's session shows what was created, changed or dropped.
void ReloadObjectList(TluForm *form);

// "オブジェクトを削除しますか？" (No as default); Yes runs the drop, says so and closes the window.
void DeleteDefinition(TluForm *form, HiRDBSession &session, const QString &dropSql);
