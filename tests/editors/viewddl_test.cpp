/*
 * Unit checks for the text helpers behind the view editor, each fed fixed inputs and compared with
 * exact expected strings or line lists. Parameterised suites hold one case struct per row: line
 * breaking, the read-only toggle, and keeping the view head in step with schema and name. A loop
 * over generated SQL checks that adding line breaks keeps every token and the statement class. A
 * local helper builds a loaded view whose stored text has stray whitespace around it, which shows
 * what the DDL writer trims and which comments it writes in full and in change-only mode.
 */
#include "editors/sourcelines.h"
#include "editors/viewddl.h"
#include "sqltext/sqlstatement.h"

#include "qtprint.h"
#include "sqlrewritecheck.h"

#include <gtest/gtest.h>

namespace {

// Builds a QStringList from UTF-8 literals so expected DDL can be written as a brace list; an
// empty brace list gives an empty QStringList.
QStringList L(std::initializer_list<const char *> lines)
{
    QStringList out;
    for (const char *line : lines)
        out.append(QString::fromUtf8(line));
    return out;
}

// Sets only Name and Comment; an empty comment string stands for a column with no comment, as
// ENAME in loadedView.
TableColumnRow column(const char *name, const char *comment)
{
    TableColumnRow c;
    c.Name = QString::fromUtf8(name);
    c.Comment = QString::fromUtf8(comment);
    return c;
}

// SCOTT.V_EMP as loaded: a stored text on two lines, a comment on the view and one column.
ViewDefinition loadedView(const char *schema = "SCOTT")
{
    ViewDefinition v;
    v.Schema = QString::fromUtf8(schema);
    v.Name = QStringLiteral("V_EMP");
    v.Comment = QStringLiteral("社員");
    v.Columns = {column("EMPNO", "番号"), column("ENAME", "")};
    // The leading CR LF and spaces and the trailing space and tab are what the full-text test
    // expects to be trimmed; the inner newline splits the text into two lines, so the expected
    // output starts at create and ends at EMP.
    v.Source = {
        QStringLiteral("\r\n  create view SCOTT.V_EMP AS\nSELECT EMPNO, ENAME FROM EMP \t")};
    return v;
}

// One row of the BreakSourceLines suite: input text, the flag passed as its second argument
// (kaigyo), and the exact expected output.
struct BreakCase
{
    const char *text;
    bool kaigyo;
    const char *expected;
};

class BreakSourceLinesCases : public ::testing::TestWithParam<BreakCase>
{
};

TEST_P(BreakSourceLinesCases, breaksOnlyOneLineTextsWhenAsked)
{
    const BreakCase &c = GetParam();
    EXPECT_EQ(BreakSourceLines(QString::fromUtf8(c.text), c.kaigyo), QString::fromUtf8(c.expected));
}

// With kaigyo true, a CR LF goes before and after BEGIN (matched in any case), after each
// semicolon and after a block comment. A text that already has a line break, a blank text, or
// kaigyo false comes back as given. Surrounding spaces stay where they were: 'P() begin SET A = 1;
// END' becomes 'P() ', CR LF, 'begin', CR LF, ' SET A = 1;', CR LF, ' END'.
INSTANTIATE_TEST_SUITE_P(
    Sources, BreakSourceLinesCases,
    ::testing::Values(BreakCase{"CREATE PROCEDURE P() begin SET A = 1; END", true,
                                "CREATE PROCEDURE P() \r\nbegin\r\n SET A = 1;\r\n END"},
                      BreakCase{"/* x */SELECT 1;SELECT 2", true,
                                "/* x */\r\nSELECT 1;\r\nSELECT 2"},
                      BreakCase{"CREATE PROCEDURE P() BEGIN SET A = 1; END", false,
                                "CREATE PROCEDURE P() BEGIN SET A = 1; END"},
                      BreakCase{"SELECT 1;\nSELECT 2;", true, "SELECT 1;\nSELECT 2;"},
                      BreakCase{"   ", true, "   "},
                      // Only statement text is broken, and only at whole words.
                      BreakCase{"CREATE VIEW V AS SELECT 'a;b' AS \"x;BEGIN\", BEGIN_DATE FROM T "
                                "/* BEGIN; */ WHERE C = 'BEGIN */'",
                                true,
                                "CREATE VIEW V AS SELECT 'a;b' AS \"x;BEGIN\", BEGIN_DATE FROM T "
                                "/* BEGIN; */\r\n WHERE C = 'BEGIN */'"},
                      BreakCase{"SELECT 1 -- a; BEGIN", true, "SELECT 1 -- a; BEGIN"},
                      BreakCase{"BEGIN;END", true, "\r\nBEGIN\r\n;\r\nEND"}));

TEST(BreakSourceLines, changesNoLiteralNameOrCommentNorTheStatement)
{
    SqlRewriteGenerator gen(3630);
    for (int i = 0; i < 400; ++i) {
        // Odd next() values pick a query and even ones a data-change statement, so both kinds go
        // through the check.
        const QString sql = gen.next() % 2 ? gen.query(false) : gen.dataChange(false);
        const QString out = BreakSourceLines(sql, true);
        // Only line breaks are added: every token stays, and so does the class.
        ASSERT_EQ(sqlReferenceTokens(out), sqlReferenceTokens(sql)) << sql.toStdString() << "\n" << out.toStdString();
        ASSERT_EQ(protectedSqlTokens(out, true), protectedSqlTokens(sql, true));
        ASSERT_EQ(ClassifyStatement(out), ClassifyStatement(sql)) << sql.toStdString() << "\n" << out.toStdString();
        // Copied first because QString::remove edits in place; deleting every CR LF must give the
        // input back exactly, so inserted breaks are the only edit.
        QString unbroken = out;
        ASSERT_EQ(unbroken.remove(QStringLiteral("\r\n")), sql);
    }
}

// loaded and checked are ApplyReadOnly's two flags; the cases show the text changes only when they
// differ.
struct ReadOnlyCase
{
    const char *text;
    bool loaded;
    bool checked;
    const char *expected;
};

class ReadOnlyToggle : public ::testing::TestWithParam<ReadOnlyCase>
{
};

TEST_P(ReadOnlyToggle, changesTheFirstOccurrenceOnly)
{
    const ReadOnlyCase &c = GetParam();
    EXPECT_EQ(ApplyReadOnly(QString::fromUtf8(c.text), c.loaded, c.checked),
              QString::fromUtf8(c.expected));
}

// Checked but not loaded inserts READ ONLY after the first create and writes that word as CREATE,
// leaving the literal 'create' alone. Loaded but unchecked removes the first read only and keeps '
// READ ONLY' inside the quoted literal.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadOnlyToggle,
    ::testing::Values(ReadOnlyCase{"create view V AS SELECT 'create' FROM T", false, true,
                                   "CREATE READ ONLY view V AS SELECT 'create' FROM T"},
                      ReadOnlyCase{"CREATE read only VIEW V AS SELECT ' READ ONLY' FROM T", true,
                                   false, "CREATE VIEW V AS SELECT ' READ ONLY' FROM T"},
                      ReadOnlyCase{"CREATE READ ONLY VIEW V AS SELECT 1 FROM T", true, true,
                                   "CREATE READ ONLY VIEW V AS SELECT 1 FROM T"},
                      ReadOnlyCase{"create view V AS SELECT 1 FROM T", false, false,
                                   "create view V AS SELECT 1 FROM T"}));

