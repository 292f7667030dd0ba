#pragma once

#include "session/namecache.h"
#include "session/odsql.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// What a logon needs: the five values of the logon dialog.
struct LogonValues
{
    QString UserID;
    QString Password;
    QString Database; // ODBC data source name
    QString Server;
    QString Port;
    bool operator==(const LogonValues &) const = default;
};

// ---- preparing user and password ----

// The form of a user name (limit 8) or password (limit 28) for the connection: a value
// that begins with a double quote is used as typed; a value with lower case, or any value
// while userLowerName is on, is wrapped in three double quotes on each side, or goes
// through QuoteName when longer than the limit; other values are used as typed. User names
// lose surrounding blanks; a password keeps every character, blanks included.
QString PrepareLogonValue(const QString &value, int limit, bool userLowerName, bool trim);
inline QString PrepareLogonUser(const QString &user, bool userLowerName)
{
    return PrepareLogonValue(user, 8, userLowerName, true);
}
inline QString PrepareLogonPassword(const QString &password, bool userLowerName)
{
    return PrepareLogonValue(password, 28, userLowerName, false);
}
// What the driver receives for a prepared value: one level of connection-string quoting
// taken off ("""abc""" gives "abc", "ABC" gives ABC), as the logon has always done.
QString LogonAttributeValue(const QString &prepared);
// The value as HiRDB reads what its driver receives: a double-quoted value is taken as
// written (the quotes off, "" read as "), any other as it stands.
QString HiRDBReadValue(const QString &driverValue);
// The ODBC connection string of a logon, with user and password prepared as above. A driver
// that is not HiRDB's (the compatibility server's) does not read HiRDB's quotes, so it gets
// the values as HiRDB would read them.
QString LogonConnectionString(const LogonValues &logon, bool userLowerName,
                              bool hirdbDriver = true);
// False when the data source's driver is not HiRDB's own (its description names PostgreSQL).
bool DataSourceHasHiRDBDriver(const QString &dataSource);

// ---- statements of the session operations ----

QString UserListSQL();
QString DbaPrivilegeSQL(const QString &user);
// No letters: all RD areas; otherwise those of the given type letters.
QString RDAreaListSQL(const QString &typeLetters);
// kindName "TABLE" or "PROCEDURE" (the kind's name); empty schema or name is no condition.
QString ObjectExistsSQL(const QString &schema, const QString &name, const QString &kindName);
// Empty patterns match everything.
QString ObjectNamesSQL(const QString &schemaPattern, const QString &kindPattern, bool hasRoutines);

// ---- the session ----

// The data module of one session: the connection and a spare query.
class TdmHiRDB
{
public:
    TdmHiRDB();
    TluSQLConnection Connection;
    TluSQLQuery qryGeneral;

    QString GetUserID() const { return Connection.UserID; }
    QString GetPassword() const { return Connection.Password; }
    QString GetDatabase() const { return Connection.Database; }
};

// One logged-on session: its data module, the query through which its operations run, the
// facts found at logon and the transaction model (always inside a transaction). The object
// list window owns one and delegates to it. Runs on one thread; only Cancel may be called
// from another.
class HiRDBSession
{
public:
    HiRDBSession();
    ~HiRDBSession();
    HiRDBSession(const HiRDBSession &) = delete;
    HiRDBSession &operator=(const HiRDBSession &) = delete;

    // Connects and finds the session facts. A connection failure throws EDatabaseError
    // with the driver's text and leaves the session closed.
    void Open(const LogonValues &logon);
    // Commits (errors ignored) and disconnects. Safe to call twice.
    void Close();
    bool IsOpen() const { return dmHiRDB->Connection.Connected(); }

    QString UserID() const { return dmHiRDB->Connection.UserID; }
    QString Database() const { return dmHiRDB->Connection.Database; }
    // "user @ data source": the session's name in lists and captions.
    QString Caption() const { return UserID() + QStringLiteral(" @ ") + Database(); }

    std::unique_ptr<TdmHiRDB> dmHiRDB;
    TluSQLQuery qryExec;
    TluSQLQuery qryObject;

    bool IsDBA = false;
    int ServerVersion = 80004;
    bool HasRoutines = false;
    // The dictionary names code assist has read on this session.
    DictionaryNameCache NameCache;

    // Runs a statement with parameter parsing off and returns qryExec, open on the first
    // row; the caller reads it and closes it before the next operation. Throws.
    TluSQLQuery &OpenSQL(const QString &sql);
    // As OpenSQL, with the :NAME markers bound to values in order of appearance (surplus
    // values are ignored; a marker without a value throws ELuError).
    TluSQLQuery &OpenSQLParams(const QString &sql, const QStringList &values);
    // Runs one statement. The exact texts "COMMIT" and "ROLLBACK" end the transaction and
    // begin the next one without sending anything (a failure is thrown, the next transaction
    // begun all the same); with setting AutoCommit on, any other statement commits what is
    // pending before it and its own work after it. Throws the statement's or commit's error.
    void ExecSQL(const QString &sql);
    // What the server said beside the success of the last ExecSQL (see TluSQLQuery::Warnings).
    const QString &LastWarnings() const { return qryExec.Warnings(); }
    // With setting AutoCommit on, commits what a run left pending (a run that used its own
    // queries, such as a script or a routine call); throws a failed commit.
    void CommitIfAutoCommit();
    // Runs a script given as lines: each line equal (trimmed) to setting Separator ends a
    // statement. Without ignoreErrors the first error is thrown.
    void ExecLines(const QStringList &lines, bool ignoreErrors);

    // Replace the list's contents. All users when IsDBA, else only UserID; then "PUBLIC"
    // when addPublic; then "MASTER" (the first form always, the second when addMaster).
    // An error ends the list where it stands.
    void GetUserList(QStringList &list, bool addPublic);
    void GetUserList(QStringList &list, bool addPublic, bool addMaster);
    void GetRDAreaList(QStringList &list);
    void GetRDAreaListByType(QStringList &list, const QString &typeLetters);
    // Whether the table or procedure exists; false on any query error. A procedure
    // without routines in the dictionary throws EAbort; another kind throws
    // ELuError with the message for the user.
    bool ObjectExists(const QString &schema, const QString &name, const QString &kindName);
    void GetObjectNames(QStringList &list, const QString &schemaPattern,
                        const QString &kindPattern);

    // Stops the statement that qryExec or qryObject is running. Safe from any thread.
    void Cancel();

    // Told true before and false after each operation that runs SQL (the window shows the
    // busy cursor); nested operations report once.
    std::function<void(bool busy)> BusyChanged;

private:
    friend class SessionBusy;
    void fillFirstColumn(QStringList &list, const QString &sql);
    void beginIfNone();
    void endTransaction(bool commit);

    int m_busyDepth = 0;
};
