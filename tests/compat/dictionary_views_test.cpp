/*
 * Checks the MASTER dictionary views of the compatibility database against a fixture schema built
 * from plain SQL. CtfixEnvironment runs FixtureSql once before any test, reads the server clock
 * before and after, and drops the schema when the run ends. Tests reach the fixture through
 * CtfixTest::openFixture, which turns a failed setup into an error in each test. ViewCases compare
 * exact rows, and TimeCases check recorded times against the fixture's clock window.
 * DefinitionRoundTrip re-runs stored definition texts inside a rolled-back transaction, and two
 * standalone tests cover name folding and the format functions.
 */
#include "compat_fixture.h"

#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

// The dictionary views of schema MASTER, read through psqlODBC as the demo user, against objects
// made with plain SQL in the fixture schema CTFIX (created lower case, shown upper case).

namespace {

// Runs in order, so every object comes after the objects it references. The two leading drops
// remove what an earlier run left behind, because TearDown skips its cleanup when setup failed.
const char *const FixtureSql[] = {
    "DROP SERVER IF EXISTS ctfix_link CASCADE",
    "DROP SCHEMA IF EXISTS ctfix CASCADE",
    "CREATE SCHEMA ctfix",
    "CREATE TABLE ctfix.grp (grp_id integer PRIMARY KEY,"
    " grp_name varchar(20) NOT NULL CONSTRAINT uq_grp_name UNIQUE) TABLESPACE rddata01",
    "CREATE TABLE ctfix.item (item_id integer NOT NULL, code char(6) NOT NULL DEFAULT 'X00000',"
    " label varchar(30), price numeric(7,2) DEFAULT 0"
    " CONSTRAINT ck_item_price CHECK (price >= 0 AND price < 100000),"
    " stamp timestamp(4), picture bytea,"
    " grp_id integer CONSTRAINT fk_item_grp REFERENCES ctfix.grp ON DELETE CASCADE,"
    " CONSTRAINT pk_item PRIMARY KEY (item_id, code))",
    "COMMENT ON TABLE ctfix.item IS '品目'",
    "COMMENT ON COLUMN ctfix.item.label IS '名称'",
    "CREATE INDEX ix_item_label ON ctfix.item (label, price DESC) WITH (fillfactor = 80)"
    " TABLESPACE rdindx01",
    "CREATE TABLE ctfix.item_note (item_id integer, code char(6), kind char(1)"
    " CONSTRAINT ck_note_kind CHECK (kind IN ('a', 'b')),"
    " CONSTRAINT fk_note_item FOREIGN KEY (item_id, code) REFERENCES ctfix.item"
    " ON UPDATE CASCADE)",
    "CREATE TABLE ctfix.item_log (log_id integer GENERATED ALWAYS AS IDENTITY,"
    " item_id integer, logged timestamp)",
    "CREATE TABLE ctfix.\"Mixed\" (\"Id\" integer, small smallint, big bigint, ratio real,"
    " wide double precision, day date, at time, flag boolean)",
    "CREATE UNLOGGED TABLE ctfix.scratch (n integer)",
    "CREATE VIEW ctfix.v1 AS SELECT item_id, label FROM ctfix.item",
    "COMMENT ON VIEW ctfix.v1 IS '品目一覧'",
    "CREATE VIEW ctfix.v2 AS SELECT v1.item_id, g.grp_name FROM ctfix.v1"
    " JOIN ctfix.item i ON i.item_id = v1.item_id JOIN ctfix.grp g ON g.grp_id = i.grp_id",
    "CREATE VIEW ctfix.v3 AS SELECT * FROM ctfix.v2",
    "CREATE VIEW ctfix.\"Pick\" AS SELECT \"Id\" FROM ctfix.\"Mixed\"",
    "CREATE FUNCTION ctfix.add_tax(p_price numeric, p_rate integer) RETURNS numeric"
    " LANGUAGE sql AS $$ SELECT p_price * (100 + p_rate) / 100 $$",
    "COMMENT ON FUNCTION ctfix.add_tax(numeric, integer) IS '税込'",
    "CREATE PROCEDURE ctfix.bump(IN p_id integer, INOUT p_count integer) LANGUAGE plpgsql"
    " AS $$ BEGIN UPDATE ctfix.item SET price = price + 1 WHERE item_id = p_id;"
    " p_count := p_count + 1; END $$",
    "CREATE FUNCTION ctfix.log_item() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
    " INSERT INTO ctfix.item_log (item_id, logged) VALUES (NEW.item_id, now()); RETURN NEW;"
    " END $$",
    "CREATE TRIGGER trg_item_log AFTER UPDATE OF price, label ON ctfix.item FOR EACH ROW"
    " EXECUTE FUNCTION ctfix.log_item()",
    "CREATE TRIGGER trg_item_ins BEFORE INSERT OR DELETE ON ctfix.item FOR EACH ROW"
    " EXECUTE FUNCTION ctfix.log_item()",
    "ALTER TABLE ctfix.item DISABLE TRIGGER trg_item_ins",
    "CREATE SEQUENCE ctfix.seq1 AS integer START WITH 5 INCREMENT BY 5 MINVALUE 5"
    " MAXVALUE 500 CYCLE CACHE 3",
    "GRANT USAGE ON SEQUENCE ctfix.seq1 TO PUBLIC",
    "CREATE SEQUENCE ctfix.seq2",
    "CREATE TYPE ctfix.point_t AS (x numeric(5,1), tag varchar(8))",
    "COMMENT ON TYPE ctfix.point_t IS '点'",
    "CREATE TABLE ctfix.part (k date NOT NULL, v integer) PARTITION BY RANGE (k)",
    "CREATE TABLE ctfix.part_a PARTITION OF ctfix.part FOR VALUES FROM (MINVALUE)"
    " TO ('2024-01-01') TABLESPACE rddata01",
    "CREATE TABLE ctfix.part_b PARTITION OF ctfix.part FOR VALUES FROM ('2024-01-01')"
    " TO (MAXVALUE) TABLESPACE rddata02",
    "CREATE INDEX ix_part_v ON ctfix.part (v)",
    "CREATE TABLE ctfix.listed (region varchar(10) NOT NULL) PARTITION BY LIST (region)",
    "CREATE TABLE ctfix.listed_ab PARTITION OF ctfix.listed FOR VALUES IN ('A', 'it''s')"
    " TABLESPACE rdlist01",
    "CREATE TABLE ctfix.listed_rest PARTITION OF ctfix.listed DEFAULT",
    "CREATE TABLE ctfix.hashed (h integer NOT NULL) PARTITION BY HASH (h)",
    "CREATE TABLE ctfix.hashed_0 PARTITION OF ctfix.hashed"
    " FOR VALUES WITH (MODULUS 2, REMAINDER 0)",
    "CREATE TABLE ctfix.hashed_1 PARTITION OF ctfix.hashed"
    " FOR VALUES WITH (MODULUS 2, REMAINDER 1)",
    "GRANT SELECT, UPDATE ON ctfix.item TO \"HANAKO\"",
    "GRANT INSERT ON ctfix.item TO \"HANAKO\" WITH GRANT OPTION",
    "GRANT SELECT ON ctfix.v1 TO PUBLIC",
    "CREATE SERVER ctfix_link TYPE 'HIRDB' VERSION '10' FOREIGN DATA WRAPPER lumara_link",
    "CREATE FOREIGN TABLE ctfix.remote_item (id integer) SERVER ctfix_link",
    "CREATE VIEW ctfix.v_remote AS SELECT id FROM ctfix.remote_item",
};

// The wall clock, not CURRENT_TIMESTAMP: that one stands still for the whole transaction, so
// it can lie before objects the transaction created. The recorded times are rounded to
// hundredths, so the end of a period is read a hundredth later.
QString serverClock(OdbcFetch &db, bool end = false)
{
    // The 14-digit text sorts in the same order as the times, so the tests compare it as a string.
    // With end set and a clock at x:59.996, the text shows the following second: a time recorded
    // as y:00.00 then still falls inside the window.
    return db
        .rows(QStringLiteral("SELECT VARCHAR_FORMAT(clock_timestamp()") +
              (end ? QStringLiteral(" + INTERVAL '10 milliseconds'") : QString()) +
              QStringLiteral(", 'YYYYMMDDHHMISS')"))
        .value(0)
        .value(0);
}

// The fixture schema, made once per run by the demo user and dropped at the end.
class CtfixEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Without a configured database, Start, End and Error stay empty; each test then skips
        // before it reads them.
        if (!compatDatabaseConfigured())
            return;
        try {
            auto db = connectAsUser();
            // Server clock, truncated to whole seconds like the dictionary times: the fixture lies
            // within [Start, End].
            Start = serverClock(*db);
            // Start is read before the first statement and End after the last, so every object's
            // creation time lies between them.
            for (const char *sql : FixtureSql)
                db->exec(QString::fromUtf8(sql));
            End = serverClock(*db, true);
        } catch (const std::exception &e) {
            Error = QString::fromStdString(e.what());
        }
    }
    void TearDown() override
    {
        // After a failed setup, the partial schema stays in place until the next run's leading
        // drops remove it.
        if (!compatDatabaseConfigured() || !Error.isEmpty())
            return;
        auto db = connectAsUser();
        // The server is dropped first; its CASCADE also removes the foreign table and the view
        // built on it.
        db->exec(QStringLiteral("DROP SERVER IF EXISTS ctfix_link CASCADE"));
        db->exec(QStringLiteral("DROP SCHEMA IF EXISTS ctfix CASCADE"));
    }

    // Written once in SetUp before any test runs, then only read by the tests.
    static inline QString Start, End, Error;
};

