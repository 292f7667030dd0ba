// The parameter scanner that turns :NAME markers into "?" for the driver. Checks that it finds
// the markers the independent reference reader finds, and that only markers change.

#include "fuzzsupport.h"

#include "sqltext/sqlscanner.h"
#include "sqltext/sqlstatement.h"

#include "sqltokenoracle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = fuzz::text(data, size);
    const ParameterText scanned = ScanParameters(sql);

    QStringList expected;
    for (const QString &token : sqlReferenceTokens(sql)) {
        if (token.size() > 1 && token.startsWith(u':') && token != QStringLiteral("::"))
            expected << token.mid(1);
    }
    QStringList names;
    for (const QString &name : scanned.names)
        names << name.toUpper();
    fuzz::check(names == expected, "markers differ from the reference reader's",
                sql + QStringLiteral("\nscanner:   ") + names.join(u'|') +
                    QStringLiteral("\nreference: ") + expected.join(u'|'));

    qsizetype questionMarks = 0;
    for (QChar c : scanned.sql)
        questionMarks += c == u'?' ? 1 : 0;
    fuzz::check(questionMarks >= names.size(), "fewer placeholders than names", sql);
    fuzz::check(scanned.sql.size() <= sql.size(), "scanned text grew", sql);
    if (names.isEmpty())
        fuzz::check(scanned.sql == sql, "text without markers was changed", sql);

    // Scanning the result again finds no more markers: the driver sees no ":NAME" left.
    fuzz::check(ScanParameters(scanned.sql).names.isEmpty(), "a marker survived the scan", sql);
    return 0;
}
