// The script-name table entry of the settings ("SCHEMA.NAME", "NAME", delimited parts) and a
// SCRIPT_NAME read from that table. First input line: the entry; second: the session user;
// third: a script name. Checks that an entry written for the parsed parts reads back to them,
// that the statements name the table only through quoted names, and that a script name that
// passes the check keeps its file inside the output folder.

#include "fuzzsupport.h"

#include "editors/nametable.h"
#include "catalogue/objectactions.h"
#include "session/quoting.h"

namespace {

bool oneName(const QString &quoted)
{
    return quoted.isEmpty() || IsDelimitedIdentifier(quoted) || IsRegularIdentifier(quoted, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines = fuzz::text(data, size).split(u'\n');
    const QString entry = lines.value(0);
    const QString user = lines.value(1);
    const QString scriptName = lines.value(2);

    const NameTableName parsed = ParseNameTableEntry(entry, user);
    const NameTableName again = ParseNameTableEntry(NameTableEntry(parsed.Schema, parsed.Name),
                                                    QStringLiteral("OTHER"));
    fuzz::check(again == parsed, "the written entry reads back otherwise",
                entry + u'\n' + NameTableEntry(parsed.Schema, parsed.Name));
    if (!entry.contains(u'.') && !entry.trimmed().startsWith(u'"'))
        fuzz::check(parsed.Schema == user, "an entry without a dot has another schema", entry);

    fuzz::check(oneName(QuoteName(parsed.Schema)) && oneName(QuoteName(parsed.Name)),
                "a part is not one name once quoted", entry);
    const QString select = NameTableSelectSQL(parsed.Schema, parsed.Name);
    fuzz::check(select.startsWith(QStringLiteral(
                    "SELECT OBJECT_SCHEMA, OBJECT_NAME, OBJECT_TYPE, SCRIPT_NAME FROM ")),
                "the select lost its head", select);

    if (!ScriptNameLeavesFolder(scriptName)) {
        const QString path = ScriptFilePath(QStringLiteral("/out"), QStringLiteral("S"),
                                            QStringLiteral("TABLE"), scriptName, false, false);
        fuzz::check(path.startsWith(QStringLiteral("/out/")) && path.count(u'/') == 2 &&
                        !path.contains(QStringLiteral("/../")),
                    "an accepted script name leaves the folder", scriptName + u'\n' + path);
    }
    return 0;
}
