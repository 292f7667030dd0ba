/*
 * Prepares and runs calls to stored routines. It provides the catalog queries for a routine's
 * overloads and parameters, and turns the rows of those queries into parameter nodes. It
 * normalizes typed dates and times, builds the CALL or SELECT text and binds OUT and INOUT
 * parameters. After the run it reads their values back. A caller builds nodes with
 * RoutineParamsFromRows, checks them with PrepareRoutineValues, then runs RunRoutineCall, which
 * builds the statement itself with BuildCall. RunRoutineCall matches each :VALn marker back to the
 * node at position n.
 */
#include "sqlexec/routinecall.h"

#include "base/luerror.h"
#include "session/odsql.h"
#include "session/quoting.h"

#include <QDateTime>
#include <QHash>

namespace {

constexpr int kProcedure = 51;
constexpr int kFunction = 52;
const QString kResultCaption = QStringLiteral("RESULT");
const QString kValuesHeader = QStringLiteral("【 実行後パラメータ値 】");

enum class DateKind { None, Date, Time, Stamp };

struct ParsedDate
{
    DateKind kind = DateKind::None;
    QDate date;
    QTime time;
};

// Formats are tried in this order: the short format, the short format with a four-digit year, the
// long format, then two fixed forms. For example, the short format M/d/yy also gives M/d/yyyy. A
// short format that already has yyyy stays the same.
QStringList dateFormats(const QLocale &locale)
{
    QString shortFormat = locale.dateFormat(QLocale::ShortFormat);
    // Short formats of many locales have two-digit years; a typed four-digit year must read.
    QString fullYear = shortFormat;
    if (!fullYear.contains(QStringLiteral("yyyy")))
        fullYear.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return {shortFormat, fullYear, locale.dateFormat(QLocale::LongFormat),
            QStringLiteral("yyyy/M/d"), QStringLiteral("yyyy-M-d")};
}

QStringList timeFormats(const QLocale &locale)
{
    return {locale.timeFormat(QLocale::LongFormat), locale.timeFormat(QLocale::ShortFormat),
            QStringLiteral("H:m:s"), QStringLiteral("H:m")};
}

// Each date format is tried alone, then followed by a space and each time format (a time stamp).
// Times alone are tried only after every date format has failed, and the first match wins. Blank
// text gives None.
ParsedDate parseDate(const QString &typed, const QLocale &locale)
{
    const QString s = typed.trimmed();
    ParsedDate p;
    if (s.isEmpty())
        return p;
    for (const QString &df : dateFormats(locale)) {
        const QDate d = locale.toDate(s, df);
        if (d.isValid())
            return {DateKind::Date, d, {}};
        for (const QString &tf : timeFormats(locale)) {
            const QDateTime dt = locale.toDateTime(s, df + u' ' + tf);
            if (dt.isValid())
                return {DateKind::Stamp, dt.date(), dt.time()};
        }
    }
    for (const QString &tf : timeFormats(locale)) {
        const QTime t = locale.toTime(s, tf);
        if (t.isValid())
            return {DateKind::Time, {}, t};
    }
    return p;
}

// The SQL function that makes a value of the type, "" for types taken as typed.
QString dateFunction(const QString &dataType)
{
    // The type name is trimmed and upper-cased, so " date " gives "DATE".
    const QString t = dataType.trimmed().toUpper();
    if (t == u"DATE" || t == u"TIME" || t == u"TIMESTAMP")
        return t;
    return {};
}

// A non-date value goes into the SQL exactly as typed. A date, time or time stamp is normalized,
// quoted and wrapped in its function, for example TIME('12:30:00').
QString argument(const RoutineParam &p, const QLocale &locale)
{
    const QString function = dateFunction(p.dataType);
    if (function.isEmpty())
        return p.value;
    return function + u'(' + QuoteStr(NormalizeDateText(p.value, locale)) + u')';
}

} // namespace

QString RoutineSpecificNamesSQL()
{
    return QStringLiteral(" SELECT SPECIFIC_NAME FROM MASTER.SQL_ROUTINES"
                          " WHERE ROUTINE_SCHEMA = :OWNER AND ROUTINE_NAME = :NAME"
                          " ORDER BY SPECIFIC_NAME WITHOUT LOCK ");
}

