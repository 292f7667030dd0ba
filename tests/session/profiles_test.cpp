/*
 * Tests the logon side of sessions: how saved connection profiles are ordered and numbered, how
 * ProfileStore splits each profile between the settings file and a secret store, how LogonForm
 * checks and fills its fields, and how RunLogon drives the dialog, the opener and the store. The
 * Profiles fixture gives each test a temporary environment whose registry and in-memory secret
 * store feed one ProfileStore. RunLogonTest adds a data-source list and an opener that only
 * records what it would connect with. Dialog answers and messages come from a scripted prompter,
 * so every path runs without a window or a server.
 */
#include "session/logon.h"

#include "base/luregistry.h"
#include "platform/keychain.h"

#include "tempenv.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Builds a QStringList from UTF-8 literals so that cases can be written as brace lists.
QStringList list(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *s : items)
        out.append(QString::fromUtf8(s));
    return out;
}

// One ordering case: the stored Sort, the keys present, and the order OrderProfileKeys must
// return.
struct OrderCase
{
    std::initializer_list<const char *> sort;
    std::initializer_list<const char *> keys;
    std::initializer_list<const char *> expected;
};

// Keys named in Sort come first when present, then the rest in key order. For example, Sort
// DB003,DB001 over DB000..DB002 drops DB003 and gives DB001, DB000, DB002. Sort matching is case
// sensitive, so db001 is ignored, and no keys give an empty list whatever Sort holds.
TEST(ProfileOrder, followsSortDropsMissingKeysAndAppendsNewOnes)
{
    const OrderCase cases[] = {
        {{}, {"DB000", "DB001"}, {"DB000", "DB001"}},
        {{"DB001", "DB000"}, {"DB000", "DB001"}, {"DB001", "DB000"}},
        {{"DB002", "DB000"}, {"DB000", "DB001"}, {"DB000", "DB001"}},
        {{"DB003", "DB001"}, {"DB000", "DB001", "DB002"}, {"DB001", "DB000", "DB002"}},
        {{"db001", "DB001"}, {"DB000", "DB001"}, {"DB001", "DB000"}},
        {{"DB000"}, {}, {}},
    };
    for (const OrderCase &c : cases)
        EXPECT_EQ(OrderProfileKeys(list(c.sort), list(c.keys)), list(c.expected))
            << list(c.sort).join(',').toStdString() << " / "
            << list(c.keys).join(',').toStdString();
}

TEST(ProfileOrder, newProfileTakesTheLowestFreeNumber)
{
    struct FreeCase
    {
        std::initializer_list<const char *> keys;
        const char *expected;
    };
    // A key that differs only in case still takes its number, so db000 makes DB001 the answer,
    // while a key outside the DB-number form is ignored.
    const FreeCase cases[] = {
        {{}, "DB000"},
        {{"DB000"}, "DB001"},
        {{"DB000", "DB002"}, "DB001"},
        {{"DB001", "DB002"}, "DB000"},
        {{"db000", "OTHER"}, "DB001"},
    };
    for (const auto &[keys, expected] : cases)
        EXPECT_EQ(LowestFreeProfileKey(list(keys)), QString::fromUtf8(expected));
    QStringList all;
    // Fills DB000 to DB999, padded to three digits, so the next free number needs a fourth digit:
    // DB1000.
    for (int i = 0; i < 1000; ++i)
        all.append(QStringLiteral("DB%1").arg(i, 3, 10, QLatin1Char('0')));
    EXPECT_EQ(LowestFreeProfileKey(all), QStringLiteral("DB1000"));
}

// A secret store that never keeps anything, as when no keychain answers.
class NoSecretStore : public platform::SecretStore
{
public:
    std::optional<QString> read(const QString &) override { return std::nullopt; }
    bool write(const QString &, const QString &) override { return false; }
    bool remove(const QString &) override { return false; }
    bool available() const override { return false; }
};