// Registering at static initialisation puts the environment in place before RUN_ALL_TESTS. Google
// Test takes ownership of the object, and the variable exists only for this side effect.
[[maybe_unused]] ::testing::Environment *const ctfixEnvironment =
    ::testing::AddGlobalTestEnvironment(new CtfixEnvironment);

class CtfixTest
{
protected:
    // Throwing here fails each fixture test with the stored setup error, instead of letting it run
    // against objects that may be missing.
    static std::unique_ptr<OdbcFetch> openFixture()
    {
        if (!CtfixEnvironment::Error.isEmpty())
            throw OdbcFetch::Error("fixture: " + CtfixEnvironment::Error.toStdString());
        return connectAsUser();
    }
};

// --------------------------------------------------------------------------------------------
// One case per view aspect: the statement and exactly the rows it must give.

struct ViewCase
{
    const char *name;
    const char *sql;
    Rows expected;
};

// Google Test finds this through argument-dependent lookup and prints the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const ViewCase &c, std::ostream *os)
{
    *os << c.name;
}

// PART_A, PART_B, LISTED_AB, LISTED_REST and the HASHED partitions do not appear, while their
// parents show their partition count in N_RDAREA and no single area. GRP counts two indexes: its
// primary key and uq_grp_name. View levels grow with the depth of nesting: V1 reads a table, V2
// reads V1, and V3 reads V2. SCRATCH, created UNLOGGED, is the only table marked WITHOUT_ROLLBACK.
const ViewCase ViewCases[] = {
    {"TablesListTablesViewsAndForeignTablesButNoPartitions",
     "SELECT TABLE_NAME, TABLE_TYPE, N_COLS, N_INDEX, N_PK_COLUMNS, RDAREA_NAME, N_RDAREA,"
     " VIEW_LEVEL, WITHOUT_ROLLBACK, TABLE_COMMENT FROM MASTER.SQL_TABLES"
     " WHERE TABLE_SCHEMA = 'CTFIX' ORDER BY TABLE_NAME",
     {{"GRP", "BASE TABLE", "2", "2", "1", "RDDATA01", "1", "0", "N", Null},
      {"HASHED", "BASE TABLE", "1", "0", Null, Null, "2", "0", "N", Null},
      {"ITEM", "BASE TABLE", "7", "2", "2", "RDUSER01", "1", "0", "N", "品目"},
      {"ITEM_LOG", "BASE TABLE", "3", "0", Null, "RDUSER01", "1", "0", "N", Null},
      {"ITEM_NOTE", "BASE TABLE", "3", "0", Null, "RDUSER01", "1", "0", "N", Null},
      {"LISTED", "BASE TABLE", "1", "0", Null, Null, "2", "0", "N", Null},
      {"Mixed", "BASE TABLE", "8", "0", Null, "RDUSER01", "1", "0", "N", Null},
      {"PART", "BASE TABLE", "2", "1", Null, Null, "2", "0", "N", Null},
      {"Pick", "VIEW", "1", Null, Null, Null, Null, "1", Null, Null},
      {"REMOTE_ITEM", "FOREIGN TABLE", "1", Null, Null, Null, Null, "0", Null, Null},
      {"SCRATCH", "BASE TABLE", "1", "0", Null, "RDUSER01", "1", "0", "Y", Null},
      {"V1", "VIEW", "2", Null, Null, Null, Null, "1", Null, "品目一覧"},
      {"V2", "VIEW", "2", Null, Null, Null, Null, "2", Null, Null},
      {"V3", "VIEW", "2", Null, Null, Null, Null, "3", Null, Null},
      {"V_REMOTE", "VIEW", "1", Null, Null, Null, Null, "1", Null, Null}}},
    {"TablesListTheDictionaryItselfAsBaseTablesOfMaster",
     "SELECT TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE FROM MASTER.SQL_TABLES"
     " WHERE TABLE_NAME IN ('SQL_ROUTINES', 'SQL_SEQUENCES', 'SQL_TABLES') ORDER BY TABLE_NAME",
     {{"MASTER", "SQL_ROUTINES", "BASE TABLE"},
      {"MASTER", "SQL_SEQUENCES", "BASE TABLE"},
      {"MASTER", "SQL_TABLES", "BASE TABLE"}}},
    {"TablesDescribePartitionedTables",
     "SELECT TABLE_NAME, DCOLUMN_NAME, DIV_TYPE, HASH_NAME, N_DIV_DIMENSION FROM MASTER.SQL_TABLES"
     " WHERE TABLE_SCHEMA = 'CTFIX' AND N_RDAREA > 1 ORDER BY TABLE_NAME",
     {{"HASHED", "H", "H", "HASH6", Null},
      {"LISTED", "REGION", Null, Null, Null},
      {"PART", "K", "P", Null, Null}}},
    {"ColumnsGiveHiRDBTypesLengthsDefaultsAndKeys",
     "SELECT COLUMN_ID, COLUMN_NAME, DATA_TYPE, DATA_LENGTH, LOB_LENGTH, IS_NULLABLE,"
     " DEFAULT_VALUE, PRIMARY_KEY, COLUMN_COMMENT FROM MASTER.SQL_COLUMNS"
     " WHERE TABLE_SCHEMA = 'CTFIX' AND TABLE_NAME = 'ITEM' ORDER BY COLUMN_ID",
     {{"1", "ITEM_ID", "INTEGER", "4", Null, "NO", Null, "Y", Null},
      {"2", "CODE", "CHAR", "6", Null, "NO", "'X00000'", "Y", Null},
      {"3", "LABEL", "VARCHAR", "30", Null, "YES", Null, "N", "名称"},
      {"4", "PRICE", "DECIMAL", "7,2", Null, "YES", "0", "N", Null},
      {"5", "STAMP", "TIMESTAMP", "9", Null, "YES", Null, "N", Null},
      {"6", "PICTURE", "BINARY", Null, "1073741823", "YES", Null, "N", Null},
      {"7", "GRP_ID", "INTEGER", "4", Null, "YES", Null, "N", Null}}},
    {"ColumnsMapEveryBuiltInTypeAndKeepQuotedNames",
     "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH FROM MASTER.SQL_COLUMNS"
     " WHERE TABLE_SCHEMA = 'CTFIX' AND TABLE_NAME = 'Mixed' ORDER BY COLUMN_ID",
     {{"Id", "INTEGER", "4"},
      {"SMALL", "SMALLINT", "2"},
      {"BIG", "BIGINT", "8"},
      {"RATIO", "SMALLFLT", "4"},
      {"WIDE", "FLOAT", "8"},
      {"DAY", "DATE", "4"},
      {"AT", "TIME", "3"},
      {"FLAG", "BOOLEAN", "1"}}},
    {"ColumnsOfViews",
     "SELECT COLUMN_ID, COLUMN_NAME FROM MASTER.SQL_COLUMNS"
     " WHERE TABLE_SCHEMA = 'CTFIX' AND TABLE_NAME = 'V1' ORDER BY COLUMN_ID",
     {{"1", "ITEM_ID"}, {"2", "LABEL"}}},
    {"ColumnsMarkPartitionAndHashKeys",
     "SELECT TABLE_NAME, COLUMN_NAME, DIVIDED_KEY, HASH_KEY FROM MASTER.SQL_COLUMNS"
     " WHERE TABLE_SCHEMA = 'CTFIX' AND TABLE_NAME IN ('PART', 'HASHED')"
     " ORDER BY TABLE_NAME, COLUMN_NAME",
     {{"HASHED", "H", "Y", "Y"}, {"PART", "K", "Y", "N"}, {"PART", "V", "N", "N"}}},
    {"ViewTableUsageNamesTablesViewsAndForeignTables",
     "SELECT VIEW_NAME, BASE_OWNER, BASE_TABLE_NAME, BASE_TYPE FROM MASTER.SQL_VIEW_TABLE_USAGE"
     " WHERE VIEW_SCHEMA = 'CTFIX' ORDER BY VIEW_NAME, BASE_TABLE_NAME",
     {{"Pick", "CTFIX", "Mixed", "R"},
      {"V1", "CTFIX", "ITEM", "R"},
      {"V2", "CTFIX", "GRP", "R"},
      {"V2", "CTFIX", "ITEM", "R"},
      {"V2", "CTFIX", "V1", "V"},
      {"V3", "CTFIX", "V2", "V"},
      {"V_REMOTE", "CTFIX", "REMOTE_ITEM", "F"}}},
    {"IndexesNameConstraintIndexesWithParentheses",
     "SELECT INDEX_NAME, TABLE_NAME, COLUMN_COUNT, UNIQUE_TYPE, CLUSTER_KEY, PRIMARY_KEY,"
     " FREE_AREA, RDAREA_NAME, DIV_IN_SRV FROM MASTER.SQL_INDEXES"
     " WHERE TABLE_SCHEMA = 'CTFIX' ORDER BY INDEX_NAME",
     // An index made without a fill factor shows HiRDB's default free ratio of 30.
     {{"(GRP_PKEY)", "GRP", "1", "U", "N", "Y", "30", "RDUSER01", "N"},
      {"(PK_ITEM)", "ITEM", "2", "U", "N", "Y", "30", "RDUSER01", "N"},
      {"(UQ_GRP_NAME)", "GRP", "1", "U", "N", "N", "30", "RDUSER01", "N"},
      {"IX_ITEM_LABEL", "ITEM", "2", "N", "N", "N", "20", "RDINDX01", "N"},
      {"IX_PART_V", "PART", "1", "N", "N", "N", "30", Null, "Y"}}},
    {"IndexColumnsInKeyOrderWithDirection",
     "SELECT INDEX_NAME, COLUMN_NAME, INDEX_ORDER, ASC_DESC FROM MASTER.SQL_INDEX_COLINF"
     " WHERE TABLE_SCHEMA = 'CTFIX' AND TABLE_NAME = 'ITEM' ORDER BY INDEX_NAME, INDEX_ORDER",
     {{"(PK_ITEM)", "ITEM_ID", "1", "A"},
      {"(PK_ITEM)", "CODE", "2", "A"},
      {"IX_ITEM_LABEL", "LABEL", "1", "A"},
      {"IX_ITEM_LABEL", "PRICE", "2", "D"}}},
    {"IndexColumnsJoinIndexesById",
     "SELECT D.COLUMN_NAME FROM MASTER.SQL_INDEX_COLINF D LEFT JOIN MASTER.SQL_INDEXES H"
     " ON H.INDEX_ID = D.INDEX_ID WHERE H.TABLE_SCHEMA = 'CTFIX' AND H.TABLE_NAME = 'ITEM'"
     " AND H.PRIMARY_KEY = 'Y' ORDER BY D.INDEX_ORDER",
     {{"ITEM_ID"}, {"CODE"}}},
    {"DivTableGivesBoundsPerRDArea",
     "SELECT TABLE_NAME, DIV_NO, RDAREA_NAME, DCOND, DCVALUES, DCVALUES2 FROM MASTER.SQL_DIV_TABLE"
     " WHERE TABLE_SCHEMA = 'CTFIX' ORDER BY TABLE_NAME, DIV_NO",
     {{"HASHED", "1", "RDUSER01", Null, Null, Null},
      {"HASHED", "2", "RDUSER01", Null, Null, Null},
      {"LISTED", "1", "RDLIST01", "=", "A", Null},
      {"LISTED", "2", "RDLIST01", "=", "it's", Null},
      {"LISTED", "3", "RDUSER01", Null, Null, Null},
      {"PART", "1", "RDDATA01", "<", "2024-01-01", Null},
      {"PART", "2", "RDDATA02", Null, Null, Null}}},
    {"DivTypeGivesPartitioningKind",
     "SELECT TABLE_NAME, DIV_TYPE, HASH_NAME FROM MASTER.SQL_DIV_TYPE"
     " WHERE TABLE_SCHEMA = 'CTFIX' ORDER BY TABLE_NAME",
     {{"HASHED", "H", "HASH6"}, {"LISTED", Null, Null}, {"PART", "P", Null}}},
    {"DivIndexListsTheRDAreasOfAPartitionedIndex",
     "SELECT INDEX_NAME, DIV_NO, RDAREA_NAME FROM MASTER.SQL_DIV_INDEX"
     " WHERE TABLE_SCHEMA = 'CTFIX' ORDER BY DIV_NO",
     {{"IX_PART_V", "1", "RDUSER01"}, {"IX_PART_V", "2", "RDUSER01"}}},
    {"TableConstraintsAreCheckAndForeignKeyOnly",
     "SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE, TABLE_SCHEMA, TABLE_NAME"
     " FROM MASTER.SQL_TABLE_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = 'CTFIX'"
     " ORDER BY CONSTRAINT_NAME",
     {{"CK_ITEM_PRICE", "CHECK", "CTFIX", "ITEM"},
      {"CK_NOTE_KIND", "CHECK", "CTFIX", "ITEM_NOTE"},
      {"FK_ITEM_GRP", "FOREIGN KEY", "CTFIX", "ITEM"},
      {"FK_NOTE_ITEM", "FOREIGN KEY", "CTFIX", "ITEM_NOTE"}}},
    {"ReferentialConstraintsGiveOneRowPerColumnPair",
     "SELECT CONSTRAINT_NAME, TABLE_NAME, COLUMN_NAME, COLUMN_COUNT, R_OWNER, R_TABLE_NAME,"
     " R_COLUMN_NAME, DELETE_RULE, UPDATE_RULE FROM MASTER.SQL_REFERENTIAL_CONSTRAINTS"
     " WHERE CONSTRAINT_SCHEMA = 'CTFIX' ORDER BY CONSTRAINT_NAME, COLUMN_ORDER",
     {{"FK_ITEM_GRP", "ITEM", "GRP_ID", "1", "CTFIX", "GRP", "GRP_ID", "CASCADE", "RESTRICT"},
      {"FK_NOTE_ITEM", "ITEM_NOTE", "ITEM_ID", "2", "CTFIX", "ITEM", "ITEM_ID", "RESTRICT",
       "CASCADE"},
      {"FK_NOTE_ITEM", "ITEM_NOTE", "CODE", "2", "CTFIX", "ITEM", "CODE", "RESTRICT", "CASCADE"}}},
    {"KeyColumnUsageInKeyOrder",
     "SELECT CONSTRAINT_NAME, TABLE_NAME, COLUMN_NAME, COLUMN_ORDER"
     " FROM MASTER.SQL_KEYCOLUMN_USAGE WHERE CONSTRAINT_SCHEMA = 'CTFIX'"
     " ORDER BY CONSTRAINT_NAME, COLUMN_ORDER",
     {{"FK_ITEM_GRP", "ITEM", "GRP_ID", "1"},
      {"FK_NOTE_ITEM", "ITEM_NOTE", "ITEM_ID", "1"},
      {"FK_NOTE_ITEM", "ITEM_NOTE", "CODE", "2"}}},
    {"ChecksGiveTheBareCondition",
     "SELECT CONSTRAINT_NAME, TABLE_NAME, CHK_SOURCE FROM MASTER.SQL_CHECKS"
     " WHERE CONSTRAINT_SCHEMA = 'CTFIX' ORDER BY CONSTRAINT_NAME",
     {{"CK_ITEM_PRICE", "ITEM", "price >= 0 AND price < 100000"},
      {"CK_NOTE_KIND", "ITEM_NOTE", "kind IN ('a', 'b')"}}},
    {"CheckColumns",
     "SELECT CONSTRAINT_NAME, TABLE_NAME, COLUMN_NAME FROM MASTER.SQL_CHECK_COLUMNS"
     " WHERE CONSTRAINT_SCHEMA = 'CTFIX' ORDER BY CONSTRAINT_NAME",
     {{"CK_ITEM_PRICE", "ITEM", "PRICE"}, {"CK_NOTE_KIND", "ITEM_NOTE", "KIND"}}},
    {"RoutinesAreProceduresAndFunctions",
     "SELECT ROUTINE_NAME, ROUTINE_TYPE, ROUTINE_BODY, ROUTINE_ADT_OWNER, RETURN_UDT_OWNER,"
     " RETURN_DATA_TYPE, ROUTINE_COMMENT FROM MASTER.SQL_ROUTINES"
     " WHERE ROUTINE_SCHEMA = 'CTFIX' ORDER BY ROUTINE_NAME",
     {{"ADD_TAX", "F", Null, Null, Null, "DECIMAL", "税込"},
      {"BUMP", "P", Null, Null, Null, Null, Null},
      {"LOG_ITEM", "F", Null, Null, Null, "TRIGGER", Null}}},
    {"RoutineParamsInOrderWithModes",
     "SELECT ROUTINE_NAME, PARAMETER_NO, PARAMETER_NAME, PARAMETER_MODE, DATA_TYPE, DATA_LENGTH"
     " FROM MASTER.SQL_ROUTINE_PARAMS WHERE ROUTINE_SCHEMA = 'CTFIX'"
     " ORDER BY ROUTINE_NAME, PARAMETER_NO",
     {{"ADD_TAX", "1", "P_PRICE", "IN", "DECIMAL", Null},
      {"ADD_TAX", "2", "P_RATE", "IN", "INTEGER", "4"},
      {"BUMP", "1", "P_ID", "IN", "INTEGER", "4"},
      {"BUMP", "2", "P_COUNT", "INOUT", "INTEGER", "4"}}},
    {"DatatypesAreCompositeTypesOnly",
     "SELECT TYPE_NAME, SOURCE_NAME, SOURCE_TYPE_ID, N_ATTRIBUTES, TYPE_COMMENT"
     " FROM MASTER.SQL_DATATYPES WHERE TYPE_SCHEMA = 'CTFIX'",
     {{"POINT_T", Null, Null, "2", "点"}}},
    {"DatatypeDescriptorsGiveAttributes",
     "SELECT TYPE_NAME, OBJECT_NAME, ORDINAL_POSITION, ENCAPSULATION_LEVEL, DATA_TYPE,"
     " DATA_LENGTH, NO_SPLIT FROM MASTER.SQL_DATATYPE_DESCRIPTORS WHERE TYPE_SCHEMA = 'CTFIX'"
     " ORDER BY ORDINAL_POSITION",
     {{"POINT_T", "X", "1", "PUBLIC", "DECIMAL", "(5,1)", "N"},
      {"POINT_T", "TAG", "2", "PUBLIC", "VARCHAR", "8", "N"}}},
    {"TriggersLeaveOutTheServersOwn",
     "SELECT TRIGGER_NAME, TABLE_SCHEMA, TABLE_NAME, ACTION_TIME, EVENT, TRIGGER_VALID"
     " FROM MASTER.SQL_TRIGGERS WHERE TRIGGER_SCHEMA = 'CTFIX' ORDER BY TRIGGER_NAME",
     {{"TRG_ITEM_INS", "CTFIX", "ITEM", "B", "INSERT OR DELETE", "N"},
      {"TRG_ITEM_LOG", "CTFIX", "ITEM", "A", "U", "Y"}}},
    {"TriggerDefSourceIsTheWholeStatement",
     "SELECT TRIGGER_NAME, DEF_SOURCE FROM MASTER.SQL_TRIGGER_DEF_SOURCE"
     " WHERE TRIGGER_SCHEMA = 'CTFIX' AND TRIGGER_NAME = 'TRG_ITEM_LOG'",
     {{"TRG_ITEM_LOG", "CREATE TRIGGER trg_item_log AFTER UPDATE OF price, label ON ctfix.item"
                       " FOR EACH ROW EXECUTE FUNCTION ctfix.log_item()"}}},
    {"TriggerUsageNamesTheTablesTheTriggerWrites",
     "SELECT TRIGGER_NAME, TABLE_SCHEMA, BASE_SCHEMA, BASE_TABLE FROM MASTER.SQL_TRIGGER_USAGE"
     " WHERE TRIGGER_SCHEMA = 'CTFIX' ORDER BY TRIGGER_NAME, BASE_TABLE",
     {{"TRG_ITEM_INS", "CTFIX", "CTFIX", "ITEM"},
      {"TRG_ITEM_INS", "CTFIX", "CTFIX", "ITEM_LOG"},
      {"TRG_ITEM_LOG", "CTFIX", "CTFIX", "ITEM"},
      {"TRG_ITEM_LOG", "CTFIX", "CTFIX", "ITEM_LOG"}}},
    {"TriggerColumnsAreTheUpdateOfColumns",
     "SELECT TRIGGER_NAME, TABLE_NAME, COLUMN_NAME FROM MASTER.SQL_TRIGGER_COLUMNS"
     " WHERE TRIGGER_SCHEMA = 'CTFIX' ORDER BY COLUMN_NAME",
     {{"TRG_ITEM_LOG", "ITEM", "LABEL"}, {"TRG_ITEM_LOG", "ITEM", "PRICE"}}},
    {"SequencesWithIdentitySequencesInParentheses",
     "SELECT SEQUENCE_NAME, PUBLIC_USAGE, DATA_TYPE, START_VALUE, MAXIMUM_VALUE, MINIMUM_VALUE,"
     " INCREMENT, CYCLE_OPTION, LOGINTERVAL, RDAREA_NAME FROM MASTER.SQL_SEQUENCES"
     " WHERE SEQUENCE_SCHEMA = 'CTFIX' ORDER BY SEQUENCE_NAME",
     {{"(ITEM_LOG_LOG_ID_SEQ)", "N", "INTEGER", "1", "2147483647", "1", "1", "N", "1",
       "RDUSER01"},
      {"SEQ1", "Y", "INTEGER", "5", "500", "5", "5", "Y", "3", "RDUSER01"},
      // A BIGINT sequence is shown as the DECIMAL that holds it.
      {"SEQ2", "N", "DECIMAL", "1", "9223372036854775807", "1", "1", "N", "1", "RDUSER01"}}},
    {"UsersWithDbaAndSchemaPrivileges",
     "SELECT USER_ID, DBA_PRIVILEGE, SCHEMA_PRIVILEGE FROM MASTER.SQL_USERS"
     " WHERE USER_ID IN ('SCOTT', 'TARO', 'LUMADBA') ORDER BY USER_ID",
     {{"LUMADBA", "Y", "S"}, {"SCOTT", "N", "S"}, {"TARO", "N", "N"}}},
    {"TablePrivilegesIncludeTheOwnersRow",
     "SELECT TABLE_NAME, GRANTOR, GRANTEE, SELECT_PRIVILEGE, INSERT_PRIVILEGE, DELETE_PRIVILEGE,"
     " UPDATE_PRIVILEGE FROM MASTER.SQL_TABLE_PRIVILEGES WHERE TABLE_SCHEMA = 'CTFIX'"
     " AND TABLE_NAME IN ('ITEM', 'V1') ORDER BY TABLE_NAME, GRANTEE",
     {{"ITEM", "SCOTT", "HANAKO", "Y", "Y", "N", "Y"},
      {"ITEM", "SCOTT", "SCOTT", "G", "G", "G", "G"},
      {"V1", "SCOTT", "PUBLIC", "Y", "N", "N", "N"},
      {"V1", "SCOTT", "SCOTT", "G", "G", "G", "G"}}},
    {"RDAreasComeFromTablespacesWithAttributes",
     "SELECT RDAREA_NAME, RDAREA_TYPE, SERVER_NAME FROM MASTER.SQL_RDAREAS"
     " WHERE RDAREA_NAME IN ('RDMAST01', 'RDUSER01', 'RDLIST01', 'RDWORK01')"
     " ORDER BY RDAREA_ID",
     {{"RDMAST01", "M", "sds01   "},
      {"RDUSER01", "U", "sds01   "},
      {"RDLIST01", "A", "sds01   "},
      {"RDWORK01", "W", "sds01   "}}},
    {"RDAreasHaveOneMasterDirectoryAndAFileEach",
     "SELECT (SELECT COUNT(*) FROM MASTER.SQL_RDAREAS WHERE RDAREA_TYPE = 'M'),"
     " (SELECT COUNT(*) FROM MASTER.SQL_RDAREAS R WHERE NOT EXISTS (SELECT 1"
     " FROM MASTER.SQL_PHYSICAL_FILES F WHERE F.RDAREA_NAME = R.RDAREA_NAME))",
     {{"1", "0"}}},
    {"RDAreasCountTheirObjects",
     "SELECT N_TABLE, N_INDEX, N_SEQUENCE FROM MASTER.SQL_RDAREAS WHERE RDAREA_NAME = 'RDLIST01'",
     {{"1", "0", "0"}}},
    {"PhysicalFilesOfTheMasterDirectory",
     "SELECT RDAREA_NAME, PHYSICAL_FILE_NAME, SERVER_NAME FROM MASTER.SQL_PHYSICAL_FILES"
     " WHERE RDAREA_NAME = 'RDMAST01'",
     {{"RDMAST01", "/lumara/rdarea/sys/rdmast01", "sds01   "}}},
    {"ForeignServersWithTheirTables",
     "SELECT FOREIGN_SERVER_NAME, AUTHORIZATION_IDENTIFIER, FOREIGN_SERVER_TYPE,"
     " FOREIGN_SERVER_VERSION, N_FOREIGN_TABLE FROM MASTER.SQL_FOREIGN_SERVERS"
     " WHERE FOREIGN_SERVER_NAME = 'CTFIX_LINK'",
     {{"CTFIX_LINK", "SCOTT", "HIRDB", "10", "1"}}},
};

