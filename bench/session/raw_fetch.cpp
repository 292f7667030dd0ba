#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

// Usage: bench_session_raw_fetch SQL [extra connection attributes]
// The driver's own floor: the same fetch through the bare ODBC calls, in blocks of 2000 rows
// with no column bound, so no value is converted. Logs on like bench_session_fetch.
int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: bench_session_raw_fetch SQL [ATTR=VALUE;...]\n");
        return 2;
    }
    auto env = [](const char *name) {
        const char *v = std::getenv(name);
        return std::string(v ? v : "");
    };
    // The demo fixtures' plain names and password; nothing here comes from a user.
    const std::string connect = "DSN=" + env("LUMARA_TEST_DSN") + ";UID=" +
                                env("LUMARA_TEST_USER") + ";PWD=" + env("LUMARA_TEST_PASSWORD") +
                                ";" + (argc == 3 ? argv[2] : "");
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
    SQLSetStmtAttr(hstmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(2000), 0);
    SQLSetStmtAttr(hstmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    const auto start = std::chrono::steady_clock::now();
    if (!SQL_SUCCEEDED(SQLExecDirect(hstmt, (SQLCHAR *)argv[1], SQL_NTS))) {
        std::fprintf(stderr, "bench_session_raw_fetch: statement failed\n");
        return 1;
    }
    long long rows = 0;
    while (SQL_SUCCEEDED(SQLFetch(hstmt)))
        rows += static_cast<long long>(fetched);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("rows=%lld fetch_seconds=%.3f\n", rows, took.count());
    SQLFreeHandle(SQL_HANDLE_STMT, hstmt);
    SQLDisconnect(hdbc);
    SQLFreeHandle(SQL_HANDLE_DBC, hdbc);
    SQLFreeHandle(SQL_HANDLE_ENV, henv);
    return 0;
}
