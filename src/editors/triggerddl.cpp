/*
 * Reads a trigger's stored CREATE TRIGGER text from the dictionary, rewrites the name after CREATE
 * TRIGGER with the caller's qualifier, and compiles new trigger source. CompileTrigger fills the
 * SourceCompileSteps given to CompileSource: LoadSpare reads the current text, Drop removes the
 * trigger, Run executes the new lines, and Restore hands the spare text to BringBack when the new
 * text fails. SyncTriggerHeader keeps a new trigger's head in step with its schema and name, using
 * the shared SyncCreateHeader.
 */
#include "editors/triggerddl.h"

#include "catalogue/objectkinds.h"
#include "catalogue/dictrows.h"
#include "catalogue/objectactions.h"
#include "editors/routineddl.h"
#include "editors/sourcelines.h"
#include "editors/viewddl.h"
#include "session/dhirdb.h"
#include "session/quoting.h"
#include "sqltext/sqlscanner.h"

namespace {

const char *const kBodySql = "SELECT DEF_SOURCE FROM MASTER.SQL_TRIGGER_DEF_SOURCE WHERE "
                             "TRIGGER_SCHEMA = :OWNER AND TRIGGER_NAME = :NAME WITHOUT LOCK";
const char *const kExistsSql = "SELECT TRIGGER_NAME FROM MASTER.SQL_TRIGGERS WHERE "
                               "TRIGGER_SCHEMA = :OWNER AND TRIGGER_NAME = :NAME WITHOUT LOCK";

// Whether a written name part names name: a regular word in any case, a delimited one exactly.
bool namesTrigger(const QString &text, const SqlToken &t, const QString &name)
{
    // The token's text as written, quotes included for a delimited name.
    const QString written = text.mid(t.start, t.length);
    if (t.kind == SqlTokenKind::Word)
        return written.compare(name, Qt::CaseInsensitive) == 0;
    // The caller marks the token delimited only when it starts with a quote, so this checks for
    // the closing quote.
    if (written.size() < 2 || !written.endsWith(u'"'))
        return false;
    // Strips the outer quotes and turns each doubled quote into one, so "A""B" names A"B; the
    // comparison is exact.
    return written.mid(1, written.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\"")) ==
           name;
}

} // namespace

std::optional<QString> LoadTriggerBody(HiRDBSession &session, const QString &schema,
                                       const QString &name)
{
    std::optional<QString> body;
    ForEachDictionaryRow(session, kBodySql, {schema, name}, [&](TluSQLQuery &q) {
        // Only the first DEF_SOURCE row is kept; any later rows are ignored. With no rows the
        // result stays empty.
        if (!body)
            body = q.AsString(0);
    });
    return body;
}

QStringList MakeTriggerDDL(const QString &body, const QString &name, const QString &prefix,
                           const QString &separator, bool existing)
{
    QString text = body;
    if (const std::optional<CreatedName> at = FindCreatedName(text, QStringLiteral("TRIGGER"))) {
        // The token kind is chosen from the first character of the last name part, so namesTrigger
        // compares quoted and unquoted names by the right rule.
        const SqlToken last{text[at->LastStart] == u'"' ? SqlTokenKind::QuotedName
                                                         : SqlTokenKind::Word,
                            at->LastStart, at->End - at->LastStart};
        // Start..End spans the whole created name, qualifier included. It is replaced by prefix
        // plus the last part, so S.TR1 with prefix "T." becomes T.TR1. A name that does not match
        // leaves the text unchanged.
        if (namesTrigger(text, last, name))
            text.replace(at->Start, at->End - at->Start, prefix + text.mid(last.start, last.length));
    }
    QStringList lines = SourceTextLines(TrimSource(text));
    // An empty list also gets the separator. The last line is compared trimmed, so a trailing
    // separator with spaces is not doubled.
    if (existing && (lines.isEmpty() || lines.constLast().trimmed() != separator))
        lines << separator;
    return lines;
}

QString TriggerDropSQL(const QString &schema, const QString &name)
{
    return DropObjectSQL(okTrigger, schema, name);
}

QStringList SyncTriggerHeader(const QStringList &lines, const QString &oldSchema,
                              const QString &oldName, const QString &newSchema,
                              const QString &newName, const QString &separator,
                              const QString &onTable)
{
    if (newSchema.trimmed().isEmpty())
        return lines;
    // Passing an empty separator means only lines that are all blank count as empty. Without
    // onTable the middle line of the new skeleton is empty.
    if (OnlyBlankLines(lines, QString()))
        return {QStringLiteral("CREATE TRIGGER ") + QuoteName(newSchema) + u'.' + QuoteName(newName),
                onTable.isEmpty()
                    ? QString()
                    : QStringLiteral("  /*｛BEFORE｜AFTER｝｛INSERT｜UPDATE｜DELETE｝*/ ON ") + onTable,
                separator};
    return SyncCreateHeader(lines, QStringLiteral("TRIGGER"), oldSchema, oldName, newSchema,
                            newName);
}

bool TriggerExists(HiRDBSession &session, const QString &schema, const QString &name)
{
    bool found = false;
    ForEachDictionaryRow(session, kExistsSql, {schema, name}, [&](TluSQLQuery &) { found = true; });
    return found;
}

SourceCompileResult CompileTrigger(HiRDBSession &session, const QString &schema,
                                   const QString &name, bool existing, const QStringList &lines,
                                   const QString &separator, const QString &rescueDir,
                                   const std::function<void(bool before)> &snapshot)
{
    SourceCompileSteps steps;
    steps.Snapshot = snapshot;
    // The spare is the current stored text, qualified with the trigger's schema so a restore
    // re-creates it there. It is empty when the dictionary no longer holds the body.
    steps.LoadSpare = [&] {
        const std::optional<QString> body = LoadTriggerBody(session, schema, name);
        return body ? MakeTriggerDDL(*body, name, QuoteName(schema) + u'.', separator, true)
                    : QStringList();
    };
    steps.Drop = [&] { session.ExecSQL(TriggerDropSQL(schema, name)); };
    steps.Run = [&](const QStringList &run) { session.ExecLines(run, false); };
    // No replaced callback is passed, so BringBack keeps a trigger that already exists and re-runs
    // the spare only when it is gone.
    steps.Restore = [&](const QStringList &spare) {
        return BringBack(session, QStringLiteral("トリガー"), schema, name, spare, separator,
                         rescueDir, [&] { return TriggerExists(session, schema, name); });
    };
    return CompileSource(existing, lines, steps);
}
