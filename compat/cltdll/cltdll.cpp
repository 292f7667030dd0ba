// The stand-in client library: takes the bridge's request blocks as the real one would and
// answers CALL COMMAND by running the compatibility command server. User, password and the
// ENVIRONMENT operand reach the server through a pipe on its standard input, never through
// its command line or a file. A command that runs on is ended on Escape (the program's check,
// handed over through p_rdb_set_interrupt) or after LUMARA_CMDSERVER_TIMEOUT seconds.

#include "lucmd/requestblock.h"

#include <QList>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

extern char **environ;

namespace {

std::mutex g_lock;
// The program's Escape test: non-zero when the user asked to stop the running command.
std::atomic<int (*)()> g_interrupt{nullptr};
// How often the running command is looked at.
constexpr int kPollMs = 100;
std::vector<const void *> g_handles; // handle h is g_handles[h - 1]; null marks a free slot

struct Connection
{
    bool open = false;
    QByteArray user, password;
};
Connection g_connection;

void *resolve(std::uint32_t handle)
{
    if (handle == 0 || handle > g_handles.size())
        return nullptr;
    return const_cast<void *>(g_handles[handle - 1]);
}

std::uint32_t read32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

QByteArray idField(const std::uint8_t *p)
{
    QByteArray v(reinterpret_cast<const char *>(p), lucmd::kMaxIdBytes);
    const qsizetype zero = v.indexOf('\0');
    if (zero >= 0)
        v.truncate(zero);
    while (!v.isEmpty() && v.back() == ' ')
        v.chop(1);
    return v;
}

struct CallCommand
{
    QByteArray command, param, environment;
};

// Reads a quoted value at pos ('' inside stands for one quote); pos moves past it.
std::optional<QByteArray> quotedValue(const QByteArray &s, qsizetype &pos)
{
    if (pos >= s.size() || s[pos] != '\'')
        return std::nullopt;
    QByteArray v;
    for (qsizetype i = pos + 1; i < s.size(); ++i) {
        if (s[i] == '\'') {
            if (i + 1 < s.size() && s[i + 1] == '\'') {
                v += '\'';
                ++i;
                continue;
            }
            pos = i + 1;
            return v;
        }
        v += s[i];
    }
    return std::nullopt;
}

bool expect(const QByteArray &s, qsizetype &pos, const QByteArray &word)
{
    while (pos < s.size() && s[pos] == ' ')
        ++pos;
    if (s.mid(pos, word.size()).toUpper() != word)
        return false;
    pos += word.size();
    while (pos < s.size() && s[pos] == ' ')
        ++pos;
    return true;
}

std::optional<CallCommand> parseStatement(const QByteArray &s)
{
    CallCommand c;
    qsizetype pos = 0;
    if (!expect(s, pos, "CALL") || !expect(s, pos, "COMMAND"))
        return std::nullopt;
    auto command = quotedValue(s, pos);
    if (!command)
        return std::nullopt;
    c.command = *command;
    if (expect(s, pos, "WITH")) {
        auto param = quotedValue(s, pos);
        if (!param)
            return std::nullopt;
        c.param = *param;
    }
    if (!expect(s, pos, "OUTPUT") || !expect(s, pos, "TO") || !expect(s, pos, "?"))
        return std::nullopt;
    if (expect(s, pos, "ENVIRONMENT")) {
        auto env = quotedValue(s, pos);
        if (!env)
            return std::nullopt;
        c.environment = *env;
    }
    while (pos < s.size() && s[pos] == ' ')
        ++pos;
    if (pos != s.size())
        return std::nullopt;
    return c;
}

std::string serverProgram()
{
    if (const char *p = std::getenv("LUMARA_CMDSERVER"); p && *p)
        return p;
    return LUMARA_CMDSERVER_PATH;
}

struct RunResult
{
    int exitCode = -1;
    QByteArray out, err;
};

std::int64_t nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The limit of one command in milliseconds from LUMARA_CMDSERVER_TIMEOUT (seconds); 0: none.
std::int64_t commandLimitMs()
{
    const char *text = std::getenv("LUMARA_CMDSERVER_TIMEOUT");
    if (!text || !*text)
        return 0;
    char *end = nullptr;
    const long long seconds = std::strtoll(text, &end, 10);
    return end && *end == '\0' && seconds > 0 ? seconds * 1000 : 0;
}

// Why a running command is to be ended now, or nothing.
const char *stopReason(std::int64_t deadline)
{
    if (int (*check)() = g_interrupt.load(); check && check() != 0)
        return "KFPZ00003-E The command was ended by the user (Escape)";
    if (deadline > 0 && nowMs() >= deadline)
        return "KFPZ00004-E The command was ended: it ran longer than LUMARA_CMDSERVER_TIMEOUT";
    return nullptr;
}

// Ends the command server and whatever it started (its own process group), politely first.
void endServer(pid_t pid)
{
    kill(-pid, SIGTERM);
    for (int i = 0; i < 30; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(100 * 1000);
    }
    kill(-pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// Runs the command server with the arguments; the credentials go down a pipe.
RunResult runServer(const CallCommand &call, const Connection &conn)
{
    RunResult r;
    const std::string program = serverProgram();
    std::vector<std::string> args{program, call.command.toStdString()};
    if (!call.param.isEmpty())
        for (const QByteArray &a : call.param.split(';'))
            args.push_back(a.toStdString());
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, "LUMARA_PDCMD_STDIN=", 19) != 0)
            env.emplace_back(*e);
    env.emplace_back("LUMARA_PDCMD_STDIN=1");
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0)
        return r;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]), close(in[1]);
        return r;
    }
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(in[0]), close(in[1]), close(out[0]), close(out[1]);
        return r;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    // A process group of its own, so that ending the command ends its helpers too.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &fa, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        close(in[1]), close(out[0]), close(err[0]);
        r.err = "KFPZ00001-E command server not started: " + QByteArray(std::strerror(spawned));
        return r;
    }
    QByteArray secret = conn.user + '\0' + conn.password + '\0' + call.environment + '\0';
    const char *p = secret.constData();
    qsizetype left = secret.size();
    while (left > 0) {
        const ssize_t n = write(in[1], p, std::size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        p += n;
        left -= n;
    }
    secret.fill('\0');
    close(in[1]);

    const std::int64_t limit = commandLimitMs();
    const std::int64_t deadline = limit > 0 ? nowMs() + limit : 0;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    QByteArray *sinks[2] = {&r.out, &r.err};
    int openFds = 2;
    char buf[65536];
    const char *stopped = nullptr;
    while (openFds > 0 && !stopped) {
        const int ready = poll(fds, 2, kPollMs);
        if (ready < 0 && errno != EINTR)
            break;
        for (int i = 0; ready > 0 && i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                // Output beyond the data area is dropped; the pipe is still drained.
                if (std::size_t(sinks[i]->size()) < lucmd::kOutputDataSize)
                    sinks[i]->append(buf, n);
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --openFds;
            }
        }
        stopped = stopReason(deadline);
    }
    // The pipes are closed; the process may still be ending.
    int status = 0;
    while (!stopped) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR))
            break;
        if (done == 0) {
            usleep(kPollMs * 1000);
            stopped = stopReason(deadline);
        }
    }
    for (pollfd &f : fds)
        if (f.fd >= 0)
            close(f.fd);
    if (stopped) {
        endServer(pid);
        r.exitCode = -1;
        r.err = stopped;
        return r;
    }
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