class Profiles : public ::testing::Test
{
protected:
    // Builds LogonValues in the order user, password, database, server, port, with defaults for
    // the last three.
    LogonValues logon(const char *user, const char *db, const char *password = "TIGER",
                      const char *server = "host1", const char *port = "5432")
    {
        return LogonValues{QString::fromUtf8(user), QString::fromUtf8(password),
                           QString::fromUtf8(db), QString::fromUtf8(server),
                           QString::fromUtf8(port)};
    }
    QByteArray settingsText()
    {
        // Flushes first so that what the registry holds is on disk before the file is read.
        reg.Flush();
        QFile f(env.settingsFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void addProfile(const QString &key, const char *user, const char *db)
    {
        // Writes a profile straight into the registry, with no password and no secret, as an
        // existing entry the store must read.
        reg.OpenKey(QStringLiteral("DATABASE\\") + key, true);
        reg.WriteString(QStringLiteral("UserID"), QString::fromUtf8(user));
        reg.WriteString(QStringLiteral("DataBase"), QString::fromUtf8(db));
        reg.CloseKey();
    }
    // Returns the profile keys in the order Load gives them, which is the order of the displayed
    // list.
    QStringList keysInList()
    {
        QStringList keys;
        for (const ConnectionProfile &p : store.Load())
            keys.append(p.Key);
        return keys;
    }

    // Members are built in declaration order, and store takes references to reg and secrets, so it
    // must stay declared after both.
    TempEnvironment env;
    TluRegistry reg;
    platform::MemorySecretStore secrets;
    ProfileStore store{reg, secrets};
};

TEST_F(Profiles, newProfileKeepsItsPasswordOnlyInTheSecretStore)
{
    // The third argument asks for a profile; with an empty list of current rows, the new one takes
    // DB000.
    ASSERT_TRUE(store.SaveAfterLogon(logon("SCOTT", "LUMARA_DEMO", "Secret#42"), {}, true));
    const QList<ConnectionProfile> rows = store.Load();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0],
              (ConnectionProfile{"DB000", "SCOTT", "LUMARA_DEMO", "Secret#42", "host1", "5432"}));
    // The secret is kept under DATABASE/DB000 in the secret store, while the settings file holds
    // the rest of the profile but not the password.
    EXPECT_EQ(secrets.read(QStringLiteral("DATABASE/DB000")), QStringLiteral("Secret#42"));
    const QByteArray text = settingsText();
    EXPECT_FALSE(text.contains("Secret#42")) << text.constData();
    EXPECT_TRUE(text.contains("LUMARA_DEMO"));
}

TEST_F(Profiles, lastValuesKeepNoPassword)
{
    // With false, only the last logon values are written: no profile appears, and the remembered
    // values come back with an empty password.
    store.SaveAfterLogon(logon("SCOTT", "LUMARA_DEMO", "Secret#42"), {}, false);
    LogonValues last;
    ASSERT_TRUE(store.ReadLastValues(last));
    EXPECT_EQ(last, (LogonValues{"SCOTT", "", "LUMARA_DEMO", "host1", "5432"}));
    EXPECT_FALSE(settingsText().contains("Secret#42"));
    EXPECT_TRUE(store.Load().isEmpty());
}

TEST_F(Profiles, secondLogonOfTheSameUserAndDataSourceUpdatesTheProfile)
{
    store.SaveAfterLogon(logon("SCOTT", "LUMARA_DEMO"), {}, true);
    // The data source differs only in case, so the existing DB000 is matched and updated:
    // password, server and port take the new values, while the data-source text stays as first
    // saved.
    store.SaveAfterLogon(logon("SCOTT", "lumara_demo", "NEWPW", "host2", "6000"), store.Load(),
                         true);
    const QList<ConnectionProfile> rows = store.Load();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0],
              (ConnectionProfile{"DB000", "SCOTT", "LUMARA_DEMO", "NEWPW", "host2", "6000"}));
}

