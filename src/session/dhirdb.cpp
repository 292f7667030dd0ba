/*
 * Runs one database session over an ODBC connection: it prepares logon values, builds dictionary
 * statements as literal text quoted with QuoteStr, and executes statements through the shared
 * query qryExec. Open closes any earlier connection and connects. It then sets read-uncommitted
 * isolation, keeps a transaction open through beginIfNone, and probes the dictionary for the
 * server version, routine support and DBA privilege. Operations that run statements hold a
 * SessionBusy, whose depth counter fires BusyChanged only around the outermost one. With
 * Option.AutoCommit, ExecSQL commits pending work before and after each statement, and every
 * commit or rollback at once begins a new transaction.
 */
#include "session/dhirdb.h"

#include "base/globals.h"
#include "session/compattrace.h"
#include "session/quoting.h"
#include "session/sessionwork.h"
#include "sqltext/sqlsplitter.h"

namespace {

// Thrown by ObjectExistsSQL for any kind other than TABLE or PROCEDURE.
const QString kObjectExistsUnsupported =
    QStringLiteral("ObjectExist 未対応のオブジェクトタイプです。");

} // namespace

// Reports busy for the outermost operation only.
class SessionBusy
{
public:
    // The post-increment test fires BusyChanged(true) only on the step from depth 0 to 1, so
    // ExecLines calling ExecSQL reports busy once.
    explicit SessionBusy(HiRDBSession &s)
        : m_session(s)
    {
        CheckSessionQuery(&s); // not from an event delivered under work on this session
        if (m_session.m_busyDepth++ == 0 && m_session.BusyChanged)
            m_session.BusyChanged(true);
    }
    // Also runs during exception unwinding, so a failing statement still ends the busy state.
    ~SessionBusy()
    {
        if (--m_session.m_busyDepth == 0 && m_session.BusyChanged)
            m_session.BusyChanged(false);
    }

private:
    HiRDBSession &m_session;
};

// ---- preparing user and password ----

QString PrepareLogonValue(const QString &value, int limit, bool userLowerName, bool trim)
{
    // Trimming only affects the checks and the quoted result; the early returns give back the
    // untrimmed value. Example, not userLowerName, limit 30: "scott" becomes """scott""", while
    // "SCOTT" comes back unchanged.
    const QString trimmed = trim ? value.trimmed() : value;
    if (trimmed.startsWith(u'"'))
        return value;
    if (trimmed != trimmed.toUpper() || userLowerName) {
        if (trimmed.size() > limit)
            return QuoteName(trimmed, userLowerName);
        return QStringLiteral("\"\"\"") + trimmed + QStringLiteral("\"\"\"");
    }
    return value;
}

// Removes one level of quoting: """scott""" loses its outer quotes to ""scott"", whose doubled
// quotes then halve to "scott". Values shorter than 2 or not quoted at both ends pass through.
QString LogonAttributeValue(const QString &prepared)
{
    if (prepared.size() < 2 || !prepared.startsWith(u'"') || !prepared.endsWith(u'"'))
        return prepared;
    QString inner = prepared.mid(1, prepared.size() - 2);
    inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return inner;
}

// A second unquoting level, taking "scott" to scott; the same rule for short or unquoted values.
QString HiRDBReadValue(const QString &driverValue)
{
    if (driverValue.size() < 2 || !driverValue.startsWith(u'"') || !driverValue.endsWith(u'"'))
        return driverValue;
    QString inner = driverValue.mid(1, driverValue.size() - 2);
    inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return inner;
}

// Traced for "scott": prepared as """scott""", taken to "scott" for the attribute, which a HiRDB
// driver receives as is; other drivers get scott. An upper-case "SCOTT" passes every step
// unchanged.
QString LogonConnectionString(const LogonValues &logon, bool userLowerName, bool hirdbDriver)
{
    QString user = LogonAttributeValue(PrepareLogonUser(logon.UserID, userLowerName));
    QString password = LogonAttributeValue(PrepareLogonPassword(logon.Password, userLowerName));
    if (!hirdbDriver) {
        user = HiRDBReadValue(user);
        password = HiRDBReadValue(password);
    }
    return OdbcConnectionString(logon.Database, user, password);
}

