/*
 * Checks a compatibility database against the dictionary SQL that the program sends. One test
 * reads named queries from a text file with loadQueries and runs each one as the demo user,
 * reporting every query that fails. The other test runs fixed probes and compares their rows
 * exactly. Both tests skip when no compatibility database is configured.
 */
#include "compat_fixture.h"

#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

// Every dictionary query the program sends (tests/compat/dictionary_queries.sql) runs on the
// compatibility database, as the demo user, without error.

namespace {

// One query from the file: name is the text of its "#" header without the mark, and sql is its
// body lines joined with newlines.
struct NamedQuery
{
    QString name;
    QString sql;
};

// Lines after a "#" line up to the next "#" line or blank line form one query.
QList<NamedQuery> loadQueries(const QString &path)
{
    // An unreadable file gives an empty list, which the test below turns into a failure rather
    // than a pass with nothing checked.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QList<NamedQuery> queries;
    NamedQuery current;
    QStringList lines;
    // A query is kept only if it has both a name and at least one body line. A "#" line with
    // nothing after the mark therefore drops the lines under it.
    auto flush = [&] {
        if (!current.name.isEmpty() && !lines.isEmpty()) {
            current.sql = lines.join(QLatin1Char('\n'));
            queries << current;
        }
        lines.clear();
    };
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty()) {
            flush();
            current = NamedQuery{line.mid(1).trimmed(), QString()};
            // A blank line ends the query and clears the name, so body lines after it are ignored
            // until the next "#" header.
            if (line.trimmed().isEmpty())
                current.name.clear();
        } else {
            lines << line;
        }
    }
    // The last query has no separator after it, so it is flushed here.
    flush();
    return queries;
}

TEST(DictionaryQueries, everyQueryOfTheProgramRuns)
{
    SKIP_WITHOUT_COMPAT_DATABASE();
    const QList<NamedQuery> queries = loadQueries(QStringLiteral(COMPAT_QUERIES_FILE));
    ASSERT_FALSE(queries.isEmpty()) << "no queries read from " << COMPAT_QUERIES_FILE;
    auto db = connectAsUser();
    // Catching each error keeps the loop going, so one run reports every failing query by name
    // instead of stopping at the first.
    for (const NamedQuery &q : queries) {
        try {
            db->rows(q.sql);
        } catch (const OdbcFetch::Error &e) {
            ADD_FAILURE() << q.name.toStdString() << ": " << e.what();
        }
    }
}

// The session's probes and the function call of the program runner rely on these answers.
struct ProbeCase
{
    const char *why;
    const char *sql;
    Rows expected;
};

// Each probe is compared as whole rows of text, so a count must come back as "1" and a flag as
// "N", not only as a true value.
const ProbeCase ProbeCases[] = {
    {"sequences exist (server level 90002)",
     "SELECT COUNT(*) \"ItemCount\"  FROM MASTER.SQL_TABLES WHERE 0 = 0"
     " AND TABLE_NAME = 'SQL_SEQUENCES'",
     {{"1"}}},
    {"routines exist",
     "SELECT COUNT(*) \"ItemCount\"  FROM MASTER.SQL_TABLES WHERE 0 = 0"
     " AND TABLE_NAME = 'SQL_ROUTINES'",
     {{"1"}}},
    {"the demo user is no DBA",
     "SELECT DBA_PRIVILEGE FROM MASTER.SQL_USERS WHERE USER_ID = 'SCOTT'",
     {{"N"}}},
    {"a function call has exactly one row as its source",
     " SELECT SCOTT.GET_DEPT_NAME( 10) \"RESULT_VALUE\" FROM MASTER.SQL_TABLES"
     " WHERE TABLE_NAME = 'SQL_TABLES' AND TABLE_TYPE = 'BASE TABLE' ",
     {{"経理部"}}},
    {"one master directory file",
     " SELECT PHYSICAL_FILE_NAME FROM MASTER.SQL_PHYSICAL_FILES WHERE RDAREA_NAME ="
     " ( SELECT RDAREA_NAME FROM MASTER.SQL_RDAREAS WHERE RDAREA_TYPE = 'M' ) ",
     {{"/lumara/rdarea/sys/rdmast01"}}},
    {"server names compare padded to eight characters",
     " SELECT COUNT(*) FROM MASTER.SQL_RDAREAS WHERE 0 = 0 AND SERVER_NAME = 'sds01   '"
     " AND RDAREA_NAME = 'RDMAST01'",
     {{"1"}}},
};

TEST(DictionaryQueries, probesTheProgramReliesOnGiveTheirAnswers)
{
    SKIP_WITHOUT_COMPAT_DATABASE();
    auto db = connectAsUser();
    for (const ProbeCase &c : ProbeCases)
        EXPECT_EQ(db->rows(QString::fromUtf8(c.sql)), c.expected) << c.why << ": " << c.sql;
}

} // namespace
