#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// How often ANALYZE has run on a table of the demo schema scott, read with psql (the env
// script's logon) so that what the command server did is checked from outside; -1 on failure.
inline int AnalyzeCount(const QString &table)
{
    QProcess psql;
    psql.start(QStringLiteral("psql"),
               {QStringLiteral("-XAtq"), QStringLiteral("-c"),
                QStringLiteral("SELECT pg_stat_clear_snapshot(); SELECT analyze_count FROM "
                               "pg_stat_all_tables WHERE schemaname = 'scott' AND relname = '%1'")
                    .arg(table)});
    if (!psql.waitForFinished(30000) || psql.exitCode() != 0)
        return -1;
    const QList<QByteArray> lines = psql.readAllStandardOutput().trimmed().split('\n');
    bool ok = false;
    const int n = lines.last().trimmed().toInt(&ok);
    return ok ? n : -1;
}
