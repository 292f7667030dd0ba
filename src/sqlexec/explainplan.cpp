/*
 * Turns the SQL window's text into the one-line statement whose plan is wanted, finds that
 * statement's access-path report among trace-file lines, and builds a PlanTree from it.
 * ParsePlanTrace gathers fields line by line into pending texts and turns them into a node
 * whenever a line closes a block. Each node hangs under parentNode or joinNode, so the tree
 * follows the report's nesting of query, join and scan blocks. PlanTree::Order and Depth then feed
 * PlanRows and PlanText; the remaining functions return the frame's fixed messages.
 */
#include "sqlexec/explainplan.h"

#include "base/csvtext.h"
#include "sqlexec/sqlsplit.h"
#include "sqltext/sqlscanner.h"
#include "sqltext/sqlsplitter.h"
#include "sqltext/sqltokens.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kBlank = QStringLiteral(" ");

// The text between the first colon and the first "0x" after it (to the end without one).
QString nameValue(const QString &line)
{
    // Blanks around the name are kept: "Table Name: T1 0x10" gives " T1 ", and callers trim it.
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0)
        return {};
    const qsizetype hex = line.indexOf(QStringLiteral("0x"), colon + 1);
    return hex < 0 ? line.mid(colon + 1) : line.mid(colon + 1, hex - colon - 1);
}

QString afterColon(const QString &line)
{
    // Everything after the first colon, blanks included; empty when the line has no colon.
    const qsizetype colon = line.indexOf(u':');
    return colon < 0 ? QString() : line.mid(colon + 1);
}

QString flat(QString text)
{
    // Each tab and each CR LF pair becomes one blank; a lone CR or LF is left as it is.
    text.replace(u'\t', u' ');
    text.replace(QStringLiteral("\r\n"), kBlank);
    return text;
}

} // namespace

QString PlanStatementText(const QString &text)
{
    QString s;
    // One more than the text for the closing blank.
    s.reserve(text.size() + 1);
    // Only statement text is made one line: literals, quoted names and block comments keep
    // their blanks, and a line comment goes, or the next line would become comment.
    for (const SqlRun &run : ScanSqlRuns(text)) {
        if (run.kind == SqlRunKind::LineComment)
            continue;
        const QStringView part = QStringView(text).mid(run.start, run.length);
        if (run.kind != SqlRunKind::Code) {
            s += part;
            continue;
        }
        // Inside code, line breaks become blanks, and a blank is added only when s does not
        // already end in one, so a run collapses to a single blank, even right after a literal
        // that ends in a blank.
        for (QChar c : part) {
            if (c == u'\r' || c == u'\n')
                c = u' ';
            if (c != u' ' || !s.endsWith(u' '))
                s += c;
        }
    }
    // The closing blank, unless the text ends inside a literal, name or comment left open.
    const QList<SqlToken> tokens = ScanSqlTokens(s);
    // "SELECT 1\nFROM T" becomes "SELECT 1 FROM T" and then gets its closing blank; an empty text
    // has no tokens and stays empty.
    if (!s.endsWith(u' ') && !tokens.isEmpty() && !IsSqlTokenOpen(s, tokens.last()))
        s += u' ';
    return s;
}

QString ExplainedStatement(const QStringList &lines, const QString &separator)
{
    // Only the first statement counts; with no statement at all an empty list goes on and the
    // result is empty.
    const QList<TluStatementLines> parts = SplitSqlLines(lines, separator, SeparatorRule::Trimmed);
    QStringList statement = parts.isEmpty() ? QStringList() : parts.first().lines;
    StripSQLComments(statement, true);
    return PlanStatementText(statement.join(u'\n'));
}

int PlanTree::Depth(int index) const
{
    int depth = 0;
    // Counts the steps up the parent chain until -1; an index out of range yields value()'s
    // default node, whose parent is -1, so its depth is 0.
    for (int p = nodes.value(index).parent; p >= 0; p = nodes[p].parent)
        ++depth;
    return depth;
}

