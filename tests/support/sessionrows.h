#pragma once

#include "session/dhirdb.h"

#include <QStringList>

// Every row of a query as "a|b|c" texts, in the order returned; a NULL reads "NULL".
inline QStringList SessionRows(HiRDBSession &session, const QString &sql)
{
    QStringList rows;
    TluSQLQuery &q = session.OpenSQL(sql);
    for (; !q.Eof(); q.Next()) {
        QStringList values;
        for (int c = 0; c < q.FieldCount(); ++c)
            values << (q.IsNull(c) ? QStringLiteral("NULL") : q.AsString(c));
        rows << values.join(u'|');
    }
    q.Close();
    return rows;
}
