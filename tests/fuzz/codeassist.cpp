// Code assist on any editor text: the word before every caret of the first line, the request it
// makes, the classification over the text's statement and the filter. Words must end at the
// caret, requests must have at most four parts that join back to the word, and nothing may
// fault or throw past the catalogue.

#include "fuzzsupport.h"

#include "sqltext/codeassist.h"

namespace {

// Knows the user SCOTT with the tables EMP and DEPT.
class Catalog : public AssistCatalog
{
public:
    bool IsTableOrView(const QString &owner, const QString &name) override
    {
        return owner == QLatin1String("SCOTT") &&
               (name == QLatin1String("EMP") || name == QLatin1String("DEPT"));
    }
    bool IsUser(const QString &name) override { return name == QLatin1String("SCOTT"); }
    QList<AssistCandidate> Objects(const QString &, bool) override { return {}; }
    QList<AssistCandidate> Columns(const QString &, const QString &) override { return {}; }
    QList<AssistCandidate> RoutineParameters(const QString &, const QString &, const QString &) override
    {
        return {};
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzz::text(data, size);
    const QString line = text.section(u'\n', 0, 0);
    Catalog catalog;
    // Every caret of a short line, a sample of a long one, and one beyond its end.
    const int step = qMax(1, int(line.size()) / 64);
    for (int caret = 0; caret <= line.size() + 1; caret += step) {
        const QString word = WordBeforeCaret(line, caret);
        fuzz::check(word.isEmpty() || word == QLatin1String(".") ||
                        (caret <= line.size() && line.left(caret).endsWith(word)),
                    "word does not end at the caret", text);
        const WordSpan span = WordAtCaret(line, caret);
        fuzz::check(0 <= span.start && span.start <= span.end && span.end <= line.size(),
                    "word span outside the line", text);
        if (const std::optional<AssistRequest> r = ParseAssistRequest(word)) {
            fuzz::check(r->parts.size() >= 1 && r->parts.size() <= 4, "part count", text);
            fuzz::check(r->parts.join(u'.') + (r->members ? QStringLiteral(".") : QString()) ==
                            word,
                        "parts do not join back to the word", text);
        }
        if (const std::optional<AssistPlan> plan = PlanCodeAssist(word, text, "scott", catalog))
            fuzz::check(plan->completing || plan->filter.isEmpty(), "filter without completion",
                        text);
    }
    NormalizeAssistName(line);
    AssistList list;
    list.Add({line, QString(), -1});
    list.SetFilter(line.left(8));
    list.ApplyFilter();
    fuzz::check(list.ItemCount() <= AssistList::PageSize, "more items than a page", text);
    return 0;
}
