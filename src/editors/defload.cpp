/*
 * Shows the load-failure message, except when the form runs in script mode.
 */
#include "editors/defload.h"

#include "components/luforms.h"

void ReportDefinitionLoadFailure(const TluForm &form)
{
    if (!form.ScriptMode())
        ShowMsg(QStringLiteral("定義情報を読み込めませんでした。"), mfOk | mfIconError);
}
