/*
 * Builds, syncs and runs view DDL, plus the recovery shared with the trigger editor. MakeViewDDL
 * writes the view text and its COMMENT statements, either in full or only those that changed.
 * SyncViewHeader and SyncCreateHeader rewrite a source's CREATE head for a new schema or name.
 * CompileView drops and re-creates an existing view, then its grants, then every view that uses
 * it. Their current scripts are read before anything runs. After a failure the grants are given
 * again, and BringBack re-runs the old script of anything missing or saves it to a file in the
 * rescue folder.
 */
#include "editors/viewddl.h"

#include "catalogue/dictrows.h"
#include "editors/sourcelines.h"
#include "editors/tableddl.h"
#include "platform/folders.h"
#include "platform/textfile.h"
#include "session/dhirdb.h"
#include "session/quoting.h"
#include "sqltext/sqlsplitter.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

// IsPublicSchema compares against this after trimming and case-sensitively, so "public" is not
// treated as the public schema.
const QString kPublicSchema = QStringLiteral("PUBLIC");

namespace {

const QString kViewWord = QStringLiteral("ビュー");
const QString kRestoredText = QStringLiteral("%1 %2 を変更前の定義で作成し直しました。");
const QString kRescuedText = QStringLiteral(
    "%1 %2 を変更前の定義で作成し直せませんでした。変更前の定義を次のファイルに保存しました:\n%3");
const QString kKeptText = QStringLiteral(
    "%1 %2 は変更後の定義で作成されているため、変更前の定義には戻していません。");
const QString kPartlyRestoredText = QStringLiteral(
    "%1 %2 を変更前の定義で作成し直しましたが、次の文が失敗しました:\n%3\n%4");
const QString kGrantsAgainText = QStringLiteral("%1 %2 の権限を付け直しました。");
const QString kGrantsFailedText =
    QStringLiteral("%1 %2 の権限を付け直せませんでした。失敗した文:\n%3\n%4");
const QString kRescueFailedText = QStringLiteral(
    "%1 %2 を変更前の定義で作成し直せず、変更前の定義をファイルにも保存できませんでした。");

// Used both as an existence test (any row) and to read the read-only kind from TABLE_TYPE.
const char *const kKindSql = "SELECT TABLE_TYPE FROM MASTER.SQL_TABLES WHERE TABLE_SCHEMA = "
                             ":OWNER AND TABLE_NAME = :NAME WITHOUT LOCK";
const char *const kDefinitionSql = "SELECT VIEW_DEFINITION FROM MASTER.SQL_VIEWS WHERE "
                                   "VIEW_SCHEMA = :OWNER AND VIEW_NAME = :NAME WITHOUT LOCK";
// Lists the views that use the given table or view directly; LoadDependentViews walks it
// repeatedly to reach indirect users.
const char *const kUsersSql =
    "SELECT VIEW_SCHEMA, VIEW_NAME FROM MASTER.SQL_VIEW_TABLE_USAGE WHERE BASE_OWNER = :OWNER "
    "AND BASE_TABLE_NAME = :NAME WITHOUT LOCK";

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// Public views are written unqualified, matching the DROP PUBLIC VIEW name form.
QString prefixFor(const QString &schema, const ViewDdlOptions &opts)
{
    return IsPublicSchema(schema) ? QString() : opts.SchemaPrefix;
}

void addStatement(QStringList &lines, const QString &statement, const QString &separator)
{
    lines << statement << separator;
}

QString tableComment(const ViewDefinition &v, const QString &prefix)
{
    return QStringLiteral("COMMENT ON TABLE ") + prefix + QuoteName(v.Name) +
           QStringLiteral(" IS ") + QuoteStr(v.Comment);
}

QString columnComment(const ViewDefinition &v, const QString &prefix, const TableColumnRow &c)
{
    return QStringLiteral("COMMENT ON COLUMN ") + prefix + QuoteName(v.Name) + u'.' +
           QuoteName(c.Name) + QStringLiteral(" IS ") + QuoteStr(c.Comment);
}

// Used for the names shown in messages; public-schema names appear without a qualifier.
QString qualified(const QString &schema, const QString &name)
{
    return IsPublicSchema(schema) ? QuoteName(name) : QuoteName(schema) + u'.' + QuoteName(name);
}

// The view's text, comments and grants as the dictionary holds them, written qualified; the
// stored text is broken into lines only when kaigyo asks for it.
QStringList currentScript(HiRDBSession &session, const ViewDefinition &def,
                          const QString &separator, bool kaigyo)
{
    // The prefix is always the view's own schema. Passing def as both loaded and current makes
    // ApplyReadOnly leave the text as stored.
    ViewDdlOptions opts;
    opts.SchemaPrefix = QuoteName(def.Schema) + u'.';
    opts.Separator = separator;
    opts.Kaigyo = kaigyo;
    QStringList lines = MakeViewDDL(def, def, true, opts);
    // Public-schema views get no GRANT statements.
    if (!IsPublicSchema(def.Schema))
        lines << MakeGrantDDL(def.Schema, def.Name, LoadTableGrants(session, def.Schema, def.Name),
                              separator);
    return lines;
}

// Runs every statement; false when one fails, with the first failed statement and its error.
bool runScript(HiRDBSession &session, const QStringList &lines, const QString &separator,
               QString *failed = nullptr, QString *error = nullptr)
{
    bool ok = true;
    // Every statement runs even after a failure. The ok checks keep only the first failed
    // statement and its error, not the last.
    for (const QString &statement : SplitSqlStatements(lines, separator, SeparatorRule::Trimmed)) {
        try {
            session.ExecSQL(statement);
        } catch (const std::exception &e) {
            if (ok && failed)
                *failed = statement;
            if (ok && error)
                *error = QString::fromUtf8(e.what());
            ok = false;
        }
    }
    return ok;
}

} // namespace

