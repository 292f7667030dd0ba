/*
 * Runs the view and index compile paths against a live session. A fixture creates a base table, a
 * commented and granted view, and two views built on that view. Each test then builds a compile
 * request and runs CompileView, CompileIndex or CompileTable through a HeadlessHost that records
 * previewed lines, and it reads the catalogue back to check the outcome. BringBack is also called
 * directly to test the restore step: an object that already stands, a script that partly fails,
 * and a script that cannot run and is saved to the rescue directory. IndexDb extends the fixture
 * with a table and a two-column index, and dropAll removes both tables.
 */
#include "editors/indexddl.h"
#include "editors/tablecompile.h"
#include "editors/viewddl.h"

#include "session/dhirdb.h"
#include "sqltext/sqlsplitter.h"

#include "../session/sessionfixture.h"
#include "headlesshost.h"
#include "qtprint.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Owner of every object the fixture creates, and the schema passed to every load and check.
const QString kSchema = QStringLiteral("SCOTT");

class ViewIndexDb : public SessionFixture
{
protected:
    // Returns early when the base fixture skipped the test or failed fatally, so no DDL is sent in
    // that state. LMVW_V2 reads LMVW_V1, and LMVW_V3 reads both, which gives a chain of dependent
    // views. The grant and the comment on LMVW_V1 are what a recompile must keep.
    void SetUp() override
    {
        SessionFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("CREATE TABLE SCOTT.LMVW_BASE (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), "
             "AMOUNT DECIMAL(9,2))");
        exec("INSERT INTO SCOTT.LMVW_BASE VALUES (1, 'a', 1.5), (2, 'b', 2.5)");
        exec("CREATE VIEW SCOTT.LMVW_V1 AS SELECT ID, NAME FROM SCOTT.LMVW_BASE");
        exec("COMMENT ON TABLE SCOTT.LMVW_V1 IS '元のビュー'");
        exec("GRANT SELECT ON SCOTT.LMVW_V1 TO HANAKO");
        exec("CREATE VIEW SCOTT.LMVW_V2 AS SELECT NAME FROM SCOTT.LMVW_V1 WHERE ID > 1");
        exec("CREATE VIEW SCOTT.LMVW_V3 AS SELECT V2.NAME FROM SCOTT.LMVW_V2 V2, SCOTT.LMVW_V1 V1 "
             "WHERE V1.NAME = V2.NAME");
        exec("COMMIT");
    }
    // Each drop is tried on its own and its error is swallowed, because LMIX_T is created only
    // under IndexDb and either table may already be gone; the COMMIT runs outside the try.
    void dropAll() override
    {
        for (const char *sql :
             {"DROP TABLE SCOTT.LMVW_BASE CASCADE", "DROP TABLE SCOTT.LMIX_T CASCADE"}) {
            try {
                session.ExecSQL(QString::fromUtf8(sql));
            } catch (const std::exception &) {
            }
        }
        session.ExecSQL(QStringLiteral("COMMIT"));
    }
    QString value(const QString &sql, const QStringList &params)
    {
        TluSQLQuery &q = session.OpenSQLParams(sql, params);
        const QString v = q.Eof() ? QStringLiteral("<none>") : q.AsString(0).trimmed();
        q.Close();
        return v;
    }
    // Catalogue type of a SCOTT object; the tests compare it with VIEW or READ ONLY VIEW.
    QString tableType(const char *name)
    {
        return value(QStringLiteral("SELECT TABLE_TYPE FROM MASTER.SQL_TABLES WHERE TABLE_SCHEMA = "
                                    ":OWNER AND TABLE_NAME = :NAME"),
                     {kSchema, QString::fromUtf8(name)});
    }
    // Loaded comes from the database and Current starts as a copy of it, so a test changes only
    // what it sets. EXPECT is used rather than ASSERT because the helper returns a value; on a
    // failed load both stay default-constructed.
    ViewCompileRequest viewRequest(const char *name, ViewPage page)
    {
        ViewCompileRequest r;
        const std::optional<ViewDefinition> loaded =
            LoadViewDefinition(session, kSchema, QString::fromUtf8(name));
        EXPECT_TRUE(loaded.has_value()) << name;
        if (loaded)
            r.Loaded = *loaded;
        r.Current = r.Loaded;
        r.Page = page;
        r.Options.SchemaPrefix = QStringLiteral("SCOTT.");
        // Restore scripts that cannot run are written here; the tests check that it stays empty or
        // count its files.
        r.RescueDir = rescue.path();
        return r;
    }

