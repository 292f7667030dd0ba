/*
 * Turns a table window's change into DDL and runs it, with an optional data backup around a
 * re-creation. CompileTable asks NeedsRecreate whether the table must be dropped and created
 * again. For an existing table it puts the DROP first, gathers the index, trigger and grant
 * statements to run after the new body, and, for definition and storage edits, adds a copy of the
 * rows back from the backup. The host confirms, previews and runs the statements, and the backup
 * copy is made only after the preview is accepted. After a failed run, RestoreFromBackup recreates
 * the loaded shape, refills it from the backup and replays the saved statements.
 */
#include "editors/tablecompile.h"

#include "base/luerror.h"
#include "editors/indexddl.h"
#include "session/dhirdb.h"
#include "session/quoting.h"
#include "sqltext/sqlsplitter.h"

const QString kRecreateWithoutBackupText =
    QStringLiteral("テーブルを再作成する為、既存のデータは全て失われます。\n"
                   "また、テーブルの作成に失敗しても、テーブルは削除されますのでご注意ください。\n"
                   "処理を続行しますか？");
const QString kRecreateFromSourceText = QStringLiteral(
    "ソース修正時には、既存のデータは別テーブルに退避され、再作成後のテーブルは空になります。\n"
    "処理を続行しますか？");

namespace {

// Message texts for the user; the ones with %1 take the qualified backup table name.
const QString kRunFailedText = QStringLiteral("DDLの実行中にエラーが発生しました。");
const QString kFailedStatementText = QStringLiteral("失敗した文:");
const QString kBackupKeptText = QStringLiteral("退避テーブル %1 は削除せずに残しています。");
const QString kBackupFailedText = QStringLiteral("退避テーブル %1 の作成に失敗しました。");
const QString kRestoreFailedText = QStringLiteral("テーブルの復元に失敗しました。");
const QString kRestoredText =
    QStringLiteral("テーブルを再作成前の定義で作成し、退避テーブルのデータを戻しました。");
const QString kRestoredCopyText =
    QStringLiteral("テーブルを退避テーブルの列で作成し、データを戻しました。");
const QString kRowsPresentText = QStringLiteral("テーブルのデータは残っています。");
const QString kSourceBackupText =
    QStringLiteral("再作成前のデータは退避テーブル %1 に残しています。");

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

bool onlyBlanks(const QStringList &lines, const QString &separator)
{
    for (const QString &line : lines) {
        // Separator lines and blank lines are ignored, so a script made only of separators counts
        // as empty.
        if (line != separator && !isBlank(line))
            return false;
    }
    return true;
}

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// Columns of both tables that share a name, in the target's order.
QStringList commonColumns(const std::vector<DictionaryColumn> &target,
                          const std::vector<DictionaryColumn> &source)
{
    QStringList names;
    // Keeping the target's order lines the INSERT column list up with its table. A column only in
    // the source is left out, and a column only in the target is not named in the INSERT.
    for (const DictionaryColumn &t : target) {
        for (const DictionaryColumn &s : source) {
            if (s.Name == t.Name) {
                names.append(QuoteName(t.Name));
                break;
            }
        }
    }
    return names;
}

void insertCommonColumns(HiRDBSession &session, const QString &schema, const QString &table,
                         const QString &backup)
{
    const QStringList names = commonColumns(LoadDictionaryColumns(session, schema, table),
                                            LoadDictionaryColumns(session, schema, backup));
    // With no shared column nothing can be copied back, so this is reported as a failed restore.
    if (names.isEmpty())
        throw ELuError(kRestoreFailedText);
    const QString list = names.join(QStringLiteral(", "));
    // The same list is used on both sides, e.g. ("A", "B") SELECT "A", "B", so values pair up by
    // name, not by position.
    session.ExecSQL(QStringLiteral("INSERT INTO ") + QualifiedTableName(schema, table) +
                    QStringLiteral(" (") + list + QStringLiteral(") SELECT ") + list +
                    QStringLiteral(" FROM ") + QualifiedTableName(schema, backup));
}

// The backup name of now, or of the next second whose name is free: a retry within the
// second of a failed run must not collide with the backup that run kept.
QString freeBackupName(HiRDBSession &session, const QString &schema, const QString &table,
                       const QDateTime &now)
{
    constexpr int kSecondsTried = 60;
    for (int step = 0; step < kSecondsTried; ++step) {
        const QString name = BackupTableName(table, now.addSecs(step));
        // A name with no dictionary columns is taken as free. If the name for now is still held by
        // a kept backup, now+1s is tried, and so on up to now+59s.
        if (LoadDictionaryColumns(session, schema, name).empty())
            return name;
    }
    return BackupTableName(table, now); // the copy then reports the name as taken
}

} // namespace

