/*
 * Drives the table DDL builders through parameterised gtest cases. Each case starts from the
 * loaded SCOTT.ACCOUNTS definition, applies one change to a copy, and compares the generated
 * statement lines with an exact expected list. CREATE cases vary both the definition and the
 * options. ALTER cases check that in-place edits give only ALTER and COMMENT lines while
 * NeedsRecreate stays false, and recreate cases pin which edits force a rebuild. Further tests
 * cover backup naming by byte length, copy and row-copy SQL, grants, drops, and the checks on
 * columns, defaults, length text and storage that run before a compile; every test builds its own
 * data.
 */
#include "editors/tablecompile.h"
#include "editors/tableddl.h"

#include "qtprint.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Converts each UTF-8 literal to a QString in order, so expected lines holding non-ASCII text
// compare equal to the builders' QStringList output.
QStringList L(std::initializer_list<const char *> lines)
{
    QStringList out;
    for (const char *line : lines)
        out.append(QString::fromUtf8(line));
    return out;
}

// The defaults give a nullable, non-key column with empty default and comment and ordinal 0.
// Length text is passed through as written, so "40", "(40)" and "12,2" each reach the builders
// unchanged.
TableColumnRow col(const char *name, const char *type, const char *length, bool notNull = false,
                   const char *def = "", const char *comment = "", bool key = false,
                   int ordinal = 0)
{
    TableColumnRow c;
    c.Name = QString::fromUtf8(name);
    c.DataType = QString::fromUtf8(type);
    c.Length = QString::fromUtf8(length);
    c.NotNull = notNull;
    c.Default = QString::fromUtf8(def);
    c.Comment = QString::fromUtf8(comment);
    c.PrimaryKey = key;
    c.Ordinal = ordinal;
    return c;
}

// SCOTT.ACCOUNTS as loaded: four columns, a check and a two-column foreign key.
TableDefinition loadedAccounts()
{
    // Serves as both the loaded and the current side: tests copy it and then edit the copy, so any
    // difference the builders see comes from that edit alone.
    TableDefinition d;
    d.Schema = QStringLiteral("SCOTT");
    d.Name = QStringLiteral("ACCOUNTS");
    d.Comment = QStringLiteral("口座");
    // ID is the only key column and OPENED has no comment, so CREATE output lists PRIMARY KEY (ID)
    // and comments only on the table, ID and BALANCE; the apostrophe in BALANCE's comment
    // exercises quote doubling.
    d.Columns = {col("ID", "INTEGER", "", true, "", "番号", true, 1),
                 col("NAME", "VARCHAR", "40", true, "'?'", "", false, 2),
                 col("BALANCE", "DECIMAL", "12,2", false, "0", "O'Neil", false, 3),
                 col("OPENED", "TIMESTAMP", "6", false, "", "", false, 4)};
    // The fourth field is true for CK_BAL and FK_BR and false for CK_OFF, and the storageOff
    // output carries only the first two constraints.
    d.Constraints = {{QStringLiteral("CK_BAL"), QStringLiteral("CHECK"),
                      QStringLiteral("(BALANCE >= 0)"), true, QString()},
                     {QStringLiteral("FK_BR"), QStringLiteral("FOREIGN KEY"),
                      QStringLiteral("(BR, SUB) REFERENCES SCOTT.BRANCH ON DELETE CASCADE"), true,
                      QStringLiteral("SCOTT")},
                     {QStringLiteral("CK_OFF"), QStringLiteral("CHECK"), QStringLiteral("(ID > 0)"),
                      false, QString()}};
    return d;
}

// The trailing dot lets the prefix be joined straight to the table name, giving SCOTT.ACCOUNTS;
// with storage clauses off, storage fields set by a case do not reach the output.
TableDdlOptions plainOptions()
{
    TableDdlOptions o;
    o.SchemaPrefix = QStringLiteral("SCOTT.");
    o.StorageClauses = false;
    return o;
}

// ---- CREATE ----

struct CreateCase
{
    // Also used as the gtest instance name, so it must be unique and a valid identifier.
    const char *name;
    // Edits the current definition and the options before the builder runs; the loaded definition
    // is never passed to it.
    std::function<void(TableDefinition &, TableDdlOptions &)> change;
    // The complete statement list, including the ";" separator lines.
    QStringList expected;
};

class CreateCases : public ::testing::TestWithParam<CreateCase>
{
};

TEST_P(CreateCases, exactStatementLines)
{
    // Kept untouched so MakeCreateDDL receives the original as its first argument and the edited
    // copy as its second.
    TableDefinition loaded = loadedAccounts();
    TableDefinition current = loaded;
    TableDdlOptions opts = plainOptions();
    GetParam().change(current, opts);
    EXPECT_EQ(MakeCreateDDL(loaded, current, opts), GetParam().expected);
}

// The comment statements the loaded table yields, each followed by its own ";" line; O'Neil comes
// out with the quote doubled.
const QStringList kAccountsComments =
    L({"COMMENT ON TABLE SCOTT.ACCOUNTS IS '口座'", ";",
       "COMMENT ON COLUMN SCOTT.ACCOUNTS.ID IS '番号'", ";",
       "COMMENT ON COLUMN SCOTT.ACCOUNTS.BALANCE IS 'O''Neil'", ";"});

