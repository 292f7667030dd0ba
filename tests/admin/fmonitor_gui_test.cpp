// The live monitor on the demo database: opened from the administration menu, its charts
// from one refresh, the interval kept, pause, the timer's refresh, and a click on a bar
// opening the list window with the matching rows only.

#include "admin/adminactions.h"
#include "admin/fmonitor.h"
#include "admin/fsession.h"
#include "admin/fstorage.h"
#include "admin/servercommand.h"

#include "mainwindowfixture.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QElapsedTimer>
#include <QHorizontalStackedBarSeries>
#include <QLineSeries>
#include <QMdiSubWindow>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class MonitorWindow : public MainWindowFixture<>
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (IsSkipped())
            return;
        InstallAdminActions();
        ASSERT_NE(logOn(true), nullptr);
    }
    TfrmMonitor *open()
    {
        main->Action("AdminMonitor")->trigger();
        const QList<TfrmMonitor *> forms = childWindows<TfrmMonitor>();
        if (forms.size() != 1)
            return nullptr;
        // The first refresh runs in the helper program.
        EXPECT_TRUE(forms.first()->WaitForRefresh(60000));
        return forms.first();
    }
    static QStringList visibleTexts(QTreeWidget *list, int column)
    {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (!list->topLevelItem(i)->isHidden())
                texts << list->topLevelItem(i)->text(column);
        return texts;
    }
};

} // namespace

// The frame took the layout's size hint, not the window's own size, and the charts were
// too small to read; a size the user gave it comes back the next time. The count axes tick
// at whole numbers only.
TEST_F(MonitorWindow, opensAtItsDesignedSizeAndThenAtTheSizeLeft)
{
    TfrmMonitor *form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->size(), QSize(880, 560));
    for (QChartView *view : form->findChildren<QChartView *>())
        for (QAbstractAxis *axis : view->chart()->axes(Qt::Vertical))
            if (auto *values = qobject_cast<QValueAxis *>(axis); values && values->labelFormat() == "%d")
                EXPECT_EQ(values->tickInterval(), std::floor(values->tickInterval()))
                    << view->objectName().toStdString();
    QMdiSubWindow *frame = form->SubWindow();
    ASSERT_NE(frame, nullptr);
    frame->resize(frame->size() + QSize(120, 20));
    QCoreApplication::processEvents();
    ASSERT_EQ(form->size(), QSize(1000, 580));
    frame->close();
    QCoreApplication::processEvents();

    form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->size(), QSize(1000, 580));
}

TEST_F(MonitorWindow, oneRefreshFillsEveryChart)
{
    ASSERT_FALSE(TfrmMonitor::ListingProgram().isEmpty());
    TfrmMonitor *form = open();
    ASSERT_NE(form, nullptr) << prompter.messages.join('|').toStdString();
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
    EXPECT_TRUE(form->windowTitle().startsWith("モニター - "));
    ASSERT_EQ(form->History().Samples().size(), 1);
    const MonitorSample &s = *form->History().Last();
    // This test's own session at least is running.
    EXPECT_GE(s.Sessions.value(0), 1);
    QBarSet *sessions = form->serSession->barSets().value(0);
    ASSERT_NE(sessions, nullptr);
    for (int i = 0; i < s.Sessions.size(); ++i)
        EXPECT_EQ(sessions->at(i), s.Sessions[i]) << i;
    QBarSet *locks = form->serLock->barSets().value(0);
    EXPECT_EQ(locks->at(0), s.LocksHeld);
    EXPECT_EQ(locks->at(1), s.LocksWaited);
    // The demo's RD areas, the fullest at the top (the last category of a horizontal chart).
    ASSERT_FALSE(s.Areas.isEmpty());
    auto *axis = qobject_cast<QBarCategoryAxis *>(
        form->chtArea->chart()->axes(Qt::Vertical).value(0));
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->categories().size(), std::min<qsizetype>(s.Areas.size(), kMonitorAreaBars));
    EXPECT_EQ(axis->categories().last(), s.Areas.first().Name);
    QBarSet *used = form->serArea->barSets().value(0);
    EXPECT_NEAR(used->at(used->count() - 1), s.Areas.first().Ratio() * 100, 1e-9);
    EXPECT_GE(s.Statements, 0);

    // A second refresh: the first statements-per-second point.
    QTest::qWait(50);
    form->btnRefresh->click();
    // The window is not held up while the commands run; a second click does not start another.
    EXPECT_TRUE(form->Refreshing());
    form->btnRefresh->click();
    EXPECT_TRUE(form->WaitForRefresh(60000));
    ASSERT_EQ(form->History().Samples().size(), 2);
    EXPECT_EQ(form->serRate->count(), 1);
    EXPECT_GE(form->serRate->at(0).y(), 0);
}