// The data source is matched by name ignoring case; it counts as a HiRDB driver unless its driver
// name contains PostgreSQL, and a data source not in the list also counts as one.
bool DataSourceHasHiRDBDriver(const QString &dataSource)
{
    for (const TluDataSource &d : ListDataSources()) {
        if (d.Name.compare(dataSource, Qt::CaseInsensitive) == 0)
            return !d.Driver.contains(QLatin1StringView("PostgreSQL"), Qt::CaseInsensitive);
    }
    return true;
}

// ---- statements ----

QString UserListSQL()
{
    return QStringLiteral("SELECT USER_ID FROM MASTER.SQL_USERS ORDER BY 1 WITHOUT LOCK");
}

QString DbaPrivilegeSQL(const QString &user)
{
    return QStringLiteral("SELECT DBA_PRIVILEGE FROM MASTER.SQL_USERS WHERE USER_ID = ") +
           QuoteStr(user) + QStringLiteral(" WITHOUT LOCK ");
}

// "WHERE 0 = 0" lets each letter's condition start with AND; empty letters list every area.
// Example: "U" gives WHERE 0 = 0 AND RDAREA_TYPE = 'U'.
QString RDAreaListSQL(const QString &typeLetters)
{
    QString sql = QStringLiteral("SELECT RDAREA_NAME FROM MASTER.SQL_RDAREAS");
    if (!typeLetters.isEmpty()) {
        sql += QStringLiteral(" WHERE 0 = 0");
        for (QChar c : typeLetters)
            sql += QStringLiteral(" AND RDAREA_TYPE = ") + QuoteStr(QString(c));
    }
    return sql + QStringLiteral(" ORDER BY 1 WITHOUT LOCK");
}

// An empty schema or name leaves that condition out, so the count spans all schemas or names; the
// "ItemCount" alias is what ObjectExists reads.
QString ObjectExistsSQL(const QString &schema, const QString &name, const QString &kindName)
{
    QString from, where, schemaColumn, nameColumn;
    if (kindName == QLatin1StringView("TABLE")) {
        from = QStringLiteral(" FROM MASTER.SQL_TABLES");
        where = QStringLiteral(" WHERE 0 = 0");
        schemaColumn = QStringLiteral(" AND TABLE_SCHEMA = ");
        nameColumn = QStringLiteral(" AND TABLE_NAME = ");
    } else if (kindName == QLatin1StringView("PROCEDURE")) {
        from = QStringLiteral(" FROM MASTER.SQL_ROUTINES");
        where = QStringLiteral(" WHERE 0 = 0 AND ROUTINE_TYPE = 'P'  AND ROUTINE_BODY IS NULL ");
        schemaColumn = QStringLiteral(" AND ROUTINE_SCHEMA = ");
        nameColumn = QStringLiteral(" AND ROUTINE_NAME = ");
    } else {
        throw ELuError(kObjectExistsUnsupported);
    }
    if (!schema.isEmpty())
        where += schemaColumn + QuoteStr(schema);
    if (!name.isEmpty())
        where += nameColumn + QuoteStr(name);
    return QStringLiteral("SELECT COUNT(*) \"ItemCount\" ") + from + where +
           QStringLiteral(" WITHOUT LOCK");
}

