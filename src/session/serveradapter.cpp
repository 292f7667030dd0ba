#include "session/serveradapter.h"

#include "session/quoting.h"
#include "sqltext/reserved.h"
#include "sqltext/sqlscanner.h"
#include "sqltext/sqlstatement.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <vector>

bool ServerNeedsAdapter(const QString &dbmsName)
{
    return !dbmsName.contains(QLatin1StringView("HiRDB"), Qt::CaseInsensitive);
}

SqlStatement AdaptStatement(const SqlStatement &sql, const QString &dbmsName)
{
    if (!ServerNeedsAdapter(dbmsName))
        return sql;
    return MapNextValue(
        MapTimeLiterals(AdaptDefinitionStatement(FoldReservedNames(RemoveWithoutLock(sql)))));
}

QString AdaptStatement(const QString &sql, const QString &dbmsName)
{
    if (!ServerNeedsAdapter(dbmsName))
        return sql;
    return AdaptStatement(SqlStatement(sql), dbmsName).text();
}

SqlStatement MapTimeLiterals(const SqlStatement &sql)
{
    if (!sql.text().contains(QLatin1StringView("TIME"), Qt::CaseInsensitive))
        return sql;
    const QList<SqlToken> &tokens = sql.tokens();
    SqlStatementBuilder out;
    qsizetype copied = 0;
    auto is = [&](qsizetype i, SqlTokenKind kind, QStringView c) {
        return i < tokens.size() && tokens[i].kind == kind && sql.textOf(tokens[i]) == c;
    };
    for (qsizetype i = 0; i + 3 < tokens.size(); ++i) {
        const SqlToken &word = tokens[i];
        if (word.kind != SqlTokenKind::Word)
            continue;
        const QString name = sql.textOf(word).toString().toUpper();
        if ((name != u"TIME" && name != u"TIMESTAMP") ||
            !is(i + 1, SqlTokenKind::Operator, u"(") || tokens[i + 2].kind != SqlTokenKind::Literal ||
            !is(i + 3, SqlTokenKind::Operator, u")"))
            continue;
        out.append(sql, copied, word.start);
        out.append(QStringLiteral("CAST("));
        out.append(sql, tokens[i + 2].start, tokens[i + 2].end());
        out.append(QStringLiteral(" AS ") + name + u')');
        copied = tokens[i + 3].end();
        i += 3;
    }
    if (copied == 0)
        return sql;
    out.append(sql, copied, sql.text().size());
    return out.take();
}

QString MapTimeLiterals(const QString &sql)
{
    if (!sql.contains(QLatin1StringView("TIME"), Qt::CaseInsensitive))
        return sql;
    return MapTimeLiterals(SqlStatement(sql)).text();
}

SqlStatement FoldReservedNames(const SqlStatement &sql)
{
    if (!sql.text().contains(u'"'))
        return sql;
    QString out = sql.text();
    for (const SqlToken &t : sql.tokens()) {
        if (t.kind != SqlTokenKind::QuotedName || t.length < 3)
            continue;
        const QString inner = sql.text().mid(t.start + 1, t.length - 2);
        const bool closed = sql.text()[t.end() - 1] == u'"';
        if (closed && inner == inner.toUpper() && IsBuiltinReservedWord(inner))
            out.replace(t.start + 1, inner.size(), inner.toLower());
    }
    // Letters change case inside delimited names only: the tokens stay where they were.
    return out == sql.text() ? sql : SqlStatement(out, sql.tokens());
}

QString FoldReservedNames(const QString &sql)
{
    if (!sql.contains(u'"'))
        return sql;
    return FoldReservedNames(SqlStatement(sql)).text();
}

QStringList AdaptResultLabels(const QStringList &labels, const SqlStatement &sql)
{
    QStringList out = labels;
    QStringList quoted; // delimited names of the statement, quotes removed; read when needed
    bool listed = false;
    for (QString &label : out) {
        const QString upper = label.toUpper();
        if (upper == label || label != label.toLower())
            continue;
        if (!listed) {
            for (const SqlToken &t : sql.tokens()) {
                if (t.kind == SqlTokenKind::QuotedName && t.length >= 2)
                    quoted.append(sql.text().mid(t.start + 1, t.length - 2)
                                      .replace(QStringLiteral("\"\""), QStringLiteral("\"")));
            }
            listed = true;
        }
        if (!quoted.contains(label))
            label = upper;
    }
    return out;
}

QStringList AdaptResultLabels(const QStringList &labels, const QString &sql)
{
    for (const QString &label : labels) {
        // The statement is read only when a label may have been asked for in lower case.
        if (label.toUpper() != label && label == label.toLower())
            return AdaptResultLabels(labels, SqlStatement(sql));
    }
    return labels;
}

