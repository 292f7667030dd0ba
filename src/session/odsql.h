#pragma once

#include "session/errors.h"
#include "sqltext/sqlstatement.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <functional>
#include <mutex>
#include <vector>

// Connection and query on the ODBC C API. Handles are kept as void* so that users of this
// header do not pull in the driver manager's headers.

// Text for one ODBC connection attribute value: as it is when the syntax allows, otherwise
// in braces with each closing brace doubled, so no value can add or change an attribute.
QString OdbcAttributeValue(const QString &value);
// "DSN=...;UID=...;PWD=..." with each value made safe by OdbcAttributeValue.
QString OdbcConnectionString(const QString &dataSource, const QString &user,
                             const QString &password);

struct TluDataSource
{
    QString Name;
    QString Driver; // the driver description of the data source
};
// The data sources of the driver manager (user and system). Errors end the list quietly.
QList<TluDataSource> ListDataSources();
// The names of the data sources whose driver description contains "HiRDB".
QStringList HiRDBDataSourceNames();

// Server and port as the data source's own attributes hold them (Servername, Server or Host;
// Port), empty where it holds none: what the logon dialog proposes for the data source.
struct TluDataSourceAddress
{
    QString Server;
    QString Port;
    bool operator==(const TluDataSourceAddress &) const = default;
};
TluDataSourceAddress DataSourceAddress(const QString &dataSource);

class TluSQLQuery;

// How result columns are bound: the C type of each class of SQL type and the rows per block.
// One table per driver, every entry exact; integers, floating values, dates and time stamps
// are always bound as their native structures (measured fastest with psqlODBC).
struct TluBindPolicy
{
    bool Utf8Text = false;    // character columns as SQL_C_CHAR in UTF-8, else SQL_C_WCHAR
    bool Utf8Decimal = false; // DECIMAL and NUMERIC as SQL_C_CHAR, else SQL_C_WCHAR
    int MaxBlockRows = 2000;
    bool operator==(const TluBindPolicy &) const = default;
};
// The table for a driver (its SQL_DRIVER_NAME) and server (SQL_DBMS_NAME). utf8Locale: the
// process's character set is UTF-8, so a driver's narrow text is UTF-8 too; narrow binds are
// chosen only then. Drivers not measured keep the standard binds.
TluBindPolicy BindPolicyFor(const QString &driverName, const QString &dbmsName, bool utf8Locale);
// True when the process's character set (LC_CTYPE) is UTF-8.
bool ProcessUsesUtf8();

// True for statements HiRDB commits by itself: CREATE, ALTER, DROP, GRANT, REVOKE, COMMENT
// and RENAME (the first word, comments before it skipped).
bool IsDefinitionStatement(QStringView sql);
bool IsDefinitionStatement(const SqlStatement &sql);

enum class TluIsolationLevel { ReadUncommitted, ReadCommitted, RepeatableRead, Serializable };

// One logged-on ODBC connection. The five logon properties are set before Open and not
// changed afterwards; Open itself takes the connection string, so that the caller decides
// how user and password are prepared. Not thread-safe, except TluSQLQuery::Cancel.
class TluSQLConnection
{
public:
    TluSQLConnection();
    ~TluSQLConnection();
    TluSQLConnection(const TluSQLConnection &) = delete;
    TluSQLConnection &operator=(const TluSQLConnection &) = delete;

    QString UserID; // as typed at logon
    QString Password;
    QString Database; // the ODBC data source name
    QString Server;   // used by server commands only
    QString Port;     // used by server commands only

    // Connects with SQLDriverConnect; throws EDatabaseError with the driver's text.
    void Open(const QString &connectionString);
    // Disconnects; an open transaction is rolled back by the driver. The statements of the
    // queries on this connection are freed first, so a query outliving the connection holds
    // no handle of it. Never throws.
    void Close();
    bool Connected() const { return m_dbc != nullptr; }

    // Outside a transaction every statement commits itself. BeginTrans switches that off
    // until CommitTrans or RollbackTrans ends the transaction.
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const { return m_inTransaction; }

    void SetIsolationLevel(TluIsolationLevel level);

    // SQL_DBMS_NAME, SQL_DBMS_VER and SQL_DRIVER_NAME, read once at Open.
    const QString &DbmsName() const { return m_dbmsName; }
    const QString &DriverName() const { return m_driverName; }
    const QString &DbmsVersion() const { return m_dbmsVersion; }
    // A text answer of SQLGetInfo; throws EDatabaseError.
    QString GetInfoText(unsigned short infoType) const;
    // True when statements are rewritten for a server that is not HiRDB.
    bool AdaptsStatements() const { return m_adapt; }
    // True when the driver can read a value of any row of a fetched block in pieces.
    bool CanGetDataInBlocks() const { return m_getDataInBlocks; }
    // Off: results with long values are read row by row, every value with SQLGetData (for a
    // driver that reports more than it can do). Open sets it from the driver's answer.
    void SetGetDataInBlocks(bool on) { m_getDataInBlocks = on; }
    // The binds of results opened from now on; Open sets them from BindPolicyFor.
    const TluBindPolicy &BindPolicy() const { return m_bindPolicy; }
    void SetBindPolicy(const TluBindPolicy &policy) { m_bindPolicy = policy; }

