#pragma once

#include "app/usercmdedit.h"

#include <QDialog>
#include <QLineEdit>

class QAction;
class QCheckBox;
class QLabel;
class QListWidget;
class TluMemo;

// The key field: takes one key combination as it is pressed and keeps its stored number.
// Backspace or Delete alone clears it; Tab, Return and Escape alone keep their dialog roles.
class TluHotKey : public QLineEdit
{
    Q_OBJECT
public:
    explicit TluHotKey(QWidget *parent = nullptr);
    int Value() const { return m_value; }
    // Sets the number without signalling an edit.
    void SetValue(int value);

signals:
    void valueEdited(int value);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    int m_value = 0;
};

// "ユーザー定義コマンド": the modal editor in which user-defined commands are created,
// changed and deleted. Call LoadList before showing it.
class TfrmUserCommand : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmUserCommand(QWidget *owner);

    // Reads the list, selects and shows the first entry. A file that cannot be read is
    // reported and the dialog stays usable.
    void LoadList();
    bool Changed() const { return m_editor.Changed(); }
    const TluUserCommandEditor &Editor() const { return m_editor; }

    // Asks about unsaved edits before closing.
    void reject() override;

    QListWidget *lstCommand = nullptr;
    QLineEdit *txtName = nullptr;
    QLineEdit *txtSeq = nullptr;
    TluHotKey *hotCommand = nullptr;
    QCheckBox *chkDialog = nullptr;
    QCheckBox *chkError = nullptr;
    QCheckBox *chkSQLWindow = nullptr;
    TluMemo *txtSQL = nullptr;
    QList<QLabel *> lblHelp;
    QAction *actSave = nullptr;
    QAction *actAdd = nullptr;
    QAction *actDelete = nullptr;
    QAction *actRevert = nullptr;
    QAction *actExit = nullptr;

private:
    void buildUi();
    void fillList();
    void selectRow(int row);
    // Shows an entry (-1: none); rethrows a read failure after filling what was read.
    void showEntry(int index);
    void fill(const TluUserCommand &cmd, bool numberRead);
    TluUserCommand fields() const;
    // SaveCommand (or 追加 with add): false when refused or failed; the user was told.
    bool saveCommand(bool add);
    void rowChanged(int row);
    void edited();
    void updateActions();
    void actDeleteExecute();
    void actRevertExecute();

    TluUserCommandEditor m_editor;
    bool m_filling = false;
};
