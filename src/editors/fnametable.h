#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QAction;
class QToolButton;
class TfraData;
class SessionWindow;

// The script-name table window ("スクリプト名テーブル"): chooses a session, the schema and name
// of its script-name table, shows and edits the rows, creates the table and fills it with
// the initial registration. Its table becomes the data source's entry of the script options.
class TfrmNameTable : public QDialog
{
    Q_OBJECT
public:
    // session: the session shown first; its data source's entry gives schema and name.
    TfrmNameTable(QWidget *owner, SessionWindow *session);
    ~TfrmNameTable() override;

    // The session of the data source combo, or null.
    SessionWindow *Session() const;
    // Shows the rows of the table named in the controls; false when they cannot be read.
    bool ShowRows();
    // "登録(&C)" and "初期データ登録".
    void Register();
    void RegisterInitialData();

    QComboBox *cmbDataSource = nullptr;
    QComboBox *cmbSchema = nullptr;
    QLineEdit *txtName = nullptr;
    QToolButton *btnRegister = nullptr;
    QAction *actRegister = nullptr;
    QAction *actInitData = nullptr;
    QCheckBox *chkAllObjects = nullptr;
    TfraData *fraData = nullptr;
    QPushButton *btnClose = nullptr;

protected:
    void done(int result) override;

private:
    void sessionChanged();
    void updateCaption();
    bool identityGiven();
    void storeEntry();

    QList<SessionWindow *> m_sessions;
};
