/*
 * Splits script files into statements and runs them file by file through the hook functions of
 * ScriptRunner, writing the log through Log. Run reads each file with ReadFile, cuts it with
 * SplitScript and hands each statement to runStatement, which commits the previous work, executes
 * the statement and logs the outcome; a failure logs the excerpt from ScriptLogExcerpt and the
 * error's lines. The succeeded marks that Run leaves on the items feed ScriptItemsAfterRun, and
 * the error count feeds ScriptRunMessage.
 */
#include "sqlexec/scriptrun.h"

#include "base/luerror.h"
#include "sqlexec/sqlsplit.h"
#include "sqltext/sqltokens.h"

namespace {

const QString kScriptHeader = QStringLiteral("スクリプト実行 [ %1 ]");
const QString kSucceeded = QStringLiteral("《正常終了》");
const QString kFailed = QStringLiteral("《エラー》");
const QString kOmitted = QStringLiteral("  -- (中略) --");
const QString kFinished = QStringLiteral("スクリプトの実行を終了しました。");
const QString kFinishedErrors =
    QStringLiteral("スクリプトの実行を終了しました。\r\n( %1個のエラーが発生しました )");

} // namespace

QList<QStringList> SplitScript(const QStringList &lines, const QString &separator)
{
    QList<QStringList> statements;
    for (const TluStatementLines &s : SplitSqlLines(lines, separator, kScriptSeparatorRule)) {
        QStringList statement = s.lines;
        // Remark lines are stripped before the emptiness test, so a block of only blank and REM
        // lines between separators is dropped.
        StripRemarkLines(statement);
        if (!trimSql(statement.join(u'\n')).isEmpty())
            statements << statement;
    }
    return statements;
}

QStringList ScriptLogExcerpt(const QStringList &statement)
{
    if (statement.size() <= 4)
        return statement;
    return statement.mid(0, 3) << kOmitted << statement.last();
}

ScriptRunResult ScriptRunner::Run(QList<ScriptItem> &items)
{
    ScriptRunResult result;
    // All marks are cleared first, so items after a read error, an escape or a stop on error stay
    // unmarked.
    for (ScriptItem &item : items)
        item.succeeded = false;
    for (qsizetype i = 0; i < items.size(); ++i) {
        ScriptItem &item = items[i];
        QString text;
        QString error;
        Log(QString(), false);
        Log(kScriptHeader.arg(item.path), false);
        if (!ReadFile(item.path, text, error)) {
            // An unreadable file is a failed script, never a finished one.
            Log(kFailed, true);
            Log(error, false);
            ++result.errorCount;
            result.readError = error;
            return result;
        }
        // Marked before its statements run, so a file with no statements counts as succeeded;
        // runStatement clears the mark on a failure.
        item.succeeded = true;
        for (const QStringList &statement : SplitScript(TextLines(text), Separator)) {
            // Escape is only polled between statements; a cancel while a statement runs shows up
            // through Cancelled after it fails.
            if (EscapePressed && EscapePressed()) {
                result.escaped = true;
                return result;
            }
            // The 1-based position of the file, reported again for each of its statements.
            if (Progress)
                Progress(int(i) + 1, int(items.size()));
            if (!runStatement(statement, item, result))
                return result;
        }
    }
    return result;
}

bool ScriptRunner::runStatement(const QStringList &statement, ScriptItem &item,
                                ScriptRunResult &result)
{
    QString message;
    try {
        // The commit is inside the try, so an ELuError from it is handled like a failed statement.
        if (CommitPending)
            CommitPending();
        Execute(statement.join(u'\n'));
        Log(kSucceeded, false);
        return true;
    } catch (const ELuError &e) {
        message = e.message();
    }
    item.succeeded = false;
    // A cancelled statement neither logs an error nor counts one; the run ends as after Escape.
    if (Cancelled && Cancelled()) {
        result.escaped = true;
        return false;
    }
    Log(kFailed, true);
    item.succeeded = false;
    ++result.errorCount;
    for (const QString &line : ScriptLogExcerpt(statement))
        Log(line, false);
    for (const QString &line : TextLines(message))
        Log(line, false);
    // With StopOnError off, the next statement of the same file still runs.
    return !StopOnError;
}

QList<ScriptItem> ScriptItemsAfterRun(const QList<ScriptItem> &items, int errorCount)
{
    QList<ScriptItem> left;
    if (errorCount == 0)
        return left;
    for (const ScriptItem &item : items)
        if (!item.succeeded)
            left << item;
    return left;
}

QString ScriptRunMessage(int errorCount)
{
    return errorCount > 0 ? kFinishedErrors.arg(errorCount) : kFinished;
}
