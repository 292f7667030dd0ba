// The test-data generator's settings file and its rule-7 expression check. The bytes are read
// as a settings file for a fixed table: whatever the file holds, the table's own column facts
// stay, rules and NULL ratios stay in range, a fixed value is one value expression, numbers are
// finite, and what was read writes back and reads to the same settings; rows are then drawn
// for settings that pass the checks. The bytes are also an expression: one the check accepts
// has every quote closed, no ";", comment or parameter outside them and balanced parentheses.

#include "fuzzsupport.h"

#include "base/ludoc.h"
#include "tools/datagen.h"
#include "tools/datagensettings.h"

#include <QFile>

#include <cmath>

namespace {

// A fixed source: the draws repeat, so a finding replays.
class CountingRandom : public TDataGenRandom
{
public:
    qint64 Rnd(qint64 n) override
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return n < 1 ? 0 : qint64((m_state >> 11) % quint64(n));
    }

private:
    quint64 m_state = 1;
};

std::vector<TColParams> table()
{
    const auto col = [](const char *name, const char *type, const char *length, bool key) {
        TDataGenColumnRow row{QString::fromUtf8(name),
                              QString::fromUtf8(type),
                              QString::fromUtf8(length),
                              QString::fromLatin1(key ? "Y" : "N"),
                              QString::fromLatin1(key ? "NO" : "YES"),
                              QString(),
                              QString()};
        return DataGenColumnFromRow(row);
    };
    return {col("ID", "INTEGER", "4", true),    col("NAME", "VARCHAR", "20", false),
            col("KANA", "NCHAR", "10", false),  col("AMOUNT", "DECIMAL", "7,2", false),
            col("AT", "TIMESTAMP", "6", false), col("DAY", "DATE", "", false),
            col("列", "MVARCHAR", "30", false)};
}

bool sameSettings(const TColParams &a, const TColParams &b)
{
    return a.ColumnName == b.ColumnName && a.SetType == b.SetType && a.NullPar == b.NullPar &&
           a.NumFrom == b.NumFrom && a.NumTo == b.NumTo && a.Marume == b.Marume &&
           a.StrType == b.StrType && a.StrFull == b.StrFull && a.StrDigit == b.StrDigit &&
           a.StrPrefix == b.StrPrefix && a.FlgPrefix == b.FlgPrefix && a.DateType == b.DateType &&
           a.DateFrom == b.DateFrom && a.DateTo == b.DateTo && a.Variable == b.Variable &&
           a.Temp1 == b.Temp1 && a.Temp2 == b.Temp2 && a.TempSep == b.TempSep &&
           a.LinkOwner == b.LinkOwner && a.LinkTable == b.LinkTable && a.LinkColumn == b.LinkColumn;
}

bool sameJob(const TDataGenJob &a, const TDataGenJob &b)
{
    return a.ParentMode == b.ParentMode && a.Count == b.Count && a.MasterSchema == b.MasterSchema &&
           a.MasterTable == b.MasterTable && a.CountFrom == b.CountFrom && a.CountTo == b.CountTo;
}

void checkColumns(const std::vector<TColParams> &read, const QString &what)
{
    const std::vector<TColParams> fixed = table();
    for (size_t i = 0; i < read.size(); ++i) {
        const TColParams &c = read[i];
        const TColParams &f = fixed[i];
        fuzz::check(c.ColumnName == f.ColumnName && c.DataType == f.DataType &&
                        c.Length == f.Length && c.IsChar == f.IsChar && c.Scale == f.Scale &&
                        c.IsKey == f.IsKey && c.NotNull == f.NotNull,
                    "the file changed the table's own column facts", what);
        fuzz::check(c.SetType >= dgNone && c.SetType <= dgParent, "a rule out of range", what);
        fuzz::check(c.NullPar >= 0 && c.NullPar <= 100, "a NULL ratio out of 0..100", what);
        fuzz::check(std::isfinite(c.NumFrom) && std::isfinite(c.NumTo) && std::isfinite(c.Marume),
                    "a number that is not finite", what);
        if (c.SetType == dgFixed) {
            fuzz::check(c.NullPar == 0, "a fixed value with a NULL ratio", what);
            fuzz::check(DataGenIsValueExpression(DataGenFixedText(c.Variable)),
                        "a fixed value that is not one expression", what);
        }
    }
}

bool readFile(const QString &path, const QByteArray &bytes, TDataGenSettings &settings,
              std::vector<TColParams> &cols)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    file.close();
    return DataGenReadSettings(path, settings, cols);
}

// What is wrong outside the quotes of a statement text: a ";", a comment, a parenthesis
// closed before it opened, or a quote or parenthesis left open. A character walk, independent
// of the scanner; empty when nothing is.
const char *outsideQuotesFault(const QString &text)
{
    QChar quote;
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar(); // a doubled quote closes and opens again
            continue;
        }
        if (c == u'\'' || c == u'"')
            quote = c;
        else if (c == u';')
            return "a \";\" outside literals";
        else if ((c == u'-' && next == u'-') || (c == u'/' && next == u'*'))
            return "a comment";
        else if (c == u'(')
            ++depth;
        else if (c == u')' && --depth < 0)
            return "a parenthesis closed before it opened";
    }
    if (!quote.isNull())
        return "an open quote";
    return depth == 0 ? nullptr : "an open parenthesis";
}

void checkExpression(const QString &text)
{
    if (!DataGenIsValueExpression(text))
        return;
    fuzz::check(!text.trimmed().isEmpty(), "a blank expression accepted", text);
    if (const char *fault = outsideQuotesFault(text))
        fuzz::fail(fault, text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::ensureApp();
    const QByteArray bytes = fuzz::bytes(data, size);
    checkExpression(fuzz::text(data, size));

    const QString path = fuzz::scratchDir() + QStringLiteral("/t.prm");
    TDataGenSettings settings;
    std::vector<TColParams> cols = table();
    const bool read = readFile(path, bytes, settings, cols);
    checkColumns(cols, QString::fromUtf8(bytes));
    if (!read)
        return 0;

    // What was read writes back and reads to the same settings.
    pugi::xml_document doc;
    DataGenWriteSettings(doc, settings.Job, cols);
    const QByteArray written = DocumentBytes(doc);
    TDataGenSettings again;
    std::vector<TColParams> colsAgain = table();
    fuzz::check(readFile(path, written, again, colsAgain), "written settings do not read back",
                QString::fromUtf8(written));
    fuzz::check(sameJob(again.Job, settings.Job), "the job changed on a second reading",
                QString::fromUtf8(written));
    for (size_t i = 0; i < cols.size(); ++i)
        fuzz::check(sameSettings(colsAgain[i], cols[i]), "a column changed on a second reading",
                    cols[i].ColumnName + u'\n' + QString::fromUtf8(written));

    // Rows for settings that pass the checks, as a run would draw them.
    if (DataGenValidate(settings.Job, cols)) {
        CountingRandom rnd;
        qsizetype drawn = 0;
        for (const TColParams &c : cols)
            drawn += c.SetType != dgNone && c.SetType != dgFixed ? 1 : 0;
        for (qint64 row = 0; row < 3; ++row)
            fuzz::check(DataGenRowValues(cols, row, rnd).size() == drawn,
                        "a row without one value per parameter", QString::fromUtf8(bytes));
        // Fixed values go into the statement as written: it stays one statement.
        const QString sql =
            DataGenInsertStatement(DataGenTarget(QStringLiteral("S"), QStringLiteral("T")), cols)
                .SQL;
        if (const char *fault = outsideQuotesFault(sql))
            fuzz::fail(fault, sql);
    }
    return 0;
}
