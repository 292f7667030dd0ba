#include "session/odsql.h"

#include "session/quoting.h"
#include "session/serveradapter.h"
#include "sqltext/sqlscanner.h"
#include "sqltext/statementclass.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <sql.h>
#include <odbcinst.h>
#include <sqlext.h>

#include <langinfo.h>

#include <algorithm>
#include <cstring>
#include <utility>

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager must use UTF-16");

bool IsDefinitionStatement(QStringView sql)
{
    for (const SqlToken &t : ScanSqlTokens(sql)) {
        if (IsSqlComment(t.kind))
            continue;
        if (t.kind != SqlTokenKind::Word)
            return false;
        const QString word = sql.mid(t.start, t.length).toString().toUpper();
        static const QStringList kWords{QStringLiteral("CREATE"), QStringLiteral("ALTER"),
                                        QStringLiteral("DROP"),   QStringLiteral("GRANT"),
                                        QStringLiteral("REVOKE"), QStringLiteral("COMMENT"),
                                        QStringLiteral("RENAME")};
        return kWords.contains(word);
    }
    return false;
}

QString StripDriverFiller(const QString &text)
{
    static const QString kFiller = QStringLiteral("Error while executing the query");
    QStringList kept;
    for (const QString &line : text.split(u'\n')) {
        if (line.trimmed() == kFiller) {
            if (!kept.isEmpty() && kept.last().endsWith(u';'))
                kept.last().chop(1);
            continue;
        }
        kept.append(line);
    }
    while (!kept.isEmpty() && kept.last().trimmed().isEmpty())
        kept.removeLast();
    return kept.join(u'\n');
}

namespace {

// Texts of failures the driver gave no message for; the driver's own text is passed on as is.
const QString kNoDriverManager = QStringLiteral("ODBCドライバーマネージャーを開始できません。");
const QString kNoConnectionHandle = QStringLiteral("ODBC接続を確保できません。");
const QString kConnectFailed = QStringLiteral("データベースに接続できません。");
const QString kNotConnected = QStringLiteral("データベースに接続されていません。");
const QString kInfoFailed = QStringLiteral("データベースの情報を取得できません。");
const QString kAutoCommitFailed = QStringLiteral("トランザクションモードを設定できません。");
const QString kNoTransaction = QStringLiteral("トランザクションが開始されていません。");
const QString kCommitFailed = QStringLiteral("COMMITに失敗しました。");
const QString kRollbackFailed = QStringLiteral("ROLLBACKに失敗しました。");
const QString kIsolationFailed = QStringLiteral("トランザクション分離レベルを設定できません。");
const QString kNoParameter = QStringLiteral("パラメータ %1 は存在しません。");
const QString kNoStatementHandle = QStringLiteral("SQL文を実行する準備ができません。");
const QString kNulInStatement =
    QStringLiteral("SQL文にNUL文字(U+0000)が含まれているため、実行できません。");
const QString kParamBindFailed = QStringLiteral("パラメータの値を設定できません。");
const QString kStatementFailed = QStringLiteral("SQL文の実行に失敗しました。");
const QString kDescribeFailed = QStringLiteral("結果の列情報を取得できません。");
const QString kColumnBindFailed = QStringLiteral("結果の列 %1 を読み込めません。");
const QString kValueReadFailed = QStringLiteral("値を読み込めません。");
const QString kLongReadFailed = QStringLiteral("長い値を読み込めません。");
const QString kFetchFailed = QStringLiteral("結果を読み込めません。");
const QString kLongerThanDescribed =
    QStringLiteral("列 %1 の値が、ドライバーの示した長さを超えています。");
const QString kPositionFailed = QStringLiteral("長い値の行に位置付けできません。");
const QString kNoSuchColumn = QStringLiteral("結果に列 %1 がありません。");

const SQLWCHAR *wide(const QString &s)
{
    return reinterpret_cast<const SQLWCHAR *>(s.utf16());
}

QString fromWide(const SQLWCHAR *p, qsizetype units)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(p), units);
}

bool ok(SQLRETURN rc)
{
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// All diagnostic records of a handle, as the driver wrote them.
EDatabaseError diagnostics(SQLSMALLINT type, SQLHANDLE handle, const QString &fallback)
{
    QStringList lines;
    QString firstState;
    int firstNative = 0;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        std::vector<SQLWCHAR> text(1024);
        SQLSMALLINT len = 0;
        SQLRETURN rc = SQLGetDiagRecW(type, handle, i, state, &native, text.data(),
                                      SQLSMALLINT(text.size()), &len);
        if (rc == SQL_SUCCESS_WITH_INFO && len >= SQLSMALLINT(text.size())) {
            text.resize(size_t(len) + 1);
            rc = SQLGetDiagRecW(type, handle, i, state, &native, text.data(),
                                SQLSMALLINT(text.size()), &len);
        }
        if (!ok(rc))
            break;
        if (i == 1) {
            firstState = fromWide(state, 5);
            firstNative = int(native);
        }
        lines.append(fromWide(text.data(), std::min<qsizetype>(len, qsizetype(text.size()) - 1)));
    }
    const QString server = StripDriverFiller(lines.join(u'\n'));
    if (server.isEmpty())
        return EDatabaseError(fallback);
    return EDatabaseError(server, firstState, firstNative, fallback);
}

bool needsBraces(const QString &value)
{
    if (value.isEmpty())
        return false;
    if (value.front().isSpace() || value.back().isSpace() || value.front() == u'{')
        return true;
    for (QChar c : value) {
        if (c == u';' || c == u'{' || c == u'}' || c == u'=')
            return true;
    }
    return false;
}

