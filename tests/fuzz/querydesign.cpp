// The query designer's reader. Text it cannot show must end in ESQLParseError with its one
// message; what it reads builds text that, once readable, reads back to itself, also after
// the formatter has laid it out.

#include "fuzzsupport.h"

#include "sqlexec/designcatalog.h"
#include "sqlexec/querydesign.h"
#include "sqltext/sqlformat.h"
#include "sqltext/sqlscanner.h"

#include <QSet>

namespace {

QSet<QString> literals(const QString &sql)
{
    QSet<QString> out;
    for (const SqlToken &t : ScanSqlTokens(sql))
        if (t.kind == SqlTokenKind::Literal) {
            // The letter of X'..' and N'..' has no case; the formatter upper-cases it.
            QString literal = sql.mid(t.start, t.length);
            if (!literal.startsWith(u'\''))
                literal[0] = literal[0].toUpper();
            out.insert(literal);
        }
    return out;
}

bool readDesign(const QString &sql, TluQueryDesign &design)
{
    try {
        design = ReadDesignSQL(sql);
        return true;
    } catch (const ESQLParseError &e) {
        fuzz::check(e.message() == QString::fromUtf8(kDesignRefused),
                    "parse error with another message", sql);
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = fuzz::text(data, size);
    TluQueryDesign design;
    if (!readDesign(sql, design))
        return 0;
    // The pane looks each table up by the owner and name its text stands for.
    for (const TluDesignTable &t : design.Tables) {
        QString owner, table;
        if (SplitDesignTableName(t.Name, owner, table))
            fuzz::check(!table.isEmpty(), "a table name splits into no table", t.Name);
    }
    const QString built = BuildDesignSQL(design);
    fuzz::check(!built.isEmpty(), "a read design builds nothing", sql);
    fuzz::check(literals(sql).contains(literals(built)), "a literal changed", sql);
    TluQueryDesign again;
    if (!readDesign(built, again))
        return 0;
    fuzz::check(BuildDesignSQL(again) == built, "built text does not read back to itself",
                sql + QStringLiteral("\n----\n") + built);
    // The pane shows the built text formatted; that must read as well, literals unchanged.
    const QString formatted = FormatSQL(built, TluFormatOption());
    TluQueryDesign shown;
    fuzz::check(readDesign(formatted, shown), "formatted text refused",
                built + QStringLiteral("\n----\n") + formatted);
    fuzz::check(literals(BuildDesignSQL(shown)) == literals(built), "formatting changed a literal",
                built + QStringLiteral("\n----\n") + formatted);
    return 0;
}