    void *handle() const { return m_dbc; }

    // When the predicate says yes (the session's AutoCommit), a transaction that has only read
    // is ended as soon as the connection has no open result, so no read leaves locks or an
    // open transaction behind. Work written since the last commit is never ended this way.
    void SetEndReadTransactions(std::function<bool()> when) { m_endReads = std::move(when); }

private:
    friend class TluSQLQuery;
    void setAutoCommit(bool on);
    // HiRDB commits a definition statement by itself; a server that does not is made to,
    // so that no definition stays pending, invisible to other sessions and holding locks.
    // The transaction goes on (the next statement begins a new one).
    void commitDefinition();

    std::vector<TluSQLQuery *> m_queries; // the queries bound to this connection
    std::mutex m_queriesMutex;            // queries may be made on a worker thread
    void *m_env = nullptr;
    void *m_dbc = nullptr;
    bool m_inTransaction = false;
    bool m_wrote = false; // a statement that may have written ran since the last commit
    std::function<bool()> m_endReads;
    void endReadTransaction();
    bool m_adapt = false;
    bool m_getDataInBlocks = false;
    QString m_dbmsName;
    QString m_dbmsVersion;
    QString m_driverName;
    TluBindPolicy m_bindPolicy;
};

// Description of one result column.
struct TluFieldDef
{
    QString Name;
    int SqlType = 0;  // the driver's SQL type code
    quint64 Size = 0; // column size as described (characters for text)
    int Decimals = 0;
    bool Nullable = true;
    bool IsLong = false; // long value (LOB): read in pieces
};

// One value of a query's current row as the driver handed it over, read in place: data stays
// valid until Next or Close. Text is UTF-8 or UTF-16 as bound; DECIMAL is text.
struct TluCell
{
    enum Kind : quint8 { Null, Integer, Float, Date, Time, TimeStamp, Utf8, Utf16, Binary };
    Kind kind = Null;
    qint64 integer = 0; // Integer
    double real = 0;    // Float
    // Date: year, month, day; Time: hour, minute, second; TimeStamp: all of them.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    quint32 nanos = 0;          // TimeStamp: the fraction, in nanoseconds
    const char *data = nullptr; // Utf8 and Binary: bytes; Utf16: char16_t units
    qsizetype size = 0;         // bytes, or char16_t units for Utf16
};

// One column of the current block as the driver filled it, from the current row on: for
// readers that take rows in bulk. Row i's value is at data + i * width; lengths[i] is its
// length in bytes, -1 for NULL. Valid until Skip, Next or Close.
struct TluBoundColumn
{
    TluCell::Kind kind = TluCell::Null;
    const char *data = nullptr;
    qsizetype width = 0;
    const qint64 *lengths = nullptr;
};

// A statement on a connection: text, optional :NAME parameters, and a forward-only result
// read in blocks. Values come back as QVariant: integers as qlonglong, floating point as
// double, dates and times as QDate/QTime/QDateTime, binary as QByteArray, everything else
// (decimal included) as text; NULL as a null QVariant.
class TluSQLQuery
{
public:
    explicit TluSQLQuery(TluSQLConnection *connection = nullptr);
    ~TluSQLQuery();
    TluSQLQuery(const TluSQLQuery &) = delete;
    TluSQLQuery &operator=(const TluSQLQuery &) = delete;

    TluSQLConnection *Connection() const { return m_connection; }
    void SetConnection(TluSQLConnection *connection);

    // With ParamCheck on, setting the text finds its :NAME markers; otherwise the text is
    // sent to the driver as it stands.
    bool ParamCheck() const { return m_paramCheck; }
    void SetParamCheck(bool on);
    const QString &SQL() const { return m_statement.text(); }
    // The text is read once; the server adapter, the markers and the statement's kind take
    // the statement's tokens from here on.
    void SetSQL(const QString &sql);
    void SetSQL(const SqlStatement &sql);
    const SqlStatement &Statement() const { return m_statement; }

