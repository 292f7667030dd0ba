#include "session/compattrace.h"

#include "platform/textfile.h"
#include "session/odsql.h"
#include "sqltext/sqlstatement.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <deque>
#include <utility>

namespace {

// What the trace files of one process may hold together: past it, its oldest files go.
constexpr qint64 kKeptBytes = 64LL * 1024 * 1024;

// Names PostgreSQL keeps in lower case are shown as HiRDB names, in upper case.
QString hirdbName(const QString &name)
{
    return name == name.toLower() ? name.toUpper() : name;
}

QString address(int &counter)
{
    return QStringLiteral(" 0x") + QString::number(++counter, 16).rightJustified(8, u'0');
}

QString costText(const QJsonObject &node)
{
    return QString::number(node.value(QStringLiteral("Total Cost")).toDouble(), 'f', 2);
}

QString joinName(const QString &nodeType)
{
    if (nodeType == u"Nested Loop")
        return QStringLiteral("NESTED LOOPS JOIN");
    if (nodeType == u"Hash Join" || nodeType == u"Merge Join")
        return nodeType.toUpper();
    return {};
}

QString scanName(const QString &nodeType)
{
    if (nodeType == u"Seq Scan")
        return QStringLiteral("TABLE SCAN");
    if (nodeType == u"Index Scan" || nodeType == u"Index Only Scan" ||
        nodeType == u"Bitmap Index Scan")
        return QStringLiteral("INDEX SCAN");
    return nodeType.toUpper();
}

void walk(const QJsonObject &node, QStringList &lines, int &block, int &counter)
{
    const QString type = node.value(QStringLiteral("Node Type")).toString();
    const QJsonArray children = node.value(QStringLiteral("Plans")).toArray();
    const QString join = joinName(type);
    const bool scan = type.endsWith(QStringLiteral(" Scan")) || children.isEmpty();
    if (!join.isEmpty()) {
        lines << QStringLiteral("JOIN  #%1").arg(++block)
              << QStringLiteral("  Join Type : ") + join
              << QStringLiteral("  Cost : {") + costText(node) + u'}';
    } else if (scan && type != u"ModifyTable") {
        lines << QStringLiteral("SCAN  #%1").arg(++block)
              << QStringLiteral("  Scan Type : ") + scanName(type);
        const QString index = node.value(QStringLiteral("Index Name")).toString();
        if (!index.isEmpty())
            lines << QStringLiteral("  Index Name : ") + hirdbName(index) + address(counter);
        const QString table = node.value(QStringLiteral("Relation Name")).toString();
        if (!table.isEmpty()) {
            const QString schema = node.value(QStringLiteral("Schema")).toString();
            lines << QStringLiteral("  Table Name : ") +
                         (schema.isEmpty() ? QString() : hirdbName(schema) + u'.') +
                         hirdbName(table) + address(counter);
        }
        lines << QStringLiteral("  Cost : {") + costText(node) + u'}';
    }
    for (const QJsonValue &child : children)
        walk(child.toObject(), lines, block, counter);
}

// The statement on one line, as explain looks for it: line breaks blank, blanks single.
QString oneLine(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    while (text.contains(QStringLiteral("  ")))
        text.replace(QStringLiteral("  "), QStringLiteral(" "));
    return text.trimmed();
}

// The first statement of the text as the SQL scanner reads it: up to its first ";" outside
// literals, quoted names and comments, so that nothing after it is ever explained (and run).
QString firstStatement(const SqlStatement &sql)
{
    for (const SqlToken &t : sql.tokens())
        if (t.kind == SqlTokenKind::Operator && sql.textOf(t) == u";")
            return sql.text().left(t.start).trimmed();
    return sql.text().trimmed();
}

// Whether the statement has a plan: its first word, comments skipped.
bool hasPlan(const SqlStatement &sql)
{
    const QString &word = sql.firstWord();
    return word == u"SELECT" || word == u"WITH" || word == u"INSERT" || word == u"UPDATE" ||
           word == u"DELETE";
}

// The files this process wrote, oldest first, with their sizes: every statement is kept until
// their total passes kKeptBytes.
void keepWithinBudget(const QString &path, qint64 size)
{
    static std::deque<std::pair<QString, qint64>> written;
    static qint64 total = 0;
    written.emplace_back(path, size);
    total += size;
    while (total > kKeptBytes && written.size() > 1) {
        QFile::remove(written.front().first);
        total -= written.front().second;
        written.pop_front();
    }
}

} // namespace

bool CompatTraceWanted()
{
    return !qEnvironmentVariable("PDCLTPATH").isEmpty() &&
           !qEnvironmentVariable("PDSQLTRACE").isEmpty();
}

QStringList CompatTraceLines(const QString &statement, const QByteArray &planJson)
{
    const QJsonDocument doc = QJsonDocument::fromJson(planJson);
    const QJsonObject plan =
        doc.array().first().toObject().value(QStringLiteral("Plan")).toObject();
    if (plan.isEmpty())
        return {};
    const QString word = statement.trimmed().section(u' ', 0, 0).toUpper();
    // The blank line ends the statement text, as the client's own reports do.
    QStringList lines{QStringLiteral("*SQL* ") + oneLine(statement), QString(),
                      QStringLiteral("  Total Cost : ") + costText(plan),
                      QStringLiteral("QUERY ID : 1"), QStringLiteral("  Query Type : ") + word};
    int counter = 0;
    if (plan.value(QStringLiteral("Node Type")).toString() == u"ModifyTable") {
        const QString table = plan.value(QStringLiteral("Relation Name")).toString();
        const QString schema = plan.value(QStringLiteral("Schema")).toString();
        if (!table.isEmpty())
            lines << QStringLiteral("  Table Name : ") +
                         (schema.isEmpty() ? QString() : hirdbName(schema) + u'.') +
                         hirdbName(table) + address(counter);
    }
    lines << QStringLiteral("  Cost : {") + costText(plan) + u'}';
    int block = 0;
    walk(plan, lines, block, counter);
    lines << QStringLiteral("------");
    return lines;
}

void WriteCompatTrace(TluSQLConnection &connection, const QString &sql)
{
    if (!connection.AdaptsStatements() || !CompatTraceWanted())
        return;
    WriteCompatTrace(connection, SqlStatement(sql));
}

void WriteCompatTrace(TluSQLConnection &connection, const SqlStatement &sql)
{
    if (!connection.AdaptsStatements() || !CompatTraceWanted())
        return;
    // The first word before the first ";" is the statement's first word.
    if (!hasPlan(sql))
        return;
    const QString statement = firstStatement(sql);
    try {
        TluSQLQuery query(&connection);
        query.SetParamCheck(false);
        query.SetSQL(QStringLiteral("EXPLAIN (VERBOSE, FORMAT JSON) ") + statement);
        query.Open();
        if (query.Eof())
            return;
        const QStringList lines = CompatTraceLines(statement, query.AsString(0).toUtf8());
        query.Close();
        if (lines.isEmpty())
            return;
        const QDir dir(qEnvironmentVariable("PDCLTPATH"));
        const QString prefix =
            QStringLiteral("lumara_%1_").arg(QCoreApplication::applicationPid());
        static int sequence = 0;
        const QString name =
            prefix +
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz")) +
            QStringLiteral("_%1.trc").arg(++sequence % 100000, 5, 10, QLatin1Char('0'));
        const QString text = lines.join(u'\n') + u'\n';
        if (platform::writeTextFile(dir.filePath(name), text))
            keepWithinBudget(dir.filePath(name), text.toUtf8().size());
    } catch (...) {
        // The trace is a by-product: a statement without a plan writes none.
    }
}
