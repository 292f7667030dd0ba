/*
 * Reads a sequence's definition from the MASTER.SQL_SEQUENCES dictionary, builds its CREATE, DROP
 * and next-value statements, checks a definition before a compile and rewrites a script so a
 * re-created sequence continues from a drawn value. A recompile of an existing sequence can draw
 * the next value, pass the DDL lines through KeepSequencePosition and then through
 * SequenceCompileLines, which puts the DROP in front.
 */
#include "editors/seqddl.h"

#include "catalogue/dictrows.h"
#include "session/dhirdb.h"
#include "session/quoting.h"

#include <QRegularExpression>

namespace {

// LoadSequenceDefinition reads these columns by position 0 to 9, so their order must stay as
// written.
const char *const kSequenceSql =
    "SELECT PUBLIC_USAGE, DATA_TYPE, DATA_LENGTH, START_VALUE, MAXIMUM_VALUE, MINIMUM_VALUE, "
    "INCREMENT, CYCLE_OPTION, LOGINTERVAL, RDAREA_NAME FROM MASTER.SQL_SEQUENCES WHERE 0 = 0 AND "
    "SEQUENCE_SCHEMA = :OWNER AND SEQUENCE_NAME = :NAME WITHOUT LOCK";

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

QString stored(const TluSQLQuery &q, int col)
{
    // Null and blank both become an empty string, so callers test every column the same way.
    return q.IsNull(col) ? QString() : q.AsString(col).trimmed();
}

// A limit: null or "NO MAXVALUE" / "NO MINVALUE" sets the "No" box and leaves the edit.
void readLimit(const TluSQLQuery &q, int col, QString &value, bool &none)
{
    const QString text = stored(q, col);
    // For example "NO MAXVALUE" or null sets none and leaves value empty; "1000" gives none false
    // and value "1000".
    none = text.isEmpty() || text.startsWith(QLatin1StringView("NO "), Qt::CaseInsensitive);
    value = none ? QString() : text;
}

} // namespace

std::optional<SequenceDefinition> LoadSequenceDefinition(HiRDBSession &session,
                                                         const QString &schema,
                                                         const QString &name)
{
    std::optional<SequenceDefinition> found;
    // Each row overwrites found; with no row it stays empty, which SequenceExists relies on.
    ForEachDictionaryRow(session, kSequenceSql, {schema, name}, [&](TluSQLQuery &q) {
        SequenceDefinition s;
        s.Schema = schema;
        s.Name = name;
        s.Public = stored(q, 0) == QLatin1StringView("Y");
        s.DataType = stored(q, 1);
        // Parentheses are removed and only the part before the first comma is kept, e.g. "(15,0)"
        // gives "15".
        QString length = stored(q, 2);
        length.remove(u'(');
        length.remove(u')');
        s.DataLength = length.section(u',', 0, 0).trimmed();
        s.StartValue = stored(q, 3);
        readLimit(q, 4, s.Max, s.NoMax);
        readLimit(q, 5, s.Min, s.NoMin);
        s.Increment = stored(q, 6);
        s.Cycle = stored(q, 7) == QLatin1StringView("Y");
        s.LogInterval = stored(q, 8);
        s.RdArea = stored(q, 9);
        found = s;
    });
    return found;
}

QStringList MakeSequenceDDL(const SequenceDefinition &s, const QString &schemaPrefix,
                            const QString &separator)
{
    // The first line stays unindented; schemaPrefix is pasted as given, so an empty one leaves the
    // name unqualified.
    QStringList lines{QStringLiteral("CREATE SEQUENCE ") + schemaPrefix + QuoteName(s.Name)};
    const QString indent = QStringLiteral("  ");
    if (s.Public)
        lines << indent + QStringLiteral("FOR PUBLIC USAGE");
    const QString type = s.DataType.trimmed();
    if (!type.isEmpty()) {
        // Only DECIMAL carries a length; any other type is written bare.
        if (type == QLatin1StringView("DECIMAL") && !isBlank(s.DataLength))
            lines << indent + QStringLiteral("AS ") + type + u'(' + s.DataLength.trimmed() + u')';
        else
            lines << indent + QStringLiteral("AS ") + type;
    }
    if (!isBlank(s.StartValue))
        lines << indent + QStringLiteral("START WITH ") + s.StartValue.trimmed();
    if (!isBlank(s.Increment))
        lines << indent + QStringLiteral("INCREMENT BY ") + s.Increment.trimmed();
    // NoMax wins over a typed Max; with NoMax off and Max blank no clause is written, the same for
    // the minimum.
    if (s.NoMax)
        lines << indent + QStringLiteral("NO MAXVALUE");
    else if (!isBlank(s.Max))
        lines << indent + QStringLiteral("MAXVALUE ") + s.Max.trimmed();
    if (s.NoMin)
        lines << indent + QStringLiteral("NO MINVALUE");
    else if (!isBlank(s.Min))
        lines << indent + QStringLiteral("MINVALUE ") + s.Min.trimmed();
    if (s.Cycle)
        lines << indent + QStringLiteral("CYCLE ");
    if (!isBlank(s.LogInterval))
        lines << indent + QStringLiteral("LOG INTERVAL ") + s.LogInterval.trimmed();
    if (!isBlank(s.RdArea))
        lines << indent + QStringLiteral("IN ") + QuoteName(s.RdArea.trimmed());
    lines << separator;
    return lines;
}