    // A new view typed on the source page: the head the window writes for schema and name,
    // completed by the select list.
    static ViewCompileRequest newViewRequest(const QString &schema, const char *name,
                                             const char *select)
    {
        // With no old schema or name, SyncViewHeader gives the head line and '  AS SELECT'. The
        // select is appended to that second line, so ' ID FROM SCOTT.LMVW_BASE' gives '  AS SELECT
        // ID FROM SCOTT.LMVW_BASE', and a ';' line ends the statement.
        ViewCompileRequest r;
        r.IsNew = true;
        r.Page = ViewPage::Source;
        r.Current.Schema = schema;
        r.Current.Name = QString::fromUtf8(name);
        r.SourceLines = SyncViewHeader({}, QString(), QString(), schema, r.Current.Name);
        r.SourceLines[1] += QString::fromUtf8(select);
        r.SourceLines << QStringLiteral(";");
        return r;
    }

    // A fresh temporary directory for each test object, removed with it.
    QTemporaryDir rescue;
};

TEST_F(ViewIndexDb, viewChangedOnTheDefinitionPageKeepsGrantsAndTheViewsThatUseIt)
{
    ViewCompileRequest r = viewRequest("LMVW_V1", ViewPage::Definition);
    r.Current.ReadOnly = true;
    r.Current.Columns[1].Comment = QStringLiteral("名前");
    HeadlessHost host;
    const TableCompileResult result = CompileView(session, r, host);
    ASSERT_EQ(result.outcome, TableCompileResult::Done) << result.Message.toStdString();

    // The preview names the views that use it, after the view itself.
    const QString previewed = host.previewed.join(u'\n');
    EXPECT_EQ(host.previewed.mid(0, 2),
              QStringList({QStringLiteral("DROP VIEW SCOTT.LMVW_V1"), QStringLiteral(";")}));
    const qsizetype v2 = previewed.indexOf(QLatin1StringView("CREATE VIEW SCOTT.LMVW_V2"));
    const qsizetype v3 = previewed.indexOf(QLatin1StringView("CREATE VIEW SCOTT.LMVW_V3"));
    // indexOf gives -1 when the text is absent. So v2 > 0 requires LMVW_V2's create to be present
    // and not first, and v3 > v2 requires LMVW_V3's create after it, since LMVW_V3 reads LMVW_V2.
    EXPECT_TRUE(v2 > 0 && v3 > v2) << previewed.toStdString();

    // Only LMVW_V1 becomes read only and the recreated dependent views stay plain VIEW; HANAKO's
    // SELECT grant and the unchanged view comment survive the drop and create.
    EXPECT_EQ(tableType("LMVW_V1"), QStringLiteral("READ ONLY VIEW"));
    EXPECT_EQ(tableType("LMVW_V2"), QStringLiteral("VIEW"));
    EXPECT_EQ(tableType("LMVW_V3"), QStringLiteral("VIEW"));
    EXPECT_EQ(
        value(QStringLiteral("SELECT SELECT_PRIVILEGE FROM MASTER.SQL_TABLE_PRIVILEGES WHERE "
                             "TABLE_SCHEMA = :OWNER AND TABLE_NAME = :NAME AND GRANTEE = 'HANAKO'"),
              {kSchema, QStringLiteral("LMVW_V1")}),
        QStringLiteral("Y"));
    const std::optional<ViewDefinition> now =
        LoadViewDefinition(session, kSchema, QStringLiteral("LMVW_V1"));
    ASSERT_TRUE(now);
    EXPECT_TRUE(now->ReadOnly);
    EXPECT_EQ(now->Comment, QStringLiteral("元のビュー"));
    EXPECT_EQ(now->Columns.value(1).Comment, QStringLiteral("名前"));

    // The stored text compiles back unchanged from the source page, and unchecking the box
    // takes the attribute away again.
    ViewCompileRequest back = viewRequest("LMVW_V1", ViewPage::Source);
    // Full text of the now read-only definition, so the source compiles to the same READ ONLY
    // VIEW; the Definition request after it clears ReadOnly, which turns the view back into a
    // plain VIEW.
    back.SourceLines = MakeViewDDL(back.Loaded, back.Loaded, true, back.Options);
    ASSERT_EQ(CompileView(session, back, host).outcome, TableCompileResult::Done);
    EXPECT_EQ(tableType("LMVW_V1"), QStringLiteral("READ ONLY VIEW"));
    ViewCompileRequest off = viewRequest("LMVW_V1", ViewPage::Definition);
    off.Current.ReadOnly = false;
    ASSERT_EQ(CompileView(session, off, host).outcome, TableCompileResult::Done);
    EXPECT_EQ(tableType("LMVW_V1"), QStringLiteral("VIEW"));
}

