/*
 * Builds the dictionary statements of code assist and answers the assist catalog's questions with
 * them. Each question hands a statement and its bind values to rows(), which answers from the
 * optional name cache when it holds that statement with those values. Otherwise rows() runs the
 * statement on the session's shared query, reads every column as text and stores the result in the
 * cache. The public methods then turn rows into candidates, mapping kind, data-type and
 * parameter-mode columns to detail text and images. Schema and name filters compare UPPER() of the
 * column with the bound value, and the HiRDB schema's own rows are left out.
 */
#include "session/assistcatalog.h"

#include "session/dhirdb.h"

QString AssistTableLookupSQL()
{
    // A row comes back only when the table exists in the schema; IsTableOrView only tests whether
    // the result is empty.
    return QStringLiteral("SELECT TABLE_NAME FROM MASTER.SQL_TABLES WHERE UPPER(TABLE_SCHEMA) = "
                          ":OWNER AND TABLE_SCHEMA <> 'HiRDB' AND UPPER(TABLE_NAME) = :TABLE_NAME "
                          "ORDER BY 1 WITHOUT LOCK ");
}

QString AssistViewLookupSQL()
{
    return QStringLiteral("SELECT VIEW_NAME FROM MASTER.SQL_VIEWS WHERE UPPER(VIEW_SCHEMA) = "
                          ":OWNER AND VIEW_SCHEMA <> 'HiRDB' AND UPPER(VIEW_NAME) = :TABLE_NAME "
                          "ORDER BY 1 WITHOUT LOCK ");
}

QString AssistUserLookupSQL()
{
    return QStringLiteral("SELECT USER_ID FROM MASTER.SQL_USERS WHERE UPPER(USER_ID) = :USERNAME "
                          "AND USER_ID <> 'HiRDB'  ORDER BY 1 WITHOUT LOCK ");
}

// Every branch of the union carries a SORT number, tables 1 up to constraints 9, so the list comes
// grouped by kind and then sorted by name within each kind.
QString AssistObjectsSQL(bool hasRoutines)
{
    QString sql = QStringLiteral(
        "SELECT * FROM (SELECT TABLE_NAME \"NAME\", TABLE_SCHEMA \"SCHEMA\", 'TABLE' \"TYPE\", 1 "
        "\"SORT\" FROM MASTER.SQL_TABLES UNION SELECT INDEX_NAME \"NAME\", TABLE_SCHEMA "
        "\"SCHEMA\", 'INDEX' \"TYPE\", 2 \"SORT\"  FROM MASTER.SQL_INDEXES UNION SELECT "
        "VIEW_NAME \"NAME\", VIEW_SCHEMA \"SCHEMA\", 'VIEW' \"TYPE\", 3 \"SORT\"  FROM "
        "MASTER.SQL_VIEWS ");
    // The procedure, function, type and trigger branches (SORT 4 to 7) name dictionary tables that
    // are queried only when hasRoutines is set.
    if (hasRoutines)
        sql += QStringLiteral(
            "\nUNION SELECT ROUTINE_NAME \"NAME\", ROUTINE_SCHEMA \"SCHEMA\", 'PROCEDURE' "
            "\"TYPE\", 4 \"SORT\"  FROM MASTER.SQL_ROUTINES WHERE ROUTINE_TYPE = 'P' AND "
            "ROUTINE_BODY IS NULL UNION SELECT ROUTINE_NAME \"NAME\", ROUTINE_SCHEMA \"SCHEMA\", "
            "'FUNCTION' \"TYPE\", 5 \"SORT\"  FROM MASTER.SQL_ROUTINES WHERE ROUTINE_TYPE = 'F' "
            "AND ROUTINE_ADT_OWNER IS NULL UNION SELECT TYPE_NAME \"NAME\", TYPE_SCHEMA "
            "\"SCHEMA\", 'TYPE' \"TYPE\", 6 \"SORT\"  FROM MASTER.SQL_DATATYPES UNION SELECT "
            "TRIGGER_NAME \"NAME\", TRIGGER_SCHEMA \"SCHEMA\", 'TRIGGER' \"TYPE\", 7 \"SORT\"  "
            "FROM MASTER.SQL_TRIGGERS ");
    // The union is wrapped as ALL_OBJECT so that the single :OWNER and HiRDB filter applies to
    // every branch at once.
    sql += QStringLiteral(
        "\nUNION SELECT FOREIGN_SERVER_NAME \"NAME\", AUTHORIZATION_IDENTIFIER \"SCHEMA\", "
        "'SERVER' \"TYPE\", 8 \"SORT\"  FROM MASTER.SQL_FOREIGN_SERVERS UNION SELECT "
        "CONSTRAINT_NAME \"NAME\", CONSTRAINT_SCHEMA \"SCHEMA\", 'CONSTRAINT' \"TYPE\", 9 "
        "\"SORT\"  FROM MASTER.SQL_TABLE_CONSTRAINTS ) ALL_OBJECT WHERE  UPPER(\"SCHEMA\") = "
        ":OWNER AND \"SCHEMA\" <> 'HiRDB' ORDER BY \"SORT\", 1  WITHOUT LOCK ");
    return sql;
}

