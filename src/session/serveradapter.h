#pragma once

#include <QString>

// The one place where statement text meets a server that is not HiRDB. Generators always
// produce HiRDB text; the connection applies this only when it sends a statement, so
// previews, scripts and logs keep the HiRDB form.

// True when statements for a server of this DBMS name (SQL_DBMS_NAME) need adapting.
bool ServerNeedsAdapter(const QString &dbmsName);

// The statement as the server of dbmsName runs it. Against HiRDB the text is unchanged.
QString AdaptStatement(const QString &sql, const QString &dbmsName);

// Removes every WITHOUT LOCK clause (any case, any white space between the words, with a
// following WAIT or NOWAIT) together with the white space before it; literals, quoted
// names and comments are left alone.
QString RemoveWithoutLock(const QString &sql);

// Maps the HiRDB forms of definition statements that PostgreSQL words differently: ALTER
// TABLE ... RENAME COLUMN FROM a TO b, CHANGE c SET/DROP DEFAULT, RENAME TABLE TO t, and a
// schema-qualified index name in CREATE INDEX; unquoted grantees of GRANT and REVOKE are
// quoted in upper case (the server's users are upper-case roles); in CREATE TABLE and ALTER
// TABLE the types SMALLFLT, MCHAR, MVARCHAR, NVARCHAR, BINARY(n), BLOB(n) and INTERVAL YEAR
// TO DAY become PostgreSQL's, and CREATE TABLE loses FIX and the RD-area and other storage
// clauses, which only HiRDB keeps. Other statements come back unchanged.
QString AdaptDefinitionStatement(const QString &sql);
