#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The statements of the user windows: a user's GRANT script, the changes of "作成(&C)", the
// revocations of a user's deletion and of table privileges. A typed password never appears
// in the text these return: IDENTIFIED BY carries PasswordMask() and the window puts the
// password back with UnmaskPasswords just before it runs the statements.

// The text that stands for the typed password wherever statements are shown. It cannot be
// what QuoteName makes of any password, so a mask the user typed over is never mistaken for it.
QString PasswordMask();

// A user's system privileges.
struct UserPrivileges
{
    bool connect = false;
    bool dba = false;
    bool schema = false;
    bool operator==(const UserPrivileges &) const = default;
};

// What "作成(&C)" compares: the user as loaded (nothing for a new user) and as the window
// holds it now.
struct UserChange
{
    QString name;
    bool isNew = true;
    UserPrivileges loaded;
    bool schemaExists = false;
    UserPrivileges wanted;
    bool passwordTyped = false;
};

// The GRANT script: CONNECT, DBA (each with IDENTIFIED BY and the mask only when a password
// was typed), SCHEMA and CREATE SCHEMA AUTHORIZATION.
QStringList UserGrantScript(const QString &name, bool passwordTyped, bool dba, bool schema);

// The revocations of privileges unchecked on an existing user, in the order schema, DBA,
// CONNECT.
QStringList UserRevocations(const UserChange &change);

// The statements of "作成(&C)" on the page "定義情報": the GRANT script for a new user; for an
// existing one the revocations and then the grants of what is checked. An existing user who
// keeps CONNECT and typed no password is not granted CONNECT again.
// Throws ELuError when a new user has no password.
QStringList UserChangeStatements(const UserChange &change);

// The statements that delete a user: with schemaPrivilege "S" its schema is dropped and the
// schema privilege revoked first; then DBA and CONNECT are revoked.
QStringList UserDeleteStatements(const QString &name, const QString &schemaPrivilege);

// The statements about to run with the typed password in place of each mask after
// IDENTIFIED BY; text typed over the mask stays as typed. A mask left without a typed
// password (or with an empty one), or an IDENTIFIED BY with nothing after it, throws ELuError. Only statement text
// counts: inside a literal, quoted name or comment the words and the mask are text.
QStringList UnmaskPasswords(const QStringList &statements, const QString &password,
                            bool passwordTyped);

// One table privilege a user holds, as values.
struct TablePrivilege
{
    QString privilege; // SELECT, INSERT, DELETE or UPDATE
    QString schema;
    QString table;
    bool operator==(const TablePrivilege &) const = default;
};

// The list item's text: privilege + " ON " + schema + "." + table.
QString TablePrivilegeText(const TablePrivilege &p);
// The privileges of one MASTER.SQL_TABLE_PRIVILEGES row (columns from GRANTEE: grantee,
// schema, table and the four "Y"/"N" flags), in the order SELECT, INSERT, DELETE, UPDATE.
QList<TablePrivilege> TablePrivilegesOfRow(const QStringList &row);
// "REVOKE privilege ON schema.table FROM user", every name through QuoteName.
QString TablePrivilegeRevoke(const TablePrivilege &p, const QString &user);
// "GRANT privilege ON schema.table TO user", as the user's script writes it back.
QString TablePrivilegeGrant(const TablePrivilege &p, const QString &user);

// The row of the logon user among the listed names: the user without enclosing double quotes,
// looked up exactly, then in upper case, then regardless of case; -1 when none matches.
int LogonUserIndex(const QStringList &names, const QString &logonUser);

// The messages of the user window.
QString NoPasswordText();
