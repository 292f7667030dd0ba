#pragma once

#include "admin/servercommand.h"

#include <QProcess>
#include <QString>

// Another session of the demo user (psql, application "lock holder") that holds an exclusive
// lock on SCOTT.SALGRADE until it is ended. A psql killed on its own would leave its server
// process asleep with the lock, so the destructor ends that process too, as the DBA.
class LockHolder
{
public:
    ~LockHolder() { end(); }

    // Ends the session if it still runs; call it while the program's globals still stand.
    void end()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        if (!pid.isEmpty())
            RunServerCommand(qEnvironmentVariable("LUMARA_TEST_DBA_USER"),
                             qEnvironmentVariable("LUMARA_TEST_DBA_PASSWORD"),
                             qEnvironmentVariable("LUMARA_PG_SOCKET_DIR"),
                             qEnvironmentVariable("LUMARA_PG_PORT"), QStringLiteral("pdkill"), pid,
                             QString(), QString());
        process.kill();
        process.waitForFinished(10000);
    }

    // Starts the session and returns its process ID, or "" when it did not get the lock.
    QString start()
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("PGUSER"), qEnvironmentVariable("LUMARA_TEST_USER"));
        e.insert(QStringLiteral("PGPASSWORD"), qEnvironmentVariable("LUMARA_TEST_PASSWORD"));
        e.insert(QStringLiteral("PGAPPNAME"), QStringLiteral("lock holder"));
        process.setProcessEnvironment(e);
        process.start(QStringLiteral("psql"), {QStringLiteral("-XAtq")});
        if (!process.waitForStarted())
            return QString();
        process.write("SET lock_timeout = '20s';\nBEGIN;\n"
                      "LOCK TABLE scott.salgrade IN ACCESS EXCLUSIVE MODE;\n"
                      "SELECT pg_backend_pid();\nSELECT pg_sleep(120);\n");
        if (!process.waitForReadyRead(30000))
            return QString();
        pid = QString::fromUtf8(process.readLine()).trimmed();
        return pid;
    }

    // True when the session ended within ms (its input closed first).
    bool ends(int ms)
    {
        process.closeWriteChannel();
        // waitForFinished says false for a process that has finished already.
        return process.state() == QProcess::NotRunning || process.waitForFinished(ms);
    }
    bool running() const { return process.state() == QProcess::Running; }

    QProcess process;
    QString pid;
};
