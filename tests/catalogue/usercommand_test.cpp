#include "base/globals.h"
#include "base/ludoc.h"
#include "catalogue/usercommand.h"

#include "qtprint.h"
#include "tempenv.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

const UserCommandObject kEmp{"EMP", "SCOTT", "TABLE", {"SCOTT", "TABLE", "2026-01-02", "x'y"}};

struct Case
{
    const char *sql;
    const char *expected;
};

TEST(UserCommandText, variablesFollowWhereTheyStand)
{
    const Case cases[] = {
        // names outside literals: as names (regular ones unchanged)
        {"SELECT COUNT(*) FROM &OWNER.&NAME", "SELECT COUNT(*) FROM SCOTT.EMP"},
        {"select * from &owner.&name", "select * from SCOTT.EMP"},
        {"DROP &TYPE &0", "DROP TABLE EMP"},
        // inside a literal: the value with its quotes doubled
        {"INSERT INTO LOG VALUES ('&NAME', '&4')", "INSERT INTO LOG VALUES ('EMP', 'x''y')"},
        {"WHERE D = '&3'", "WHERE D = '2026-01-02'"},
        // outside a literal a value that is no regular name is quoted, not run
        {"SELECT &4 FROM T", "SELECT \"x'y\" FROM T"},
        {"SELECT &3", "SELECT \"2026-01-02\""},
        // inside a delimited name
        {"SELECT * FROM \"&NAME\"", "SELECT * FROM \"EMP\""},
        // numbers: the sub-items by position, &0 the name; "&12" with four items is &1 + "2"
        {"&1|&2|&12", "SCOTT|TABLE|SCOTT2"},
        // an ampersand that is no variable stays
        {"SELECT 'a & b', &X FROM T", "SELECT 'a & b', &X FROM T"},
        {"SELECT &9 FROM T", "SELECT &9 FROM T"},
        // a doubled quote does not end the literal
        {"VALUES ('it''s &NAME')", "VALUES ('it''s EMP')"},
        // comments take the value as text
        {"-- &NAME\nSELECT 1", "-- EMP\nSELECT 1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UserCommandText(QString::fromUtf8(c.sql), kEmp), QString::fromUtf8(c.expected))
            << c.sql;
}

TEST(UserCommandText, hostileValuesCannotLeaveTheirPlace)
{
    const UserCommandObject hostile{"X'); DROP TABLE Y; --", "A\"B", "TABLE", {}};
    EXPECT_EQ(UserCommandText("VALUES ('&NAME')", hostile),
              "VALUES ('X''); DROP TABLE Y; --')");
    EXPECT_EQ(UserCommandText("SELECT * FROM &OWNER.T", hostile), "SELECT * FROM \"A\"\"B\".T");
    EXPECT_EQ(UserCommandText("SELECT * FROM \"&OWNER\".T", hostile),
              "SELECT * FROM \"A\"\"B\".T");
    // A dictionary name whose text looks delimited is that text, not the table EMP.
    const UserCommandObject delimited{"\"EMP\"", "SCOTT", "TABLE", {}};
    EXPECT_EQ(UserCommandText("DROP TABLE &OWNER.&NAME", delimited),
              "DROP TABLE SCOTT.\"\"\"EMP\"\"\"");
    const UserCommandObject comment{"*/ DROP TABLE Y /*", "S", "TABLE", {}};
    EXPECT_EQ(UserCommandText("/* &NAME */ SELECT 1", comment),
              "/* * / DROP TABLE Y /* */ SELECT 1");
}

TEST(UserCommandFile, readsTheFlagsAndTextAndRefusesBrokenFiles)
{
    TempEnvironment env;
    InitGlobals(env.settingsFile());
    auto done = qScopeGuard([] { FreeGlobals(); });
    ASSERT_TRUE(CommonDataDir.startsWith(env.path()));
    pugi::xml_document doc;
    pugi::xml_node cmd = NewDocument(doc, QString::fromLatin1(kDocKindUserCmd));
    cmd.append_attribute("SEQ") = 1;
    cmd.append_attribute("DIALOG") = 1;
    cmd.append_attribute("SQLWINDOW") = 0;
    cmd.append_attribute("ERROR") = 7; // any non-zero number is set
    cmd.append_attribute("SQL") = "SELECT 1\r\nFROM T";
    ASSERT_TRUE(SaveDocument(doc, "usercmd", "件数", ".cmd"));
    const auto loaded = LoadUserCommand("件数");
    ASSERT_TRUE(loaded.has_value());
    EXPECT_TRUE(loaded->Dialog);
    EXPECT_FALSE(loaded->SqlWindow);
    EXPECT_TRUE(loaded->IgnoreErrors);
    EXPECT_EQ(loaded->SQL, "SELECT 1\r\nFROM T");
    EXPECT_TRUE(HasUserCommandVariables("SELECT &NAME"));
    EXPECT_FALSE(HasUserCommandVariables(loaded->SQL));

    EXPECT_FALSE(LoadUserCommand("missing").has_value());
    pugi::xml_document broken;
    broken.append_child("NOTLUDOC");
    ASSERT_TRUE(SaveDocument(broken, "usercmd", "broken", ".cmd"));
    EXPECT_FALSE(LoadUserCommand("broken").has_value());
}

} // namespace