bool isLongType(SQLSMALLINT t)
{
    return t == SQL_LONGVARCHAR || t == SQL_WLONGVARCHAR || t == SQL_LONGVARBINARY;
}

bool isBinaryType(SQLSMALLINT t)
{
    return t == SQL_BINARY || t == SQL_VARBINARY || t == SQL_LONGVARBINARY;
}

bool isDecimalType(SQLSMALLINT t)
{
    return t == SQL_DECIMAL || t == SQL_NUMERIC;
}

// The C type a column of SQL type t is read as, by the driver's bind table.
SQLSMALLINT cTypeFor(SQLSMALLINT t, const TluBindPolicy &policy)
{
    switch (t) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
    case SQL_BIT:
        return SQL_C_SBIGINT;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return SQL_C_DOUBLE;
    case SQL_TYPE_DATE:
        return SQL_C_TYPE_DATE;
    case SQL_TYPE_TIME:
        return SQL_C_TYPE_TIME;
    case SQL_TYPE_TIMESTAMP:
        return SQL_C_TYPE_TIMESTAMP;
    default:
        if (isBinaryType(t))
            return SQL_C_BINARY;
        if (isDecimalType(t))
            return policy.Utf8Decimal ? SQL_C_CHAR : SQL_C_WCHAR;
        return policy.Utf8Text ? SQL_C_CHAR : SQL_C_WCHAR;
    }
}

// Bytes the driver spends on the terminating NUL of a bound value.
SQLLEN terminatorOf(SQLSMALLINT cType)
{
    switch (cType) {
    case SQL_C_WCHAR:
        return SQLLEN(sizeof(SQLWCHAR));
    case SQL_C_CHAR:
        return 1;
    default:
        return 0;
    }
}

// Buffer bytes for a value of chars characters: UTF-8 takes up to 4 bytes a character.
SQLLEN textWidth(SQLSMALLINT cType, SQLULEN chars)
{
    SQLLEN bytes = cType == SQL_C_BINARY ? SQLLEN(chars)
                   : cType == SQL_C_CHAR ? SQLLEN(chars * 4 + 1)
                                         : SQLLEN((chars + 1) * sizeof(SQLWCHAR));
    return (bytes + 7) & ~SQLLEN(7);
}

SQLLEN fixedWidth(SQLSMALLINT cType)
{
    switch (cType) {
    case SQL_C_SBIGINT:
        return sizeof(SQLBIGINT);
    case SQL_C_DOUBLE:
        return sizeof(SQLDOUBLE);
    case SQL_C_TYPE_DATE:
        return sizeof(SQL_DATE_STRUCT);
    case SQL_C_TYPE_TIME:
        return sizeof(SQL_TIME_STRUCT);
    case SQL_C_TYPE_TIMESTAMP:
        return sizeof(SQL_TIMESTAMP_STRUCT);
    default:
        return 0;
    }
}

// A value read in pieces (kept as a QVariant) in the form Cell hands out.
TluCell cellOf(const QVariant &v)
{
    TluCell cell;
    switch (v.typeId()) {
    case QMetaType::LongLong:
        cell.kind = TluCell::Integer;
        cell.integer = v.toLongLong();
        break;
    case QMetaType::Double:
        cell.kind = TluCell::Float;
        cell.real = v.toDouble();
        break;
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const QDateTime dt = v.typeId() == QMetaType::QDate
                                 ? QDateTime(v.toDate(), QTime(0, 0), Qt::UTC)
                                 : v.toDateTime();
        cell.kind = v.typeId() == QMetaType::QDate ? TluCell::Date : TluCell::TimeStamp;
        cell.year = dt.date().year();
        cell.month = dt.date().month();
        cell.day = dt.date().day();
        cell.hour = dt.time().hour();
        cell.minute = dt.time().minute();
        cell.second = dt.time().second();
        cell.nanos = quint32(dt.time().msec()) * 1000000u;
        break;
    }
    case QMetaType::QTime:
        cell.kind = TluCell::Time;
        cell.hour = v.toTime().hour();
        cell.minute = v.toTime().minute();
        cell.second = v.toTime().second();
        break;
    case QMetaType::QByteArray: {
        // The QVariant shares its data: the bytes stay put while the value is kept.
        const QByteArray *bytes = static_cast<const QByteArray *>(v.constData());
        cell.kind = TluCell::Binary;
        cell.data = bytes->constData();
        cell.size = bytes->size();
        break;
    }
    case QMetaType::QString: {
        const QString *text = static_cast<const QString *>(v.constData());
        cell.kind = TluCell::Utf16;
        cell.data = reinterpret_cast<const char *>(text->utf16());
        cell.size = text->size();
        break;
    }
    default:
        break;
    }
    return cell;
}

