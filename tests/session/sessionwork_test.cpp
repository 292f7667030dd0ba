#include "session/sessionwork.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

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
