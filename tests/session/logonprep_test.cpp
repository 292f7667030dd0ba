/*
 * Table-driven tests of how logon values become ODBC connection-string attributes.
 * PrepareLogonUser and PrepareLogonPassword add case-keeping quotes. LogonAttributeValue shows
 * what the driver receives once connection-string quoting is undone. OdbcAttributeValue braces
 * values holding connection-string syntax, and LogonConnectionString joins DSN, UID and PWD from
 * these.
 */
#include "session/dhirdb.h"

#include <gtest/gtest.h>

namespace {

struct PrepareCase
{
    const char *value;
    int limit; // 8 user, 28 password
    bool userLowerName;
    const char *prepared;    // the connection-string form
    const char *driverValue; // what the driver receives
};

class PrepareCases : public ::testing::TestWithParam<PrepareCase>
{
};

TEST_P(PrepareCases, preparesUserAndPasswordForTheConnection)
{
    const PrepareCase &c = GetParam();
    const QString value = QString::fromUtf8(c.value);
    // A limit of 8 selects the user preparation and any other value the password one; the number
    // itself is not passed on.
    const QString prepared = c.limit == 8 ? PrepareLogonUser(value, c.userLowerName)
                                          : PrepareLogonPassword(value, c.userLowerName);
    EXPECT_EQ(prepared, QString::fromUtf8(c.prepared)) << c.value;
    // The driver value is the prepared text with one level of outer quotes removed and doubled
    // quotes halved: """scott""" arrives as "scott".
    EXPECT_EQ(LogonAttributeValue(prepared), QString::fromUtf8(c.driverValue)) << c.value;
}

// Users of up to 8 characters that are not all upper case get case-keeping quotes, so scott
// reaches the driver as "scott"; at 9 characters, as in abcdefghi, only outer quotes are added and
// the driver sees it bare. userLowerName quotes upper-case names too, blanks around a user are
// trimmed, a quoted name is kept and an inner quote is doubled.
INSTANTIATE_TEST_SUITE_P(
    Users, PrepareCases,
    ::testing::Values(PrepareCase{"SCOTT", 8, false, "SCOTT", "SCOTT"},
                      PrepareCase{"scott", 8, false, "\"\"\"scott\"\"\"", "\"scott\""},
                      PrepareCase{"Scott", 8, false, "\"\"\"Scott\"\"\"", "\"Scott\""},
                      PrepareCase{" scott ", 8, false, "\"\"\"scott\"\"\"", "\"scott\""},
                      PrepareCase{"abcdefgh", 8, false, "\"\"\"abcdefgh\"\"\"", "\"abcdefgh\""},
                      PrepareCase{"abcdefghi", 8, false, "\"abcdefghi\"", "abcdefghi"},
                      PrepareCase{"ABCDEFGHI", 8, false, "ABCDEFGHI", "ABCDEFGHI"},
                      PrepareCase{"SCOTT", 8, true, "\"\"\"SCOTT\"\"\"", "\"SCOTT\""},
                      PrepareCase{"ABCDEFGHI", 8, true, "\"ABCDEFGHI\"", "ABCDEFGHI"},
                      PrepareCase{"\"scott\"", 8, false, "\"scott\"", "scott"},
                      PrepareCase{"ab\"cdefghi", 8, false, "\"ab\"\"cdefghi\"", "ab\"cdefghi"}));

// Passwords use a limit of 28: the 28-character mixed-case value gets case quotes and the
// 29-character one is only wrapped; an empty password stays empty, and userLowerName quotes even
// 12345.
INSTANTIATE_TEST_SUITE_P(
    Passwords, PrepareCases,
    ::testing::Values(
        PrepareCase{"TIGER", 28, false, "TIGER", "TIGER"}, PrepareCase{"", 28, false, "", ""},
        PrepareCase{"tiger", 28, false, "\"\"\"tiger\"\"\"", "\"tiger\""},
        PrepareCase{"Abcdefghijklmnopqrstuvwxyz12", 28, false,
                    "\"\"\"Abcdefghijklmnopqrstuvwxyz12\"\"\"", "\"Abcdefghijklmnopqrstuvwxyz12\""},
        PrepareCase{"Abcdefghijklmnopqrstuvwxyz123", 28, false, "\"Abcdefghijklmnopqrstuvwxyz123\"",
                    "Abcdefghijklmnopqrstuvwxyz123"},
        PrepareCase{"12345", 28, true, "\"\"\"12345\"\"\"", "\"12345\""},
        // Blanks around a password are part of it.
        PrepareCase{" tiger ", 28, false, "\"\"\" tiger \"\"\"", "\" tiger \""},
        PrepareCase{" TIGER ", 28, false, " TIGER ", " TIGER "}));

struct AttributeCase
{
    const char *value;
    const char *expected;
};

class AttributeCases : public ::testing::TestWithParam<AttributeCase>
{
};

// A value is braced when it holds ;, { , } or = or starts with a blank, and an inner } is doubled,
// so a}b becomes {a}}b}; plain, quoted and empty values pass unchanged.
TEST_P(AttributeCases, bracesValuesThatWouldChangeTheConnectionString)
{
    const AttributeCase &c = GetParam();
    EXPECT_EQ(OdbcAttributeValue(QString::fromUtf8(c.value)), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Values, AttributeCases,
    ::testing::Values(AttributeCase{"", ""}, AttributeCase{"TIGER", "TIGER"},
                      AttributeCase{"\"tiger\"", "\"tiger\""}, AttributeCase{"a;b", "{a;b}"},
                      AttributeCase{"a}b", "{a}}b}"}, AttributeCase{"{a", "{{a}"},
                      AttributeCase{"a=b", "{a=b}"}, AttributeCase{" a", "{ a}"},
                      AttributeCase{"X;PWD=Y", "{X;PWD=Y}"}));

TEST(LogonConnectionString, givesUserAndPasswordAsSeparateAttributes)
{
    EXPECT_EQ(LogonConnectionString({"SCOTT", "TIGER", "LUMARA_DEMO", "host", "5432"}, false),
              QStringLiteral("DSN=LUMARA_DEMO;UID=SCOTT;PWD=TIGER;"));
    EXPECT_EQ(LogonConnectionString({"scott", "tiger", "LUMARA_DEMO", "", ""}, false),
              QStringLiteral("DSN=LUMARA_DEMO;UID=\"scott\";PWD=\"tiger\";"));
    // A user or password cannot add attributes of its own.
    EXPECT_EQ(LogonConnectionString({"X;DSN=OTHER", "A;B}C", "DS;1", "", ""}, false),
              QStringLiteral("DSN={DS;1};UID={X;DSN=OTHER};PWD={A;B}}C};"));
}

// A third argument of false drops the case-keeping quotes, so the password and a lower-case user
// reach another driver as typed.
TEST(LogonConnection, aDriverThatIsNotHiRDBsGetsTheValuesAsHiRDBReadsThem)
{
    const LogonValues logon{QStringLiteral("TARO"), QStringLiteral("testpw1"),
                            QStringLiteral("DS"), {}, {}};
    // HiRDB's driver reads the quotes that keep the case.
    EXPECT_EQ(LogonConnectionString(logon, false), QStringLiteral("DSN=DS;UID=TARO;PWD=\"testpw1\";"));
    // Another driver would take them as part of the password.
    EXPECT_EQ(LogonConnectionString(logon, false, false),
              QStringLiteral("DSN=DS;UID=TARO;PWD=testpw1;"));
    const LogonValues upper{QStringLiteral("scott"), QStringLiteral("TIGER"), QStringLiteral("DS"),
                            {}, {}};
    EXPECT_EQ(LogonConnectionString(upper, false, false),
              QStringLiteral("DSN=DS;UID=scott;PWD=TIGER;"));
    // Outer quotes are stripped and inner doubled ones halved; a lone quote is not a quoted value
    // and stays as it is.
    EXPECT_EQ(HiRDBReadValue(QStringLiteral("\"a\"\"b\"")), QStringLiteral("a\"b"));
    EXPECT_EQ(HiRDBReadValue(QStringLiteral("\"")), QStringLiteral("\""));
}

} // namespace
