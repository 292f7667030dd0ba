// bench_tools_datagen MODE ROWS: MODE "generator" (the generator as it runs), "single" (one
// INSERT per row), "multirow" (the generator's rows, drawn beforehand, as hand-written
// multi-row INSERTs of literals, one per commit interval, each committed), "series" (INSERT ...
// SELECT generate_series, the server's floor) or "draw" (the values only, nothing sent).
// DATAGEN_COMMIT sets the commit interval (default DataGenCommit). Prints
// "mode=... rows=... seconds=... rows_per_s=...". The logon comes from LUMARA_TEST_DSN/USER/
// PASSWORD; the table SCOTT.LU_BENCH_DATAGEN is made anew each run and dropped after.
#include "base/globals.h"
#include "session/dhirdb.h"
#include "session/quoting.h"
#include "tools/datagen.h"
#include "tools/datagenrun.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

const char *kCreate = "CREATE TABLE SCOTT.LU_BENCH_DATAGEN (ID INTEGER NOT NULL PRIMARY KEY, "
                      "NAME VARCHAR(20), AMOUNT DECIMAL(9,2), AT TIMESTAMP(0), DAY DATE, "
                      "CODE CHAR(8), QTY INTEGER, MAIL VARCHAR(30))";
const char *kSeries = "INSERT INTO SCOTT.LU_BENCH_DATAGEN SELECT g, 'N' || g, g % 1000 + 0.5, "
                      "TIMESTAMP '2024-03-30 00:00:01' + g * INTERVAL '1 second', "
                      "DATE '2024-03-30' + g % 365, lpad(g::text, 8, '0'), g % 97, "
                      "'m' || g || '@example.jp' FROM generate_series(1, %1) g";

std::vector<TColParams> rules(HiRDBSession &session)
{
    std::vector<TColParams> cols;
    TluSQLQuery &q = session.OpenSQLParams(
        DataGenColumnQuerySQL(), {QStringLiteral("SCOTT"), QStringLiteral("LU_BENCH_DATAGEN")});
    for (; !q.Eof(); q.Next())
        cols.push_back(
            DataGenColumnFromRow({q.AsString(0), q.AsString(1), q.AsString(2), q.AsString(3),
                                  q.AsString(4), q.AsString(5), q.AsString(6)}));
    q.Close();
    const QDateTime start(QDate(2024, 3, 30), QTime(0, 0));
    for (TColParams &c : cols)
        DataGenSetDefaultRule(c, c.IsKey, start);
    // Every column gets a value: the defaults leave the nullable non-text columns out.
    cols[2].SetType = dgRandomNumber;
    cols[3].SetType = dgDateSequence;
    cols[3].DateFrom = start;
    cols[4].SetType = dgRandomDate;
    cols[4].DateFrom = start;
    cols[4].DateTo = start.addDays(365);
    cols[6].SetType = dgRandomNumber;
    cols[6].Marume = 1; // whole numbers: without a unit the draw may hold decimals
    cols[7].StrType = dgsMail;
    return cols;
}

// A drawn value as a literal: numbers as written, everything else quoted (the server reads
// the text in the column's type).
QString literal(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return v.toString();
    case QMetaType::QDate:
        return QuoteStr(v.toDate().toString(Qt::ISODate));
    case QMetaType::QTime:
        return QuoteStr(v.toTime().toString(QStringLiteral("HH:mm:ss")));
    case QMetaType::QDateTime:
        return QuoteStr(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    default:
        return QuoteStr(v.toString());
    }
}