namespace {

// A definition form of HiRDB: the statement head up to the differing words (group 1), the
// words PostgreSQL uses instead, and the rest (group 2).
struct DefinitionForm
{
    QRegularExpression pattern;
    QString insert;
};

const std::vector<DefinitionForm> &definitionForms()
{
    // A name as written in a statement: a regular word or one delimited identifier.
    const QString name = QStringLiteral(R"((?:"(?:[^"]|"")*"|[^\s."(),;]+))");
    const QString qname = name + QStringLiteral(R"((?:\s*\.\s*)") + name + u')' + u'?';
    const QString alter =
        QStringLiteral(R"(^(\s*ALTER\s+TABLE\s+)") + qname + QStringLiteral(R"(\s+)");
    const auto options =
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;
    auto form = [&](const QString &pattern, const char *insert) {
        return DefinitionForm{QRegularExpression(pattern, options), QString::fromLatin1(insert)};
    };
    static const std::vector<DefinitionForm> forms{
        form(alter + QStringLiteral(R"(RENAME\s+COLUMN\s+)FROM\s+()") + name +
                 QStringLiteral(R"(\s+TO\s+.*)$)"),
             ""),
        form(alter + QStringLiteral(R"()CHANGE\s+(?:COLUMN\s+)?()") + name +
                 QStringLiteral(R"(\s+(?:SET|DROP)\s+DEFAULT\b.*)$)"),
             "ALTER COLUMN "),
        form(alter + QStringLiteral(R"(RENAME\s+)TABLE\s+TO\s+(?:)") + name +
                 QStringLiteral(R"(\s*\.\s*)?()") + name + QStringLiteral(R"(\s*;?\s*)$)"),
             "TO "),
        form(QStringLiteral(R"(^(\s*CREATE\s+(?:UNIQUE\s+)?INDEX\s+))") + name +
                 QStringLiteral(R"(\s*\.\s*()") + name + QStringLiteral(R"(\s+ON\b.*)$)"),
             ""),
    };
    return forms;
}

// Grantee lists of GRANT ... TO and REVOKE ... FROM: the compatibility server keeps the
// users as upper-case roles, which an unquoted name would miss after folding.
QString quoteGrantees(const QString &sql)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\s*(?:GRANT\s+.+\s+TO|REVOKE\s+.+\s+FROM)\s+))"
                       R"(((?:[^\s,";]+|"(?:[^"]|"")*")(?:\s*,\s*(?:[^\s,";]+|"(?:[^"]|"")*"))*))"
                       R"((\s*(?:WITH\s+GRANT\s+OPTION\s*)?;?\s*)$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = pattern.match(sql);
    if (!m.hasMatch())
        return sql;
    QStringList names;
    for (const QString &part : m.captured(2).split(u',')) {
        const QString name = part.trimmed();
        const bool plain = !name.startsWith(u'"') &&
                           name.compare(QLatin1StringView("PUBLIC"), Qt::CaseInsensitive) != 0;
        names.append(plain ? u'"' + name.toUpper() + u'"' : name);
    }
    return m.captured(1) + names.join(QStringLiteral(", ")) + m.captured(3);
}

// HiRDB data types that PostgreSQL spells otherwise, as whole words of table definitions.
// A length in parentheses after a word in lengthDropped is removed with it.
struct TypeWord
{
    const char *hirdb;
    const char *postgres;
    bool lengthDropped;
};
constexpr TypeWord kTypeWords[] = {
    {"SMALLFLT", "REAL", false}, {"MCHAR", "CHAR", false},    {"MVARCHAR", "VARCHAR", false},
    {"NVARCHAR", "VARCHAR", false}, {"BINARY", "BYTEA", true}, {"BLOB", "BYTEA", true},
};

