#pragma once

#include "tools/datagen.h"

#include <algorithm>
#include <memory>

class HiRDBSession;
class TluSQLQuery;

// A test-data run on a session: the link queries, the rows made and committed by the
// schedule, and the test copy of a table.

// What a run asks of its window.
struct TDataGenHooks
{
    std::function<bool()> Escape;             // tested before rows and parent rows
    std::function<void(const QString &)> Log; // one line
    // After a failed row (unless ignored): true to go on; ignoreLater set when ticked.
    std::function<bool(bool &ignoreLater)> AskContinue;
};

struct TDataGenRunResult
{
    qint64 Inserted = 0;
    bool Escaped = false;
    bool Stopped = false; // a No after a failed row
};

// The link queries of a run on the session's connection: advanced before each row.
class TDataGenLinks
{
public:
    TDataGenLinks(HiRDBSession &session, const QList<TDataGenLinkQuery> &queries);
    ~TDataGenLinks();
    void Advance(TDataGenRandom &rnd);
    QVariant Value(int query, int field) const;
    void Close();

private:
    struct Link;
    HiRDBSession &m_session;
    std::vector<std::unique_ptr<Link>> m_links;
};

// One run: the statement and the link queries built, rows made and committed by the
// schedule, Escape rolling back. Rows go to the server a chunk at a time (up to the next commit
// point) as one multi-row INSERT of bound values; where the server does not take that form,
// in parameter arrays where the driver takes them. A failed chunk is replayed row by row. The
// parent query is read row by row in parent mode.
class TDataGenRunner
{
public:
    // cols are read when Prepare runs; the run keeps its own copy.
    TDataGenRunner(HiRDBSession &session, const std::vector<TColParams> &cols, TDataGenRandom &rnd);
    ~TDataGenRunner();

    // Builds the statement for target and the link queries; reads the templates.
    void Prepare(const QString &target);
    const TDataGenInsert &Insert() const { return m_insert; }

    // The run of "実行": every DataGenCommit rows a commit, Escape rolls back.
    TDataGenRunResult Run(const TDataGenJob &job, int commitEvery, const TDataGenHooks &hooks);
    // The test run's rows: at most limit, no commits; the first error is thrown. In parent
    // mode Escape (tested per parent row) ends the rows.
    qint64 RunTest(const TDataGenJob &job, qint64 limit, const TDataGenHooks &hooks);
    // Makes and inserts one row; throws the statement's error.
    void InsertRow(qint64 row);
    void Close();
    // Rows sent together in one statement by Run (never past a commit point, nor past
    // kMaxChunkParams values); 1 sends each row alone.
    void SetBatchRows(int rows) { m_batchRows = std::max(rows, 1); }
    // Bound values in one statement at most (the server takes 65,535).
    static constexpr int kMaxChunkParams = 30000;

private:
    QVariantList drawRow(qint64 row);
    void execValues(const QVariantList &values);
    // The rows as one multi-row INSERT; throws its error.
    void execChunk(const QList<QVariantList> &rows);
    bool parentRows(const TDataGenJob &job, const std::function<bool()> &perParent);

    HiRDBSession &m_session;
    const std::vector<TColParams> &m_cols;
    std::vector<TColParams> m_run;
    TDataGenRandom &m_rnd;
    TDataGenInsert m_insert;
    QString m_target;
    std::unique_ptr<TluSQLQuery> m_exec;
    std::unique_ptr<TluSQLQuery> m_chunk; // the statement of the last chunk's size
    int m_chunkRows = 0;
    std::unique_ptr<TDataGenLinks> m_links;
    std::unique_ptr<TluSQLQuery> m_master;
    QStringList m_masterColumns;
    QVariantList m_masterRow;
    int m_batchRows = 100; // longer VALUES lists cost the server more per row
};

// The test copy of a table: created by Create, dropped by Drop only when this one created
// it (a table of the same name made elsewhere is never dropped).
class TDataGenTestCopy
{
public:
    TDataGenTestCopy(HiRDBSession &session, const QString &schema, const QString &table,
                     const QDateTime &now);
    ~TDataGenTestCopy();
    const QString &Qualified() const { return m_qualified; }
    // Reads the columns and creates the copy; throws the error.
    void Create();
    bool Created() const { return m_created; }
    // COMMIT, DROP TABLE (when created), COMMIT. Never throws.
    void Drop();

private:
    HiRDBSession &m_session;
    QString m_schema;
    QString m_table;
    QString m_qualified;
    bool m_created = false;
};
