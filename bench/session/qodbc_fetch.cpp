#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <cstdio>
#include <vector>

// Usage: bench_session_qodbc [--keep] SQL
// Peer of bench_session_fetch: the same query through Qt's ODBC driver (QODBC, package
// libqt6sql6-odbc) on the same data source, forward only, every value read as its QVariant.
// With --keep every row's values are kept, as a result grid keeps them. Prints rows and the
// seconds the fetch took. Logon from LUMARA_TEST_DSN, LUMARA_TEST_USER, LUMARA_TEST_PASSWORD.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool keep = argc == 3 && qstrcmp(argv[1], "--keep") == 0;
    if (argc != (keep ? 3 : 2)) {
        std::fprintf(stderr, "usage: bench_session_qodbc [--keep] SQL\n");
        return 2;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"));
    if (!db.isValid()) {
        std::fprintf(stderr, "bench_session_qodbc: the QODBC driver is not installed\n");
        return 1;
    }
    db.setDatabaseName(qEnvironmentVariable("LUMARA_TEST_DSN")); // a data source name
    if (!db.open(qEnvironmentVariable("LUMARA_TEST_USER"),
                 qEnvironmentVariable("LUMARA_TEST_PASSWORD"))) {
        std::fprintf(stderr, "bench_session_qodbc: %s\n",
                     qPrintable(db.lastError().text()));
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    long long rows = 0;
    std::vector<QVariantList> kept;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QString::fromLocal8Bit(argv[argc - 1]))) {
            std::fprintf(stderr, "bench_session_qodbc: %s\n", qPrintable(q.lastError().text()));
            return 1;
        }
        const int columns = q.record().count();
        while (q.next()) {
            ++rows;
            QVariantList values;
            values.reserve(columns);
            for (int c = 0; c < columns; ++c)
                values.append(q.value(c));
            if (keep)
                kept.push_back(std::move(values));
        }
    }
    std::printf("rows=%lld fetch_seconds=%.3f\n", rows, double(timer.nsecsElapsed()) / 1e9);
    return 0;
}