// Empty patterns become "%", matching everything; both are used with LIKE, so % and _ in them act
// as wildcards.
QString ObjectNamesSQL(const QString &schemaPattern, const QString &kindPattern, bool hasRoutines)
{
    QString sql = QStringLiteral(
        "SELECT \"NAME\" FROM (SELECT TABLE_NAME \"NAME\", TABLE_SCHEMA \"SCHEMA\", 'TABLE' "
        "\"TYPE\" FROM MASTER.SQL_TABLES UNION SELECT INDEX_NAME \"NAME\", TABLE_SCHEMA "
        "\"SCHEMA\", 'INDEX' \"TYPE\" FROM MASTER.SQL_INDEXES UNION SELECT VIEW_NAME \"NAME\", "
        "VIEW_SCHEMA \"SCHEMA\", 'VIEW' \"TYPE\" FROM MASTER.SQL_VIEWS ");
    if (hasRoutines) {
        sql += QStringLiteral(
            "UNION SELECT ROUTINE_NAME \"NAME\", ROUTINE_SCHEMA \"SCHEMA\", 'PROCEDURE' \"TYPE\"  "
            "FROM MASTER.SQL_ROUTINES WHERE ROUTINE_TYPE = 'P' AND ROUTINE_BODY IS NULL "
            "UNION SELECT ROUTINE_NAME \"NAME\", ROUTINE_SCHEMA \"SCHEMA\", 'FUNCTION' \"TYPE\"   "
            "FROM MASTER.SQL_ROUTINES WHERE ROUTINE_TYPE = 'F' AND ROUTINE_ADT_OWNER IS NULL "
            "UNION SELECT TYPE_NAME \"NAME\", TYPE_SCHEMA \"SCHEMA\", 'TYPE' \"TYPE\"  "
            "FROM MASTER.SQL_DATATYPES "
            "UNION SELECT TRIGGER_NAME \"NAME\", TRIGGER_SCHEMA \"SCHEMA\", 'TRIGGER' \"TYPE\"  "
            "FROM MASTER.SQL_TRIGGERS ");
    }
    sql += QStringLiteral(
        "UNION SELECT CONSTRAINT_NAME \"NAME\", CONSTRAINT_SCHEMA \"SCHEMA\", 'CONSTRAINT' "
        "\"TYPE\" FROM MASTER.SQL_TABLE_CONSTRAINTS "
        "UNION SELECT CONSTRAINT_NAME \"NAME\", CONSTRAINT_SCHEMA \"SCHEMA\", 'CONSTRAINT' "
        "\"TYPE\" FROM MASTER.SQL_CHECKS ) \"ALL_OBJECT\" WHERE \"SCHEMA\" LIKE ");
    sql += QuoteStr(schemaPattern.isEmpty() ? QStringLiteral("%") : schemaPattern);
    sql += QStringLiteral("AND \"TYPE\" LIKE ");
    sql += QuoteStr(kindPattern.isEmpty() ? QStringLiteral("%") : kindPattern);
    sql += QStringLiteral(" AND \"SCHEMA\" <> 'HiRDB' ORDER BY 1 WITHOUT LOCK ");
    return sql;
}

// ---- the session ----

TdmHiRDB::TdmHiRDB()
    : qryGeneral(&Connection)
{}

// dmHiRDB owns the connection and the general query for the session's lifetime.
HiRDBSession::HiRDBSession()
    : dmHiRDB(std::make_unique<TdmHiRDB>())
{}

HiRDBSession::~HiRDBSession()
{
    // Closing commits any pending transaction before the connection goes.
    Close();
}

// The session keeps a transaction open between statements; a failure to begin is swallowed.
void HiRDBSession::beginIfNone()
{
    TluSQLConnection &c = dmHiRDB->Connection;
    if (c.InTransaction())
        return;
    try {
        c.BeginTrans();
    } catch (const EDatabaseError &) {
        // The next statement runs committed by itself; nothing is lost.
    }
}

