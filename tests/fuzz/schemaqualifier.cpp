// Schema qualifier mapping of the object comparison on arbitrary text: the output scans to the
// input's tokens, the qualifiers naming the old schema name the new one, and every other
// token, literals and comments included, is byte-identical. The whole input is mapped between
// fixed schema pairs; an input of three or more lines is also read as old schema, new schema
// and text.

#include "fuzzsupport.h"

#include "../tools/schemaqualifiercheck.h"
#include "tools/schemacompare.h"

namespace {

void checkMapping(const QString &text, const QString &from, const QString &to)
{
    const QString out = MapSchemaQualifier(text, from, to);
    const QString fault = qualifiercheck::fault(text, out, from, to);
    fuzz::check(fault.isEmpty(), "schema qualifier mapping",
                from + QStringLiteral(" -> ") + to + u'\n' + fault + QStringLiteral("\nin:  ") +
                    text + QStringLiteral("\nout: ") + out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = fuzz::text(data, size);
    static const char *const pairs[][2] = {
        {"SCOTT", "COPY"}, {"SCOTT", "new copy"}, {"SCOTT", "E5"}, {"My \"S\"", "x"}};
    for (const auto &pair : pairs)
        checkMapping(input, QString::fromUtf8(pair[0]), QString::fromUtf8(pair[1]));
    const qsizetype first = input.indexOf(u'\n');
    const qsizetype second = first < 0 ? -1 : input.indexOf(u'\n', first + 1);
    if (second >= 0)
        checkMapping(input.mid(second + 1), input.left(first),
                     input.mid(first + 1, second - first - 1));
    return 0;
}
