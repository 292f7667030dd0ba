#pragma once

#include "editors/ddlrun.h"
#include "editors/tablecompile.h"

#include <QStringList>

// Answers a compile directly: every question with yes, the preview by keeping the lines it
// was shown; the run stops at the first error, as the dialog does with its stop box checked.
class HeadlessHost : public TableCompileHost
{
public:
    bool Confirm(const QString &) override { return true; }
    bool Preview(QStringList &lines, const QString &, const QString &) override
    {
        previewed = lines;
        return true;
    }
    void Run(DdlScriptRun &run) override { run.Run(true); }
    QStringList previewed;
};
