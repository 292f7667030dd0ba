#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Invalidates every session's name cache: the dictionary may have changed (DBChange, a reload,
// a refresh of the object list, DDL run from any window). GUI thread.
void InvalidateDictionaryNames();

// The rows of the dictionary statements a session has answered, by statement and parameter
// values. Everything it holds is dropped once InvalidateDictionaryNames has been called since
// it was filled, or by Clear.
class DictionaryNameCache
{
public:
    using Rows = QList<QStringList>;
    // Null when the statement with these values has not been answered since the last
    // invalidation. The pointer is valid until the next Store or Clear.
    const Rows *Find(const QString &sql, const QStringList &values);
    void Store(const QString &sql, const QStringList &values, Rows rows);
    void Clear();
    int Size() const { return int(m_rows.size()); }

private:
    static QString key(const QString &sql, const QStringList &values);
    void dropIfStale();

    QHash<QString, Rows> m_rows;
    quint64 m_generation = 0;
};
