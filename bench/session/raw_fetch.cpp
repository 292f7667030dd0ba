#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Usage: bench_session_raw_fetch [--bind LIST] [--block N] SQL [extra connection attributes]
// The driver's own floor: the same fetch through the bare ODBC calls, in blocks of N rows
// (2000 unless given). Without --bind no column is bound, so no value is converted. With
// --bind every column is bound, its C type chosen by the class of its SQL type from LIST,
// e.g. "text=char,int=native,dec=char,ts=native": text and dec take char, wchar or binary,
// int takes native (SQL_C_SBIGINT), long (SQL_C_SLONG), char, wchar or binary, ts takes
// native, char, wchar or binary; any of them takes none (left unbound), to weigh one class of
// columns alone. A bind the driver refuses fails the fetch with its diagnostic.
// No value is read: what the conversions alone cost. Logs on like bench_session_fetch.
namespace {

std::string option(const std::string &list, const std::string &key, const std::string &fallback)
{
    const std::string k = key + "=";
    for (size_t at = 0; at < list.size();) {
        const size_t end = std::min(list.find(',', at), list.size());
        if (list.compare(at, k.size(), k) == 0)
            return list.substr(at + k.size(), end - at - k.size());
        at = end + 1;
    }
    return fallback;
}

SQLSMALLINT textType(const std::string &how)
{
    if (how == "binary")
        return SQL_C_BINARY;
    return how == "char" ? SQL_C_CHAR : SQL_C_WCHAR;
}

struct Bound
{
    SQLSMALLINT cType;
    SQLLEN width;
};

Bound bindingFor(const std::string &list, SQLSMALLINT sqlType, SQLULEN size)
{
    auto none = [&](const char *key) { return option(list, key, "") == "none"; };
    auto text = [&](SQLSMALLINT c, SQLULEN chars) {
        const SQLLEN unit = c == SQL_C_WCHAR ? 2 : 4; // UTF-8: up to 4 bytes a character
        return Bound{c, SQLLEN((chars + 1) * unit + 7) & ~SQLLEN(7)};
    };
    switch (sqlType) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT: {
        if (none("int"))
            return {0, 0};
        const std::string how = option(list, "int", "native");
        if (how == "native")
            return {SQL_C_SBIGINT, 8};
        if (how == "long")
            return {SQL_C_SLONG, 4};
        return text(textType(how), 24);
    }
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        if (none("dec"))
            return {0, 0};
        return text(textType(option(list, "dec", "wchar")), size + 3);
    case SQL_TYPE_TIMESTAMP: {
        if (none("ts"))
            return {0, 0};
        const std::string how = option(list, "ts", "native");
        if (how == "native")
            return {SQL_C_TYPE_TIMESTAMP, SQLLEN(sizeof(SQL_TIMESTAMP_STRUCT))};
        if (how == "binary")
            return {SQL_C_BINARY, 40};
        return text(textType(how), 32);
    }
    default:
        if (none("text"))
            return {0, 0};
        return text(textType(option(list, "text", "wchar")), size ? size : 255);
    }
}

} // namespace

int main(int argc, char **argv)
{
    std::string bind;
    bool bindAll = false;
    SQLULEN block = 2000;
    int a = 1;
    for (; a + 1 < argc && std::strncmp(argv[a], "--", 2) == 0; a += 2) {
        if (std::strcmp(argv[a], "--bind") == 0) {
            bind = argv[a + 1];
            bindAll = true;
        } else if (std::strcmp(argv[a], "--block") == 0) {
            block = SQLULEN(std::strtoul(argv[a + 1], nullptr, 10));
        } else {
            break;
        }
    }
    if (argc - a < 1 || argc - a > 2 || block == 0) {
        std::fprintf(stderr, "usage: bench_session_raw_fetch [--bind LIST] [--block N] SQL "
                             "[ATTR=VALUE;...]\n");
        return 2;
    }
    const char *sql = argv[a];
    auto env = [](const char *name) {
        const char *v = std::getenv(name);
        return std::string(v ? v : "");
    };
    // The demo fixtures' plain names and password; nothing here comes from a user.
    const std::string connect = "DSN=" + env("LUMARA_TEST_DSN") + ";UID=" +
                                env("LUMARA_TEST_USER") + ";PWD=" + env("LUMARA_TEST_PASSWORD") +
                                ";" + (argc - a == 2 ? argv[a + 1] : "");
    SQLHENV henv = SQL_NULL_HENV;
    SQLHDBC hdbc = SQL_NULL_HDBC;
    SQLHSTMT hstmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &henv);
    SQLSetEnvAttr(henv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, henv, &hdbc);
    if (!SQL_SUCCEEDED(SQLDriverConnect(hdbc, nullptr, (SQLCHAR *)connect.c_str(), SQL_NTS,
                                        nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT))) {
        std::fprintf(stderr, "bench_session_raw_fetch: logon failed\n");
        return 1;
    }
    SQLAllocHandle(SQL_HANDLE_STMT, hdbc, &hstmt);
    SQLULEN fetched = 0;
    SQLSetStmtAttr(hstmt, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN),
                   0);
    SQLSetStmtAttr(hstmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(block), 0);
    SQLSetStmtAttr(hstmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    const auto start = std::chrono::steady_clock::now();
    if (!SQL_SUCCEEDED(SQLExecDirect(hstmt, (SQLCHAR *)sql, SQL_NTS))) {
        std::fprintf(stderr, "bench_session_raw_fetch: statement failed\n");
        return 1;
    }
    std::vector<std::vector<char>> buffers;
    std::vector<std::vector<SQLLEN>> indicators;
    SQLSMALLINT columns = 0;
    SQLNumResultCols(hstmt, &columns);
    for (SQLUSMALLINT c = 1; bindAll && c <= SQLUSMALLINT(columns); ++c) {
        SQLSMALLINT type = 0, decimals = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeCol(hstmt, c, nullptr, 0, nullptr, &type, &size, &decimals, &nullable);
        const Bound b = bindingFor(bind, type, size);
        if (b.cType == 0)
            continue;
        buffers.emplace_back(size_t(b.width) * block);
        indicators.emplace_back(block);
        if (!SQL_SUCCEEDED(SQLBindCol(hstmt, c, b.cType, buffers.back().data(), b.width,
                                      indicators.back().data()))) {
            std::fprintf(stderr, "bench_session_raw_fetch: column %d cannot be bound\n", int(c));
            return 1;
        }
    }
    long long rows = 0;
    SQLRETURN rc;
    while (SQL_SUCCEEDED(rc = SQLFetch(hstmt)))
        rows += static_cast<long long>(fetched);
    if (rc != SQL_NO_DATA) {
        SQLCHAR state[6] = {}, text[512] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        SQLGetDiagRec(SQL_HANDLE_STMT, hstmt, 1, state, &native, text, sizeof text, &len);
        std::fprintf(stderr, "bench_session_raw_fetch: fetch failed: %s %s\n", state, text);
        return 1;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("rows=%lld fetch_seconds=%.3f\n", rows, took.count());
    SQLFreeHandle(SQL_HANDLE_STMT, hstmt);
    SQLDisconnect(hdbc);
    SQLFreeHandle(SQL_HANDLE_DBC, hdbc);
    SQLFreeHandle(SQL_HANDLE_ENV, henv);
    return 0;
}
