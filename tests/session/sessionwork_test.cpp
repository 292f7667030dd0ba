#include "session/sessionwork.h"

#include "base/luerror.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Sessions are only compared by address here.
const HiRDBSession *fakeSession(int n)
{
    return reinterpret_cast<const HiRDBSession *>(static_cast<quintptr>(0x1000 * n));
}

} // namespace

TEST(SessionWork, scopesMarkTheSessionAndTheOwnerWithEverythingAboveIt)
{
    QObject window;
    auto *frame = new QObject(&window);
    QObject other;
    EXPECT_FALSE(AnyWorkRunning());
    {
        const SessionWorkScope outer(fakeSession(1), frame);
        {
            const SessionWorkScope inner(fakeSession(1), nullptr);
        }
        // The inner scope's end does not end the outer one's work.
        EXPECT_TRUE(SessionHasWork(fakeSession(1)));
        EXPECT_FALSE(SessionHasWork(fakeSession(2)));
        EXPECT_TRUE(ObjectHasWork(frame));
        EXPECT_TRUE(ObjectHasWork(&window)); // the frame's window may not close under it
        EXPECT_FALSE(ObjectHasWork(&other));
        EXPECT_TRUE(AnyWorkRunning());
    }
    EXPECT_FALSE(SessionHasWork(fakeSession(1)));
    EXPECT_FALSE(ObjectHasWork(&window));
    EXPECT_FALSE(AnyWorkRunning());
}

TEST(SessionWork, waitingCallsRunOnceAfterTheLastScopeAndOnlyForLiveContexts)
{
    int calls = 0;
    QObject context;
    auto *gone = new QObject;
    {
        const SessionWorkScope work(fakeSession(1), nullptr);
        WhenWorkEnds(&context, [&] { ++calls; });
        WhenWorkEnds(gone, [&] { calls += 100; });
        delete gone;
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, 0); // still running
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    // Nothing running: the call comes at once, but queued.
    WhenWorkEnds(&context, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 2);
}

TEST(SessionWork, stoppingReachesEveryStopperOnlyWhileWorkRuns)
{
    QStringList stopped;
    SetWorkStopper(QStringLiteral("a"), [&] { stopped << QStringLiteral("a"); });
    SetWorkStopper(QStringLiteral("b"), [&] { stopped << QStringLiteral("b1"); });
    SetWorkStopper(QStringLiteral("b"), [&] { stopped << QStringLiteral("b2"); });
    StopAllWork();
    EXPECT_TRUE(stopped.isEmpty());
    {
        const SessionWorkScope work(nullptr, nullptr);
        StopAllWork();
    }
    EXPECT_EQ(stopped, (QStringList{"a", "b2"}));
    SetWorkStopper(QStringLiteral("a"), nullptr);
    SetWorkStopper(QStringLiteral("b"), nullptr);
}

TEST(SessionWork, whatAPumpDeliversRunsAboveTheWorkBelowIt)
{
    QObject window;
    auto *frame = new QObject(&window);
    QObject other;
    const SessionWorkScope work(fakeSession(1), frame);
    // The work's own steps run at its level.
    EXPECT_FALSE(WorkRunsBelow(fakeSession(1), frame));
    EXPECT_NO_THROW(CheckSessionQuery(fakeSession(1)));
    {
        const EventPumpScope pump(true);
        EXPECT_TRUE(WorkRunsBelow(fakeSession(1), nullptr));
        EXPECT_TRUE(WorkRunsBelow(nullptr, &window)); // the window above the frame
        EXPECT_TRUE(WorkRunsBelow(nullptr, new QObject(frame))); // and what is below it
        EXPECT_FALSE(WorkRunsBelow(fakeSession(2), &other));
        EXPECT_FALSE(ObjectHasWork(&other)); // the work named what it uses
        try {
            CheckSessionQuery(fakeSession(1));
            ADD_FAILURE() << "a query ran under the work on its session";
        } catch (const ELuError &e) {
            EXPECT_EQ(e.message(), WorkRunningText());
        }
        EXPECT_NO_THROW(CheckSessionQuery(fakeSession(2)));
        // A worker's statement on the session is the work itself, not a query under it.
        bool threw = false;
        std::thread([&] {
            try {
                CheckSessionQuery(fakeSession(1));
            } catch (...) {
                threw = true;
            }
        }).join();
        EXPECT_FALSE(threw);
        {
            // Work started here (on another session) runs its own steps freely.
            const SessionWorkScope inner(fakeSession(2), &other);
            EXPECT_FALSE(WorkRunsBelow(fakeSession(2), &other));
        }
    }
    EXPECT_FALSE(WorkRunsBelow(fakeSession(1), nullptr));
    EXPECT_NO_THROW(CheckSessionQuery(fakeSession(1)));
}

TEST(SessionWork, aPumpOfWorkThatNamedNothingMakesEverythingBusy)
{
    QObject any;
    int ended = 0;
    {
        const EventPumpScope question(false); // a message box outside work: nothing busy
        EXPECT_FALSE(AnyWorkRunning());
        EXPECT_FALSE(WorkRunsBelow(fakeSession(1), &any));
    }
    {
        const EventPumpScope pump(true);
        EXPECT_TRUE(AnyWorkRunning());
        EXPECT_TRUE(SessionHasWork(fakeSession(3)));
        EXPECT_TRUE(ObjectHasWork(&any));
        EXPECT_TRUE(WorkRunsBelow(fakeSession(3), nullptr));
        EXPECT_THROW(CheckSessionQuery(fakeSession(3)), ELuError);
        WhenWorkEnds(&any, [&] { ++ended; });
        {
            // A loop in an event it delivers, which also named nothing, pumps in turn.
            const EventPumpScope nested(true);
            EXPECT_TRUE(ObjectHasWork(&any));
        }
        EXPECT_TRUE(AnyWorkRunning());
    }
    EXPECT_FALSE(AnyWorkRunning());
    EXPECT_FALSE(ObjectHasWork(&any));
    EXPECT_FALSE(SessionHasWork(fakeSession(3)));
    QCoreApplication::processEvents();
    EXPECT_EQ(ended, 1);
    // A pump of work that took a scope marks only what the scope names.
    QObject owner;
    const SessionWorkScope work(fakeSession(1), &owner);
    const EventPumpScope pump(true);
    EXPECT_FALSE(ObjectHasWork(&any));
    EXPECT_FALSE(SessionHasWork(fakeSession(3)));
    EXPECT_TRUE(ObjectHasWork(&owner));
}