void HiRDBSession::Open(const LogonValues &logon)
{
    // Reopening first closes, which commits the previous connection's open work.
    Close();
    SessionBusy busy(*this);
    TluSQLConnection &c = dmHiRDB->Connection;
    c.UserID = logon.UserID;
    c.Password = logon.Password;
    c.Database = logon.Database;
    c.Server = logon.Server;
    c.Port = logon.Port;
    c.Open(LogonConnectionString(logon, Option.UserLowerName,
                                 DataSourceHasHiRDBDriver(logon.Database)));
    try {
        c.SetIsolationLevel(TluIsolationLevel::ReadUncommitted);
    } catch (const EDatabaseError &) {
        // A driver without this level keeps its default; reading the dictionary may wait.
    }
    qryObject.SetConnection(&c);
    qryExec.SetConnection(&c);
    // The lambda reads Option.AutoCommit on every call, so a later change of the option takes
    // effect without reconnecting.
    c.SetEndReadTransactions([] { return Option.AutoCommit; });
    beginIfNone();

    // 90002 when the dictionary has SQL_SEQUENCES, else 80004.
    ServerVersion =
        ObjectExists(QString(), QStringLiteral("SQL_SEQUENCES"), QStringLiteral("TABLE")) ? 90002
                                                                                          : 80004;
    // HasRoutines must be known before ObjectExists is asked about a PROCEDURE, which throws
    // EAbort without it.
    HasRoutines = ObjectExists(QString(), QStringLiteral("SQL_ROUTINES"), QStringLiteral("TABLE"));
    IsDBA = false;
    // A failed privilege query leaves IsDBA false and only closes the shared query.
    try {
        TluSQLQuery &q = OpenSQL(DbaPrivilegeSQL(logon.UserID));
        IsDBA = !q.Eof() && q.Value(0).toString() == QLatin1StringView("Y");
        q.Close();
    } catch (const ELuError &) {
        qryExec.Close();
    }
}

void HiRDBSession::Close()
{
    // The queries are closed before the commit and disconnect, and this runs even when not
    // connected.
    qryExec.Close();
    qryObject.Close();
    dmHiRDB->qryGeneral.Close();
    TluSQLConnection &c = dmHiRDB->Connection;
    if (!c.Connected())
        return;
    if (c.InTransaction()) {
        try {
            c.CommitTrans();
        } catch (const EDatabaseError &) {
            // Closing goes on; the driver rolls back what could not be committed.
        }
    }
    c.Close();
}

// Closes whatever qryExec held, so rows behind an earlier returned reference are gone; the query
// is returned open and the caller must Close it.
TluSQLQuery &HiRDBSession::OpenSQL(const QString &sql)
{
    SessionBusy busy(*this);
    qryExec.Close();
    qryExec.SetParamCheck(false);
    qryExec.ClearParams();
    qryExec.SetSQL(sql);
    qryExec.Open();
    return qryExec;
}

// Values bind to markers by position and extras are ignored. With too few, the error names the
// first unbound marker: two values for three markers report ParamName(2).
TluSQLQuery &HiRDBSession::OpenSQLParams(const QString &sql, const QStringList &values)
{
    SessionBusy busy(*this);
    qryExec.Close();
    qryExec.SetParamCheck(true);
    qryExec.SetSQL(sql);
    if (values.size() < qryExec.ParamCount()) {
        const QString name = qryExec.ParamName(int(values.size()));
        qryExec.ClearParams();
        throw ELuError(QStringLiteral("パラメータ :%1 の値がありません。").arg(name));
    }
    for (int i = 0; i < qryExec.ParamCount(); ++i)
        qryExec.SetParamValue(i, values[i]);
    qryExec.Open();
    return qryExec;
}

void HiRDBSession::ExecSQL(const QString &sql)
{
    SessionBusy busy(*this);
    TluSQLConnection &c = dmHiRDB->Connection;
    // Only the exact texts COMMIT and ROLLBACK are intercepted; they go through the connection's
    // transaction calls instead of being sent, and do nothing without a transaction.
    const bool commit = sql == QLatin1StringView("COMMIT");
    if (commit || sql == QLatin1StringView("ROLLBACK")) {
        if (c.InTransaction())
            endTransaction(commit);
        return;
    }
    // With AutoCommit, work still pending from before is committed first, so this statement's
    // effect stands alone.
    if (Option.AutoCommit && c.InTransaction())
        endTransaction(true);
    qryExec.Close();
    qryExec.SetParamCheck(false);
    qryExec.ClearParams();
    qryExec.SetSQL(sql);
    // A failure closes the query and rethrows before the trace and before any commit.
    try {
        qryExec.ExecSQL();
    } catch (...) {
        qryExec.Close();
        throw;
    }
    WriteCompatTrace(c, sql);
    // With AutoCommit nothing stays pending once a statement is done, whatever the server.
    if (Option.AutoCommit && c.InTransaction())
        endTransaction(true);
}

