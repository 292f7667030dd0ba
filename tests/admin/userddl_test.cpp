/*
 * Tests for the user-administration statement builders. They cover the ordered
 * GRANT/REVOKE/CREATE/DROP lists that UserChangeStatements builds from loaded versus wanted
 * privileges, the grant script and deletion lists, table-privilege rows, and finding the logon
 * user in a name list. Statements come out holding an eight-asterisk mask where a password goes.
 * UnmaskPasswords is the later step that puts the typed password in its place or refuses the list.
 */
#include "admin/userddl.h"

#include "base/luerror.h"

#include <gtest/gtest.h>

// The user windows' statements and the password mask.

namespace {

QStringList lines(std::initializer_list<const char *> texts)
{
    QStringList r;
    for (const char *t : texts)
        r << QString::fromUtf8(t);
    return r;
}

struct ChangeCase
{
    const char *what;
    UserChange change;
    QStringList expected;
};

class UserChanges : public ::testing::TestWithParam<ChangeCase>
{
};

// Builds the change for an existing user ANN; the false marks it as not new. Each UserPrivileges
// triple reads connect, DBA, schema, as the new-user cases show by the grants they produce.
UserChange existing(UserPrivileges loaded, bool schemaExists, UserPrivileges wanted, bool typed)
{
    return {QStringLiteral("ANN"), false, loaded, schemaExists, wanted, typed};
}

} // namespace

TEST_P(UserChanges, giveTheStatementsInOrderWithTheMaskForATypedPassword)
{
    EXPECT_EQ(UserChangeStatements(GetParam().change), GetParam().expected);
}

// For existing users the cases show a fixed order: schema drop and revoke first, then the DBA
// grant or revoke, then schema grant and create, then connect. An unwanted privilege is revoked
// even when it was not loaded, and a kept DBA is granted again. In these cases CONNECT is granted
// only with a typed password, CREATE SCHEMA is emitted only when no schema exists, and DROP SCHEMA
// only when one does.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserChanges,
    ::testing::Values(
        ChangeCase{"newWithDbaAndSchema",
                   {QStringLiteral("ANN"), true, {}, false, {true, true, true}, true},
                   lines({"GRANT CONNECT TO ANN IDENTIFIED BY ********",
                          "GRANT DBA TO ANN IDENTIFIED BY ********", "GRANT SCHEMA TO ANN",
                          "CREATE SCHEMA AUTHORIZATION ANN"})},
        ChangeCase{"newLowerCaseNameQuoted",
                   {QStringLiteral("ann"), true, {}, false, {true, false, false}, true},
                   lines({"GRANT CONNECT TO \"ann\" IDENTIFIED BY ********"})},
        // No password typed: CONNECT is not granted again, DBA without IDENTIFIED BY.
        ChangeCase{"dbaKeptNoPassword",
                   existing({true, true, false}, false, {true, true, false}, false),
                   lines({"REVOKE SCHEMA FROM ANN", "GRANT DBA TO ANN"})},
        ChangeCase{"dbaUncheckedNoPassword",
                   existing({true, true, false}, false, {true, false, false}, false),
                   lines({"REVOKE SCHEMA FROM ANN", "REVOKE DBA FROM ANN"})},
        ChangeCase{"dbaUncheckedNewPassword",
                   existing({true, true, false}, false, {true, false, false}, true),
                   lines({"REVOKE SCHEMA FROM ANN", "REVOKE DBA FROM ANN",
                          "GRANT CONNECT TO ANN IDENTIFIED BY ********"})},
        ChangeCase{"schemaUncheckedDropsTheExistingSchema",
                   existing({true, false, true}, true, {true, false, false}, false),
                   lines({"DROP SCHEMA AUTHORIZATION ANN", "REVOKE SCHEMA FROM ANN",
                          "REVOKE DBA FROM ANN"})},
        ChangeCase{"schemaCheckedCreatesOnlyAMissingSchema",
                   existing({true, false, true}, true, {true, false, true}, false),
                   lines({"REVOKE DBA FROM ANN", "GRANT SCHEMA TO ANN"})},
        ChangeCase{"schemaGranted",
                   existing({true, false, false}, false, {true, false, true}, false),
                   lines({"REVOKE DBA FROM ANN", "GRANT SCHEMA TO ANN",
                          "CREATE SCHEMA AUTHORIZATION ANN"})},
        ChangeCase{
            "connectRevoked", existing({true, false, false}, false, {false, false, false}, false),
            lines({"REVOKE SCHEMA FROM ANN", "REVOKE DBA FROM ANN", "REVOKE CONNECT FROM ANN"})}),
    [](const ::testing::TestParamInfo<ChangeCase> &info) { return std::string(info.param.what); });