std::optional<TableCheckFailure> CheckTableColumns(const TableDefinition &current)
{
    bool anyNamed = false;
    for (int i = 0; i < current.Columns.size(); ++i) {
        const TableColumnRow &c = current.Columns[i];
        // A row with a blank name is allowed only if all its cells are blank, which lets the
        // trailing empty row pass; grid column 1 is the name cell.
        if (isBlank(c.Name)) {
            if (!isBlank(c.DataType) || !isBlank(c.Length) || c.NotNull || !isBlank(c.Default))
                return TableCheckFailure{QStringLiteral("列の名前を指定して下さい。"), i, 1};
            continue;
        }
        anyNamed = true;
        if (isBlank(c.DataType))
            return TableCheckFailure{QStringLiteral("列の型を指定して下さい。"), i, 2};
        // The type is compared trimmed but otherwise as typed, so its spelling and case must match
        // the list exactly.
        if (isBlank(c.Length) && LengthRequiredTypes().contains(c.DataType.trimmed()))
            return TableCheckFailure{QStringLiteral("列の長さを指定して下さい。"), i, 3};
    }
    // Row and column -1 mean the failure concerns the grid as a whole.
    if (!anyNamed)
        return TableCheckFailure{QStringLiteral("項目列を１つ以上指定して下さい。"), -1, -1};
    return std::nullopt;
}

void AutoQuoteDefaults(TableDefinition &current)
{
    for (TableColumnRow &c : current.Columns) {
        // Empty defaults and those already starting with a quote are left alone; the rest are
        // tested as numbers after trimming.
        if (c.Default.isEmpty() || c.Default.startsWith(u'\''))
            continue;
        bool number = false;
        // For example, 12.5 and -3 stay as they are, while abc becomes a quoted literal. A number
        // with spaces around it also stays, untrimmed.
        c.Default.trimmed().toDouble(&number);
        if (!number)
            c.Default = QuoteStr(c.Default);
    }
}

void CopyTable(HiRDBSession &session, const QString &source, const QString &target,
               const QString &schema)
{
    const std::vector<DictionaryColumn> columns = LoadDictionaryColumns(session, schema, source);
    // A source with no columns in the dictionary stops here, before any statement runs.
    if (columns.empty())
        throw ELuError(
            QStringLiteral("%1 の列が見つかりません。").arg(QualifiedTableName(schema, source)));
    session.ExecSQL(CopyTableCreateSQL(schema, target, columns));
    session.ExecSQL(CopyTableInsertSQL(schema, source, target));
    session.ExecSQL(QStringLiteral("COMMIT"));
}

