/*
 * Carries a test-data run out on a session's connection. TDataGenRunner::Prepare copies the column
 * settings, builds the single-row INSERT and a TDataGenLinks over the rule-9 queries. Each drawn
 * row first moves every link query on by a random step, then reads link and parent values through
 * callbacks into DataGenRowValues. Run gathers drawn rows in a pending list and sends them as one
 * multi-row INSERT, a driver parameter array or single rows, committing on the schedule; RunTest
 * inserts rows one at a time with no commits. TDataGenTestCopy creates a time-stamped copy of a
 * table and drops it only when it made it.
 */
#include "tools/datagenrun.h"

#include "tools/datagensettings.h"
#include "session/dhirdb.h"
#include "session/quoting.h"

// One link query: its statement, its query object and whether it was found empty; an exhausted
// link is skipped by Advance and never reopened.
struct TDataGenLinks::Link
{
    QString sql;
    std::unique_ptr<TluSQLQuery> query;
    bool exhausted = false;
};

// Only sets each query up: no connection is given and nothing is opened here, since Advance opens
// any query that is not active.
TDataGenLinks::TDataGenLinks(HiRDBSession &session, const QList<TDataGenLinkQuery> &queries)
    : m_session(session)
{
    for (const TDataGenLinkQuery &q : queries) {
        auto link = std::make_unique<Link>();
        link->sql = q.SQL;
        link->query = std::make_unique<TluSQLQuery>();
        link->query->SetParamCheck(false);
        link->query->SetSQL(q.SQL);
        m_links.push_back(std::move(link));
    }
}

TDataGenLinks::~TDataGenLinks()
{
    Close();
}

// Moves each live query a random step: per row rnd(20) gives 0 (stay, 1 in 20), 1 (step and draw
// again) or 2 to 19 (one step and stop), so draws 1, 1, 7 move three rows. A query not yet open or
// past its last row is reopened on the session connection, which wraps it to its first row; one
// still at its end right after opening is closed and marked exhausted.
void TDataGenLinks::Advance(TDataGenRandom &rnd)
{
    for (auto &link : m_links) {
        if (link->exhausted)
            continue;
        TluSQLQuery &q = *link->query;
        if (q.Active()) {
            while (!q.Eof()) {
                const qint64 d = rnd.Rnd(20);
                if (d == 0)
                    break;
                q.Next();
                if (d != 1)
                    break;
            }
        }
        if (!q.Active() || q.Eof()) {
            q.Close();
            q.SetConnection(&m_session.dmHiRDB->Connection);
            q.Open();
            if (q.Eof()) {
                q.Close();
                link->exhausted = true;
            }
        }
    }
}

// An index outside the list gives a null QVariant; a field is always handed back as its string.
QVariant TDataGenLinks::Value(int query, int field) const
{
    if (query < 0 || size_t(query) >= m_links.size())
        return {};
    const Link &link = *m_links[size_t(query)];
    // A linked table without rows gives NULL.
    if (link.exhausted || !link.query->Active() || link.query->Eof())
        return {};
    return link.query->AsString(field);
}

void TDataGenLinks::Close()
{
    for (auto &link : m_links)
        link->query->Close();
}

// Only references are kept, so session, cols and rnd must outlive the runner; cols are copied at
// Prepare, so later edits count only from the next Prepare.
TDataGenRunner::TDataGenRunner(HiRDBSession &session, const std::vector<TColParams> &cols,
                               TDataGenRandom &rnd)
    : m_session(session)
    , m_cols(cols)
    , m_rnd(rnd)
{}

TDataGenRunner::~TDataGenRunner()
{
    Close();
}