QList<int> PlanTree::Order() const
{
    // Children per node; the extra entry at nodes.size() collects the nodes whose parent is -1.
    QList<QList<int>> children(nodes.size() + 1); // the last entry holds the top level
    for (int i = 0; i < nodes.size(); ++i)
        children[nodes[i].parent >= 0 ? nodes[i].parent : nodes.size()] << i;
    QList<int> order;
    // Preorder with an explicit stack: children are pushed in reverse so the first one added is
    // popped first. Top nodes 0 and 3, with 1 and 2 under 0, give 0, 1, 2, 3.
    QList<int> stack(children.last().rbegin(), children.last().rend());
    while (!stack.isEmpty()) {
        const int n = stack.takeLast();
        order << n;
        for (auto it = children[n].rbegin(); it != children[n].rend(); ++it)
            stack << *it;
    }
    return order;
}

bool ParsePlanTrace(const QStringList &lines, const QString &planStatement, PlanTree &tree)
{
    const QString statement = planStatement.trimmed();
    qsizetype first = -1;
    // The report starts at the first line that begins with "*SQL*" and contains the trimmed
    // statement; without one the result is false and tree is left unchanged.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString t = lines[i].trimmed();
        if (t.startsWith(QStringLiteral("*SQL*")) && t.contains(statement)) {
            first = i;
            break;
        }
    }
    if (first < 0)
        return false;

    QString queryType, operation, objects, cost, totalCost;
    int parentNode = -1;
    int joinNode = -1;
    // The first block has no Scan or Join Type of its own, so its operation comes from the
    // statement's first word: "select a from t" gives "SELECT STATEMENT".
    operation = statement.section(u' ', 0, 0).toUpper() + QStringLiteral(" STATEMENT");
    // Objects are taken from the pending text at the moment of the call, trimmed; the new node's
    // index is returned.
    auto add = [&](const QString &caption, int parent, const QString &nodeCost) {
        tree.nodes << PlanNode{caption, objects.trimmed(), nodeCost, parent};
        return int(tree.nodes.size()) - 1;
    };
    for (qsizetype i = first; i < lines.size(); ++i) {
        const QString &line = lines[i];
        // A block closes at a QUERY ID line, at a line that starts with JOIN or SCAN, or at a line
        // with '#' while any of operation, objects or cost is pending.
        const bool closes = line.contains(QStringLiteral("QUERY ID")) ||
                            line.left(4) == u"JOIN" || line.left(4) == u"SCAN" ||
                            (line.contains(u'#') &&
                             !(operation.isEmpty() && objects.isEmpty() && cost.isEmpty()));
        if (closes) {
            const bool firstNode = tree.nodes.isEmpty();
            // The first node of the tree takes the Total Cost; every later node takes its own
            // braced Cost.
            const QString nodeCost = firstNode ? totalCost : cost;
            int node;
            // A block with a Query Type hangs under parentNode and becomes the joinNode for the
            // operations after it; any other block hangs under joinNode.
            if (!queryType.isEmpty()) {
                node = add(queryType.trimmed(), parentNode, nodeCost);
                joinNode = node;
            } else {
                node = add(operation.trimmed(), joinNode, nodeCost);
            }
            // The first node and each LIST SCAN become the parent of later query blocks; an
            // operation containing JOIN becomes the joinNode for what follows.
            if (firstNode || operation.trimmed() == u"LIST SCAN")
                parentNode = node;
            else if (operation.trimmed().contains(QStringLiteral("JOIN")))
                joinNode = node;
            // Cleared before the closing line itself is read below, so the fields on that line
            // start the new block.
            queryType.clear();
            operation.clear();
            objects.clear();
            cost.clear();
            totalCost.clear();
        }
        if (line.contains(QStringLiteral("Query Type")))
            queryType = afterColon(line);
        if (line.contains(QStringLiteral("Scan Type")) || line.contains(QStringLiteral("Join Type")))
            operation = afterColon(line);
        // Appended to the operation, so a scan shows together with its index name.
        if (line.contains(QStringLiteral("Index Name")))
            operation += nameValue(line);
        // Every table name of a block adds to the same objects text.
        if (line.contains(QStringLiteral("Table Name")) || line.contains(QStringLiteral("L Table")) ||
            line.contains(QStringLiteral("R Table")))
            objects += nameValue(line);
        if (line.contains(QStringLiteral("Total Cost"))) {
            const qsizetype colon = line.indexOf(u':');
            // The offset of two skips the colon and one blank after it.
            totalCost = colon < 0 ? QString() : line.mid(colon + 2);
        }
        // A Total Cost line also contains "Cost", so it sets cost too: from its braces, or empty
        // without them.
        if (line.contains(QStringLiteral("Cost"))) {
            const qsizetype open = line.indexOf(u'{');
            const qsizetype close = line.indexOf(u'}');
            cost = open >= 0 && close > open ? line.mid(open + 1, close - open - 1) : QString();
        }
        // A dashed line ends the report when a cost or object is pending: that last block becomes
        // a node and the tree is complete. Reaching the last line instead returns false, and the
        // next file's lines can go on into the same tree.
        if (line.startsWith(QStringLiteral("------")) && !(cost.isEmpty() && objects.isEmpty())) {
            add(operation.trimmed(), joinNode, cost);
            tree.complete = true;
            return true;
        }
    }
    return false;
}

