/*
 * Caches the rows of a query and keeps unsaved edits apart from the rows as read. Fetched rows go
 * into m_store under ids counting from 0. m_order maps display positions to ids; it stays empty,
 * meaning position equals id, until the first insert or delete. Edits are kept by id with original
 * and current values, and inserted rows get negative ids. The values of deleted rows that came
 * from the store are collected in m_deleted. Attach starts over on a query, FetchMore adds rows,
 * and AcceptRow or RevertRow settle one pending row.
 */
#include "sqlexec/rowcache.h"

#include <algorithm>

void TluRowCache::Attach(TluSQLQuery *query)
{
    // Attaching drops every edit, deletion and cached row of the previous query.
    Clear();
    m_query = query;
    m_fields = query->Fields();
    m_store.Reset(*query);
    m_open = true;
}

void TluRowCache::Clear()
{
    m_query = nullptr;
    m_open = false;
    m_fields.clear();
    m_store.Clear();
    m_order = {};
    m_edits.clear();
    m_lastInserted = 0;
    m_deleted.clear();
    m_hidden = 0;
}

int TluRowCache::FetchMore(int maxRows, bool reveal)
{
    Reveal();
    if (!m_query || !m_query->Active())
        return 0;
    int read = 0;
    try {
        // Rows are read in batches until maxRows is reached or the query ends, and the query is
        // moved past each batch.
        while (read < maxRows && !m_query->Eof()) {
            const int rows = m_store.AppendRows(*m_query, maxRows - read);
            // Once m_order is in use, new stored rows are appended to it. For example, with 10
            // stored rows and 3 appended, ids 10, 11 and 12 are added.
            for (int i = rows; !m_order.empty() && i > 0; --i)
                m_order.push_back(qint32(m_store.RowCount() - i));
            read += rows;
            m_query->Skip(rows);
        }
    } catch (...) {
        // When reveal is false, the number of rows this call read is kept in m_hidden, also when
        // an error cuts the read short.
        if (!reveal)
            m_hidden = read;
        throw;
    }
    if (!reveal)
        m_hidden = read;
    return read;
}

const TluRowCache::Edit *TluRowCache::editOf(int row) const
{
    // Without edits there is nothing to look up, so the stored row is used directly.
    if (m_edits.empty())
        return nullptr;
    const auto it = m_edits.find(idOf(row));
    return it == m_edits.end() ? nullptr : &it->second;
}

QVariant TluRowCache::Value(int row, int column) const
{
    // Out-of-range positions give an invalid QVariant rather than failing.
    if (row < 0 || row >= RowCount() || column < 0 || column >= FieldCount())
        return QVariant();
    if (const Edit *e = editOf(row))
        return e->current[column];
    return m_store.Value(idOf(row), column);
}

bool TluRowCache::IsNull(int row, int column) const
{
    if (row < 0 || row >= RowCount() || column < 0 || column >= FieldCount())
        return true;
    if (const Edit *e = editOf(row))
        return e->current[column].isNull();
    return m_store.IsNull(idOf(row), column);
}

QString TluRowCache::Text(int row, int column) const
{
    if (row < 0 || row >= RowCount() || column < 0 || column >= FieldCount())
        return QString();
    if (const Edit *e = editOf(row)) {
        const QVariant &v = e->current[column];
        // An edited null shows as empty text; other edited values are formatted with
        // ResultValueText.
        return v.isNull() ? QString() : ResultValueText(v);
    }
    return m_store.DisplayText(idOf(row), column);
}

QVariantList TluRowCache::storedValues(qint32 id) const
{
    QVariantList values;
    values.reserve(FieldCount());
    for (int c = 0; c < FieldCount(); ++c)
        values.append(m_store.ExactValue(id, c));
    return values;
}

QVariantList TluRowCache::RowValues(int row) const
{
    if (const Edit *e = editOf(row))
        return e->current;
    return storedValues(idOf(row));
}

