#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A number about a table of the demo schema scott, read with psql (the env script's logon) so
// that what the command server did is checked from outside; -1 on failure. The query's last
// row is the number; %1 is the table.
inline int DemoTableNumber(const QString &query, const QString &table)
{
    QProcess psql;
    psql.start(QStringLiteral("psql"),
               {QStringLiteral("-XAtq"), QStringLiteral("-c"), query.arg(table)});
    if (!psql.waitForFinished(30000) || psql.exitCode() != 0)
        return -1;
    const QList<QByteArray> lines = psql.readAllStandardOutput().trimmed().split('\n');
    bool ok = false;
    const int n = lines.last().trimmed().toInt(&ok);
    return ok ? n : -1;
}

// How often ANALYZE has run on the table.
inline int AnalyzeCount(const QString &table)
{
    return DemoTableNumber(
        QStringLiteral("SELECT pg_stat_clear_snapshot(); SELECT analyze_count FROM "
                       "pg_stat_all_tables WHERE schemaname = 'scott' AND relname = '%1'"),
        table);
}

// How many columns of the table have optimizer statistics.
inline int StatisticsColumns(const QString &table)
{
    return DemoTableNumber(QStringLiteral("SELECT count(*) FROM pg_stats WHERE schemaname = "
                                          "'scott' AND tablename = '%1'"),
                           table);
}
