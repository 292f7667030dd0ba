#include "sqlexec/runworker.h"

#include "base/luerror.h"
#include "session/sessionwork.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include <exception>
#include <thread>

namespace {

std::function<void()> g_cancel;
bool g_running = false;
bool g_cancelRequested = false;
bool g_lastCancelled = false;

// Escape pressed while a statement runs cancels it (the key is swallowed).
class EscapeCanceller : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            CancelRunningStatement();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void RunWithCancel(const HiRDBSession *session, const QObject *owner,
                   const std::function<void()> &work, const std::function<void()> &cancel)
{
    if (!qApp) {
        work();
        return;
    }
    if (g_running)
        throw EAbort(); // one statement at a time; the caller's window is still busy
    SetWorkStopper(QStringLiteral("statement"), &CancelRunningStatement);
    SessionWorkScope scope(session, owner);
    std::exception_ptr failure;
    QEventLoop loop;
    QPointer<QEventLoop> guard(&loop);
    bool done = false;
    g_cancel = cancel;
    g_running = true;
    g_cancelRequested = false;
    // A cancel that came before the worker reached the driver (no statement yet, or one not
    // yet sent) would be lost: once asked for, it is repeated until the work ends.
    QTimer repeat;
    QObject::connect(&repeat, &QTimer::timeout, [&] {
        if (g_cancelRequested && g_cancel)
            g_cancel();
    });
    repeat.start(50);
    EscapeCanceller filter;
    qApp->installEventFilter(&filter);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(
            &loop,
            [&] {
                done = true;
                loop.quit();
            },
            Qt::QueuedConnection);
    });
    // The caller's window has disabled its actions; painting and Escape go on, and what else
    // the loop delivers is refused what would break the work (see EventPumpScope).
    while (!done) {
        const EventPumpScope pump(true);
        loop.exec(QEventLoop::ExcludeSocketNotifiers);
    }
    worker.join();
    repeat.stop();
    QApplication::restoreOverrideCursor();
    qApp->removeEventFilter(&filter);
    g_running = false;
    g_lastCancelled = g_cancelRequested;
    g_cancelRequested = false;
    g_cancel = nullptr;
    if (failure)
        std::rethrow_exception(failure);
}

void CancelRunningStatement()
{
    if (!g_running)
        return;
    g_cancelRequested = true;
    if (g_cancel)
        g_cancel();
}

bool LastRunCancelled()
{
    return g_lastCancelled;
}

bool StatementRunning()
{
    return g_running;
}
