#pragma once

#include "components/lusub.h"

class TluForm;

// "定義情報を読み込めませんでした。" with the error icon; nothing in script mode, where the
// caller goes on without the object.
void ReportDefinitionLoadFailure(const TluForm &form);

// Reads a window's definition under the wait cursor, which is put back before anything is said
// and also when the read throws. When the read gives nothing, the failure is reported
// (ReportDefinitionLoadFailure). Returns what was read (an optional or anything that tests
// false when nothing was).
template <class Load> auto LoadDefinitionWaiting(const TluForm &form, Load &&load)
{
    auto loaded = [&] {
        const TluWaitCursor wait;
        return load();
    }();
    if (!loaded)
        ReportDefinitionLoadFailure(form);
    return loaded;
}