// Must run before Run, RunTest or InsertRow, which use the statement and links made here.
void TDataGenRunner::Prepare(const QString &target)
{
    // The run works on its own copy: link positions, template lines and dates without a
    // zone are the run's, not the window's.
    m_run = m_cols;
    // Each range bound keeps its wall-clock date and time but is marked UTC, so the drawn values
    // are not moved by a local zone or its daylight-saving shifts.
    for (TColParams &c : m_run) {
        if (c.DateFrom.isValid())
            c.DateFrom = QDateTime(c.DateFrom.date(), c.DateFrom.time(), Qt::UTC);
        if (c.DateTo.isValid())
            c.DateTo = QDateTime(c.DateTo.date(), c.DateTo.time(), Qt::UTC);
    }
    m_target = target;
    // Built before DataGenLinkQueries fills LinkQuery and LinkField into m_run; those indexes must
    // match the list handed to TDataGenLinks, so both come from m_run.
    m_insert = DataGenInsertStatement(target, m_run);
    // A new target or column set makes the cached multi-row statement stale.
    m_chunk.reset();
    m_chunkRows = 0;
    for (TColParams &c : m_run) {
        if (c.SetType != dgTemplate)
            continue;
        c.Temp1Lines.clear();
        c.Temp2Lines.clear();
        // The second template is read only when the first is empty or was read; a list whose read
        // fails stays empty.
        bool ok = true;
        if (!c.Temp1.isEmpty())
            ok = DataGenReadTemplate(c.Temp1, c.Temp1Lines);
        if (ok && !c.Temp2.isEmpty())
            DataGenReadTemplate(c.Temp2, c.Temp2Lines);
    }
    m_exec = std::make_unique<TluSQLQuery>(&m_session.dmHiRDB->Connection);
    m_exec->SetParamCheck(true);
    m_exec->SetSQL(m_insert.SQL);
    m_links = std::make_unique<TDataGenLinks>(m_session, DataGenLinkQueries(m_run));
}

QVariantList TDataGenRunner::drawRow(qint64 row)
{
    // Links move before the values are drawn, so each row, the first included, sees a fresh
    // position; the first call is also what opens the link queries.
    m_links->Advance(m_rnd);
    TDataGenSources sources;
    sources.LinkValue = [this](int q, int f) { return m_links->Value(q, f); };
    // Parent values are looked up by column name in the current parent row; a name the parent
    // query lacks gives NULL.
    sources.ParentValue = [this](const QString &column) {
        const qsizetype i = m_masterColumns.indexOf(column);
        return i < 0 ? QVariant() : m_masterRow.value(i);
    };
    return DataGenRowValues(m_run, row, m_rnd, sources);
}

// Binds by position; a value list shorter than the statement's parameters leaves the rest NULL
// through value(i).
void TDataGenRunner::execValues(const QVariantList &values)
{
    for (int i = 0; i < m_exec->ParamCount(); ++i)
        m_exec->SetParamValue(i, values.value(i));
    m_exec->ExecSQL();
}

// The statement is rebuilt only when the row count changes, so full chunks reuse one statement and
// only a shorter last chunk costs another. Parameters run on row after row: with 3 per row, row
// 2's second value is parameter 7.
void TDataGenRunner::execChunk(const QList<QVariantList> &rows)
{
    const int n = int(rows.size());
    if (!m_chunk || m_chunkRows != n) {
        m_chunk = std::make_unique<TluSQLQuery>(&m_session.dmHiRDB->Connection);
        m_chunk->SetParamCheck(true);
        m_chunk->SetSQL(DataGenInsertStatement(m_target, m_run, n).SQL);
        m_chunkRows = n;
    }
    const int perRow = int(m_insert.ParamColumns.size());
    for (int r = 0; r < n; ++r) {
        const QVariantList &values = rows[r];
        for (int i = 0; i < perRow; ++i)
            m_chunk->SetParamValue(r * perRow + i, values.value(i));
    }
    m_chunk->ExecSQL();
}

void TDataGenRunner::InsertRow(qint64 row)
{
    execValues(drawRow(row));
}

// perParent is called once per parent row while m_masterColumns and m_masterRow hold that row as
// strings; false from it stops before Next. Returns true when every parent row was handled.
bool TDataGenRunner::parentRows(const TDataGenJob &job, const std::function<bool()> &perParent)
{
    m_master = std::make_unique<TluSQLQuery>(&m_session.dmHiRDB->Connection);
    m_master->SetParamCheck(false);
    m_master->SetSQL(DataGenParentSQL(job.MasterSchema, job.MasterTable));
    m_master->Open();
    m_masterColumns.clear();
    for (const TluFieldDef &f : m_master->Fields())
        m_masterColumns << f.Name;
    bool ended = false;
    while (!m_master->Eof() && !ended) {
        m_masterRow.clear();
        for (int i = 0; i < m_master->FieldCount(); ++i)
            m_masterRow << m_master->AsString(i);
        ended = !perParent();
        if (!ended)
            m_master->Next();
    }
    m_master->Close();
    return !ended;
}

