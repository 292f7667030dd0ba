// lumara-listing: runs the live monitor's listing commands for it, so that the window's
// user-interface thread does not wait on them. The request comes on standard input (the
// password never on the command line); the answer goes to standard output (see monitor.h).
// The command bridge reads its hand-off key from the settings store, so this process keeps a
// settings store of its own: the program's own store is never written from two processes.
#include "admin/adminlistings.h"
#include "admin/monitor.h"
#include "admin/servercommand.h"
#include "base/globals.h"
#include "base/luoption.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 3;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    QCoreApplication app(argc, argv);
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 2;
    ListingRequest request;
    if (!ReadListingRequest(QString::fromUtf8(in.readAll()), request))
        return 2;
    Option.TempDir = home.filePath(QStringLiteral("temp"));
    QList<ListingResult> results;
    for (const auto &[command, arguments] : request.Commands) {
        const QString path = StampedTempFile(command + u'_', true);
        ListingResult r;
        r.Code = RunServerCommand(request.User, request.Password, request.Host, request.Port,
                                  command, arguments, path, QString());
        if (r.Code == 0)
            r.Lines = ReadListingFile(path);
        else
            r.Message = LastServerCommandMessage();
        QFile::remove(path);
        results << r;
        if (r.Code != 0)
            break;
    }
    const QByteArray answer = ListingAnswerText(results).toUtf8();
    std::fwrite(answer.constData(), 1, size_t(answer.size()), stdout);
    return 0;
}