void HiRDBSession::CommitIfAutoCommit()
{
    SessionBusy busy(*this);
    if (Option.AutoCommit && dmHiRDB->Connection.InTransaction())
        endTransaction(true);
}

// A new transaction is begun after either outcome. On failure it is begun before rethrowing, so
// the session is never left without one.
void HiRDBSession::endTransaction(bool commit)
{
    TluSQLConnection &c = dmHiRDB->Connection;
    try {
        if (commit)
            c.CommitTrans();
        else
            c.RollbackTrans();
    } catch (const EDatabaseError &) {
        // The server has ended the transaction either way; the session goes on in a new one
        // and the caller is told that the work was not committed.
        beginIfNone();
        throw;
    }
    beginIfNone();
}

// One SessionBusy spans the whole batch. ignoreErrors skips only ELuError failures, and exceptions
// of other types still stop the batch.
void HiRDBSession::ExecLines(const QStringList &lines, bool ignoreErrors)
{
    SessionBusy busy(*this);
    for (const QString &statement :
         SplitSqlStatements(lines, Option.Separator, SeparatorRule::Trimmed)) {
        try {
            ExecSQL(statement);
        } catch (const ELuError &) {
            if (!ignoreErrors)
                throw;
        }
    }
}

// Appends without clearing; the callers clear the list first.
void HiRDBSession::fillFirstColumn(QStringList &list, const QString &sql)
{
    TluSQLQuery &q = OpenSQL(sql);
    while (!q.Eof()) {
        list.append(q.Value(0).toString());
        q.Next();
    }
    q.Close();
}

void HiRDBSession::GetUserList(QStringList &list, bool addPublic)
{
    // The two-argument form includes MASTER.
    GetUserList(list, addPublic, true);
}

void HiRDBSession::GetUserList(QStringList &list, bool addPublic, bool addMaster)
{
    list.clear();
    try {
        // A user without DBA privilege sees only their own name. A failure returns whatever was
        // read, without PUBLIC or MASTER.
        if (IsDBA)
            fillFirstColumn(list, UserListSQL());
        else
            list.append(UserID());
    } catch (const ELuError &) {
        qryExec.Close();
        return;
    }
    if (addPublic)
        list.append(QStringLiteral("PUBLIC"));
    if (addMaster)
        list.append(QStringLiteral("MASTER"));
}

void HiRDBSession::GetRDAreaList(QStringList &list)
{
    list.clear();
    fillFirstColumn(list, RDAreaListSQL(QString()) + u' ');
}

void HiRDBSession::GetRDAreaListByType(QStringList &list, const QString &typeLetters)
{
    list.clear();
    fillFirstColumn(list, RDAreaListSQL(typeLetters));
}

bool HiRDBSession::ObjectExists(const QString &schema, const QString &name, const QString &kindName)
{
    // Asking about a PROCEDURE on a server without routines throws EAbort before any statement
    // runs; other query failures answer false.
    if (kindName == QLatin1StringView("PROCEDURE") && !HasRoutines)
        throw EAbort();
    const QString sql = ObjectExistsSQL(schema, name, kindName);
    try {
        TluSQLQuery &q = OpenSQL(sql);
        const bool found = !q.Eof() && q.Value(QStringLiteral("ItemCount")).toLongLong() > 0;
        q.Close();
        return found;
    } catch (const ELuError &) {
        qryExec.Close();
        return false;
    }
}

void HiRDBSession::GetObjectNames(QStringList &list, const QString &schemaPattern,
                                  const QString &kindPattern)
{
    list.clear();
    fillFirstColumn(list, ObjectNamesSQL(schemaPattern, kindPattern, HasRoutines));
}

// Cancels both queries, the statement runner and the object query.
void HiRDBSession::Cancel()
{
    qryExec.Cancel();
    qryObject.Cancel();
}
