#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SessionWindow;

// The script output options. As the output dialog ("スクリプト出力", button "開始") it also
// takes the output path and the script-name table of the session's data source; as the
// options dialog ("スクリプト出力オプション", button "OK") only the settings.
class TfrmScriptOption : public QDialog
{
    Q_OBJECT
public:
    // session null: the options dialog.
    TfrmScriptOption(QWidget *owner, SessionWindow *session);

    QString Path() const;
    QString NameTable() const;
    void accept() override;

    QCheckBox *chkOneScript = nullptr;
    QCheckBox *chkSubDir = nullptr;
    QCheckBox *chkSameName = nullptr;
    QLineEdit *txtPath = nullptr;
    QPushButton *btnBrowse = nullptr;
    QComboBox *cmbNameTable = nullptr;
    QPushButton *btnNameTable = nullptr; // "設定": the script-name table window
    QRadioButton *rdoSchema[3] = {};
    QCheckBox *chkIndex = nullptr;
    QCheckBox *chkInsert = nullptr;
    QGroupBox *grpInsertMode = nullptr;
    QRadioButton *rdoInsertMode[3] = {};
    QCheckBox *chkRdArea = nullptr;
    QCheckBox *chkGrant = nullptr;
    QGroupBox *grpGrantMode = nullptr;
    QRadioButton *rdoGrantMode[3] = {};
    QCheckBox *chkNullLine = nullptr;
    QPushButton *btnOk = nullptr;

private:
    void updateEnabled();
    void browse();
    void editNameTable();

    SessionWindow *m_session;
    QString m_path;
    QString m_nameTable;
};

// The output dialog: true with the path and the name table when started.
bool ScriptOutputDialog(SessionWindow *session, QString &path, QString &nameTable);
// The options dialog of the main window's menu.
bool ScriptOptionsDialog(QWidget *owner);