// Full text (third argument true) keeps the trimmed stored source, applies ReadOnly, then writes
// each non-empty comment with a quote doubled, as '社員''番号'. Each statement is followed by its own
// ';' line, and ENAME, whose comment is empty, gets no line.
TEST(ViewDdl, fullTextTrimsTheStoredTextAndWritesEveryComment)
{
    ViewDefinition loaded = loadedView();
    ViewDefinition current = loaded;
    current.ReadOnly = true;
    current.Columns[0].Comment = QStringLiteral("社員'番号");
    ViewDdlOptions opts;
    opts.SchemaPrefix = QStringLiteral("SCOTT.");
    EXPECT_EQ(MakeViewDDL(loaded, current, true, opts),
              L({"CREATE READ ONLY view SCOTT.V_EMP AS", "SELECT EMPNO, ENAME FROM EMP", ";",
                 "COMMENT ON TABLE SCOTT.V_EMP IS '社員'", ";",
                 "COMMENT ON COLUMN SCOTT.V_EMP.EMPNO IS '社員''番号'", ";"}));
}

// With the third argument false, no CREATE is written, only comments that differ from loaded. A
// newline inside a comment splits the literal across two list entries, and a comment cleared to
// empty is still written, as IS ''.
TEST(ViewDdl, definitionPageWritesOnlyChangedCommentsWithLineBreaksAsLines)
{
    const ViewDefinition loaded = loadedView();
    ViewDefinition current = loaded;
    current.Columns[1].Comment = QStringLiteral("氏名\n(漢字)");
    ViewDdlOptions opts;
    opts.SchemaPrefix = QStringLiteral("SCOTT.");
    EXPECT_EQ(MakeViewDDL(loaded, current, false, opts),
              L({"COMMENT ON COLUMN SCOTT.V_EMP.ENAME IS '氏名", "(漢字)'", ";"}));
    current = loaded;
    current.Comment.clear();
    EXPECT_EQ(MakeViewDDL(loaded, current, false, opts),
              L({"COMMENT ON TABLE SCOTT.V_EMP IS ''", ";"}));
}

