#include "session/sessionwork.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <utility>

namespace {

struct Registry
{
    QHash<const HiRDBSession *, int> sessions;
    QHash<const QObject *, int> owners;
    int depth = 0;
    QMap<QString, std::function<void()>> stoppers;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> waiting;
};

Registry &registry()
{
    static Registry r;
    return r;
}

template <class K> void drop(QHash<K, int> &counts, K key)
{
    if (!key)
        return;
    auto it = counts.find(key);
    if (it != counts.end() && --*it <= 0)
        counts.erase(it);
}

void runWaiting()
{
    Registry &r = registry();
    const auto waiting = std::exchange(r.waiting, {});
    for (const auto &[context, f] : waiting) {
        if (context)
            QMetaObject::invokeMethod(context.data(), f, Qt::QueuedConnection);
    }
}

} // namespace

SessionWorkScope::SessionWorkScope(const HiRDBSession *session, const QObject *owner)
    : m_session(session)
    , m_owner(owner)
{
    Registry &r = registry();
    ++r.depth;
    if (session)
        ++r.sessions[session];
    if (owner)
        ++r.owners[owner];
}

SessionWorkScope::~SessionWorkScope()
{
    Registry &r = registry();
    drop(r.sessions, m_session);
    drop(r.owners, m_owner);
    if (--r.depth == 0)
        runWaiting();
}

bool SessionHasWork(const HiRDBSession *session)
{
    return session && registry().sessions.contains(session);
}

bool ObjectHasWork(const QObject *object)
{
    if (!object)
        return false;
    for (auto it = registry().owners.cbegin(); it != registry().owners.cend(); ++it) {
        for (const QObject *o = it.key(); o; o = o->parent()) {
            if (o == object)
                return true;
        }
    }
    return false;
}

bool AnyWorkRunning()
{
    return registry().depth > 0;
}

void SetWorkStopper(const QString &name, std::function<void()> stop)
{
    registry().stoppers.insert(name, std::move(stop));
}

void StopAllWork()
{
    if (!AnyWorkRunning())
        return;
    const auto stoppers = registry().stoppers;
    for (const auto &stop : stoppers) {
        if (stop)
            stop();
    }
}

void WhenWorkEnds(QObject *context, std::function<void()> f)
{
    if (!context || !f)
        return;
    if (!AnyWorkRunning()) {
        QMetaObject::invokeMethod(context, std::move(f), Qt::QueuedConnection);
        return;
    }
    registry().waiting.append({QPointer<QObject>(context), std::move(f)});
}

QString WorkRunningText()
{
    return QStringLiteral("処理を実行中です。[ESC]キーで処理を中断してから、もう一度操作して下さい。");
}