QVariant toVariant(SQLSMALLINT cType, const char *p, SQLLEN ind)
{
    if (ind == SQL_NULL_DATA)
        return QVariant();
    switch (cType) {
    case SQL_C_SBIGINT: {
        SQLBIGINT v;
        std::memcpy(&v, p, sizeof v);
        return QVariant(qlonglong(v));
    }
    case SQL_C_DOUBLE: {
        SQLDOUBLE v;
        std::memcpy(&v, p, sizeof v);
        return QVariant(double(v));
    }
    case SQL_C_TYPE_DATE: {
        SQL_DATE_STRUCT d;
        std::memcpy(&d, p, sizeof d);
        return QVariant(QDate(d.year, d.month, d.day));
    }
    case SQL_C_TYPE_TIME: {
        SQL_TIME_STRUCT t;
        std::memcpy(&t, p, sizeof t);
        return QVariant(QTime(t.hour, t.minute, t.second));
    }
    case SQL_C_TYPE_TIMESTAMP: {
        SQL_TIMESTAMP_STRUCT ts;
        std::memcpy(&ts, p, sizeof ts);
        // fraction is in nanoseconds
        // A database time stamp has no zone: kept as UTC so that no local-time rule (a
        // daylight-saving gap) can move it, and no zone lookup is paid per value.
        return QVariant(QDateTime(QDate(ts.year, ts.month, ts.day),
                                  QTime(ts.hour, ts.minute, ts.second, int(ts.fraction / 1000000)),
                                  Qt::UTC));
    }
    case SQL_C_BINARY:
        return QVariant(QByteArray(p, qsizetype(ind)));
    case SQL_C_CHAR:
        return QVariant(QString::fromUtf8(p, qsizetype(ind)));
    default:
        return QVariant(fromWide(reinterpret_cast<const SQLWCHAR *>(p),
                                 qsizetype(ind) / qsizetype(sizeof(SQLWCHAR))));
    }
}

// Characters bound per text value before a value is re-read in pieces.
constexpr SQLULEN kMaxBoundChars = 4000;
constexpr SQLULEN kLongBoundChars = 255;
// Bytes of bound buffers per block that the block size aims at.
constexpr SQLLEN kBlockBytes = 1 << 20;
constexpr int kMaxBlockRows = 2000;

} // namespace

QString OdbcAttributeValue(const QString &value)
{
    if (!needsBraces(value))
        return value;
    QString out = value;
    out.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return u'{' + out + u'}';
}

QString OdbcConnectionString(const QString &dataSource, const QString &user,
                             const QString &password)
{
    return QStringLiteral("DSN=") + OdbcAttributeValue(dataSource) + QStringLiteral(";UID=") +
           OdbcAttributeValue(user) + QStringLiteral(";PWD=") + OdbcAttributeValue(password) + u';';
}

