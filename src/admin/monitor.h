#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QString>
#include <QStringList>

// What the live monitor shows, without the window: one refresh reads the session, lock, RD
// area and statement listings (the same the list windows read) into a sample; the history
// of samples gives statements per second. The window turns these into chart series.

// The listings of one refresh, as the commands wrote them.
struct MonitorListings
{
    QStringList Processes;  // pdls -d prc
    QStringList Activity;   // pdls -d act
    QStringList Locks;      // pdls -d lck
    QStringList Areas;      // pddbls -r all -x
    QStringList Statements; // pdls -d sql
};

struct MonitorArea
{
    QString Name;
    qint64 Used = 0;
    qint64 Total = 0;
    // Used over total, 0 without a total.
    double Ratio() const { return Total > 0 ? double(Used) / double(Total) : 0.0; }
    bool operator==(const MonitorArea &) const = default;
};

struct MonitorSample
{
    QDateTime Time;
    // Sessions by state, in the order of MonitorStates().
    QList<int> Sessions;
    int LocksHeld = 0;
    int LocksWaited = 0;
    // The fullest areas first (equal ones by name).
    QList<MonitorArea> Areas;
    // The server's count of statements so far; -1 when the listing gave none.
    qint64 Statements = -1;
};

// The states a session is counted under: those of the session window, then "その他".
QStringList MonitorStates();
// The lock bars: "保持", "待ち".
QStringList MonitorLockKinds();

// The statement count of a "pdls -d sql" listing: the sum of the counts of its servers; -1
// when it has none.
qint64 ReadStatementCount(const QStringList &lines);
MonitorSample ReadMonitorSample(const MonitorListings &listings, const QDateTime &time);

// Statements per second between two samples; -1 when either has no count, the count went
// back (the server restarted) or no time passed.
double StatementsPerSecond(const MonitorSample &before, const MonitorSample &after);

// The samples of a monitor window: the last ones kept, the rate points for the chart.
class MonitorHistory
{
public:
    explicit MonitorHistory(int keep = 120)
        : m_keep(keep)
    {}
    void Add(const MonitorSample &sample);
    void Clear();
    const QList<MonitorSample> &Samples() const { return m_samples; }
    const MonitorSample *Last() const { return m_samples.isEmpty() ? nullptr : &m_samples.last(); }
    // (seconds since the first kept sample, statements per second), one point per pair of
    // samples that gives a rate.
    QList<QPointF> RatePoints() const;

private:
    int m_keep;
    QList<MonitorSample> m_samples;
};

// Which rows of a list window a click on a chart shows: those whose column holds value.
struct MonitorFilter
{
    QString Action; // the main window's action that opens the list window
    QString List;   // the object name of its list
    int Column = 0;
    QString Value;
    bool operator==(const MonitorFilter &) const = default;
};
// The filter of a session bar (index into MonitorStates()), a lock bar (0 held, 1 waited),
// an area bar.
MonitorFilter SessionFilter(int state);
MonitorFilter LockFilter(int kind);
MonitorFilter AreaFilter(const QString &area);
// Whether a row of the list passes the filter ("その他" passes the states not named).
bool MonitorRowMatches(const MonitorFilter &filter, const QStringList &row);

// The listing commands of one refresh, in order: (command, arguments).
QList<QPair<QString, QString>> MonitorCommands();

// The listings are run by a helper program (lumara-listing), so the user-interface thread
// does not wait for the commands. It reads its request from standard input: user, password,
// host and port on a line each, then one line per command, "command<TAB>arguments".
QString ListingRequestText(const QString &user, const QString &password, const QString &host,
                           const QString &port,
                           const QList<QPair<QString, QString>> &commands);
struct ListingRequest
{
    QString User, Password, Host, Port;
    QList<QPair<QString, QString>> Commands;
};
// False when the text has fewer than four lines or a command line without its tab.
bool ReadListingRequest(const QString &text, ListingRequest &request);

// What the helper writes for each command: "#<code> <line count>" then the listing's lines,
// and after a failure (code not 0) one line with the server's message.
struct ListingResult
{
    int Code = -1;
    QStringList Lines;
    QString Message;
    bool operator==(const ListingResult &) const = default;
};
QString ListingAnswerText(const QList<ListingResult> &results);
// The results in order; reading stops at the first damaged block (what was read is kept).
QList<ListingResult> ReadListingAnswer(const QString &text);
// The listings of a refresh from the helper's results (in MonitorCommands() order).
MonitorListings ListingsFromResults(const QList<ListingResult> &results);

// A count axis (sessions, locks): whole-number ticks only, at most five steps, its top above
// the largest count with room to spare.
struct CountAxisScale
{
    int Top = 1;
    int Step = 1;
};
CountAxisScale CountScaleFor(int largest);

// The refresh interval in seconds the user may set, and the default.
inline constexpr int kMonitorMinInterval = 2;
inline constexpr int kMonitorMaxInterval = 3600;
inline constexpr int kMonitorDefaultInterval = 10;
