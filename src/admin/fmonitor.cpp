/*
 * Runs the monitor window: four charts fed by periodic samples of the server's listings. A
 * repeating timer calls tick, which skips while paused, busy or already refreshing. Refresh either
 * runs the listing commands in-process or hands them to the helper program as one request, then
 * picks up its answer in listingFinished. Both paths end in ShowSample, which adds the sample to
 * the history and updates every bar set and axis. A failed command pauses the timer, and clicks on
 * chart elements open a list window filtered through OpenFiltered.
 */
#include "admin/fmonitor.h"

#include "admin/adminlistings.h"
#include "admin/rdareas.h"
#include "base/globals.h"
#include "base/luregistry.h"
#include "base/mainwindow.h"
#include "base/sessionwindow.h"
#include "base/openers.h"
#include "components/luforms.h"
#include "session/dhirdb.h"
#include "components/lusub.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QProcess>
#include <QScatterSeries>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString kSettingsKey = QStringLiteral("MONITOR");

// Builds an empty chart with no legend and no animation; callers add the series and axes, and turn
// the legend back on where they need it.
QChartView *newChart(QWidget *parent, const QString &name, const QString &title)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    chart->legend()->setVisible(false);
    chart->setAnimationOptions(QChart::NoAnimation);
    auto *view = new QChartView(chart, parent);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

// An upper bound for a count axis: a little above the largest value, at least 1.
// Whole numbers on a count axis: fractional ticks printed as "%d" read 0, 0, 1, 1, 2.
void setCountRange(QValueAxis *axis, int largest)
{
    // CountScaleFor picks the top and the tick step; anchoring dynamic ticks at 0 puts every tick
    // on a multiple of the step.
    const CountAxisScale scale = CountScaleFor(largest);
    axis->setRange(0, scale.Top);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(scale.Step);
}

} // namespace

