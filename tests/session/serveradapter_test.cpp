/*
 * Checks the text rewriting that lets statements written for HiRDB run on PostgreSQL. Quoted
 * reserved names are folded to lower case, and result labels the server folded are raised back to
 * upper case. User passwords become SCRAM-SHA-256 verifiers inside calls to lumara_sys procedures,
 * and the server's own RD areas map to its tablespaces. AdaptStatement chooses by server name: it
 * applies the rewriting for "PostgreSQL" and returns the text unchanged for "HiRDB". The verifier
 * cases use a fixed salt so their output can be repeated, while the live path draws a fresh salt.
 */
#include "session/serveradapter.h"

#include <gtest/gtest.h>

namespace {

struct TextCase
{
    const char *sql;
    const char *expected;
};

class ReservedNameCases : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(ReservedNameCases, reservedWordsQuotedAsNamesReachTheServerInLowerCase)
{
    const TextCase &c = GetParam();
    // For these statements, AdaptStatement for PostgreSQL gives exactly the result of
    // FoldReservedNames, and for HiRDB the statement as written.
    EXPECT_EQ(FoldReservedNames(QString::fromUtf8(c.sql)).toStdString(), c.expected);
    EXPECT_EQ(AdaptStatement(QString::fromUtf8(c.sql), QStringLiteral("PostgreSQL")).toStdString(),
              c.expected);
    EXPECT_EQ(AdaptStatement(QString::fromUtf8(c.sql), QStringLiteral("HiRDB")).toStdString(),
              c.sql);
}

// Only a quoted, all-upper-case reserved word is folded. String literals, block and line comments,
// unquoted words, doubled quotes inside a name and an unclosed quote are all left untouched.
INSTANTIATE_TEST_SUITE_P(
    ServerAdapter, ReservedNameCases,
    ::testing::Values(
        TextCase{"SELECT \"USER\", \"DATA\", \"TYPE\" FROM SCOTT.T",
                 "SELECT \"user\", \"data\", \"type\" FROM SCOTT.T"},
        TextCase{"UPDATE T SET \"DATA\" = 'DATA' WHERE \"USER\" = ?",
                 "UPDATE T SET \"data\" = 'DATA' WHERE \"user\" = ?"},
        // Not reserved, not upper case, or not a name: as written.
        TextCase{"SELECT \"EMP\", \"Data\", \"data\", \"USERS\" FROM T",
                 "SELECT \"EMP\", \"Data\", \"data\", \"USERS\" FROM T"},
        TextCase{"SELECT 'USER', USER /* \"USER\" */ FROM T -- \"DATA\"",
                 "SELECT 'USER', USER /* \"USER\" */ FROM T -- \"DATA\""},
        TextCase{"SELECT \"\"\"USER\"\"\" FROM \"USER", "SELECT \"\"\"USER\"\"\" FROM \"USER"}));

struct LabelCase
{
    const char *name;
    QStringList labels;
    const char *sql;
    QStringList expected;
};

class ResultLabelCases : public ::testing::TestWithParam<LabelCase>
{
};

TEST_P(ResultLabelCases, labelsFoldedByTheServerComeBackInUpperCase)
{
    const LabelCase &c = GetParam();
    // A label is raised only when it is all lower case and the statement does not quote it in
    // lower case outside literals and comments. So "total" stays, N's label becomes N, and the
    // quoted text inside a literal or comment does not keep total from becoming TOTAL.
    EXPECT_EQ(AdaptResultLabels(c.labels, QString::fromUtf8(c.sql)), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    ServerAdapter, ResultLabelCases,
    ::testing::Values(
        LabelCase{"unquoted names", {"branch_code", "empno"},
                  "SELECT BRANCH_CODE, empno FROM T", {"BRANCH_CODE", "EMPNO"}},
        LabelCase{"a folded reserved word", {"user"}, "SELECT \"USER\" FROM T", {"USER"}},
        LabelCase{"quoted in lower case on purpose", {"total", "n"},
                  "SELECT SUM(A) AS \"total\", COUNT(*) AS N FROM T", {"total", "N"}},
        LabelCase{"lower case only inside a literal or comment", {"total"},
                  "SELECT 1 AS total, '\"total\"' /* \"total\" */ FROM T", {"TOTAL"}},
        LabelCase{"mixed, upper and no letters", {"DailyReport", "EMP", "商品"},
                  "SELECT * FROM T", {"DailyReport", "EMP", "商品"}},
        LabelCase{"no columns", {}, "", {}}));

// The salt 00 01 ... 0f; the verifiers were made by Python's hashlib (PBKDF2-HMAC-SHA-256 of
// the prepared password, the keys of RFC 5802) and match what the server stores.
QByteArray fixedSalt()
{
    QByteArray salt;
    // Sixteen bytes, each equal to its own index.
    for (char c = 0; c < 16; ++c)
        salt += c;
    return salt;
}

const char *const kTigerVerifier =
    "SCRAM-SHA-256$4096:AAECAwQFBgcICQoLDA0ODw==$oarCMpdEetXJpcTbNsL9fQ2a6ON0yyg8kOiGRHvHtFE=:"
    "3xET/StPNUNLQQZEbllNLgL7+rUYN0HCf++8Dw8fSds=";

struct VerifierCase
{
    const char *password;
    int iterations;
    const char *expected;
};

class ScramVerifierCases : public ::testing::TestWithParam<VerifierCase>
{
};

TEST_P(ScramVerifierCases, matchesTheServersVerifierOfThePreparedPassword)
{
    const VerifierCase &c = GetParam();
    // A verifier reads SCRAM-SHA-256$iterations:salt$stored key:server key, so the fixed salt
    // shows up in every expected value.
    EXPECT_EQ(ScramVerifier(QString::fromUtf8(c.password), fixedSalt(), c.iterations).toStdString(),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    ServerAdapter, ScramVerifierCases,
    ::testing::Values(
        VerifierCase{"TIGER", 4096, kTigerVerifier},
        VerifierCase{
            "pencil", 1,
            "SCRAM-SHA-256$1:AAECAwQFBgcICQoLDA0ODw==$ulPBEMD7pdxjBcsUkN1eHH+6PaNEw+VlbDgOl"
            "KfXVz0=:FLxfly9TUma+46jkj8QyTfQMWRqeNyK1YOt6NKVPr/I="},
        // Full-width digit to "1" (NFKC), ideographic space to a space, soft hyphen to nothing.
        VerifierCase{"パスワード１", 4096,
                     "SCRAM-SHA-256$4096:AAECAwQFBgcICQoLDA0ODw==$vkc7TXAGNKMVkkw+kYUyFXgK0WsNjixh1"
                     "OiJEjfzxxY=:5CfL4Tv6Gc5kTJ2xhN+AgoSzD0iINZ55nMAL2kRtypA="},
        VerifierCase{"pass\u3000word", 4096,
                     "SCRAM-SHA-256$4096:AAECAwQFBgcICQoLDA0ODw==$j/VoiRO65AYD0ylfz3CvwkSu8iMA9H/5/"
                     "EC2AVeQ1ZU=:YtkGKEUB7bKpC1VrVUaT8cFztKwgoDnGKfqw4XknsY0="},
        VerifierCase{"a\u00adb", 4096,
                     "SCRAM-SHA-256$4096:AAECAwQFBgcICQoLDA0ODw==$NiwIQHRpuRVwYEbwzedfZjUCLCcRYS6Kj"
                     "sLGaF0dCxE=:J1mfqbph4b+Rqg8KqaJGO8GbuvtOAt9KUMv7hVGL8lM="}));

class PasswordStatementCases : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(PasswordStatementCases, passwordsTravelAsVerifiersOnly)
{
    const TextCase &c = GetParam();
    // MapUserStatement takes the salt as an argument, so with the fixed salt the rewritten
    // statement can be compared whole.
    EXPECT_EQ(MapUserStatement(QString::fromUtf8(c.sql), fixedSalt()).toStdString(), c.expected);
}

// Both spellings of TIGER share this call, since an unquoted password is raised to upper case
// before it is hashed.
const std::string kTigerCall =
    std::string("CALL lumara_sys.grant_connect('LU_NEW_USER', '") + kTigerVerifier + "')";

// A quoted lower-case password keeps its case and gets a verifier of its own. For GRANT DBA the
// user name goes in single quotes with its quote doubled, and both calls sit in one DO block
// bounded by the $lumara_user$ tag; a name that holds that tag leaves the statement as written.
INSTANTIATE_TEST_SUITE_P(
    ServerAdapter, PasswordStatementCases,
    ::testing::Values(
        TextCase{"GRANT CONNECT TO LU_NEW_USER IDENTIFIED BY TIGER", kTigerCall.c_str()},
        // Regular names and passwords are read in upper case, as HiRDB reads them.
        TextCase{"grant connect to lu_new_user\n  identified by tiger;", kTigerCall.c_str()},
        TextCase{"GRANT CONNECT TO LU_NEW_USER IDENTIFIED BY \"tiger\"",
                 "CALL lumara_sys.grant_connect('LU_NEW_USER', "
                 "'SCRAM-SHA-256$4096:AAECAwQFBgcICQoLDA0ODw==$avBv7/GyAFZ1SJ0xlZPxY6bt/"
                 "BhENnMTtvESUIlIhic=:H5/+07JOQ3WEKLdItgX+gDgy1UZOiZPV8mBXxEKIDrw=')"},
        // DBA with a password: the login and the privilege in one statement.
        TextCase{"GRANT DBA TO \"Lu'X\" IDENTIFIED BY TIGER",
                 "DO $lumara_user$BEGIN CALL lumara_sys.grant_connect('Lu''X', "
                 "'SCRAM-SHA-256$4096:AAECAwQFBgcICQoLDA0ODw==$oarCMpdEetXJpcTbNsL9fQ2a6ON0yyg8kOi"
                 "GRHvHtFE=:3xET/StPNUNLQQZEbllNLgL7+rUYN0HCf++8Dw8fSds='); CALL "
                 "lumara_sys.grant_dba('Lu''X'); END$lumara_user$"},
        TextCase{"GRANT DBA TO \"$lumara_user$\" IDENTIFIED BY TIGER",
                 "GRANT DBA TO \"$lumara_user$\" IDENTIFIED BY TIGER"}));

TEST(ServerAdapter, aPasswordIsSentWithAFreshSaltAndNeverInClear)
{
    const QString sql = QStringLiteral("GRANT CONNECT TO LU_NEW_USER IDENTIFIED BY \"Pw#Secret9\"");
    // Two adaptations of one statement must differ, because each draws its own salt.
    const QString first = AdaptStatement(sql, QStringLiteral("PostgreSQL"));
    const QString second = AdaptStatement(sql, QStringLiteral("PostgreSQL"));
    EXPECT_TRUE(first.startsWith(
        QStringLiteral("CALL lumara_sys.grant_connect('LU_NEW_USER', 'SCRAM-SHA-256$4096:")))
        << first.toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("Secret"))) << first.toStdString();
    EXPECT_NE(first, second);
    // The salt in the statement makes the verifier of the password.
    const QString verifier = first.section(u'\'', 3, 3);
    const QByteArray salt =
        QByteArray::fromBase64(verifier.section(u'$', 1, 1).section(u':', 1).toLatin1());
    EXPECT_EQ(salt.size(), 16);
    // The two-argument ScramVerifier must use the same 4096 iterations the statement shows, since
    // the verifier is rebuilt from the salt alone.
    EXPECT_EQ(verifier, ScramVerifier(QStringLiteral("Pw#Secret9"), salt));
    EXPECT_EQ(AdaptStatement(sql, QStringLiteral("HiRDB")), sql);
}

} // namespace

// The dictionary presents the server's own tablespaces as RDUSER01 and RDMAST01; an index put
// there goes back to them.
TEST(ServerAdapter, theServersOwnRdAreasMapBackToItsTablespaces)
{
    // RDUSER01 becomes pg_default and RDMAST01, in any letter case, becomes pg_global. PCTFREE =
    // 10 turns into fillfactor 90, that is 100 minus 10, placed before the tablespace. Any other
    // area name is kept as the tablespace name.
    EXPECT_EQ(AdaptDefinitionStatement(QStringLiteral("CREATE INDEX IX ON T (A) IN RDUSER01")),
              QStringLiteral("CREATE INDEX IX ON T (A) TABLESPACE pg_default"));
    EXPECT_EQ(AdaptDefinitionStatement(
                  QStringLiteral("CREATE INDEX IX ON T (A) IN rdmast01 PCTFREE = 10")),
              QStringLiteral("CREATE INDEX IX ON T (A) WITH (fillfactor = 90) TABLESPACE pg_global"));
    EXPECT_EQ(AdaptDefinitionStatement(QStringLiteral("CREATE INDEX IX ON T (A) IN RDUSER02")),
              QStringLiteral("CREATE INDEX IX ON T (A) TABLESPACE RDUSER02"));
}
