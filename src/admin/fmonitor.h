#pragma once

#include "admin/listingwindow.h"
#include "admin/monitor.h"

#include <QTimer>

class QBarCategoryAxis;
class QBarSeries;
class QBarSet;
class QChartView;
class QHorizontalStackedBarSeries;
class QLineSeries;
class QProcess;
class QSpinBox;
class QValueAxis;

// "モニター": charts of the server that refresh on an interval the user sets (and pause):
// sessions by state, locks held and waited for, RD area usage (fullest first) and
// statements per second, from the listings the session, lock and RD area windows read. A
// click on a bar or point opens that list window showing the matching rows only.
class TfrmMonitor : public TfrmListingWindow
{
    Q_OBJECT
public:
    explicit TfrmMonitor(QWidget *owner);
    ~TfrmMonitor() override;

    // Reads the listings and shows the sample; a failing command pauses the monitor. The
    // commands run in the helper program while the window goes on (without the helper, here
    // and now); a refresh under way is not started again.
    void Refresh() override;
    bool Refreshing() const;
    // Waits for a refresh under way; false when it did not end in time.
    bool WaitForRefresh(int ms);
    // The user-interface thread's time of the last refresh (starting the helper, and reading
    // its answer into the charts), in nanoseconds.
    qint64 LastRefreshNs() const { return m_lastRefreshNs; }
    // The helper program: beside the program, or in ../libexec/lumara; "" when it is not there.
    static QString ListingProgram();
    // Runs the listing commands of a refresh; a failure is shown and gives false.
    bool ReadListings(MonitorListings &listings);
    // The charts of a sample (the part of a refresh after the commands).
    void ShowSample(const MonitorSample &sample);
    void SetPaused(bool paused);
    bool Paused() const;
    void SetInterval(int seconds);
    int Interval() const;
    // Opens the list window of the filter on this session with only the matching rows shown.
    void OpenFiltered(const MonitorFilter &filter);
    void BeforeClose() override;

    const MonitorHistory &History() const { return m_history; }
    QTimer *Timer() { return &m_timer; }

    QToolButton *btnRefresh = nullptr;
    QToolButton *btnPause = nullptr;
    QToolButton *btnExit = nullptr;
    QSpinBox *spnInterval = nullptr;
    QChartView *chtSession = nullptr;
    QChartView *chtLock = nullptr;
    QChartView *chtArea = nullptr;
    QChartView *chtRate = nullptr;
    QBarSeries *serSession = nullptr;
    QBarSeries *serLock = nullptr;
    QHorizontalStackedBarSeries *serArea = nullptr;
    QLineSeries *serRate = nullptr;

private:
    void tick();
    void listingFinished();

    QTimer m_timer;
    QProcess *m_listing = nullptr;
    qint64 m_startNs = 0;
    qint64 m_lastRefreshNs = 0;
    MonitorHistory m_history;
    QStringList m_areaNames; // the area bars, top to bottom as the sample ordered them
    QBarSet *m_sessionSet = nullptr;
    QBarSet *m_lockSet = nullptr;
    QBarSet *m_usedSet = nullptr;
    QBarSet *m_freeSet = nullptr;
    QBarCategoryAxis *m_areaAxis = nullptr;
    QValueAxis *m_sessionValues = nullptr;
    QValueAxis *m_lockValues = nullptr;
    QValueAxis *m_areaValues = nullptr;
    QValueAxis *m_rateX = nullptr;
    QValueAxis *m_rateY = nullptr;
};

// How many areas the usage chart shows (the fullest).
inline constexpr int kMonitorAreaBars = 12;

void InstallMonitorWindow();
