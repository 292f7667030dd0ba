#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class TluSQLQuery;

// What the stored program window does, without the window: the routine's parameter list,
// the statement that calls it and reading back what it returned.

// Node images of the parameter list (indexes in the main image list).
enum RoutineParamImage {
    rpResult = 79,
    rpIn = 80,
    rpOut = 81,
    rpInOut = 82,
    rpOther = 113,
};

// One node of the parameter list: the function result or one parameter.
struct RoutineParam
{
    QString name;
    int image = rpIn;
    QString dataType;
    QString value;
    bool operator==(const RoutineParam &) const = default;
};

// One row of the parameter query; a null QString is SQL NULL.
struct RoutineParamRow
{
    QString mode;
    QString name;
    QString dataType;
    QString returnType;
};

// The overloads of a routine (:OWNER, :NAME), by specific name.
QString RoutineSpecificNamesSQL();
// The parameters of one overload (:OWNER, :NAME, :SPECIFIC), in parameter order, with the
// return type on every row (one row with null parameter columns when there are none).
QString RoutineParamsSQL();

// The nodes of the rows: "RESULT" first when the routine returns a value; a function's
// parameters are all IN. kind: 51 procedure, 52 function.
QList<RoutineParam> RoutineParamsFromRows(int kind, const QList<RoutineParamRow> &rows);

// A date, time or time stamp typed in the user's locale (or as YYYY/MM/DD, YYYY-MM-DD,
// HH:MM[:SS]) as "YYYY-MM-DD HH:MM:SS", "YYYY-MM-DD" or "HH:MM:SS"; text that reads as
// none of them comes back unchanged.
QString NormalizeDateText(const QString &text, const QLocale &locale = QLocale());

// Empties the values of the OUT and RESULT nodes; true when any other node has no value.
bool PrepareRoutineValues(QList<RoutineParam> &params);

// The statement that runs the routine: CALL for a procedure, a one-row SELECT for a
// function. IN values are inserted as typed (the user's own text), except dates and times,
// which go in normalized as DATE('...'), TIME('...') or TIMESTAMP('...'); OUT and INOUT
// parameters become :VALn, n being the node's position in the list.
QString BuildCall(int kind, const QString &schema, const QString &name,
                  const QList<RoutineParam> &params, const QLocale &locale = QLocale());

// The input value bound for an INOUT node: whole numbers for INTEGER and SMALLINT, floating
// point for FLOAT and SMALLFLT, dates and times normalized, anything else (DECIMAL
// included, so no digit is lost) as text; empty is NULL.
QVariant RoutineInputValue(const RoutineParam &param, const QLocale &locale = QLocale());

// Runs the call on query through run (which executes the function it is given, e.g. on a
// worker with cancel) and returns the lines shown after "正常終了": the values after the
// run. OUT and INOUT parameters are bound as output and input-output parameters and read
// from them; from the compatibility server, which returns them as the call's one row, from the row.
// Errors are thrown; the query is closed at the end in every case.
QStringList RunRoutineCall(TluSQLQuery &query, int kind, const QString &schema,
                           const QString &name, QList<RoutineParam> &params,
                           const std::function<void(const std::function<void()> &)> &run,
                           const QLocale &locale = QLocale());
