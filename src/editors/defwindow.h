#pragma once

#include <QString>
#include <QStringList>

class QAction;
class QComboBox;
class QLineEdit;
class QToolBar;
class QToolButton;
class QWidget;
class TluForm;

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

// Asks for a file (from setting FileDir + schema.name.sql), writes the lines to it, keeps the
// folder in FileDir and says so. A cancelled dialog writes nothing; a failed write throws.
void SaveScriptFile(QWidget *parent, const QString &schema, const QString &name,
                    const QStringList &lines);

// Brings forward an open definition window of the same class and caption; true when found.
bool ActivateOpenDefinition(const char *className, const QString &caption);

// Closes the window through its MDI frame when it has one.
void CloseDefinition(TluForm *form);
