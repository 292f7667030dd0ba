/*
 * Runs one command through the client library for a host program. The host first sets the message
 * box, password, arguments and interrupt check through the exported C functions; CallCommandDll
 * then reads the remaining values from the COMMAND settings group, builds the statement and sends
 * connect, execute and disconnect requests through the static request block. The password and
 * argument overrides are used up by one call and wiped, so they must be set again before each
 * call. The call returns the SQLCODE and keeps the SQLCA message for LastCommandMessage until the
 * next call.
 */
#include "lucmd/lucmd.h"
#include "lucmd/requestblock.h"

#include "platform/settingsstore.h"

#include <QFile>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

// The bridge keeps the request block and the SQL areas in static storage from load to
// unload, as the client library expects; the output variable is per call.

namespace {

using ExsqlFn = void (*)(void *);
using HandleFn = std::uint32_t (*)(const void *);
using UnhandleFn = void (*)(std::uint32_t);
using InterruptFn = void (*)(int (*)());

alignas(8) std::uint8_t g_statement[lucmd::kStatementCapacity];
alignas(8) std::uint8_t g_sqlca[lucmd::kSqlcaSize];
alignas(8) std::uint8_t g_requestBlock[lucmd::kRequestBlockSize];
alignas(8) std::uint8_t g_descriptor[lucmd::kDescriptorSize];
std::string g_password;
std::optional<std::string> g_param, g_environment;
std::string g_message;
int (*g_interrupt)() = nullptr;

// The client library and the codec of the block's 4-byte address fields: a 32-bit build
// passes addresses; a 64-bit build needs a library that hands out 32-bit handles.
struct ClientLibrary
{
    ExsqlFn exsql = nullptr;
    HandleFn handle = nullptr;
    UnhandleFn unhandle = nullptr;
    InterruptFn interrupt = nullptr; // the stand-in's: a command ended on the program's Escape
    std::string error;

