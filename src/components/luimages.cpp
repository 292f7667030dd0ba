#include "components/luimages.h"

#include <QFile>
#include <QHash>

// Resources of a static library are registered by hand, once.
static void initImages()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

QIcon iconAt(const QString &path)
{
    initImages();
    if (!QFile::exists(path))
        return {};
    return QIcon(path);
}

} // namespace

QIcon KindIcon(int index)
{
    // Lists put an icon on every row: look each kind up once (GUI thread only).
    static QHash<int, QIcon> cache;
    auto it = cache.constFind(index);
    if (it == cache.constEnd())
        it = cache.insert(index, iconAt(QStringLiteral(":/images/%1.svg").arg(index)));
    return *it;
}

QIcon ActionIcon(const QString &name)
{
    return iconAt(QStringLiteral(":/images/%1.svg").arg(name));
}

bool HasKindIcon(int index)
{
    initImages();
    return QFile::exists(QStringLiteral(":/images/%1.svg").arg(index));
}