QString AssistColumnsSQL()
{
    return QStringLiteral(
        "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, PRIMARY_KEY FROM MASTER.SQL_COLUMNS WHERE "
        "UPPER(TABLE_SCHEMA) = :OWNER AND TABLE_SCHEMA <> 'HiRDB' AND UPPER(TABLE_NAME) = "
        ":TABLENAME ORDER BY COLUMN_ID WITHOUT LOCK ");
}

// The routine name is compared as given, not through UPPER() like the schema. Columns: 0 name, 2
// data type, 3 length, 4 parameter mode.
QString AssistRoutineParamsSQL(bool bySpecific)
{
    return QStringLiteral(
               "SELECT PARAMETER_NAME \"NAME\", 'PROCEDURE' \"TYPE\", RTRIM(DATA_TYPE), "
               "LTRIM(DATA_LENGTH), PARAMETER_MODE, PARAMETER_NO FROM MASTER.SQL_ROUTINE_PARAMS "
               "WHERE UPPER(ROUTINE_SCHEMA) = :OWNER AND ROUTINE_SCHEMA <> 'HiRDB' AND "
               "ROUTINE_NAME = :PROGRAM_NAME ") +
           (bySpecific ? QStringLiteral("AND SPECIFIC_NAME = :SPECIFIC_NAME ") : QString()) +
           QStringLiteral("ORDER BY PARAMETER_NO WITHOUT LOCK ");
}

// m_cache may be null, and then every question runs its statement against the session.
SessionAssistCatalog::SessionAssistCatalog(HiRDBSession &session, DictionaryNameCache *cache)
    : m_session(session)
    , m_cache(cache)
{}

DictionaryNameCache::Rows SessionAssistCatalog::rows(const QString &sql, const QStringList &values)
{
    // A cache hit returns a copy of the stored rows without touching the session at all.
    if (m_cache) {
        if (const DictionaryNameCache::Rows *cached = m_cache->Find(sql, values))
            return *cached;
    }
    DictionaryNameCache::Rows result;
    // The query is the session's shared statement object, so the reference stays valid only until
    // the next statement on that session; too few values throw before anything is read.
    TluSQLQuery &q = m_session.OpenSQLParams(sql, values);
    // Any failure while reading closes the shared query and rethrows, so a failed read never
    // reaches the cache.
    try {
        const int columns = q.FieldCount();
        while (!q.Eof()) {
            QStringList row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c)
                row.append(q.AsString(c));
            result.append(std::move(row));
            q.Next();
        }
    } catch (...) {
        q.Close();
        throw;
    }
    q.Close();
    // Empty results are stored too, so a lookup that found nothing answers empty from the cache
    // next time.
    if (m_cache)
        m_cache->Store(sql, values, result);
    return result;
}

bool SessionAssistCatalog::IsTableOrView(const QString &owner, const QString &name)
{
    // The view statement runs only when the table lookup found nothing; each of the two is cached
    // separately.
    return !rows(AssistTableLookupSQL(), {owner, name}).isEmpty() ||
           !rows(AssistViewLookupSQL(), {owner, name}).isEmpty();
}

bool SessionAssistCatalog::IsUser(const QString &name)
{
    return !rows(AssistUserLookupSQL(), {name}).isEmpty();
}

QList<AssistCandidate> SessionAssistCatalog::Objects(const QString &owner, bool hasRoutines)
{
    QList<AssistCandidate> list;
    // Column 0 is the name; column 2, the kind text, serves both as the candidate's detail and as
    // the key for its image.
    for (const QStringList &row : rows(AssistObjectsSQL(hasRoutines), {owner}))
        list.append({row.value(0), row.value(2), AssistImageForType(row.value(2))});
    return list;
}

QList<AssistCandidate> SessionAssistCatalog::Columns(const QString &owner, const QString &table)
{
    QList<AssistCandidate> list;
    // Only "Y" in PRIMARY_KEY gives the primary-key image; every other value gives -1.
    for (const QStringList &row : rows(AssistColumnsSQL(), {owner, table}))
        list.append({row.value(0), AssistDataTypeText(row.value(1), row.value(2)),
                     row.value(3) == QLatin1String("Y") ? kAssistImagePrimaryKey : -1});
    return list;
}

QList<AssistCandidate> SessionAssistCatalog::RoutineParameters(const QString &owner,
                                                               const QString &routine,
                                                               const QString &specific)
{
    QList<AssistCandidate> list;
    // An empty specific name selects the two-marker statement; otherwise the three values bind
    // :OWNER, :PROGRAM_NAME and :SPECIFIC_NAME in that order.
    const DictionaryNameCache::Rows found =
        specific.isEmpty() ? rows(AssistRoutineParamsSQL(), {owner, routine})
                           : rows(AssistRoutineParamsSQL(true), {owner, routine, specific});
    for (const QStringList &row : found)
        list.append({row.value(0), AssistDataTypeText(row.value(2), row.value(3)),
                     AssistImageForParameterMode(row.value(4))});
    return list;
}
