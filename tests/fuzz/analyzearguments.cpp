// pdgetcst's argument text. The command takes its arguments cut at every ";" and reads a name
// as the command server does (quoted: as written with "" for "; otherwise upper case). Checks
// that every value comes back as exactly the one argument after its option, so no user, password,
// owner or table name can add an option of its own. Input: four values separated by NUL bytes,
// then a byte for the delete flag and the level.

#include "fuzzsupport.h"

#include "admin/servercommand.h"
#include "base/luerror.h"

namespace {

QString commandName(const QString &argument)
{
    const QString t = argument.trimmed();
    if (t.size() >= 2 && t.startsWith(u'"') && t.endsWith(u'"'))
        return t.mid(1, t.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return t.toUpper();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::ensureApp();
    QList<QByteArray> parts = fuzz::bytes(data, size).split('\0');
    while (parts.size() < 5)
        parts << QByteArray();
    const QString user = QString::fromUtf8(parts[0]);
    const QString password = QString::fromUtf8(parts[1]);
    const QString owner = QString::fromUtf8(parts[2]);
    const QString table = QString::fromUtf8(parts[3]);
    const int flags = parts[4].isEmpty() ? 0 : uchar(parts[4][0]);
    const bool deleting = flags & 1;
    const int level = (flags >> 1) % 3;
    QString text;
    try {
        text = AnalyzeArguments(user, password, owner, table, deleting, level);
    } catch (const ELuError &e) {
        // Refusing a value the command line cannot carry is an answer; it must say so.
        fuzz::check(!e.message().isEmpty(), "refused without a message");
        return 0;
    }
    const QStringList args = text.split(u';');
    QStringList expected{"-u", "-p", "-a", "-t"};
    qsizetype count = 8 + (deleting ? 1 : 0) + (level > 0 ? 2 : 0);
    fuzz::check(args.size() == count, "a value added or removed arguments", text);
    const QString values[] = {user, password, owner, table};
    for (int i = 0; i < 4; ++i) {
        fuzz::check(args[2 * i] == expected[i], "an option is out of place", text);
        const QString got = args[2 * i + 1];
        if (i == 0)
            continue; // the logon user as the session holds it; only its place is checked
        // The password may stand as written; owner and table are dictionary names, exact.
        const bool same = commandName(got) == values[i] || (i == 1 && got == values[i]);
        fuzz::check(same, "a value does not come back as the command reads it", text);
    }
    if (deleting)
        fuzz::check(args[8] == u"-d", "the delete flag is out of place", text);
    if (level > 0)
        fuzz::check(args[count - 2] == u"-c" && args[count - 1] == QStringLiteral("lvl%1").arg(level),
                    "the level is out of place", text);
    return 0;
}