TDataGenRunResult TDataGenRunner::Run(const TDataGenJob &job, int commitEvery,
                                      const TDataGenHooks &hooks)
{
    TDataGenRunResult result;
    bool ignoreErrors = false;
    // Both batch forms are tried only when batching is on, and each is switched off for the rest
    // of the run once the server or driver refuses it.
    bool chunks = m_batchRows > 1;
    bool arrays = m_batchRows > 1;
    qint64 failedRows = 0;
    // Caps rows per statement so bound values stay within kMaxChunkParams: with 400 parameters per
    // row, 30000 / 400 = 75 rows even for a batch size of 100; a row of more than 30000 parameters
    // still goes alone.
    const qint64 perChunk = std::min<qint64>(
        m_batchRows, std::max<qint64>(kMaxChunkParams / std::max<qsizetype>(
                                                            m_insert.ParamColumns.size(), 1),
                                      1));
    QList<QVariantList> pending; // drawn rows not yet sent
    const auto log = [&](const QString &line) {
        if (hooks.Log)
            hooks.Log(line);
    };
    // True only when the hook asks to stop; everything since the last commit is rolled back, so
    // callers must return at once.
    const auto escaped = [&] {
        if (!hooks.Escape || !hooks.Escape())
            return false;
        m_session.ExecSQL(QStringLiteral("ROLLBACK"));
        log(QString());
        log(QStringLiteral("処理を中断しました。"));
        log(QString());
        log(QStringLiteral("データ作成処理が終了しました。"));
        result.Escaped = true;
        return true;
    };
    // Inserted counts only rows the server took, so commits land exactly on multiples of
    // commitEvery.
    const auto commitCheck = [&] {
        if (DataGenCommitAfterRow(result.Inserted, commitEvery)) {
            m_session.ExecSQL(QStringLiteral("COMMIT"));
            log(QString::number(result.Inserted) + QStringLiteral(" 件のデータを確定"));
        }
    };
    // One row on its own, with the question after a failure; false when the user stops.
    const auto singleRow = [&](const QVariantList &values) {
        bool goOn = true;
        try {
            execValues(values);
            ++result.Inserted;
        } catch (const std::exception &e) {
            ++failedRows;
            // Each line of the driver's message is logged on its own, without a trailing carriage
            // return.
            for (const QString &line : QString::fromUtf8(e.what()).split(u'\n'))
                log(line.endsWith(u'\r') ? line.chopped(1) : line);
            // Once the box is ticked later failures are only logged; without an AskContinue hook
            // the first failure stops the run.
            if (!ignoreErrors) {
                bool tick = false;
                goOn = hooks.AskContinue ? hooks.AskContinue(tick) : false;
                ignoreErrors = tick;
            }
        }
        commitCheck();
        if (!goOn)
            result.Stopped = true;
        return goOn;
    };
    // Sends the drawn rows as one statement (or one array); a failed one is replayed row by
    // row from the first row the driver did not report as done, so each error is told for its
    // own row.
    const auto flush = [&] {
        if (pending.isEmpty())
            return true;
        qint64 done = 0;
        bool sent = false;
        bool chunkFailed = false;
        // A single pending row never takes a batch form; it goes through singleRow below.
        if (pending.size() > 1 && chunks) {
            try {
                execChunk(pending);
                sent = true;
            } catch (const std::exception &) {
                chunkFailed = true;
            }
        } else if (pending.size() > 1 && arrays) {
            try {
                // false switches arrays off for later flushes; done is how many leading rows the
                // driver reports as in, and the replay starts after them. A throw leaves arrays
                // on.
                arrays = m_exec->ExecArray(pending, &done);
                sent = arrays;
            } catch (const std::exception &) {
            }
        }
        // makeRow never lets pending cross a commit point, so one check after the whole batch is
        // enough.
        if (sent) {
            result.Inserted += pending.size();
            commitCheck();
        } else {
            result.Inserted += done;
            const qint64 failedBefore = failedRows;
            for (qsizetype i = done; i < pending.size(); ++i) {
                // A stop drops the rows not yet tried and ends the run.
                if (!singleRow(pending[i])) {
                    pending.clear();
                    return false;
                }
            }
            // Every row of a failed chunk went in alone: the server does not take the form.
            if (chunkFailed && failedRows == failedBefore)
                chunks = false;
        }
        pending.clear();
        return true;
    };
    // Rows gather up to the next commit point (or the batch size) and go together.
    const auto makeRow = [&](qint64 row) {
        pending << drawRow(row);
        // room is how many rows fit before the batch limit or the next commit point: with
        // commitEvery 250, 200 inserted and perChunk 100, room = min(100, 250 - 200) = 50, and the
        // commit lands on 250.
        qint64 room = perChunk;
        if (commitEvery > 0)
            room = std::min<qint64>(room, commitEvery - result.Inserted % commitEvery);
        if (pending.size() >= std::max<qint64>(room, 1))
            return flush();
        return true;
    };

    if (!job.ParentMode) {
        for (qint64 row = 0; row < job.Count; ++row) {
            // Escape is looked at between batches.
            if (pending.isEmpty() && escaped())
                return result;
            if (!makeRow(row))
                break;
        }
    } else {
        // Escape is tested once per parent row; a stop in makeRow ends that parent's children
        // through DataGenForEachChild, then the parent loop through Stopped.
        parentRows(job, [&] {
            if (pending.isEmpty() && escaped())
                return false;
            DataGenForEachChild(job.CountFrom, job.CountTo, m_rnd, makeRow);
            return !result.Stopped;
        });
        if (result.Escaped)
            return result;
    }
    // The last short batch goes out unless the user stopped; the final commit then covers the rows
    // past the last commit point.
    if (!result.Stopped)
        flush();
    if (DataGenFinalCommit(result.Inserted, commitEvery)) {
        m_session.ExecSQL(QStringLiteral("COMMIT"));
        log(QString::number(result.Inserted) + QStringLiteral(" 件のデータを確定"));
    }
    log(QString());
    log(QStringLiteral("データ作成処理が終了しました。"));
    return result;
}

