/*
 * Runs database server commands through a command bridge and local programs through QProcess, and
 * adds helpers that wait on, trim and split their output files. RunServerCommand records each
 * call's connection, masked parameters and time under one settings key. It hands the password and
 * any unmasked values to the bridge in memory, calls the bridge, then keeps the bridge's message
 * for LastServerCommandMessage. RunBatchCommand reads Host and Port back from that key for its
 * command-log line, so the log names the server of the last server command. A flag set for each
 * server command's scope refuses a second command started while the first runs, and an Escape test
 * installed beforehand is handed to the bridge as its interrupt.
 */
#include "admin/servercommand.h"

#include "admin/commandarguments.h"

#include "base/globals.h"
#include "base/luerror.h"
#include "base/luregistry.h"
#include "base/startup.h"
#include "lucmd/lucmd.h"
#include "lucmd/requestblock.h"
#include "session/quoting.h"

#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QProcess>
#include <QSaveFile>
#include <QThread>

#include <memory>

// Exported for the administration windows; kProbeFailedMessage is the variant that
// IsParallelServer shows.
const QString kCommandFailedMessage = QStringLiteral(
    "コマンドの実行に失敗しました。\r\n接続情報（ﾕｰｻﾞｰID・ﾊﾟｽﾜｰﾄﾞ・ﾎｽﾄ名・ﾎﾟｰﾄ番号）、\r\n"
    "および、データベースの起動状態を確認してください。");
const QString kProbeFailedMessage = QStringLiteral(
    "コマンド実行に失敗しました。\r\n接続情報（ﾕｰｻﾞｰID・ﾊﾟｽﾜｰﾄﾞ・ﾎｽﾄ名・ﾎﾟｰﾄ番号）、\r\n"
    "および、データベースの起動状態を確認してください。");

