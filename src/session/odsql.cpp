/*
 * Wraps the ODBC calls around a connection. It builds connection strings, lists data sources and
 * their server settings, chooses per driver how result columns are bound, and turns a handle's
 * diagnostic records into an EDatabaseError. TluSQLConnection owns one environment handle and one
 * connection handle, created together in Open and freed in Close. It keeps a mutex-guarded list of
 * its queries, so closing it closes them first and destroying it also detaches them. Transactions
 * switch auto-commit off in BeginTrans and back on after a successful commit or rollback, with
 * m_inTransaction and m_wrote tracking the state.
 */
#include "session/odsql.h"

#include "session/odsql_p.h"
#include "session/serveradapter.h"

#include <sql.h>
#include <odbcinst.h>
#include <sqlext.h>

#include <langinfo.h>

#include <algorithm>
#include <cstring>
#include <utility>

// The driver manager, data sources and the connection; the query is in odquery.cpp, the
// reading of its result in odresult.cpp.

bool IsDefinitionStatement(const SqlStatement &sql)
{
    // Statements whose first word is one of these count as definitions; the word is compared
    // exactly against firstWord's text.
    static const QStringList kWords{QStringLiteral("CREATE"), QStringLiteral("ALTER"),
                                    QStringLiteral("DROP"),   QStringLiteral("GRANT"),
                                    QStringLiteral("REVOKE"), QStringLiteral("COMMENT"),
                                    QStringLiteral("RENAME")};
    return kWords.contains(sql.firstWord());
}

bool IsDefinitionStatement(QStringView sql)
{
    return IsDefinitionStatement(SqlStatement(sql.toString()));
}

QString StripDriverFiller(const QString &text)
{
    // Removes each line that is only this driver filler, together with a semicolon ending the line
    // before it, and then any trailing blank lines. "ERROR: x;" followed by the filler line
    // becomes "ERROR: x".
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

using namespace odbccall;

// All diagnostic records of a handle, as the driver wrote them.
EDatabaseError odbccall::diagnostics(SQLSMALLINT type, SQLHANDLE handle, const QString &fallback)
{
    QStringList lines;
    QString firstState;
    int firstNative = 0;
    // Records are numbered from 1, and the loop ends at the first call that fails, SQL_NO_DATA
    // after the last record included.
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        std::vector<SQLWCHAR> text(1024);
        SQLSMALLINT len = 0;
        SQLRETURN rc = SQLGetDiagRecW(type, handle, i, state, &native, text.data(),
                                      SQLSMALLINT(text.size()), &len);
        // A message cut by the buffer returns SQL_SUCCESS_WITH_INFO with its full length in len,
        // so the same record is read again into a buffer of len + 1.
        if (rc == SQL_SUCCESS_WITH_INFO && len >= SQLSMALLINT(text.size())) {
            text.resize(size_t(len) + 1);
            rc = SQLGetDiagRecW(type, handle, i, state, &native, text.data(),
                                SQLSMALLINT(text.size()), &len);
        }
        if (!ok(rc))
            break;
        // Only the first record's five-character SQLSTATE and native code go into the error, while
        // every record's text goes into the message.
        if (i == 1) {
            firstState = fromWide(state, 5);
            firstNative = int(native);
        }
        lines.append(fromWide(text.data(), std::min<qsizetype>(len, qsizetype(text.size()) - 1)));
    }
    // An empty message, from no records or only filler lines, leaves just the fallback text.
    const QString server = StripDriverFiller(lines.join(u'\n'));
    if (server.isEmpty())
        return EDatabaseError(fallback);
    return EDatabaseError(server, firstState, firstNative, fallback);
}

