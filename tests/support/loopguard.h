#pragma once

#include "app/fmain.h"
#include "base/luerror.h"
#include "catalogue/fobject.h"
#include "components/lusub.h"
#include "session/dhirdb.h"
#include "session/sessionwork.h"

#include "recordingprompter.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

// What a window's loop must refuse while it lets events run between its steps: closing the
// window, the main window's log-off, commit and roll back, closing the main window (the
// answer No keeps everything), a second run of the window and a query on the session from the
// GUI thread. Each route is tried once the loop runs (its window is doing work and a pump is
// delivering events); every one must leave the window, the session and the loop in place.

// Calls during() once, from an event the loop's pump delivers while owner does work, and
// start() to run the loop; true when during() ran.
inline bool WhileLoopRuns(const QObject *owner, const std::function<void()> &start,
                          const std::function<void()> &during)
{
    bool ran = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (ran || !ObjectHasWork(owner))
            return;
        ran = true;
        poll.stop();
        during();
    });
    poll.start();
    start();
    return ran;
}

// Tries every route on window (a child window, its frame or a dialog) and its session's
// window objects; secondRun starts the window's run again. Call from during(). inputHeld: the
// loop took no work scope, so secondRun (a click) is dropped without a word.
inline void ExpectEveryRouteRefused(const std::string &caseName, TfrmMain *main,
                                    RecordingPrompter &prompter, QWidget *window,
                                    TfrmObject *objects, const std::function<void()> &secondRun,
                                    bool inputHeld = false)
{
    const QPointer<QWidget> w(window);
    const QPointer<TfrmObject> o(objects);
    const QString stopQuestion = QStringLiteral("処理を中断しますか？");
    struct Route
    {
        const char *name;
        std::function<void()> act;
        QStringList told;
    };
    const QStringList running{WorkRunningText()};
    const std::vector<Route> routes = {
        {"close the window",
         [&] {
             auto *frame = qobject_cast<QMdiSubWindow *>(w->parentWidget());
             frame ? frame->close() : w->close();
         },
         running},
        {"log off", [&] { main->Action(QStringLiteral("DBLogoff"))->trigger(); }, running},
        {"commit", [&] { main->Action(QStringLiteral("DBCommit"))->trigger(); }, running},
        {"roll back", [&] { main->Action(QStringLiteral("DBRollback"))->trigger(); }, running},
        {"close the main window",
         [&] {
             prompter.answers = {mrNo};
             EXPECT_FALSE(main->close());
         },
         {stopQuestion}},
        {"a second run", secondRun, inputHeld ? QStringList() : running},
        {"a query on the session",
         [&] {
             try {
                 TluSQLQuery &q = o->Session().OpenSQL(QStringLiteral("SELECT 1 AS X"));
                 q.Close();
                 ADD_FAILURE() << "the query ran";
             } catch (const ELuError &e) {
                 prompter.messages << e.message();
             }
         },
         running},
    };
    for (const Route &r : routes) {
        if (!w || !o)
            break;
        // The main window's actions are on the busy session, whichever was current before.
        main->SetCurrentSession(o);
        prompter.messages.clear();
        r.act();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(prompter.messages, r.told) << caseName << ": " << r.name;
        EXPECT_FALSE(w.isNull()) << caseName << ": " << r.name;
        EXPECT_TRUE(w && w->isVisible()) << caseName << ": " << r.name;
        EXPECT_FALSE(o.isNull()) << caseName << ": " << r.name;
        EXPECT_TRUE(main->isVisible()) << caseName << ": " << r.name;
        EXPECT_TRUE(ObjectHasWork(w)) << caseName << ": " << r.name << " ended the loop";
    }
    prompter.messages.clear();
    prompter.answers.clear();
}
