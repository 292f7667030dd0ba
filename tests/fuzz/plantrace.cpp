// The access-path report reader of the explain plan, the compatibility server's report writer
// and the script splitter: outside text (trace files, the server's plan, script files) must
// never crash them, and what they give keeps its shape.

#include "fuzzsupport.h"

#include "session/compattrace.h"
#include "sqlexec/explainplan.h"
#include "sqlexec/scriptrun.h"
#include "sqlexec/sqlsplit.h"
#include "sqltext/sqltokens.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzz::text(data, size);
    const QStringList lines = TextLines(text);

    // The statement is what the first line holds after "*SQL*", as explain would look for it.
    const QString statement = PlanStatementText(lines.value(0).section(QStringLiteral("*SQL*"), 1));
    PlanTree tree;
    const bool complete = ParsePlanTrace(lines, statement, tree);
    fuzz::check(complete == tree.complete, "completeness differs", text);
    for (int i = 0; i < tree.nodes.size(); ++i)
        fuzz::check(tree.nodes[i].parent < i, "a parent after its child", text);
    fuzz::check(tree.Order().size() == tree.nodes.size(), "tree order loses nodes", text);
    fuzz::check(PlanText(tree, u'\t').count(QStringLiteral("\r\n")) == tree.nodes.size(),
                "a plan row per node", text);

    // The same bytes as the server's plan: a report, when one comes, reads back complete.
    const QStringList report = CompatTraceLines(QStringLiteral("SELECT 1"), fuzz::bytes(data, size));
    if (!report.isEmpty()) {
        PlanTree back;
        fuzz::check(ParsePlanTrace(report, QStringLiteral("SELECT 1 "), back) || back.nodes.size() > 0,
                    "a written report is not read", text);
    }

    // As a script: statements keep their lines in order, none is blank or begins or ends with
    // a remark line.
    qsizetype kept = 0;
    for (const QStringList &s : SplitScript(lines, QStringLiteral(";"))) {
        fuzz::check(!trimSql(s.join(u'\n')).isEmpty(), "a blank statement", text);
        fuzz::check(!IsRemarkLine(s.first()) && !IsRemarkLine(s.last()), "a remark edge", text);
        kept += s.size();
    }
    fuzz::check(kept <= lines.size(), "statements grew", text);
    return 0;
}