    // Parameters in order of appearance; a name used twice is two parameters.
    int ParamCount() const { return int(m_params.size()); }
    QString ParamName(int index) const { return m_params.value(index).name; }
    // Integers, floating values, QDate, QTime and QDateTime are bound in their types (a time
    // stamp to the millisecond); anything else as text; a null QVariant as NULL.
    void SetParamValue(int index, const QVariant &value);
    // Sets every parameter of that name (case-insensitive); false when there is none.
    bool SetParamByName(const QString &name, const QVariant &value);
    // How a parameter is bound: input (the default), output or both. Output and input-output
    // parameters are bound as text; what the driver returns in them is read by ParamOutput.
    enum class ParamDirection { Input, Output, InputOutput };
    void SetParamDirection(int index, ParamDirection direction);
    // The value the driver returned in an output or input-output parameter at the last run: a
    // null QVariant for SQL NULL, an invalid one when the driver returned nothing there.
    QVariant ParamOutput(int index) const;
    // Drops all parameters (markers are found again at the next SetSQL).
    void ClearParams();

    // Runs the statement and keeps its result open for reading. A statement without result
    // columns leaves the query active, with no fields and at its end.
    void Open();
    // Runs a statement without result set; returns the number of rows changed (-1 unknown).
    qint64 ExecSQL();
    // Runs the statement once for each row of parameter values in one call (ODBC parameter
    // arrays, bound by column; values bound as SetParamValue binds them). False, with
    // nothing run, when the driver takes one set of values at a time. Throws the first error;
    // *done is then the number of leading rows the driver reports as run.
    bool ExecArray(const QList<QVariantList> &rows, qint64 *done = nullptr);
    void Close();
    bool Active() const { return m_active; }
    // What the server said beside a success of the last Open or ExecSQL (warnings and
    // notices, one per line, without the driver's filler); empty when it said nothing.
    const QString &Warnings() const { return m_warnings; }

    // Asks the driver to stop the running statement. Safe from any thread; the call that
    // runs the statement then throws EDatabaseError.
    void Cancel();

    // Rows per fetch from the driver (default chosen from the row width).
    void SetBlockSize(int rows) { m_requestedBlock = rows; }

    int FieldCount() const { return int(m_fields.size()); }
    const QList<TluFieldDef> &Fields() const { return m_fields; }
    // Index of the column of that name (case-insensitive), -1 when there is none.
    int FieldIndex(const QString &name) const;

    // The current row: valid while Active and not Eof.
    bool Eof() const { return m_eof; }
    void Next();
    QVariant Value(int column) const;
    QVariant Value(const QString &name) const;
    bool IsNull(int column) const;
    // The value as text (NULL gives a null QString), without a QVariant in between.
    QString AsString(int column) const;
    // The value of the current row in place, without a QVariant (values read in pieces
    // included). Null for a column out of range.
    TluCell Cell(int column) const;
    // The kind of the column's cells when not Null (Utf16 for values read in pieces as text).
    TluCell::Kind CellKind(int column) const;
    // Rows from the current one to the end of the block that BoundColumn reads: 0 when the
    // columns are not bound or a value of the block was read in pieces (use Cell then).
    int BoundRowsLeft() const;
    TluBoundColumn BoundColumn(int column) const;
    // A bound value as its cell: kind as CellKind gives it, data and length as BoundColumn
    // gives them (length -1 for NULL).
    static TluCell DecodeCell(TluCell::Kind kind, const char *data, qint64 length);
    // Next, rows times (at most BoundRowsLeft); reads the next block when this one ends.
    void Skip(int rows);
    // The value as an SQL literal that gives it back exactly: NULL, numbers as written,
    // text through QuoteStr, 'YYYY-MM-DD', 'HH:MM:SS', time stamps with every fractional
    // digit the driver gives, binary as X'hex'.
    QString SqlLiteral(int column) const;

private:
    friend class TluSQLConnection;
    struct Param
    {
        QString name;
        QVariant value;
        ParamDirection direction = ParamDirection::Input;
        QVariant output;
    };
    struct Column;

    void execute(bool wantResult);
    void allocStatement();
    void freeStatement();
    void describeAndBind();
    void fetchBlock();
    void readLongValues();
    // The bound buffer of the current row's value; false when it was read in pieces.
    bool boundCell(int column, const char **data, qint64 *ind) const;
    QVariant readPieces(int column);
    [[noreturn]] void throwStatementError(short rc, const QString &what);

    TluSQLConnection *m_connection = nullptr;
    std::mutex m_handleMutex; // guards m_stmt against Cancel from another thread
    void *m_stmt = nullptr;
    SqlStatement m_statement;
    QString m_warnings;
    bool m_paramCheck = true;
    QList<Param> m_params;
    QList<TluFieldDef> m_fields;
    std::vector<std::unique_ptr<Column>> m_columns;
    bool m_active = false;
    bool m_eof = true;
    bool m_rowWise = false; // long values present and read row by row
    int m_requestedBlock = 0;
    int m_blockSize = 1;
    quint64 m_rowsFetched = 0; // rows in the current block
    quint64 m_row = 0;         // current row within the block
    std::vector<unsigned short> m_rowStatus;
    QHash<quint64, QVariant> m_pieces; // (row << 16 | column) -> value read in pieces
};
