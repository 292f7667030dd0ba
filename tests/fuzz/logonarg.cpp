// The "/U=user/password@source" command line: the parser, and the start-up call that also
// cuts the password out of the process's own argument strings in place. One argument per
// input line. Checks that the parts are pieces of the last "/U=" argument and that no
// password stays readable in the arguments.

#include "fuzzsupport.h"

#include "base/startup.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

void checkParts(const QStringList &arguments, const CommandLineLogon &logon)
{
    QString last;
    for (const QString &arg : arguments) {
        if (arg.startsWith(QStringLiteral("/U="), Qt::CaseInsensitive))
            last = arg.mid(3);
    }
    if (last.isNull()) {
        fuzz::check(logon == CommandLineLogon(), "a logon without a /U= argument");
        return;
    }
    fuzz::check(last.startsWith(logon.user), "user is not where the value starts", last);
    fuzz::check(!logon.user.contains(u'/'), "a slash inside the user", last);
    fuzz::check(logon.dataSource.isEmpty() || last.endsWith(u'@' + logon.dataSource),
                "data source is not the end of the value", last);
    fuzz::check(logon.password.isEmpty() || last.contains(u'/' + logon.password),
                "password is not in the value", last);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> lines = fuzz::bytes(data, size).split('\n');
    // Each argument in a block of its own size, so a write past its end is caught.
    std::vector<std::unique_ptr<char[]>> blocks;
    std::vector<char *> argv{const_cast<char *>("lumara")};
    QStringList arguments;
    for (const QByteArray &line : lines) {
        const size_t length = std::strlen(line.constData());
        blocks.push_back(std::make_unique<char[]>(length + 1));
        std::memcpy(blocks.back().get(), line.constData(), length + 1);
        argv.push_back(blocks.back().get());
        arguments << QString::fromLocal8Bit(blocks.back().get());
    }
    argv.push_back(nullptr);

    const CommandLineLogon parsed = ParseCommandLine(arguments);
    checkParts(arguments, parsed);
    const CommandLineLogon taken = TakeCommandLineLogon(int(argv.size() - 1), argv.data());
    fuzz::check(taken == parsed, "start-up read another logon than the parser");

    for (size_t i = 1; i + 1 < argv.size(); ++i) {
        const QString after = QString::fromLocal8Bit(argv[i]);
        const QString before = arguments[qsizetype(i - 1)];
        fuzz::check(after.size() <= before.size(), "an argument grew", before);
        if (!before.startsWith(QStringLiteral("/U="), Qt::CaseInsensitive))
            continue;
        // The cut must be exactly "/" and the password the parser read, wherever the
        // parser's and the in-place cutter's idea of the password's end could part.
        const QString text = before.mid(3);
        const qsizetype slash = text.indexOf(u'/');
        if (slash < 0) {
            fuzz::check(after == before, "an argument without a password was changed", before);
            continue;
        }
        const qsizetype at = text.lastIndexOf(u'@');
        const qsizetype end = at > slash ? at : text.size();
        fuzz::check(ParseCommandLine({before}).password == text.mid(slash + 1, end - slash - 1),
                    "the parser's password is not what the cut removes", before);
        const bool emptyPassword = end == slash + 1; // nothing to hide: left as typed
        fuzz::check(after == (emptyPassword ? before : before.left(3 + slash) + text.mid(end)),
                    "the password was not cut out exactly", before + u'\n' + after);
    }
    return 0;
}