TfrmMonitor::TfrmMonitor(QWidget *owner)
    : TfrmListingWindow(owner, QStringLiteral("モニター"), kSettingsKey, QSize(880, 560))
{
    setObjectName(QStringLiteral("frmMonitor"));
    btnRefresh = addButton(QStringLiteral("btnRefresh"), QStringLiteral("最新(&R)"));
    btnPause = addButton(QStringLiteral("btnPause"), QStringLiteral("一時停止(&P)"));
    btnPause->setCheckable(true);
    toolBar()->addSeparator();
    auto *label = new QLabel(QStringLiteral(" 更新間隔(秒) "), toolBar());
    toolBar()->addWidget(label);
    spnInterval = new QSpinBox(toolBar());
    spnInterval->setObjectName(QStringLiteral("spnInterval"));
    spnInterval->setRange(kMonitorMinInterval, kMonitorMaxInterval);
    toolBar()->addWidget(spnInterval);
    toolBar()->addSeparator();
    btnExit = addButton(QStringLiteral("btnExit"), QStringLiteral("終了(&X)"));

    auto *grid = new QGridLayout;
    chtSession = newChart(this, QStringLiteral("chtSession"), QStringLiteral("状態別セッション数"));
    chtLock = newChart(this, QStringLiteral("chtLock"), QStringLiteral("ロック数"));
    chtArea = newChart(this, QStringLiteral("chtArea"), QStringLiteral("RDエリア使用率"));
    chtRate = newChart(this, QStringLiteral("chtRate"), QStringLiteral("秒間SQL実行数"));
    grid->addWidget(chtSession, 0, 0);
    grid->addWidget(chtLock, 0, 1);
    grid->addWidget(chtArea, 1, 0);
    grid->addWidget(chtRate, 1, 1);
    static_cast<QVBoxLayout *>(layout())->addLayout(grid, 1);

    // Shared setup of the session and lock bar charts: a category axis along the bottom and a
    // count axis on the left. The count axis pointer is written back through values so ShowSample
    // can rescale it.
    auto barChart = [](QChartView *view, QBarSeries *series, QBarSet *set,
                       const QStringList &categories, QValueAxis *&values) {
        series->append(set);
        view->chart()->addSeries(series);
        auto *axis = new QBarCategoryAxis;
        axis->append(categories);
        view->chart()->addAxis(axis, Qt::AlignBottom);
        series->attachAxis(axis);
        values = new QValueAxis;
        values->setLabelFormat(QStringLiteral("%d"));
        setCountRange(values, 0);
        view->chart()->addAxis(values, Qt::AlignLeft);
        series->attachAxis(values);
    };
    serSession = new QBarSeries;
    m_sessionSet = new QBarSet(QStringLiteral("セッション"));
    // One zero per state, so the set has a value at every category index before the first sample
    // replaces them.
    for (qsizetype i = 0; i < MonitorStates().size(); ++i)
        *m_sessionSet << 0;
    barChart(chtSession, serSession, m_sessionSet, MonitorStates(), m_sessionValues);
    serLock = new QBarSeries;
    m_lockSet = new QBarSet(QStringLiteral("ロック"));
    *m_lockSet << 0 << 0;
    barChart(chtLock, serLock, m_lockSet, MonitorLockKinds(), m_lockValues);

    serArea = new QHorizontalStackedBarSeries;
    m_usedSet = new QBarSet(QStringLiteral("使用"));
    m_freeSet = new QBarSet(QStringLiteral("未使用"));
    m_freeSet->setColor(QColor(0xe0, 0xe0, 0xe0));
    serArea->append({m_usedSet, m_freeSet});
    chtArea->chart()->addSeries(serArea);
    chtArea->chart()->legend()->setVisible(true);
    chtArea->chart()->legend()->setAlignment(Qt::AlignBottom);
    m_areaAxis = new QBarCategoryAxis;
    // RD area names are short: cut to "..." they say nothing.
    m_areaAxis->setTruncateLabels(false);
    chtArea->chart()->addAxis(m_areaAxis, Qt::AlignLeft);
    serArea->attachAxis(m_areaAxis);
    m_areaValues = new QValueAxis;
    // Usage is plotted as percentages, so an area's used and free bars stack to this fixed 0 to
    // 100 range.
    m_areaValues->setRange(0, 100);
    m_areaValues->setLabelFormat(QStringLiteral("%d%%"));
    chtArea->chart()->addAxis(m_areaValues, Qt::AlignBottom);
    serArea->attachAxis(m_areaValues);

    serRate = new QLineSeries;
    serRate->setPointsVisible(true);
    chtRate->chart()->addSeries(serRate);
    m_rateX = new QValueAxis;
    m_rateX->setTitleText(QStringLiteral("経過秒数"));
    m_rateX->setLabelFormat(QStringLiteral("%d"));
    m_rateX->setRange(0, 60);
    m_rateY = new QValueAxis;
    m_rateY->setRange(0, 1);
    chtRate->chart()->addAxis(m_rateX, Qt::AlignBottom);
    chtRate->chart()->addAxis(m_rateY, Qt::AlignLeft);
    serRate->attachAxis(m_rateX);
    serRate->attachAxis(m_rateY);

    // The saved interval, if any, replaces the default; SetInterval clamps it before it reaches
    // the spin box and the timer.
    int interval = kMonitorDefaultInterval;
    if (Registry && Registry->OpenKey(QStringLiteral("GUI\\") + kSettingsKey, false)) {
        interval = Registry->ReadIntegerDef(QStringLiteral("Interval"), interval);
        Registry->CloseKey();
    }
    SetInterval(interval);

    connect(btnRefresh, &QToolButton::clicked, this, [this] { RunGuarded([this] { Refresh(); }); });
    connect(btnExit, &QToolButton::clicked, this, &QWidget::close);
    connect(btnPause, &QToolButton::toggled, this, [this](bool on) { SetPaused(on); });
    connect(spnInterval, &QSpinBox::valueChanged, this, [this](int s) { SetInterval(s); });
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    connect(serSession, &QBarSeries::clicked, this, [this](int index, QBarSet *) {
        RunGuarded([this, index] { OpenFiltered(SessionFilter(index)); });
    });
    connect(serLock, &QBarSeries::clicked, this, [this](int index, QBarSet *) {
        RunGuarded([this, index] { OpenFiltered(LockFilter(index)); });
    });
    connect(serArea, &QHorizontalStackedBarSeries::clicked, this, [this](int index, QBarSet *) {
        RunGuarded([this, index] {
            // A click index counts categories in axis order, which is the order m_areaNames was
            // built in; the bounds check drops an index with no name.
            if (index >= 0 && index < m_areaNames.size())
                OpenFiltered(AreaFilter(m_areaNames[index]));
        });
    });
    // The statements come from the running sessions.
    connect(serRate, &QLineSeries::clicked, this, [this](const QPointF &) {
        RunGuarded([this] { OpenFiltered(SessionFilter(0)); });
    });
    ObjectListChanged();
    // The timer repeats at the interval SetInterval gave it, and each timeout calls tick.
    m_timer.start();
}

