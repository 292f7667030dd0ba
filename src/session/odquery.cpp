/*
 * Runs SQL text through ODBC for a TluSQLQuery: each query registers itself in its connection's
 * list, keeps a parameter list rebuilt by SetSQL, and gets a fresh statement handle for every
 * execution. execute adapts the statement to the connection's DBMS, binds each parameter by its
 * QVariant type, runs it, collects output parameters and, for Open, describes the result columns.
 * ExecArray binds whole columns of values and runs them in one call. Close is the shared reset: it
 * frees the handle and clears all result state, and it ends the connection's read transaction when
 * a result was active.
 */
#include "session/odsql.h"

#include "session/odsql_p.h"
#include "session/serveradapter.h"
#include "sqltext/sqlstatement.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <cstring>

// The run of a query: its text and parameters, the statement handle, execution.

using namespace odbccall;

namespace {

const QString kNoParameter = QStringLiteral("パラメータ %1 は存在しません。");
const QString kNoStatementHandle = QStringLiteral("SQL文を実行する準備ができません。");
const QString kNulInStatement =
    QStringLiteral("SQL文にNUL文字(U+0000)が含まれているため、実行できません。");
const QString kParamBindFailed = QStringLiteral("パラメータの値を設定できません。");
const QString kStatementFailed = QStringLiteral("SQL文の実行に失敗しました。");

} // namespace

TluSQLQuery::TluSQLQuery(TluSQLConnection *connection)
{
    // Goes through SetConnection, so the query is added to the connection's list under its mutex.
    // The destructor's SetConnection(nullptr) removes it again.
    SetConnection(connection);
}

TluSQLQuery::~TluSQLQuery()
{
    SetConnection(nullptr);
}

void TluSQLQuery::SetConnection(TluSQLConnection *connection)
{
    // Closing first frees any statement handle while the old connection is still the one it was
    // allocated on.
    Close();
    if (m_connection) {
        std::lock_guard lock(m_connection->m_queriesMutex);
        std::erase(m_connection->m_queries, this);
    }
    m_connection = connection;
    if (m_connection) {
        std::lock_guard lock(m_connection->m_queriesMutex);
        m_connection->m_queries.push_back(this);
    }
}

void TluSQLQuery::SetParamCheck(bool on)
{
    // Turning the check off drops the list, so execute binds nothing and sends the statement's
    // plain text.
    m_paramCheck = on;
    if (!on)
        m_params.clear();
}

void TluSQLQuery::SetSQL(const QString &sql)
{
    SetSQL(SqlStatement(sql));
}

void TluSQLQuery::SetSQL(const SqlStatement &sql)
{
    // The parameter list is rebuilt with null values, so values set before SetSQL are lost: call
    // SetSQL first, then set the values. Without the parameter check the list stays empty.
    Close();
    m_statement = sql;
    m_params.clear();
    if (m_paramCheck) {
        for (const QString &name : sql.parameterNames())
            m_params.append({name, QVariant()});
    }
}

void TluSQLQuery::SetParamValue(int index, const QVariant &value)
{
    // The message gives the 1-based number, so index 2 on a two-parameter list reports 3.
    if (index < 0 || index >= m_params.size())
        throw ELuError(kNoParameter.arg(index + 1));
    m_params[index].value = value;
}

bool TluSQLQuery::SetParamByName(const QString &name, const QVariant &value)
{
    // Every parameter with a matching name gets the value, because a name may occur more than once
    // in the statement. Returns false only when none matched.
    bool found = false;
    for (Param &p : m_params) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
            p.value = value;
            found = true;
        }
    }
    return found;
}

void TluSQLQuery::SetParamDirection(int index, ParamDirection direction)
{
    if (index < 0 || index >= m_params.size())
        throw ELuError(kNoParameter.arg(index + 1));
    m_params[index].direction = direction;
}

QVariant TluSQLQuery::ParamOutput(int index) const
{
    // QList::value gives an empty QVariant for an index out of range instead of failing.
    return m_params.value(index).output;
}

void TluSQLQuery::ClearParams()
{
    m_params.clear();
}