namespace {

// Texts of failures the driver gave no message for; the driver's own text is passed on as is.
const QString kNoDriverManager = QStringLiteral("ODBCドライバーマネージャーを開始できません。");
const QString kNoConnectionHandle = QStringLiteral("ODBC接続を確保できません。");
const QString kConnectFailed = QStringLiteral("データベースに接続できません。");
const QString kInfoFailed = QStringLiteral("データベースの情報を取得できません。");
const QString kAutoCommitFailed = QStringLiteral("トランザクションモードを設定できません。");
const QString kNoTransaction = QStringLiteral("トランザクションが開始されていません。");
const QString kCommitFailed = QStringLiteral("COMMITに失敗しました。");
const QString kRollbackFailed = QStringLiteral("ROLLBACKに失敗しました。");
const QString kIsolationFailed = QStringLiteral("トランザクション分離レベルを設定できません。");

// Flags values the connection-string syntax would misread: surrounding spaces, a leading brace, or
// any of ; { } =. Empty values are written bare.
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

} // namespace

QString OdbcAttributeValue(const QString &value)
{
    if (!needsBraces(value))
        return value;
    // Inside braces only a closing brace needs escaping, by doubling it: a;b} becomes {a;b}}}.
    QString out = value;
    out.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return u'{' + out + u'}';
}

QString OdbcConnectionString(const QString &dataSource, const QString &user,
                             const QString &password)
{
    // Each attribute is quoted on its own, and the string ends with a semicolon.
    return QStringLiteral("DSN=") + OdbcAttributeValue(dataSource) + QStringLiteral(";UID=") +
           OdbcAttributeValue(user) + QStringLiteral(";PWD=") + OdbcAttributeValue(password) + u';';
}