TEST_F(MonitorWindow, pauseStopsTheTimerAndTheIntervalIsKept)
{
    TfrmMonitor *form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Interval(), kMonitorDefaultInterval);
    EXPECT_TRUE(form->Timer()->isActive());
    form->spnInterval->setValue(kMonitorMinInterval);
    EXPECT_EQ(form->Timer()->interval(), kMonitorMinInterval * 1000);

    // The timer refreshes on its own.
    const qsizetype before = form->History().Samples().size();
    QElapsedTimer waited;
    waited.start();
    while (form->History().Samples().size() == before && waited.elapsed() < 20000)
        QTest::qWait(100);
    EXPECT_GT(form->History().Samples().size(), before);

    form->btnPause->click();
    EXPECT_TRUE(form->Paused());
    EXPECT_FALSE(form->Timer()->isActive());
    const qsizetype paused = form->History().Samples().size();
    QTest::qWait(kMonitorMinInterval * 1000 + 500);
    EXPECT_EQ(form->History().Samples().size(), paused);
    form->btnPause->click();
    EXPECT_TRUE(form->Timer()->isActive());

    form->close();
    QCoreApplication::processEvents();
    TfrmMonitor *again = open();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Interval(), kMonitorMinInterval);
    again->SetPaused(true);
}

TEST_F(MonitorWindow, aClickedBarOpensItsListWithTheMatchingRowsOnly)
{
    TfrmMonitor *form = open();
    ASSERT_NE(form, nullptr);
    form->SetPaused(true);
    emit form->serSession->clicked(0, form->serSession->barSets().value(0));
    const QList<TfrmSession *> sessions = childWindows<TfrmSession>();
    ASSERT_EQ(sessions.size(), 1) << prompter.messages.join('|').toStdString();
    const QStringList states = visibleTexts(sessions[0]->lstSession, 0);
    EXPECT_FALSE(states.isEmpty());
    EXPECT_EQ(states.count("稼働中"), states.size());
    EXPECT_EQ(states.size(), form->History().Last()->Sessions.value(0));

    // The fullest area's bar: the last of the horizontal chart.
    const QString fullest = form->History().Last()->Areas.value(0).Name;
    const int bars = int(std::min<qsizetype>(form->History().Last()->Areas.size(), kMonitorAreaBars));
    emit form->serArea->clicked(bars - 1, form->serArea->barSets().value(0));
    const QList<TfrmStorage *> storage = childWindows<TfrmStorage>();
    ASSERT_EQ(storage.size(), 1) << prompter.messages.join('|').toStdString();
    EXPECT_EQ(visibleTexts(storage[0]->lstTBS, 0), QStringList{fullest});
    EXPECT_GT(storage[0]->lstTBS->topLevelItemCount(), 1);
}

TEST_F(MonitorWindow, aFailingListingIsShownOnceAndPausesTheMonitor)
{
    TfrmMonitor *form = open();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
    auto *list = qobject_cast<TfrmObject *>(form->ObjectListWindow());
    ASSERT_NE(list, nullptr);
    TluSQLConnection &c = list->Session().dmHiRDB->Connection;
    const QString password = c.Password;
    c.Password = "not the password";
    form->Refresh();
    EXPECT_TRUE(form->WaitForRefresh(60000));
    c.Password = password;
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages[0].startsWith(kCommandFailedMessage + "\r\n\r\npdls -d;prc"))
        << prompter.messages[0].toStdString();
    EXPECT_TRUE(form->Paused());
    EXPECT_FALSE(form->Timer()->isActive());
    EXPECT_EQ(form->History().Samples().size(), 1);
}