void TluSQLQuery::allocStatement()
{
    if (!m_connection || !m_connection->Connected())
        throw EDatabaseError(kNotConnected);
    // The handle is allocated outside the lock and only published under m_handleMutex. Cancel,
    // which takes the same lock, therefore sees either null or a complete handle.
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!ok(SQLAllocHandle(SQL_HANDLE_STMT, m_connection->handle(), &stmt)))
        throw diagnostics(SQL_HANDLE_DBC, m_connection->handle(), kNoStatementHandle);
    std::lock_guard lock(m_handleMutex);
    m_stmt = stmt;
}

void TluSQLQuery::freeStatement()
{
    std::lock_guard lock(m_handleMutex);
    if (m_stmt) {
        SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
        m_stmt = nullptr;
    }
}

void TluSQLQuery::throwStatementError(short rc, const QString &what)
{
    // Diagnostics are read from the handle before Close frees it. The error falls back to the bare
    // text when no statement was allocated yet.
    EDatabaseError e = m_stmt ? diagnostics(SQL_HANDLE_STMT, m_stmt, what) : EDatabaseError(what);
    Close();
    throw e;
}

void TluSQLQuery::Cancel()
{
    std::lock_guard lock(m_handleMutex);
    if (m_stmt)
        SQLCancel(m_stmt);
}

void TluSQLQuery::Close()
{
    // A read transaction is ended only for a query whose result was active, not on every reset.
    const bool wasActive = m_active;
    freeStatement();
    m_fields.clear();
    m_columns.clear();
    m_pieces.clear();
    m_rowStatus.clear();
    m_active = false;
    m_eof = true;
    m_rowWise = false;
    m_rowsFetched = 0;
    m_row = 0;
    if (wasActive && m_connection)
        m_connection->endReadTransaction();
}

