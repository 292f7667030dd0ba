#pragma once

#include "sqltext/sqlstatement.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class TluSQLConnection;

// The access-path trace of the compatibility server. HiRDB's client library writes its
// access-path report into trace files in PDCLTPATH when PDSQLTRACE asks for it; psqlODBC
// writes none. Against the compatibility server the session writes one, after each statement,
// in the client's line format, from PostgreSQL's plan of the statement, so that explain plan
// and SQL catch work there. Against any other server nothing is written.

// True when PDCLTPATH and PDSQLTRACE are both set.
bool CompatTraceWanted();

// The report lines of a statement from PostgreSQL's EXPLAIN (VERBOSE, FORMAT JSON) output:
// "*SQL*" with the statement on one line, its total cost, a QUERY ID block with the query
// type, a JOIN or SCAN block per join and scan (type, index and table names, cost in braces)
// and the "------" end line. Empty when the plan cannot be read.
QStringList CompatTraceLines(const QString &statement, const QByteArray &planJson);

// Writes the report of sql's first statement (as sent, before adapting; read through the SQL
// scanner, so a second statement is never explained, nor run) into a new trace file of
// PDCLTPATH when the connection adapts statements and the trace is wanted; statements without
// a plan (definitions, COMMIT ...) and every failure write nothing. The files of a process are
// kept until together they pass 64 MB, then its oldest go. Never throws.
void WriteCompatTrace(TluSQLConnection &connection, const QString &sql);
void WriteCompatTrace(TluSQLConnection &connection, const SqlStatement &sql);