QString SequenceDropSQL(const QString &schema, const QString &name)
{
    // Unlike the CREATE, the DROP is always qualified with the quoted schema.
    return QStringLiteral("DROP SEQUENCE ") + QuoteName(schema) + u'.' + QuoteName(name);
}

QString SequenceNextValueSQL(const QString &schema, const QString &name)
{
    return QStringLiteral("SELECT NEXT VALUE FOR ") + QuoteName(schema) + u'.' + QuoteName(name) +
           QStringLiteral(" FROM MASTER.SQL_SEQUENCES WHERE SEQUENCE_SCHEMA = :OWNER AND "
                          "SEQUENCE_NAME = :NAME");
}

std::optional<QString> DrawSequenceNextValue(HiRDBSession &session, const QString &schema,
                                             const QString &name, QString *error)
{
    std::optional<QString> next;
    try {
        // Any exception puts its text into error and gives nothing; no row or a null value also
        // gives nothing, but leaves error untouched.
        ForEachDictionaryRow(session, SequenceNextValueSQL(schema, name),
                             {schema, name}, [&](TluSQLQuery &q) {
                                 if (!q.IsNull(0))
                                     next = q.AsString(0).trimmed();
                             });
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return std::nullopt;
    }
    return next;
}

QStringList KeepSequencePosition(const QStringList &lines, const QString &loadedStart,
                                 const QString &next)
{
    // Only the first line holding START WITH is looked at; the function returns after it whether
    // or not it replaced the value.
    static const QRegularExpression start(QStringLiteral(R"(\bSTART\s+WITH\s+([+-]?\d+))"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression create(QStringLiteral(R"(\bCREATE\s+SEQUENCE\b)"),
                                           QRegularExpression::CaseInsensitiveOption);
    QStringList out = lines;
    for (QString &line : out) {
        const QRegularExpressionMatch m = start.match(line);
        if (!m.hasMatch())
            continue;
        bool a = false;
        bool b = false;
        const qlonglong written = m.captured(1).toLongLong(&a);
        const qlonglong loaded = loadedStart.trimmed().toLongLong(&b);
        // Same as text or as integers: a loaded "1" matches a written "+1" or "01", while "100"
        // stays; only the captured digits are replaced.
        if (m.captured(1) == loadedStart.trimmed() || (a && b && written == loaded))
            line.replace(m.capturedStart(1), m.capturedLength(1), next);
        return out;
    }
    // With no START WITH at all, the clause is inserted after the first CREATE SEQUENCE line;
    // without one the lines come back unchanged.
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (create.match(out[i]).hasMatch()) {
            out.insert(i + 1, QStringLiteral("  START WITH ") + next);
            break;
        }
    }
    return out;
}

bool SequenceExists(HiRDBSession &session, const QString &schema, const QString &name)
{
    return LoadSequenceDefinition(session, schema, name).has_value();
}

std::optional<SequenceCheckFailure> CheckSequence(const SequenceDefinition &s)
{
    // The checks run name, schema, increment; the first failure is returned.
    if (isBlank(s.Name))
        return SequenceCheckFailure{QStringLiteral("名前を入力して下さい。"), SequenceField::Name};
    if (isBlank(s.Schema))
        return SequenceCheckFailure{QStringLiteral("スキーマ名を入力して下さい。"),
                                    SequenceField::Schema};
    bool number = false;
    // Only an increment that parses to zero, such as "0" or "0.0", fails; blank or non-numeric
    // text passes.
    const double increment = s.Increment.trimmed().toDouble(&number);
    if (number && increment == 0)
        return SequenceCheckFailure{QStringLiteral("増分値は0以外を入力して下さい。"),
                                    SequenceField::Increment};
    return std::nullopt;
}

QStringList SequenceCompileLines(const SequenceDefinition &s, bool isNew, const QStringList &body,
                                 const QString &separator)
{
    bool empty = true;
    // The body counts as empty when every line is the separator or blank, an empty list included.
    for (const QString &line : body)
        empty = empty && (line == separator || isBlank(line));
    if (empty)
        return {};
    QStringList lines;
    // An existing sequence is dropped first, with its own separator before the body.
    if (!isNew)
        lines << SequenceDropSQL(s.Schema, s.Name) << separator;
    return lines << body;
}
