/*
 * Gathers facts about this process and system for the support window and formats them as the
 * window's lines. CurrentSupportFacts fills a SupportFacts, and SupportInfoLines turns any
 * SupportFacts into text, with PATH spread over one line per part.
 */
#include "admin/supportinfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QSysInfo>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace {

QString userAndGroups()
{
    // Names the effective user followed by its supplementary groups, for example name (wheel,
    // 1001); ids that have no entry appear as numbers.
    const uid_t uid = geteuid();
    const passwd *pw = getpwuid(uid);
    QString text = pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(uid);
    // The first call only counts the groups. The list is used only when the second call returns
    // the same count; otherwise the user's name stands alone.
    const int n = getgroups(0, nullptr);
    std::vector<gid_t> ids(n > 0 ? std::size_t(n) : 0);
    QStringList names;
    if (n > 0 && getgroups(n, ids.data()) == n)
        for (gid_t g : ids) {
            const group *gr = getgrgid(g);
            names << (gr ? QString::fromLocal8Bit(gr->gr_name) : QString::number(g));
        }
    if (names.isEmpty())
        return text;
    return text + QStringLiteral(" (") + names.join(QStringLiteral(", ")) + u')';
}

} // namespace

SupportFacts CurrentSupportFacts()
{
    SupportFacts f;
    f.Version = QCoreApplication::applicationVersion();
    f.ProgramPath = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
    f.OperatingSystem = QSysInfo::prettyProductName() + QStringLiteral(" / ") +
                        QSysInfo::kernelType() + u' ' + QSysInfo::kernelVersion();
    f.UserRights = userAndGroups();
    f.PathVariable = qEnvironmentVariable("PATH");
    return f;
}

QStringList SupportInfoLines(const SupportFacts &f)
{
    QStringList lines{
        QStringLiteral("【Lumara情報】"),
        QStringLiteral("  バージョン         : ") + f.Version,
        QStringLiteral("  プログラムのパス   : ") + f.ProgramPath,
        QString(),
        QStringLiteral("【OS情報】"),
        QStringLiteral("  OS                 : ") + f.OperatingSystem,
        QStringLiteral("  ユーザ権限         : ") + f.UserRights,
    };
    const QStringList parts = f.PathVariable.split(QDir::listSeparator());
    for (qsizetype i = 0; i < parts.size(); ++i)
        lines << (i == 0 ? QStringLiteral("  PATH環境変数       : ") : QString(23, u' ')) +
                     parts[i];
    return lines;
}