void TluSQLQuery::execute(bool wantResult)
{
    // Each execution starts from a closed query with no warnings left from the previous run.
    Close();
    m_warnings.clear();
    // The driver reads the text up to its first NUL: the rest would be dropped unseen.
    if (m_statement.text().contains(QChar(u'\0')))
        throw ELuError(kNulInStatement);
    // The driver form with parameter markers is sent only when parameters are actually bound.
    // Otherwise the text is sent as written.
    const SqlStatement sent =
        m_connection ? AdaptStatement(m_statement, m_connection->DbmsName()) : m_statement;
    const bool withParams = m_paramCheck && !m_params.isEmpty();
    const QString text = withParams ? sent.driverText() : sent.text();

    allocStatement();
    // Values must stay put until the statement has run.
    std::vector<QString> texts(size_t(m_params.size()));
    std::vector<SQLBIGINT> ints(size_t(m_params.size()));
    std::vector<SQLDOUBLE> doubles(size_t(m_params.size()));
    std::vector<SQLLEN> lens(size_t(m_params.size()));
    std::vector<SQL_TIMESTAMP_STRUCT> stamps(size_t(m_params.size()));
    std::vector<SQL_DATE_STRUCT> dates(size_t(m_params.size()));
    std::vector<SQL_TIME_STRUCT> times(size_t(m_params.size()));
    // Output buffers. An output-only length starts at an odd byte count, which no driver
    // writes for wide text, so an output the driver left alone is told from a NULL; a
    // negative one would read as data at execution.
    constexpr SQLLEN kOutputChars = 4000;
    // With two-byte SQLWCHAR this is (4000 + 1) * 2 + 1 = 8003 bytes, an odd count.
    constexpr SQLLEN kNotWritten = SQLLEN((kOutputChars + 1) * sizeof(SQLWCHAR) + 1);
    std::vector<std::vector<SQLWCHAR>> outputs(size_t(m_params.size()));
    if (withParams) {
        for (qsizetype i = 0; i < m_params.size(); ++i) {
            const QVariant &v = m_params[i].value;
            const auto n = SQLUSMALLINT(i + 1);
            m_params[i].output = QVariant();
            SQLRETURN rc;
            if (m_params[i].direction != ParamDirection::Input) {
                const bool both = m_params[i].direction == ParamDirection::InputOutput;
                std::vector<SQLWCHAR> &buffer = outputs[i];
                // The buffer holds 4000 characters plus a zero. It is zero-filled so output text
                // is always terminated.
                buffer.assign(size_t(kOutputChars + 1), 0);
                lens[i] = kNotWritten;
                if (both && v.isNull()) {
                    lens[i] = SQL_NULL_DATA;
                } else if (both) {
                    // Input text longer than the buffer is cut to its first 4000 characters.
                    const QString text = v.toString().left(kOutputChars);
                    std::copy_n(wide(text), text.size(), buffer.data());
                    lens[i] = SQLLEN(text.size() * sizeof(SQLWCHAR));
                }
                rc = SQLBindParameter(
                    m_stmt, n, both ? SQL_PARAM_INPUT_OUTPUT : SQL_PARAM_OUTPUT, SQL_C_WCHAR,
                    SQL_WVARCHAR, SQLULEN(kOutputChars), 0, buffer.data(),
                    SQLLEN(buffer.size() * sizeof(SQLWCHAR)), &lens[i]);
            } else if (v.isNull()) {
                lens[i] = SQL_NULL_DATA;
                // A null input is bound as a one-character text with no buffer. Only the
                // SQL_NULL_DATA length tells the driver the value.
                rc = SQLBindParameter(m_stmt, n, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0,
                                      nullptr, 0, &lens[i]);
            } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
                // Int and LongLong both go as BIGINT. Any type not handled below, bool included,
                // is sent as its toString text.
                ints[i] = v.toLongLong();
                lens[i] = 0;
                rc = SQLBindParameter(m_stmt, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                                      &ints[i], 0, &lens[i]);
            } else if (v.typeId() == QMetaType::Double) {
                doubles[i] = v.toDouble();
                lens[i] = 0;
                rc = SQLBindParameter(m_stmt, n, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0,
                                      &doubles[i], 0, &lens[i]);
            } else if (v.typeId() == QMetaType::QDateTime) {
                // Dates and times go over in their own types, never as text the server
                // would have to read in its own format.
                const QDateTime dt = v.toDateTime();
                const QDate d = dt.date();
                const QTime t = dt.time();
                // Milliseconds become the nanosecond fraction: 250 ms gives 250000000. Size 23
                // with 3 digits matches the length of "yyyy-mm-dd hh:mm:ss.fff".
                stamps[i] = {SQLSMALLINT(d.year()),           SQLUSMALLINT(d.month()),
                             SQLUSMALLINT(d.day()),           SQLUSMALLINT(t.hour()),
                             SQLUSMALLINT(t.minute()),        SQLUSMALLINT(t.second()),
                             SQLUINTEGER(t.msec()) * 1000000u};
                lens[i] = sizeof(SQL_TIMESTAMP_STRUCT);
                rc = SQLBindParameter(m_stmt, n, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP,
                                      SQL_TYPE_TIMESTAMP, 23, 3, &stamps[i], 0, &lens[i]);
            } else if (v.typeId() == QMetaType::QDate) {
                const QDate d = v.toDate();
                dates[i] = {SQLSMALLINT(d.year()), SQLUSMALLINT(d.month()), SQLUSMALLINT(d.day())};
                lens[i] = sizeof(SQL_DATE_STRUCT);
                rc = SQLBindParameter(m_stmt, n, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_TYPE_DATE,
                                      10, 0, &dates[i], 0, &lens[i]);
            } else if (v.typeId() == QMetaType::QTime) {
                const QTime t = v.toTime();
                // The time structure has no fraction, so milliseconds of a QTime are dropped.
                times[i] = {SQLUSMALLINT(t.hour()), SQLUSMALLINT(t.minute()),
                            SQLUSMALLINT(t.second())};
                lens[i] = sizeof(SQL_TIME_STRUCT);
                rc = SQLBindParameter(m_stmt, n, SQL_PARAM_INPUT, SQL_C_TYPE_TIME, SQL_TYPE_TIME, 8,
                                      0, &times[i], 0, &lens[i]);
            } else {
                texts[i] = v.toString();
                lens[i] = SQLLEN(texts[i].size() * sizeof(SQLWCHAR));
                rc = SQLBindParameter(m_stmt, n, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                      SQLULEN(std::max<qsizetype>(1, texts[i].size())), 0,
                                      const_cast<SQLWCHAR *>(wide(texts[i])), lens[i], &lens[i]);
            }
            if (!ok(rc))
                throwStatementError(rc, kParamBindFailed);
        }
    }
    // Anything but a plain query (a CALL opened for its result included) may write.
    if (m_connection && (!wantResult || m_statement.kind() != SqlStatementClass::Query))
        m_connection->m_wrote = true;
    // The write flag above is set before execution, so a statement that fails still counts as a
    // possible write.
    const SQLRETURN rc = SQLExecDirectW(m_stmt, const_cast<SQLWCHAR *>(wide(text)), SQL_NTS);
    // The error is read before the parameters are reset, which would clear its diagnostics;
    // throwing frees the statement, so no bound value outlives its buffer either way.
    if (!ok(rc) && rc != SQL_NO_DATA)
        throwStatementError(rc, kStatementFailed);
    // Warnings are kept only for SUCCESS_WITH_INFO. SQL_NO_DATA, such as an update that matched no
    // rows, is not an error.
    if (rc == SQL_SUCCESS_WITH_INFO)
        m_warnings = diagnostics(SQL_HANDLE_STMT, m_stmt, QString()).ServerText();
    if (withParams) {
        for (qsizetype i = 0; i < m_params.size(); ++i) {
            // Outputs the driver never wrote keep the null QVariant they were reset to before
            // binding.
            if (m_params[i].direction == ParamDirection::Input || lens[i] == kNotWritten)
                continue;
            if (lens[i] == SQL_NULL_DATA) {
                // A NULL output is a typed null QString, which sets it apart from an output the
                // driver left untouched.
                m_params[i].output = QVariant(QMetaType(QMetaType::QString));
                continue;
            }
            // The text ends at its length or at the terminating NUL, whichever comes first.
            const SQLLEN chars = std::clamp<SQLLEN>(
                lens[i] == SQL_NTS ? kOutputChars : lens[i] / SQLLEN(sizeof(SQLWCHAR)), 0,
                kOutputChars);
            const SQLWCHAR *data = outputs[i].data();
            m_params[i].output = fromWide(data, std::find(data, data + chars, 0) - data);
        }
        SQLFreeStmt(m_stmt, SQL_RESET_PARAMS); // the values above go out of scope
    }
    m_active = true;
    // A definition statement run inside a transaction on an adapting connection is committed at
    // once by commitDefinition.
    if (m_connection && m_connection->AdaptsStatements() && m_connection->InTransaction() &&
        IsDefinitionStatement(m_statement))
        m_connection->commitDefinition();
    if (wantResult)
        describeAndBind();
}

