// Command output and hand-off text: the output variable as the client library fills it, the
// listing lines the administration windows split into fields, and the masking of passwords
// in arguments and environments, and the readers of the pdls and pdadmvr listings.

#include "fuzzsupport.h"

#include "admin/adminlistings.h"
#include "admin/servercommand.h"
#include "lucmd/requestblock.h"

#include <QStringList>

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    // The output variable: a length word the library fills (anything) and the data area.
    std::vector<std::uint8_t> output(lucmd::kOutputVariableSize, 0);
    std::memcpy(output.data() + 4, data, std::min<std::size_t>(size, 4));
    if (size > 4)
        std::memcpy(output.data() + 8, data + 4, std::min(size - 4, lucmd::kOutputDataSize));
    const QByteArray text = lucmd::ReadOutputText(output.data());
    if (std::size_t(text.size()) > lucmd::kOutputDataSize || text.contains('\0'))
        std::abort();

    const QByteArray masked = lucmd::MaskPasswords("pdgetcst", input);
    // Masking never grows a value beyond its marker and the mask.
    if (masked.size() > input.size() + 4 * (input.count("-p;") + input.count("PDUSER=")))
        std::abort();

    const QStringList lines = QString::fromUtf8(input).split(u'\n');
    for (const QString &separator : {QStringLiteral(","), QStringLiteral(" ")}) {
        const QList<QStringList> rows = SplitFields(lines, separator);
        if (rows.size() != lines.size())
            std::abort();
        for (const QStringList &row : rows)
            if (row.size() != rows.first().size())
                std::abort();
    }

    // The listing readers: every row has its window's columns, whatever the lines hold. The
    // input's first half stands for the process listing, the rest for the activity listing.
    const qsizetype half = lines.size() / 2;
    for (const QStringList &row : ReadSessionList(lines.mid(0, half), lines.mid(half)))
        if (row.size() != SessionColumns().size())
            std::abort();
    for (const QStringList &row : ReadLockList(lines))
        if (row.size() != LockColumns().size())
            std::abort();
    for (const QStringList &row : ReadMemoryList(lines))
        if (row.size() != MemoryColumns().size())
            std::abort();
    if (ReadUnitStatus(lines).size() != 7)
        std::abort();
    for (const QString &line : ReadVersionLines(lines))
        if (!line.contains(QStringLiteral(" : ")))
            std::abort();
    return 0;
}
