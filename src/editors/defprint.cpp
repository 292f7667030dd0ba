/*
 * Builds widget-free print documents for a table or for any other object's source, and renders a
 * document as HTML. A table document holds a column section, one section for each non-empty group
 * of nodes, and the DDL as a text section. PrintDocumentHtml writes sections that have headings as
 * bordered tables and the other sections as preformatted text.
 */
#include "editors/defprint.h"

#include "editors/tabledef.h"

namespace {

// The length is added only when it is non-blank. Example: DataType "CHAR" with Length " 10 " gives
// "CHAR(10)". DataType itself is not trimmed.
QString typeText(const TableColumnRow &c)
{
    return c.Length.trimmed().isEmpty() ? c.DataType
                                        : c.DataType + u'(' + c.Length.trimmed() + u')';
}

PrintSection nodeSection(const QString &heading, const QList<TableNode> &nodes)
{
    PrintSection s;
    s.Heading = heading;
    s.Columns = {QStringLiteral("名前"), QStringLiteral("種別"), QStringLiteral("内容")};
    for (const TableNode &n : nodes)
        s.Rows << QStringList{n.Schema.isEmpty() ? n.Name : n.Schema + u'.' + n.Name, n.KindText,
                              n.Parameters};
    return s;
}

PrintSection sourceSection(const QStringList &source)
{
    PrintSection s;
    s.Heading = QStringLiteral("ソース");
    s.Text = source.join(u'\n');
    return s;
}

} // namespace

PrintDocument TablePrintDocument(const TableDefinition &def, const QStringList &ddl)
{
    PrintDocument doc;
    doc.Title = QStringLiteral("TABLE ") + def.Schema + u'.' + def.Name;
    doc.Subtitle = def.Comment;
    PrintSection columns;
    columns.Heading = QStringLiteral("列");
    columns.Columns = {QStringLiteral("No"),       QStringLiteral("キー"),
                       QStringLiteral("列名"),     QStringLiteral("データ型"),
                       QStringLiteral("NOT NULL"), QStringLiteral("デフォルト"),
                       QStringLiteral("コメント")};
    // Row numbers start at 1 and follow the order of def.Columns.
    int no = 0;
    for (const TableColumnRow &c : def.Columns)
        columns.Rows << QStringList{QString::number(++no),
                                    c.PrimaryKey ? QStringLiteral("○") : QString(),
                                    c.Name,
                                    typeText(c),
                                    c.NotNull ? QStringLiteral("○") : QString(),
                                    c.Default,
                                    c.Comment};
    doc.Sections << columns;
    if (!def.Constraints.isEmpty())
        doc.Sections << nodeSection(QStringLiteral("制約"), def.Constraints);
    if (!def.Indexes.isEmpty())
        doc.Sections << nodeSection(QStringLiteral("インデックス"), def.Indexes);
    if (!def.Triggers.isEmpty())
        doc.Sections << nodeSection(QStringLiteral("トリガー"), def.Triggers);
    // An empty DDL list leaves out the source section.
    if (!ddl.isEmpty())
        doc.Sections << sourceSection(ddl);
    return doc;
}

PrintDocument SourcePrintDocument(const QString &kindWord, const QString &schema,
                                  const QString &name, const QStringList &source)
{
    PrintDocument doc;
    // Without a schema, the title shows the name alone.
    doc.Title = kindWord + u' ' + (schema.isEmpty() ? name : schema + u'.' + name);
    doc.Sections << sourceSection(source);
    return doc;
}

QString PrintDocumentHtml(const PrintDocument &doc, const QString &fixedFont)
{
    QString html = QStringLiteral("<html><body>");
    html += QStringLiteral("<h2>") + doc.Title.toHtmlEscaped() + QStringLiteral("</h2>");
    if (!doc.Subtitle.isEmpty())
        html += QStringLiteral("<p>") + doc.Subtitle.toHtmlEscaped() + QStringLiteral("</p>");
    for (const PrintSection &s : doc.Sections) {
        html += QStringLiteral("<h3>") + s.Heading.toHtmlEscaped() + QStringLiteral("</h3>");
        // Sections without headings become a pre block, so blanks and line breaks print as stored.
        // The escaped font name goes inside single quotes in the style attribute.
        if (s.Columns.isEmpty()) {
            html += QStringLiteral("<pre style=\"font-family: '") + fixedFont.toHtmlEscaped() +
                    QStringLiteral("'\">") + s.Text.toHtmlEscaped() + QStringLiteral("</pre>");
            continue;
        }
        html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr>");
        for (const QString &c : s.Columns)
            html += QStringLiteral("<th>") + c.toHtmlEscaped() + QStringLiteral("</th>");
        html += QStringLiteral("</tr>");
        for (const QStringList &row : s.Rows) {
            html += QStringLiteral("<tr>");
            // Cells are written as given; a row is not padded to the number of headings.
            for (const QString &cell : row)
                html += QStringLiteral("<td>") + cell.toHtmlEscaped() + QStringLiteral("</td>");
            html += QStringLiteral("</tr>");
        }
        html += QStringLiteral("</table>");
    }
    html += QStringLiteral("</body></html>");
    return html;
}
