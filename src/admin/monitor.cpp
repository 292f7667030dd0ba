/*
 * Turns the live monitor's listings into samples and chart data, and carries them between the
 * window and the helper process. MonitorCommands gives the five listing commands, and
 * ListingRequestText writes the helper's request. ReadListingAnswer parses the helper's answer,
 * and ListingsFromResults maps its results back by position, so the command order and the field
 * order there must match. ReadMonitorSample counts sessions by state, locks held or waited, and
 * the fill of each area. MonitorHistory keeps the recent samples for the statement-rate chart, and
 * the filters pick the rows of a listing window that a chart entry stands for.
 */
#include "admin/monitor.h"

#include "admin/adminlistings.h"
#include "admin/rdareas.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

const QString kOther = QStringLiteral("その他");
constexpr int kLockHoldColumn = 9; // "排他保持" of LockColumns()
constexpr int kStatusColumn = 0;   // "ステータス" of SessionColumns()

} // namespace

QStringList MonitorStates()
{
    // The last entry is the catch-all state. ReadMonitorSample and MonitorRowMatches both rely on
    // it being last, after the three named states.
    return {QStringLiteral("稼働中"), QStringLiteral("起動中"), QStringLiteral("停止中"), kOther};
}

QStringList MonitorLockKinds()
{
    return {QStringLiteral("保持"), QStringLiteral("待ち")};
}

qint64 ReadStatementCount(const QStringList &lines)
{
    // The total starts at -1, so a listing without any readable count differs from zero. Only
    // lines of exactly two fields with a non-negative integer second field count: "A 3" and "B 4"
    // give 7, and a line of any other shape is skipped.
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
        // A state not found in the list is counted in the last, catch-all bucket.
        const qsizetype at = states.indexOf(row.value(kStatusColumn));
        ++s.Sessions[at >= 0 ? at : states.size() - 1];
    }
    for (const QStringList &row : ReadLockList(l.Locks)) {
        // Any cell other than "Y", an empty one included, counts as waited.
        if (row.value(kLockHoldColumn) == u"Y")
            ++s.LocksHeld;
        else
            ++s.LocksWaited;
    }
    for (const QStringList &f : ListingFields(l.Areas)) {
        bool unusedOk = false, totalOk = false;
        // Fields 3 and 4 are the unused and total counts. Rows with no name, a non-number or a
        // negative count are skipped. The used count is clamped at zero: total 100 with unused 120
        // gives 0.
        const qint64 unused = f.value(3).toLongLong(&unusedOk);
        const qint64 total = f.value(4).toLongLong(&totalOk);
        if (f.value(0).isEmpty() || !unusedOk || !totalOk || total < 0 || unused < 0)
            continue;
        s.Areas.append({f.value(0), std::max<qint64>(0, total - unused), total});
    }
    // Higher Ratio comes first, and equal ratios fall back to name order; the stable sort keeps
    // equal entries in listing order.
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
    // -1 means there is no rate: a missing count, a count that went down, or a sample that is not
    // later in time. 100 then 160 statements over 3000 ms give 20 per second.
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
    // Once more than m_keep samples are held, the oldest are dropped first.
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
    // x is the number of seconds since the first kept sample, so the axis shifts as old samples
    // drop. A pair without a rate leaves no point.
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
    // value() gives an empty string for an out-of-range state, and that filter then matches only
    // empty cells.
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
    // The catch-all state matches any cell outside the three named states, which agrees with how
    // ReadMonitorSample counted the row.
    if (f.Action == u"AdminSession" && f.Value == kOther)
        return !MonitorStates().mid(0, 3).contains(cell);
    if (f.Action == u"AdminLock" && f.Value == u"N")
        return cell != u"Y"; // counted as waited whatever else it says
    return cell == f.Value;
}

QList<QPair<QString, QString>> MonitorCommands()
{
    // The order matters: ListingsFromResults reads the results by position as processes, activity,
    // locks, areas and statements.
    return {{QStringLiteral("pdls"), QStringLiteral("-d;prc")},
            {QStringLiteral("pdls"), QStringLiteral("-d;act")},
            {QStringLiteral("pdls"), QStringLiteral("-d;lck")},
            {QStringLiteral("pddbls"), PddblsArguments(false)},
            {QStringLiteral("pdls"), QStringLiteral("-d;sql")}};
}

namespace {

// A value on one line: line breaks and tabs would change the request's shape.
QString oneLine(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    text.replace(u'\t', u' ');
    return text;
}

} // namespace

