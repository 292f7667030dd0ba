#pragma once

#include "dbenv.h"

#include "session/dhirdb.h"

// Watches the server from a connection of its own. A cancel sent before a statement has
// reached the server is lost, so a cancel test waits until the statement runs there.
class ServerActivity
{
public:
    ServerActivity() { m_session.Open(testLogon()); }
    ~ServerActivity() { m_session.Close(); }

    // True while another connection runs a statement whose text contains part.
    bool Running(const QString &part)
    {
        TluSQLQuery &q = m_session.OpenSQLParams(
            QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid <> pg_backend_pid() "
                           "AND state = 'active' AND strpos(query, :PART) > 0"),
            {part});
        const bool running = !q.Eof() && q.AsString(0).trimmed().toInt() > 0;
        q.Close();
        return running;
    }

private:
    HiRDBSession m_session;
};