QString RestoreFromBackup(HiRDBSession &session, const TableDefinition &loaded,
                          const QString &backupTable, const QStringList &afterLines,
                          const TableDdlOptions &options)
{
    const QString &schema = loaded.Schema;
    // The sign of TableRowCount decides the path. A positive count means the run left rows in
    // place, and zero means an empty table to rebuild. A negative count means a table that cannot
    // be counted, as the backup check in CompileTable also reads it.
    const qint64 rows = TableRowCount(session, schema, loaded.Name);
    if (rows > 0)
        return kRowsPresentText;
    if (rows == 0) {
        // An empty or uncountable backup has nothing to give back, so the table is left as it
        // stands.
        if (TableRowCount(session, schema, backupTable) <= 0)
            return kRowsPresentText;
        // A half-made table in the new shape could round the saved values: start again from
        // the definition as it was loaded.
        session.ExecSQL(QStringLiteral("DROP TABLE ") + QualifiedTableName(schema, loaded.Name));
        session.ExecSQL(QStringLiteral("COMMIT"));
    }
    // The table is gone: create it as it was loaded, then fill it and rebuild what hung on it.
    bool created = false;
    try {
        // The CREATE script of the loaded definition against itself, split at the separator. Any
        // failed statement abandons this shape as a whole.
        for (const QString &statement :
             SplitSqlStatements(MakeCreateDDL(loaded, loaded, options), options.Separator,
                                SeparatorRule::Trimmed))
            session.ExecSQL(statement);
        created = true;
    } catch (const std::exception &) {
        // Falls back to the backup's own columns below.
    }
    if (!created) {
        // Fallback: the table is made from the backup's own columns with all its rows, and the
        // saved index, trigger and grant statements are not replayed.
        CopyTable(session, backupTable, loaded.Name, schema);
        return kRestoredCopyText;
    }
    // Once the loaded shape exists, rows come back by shared column names and are committed before
    // the saved statements run.
    insertCommonColumns(session, schema, loaded.Name, backupTable);
    session.ExecSQL(QStringLiteral("COMMIT"));
    for (const QString &statement : SplitSqlStatements(afterLines, options.Separator, SeparatorRule::Trimmed)) {
        try {
            session.ExecSQL(statement);
        } catch (const std::exception &) {
            // An index or grant that cannot come back does not undo the restored rows.
        }
    }
    session.ExecSQL(QStringLiteral("COMMIT"));
    return kRestoredText;
}