void TfrmMonitor::SetInterval(int seconds)
{
    // Values from the registry or from callers are clamped to the spin box's range, so the timer
    // interval always matches what the box shows.
    seconds = std::clamp(seconds, kMonitorMinInterval, kMonitorMaxInterval);
    if (spnInterval->value() != seconds)
        spnInterval->setValue(seconds);
    m_timer.setInterval(seconds * 1000);
}

int TfrmMonitor::Interval() const
{
    return spnInterval->value();
}

void TfrmMonitor::SetPaused(bool paused)
{
    // Keeps the button in step when pausing comes from code, such as a failed refresh, rather than
    // from a click.
    if (btnPause->isChecked() != paused)
        btnPause->setChecked(paused);
    if (paused)
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.start();
}

bool TfrmMonitor::Paused() const
{
    return btnPause->isChecked();
}

void TfrmMonitor::tick()
{
    // The session's own work comes first; the next tick tries again.
    SessionWindow *s = ObjectList();
    // Paused covers a timeout already queued when the timer was stopped; Refreshing keeps helper
    // runs to one at a time.
    if (Paused() || !s || s->Busy() || Refreshing())
        return;
    RunGuarded([this] { Refresh(); });
}

bool TfrmMonitor::ReadListings(MonitorListings &l)
{
    // The commands run in order, and && stops at the first failure, leaving the later lists in l
    // unfilled.
    return runListing(QStringLiteral("pdls"), QStringLiteral("prc"), QStringLiteral("-d;prc"),
                      l.Processes) &&
           runListing(QStringLiteral("pdls"), QStringLiteral("act"), QStringLiteral("-d;act"),
                      l.Activity) &&
           runListing(QStringLiteral("pdls"), QStringLiteral("lck"), QStringLiteral("-d;lck"),
                      l.Locks) &&
           runListing(QStringLiteral("pddbls"), QStringLiteral("rdarea"), PddblsArguments(false),
                      l.Areas) &&
           runListing(QStringLiteral("pdls"), QStringLiteral("sql"), QStringLiteral("-d;sql"),
                      l.Statements);
}

QString TfrmMonitor::ListingProgram()
{
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString &path : {dir + QStringLiteral("/lumara-listing"),
                                dir + QStringLiteral("/../libexec/lumara/lumara-listing")})
        if (QFileInfo(path).isExecutable())
            return QFileInfo(path).canonicalFilePath();
#ifdef LUMARA_LISTING_BUILD_PATH
    const QString built = QStringLiteral(LUMARA_LISTING_BUILD_PATH);
    if (QFileInfo(built).isExecutable())
        return built;
#endif
    return {};
}

