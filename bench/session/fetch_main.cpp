#include "session/dhirdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <cstdio>

// Usage: bench_session_fetch [--no-values] SQL
// Logs on with LUMARA_TEST_DSN, LUMARA_TEST_USER and LUMARA_TEST_PASSWORD, reads every value
// of every row of SQL (in place, as TluSQLQuery::Cell hands it out), and prints rows, a checksum
// and the seconds taken by the fetch alone. With --no-values only the rows are fetched: the
// floor that the driver sets.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool values = !(argc == 3 && qstrcmp(argv[1], "--no-values") == 0);
    if (argc != (values ? 2 : 3)) {
        std::fprintf(stderr, "usage: bench_session_fetch [--no-values] SQL\n");
        return 2;
    }
    const LogonValues logon{qEnvironmentVariable("LUMARA_TEST_USER"),
                            qEnvironmentVariable("LUMARA_TEST_PASSWORD"),
                            qEnvironmentVariable("LUMARA_TEST_DSN"), QString(), QString()};
    try {
        TluSQLConnection conn;
        conn.Open(LogonConnectionString(logon, false));
        TluSQLQuery q(&conn);
        q.SetParamCheck(false);
        q.SetSQL(QString::fromLocal8Bit(argv[argc - 1]));
        QElapsedTimer timer;
        timer.start();
        q.Open();
        qint64 rows = 0;
        qint64 checksum = 0;
        const int columns = q.FieldCount();
        for (; !q.Eof(); q.Next()) {
            ++rows;
            for (int c = 0; values && c < columns; ++c) {
                const TluCell v = q.Cell(c);
                switch (v.kind) {
                case TluCell::Integer:
                    checksum += v.integer;
                    break;
                case TluCell::Float:
                    checksum += qint64(v.real);
                    break;
                case TluCell::Utf8:
                case TluCell::Binary:
                    checksum += v.size + (v.size ? (unsigned char)v.data[v.size - 1] : 0);
                    break;
                case TluCell::Utf16:
                    checksum += v.size + (v.size ? reinterpret_cast<const char16_t *>(v.data)[v.size - 1] : 0);
                    break;
                default:
                    checksum += v.day + v.second + v.nanos;
                    break;
                }
            }
        }
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        q.Close();
        std::printf("rows=%lld checksum=%lld fetch_seconds=%.3f\n", rows, checksum, seconds);
    } catch (const EDatabaseError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
