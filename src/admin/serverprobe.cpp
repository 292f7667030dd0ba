/*
 * Asks ProbeParallelServer whether the server is parallel; when the command fails it shows the
 * probe's failure message and answers false.
 */
#include "admin/serverprobe.h"

#include "admin/servercommand.h"
#include "components/lusub.h"

bool IsParallelServer(const QString &userId, const QString &password, const QString &host,
                      const QString &port)
{
    const std::optional<bool> parallel = ProbeParallelServer(userId, password, host, port);
    if (!parallel) {
        ShowMsg(kProbeFailedMessage, mfOk | mfIconError);
        return false;
    }
    return *parallel;
}
