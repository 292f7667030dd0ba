#pragma once

#include "odbcfetch.h"

#include <QString>
#include <QStringList>

#include <memory>

// What the database shows to everyone else: a connection of its own, in plain PostgreSQL SQL
// on the compatibility server, as the DBA (who may read every session's activity) or as the
// demo user (who owns the demo's tables). Work a session has not committed is invisible here,
// as it is to any other user.
class DbProbe
{
public:
    // A session the program leaves holding locks makes a probe fail after a few seconds
    // instead of waiting on it for ever.
    explicit DbProbe(bool asDemoUser = false)
        : m_conn(asDemoUser ? connectAsUser() : connectAsDba())
    {
        m_conn->exec(QStringLiteral("SET lock_timeout = '5s'"));
    }

    // The first value of sql's first row; a null QString when there is no row.
    QString value(const QString &sql)
    {
        const QList<QStringList> rows = m_conn->rows(sql);
        return rows.isEmpty() || rows.first().isEmpty() ? QString() : rows.first().first();
    }
    QList<QStringList> rows(const QString &sql) { return m_conn->rows(sql); }
    void exec(const QString &sql) { m_conn->exec(sql); }
    // exec that returns the error's text instead of throwing; empty when it ran.
    QString tryExec(const QString &sql)
    {
        try {
            m_conn->exec(sql);
            return QString();
        } catch (const OdbcFetch::Error &e) {
            return QString::fromUtf8(e.what());
        }
    }
    // exec that ignores a failure (clean-up of what may not be there).
    void quietly(const QString &sql)
    {
        try {
            m_conn->exec(sql);
        } catch (const OdbcFetch::Error &) {
        }
    }

    // "rows|md5" of a table's rows, each row as PostgreSQL's text of the whole row, in the
    // order of those texts: any change of a row, a NULL for '' included, changes it.
    QString digest(const QString &table)
    {
        return value(QStringLiteral("SELECT COUNT(*) || '|' || MD5(COALESCE(STRING_AGG(T::TEXT, "
                                    "E'\\n' ORDER BY T::TEXT), '')) FROM %1 T")
                         .arg(table));
    }
    int count(const QString &table)
    {
        return value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }
    // Whether a relation (table, view, sequence) of that lower-case schema and name exists.
    bool relationExists(const QString &schema, const QString &name)
    {
        return value(QStringLiteral("SELECT COUNT(*) FROM pg_class C JOIN pg_namespace N ON "
                                    "N.oid = C.relnamespace WHERE N.nspname = '%1' AND "
                                    "C.relname = '%2'")
                         .arg(schema.toLower(), name.toLower()))
               == QLatin1StringView("1");
    }
    // The state of a backend ("idle", "active", "idle in transaction", ...); empty when the
    // backend is gone.
    QString backendState(int pid)
    {
        return value(
            QStringLiteral("SELECT state FROM pg_stat_activity WHERE pid = %1").arg(pid));
    }
    // The strongest locks a backend holds on relations outside the system catalogue, as
    // "relation mode" texts, at most eight.
    QStringList relationLocks(int pid)
    {
        QStringList locks;
        for (const QStringList &r : rows(
                 QStringLiteral("SELECT C.relname || ' ' || L.mode FROM pg_locks L JOIN pg_class "
                                "C ON C.oid = L.relation JOIN pg_namespace N ON N.oid = "
                                "C.relnamespace WHERE L.pid = %1 AND L.locktype = 'relation' AND "
                                "N.nspname NOT IN ('pg_catalog', 'information_schema') ORDER BY "
                                "L.mode DESC, 1 LIMIT 8")
                     .arg(pid)))
            locks << r.value(0);
        return locks;
    }

private:
    std::unique_ptr<OdbcFetch> m_conn;
};
