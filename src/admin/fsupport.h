#pragma once

#include <QDialog>

class QPlainTextEdit;
class QToolButton;

// The support information window: facts about the program and this system, to copy or print.
class TfrmSupport : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSupport(QWidget *parent = nullptr);

    void actClipboardExecute();
    void actPrintExecute();

    QPlainTextEdit *txtInfo = nullptr;
    QToolButton *btnOutput = nullptr;
};

// Opens the window modally.
void ShowSupportInformation();
