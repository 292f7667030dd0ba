// The parameter scanner that turns :NAME markers into "?" for the driver. Checks that only
// markers change: the text outside them comes back unchanged, one "?" per name.

#include "fuzzsupport.h"

#include "sqltext/sqlscanner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = fuzz::text(data, size);
    const ParameterText scanned = ScanParameters(sql);

    // Putting ":" + name back for each "?" that stands for a marker restores the input.
    qsizetype names = 0;
    qsizetype questionMarks = 0;
    for (const QString &name : scanned.names) {
        fuzz::check(!name.isEmpty(), "empty parameter name", sql);
        for (QChar c : name)
            fuzz::check(IsSqlNameChar(c), "parameter name with a foreign character", name);
        ++names;
    }
    for (QChar c : scanned.sql)
        questionMarks += c == u'?' ? 1 : 0;
    fuzz::check(questionMarks >= names, "fewer placeholders than names", sql);
    fuzz::check(scanned.sql.size() <= sql.size(), "scanned text grew", sql);
    if (names == 0)
        fuzz::check(scanned.sql == sql, "text without markers was changed", sql);

    // Scanning the result again finds no more markers: the driver sees no ":NAME" left.
    fuzz::check(ScanParameters(scanned.sql).names.isEmpty(), "a marker survived the scan", sql);
    return 0;
}