// CtfixTest supplies openFixture, and TestWithParam feeds one ViewCase per test.
class DictionaryViews : public CtfixTest, public ::testing::TestWithParam<ViewCase>
{
};

TEST_P(DictionaryViews, readsAsTheProgramExpects)
{
    SKIP_WITHOUT_COMPAT_DATABASE();
    const ViewCase &c = GetParam();
    auto db = openFixture();
    EXPECT_EQ(db->rows(QString::fromUtf8(c.sql)), c.expected) << "statement: " << c.sql;
}

// Each case name becomes the test name, so names must stay unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Views, DictionaryViews, ::testing::ValuesIn(ViewCases),
                         [](const ::testing::TestParamInfo<ViewCase> &info) {
                             return std::string(info.param.name);
                         });

// Unquoted upper-case SQL, as the program sends it, folds to the lower-case objects that the
// dictionary shows in upper case; unqualified names land in the user's own schema.
TEST(DictionaryNames, unquotedUpperCaseSqlReachesTheObjectsTheDictionaryNames)
{
    SKIP_WITHOUT_COMPAT_DATABASE();
    auto db = connectAsUser();
    // Expected as the schema name in the dictionary rows, so it must hold the user name exactly as
    // the dictionary shows it.
    const QString user = qEnvironmentVariable("LUMARA_TEST_USER");
    // Removes a table left by an earlier run that stopped before the final drop.
    db->exec(QStringLiteral("DROP TABLE IF EXISTS CTFIX_PROBE"));
    db->exec(QStringLiteral("CREATE TABLE CTFIX_PROBE (A INTEGER, \"Quoted\" INTEGER)"));
    EXPECT_EQ(db->rows(QStringLiteral("SELECT TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME"
                                      " FROM MASTER.SQL_COLUMNS WHERE TABLE_NAME = 'CTFIX_PROBE'"
                                      " ORDER BY COLUMN_ID")),
              (Rows{{user, "CTFIX_PROBE", "A"}, {user, "CTFIX_PROBE", "Quoted"}}));
    // Qualifying the name with the user's schema proves that the unqualified CREATE placed the
    // table there.
    EXPECT_EQ(db->rows(QStringLiteral("SELECT COUNT(*) FROM %1.CTFIX_PROBE").arg(user)),
              (Rows{{"0"}}));
    // The expectations above do not abort the test, so this drop runs even when they fail.
    db->exec(QStringLiteral("DROP TABLE %1.CTFIX_PROBE").arg(user));
}

