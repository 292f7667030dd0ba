/*
 * Copies the routine samples built into the program's resources into the "sample" subfolder of the
 * shared data folder, creating that folder first. Each target file that already exists is skipped,
 * and the first failure stops the loop and reports a message through error when it is given;
 * samples written before that failure stay on disk.
 */
#include "editors/routinesamples.h"

#include "platform/folders.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// The samples are linked in from a static library: their resource is registered by hand.
static void initRoutineSampleResources()
{
    Q_INIT_RESOURCE(routinesamples);
}

bool InstallRoutineSamples(const QString &commonDataDir, QString *error)
{
    initRoutineSampleResources();
    const QString dir =
        platform::withTrailingSeparator(platform::resolveEntry(commonDataDir, QStringLiteral("sample")));
    if (!platform::ensureDir(dir)) {
        if (error)
            *error = QStringLiteral("フォルダー %1 を作成できません。").arg(QDir::toNativeSeparators(dir));
        return false;
    }
    for (const char *name : {"procedure.sql", "function.sql", "type.sql"}) {
        const QString target = platform::resolveEntry(dir, QString::fromLatin1(name));
        // Only missing samples are written, so a sample the user has edited survives every later
        // install.
        if (QFileInfo::exists(target))
            continue;
        QFile resource(platform::shippedFile(QStringLiteral("sample/") + QString::fromLatin1(name)));
        if (!resource.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("プログラムに添付のサンプル %1 がありません。")
                             .arg(QString::fromLatin1(name));
            return false;
        }
        QString reason;
        // The writer's own reason is carried into the message shown to the caller.
        if (!platform::writeFileAtomic(target, resource.readAll(), &reason)) {
            if (error)
                *error = QStringLiteral("%1 を書き込めません。(%2)")
                             .arg(QDir::toNativeSeparators(target), reason);
            return false;
        }
    }
    return true;
}