// Returns an empty path when dir is empty, cannot be created, or the file cannot be written. The
// file is named schema.name_ plus a timestamp to the second, holding the lines joined with
// newlines and a final newline.
QString RescueDdlText(const QString &dir, const QString &schema, const QString &name,
                      const QStringList &lines)
{
    if (dir.isEmpty() || !platform::ensureDir(dir, true))
        return QString();
    const QString path = platform::fileInDir(
        dir, schema + u'.' + name + u'_' +
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) +
                 QStringLiteral(".sql"));
    return platform::writeTextFile(path, lines.join(u'\n') + u'\n') ? path : QString();
}

// An empty list counts as blank. With an empty separator, only lines that are all blank pass.
bool OnlyBlankLines(const QStringList &lines, const QString &separator)
{
    for (const QString &line : lines) {
        if (line != separator && !isBlank(line))
            return false;
    }
    return true;
}

// For an existing object, snapshot(true) is called before the run and snapshot(false) only after a
// clean finish. Ran and Statements are set before the host runs the script, so they hold even when
// it fails.
bool RunCompileStatements(HiRDBSession &session, const QStringList &lines, const QString &separator,
                          TableCompileHost &host, const std::function<void(bool)> &snapshot,
                          bool existing, TableCompileResult &result, QStringList &message)
{
    result.Statements = lines;
    if (existing && snapshot)
        snapshot(true);
    DdlScriptRun run(lines, separator,
                     [&session](const QString &statement) { session.ExecSQL(statement); });
    run.Cancel = [&session] { session.Cancel(); };
    result.Ran = true;
    host.Run(run);
    result.Errors = run.ErrorCount();
    // Only a finished run with no errors counts as done. Any other run is Failed, and the message
    // lists the failed statement and the statements that did succeed.
    if (run.Finished() && run.ErrorCount() == 0) {
        result.outcome = TableCompileResult::Done;
        if (snapshot)
            snapshot(false);
        return true;
    }
    result.outcome = TableCompileResult::Failed;
    message = RunFailureText(run);
    if (!run.Succeeded().isEmpty())
        message << QStringLiteral("実行済みの文:") << run.Succeeded();
    return false;
}

// Decides whether to re-run the pre-change script. If the object stands, it is kept. Otherwise the
// script runs, and exists() is asked again: present means fully or partly restored, with the first
// failed statement and its error. Absent means the script is rescued to a file.
QString BringBack(HiRDBSession &session, const QString &kindWord, const QString &schema,
                  const QString &name, const QStringList &script, const QString &separator,
                  const QString &rescueDir, const std::function<bool()> &exists,
                  const std::function<bool()> &replaced)
{
    const QString shown = qualified(schema, name);
    // The new definition stands: running the old one would undo it (CREATE OR REPLACE).
    if (replaced ? replaced() : exists())
        return kKeptText.arg(kindWord, shown);
    QString failed;
    QString error;
    const bool ok = runScript(session, script, separator, &failed, &error);
    // The object may exist even after some statements fail, for example when only a COMMENT or
    // GRANT failed, which gives the partly restored message.
    if (exists())
        return ok ? kRestoredText.arg(kindWord, shown)
                  : kPartlyRestoredText.arg(kindWord, shown, failed, error);
    const QString path = RescueDdlText(rescueDir, schema, name, script);
    return path.isEmpty() ? kRescueFailedText.arg(kindWord, shown)
                          : kRescuedText.arg(kindWord, shown, path);
}