// --------------------------------------------------------------------------------------------
// Creation and change times, recorded by the event trigger.

struct TimeCase
{
    const char *what;
    const char *sql;
    // Number of digits expected: 14 for every object kind except triggers, which carry 16.
    int length;
};

const TimeCase TimeCases[] = {
    {"table",
     "SELECT CREATE_TIME FROM MASTER.SQL_TABLES WHERE TABLE_SCHEMA = 'CTFIX' AND TABLE_NAME = "
     "'GRP'",
     14},
    {"view",
     "SELECT CREATE_TIME FROM MASTER.SQL_TABLES WHERE TABLE_SCHEMA = 'CTFIX' AND TABLE_NAME = 'V1'",
     14},
    {"index",
     "SELECT CREATE_TIME FROM MASTER.SQL_INDEXES WHERE TABLE_SCHEMA = 'CTFIX' AND INDEX_NAME = "
     "'IX_ITEM_LABEL'",
     14},
    {"constraint index",
     "SELECT CREATE_TIME FROM MASTER.SQL_INDEXES WHERE TABLE_SCHEMA = 'CTFIX' AND INDEX_NAME = "
     "'(PK_ITEM)'",
     14},
    {"check",
     "SELECT CREATE_TIME FROM MASTER.SQL_CHECKS WHERE CONSTRAINT_SCHEMA = 'CTFIX' AND "
     "CONSTRAINT_NAME = 'CK_ITEM_PRICE'",
     14},
    {"foreign key",
     "SELECT CONSTRAINT_TIME FROM MASTER.SQL_REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = "
     "'CTFIX' AND CONSTRAINT_NAME = 'FK_ITEM_GRP'",
     14},
    {"routine",
     "SELECT CREATE_TIME FROM MASTER.SQL_ROUTINES WHERE ROUTINE_SCHEMA = 'CTFIX' AND ROUTINE_NAME "
     "= 'ADD_TAX'",
     14},
    {"type",
     "SELECT CREATE_TIME FROM MASTER.SQL_DATATYPES WHERE TYPE_SCHEMA = 'CTFIX' AND TYPE_NAME = "
     "'POINT_T'",
     14},
    {"trigger",
     "SELECT CREATE_TIME FROM MASTER.SQL_TRIGGERS WHERE TRIGGER_SCHEMA = 'CTFIX' AND TRIGGER_NAME "
     "= 'TRG_ITEM_INS'",
     16},
    {"sequence",
     "SELECT CREATE_TIME FROM MASTER.SQL_SEQUENCES WHERE SEQUENCE_SCHEMA = 'CTFIX' AND "
     "SEQUENCE_NAME = 'SEQ1'",
     14},
    {"server",
     "SELECT CREATE_TIME FROM MASTER.SQL_FOREIGN_SERVERS WHERE FOREIGN_SERVER_NAME = 'CTFIX_LINK'",
     14},
};

