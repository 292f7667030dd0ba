// The SQL catch and table access readers of trace files: outside text (the client writes the
// files, any program may) must never crash them, and what they give keeps its shape.

#include "fuzzsupport.h"

#include "base/luerror.h"
#include "tools/sqltrace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzz::text(data, size);
    const QStringList lines = text.split(u'\n');

    TTraceList list;
    try {
        ScanTraceCatch(lines, list, true);
    } catch (const ELuError &) {
        // A cost that is not a number stops the reading; what was read stays.
    }
    for (int i = 0; i < list.Count(); ++i) {
        fuzz::check(list[i].Count > 0, "an item read no times", text);
        fuzz::check(list.IndexOf(list[i].SQL) == i, "a merged statement listed twice", text);
    }

    TraceCrudScan scan(QStringLiteral("SCOTT"), {}, true);
    scan.ScanFile(lines);
    scan.ScanFile(lines); // everything is seen already: no new rows
    const QList<TraceCrudRow> rows = scan.Rows();
    TraceCrudScan once(QStringLiteral("SCOTT"), {}, true);
    once.ScanFile(lines);
    fuzz::check(rows == once.Rows(), "a statement seen again added rows", text);
    for (const TraceCrudRow &row : rows) {
        const int marks = !row.c.isEmpty() + !row.r.isEmpty() + !row.u.isEmpty() + !row.d.isEmpty();
        fuzz::check(marks == 1, "a row without exactly one mark", text);
    }

    const QString masked = MaskTraceLiterals(text);
    fuzz::check(MaskTraceLiterals(masked) == masked, "masking twice changes the text", text);
    return 0;
}