TEST_F(ViewIndexDb, failingViewCompileLeavesTheOldViewAndItsUsersInPlace)
{
    // The missing column makes the CREATE fail. The result is Failed and the message names the
    // view. All three views keep their type, the comment stays, LMVW_V1 still returns the two rows
    // inserted in SetUp, and nothing is written to the rescue directory.
    ViewCompileRequest r = viewRequest("LMVW_V1", ViewPage::Source);
    r.SourceLines = {QStringLiteral("CREATE VIEW SCOTT.LMVW_V1 AS SELECT NO_SUCH_COLUMN FROM "
                                    "SCOTT.LMVW_BASE"),
                     QStringLiteral(";")};
    HeadlessHost host;
    const TableCompileResult result = CompileView(session, r, host);
    ASSERT_EQ(result.outcome, TableCompileResult::Failed);
    EXPECT_TRUE(result.Message.contains(QLatin1StringView("SCOTT.LMVW_V1")))
        << result.Message.toStdString();
    for (const char *name : {"LMVW_V1", "LMVW_V2", "LMVW_V3"})
        EXPECT_EQ(tableType(name), QStringLiteral("VIEW")) << name;
    const std::optional<ViewDefinition> now =
        LoadViewDefinition(session, kSchema, QStringLiteral("LMVW_V1"));
    ASSERT_TRUE(now);
    EXPECT_EQ(now->Comment, QStringLiteral("元のビュー"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM SCOTT.LMVW_V1"), {}), QStringLiteral("2"));
    EXPECT_TRUE(QDir(rescue.path()).isEmpty());
}

TEST_F(ViewIndexDb, commentsOfTheCompiledViewNameItsSchemaWhateverTheScriptOptionSays)
{
    // The window passes the script option's qualifier, empty for "leave the schema out".
    ViewCompileRequest r = viewRequest("LMVW_V1", ViewPage::Definition);
    // The empty prefix stands for leaving the schema out, yet both comment statements in the
    // preview still qualify the view with SCOTT; the unchanged view comment is written again as
    // well.
    r.Options.SchemaPrefix.clear();
    r.Current.Columns[1].Comment = QStringLiteral("名前");
    HeadlessHost host;
    ASSERT_EQ(CompileView(session, r, host).outcome, TableCompileResult::Done);
    EXPECT_TRUE(host.previewed.contains(QStringLiteral("COMMENT ON TABLE SCOTT.LMVW_V1 IS '元のビュー'")))
        << host.previewed.join(u'\n').toStdString();
    EXPECT_TRUE(host.previewed.contains(QStringLiteral("COMMENT ON COLUMN SCOTT.LMVW_V1.NAME IS '名前'")))
        << host.previewed.join(u'\n').toStdString();
}

TEST_F(ViewIndexDb, aStepFailingAfterTheViewIsMadeGivesItsGrantsAgainAndNamesWhatRan)
{
    ViewCompileRequest r = viewRequest("LMVW_V1", ViewPage::Definition);
    // The view has no such column, so the drop and create run and then its COMMENT ON COLUMN
    // fails. The message must list the statements that ran, in order from DROP VIEW, and report
    // that the grants were given again; the grant query and the view types confirm this.
    TableColumnRow missing;
    missing.Name = QStringLiteral("NO_SUCH");
    missing.Comment = QStringLiteral("ない列");
    r.Current.Columns << missing;
    HeadlessHost host;
    const TableCompileResult result = CompileView(session, r, host);
    ASSERT_EQ(result.outcome, TableCompileResult::Failed);
    const QString message = result.Message;
    EXPECT_TRUE(message.contains(QStringLiteral("実行済みの文:\nDROP VIEW SCOTT.LMVW_V1\nCREATE VIEW")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("ビュー SCOTT.LMVW_V1 の権限を付け直しました。")))
        << message.toStdString();
    EXPECT_EQ(
        value(QStringLiteral("SELECT SELECT_PRIVILEGE FROM MASTER.SQL_TABLE_PRIVILEGES WHERE "
                             "TABLE_SCHEMA = :OWNER AND TABLE_NAME = :NAME AND GRANTEE = 'HANAKO'"),
              {kSchema, QStringLiteral("LMVW_V1")}),
        QStringLiteral("Y"));
    for (const char *name : {"LMVW_V1", "LMVW_V2", "LMVW_V3"})
        EXPECT_EQ(tableType(name), QStringLiteral("VIEW")) << name;
}

TEST_F(ViewIndexDb, nothingRunsOverAnObjectThatStandsAndAPartlyRunRestoreSaysWhatFailed)
{
    // The view exists: the old script does not run (it would undo the change).
    const QString kept = BringBack(
        session, QStringLiteral("ビュー"), kSchema, QStringLiteral("LMVW_V1"),
        {QStringLiteral("COMMENT ON TABLE SCOTT.LMVW_V1 IS '古い'"), QStringLiteral(";")},
        QStringLiteral(";"), rescue.path(),
        [&] { return ViewExists(session, kSchema, QStringLiteral("LMVW_V1")); });
    // The exists callback returned true, so the script with the '古い' comment is not run and the
    // stored comment stays as SetUp wrote it.
    EXPECT_EQ(kept, QStringLiteral("ビュー SCOTT.LMVW_V1 は変更後の定義で作成されているため、"
                                   "変更前の定義には戻していません。"));
    EXPECT_EQ(LoadViewDefinition(session, kSchema, QStringLiteral("LMVW_V1"))->Comment,
              QStringLiteral("元のビュー"));

    // The view comes back but a later statement of its script fails: said, with the error.
    const QString partly = BringBack(
        session, QStringLiteral("ビュー"), kSchema, QStringLiteral("LMVW_PART"),
        {QStringLiteral("CREATE VIEW SCOTT.LMVW_PART AS SELECT ID FROM SCOTT.LMVW_BASE"),
         QStringLiteral(";"), QStringLiteral("COMMENT ON COLUMN SCOTT.LMVW_PART.NO_SUCH IS 'x'"),
         QStringLiteral(";")},
        QStringLiteral(";"), rescue.path(),
        [&] { return ViewExists(session, kSchema, QStringLiteral("LMVW_PART")); });
    // LMVW_PART did not exist, so BringBack ran its script: the CREATE succeeded and the COMMENT
    // on a missing column failed. The message starts with that failed statement, the view stays,
    // and no rescue file is written because the object came back.
    EXPECT_TRUE(partly.startsWith(QStringLiteral(
        "ビュー SCOTT.LMVW_PART を変更前の定義で作成し直しましたが、次の文が失敗しました:\n"
        "COMMENT ON COLUMN SCOTT.LMVW_PART.NO_SUCH IS 'x'\n")))
        << partly.toStdString();
    EXPECT_EQ(tableType("LMVW_PART"), QStringLiteral("VIEW"));
    EXPECT_TRUE(QDir(rescue.path()).isEmpty());
}

TEST_F(ViewIndexDb, oldTextThatCannotRunAgainIsWrittenToAFileNamedInTheMessage)
{
    // The script fails on its CREATE, so the view never comes back and BringBack saves the script
    // to a file instead.
    const QStringList script{QStringLiteral("CREATE VIEW SCOTT.LMVW_GONE AS SELECT NO_SUCH FROM "
                                            "SCOTT.LMVW_BASE"),
                             QStringLiteral(";")};
    const QString message =
        BringBack(session, QStringLiteral("ビュー"), kSchema, QStringLiteral("LMVW_GONE"), script,
                  QStringLiteral(";"), rescue.path(),
                  [&] { return ViewExists(session, kSchema, QStringLiteral("LMVW_GONE")); });
    // Exactly one file is written, named from schema and view with a suffix after an underscore,
    // and its full path appears in the message; its content is the script lines joined by newlines
    // plus a final newline.
    const QStringList files = QDir(rescue.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1) << message.toStdString();
    EXPECT_TRUE(files[0].startsWith(QLatin1StringView("SCOTT.LMVW_GONE_")));
    EXPECT_TRUE(message.contains(QDir(rescue.path()).filePath(files[0]))) << message.toStdString();
    QFile file(QDir(rescue.path()).filePath(files[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), script.join(u'\n') + u'\n');

    // A script that runs brings the object back and writes nothing.
    const QStringList good{
        QStringLiteral("CREATE VIEW SCOTT.LMVW_BACK AS SELECT ID FROM SCOTT.LMVW_BASE"),
        QStringLiteral(";")};
    EXPECT_EQ(BringBack(session, QStringLiteral("ビュー"), kSchema, QStringLiteral("LMVW_BACK"),
                        good, QStringLiteral(";"), rescue.path(),
                        [&] { return ViewExists(session, kSchema, QStringLiteral("LMVW_BACK")); }),
              QStringLiteral("ビュー SCOTT.LMVW_BACK を変更前の定義で作成し直しました。"));
    // Still one file: the script that ran added nothing beside the one saved above.
    EXPECT_EQ(QDir(rescue.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(ViewIndexDb, newViewIsCreatedFromItsSource)
{
    const ViewCompileRequest r = newViewRequest(kSchema, "LMVW_NEW", " ID FROM SCOTT.LMVW_BASE");
    HeadlessHost host;
    ASSERT_EQ(CompileView(session, r, host).outcome, TableCompileResult::Done);
    // The preview is exactly the source built by newViewRequest, with no drop before it because
    // there was no view to drop.
    EXPECT_EQ(host.previewed, QStringList({QStringLiteral("CREATE VIEW SCOTT.LMVW_NEW"),
                                           QStringLiteral("  AS SELECT ID FROM SCOTT.LMVW_BASE"),
                                           QStringLiteral(";")}));
    EXPECT_EQ(tableType("LMVW_NEW"), QStringLiteral("VIEW"));
}

TEST_F(ViewIndexDb, publicViewIsWrittenWithoutQualifierAndRecreatedFromItsText)
{
    const ViewCompileRequest r =
        newViewRequest(kPublicSchema, "LMVW_PUB", " ID, NAME FROM SCOTT.LMVW_BASE");
    HeadlessHost host;
    ASSERT_EQ(CompileView(session, r, host).outcome, TableCompileResult::Done);
    EXPECT_EQ(host.previewed.first(), QStringLiteral("CREATE PUBLIC VIEW LMVW_PUB"));

    const std::optional<ViewDefinition> loaded =
        LoadViewDefinition(session, kPublicSchema, QStringLiteral("LMVW_PUB"));
    ASSERT_TRUE(loaded);
    // Built by hand: Loaded and Current come from the catalogue and only the comment changes; the
    // prefix is PUBLIC., which the written statements still leave out.
    ViewCompileRequest change;
    change.Loaded = *loaded;
    change.Current = *loaded;
    change.Current.Comment = QStringLiteral("公開");
    change.Options.SchemaPrefix = QStringLiteral("PUBLIC.");
    ASSERT_EQ(CompileView(session, change, host).outcome, TableCompileResult::Done);
    // A comment change still recreates the view: a drop, a separator, then the head taken from the
    // stored text.
    EXPECT_EQ(host.previewed.mid(0, 3),
              QStringList({QStringLiteral("DROP PUBLIC VIEW LMVW_PUB"), QStringLiteral(";"),
                           QStringLiteral("CREATE PUBLIC VIEW LMVW_PUB AS")}));
    EXPECT_TRUE(host.previewed.contains(QStringLiteral("COMMENT ON TABLE LMVW_PUB IS '公開'")));
    const std::optional<ViewDefinition> now =
        LoadViewDefinition(session, kPublicSchema, QStringLiteral("LMVW_PUB"));
    ASSERT_TRUE(now);
    EXPECT_EQ(now->Comment, QStringLiteral("公開"));
}

class IndexDb : public ViewIndexDb
{
protected:
    // Adds LMIX_T with index LMIX_I on B ascending and A descending; the base class's dropAll
    // removes the table.
    void SetUp() override
    {
        ViewIndexDb::SetUp();
        if (IsSkipped())
            return;
        exec("CREATE TABLE SCOTT.LMIX_T (A INTEGER NOT NULL, B VARCHAR(10), C DATE)");
        exec("CREATE INDEX LMIX_I ON SCOTT.LMIX_T (B, A DESC)");
        exec("COMMIT");
    }
    // Only Current is filled from the catalogue; both the index prefix and the table-owner prefix
    // are SCOTT.
    IndexCompileRequest indexRequest(IndexPage page)
    {
        IndexCompileRequest r;
        const std::optional<IndexDefinition> loaded =
            LoadIndexDefinition(session, kSchema, QStringLiteral("LMIX_I"));
        EXPECT_TRUE(loaded.has_value());
        if (loaded)
            r.Current = *loaded;
        r.Page = page;
        r.Options.SchemaPrefix = QStringLiteral("SCOTT.");
        r.Options.TableOwnerPrefix = QStringLiteral("SCOTT.");
        r.RescueDir = rescue.path();
        return r;
    }
};

TEST_F(IndexDb, indexIsReplacedWithItsRdAreaAndFreeRatio)
{
    IndexCompileRequest r = indexRequest(IndexPage::Storage);
    r.Current.Unique = true;
    r.Current.RdArea = QStringLiteral("RDINDX01");
    r.Current.PctFree = QStringLiteral("20");
    // B is already in the index and is not added twice, and C is appended ascending, which gives B
    // ASC, A DESC, C ASC as the reload shows.
    AddIndexColumns(r.Current.Columns, {QStringLiteral("C"), QStringLiteral("B")});
    HeadlessHost host;
    const TableCompileResult result = CompileIndex(session, r, host);
    ASSERT_EQ(result.outcome, TableCompileResult::Done) << result.Message.toStdString();
    EXPECT_EQ(host.previewed.mid(0, 2),
              QStringList({QStringLiteral("DROP INDEX SCOTT.LMIX_I"), QStringLiteral(";")}));
    const std::optional<IndexDefinition> now =
        LoadIndexDefinition(session, kSchema, QStringLiteral("LMIX_I"));
    ASSERT_TRUE(now);
    EXPECT_TRUE(now->Unique);
    EXPECT_EQ(now->RdArea, QStringLiteral("RDINDX01"));
    EXPECT_EQ(now->PctFree, QStringLiteral("20"));
    EXPECT_EQ(now->Columns, (QList<IndexColumn>{{QStringLiteral("B"), QStringLiteral("ASC")},
                                                {QStringLiteral("A"), QStringLiteral("DESC")},
                                                {QStringLiteral("C"), QStringLiteral("ASC")}}));

    // An unchanged index is still dropped and created again.
    IndexCompileRequest again = indexRequest(IndexPage::Definition);
    ASSERT_EQ(CompileIndex(session, again, host).outcome, TableCompileResult::Done);
    // The reload after the second compile equals the one after the first, so a replacement with no
    // change keeps every attribute.
    EXPECT_EQ(LoadIndexDefinition(session, kSchema, QStringLiteral("LMIX_I")), now);
}

TEST_F(IndexDb, failingIndexCompileBringsTheOldIndexBack)
{
    IndexCompileRequest r = indexRequest(IndexPage::Source);
    const std::optional<IndexDefinition> before =
        LoadIndexDefinition(session, kSchema, QStringLiteral("LMIX_I"));
    // The new source names a missing column, so its CREATE fails and the index loaded before must
    // come back equal, attributes included.
    r.SourceLines = {QStringLiteral("CREATE INDEX SCOTT.LMIX_I ON SCOTT.LMIX_T (NO_SUCH)"),
                     QStringLiteral(";")};
    HeadlessHost host;
    const TableCompileResult result = CompileIndex(session, r, host);
    ASSERT_EQ(result.outcome, TableCompileResult::Failed);
    EXPECT_TRUE(result.Message.contains(QLatin1StringView("SCOTT.LMIX_I")));
    EXPECT_EQ(LoadIndexDefinition(session, kSchema, QStringLiteral("LMIX_I")), before);
}

TEST_F(IndexDb, aSourceOfBlankLinesAndSeparatorsChangesNothing)
{
    // Null lines, whitespace and a lone separator contain no statement, so both compiles must
    // report NoChange with kNoChangeText and preview nothing.
    const QStringList blank{QString(), QStringLiteral("  \t"), QStringLiteral(";"), QString()};
    HeadlessHost host;
    ViewCompileRequest view = viewRequest("LMVW_V1", ViewPage::Source);
    view.SourceLines = blank;
    IndexCompileRequest index = indexRequest(IndexPage::Source);
    index.SourceLines = blank;
    // Members of a braced initialiser are evaluated in order, so each existence check runs after
    // its own compile.
    const struct
    {
        const char *name;
        TableCompileResult result;
        bool exists;
    } cases[] = {
        {"view", CompileView(session, view, host),
         ViewExists(session, kSchema, QStringLiteral("LMVW_V1"))},
        {"index", CompileIndex(session, index, host),
         IndexExists(session, kSchema, QStringLiteral("LMIX_I"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result.outcome, TableCompileResult::NoChange);
        EXPECT_EQ(c.result.Message, kNoChangeText);
        EXPECT_TRUE(c.exists);
    }
    EXPECT_TRUE(host.previewed.isEmpty()) << host.previewed.join(u'\n').toStdString();
}

TEST_F(IndexDb, tableRecreationBringsIndexesBackWithTheirStorage)
{
    // Re-created with fillfactor and tablespace options so that the loaded index carries storage
    // which the table re-creation must reproduce.
    exec("DROP INDEX SCOTT.LMIX_I");
    exec("CREATE INDEX LMIX_I ON SCOTT.LMIX_T (B) WITH (fillfactor = 75) TABLESPACE rdindx01");
    exec("COMMIT");
    const std::optional<TableDefinition> loaded =
        LoadTableDefinition(session, kSchema, QStringLiteral("LMIX_T"));
    ASSERT_TRUE(loaded);
    TableCompileRequest r;
    r.Loaded = *loaded;
    r.Current = *loaded;
    r.Current.Columns.swapItemsAt(0, 1); // a move: only a re-creation does that
    r.Options.SchemaPrefix = QStringLiteral("SCOTT.");
    // Storage clauses are off for the table script, yet the index statement still carries its area
    // and free ratio: the fillfactor of 75 comes back as PCTFREE = 25, and rdindx01 as RDINDX01.
    r.Options.StorageClauses = false;
    r.Now = QDateTime::currentDateTime();
    HeadlessHost host;
    const TableCompileResult result = CompileTable(session, r, host);
    ASSERT_EQ(result.outcome, TableCompileResult::Done) << result.Message.toStdString();
    EXPECT_TRUE(host.previewed.contains(QStringLiteral(
        "CREATE INDEX SCOTT.LMIX_I ON SCOTT.LMIX_T (B ASC) IN RDINDX01 PCTFREE = 25")))
        << host.previewed.join(u'\n').toStdString();
    const std::optional<IndexDefinition> now =
        LoadIndexDefinition(session, kSchema, QStringLiteral("LMIX_I"));
    ASSERT_TRUE(now);
    EXPECT_EQ(now->RdArea, QStringLiteral("RDINDX01"));
    EXPECT_EQ(now->PctFree, QStringLiteral("25"));
}

} // namespace