class DictionaryTimes : public CtfixTest, public ::testing::Test
{
};

TEST_F(DictionaryTimes, creationTimesAreDigitsWithinTheFixturesLifetime)
{
    SKIP_WITHOUT_COMPAT_DATABASE();
    auto db = openFixture();
    const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    for (const TimeCase &c : TimeCases) {
        const Rows rows = db->rows(QString::fromUtf8(c.sql));
        // ASSERT stops at the first object without exactly one row, because the checks below read
        // rows[0].
        ASSERT_EQ(rows.size(), 1) << c.what << ": " << c.sql;
        const QString time = rows[0][0];
        EXPECT_EQ(time.size(), c.length) << c.what << ": " << time.toStdString();
        EXPECT_TRUE(digits.match(time).hasMatch()) << c.what << ": " << time.toStdString();
        // Only the first 14 digits are compared, so a trigger's two extra digits do not affect the
        // window check. Fixed width makes string order match time order.
        EXPECT_GE(time.left(14), CtfixEnvironment::Start) << c.what;
        EXPECT_LE(time.left(14), CtfixEnvironment::End) << c.what;
    }
}

TEST_F(DictionaryTimes, alterSetsTheChangeTimeAndDropForgetsTheObject)
{
    SKIP_WITHOUT_COMPAT_DATABASE();
    auto db = openFixture();
    const QString times =
        QStringLiteral("SELECT CREATE_TIME, CHANGE_TIME FROM MASTER.SQL_TABLES"
                       " WHERE TABLE_SCHEMA = 'CTFIX' AND TABLE_NAME = 'ALTERED'");
    // Created inside ctfix, so the environment's final schema drop removes it even if the test
    // stops early.
    db->exec(QStringLiteral("CREATE TABLE ctfix.altered (a integer)"));
    const Rows created = db->rows(times);
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created[0][0].size(), 14);
    // Null, not an empty string: a table that has never been altered has no change time yet.
    EXPECT_TRUE(created[0][1].isNull()) << "a new table has no change time";

    // Times have whole seconds: wait for the next one so that the change is later.
    QThread::msleep(1100);
    db->exec(QStringLiteral("ALTER TABLE ctfix.altered ADD COLUMN b integer"));
    const Rows altered = db->rows(times);
    ASSERT_EQ(altered.size(), 1);
    EXPECT_EQ(altered[0][0], created[0][0]) << "ALTER keeps the creation time";
    // Compares the 14-digit strings, which works because both have the same width.
    EXPECT_GT(altered[0][1], altered[0][0]);

    // Read before the drop, because the name no longer resolves to an oid once the table is gone.
    const QString oid =
        db->rows(QStringLiteral("SELECT 'ctfix.altered'::regclass::oid")).value(0).value(0);
    db->exec(QStringLiteral("DROP TABLE ctfix.altered"));
    // The bookkeeping table is the server's own; only the DBA reads it.
    const Rows left = connectAsDba()->rows(
        QStringLiteral("SELECT COUNT(*) FROM lumara_sys.object_times WHERE objid = %1").arg(oid));
    EXPECT_EQ(left, (Rows{{"0"}})) << "times of dropped objects are removed";
}

