#pragma once

#include "components/luforms.h"

class QTreeWidget;
class QTreeWidgetItem;
class TluMemo;

// "SQLリファレンス": the statement templates of the shared data folder as a tree, the chosen one
// shown, and put into the last SQL editor on a double-click or "挿入(&I)".
class TfrmTemplate : public TluForm
{
    Q_OBJECT
public:
    explicit TfrmTemplate(QWidget *owner);

    QTreeWidget *Tree() const { return tvTemplate; }
    TluMemo *Preview() const { return txtTemplate; }
    // Reads the folder again (after the user changed its files).
    void Refresh();
    // Inserts the chosen template; false (with the message shown) when nothing took it.
    bool InsertCurrent();

private:
    void showCurrent();

    QTreeWidget *tvTemplate = nullptr;
    TluMemo *txtTemplate = nullptr;
    QString m_folder;
};

// Registers "ViewTemplate" with the main window.
void InstallTemplateWindow();