QString ListingRequestText(const QString &user, const QString &password, const QString &host,
                           const QString &port, const QList<QPair<QString, QString>> &commands)
{
    // The first four lines are user, password, host and port. Then each command takes one line,
    // with a tab between the command and its arguments; two commands give six lines.
    QString text = oneLine(user) + u'\n' + oneLine(password) + u'\n' + oneLine(host) + u'\n' +
                   oneLine(port) + u'\n';
    for (const auto &c : commands)
        text += oneLine(c.first) + u'\t' + oneLine(c.second) + u'\n';
    return text;
}

bool ReadListingRequest(const QString &text, ListingRequest &r)
{
    QStringList lines = text.split(u'\n');
    // The final line end leaves an empty last piece, which is dropped here. A command line with no
    // tab, or with a tab at its start (an empty command), rejects the whole request.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() < 4)
        return false;
    r = ListingRequest{lines[0], lines[1], lines[2], lines[3], {}};
    for (qsizetype i = 4; i < lines.size(); ++i) {
        const qsizetype tab = lines[i].indexOf(u'\t');
        if (tab <= 0)
            return false;
        r.Commands.append({lines[i].left(tab), lines[i].mid(tab + 1)});
    }
    return true;
}

QString ListingAnswerText(const QList<ListingResult> &results)
{
    QString text;
    for (const ListingResult &r : results) {
        // Each block is a head "#code count", then count lines, then one message line only when
        // the code is not 0. Code 0 with two lines gives "#0 2" and the two lines; code 1 with
        // none gives "#1 0" and the message.
        text += u'#' + QString::number(r.Code) + u' ' + QString::number(r.Lines.size()) + u'\n';
        for (const QString &line : r.Lines)
            text += oneLine(line) + u'\n';
        if (r.Code != 0)
            text += oneLine(r.Message) + u'\n';
    }
    return text;
}

QList<ListingResult> ReadListingAnswer(const QString &text)
{
    // Parsing stops at the first line that is not a head, or at a block that is cut short, and
    // returns the complete blocks before it. ListingsFromResults then gives empty lines for each
    // missing position.
    static const QRegularExpression head(QStringLiteral("^#(-?[0-9]+) ([0-9]+)$"));
    const QStringList lines = text.split(u'\n');
    QList<ListingResult> results;
    qsizetype i = 0;
    while (i < lines.size()) {
        const QRegularExpressionMatch m = head.match(lines[i]);
        if (!m.hasMatch())
            break;
        ListingResult r;
        r.Code = m.captured(1).toInt();
        const qsizetype count = m.captured(2).toLongLong();
        // Traced for "#0 1\nA\n": the pieces are "#0 1", "A" and "", three in all; needed is 1,
        // and 0 + 1 + 1 = 2 is not above 2, so the block is read.
        const qsizetype needed = count + (r.Code != 0 ? 1 : 0);
        // Each line of the block is followed by a line end, so the last piece is not one.
        if (i + 1 + needed > lines.size() - 1)
            break;
        r.Lines = lines.mid(i + 1, count);
        if (r.Code != 0)
            r.Message = lines[i + 1 + count];
        results << r;
        i += 1 + needed;
    }
    return results;
}

MonitorListings ListingsFromResults(const QList<ListingResult> &results)
{
    MonitorListings l;
    l.Processes = results.value(0).Lines;
    l.Activity = results.value(1).Lines;
    l.Locks = results.value(2).Lines;
    l.Areas = results.value(3).Lines;
    l.Statements = results.value(4).Lines;
    return l;
}

CountAxisScale CountScaleFor(int largest)
{
    // Aims 20% above the largest count, at least 1. It takes the first step of 1, 2 or 5 times a
    // power of ten that covers that value in five steps, then rounds the top up to a multiple of
    // the step. For 37: wanted is 45; steps 1, 2 and 5 are too small; step 10 covers it, since 45
    // ≤ 50; the top is (45 + 9) / 10 * 10 = 50. For 0, the loop never runs and the result is top
    // 1, step 1.
    const int wanted = std::max(1, int(std::ceil(std::max(0, largest) * 1.2)));
    int step = 1;
    for (int unit = 1; wanted > step * 5; unit *= 10) {
        for (const int m : {1, 2, 5}) {
            step = m * unit;
            if (wanted <= step * 5)
                break;
        }
    }
    return {(wanted + step - 1) / step * step, step};
}