// --------------------------------------------------------------------------------------------
// Definition texts that the program runs again (re-creating an object from the dictionary).

class DefinitionRoundTrip : public CtfixTest, public ::testing::Test
{
protected:
    // Reads the text, drops the object, runs the text, and reads the text again; all in a
    // transaction that is rolled back, because the other tests read the fixture's objects,
    // their identities and times.
    void recreate(OdbcFetch &db, const QString &read, const QString &drop)
    {
        // Identities are taken before the transaction and compared after the rollback: equal lists
        // show that the old objects and their oids came back.
        const Rows identities = fixtureIdentities(db);
        const Rows before = db.rows(read);
        ASSERT_EQ(before.size(), 1) << read.toStdString();
        db.exec(QStringLiteral("BEGIN"));
        try {
            db.exec(drop);
            // The stored text is run as it stands; an error here throws and skips the comparison.
            db.exec(before[0][0]);
            EXPECT_EQ(db.rows(read), before) << read.toStdString();
        } catch (...) {
            // The transaction is ended before the exception leaves, so the shared connection does
            // not stay in a failed transaction.
            db.exec(QStringLiteral("ROLLBACK"));
            throw;
        }
        db.exec(QStringLiteral("ROLLBACK"));
        EXPECT_EQ(fixtureIdentities(db), identities) << "the fixture was left changed";
    }

private:
    // The object ids of the fixture's relations, routines and triggers: a re-created object
    // gets a new one.
    static Rows fixtureIdentities(OdbcFetch &db)
    {
        // ORDER BY 1, 2 makes the list independent of catalogue scan order, so two calls can be
        // compared row by row.
        return db.rows(QStringLiteral(
            "SELECT 'r', oid::text FROM pg_class WHERE relnamespace = 'ctfix'::regnamespace "
            "UNION ALL SELECT 'p', oid::text FROM pg_proc WHERE pronamespace = "
            "'ctfix'::regnamespace UNION ALL SELECT 't', t.oid::text FROM pg_trigger t JOIN "
            "pg_class c ON c.oid = t.tgrelid WHERE c.relnamespace = 'ctfix'::regnamespace "
            "ORDER BY 1, 2"));
    }
};

