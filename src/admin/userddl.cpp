/*
 * Builds the SQL text of the user windows: grant scripts, privilege changes, deletions, and table
 * privilege statements, with names passed through QuoteName. Statements that set a password carry
 * PasswordMask() after IDENTIFIED BY. UnmaskPasswords later swaps in the quoted password, matching
 * on a copy in which statementTextOnly has overwritten literals, quoted names and comments at the
 * same positions. Because of that, each match maps straight back to the original text.
 */
#include "admin/userddl.h"

#include "base/luerror.h"
#include "session/quoting.h"
#include "sqltext/sqlscanner.h"

#include <QRegularExpression>

namespace {

QString identifiedBy(bool passwordTyped)
{
    // Empty when no password was typed, so no IDENTIFIED BY clause is written at all.
    return passwordTyped ? QStringLiteral(" IDENTIFIED BY ") + PasswordMask() : QString();
}

// The statement with every literal, quoted name and comment overwritten by U+0001, which is
// neither blank nor a name character: patterns see only statement text, at its positions.
QString statementTextOnly(const QString &sql)
{
    // The copy keeps the input's length, which UnmaskPasswords relies on when it cuts the original
    // at positions matched in the copy.
    QString out = sql;
    for (const SqlRun &run : ScanSqlRuns(sql))
        if (run.kind != SqlRunKind::Code)
            for (qsizetype i = run.start; i < run.start + run.length; ++i)
                out[i] = QChar(1);
    return out;
}

} // namespace

QString PasswordMask()
{
    return QStringLiteral("********");
}

QString NoPasswordText()
{
    return QStringLiteral("パスワード（IDENTIFIED BY句）を入力してください。");
}

QStringList UserGrantScript(const QString &name, bool passwordTyped, bool dba, bool schema)
{
    const QString n = QuoteName(name);
    // CONNECT always comes first; DBA repeats the password clause, and SCHEMA adds its grant and
    // then creates the schema.
    QStringList result{QStringLiteral("GRANT CONNECT TO ") + n + identifiedBy(passwordTyped)};
    if (dba)
        result << QStringLiteral("GRANT DBA TO ") + n + identifiedBy(passwordTyped);
    if (schema)
        result << QStringLiteral("GRANT SCHEMA TO ") + n
               << QStringLiteral("CREATE SCHEMA AUTHORIZATION ") + n;
    return result;
}

QStringList UserRevocations(const UserChange &change)
{
    const QString n = QuoteName(change.name);
    QStringList result;
    // The schema is dropped before its privilege is revoked, and only when it exists.
    if (!change.wanted.schema) {
        if (change.schemaExists)
            result << QStringLiteral("DROP SCHEMA AUTHORIZATION ") + n;
        result << QStringLiteral("REVOKE SCHEMA FROM ") + n;
    }
    if (!change.wanted.dba)
        result << QStringLiteral("REVOKE DBA FROM ") + n;
    if (!change.wanted.connect)
        result << QStringLiteral("REVOKE CONNECT FROM ") + n;
    return result;
}

QStringList UserChangeStatements(const UserChange &change)
{
    if (change.isNew) {
        // A new user must have a password; its script is always built with the mask.
        if (!change.passwordTyped)
            throw ELuError(NoPasswordText());
        return UserGrantScript(change.name, true, change.wanted.dba, change.wanted.schema);
    }
    const QString n = QuoteName(change.name);
    QStringList result = UserRevocations(change);
    // CONNECT is granted again when a password was typed or the user lacked CONNECT. A user who
    // had CONNECT, keeps it and typed nothing gets no CONNECT grant, whereas DBA is granted
    // whenever it is checked.
    if (change.wanted.connect && (change.passwordTyped || !change.loaded.connect))
        result << QStringLiteral("GRANT CONNECT TO ") + n + identifiedBy(change.passwordTyped);
    if (change.wanted.dba)
        result << QStringLiteral("GRANT DBA TO ") + n + identifiedBy(change.passwordTyped);
    if (change.wanted.schema) {
        result << QStringLiteral("GRANT SCHEMA TO ") + n;
        // The schema is created only when it does not already exist.
        if (!change.schemaExists)
            result << QStringLiteral("CREATE SCHEMA AUTHORIZATION ") + n;
    }
    return result;
}

