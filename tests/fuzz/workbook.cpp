// The form workbook reader. An input that starts with "PK" is the workbook file itself (for
// zip bombs and damaged archives); any other input lists the package parts as
// name NUL content NUL name NUL content ..., stored uncompressed so that the fuzzer works on
// the XML itself. A workbook that opens is also edited, saved and opened again.

#include "fuzzsupport.h"

#include "platform/xlsx/workbook.h"

#include <QFile>

#include <zip.h>

using platform::xlsx::CellValue;
using platform::xlsx::Workbook;
using platform::xlsx::XlsxError;

namespace {

bool writeZip(const QString &path, const QList<QByteArray> &fields)
{
    QFile::remove(path);
    int code = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip)
        return false;
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        const QByteArray &content = fields[i + 1];
        zip_source_t *source = zip_source_buffer(zip, content.constData(),
                                                 zip_uint64_t(content.size()), 0);
        const zip_int64_t index =
            source ? zip_file_add(zip, fields[i].constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (source)
                zip_source_free(source);
            continue; // a name libzip refuses (empty, repeated) is left out
        }
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    // The buffers above must outlive this call: libzip reads them while writing.
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::ensureApp();
    const QString path = fuzz::scratchDir() + QStringLiteral("/input.xlsx");
    const QByteArray input = fuzz::bytes(data, size);
    if (input.startsWith("PK")) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(input) != input.size())
            fuzz::fail("cannot write the scratch workbook");
    } else if (!writeZip(path, input.split('\0'))) {
        return 0;
    }

    Workbook book;
    try {
        book = Workbook::open(path);
    } catch (const XlsxError &) {
        return 0;
    }
    const QList<QString> names = book.sheetNames();
    fuzz::check(names.size() == book.sheetCount() && book.sheetCount() > 0,
                "an opened workbook without sheets");
    const QString saved = fuzz::scratchDir() + QStringLiteral("/saved.xlsx");
    try {
        platform::xlsx::Worksheet first = book.sheet(0);
        first.writeCell(1, 1, CellValue::text(QStringLiteral("検査")));
        book.copySheet(first, {}, QStringLiteral("copy"));
        book.save(saved);
    } catch (const XlsxError &) {
        return 0;
    }
    try {
        const Workbook again = Workbook::open(saved);
        fuzz::check(again.sheetNames().size() == names.size() + 1,
                    "the saved workbook lost or gained sheets");
    } catch (const XlsxError &e) {
        fuzz::fail("a workbook this program saved does not open", e.message());
    }
    return 0;
}