void TluRowCache::detachOrder()
{
    // The identity order is built once, on the first insert or delete, and only when rows have
    // been read. For example, 3 stored rows give {0, 1, 2}.
    if (!m_order.empty() || rowsRead() == 0)
        return;
    m_order.resize(size_t(m_store.RowCount()));
    for (size_t i = 0; i < m_order.size(); ++i)
        m_order[i] = qint32(i);
}

void TluRowCache::SetValue(int row, int column, const QVariant &value)
{
    const qint32 id = idOf(row);
    auto it = m_edits.find(id);
    // The first edit of a row snapshots its stored values as the original, so later reverts and
    // ChangedFields have a baseline.
    if (it == m_edits.end()) {
        Edit e;
        e.original = storedValues(id);
        e.current = e.original;
        e.changed = QList<bool>(FieldCount(), false);
        it = m_edits.emplace(id, std::move(e)).first;
    }
    it->second.current[column] = value;
    it->second.changed[column] = true;
    it->second.pending = true;
}

void TluRowCache::InsertRow(int at)
{
    Edit e;
    e.current = QVariantList(FieldCount());
    e.original = e.current;
    e.changed = QList<bool>(FieldCount(), false);
    e.inserted = true;
    // The insert position is clamped, so 99 with 5 rows appends at 5. Ids go -1, -2 and so on,
    // never colliding with stored ids.
    at = std::clamp(at, 0, RowCount());
    detachOrder();
    const qint32 id = --m_lastInserted;
    m_edits.emplace(id, std::move(e));
    m_order.insert(m_order.begin() + at, id);
}

void TluRowCache::DeleteRow(int row)
{
    const qint32 id = idOf(row);
    const auto it = m_edits.find(id);
    // A stored row is recorded with its values as read, and an edited stored row with its original
    // values. A row inserted here leaves no record.
    if (it == m_edits.end())
        m_deleted << storedValues(id);
    else if (!it->second.inserted)
        m_deleted << it->second.original;
    if (it != m_edits.end())
        m_edits.erase(it);
    detachOrder();
    m_order.erase(m_order.begin() + row);
}

TluRowCache::TRowState TluRowCache::RowState(int row) const
{
    const Edit *e = editOf(row);
    if (!e || !e->pending)
        return rsUnchanged;
    return e->inserted ? rsInserted : rsModified;
}

QVariantList TluRowCache::OriginalValues(int row) const
{
    if (const Edit *e = editOf(row))
        return e->original;
    return storedValues(idOf(row));
}

QList<bool> TluRowCache::ChangedFields(int row) const
{
    const Edit *e = editOf(row);
    // Rows without a pending edit report no changed fields.
    return e && e->pending ? e->changed : QList<bool>(FieldCount(), false);
}

QList<int> TluRowCache::PendingRows() const
{
    QList<int> rows;
    if (m_edits.empty())
        return rows;
    // Without an order, ids equal positions, so sorted ids are the pending positions.
    if (m_order.empty()) {
        for (const auto &[id, edit] : m_edits)
            if (edit.pending)
                rows << int(id);
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    for (size_t i = 0; i < m_order.size(); ++i)
        if (const auto it = m_edits.find(m_order[i]); it != m_edits.end() && it->second.pending)
            rows << int(i);
    return rows;
}

void TluRowCache::AcceptRow(int row)
{
    // The row as written stays an edit whose values are its values as read from now on.
    const auto it = m_edits.find(idOf(row));
    // A row that was never edited has nothing to accept.
    if (it == m_edits.end())
        return;
    Edit &e = it->second;
    e.original = e.current;
    e.changed = QList<bool>(FieldCount(), false);
    e.inserted = false;
    e.pending = false;
}

void TluRowCache::RevertRow(int row)
{
    const auto it = m_edits.find(idOf(row));
    if (it == m_edits.end())
        return;
    Edit &e = it->second;
    // Reverting an inserted row removes it entirely. Any other row goes back to its original
    // values, which after AcceptRow are the values last written.
    if (e.inserted) {
        m_edits.erase(it);
        m_order.erase(m_order.begin() + row);
        return;
    }
    e.current = e.original;
    e.changed = QList<bool>(FieldCount(), false);
    e.pending = false;
}