// For the PUBLIC schema the qualifier is dropped even though SchemaPrefix is PUBLIC., and the drop
// becomes DROP PUBLIC VIEW. A name with a space is double-quoted, as "v emp".
TEST(ViewDdl, publicViewsAreWrittenWithoutQualifier)
{
    const ViewDefinition loaded = loadedView("PUBLIC");
    ViewDefinition current = loaded;
    current.Comment = QStringLiteral("公開");
    ViewDdlOptions opts;
    opts.SchemaPrefix = QStringLiteral("PUBLIC.");
    EXPECT_EQ(MakeViewDDL(loaded, current, false, opts),
              L({"COMMENT ON TABLE V_EMP IS '公開'", ";"}));
    EXPECT_EQ(ViewDropSQL(QStringLiteral("PUBLIC"), QStringLiteral("V_EMP")),
              QStringLiteral("DROP PUBLIC VIEW V_EMP"));
    EXPECT_EQ(ViewDropSQL(QStringLiteral("SCOTT"), QStringLiteral("v emp")),
              QStringLiteral("DROP VIEW SCOTT.\"v emp\""));
}

// label identifies the case in failure output; then come the source lines, the old and new schema
// and name, and the expected lines.
struct HeaderCase
{
    const char *label;
    QStringList lines;
    const char *oldSchema, *oldName, *newSchema, *newName;
    QStringList expected;
};

class ViewHeader : public ::testing::TestWithParam<HeaderCase>
{
};

TEST_P(ViewHeader, followsSchemaAndName)
{
    const HeaderCase &c = GetParam();
    EXPECT_EQ(SyncViewHeader(c.lines, QString::fromUtf8(c.oldSchema), QString::fromUtf8(c.oldName),
                             QString::fromUtf8(c.newSchema), QString::fromUtf8(c.newName)),
              c.expected)
        << c.label;
}

// A blank source, whether one null line or no lines, becomes the head 'CREATE VIEW schema.name'
// plus '  AS SELECT'. Moving to PUBLIC adds PUBLIC and drops the qualifier, and leaving it
// reverses that. Only a whole name is replaced, so V1 becomes V2 while V10 stays, and a head
// without a name gets one appended, quoted when it contains a space.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewHeader,
    ::testing::Values(
        HeaderCase{"blank source",
                   {QString()},
                   "SCOTT",
                   "",
                   "SCOTT",
                   "V1",
                   L({"CREATE VIEW SCOTT.V1", "  AS SELECT"})},
        HeaderCase{"blank public",
                   {},
                   "",
                   "",
                   "PUBLIC",
                   "V1",
                   L({"CREATE PUBLIC VIEW V1", "  AS SELECT"})},
        HeaderCase{"to public", L({"CREATE VIEW SCOTT.V1", "  AS SELECT 1 FROM SCOTT.T"}), "SCOTT",
                   "V1", "PUBLIC", "V1",
                   L({"CREATE PUBLIC VIEW V1", "  AS SELECT 1 FROM SCOTT.T"})},
        HeaderCase{"back to a user", L({"CREATE PUBLIC VIEW V1", "  AS SELECT"}), "PUBLIC", "V1",
                   "SCOTT", "V1", L({"CREATE VIEW SCOTT.V1", "  AS SELECT"})},
        HeaderCase{"other user", L({"CREATE VIEW SCOTT.V1", "  AS SELECT"}), "SCOTT", "V1",
                   "HANAKO", "V1", L({"CREATE VIEW HANAKO.V1", "  AS SELECT"})},
        HeaderCase{"renamed, whole name only", L({"CREATE VIEW SCOTT.V1 AS SELECT V10 FROM T"}),
                   "SCOTT", "V1", "SCOTT", "V2", L({"CREATE VIEW SCOTT.V2 AS SELECT V10 FROM T"})},
        HeaderCase{"name typed after the head", L({"CREATE VIEW", "  AS SELECT"}), "SCOTT", "",
                   "SCOTT", "v x", L({"CREATE VIEW SCOTT.\"v x\"", "  AS SELECT"})},
        HeaderCase{"public head gets the name", L({"CREATE PUBLIC VIEW", "  AS SELECT"}), "PUBLIC",
                   "", "PUBLIC", "V3", L({"CREATE PUBLIC VIEW V3", "  AS SELECT"})}));

} // namespace