QStringList RunFailureText(const DdlScriptRun &run)
{
    // The first line is always the general error. The failed statement and its error follow only
    // when the run recorded one.
    QStringList message{QStringLiteral("DDLの実行中にエラーが発生しました。")};
    if (!run.LastFailedStatement().isEmpty())
        message << QStringLiteral("失敗した文:") << run.LastFailedStatement() << run.LastError();
    return message;
}

bool IsPublicSchema(const QString &schema)
{
    return schema.trimmed() == kPublicSchema;
}

bool ViewExists(HiRDBSession &session, const QString &schema, const QString &name)
{
    bool found = false;
    ForEachDictionaryRow(session, kKindSql, {schema, name}, [&](TluSQLQuery &) { found = true; });
    return found;
}

std::optional<ViewDefinition> LoadViewDefinition(HiRDBSession &session, const QString &schema,
                                                 const QString &name)
{
    ViewDefinition def;
    def.Schema = schema;
    def.Name = name;
    // Definition rows are appended in query order. No rows means the view is not in the
    // dictionary.
    ForEachDictionaryRow(session, kDefinitionSql, {schema, name},
                         [&](TluSQLQuery &q) { def.Source.append(q.AsString(0)); });
    if (def.Source.isEmpty())
        return std::nullopt;
    ForEachDictionaryRow(session, kKindSql, {schema, name}, [&](TluSQLQuery &q) {
        // The kind text is trimmed before comparing, so padded dictionary values still match.
        def.ReadOnly = q.AsString(0).trimmed() == QLatin1StringView("READ ONLY VIEW");
    });
    // Comment and column comments come from the table definition; without one they stay empty.
    if (const std::optional<TableDefinition> table = LoadTableDefinition(session, schema, name)) {
        def.Comment = table->Comment;
        def.Columns = table->Columns;
    }
    return def;
}

QString ViewDropSQL(const QString &schema, const QString &name)
{
    if (IsPublicSchema(schema))
        return QStringLiteral("DROP PUBLIC VIEW ") + QuoteName(name);
    return QStringLiteral("DROP VIEW ") + QuoteName(schema) + u'.' + QuoteName(name);
}

// Changes the text only when the checkbox differs from the loaded state. Checking turns the first
// CREATE into CREATE READ ONLY, so "CREATE VIEW S.V" becomes "CREATE READ ONLY VIEW S.V".
// Unchecking removes the first " READ ONLY", ten characters including its leading space.
QString ApplyReadOnly(const QString &text, bool loaded, bool checked)
{
    if (loaded == checked)
        return text;
    QString out = text;
    if (checked) {
        const qsizetype at = out.indexOf(QLatin1StringView("CREATE"), 0, Qt::CaseInsensitive);
        if (at >= 0)
            out.replace(at, 6, QStringLiteral("CREATE READ ONLY"));
    } else {
        const qsizetype at = out.indexOf(QLatin1StringView(" READ ONLY"), 0, Qt::CaseInsensitive);
        if (at >= 0)
            out.remove(at, 10);
    }
    return out;
}

QStringList MakeViewDDL(const ViewDefinition &loaded, const ViewDefinition &current, bool full,
                        const ViewDdlOptions &opts)
{
    const QString prefix = prefixFor(current.Schema, opts);
    QStringList lines;
    // Full output is the source with read-only applied, a separator, then a COMMENT for each
    // non-blank view or column comment.
    if (full) {
        lines << SourceTextLines(ApplyReadOnly(
            StoredSourceLines(current.Source, opts.Kaigyo).join(u'\n'), loaded.ReadOnly,
            current.ReadOnly));
        lines << opts.Separator;
        if (!isBlank(current.Comment))
            addStatement(lines, tableComment(current, prefix), opts.Separator);
        for (const TableColumnRow &c : current.Columns) {
            if (!isBlank(c.Name) && !isBlank(c.Comment))
                addStatement(lines, columnComment(current, prefix, c), opts.Separator);
        }
    } else {
        // Change mode emits only comments that differ from the loaded ones, so a cleared comment
        // still yields COMMENT ... IS with an empty string.
        if (current.Comment != loaded.Comment)
            addStatement(lines, tableComment(current, prefix), opts.Separator);
        for (qsizetype i = 0; i < current.Columns.size(); ++i) {
            const TableColumnRow &c = current.Columns[i];
            // Columns are matched by position. A column beyond the loaded list is compared with an
            // empty comment.
            const QString before =
                i < loaded.Columns.size() ? loaded.Columns[i].Comment : QString();
            if (!isBlank(c.Name) && c.Comment != before)
                addStatement(lines, columnComment(current, prefix, c), opts.Separator);
        }
    }
    // Comments may hold line breaks: each becomes a line of its own.
    return SourceTextLines(lines.join(u'\n'));
}