QStringList UserDeleteStatements(const QString &name, const QString &schemaPrivilege)
{
    const QString n = QuoteName(name);
    QStringList result;
    // Only the exact text S counts as holding the schema privilege.
    if (schemaPrivilege == u"S")
        result << QStringLiteral("DROP SCHEMA AUTHORIZATION ") + n
               << QStringLiteral("REVOKE SCHEMA FROM ") + n;
    result << QStringLiteral("REVOKE DBA FROM ") + n << QStringLiteral("REVOKE CONNECT FROM ") + n;
    return result;
}

QStringList UnmaskPasswords(const QStringList &statements, const QString &password,
                            bool passwordTyped)
{
    // The mask as a whole word after IDENTIFIED BY: "*********" or a quoted "********" is text
    // the user typed.
    static const QRegularExpression masked(
        QStringLiteral(R"((\bIDENTIFIED\s+BY\s+)\*{8}(?![\w*"$#@]))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bare(QStringLiteral(R"(\bIDENTIFIED\s+BY\s*;?\s*$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList result;
    for (QString statement : statements) {
        // Matched on statement text only: a mask in a literal or comment is text.
        const QString code = statementTextOnly(statement);
        // Checked before the mask, so an IDENTIFIED BY that ends the statement throws whether or
        // not a password was typed.
        if (bare.match(code).hasMatch())
            throw ELuError(NoPasswordText());
        if (masked.match(code).hasMatch()) {
            // An empty password would leave IDENTIFIED BY with nothing after it.
            if (!passwordTyped || password.isEmpty())
                throw ELuError(NoPasswordText());
            QString out;
            // Match positions in code index the original statement, and group 1 keeps the user's
            // IDENTIFIED BY spacing and case. For example, identified, two spaces, by and the
            // mask, with password p, becomes that same prefix followed by QuoteName of p.
            qsizetype from = 0;
            for (auto it = masked.globalMatch(code); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                out += statement.mid(from, m.capturedStart() - from) +
                       statement.mid(m.capturedStart(1), m.capturedLength(1)) + QuoteName(password);
                from = m.capturedEnd();
            }
            statement = out + statement.mid(from);
        }
        result << statement;
    }
    return result;
}

QString TablePrivilegeText(const TablePrivilege &p)
{
    // Names stay unquoted here, unlike in the GRANT and REVOKE text.
    return p.privilege + QStringLiteral(" ON ") + p.schema + u'.' + p.table;
}

QList<TablePrivilege> TablePrivilegesOfRow(const QStringList &row)
{
    static const char *const kinds[] = {"SELECT", "INSERT", "DELETE", "UPDATE"};
    QList<TablePrivilege> result;
    // Columns 3 to 6 are the flags; value() gives an empty string past the row's end, so missing
    // flags count as not held. For example, [u, S, T, Y, N, N, Y] gives SELECT and UPDATE on S.T.
    for (int k = 0; k < 4; ++k)
        if (row.value(3 + k) == u"Y")
            result.append({QString::fromLatin1(kinds[k]), row.value(1), row.value(2)});
    return result;
}

QString TablePrivilegeRevoke(const TablePrivilege &p, const QString &user)
{
    return QStringLiteral("REVOKE ") + p.privilege + QStringLiteral(" ON ") + QuoteName(p.schema) +
           u'.' + QuoteName(p.table) + QStringLiteral(" FROM ") + QuoteName(user);
}

QString TablePrivilegeGrant(const TablePrivilege &p, const QString &user)
{
    return QStringLiteral("GRANT ") + p.privilege + QStringLiteral(" ON ") + QuoteName(p.schema) +
           u'.' + QuoteName(p.table) + QStringLiteral(" TO ") + QuoteName(user);
}

int LogonUserIndex(const QStringList &names, const QString &logonUser)
{
    QString user = logonUser;
    // Enclosing quotes are stripped only when both ends have one and the name is at least two
    // characters long.
    if (user.size() >= 2 && user.startsWith(u'"') && user.endsWith(u'"'))
        user = user.mid(1, user.size() - 2);
    // Exact match first, then upper case, then a case-insensitive scan that keeps the first hit;
    // abc, for example, finds ABC at the second step. The -1 from indexOf passes through as the
    // result when nothing matches.
    qsizetype i = names.indexOf(user);
    if (i < 0)
        i = names.indexOf(user.toUpper());
    for (qsizetype k = 0; i < 0 && k < names.size(); ++k)
        if (names[k].compare(user, Qt::CaseInsensitive) == 0)
            i = k;
    return int(i);
}
