// The readers of routine and trigger source text: the trigger's own name qualified after CREATE
// TRIGGER, the head of a new routine or trigger kept in step with its name, stored sources broken
// into lines, and the compatibility server's mapping of routine, type and trigger statements.
// Besides memory faults, checks that qualifying the trigger's name never touches a literal or a
// comment (they come out as they went in, in order) and changes nothing when the text has no
// CREATE TRIGGER.
//
// Input: the first line is the trigger's name, the second the qualifier, the rest the text.

#include "fuzzsupport.h"

#include "catalogue/objectkinds.h"
#include "editors/routineddl.h"
#include "editors/sourcelines.h"
#include "editors/triggerddl.h"
#include "session/serveradapter.h"
#include "sqltext/sqlscanner.h"

namespace {

// The literals and comments of a text, in order.
QStringList protectedRuns(const QString &text)
{
    QStringList runs;
    for (const SqlToken &t : ScanSqlTokens(text)) {
        if (t.kind == SqlTokenKind::Literal || IsSqlComment(t.kind))
            runs << text.mid(t.start, t.length);
    }
    return runs;
}

// A qualifier of letters, digits, "_" and "." only.
bool plain(const QString &prefix)
{
    for (const QChar c : prefix) {
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'.'))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::ensureApp();
    const QString input = fuzz::text(data, size);
    const QStringList parts = input.split(u'\n');
    const QString name = parts.value(0);
    const QString prefix = parts.value(1);
    const QString body = parts.mid(2).join(u'\n');

    const QStringList ddl = MakeTriggerDDL(body, name, prefix, QStringLiteral(";"), false);
    const QString normal = SourceTextLines(TrimSource(body)).join(u'\n');
    const QString out = ddl.join(u'\n');
    if (!body.contains(QLatin1StringView("TRIGGER"), Qt::CaseInsensitive))
        fuzz::check(out == normal, "a text without CREATE TRIGGER was changed", input);
    // A qualifier of its own may bring quotes or comment marks: the oracle holds for plain ones.
    if (plain(prefix))
        fuzz::check(protectedRuns(out) == protectedRuns(normal),
                    "qualifying the trigger's name changed a literal or comment", input);
    MakeTriggerDDL(body, name, prefix, QStringLiteral(";"), true);

    const QStringList lines = SourceTextLines(body);
    SyncTriggerHeader(lines, prefix, name, QStringLiteral("SCOTT"), name + u'2',
                      QStringLiteral(";"));
    for (const int kind : {int(okProcedure), int(okFunction), int(okType)})
        SyncRoutineHeader(lines, kind, prefix, name, QStringLiteral("PUBLIC"), name,
                          QStringLiteral("SCOTT."), QStringLiteral(";"));
    StoredSourceLines({body}, true);
    AdaptStatement(body, QStringLiteral("PostgreSQL"));
    return 0;
}