QList<TluDataSource> ListDataSources()
{
    QList<TluDataSource> out;
    SQLHENV env = SQL_NULL_HENV;
    if (!ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return out;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        SQLWCHAR name[SQL_MAX_DSN_LENGTH * 4 + 1] = {};
        SQLWCHAR driver[1025] = {};
        SQLSMALLINT nameLen = 0, driverLen = 0;
        const SQLRETURN rc =
            SQLDataSourcesW(env, direction, name, SQLSMALLINT(std::size(name)), &nameLen, driver,
                            SQLSMALLINT(std::size(driver)), &driverLen);
        if (!ok(rc))
            break;
        out.append({fromWide(name, std::min<qsizetype>(nameLen, std::size(name) - 1)),
                    fromWide(driver, std::min<qsizetype>(driverLen, std::size(driver) - 1))});
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return out;
}

TluDataSourceAddress DataSourceAddress(const QString &dataSource)
{
    const QByteArray section = dataSource.toUtf8();
    if (section.isEmpty())
        return {};
    auto attribute = [&](std::initializer_list<const char *> keys) {
        for (const char *key : keys) {
            char value[1024] = {};
            const int n = SQLGetPrivateProfileString(section.constData(), key, "", value,
                                                     int(sizeof value), "odbc.ini");
            const QString text = QString::fromUtf8(value, std::clamp(n, 0, int(sizeof value) - 1));
            if (!text.trimmed().isEmpty())
                return text.trimmed();
        }
        return QString();
    };
    return {attribute({"Servername", "Server", "Host"}), attribute({"Port"})};
}

TluBindPolicy BindPolicyFor(const QString &driverName, const QString &dbmsName, bool utf8Locale)
{
    Q_UNUSED(dbmsName);
    TluBindPolicy policy;
    // psqlODBC (psqlodbcw.so, 1,000,000 rows of five columns, no value read): text and
    // DECIMAL as UTF-8 cost 10-20 % less than as UTF-16, since the server sends UTF-8 and the
    // driver need not widen it; its narrow text follows the process's character set, so
    // it is exact only where that is UTF-8. Blocks of 200 to 5,000 rows measured alike.
    if (driverName.startsWith(QLatin1StringView("psqlodbc"), Qt::CaseInsensitive)) {
        policy.Utf8Text = utf8Locale;
        policy.Utf8Decimal = utf8Locale;
    }
    return policy;
}

bool ProcessUsesUtf8()
{
    const char *codeset = nl_langinfo(CODESET);
    return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

QStringList HiRDBDataSourceNames()
{
    QStringList names;
    for (const TluDataSource &ds : ListDataSources()) {
        if (ds.Driver.contains(QLatin1StringView("HiRDB")))
            names.append(ds.Name);
    }
    return names;
}

// ---- connection ----

TluSQLConnection::TluSQLConnection() = default;

TluSQLConnection::~TluSQLConnection()
{
    Close();
    // A query may outlive its connection (a window's frame destroyed after its session):
    // it is left without one instead of pointing at freed memory.
    std::lock_guard lock(m_queriesMutex);
    for (TluSQLQuery *q : std::exchange(m_queries, {}))
        q->m_connection = nullptr;
}

void TluSQLConnection::Open(const QString &connectionString)
{
    Close();
    SQLHENV env = SQL_NULL_HENV;
    if (!ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        throw EDatabaseError(kNoDriverManager);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!ok(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        EDatabaseError e = diagnostics(SQL_HANDLE_ENV, env, kNoConnectionHandle);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        throw e;
    }
    SQLWCHAR out[1024];
    SQLSMALLINT outLen = 0;
    const SQLRETURN rc =
        SQLDriverConnectW(dbc, nullptr, const_cast<SQLWCHAR *>(wide(connectionString)), SQL_NTS,
                          out, SQLSMALLINT(std::size(out)), &outLen, SQL_DRIVER_NOPROMPT);
    if (!ok(rc)) {
        EDatabaseError e = diagnostics(SQL_HANDLE_DBC, dbc, kConnectFailed);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        throw e;
    }
    m_env = env;
    m_dbc = dbc;
    m_inTransaction = false;
    try {
        m_dbmsName = GetInfoText(SQL_DBMS_NAME);
        m_dbmsVersion = GetInfoText(SQL_DBMS_VER);
    } catch (const EDatabaseError &) {
        m_dbmsName.clear();
        m_dbmsVersion.clear();
    }
    try {
        m_driverName = GetInfoText(SQL_DRIVER_NAME);
    } catch (const EDatabaseError &) {
        m_driverName.clear();
    }
    m_bindPolicy = BindPolicyFor(m_driverName, m_dbmsName, ProcessUsesUtf8());
    m_adapt = ServerNeedsAdapter(m_dbmsName);
    SQLUINTEGER ext = 0;
    if (ok(SQLGetInfoW(m_dbc, SQL_GETDATA_EXTENSIONS, &ext, sizeof ext, nullptr)))
        m_getDataInBlocks = (ext & SQL_GD_BLOCK) && (ext & SQL_GD_BOUND);
    else
        m_getDataInBlocks = false;
}

void TluSQLConnection::Close()
{
    {
        std::lock_guard lock(m_queriesMutex);
        for (TluSQLQuery *q : m_queries)
            q->Close();
    }
    if (m_dbc) {
        SQLDisconnect(m_dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        m_dbc = nullptr;
    }
    if (m_env) {
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
        m_env = nullptr;
    }
    m_inTransaction = false;
}

QString TluSQLConnection::GetInfoText(unsigned short infoType) const
{
    if (!m_dbc)
        throw EDatabaseError(kNotConnected);
    SQLWCHAR buf[512] = {};
    SQLSMALLINT len = 0;
    if (!ok(SQLGetInfoW(m_dbc, infoType, buf, sizeof buf, &len)))
        throw diagnostics(SQL_HANDLE_DBC, m_dbc, kInfoFailed);
    return fromWide(buf,
                    std::min<qsizetype>(len / qsizetype(sizeof(SQLWCHAR)), std::size(buf) - 1));
}

void TluSQLConnection::setAutoCommit(bool on)
{
    const SQLRETURN rc = SQLSetConnectAttrW(m_dbc, SQL_ATTR_AUTOCOMMIT,
                                            reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(
                                                on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
                                            SQL_IS_UINTEGER);
    if (!ok(rc))
        throw diagnostics(SQL_HANDLE_DBC, m_dbc, kAutoCommitFailed);
}

void TluSQLConnection::BeginTrans()
{
    if (!m_dbc)
        throw EDatabaseError(kNotConnected);
    if (m_inTransaction)
        return;
    setAutoCommit(false);
    m_inTransaction = true;
}

void TluSQLConnection::CommitTrans()
{
    if (!m_dbc || !m_inTransaction)
        throw EDatabaseError(kNoTransaction);
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_COMMIT);
    m_wrote = false;
    if (!ok(rc))
        throw diagnostics(SQL_HANDLE_DBC, m_dbc, kCommitFailed);
    m_inTransaction = false;
    setAutoCommit(true);
}

void TluSQLConnection::commitDefinition()
{
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_COMMIT);
    if (!ok(rc))
        throw diagnostics(SQL_HANDLE_DBC, m_dbc, kCommitFailed);
    m_wrote = false;
}

void TluSQLConnection::RollbackTrans()
{
    if (!m_dbc || !m_inTransaction)
        throw EDatabaseError(kNoTransaction);
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK);
    m_wrote = false;
    if (!ok(rc))
        throw diagnostics(SQL_HANDLE_DBC, m_dbc, kRollbackFailed);
    m_inTransaction = false;
    setAutoCommit(true);
}

void TluSQLConnection::SetIsolationLevel(TluIsolationLevel level)
{
    if (!m_dbc)
        throw EDatabaseError(kNotConnected);
    SQLULEN value = SQL_TXN_READ_COMMITTED;
    switch (level) {
    case TluIsolationLevel::ReadUncommitted:
        value = SQL_TXN_READ_UNCOMMITTED;
        break;
    case TluIsolationLevel::ReadCommitted:
        value = SQL_TXN_READ_COMMITTED;
        break;
    case TluIsolationLevel::RepeatableRead:
        value = SQL_TXN_REPEATABLE_READ;
        break;
    case TluIsolationLevel::Serializable:
        value = SQL_TXN_SERIALIZABLE;
        break;
    }
    if (!ok(SQLSetConnectAttrW(m_dbc, SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(value),
                               SQL_IS_UINTEGER)))
        throw diagnostics(SQL_HANDLE_DBC, m_dbc, kIsolationFailed);
}

// ---- query ----

struct TluSQLQuery::Column
{
    SQLSMALLINT cType = 0;
    bool bound = false;
    SQLLEN width = 0; // bytes per row in data
    std::vector<char> data;
    std::vector<SQLLEN> ind;
};

TluSQLQuery::TluSQLQuery(TluSQLConnection *connection)
{
    SetConnection(connection);
}

TluSQLQuery::~TluSQLQuery()
{
    SetConnection(nullptr);
}

void TluSQLQuery::SetConnection(TluSQLConnection *connection)
{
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
    m_paramCheck = on;
    if (!on)
        m_params.clear();
}

void TluSQLQuery::SetSQL(const QString &sql)
{
    Close();
    m_sql = sql;
    m_params.clear();
    if (m_paramCheck) {
        for (const QString &name : ScanParameters(sql).names)
            m_params.append({name, QVariant()});
    }
}

void TluSQLQuery::SetParamValue(int index, const QVariant &value)
{
    if (index < 0 || index >= m_params.size())
        throw ELuError(kNoParameter.arg(index + 1));
    m_params[index].value = value;
}

bool TluSQLQuery::SetParamByName(const QString &name, const QVariant &value)
{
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

void TluSQLConnection::endReadTransaction()
{
    if (!m_dbc || !m_inTransaction || m_wrote || !m_endReads || !m_endReads())
        return;
    {
        std::lock_guard lock(m_queriesMutex);
        for (const TluSQLQuery *q : m_queries)
            if (q->Active())
                return;
    }
    // A failed end of a read transaction loses nothing; the next statement shows trouble.
    SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_COMMIT);
}

void TluSQLQuery::Close()
{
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
    Close();
    m_warnings.clear();
    // The driver reads the text up to its first NUL: the rest would be dropped unseen.
    if (m_sql.contains(QChar(u'\0')))
        throw ELuError(kNulInStatement);
    QString text = m_sql;
    if (m_connection)
        text = AdaptStatement(text, m_connection->DbmsName());
    const bool withParams = m_paramCheck && !m_params.isEmpty();
    if (withParams)
        text = ScanParameters(text).sql;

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
                buffer.assign(size_t(kOutputChars + 1), 0);
                lens[i] = kNotWritten;
                if (both && v.isNull()) {
                    lens[i] = SQL_NULL_DATA;
                } else if (both) {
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
                rc = SQLBindParameter(m_stmt, n, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0,
                                      nullptr, 0, &lens[i]);
            } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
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
    if (m_connection && (!wantResult || ClassifyStatement(m_sql) != SqlStatementClass::Query))
        m_connection->m_wrote = true;
    const SQLRETURN rc = SQLExecDirectW(m_stmt, const_cast<SQLWCHAR *>(wide(text)), SQL_NTS);
    // The error is read before the parameters are reset, which would clear its diagnostics;
    // throwing frees the statement, so no bound value outlives its buffer either way.
    if (!ok(rc) && rc != SQL_NO_DATA)
        throwStatementError(rc, kStatementFailed);
    if (rc == SQL_SUCCESS_WITH_INFO)
        m_warnings = diagnostics(SQL_HANDLE_STMT, m_stmt, QString()).ServerText();
    if (withParams) {
        for (qsizetype i = 0; i < m_params.size(); ++i) {
            if (m_params[i].direction == ParamDirection::Input || lens[i] == kNotWritten)
                continue;
            if (lens[i] == SQL_NULL_DATA) {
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
    if (m_connection && m_connection->AdaptsStatements() && m_connection->InTransaction() &&
        IsDefinitionStatement(m_sql))
        m_connection->commitDefinition();
    if (wantResult)
        describeAndBind();
}

void TluSQLQuery::Open()
{
    execute(true);
    if (!m_fields.isEmpty()) {
        m_eof = false;
        fetchBlock();
    }
}

qint64 TluSQLQuery::ExecSQL()
{
    execute(false);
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
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLSMALLINT sqlType = SQL_WVARCHAR;
    SQLULEN size = 1;
    SQLSMALLINT digits = 0;
    SQLLEN width = 0; // bytes per value
    std::vector<char> data;
    std::vector<SQLLEN> lens;
};

ArrayParam arrayParam(const QList<QVariantList> &rows, int p)
{
    ArrayParam a;
    const size_t n = size_t(rows.size());
    a.lens.assign(n, SQL_NULL_DATA);
    int kind = QMetaType::UnknownType;
    for (const QVariantList &row : rows) {
        const QVariant &v = row.value(p);
        if (v.isNull())
            continue;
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
    if (done)
        *done = 0;
    Close();
    if (rows.isEmpty())
        return true;
    if (m_sql.contains(QChar(u'\0')))
        throw ELuError(kNulInStatement);
    QString text = m_sql;
    if (m_connection)
        text = AdaptStatement(text, m_connection->DbmsName());
    const bool withParams = m_paramCheck && !m_params.isEmpty();
    if (withParams)
        text = ScanParameters(text).sql;
    allocStatement();
    const auto n = SQLULEN(rows.size());
    SQLSetStmtAttr(m_stmt, SQL_ATTR_PARAM_BIND_TYPE, SQLPOINTER(SQL_PARAM_BIND_BY_COLUMN), 0);
    SQLULEN granted = 0;
    if (!ok(SQLSetStmtAttr(m_stmt, SQL_ATTR_PARAMSET_SIZE, SQLPOINTER(n), 0)) ||
        !ok(SQLGetStmtAttr(m_stmt, SQL_ATTR_PARAMSET_SIZE, &granted, 0, nullptr)) || granted != n) {
        Close();
        return false; // the driver takes one set at a time
    }
    m_connection->m_wrote = true;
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
        while (leading < qint64(std::min(processed, n)) &&
               (status[size_t(leading)] == SQL_PARAM_SUCCESS ||
                status[size_t(leading)] == SQL_PARAM_SUCCESS_WITH_INFO))
            ++leading;
        *done = ok(rc) || rc == SQL_NO_DATA ? qint64(n) : leading;
    }
    if (!ok(rc) && rc != SQL_NO_DATA)
        throwStatementError(rc, kStatementFailed);
    Close();
    return true;
}

void TluSQLQuery::describeAndBind()
{
    SQLSMALLINT count = 0;
    if (!ok(SQLNumResultCols(m_stmt, &count)))
        throwStatementError(SQL_ERROR, kDescribeFailed);
    const bool blockGetData = m_connection->CanGetDataInBlocks();
    for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLen = 0, type = 0, decimals = 0, nullable = 0;
        SQLULEN size = 0;
        if (!ok(SQLDescribeColW(m_stmt, i, name, SQLSMALLINT(std::size(name)), &nameLen, &type,
                                &size, &decimals, &nullable)))
            throwStatementError(SQL_ERROR, kDescribeFailed);
        TluFieldDef f;
        f.Name = fromWide(name, std::min<qsizetype>(nameLen, std::size(name) - 1));
        f.SqlType = type;
        f.Size = size;
        f.Decimals = decimals;
        f.Nullable = nullable != SQL_NO_NULLS;
        auto col = std::make_unique<Column>();
        col->cType = cTypeFor(type, m_connection->BindPolicy());
        const SQLLEN fixed = fixedWidth(col->cType);
        f.IsLong = fixed == 0 && (isLongType(type) || size == 0 || size > kMaxBoundChars);
        if (fixed) {
            // Column-wise binding puts fixed-size values at their own size apart, whatever
            // the buffer length: the width must be exactly that size.
            col->width = fixed;
        } else {
            // Long values are bound short where the driver can re-read a value of a block
            // in pieces; otherwise they are read row by row.
            col->width = textWidth(col->cType, f.IsLong ? kLongBoundChars : size);
        }
        if (f.IsLong && !blockGetData)
            m_rowWise = true;
        m_fields.append(f);
        m_columns.push_back(std::move(col));
    }
    if (m_fields.isEmpty())
        return;
    if (m_connection->AdaptsStatements()) {
        QStringList labels;
        for (const TluFieldDef &f : std::as_const(m_fields))
            labels.append(f.Name);
        labels = AdaptResultLabels(labels, m_sql);
        for (qsizetype i = 0; i < m_fields.size(); ++i)
            m_fields[i].Name = labels[i];
    }

    if (m_rowWise) {
        m_blockSize = 1;
    } else {
        SQLLEN rowBytes = 0;
        for (const auto &c : m_columns)
            rowBytes += c->width + SQLLEN(sizeof(SQLLEN));
        const SQLLEN maxRows = std::max(1, m_connection->BindPolicy().MaxBlockRows);
        m_blockSize = m_requestedBlock > 0
                          ? m_requestedBlock
                          : int(std::clamp<SQLLEN>(kBlockBytes / std::max<SQLLEN>(1, rowBytes), 1,
                                                   maxRows));
    }
    m_rowStatus.assign(size_t(m_blockSize), 0);
    SQLSetStmtAttrW(m_stmt, SQL_ATTR_ROW_BIND_TYPE,
                    reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
    if (!ok(SQLSetStmtAttrW(m_stmt, SQL_ATTR_ROW_ARRAY_SIZE,
                            reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(m_blockSize)), 0)))
        m_blockSize = 1;
    SQLSetStmtAttrW(m_stmt, SQL_ATTR_ROWS_FETCHED_PTR, &m_rowsFetched, 0);
    SQLSetStmtAttrW(m_stmt, SQL_ATTR_ROW_STATUS_PTR, m_rowStatus.data(), 0);

    // Row by row nothing is bound: every value is read with SQLGetData in column order, so
    // no value can come back cut short.
    if (m_rowWise)
        return;
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        Column &c = *m_columns[size_t(i)];
        auto bind = [&] {
            c.data.assign(size_t(c.width) * size_t(m_blockSize), 0);
            c.ind.assign(size_t(m_blockSize), 0);
            return ok(SQLBindCol(m_stmt, SQLUSMALLINT(i + 1), c.cType, c.data.data(), c.width,
                                 c.ind.data()));
        };
        if (!bind()) {
            if (c.cType == SQL_C_WCHAR || c.cType == SQL_C_CHAR)
                throwStatementError(SQL_ERROR, kColumnBindFailed.arg(m_fields[i].Name));
            // A type the driver will not hand over as the bind table says is read as its text;
            // a value longer than the buffer is re-read in pieces like any text.
            c.cType = SQL_C_WCHAR;
            c.width = textWidth(c.cType, std::clamp<SQLULEN>(m_fields[i].Size, 64, kMaxBoundChars));
            if (!bind())
                throwStatementError(SQL_ERROR, kColumnBindFailed.arg(m_fields[i].Name));
        }
        c.bound = true;
    }
}

QVariant TluSQLQuery::readPieces(int column)
{
    const Column &c = *m_columns[size_t(column)];
    const auto n = SQLUSMALLINT(column + 1);
    SQLLEN ind = 0;
    if (const SQLLEN fixed = fixedWidth(c.cType)) {
        alignas(8) char buf[64];
        const SQLRETURN rc = SQLGetData(m_stmt, n, c.cType, buf, fixed, &ind);
        if (!ok(rc))
            throwStatementError(rc, kValueReadFailed);
        return toVariant(c.cType, buf, ind);
    }
    const SQLLEN terminator = terminatorOf(c.cType);
    std::vector<char> buf(64 * 1024);
    QByteArray bytes;
    for (;;) {
        const SQLRETURN rc = SQLGetData(m_stmt, n, c.cType, buf.data(), SQLLEN(buf.size()), &ind);
        if (rc == SQL_NO_DATA)
            break;
        if (!ok(rc))
            throwStatementError(rc, kLongReadFailed);
        if (ind == SQL_NULL_DATA)
            return QVariant();
        const bool more = ind == SQL_NO_TOTAL || ind > SQLLEN(buf.size()) - terminator;
        const SQLLEN got = more ? SQLLEN(buf.size()) - terminator : ind;
        bytes.append(buf.data(), qsizetype(got));
        if (!more)
            break;
    }
    return toVariant(c.cType, bytes.constData(), SQLLEN(bytes.size()));
}

void TluSQLQuery::readLongValues()
{
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (!m_columns[size_t(i)]->bound)
            m_pieces.insert(quint64(i), readPieces(int(i)));
    }
}

void TluSQLQuery::fetchBlock()
{
    m_pieces.clear();
    m_row = 0;
    m_rowsFetched = 0;
    const SQLRETURN rc = SQLFetch(m_stmt);
    if (rc == SQL_NO_DATA) {
        m_eof = true;
        return;
    }
    if (!ok(rc))
        throwStatementError(rc, kFetchFailed);
    if (m_blockSize == 1 && m_rowsFetched == 0)
        m_rowsFetched = 1;
    if (m_rowsFetched == 0) {
        m_eof = true;
        return;
    }
    if (m_rowWise) {
        readLongValues();
        return;
    }
    if (rc != SQL_SUCCESS_WITH_INFO)
        return;
    // A value longer than its buffer is read again in pieces.
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        const Column &c = *m_columns[size_t(i)];
        if (fixedWidth(c.cType))
            continue;
        const SQLLEN room = c.width - terminatorOf(c.cType);
        for (quint64 r = 0; r < m_rowsFetched; ++r) {
            const SQLLEN ind = c.ind[size_t(r)];
            if (ind != SQL_NO_TOTAL && ind <= room)
                continue;
            if (!m_connection->CanGetDataInBlocks()) {
                EDatabaseError e(kLongerThanDescribed.arg(m_fields[i].Name),
                                 QStringLiteral("01004"));
                Close();
                throw e;
            }
            const SQLRETURN prc =
                SQLSetPos(m_stmt, SQLSETPOSIROW(r + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE);
            if (!ok(prc))
                throwStatementError(prc, kPositionFailed);
            m_pieces.insert((r << 16) | quint64(i), readPieces(int(i)));
        }
    }
}

void TluSQLQuery::Next()
{
    if (!m_active || m_eof)
        return;
    if (++m_row < m_rowsFetched)
        return;
    fetchBlock();
}

int TluSQLQuery::FieldIndex(const QString &name) const
{
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

bool TluSQLQuery::boundCell(int column, const char **data, qint64 *ind) const
{
    const Column &c = *m_columns[size_t(column)];
    if (!c.bound || (!m_pieces.isEmpty() && m_pieces.contains((m_row << 16) | quint64(column))))
        return false;
    SQLLEN n = c.ind[size_t(m_row)];
    if (!fixedWidth(c.cType) && n != SQL_NULL_DATA) {
        const SQLLEN room = c.width - terminatorOf(c.cType);
        if (n == SQL_NO_TOTAL || n > room)
            n = room;
    }
    *data = c.data.data() + size_t(c.width) * m_row;
    *ind = n;
    return true;
}

QVariant TluSQLQuery::Value(int column) const
{
    if (!m_active || m_eof || column < 0 || column >= m_fields.size())
        return QVariant();
    const char *data = nullptr;
    qint64 ind = 0;
    if (boundCell(column, &data, &ind))
        return toVariant(m_columns[size_t(column)]->cType, data, SQLLEN(ind));
    return m_pieces.value((m_row << 16) | quint64(column));
}

QString TluSQLQuery::AsString(int column) const
{
    if (!m_active || m_eof || column < 0 || column >= m_fields.size())
        return QString();
    const char *data = nullptr;
    qint64 ind = 0;
    if (boundCell(column, &data, &ind)) {
        const SQLSMALLINT cType = m_columns[size_t(column)]->cType;
        if (ind == SQL_NULL_DATA)
            return QString();
        if (cType == SQL_C_WCHAR)
            return fromWide(reinterpret_cast<const SQLWCHAR *>(data),
                            qsizetype(ind) / qsizetype(sizeof(SQLWCHAR)));
        if (cType == SQL_C_CHAR)
            return QString::fromUtf8(data, qsizetype(ind));
        if (cType == SQL_C_SBIGINT) {
            SQLBIGINT v;
            std::memcpy(&v, data, sizeof v);
            return QString::number(qlonglong(v));
        }
        return toVariant(cType, data, SQLLEN(ind)).toString();
    }
    return m_pieces.value((m_row << 16) | quint64(column)).toString();
}

TluCell TluSQLQuery::Cell(int column) const
{
    if (!m_active || m_eof || column < 0 || column >= m_fields.size())
        return TluCell();
    const char *data = nullptr;
    qint64 ind = 0;
    if (!boundCell(column, &data, &ind)) {
        const auto piece = m_pieces.constFind((m_row << 16) | quint64(column));
        return piece == m_pieces.cend() ? TluCell() : cellOf(*piece);
    }
    return DecodeCell(CellKind(column), data, ind);
}

TluCell TluSQLQuery::DecodeCell(TluCell::Kind kind, const char *data, qint64 length)
{
    TluCell cell;
    if (length == SQL_NULL_DATA || kind == TluCell::Null)
        return cell;
    cell.kind = kind;
    switch (kind) {
    case TluCell::Integer: {
        SQLBIGINT v;
        std::memcpy(&v, data, sizeof v);
        cell.integer = v;
        break;
    }
    case TluCell::Float:
        std::memcpy(&cell.real, data, sizeof cell.real);
        break;
    case TluCell::Date: {
        SQL_DATE_STRUCT d;
        std::memcpy(&d, data, sizeof d);
        cell.year = d.year;
        cell.month = d.month;
        cell.day = d.day;
        break;
    }
    case TluCell::Time: {
        SQL_TIME_STRUCT t;
        std::memcpy(&t, data, sizeof t);
        cell.hour = t.hour;
        cell.minute = t.minute;
        cell.second = t.second;
        break;
    }
    case TluCell::TimeStamp: {
        SQL_TIMESTAMP_STRUCT ts;
        std::memcpy(&ts, data, sizeof ts);
        cell.year = ts.year;
        cell.month = ts.month;
        cell.day = ts.day;
        cell.hour = ts.hour;
        cell.minute = ts.minute;
        cell.second = ts.second;
        cell.nanos = ts.fraction;
        break;
    }
    case TluCell::Utf16:
        cell.data = data;
        cell.size = qsizetype(length) / qsizetype(sizeof(SQLWCHAR));
        break;
    default: // Utf8, Binary
        cell.data = data;
        cell.size = qsizetype(length);
        break;
    }
    return cell;
}

int TluSQLQuery::BoundRowsLeft() const
{
    if (!m_active || m_eof || m_rowWise || !m_pieces.isEmpty() || m_rowsFetched <= m_row)
        return 0;
    return int(m_rowsFetched - m_row);
}

TluBoundColumn TluSQLQuery::BoundColumn(int column) const
{
    static_assert(sizeof(SQLLEN) == sizeof(qint64) && SQL_NULL_DATA == -1);
    TluBoundColumn b;
    if (BoundRowsLeft() == 0 || column < 0 || column >= m_fields.size())
        return b;
    const Column &c = *m_columns[size_t(column)];
    b.kind = CellKind(column);
    b.width = qsizetype(c.width);
    b.data = c.data.data() + size_t(c.width) * m_row;
    b.lengths = reinterpret_cast<const qint64 *>(c.ind.data() + m_row);
    return b;
}

void TluSQLQuery::Skip(int rows)
{
    if (!m_active || m_eof || rows <= 0)
        return;
    m_row += quint64(rows) - 1;
    Next();
}

TluCell::Kind TluSQLQuery::CellKind(int column) const
{
    if (column < 0 || column >= m_fields.size())
        return TluCell::Null;
    switch (m_columns[size_t(column)]->cType) {
    case SQL_C_SBIGINT:
        return TluCell::Integer;
    case SQL_C_DOUBLE:
        return TluCell::Float;
    case SQL_C_TYPE_DATE:
        return TluCell::Date;
    case SQL_C_TYPE_TIME:
        return TluCell::Time;
    case SQL_C_TYPE_TIMESTAMP:
        return TluCell::TimeStamp;
    case SQL_C_BINARY:
        return TluCell::Binary;
    case SQL_C_CHAR:
        return TluCell::Utf8;
    default:
        return TluCell::Utf16;
    }
}

QVariant TluSQLQuery::Value(const QString &name) const
{
    const int i = FieldIndex(name);
    if (i < 0)
        throw ELuError(kNoSuchColumn.arg(name));
    return Value(i);
}

QString TluSQLQuery::SqlLiteral(int column) const
{
    if (!m_active || m_eof || column < 0 || column >= m_fields.size())
        return QStringLiteral("NULL");
    const char *data = nullptr;
    qint64 ind = 0;
    if (boundCell(column, &data, &ind) && ind != SQL_NULL_DATA &&
        m_columns[size_t(column)]->cType == SQL_C_TYPE_TIMESTAMP) {
        // Read from the driver's structure: a QDateTime would keep milliseconds only.
        SQL_TIMESTAMP_STRUCT ts;
        std::memcpy(&ts, data, sizeof ts);
        QString text =
            QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", int(ts.year), int(ts.month),
                              int(ts.day), int(ts.hour), int(ts.minute), int(ts.second));
        if (ts.fraction != 0) {
            QString fraction = QString::asprintf("%09u", unsigned(ts.fraction));
            while (fraction.endsWith(u'0'))
                fraction.chop(1);
            text += u'.' + fraction;
        }
        return QuoteStr(text);
    }
    const QVariant v = Value(column);
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDate:
        return QuoteStr(v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    case QMetaType::QTime:
        return QuoteStr(v.toTime().toString(QStringLiteral("HH:mm:ss")));
    case QMetaType::QDateTime:
        return QuoteStr(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    case QMetaType::QByteArray:
        return QStringLiteral("X'") + QString::fromLatin1(v.toByteArray().toHex().toUpper()) +
               u'\'';
    default:
        break;
    }
    switch (m_fields[column].SqlType) {
    case SQL_DECIMAL:
    case SQL_NUMERIC: {
        static const QRegularExpression number(
            QStringLiteral(R"(^[-+]?\d*\.?\d+(?:[eE][-+]?\d+)?$)"));
        const QString text = v.toString().trimmed();
        if (number.match(text).hasMatch())
            return text;
        return QuoteStr(text);
    }
    default:
        return QuoteStr(v.toString());
    }
}

bool TluSQLQuery::IsNull(int column) const
{
    return Value(column).isNull();
}
