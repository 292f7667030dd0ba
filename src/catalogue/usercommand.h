#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A user-defined command as its file stores it.
struct UserCommand
{
    bool Dialog = false;       // ask before running
    bool SqlWindow = false;    // open the text in a new SQL window instead of running it
    bool IgnoreErrors = false; // go on after a failed statement
    QString SQL;
};

// Reads CommonDataDir/usercmd/<name>.cmd; nullopt when it cannot be read.
std::optional<UserCommand> LoadUserCommand(const QString &name);

// Whether the command text has replacement variables (then it runs once per object).
bool HasUserCommandVariables(const QString &sql);

// The values put into a command for one object.
struct UserCommandObject
{
    QString Name;
    QString Owner;
    QString Type;
    QStringList SubItems; // the list row's columns after the name: &1, &2, ...
};

// Replaces, ignoring case, "&NAME" and "&0" by the name, "&OWNER" by the schema, "&TYPE" by
// the kind and "&1", "&2", ... by the sub-items (the highest number first, so "&12" is not
// read as "&1"). A variable inside a string literal gets the value with its quotes doubled;
// inside a delimited name the value with double quotes doubled; elsewhere the value as a
// name through QuoteName (an empty value as a blank), so no value can change what the
// statement does.
QString UserCommandText(const QString &sql, const UserCommandObject &object);
