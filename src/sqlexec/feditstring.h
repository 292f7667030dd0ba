#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

// The dialog "文字列の編集": one text in a multi-line editor, for cells and comments too long
// for a line. Its position and size are kept under GUI\COMMENT.
class TfrmEditString : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEditString(QWidget *parent = nullptr);
    ~TfrmEditString() override;

    // Shows the dialog modally with the text. True when "OK" was pressed and the text was
    // changed, text then holding the new text; otherwise text is left as it was.
    bool Execute(QString &text);

    QPlainTextEdit *Editor() const { return txtText; }
    QPushButton *OkButton() const { return btnOK; }
    QPushButton *CancelButton() const { return btnCancel; }

private:
    QPlainTextEdit *txtText = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};
