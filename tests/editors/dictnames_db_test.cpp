/*
 * Runs against a live session through SessionFixture, creating tables in SCOTT that dropAll
 * removes. The helpers chain the way the program does. dictionaryColumns reads column names with
 * TableColumnsSQL. dataTab passes those names to TableDataSQL with an empty where list and returns
 * the labels and rows as text. tableExists asks MASTER.SQL_TABLES about one exact name. Each test
 * checks that a name read back from the dictionary reaches the same object and values when it is
 * used again in a generated statement.
 */
#include "catalogue/objectkinds.h"
#include "catalogue/objectactions.h"
#include "session/dhirdb.h"
#include "sqlexec/datasql.h"

#include "../session/sessionfixture.h"

#include <gtest/gtest.h>

// Names read from the dictionary used again in statements against the compatibility server:
// reserved words as column names, a table name whose text carries double quotes, and result
// labels that the server folded to lower case.

namespace {

class DictionaryNamesDb : public SessionFixture
{
protected:
    void dropAll() override
    {
        // IF EXISTS lets this run whether or not a test made each table. The last two are LU_Q and
        // a table whose name has double quotes as part of it.
        for (const char *sql : {"DROP TABLE IF EXISTS SCOTT.LU_RESERVED",
                                "DROP TABLE IF EXISTS SCOTT.LU_UNQUOTED",
                                "DROP TABLE IF EXISTS SCOTT.\"LU_Q\"",
                                "DROP TABLE IF EXISTS SCOTT.\"\"\"LU_Q\"\"\""})
            session.ExecSQL(QString::fromUtf8(sql));
    }
    // The column names the dictionary gives for a table of SCOTT, in order.
    QStringList dictionaryColumns(const QString &table)
    {
        QStringList names;
        // Schema and table are bound as parameters, not written into the text, so the name is
        // matched as stored, quotes included.
        TluSQLQuery &q = session.OpenSQLParams(TableColumnsSQL(), {QStringLiteral("SCOTT"), table});
        for (; !q.Eof(); q.Next())
            names << q.Value(0).toString();
        q.Close();
        return names;
    }
    // The data tab's statement for a table of SCOTT, run: labels and the rows as text.
    QList<QStringList> dataTab(const QString &table, QStringList *labels = nullptr)
    {
        QList<TluWhereRow> where;
        const QString sql = TableDataSQL(QStringLiteral("SCOTT"), table,
                                         dictionaryColumns(table), where, QString());
        TluSQLQuery &q = session.OpenSQL(sql);
        if (labels) {
            labels->clear();
            for (const TluFieldDef &f : q.Fields())
                *labels << f.Name;
        }
        QList<QStringList> rows;
        for (; !q.Eof(); q.Next()) {
            QStringList row;
            for (int i = 0; i < q.FieldCount(); ++i)
                row << q.AsString(i);
            rows << row;
        }
        q.Close();
        return rows;
    }
    bool tableExists(const QString &table)
    {
        TluSQLQuery &q = session.OpenSQLParams(
            QStringLiteral("SELECT COUNT(*) FROM MASTER.SQL_TABLES WHERE TABLE_SCHEMA = 'SCOTT'"
                           " AND TABLE_NAME = :NAME WITHOUT LOCK"),
            {table});
        // COUNT(*) always yields one row, so Value(0) is read without checking Eof.
        const bool found = q.Value(0).toInt() > 0;
        q.Close();
        return found;
    }
};

TEST_F(DictionaryNamesDb, reservedWordColumnsShowTheirValuesNotTheSessionUser)
{
    // Made as the program writes HiRDB text, and as the demo makes tables (no quotes).
    session.ExecSQL("CREATE TABLE SCOTT.LU_RESERVED (ID INTEGER, \"USER\" VARCHAR(10),"
                    " \"DATA\" VARCHAR(10), \"TYPE\" VARCHAR(10))");
    // On its own, USER would give the session user; the test expects u1, so the generated
    // statement must treat it as the column.
    session.ExecSQL("INSERT INTO SCOTT.LU_RESERVED VALUES (1, 'u1', 'd1', 't1')");
    // The lower-case names without quotes are stored in upper case, as the expected labels DATA
    // and TYPE show.
    session.ExecSQL("CREATE TABLE SCOTT.LU_UNQUOTED (data varchar(10), type varchar(10))");
    session.ExecSQL("INSERT INTO SCOTT.LU_UNQUOTED VALUES ('d2', 't2')");

    ASSERT_EQ(dictionaryColumns("LU_RESERVED"), QStringList({"ID", "USER", "DATA", "TYPE"}));
    QStringList labels;
    EXPECT_EQ(dataTab("LU_RESERVED", &labels),
              QList<QStringList>({QStringList({"1", "u1", "d1", "t1"})}));
    EXPECT_EQ(labels, QStringList({"ID", "USER", "DATA", "TYPE"}));
    EXPECT_EQ(dataTab("LU_UNQUOTED", &labels), QList<QStringList>({QStringList({"d2", "t2"})}));
    EXPECT_EQ(labels, QStringList({"DATA", "TYPE"}));
}

TEST_F(DictionaryNamesDb, aTableNamedWithQuotesIsReadAndDroppedNotItsNamesake)
{
    session.ExecSQL("CREATE TABLE SCOTT.\"LU_Q\" (A INTEGER)");
    session.ExecSQL("INSERT INTO SCOTT.\"LU_Q\" VALUES (1)");
    // This second table's name includes the quote characters; it holds 2, while LU_Q holds 1.
    session.ExecSQL("CREATE TABLE SCOTT.\"\"\"LU_Q\"\"\" (A INTEGER)");
    session.ExecSQL("INSERT INTO SCOTT.\"\"\"LU_Q\"\"\" VALUES (2)");
    const QString quoted = QStringLiteral("\"LU_Q\"");
    ASSERT_TRUE(tableExists(quoted));

    // Reading by the quoted name must return 2, the row of the quoted table and not of LU_Q.
    EXPECT_EQ(dataTab(quoted), QList<QStringList>({QStringList({"2"})}));
    const QString drop = DropObjectSQL(okTable, QStringLiteral("SCOTT"), quoted, QString());
    session.ExecSQL(drop);
    EXPECT_FALSE(tableExists(quoted)) << drop.toStdString();
    // The generated DROP removes the quoted table only; LU_Q is still there afterwards.
    EXPECT_TRUE(tableExists(QStringLiteral("LU_Q"))) << drop.toStdString();
}

TEST_F(DictionaryNamesDb, resultLabelsComeBackAsHiRDBGivesThem)
{
    // Labels written without quotes come back in upper case whatever case was used; quoted aliases
    // keep their case, as n and Mixed show.
    TluSQLQuery &q = session.OpenSQL(
        "SELECT branch_code, BRANCH_NAME, COUNT(*) AS \"n\", 1 AS \"Mixed\" FROM SCOTT.BRANCHES"
        " GROUP BY branch_code, BRANCH_NAME");
    QStringList labels;
    for (const TluFieldDef &f : q.Fields())
        labels << f.Name;
    q.Close();
    EXPECT_EQ(labels, QStringList({"BRANCH_CODE", "BRANCH_NAME", "n", "Mixed"}));
}

} // namespace
