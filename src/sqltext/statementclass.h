#pragma once

#include <QString>

// What running one statement may do, read from its tokens (literals, quoted names and
// comments are never words), for callers that run a statement only to learn about it.
enum class SqlStatementClass {
    Query,      // SELECT or WITH that names no INSERT, UPDATE, DELETE, MERGE, PURGE or INTO
    DataChange, // INSERT, UPDATE, DELETE, MERGE or PURGE, or a query that names one of them
    Other,      // anything else: definitions, CALL, COMMIT, SET ..., several statements, none
};
