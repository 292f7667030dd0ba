#pragma once

#include "admin/userddl.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class HiRDBSession;

// One user as the user window loads it from MASTER.SQL_USERS and MASTER.SQL_TABLE_PRIVILEGES.
struct UserDefinition
{
    QString Name;
    UserPrivileges Privileges;
    QString SchemaPrivilege; // as stored: "N" none, "S" the schema exists, else may create it
    bool SchemaExists = false;
    QList<TablePrivilege> Tables; // granted by others, in the dictionary's order
};

// The user's privileges and table privileges; nullopt when MASTER.SQL_USERS has no such user.
// Query errors are thrown.
std::optional<UserDefinition> LoadUserDefinition(HiRDBSession &session, const QString &name);
// The table privileges granted to the user by someone else.
QList<TablePrivilege> LoadUserTablePrivileges(HiRDBSession &session, const QString &name);
// Whether the user's schema exists; an error counts as not existing.
bool UserSchemaExists(HiRDBSession &session, const QString &name);

// Every statement followed by the separator line, as scripts and the source page hold them.
QStringList SeparatedStatements(const QStringList &statements, const QString &separator);

// The user's GRANT script as script output and the source page of a loaded user write it:
// no password is known, so none is written.
QStringList UserScript(const UserDefinition &user, const QString &separator);
// The GRANT statements of the user's table privileges, each followed by the separator line.
QStringList UserTableGrantScript(const UserDefinition &user, const QString &separator);