namespace {

QRegularExpression wordPattern(const QString &text)
{
    // A written name or keyword standing as a whole: not part of a longer name.
    return QRegularExpression(QStringLiteral(R"((?<![\w"#@$]))") +
                                  QRegularExpression::escape(text) +
                                  QStringLiteral(R"((?![\w"#@$]))"),
                              QRegularExpression::CaseInsensitiveOption);
}

qsizetype firstLineMatching(const QStringList &lines, const QRegularExpression &re)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (re.match(lines[i]).hasMatch())
            return i;
    }
    return -1;
}

// Replaces the first match in line i.
void replaceFirst(QStringList &lines, qsizetype i, const QRegularExpression &re,
                  const QString &with)
{
    // Matching again on the line returns the same first match that firstLineMatching found.
    const QRegularExpressionMatch m = re.match(lines[i]);
    if (m.hasMatch())
        lines[i].replace(m.capturedStart(), m.capturedLength(), with);
}

} // namespace

QStringList SyncViewHeader(const QStringList &lines, const QString &oldSchema,
                           const QString &oldName, const QString &newSchema, const QString &newName)
{
    if (isBlank(newSchema))
        return lines;
    // An empty source becomes the two-line skeleton "CREATE VIEW S.V" and "  AS SELECT". A public
    // schema gives "CREATE PUBLIC VIEW V" instead.
    if (OnlyBlankLines(lines, QString())) {
        const QString head = IsPublicSchema(newSchema)
                                 ? QStringLiteral("CREATE PUBLIC VIEW ") + QuoteName(newName)
                                 : QStringLiteral("CREATE VIEW ") + QuoteName(newSchema) + u'.' +
                                       QuoteName(newName);
        return {head, QStringLiteral("  AS SELECT")};
    }
    return SyncCreateHeader(lines, QStringLiteral("VIEW"), oldSchema, oldName, newSchema, newName);
}