TEST_F(Profiles, userInOtherLetterCaseGetsItsOwnProfileUnderTheLowestFreeKey)
{
    addProfile(QStringLiteral("DB000"), "SCOTT", "LUMARA_DEMO");
    addProfile(QStringLiteral("DB002"), "HANAKO", "LUMARA_DEMO");
    // The user name matches DB000 only in other letter case, so a third profile is made. DB001 is
    // the free number between DB000 and DB002, and with no stored Sort the new key comes last in
    // the list.
    store.SaveAfterLogon(logon("scott", "LUMARA_DEMO"), store.Load(), true);
    const QList<ConnectionProfile> rows = store.Load();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2].Key, QStringLiteral("DB001"));
    EXPECT_EQ(rows[2].UserID, QStringLiteral("scott"));
}

TEST_F(Profiles, listOrderIsStoredAtTheNextLogonAndMissingKeysAreIgnored)
{
    addProfile(QStringLiteral("DB000"), "SCOTT", "A");
    addProfile(QStringLiteral("DB001"), "HANAKO", "B");
    addProfile(QStringLiteral("DB002"), "TARO", "C");
    LogonForm form;
    // LoadRows copies the profiles into form.Rows, and MoveDown(0) swaps the first two rows only
    // in the form.
    form.LoadRows(store);
    form.MoveDown(0);
    form.DeleteRow(2, store); // DB002 goes at once
    // The deletion reaches the store at once, but the new order does not: Load still returns key
    // order.
    EXPECT_EQ(keysInList(), list({"DB000", "DB001"}));
    // Saving after logon writes the form's row order, so DB001 now comes before DB000.
    store.SaveAfterLogon(logon("SCOTT", "A"), form.Rows, false);
    EXPECT_EQ(keysInList(), list({"DB001", "DB000"}));
    // A Sort naming a deleted key is ignored by the list.
    store.DeleteProfile(QStringLiteral("DB001"));
    EXPECT_EQ(keysInList(), list({"DB000"}));
}

TEST_F(Profiles, withoutKeychainTheProfileKeepsNoPassword)
{
    NoSecretStore none;
    ProfileStore noKeychain(reg, none);
    // SaveAfterLogon reports false when the secret cannot be kept, yet the profile is still
    // written, without its password.
    EXPECT_FALSE(noKeychain.SaveAfterLogon(logon("SCOTT", "LUMARA_DEMO", "Secret#42"), {}, true));
    const QList<ConnectionProfile> rows = noKeychain.Load();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].Password.isEmpty());
    EXPECT_FALSE(settingsText().contains("Secret#42"));
}

TEST_F(Profiles, matchingProfileFillsInThePasswordIgnoringCase)
{
    store.SaveAfterLogon(logon("SCOTT", "LUMARA_DEMO", "PW1", "Host", "5432"), {}, true);
    LogonForm form;
    form.Fields = LogonValues{"scott", "", "lumara_demo", "HOST", "5432"};
    // LoadRows fills the empty password from a profile whose user, data source and server match in
    // any letter case; here the port matches too.
    form.LoadRows(store);
    EXPECT_EQ(form.Fields.Password, QStringLiteral("PW1"));

    LogonForm other;
    // Same profile but another port: there is no match, so the password stays empty until the row
    // is chosen.
    other.Fields = LogonValues{"SCOTT", "", "LUMARA_DEMO", "Host", "6000"};
    other.LoadRows(store);
    EXPECT_TRUE(other.Fields.Password.isEmpty());
    // SelectRow copies every value of the row, so the port and the letter case revert to those of
    // the stored profile.
    other.SelectRow(0);
    EXPECT_EQ(other.Fields, (LogonValues{"SCOTT", "PW1", "LUMARA_DEMO", "Host", "5432"}));
}