TableCompileResult CompileTable(HiRDBSession &session, const TableCompileRequest &request,
                                TableCompileHost &host)
{
    TableCompileResult result;
    const TableDefinition &cur = request.Current;
    const TableDdlOptions &opts = request.Options;
    const QString &sep = opts.Separator;
    // The facts NeedsRecreate weighs: a new table, script mode, the source page, and any storage
    // or constraint change.
    const RecreateFacts facts{request.IsNew, request.ScriptMode, request.Page == TablePage::Source,
                              request.StorageChanged || request.ConstraintsChanged};
    const bool recreate = NeedsRecreate(request.Loaded, cur, facts);
    const bool recreateExisting = !request.IsNew && recreate;
    // A backup is made only for an existing table being re-created, and only when asked. Rows are
    // copied back only from the definition and storage pages; after a source edit the new table
    // starts empty and the rows stay in the backup.
    const bool backupWanted = request.BackupData && recreateExisting;
    const bool copyRows = backupWanted && (request.Page == TablePage::Definition ||
                                           request.Page == TablePage::Storage);

    QStringList lines;
    QStringList after;
    QString backup;
    if (recreateExisting) {
        for (const TableNode &node : request.Loaded.Indexes) {
            if (node.Name.contains(u'('))
                continue;
            const QString ddl =
                LoadIndexScript(session, node.Schema, node.Name, cur.Schema, cur.Name);
            if (!ddl.isEmpty())
                after << ddl << sep;
        }
        for (const TableNode &node : request.Loaded.Triggers) {
            if (node.Name.contains(u'('))
                continue;
            const QString ddl = LoadTriggerScript(session, node.Schema, node.Name);
            if (!ddl.isEmpty())
                after << ddl << sep;
        }
        after << MakeGrantDDL(cur.Schema, cur.Name, LoadTableGrants(session, cur.Schema, cur.Name),
                              sep);
        // The backup name is fixed here, so the row copy, the backup copy and the messages all use
        // the same name.
        if (backupWanted)
            backup = freeBackupName(session, cur.Schema, cur.Name, request.Now);
        lines << MakeDropDDL(cur.Schema, cur.Name, sep);
    }

    QStringList body;
    switch (request.Page) {
    case TablePage::Definition:
        body = recreate ? MakeCreateDDL(request.Loaded, cur, opts)
                        : MakeAlterDDL(request.Loaded, cur, opts);
        break;
    case TablePage::Storage:
        if (recreate)
            body = MakeCreateDDL(request.Loaded, cur, opts);
        break;
    case TablePage::Source:
        body = request.SourceLines;
        break;
    case TablePage::Other:
        body = request.OtherLines;
        break;
    }
    lines << body;
    // Nothing runs if the script holds only blanks and separators. It also stops if a
    // re-creation's body is empty, since the DROP alone would only remove the table.
    if (onlyBlanks(lines, sep) || (recreateExisting && onlyBlanks(body, sep))) {
        result.outcome = TableCompileResult::NoChange;
        result.Message = kNoChangeText;
        return result;
    }
    if (recreateExisting) {
        if (copyRows)
            lines << MakeRowCopyDDL(cur, LoadDictionaryColumns(session, cur.Schema, cur.Name),
                                    backup, sep);
        lines << after;
    }

    // Declining either confirmation or the preview returns before any backup or statement runs,
    // with Statements left empty.
    if (recreateExisting && !backupWanted && !host.Confirm(kRecreateWithoutBackupText))
        return result;
    if (backupWanted && request.Page == TablePage::Source && !host.Confirm(kRecreateFromSourceText))
        return result;
    if (!host.Preview(lines, cur.Schema, cur.Name))
        return result;
    result.Statements = lines;

    // The backup is made only now that the user has started the statements.
    if (backupWanted) {
        try {
            // The copy runs through the host with a cancel hook, so the backup exists before the
            // script's DROP can run.
            host.Work([&] { CopyTable(session, cur.Name, backup, cur.Schema); },
                      [&session] { session.Cancel(); });
        } catch (const std::exception &e) {
            result.outcome = TableCompileResult::Failed;
            result.Message = kBackupFailedText.arg(QualifiedTableName(cur.Schema, backup)) + u'\n' +
                             errorText(e);
            // A non-negative row count means the backup table exists, so its name is returned for
            // the user to deal with.
            if (TableRowCount(session, cur.Schema, backup) >= 0)
                result.BackupTable = backup;
            return result;
        }
    }

    // The "before" snapshot is taken only for an existing table, right before the run, after the
    // confirmations and the backup.
    if (!request.IsNew && request.Snapshot)
        request.Snapshot(true);
    DdlScriptRun run(lines, sep,
                     [&session](const QString &statement) { session.ExecSQL(statement); });
    run.Cancel = [&session] { session.Cancel(); };
    result.Ran = true;
    host.Run(run);
    result.Errors = run.ErrorCount();
    // A clean run needs both a finished run and zero errors; a run that did not finish counts as
    // failed.
    const bool clean = run.Finished() && run.ErrorCount() == 0;
    if (clean) {
        result.outcome = TableCompileResult::Done;
        if (request.Snapshot)
            request.Snapshot(false);
        if (backupWanted) {
            // When rows were copied back, the backup is dropped. After a source edit it is kept
            // and named, because the new table starts empty.
            if (copyRows) {
                session.ExecSQL(QStringLiteral("DROP TABLE ") +
                                QualifiedTableName(cur.Schema, backup));
                session.ExecSQL(QStringLiteral("COMMIT"));
            } else {
                result.BackupTable = backup;
                result.Message = kSourceBackupText.arg(QualifiedTableName(cur.Schema, backup));
            }
        }
        return result;
    }

    result.outcome = TableCompileResult::Failed;
    QStringList message{kRunFailedText};
    // The failed statement and its error are added only when the run recorded one.
    if (!run.LastFailedStatement().isEmpty())
        message << kFailedStatementText << run.LastFailedStatement() << run.LastError();
    if (backupWanted) {
        result.BackupTable = backup;
        try {
            QString restored;
            host.Work(
                [&] { restored = RestoreFromBackup(session, request.Loaded, backup, after, opts); },
                [&session] { session.Cancel(); });
            message << restored;
            // The backup is dropped only after a full restore with matching row counts, e.g. 120
            // rows in both. A fallback copy or a count mismatch keeps it.
            if (request.DropRestoredBackup && restored == kRestoredText &&
                TableRowCount(session, cur.Schema, cur.Name) ==
                    TableRowCount(session, cur.Schema, backup)) {
                try {
                    session.ExecSQL(QStringLiteral("DROP TABLE ") +
                                    QualifiedTableName(cur.Schema, backup));
                    session.ExecSQL(QStringLiteral("COMMIT"));
                    result.BackupTable.clear();
                } catch (const std::exception &) {
                    // The backup then stays and is named below.
                }
            }
        } catch (const std::exception &e) {
            // A restore that throws still leaves BackupTable set, so the line naming the kept
            // backup follows.
            message << kRestoreFailedText << errorText(e);
        }
        if (!result.BackupTable.isEmpty())
            message << kBackupKeptText.arg(QualifiedTableName(cur.Schema, backup));
    }
    result.Message = message.join(u'\n');
    return result;
}