QString RoutineParamsSQL()
{
    return QStringLiteral(
        " SELECT DTL.PARAMETER_NO, DTL.PARAMETER_MODE, DTL.PARAMETER_NAME, DTL.DATA_TYPE,"
        " DTL.DATA_LENGTH, HED.RETURN_DATA_TYPE FROM MASTER.SQL_ROUTINES HED"
        " LEFT JOIN MASTER.SQL_ROUTINE_PARAMS DTL ON HED.ROUTINE_SCHEMA = DTL.ROUTINE_SCHEMA"
        " AND HED.ROUTINE_NAME = DTL.ROUTINE_NAME AND HED.SPECIFIC_NAME = DTL.SPECIFIC_NAME"
        " WHERE 0 = 0 AND HED.ROUTINE_SCHEMA = :OWNER AND HED.ROUTINE_NAME = :NAME"
        " AND HED.SPECIFIC_NAME = :SPECIFIC ORDER BY DTL.PARAMETER_NO ASC WITHOUT LOCK ");
}

QList<RoutineParam> RoutineParamsFromRows(int kind, const QList<RoutineParamRow> &rows)
{
    QList<RoutineParam> params;
    // Any kind other than procedure or function gives an empty list.
    if (kind != kProcedure && kind != kFunction)
        return params;
    // The return type is taken from the first row only. A routine with no parameters yields one
    // row whose null name is skipped below.
    if (!rows.isEmpty() && !rows.first().returnType.isNull())
        params << RoutineParam{kResultCaption, rpResult, rows.first().returnType.trimmed(), {}};
    for (const RoutineParamRow &row : rows) {
        if (row.name.isNull())
            continue;
        const QString mode = row.mode.trimmed();
        int image = rpOther;
        // A function's parameters are always IN. A procedure's mode text is matched exactly after
        // trimming, and any other mode gives rpOther.
        if (kind == kFunction || mode == u"IN")
            image = rpIn;
        else if (mode == u"OUT")
            image = rpOut;
        else if (mode == u"INOUT")
            image = rpInOut;
        params << RoutineParam{row.name, image, row.dataType.trimmed(), {}};
    }
    return params;
}

QString NormalizeDateText(const QString &text, const QLocale &locale)
{
    // For example, "12:30" parses as a time and comes back as "12:30:00".
    const ParsedDate p = parseDate(text, locale);
    switch (p.kind) {
    case DateKind::Date:
        return p.date.toString(QStringLiteral("yyyy-MM-dd"));
    case DateKind::Time:
        return p.time.toString(QStringLiteral("HH:mm:ss"));
    case DateKind::Stamp:
        return p.date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' +
               p.time.toString(QStringLiteral("HH:mm:ss"));
    case DateKind::None:
        break;
    }
    return text;
}

// OUT and RESULT values are cleared because the run fills them. Any other node left empty, INOUT
// and rpOther included, makes the result true.
bool PrepareRoutineValues(QList<RoutineParam> &params)
{
    bool empty = false;
    for (RoutineParam &p : params) {
        if (p.image == rpOut || p.image == rpResult)
            p.value.clear();
        else if (p.value.isEmpty())
            empty = true;
    }
    return empty;
}

QString BuildCall(int kind, const QString &schema, const QString &name,
                  const QList<RoutineParam> &params, const QLocale &locale)
{
    // QuoteName quotes the schema and name, and the argument list follows the opening parenthesis.
    const QString routine = QuoteName(schema) + u'.' + QuoteName(name) + u'(';
    QString sql;
    if (kind == kFunction) {
        sql = QStringLiteral(" SELECT ") + routine;
        for (const RoutineParam &p : params)
            if (p.image != rpResult)
                sql += u' ' + argument(p, locale) + u',';
    } else {
        sql = QStringLiteral(" CALL ") + routine;
        // n is the node's position in the whole list, so the markers match RunRoutineCall's
        // lookup. For example, nodes [X IN 5, Y OUT] give " CALL S.P( 5, :VAL1) ". Nodes with an
        // empty name and rpOther nodes are left out.
        for (qsizetype n = 0; n < params.size(); ++n) {
            const RoutineParam &p = params[n];
            if (p.name.isEmpty())
                continue;
            if (p.image == rpIn)
                sql += u' ' + argument(p, locale) + u',';
            else if (p.image == rpOut || p.image == rpInOut)
                sql += QStringLiteral(" :VAL") + QString::number(n) + u',';
        }
    }
    // Every argument is followed by a comma, so the last one is dropped. With no arguments the
    // text ends in "(" and the closing ")" makes an empty list.
    if (sql.endsWith(u','))
        sql.chop(1);
    // The function's value is selected as RESULT_VALUE from the catalog table, filtered to the row
    // for SQL_TABLES itself.
    if (kind == kFunction)
        return sql + QStringLiteral(") \"RESULT_VALUE\" FROM MASTER.SQL_TABLES"
                                    " WHERE TABLE_NAME = 'SQL_TABLES' AND TABLE_TYPE = 'BASE TABLE' "
                                    " WITHOUT LOCK");
    return sql + QStringLiteral(") ");
}