// A new user with no typed password is refused with a message asking for the IDENTIFIED BY
// password. Reaching ADD_FAILURE means no exception was thrown.
TEST(UserStatements, aNewUserWithoutPasswordIsRefused)
{
    const UserChange change{QStringLiteral("ANN"), true, {}, false, {true, false, false}, false};
    try {
        UserChangeStatements(change);
        ADD_FAILURE() << "no password accepted";
    } catch (const ELuError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("パスワード（IDENTIFIED BY句）を入力してください。"));
    }
}

TEST(UserStatements, grantScriptAndDeletion)
{
    // Names not all in upper case are quoted, so "Ann" is and ANN is not. The "S" code adds the
    // schema drop and revoke in front of the lines that "Y" gives.
    EXPECT_EQ(UserGrantScript(QStringLiteral("ANN"), false, true, false),
              lines({"GRANT CONNECT TO ANN", "GRANT DBA TO ANN"}));
    EXPECT_EQ(UserDeleteStatements(QStringLiteral("ANN"), QStringLiteral("Y")),
              lines({"REVOKE DBA FROM ANN", "REVOKE CONNECT FROM ANN"}));
    EXPECT_EQ(UserDeleteStatements(QStringLiteral("Ann"), QStringLiteral("S")),
              lines({"DROP SCHEMA AUTHORIZATION \"Ann\"", "REVOKE SCHEMA FROM \"Ann\"",
                     "REVOKE DBA FROM \"Ann\"", "REVOKE CONNECT FROM \"Ann\""}));
}