QList<TluDataSource> ListDataSources()
{
    QList<TluDataSource> out;
    SQLHENV env = SQL_NULL_HENV;
    // The list comes from a private environment; a failed environment allocation gives an empty
    // list.
    if (!ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return out;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    // SQL_FETCH_FIRST starts the enumeration and SQL_FETCH_NEXT continues it until SQL_NO_DATA or
    // an error ends the loop.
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
        // A reported length can exceed a cut buffer, so it is clipped to the buffer less its NUL.
        out.append({fromWide(name, std::min<qsizetype>(nameLen, std::size(name) - 1)),
                    fromWide(driver, std::min<qsizetype>(driverLen, std::size(driver) - 1))});
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return out;
}

// Reads the data source's section of odbc.ini through the installer API. The first key with a
// non-blank value is taken, trimmed, so Servername wins over Server and Host; an empty name gives
// an empty host and port.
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
            // n is clipped to the buffer, so a cut value is never read past its end.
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
    // nl_langinfo reports the codeset of the current LC_CTYPE locale, so the answer follows
    // whatever locale the process has set; only the spellings UTF-8 and utf8 are accepted.
    const char *codeset = nl_langinfo(CODESET);
    return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

QStringList HiRDBDataSourceNames()
{
    QStringList names;
    for (const TluDataSource &ds : ListDataSources()) {
        // Matching is case-sensitive, on the driver's description as the driver manager lists it.
        if (ds.Driver.contains(QLatin1StringView("HiRDB")))
            names.append(ds.Name);
    }
    return names;
}

// ---- connection ----

TluSQLConnection::TluSQLConnection() = default;

TluSQLConnection::~TluSQLConnection()
{
    // Close has already closed the registered queries; the list is then emptied and each query's
    // connection pointer cleared.
    Close();
    // A query may outlive its connection (a window's frame destroyed after its session):
    // it is left without one instead of pointing at freed memory.
    std::lock_guard lock(m_queriesMutex);
    for (TluSQLQuery *q : std::exchange(m_queries, {}))
        q->m_connection = nullptr;
}

void TluSQLConnection::Open(const QString &connectionString)
{
    // Reopening first drops the old connection and closes its queries.
    Close();
    SQLHENV env = SQL_NULL_HENV;
    if (!ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        throw EDatabaseError(kNoDriverManager);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!ok(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        // Diagnostics live on the handle, so they are read before the handle is freed.
        EDatabaseError e = diagnostics(SQL_HANDLE_ENV, env, kNoConnectionHandle);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        throw e;
    }
    SQLWCHAR out[1024];
    SQLSMALLINT outLen = 0;
    // SQL_DRIVER_NOPROMPT makes a connection string that lacks something fail instead of opening a
    // dialog.
    const SQLRETURN rc =
        SQLDriverConnectW(dbc, nullptr, const_cast<SQLWCHAR *>(wide(connectionString)), SQL_NTS,
                          out, SQLSMALLINT(std::size(out)), &outLen, SQL_DRIVER_NOPROMPT);
    if (!ok(rc)) {
        EDatabaseError e = diagnostics(SQL_HANDLE_DBC, dbc, kConnectFailed);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        throw e;
    }
    // Handles are stored only after a successful connect, so a failed Open leaves the object
    // closed.
    m_env = env;
    m_dbc = dbc;
    m_inTransaction = false;
    // A failure to read the name and version clears both, and a failed driver name is left empty;
    // neither fails the connection.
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
    // The bind policy and the adapter choice depend on the names read above.
    m_bindPolicy = BindPolicyFor(m_driverName, m_dbmsName, ProcessUsesUtf8());
    m_adapt = ServerNeedsAdapter(m_dbmsName);
    SQLUINTEGER ext = 0;
    // Reading pieces inside a block needs both extensions: SQLGetData on a row of a block
    // (SQL_GD_BLOCK) and on bound columns (SQL_GD_BOUND).
    if (ok(SQLGetInfoW(m_dbc, SQL_GETDATA_EXTENSIONS, &ext, sizeof ext, nullptr)))
        m_getDataInBlocks = (ext & SQL_GD_BLOCK) && (ext & SQL_GD_BOUND);
    else
        m_getDataInBlocks = false;
}

void TluSQLConnection::Close()
{
    {
        // Queries are closed before the connection handle they run on is freed.
        std::lock_guard lock(m_queriesMutex);
        for (TluSQLQuery *q : m_queries)
            q->Close();
    }
    // The connection handle is freed before the environment it was allocated from. Nulling both
    // lets a later Close skip them.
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
    // SQLGetInfoW takes the buffer size and reports the length in bytes; the length is turned into
    // characters and clipped to 511, the buffer less its NUL.
    if (!ok(SQLGetInfoW(m_dbc, infoType, buf, sizeof buf, &len)))
        throw diagnostics(SQL_HANDLE_DBC, m_dbc, kInfoFailed);
    return fromWide(buf,
                    std::min<qsizetype>(len / qsizetype(sizeof(SQLWCHAR)), std::size(buf) - 1));
}

void TluSQLConnection::setAutoCommit(bool on)
{
    // In ODBC, manual-commit mode keeps a transaction open until SQLEndTran, while auto-commit
    // commits each statement on its own.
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
    // A second BeginTrans inside a transaction does nothing, and the flag is set only once
    // auto-commit is off.
    if (m_inTransaction)
        return;
    setAutoCommit(false);
    m_inTransaction = true;
}

void TluSQLConnection::CommitTrans()
{
    if (!m_dbc || !m_inTransaction)
        throw EDatabaseError(kNoTransaction);
    // m_wrote is cleared whatever the outcome. On failure the transaction flag and manual-commit
    // mode stay, so RollbackTrans can still be called.
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_COMMIT);
    m_wrote = false;
    if (!ok(rc))
        throw diagnostics(SQL_HANDLE_DBC, m_dbc, kCommitFailed);
    m_inTransaction = false;
    setAutoCommit(true);
}

// Commits the work so far without leaving manual-commit mode or clearing m_inTransaction; m_wrote
// is cleared only on success.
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
    // As in CommitTrans, a failed rollback keeps the transaction flag and manual-commit mode.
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
    // Any level outside the four cases falls back to read committed.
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

void TluSQLConnection::endReadTransaction()
{
    // Commits a transaction that has only read, and only when m_endReads is set and returns true
    // and no registered query is active. m_inTransaction stays set and auto-commit stays off, so
    // the next statement opens a new transaction in the same mode.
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
