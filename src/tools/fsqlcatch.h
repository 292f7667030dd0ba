#pragma once

#include "tools/tracewindow.h"

class QCheckBox;

// "SQLキャッチ": every traced statement with how often it ran and its average cost.
class TfrmSQLCatch : public TfrmTraceWindow
{
    Q_OBJECT
public:
    explicit TfrmSQLCatch(QWidget *owner);
    QCheckBox *SummaryBox() const { return chkSummary; }
    // "インデックスアドバイザ(&I)": the selected statement in the session's index adviser.
    void OpenAdviser();

protected:
    void fill(const QStringList &files) override;

private:
    QCheckBox *chkSummary = nullptr;
};

// Registers "ViewSQLCatch" with the main window.
void InstallSqlCatchWindow();
