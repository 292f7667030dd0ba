/*
 * Handles the command-line logon, the help and version texts, the work folder, the SQL history
 * index, and the settings work done when the main window opens and closes. TakeCommandLineLogon
 * parses argv into g_logonAtStart and then wipes each password from argv, so the parse must come
 * first. StartupOnCreate loads settings before anything reads Option, and ShutdownOnClose writes
 * them back together with the index. A damaged settings file leaves a notice that
 * TakeStartupNotice hands out once.
 */
#include "base/startup.h"

#include "base/globals.h"
#include "base/luregistry.h"
#include "platform/folders.h"
#include "platform/textfile.h"
#include "platform/xlsx/shippedforms.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cstring>
#include <utility>

namespace {

const QString kLogIndexName = QStringLiteral("SQLLOG.IDX");

const QString kLogonSwitch = QStringLiteral("/U=");
const QString kDamagedSettings =
    QStringLiteral("設定ファイルが壊れていたため読み込めませんでした。初期設定で起動します。\r\n"
                   "壊れたファイルは次の名前で残しました。\r\n%1");

// Splits "user[/password][@datasource]": the user ends at the first "/", the data source
// starts after the last "@", and a password between them may itself hold "@".
CommandLineLogon splitLogonText(const QString &text)
{
    CommandLineLogon result;
    const qsizetype slash = text.indexOf(u'/');
    const qsizetype at = text.lastIndexOf(u'@');
    if (slash >= 0) {
        result.user = text.left(slash);
        // For example, "scott/ti@ger@DS" gives user "scott", password "ti@ger" and data source
        // "DS"; with "scott/tiger" the password runs to the end.
        result.password = at > slash ? text.mid(slash + 1, at - slash - 1) : text.mid(slash + 1);
    } else {
        // With no slash, the user is everything before the last "@", or the whole text.
        result.user = at >= 0 ? text.left(at) : text;
    }
    if (at >= 0)
        result.dataSource = text.mid(at + 1);
    return result;
}

bool isLogonSwitch(const char *arg)
{
    // Evaluation stops at the first mismatch, so an argument of one or two characters is never
    // read past its NUL.
    return arg[0] == '/' && (arg[1] == 'U' || arg[1] == 'u') && arg[2] == '=';
}

// Cuts "/password" out of one "/U=" argument in place; the freed tail becomes NUL bytes.
void blankPassword(char *arg)
{
    char *text = arg + 3;
    char *slash = std::strchr(text, '/');
    if (!slash)
        return;
    char *end = text + std::strlen(text);
    char *at = std::strrchr(text, '@');
    // An "@" before the slash belongs to the user, so the password then runs to the end of the
    // text.
    char *passwordEnd = at && at > slash ? at : end;
    // An empty password, as in "u/@ds", leaves the argument untouched, slash included.
    if (passwordEnd == slash + 1)
        return;
    const size_t tail = size_t(end - passwordEnd) + 1; // with the terminating NUL
    // Tracing "/U=u/pw@ds": the tail "@ds" plus its NUL moves onto the slash, giving "u@ds", and
    // the memset zeros the three bytes up to the old NUL, so no password byte stays in the buffer.
    std::memmove(slash, passwordEnd, tail);
    std::memset(slash + tail, 0, size_t(end - (slash + tail)) + 1);
}

CommandLineLogon g_logonAtStart;
QString g_startupNotice;

} // namespace

CommandLineLogon ParseCommandLine(const QStringList &arguments)
{
    CommandLineLogon result;
    for (const QString &arg : arguments) {
        // Each match overwrites the whole result, so the last "/U=" wins and an earlier data
        // source is not kept.
        if (arg.startsWith(kLogonSwitch, Qt::CaseInsensitive))
            result = splitLogonText(arg.mid(3));
    }
    return result;
}

CommandLineLogon TakeCommandLineLogon(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc && argv[i]; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Must run before the loop below, which overwrites the password in these same argv strings.
    g_logonAtStart = ParseCommandLine(arguments);
    for (int i = 1; i < argc && argv[i]; ++i) {
        if (isLogonSwitch(argv[i]))
            blankPassword(argv[i]);
    }
    return g_logonAtStart;
}

QString CommandLineInfo(const QStringList &arguments, const QString &version)
{
    for (const QString &arg : arguments) {
        // The first of the four switches found in the arguments decides which text is returned.
        if (arg == u"--version" || arg == u"-v")
            return QStringLiteral("lumara %1\n").arg(version);
        if (arg == u"--help" || arg == u"-h")
            return QStringLiteral(
                "使い方: lumara [/U=ユーザー[/パスワード][@データソース]]\n"
                "HiRDBの開発・運用管理ツール Lumara を起動します。\n"
                "\n"
                "  /U=ユーザー[/パスワード][@データソース]\n"
                "                 指定したユーザーでログオンして起動します。パスワードを省くと\n"
                "                 ログオン画面で尋ねます。\n"
                "  -v, --version  バージョンを表示して終了します。\n"
                "  -h, --help     この説明を表示して終了します。\n"
                "\n"
                "設定: $XDG_CONFIG_HOME/Quorvant/LMH.json\n"
                "共有データ: $LUMARA_DATA_DIR または $XDG_DATA_HOME/LMH/\n");
    }
    return {};
}

CommandLineLogon CommandLineLogonAtStart()
{
    return g_logonAtStart;
}

QString TempFolder()
{
    const QString dir = platform::withTrailingSeparator(Option.TempDir);
    platform::ensureDir(dir, true);
    return dir;
}

QStringList LoadSQLLogIndex(const QString &tempDir)
{
    QString text;
    if (!platform::readTextFile(platform::resolveEntry(tempDir, kLogIndexName), text))
        return {};
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r?\n")));
    // A file ending in a line break splits into trailing empty entries, which are dropped here;
    // empty lines in the middle stay.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool SaveSQLLogIndex(const QString &tempDir, const QStringList &index)
{
    if (!platform::ensureDir(tempDir, true))
        return false;
    const QString path = QDir(tempDir).filePath(kLogIndexName);
    QString text;
    for (const QString &line : index)
        text += line + QStringLiteral("\r\n");
    if (!platform::writeTextFile(path, text))
        return false;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

void StartupOnCreate()
{
    if (const QString kept = Registry->TakeKeptBadFile(); !kept.isEmpty())
        g_startupNotice = kDamagedSettings.arg(QDir::toNativeSeparators(kept));
    // Options must load before TempFolder is called, because TempFolder reads Option.TempDir.
    LoadOptions(*Registry, Option, CurrentFolders());
    SQLLogIndex = LoadSQLLogIndex(TempFolder());
    // Our spreadsheet layer writes Office Open XML only.
    if (Option.ExcelExt.isEmpty())
        Option.ExcelExt = QStringLiteral(".xlsx");
    // A form that cannot be installed is reported by the report that needs it.
    platform::installShippedForms(CommonDataDir);
}

QString ExcelFileFilter()
{
    return QStringLiteral("Excelファイル(*.xlsx)");
}

QString TakeStartupNotice()
{
    // Swaps in a null string, so a second call returns empty.
    return std::exchange(g_startupNotice, QString());
}

void ShutdownOnClose()
{
    // A throw from SaveOptions or Flush also skips the index save.
    try {
        SaveOptions(*Registry, Option);
        Registry->Flush();
        SaveSQLLogIndex(TempFolder(), SQLLogIndex);
    } catch (...) {
        // The program ends regardless.
    }
}