TfrmMonitor::~TfrmMonitor()
{
    // A listing still running must not report to a window that is going away.
    if (m_listing) {
        // Kill ends the process, and the wait, capped at 2000 ms, gives it time to exit before the
        // QProcess, a child of this window, is destroyed.
        m_listing->disconnect(this);
        m_listing->kill();
        m_listing->waitForFinished(2000);
    }
}

bool TfrmMonitor::Refreshing() const
{
    return m_listing && m_listing->state() != QProcess::NotRunning;
}

bool TfrmMonitor::WaitForRefresh(int ms)
{
    if (!Refreshing())
        return true;
    // waitForFinished blocks for up to ms milliseconds; the result is read again from the process
    // state rather than from its return value.
    m_listing->waitForFinished(ms);
    return !Refreshing();
}

void TfrmMonitor::Refresh()
{
    if (Refreshing())
        return;
    QElapsedTimer clock;
    clock.start();
    auto *list = ObjectList();
    const QString program = ListingProgram();
    if (!list)
        return;
    // With no helper program, the commands run here and block the window; the whole time from
    // start to charts is recorded.
    if (program.isEmpty()) {
        MonitorListings listings;
        if (!ReadListings(listings)) {
            // The failure was shown; no new box every interval.
            SetPaused(true);
            return;
        }
        ShowSample(ReadMonitorSample(listings, QDateTime::currentDateTime()));
        m_lastRefreshNs = clock.nsecsElapsed();
        return;
    }
    // The helper's request takes its connection details, password included, from the session's
    // database connection.
    const TluSQLConnection &c = list->Session().dmHiRDB->Connection;
    // The process object is made once and reused for every refresh, so its signals are connected
    // only once.
    if (!m_listing) {
        m_listing = new QProcess(this);
        m_listing->setProcessChannelMode(QProcess::SeparateChannels);
        connect(m_listing, &QProcess::finished, this,
                [this] { RunGuarded([this] { listingFinished(); }); });
        connect(m_listing, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
            // A process that fails to start emits no finished signal, so that case is routed here;
            // its empty output then reports the first command as failed.
            if (e == QProcess::FailedToStart)
                RunGuarded([this] { listingFinished(); });
        });
    }
    // The request goes to the helper's standard input; closing the write channel marks the end of
    // it.
    m_listing->start(program, {});
    m_listing->write(
        ListingRequestText(c.UserID, c.Password, c.Server, c.Port, MonitorCommands()).toUtf8());
    m_listing->closeWriteChannel();
    // Only the cost of starting the helper is timed here; listingFinished adds its own parsing and
    // drawing time to this.
    m_startNs = clock.nsecsElapsed();
}

void TfrmMonitor::listingFinished()
{
    QElapsedTimer clock;
    clock.start();
    const QList<ListingResult> results =
        ReadListingAnswer(QString::fromUtf8(m_listing->readAllStandardOutput()));
    const QList<QPair<QString, QString>> commands = MonitorCommands();
    // A short answer or a nonzero last code is a failure. Example with five commands: three
    // results ending in code 0 give index 3, the first command left unanswered. Three results
    // ending in code 2 give index 2, the failing command. value() yields empty entries where
    // nothing exists.
    if (results.size() < commands.size() || results.last().Code != 0) {
        // The failing command, or the first one the helper did not answer.
        const qsizetype at = !results.isEmpty() && results.last().Code != 0 ? results.size() - 1
                                                                             : results.size();
        const auto &[command, arguments] = commands.value(at);
        SetPaused(true);
        ShowMsg(CommandFailureText(command, arguments, results.value(at).Message),
                mfOk | mfIconError);
        return;
    }
    ShowSample(ReadMonitorSample(ListingsFromResults(results), QDateTime::currentDateTime()));
    // The start time measured in Refresh plus this handler's time; the time the helper itself ran
    // is left out.
    m_lastRefreshNs = m_startNs + clock.nsecsElapsed();
}