// Only an unquoted run of exactly eight asterisks after IDENTIFIED BY, in any case and with any
// spacing, is replaced. The password is then written as a name: PW stays bare, Secret1 is
// double-quoted, and an inner quote is doubled, so a"b becomes "a""b". A longer run, a quoted
// mask, text in a comment or string literal, and statements without the words are left as they
// are.
TEST(UserStatements, theTypedPasswordReplacesOnlyTheMaskAtExecution)
{
    struct Case
    {
        QString statement, password, expected;
    } cases[] = {
        {"GRANT CONNECT TO ANN IDENTIFIED BY ********", "Secret1",
         "GRANT CONNECT TO ANN IDENTIFIED BY \"Secret1\""},
        {"grant dba to ANN identified  by ******** ;", "PW",
         "grant dba to ANN identified  by PW ;"},
        // Typed over the mask, or a password that merely looks like it: taken as typed.
        {"GRANT CONNECT TO ANN IDENTIFIED BY NEWPW", "Secret1",
         "GRANT CONNECT TO ANN IDENTIFIED BY NEWPW"},
        {"GRANT CONNECT TO ANN IDENTIFIED BY \"********\"", "Secret1",
         "GRANT CONNECT TO ANN IDENTIFIED BY \"********\""},
        {"GRANT CONNECT TO ANN IDENTIFIED BY *********", "Secret1",
         "GRANT CONNECT TO ANN IDENTIFIED BY *********"},
        // A quote in the password stays inside the quoted name.
        {"GRANT CONNECT TO ANN IDENTIFIED BY ********", "a\"b",
         "GRANT CONNECT TO ANN IDENTIFIED BY \"a\"\"b\""},
        {"REVOKE DBA FROM ANN", "Secret1", "REVOKE DBA FROM ANN"},
        // In a literal, quoted name or comment the words and the mask are text.
        {"GRANT CONNECT TO ANN IDENTIFIED BY ******** -- IDENTIFIED BY ********", "Secret1",
         "GRANT CONNECT TO ANN IDENTIFIED BY \"Secret1\" -- IDENTIFIED BY ********"},
        {"COMMENT ON TABLE T IS 'IDENTIFIED BY ********'", "Secret1",
         "COMMENT ON TABLE T IS 'IDENTIFIED BY ********'"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UnmaskPasswords({c.statement}, c.password, true), QStringList{c.expected})
            << c.statement.toStdString();
}

TEST(UserStatements, aMaskOrAnEmptyIdentifiedByWithoutPasswordIsRefused)
{
    for (const QString &statement : {QStringLiteral("GRANT CONNECT TO ANN IDENTIFIED BY ********"),
                                     QStringLiteral("GRANT CONNECT TO ANN IDENTIFIED BY"),
                                     QStringLiteral("GRANT CONNECT TO ANN IDENTIFIED BY   ;")}) {
        // typed is true for the statements without a mask. So an IDENTIFIED BY followed by nothing
        // or only ';' is refused even with a password typed, and one bad statement refuses the
        // whole list.
        const bool typed = !statement.contains(u'*');
        EXPECT_THROW(UnmaskPasswords({QStringLiteral("REVOKE DBA FROM ANN"), statement},
                                     QStringLiteral("PW"), typed),
                     ELuError)
            << statement.toStdString();
    }
    // Typed but empty: the mask cannot become a password.
    EXPECT_THROW(UnmaskPasswords({QStringLiteral("GRANT CONNECT TO ANN IDENTIFIED BY ********")},
                                 QString(), true),
                 ELuError);
}

TEST(UserStatements, tablePrivilegesAreValuesQuotedWhenRevoked)
{
    // The row is user, owner, table, then four Y/N flags. The three Y flags give SELECT, DELETE
    // and UPDATE in flag order; the second flag is N and gives nothing.
    const QList<TablePrivilege> held =
        TablePrivilegesOfRow(lines({"ANN", "SCOTT", "Daily Report", "Y", "N", "Y", "Y"}));
    const QList<TablePrivilege> expected{
        {QStringLiteral("SELECT"), QStringLiteral("SCOTT"), QStringLiteral("Daily Report")},
        {QStringLiteral("DELETE"), QStringLiteral("SCOTT"), QStringLiteral("Daily Report")},
        {QStringLiteral("UPDATE"), QStringLiteral("SCOTT"), QStringLiteral("Daily Report")}};
    ASSERT_EQ(held, expected);
    // The display text keeps the table name bare. The REVOKE and GRANT texts quote a table name
    // holding a blank, and a lower-case user name.
    EXPECT_EQ(TablePrivilegeText(held[0]), QStringLiteral("SELECT ON SCOTT.Daily Report"));
    EXPECT_EQ(TablePrivilegeRevoke(held[1], QStringLiteral("ANN")),
              QStringLiteral("REVOKE DELETE ON SCOTT.\"Daily Report\" FROM ANN"));
    // A table whose name holds " ON " or a privilege word is still one name.
    EXPECT_EQ(TablePrivilegeRevoke(
                  {QStringLiteral("SELECT"), QStringLiteral("S"), QStringLiteral("X ON SELECT")},
                  QStringLiteral("ann")),
              QStringLiteral("REVOKE SELECT ON S.\"X ON SELECT\" FROM \"ann\""));
    EXPECT_EQ(TablePrivilegeGrant(held[2], QStringLiteral("ann")),
              QStringLiteral("GRANT UPDATE ON SCOTT.\"Daily Report\" TO \"ann\""));
    // A row with all four flags N gives an empty list.
    EXPECT_TRUE(TablePrivilegesOfRow(lines({"ANN", "S", "T", "N", "N", "N", "N"})).isEmpty());
}

TEST(UserStatements, theLogonUserIsFoundExactlyThenInUpperCaseThenInAnyCase)
{
    const QStringList names = lines({"ann", "ANN", "Bob", "\"q\""});
    // An exact match wins, at index 0, and a quoted logon name is unquoted first, so quoted ann
    // also finds 0. Ann has no exact match but its upper case ANN does, at 1. bOB matches Bob only
    // when case is ignored, at 2. No match, and a lone quote, give -1.
    EXPECT_EQ(LogonUserIndex(names, QStringLiteral("ann")), 0);
    EXPECT_EQ(LogonUserIndex(names, QStringLiteral("\"ann\"")), 0);
    EXPECT_EQ(LogonUserIndex(names, QStringLiteral("Ann")), 1);
    EXPECT_EQ(LogonUserIndex(names, QStringLiteral("bOB")), 2);
    EXPECT_EQ(LogonUserIndex(names, QStringLiteral("carl")), -1);
    EXPECT_EQ(LogonUserIndex(names, QStringLiteral("\"")), -1);
}