QStringList PlanTraceFiles(const QString &folder, const QDateTime &start)
{
    QStringList files;
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral("*.trc")}, QDir::Files | QDir::Dirs |
                                                                  QDir::NoDotAndDotDot,
                                   QDir::Unsorted);
    for (const QFileInfo &info : entries) {
        // Directories matching *.trc are skipped, as are files last changed before start.
        if (info.isDir() || info.lastModified() < start)
            continue;
        files << info.filePath();
    }
    return files;
}

QString PlanRowCaption(const PlanTree &tree, int index)
{
    const int depth = tree.Depth(index);
    // Depth 2 gives four blanks, then "┗", then the caption.
    return (depth > 0 ? QString(2 * depth, u' ') + u'┗' : QString()) + tree.nodes[index].caption;
}

QStringList PlanRows(const PlanTree &tree, QChar separator)
{
    QStringList rows;
    for (const int i : tree.Order()) {
        const PlanNode &node = tree.nodes[i];
        // The last two characters of each CsvLine result are cut off; PlanText then ends each row
        // with CR LF.
        rows << CsvLine({flat(PlanRowCaption(tree, i)), flat(node.objects), flat(node.cost)},
                        separator)
                    .chopped(2);
    }
    return rows;
}

QString PlanText(const PlanTree &tree, QChar separator)
{
    QString text;
    for (const QString &row : PlanRows(tree, separator))
        text += row + QStringLiteral("\r\n");
    return text;
}

QString PlanNoPathText()
{
    return QStringLiteral("実行計画アクセスパス情報ファイルが見つかりません。\r\n"
                          "環境変数PDCLTPATH・PDSQLTRACE・PDUAPREPLVLの設定を確認してください。");
}

QString PlanNoTraceText()
{
    return QStringLiteral("実行計画アクセスパス情報ファイルが出力設定されていません。\r\n"
                          "環境変数PDCLTPATH・PDSQLTRACE・PDUAPREPLVLの設定を確認してください。");
}

QString PlanRefusedText()
{
    return QStringLiteral("未確定の更新があるため、データを変更するSQLの実行計画は表示できません。\r\n"
                          "コミットまたはロールバックしてから実行してください。");
}

QString PlanNotQueryText()
{
    return QStringLiteral("実行計画を表示できるのは問い合わせ(SELECT)とデータ操作"
                          "(INSERT・UPDATE・DELETE)のSQLだけです。");
}

QString PlanRolledBackText()
{
    return QStringLiteral("実行計画を取得したSQLの処理結果はロールバックしました。");
}
