#pragma once

#include <QWidget>

class TluMemo;

// The sample code of a routine kind: the shipped file sample/procedure.sql, function.sql or
// type.sql of the shared data folder in a read-only editor, kept on top of the routine window
// that opened it (one per routine window).
class TfrmSample : public QWidget
{
    Q_OBJECT
public:
    TfrmSample(QWidget *owner, int kind);
    ~TfrmSample() override;

    // Reads the file and shows the window; a missing file says "ファイルが見つかりません。"
    // and closes it. False when the file could not be read.
    bool ShowSample();
    // The file shown for the kind.
    static QString SampleFilePath(int kind);

    TluMemo *txtSample = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void restoreLayout();
    void saveLayout();

    int m_kind;
    bool m_placed = false;
};
