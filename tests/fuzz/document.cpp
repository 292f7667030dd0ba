// Document files, through the user command file readers. A file that reads is saved by the
// editor's writer and read back: from then on a save-read round must change nothing, and the
// readers of the menus and of the command runner must agree with the editor.

#include "fuzzsupport.h"

#include "base/globals.h"
#include "base/ludoc.h"
#include "app/usercmdedit.h"
#include "catalogue/usercommand.h"

#include <QDir>
#include <QFile>

namespace {

const QString kName = QStringLiteral("fuzz");

QString describe(const TluUserCommand &c)
{
    return QStringLiteral("SEQ=%1 SHORTCUT=%2 DIALOG=%3 SQLWINDOW=%4 ERROR=%5 SQL=%6")
        .arg(c.Seq)
        .arg(c.ShortCut)
        .arg(c.Dialog)
        .arg(c.SqlWindow)
        .arg(c.IgnoreErrors)
        .arg(c.SQL);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::ensureApp();
    // The document folder below is built from CommonDataDir, so it is pointed at the scratch
    // folder first; the trailing slash is part of the value.
    CommonDataDir = fuzz::scratchDir() + u'/';
    const QString folder = CommonDataDir + QString::fromLatin1(kDocDirUserCmd);
    QDir().mkpath(folder);
    const QString path = folder + u'/' + kName + QStringLiteral(".cmd");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fuzz::fail("cannot write the scratch document");
        file.write(reinterpret_cast<const char *>(data), qsizetype(size));
    }

    pugi::xml_document doc;
    // The generic document loader is fed the raw bytes only to see that it survives them; an
    // ELuError is an accepted outcome and is ignored.
    try {
        LoadDocument(doc, path, QString::fromLatin1(kDocKindXlsDef));
    } catch (const ELuError &) {
    }

    TluUserCommand read;
    try {
        ReadUserCommand(kName, read);
    } catch (const ELuError &) {
        // When the editor refuses the file, the runner must refuse it too, which here means giving
        // no command.
        fuzz::check(!LoadUserCommand(kName), "the runner reads a file the editor refuses");
        return 0;
    }
    const QList<TluCommandEntry> entries = ListUserCommands();
    // The folder only ever holds fuzz.cmd, so the menu list must have exactly one entry, matching
    // the editor on Seq and ShortCut.
    fuzz::check(entries.size() == 1 && entries[0].Seq == read.Seq &&
                    entries[0].ShortCut == read.ShortCut,
                "the menu list disagrees with the editor", describe(read));
    // Its result is dropped; any shortcut value that was read must pass through without a crash.
    ShortCutFromInt(read.ShortCut);

    // The first save may normalise what was read, so stability is checked between the second and
    // third reads, not against read.
    WriteUserCommand(read);
    TluUserCommand once;
    ReadUserCommand(kName, once);
    WriteUserCommand(once);
    TluUserCommand twice;
    ReadUserCommand(kName, twice);
    fuzz::check(once == twice, "saving a command again changed it",
                describe(once) + u'\n' + describe(twice));
    // The runner may still decline the saved file; the fields are compared only when it gives a
    // command.
    if (const std::optional<UserCommand> run = LoadUserCommand(kName)) {
        fuzz::check(run->SQL == twice.SQL && run->Dialog == twice.Dialog &&
                        run->SqlWindow == twice.SqlWindow &&
                        run->IgnoreErrors == twice.IgnoreErrors,
                    "the runner reads another command than the editor saved", describe(twice));
    }
    return 0;
}
