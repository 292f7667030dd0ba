#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "sqltext/lockclause.h" // RemoveWithoutLock, which AdaptStatement applies
#include "sqltext/sqlstatement.h"

// The one place where statement text meets a server that is not HiRDB. Generators always
// produce HiRDB text; the connection applies this only when it sends a statement, so
// previews, scripts and logs keep the HiRDB form.

// True when statements for a server of this DBMS name (SQL_DBMS_NAME) need adapting.
bool ServerNeedsAdapter(const QString &dbmsName);

// The statement as the server of dbmsName runs it: without WITHOUT LOCK, with reserved
// delimited names folded and the definition forms mapped. Against HiRDB it is unchanged.
QString AdaptStatement(const QString &sql, const QString &dbmsName);
// The same on a statement already read: each step reads its tokens and hands its result on
// with tokens, so the statement is not read again on the way to the driver.
SqlStatement AdaptStatement(const SqlStatement &sql, const QString &dbmsName);

// A delimited name whose text is a reserved word in upper case ("USER", "DATA") names what
// HiRDB would call USER or DATA; the program quotes such names because they are reserved. The
// compatibility server keeps names made without quotes in lower case, so these are sent in
// lower case. Other delimited names, literals and comments are unchanged.
QString FoldReservedNames(const QString &sql);
SqlStatement FoldReservedNames(const SqlStatement &sql);

// Result column labels as HiRDB gives them. The compatibility server folds unquoted names to
// lower case, so a label without upper-case letters comes back in upper case; only a label
// that the statement wrote as a delimited name in that very lower case ("total") asked for
// lower case and keeps it. Labels with upper-case letters, or none at all, are unchanged.
QStringList AdaptResultLabels(const QStringList &labels, const QString &sql);
QStringList AdaptResultLabels(const QStringList &labels, const SqlStatement &sql);

// TIME('...') and TIMESTAMP('...') of one literal, which PostgreSQL reads as a type with a
// precision, become CAST('...' AS TIME) and CAST('...' AS TIMESTAMP); DATE('...') it reads.
QString MapTimeLiterals(const QString &sql);
SqlStatement MapTimeLiterals(const SqlStatement &sql);

// NEXT VALUE FOR name, which PostgreSQL does not read, becomes nextval('name'); literals,
// quoted names and comments are left alone.
QString MapNextValue(const QString &sql);
SqlStatement MapNextValue(const SqlStatement &sql);

// Maps the HiRDB forms of definition statements that PostgreSQL words differently: ALTER
// TABLE ... RENAME COLUMN FROM a TO b, CHANGE c SET/DROP DEFAULT, RENAME TABLE TO t, and a
// schema-qualified index name in CREATE INDEX; unquoted grantees of GRANT and REVOKE are
// quoted in upper case (the server's users are upper-case roles); in CREATE TABLE and ALTER
// TABLE the types SMALLFLT, MCHAR, MVARCHAR, NVARCHAR, BINARY(n), BLOB(n) and INTERVAL YEAR
// TO DAY become PostgreSQL's, and CREATE TABLE loses FIX and the RD-area and other storage
// clauses, which only HiRDB keeps. Routines and types: PUBLIC routines go to the schema
// public, DROP FUNCTION and PROCEDURE name PostgreSQL's parameter types, DROP DATA TYPE is
// DROP TYPE, and a type of attributes is created AS a composite type; a trigger is created
// under its own name only and dropped through its table. User statements are mapped as
// MapUserStatement maps them. Other statements come back unchanged.
QString AdaptDefinitionStatement(const QString &sql);
SqlStatement AdaptDefinitionStatement(const SqlStatement &sql);

// HiRDB's user statements with one user: GRANT CONNECT or DBA TO n [IDENTIFIED BY p], GRANT
// SCHEMA TO n, REVOKE CONNECT, DBA or SCHEMA FROM n, CREATE and DROP SCHEMA AUTHORIZATION n.
// The compatibility server, where no login may create roles, runs them as CALLs of the
// procedures in its schema lumara_sys, with the names as literals: a regular name in upper
// case, a delimited one as written. The password travels as the SCRAM-SHA-256 verifier made
// with salt (a random one when empty), never in clear. Other statements come back unchanged.
QString MapUserStatement(const QString &sql, const QByteArray &salt = {});

// The SCRAM-SHA-256 verifier PostgreSQL stores for a password: "SCRAM-SHA-256$<iterations>:
// <salt>$<StoredKey>:<ServerKey>" in base64. The password is prepared as the server prepares
// it (SASLprep: mapped spaces, characters mapped to nothing, NFKC), or taken as it is where
// that preparation fails, as the server does.
QString ScramVerifier(const QString &password, const QByteArray &salt, int iterations = 4096);
