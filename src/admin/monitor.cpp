#include "admin/monitor.h"

#include "admin/adminlistings.h"
#include "admin/rdareas.h"

#include <algorithm>

namespace {

const QString kOther = QStringLiteral("その他");
constexpr int kLockHoldColumn = 9; // "排他保持" of LockColumns()
constexpr int kStatusColumn = 0;   // "ステータス" of SessionColumns()

} // namespace

QStringList MonitorStates()
{
    return {QStringLiteral("稼働中"), QStringLiteral("起動中"), QStringLiteral("停止中"), kOther};
}

QStringList MonitorLockKinds()
{
    return {QStringLiteral("保持"), QStringLiteral("待ち")};
}

qint64 ReadStatementCount(const QStringList &lines)
{
    qint64 total = -1;
    for (const QString &line : lines) {
        const QStringList f = line.simplified().split(u' ', Qt::SkipEmptyParts);
        bool ok = false;
        const qint64 n = f.size() == 2 ? f[1].toLongLong(&ok) : 0;
        if (ok && n >= 0)
            total = std::max<qint64>(total, 0) + n;
    }
    return total;
}

MonitorSample ReadMonitorSample(const MonitorListings &l, const QDateTime &time)
{
    MonitorSample s;
    s.Time = time;
    const QStringList states = MonitorStates();
    s.Sessions = QList<int>(states.size(), 0);
    for (const QStringList &row : ReadSessionList(l.Processes, l.Activity)) {
        const qsizetype at = states.indexOf(row.value(kStatusColumn));
        ++s.Sessions[at >= 0 ? at : states.size() - 1];
    }
    for (const QStringList &row : ReadLockList(l.Locks)) {
        if (row.value(kLockHoldColumn) == u"Y")
            ++s.LocksHeld;
        else
            ++s.LocksWaited;
    }
    for (const QStringList &f : ListingFields(l.Areas)) {
        bool unusedOk = false, totalOk = false;
        const qint64 unused = f.value(3).toLongLong(&unusedOk);
        const qint64 total = f.value(4).toLongLong(&totalOk);
        if (f.value(0).isEmpty() || !unusedOk || !totalOk || total < 0 || unused < 0)
            continue;
        s.Areas.append({f.value(0), std::max<qint64>(0, total - unused), total});
    }
    std::stable_sort(s.Areas.begin(), s.Areas.end(), [](const MonitorArea &a, const MonitorArea &b) {
        if (a.Ratio() != b.Ratio())
            return a.Ratio() > b.Ratio();
        return a.Name < b.Name;
    });
    s.Statements = ReadStatementCount(l.Statements);
    return s;
}

double StatementsPerSecond(const MonitorSample &before, const MonitorSample &after)
{
    if (before.Statements < 0 || after.Statements < 0 || after.Statements < before.Statements)
        return -1;
    const qint64 ms = before.Time.msecsTo(after.Time);
    if (ms <= 0)
        return -1;
    return double(after.Statements - before.Statements) * 1000.0 / double(ms);
}

void MonitorHistory::Add(const MonitorSample &sample)
{
    m_samples << sample;
    while (m_samples.size() > m_keep)
        m_samples.removeFirst();
}

void MonitorHistory::Clear()
{
    m_samples.clear();
}

QList<QPointF> MonitorHistory::RatePoints() const
{
    QList<QPointF> points;
    for (int i = 1; i < m_samples.size(); ++i) {
        const double rate = StatementsPerSecond(m_samples[i - 1], m_samples[i]);
        if (rate >= 0)
            points << QPointF(double(m_samples.first().Time.msecsTo(m_samples[i].Time)) / 1000.0,
                              rate);
    }
    return points;
}

MonitorFilter SessionFilter(int state)
{
    return {QStringLiteral("AdminSession"), QStringLiteral("lstSession"), kStatusColumn,
            MonitorStates().value(state)};
}

MonitorFilter LockFilter(int kind)
{
    return {QStringLiteral("AdminLock"), QStringLiteral("lstLock"), kLockHoldColumn,
            kind == 0 ? QStringLiteral("Y") : QStringLiteral("N")};
}

MonitorFilter AreaFilter(const QString &area)
{
    return {QStringLiteral("AdminStorage"), QStringLiteral("lstTBS"), 0, area};
}

bool MonitorRowMatches(const MonitorFilter &f, const QStringList &row)
{
    const QString cell = row.value(f.Column);
    if (f.Action == u"AdminSession" && f.Value == kOther)
        return !MonitorStates().mid(0, 3).contains(cell);
    if (f.Action == u"AdminLock" && f.Value == u"N")
        return cell != u"Y"; // counted as waited whatever else it says
    return cell == f.Value;
}
