/*
 * Writes and parses the names, table DDL and dictionary queries of a script-name table, whose four
 * columns are OBJECT_SCHEMA, OBJECT_NAME, OBJECT_TYPE and SCRIPT_NAME. It also fills that table
 * with one row per dictionary object. Entry text is split by ParseNameTableEntry and written back
 * by NameTableEntry, which quotes parts so the two agree. RegisterInitialNameData checks the
 * table's shape or creates it, and drops any leftover LU_INITDATA procedure. It then creates the
 * procedure, and in a single transaction empties the table and calls the procedure, which inserts
 * the rows. Finally it drops the procedure whether the call succeeded or not.
 */
#include "editors/nametable.h"

#include "base/globals.h"
#include "base/luerror.h"
#include "catalogue/dictrows.h"
#include "session/dhirdb.h"
#include "session/quoting.h"

#include <QScopeGuard>

namespace {

// A table in the PUBLIC schema is named without a qualifier by NameTableQualified.
const QString kPublic = QStringLiteral("PUBLIC");
const QString kProcedure = QStringLiteral("LU_INITDATA");
// Order matters: IsNameTableShape compares the table's columns to these position by position.
const QStringList kColumns{QStringLiteral("OBJECT_SCHEMA"), QStringLiteral("OBJECT_NAME"),
                           QStringLiteral("OBJECT_TYPE"), QStringLiteral("SCRIPT_NAME")};

// One part of an entry from pos: a delimited identifier (quotes removed, doubled quotes
// made single) or plain text up to the next "." (stopAtDot) or the end.
QString readPart(const QString &text, qsizetype &pos, bool stopAtDot)
{
    qsizetype start = pos;
    while (start < text.size() && text[start].isSpace())
        ++start;
    // A leading quote starts a delimited part. A doubled quote inside stands for one quote
    // character, and the first single quote closes the part.
    if (start < text.size() && text[start] == u'"') {
        QString inner;
        qsizetype i = start + 1;
        for (; i < text.size(); ++i) {
            if (text[i] != u'"') {
                inner += text[i];
                continue;
            }
            if (i + 1 < text.size() && text[i + 1] == u'"') {
                inner += u'"';
                ++i;
                continue;
            }
            break;
        }
        qsizetype after = i + 1;
        while (after < text.size() && text[after].isSpace())
            ++after;
        const bool closed = i < text.size();
        // The quoted reading is accepted only when a closing quote was found and, after blanks,
        // the text ends or (with stopAtDot) a dot follows. Example: "A.B" .C gives A.B, with pos
        // on the dot.
        if (closed && (after == text.size() || (stopAtDot && text[after] == u'.'))) {
            pos = after;
            return inner;
        }
        // Not one delimited identifier: read as plain text.
    }
    // The plain reading starts at pos, not after the blanks, and trims its result. A rejected
    // quoted part such as "A"B is therefore kept with its quotes.
    qsizetype end = stopAtDot ? text.indexOf(u'.', pos) : -1;
    if (end < 0)
        end = text.size();
    const QString part = text.mid(pos, end - pos).trimmed();
    pos = end;
    return part;
}

QString entryPart(const QString &part)
{
    // A part is quoted only when it holds a dot or a quote, or has outer blanks; these are exactly
    // the cases readPart would otherwise split or trim. Example: a"b is written as "a""b".
    const bool plain = !part.contains(u'.') && !part.contains(u'"') && part == part.trimmed();
    return plain ? part : u'"' + QString(part).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// One SELECT of the procedure's cursor union. Id orders the object types in the output, Kind
// becomes the OBJECT_TYPE literal, and a null Where means no filter.
struct UnionPart
{
    int Id;
    const char *Kind;
    const char *Schema;
    const char *Name;
    const char *From;
    const char *Where;
};

} // namespace

NameTableName ParseNameTableEntry(const QString &entry, const QString &sessionUser)
{
    qsizetype pos = 0;
    const QString first = readPart(entry, pos, true);
    if (pos >= entry.size())
        return {sessionUser, first};
    ++pos; // the "."
    return {first, readPart(entry, pos, false)};
}

// Always writes the schema, so ParseNameTableEntry reads back the same pair regardless of the
// session user.
QString NameTableEntry(const QString &schema, const QString &name)
{
    return entryPart(schema) + u'.' + entryPart(name);
}

QString NameTableQualified(const QString &schema, const QString &name)
{
    if (schema == kPublic)
        return QuoteName(name);
    return QuoteName(schema) + u'.' + QuoteName(name);
}

QString NameTableSelectSQL(const QString &schema, const QString &name)
{
    return QStringLiteral("SELECT OBJECT_SCHEMA, OBJECT_NAME, OBJECT_TYPE, SCRIPT_NAME FROM ") +
           NameTableQualified(schema, name);
}

// The same table as NameTableCreateLines, written as a single statement text without a separator.
QString NameTableCreateSQL(const QString &schema, const QString &name)
{
    return QStringLiteral("CREATE TABLE ") + QuoteName(schema) + u'.' + QuoteName(name) +
           QStringLiteral("(  OBJECT_SCHEMA  VARCHAR(30),  OBJECT_NAME    VARCHAR(50),"
                          "  OBJECT_TYPE    VARCHAR(50),  SCRIPT_NAME    VARCHAR(50))");
}

QStringList NameTableCreateLines(const QString &schema, const QString &name,
                                 const QString &separator)
{
    return {QStringLiteral("CREATE TABLE ") + QuoteName(schema) + u'.' + QuoteName(name) + u'(',
            QStringLiteral("  OBJECT_SCHEMA  VARCHAR(30),"),
            QStringLiteral("  OBJECT_NAME    VARCHAR(50),"),
            QStringLiteral("  OBJECT_TYPE    VARCHAR(50),"),
            QStringLiteral("  SCRIPT_NAME    VARCHAR(50))"),
            separator};
}

QString NameTableColumnsSQL()
{
    return QStringLiteral("SELECT COLUMN_NAME FROM MASTER.SQL_COLUMNS WHERE TABLE_SCHEMA = "
                          ":OWNER AND TABLE_NAME = :NAME ORDER BY COLUMN_ID ASC WITHOUT LOCK");
}

// The table must have exactly four columns, in this order; names are trimmed and compared without
// case. An extra column makes it fail.
bool IsNameTableShape(const QStringList &columns)
{
    if (columns.size() != kColumns.size())
        return false;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns[i].trimmed().compare(kColumns[i], Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

QString NameTableDeleteSQL(const QString &schema, const QString &name)
{
    return QStringLiteral("DELETE FROM ") + QuoteName(schema) + u'.' + QuoteName(name);
}

// Only the schema goes through QuoteName; the procedure name is fixed.
QString InitDataProcedureName(const QString &schema)
{
    return QuoteName(schema) + u'.' + kProcedure;
}

// Binds :OWNER only, so it finds the procedure in the given schema.
QString InitDataExistsSQL()
{
    return QStringLiteral("SELECT ROUTINE_NAME FROM MASTER.SQL_ROUTINES WHERE ROUTINE_SCHEMA = "
                          ":OWNER AND ROUTINE_NAME = 'LU_INITDATA' AND ROUTINE_TYPE = 'P' "
                          "WITHOUT LOCK");
}

// Each union part returns the object's name both as OBJECT_NAME and as SCRIPT_NAME, and the INSERT
// appends ".sql" to it. The procedure commits after its loop. The HiRDB and MASTER schemas are
// always left out, and allObjects false keeps only the given schema.
QStringList InitDataProcedureLines(const QString &schema, const QString &name, bool allObjects,
                                   int serverVersion, const QString &separator)
{
    // The PROCEDURE part excludes LU_INITDATA so the temporary procedure itself never becomes a
    // row.
    static const UnionPart parts[] = {
        {0, "TABLE", "TABLE_SCHEMA", "TABLE_NAME", "MASTER.SQL_TABLES",
         "TABLE_TYPE NOT LIKE '%VIEW%'"},
        {1, "INDEX", "INDEX_SCHEMA", "INDEX_NAME", "MASTER.SQL_INDEXES",
         "INDEX_NAME NOT LIKE '(%'"},
        {2, "VIEW", "TABLE_SCHEMA", "TABLE_NAME", "MASTER.SQL_TABLES", "TABLE_TYPE LIKE '%VIEW%'"},
        {3, "PROCEDURE", "ROUTINE_SCHEMA", "ROUTINE_NAME", "MASTER.SQL_ROUTINES",
         "ROUTINE_TYPE = 'P' AND ROUTINE_BODY IS NULL AND ROUTINE_NAME <> 'LU_INITDATA'"},
        {4, "FUNCTION", "ROUTINE_SCHEMA", "ROUTINE_NAME", "MASTER.SQL_ROUTINES",
         "ROUTINE_TYPE = 'F' AND ROUTINE_ADT_OWNER IS NULL"},
        {5, "TYPE", "TYPE_SCHEMA", "TYPE_NAME", "MASTER.SQL_DATATYPES", nullptr},
        {6, "TRIGGER", "TRIGGER_SCHEMA", "TRIGGER_NAME", "MASTER.SQL_TRIGGERS", nullptr},
        {7, "SEQUENCE", "SEQUENCE_SCHEMA", "SEQUENCE_NAME", "MASTER.SQL_SEQUENCES",
         "SEQUENCE_NAME NOT LIKE '(%'"},
        {8, "CONSTRAINT", "CONSTRAINT_SCHEMA", "CONSTRAINT_NAME", "MASTER.SQL_TABLE_CONSTRAINTS",
         nullptr},
    };
    QStringList lines{QStringLiteral("  CREATE PROCEDURE ") + InitDataProcedureName(schema) +
                          QStringLiteral("()"),
                      QStringLiteral("  BEGIN"), QStringLiteral("    FOR CURREC AS"),
                      QStringLiteral("      CUROBJ CURSOR FOR "),
                      QStringLiteral(" SELECT OBJECT_SCHEMA , OBJECT_NAME , OBJECT_TYPE ,  "
                                     "SCRIPT_NAME "),
                      QStringLiteral(" FROM (")};
    bool first = true;
    for (const UnionPart &p : parts) {
        // Sequences (Id 7) are left out when serverVersion is 90001 or lower. The first flag then
        // keeps UNION only between the parts that are written.
        if (p.Id == 7 && serverVersion <= 90001)
            continue;
        if (!first)
            lines << QStringLiteral(" UNION");
        first = false;
        lines << QStringLiteral(" SELECT %1 AS \"OBJECT_TYPE_ID\", '%2' AS \"OBJECT_TYPE\", %3 AS "
                                "\"OBJECT_SCHEMA\", %4 AS \"OBJECT_NAME\", %4 AS \"SCRIPT_NAME\"")
                     .arg(p.Id)
                     .arg(QLatin1StringView(p.Kind), QLatin1StringView(p.Schema),
                          QLatin1StringView(p.Name));
        lines << QStringLiteral(" FROM ") + QLatin1StringView(p.From);
        if (p.Where)
            lines << QStringLiteral(" WHERE ") + QLatin1StringView(p.Where);
    }
    lines << QStringLiteral(" ) \"ALL_OBJECTS\"") << QStringLiteral(" WHERE 0 = 0")
          << QStringLiteral(" AND ( OBJECT_SCHEMA <> 'HiRDB' AND OBJECT_SCHEMA <> 'MASTER' )");
    if (!allObjects)
        lines << QStringLiteral(" AND OBJECT_SCHEMA = ") + QuoteStr(schema);
    lines << QStringLiteral(" ORDER BY") << QStringLiteral(" OBJECT_SCHEMA, OBJECT_TYPE_ID, OBJECT_NAME")
          << QStringLiteral(" WITHOUT LOCK") << QStringLiteral("    DO")
          << QStringLiteral("      INSERT INTO ") + QuoteName(schema) + u'.' + QuoteName(name)
          << QStringLiteral("      VALUES(CURREC.OBJECT_SCHEMA, CURREC.OBJECT_NAME, "
                            "CURREC.OBJECT_TYPE, CURREC.SCRIPT_NAME || '.sql'  );")
          << QStringLiteral("    END FOR;") << QStringLiteral("    COMMIT;")
          << QStringLiteral("  END") << separator;
    return lines;
}

// Names are trimmed first. Example: a/b.sql, C:x.sql and .. return true, while x.sql returns
// false.
bool ScriptNameLeavesFolder(const QString &scriptName)
{
    const QString name = scriptName.trimmed();
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(u':'))
        return true;
    return name == QLatin1StringView("..") || name == QLatin1StringView(".");
}

const QString kNameTableNotCreatedText = QStringLiteral("テーブルが生成できませんでした。");
const QString kNotANameTableText =
    QStringLiteral("%1 はスクリプト名テーブル(OBJECT_SCHEMA, OBJECT_NAME, OBJECT_TYPE, "
                   "SCRIPT_NAME)ではないため、初期データを登録できません。");

// An empty list is taken by RegisterInitialNameData to mean the table does not exist.
QStringList LoadNameTableColumns(HiRDBSession &session, const QString &schema,
                                 const QString &name)
{
    QStringList columns;
    ForEachDictionaryRow(session, NameTableColumnsSQL(), {schema, name},
                         [&](TluSQLQuery &q) { columns << q.AsString(0).trimmed(); });
    return columns;
}

void RegisterInitialNameData(HiRDBSession &session, const QString &schema, const QString &name,
                             bool allObjects, const QString &separator)
{
    const QStringList columns = LoadNameTableColumns(session, schema, name);
    const bool exists = !columns.isEmpty();
    // A table of the wrong shape throws before anything is created, deleted or called.
    if (exists && !IsNameTableShape(columns))
        throw ELuError(kNotANameTableText.arg(QuoteName(schema) + u'.' + QuoteName(name)));
    // The separator line is removed and the lines are joined into one statement. Any exception
    // here, including one from the COMMIT, is rethrown as ELuError with the creation message, a
    // CRLF and the original text.
    if (!exists) {
        try {
            QStringList create = NameTableCreateLines(schema, name, separator);
            create.removeLast();
            session.ExecSQL(create.join(u'\n'));
            session.ExecSQL(QStringLiteral("COMMIT"));
        } catch (const std::exception &e) {
            throw ELuError(kNameTableNotCreatedText + QStringLiteral("\r\n") +
                           QString::fromUtf8(e.what()));
        }
    }
    const QString procedure = InitDataProcedureName(schema);
    bool leftOver = false;
    // A procedure left behind by an earlier run is dropped, so the CREATE that follows does not
    // meet one of the same name.
    ForEachDictionaryRow(session, InitDataExistsSQL(), {schema},
                         [&](TluSQLQuery &) { leftOver = true; });
    if (leftOver)
        session.ExecSQL(QStringLiteral("DROP PROCEDURE ") + procedure);
    QStringList lines =
        InitDataProcedureLines(schema, name, allObjects, session.ServerVersion, separator);
    lines.removeLast();
    session.ExecSQL(lines.join(u'\n'));
    // Drops the procedure on both the success path and the failure path. Errors are swallowed, so
    // they never replace the call's own outcome.
    auto dropProcedure = [&] {
        try {
            session.ExecSQL(QStringLiteral("DROP PROCEDURE ") + procedure);
            session.ExecSQL(QStringLiteral("COMMIT"));
        } catch (const std::exception &) {
            // A procedure left behind is dropped by the next registration.
        }
    };
    // The emptying and the new rows are one transaction: a failed call keeps the old rows.
    const bool autoCommit = Option.AutoCommit;
    // The scope guard restores the caller's AutoCommit setting on any exit. The explicit restores
    // below also reset it before dropProcedure runs.
    Option.AutoCommit = false;
    auto restore = qScopeGuard([autoCommit] { Option.AutoCommit = autoCommit; });
    try {
        // Only a table that already existed is emptied; a newly created one is already empty.
        if (exists)
            session.ExecSQL(NameTableDeleteSQL(schema, name));
        session.ExecSQL(QStringLiteral("CALL ") + procedure + QStringLiteral("()"));
        session.ExecSQL(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            session.ExecSQL(QStringLiteral("ROLLBACK"));
        } catch (const std::exception &) {
        }
        Option.AutoCommit = autoCommit;
        dropProcedure();
        throw;
    }
    Option.AutoCommit = autoCommit;
    dropProcedure();
}
