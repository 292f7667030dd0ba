// The index adviser on arbitrary SQL text: the statement reading ends in its own parse error
// or gives tables, and the advice over a small fixed dictionary proposes only CREATE INDEX
// statements that scan as one, on a known table, over its own columns, under names that are
// unique, unused, valid text and within the name length.

#include "fuzzsupport.h"

#include "sqltext/sqlscanner.h"
#include "tools/indexadvice.h"

#include <QSet>

namespace {

const QList<AdviceTable> &dictionary()
{
    // The last table's name is long and made of surrogate pairs, so a generated index name
    // has to be cut inside it.
    static const QList<AdviceTable> tables{
        {"SCOTT",
         "EMP",
         {"EMPNO", "ENAME", "JOB", "MGR", "HIREDATE", "SAL", "COMM", "DEPTNO", "note"},
         {{"EMP_PK", {"EMPNO"}}, {"EMP_DEPT", {"DEPTNO", "SAL"}}}},
        {"SCOTT", "DEPT", {"DEPTNO", "DNAME", "LOC"}, {}},
        {"Mixed s", QStringLiteral("T") + QString::fromUtf8("𠀋").repeated(20), {"列1", "C2"}, {}},
    };
    return tables;
}

const QStringList kTaken{"EMP_IX1", "DEPT_IX2"};

QString nameOf(QStringView written, SqlTokenKind kind)
{
    if (kind == SqlTokenKind::Word)
        return written.toString().toUpper();
    QString inner = written.mid(1, written.size() - 2).toString();
    return inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
}

// The parts of "CREATE INDEX s.i ON s.t (c, ...)" in dictionary form: s, i, s, t, c...; empty
// when the text is not of that shape.
QStringList statementParts(const QString &sql)
{
    const QList<SqlToken> tokens = ScanSqlTokens(sql);
    QStringList parts;
    qsizetype k = 0;
    const auto text = [&](qsizetype i) {
        return QStringView(sql).mid(tokens[i].start, tokens[i].length);
    };
    const auto word = [&](const char *w) {
        return k < tokens.size() && tokens[k].kind == SqlTokenKind::Word &&
                       text(k) == QLatin1String(w)
                   ? (++k, true)
                   : false;
    };
    const auto op = [&](const char *o) {
        return k < tokens.size() && tokens[k].kind == SqlTokenKind::Operator &&
                       text(k) == QLatin1String(o)
                   ? (++k, true)
                   : false;
    };
    const auto name = [&]() {
        if (k >= tokens.size())
            return false;
        const SqlTokenKind kind = tokens[k].kind;
        if (kind != SqlTokenKind::Word &&
            !(kind == SqlTokenKind::QuotedName && text(k).size() >= 2 && text(k).endsWith(u'"')))
            return false;
        parts << nameOf(text(k), kind);
        ++k;
        return true;
    };
    if (!(word("CREATE") && word("INDEX") && name() && op(".") && name() && word("ON") && name() &&
          op(".") && name() && op("(") && name()))
        return {};
    while (op(","))
        if (!name())
            return {};
    if (!op(")") || k != tokens.size())
        return {};
    return parts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = fuzz::text(data, size);
    AdviceStatement statement;
    try {
        statement = AnalyzeAdviceStatement(sql, QStringLiteral("SCOTT"));
    } catch (const ESQLParseError &e) {
        fuzz::check(e.message() == IndexAdviceParseMessage(), "parse error with another message",
                    sql);
        return 0;
    }
    fuzz::check(!statement.Tables.isEmpty(), "a statement read without tables", sql);

    const QList<IndexProposal> proposals =
        AdviseIndexes(statement, dictionary(), kTaken, {QStringLiteral("SCOTT.EMP")});
    QSet<QString> names(kTaken.begin(), kTaken.end());
    for (const IndexProposal &p : proposals) {
        const AdviceTable *table = nullptr;
        for (const AdviceTable &t : dictionary())
            if (t.Schema == p.Schema && t.Name == p.Table)
                table = &t;
        fuzz::check(table != nullptr, "a proposal for a table not in the dictionary", sql);
        fuzz::check(!p.Columns.isEmpty(), "a proposal without columns", sql);
        fuzz::check(QSet<QString>(p.Columns.begin(), p.Columns.end()).size() == p.Columns.size(),
                    "a column twice in one index", sql);
        for (const QString &c : p.Columns)
            fuzz::check(table->Columns.contains(c), "a column the table does not have",
                        sql + u'\n' + c);
        if (!p.CoveredBy.isEmpty()) {
            fuzz::check(p.Statement.isEmpty() && p.IndexName.isEmpty(),
                        "a covered proposal with a statement", sql);
            bool existing = false;
            for (const AdviceIndex &index : table->Indexes)
                existing = existing || index.Name == p.CoveredBy;
            fuzz::check(existing, "covered by an index the table does not have", sql);
            continue;
        }
        fuzz::check(!names.contains(p.IndexName), "an index name used twice or already taken",
                    sql + u'\n' + p.IndexName);
        names.insert(p.IndexName);
        fuzz::check(p.IndexName.size() <= 30 && QStringView(p.IndexName).isValidUtf16(),
                    "an index name too long or cut inside a character", sql + u'\n' + p.IndexName);
        const QStringList parts = statementParts(p.Statement);
        fuzz::check(parts.size() >= 5, "a statement not of the CREATE INDEX shape",
                    sql + u'\n' + p.Statement);
        fuzz::check(
            parts[0] == table->Schema && parts[1] == p.IndexName && parts[2] == table->Schema &&
                parts[3] == table->Name && parts.mid(4) == p.Columns,
            "the statement names other objects than the proposal", sql + u'\n' + p.Statement);
    }
    return 0;
}