TEST(LogonFormCheck, trimsAllButThePasswordAndNamesTheFirstEmptyField)
{
    // Each case gives the expected warning, which is empty when all fields are filled. The first
    // empty field after trimming is named, in the order user, database, server, port; in the third
    // case three fields are empty and only the database is named.
    const std::pair<LogonValues, const char *> cases[] = {
        {{" SCOTT ", " TIGER ", " DS ", " h ", " 1 "}, ""},
        {{"  ", "TIGER", "DS", "h", "1"}, "ユーザー名を入力して下さい。"},
        {{"SCOTT", "TIGER", "", "", ""}, "データベースを入力して下さい。"},
        {{"SCOTT", "TIGER", "DS", " ", "1"}, "サーバーを入力して下さい。"},
        {{"SCOTT", "TIGER", "DS", "h", ""}, "ポートを入力して下さい。"},
    };
    for (const auto &[fields, warning] : cases) {
        LogonForm form;
        form.Fields = fields;
        EXPECT_EQ(form.Check(), QString::fromUtf8(warning)) << fields.UserID.toStdString();
        EXPECT_EQ(form.Fields.UserID, fields.UserID.trimmed());
        EXPECT_EQ(form.Fields.Password, fields.Password); // blanks may belong to it
    }
    // CanConnect turns true once user and password are set, even though database, server and port
    // are still empty.
    LogonForm form;
    form.Fields.UserID = QStringLiteral("SCOTT");
    EXPECT_FALSE(form.CanConnect());
    form.Fields.Password = QStringLiteral("TIGER");
    EXPECT_TRUE(form.CanConnect());
}

// Answers the dialog with a script and records every message.
class ScriptedPrompter : public LogonPrompter
{
public:
    std::function<bool(LogonForm &)> onDialog;
    QList<LogonValues> shown;
    QStringList warnings, errors, infos;

    // Records the fields as the dialog opens, before the script changes them; without a script the
    // dialog counts as cancelled.
    bool ShowDialog(LogonForm &form) override
    {
        shown.append(form.Fields);
        return onDialog ? onDialog(form) : false;
    }
    void Warning(const QString &t) override { warnings.append(t); }
    void ShowError(const QString &t) override { errors.append(t); }
    void Information(const QString &t) override { infos.append(t); }
};

class RunLogonTest : public Profiles
{
protected:
    // The data sources the logon can offer; one name is enough to keep the no-source warning away.
    std::function<QStringList()> sources = [] {
        return QStringList{QStringLiteral("LUMARA_DEMO")};
    };
    QList<LogonValues> opened;
    // Records each set of values instead of connecting.
    SessionOpener recordOpen = [this](const LogonValues &v) { opened.append(v); };
};

TEST_F(RunLogonTest, cancelOpensNothingAndWritesNoProfile)
{
    ScriptedPrompter p;
    p.onDialog = [](LogonForm &) { return false; };
    // When the dialog returns false, RunLogon ends with false, and no DATABASE key is created in
    // the registry.
    EXPECT_FALSE(RunLogon({}, p, recordOpen, store, sources));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("DATABASE")));
}

TEST_F(RunLogonTest, emptyDialogStartsFromTheLastValuesAndSavesTheProfile)
{
    // The first save makes HANAKO's profile DB000; the second, without a profile, only replaces
    // the last values with SCOTT's.
    store.SaveAfterLogon(logon("HANAKO", "LUMARA_DEMO", "SAKURA"), {}, true);
    store.SaveAfterLogon(logon("SCOTT", "LUMARA_DEMO", "x"), store.Load(), false);
    ScriptedPrompter p;
    p.onDialog = [](LogonForm &f) {
        f.Fields.Password = QStringLiteral(" TIGER ");
        f.Save = true;
        return f.Check().isEmpty();
    };
    ASSERT_TRUE(RunLogon({}, p, recordOpen, store, sources));
    ASSERT_EQ(p.shown.size(), 1);
    // The dialog opens with the last values and an empty password.
    EXPECT_EQ(p.shown[0], (LogonValues{"SCOTT", "", "LUMARA_DEMO", "host1", "5432"}));
    ASSERT_EQ(opened.size(), 1);
    // Check does not trim the password, so its blanks reach both the opener and the saved profile,
    // which takes DB001.
    EXPECT_EQ(opened[0].Password, QStringLiteral(" TIGER "));
    EXPECT_EQ(keysInList(), list({"DB000", "DB001"}));
    EXPECT_EQ(store.Load()[1].Password, QStringLiteral(" TIGER "));
}