    // A 64-bit build needs the handle function, because encode would otherwise cut an address down
    // to the 4-byte field.
    bool usable() const { return exsql && (handle || sizeof(void *) == 4); }
    std::uint32_t encode(const void *p) const
    {
        if (handle)
            return handle(p);
        return std::uint32_t(reinterpret_cast<std::uintptr_t>(p));
    }
    void release(std::uint32_t h) const
    {
        if (unhandle)
            unhandle(h);
    }
};

const ClientLibrary &clientLibrary()
{
    // Loaded on first use and kept for the process; a failed load keeps its dlerror text and is
    // not retried, and the library is never closed.
    static const ClientLibrary lib = [] {
        ClientLibrary l;
        // The real library where the loader finds it; else the stand-in beside the bridge.
        void *h = dlopen("libcltdll.so", RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            l.error = dlerror();
            return l;
        }
        l.exsql = reinterpret_cast<ExsqlFn>(dlsym(h, "p_rdb_exsql"));
        l.handle = reinterpret_cast<HandleFn>(dlsym(h, "p_rdb_handle"));
        l.unhandle = reinterpret_cast<UnhandleFn>(dlsym(h, "p_rdb_unhandle"));
        l.interrupt = reinterpret_cast<InterruptFn>(dlsym(h, "p_rdb_set_interrupt"));
        // Only a missing p_rdb_exsql or an unusable combination sets an error; the other three
        // symbols may be absent.
        if (!l.exsql)
            l.error = "p_rdb_exsql not found in the client library";
        else if (!l.usable())
            l.error = "the client library takes 32-bit addresses; this build has 64-bit ones";
        return l;
    }();
    return lib;
}

struct HandOff
{
    QByteArray UserID, Host, Port, Command, Param, Output, Environment, CommandLog, ExecDateTime,
        Disp;
};

// A missing key reads as an empty string, so every field is at worst empty.
HandOff readHandOff()
{
    HandOff v;
    std::unique_ptr<QSettings> settings = platform::openSettings();
    settings->beginGroup(QStringLiteral("COMMAND"));
    const auto read = [&](const char *name) {
        return settings->value(QLatin1String(name)).toString().toUtf8();
    };
    v.UserID = read("UserID");
    v.Host = read("Host");
    v.Port = read("Port");
    v.Command = read("Command");
    v.Param = read("Param");
    v.Output = read("Output");
    v.Environment = read("Environment");
    v.CommandLog = read("CommandLog");
    v.ExecDateTime = read("ExecDateTime");
    v.Disp = read("Disp");
    return v;
}

// The characters are overwritten before clear, which keeps the buffer's capacity, so the old text
// does not stay in that memory.
void forget(std::string &secret)
{
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

// A value set by SetCommandArguments wins over the settings key and is used once; afterwards the
// key applies again unless it is set anew.
QByteArray takeOverride(std::optional<std::string> &value, const QByteArray &fromKey)
{
    if (!value)
        return fromKey;
    const QByteArray v = QByteArray::fromStdString(*value);
    forget(*value);
    value.reset();
    return v;
}

CommandMessageBox g_messageBox = nullptr;

// One diagnostic of Disp "1": the program's message box, else standard error.
void diagnostic(const char *caption, const QByteArray &text)
{
    if (g_messageBox)
        g_messageBox(caption, text.constData());
    else
        std::fprintf(stderr, "%s: %s\n", caption, text.constData());
}

// Writes the bytes as given, with nothing added; an empty path turns logging off and a file that
// cannot be opened is skipped.
void appendLog(const QByteArray &path, const QByteArray &text)
{
    if (path.isEmpty())
        return;
    QFile f(QString::fromUtf8(path));
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(text);
}

void request(const ClientLibrary &lib, lucmd::Request kind, const QByteArray &user,
             const QByteArray &password, const lucmd::RequestAddresses &addresses)
{
    lucmd::FillRequestBlock(g_requestBlock, kind, user, password, addresses);
    lib.exsql(g_requestBlock);
}

std::int32_t callCommand()
{
    // The password and overrides are taken before any check, so they are wiped even when the run
    // stops early; those early exits still log a head and a tail with code -1.
    HandOff v = readHandOff();
    const QByteArray password = QByteArray::fromStdString(g_password);
    forget(g_password);
    v.Param = takeOverride(g_param, v.Param);
    v.Environment = takeOverride(g_environment, v.Environment);
    g_message.clear();

    const QByteArray statement = lucmd::CommandStatement(v.Command, v.Param, v.Environment);
    const bool disp = v.Disp == "1";
    if (disp)
        diagnostic("COMMAND", lucmd::MaskPasswords(statement, statement));

    // The third argument 1 replaces any earlier PDHOST and PDPORT for the whole process before the
    // library is called.
    setenv("PDHOST", v.Host.constData(), 1);
    setenv("PDPORT", v.Port.constData(), 1);
    appendLog(v.CommandLog, lucmd::LogLineHead(v.ExecDateTime, v.Host, v.Port, statement));

    std::int32_t code = -1;
    const ClientLibrary &lib = clientLibrary();
    // Byte lengths of the UTF-8 values, checked before any request goes out.
    const bool tooLong = v.Command.size() > lucmd::kMaxValueBytes ||
                         v.Param.size() > lucmd::kMaxValueBytes ||
                         v.Environment.size() > lucmd::kMaxValueBytes;
    if (tooLong) {
        g_message = "a value of the command exceeds 511 bytes";
    } else if (!lib.usable()) {
        g_message = lib.error;
    } else {
        auto output = std::make_unique<std::uint8_t[]>(lucmd::kOutputVariableSize);
        // The SQLCA is cleared before connect and again before execute, so the code read
        // afterwards is execute's; the connect result itself is not read.
        std::memset(g_sqlca, 0, sizeof g_sqlca);
        lucmd::FillStatementVariable(g_statement, statement);
        lucmd::RequestAddresses addresses;
        addresses.statement = lib.encode(g_statement);
        addresses.sqlca = lib.encode(g_sqlca);
        addresses.descriptor = lib.encode(g_descriptor);
        const std::uint32_t outputHandle = lib.encode(output.get());

        request(lib, lucmd::Request::Connect, v.UserID, password, addresses);
        // The descriptor is filled after connect and refers to this call's output buffer through
        // its encoded handle.
        lucmd::FillOutputDescriptor(g_descriptor, outputHandle);
        std::memset(g_sqlca, 0, sizeof g_sqlca);
        // The interrupt check is installed only for execute and removed right after it.
        if (lib.interrupt)
            lib.interrupt(g_interrupt);
        request(lib, lucmd::Request::Execute, v.UserID, password, addresses);
        if (lib.interrupt)
            lib.interrupt(nullptr);
        code = lucmd::ReadSqlcode(g_sqlca);
        g_message = lucmd::ReadSqlcaMessage(g_sqlca).toStdString();
        // The output file is written only for a non-negative code and a non-empty path, replacing
        // any earlier contents.
        if (code >= 0 && !v.Output.isEmpty()) {
            QFile f(QString::fromUtf8(v.Output));
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                f.write(lucmd::OutputFileContent(lucmd::ReadOutputText(output.get())));
        }
        // Disconnect follows every execute, with an empty user and password.
        request(lib, lucmd::Request::Disconnect, QByteArray(), QByteArray(), addresses);
        // Handles are released only after disconnect, while the block no longer needs them.
        for (std::uint32_t h :
             {addresses.statement, addresses.sqlca, addresses.descriptor, outputHandle})
            lib.release(h);
    }
    appendLog(v.CommandLog, lucmd::LogLineTail(code));
    if (disp)
        diagnostic("SQLCODE", QByteArray::number(int(code)));
    return code;
}

} // namespace

extern "C" {

LUCMD_EXPORT void SetCommandMessageBox(CommandMessageBox show)
{
    g_messageBox = show;
}

LUCMD_EXPORT void SetCommandPassword(const char *password)
{
    g_password = password ? password : "";
}

LUCMD_EXPORT void SetCommandArguments(const char *param, const char *environment)
{
    g_param = param ? std::optional<std::string>(param) : std::nullopt;
    g_environment = environment ? std::optional<std::string>(environment) : std::nullopt;
}

LUCMD_EXPORT void SetCommandInterrupt(int (*check)(void))
{
    g_interrupt = check;
}

LUCMD_EXPORT std::int32_t CallCommandDll()
{
    // Any exception becomes -1 so that none crosses the C interface; g_message keeps whatever was
    // set before the throw.
    try {
        return callCommand();
    } catch (...) {
        return -1;
    }
}

LUCMD_EXPORT int LastCommandMessage(char *buffer, int size)
{
    // Copies at most size - 1 bytes and always terminates the buffer; for example, size 1 gives an
    // empty string and returns 0.
    if (!buffer || size <= 0)
        return 0;
    const int n = std::min<int>(int(g_message.size()), size - 1);
    std::memcpy(buffer, g_message.data(), std::size_t(n));
    buffer[n] = 0;
    return n;
}
}