void TluSQLQuery::Open()
{
    execute(true);
    // With no result columns nothing is fetched, and m_eof stays true from Close.
    if (!m_fields.isEmpty()) {
        m_eof = false;
        fetchBlock();
    }
}

qint64 TluSQLQuery::ExecSQL()
{
    execute(false);
    // A count the driver cannot give is reported as -1. The handle is needed for SQLRowCount, so
    // Close comes after it.
    SQLLEN count = -1;
    if (!ok(SQLRowCount(m_stmt, &count)))
        count = -1;
    Close();
    return qint64(count);
}

namespace {

// One parameter's column of values for an array execution, bound by column.
struct ArrayParam
{
    // The defaults describe text, which is also the form used for a column whose values are all
    // null.
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLSMALLINT sqlType = SQL_WVARCHAR;
    SQLULEN size = 1;
    SQLSMALLINT digits = 0;
    // Values are packed at this stride in data, and lens has one entry per row.
    SQLLEN width = 0; // bytes per value
    std::vector<char> data;
    std::vector<SQLLEN> lens;
};

ArrayParam arrayParam(const QList<QVariantList> &rows, int p)
{
    ArrayParam a;
    const size_t n = size_t(rows.size());
    // Every row starts as NULL. A row shorter than the parameter list yields a null QVariant from
    // value(p) and stays NULL.
    a.lens.assign(n, SQL_NULL_DATA);
    int kind = QMetaType::UnknownType;
    for (const QVariantList &row : rows) {
        const QVariant &v = row.value(p);
        if (v.isNull())
            continue;
        // One C type per column: Int is merged with LongLong, and a column mixing other types
        // (QDate with QDateTime, say) is sent entirely as text.
        const int k = v.typeId() == QMetaType::Int ? QMetaType::LongLong : v.typeId();
        if (kind == QMetaType::UnknownType)
            kind = k;
        else if (kind != k)
            kind = QMetaType::QString; // mixed: all as text
    }
    switch (kind) {
    case QMetaType::LongLong:
        a.cType = SQL_C_SBIGINT;
        a.sqlType = SQL_BIGINT;
        a.width = sizeof(SQLBIGINT);
        break;
    case QMetaType::Double:
        a.cType = SQL_C_DOUBLE;
        a.sqlType = SQL_DOUBLE;
        a.width = sizeof(SQLDOUBLE);
        break;
    case QMetaType::QDateTime:
        a.cType = SQL_C_TYPE_TIMESTAMP;
        a.sqlType = SQL_TYPE_TIMESTAMP;
        a.size = 23;
        a.digits = 3;
        a.width = sizeof(SQL_TIMESTAMP_STRUCT);
        break;
    case QMetaType::QDate:
        a.cType = SQL_C_TYPE_DATE;
        a.sqlType = SQL_TYPE_DATE;
        a.size = 10;
        a.width = sizeof(SQL_DATE_STRUCT);
        break;
    case QMetaType::QTime:
        a.cType = SQL_C_TYPE_TIME;
        a.sqlType = SQL_TYPE_TIME;
        a.size = 8;
        a.width = sizeof(SQL_TIME_STRUCT);
        break;
    default: {
        kind = QMetaType::QString;
        // The column size is the longest value. Each slot has room for one extra character, left
        // zero. For "ab", null, "xyz": size 3, width 8 bytes, lens 4, NULL, 6.
        qsizetype longest = 0;
        for (const QVariantList &row : rows)
            if (!row.value(p).isNull())
                longest = std::max(longest, row.value(p).toString().size());
        a.size = SQLULEN(std::max<qsizetype>(1, longest));
        a.width = SQLLEN((longest + 1) * qsizetype(sizeof(SQLWCHAR)));
        break;
    }
    }
    a.data.assign(n * size_t(a.width), 0);
    for (size_t i = 0; i < n; ++i) {
        const QVariant &v = rows[qsizetype(i)].value(p);
        if (v.isNull())
            continue;
        char *at = a.data.data() + i * size_t(a.width);
        switch (kind) {
        case QMetaType::LongLong: {
            const SQLBIGINT x = v.toLongLong();
            std::memcpy(at, &x, sizeof x);
            a.lens[i] = 0;
            break;
        }
        case QMetaType::Double: {
            const SQLDOUBLE x = v.toDouble();
            std::memcpy(at, &x, sizeof x);
            a.lens[i] = 0;
            break;
        }
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            const QDate d = dt.date();
            const QTime t = dt.time();
            const SQL_TIMESTAMP_STRUCT x{SQLSMALLINT(d.year()),    SQLUSMALLINT(d.month()),
                                         SQLUSMALLINT(d.day()),    SQLUSMALLINT(t.hour()),
                                         SQLUSMALLINT(t.minute()), SQLUSMALLINT(t.second()),
                                         SQLUINTEGER(t.msec()) * 1000000u};
            std::memcpy(at, &x, sizeof x);
            a.lens[i] = sizeof x;
            break;
        }
        case QMetaType::QDate: {
            const QDate d = v.toDate();
            const SQL_DATE_STRUCT x{SQLSMALLINT(d.year()), SQLUSMALLINT(d.month()),
                                    SQLUSMALLINT(d.day())};
            std::memcpy(at, &x, sizeof x);
            a.lens[i] = sizeof x;
            break;
        }
        case QMetaType::QTime: {
            const QTime t = v.toTime();
            const SQL_TIME_STRUCT x{SQLUSMALLINT(t.hour()), SQLUSMALLINT(t.minute()),
                                    SQLUSMALLINT(t.second())};
            std::memcpy(at, &x, sizeof x);
            a.lens[i] = sizeof x;
            break;
        }
        default: {
            const QString text = v.toString();
            std::memcpy(at, text.utf16(), size_t(text.size()) * sizeof(SQLWCHAR));
            a.lens[i] = SQLLEN(text.size() * qsizetype(sizeof(SQLWCHAR)));
            break;
        }
        }
    }
    return a;
}

} // namespace

