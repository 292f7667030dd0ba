#pragma once

#include <QDialog>

class QGroupBox;
class QPushButton;
class QRadioButton;
class SessionWindow;

// The statistics dialog: collects or deletes the optimizer information of the tables selected
// in an object list window, one pdgetcst per table.
class TfrmAnalyze : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAnalyze(SessionWindow *list, QWidget *parent = nullptr);

    void btnStartClick();

    QRadioButton *rdoCollect = nullptr;
    QRadioButton *rdoDelete = nullptr;
    QGroupBox *grpLevel = nullptr;
    QRadioButton *rdoLvl1 = nullptr;
    QRadioButton *rdoLvl2 = nullptr;
    QPushButton *btnStart = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void updateLevel();
    SessionWindow *m_list;
};
