#pragma once

#include <QString>

// Whether the server is a parallel server (from pdadmvr). A failed command is reported with
// the probe's failure message and counts as a single server.
bool IsParallelServer(const QString &userId, const QString &password, const QString &host,
                      const QString &port);
