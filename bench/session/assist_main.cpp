// Times code assist's dictionary reads on a schema of many tables: the objects of an owner
// ("BENCH.") and the columns of one table ("BENCH.T05000."), each answered by the statements
// (no cache) and then again from the session's name cache. Prints the best time of several runs
// of each and the ratio of uncached to cached.
#include "session/assistcatalog.h"
#include "session/dhirdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <cstdio>
#include <functional>

namespace {

// One request as F6 makes it: classify the word, then read the list it chose.
int request(HiRDBSession &session, DictionaryNameCache *cache, const QString &word)
{
    SessionAssistCatalog catalog(session, cache);
    const std::optional<AssistPlan> plan =
        PlanCodeAssist(word, QString(), session.UserID(), catalog);
    if (!plan)
        return -1;
    const QList<AssistCandidate> list = plan->list == AssistPlan::Objects
                                            ? catalog.Objects(plan->owner, session.HasRoutines)
                                            : catalog.Columns(plan->owner, plan->table);
    return int(list.size());
}

double bestSeconds(int runs, const std::function<void()> &f)
{
    qint64 best = -1;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        const qint64 ns = t.nsecsElapsed();
        if (best < 0 || ns < best)
            best = ns;
    }
    return double(best) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: bench_assist DSN USER PASSWORD OWNER [RUNS]\n");
        return 2;
    }
    const int runs = args.size() > 5 ? args[5].toInt() : 3;
    HiRDBSession session;
    session.Open({args[2], args[3], args[1], {}, {}});
    QTextStream out(stdout);
    const QString owner = args[4].toUpper();
    for (const QString &word : {owner + u'.', owner + QStringLiteral(".T05000.")}) {
        int rows = 0;
        const double uncached = bestSeconds(runs, [&] { rows = request(session, nullptr, word); });
        DictionaryNameCache cache;
        request(session, &cache, word); // the first request fills the cache
        const double cached = bestSeconds(runs, [&] { request(session, &cache, word); });
        out << "request «" << word << "»: " << rows << " names\n";
        out << "  uncached: " << QString::number(uncached * 1000, 'f', 3) << " ms\n";
        out << "  cached:   " << QString::number(cached * 1000, 'f', 3) << " ms (goal < 50 ms)\n";
        out << "  ratio uncached / cached: " << QString::number(uncached / cached, 'f', 1)
            << "\n";
    }
    session.Close();
    return 0;
}
