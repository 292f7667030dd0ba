/*
 * Checks the rewriting applied only when statements go to the compatibility server.
 * AdaptDefinitionStatement handles view, comment and index definitions, and MapNextValue handles
 * sequence draws. AdaptStatement takes a server kind: for the compatibility server it applies the
 * mapping, and for the other kind it leaves the text as written.
 */
#include "session/serveradapter.h"

#include "qtprint.h"

#include <gtest/gtest.h>

namespace {

// The view and index statements of the definition windows as the compatibility server
// receives them; previews keep the HiRDB text, so only execution sees these.
struct MappingCase
{
    // The statement as the definition window writes it.
    const char *hirdb;
    // The exact text the server is expected to receive.
    const char *sent;
};

class ViewIndexMapping : public ::testing::TestWithParam<MappingCase>
{
};

TEST_P(ViewIndexMapping, mapsOnlyAtExecution)
{
    const MappingCase &c = GetParam();
    EXPECT_EQ(AdaptDefinitionStatement(QString::fromUtf8(c.hirdb)), QString::fromUtf8(c.sent));
}

// READ ONLY becomes WITH (security_barrier) before AS, PUBLIC becomes the public schema, and DROP
// VIEW gains CASCADE. A table comment is wrapped in a DO block that retries as COMMENT ON VIEW, so
// its doubled quotes double again inside EXECUTE's literal. For indexes, IN becomes TABLESPACE,
// PCTFREE = 20 becomes fillfactor = 80, the index name loses its schema, and a list of areas is
// dropped. Words inside literals or quoted names are left alone.
INSTANTIATE_TEST_SUITE_P(
    Statements, ViewIndexMapping,
    ::testing::Values(
        MappingCase{"CREATE READ ONLY VIEW SCOTT.V (A, B) AS SELECT 1, 2",
                    "CREATE VIEW SCOTT.V (A, B) WITH (security_barrier) AS SELECT 1, 2"},
        MappingCase{"CREATE READ ONLY PUBLIC VIEW \"v x\"\n AS SELECT 'read only'",
                    "CREATE VIEW public.\"v x\" WITH (security_barrier)\n AS SELECT 'read only'"},
        MappingCase{"create public view V\nAS SELECT 1", "create VIEW public.V\nAS SELECT 1"},
        MappingCase{"CREATE VIEW SCOTT.V AS SELECT 1", "CREATE VIEW SCOTT.V AS SELECT 1"},
        MappingCase{"DROP PUBLIC VIEW V", "DROP VIEW public.V CASCADE"},
        MappingCase{"DROP VIEW SCOTT.\"V 1\"", "DROP VIEW SCOTT.\"V 1\" CASCADE"},
        MappingCase{"COMMENT ON TABLE SCOTT.V IS 'it''s'",
                    "DO $lumara_comment$BEGIN EXECUTE 'COMMENT ON TABLE SCOTT.V IS ''it''''s'''; "
                    "EXCEPTION WHEN wrong_object_type THEN EXECUTE 'COMMENT ON VIEW SCOTT.V IS "
                    "''it''''s'''; END$lumara_comment$"},
        MappingCase{"CREATE UNIQUE INDEX SCOTT.IX\n ON SCOTT.T\n (A ASC, B DESC)\n IN RDINDX01\n "
                    "PCTFREE = 20",
                    "CREATE UNIQUE INDEX IX\n ON SCOTT.T\n (A ASC, B DESC) WITH (fillfactor = 80) "
                    "TABLESPACE RDINDX01"},
        MappingCase{"CREATE INDEX IX ON T (A) IN ((RDDATA01),(RDDATA02))",
                    "CREATE INDEX IX ON T (A)"},
        MappingCase{"CREATE INDEX IX ON T (\"IN\")", "CREATE INDEX IX ON T (\"IN\")"}));

// HiRDB draws a sequence value with NEXT VALUE FOR, which the compatibility server spells
// nextval; literals, quoted names and comments keep the words.
TEST(NextValueMapping, becomesNextvalOfTheWrittenName)
{
    // The three words may be split by runs of spaces or newlines and match without regard to case.
    // The written name, quotes included, goes into a literal with its single quotes doubled. Text
    // in literals and comments stays as it is, and NEXTVALUE written as one word is not matched.
    const MappingCase cases[] = {
        {"SELECT NEXT VALUE FOR SCOTT.S1 FROM T", "SELECT nextval('SCOTT.S1') FROM T"},
        {"INSERT INTO T VALUES (next  value\nfor \"Sc\".\"s'1\", 'NEXT VALUE FOR X')",
         "INSERT INTO T VALUES (nextval('\"Sc\".\"s''1\"'), 'NEXT VALUE FOR X')"},
        {"SELECT 1 -- NEXT VALUE FOR X\nFROM T", "SELECT 1 -- NEXT VALUE FOR X\nFROM T"},
        {"SELECT NEXTVALUE FOR X", "SELECT NEXTVALUE FOR X"},
    };
    for (const MappingCase &c : cases)
        EXPECT_EQ(MapNextValue(QString::fromUtf8(c.hirdb)), QString::fromUtf8(c.sent)) << c.hirdb;
    // For the compatibility server, WITHOUT LOCK is also removed.
    EXPECT_EQ(AdaptStatement("SELECT NEXT VALUE FOR S FROM T WITHOUT LOCK", "PostgreSQL"),
              "SELECT nextval('S') FROM T");
    EXPECT_EQ(AdaptStatement("SELECT NEXT VALUE FOR S FROM T", "HiRDB"),
              "SELECT NEXT VALUE FOR S FROM T");
}

} // namespace