TEST_F(DefinitionRoundTrip, viewDefinitionIsARunnableCreateView)
{
    SKIP_WITHOUT_COMPAT_DATABASE();
    auto db = openFixture();
    const QString read = QStringLiteral("SELECT VIEW_DEFINITION FROM MASTER.SQL_VIEWS WHERE "
                                        "VIEW_SCHEMA = 'CTFIX' AND VIEW_NAME = '%1'");
    // The stored text must start with CREATE VIEW, the upper-case schema, the name, AS and a
    // newline.
    EXPECT_TRUE(db->rows(read.arg(QStringLiteral("V3")))
                    .value(0)
                    .value(0)
                    .startsWith(QStringLiteral("CREATE VIEW CTFIX.V3 AS\n")));
    // A mixed-case view name must stay quoted in the text, or running the text again would fold it
    // to lower case.
    EXPECT_TRUE(db->rows(read.arg(QStringLiteral("Pick")))
                    .value(0)
                    .value(0)
                    .startsWith(QStringLiteral("CREATE VIEW CTFIX.\"Pick\" AS\n")));
    // V3 is dropped on its own because no other fixture view depends on it; V2 and V1 have
    // dependents.
    recreate(*db, read.arg(QStringLiteral("V3")), QStringLiteral("DROP VIEW ctfix.v3"));
    recreate(*db, read.arg(QStringLiteral("Pick")), QStringLiteral("DROP VIEW ctfix.\"Pick\""));
}

