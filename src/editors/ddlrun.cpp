/*
 * Runs a separated SQL script one statement at a time, building the log, the error count, the last
 * failure and the list of succeeded statements. m_pos keeps the position between calls, so a run
 * stopped at an error resumes where it left off.
 */
#include "editors/ddlrun.h"

namespace {
const QString kOk = QStringLiteral("《正常終了》");
const QString kError = QStringLiteral("《エラー》");
const QString kDone = QStringLiteral("スクリプト実行が完了しました。");
} // namespace

// The script is split once, here; later calls to Run walk the same statement list.
DdlScriptRun::DdlScriptRun(const QStringList &lines, const QString &separator, Executor exec)
    : m_statements(SplitSqlLines(lines, separator, SeparatorRule::Trimmed))
    , m_exec(std::move(exec))
{}

void DdlScriptRun::log(const QString &line)
{
    m_log.append(line);
    if (LogLine)
        LogLine(line);
}

bool DdlScriptRun::Run(bool stopOnError)
{
    // Once finished, further calls do nothing and report done.
    if (m_finished)
        return true;
    m_stopped = false;
    while (m_pos < m_statements.size()) {
        // m_pos is advanced before the statement runs, so resuming after a failure starts with the
        // next statement rather than retrying.
        const QStringList batch = m_statements[m_pos++].lines;
        const QString text = batch.join(u'\n');
        // Statements that are only blanks are skipped: nothing is logged or counted.
        if (text.trimmed().isEmpty())
            continue;
        for (const QString &line : batch)
            log(line);
        try {
            if (Around)
                Around([this, &text] { m_exec(text); });
            else
                m_exec(text);
            m_succeeded.append(text);
            log(kOk);
            log(QString());
        } catch (const std::exception &e) {
            const QString message = QString::fromUtf8(e.what());
            log(kError);
            for (const QString &line : message.split(u'\n'))
                log(line);
            log(QString());
            ++m_errors;
            m_lastError = message;
            m_lastFailed = text;
            // Returns false with m_finished still false, so the caller can call Run again to
            // continue.
            if (stopOnError) {
                m_stopped = true;
                return false;
            }
        }
    }
    log(kDone);
    log(DdlErrorCountText(m_errors));
    m_finished = true;
    return true;
}

QString DdlErrorCountText(int errors)
{
    return QStringLiteral("エラー: %1 件").arg(errors);
}
