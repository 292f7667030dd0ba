#include "app/fmain.h"
#include "base/globals.h"
#include "base/luerror.h"
#include "base/luoption.h"
#include "components/lusub.h"
#include "catalogue/fobject.h"
#include "components/lumemo.h"
#include "platform/keychain.h"
#include "session/dhirdb.h"
#include "session/sessionwork.h"
#include "components/checkmessage.h"
#include "sqlexec/fsql.h"
#include "sqlexec/rdata.h"
#include "sqlexec/runworker.h"

#include "mainwindowfixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// Work running on a session keeps every route that would close, commit, roll back or log off
// that session from acting under it.

namespace {

// Long enough never to end by itself within a test; the result column is an integer.
const QString kLongQuery = QStringLiteral("SELECT 1 AS X FROM pg_sleep(60)");

class ReentryDb : public MainWindowFixture<>
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SetCheckMessageHandler([this](const QString &text, int, QList<TluInputOption> &) {
            checkMessages << text;
            return int(mrOk);
        });
        Option.AutoCommit = false; // commit and roll back are offered

        InstallSqlWindows();
        objects = logOn();
        ASSERT_NE(objects, nullptr);
        main->UpdateActions();
    }
    void TearDown() override
    {
        if (objects && objects->Session().IsOpen()) {
            exec("DROP TABLE SCOTT.LMRE_PENDING");
            for (QWidget *w : main->ChildWindows())
                if (w != objects)
                    w->close();
        }
        MainWindowFixture::TearDown();
        SetCheckMessageHandler(nullptr);
    }

    void exec(const QString &sql)
    {
        try {
            objects->Session().ExecSQL(sql);
        } catch (const ELuError &) {
        }
        objects->Session().ExecSQL("COMMIT");
    }

    int pendingRows()
    {
        TluSQLQuery &q = objects->Session().OpenSQL("SELECT COUNT(*) FROM SCOTT.LMRE_PENDING");
        const int n = q.AsString(0).toInt();
        q.Close();
        return n;
    }

    TfrmSQL *openSqlWindow()
    {
        main->Action("ViewSQL")->trigger();
        for (QWidget *w : main->ChildWindows())
            if (auto *f = qobject_cast<TfrmSQL *>(w))
                return f;
        return nullptr;
    }

    // Runs the long query in w and calls during() once it is running on the server; returns
    // how long the run took.
    qint64 runLong(TfrmSQL *w, const std::function<void()> &during)
    {
        w->Editor()->setText(kLongQuery);
        bool called = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (called || !StatementRunning())
                return;
            called = true;
            poll.stop();
            QThread::msleep(200); // the statement reaches the server
            during();
        });
        poll.start(20);
        QElapsedTimer clock;
        clock.start();
        w->actExecExecute();
        EXPECT_TRUE(called);
        return clock.elapsed();
    }

    QStringList checkMessages;
    QPointer<TfrmObject> objects;
};

} // namespace

TEST_F(ReentryDb, nothingClosesCommitsOrLogsOffUnderARunningStatement)
{
    exec("CREATE TABLE SCOTT.LMRE_PENDING (N INTEGER)");
    objects->Session().ExecSQL("INSERT INTO SCOTT.LMRE_PENDING VALUES (1)"); // not committed
    TfrmSQL *sql = openSqlWindow();
    ASSERT_NE(sql, nullptr);
    QPointer<TfrmSQL> w(sql);
    struct Route
    {
        const char *name;
        std::function<void()> act;
    };
    const std::vector<Route> routes = {
        {"close the SQL window", [&] { w->close(); }},
        {"its exit action", [&] { w->findChild<QAction *>("actExit")->trigger(); }},
        {"the main window's close-window action", [&] { main->Action("WindowClose")->trigger(); }},
        {"close the object list", [&] { objects->close(); }},
        {"log off", [&] { main->Action("DBLogoff")->trigger(); }},
        {"commit", [&] { main->Action("DBCommit")->trigger(); }},
        {"roll back", [&] { main->Action("DBRollback")->trigger(); }},
        // It would wait for the worker's statement with no way to stop it.
        {"a query on the session from the GUI thread",
         [&] {
             try {
                 objects->Session().OpenSQL("SELECT 1 AS X").Close();
             } catch (const ELuError &e) {
                 prompter.messages << e.message();
             }
         }},
    };
    QStringList refusedBy;
    runLong(sql, [&] {
        for (const Route &r : routes) {
            prompter.messages.clear();
            r.act();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(prompter.messages, QStringList{WorkRunningText()}) << r.name;
            EXPECT_FALSE(w.isNull()) << r.name;
            EXPECT_FALSE(objects.isNull()) << r.name;
            EXPECT_TRUE(StatementRunning()) << r.name;
            if (w.isNull() || objects.isNull())
                break;
        }
        CancelRunningStatement();
    });
    ASSERT_FALSE(w.isNull());
    ASSERT_FALSE(objects.isNull());
    EXPECT_FALSE(AnyWorkRunning());
    // Neither the commit nor the roll back reached the session: the row is still pending.
    EXPECT_EQ(pendingRows(), 1);
    objects->Session().ExecSQL("ROLLBACK");
    EXPECT_EQ(pendingRows(), 0);
    // Once the work has ended the same routes act again.
    prompter.messages.clear();
    EXPECT_TRUE(w->close());
}

TEST_F(ReentryDb, closingTheMainWindowAsksToStopAndClosesOnceTheWorkHasEnded)
{
    TfrmSQL *sql = openSqlWindow();
    ASSERT_NE(sql, nullptr);
    bool closedAtOnce = true;
    const qint64 took = runLong(sql, [&] {
        prompter.messages.clear();
        closedAtOnce = main->close();
        EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("処理を中断しますか？")});
        EXPECT_TRUE(main->isVisible());
    });
    EXPECT_FALSE(closedAtOnce);
    EXPECT_LT(took, 30000); // the answer Yes stopped the statement
    for (int i = 0; i < 20 && main->isVisible(); ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(objects.isNull() || !objects->Session().IsOpen());
}

TEST_F(ReentryDb, escapeBeforeTheStatementReachesTheDriverStillCancels)
{
    TfrmSQL *w = openSqlWindow();
    ASSERT_NE(w, nullptr);
    w->Editor()->setText(kLongQuery);
    // The cancel comes as soon as the wait begins, before the worker has a statement.
    QTimer::singleShot(0, [] { CancelRunningStatement(); });
    QElapsedTimer clock;
    clock.start();
    w->actExecExecute();
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_FALSE(w->DataFrame()->IsOpen());
}
