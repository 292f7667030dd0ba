#pragma once

#include "session/logon.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

// The logon dialog "ログオン": user, password, data source, server and port, and the list
// of saved connection profiles. It shows a LogonForm and hands the user's actions to it;
// the logon itself is RunLogon.
class TfrmLogon : public QDialog
{
    Q_OBJECT
public:
    TfrmLogon(LogonForm &form, ProfileStore &store, QWidget *parent = nullptr);

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showFields();
    void readFields();
    void proposeAddress(const QString &dataSource);
    void fillList();
    void updateButtons();
    void lstUserIDSelect();
    void btnDeleteClick();
    void btnUpClick();
    void btnDownClick();
    void btnOKClick();
    int currentRow() const;

    LogonForm &m_form;
    ProfileStore &m_store;
    QString m_proposedServer; // what proposeAddress put in the fields last
    QString m_proposedPort;

    QLineEdit *txtUserID;
    QLineEdit *txtPassword;
    QComboBox *cmbDatabase;
    QLineEdit *txtServer;
    QLineEdit *txtPort;
    QCheckBox *chkSave;
    QTreeWidget *lstUserID;
    QToolButton *btnDelete;
    QToolButton *btnUp;
    QToolButton *btnDown;
    QPushButton *btnOK;
    QPushButton *btnCancel;
};

// The logon of the main window and the command line: with a user the fields are filled
// with the arguments, otherwise with the last values; unless autoConnect the dialog is
// shown. open creates the session (the object list window). Returns whether a session
// was opened.
bool Logon(const QString &dataSource, const QString &user, bool autoConnect, const QString &port,
           const QString &server, const QString &password, const SessionOpener &open,
           QWidget *owner = nullptr);