// Comments follow the CREATE statement's closing ";", so they are appended after the case's table
// lines.
QStringList withComments(QStringList lines)
{
    return lines + kAccountsComments;
}

// The trailing lambda names each instance after its name field, so test output reads e.g.
// CreateCases.exactStatementLines/storageOff.
INSTANTIATE_TEST_SUITE_P(
    TableDdl, CreateCases,
    ::testing::Values(CreateCase{"storageOff",
                                 [](TableDefinition &d, TableDdlOptions &) {
                                     // Storage fields are filled but StorageClauses stays false,
                                     // so none of these areas appear; the output also shows
                                     // DEFAULT written before NOT NULL and the key gathered into a
                                     // PRIMARY KEY line.
                                     d.Storage.RdArea = QStringLiteral("RDDATA01");
                                     d.Storage.RdAreaPk = QStringLiteral("RDINDX01");
                                     d.Storage.PctFree = QStringLiteral("20");
                                 },
                                 withComments(L(
                                     {"CREATE TABLE SCOTT.ACCOUNTS", " (",
                                      "    ID                             INTEGER NOT NULL,",
                                      "    NAME                           VARCHAR(40) DEFAULT '?' "
                                      "NOT NULL,",
                                      "    BALANCE                        DECIMAL(12,2) DEFAULT 0,",
                                      "    OPENED                         TIMESTAMP(6),",
                                      "    PRIMARY KEY (ID) ,",
                                      "    CONSTRAINT CK_BAL CHECK (BALANCE >= 0),",
                                      "    CONSTRAINT FK_BR FOREIGN KEY (BR, SUB) REFERENCES "
                                      "SCOTT.BRANCH ON DELETE CASCADE",
                                      " )", ";"}))},
                      CreateCase{
                          "standardStorageWithPctFreeAndLockPage",
                          [](TableDefinition &d, TableDdlOptions &o) {
                              // With storage clauses on and no constraints, the key line gets an
                              // IN clause: lowercase rdindx is double-quoted while RDDATA01 is
                              // not. Table clauses follow in the order IN, INSERT ONLY, PCTFREE =
                              // (free,used), LOCK PAGE.
                              o.StorageClauses = true;
                              d.Constraints.clear();
                              d.Storage.RdArea = QStringLiteral("RDDATA01");
                              d.Storage.RdAreaPk = QStringLiteral("rdindx");
                              d.Storage.PctFree = QStringLiteral("20");
                              d.Storage.PctUsed = QStringLiteral("5");
                              d.Storage.LockUnit = luPage;
                              d.Storage.InsertOnly = true;
                          },
                          withComments(
                              L({"CREATE TABLE SCOTT.ACCOUNTS", " (",
                                 "    ID                             INTEGER NOT NULL,",
                                 "    NAME                           VARCHAR(40) DEFAULT '?' NOT "
                                 "NULL,",
                                 "    BALANCE                        DECIMAL(12,2) DEFAULT 0,",
                                 "    OPENED                         TIMESTAMP(6),",
                                 "    PRIMARY KEY (ID) IN  (\"rdindx\") ", " )", " IN RDDATA01",
                                 " INSERT ONLY", " PCTFREE = (20,5)", " LOCK PAGE", ";"}))},
                      CreateCase{"defaultRatiosGiveNoPctFree",
                                 [](TableDefinition &d, TableDdlOptions &o) {
                                     // PctFree 30 with PctUsed 10 yields no PCTFREE line at all,
                                     // SegmentReuse with no size gives a bare SEGMENT REUSE, and
                                     // luNone gives WITHOUT ROLLBACK.
                                     o.StorageClauses = true;
                                     d.Constraints.clear();
                                     d.Columns = {
                                         col("ID", "INTEGER", "", false, "", "", false, 1)};
                                     d.Comment.clear();
                                     d.Storage.PctFree = QStringLiteral("30");
                                     d.Storage.PctUsed = QStringLiteral("10");
                                     d.Storage.SegmentReuse = true;
                                     d.Storage.LockUnit = luNone;
                                 },
                                 L({"CREATE TABLE SCOTT.ACCOUNTS", " (",
                                    "    ID                             INTEGER", " )",
                                    " SEGMENT REUSE", " WITHOUT ROLLBACK", ";"})},
                      CreateCase{"pageRatioOnly",
                                 [](TableDefinition &d, TableDdlOptions &o) {
                                     // PctFree is left empty and PctUsed is 15, giving "PCTFREE =
                                     // (,15)" with the first slot blank; the size 100 is appended
                                     // to SEGMENT REUSE, and the lock unit left as constructed
                                     // adds no lock line.
                                     o.StorageClauses = true;
                                     d.Constraints.clear();
                                     d.Columns = {
                                         col("ID", "INTEGER", "", false, "", "", false, 1)};
                                     d.Comment.clear();
                                     d.Storage.PctUsed = QStringLiteral("15");
                                     d.Storage.SegmentReuse = true;
                                     d.Storage.SegmentReuseSize = QStringLiteral("100");
                                 },
                                 L({"CREATE TABLE SCOTT.ACCOUNTS", " (",
                                    "    ID                             INTEGER", " )",
                                    " PCTFREE = (,15)", " SEGMENT REUSE 100", ";"})},
                      CreateCase{"boundaryPartitions",
                                 [](TableDefinition &d, TableDdlOptions &o) {
                                     // The partition with an empty area name is dropped outright,
                                     // bound 150 included, and the MAXVALUE entry is written as
                                     // its area alone; this clause has no leading space, unlike
                                     // the other table clauses.
                                     o.StorageClauses = true;
                                     d.Constraints.clear();
                                     d.Columns = {
                                         col("ID", "INTEGER", "", false, "", "", false, 1)};
                                     d.Comment.clear();
                                     d.Storage.Kind = skBoundary;
                                     d.Storage.PartitionColumn = QStringLiteral("ID");
                                     d.Storage.Partitions = {
                                         {QStringLiteral("RD1"), QStringLiteral("100")},
                                         {QStringLiteral(""), QStringLiteral("150")},
                                         {QStringLiteral("RD2"), QStringLiteral("200")},
                                         {QStringLiteral("RD3"), QStringLiteral("MAXVALUE")}};
                                 },
                                 L({"CREATE TABLE SCOTT.ACCOUNTS", " (",
                                    "    ID                             INTEGER", " )",
                                    "PARTITIONED BY ID IN ( (RD1) 100 , (RD2) 200 , (RD3))", ";"})},
                      CreateCase{"hashPartitions",
                                 [](TableDefinition &d, TableDdlOptions &o) {
                                     // FixHash adds FIX before HASH. The comma-separated column
                                     // text is split and rejoined with ", ", lowercase code gets
                                     // double quotes, and the areas are joined with no spaces.
                                     o.StorageClauses = true;
                                     d.Constraints.clear();
                                     d.Columns = {
                                         col("ID", "INTEGER", "", false, "", "", false, 1)};
                                     d.Comment.clear();
                                     d.Storage.Kind = skHash;
                                     d.Storage.FixHash = true;
                                     d.Storage.HashFunction = QStringLiteral("HASH6");
                                     d.Storage.PartitionColumn = QStringLiteral("ID,code");
                                     d.Storage.Partitions = {{QStringLiteral("RD1"), QString()},
                                                             {QStringLiteral("RD2"), QString()}};
                                 },
                                 L({"CREATE TABLE SCOTT.ACCOUNTS", " (",
                                    "    ID                             INTEGER", " )",
                                    " FIX HASH HASH6 BY ID, \"code\" IN (RD1,RD2)", ";"})},
                      CreateCase{"keyRange",
                                 [](TableDefinition &d, TableDdlOptions &o) {
                                     // Each pair is written as (area) followed by its condition;
                                     // the empty condition leaves "(RD2) " with a trailing space.
                                     o.StorageClauses = true;
                                     d.Constraints.clear();
                                     d.Columns = {
                                         col("ID", "INTEGER", "", false, "", "", false, 1)};
                                     d.Comment.clear();
                                     d.Storage.Kind = skKeyRange;
                                     d.Storage.KeyRanges = {
                                         {QStringLiteral("RD1"), QStringLiteral("ID < 10")},
                                         {QStringLiteral("RD2"), QString()}};
                                 },
                                 L({"CREATE TABLE SCOTT.ACCOUNTS", " (",
                                    "    ID                             INTEGER", " )",
                                    " IN ((RD1)ID < 10,(RD2) ) ", ";"})},
                      CreateCase{"matrixOnLinesOfItsOwn",
                                 [](TableDefinition &d, TableDdlOptions &o) {
                                     // Empty dimension values are dropped, so each dimension lists
                                     // one value, and DAY comes out quoted while ID does not. The
                                     // empty area entry does not appear; the four named areas come
                                     // out as two groups of two.
                                     o.StorageClauses = true;
                                     d.Constraints.clear();
                                     d.Columns = {
                                         col("ID", "INTEGER", "", false, "", "", false, 1)};
                                     d.Comment.clear();
                                     d.Storage.Kind = skMatrix;
                                     d.Storage.Matrix1Column = QStringLiteral("ID");
                                     d.Storage.Matrix1Values = {QStringLiteral("10"), QString()};
                                     d.Storage.Matrix2Column = QStringLiteral("DAY");
                                     d.Storage.Matrix2Values = {QStringLiteral("'2024-01-01'"),
                                                                QString()};
                                     d.Storage.MatrixRdAreas = {
                                         QStringLiteral("R1"), QStringLiteral("R2"), QString(),
                                         QStringLiteral("R3"), QStringLiteral("R4")};
                                 },
                                 L({"CREATE TABLE SCOTT.ACCOUNTS", " (",
                                    "    ID                             INTEGER", " )",
                                    " PARTITIONED BY MULTIDIM( ", " ID ((10)), ",
                                    " \"DAY\" (('2024-01-01')) ", " ) IN ( (R1,R2),(R3,R4) ) ", ";"})},
                      CreateCase{"fixTableEmptiedDefaultAndLongName",
                                 [](TableDefinition &d, TableDdlOptions &o) {
                                     // With an empty prefix the name stands bare, and Fix adds FIX
                                     // to CREATE. ID, whose loaded default was also empty, gets no
                                     // DEFAULT clause, while NAME (loaded default '?' now cleared)
                                     // and the column absent from the loaded definition both get
                                     // DEFAULT NULL. The length "(40)" does not gain a second pair
                                     // of parentheses, and the 31-character name is followed by a
                                     // single space.
                                     o.SchemaPrefix.clear();
                                     d.Fix = true;
                                     d.Constraints.clear();
                                     d.Comment.clear();
                                     d.Columns = {
                                         col("ID", "INTEGER", "", false, "", "", false, 1),
                                         col("NAME", "VARCHAR", "(40)", false, "", "", false, 2),
                                         col("A_VERY_LONG_COLUMN_NAME_OF_31CH", "CHAR", "1")};
                                 },
                                 L({"CREATE FIX TABLE ACCOUNTS", " (",
                                    "    ID                             INTEGER,",
                                    "    NAME                           VARCHAR(40) DEFAULT NULL ,",
                                    "    A_VERY_LONG_COLUMN_NAME_OF_31CH CHAR(1) DEFAULT NULL ",
                                    " )", ";"})}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- ALTER ----

struct AlterCase
{
    // Also the gtest instance name.
    const char *name;
    // Edits only the current definition; options are always plainOptions.
    std::function<void(TableDefinition &)> change;
    // Empty when no statement should be produced.
    QStringList expected;
};

class AlterCases : public ::testing::TestWithParam<AlterCase>
{
};

// Each ALTER case must also be one that NeedsRecreate rejects, so the two builders stay consistent
// for edits made in place.
TEST_P(AlterCases, inPlaceChangesOnlyAndNoRecreate)
{
    const TableDefinition loaded = loadedAccounts();
    TableDefinition current = loaded;
    GetParam().change(current);
    // Default-constructed facts, so only the column differences decide.
    EXPECT_FALSE(NeedsRecreate(loaded, current, {}));
    EXPECT_EQ(MakeAlterDDL(loaded, current, plainOptions()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    TableDdl, AlterCases,
    ::testing::Values(
        AlterCase{"renameThenDefaultByNewName",
                  [](TableDefinition &d) {
                      // The rename is emitted first and the default change then names FULL_NAME,
                      // because NAME no longer exists once the rename has run.
                      d.Columns[1].Name = QStringLiteral("FULL_NAME");
                      // A changed default gives SET DEFAULT followed by the literal and a trailing
                      // space; the next case shows a cleared default giving DROP DEFAULT instead.
                      d.Columns[1].Default = QStringLiteral("'-'");
                  },
                  L({"ALTER TABLE SCOTT.ACCOUNTS RENAME COLUMN FROM NAME TO FULL_NAME", ";",
                     "ALTER TABLE SCOTT.ACCOUNTS CHANGE FULL_NAME SET DEFAULT '-' ", ";"})},
        AlterCase{"clearedDefaultDrops", [](TableDefinition &d) { d.Columns[2].Default.clear(); },
                  L({"ALTER TABLE SCOTT.ACCOUNTS CHANGE BALANCE DROP DEFAULT ", ";"})},
        AlterCase{"columnCommentOnly",
                  [](TableDefinition &d) { d.Columns[3].Comment = QStringLiteral("開設日"); },
                  L({"COMMENT ON COLUMN SCOTT.ACCOUNTS.OPENED IS '開設日'", ";"})},
        AlterCase{"emptiedCommentAndTableComment",
                  [](TableDefinition &d) {
                      // A cleared comment still yields a statement, IS '', rather than being
                      // skipped; column comments come before the table comment.
                      d.Columns[0].Comment.clear();
                      // The apostrophe is doubled inside the literal: 'it''s'.
                      d.Comment = QStringLiteral("it's");
                  },
                  L({"COMMENT ON COLUMN SCOTT.ACCOUNTS.ID IS ''", ";",
                     "COMMENT ON TABLE SCOTT.ACCOUNTS IS 'it''s'", ";"})},
        AlterCase{"addedColumnAtTheEnd",
                  [](TableDefinition &d) {
                      // An added column is written as ADD with the lowercase name quoted and
                      // padded, a space before the length text, and NOT NULL before DEFAULT, the
                      // reverse of the CREATE order; its comment follows as a separate statement.
                      // Without a default, DEFAULT NULL is written.
                      d.Columns.append(col("memo", "VARCHAR", "(100)", true, "'x'", "メモ"));
                  },
                  L({"ALTER TABLE SCOTT.ACCOUNTS ADD \"memo\"                          VARCHAR "
                     "(100) NOT NULL DEFAULT 'x' ",
                     ";", "COMMENT ON COLUMN SCOTT.ACCOUNTS.\"memo\" IS 'メモ'", ";"})},
        AlterCase{"addedColumnWithoutDefault",
                  [](TableDefinition &d) { d.Columns.append(col("NOTE", "DATE", "")); },
                  L({"ALTER TABLE SCOTT.ACCOUNTS ADD NOTE                            DATE "
                     "DEFAULT NULL ",
                     ";"})},
        AlterCase{"nothingChanged", [](TableDefinition &) {}, QStringList()}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- the decision ----

struct RecreateCase
{
    // Also the gtest instance name.
    const char *name;
    // May edit the current definition, set facts, or both.
    std::function<void(TableDefinition &, RecreateFacts &)> change;
    // True when the table must be rebuilt rather than altered.
    bool expected;
};

class RecreateCases : public ::testing::TestWithParam<RecreateCase>
{
};

TEST_P(RecreateCases, decidesBetweenAlterAndRecreate)
{
    const TableDefinition loaded = loadedAccounts();
    TableDefinition current = loaded;
    // Default facts must mean no reason to rebuild, which the unchanged case checks.
    RecreateFacts facts;
    GetParam().change(current, facts);
    EXPECT_EQ(NeedsRecreate(loaded, current, facts), GetParam().expected);
}

// Any set fact forces a rebuild, as does any reorder, insert, delete, or change of type, length,
// NOT NULL or key flag. Default and comment edits do not; one column appended at the end does not,
// but two do.
INSTANTIATE_TEST_SUITE_P(
    TableDdl, RecreateCases,
    ::testing::Values(
        RecreateCase{"unchanged", [](TableDefinition &, RecreateFacts &) {}, false},
        RecreateCase{"newTable", [](TableDefinition &, RecreateFacts &f) { f.IsNew = true; }, true},
        RecreateCase{"sourcePage", [](TableDefinition &, RecreateFacts &f) { f.SourcePage = true; },
                     true},
        RecreateCase{"storageChanged",
                     [](TableDefinition &, RecreateFacts &f) { f.StorageChanged = true; }, true},
        RecreateCase{"movedUp",
                     [](TableDefinition &d, RecreateFacts &) { d.Columns.swapItemsAt(1, 2); },
                     true},
        RecreateCase{"insertedInTheMiddle",
                     [](TableDefinition &d, RecreateFacts &) {
                         // Shifts NAME, BALANCE and OPENED one place later, so each is now at a
                         // different position.
                         d.Columns.insert(1, col("X", "INTEGER", ""));
                     },
                     true},
        RecreateCase{"deletedInTheMiddle",
                     [](TableDefinition &d, RecreateFacts &) { d.Columns.removeAt(1); }, true},
        RecreateCase{"deletedAtTheEnd",
                     [](TableDefinition &d, RecreateFacts &) { d.Columns.removeLast(); }, true},
        RecreateCase{"typeChanged",
                     [](TableDefinition &d, RecreateFacts &) {
                         // ID's type differs from its loaded type.
                         d.Columns[0].DataType = QStringLiteral("SMALLINT");
                     },
                     true},
        RecreateCase{"lengthChanged",
                     [](TableDefinition &d, RecreateFacts &) {
                         // BALANCE's length goes from 12,2 to 14,2 with its name unchanged.
                         d.Columns[2].Length = QStringLiteral("14,2");
                     },
                     true},
        RecreateCase{"notNullChanged",
                     [](TableDefinition &d, RecreateFacts &) { d.Columns[3].NotNull = true; },
                     true},
        RecreateCase{"keyFlagChanged",
                     [](TableDefinition &d, RecreateFacts &) { d.Columns[1].PrimaryKey = true; },
                     true},
        RecreateCase{"renamedWithNewType",
                     [](TableDefinition &d, RecreateFacts &) {
                         // Unlike lengthChanged, the length change comes with a rename here, and
                         // the expected result is false.
                         d.Columns[1].Name = QStringLiteral("N");
                         d.Columns[1].Length = QStringLiteral("80");
                     },
                     false},
        RecreateCase{"defaultAndComment",
                     [](TableDefinition &d, RecreateFacts &) {
                         // Default and comment changes are the kind MakeAlterDDL handles in place.
                         d.Columns[1].Default.clear();
                         d.Columns[1].Comment = QStringLiteral("c");
                     },
                     false},
        RecreateCase{
            "addedAtTheEnd",
            [](TableDefinition &d, RecreateFacts &) { d.Columns.append(col("X", "INTEGER", "")); },
            false},
        RecreateCase{"twoAddedAtTheEnd",
                     [](TableDefinition &d, RecreateFacts &) {
                         // One appended column stays on the alter path; a second one switches the
                         // result to a rebuild.
                         d.Columns.append(col("X", "INTEGER", ""));
                         d.Columns.append(col("Y", "INTEGER", ""));
                     },
                     true}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- backup and copies ----

TEST(TableDdl, backupNameCutToItsByteLength)
{
    // The timestamp supplies the suffix: "_" then ten digits from month, day, hour, minute and
    // second, 11 characters in all, which leaves 19 bytes for the table name under the 30-byte
    // limit.
    const QDateTime t(QDate(2026, 3, 4), QTime(5, 6, 7));
    struct Case
    {
        // The source table name and the exact backup name expected from it.
        QString table, expected;
    } cases[] = {
        {QStringLiteral("ACCOUNTS"), QStringLiteral("ACCOUNTS_0304050607")},
        {QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"),
         QStringLiteral("ABCDEFGHIJKLMNOPQRS_0304050607")},
        // 18 bytes of ASCII, then a double-byte character that would end at byte 20.
        {QStringLiteral("ABCDEFGHIJKLMNOPQR商品"), QStringLiteral("ABCDEFGHIJKLMNOPQR_0304050607")},
        {QStringLiteral("ABCDEFGHIJKLMNOPQ商品"), QStringLiteral("ABCDEFGHIJKLMNOPQ商_0304050607")},
        {QStringLiteral("ｶﾀｶﾅABCDEFGHIJKLMNOPQ"), QStringLiteral("ｶﾀｶﾅABCDEFGHIJKLMNO_0304050607")},
    };
    // Worked cuts: 25 letters keep 19 (A to S); 18 letters plus a two-byte character would need 20
    // bytes, so the character is dropped; 17 letters plus one two-byte character fit in exactly
    // 19; the four half-width katakana count one byte each, so 15 letters follow them.
    for (const Case &c : cases) {
        const QString name = BackupTableName(c.table, t);
        EXPECT_EQ(name, c.expected) << c.table.toStdString();
        // Checked apart from the expected string, so the 30-byte limit holds even if an expected
        // value were mistyped.
        EXPECT_LE(NameByteLength(name), 30);
    }
}

TEST(TableDdl, backupCopyKeepsFullTypes)
{
    // The last field false on ID gives NOT NULL; true gives nothing. BINARY takes its length from
    // the fifth field, TIMESTAMP 10 becomes TIMESTAMP(6) while 7 becomes bare TIMESTAMP, and
    // "(30)" is not wrapped twice.
    const std::vector<DictionaryColumn> columns{
        {1, QStringLiteral("ID"), QStringLiteral("INTEGER"), QStringLiteral("4"), QString(), false},
        {2, QStringLiteral("AMOUNT"), QStringLiteral("DECIMAL"), QStringLiteral("15,3"), QString(),
         true},
        {3, QStringLiteral("AT"), QStringLiteral("TIMESTAMP"), QStringLiteral("10"), QString(),
         true},
        {4, QStringLiteral("AT2"), QStringLiteral("TIMESTAMP"), QStringLiteral("7"), QString(),
         true},
        {5, QStringLiteral("Name"), QStringLiteral("MVARCHAR"), QStringLiteral("(30)"), QString(),
         true},
        {6, QStringLiteral("IMG"), QStringLiteral("BINARY"), QString(), QStringLiteral("2000"),
         true},
    };
    // Columns are joined as " ," with no line breaks; AMOUNT, AT and Name are double-quoted while
    // ID, AT2 and IMG are not.
    EXPECT_EQ(CopyTableCreateSQL(QStringLiteral("SCOTT"), QStringLiteral("T_0101000000"), columns),
              QStringLiteral("CREATE TABLE SCOTT.T_0101000000(ID INTEGER NOT NULL ,\"AMOUNT\" "
                             "DECIMAL(15,3) ,\"AT\" TIMESTAMP(6) ,AT2 TIMESTAMP ,\"Name\" "
                             "MVARCHAR(30) ,IMG BINARY(2000) )"));
    // The second argument is the table read from and the third the one inserted into; "t b" holds
    // a space and is double-quoted.
    EXPECT_EQ(
        CopyTableInsertSQL(QStringLiteral("SCOTT"), QStringLiteral("T"), QStringLiteral("t b")),
        QStringLiteral("INSERT INTO SCOTT.\"t b\" ( SELECT * FROM SCOTT.T )"));
}

TEST(TableDdl, rowCopyPairsGridNamesWithDictionaryColumns)
{
    TableDefinition current = loadedAccounts();
    current.Columns[1].Name = QStringLiteral("FULL_NAME"); // renamed: filled from its old name
    current.Columns.removeAt(2);                           // removed: not copied
    current.Columns.insert(0, col("NEW", "INTEGER", ""));  // new: takes its default
    // Only ordinals and names matter to the row copy, so the other fields are left empty.
    const std::vector<DictionaryColumn> dict{{1, QStringLiteral("ID"), {}, {}, {}, true},
                                             {2, QStringLiteral("NAME"), {}, {}, {}, true},
                                             {3, QStringLiteral("BALANCE"), {}, {}, {}, true},
                                             {4, QStringLiteral("OPENED"), {}, {}, {}, true}};
    // The renamed row keeps ordinal 2, which the dictionary gives as NAME, so FULL_NAME is filled
    // from NAME. NEW has ordinal 0 and matches nothing, and the dictionary's BALANCE has no grid
    // row, so neither appears.
    EXPECT_EQ(
        MakeRowCopyDDL(current, dict, QStringLiteral("ACCOUNTS_0304050607"), QStringLiteral(";")),
        L({"INSERT INTO SCOTT.ACCOUNTS", "  (ID, FULL_NAME, OPENED)",
           "  SELECT ID, NAME, OPENED FROM SCOTT.ACCOUNTS_0304050607", ";"}));
    // A definition with no column matching the dictionary gives an empty list, not an INSERT with
    // an empty column list.
    TableDefinition fresh;
    fresh.Columns = {col("X", "INTEGER", "")};
    EXPECT_TRUE(MakeRowCopyDDL(fresh, dict, QStringLiteral("B"), QStringLiteral(";")).isEmpty());
}

TEST(TableDdl, grantsOnlyWhatWasGrantedAndDrop)
{
    // Flags follow the grantee in the order SELECT, INSERT, DELETE, UPDATE; only Y grants, and the
    // trailing space in "Y " still counts. The row of G flags yields no statement.
    const std::vector<TableGrantRow> rows{
        {QStringLiteral("SCOTT"), QStringLiteral("G"), QStringLiteral("G"), QStringLiteral("G"),
         QStringLiteral("G")},
        {QStringLiteral("HANAKO"), QStringLiteral("Y"), QStringLiteral("N"), QStringLiteral("Y"),
         QStringLiteral("Y")},
        {QStringLiteral("PUBLIC"), QStringLiteral("Y "), QStringLiteral("N"), QStringLiteral("N"),
         QStringLiteral("N")},
        {QStringLiteral("o'brien"), QStringLiteral("N"), QStringLiteral("Y"), QStringLiteral("N"),
         QStringLiteral("N")},
    };
    // Privileges are joined by commas with no spaces; lowercase o'brien is double-quoted with its
    // apostrophe kept, and 商品 is written unquoted.
    EXPECT_EQ(
        MakeGrantDDL(QStringLiteral("SCOTT"), QStringLiteral("商品"), rows, QStringLiteral("/")),
        L({"GRANT SELECT,DELETE,UPDATE ON SCOTT.商品 TO HANAKO", "/",
           "GRANT SELECT ON SCOTT.商品 TO PUBLIC", "/", "GRANT INSERT ON SCOTT.商品 TO \"o'brien\"",
           "/"}));
    // The embedded double quote is doubled inside the quoted name.
    EXPECT_EQ(MakeDropDDL(QStringLiteral("SCOTT"), QStringLiteral("a\"b"), QStringLiteral(";")),
              L({"DROP TABLE SCOTT.\"a\"\"b\"", ";"}));
}

// ---- checks before a compile ----

TEST(TableDdl, columnChecksNameTheCellToFix)
{
    struct Case
    {
        // Breaks the loaded definition in one place.
        std::function<void(TableDefinition &)> change;
        // The expected failure text.
        QString message;
        // The grid cell to focus: row index and column index, with -1 for both when no single cell
        // is at fault.
        int row, column;
    } cases[] = {
        {[](TableDefinition &d) { d.Columns.append(col("", "INTEGER", "")); },
         QStringLiteral("列の名前を指定して下さい。"), 4, 1},
        {[](TableDefinition &d) { d.Columns.append(col("", "", "", false, "1")); },
         QStringLiteral("列の名前を指定して下さい。"), 4, 1},
        {[](TableDefinition &d) { d.Columns[2].DataType.clear(); },
         QStringLiteral("列の型を指定して下さい。"), 2, 2},
        {[](TableDefinition &d) { d.Columns[1].Length = QStringLiteral(" "); },
         QStringLiteral("列の長さを指定して下さい。"), 1, 3},
        {[](TableDefinition &d) { d.Columns = {col("", "", "")}; },
         QStringLiteral("項目列を１つ以上指定して下さい。"), -1, -1},
    };
    // Each case starts from a fresh copy of the valid loaded definition.
    for (const Case &c : cases) {
        TableDefinition d = loadedAccounts();
        c.change(d);
        const auto failure = CheckTableColumns(d);
        // Stops this test before failure is dereferenced when no failure came back; the message
        // names the case.
        ASSERT_TRUE(failure.has_value()) << c.message.toStdString();
        EXPECT_EQ(failure->Message, c.message);
        EXPECT_EQ(failure->Row, c.row);
        EXPECT_EQ(failure->Column, c.column);
    }
    // The untouched definition must pass, so every failure above comes from the case's edit.
    EXPECT_FALSE(CheckTableColumns(loadedAccounts()).has_value());
}

TEST(TableDdl, autoQuoteLeavesNumbersAndQuotedDefaults)
{
    // Four columns: text holding a quote, a signed decimal, an already quoted literal and no
    // default.
    TableDefinition d;
    d.Columns = {col("A", "CHAR", "1", false, "x'y"), col("B", "INTEGER", "", false, "-1.5"),
                 col("C", "CHAR", "1", false, "'z'"), col("D", "CHAR", "1")};
    // Changes the definition in place; the results are read back from its columns.
    AutoQuoteDefaults(d);
    // Plain text is wrapped in single quotes with its inner quote doubled.
    EXPECT_EQ(d.Columns[0].Default, QStringLiteral("'x''y'"));
    // Numbers, sign and decimal point included, are left as they are.
    EXPECT_EQ(d.Columns[1].Default, QStringLiteral("-1.5"));
    // Text already in quotes is not wrapped a second time.
    EXPECT_EQ(d.Columns[2].Default, QStringLiteral("'z'"));
    // An empty default stays empty rather than becoming ''.
    EXPECT_EQ(d.Columns[3].Default, QString());
}

TEST(TableDdl, lengthCellFromDictionary)
{
    // The arguments are type, dictionary length and a second text; TIMESTAMP 9 gives 4, and 7
    // gives nothing, matching the bare TIMESTAMP in the copy SQL.
    EXPECT_EQ(ColumnLengthText(QStringLiteral("TIMESTAMP"), QStringLiteral("9"), QString()),
              QStringLiteral("4"));
    EXPECT_EQ(ColumnLengthText(QStringLiteral("TIMESTAMP"), QStringLiteral("7"), QString()),
              QString());
    // BINARY ignores the length "0" and uses the third argument, trimmed of its spaces.
    EXPECT_EQ(
        ColumnLengthText(QStringLiteral("BINARY"), QStringLiteral("0"), QStringLiteral(" 500 ")),
        QStringLiteral("500"));
    // Precision and scale pass through unchanged.
    EXPECT_EQ(ColumnLengthText(QStringLiteral("DECIMAL"), QStringLiteral("7,2"), QString()),
              QStringLiteral("7,2"));
    // A fixed-size type gets an empty length cell.
    EXPECT_EQ(ColumnLengthText(QStringLiteral("INTEGER"), QStringLiteral("4"), QString()),
              QString());
}

TEST(TableDdl, storageChecksBeforeCompile)
{
    struct Case
    {
        // Fills a default-constructed storage for one case.
        std::function<void(TableStorage &)> set;
        QString message; // empty: passes
    } cases[] = {
        {[](TableStorage &) {}, QString()},
        {[](TableStorage &s) {
             // Two rows, but the second area is blank, so fewer than two areas count.
             s.Kind = skKeyRange;
             s.KeyRanges = {{"RD1", "A < 1"}, {" ", "A < 2"}};
         },
         "分割用RDエリア名を２つ以上指定して下さい。"},
        {[](TableStorage &s) {
             // Valid bounds, but no partition column.
             s.Kind = skBoundary;
             s.Partitions = {{"RD1", "1"}, {"RD2", "MAXVALUE"}};
         },
         "パーティション列名を指定して下さい。"},
        {[](TableStorage &s) {
             // One named area and one blank row count as one area.
             s.Kind = skHash;
             s.PartitionColumn = "ID";
             s.Partitions = {{"RD1", ""}, {"", ""}};
         },
         "RDエリアを２つ以上指定して下さい。"},
        {[](TableStorage &s) {
             // The blank row sits between two named areas, and two named areas are enough.
             s.Kind = skHash;
             s.PartitionColumn = "ID";
             s.Partitions = {{"RD1", ""}, {"", ""}, {"RD2", ""}};
         },
         QString()},
        {[](TableStorage &s) { s.Kind = skMatrix; }, "第１次元分割列を指定して下さい。"},
        {[](TableStorage &s) {
             // The hash-matrix kind also needs a hash function once its first column is set.
             s.Kind = skHashMatrix;
             s.Matrix1Column = "A";
         },
         "ハッシュ関数を指定して下さい。"},
        {[](TableStorage &s) {
             // A single blank value in the first dimension fails.
             s.Kind = skMatrix;
             s.Matrix1Column = "A";
             s.Matrix2Column = "B";
             s.Matrix1Values = {""};
             s.Matrix2Values = {"1"};
         },
         "条件を指定して下さい。"},
        {[](TableStorage &s) {
             // Repeated values in the same dimension fail with a two-line message.
             s.Kind = skMatrix;
             s.Matrix1Column = "A";
             s.Matrix2Column = "B";
             s.Matrix1Values = {"1", "1"};
             s.Matrix2Values = {"2"};
         },
         "条件が重複しています。\n別の条件を指定して下さい。"},
        {[](TableStorage &s) {
             // Unlike the single blank value above, this blank second value beside "1" is not
             // reported; the check reaches the areas, where the blank second area fails.
             s.Kind = skMatrix;
             s.Matrix1Column = "A";
             s.Matrix2Column = "B";
             s.Matrix1Values = {"1", ""};
             s.Matrix2Values = {"2"};
             s.MatrixRdAreas = {"R1", ""};
         },
         "RDエリアを指定して下さい。"},
    };
    // A fresh storage for each case, so no setting carries over.
    for (const Case &c : cases) {
        TableStorage s;
        c.set(s);
        const std::optional<QString> failure = CheckStorage(s);
        // value_or turns a pass into an empty string, so passing cases compare equal to their
        // empty message.
        EXPECT_EQ(failure.value_or(QString()), c.message);
    }
    // Kept as a named variable so the change CheckStorage makes to its argument can be seen after
    // the call.
    TableStorage hash;
    hash.Kind = skHash;
    hash.PartitionColumn = "ID";
    hash.Partitions = {{"RD1", ""}, {"", ""}, {"RD2", ""}};
    // Two named areas remain, so the check passes while it removes the blank row.
    ASSERT_FALSE(CheckStorage(hash).has_value());
    EXPECT_EQ(hash.Partitions.size(), 2); // the row without an RD area is gone
}

} // namespace