QVariant RoutineInputValue(const RoutineParam &param, const QLocale &locale)
{
    if (param.value.isEmpty())
        return {};
    const QString type = param.dataType.trimmed().toUpper();
    // Text that does not parse as the column's number type is bound as text. For example, "1.5"
    // for INTEGER stays "1.5", while "12" becomes 12.
    if (type == u"INTEGER" || type == u"SMALLINT") {
        bool ok = false;
        const qlonglong v = param.value.trimmed().toLongLong(&ok);
        if (ok)
            return v;
    } else if (type == u"FLOAT" || type == u"SMALLFLT") {
        bool ok = false;
        const double v = param.value.trimmed().toDouble(&ok);
        if (ok)
            return v;
    } else if (!dateFunction(type).isEmpty()) {
        return NormalizeDateText(param.value, locale);
    }
    return param.value;
}

QStringList RunRoutineCall(TluSQLQuery &query, int kind, const QString &schema,
                           const QString &name, QList<RoutineParam> &params,
                           const std::function<void(const std::function<void()> &)> &run,
                           const QLocale &locale)
{
    // Closes the query on every exit from this function, thrown errors included.
    struct Closer
    {
        TluSQLQuery &q;
        ~Closer() { q.Close(); }
    } closer{query};
    // Any earlier result is closed first. Parameter checking is switched on so the :VALn markers
    // in the built text become bindable parameters.
    query.Close();
    query.SetParamCheck(true);
    query.SetSQL(BuildCall(kind, schema, name, params, locale));
    // The compatibility server picks a CALL's overload by its argument types: a number bound
    // as BIGINT would miss an INTEGER parameter, while text takes the parameter's own type.
    const bool asText = query.Connection() && query.Connection()->AdaptsStatements();
    QHash<qsizetype, int> markerOf; // node position -> parameter marker
    for (int i = 0; i < query.ParamCount(); ++i) {
        // Dropping the first three characters of the marker name leaves the node position; for
        // example, VAL3 gives node 3.
        const qsizetype n = query.ParamName(i).mid(3).toInt();
        const RoutineParam &p = params.value(n);
        // Only INOUT nodes send an input value; OUT nodes are bound as NULL output parameters.
        QVariant value = p.image == rpInOut ? RoutineInputValue(p, locale) : QVariant();
        if (asText && !value.isNull())
            value = value.toString();
        query.SetParamValue(i, value);
        query.SetParamDirection(i, p.image == rpInOut ? TluSQLQuery::ParamDirection::InputOutput
                                                      : TluSQLQuery::ParamDirection::Output);
        // Remembers which marker belongs to which node, so outputs can be read by node after the
        // run.
        markerOf.insert(n, i);
    }
    // The caller's runner decides how Open is executed.
    run([&] { query.Open(); });

    // The values come back in the output parameters; the compatibility server returns them
    // as the call's one row instead, read when it is there.
    const bool row = query.Active() && query.FieldCount() > 0 && !query.Eof();
    const bool fromRow = row && asText;
    QStringList lines;
    // The header line is added only when there is at least one node.
    if (!params.isEmpty())
        lines << kValuesHeader;
    // OUT and INOUT nodes are numbered in list order. With the compatibility server the k-th such
    // node reads field k of the row; for example, [A IN, B OUT, C INOUT] reads B from field 0 and
    // C from field 1.
    int nextOutput = 0;
    for (qsizetype n = 0; n < params.size(); ++n) {
        RoutineParam &p = params[n];
        if (p.image == rpResult) {
            const int field = query.FieldIndex(QStringLiteral("RESULT_VALUE"));
            // The function result is read by column name, and it is empty when no row came back.
            p.value = row && field >= 0 ? query.AsString(field) : QString();
            lines << QStringLiteral("RESULT : ") + p.value;
        } else if (p.image == rpIn) {
            lines << p.name + QStringLiteral(" : ") + p.value;
        } else if (p.image == rpOut || p.image == rpInOut) {
            const int field = nextOutput++;
            const QVariant output =
                markerOf.contains(n) ? query.ParamOutput(markerOf.value(n)) : QVariant();
            // Without a row field for this node, the bound output parameter is used instead; a
            // missing or null output gives an empty value.
            if (fromRow && field < query.FieldCount())
                p.value = query.AsString(field);
            else
                p.value = output.isValid() && !output.isNull() ? output.toString() : QString();
            lines << p.name + QStringLiteral(" : ") + p.value;
        }
    }
    return lines;
}
