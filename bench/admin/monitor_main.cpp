// Logs on as the DBA, opens the live monitor (paused) and times its refresh, the best of
// several: the user-interface thread's part (starting the helper that runs the listing
// commands, then reading its answer into the charts), and the refresh's whole time until the
// charts show it. The peer is what the session, lock and RD area windows spend on the
// user-interface thread refreshing the same listings (they run the commands there).
#include "admin/adminactions.h"
#include "admin/fmonitor.h"
#include "admin/flock.h"
#include "admin/fsession.h"
#include "admin/fstorage.h"
#include "app/fmain.h"
#include "base/globals.h"
#include "catalogue/fobject.h"
#include "platform/keychain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath("data").toLocal8Bit());
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: bench_monitor DSN USER PASSWORD [RUNS]\n");
        return 2;
    }
    const int runs = args.size() > 4 ? args[4].toInt() : 3;
    platform::setSecretStore(std::make_unique<platform::MemorySecretStore>());
    InitGlobals();
    {
        TfrmMain main;
        TfrmObject *w = CreateObjectList({args[2], args[3], args[1], {}, {}});
        auto *monitor = TluForm::Create<TfrmMonitor>(w);
        monitor->SetPaused(true);
        main.AddChild(monitor);
        auto *session = TluForm::Create<TfrmSession>(w);
        auto *lock = TluForm::Create<TfrmLock>(w);
        auto *storage = TluForm::Create<TfrmStorage>(w);
        qint64 bestGui = -1, bestWhole = -1, bestWindows = -1;
        auto best = [](qint64 &b, qint64 ns) {
            if (b < 0 || ns < b)
                b = ns;
        };
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            const qsizetype shown = monitor->History().Samples().size();
            monitor->Refresh();
            if (!monitor->WaitForRefresh(120000) || monitor->History().Samples().size() == shown) {
                std::fprintf(stderr, "the refresh failed\n");
                return 1;
            }
            best(bestWhole, t.nsecsElapsed());
            best(bestGui, monitor->LastRefreshNs());
            t.restart();
            session->Refresh();
            lock->Refresh();
            storage->Refresh();
            best(bestWindows, t.nsecsElapsed());
        }
        QTextStream out(stdout);
        out << "helper=" << TfrmMonitor::ListingProgram() << "\n";
        out << "gui_ms=" << QString::number(double(bestGui) / 1e6, 'f', 3) << "\n";
        out << "whole_ms=" << QString::number(double(bestWhole) / 1e6, 'f', 3) << "\n";
        out << "windows_ms=" << QString::number(double(bestWindows) / 1e6, 'f', 3) << "\n";
        w->close();
    }
    FreeGlobals();
    return 0;
}
