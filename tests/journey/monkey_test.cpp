#include "app/fmain.h"
#include "base/globals.h"
#include "base/luoption.h"
#include "catalogue/fobject.h"
#include "components/luforms.h"
#include "components/lusub.h"
#include "platform/keychain.h"
#include "components/checkmessage.h"

#include "../app/urlcatcher.h"
#include "dbprobe.h"
#include "journeyfixture.h"
#include "monkey.h"
#include "tempenv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <thread>

// The monkey over every window. Without settings it runs the fixed seeds below (CI); with
// LUMARA_MONKEY_SECONDS it runs seed after seed from LUMARA_MONKEY_FIRST_SEED for that long
// (scripts/monkey). LUMARA_MONKEY_SEEDS="a,b" runs those seeds; LUMARA_MONKEY_STEPS the
// actions per seed; LUMARA_MONKEY_TRACE names the file every action is appended to.

namespace {

// Seeds CI runs (about five seconds each). A seed that found a fault is added here, with what
// it found, once fixed; one that crashes or hangs has its own test until then (CMakeLists.txt).
const QList<quint64> kFixedSeeds = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Hands every question of the program to the monkey of the moment.
class MonkeyPrompter : public TluPrompter
{
public:
    int Message(const QString &text, int flags) override
    {
        return monkey ? monkey->Answer(text, flags) : int(mrNo);
    }
    bool InputValue(const QString &, const QString &, QString &value, bool,
                    QList<TluInputOption> &) override
    {
        return monkey ? monkey->Value(value) : false;
    }
    Monkey *monkey = nullptr;
};

struct SeedRun
{
    int actions = 0;
    QList<MonkeyFault> faults;
};

// One seed from a fresh start: the main window with every window installed, the demo user and
// the DBA logged on, the settings and documents in a temporary folder.
SeedRun runSeed(quint64 seed, int steps, qint64 deadline, const QString &trace)
{
    SeedRun result;
    TempEnvironment env;
    QTemporaryDir files;
    UrlCatcher urls;
    MonkeyPrompter prompter;
    platform::setSecretStore(std::make_unique<platform::MemorySecretStore>());
    TluPrompter *previous = SetPrompter(&prompter);
    SetCheckMessageHandler([&prompter](const QString &text, int flags, QList<TluInputOption> &) {
        return prompter.Message(text, flags);
    });
    InitGlobals();
    auto *main = new TfrmMain;
    main->show();
    InstallShownWindows();
    Option.AutoCommit = true;
    Option.ExcelDir = files.path();
    Option.FileDir = files.path();
    DbProbe probe;
    {
        Monkey monkey(main, probe, files.path(), seed);
        if (!trace.isEmpty())
            monkey.SetTraceFile(trace);
        prompter.monkey = &monkey;
        for (bool dba : {false, true}) {
            const QString user =
                qEnvironmentVariable(dba ? "LUMARA_TEST_DBA_USER" : "LUMARA_TEST_USER");
            CreateObjectList(
                {user,
                 qEnvironmentVariable(dba ? "LUMARA_TEST_DBA_PASSWORD" : "LUMARA_TEST_PASSWORD"),
                 qEnvironmentVariable("LUMARA_TEST_DSN"),
                 {},
                 {}});
        }
        // After the logon, which reads the settings.
        Option.AutoCommit = true;
        result.actions = monkey.Run(steps, deadline);
        result.faults = monkey.Faults();
        prompter.monkey = nullptr;
        if (!result.faults.isEmpty())
            for (const QString &line : monkey.Actions())
                std::fprintf(stdout, "  seed %llu: %s\n", (unsigned long long)seed,
                             line.toUtf8().constData());
    }
    // Closing down: no changes kept, no question answered Yes.
    if (main) {
        for (QWidget *w : main->ChildWindows())
            if (auto *form = qobject_cast<TluForm *>(w))
                form->SetIsChanged(false);
        delete main;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FreeGlobals();
    SetCheckMessageHandler(nullptr);
    SetPrompter(previous);
    platform::setSecretStore(nullptr);
    return result;
}

// Ends the process with the action list when one action has not returned for minutes.
void startWatchdog(const QString &trace)
{
    static bool started = false;
    if (started)
        return;
    started = true;
    const QByteArray path = trace.toLocal8Bit();
    std::thread([path] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(5));
            const qint64 beat = Monkey::Heartbeat;
            if (beat && QDateTime::currentMSecsSinceEpoch() - beat > 180000) {
                std::fprintf(stderr, "monkey: an action has not returned for 3 minutes (hang); "
                                     "its actions are in %s\n",
                             path.constData());
                std::fflush(stderr);
                std::abort();
            }
        }
    }).detach();
}

} // namespace