// The message cut to the SQLCA's message area: at the last blank that fits, else at the last
// whole UTF-8 character, so that no word or character is cut in two.
QByteArray FitSqlcaMessage(const QByteArray &message)
{
    const qsizetype capacity = qsizetype(lucmd::kSqlcaMessageCapacity);
    if (message.size() <= capacity)
        return message;
    qsizetype cut = capacity;
    while (cut > 0 && (std::uint8_t(message[cut]) & 0xC0) == 0x80)
        --cut; // message[cut] starts the first character left out
    const qsizetype blank = message.lastIndexOf(' ', cut);
    if (blank > capacity / 2)
        cut = blank;
    return message.left(cut);
}

void fail(std::uint8_t *sqlca, std::int32_t code, const QByteArray &message)
{
    lucmd::WriteSqlcode(sqlca, code);
    lucmd::WriteSqlcaMessage(sqlca, FitSqlcaMessage(message));
}

void execute(std::uint8_t *rb)
{
    auto *sqlca = static_cast<std::uint8_t *>(resolve(read32(rb + lucmd::kRbSqlca)));
    if (!sqlca)
        return;
    auto *statement = static_cast<std::uint8_t *>(resolve(read32(rb + lucmd::kRbStatement)));
    auto *descriptor = static_cast<std::uint8_t *>(resolve(read32(rb + lucmd::kRbDescriptor)));
    if (!g_connection.open)
        return fail(sqlca, -563, "KFPA11563-E Not connected to HiRDB");
    if (!statement || !descriptor)
        return fail(sqlca, -1, "KFPA11104-E Invalid request block");
    auto *output = static_cast<std::uint8_t *>(resolve(read32(descriptor + lucmd::kDescOutput)));
    if (!output)
        return fail(sqlca, -1, "KFPA11104-E Invalid output descriptor");
    const char *text = reinterpret_cast<const char *>(statement + 4);
    const QByteArray sql(text, qsizetype(strnlen(text, lucmd::kStatementCapacity - 4)));
    const std::optional<CallCommand> call = parseStatement(sql);
    if (!call)
        return fail(sqlca, -1, "KFPA11105-E Invalid CALL COMMAND statement");

    const RunResult r = runServer(*call, g_connection);
    const std::size_t n = std::min<std::size_t>(r.out.size(), lucmd::kOutputDataSize);
    std::memcpy(output + 8, r.out.constData(), n);
    for (int i = 0; i < 4; ++i)
        output[4 + i] = std::uint8_t(n >> (8 * i));
    if (r.exitCode == 0)
        return fail(sqlca, 0, QByteArray());
    QByteArray message = r.err.trimmed();
    if (message.isEmpty())
        message = "KFPA11000-E Command ended with code " + QByteArray::number(r.exitCode);
    fail(sqlca, -1, message);
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) std::uint32_t p_rdb_handle(const void *address)
{
    std::lock_guard<std::mutex> guard(g_lock);
    for (std::size_t i = 0; i < g_handles.size(); ++i)
        if (!g_handles[i]) {
            g_handles[i] = address;
            return std::uint32_t(i + 1);
        }
    g_handles.push_back(address);
    return std::uint32_t(g_handles.size());
}

__attribute__((visibility("default"))) void p_rdb_unhandle(std::uint32_t handle)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (handle > 0 && handle <= g_handles.size())
        g_handles[handle - 1] = nullptr;
}

// The stand-in's own addition: the program's Escape test, called every tenth of a second on the
// calling thread while a command runs (null: none). A real client library has no such entry.
__attribute__((visibility("default"))) void p_rdb_set_interrupt(int (*check)(void))
{
    g_interrupt.store(check);
}

__attribute__((visibility("default"))) void p_rdb_exsql(void *block)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto *rb = static_cast<std::uint8_t *>(block);
    const QByteArray request(reinterpret_cast<const char *>(rb + lucmd::kRbRequest), 4);
    if (request == "CNCT") {
        g_connection.open = true;
        g_connection.user = idField(rb + lucmd::kRbUser);
        g_connection.password = idField(rb + lucmd::kRbPassword);
    } else if (request == "AUXI") {
        execute(rb);
    } else if (request == "DISC") {
        g_connection.password.fill('\0');
        g_connection = Connection();
    }
}
}
