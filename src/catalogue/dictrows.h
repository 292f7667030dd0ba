#pragma once

#include "session/dhirdb.h"

#include <QString>
#include <QStringList>

// Runs a dictionary query with its parameter values and hands each row to reader. The query
// is closed before the function returns, also on error.
template <typename Reader>
void ForEachDictionaryRow(HiRDBSession &session, const QString &sql, const QStringList &values,
                          Reader reader)
{
    TluSQLQuery &q = session.OpenSQLParams(sql, values);
    try {
        for (; !q.Eof(); q.Next())
            reader(q);
    } catch (...) {
        q.Close();
        throw;
    }
    q.Close();
}

template <typename Reader>
void ForEachDictionaryRow(HiRDBSession &session, const char *sql, const QStringList &values,
                          Reader reader)
{
    ForEachDictionaryRow(session, QString::fromLatin1(sql), values, reader);
}