// The rows in statements of `chunk` rows each, written out as literals.
QStringList multiRowStatements(const std::vector<TColParams> &cols, qint64 rows, int chunk)
{
    const QString head =
        DataGenInsertStatement(
            DataGenTarget(QStringLiteral("SCOTT"), QStringLiteral("LU_BENCH_DATAGEN")), cols)
            .SQL.section(QStringLiteral(" VALUES "), 0, 0) +
        QStringLiteral(" VALUES ");
    QStringList statements;
    QString sql;
    for (qint64 row = 0; row < rows; ++row) {
        QStringList values;
        for (const QVariant &v : DataGenRowValues(cols, row, DataGenDefaultRandom()))
            values << literal(v);
        sql += (sql.isEmpty() ? head : QStringLiteral(", ")) + u'(' +
               values.join(QStringLiteral(", ")) + u')';
        if ((row + 1) % chunk == 0 || row + 1 == rows) {
            statements << sql;
            sql.clear();
        }
    }
    return statements;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("generator");
    const qint64 rows = argc > 2 ? QByteArray(argv[2]).toLongLong() : 100000;
    Option.AutoCommit = false;
    if (qEnvironmentVariableIsSet("DATAGEN_COMMIT"))
        Option.DataGenCommit = qEnvironmentVariableIntValue("DATAGEN_COMMIT");
    HiRDBSession session;
    session.Open({qEnvironmentVariable("LUMARA_TEST_USER"),
                  qEnvironmentVariable("LUMARA_TEST_PASSWORD"),
                  qEnvironmentVariable("LUMARA_TEST_DSN"), QString(), QString()});
    const auto drop = [&] {
        try {
            session.ExecSQL(QStringLiteral("DROP TABLE SCOTT.LU_BENCH_DATAGEN"));
        } catch (const std::exception &) {
        }
        session.ExecSQL(QStringLiteral("COMMIT"));
    };
    drop();
    session.ExecSQL(QString::fromLatin1(kCreate));
    session.ExecSQL(QStringLiteral("COMMIT"));

    QElapsedTimer timer;
    qint64 inserted = 0;
    if (mode == QLatin1StringView("draw")) {
        // The values alone, nothing sent: what the generator itself costs.
        std::vector<TColParams> cols = rules(session);
        timer.start();
        qint64 cells = 0;
        for (qint64 row = 0; row < rows; ++row)
            cells += DataGenRowValues(cols, row, DataGenDefaultRandom()).size();
        inserted = rows;
        const double seconds = timer.nsecsElapsed() / 1e9;
        drop();
        std::printf("mode=draw rows=%lld cells=%lld seconds=%.3f rows_per_s=%.0f\n", rows, cells,
                    seconds, rows / seconds);
        return 0;
    }
    if (mode == QLatin1StringView("series")) {
        timer.start();
        session.ExecSQL(QString::fromLatin1(kSeries).arg(rows));
        session.ExecSQL(QStringLiteral("COMMIT"));
        inserted = rows;
    } else if (mode == QLatin1StringView("multirow")) {
        const QStringList statements =
            multiRowStatements(rules(session), rows, std::max(Option.DataGenCommit, 1));
        // Straight to the connection as the generator's statements go (the session's own
        // ExecSQL adds the compatibility trace where it is on).
        TluSQLQuery exec(&session.dmHiRDB->Connection);
        exec.SetParamCheck(false);
        timer.start();
        for (const QString &sql : statements) {
            exec.SetSQL(sql);
            exec.ExecSQL();
            session.ExecSQL(QStringLiteral("COMMIT"));
        }
        exec.Close();
        inserted = rows;
    } else {
        std::vector<TColParams> cols = rules(session);
        TDataGenRunner runner(session, cols, DataGenDefaultRandom());
        if (mode == QLatin1StringView("single"))
            runner.SetBatchRows(1);
        TDataGenJob job;
        job.Count = rows;
        timer.start();
        runner.Prepare(DataGenTarget(QStringLiteral("SCOTT"), QStringLiteral("LU_BENCH_DATAGEN")));
        TDataGenHooks hooks;
        // A failed row is told and ends the run: a benchmark has no one to ask.
        hooks.Log = [](const QString &line) {
            if (!line.isEmpty() && !line.endsWith(QStringLiteral("件のデータを確定")) &&
                line != QStringLiteral("データ作成処理が終了しました。"))
                std::fprintf(stderr, "%s\n", qPrintable(line));
        };
        inserted = runner.Run(job, Option.DataGenCommit, hooks).Inserted;
        runner.Close();
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    TluSQLQuery &q = session.OpenSQL(QStringLiteral("SELECT COUNT(*) FROM SCOTT.LU_BENCH_DATAGEN"));
    const qint64 counted = q.AsString(0).toLongLong();
    q.Close();
    drop();
    session.Close();
    std::printf("mode=%s rows=%lld counted=%lld commit_every=%d seconds=%.3f rows_per_s=%.0f\n",
                qPrintable(mode), inserted, counted, Option.DataGenCommit, seconds,
                inserted / seconds);
    return counted == rows ? 0 : 1;
}