void TfrmMonitor::ShowSample(const MonitorSample &sample)
{
    m_history.Add(sample);
    int largest = 0;
    // Bounded by both sizes; when the sample has fewer states, the remaining bars keep their last
    // value.
    for (int i = 0; i < sample.Sessions.size() && i < m_sessionSet->count(); ++i) {
        m_sessionSet->replace(i, sample.Sessions[i]);
        largest = std::max(largest, sample.Sessions[i]);
    }
    setCountRange(m_sessionValues, largest);
    m_lockSet->replace(0, sample.LocksHeld);
    m_lockSet->replace(1, sample.LocksWaited);
    setCountRange(m_lockValues, std::max(sample.LocksHeld, sample.LocksWaited));

    // The fullest area at the top: a horizontal chart draws its first category at the bottom.
    const QList<MonitorArea> shown = sample.Areas.mid(0, kMonitorAreaBars);
    // Names and values are built in reverse of the sample's order. Example: a ratio of 0.25 gives
    // 25 used and 75 free, which stack to the axis's 100.
    QStringList names;
    QList<qreal> used, unused;
    for (auto it = shown.crbegin(); it != shown.crend(); ++it) {
        names << it->Name;
        used << it->Ratio() * 100;
        unused << 100 - it->Ratio() * 100;
    }
    if (names != m_areaNames) {
        m_areaAxis->clear();
        m_areaAxis->append(names);
        m_areaNames = names;
    }
    m_usedSet->remove(0, m_usedSet->count());
    m_freeSet->remove(0, m_freeSet->count());
    m_usedSet->append(used);
    m_freeSet->append(unused);

    const QList<QPointF> points = m_history.RatePoints();
    serRate->replace(points);
    // Floors of 1 and 60 keep the axes from collapsing when there are no points or every point is
    // zero.
    double top = 1, right = 60;
    for (const QPointF &p : points) {
        top = std::max(top, p.y());
        right = std::max(right, p.x());
    }
    // At most the last 600 seconds are shown. Example: a latest point at 900 gives the range 300
    // to 900; with every point before 60, the range stays 0 to 60.
    m_rateX->setRange(std::max(0.0, right - 600), right);
    // Twenty percent headroom, rounded up: a peak of 7 gives a top of 9, and the floor of 1 gives
    // 2.
    m_rateY->setRange(0, std::ceil(top * 1.2));
}

void TfrmMonitor::OpenFiltered(const MonitorFilter &filter)
{
    TluMainWindow *main = MainWindow();
    QWidget *session = ObjectListWindow();
    if (!main || !session)
        return;
    // The session is made current before the filter's action is triggered. Afterwards, every other
    // form on that session is searched for the list named by the filter.
    main->SetCurrentSession(session);
    main->TriggerAction(filter.Action);
    for (QWidget *w : main->ChildWindows()) {
        auto *form = qobject_cast<TluForm *>(w);
        if (!form || form == this || form->ObjectListWindow() != session)
            continue;
        auto *list = form->findChild<QTreeWidget *>(filter.List);
        if (!list)
            continue;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = list->topLevelItem(i);
            QStringList row;
            for (int c = 0; c < item->columnCount(); ++c)
                row << item->text(c);
            // Each row is matched on the text of all its columns; non-matching rows are hidden
            // rather than removed.
            item->setHidden(!MonitorRowMatches(filter, row));
        }
    }
}

void TfrmMonitor::BeforeClose()
{
    // The timer stops first so no tick runs while the window closes; the interval is saved under
    // the same key the constructor reads.
    m_timer.stop();
    if (Registry && Registry->OpenKey(QStringLiteral("GUI\\") + kSettingsKey, true)) {
        Registry->WriteInteger(QStringLiteral("Interval"), Interval());
        Registry->CloseKey();
    }
    TfrmListingWindow::BeforeClose();
}

void InstallMonitorWindow()
{
    InstallListingWindow<TfrmMonitor>(QStringLiteral("AdminMonitor"));
}
