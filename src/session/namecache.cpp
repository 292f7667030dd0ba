#include "session/namecache.h"

namespace {

// Bumped by every invalidation; a cache filled under an older value is stale.
quint64 g_dictionaryGeneration = 1;

} // namespace

void InvalidateDictionaryNames()
{
    ++g_dictionaryGeneration;
}

QString DictionaryNameCache::key(const QString &sql, const QStringList &values)
{
    // Unit separators cannot occur in the statements, so distinct value lists give distinct keys.
    return sql + QChar(0x1f) + values.join(QChar(0x1f));
}

void DictionaryNameCache::dropIfStale()
{
    if (m_generation != g_dictionaryGeneration) {
        m_rows.clear();
        m_generation = g_dictionaryGeneration;
    }
}

const DictionaryNameCache::Rows *DictionaryNameCache::Find(const QString &sql,
                                                           const QStringList &values)
{
    dropIfStale();
    const auto it = m_rows.constFind(key(sql, values));
    return it == m_rows.constEnd() ? nullptr : &it.value();
}

void DictionaryNameCache::Store(const QString &sql, const QStringList &values, Rows rows)
{
    dropIfStale();
    m_rows.insert(key(sql, values), std::move(rows));
}

void DictionaryNameCache::Clear()
{
    m_rows.clear();
}
