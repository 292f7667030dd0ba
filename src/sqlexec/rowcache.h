#pragma once

#include "session/odsql.h"
#include "sqlexec/resultstore.h"

#include <QList>
#include <QVariant>

#include <unordered_map>
#include <vector>

// The client-side rows of one result: read from an open query in blocks on demand into a
// compact store, edited through an overlay that keeps the original values of every changed
// row for the write-back. Not thread-safe; the query must not be used elsewhere while the
// cache reads from it.
class TluRowCache
{
public:
    // Starts reading from an open query (not owned); no rows are read yet.
    void Attach(TluSQLQuery *query);
    void Clear();
    bool IsOpen() const { return m_open; }

    // Reads up to maxRows more rows; returns how many were read. Throws the driver's error.
    // With reveal off the rows stay out of RowCount until Reveal (a model announces them
    // in between).
    int FetchMore(int maxRows, bool reveal = true);
    void Reveal() { m_hidden = 0; }
    int HiddenCount() const { return m_hidden; }
    bool AllFetched() const { return !m_query || m_query->Eof(); }
    // Stops reading: rows not fetched yet are not wanted any more.
    void Detach() { m_query = nullptr; }

    int RowCount() const { return rowsRead() - m_hidden; }
    int FieldCount() const { return int(m_fields.size()); }
    const QList<TluFieldDef> &Fields() const { return m_fields; }
    // The cell: its edited value, else as read (TluResultStore::Value); null out of range.
    QVariant Value(int row, int column) const;
    bool IsNull(int row, int column) const;
    // The cell as the grid and the outputs show it (TluResultStore::DisplayText, edited
    // values through ResultValueText); a null QString for NULL and out of range.
    QString Text(int row, int column) const;
    // The row's values with the edits, time stamps exact (TluResultStore::ExactValue).
    QVariantList RowValues(int row) const;

    // Editing. SetValue keeps the value as read the first time a row changes.
    void SetValue(int row, int column, const QVariant &value);
    void InsertRow(int at);
    void DeleteRow(int row);

    enum TRowState { rsUnchanged, rsModified, rsInserted };
    TRowState RowState(int row) const;
    // For a modified row: the values as read and which fields changed.
    QVariantList OriginalValues(int row) const;
    QList<bool> ChangedFields(int row) const;
    QList<int> PendingRows() const;
    // Rows deleted since the last write, as read.
    const QList<QVariantList> &PendingDeletes() const { return m_deleted; }

    // After a row has been written: its values become the values as read.
    void AcceptRow(int row);
    // A written or refused delete leaves the list.
    void DropPendingDelete(int index) { m_deleted.removeAt(index); }
    // Puts a refused row back as it was read (an inserted row disappears).
    void RevertRow(int row);

private:
    struct Edit
    {
        QVariantList current;
        QVariantList original;
        QList<bool> changed;
        bool inserted = false;
        bool pending = true; // off once written: the values stay, as read from then on
    };

    int rowsRead() const { return m_order.empty() ? m_store.RowCount() : int(m_order.size()); }
    // A row's identity: >= 0 a row of the store, < 0 an inserted row.
    qint32 idOf(int row) const { return m_order.empty() ? qint32(row) : m_order[size_t(row)]; }
    const Edit *editOf(int row) const;
    // The store's row as exact values.
    QVariantList storedValues(qint32 id) const;
    // The rows stop being the store's rows in order (an insert or a delete).
    void detachOrder();

    TluSQLQuery *m_query = nullptr;
    bool m_open = false;
    QList<TluFieldDef> m_fields;
    TluResultStore m_store;
    std::vector<qint32> m_order; // the cache's rows by identity; empty: the store's in order
    std::unordered_map<qint32, Edit> m_edits;
    qint32 m_lastInserted = 0;
    QList<QVariantList> m_deleted;
    int m_hidden = 0; // rows read but not yet counted, at the end
};
