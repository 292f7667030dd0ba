/*
 * Runs RunLogon against the test database with a scripted prompter that first confirms a wrong
 * password and then the right one. The test checks that the failure reaches ShowError once and
 * that the dialog reopens with what was typed. It also checks that the callback's session belongs
 * to the test user, and that the store saves the password in its row but keeps none in the last
 * values.
 */
#include "session/logon.h"

#include "base/luregistry.h"
#include "platform/keychain.h"

#include "dbenv.h"
#include "tempenv.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Types into the dialog what the test says and records the messages.
class TypingPrompter : public LogonPrompter
{
public:
    QList<LogonValues> typed; // what each showing of the dialog gets confirmed with
    QList<LogonValues> shown;
    QStringList errors;

    // Records the values the dialog opens with, then confirms with the next scripted values and
    // Save set; with none left, or when Check() reports anything, it returns false.
    bool ShowDialog(LogonForm &form) override
    {
        shown.append(form.Fields);
        if (typed.isEmpty())
            return false;
        form.Fields = typed.takeFirst();
        form.Save = true;
        return form.Check().isEmpty();
    }
    void Warning(const QString &) override {}
    void ShowError(const QString &t) override { errors.append(t); }
    void Information(const QString &) override {}
};

TEST(LogonDb, wrongPasswordIsReportedAndTheDialogReturnsWithTheValuesTyped)
{
    SKIP_WITHOUT_DATABASE();
    TempEnvironment env;
    TluRegistry reg;
    platform::MemorySecretStore secrets;
    ProfileStore store(reg, secrets);

    LogonValues wrong = testLogon();
    wrong.Password = QStringLiteral("WRONG");
    TypingPrompter p;
    p.typed = {wrong, testLogon()};
    std::unique_ptr<HiRDBSession> session;
    // session is assigned only after Open returns, so a failing logon leaves it empty.
    const SessionOpener open = [&](const LogonValues &v) {
        auto s = std::make_unique<HiRDBSession>();
        s->Open(v);
        session = std::move(s);
    };
    ASSERT_TRUE(RunLogon({}, p, open, store));
    ASSERT_EQ(p.errors.size(), 1);
    EXPECT_TRUE(p.errors[0].contains(QLatin1StringView("password authentication failed")))
        << p.errors[0].toStdString();
    ASSERT_EQ(p.shown.size(), 2);
    EXPECT_EQ(p.shown[1], wrong);
    ASSERT_TRUE(session && session->IsOpen());
    EXPECT_EQ(session->UserID(), testEnv("LUMARA_TEST_USER"));

    const QList<ConnectionProfile> rows = store.Load();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].Password, testEnv("LUMARA_TEST_PASSWORD"));
    LogonValues last;
    ASSERT_TRUE(store.ReadLastValues(last));
    EXPECT_EQ(last.UserID, testEnv("LUMARA_TEST_USER"));
    EXPECT_TRUE(last.Password.isEmpty());
}

} // namespace