QStringList SyncCreateHeader(const QStringList &lines, const QString &kindWord,
                             const QString &oldSchema, const QString &oldName,
                             const QString &newSchema, const QString &newName)
{
    if (isBlank(newSchema))
        return lines;
    const bool toPublic = IsPublicSchema(newSchema);
    QStringList out = lines;
    const QString kind = QRegularExpression::escape(kindWord);
    // CREATE\s+VIEW does not match CREATE PUBLIC VIEW, because PUBLIC stands between the words, so
    // the two heads are told apart.
    const QRegularExpression createView(QStringLiteral(R"(CREATE\s+)") + kind,
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression createPublic(QStringLiteral(R"(CREATE\s+PUBLIC\s+)") + kind,
                                          QRegularExpression::CaseInsensitiveOption);
    const QString createWord = QStringLiteral("CREATE ") + kindWord;
    const QString createPublicWord = QStringLiteral("CREATE PUBLIC ") + kindWord;
    const QString newQualifier = QuoteName(newSchema) + u'.';
    // The schema step runs only when an old schema is known and differs. Each branch edits only
    // the first matching line.
    if (!isBlank(oldSchema) && oldSchema != newSchema) {
        // The old qualifier is the quoted schema followed by a dot, with optional spaces around
        // the dot, so "S" . V also matches.
        const QRegularExpression oldQualifier(QStringLiteral(R"((?<![\w"#@$]))") +
                                                  QRegularExpression::escape(QuoteName(oldSchema)) +
                                                  QStringLiteral(R"(\s*\.\s*)"),
                                              QRegularExpression::CaseInsensitiveOption);
        // Going public, the first CREATE VIEW becomes CREATE PUBLIC VIEW and the first old
        // qualifier is removed.
        if (toPublic) {
            const qsizetype head = firstLineMatching(out, createView);
            if (head >= 0)
                replaceFirst(out, head, createView, createPublicWord);
            const qsizetype q = firstLineMatching(out, oldQualifier);
            if (q >= 0)
                replaceFirst(out, q, oldQualifier, QString());
        } else {
            // Leaving public, the PUBLIC keyword is removed and the new qualifier is inserted
            // before the first whole-word old name, since a public head has no qualifier to
            // replace.
            const qsizetype head = firstLineMatching(out, createPublic);
            if (head >= 0) {
                replaceFirst(out, head, createPublic, createWord);
                const QRegularExpression name = wordPattern(QuoteName(oldName));
                const qsizetype n = isBlank(oldName) ? -1 : firstLineMatching(out, name);
                if (n >= 0) {
                    const QRegularExpressionMatch m = name.match(out[n]);
                    out[n].insert(m.capturedStart(), newQualifier);
                }
            } else {
                const qsizetype q = firstLineMatching(out, oldQualifier);
                if (q >= 0)
                    replaceFirst(out, q, oldQualifier, newQualifier);
            }
        }
    }
    // The name step runs after the schema step, so it sees the updated qualifier. The first
    // whole-word old name is replaced.
    if (oldName != newName && !isBlank(newName)) {
        const QRegularExpression name = wordPattern(QuoteName(oldName));
        const qsizetype n = isBlank(oldName) ? -1 : firstLineMatching(out, name);
        if (n >= 0) {
            replaceFirst(out, n, name, QuoteName(newName));
        } else if (const qsizetype head = firstLineMatching(out, createView); head >= 0) {
            const QRegularExpressionMatch m = createView.match(out[head]);
            const qsizetype after = m.capturedEnd();
            const QString rest = out[head].mid(after).trimmed();
            if (rest.startsWith(newQualifier, Qt::CaseInsensitive))
                out[head] = out[head].left(after) + u' ' + newQualifier + QuoteName(newName) +
                            rest.mid(newQualifier.size());
            else
                out[head] = out[head].left(after) + u' ' + newQualifier + QuoteName(newName) +
                            (rest.isEmpty() ? QString() : u' ' + rest);
        } else if (const qsizetype pub = firstLineMatching(out, createPublic); pub >= 0) {
            // A public head without the old name gets the new name appended to the trimmed line.
            out[pub] = out[pub].trimmed() + u' ' + QuoteName(newName);
        }
    }
    return out;
}

QList<DependentView> LoadDependentViews(HiRDBSession &session, const QString &schema,
                                        const QString &name, const QString &separator,
                                        bool kaigyo)
{
    using Key = std::pair<QString, QString>;
    // Every view reached, and which of the reached ones each uses.
    QList<Key> found;
    QHash<QString, QSet<QString>> uses;
    // Schema and name are joined with a unit separator, so different pairs give different keys.
    auto id = [](const Key &k) { return k.first + u'\x1f' + k.second; };
    QList<Key> pending{{schema, name}};
    // The start object is marked seen, so a cycle back to it or to any reached view is not queued
    // again.
    QSet<QString> seen{id({schema, name})};
    while (!pending.isEmpty()) {
        const Key base = pending.takeFirst();
        // Breadth-first: each view that uses a reached object records that object in uses and is
        // queued once.
        ForEachDictionaryRow(session, kUsersSql, {base.first, base.second}, [&](TluSQLQuery &q) {
            const Key user{q.AsString(0).trimmed(), q.AsString(1).trimmed()};
            uses[id(user)].insert(id(base));
            if (!seen.contains(id(user))) {
                seen.insert(id(user));
                found.append(user);
                pending.append(user);
            }
        });
    }
    // Each view after every reached view it uses.
    QList<DependentView> ordered;
    QSet<QString> placed{id({schema, name})};
    // Each pass places every view whose used objects are all placed. The start object counts as
    // placed from the outset. If V2 uses V1 and V1 uses T, the order is V1 then V2.
    while (ordered.size() < found.size()) {
        bool progress = false;
        for (const Key &k : found) {
            if (placed.contains(id(k)))
                continue;
            bool ready = true;
            for (const QString &base : uses.value(id(k))) {
                if (seen.contains(base) && !placed.contains(base))
                    ready = false;
            }
            if (!ready)
                continue;
            placed.insert(id(k));
            ordered.append({k.first, k.second, {}});
            progress = true;
        }
        if (!progress)
            break; // a cycle cannot be ordered; what is left is not re-created
    }
    for (DependentView &v : ordered) {
        // A view whose definition can no longer be read keeps an empty Script, and CompileView
        // later skips it.
        if (const std::optional<ViewDefinition> def = LoadViewDefinition(session, v.Schema, v.Name))
            v.Script = currentScript(session, *def, separator, kaigyo);
    }
    return ordered;
}

QStringList ViewRestoreScript(HiRDBSession &session, const QString &schema, const QString &name,
                              const QString &separator, bool kaigyo)
{
    const std::optional<ViewDefinition> def = LoadViewDefinition(session, schema, name);
    // Returns an empty list when the view's definition is missing.
    return def ? currentScript(session, *def, separator, kaigyo) : QStringList();
}

TableCompileResult CompileView(HiRDBSession &session, const ViewCompileRequest &request,
                               TableCompileHost &host)
{
    TableCompileResult result;
    const ViewDefinition &cur = request.Current;
    const QString &sep = request.Options.Separator;
    // The statements run: a comment without its schema would name the user's own object.
    ViewDdlOptions qualifiedOptions = request.Options;
    // The statements always use the view's own schema as qualifier, whatever the display options
    // say.
    qualifiedOptions.SchemaPrefix = QuoteName(cur.Schema) + u'.';
    QStringList body;
    switch (request.Page) {
    case ViewPage::Definition:
        body = MakeViewDDL(request.Loaded, cur, true, qualifiedOptions);
        break;
    case ViewPage::Source:
        body = request.SourceLines;
        break;
    case ViewPage::Other:
        body = request.OtherLines;
        break;
    }
    // A body of only blank or separator lines runs nothing and reports no change.
    if (OnlyBlankLines(body, sep)) {
        result.outcome = TableCompileResult::NoChange;
        result.Message = kNoChangeText;
        return result;
    }
    // Statements on the Other page run as they are, without a drop and re-create.
    const bool recreate = !request.IsNew && request.Page != ViewPage::Other;
    QStringList lines;
    QStringList restore;
    QStringList grants;
    QList<DependentView> dependents;
    if (recreate) {
        // Read before anything runs: the drop takes the grants and the using views with it.
        restore = ViewRestoreScript(session, cur.Schema, cur.Name, sep, request.Options.Kaigyo);
        dependents =
            LoadDependentViews(session, cur.Schema, cur.Name, sep, request.Options.Kaigyo);
        // The run order is: drop, new body, grants, then each dependent's script, users after what
        // they use.
        lines << ViewDropSQL(cur.Schema, cur.Name) << sep;
    }
    lines << body;
    if (recreate) {
        if (!IsPublicSchema(cur.Schema))
            grants = MakeGrantDDL(cur.Schema, cur.Name,
                                  LoadTableGrants(session, cur.Schema, cur.Name), sep);
        lines << grants;
        for (const DependentView &v : dependents)
            lines << v.Script;
    }
    // When the preview is declined, the result is returned as it stands and nothing runs.
    if (!host.Preview(lines, cur.Schema, cur.Name))
        return result;
    QStringList message;
    if (RunCompileStatements(session, lines, sep, host, request.Snapshot, !request.IsNew, result,
                             message))
        return result;
    // Grants are re-run only when the view stands again; a missing view is left to BringBack.
    if (recreate && !OnlyBlankLines(grants, sep) && ViewExists(session, cur.Schema, cur.Name)) {
        // The view was made again but a step before its grants failed: they are given again.
        QString failed;
        QString error;
        message << (runScript(session, grants, sep, &failed, &error)
                        ? kGrantsAgainText.arg(kViewWord, qualified(cur.Schema, cur.Name))
                        : kGrantsFailedText.arg(kViewWord, qualified(cur.Schema, cur.Name),
                                                failed, error));
    }
    if (recreate) {
        // Nothing that existed before the drop may be lost: what is missing comes back as it was.
        QList<DependentView> lost{{cur.Schema, cur.Name, restore}};
        lost << dependents;
        for (const DependentView &v : lost) {
            if (v.Script.isEmpty() || ViewExists(session, v.Schema, v.Name))
                continue;
            message << BringBack(session, kViewWord, v.Schema, v.Name, v.Script, sep,
                                 request.RescueDir,
                                 [&] { return ViewExists(session, v.Schema, v.Name); });
        }
    }
    // The message holds the run's failure text followed by one line or block for each recovery
    // step taken.
    result.Message = message.join(u'\n');
    return result;
}
