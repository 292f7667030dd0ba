// The command output readers of the backup, restore and load windows. Arbitrary lines: unit
// names come out unquoted and once each, groups as single fields, servers never marked or
// quoted. Listings written from names taken out of the input (any characters but the
// listings' separators): the readers give those names back. Server messages: a password of
// four characters or more never shows. Control-file paths: a quoted path unquotes to itself.

#include "fuzzsupport.h"

#include "admin/backupcommands.h"
#include "admin/loadcommands.h"

#include <QSet>
#include <QStringList>

namespace {

// Names made of the input's characters, cut at separators: never a blank, quote, comma or "*".
QStringList namesOf(const QString &text)
{
    QStringList names;
    QString name;
    for (QChar c : text) {
        if (c.isSpace() || c == u'"' || c == u',' || c == u'*' || c.isSurrogate() || c == u'\0') {
            if (!name.isEmpty())
                names << name;
            name.clear();
        } else {
            name += c;
        }
    }
    if (!name.isEmpty())
        names << name;
    return names.mid(0, 40);
}

void arbitraryLines(const QStringList &lines, const QString &input)
{
    const QStringList units = ReadUnitNames(lines);
    fuzz::check(QSet<QString>(units.begin(), units.end()).size() == units.size(),
                "a unit read twice", input);
    fuzz::check(units.size() < std::max<qsizetype>(lines.size(), 1), "more units than rows", input);
    const QString rows = lines.mid(1).join(u'\n');
    for (const QString &unit : units)
        fuzz::check(!unit.isEmpty() && rows.contains(unit), "a unit not in the listing's rows",
                    input + u'\n' + unit);

    const QStringList groups = ReadGroupNames(lines);
    fuzz::check(groups.size() < std::max<qsizetype>(lines.size(), 1), "more groups than rows",
                input);
    for (const QString &group : groups)
        fuzz::check(!group.isEmpty() && !group.contains(u' ') && group == group.trimmed(),
                    "a group that is not one field", input + u'\n' + group);

    fuzz::check(!UnitOfServer(lines, QStringLiteral("sds01")).contains(u'"'),
                "a unit with its quotes", input);
    for (const QString &server :
         ServersOfUnits(lines, {QStringLiteral("unt1"), QStringLiteral("u")}))
        fuzz::check(!server.isEmpty() && !server.contains(u'*') && !server.contains(u'"') &&
                        !server.contains(u' '),
                    "a server that is marked, quoted or not one field", input + u'\n' + server);
}

void writtenListings(QStringList names, const QString &input)
{
    // The blank listing's reader takes its heading as a row: no unit is called as its column.
    names.removeAll(QStringLiteral("UNITID"));
    // pdls -d svr -a: "host","unit","server","status"; unit i % 3 repeats units.
    QStringList csv{QStringLiteral(R"("HOSTNAME","UNITID","SVID","STATUS")")};
    QStringList blank{QStringLiteral("HOSTNAME UNITID SVID STATUS")};
    QStringList pdfls{QStringLiteral("FILE-NAME SIZE MODE UID GID DATE TIME KIND GEN GROUP")};
    QStringList units, servers, rowUnit;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString unit = names[i % 3 == 2 ? i - 1 : i];
        const QString server = names[i] + QStringLiteral("_sv") + QString::number(i);
        csv << QStringLiteral(R"("vm","%1","%2","ACTIVE")").arg(unit, server);
        const bool stopped = i % 4 == 3;
        blank << QStringLiteral("vm  %1 %2\"%3\" %4")
                     .arg(unit, stopped ? QStringLiteral("*") : QString(), server,
                          QStringLiteral("ACTIVE"));
        pdfls << QStringLiteral("/hirdb/d%1 0 rw 0 0 - - diff 0 %2").arg(i).arg(names[i]);
        if (!units.contains(unit))
            units << unit;
        servers << server;
        rowUnit << unit;
    }
    fuzz::check(ReadUnitNames(csv) == units, "the units of a written listing",
                input + u'\n' + csv.join(u'\n'));
    fuzz::check(ReadGroupNames(pdfls) == names, "the groups of a written listing",
                input + u'\n' + pdfls.join(u'\n'));
    for (qsizetype i = 0; i < servers.size(); ++i)
        fuzz::check(UnitOfServer(csv, servers[i]) == rowUnit[i], "the unit of a written server",
                    input + u'\n' + servers[i]);
    QStringList running;
    for (const QString &unit : units)
        for (qsizetype i = 0; i < servers.size(); ++i)
            if (rowUnit[i] == unit && i % 4 != 3)
                running << servers[i];
    fuzz::check(ServersOfUnits(blank, units) == running, "the servers of written units",
                input + u'\n' + blank.join(u'\n'));
}

void serverMessage(const QString &input)
{
    // The first line is the password, the rest the message.
    const qsizetype cut = input.indexOf(u'\n');
    const QString password = cut < 0 ? input : input.left(cut);
    const QString message = cut < 0 ? input : input.mid(cut + 1);
    for (const char *command : {"pdload", "pdrorg", "pdgetcst"}) {
        const QString shown = MaskedServerMessage(QString::fromLatin1(command), message, password);
        if (password.size() >= 4 && !password.contains(u'*'))
            fuzz::check(!shown.contains(password), "a password shows in a server message",
                        input + u'\n' + shown);
    }
}

void controlPaths(const QStringList &lines)
{
    for (const QString &path : lines) {
        for (bool lower : {false, true}) {
            const QString quoted = QuoteControlPath(path, lower);
            if (quoted == path) {
                fuzz::check(!lower && !path.isEmpty() && !path.contains(u'"') &&
                                !path.contains(u' '),
                            "a path left bare that needs quotes", path);
                continue;
            }
            fuzz::check(quoted.size() >= 2 && quoted.startsWith(u'"') && quoted.endsWith(u'"'),
                        "a quoted path without its quotes", quoted);
            QString inner = quoted.mid(1, quoted.size() - 2);
            fuzz::check(!inner.replace(QStringLiteral("\"\""), QString()).contains(u'"'),
                        "a lone quote inside a quoted path", quoted);
            QString back = quoted.mid(1, quoted.size() - 2);
            back.replace(QStringLiteral("\"\""), QStringLiteral("\""));
            fuzz::check(back == path, "a quoted path that unquotes to another", quoted);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = fuzz::text(data, size);
    const QStringList lines = input.split(u'\n');
    arbitraryLines(lines, input);
    writtenListings(namesOf(input), input);
    serverMessage(input);
    controlPaths(lines.mid(0, 20));
    return 0;
}