bool TluSQLQuery::ExecArray(const QList<QVariantList> &rows, qint64 *done)
{
    // The count is zeroed first, so it is valid on every return and every throw.
    if (done)
        *done = 0;
    Close();
    // An empty batch succeeds without allocating a statement.
    if (rows.isEmpty())
        return true;
    if (m_statement.text().contains(QChar(u'\0')))
        throw ELuError(kNulInStatement);
    const SqlStatement sent =
        m_connection ? AdaptStatement(m_statement, m_connection->DbmsName()) : m_statement;
    const bool withParams = m_paramCheck && !m_params.isEmpty();
    const QString text = withParams ? sent.driverText() : sent.text();
    allocStatement();
    const auto n = SQLULEN(rows.size());
    // Binding by column matches ArrayParam, where each parameter's values are one contiguous
    // array.
    SQLSetStmtAttr(m_stmt, SQL_ATTR_PARAM_BIND_TYPE, SQLPOINTER(SQL_PARAM_BIND_BY_COLUMN), 0);
    SQLULEN granted = 0;
    // When the driver cannot take all rows in one call, nothing has been executed. The handle is
    // freed and false is returned.
    if (!ok(SQLSetStmtAttr(m_stmt, SQL_ATTR_PARAMSET_SIZE, SQLPOINTER(n), 0)) ||
        !ok(SQLGetStmtAttr(m_stmt, SQL_ATTR_PARAMSET_SIZE, &granted, 0, nullptr)) || granted != n) {
        Close();
        return false; // the driver takes one set at a time
    }
    // The connection is non-null here because allocStatement throws without one.
    m_connection->m_wrote = true;
    // Rows start as SQL_PARAM_UNUSED, so rows the driver never reached cannot count as done.
    std::vector<SQLUSMALLINT> status(n, SQL_PARAM_UNUSED);
    SQLULEN processed = 0;
    SQLSetStmtAttr(m_stmt, SQL_ATTR_PARAM_STATUS_PTR, status.data(), 0);
    SQLSetStmtAttr(m_stmt, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0);
    std::vector<ArrayParam> params;
    if (withParams) {
        params.reserve(size_t(m_params.size()));
        for (int p = 0; p < m_params.size(); ++p) {
            params.push_back(arrayParam(rows, p));
            ArrayParam &a = params.back();
            const SQLRETURN rc =
                SQLBindParameter(m_stmt, SQLUSMALLINT(p + 1), SQL_PARAM_INPUT, a.cType, a.sqlType,
                                 a.size, a.digits, a.data.data(), a.width, a.lens.data());
            if (!ok(rc))
                throwStatementError(rc, kParamBindFailed);
        }
    }
    const SQLRETURN rc = SQLExecDirectW(m_stmt, const_cast<SQLWCHAR *>(wide(text)), SQL_NTS);
    if (done) {
        qint64 leading = 0;
        // Only the unbroken run of successful rows from the start counts. With 5 rows, 3 processed
        // and statuses success, success, error, done is 2. A fully successful call gives all 5.
        while (leading < qint64(std::min(processed, n)) &&
               (status[size_t(leading)] == SQL_PARAM_SUCCESS ||
                status[size_t(leading)] == SQL_PARAM_SUCCESS_WITH_INFO))
            ++leading;
        *done = ok(rc) || rc == SQL_NO_DATA ? qint64(n) : leading;
    }
    if (!ok(rc) && rc != SQL_NO_DATA)
        throwStatementError(rc, kStatementFailed);
    // The status array and processed counter are locals registered on the handle. Closing here, or
    // in throwStatementError, frees the handle before they go out of scope.
    Close();
    return true;
}
