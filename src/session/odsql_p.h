#pragma once

// What the connection, the run of a query and the reading of its result share: text to and
// from the driver, its return codes and diagnostics, and the buffer of one result column.
// Only the files of the ODBC layer include it.

#include "session/errors.h"
#include "session/odsql.h"

#include <QString>

#include <sql.h>
#include <sqlext.h>

#include <vector>

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager must use UTF-16");

namespace odbccall {

inline const QString kNotConnected = QStringLiteral("データベースに接続されていません。");

inline const SQLWCHAR *wide(const QString &s)
{
    return reinterpret_cast<const SQLWCHAR *>(s.utf16());
}

inline QString fromWide(const SQLWCHAR *p, qsizetype units)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(p), units);
}

inline bool ok(SQLRETURN rc)
{
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// All diagnostic records of a handle, as the driver wrote them.
EDatabaseError diagnostics(SQLSMALLINT type, SQLHANDLE handle, const QString &fallback);

} // namespace odbccall

struct TluSQLQuery::Column
{
    SQLSMALLINT cType = 0;
    bool bound = false;
    SQLLEN width = 0; // bytes per row in data
    std::vector<char> data;
    std::vector<SQLLEN> ind;
};