// Replaces the type words in the code of a text (never inside literals, delimited names or
// comments).
QString mapTypeWordsInCode(const QString &sql)
{
    static const QRegularExpression intervalYear(
        QStringLiteral(R"(\bINTERVAL\s+YEAR\s+TO\s+DAY\b)"),
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    for (const SqlRun &run : ScanSqlRuns(sql)) {
        QString text = sql.mid(run.start, run.length);
        if (run.kind != SqlRunKind::Code) {
            out += text;
            continue;
        }
        text.replace(intervalYear, QStringLiteral("INTERVAL"));
        QString mapped;
        qsizetype i = 0;
        while (i < text.size()) {
            if (!IsSqlNameChar(text[i])) {
                mapped += text[i++];
                continue;
            }
            qsizetype end = i;
            while (end < text.size() && IsSqlNameChar(text[end]))
                ++end;
            const QString word = text.mid(i, end - i);
            const TypeWord *found = nullptr;
            for (const TypeWord &t : kTypeWords) {
                if (word.compare(QLatin1StringView(t.hirdb), Qt::CaseInsensitive) == 0)
                    found = &t;
            }
            // A word after "." is a name part, not a type.
            const bool qualified = !mapped.isEmpty() && mapped.trimmed().endsWith(u'.');
            if (!found || qualified) {
                mapped += word;
                i = end;
                continue;
            }
            mapped += QLatin1StringView(found->postgres);
            i = end;
            if (found->lengthDropped) {
                qsizetype j = i;
                while (j < text.size() && text[j].isSpace())
                    ++j;
                if (j < text.size() && text[j] == u'(') {
                    const qsizetype close = text.indexOf(u')', j);
                    if (close > 0)
                        i = close + 1;
                }
            }
        }
        out += mapped;
    }
    return out;
}

// The type words of a CREATE TABLE or ALTER TABLE statement.
QString mapTypeWords(const QString &sql)
{
    static const QRegularExpression head(
        QStringLiteral(R"(^\s*(?:CREATE\s+(?:FIX\s+)?TABLE|ALTER\s+TABLE)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return head.match(sql).hasMatch() ? mapTypeWordsInCode(sql) : sql;
}

// A CREATE TABLE without what only HiRDB stores with it: FIX, the primary key's RD area
// ("PRIMARY KEY (A) IN (AREA)") and everything after the column list (IN, PCTFREE,
// partitioning, LOCK, SEGMENT REUSE ...). Literals, names and comments are read as such.
QString stripTableStorage(const QString &sql)
{
    static const QRegularExpression head(
        QStringLiteral(R"(^(\s*CREATE\s+)(FIX\s+)?(TABLE\b))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(sql);
    if (!m.hasMatch())
        return sql;
    QString text = sql;
    if (m.capturedLength(2) > 0)
        text.remove(m.capturedStart(2), m.capturedLength(2));

    // Code positions only: parentheses inside literals and comments do not count.
    QList<bool> isCode(text.size(), false);
    for (const SqlRun &run : ScanSqlRuns(text)) {
        if (run.kind == SqlRunKind::Code)
            for (qsizetype i = run.start; i < run.start + run.length; ++i)
                isCode[i] = true;
    }
    qsizetype open = -1;
    qsizetype close = -1;
    int depth = 0;
    QList<std::pair<qsizetype, qsizetype>> cuts; // [from, to) inside the column list
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isCode[i])
            continue;
        const QChar c = text[i];
        if (c == u'(') {
            if (depth == 0 && open < 0)
                open = i;
            ++depth;
        } else if (c == u')' && depth > 0) {
            --depth;
            if (depth == 0 && open >= 0) {
                close = i;
                break;
            }
            if (depth == 1) {
                // ") IN area" or ") IN (areas)" straight after a key's column list.
                static const QRegularExpression in(
                    QStringLiteral(R"(\s+IN\s*(\((?:[^()]|\([^()]*\))*\)|"(?:[^"]|"")*"|[^\s,()]+))"),
                    QRegularExpression::CaseInsensitiveOption);
                const QRegularExpressionMatch found =
                    in.match(text, i + 1, QRegularExpression::NormalMatch,
                             QRegularExpression::AnchorAtOffsetMatchOption);
                if (found.hasMatch()) {
                    cuts.append({found.capturedStart(0), found.capturedEnd(0)});
                    i = found.capturedEnd(0) - 1;
                }
            }
        }
    }
    if (close < 0)
        return text;
    QString out = text.left(close + 1);
    for (qsizetype k = cuts.size() - 1; k >= 0; --k)
        out.remove(cuts[k].first, cuts[k].second - cuts[k].first);
    // Keep a closing semicolon.
    if (text.mid(close + 1).trimmed().endsWith(u';'))
        out += u';';
    return out;
}

// A name as statements write it: a regular word or one delimited identifier, optionally
// qualified.
const QString &writtenName()
{
    static const QString name = QStringLiteral(R"((?:"(?:[^"]|"")*"|[^\s."(),;]+))");
    static const QString qname = name + QStringLiteral(R"((?:\s*\.\s*)") + name + QStringLiteral(")?");
    return qname;
}

// Views: PostgreSQL has no public views (they live in its schema public) and no read-only
// attribute; the compatibility dictionary reads a view made with security_barrier as
// read-only, the one view option that changes no result. HiRDB drops the views that use a
// view together with it, which PostgreSQL does only with CASCADE.
QString mapViewStatement(const QString &sql)
{
    const auto options =
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;
    static const QRegularExpression create(
        QStringLiteral(R"(^(\s*CREATE\s+)(READ\s+ONLY\s+)?(PUBLIC\s+)?(READ\s+ONLY\s+)?VIEW\s+()") +
            writtenName() + QStringLiteral(R"()(\s*\((?:[^()]|\([^()]*\))*\))?(\s+AS\b.*)$)"),
        options);
    static const QRegularExpression dropPublic(
        QStringLiteral(R"(^(\s*DROP\s+)PUBLIC\s+(VIEW\s+)()") + writtenName() +
            QStringLiteral(R"()\s*(;?)\s*$)"),
        options);
    static const QRegularExpression drop(
        QStringLiteral(R"(^(\s*DROP\s+VIEW\s+)()") + writtenName() + QStringLiteral(R"()\s*(;?)\s*$)"),
        options);
    if (const QRegularExpressionMatch m = create.match(sql); m.hasMatch()) {
        const bool readOnly = m.capturedLength(2) > 0 || m.capturedLength(4) > 0;
        if (!readOnly && m.capturedLength(3) == 0)
            return sql;
        return m.captured(1) + QStringLiteral("VIEW ") +
               (m.capturedLength(3) > 0 ? QStringLiteral("public.") : QString()) + m.captured(5) +
               m.captured(6) + (readOnly ? QStringLiteral(" WITH (security_barrier)") : QString()) +
               m.captured(7);
    }
    if (const QRegularExpressionMatch m = dropPublic.match(sql); m.hasMatch())
        return m.captured(1) + m.captured(2) + QStringLiteral("public.") + m.captured(3) +
               QStringLiteral(" CASCADE") + m.captured(4);
    if (const QRegularExpressionMatch m = drop.match(sql); m.hasMatch())
        return m.captured(1) + m.captured(2) + QStringLiteral(" CASCADE") + m.captured(3);
    return sql;
}

// The members of a HiRDB type's member list: split at the commas outside parentheses and
// quotes, each without its encapsulation level and NO SPLIT. Empty when a member is a
// routine or constructor, which PostgreSQL's composite types cannot hold.
QStringList typeAttributes(const QString &members)
{
    QStringList parts;
    QString current;
    int depth = 0;
    for (const SqlRun &run : ScanSqlRuns(members)) {
        const QString text = members.mid(run.start, run.length);
        if (run.kind == SqlRunKind::LineComment || run.kind == SqlRunKind::BlockComment)
            continue;
        if (run.kind != SqlRunKind::Code) {
            current += text;
            continue;
        }
        for (const QChar c : text) {
            if (c == u'(')
                ++depth;
            else if (c == u')')
                --depth;
            if (c == u',' && depth == 0) {
                parts << current;
                current.clear();
            } else {
                current += c;
            }
        }
    }
    parts << current;
    static const QRegularExpression level(QStringLiteral(R"(^\s*(?:PUBLIC|PRIVATE|PROTECTED)\s+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression routine(
        QStringLiteral(R"(^\s*(?:FUNCTION|PROCEDURE|CONSTRUCTOR|OVERRIDING)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression noSplit(QStringLiteral(R"(\s+NO\s+SPLIT\s*$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList attributes;
    for (QString part : parts) {
        part.remove(level);
        if (routine.match(part).hasMatch())
            return {};
        part.remove(noSplit);
        part = part.simplified();
        if (!part.isEmpty())
            attributes << mapTypeWordsInCode(part);
    }
    return attributes;
}

// Routines, types and triggers. PostgreSQL has no public routines (they live in its schema
// public), names a type's attributes after AS without encapsulation levels, drops types as
// TYPE, takes a trigger's name unqualified (it lives with its table) and drops a trigger
// only together with its table's name, which the statement finds in the catalogue.
QString mapRoutineStatement(const QString &sql)
{
    const auto options =
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;
    static const QRegularExpression routine(
        QStringLiteral(R"(^(\s*(?:DROP|CREATE)\s+)PUBLIC\s+(FUNCTION|PROCEDURE)\s+(.*)$)"), options);
    static const QRegularExpression dropRoutine(
        QStringLiteral(R"(^(\s*DROP\s+(?:FUNCTION|PROCEDURE)\s+)") + writtenName() +
            QStringLiteral(R"()\s*(\(.*\))?\s*;?\s*$)"),
        options);
    static const QRegularExpression dropType(
        QStringLiteral(R"(^(\s*DROP\s+)DATA\s+(TYPE\s+.*)$)"), options);
    static const QRegularExpression createType(
        QStringLiteral(R"(^(\s*CREATE\s+TYPE\s+)") + writtenName() +
            QStringLiteral(R"()\s*\((.*)\)\s*;?\s*$)"),
        options);
    static const QRegularExpression createTrigger(
        QStringLiteral(R"(^(\s*CREATE\s+(?:OR\s+REPLACE\s+)?TRIGGER\s+)(?:"(?:[^"]|"")*"|[^\s."(),;]+)\s*\.\s*((?:"(?:[^"]|"")*"|[^\s."(),;]+).*)$)"),
        options);
    static const QRegularExpression dropTrigger(
        QStringLiteral(R"(^\s*DROP\s+TRIGGER\s+()") + writtenName() + QStringLiteral(R"()\s*;?\s*$)"),
        options);
    if (const QRegularExpressionMatch m = routine.match(sql); m.hasMatch())
        return mapRoutineStatement(m.captured(1) + m.captured(2) + QStringLiteral(" public.") +
                                   m.captured(3));
    if (const QRegularExpressionMatch m = dropRoutine.match(sql); m.hasMatch())
        return m.captured(1) + mapTypeWordsInCode(m.captured(2));
    if (const QRegularExpressionMatch m = dropType.match(sql); m.hasMatch())
        return m.captured(1) + m.captured(2);
    if (const QRegularExpressionMatch m = createType.match(sql); m.hasMatch()) {
        const QStringList attributes = typeAttributes(m.captured(2));
        if (attributes.isEmpty())
            return sql;
        return m.captured(1) + QStringLiteral(" AS (") + attributes.join(QStringLiteral(", ")) +
               u')';
    }
    if (const QRegularExpressionMatch m = createTrigger.match(sql); m.hasMatch())
        return m.captured(1) + m.captured(2);
    const QString tag = QStringLiteral("$lumara_trigger$");
    if (const QRegularExpressionMatch m = dropTrigger.match(sql);
        m.hasMatch() && !sql.contains(tag)) {
        const QString name =
            u'\'' + QString(m.captured(1)).remove(QRegularExpression(QStringLiteral(R"(\s+)")))
                         .replace(u'\'', QStringLiteral("''")) + u'\'';
        const QString parts = QStringLiteral("parse_ident(") + name + u')';
        return QStringLiteral("DO ") + tag +
               QStringLiteral("DECLARE t record; BEGIN SELECT g.tgname, n.nspname, c.relname "
                              "INTO t FROM pg_trigger g JOIN pg_class c ON c.oid = g.tgrelid "
                              "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE NOT "
                              "g.tgisinternal AND g.tgname = (") +
               parts + QStringLiteral(")[cardinality(") + parts +
               QStringLiteral(")] AND CASE WHEN cardinality(") + parts +
               QStringLiteral(") = 1 THEN pg_table_is_visible(c.oid) ELSE n.nspname = (") +
               parts +
               QStringLiteral(")[1] END; IF NOT FOUND THEN RAISE EXCEPTION 'trigger % does not "
                              "exist', ") +
               name +
               QStringLiteral(" USING ERRCODE = 'undefined_object'; END IF; EXECUTE "
                              "format('DROP TRIGGER %I ON %I.%I', t.tgname, t.nspname, "
                              "t.relname); END ") +
               tag;
    }
    return sql;
}

// COMMENT ON TABLE names views as well in HiRDB; PostgreSQL wants COMMENT ON VIEW for them,
// which only the server can tell apart.
QString mapTableComment(const QString &sql)
{
    static const QRegularExpression comment(
        QStringLiteral(R"(^\s*COMMENT\s+ON\s+TABLE\s+()") + writtenName() +
            QStringLiteral(R"()\s+IS\s+(.*?)\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = comment.match(sql);
    const QString tag = QStringLiteral("$lumara_comment$");
    if (!m.hasMatch() || sql.contains(tag))
        return sql;
    auto literal = [](const QString &text) {
        return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
    };
    const QString tail = m.captured(1) + QStringLiteral(" IS ") + m.captured(2);
    return QStringLiteral("DO ") + tag + QStringLiteral("BEGIN EXECUTE ") +
           literal(QStringLiteral("COMMENT ON TABLE ") + tail) +
           QStringLiteral("; EXCEPTION WHEN wrong_object_type THEN EXECUTE ") +
           literal(QStringLiteral("COMMENT ON VIEW ") + tail) + QStringLiteral("; END") + tag;
}

// The storage of CREATE INDEX: "IN area" becomes TABLESPACE, "PCTFREE = n" the fill factor
// 100 - n. A division over several RD areas ("IN ((A),(B))") has no single-statement form
// here: the parts follow the table's partitions, so it is left out.
// The tablespace of an RD area name: the dictionary presents the server's own two under
// HiRDB's names (compat/postgres/sql/system.sql, lumara_sys.rdarea_name).
QString serverTablespace(const QString &area)
{
    if (area.compare(QLatin1StringView("RDUSER01"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("pg_default");
    if (area.compare(QLatin1StringView("RDMAST01"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("pg_global");
    return area;
}

QString mapIndexStorage(const QString &sql)
{
    static const QRegularExpression head(QStringLiteral(R"(^\s*CREATE\s+(?:UNIQUE\s+)?INDEX\b)"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (!head.match(sql).hasMatch())
        return sql;
    static const QRegularExpression tail(
        QStringLiteral(R"(\)((?:\s+(?:IN\s*(?:\((?:[^()]|\([^()]*\))*\)|"(?:[^"]|"")*"|[^\s;()]+)|PCTFREE\s*=\s*\d+))+)\s*(;?)\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = tail.match(sql);
    if (!m.hasMatch())
        return sql;
    static const QRegularExpression in(
        QStringLiteral(R"(\bIN\s*(\((?:[^()]|\([^()]*\))*\)|"(?:[^"]|"")*"|[^\s;()]+))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression pctfree(QStringLiteral(R"(\bPCTFREE\s*=\s*(\d+))"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString clauses = m.captured(1);
    QString mapped;
    if (const QRegularExpressionMatch p = pctfree.match(clauses); p.hasMatch())
        mapped += QStringLiteral(" WITH (fillfactor = ") +
                  QString::number(qBound(10, 100 - p.captured(1).toInt(), 100)) + u')';
    if (const QRegularExpressionMatch i = in.match(clauses); i.hasMatch() && !i.captured(1).startsWith(u'('))
        mapped += QStringLiteral(" TABLESPACE ") + serverTablespace(i.captured(1));
    return sql.left(m.capturedStart(1)) + mapped + m.captured(2);
}

// CREATE SEQUENCE: PostgreSQL's sequences are SMALLINT, INTEGER or BIGINT (a DECIMAL one
// becomes BIGINT), keep CACHE where HiRDB writes LOG INTERVAL, have no RD area, and take the
// public usage as a grant of its own, made in the same step.
QString mapSequenceStatement(const QString &sql)
{
    const auto options =
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;
    static const QRegularExpression create(
        QStringLiteral(R"(^\s*CREATE\s+SEQUENCE\s+()") + writtenName() + QStringLiteral(R"()(.*?)\s*;?\s*$)"),
        options);
    const QRegularExpressionMatch m = create.match(sql);
    if (!m.hasMatch() || sql.contains(u'\''))
        return sql;
    QString clauses = m.captured(2);
    static const QRegularExpression publicUsage(QStringLiteral(R"(\bFOR\s+PUBLIC\s+USAGE\b)"), options);
    static const QRegularExpression decimal(
        QStringLiteral(R"(\bAS\s+(?:DECIMAL|DEC|NUMERIC)\b(\s*\([^)]*\))?)"), options);
    static const QRegularExpression logInterval(QStringLiteral(R"(\bLOG\s+INTERVAL\b)"), options);
    static const QRegularExpression rdArea(
        QStringLiteral(R"(\bIN\s+(?:"(?:[^"]|"")*"|[^\s;]+))"), options);
    const bool isPublic = publicUsage.match(clauses).hasMatch();
    clauses.replace(publicUsage, QString());
    clauses.replace(decimal, QStringLiteral("AS BIGINT"));
    clauses.replace(logInterval, QStringLiteral("CACHE"));
    clauses.replace(rdArea, QString());
    const QString created = QStringLiteral("CREATE SEQUENCE ") + m.captured(1) + clauses;
    if (!isPublic)
        return created;
    return QStringLiteral("DO $lumara_seq$BEGIN EXECUTE '") + created +
           QStringLiteral("'; EXECUTE 'GRANT USAGE ON SEQUENCE ") + m.captured(1) +
           QStringLiteral(" TO PUBLIC'; END$lumara_seq$");
}

// A procedure that walks a cursor and inserts a row per row read ("FOR r AS c CURSOR FOR
// query DO INSERT INTO t VALUES (...); END FOR;"), which HiRDB's procedure language runs and
// PostgreSQL's does not take as written: one INSERT of the query's rows does the same. The
// query's upper-case delimited names (its aliases) are sent as the folded names they stand for.
QString mapCursorInsertProcedure(const QString &sql)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*CREATE\s+PROCEDURE\s+()") + writtenName() +
            QStringLiteral(R"()\s*\(\s*\)\s*BEGIN\s+FOR\s+(\w+)\s+AS\s+\w+\s+CURSOR\s+FOR\s+(.*?)\s+DO\s+INSERT\s+INTO\s+()") +
            writtenName() +
            QStringLiteral(R"()\s+VALUES\s*\((.*)\)\s*;\s*END\s+FOR\s*;\s*(?:COMMIT\s*;\s*)?END\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = pattern.match(sql);
    const QString tag = QStringLiteral("$lumara_proc$");
    if (!m.hasMatch() || sql.contains(tag))
        return sql;
    const QString query = m.captured(3);
    QString folded;
    for (const SqlRun &run : ScanSqlRuns(query)) {
        QString text = query.mid(run.start, run.length);
        if (run.kind == SqlRunKind::QuotedName && run.length >= 3 && text.endsWith(u'"')) {
            const QString inner = text.mid(1, text.size() - 2);
            static const QRegularExpression regular(QStringLiteral("^[A-Z_][A-Z0-9_]*$"));
            if (regular.match(inner).hasMatch())
                text = inner.toLower();
        }
        folded += text;
    }
    return QStringLiteral("CREATE PROCEDURE ") + m.captured(1) +
           QStringLiteral("() LANGUAGE plpgsql AS ") + tag + QStringLiteral("BEGIN INSERT INTO ") +
           m.captured(4) + QStringLiteral(" SELECT ") + m.captured(5) + QStringLiteral(" FROM (") +
           folded + QStringLiteral(") ") + m.captured(2) + QStringLiteral("; END") + tag;
}

} // namespace

namespace {

// Characters SASLprep maps to nothing (RFC 3454 table B.1).
bool mappedToNothing(char32_t c)
{
    return c == 0x00AD || c == 0x034F || c == 0x1806 || (c >= 0x180B && c <= 0x180D) ||
           (c >= 0x200B && c <= 0x200D) || c == 0x2060 || (c >= 0xFE00 && c <= 0xFE0F) ||
           c == 0xFEFF;
}

// Non-ASCII spaces, which SASLprep maps to a space (table C.1.2).
bool nonAsciiSpace(char32_t c)
{
    return c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// The password as the server's SASLprep makes it; the text itself when that fails there.
QString saslPrepared(const QString &password)
{
    bool ascii = true;
    for (const QChar c : password)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        return password;
    QString mapped;
    for (const char32_t c : password.toUcs4()) {
        if (mappedToNothing(c))
            continue;
        if (nonAsciiSpace(c))
            mapped += u' ';
        else
            mapped += QString::fromUcs4(&c, 1);
    }
    const QString prepared = mapped.normalized(QString::NormalizationForm_KC);
    for (const char32_t c : prepared.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (nonAsciiSpace(c) || category == QChar::Other_Control ||
            category == QChar::Other_PrivateUse || category == QChar::Other_Surrogate ||
            category == QChar::Other_NotAssigned || (c >= 0xFDD0 && c <= 0xFDEF) ||
            (c & 0xFFFE) == 0xFFFE)
            return password;
    }
    return prepared;
}

QByteArray hmacSha256(const QByteArray &key, const QByteArray &data)
{
    return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256);
}

// A literal of a name as written: a regular name in upper case, a delimited one as it is.
QString nameLiteral(const QString &written)
{
    if (written.startsWith(u'"'))
        return QuoteStr(written.mid(1, written.size() - 2)
                            .replace(QStringLiteral("\"\""), QStringLiteral("\"")));
    return QuoteStr(written.toUpper());
}

} // namespace

QString ScramVerifier(const QString &password, const QByteArray &salt, int iterations)
{
    // PBKDF2-HMAC-SHA-256 of one block, the size of the salted password.
    const QByteArray key = saslPrepared(password).toUtf8();
    QByteArray u = hmacSha256(key, salt + QByteArray("\0\0\0\1", 4));
    QByteArray salted = u;
    for (int i = 1; i < iterations; ++i) {
        u = hmacSha256(key, u);
        for (qsizetype k = 0; k < salted.size(); ++k)
            salted[k] = char(salted[k] ^ u[k]);
    }
    const QByteArray clientKey = hmacSha256(salted, QByteArrayLiteral("Client Key"));
    const QByteArray storedKey = QCryptographicHash::hash(clientKey, QCryptographicHash::Sha256);
    const QByteArray serverKey = hmacSha256(salted, QByteArrayLiteral("Server Key"));
    return QStringLiteral("SCRAM-SHA-256$%1:%2$%3:%4")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(storedKey.toBase64()),
             QString::fromLatin1(serverKey.toBase64()));
}

QString MapUserStatement(const QString &sql, const QByteArray &salt)
{
    // A regular name (no quotes, parentheses, punctuation or comment marks) or one delimited
    // identifier.
    static const QString name = QStringLiteral(R"(("(?:[^"]|"")*"|[^\s"'(),;.\-/*]+))");
    static const QString end = QStringLiteral(R"(\s*;?\s*$)");
    const auto options = QRegularExpression::CaseInsensitiveOption;
    static const QRegularExpression grant(QStringLiteral(R"(^\s*GRANT\s+(CONNECT|DBA)\s+TO\s+)") +
                                              name + QStringLiteral(R"((?:\s+IDENTIFIED\s+BY\s+)") +
                                              name + u')' + u'?' + end,
                                          options);
    static const QRegularExpression single(
        QStringLiteral(R"(^\s*(GRANT\s+SCHEMA\s+TO|REVOKE\s+(?:CONNECT|DBA|SCHEMA)\s+FROM|)"
                       R"((?:CREATE|DROP)\s+SCHEMA\s+AUTHORIZATION)\s+)") +
            name + end,
        options);
    auto call = [](const char *procedure, const QString &arguments) {
        return QStringLiteral("CALL lumara_sys.") + QLatin1StringView(procedure) + u'(' +
               arguments + u')';
    };
    if (const QRegularExpressionMatch m = single.match(sql); m.hasMatch()) {
        const QString head = m.captured(1).simplified().toUpper();
        const char *procedure = head == u"GRANT SCHEMA TO"                     ? "grant_schema"
                                : head == u"REVOKE SCHEMA FROM"                ? "revoke_schema"
                                : head == u"REVOKE DBA FROM"                   ? "revoke_dba"
                                : head == u"REVOKE CONNECT FROM"               ? "revoke_connect"
                                : head.startsWith(QLatin1StringView("CREATE")) ? "create_schema"
                                                                               : "drop_schema";
        return call(procedure, nameLiteral(m.captured(2)));
    }
    const QRegularExpressionMatch m = grant.match(sql);
    if (!m.hasMatch())
        return sql;
    const QString user = nameLiteral(m.captured(2));
    const bool dba = m.captured(1).compare(QLatin1StringView("DBA"), Qt::CaseInsensitive) == 0;
    if (!m.hasCaptured(3))
        return dba ? call("grant_dba", user)
                   : call("grant_connect", user + QStringLiteral(", NULL"));
    // A password as HiRDB reads it: a regular word in upper case, a delimited one as written.
    QString password = m.captured(3);
    password = password.startsWith(u'"')
                   ? password.mid(1, password.size() - 2)
                         .replace(QStringLiteral("\"\""), QStringLiteral("\""))
                   : password.toUpper();
    QByteArray s = salt;
    if (s.isEmpty()) {
        quint32 random[4];
        QRandomGenerator::system()->fillRange(random);
        s = QByteArray(reinterpret_cast<const char *>(random), sizeof random);
    }
    const QString connect =
        call("grant_connect", user + QStringLiteral(", ") + QuoteStr(ScramVerifier(password, s)));
    if (!dba)
        return connect;
    // Both in one statement, so that the login and its DBA privilege come or fail together.
    const QString tag = QStringLiteral("$lumara_user$");
    if (user.contains(tag))
        return sql;
    return QStringLiteral("DO ") + tag + QStringLiteral("BEGIN ") + connect + QStringLiteral("; ") +
           call("grant_dba", user) + QStringLiteral("; END") + tag;
}

QString AdaptDefinitionStatement(const QString &sql)
{
    if (const QString user = MapUserStatement(sql); user != sql)
        return user;
    if (sql.trimmed().startsWith(QLatin1StringView("GRANT"), Qt::CaseInsensitive) ||
        sql.trimmed().startsWith(QLatin1StringView("REVOKE"), Qt::CaseInsensitive))
        return quoteGrantees(sql);
    // Before the routine forms, which would take the procedure as a body to carry over.
    if (const QString procedure = mapCursorInsertProcedure(sql); procedure != sql)
        return procedure;
    if (const QString view = mapViewStatement(sql); view != sql)
        return view;
    if (const QString routine = mapRoutineStatement(sql); routine != sql)
        return routine;
    if (const QString comment = mapTableComment(sql); comment != sql)
        return comment;
    if (const QString sequence = mapSequenceStatement(sql); sequence != sql)
        return sequence;
    const QString index = mapIndexStorage(sql);
    if (index != sql)
        return AdaptDefinitionStatement(index);
    for (const DefinitionForm &form : definitionForms()) {
        const QRegularExpressionMatch m = form.pattern.match(sql);
        if (m.hasMatch())
            return m.captured(1) + form.insert + m.captured(2);
    }
    return mapTypeWords(stripTableStorage(sql));
}

SqlStatement AdaptDefinitionStatement(const SqlStatement &sql)
{
    // Every form starts with its statement word, never SELECT, WITH or a data change: those
    // pass without the patterns being tried.
    if (sql.kind() != SqlStatementClass::Other)
        return sql;
    // The forms are patterns over the whole statement and make new text: what they change is
    // read again.
    const QString mapped = AdaptDefinitionStatement(sql.text());
    return mapped == sql.text() ? sql : SqlStatement(mapped);
}

SqlStatement MapNextValue(const SqlStatement &sql)
{
    if (!sql.text().contains(QLatin1StringView("NEXT"), Qt::CaseInsensitive))
        return sql;
    // The name is read as statements write it, the way the definition forms read names.
    static const QRegularExpression next(
        QStringLiteral(R"((?<![\w"#@$])NEXT\s+VALUE\s+FOR\s+()") + writtenName() + u')',
        QRegularExpression::CaseInsensitiveOption);
    const QList<SqlToken> &tokens = sql.tokens();
    auto inCode = [&tokens](qsizetype pos) {
        for (const SqlToken &t : tokens) {
            if (pos >= t.start && pos < t.end())
                return t.kind != SqlTokenKind::Literal && t.kind != SqlTokenKind::QuotedName &&
                       !IsSqlComment(t.kind);
        }
        return true; // a blank between tokens
    };
    SqlStatementBuilder out;
    qsizetype copied = 0;
    for (auto it = next.globalMatch(sql.text()); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!inCode(m.capturedStart()))
            continue;
        out.append(sql, copied, m.capturedStart());
        out.append(QStringLiteral("nextval(") + QuoteStr(m.captured(1)) + u')');
        copied = m.capturedEnd();
    }
    if (copied == 0)
        return sql;
    out.append(sql, copied, sql.text().size());
    return out.take();
}

QString MapNextValue(const QString &sql)
{
    if (!sql.contains(QLatin1StringView("NEXT"), Qt::CaseInsensitive))
        return sql;
    return MapNextValue(SqlStatement(sql)).text();
}
