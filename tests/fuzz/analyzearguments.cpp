// pdgetcst's argument text. The command takes its arguments cut at every ";" and reads a name
// as the command server does (quoted: as written with "" for "; otherwise upper case). Checks
// that owner and table come back as exactly the one argument after their option, so no name
// can add an option of its own, and that user and password stay out of the arguments. Input: four values separated by NUL bytes,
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
    AnalyzeCommand command;
    try {
        command = AnalyzeArguments(user, password, owner, table, deleting, level);
    } catch (const ELuError &e) {
        // Refusing a value the command line cannot carry is an answer; it must say so.
        fuzz::check(!e.message().isEmpty(), "refused without a message");
        return 0;
    }
    const QString &text = command.Arguments;
    const QStringList args = text.split(u';');
    const qsizetype count = 4 + (deleting ? 1 : 0) + (level > 0 ? 2 : 0);
    fuzz::check(args.size() == count, "a value added or removed arguments", text);
    fuzz::check(args[0] == u"-a" && args[2] == u"-t", "an option is out of place", text);
    fuzz::check(commandName(args[1]) == owner, "the owner does not come back as written", text);
    fuzz::check(commandName(args[3]) == table, "the table does not come back as written", text);
    if (deleting)
        fuzz::check(args[4] == u"-d", "the delete flag is out of place", text);
    if (level > 0)
        fuzz::check(args[count - 2] == u"-c" && args[count - 1] == QStringLiteral("lvl%1").arg(level),
                    "the level is out of place", text);
    // User and password never reach the arguments; they travel in PDUSER.
    fuzz::check(command.Environment.startsWith(QStringLiteral("PDUSER=")), "no PDUSER", text);
    fuzz::check(!command.Environment.contains(u';'), "the environment holds a separator",
                command.Environment);
    return 0;
}