// No batching, no commits and no error handling: the first failing statement's exception leaves
// this function. In plain mode Escape is never tested and rows stop at the smaller of Count and
// limit.
qint64 TDataGenRunner::RunTest(const TDataGenJob &job, qint64 limit, const TDataGenHooks &hooks)
{
    qint64 inserted = 0;
    if (!job.ParentMode) {
        for (qint64 row = 0; row < job.Count && row < limit; ++row) {
            InsertRow(row);
            ++inserted;
        }
        return inserted;
    }
    parentRows(job, [&] {
        if (inserted >= limit || (hooks.Escape && hooks.Escape()))
            return false;
        DataGenForEachChild(job.CountFrom, job.CountTo, m_rnd, [&](qint64 row) {
            InsertRow(row);
            return ++inserted < limit;
        });
        return inserted < limit;
    });
    return inserted;
}

// Link and parent queries are released; the insert statements are only closed and stay until the
// next Prepare or destruction.
void TDataGenRunner::Close()
{
    if (m_links)
        m_links->Close();
    m_links.reset();
    if (m_master)
        m_master->Close();
    m_master.reset();
    if (m_exec)
        m_exec->Close();
    if (m_chunk)
        m_chunk->Close();
}

// The copy's name is fixed here from now, so Create and Drop use the same one.
TDataGenTestCopy::TDataGenTestCopy(HiRDBSession &session, const QString &schema,
                                   const QString &table, const QDateTime &now)
    : m_session(session)
    , m_schema(schema)
    , m_table(table)
    , m_qualified(DataGenTarget(schema, DataGenCopyName(table, now)))
{}

TDataGenTestCopy::~TDataGenTestCopy()
{
    Drop();
}

// Columns are read by schema and table and trimmed; pending work is committed before the CREATE,
// and the CREATE is committed right after.
void TDataGenTestCopy::Create()
{
    QList<TDataGenCopyColumn> columns;
    TluSQLQuery &q = m_session.OpenSQLParams(DataGenCopyColumnsSQL(), {m_schema, m_table});
    while (!q.Eof()) {
        columns.append({q.AsString(1).trimmed(), q.AsString(2).trimmed(), q.AsString(3).trimmed(),
                        q.AsString(4).trimmed(), q.AsString(5).trimmed()});
        q.Next();
    }
    q.Close();
    const QString sql = DataGenCreateCopySQL(m_qualified, columns);
    m_session.ExecSQL(QStringLiteral("COMMIT"));
    m_session.ExecSQL(sql);
    // Set only after the CREATE succeeded, so a failed Create never leads Drop to drop a table it
    // did not make.
    m_created = true;
    m_session.ExecSQL(QStringLiteral("COMMIT"));
}

// Every statement's error is swallowed; the flag is cleared so an explicit Drop and then the
// destructor drop only once.
void TDataGenTestCopy::Drop()
{
    const auto quietly = [this](const QString &sql) {
        try {
            m_session.ExecSQL(sql);
        } catch (const std::exception &) {
        }
    };
    quietly(QStringLiteral("COMMIT"));
    if (m_created) {
        quietly(QStringLiteral("DROP TABLE ") + m_qualified);
        m_created = false;
    }
    quietly(QStringLiteral("COMMIT"));
}