TEST(Monkey, seededSequencesOverEveryWindow)
{
    if (qEnvironmentVariable("LUMARA_TEST_DSN").isEmpty())
        GTEST_SKIP() << "LUMARA_TEST_DSN is not set: the compatibility database is not running";
    const int seconds = qEnvironmentVariableIntValue("LUMARA_MONKEY_SECONDS");
    const int steps = qEnvironmentVariableIsSet("LUMARA_MONKEY_STEPS")
                          ? qEnvironmentVariableIntValue("LUMARA_MONKEY_STEPS")
                          : 40;
    QString trace = qEnvironmentVariable("LUMARA_MONKEY_TRACE");
    if (trace.isEmpty())
        trace = QDir::temp().filePath(
            QStringLiteral("lumara-monkey-%1.log").arg(QCoreApplication::applicationPid()));
    QFile::remove(trace);
    startWatchdog(trace);

    QList<quint64> seeds;
    for (const QString &s : qEnvironmentVariable("LUMARA_MONKEY_SEEDS").split(u',', Qt::SkipEmptyParts))
        seeds << s.trimmed().toULongLong();
    if (seeds.isEmpty() && seconds <= 0)
        seeds = kFixedSeeds;
    quint64 next = qEnvironmentVariableIsSet("LUMARA_MONKEY_FIRST_SEED")
                       ? qEnvironmentVariable("LUMARA_MONKEY_FIRST_SEED").toULongLong()
                       : quint64(QDateTime::currentMSecsSinceEpoch());
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    const qint64 deadline = seconds > 0 ? start + qint64(seconds) * 1000 : start + 280000;

    int actions = 0, seedsRun = 0;
    QList<MonkeyFault> distinct;
    QHash<QString, int> counted;
    for (int i = 0;; ++i) {
        const bool listed = i < seeds.size();
        if (!listed && (seconds <= 0 || !seeds.isEmpty()))
            break;
        if (QDateTime::currentMSecsSinceEpoch() >= deadline)
            break;
        const quint64 seed = listed ? seeds[i] : next++;
        const SeedRun run = runSeed(seed, steps, deadline, trace);
        actions += run.actions;
        ++seedsRun;
        for (const MonkeyFault &f : run.faults) {
            if (counted[f.key()]++ == 0) {
                distinct << f;
                // Printed at once, so that a later crash does not lose it.
                std::fprintf(stdout, "monkey new fault [%s] seed %llu after \"%s\": %s\n",
                             f.kind.toUtf8().constData(), (unsigned long long)f.seed,
                             f.actions.isEmpty() ? "" : f.actions.last().toUtf8().constData(),
                             f.what.left(300).toUtf8().constData());
            }
        }
        std::fprintf(stdout, "monkey: seed %llu: %d actions, %d faults\n",
                     (unsigned long long)seed, run.actions, int(run.faults.size()));
        std::fflush(stdout);
    }
    const double elapsed = double(QDateTime::currentMSecsSinceEpoch() - start) / 1000.0;
    std::fprintf(stdout,
                 "monkey: %d seeds, %d actions in %.0f s (%.2f actions/s), %d faults seen, %d "
                 "distinct\n",
                 seedsRun, actions, elapsed, elapsed > 0 ? actions / elapsed : 0.0,
                 int(counted.size() ? std::accumulate(counted.begin(), counted.end(), 0) : 0),
                 int(distinct.size()));
    for (const MonkeyFault &f : distinct) {
        std::fprintf(stdout, "monkey fault [%s] x%d seed %llu after \"%s\": %s\n",
                     f.kind.toUtf8().constData(), counted.value(f.key()),
                     (unsigned long long)f.seed,
                     f.actions.isEmpty() ? "" : f.actions.last().toUtf8().constData(),
                     f.what.toUtf8().constData());
        ADD_FAILURE() << "[" << f.kind.toStdString() << "] seed " << f.seed << ": "
                      << f.what.toStdString() << "\nactions:\n"
                      << f.actions.join(u'\n').toStdString();
    }
    std::fflush(stdout);
    EXPECT_GT(actions, 0);
    QFile::remove(trace);
}