TEST_F(DefinitionRoundTrip, triggerAndRoutineSourcesAreRunnableStatements)
{
    SKIP_WITHOUT_COMPAT_DATABASE();
    auto db = openFixture();
    // Dropping the trigger leaves its function log_item in place, so the stored text can create
    // the trigger again.
    recreate(*db,
             QStringLiteral("SELECT DEF_SOURCE FROM MASTER.SQL_TRIGGER_DEF_SOURCE"
                            " WHERE TRIGGER_SCHEMA = 'CTFIX' AND TRIGGER_NAME = 'TRG_ITEM_LOG'"),
             QStringLiteral("DROP TRIGGER trg_item_log ON ctfix.item"));
    recreate(*db,
             QStringLiteral("SELECT DEF_SOURCE FROM MASTER.SQL_ROUTINES"
                            " WHERE ROUTINE_SCHEMA = 'CTFIX' AND ROUTINE_NAME = 'BUMP'"),
             QStringLiteral("DROP PROCEDURE ctfix.bump"));
}

// --------------------------------------------------------------------------------------------
// HiRDB scalar functions, reached unqualified by an ordinary user.

struct FunctionCase
{
    const char *expression;
    // A QString rather than a pointer, so that a case can expect Null.
    QString expected;
};

// Text in a format that is not a pattern is copied unchanged. NN reads and prints the two digits
// after the seconds. A blank or NULL input to TIMESTAMP_FORMAT gives Null all the way through.
const FunctionCase FunctionCases[] = {
    {"VARCHAR_FORMAT(TIMESTAMP_FORMAT('20240102130405', 'YYYYMMDDHHMISS'), 'YYYY/MM/DD HH:MI:SS')",
     "2024/01/02 13:04:05"},
    {"VARCHAR_FORMAT(TIMESTAMP_FORMAT('2024010213040512', 'YYYYMMDDHHMISSNN'),"
     " 'YYYY/MM/DD HH:MI:SS.NN')",
     "2024/01/02 13:04:05.12"},
    {"VARCHAR_FORMAT(TIMESTAMP '2024-12-31 23:59:58', 'YYYYMMDD')", "20241231"},
    {"VARCHAR_FORMAT(TIMESTAMP '2024-03-04 05:06:07', 'DD.MM.YYYY at HH24 Uhr')",
     "04.03.2024 at 05 Uhr"},
    {"VARCHAR_FORMAT(DATE '2024-02-29', 'YYYY/MM/DD')", "2024/02/29"},
    {"VARCHAR_FORMAT(TIMESTAMP_FORMAT('  ', 'YYYYMMDDHHMISS'), 'YYYY')", Null},
    {"VARCHAR_FORMAT(TIMESTAMP_FORMAT(NULL, 'YYYYMMDDHHMISS'), 'YYYY')", Null},
};

TEST(DictionaryFunctions, formatFunctionsWorkUnqualifiedForAnyUser)
{
    SKIP_WITHOUT_COMPAT_DATABASE();
    // Connects as the ordinary user and calls each function without a schema, so this fails if the
    // functions are not reachable by name alone.
    auto db = connectAsUser();
    for (const FunctionCase &c : FunctionCases) {
        // Each expression runs as a bare SELECT that must return one row with one column.
        const QString sql = QStringLiteral("SELECT ") + QString::fromUtf8(c.expression);
        EXPECT_EQ(db->rows(sql), (Rows{{c.expected}})) << "statement: " << sql.toStdString();
    }
}

} // namespace
