/*
 * Tests building printable documents from definitions. TablePrintDocument turns a TableDefinition
 * and its statement lines into a title, a subtitle and sections. SourcePrintDocument does the same
 * from a kind, a schema, a name and source lines. PrintDocumentHtml renders either one as HTML in
 * the given font, and the checks confirm that all database text is escaped there.
 */
#include "editors/defprint.h"
#include "editors/tabledef.h"

#include "qtprint.h"

#include <gtest/gtest.h>

namespace {

// One table with two columns and one index, and no constraints or triggers, so only the column,
// index and source sections are expected.
TableDefinition sampleTable()
{
    TableDefinition t;
    t.Schema = "SCOTT";
    t.Name = "EMP";
    t.Comment = "社員";
    t.Columns = {{true, "EMPNO", "INTEGER", "", true, "", "番号", 1},
                 {false, "SAL", "DECIMAL", "7,2", false, "0", "", 2}};
    t.Indexes = {{"EMP_X1", "NONUNIQUE INDEX", "(SAL)", true, "SCOTT"}};
    return t;
}

} // namespace

TEST(DefinitionPrint, tableLaysOutColumnsAndOnlyTheGroupsItHasThenItsStatements)
{
    const PrintDocument doc = TablePrintDocument(sampleTable(), {"CREATE TABLE ...", "/"});
    EXPECT_EQ(doc.Title, "TABLE SCOTT.EMP");
    EXPECT_EQ(doc.Subtitle, "社員");
    ASSERT_EQ(doc.Sections.size(), 3); // no constraints, no triggers
    EXPECT_EQ(doc.Sections[0].Heading, "列");
    // Each row starts with the column's position. The two true flags print as ○ and false ones as
    // empty text. A length goes after the type in parentheses, so DECIMAL with 7,2 becomes
    // DECIMAL(7,2).
    EXPECT_EQ(doc.Sections[0].Rows,
              (QList<QStringList>{{"1", "○", "EMPNO", "INTEGER", "○", "", "番号"},
                                  {"2", "", "SAL", "DECIMAL(7,2)", "", "0", ""}}));
    EXPECT_EQ(doc.Sections[1].Heading, "インデックス");
    // The index name is qualified with its schema, so EMP_X1 in SCOTT prints as SCOTT.EMP_X1.
    EXPECT_EQ(doc.Sections[1].Rows,
              (QList<QStringList>{{"SCOTT.EMP_X1", "NONUNIQUE INDEX", "(SAL)"}}));
    EXPECT_EQ(doc.Sections[2].Heading, "ソース");
    EXPECT_TRUE(doc.Sections[2].Columns.isEmpty());
    // The source section has no columns; its statement lines are joined with newlines into its
    // text.
    EXPECT_EQ(doc.Sections[2].Text, "CREATE TABLE ...\n/");
}

TEST(DefinitionPrint, databaseTextIsPrintedAsTextNeverAsMarkUp)
{
    TableDefinition t = sampleTable();
    t.Comment = "<b>太字</b> & co";
    t.Columns[1].Default = "'<x>'";
    // The comment and a default value hold markup characters, which must come out as entities.
    const QString table = PrintDocumentHtml(TablePrintDocument(t, {}), "monospace");
    EXPECT_TRUE(table.contains("<p>&lt;b&gt;太字&lt;/b&gt; &amp; co</p>")) << table.toStdString();
    EXPECT_TRUE(table.contains("<td>'&lt;x&gt;'</td>")) << table.toStdString();
    EXPECT_FALSE(table.contains("<b>太字")) << table.toStdString();

    const QString view = PrintDocumentHtml(
        SourcePrintDocument("VIEW", "S", "V&W", {"SELECT '<i>' FROM T", "  WHERE A < 1"}),
        "Noto Sans Mono");
    EXPECT_TRUE(view.contains("<h2>VIEW S.V&amp;W</h2>")) << view.toStdString();
    // The font name goes into the pre element's style in single quotes, and the lines keep their
    // leading spaces.
    EXPECT_TRUE(view.contains("<pre style=\"font-family: 'Noto Sans Mono'\">SELECT "
                              "'&lt;i&gt;' FROM T\n  WHERE A &lt; 1</pre>"))
        << view.toStdString();
}

TEST(DefinitionPrint, sourceDocumentNamesTheKindAndObject)
{
    const PrintDocument doc = SourcePrintDocument("PROCEDURE", "SCOTT", "P1", {"CREATE ..."});
    EXPECT_EQ(doc.Title, "PROCEDURE SCOTT.P1");
    ASSERT_EQ(doc.Sections.size(), 1);
    EXPECT_EQ(doc.Sections[0].Text, "CREATE ...");
    // With an empty schema the title has no dot, only the kind and the name.
    EXPECT_EQ(SourcePrintDocument("USER", "", "TARO", {}).Title, "USER TARO");
}
