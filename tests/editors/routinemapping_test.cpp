/*
 * Checks how AdaptStatement rewrites the routine, type and trigger statements those windows
 * produce when the target is PostgreSQL, while a HiRDB target must return each statement
 * unchanged. On the PostgreSQL side, type names are mapped and the PUBLIC keyword becomes the
 * public schema. DROP DATA TYPE and attribute-only CREATE TYPE take PostgreSQL's forms, and a
 * created trigger's name loses its schema. DROP TRIGGER becomes a DO block that finds the
 * trigger's table first.
 */
#include "session/serveradapter.h"

#include "qtprint.h"

#include <gtest/gtest.h>

namespace {

// What the compatibility server is sent for the routine, type and trigger statements of the
// routine and trigger windows; HiRDB gets them unchanged.
struct MappingCase
{
    // The statement as built for HiRDB.
    const char *hirdb;
    // The text expected for PostgreSQL.
    const char *sent;
};

class RoutineMappingCases : public ::testing::TestWithParam<MappingCase>
{
};

TEST_P(RoutineMappingCases, mapsOnlyWhatTheServerSpellsOtherwise)
{
    const MappingCase &c = GetParam();
    const QString sql = QString::fromUtf8(c.hirdb);
    // The server name string selects the mapping.
    EXPECT_EQ(AdaptStatement(sql, QStringLiteral("PostgreSQL")), QString::fromUtf8(c.sent));
    EXPECT_EQ(AdaptStatement(sql, QStringLiteral("HiRDB")), sql);
}

// Types are mapped inside the signature (MVARCHAR to VARCHAR, SMALLFLT to REAL, BINARY(100) to
// BYTEA) while DECIMAL(7,2) stays. An attribute-only type becomes CREATE TYPE ... AS, with access
// keywords and NO SPLIT dropped. PostgreSQL's DROP TRIGGER needs the table, so the DO block looks
// the name up in pg_trigger with parse_ident. It matches the schema when one is given and table
// visibility when not, and doubles the quote of Tr'1 inside each string literal.
INSTANTIATE_TEST_SUITE_P(
    Statements, RoutineMappingCases,
    ::testing::Values(
        MappingCase{"DROP FUNCTION SCOTT.F(MVARCHAR(10),SMALLFLT,BINARY(100),DECIMAL(7,2))",
                    "DROP FUNCTION SCOTT.F(VARCHAR(10),REAL,BYTEA,DECIMAL(7,2))"},
        MappingCase{"DROP FUNCTION SCOTT.F()", "DROP FUNCTION SCOTT.F()"},
        MappingCase{"DROP PUBLIC FUNCTION F(INTEGER)", "DROP FUNCTION public.F(INTEGER)"},
        MappingCase{"DROP PUBLIC PROCEDURE \"p\"", "DROP PROCEDURE public.\"p\""},
        MappingCase{"DROP PROCEDURE SCOTT.P", "DROP PROCEDURE SCOTT.P"},
        MappingCase{"DROP DATA TYPE SCOTT.T", "DROP TYPE SCOTT.T"},
        MappingCase{"CREATE TYPE SCOTT.T\n (\n  PUBLIC A INTEGER\n ,PRIVATE B MVARCHAR(10) NO "
                    "SPLIT\n ,PUBLIC C DECIMAL(7,2)\n )",
                    "CREATE TYPE SCOTT.T AS (A INTEGER, B VARCHAR(10), C DECIMAL(7,2))"},
        // Members PostgreSQL cannot hold are left for the server to refuse.
        MappingCase{"CREATE TYPE SCOTT.T ( PUBLIC A INTEGER, FUNCTION F() RETURNS INTEGER )",
                    "CREATE TYPE SCOTT.T ( PUBLIC A INTEGER, FUNCTION F() RETURNS INTEGER )"},
        MappingCase{"CREATE TRIGGER SCOTT.trg_a AFTER INSERT ON scott.t FOR EACH ROW EXECUTE "
                    "FUNCTION scott.f()",
                    "CREATE TRIGGER trg_a AFTER INSERT ON scott.t FOR EACH ROW EXECUTE FUNCTION "
                    "scott.f()"},
        MappingCase{"CREATE TRIGGER trg_a AFTER INSERT ON scott.t", "CREATE TRIGGER trg_a AFTER INSERT ON scott.t"},
        MappingCase{
            "DROP TRIGGER SCOTT.\"Tr'1\"",
            "DO $lumara_trigger$DECLARE t record; BEGIN SELECT g.tgname, n.nspname, c.relname INTO "
            "t FROM pg_trigger g JOIN pg_class c ON c.oid = g.tgrelid JOIN pg_namespace n ON n.oid "
            "= c.relnamespace WHERE NOT g.tgisinternal AND g.tgname = "
            "(parse_ident('SCOTT.\"Tr''1\"'))[cardinality(parse_ident('SCOTT.\"Tr''1\"'))] AND "
            "CASE WHEN cardinality(parse_ident('SCOTT.\"Tr''1\"')) = 1 THEN "
            "pg_table_is_visible(c.oid) ELSE n.nspname = (parse_ident('SCOTT.\"Tr''1\"'))[1] END; "
            "IF NOT FOUND THEN RAISE EXCEPTION 'trigger % does not exist', 'SCOTT.\"Tr''1\"' USING "
            "ERRCODE = 'undefined_object'; END IF; EXECUTE format('DROP TRIGGER %I ON %I.%I', "
            "t.tgname, t.nspname, t.relname); END $lumara_trigger$"}));

} // namespace