namespace {

// The settings key that RunServerCommand writes each call's values to, and that RunBatchCommand
// reads Host and Port from.
const QString kCommandKey = QStringLiteral("\\Software\\Quorvant\\LMH\\COMMAND");
// Cleared at the start of each server command and set from the bridge after it returns; a refused
// call sets its own text instead.
QString g_lastMessage;
std::function<bool()> g_escapeCheck;
std::function<void()> g_escapeReset;
// Set only through RunningCommand, so it is false again whenever RunServerCommand leaves, whether
// by return or by throw.
bool g_commandRunning = false;

// Adapts the installed std::function to a plain function for SetCommandInterrupt: 1 when a check
// is installed and reports Escape, else 0.
int escapeCheck()
{
    return g_escapeCheck && g_escapeCheck() ? 1 : 0;
}

// Marks a command as running for its scope.
class RunningCommand
{
public:
    RunningCommand() { g_commandRunning = true; }
    ~RunningCommand() { g_commandRunning = false; }
};

// The wait cursor while a command runs, where there is a screen.
class WaitCursor
{
public:
    // Only a QGuiApplication has a cursor to set; under a plain QCoreApplication the cast yields
    // null, and nothing is shown or restored.
    WaitCursor()
        : m_shown(qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
    {
        if (m_shown)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }

private:
    bool m_shown;
};

// The process's settings store, or one of our own before the globals exist.
class RegistryRef
{
public:
    RegistryRef()
    {
        // Without the global store, this object owns one for its own lifetime; operator* still
        // picks the global whenever it exists.
        if (!Registry)
            m_own = std::make_unique<TluRegistry>();
    }
    TluRegistry &operator*() const { return Registry ? *Registry : *m_own; }
    TluRegistry *operator->() const { return &**this; }

private:
    std::unique_ptr<TluRegistry> m_own;
};

// Appends one CRLF-ended line by reading the whole log and writing it all back through QSaveFile,
// so the file is replaced only on commit. An absent or unreadable log starts empty, and a log that
// cannot be opened for writing is left as it is.
void appendLogLine(const QString &line)
{
    const QString path = CommandLogPath();
    QByteArray text;
    QFile in(path);
    if (in.open(QIODevice::ReadOnly))
        text = in.readAll();
    in.close();
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return;
    out.write(text + line.toUtf8() + "\r\n");
    out.commit();
}

// Builds text for the command log only: an argument that has a space, or is empty, is wrapped in
// double quotes. For example, program x with arguments a b and an empty one gives x "a b" "".
QString joinedCommandLine(const QString &program, const QStringList &arguments)
{
    QStringList parts{program};
    for (const QString &a : arguments)
        parts << (a.contains(u' ') || a.isEmpty() ? u'"' + a + u'"' : a);
    return parts.join(u' ');
}

} // namespace

QString CommandLogPath()
{
    return IncludeTrailingBackslash(TempFolder()) + QStringLiteral("lucmd.log");
}

QString StampedTempFile(const QString &prefix, bool withMs)
{
    const QString format =
        withMs ? QStringLiteral("yyyyMMddHHmmsszzz") : QStringLiteral("yyyyMMddHHmmss");
    // The stamp is 14 digits of date and time, or 17 with milliseconds; without withMs, two calls
    // in the same second give the same path.
    return IncludeTrailingBackslash(TempFolder()) + prefix +
           QDateTime::currentDateTime().toString(format) + QStringLiteral(".txt");
}

QString IncludeTrailingBackslash(const QString &folder)
{
    // Appends '/' on every platform unless the folder already ends in '/' or the native separator;
    // for example, /tmp gives /tmp/ and /tmp/ stays as it is.
    if (folder.endsWith(u'/') || folder.endsWith(QDir::separator()))
        return folder;
    return folder + u'/';
}

void SetServerCommandEscapeCheck(std::function<bool()> check, std::function<void()> reset)
{
    // Both are kept for every later server command; an empty check leaves the bridge without an
    // interrupt function.
    g_escapeCheck = std::move(check);
    g_escapeReset = std::move(reset);
}

int RunServerCommand(const QString &userId, const QString &password, const QString &host,
                     const QString &port, const QString &command, const QString &param,
                     const QString &outputPath, const QString &environment)
{
    // A call that arrives while another runs, such as one from events handled inside the Escape
    // test, is refused before anything is written, so the running command's key values stay
    // untouched.
    if (g_commandRunning) {
        g_lastMessage = QStringLiteral("他のコマンドを実行中です。");
        return -1;
    }
    RunningCommand running;
    g_lastMessage.clear();
    try {
        const QByteArray rawParam = param.toUtf8();
        const QByteArray rawEnvironment = environment.toUtf8();
        const QByteArray name = command.toUtf8();
        // The masked copies go to the settings key; comparing them with the raw bytes below tells
        // whether masking hid anything.
        const QByteArray maskedParam = lucmd::MaskPasswords(name, rawParam);
        const QByteArray maskedEnvironment = lucmd::MaskPasswords(name, rawEnvironment);
        {
            RegistryRef reg;
            // Opened with creation allowed; if the key cannot be opened, the bridge is never
            // called.
            if (!reg->OpenKey(kCommandKey, true))
                return -1;
            reg->WriteString(QStringLiteral("UserID"), userId);
            reg->WriteString(QStringLiteral("Host"), host);
            reg->WriteString(QStringLiteral("Port"), port);
            reg->WriteString(QStringLiteral("Command"), command);
            reg->WriteString(QStringLiteral("Param"), QString::fromUtf8(maskedParam));
            reg->WriteString(QStringLiteral("Output"), outputPath);
            reg->WriteString(QStringLiteral("Environment"), QString::fromUtf8(maskedEnvironment));
            reg->WriteString(QStringLiteral("CommandLog"), CommandLogPath());
            reg->WriteString(
                QStringLiteral("ExecDateTime"),
                QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
            // The key never keeps a password: one left there by earlier writes is removed on every
            // call.
            reg->DeleteValue(QStringLiteral("Password"));
            reg->CloseKey();
            // The bridge is called only after the key is flushed, so it reads this call's values.
            if (!reg->Flush())
                return -1;
        }
        SetCommandPassword(password.toUtf8().constData());
        // Null means the masked value in the key is already the raw one; the raw bytes travel in
        // memory only when masking changed them.
        SetCommandArguments(maskedParam == rawParam ? nullptr : rawParam.constData(),
                            maskedEnvironment == rawEnvironment ? nullptr
                                                                : rawEnvironment.constData());
        // Forgets an Escape pressed before this command, so only a press made during the command
        // can end it.
        if (g_escapeReset)
            g_escapeReset();
        SetCommandInterrupt(g_escapeCheck ? &escapeCheck : nullptr);
        const int result = CallCommandDll();
        // The buffer's size is passed along with it; the text becomes the message kept for
        // LastServerCommandMessage.
        char message[512];
        LastCommandMessage(message, sizeof message);
        g_lastMessage = QString::fromUtf8(message);
        // A failed command that wrote no output will not write it later: no wait for it.
        if (!outputPath.isEmpty() && (result == 0 || QFileInfo::exists(outputPath))) {
            // A fixed half-second wait comes first, then size polls for about 3 seconds more until
            // the output stops growing; only a successful command's output is then compacted.
            QThread::msleep(500);
            WaitForFileToSettle(outputPath, 3000);
            if (result == 0 && QFileInfo::exists(outputPath))
                CompactTextFile(outputPath);
        }
        return result;
    } catch (...) {
        SetCommandPassword(nullptr);
        SetCommandArguments(nullptr, nullptr);
        return -1;
    }
}

QString LastServerCommandMessage()
{
    return g_lastMessage;
}

int RunBatchCommand(const QString &program, const QStringList &arguments, const QString &folder)
{
    // The wait cursor covers both the program's run and the log write.
    WaitCursor wait;
    int level = -1;
    try {
        QProcess process;
        process.setWorkingDirectory(folder);
        // The program's error output goes to this process's error output, and its standard output
        // is discarded.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, arguments);
        // Waits with no time limit. level stays -1 when the program cannot start or crashes; only
        // a normal exit gives its exit code.
        if (process.waitForStarted(-1) && process.waitForFinished(-1) &&
            process.exitStatus() == QProcess::NormalExit)
            level = process.exitCode();
    } catch (...) {
        return -1;
    }
    try {
        RegistryRef reg;
        // These defaults are used when the key cannot be opened or lacks the values; otherwise
        // they become the last server command's host and port.
        QString host = QStringLiteral("LOCAL"), port = QStringLiteral("Unknown");
        if (reg->OpenKey(kCommandKey, false)) {
            host = reg->ReadStringDef(QStringLiteral("Host"), host);
            port = reg->ReadStringDef(QStringLiteral("Port"), port);
            reg->CloseKey();
        }
        // The command line is masked with the program's file name as the command name, in the same
        // way RunServerCommand masks by command name; the line ends with the level that is
        // returned.
        appendLogLine(QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) +
                      QStringLiteral(" HOST=") + host + QStringLiteral(" PORT=") + port +
                      QStringLiteral(" COMMAND=") +
                      QString::fromUtf8(
                          lucmd::MaskPasswords(QFileInfo(program).fileName().toUtf8(),
                                               joinedCommandLine(program, arguments).toUtf8())) +
                      QStringLiteral(" RET=") + QString::number(level));
    } catch (...) {
    }
    // A failed log write is swallowed, so the exit code is returned either way.
    return level;
}

void WaitForFileToSettle(const QString &path, int limitMs)
{
    // last starts at -1, which no size equals, so at least two polls are needed. A steady 100-byte
    // file returns after one 50 ms sleep. A file that stays empty or absent returns only once
    // elapsed passes limitMs, which is after 61 polls for 3000.
    qint64 last = -1;
    int elapsed = 0;
    for (;;) {
        const qint64 size = QFileInfo(path).size();
        if (size == last && size != 0)
            return;
        last = size;
        QThread::msleep(50);
        elapsed += 50;
        if (elapsed > limitMs)
            return;
    }
}

void CompactTextFile(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(in.readAll());
    in.close();
    // Blanks and control characters go from both ends of each line.
    const auto edge = [](QChar c) { return c.unicode() <= 0x20 || c.isSpace(); };
    QStringList kept;
    // Lines are split on LF only, so a CR before it is a control character and is trimmed with the
    // other edges. For example, two spaces, ab, a space and CR keep only ab, and a line of blanks
    // alone is dropped.
    for (const QString &line : text.split(u'\n')) {
        qsizetype from = 0, to = line.size();
        while (from < to && edge(line[from]))
            ++from;
        while (to > from && edge(line[to - 1]))
            --to;
        if (to > from)
            kept << line.mid(from, to - from);
    }
    // Each kept line is written back with CRLF after it; a file that cannot be reopened for
    // writing keeps its old text.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return;
    for (const QString &line : kept)
        out.write(line.toUtf8() + "\r\n");
    out.commit();
}

QList<QStringList> SplitFields(const QStringList &lines, const QString &separator)
{
    QList<QStringList> rows;
    qsizetype widest = 0;
    for (const QString &line : lines) {
        QStringList row;
        // An empty separator keeps the whole line as one piece. With ';', the line a;;b followed
        // by a space gives [a, b]: empty pieces are dropped before trimming, so a piece of blanks
        // alone survives as an empty string.
        const QStringList pieces = separator.isEmpty() ? QStringList{line} : line.split(separator);
        for (const QString &piece : pieces)
            if (!piece.isEmpty())
                row << piece.trimmed();
        widest = std::max(widest, row.size());
        rows << row;
    }
    // Padding happens after every row is read, since the widest row is known only then; an empty
    // input list gives no rows.
    for (QStringList &row : rows)
        while (row.size() < widest)
            row << QString();
    return rows;
}

AnalyzeCommand AnalyzeArguments(const QString &userId, const QString &password,
                                const QString &owner, const QString &table, bool deleting,
                                int level)
{
    CommandArguments args;
    // Owner and table go through QuoteName before they are added as the -a and -t values.
    args.option(QStringLiteral("-a"))
        .value(QStringLiteral("所有者"), QuoteName(owner))
        .option(QStringLiteral("-t"))
        .value(QStringLiteral("ﾃｰﾌﾞﾙ"), QuoteName(table));
    if (deleting)
        args.option(QStringLiteral("-d"));
    // Only 1 or 2 adds anything: level 2, for example, adds -c and lvl2, and any other value adds
    // nothing.
    if (level == 1 || level == 2)
        args.option(QStringLiteral("-c")).option(QStringLiteral("lvl") + QString::number(level));
    const QString user = QuoteName(userId);
    const QString quotedPassword = QuoteName(password);
    // This chain's text is discarded: the user and password pass through value() with their field
    // names, and reach the command only in the PDUSER environment value.
    CommandArguments()
        .value(QStringLiteral("ﾕｰｻﾞｰID"), user)
        .value(QStringLiteral("ﾊﾟｽﾜｰﾄﾞ"), quotedPassword);
    // Environment is PDUSER= followed by user/password, both quoted.
    return {args.text(), QStringLiteral("PDUSER=") + user + u'/' + quotedPassword};
}

std::optional<bool> ProbeParallelServer(const QString &userId, const QString &password,
                                        const QString &host, const QString &port)
{
    // The stamp has no milliseconds, so the path repeats within one second; the file is removed
    // before returning in every case.
    const QString output = StampedTempFile(QStringLiteral("pdadmvr_"), false);
    const int result = RunServerCommand(userId, password, host, port, QStringLiteral("pdadmvr"),
                                        QStringLiteral("-s;-c"), output, QString());
    std::optional<bool> parallel;
    if (result == 0) {
        QFile f(output);
        if (f.open(QIODevice::ReadOnly))
            parallel = f.read(8) == "parallel";
    }
    QFile::remove(output);
    return parallel;
}

bool IsRemoteHost(const QString &host)
{
    WaitCursor wait;
    const QString h = host.trimmed();
    // An empty host counts as remote.
    if (h.isEmpty())
        return true;
    // A socket folder is reached only on this machine.
    if (QDir::isAbsolutePath(h) && QFileInfo(h).isDir())
        return false;
    // Name resolution blocks, and the wait cursor covers it; a failed lookup, or one with no
    // addresses, counts as remote.
    const QHostInfo info = QHostInfo::fromName(h);
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
        return true;
    const QList<QHostAddress> local = QNetworkInterface::allAddresses();
    // The host is local if any resolved address is a loopback address or strictly equals one of
    // this machine's interface addresses.
    for (const QHostAddress &a : info.addresses()) {
        if (a.isLoopback())
            return false;
        for (const QHostAddress &l : local)
            if (a.isEqual(l, QHostAddress::StrictConversion))
                return false;
    }
    return true;
}