TEST_F(RunLogonTest, autoConnectOpensWithTheTrimmedArgumentsWithoutTheDialog)
{
    ScriptedPrompter p;
    LogonRequest r{" LUMARA_DEMO ", " SCOTT ", true, "", "", " TIGER "};
    // An auto-connect request skips the dialog and opens with the database and user trimmed.
    ASSERT_TRUE(RunLogon(r, p, recordOpen, store, sources));
    EXPECT_TRUE(p.shown.isEmpty());
    ASSERT_EQ(opened.size(), 1);
    // The password is taken as given: its blanks may be part of it.
    EXPECT_EQ(opened[0], (LogonValues{"SCOTT", " TIGER ", "LUMARA_DEMO", "", ""}));
}

TEST_F(RunLogonTest, failedConnectionShowsTheErrorAndAsksAgainWithTheValuesTyped)
{
    ScriptedPrompter p;
    // The first pass types a wrong password; the second keeps the fields it is given and corrects
    // only the password.
    p.onDialog = [&](LogonForm &f) {
        if (p.shown.size() == 1)
            f.Fields = LogonValues{"SCOTT", "WRONG", "LUMARA_DEMO", "h", "1"};
        else
            f.Fields.Password = QStringLiteral("TIGER");
        return true;
    };
    // Throws the server's error for any password but TIGER, as a failed connection would.
    SessionOpener open = [&](const LogonValues &v) {
        if (v.Password != QLatin1StringView("TIGER"))
            throw EDatabaseError(QStringLiteral("password authentication failed"),
                                 QStringLiteral("28P01"));
        opened.append(v);
    };
    ASSERT_TRUE(RunLogon({}, p, open, store, sources));
    EXPECT_EQ(p.errors, QStringList{QStringLiteral("password authentication failed")});
    ASSERT_EQ(p.shown.size(), 2);
    // The second dialog opens with the values typed the first time, wrong password included.
    EXPECT_EQ(p.shown[1], (LogonValues{"SCOTT", "WRONG", "LUMARA_DEMO", "h", "1"}));
    ASSERT_EQ(opened.size(), 1);
}

TEST_F(RunLogonTest, silentAbortEndsTheLogonWithoutMessage)
{
    ScriptedPrompter p;
    p.onDialog = [](LogonForm &) { return true; };
    // EAbort ends the logon: RunLogon returns false, shows no error and does not open the dialog
    // again.
    SessionOpener open = [](const LogonValues &) { throw EAbort(); };
    EXPECT_FALSE(RunLogon({"DS", "SCOTT", false, "1", "h", "TIGER"}, p, open, store, sources));
    EXPECT_TRUE(p.errors.isEmpty());
    EXPECT_EQ(p.shown.size(), 1);
}

TEST_F(RunLogonTest, withoutHiRDBDataSourceWarnsAndStillShowsTheDialog)
{
    ScriptedPrompter p;
    p.onDialog = [](LogonForm &f) { return false; };
    // An empty data-source list gives one NoDataSource warning, and the dialog is shown anyway.
    RunLogon({}, p, recordOpen, store, [] { return QStringList(); });
    EXPECT_EQ(p.warnings, QStringList{LogonText::NoDataSource});
    EXPECT_EQ(p.shown.size(), 1);
}

TEST_F(RunLogonTest, missingKeychainIsToldOnce)
{
    NoSecretStore none;
    ProfileStore noKeychain(reg, none);
    ScriptedPrompter p;
    p.onDialog = [](LogonForm &f) {
        f.Save = true;
        return true;
    };
    const LogonRequest r{"LUMARA_DEMO", "SCOTT", false, "1", "h", "TIGER"};
    // Both logons save through a store that keeps no secret, yet the PasswordNotKept message is
    // recorded only once across the two runs.
    ASSERT_TRUE(RunLogon(r, p, recordOpen, noKeychain, sources));
    ASSERT_TRUE(RunLogon(r, p, recordOpen, noKeychain, sources));
    EXPECT_EQ(p.infos, QStringList{LogonText::PasswordNotKept});
}

} // namespace
