#pragma once

#include <QDialog>

class HiRDBSession;
class QComboBox;
class QLineEdit;
class QPushButton;

// The differential management file dialog of the backup window: creates the file with pdfmkfs
// on the backup window's session.
class TfrmExpFile : public QDialog
{
    Q_OBJECT
public:
    TfrmExpFile(HiRDBSession &session, QWidget *parent = nullptr);

    // "実行": checks, asks and runs pdfmkfs; true when the file was made.
    bool Execute();

    QComboBox *cmbDBName = nullptr;
    QLineEdit *txtFileName = nullptr;
    QLineEdit *txtLength = nullptr;
    QLineEdit *txtMaxFiles = nullptr;
    QLineEdit *txtExtensions = nullptr;
    QPushButton *btnExec = nullptr;
    QPushButton *btnExit = nullptr;

private:
    HiRDBSession &m_session;
};
