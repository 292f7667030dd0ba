/*
 * Tests LoadDefinitionWaiting, which runs a read callback for a form and returns the callback's
 * optional result. For each test, a RecordingPrompter is installed through SetPrompter. It stores
 * every message with its flags and whether any override cursor was set at that moment, and it
 * fails the test if a value is asked for. TearDown puts the earlier prompter back, checks that no
 * override cursor was left, and then pops any that remain, so later tests start with the normal
 * cursor.
 */
#include "base/luerror.h"
#include "components/luforms.h"
#include "components/lusub.h"
#include "editors/defload.h"

#include <QApplication>
#include <QCursor>

#include <gtest/gtest.h>

#include <optional>

// Loading a definition under the wait cursor: the cursor while it reads, the normal cursor
// again before anything is said, and the failure said unless in script mode.

namespace {

const QString kLoadFailed = QStringLiteral("定義情報を読み込めませんでした。");

// A null override cursor means the normal cursor is showing, so this is true only while a wait
// cursor override is active.
bool waitCursorShown()
{
    const QCursor *cursor = QApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

struct SaidMessage
{
    QString text;
    int flags = 0;
    bool underWaitCursor = false;
};

class RecordingPrompter : public TluPrompter
{
public:
    int Message(const QString &text, int flags) override
    {
        // Any override is recorded, not just the wait cursor, so a message shown under some other
        // override is caught too. Every message is answered with mrOk.
        said.push_back({text, flags, QApplication::overrideCursor() != nullptr});
        return mrOk;
    }
    bool InputValue(const QString &, const QString &, QString &, bool,
                    QList<TluInputOption> &) override
    {
        ADD_FAILURE() << "no value is asked";
        return false;
    }
    std::vector<SaidMessage> said;
};

class DefinitionLoad : public ::testing::Test
{
protected:
    void SetUp() override { previous = SetPrompter(&prompter); }
    void TearDown() override
    {
        SetPrompter(previous);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor was left on";
        // Overrides stack and each restore pops only the top one, so the loop keeps going until
        // none is left.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    RecordingPrompter prompter;
    TluPrompter *previous = nullptr;
    TluForm form;
};

TEST_F(DefinitionLoad, readsUnderTheWaitCursorAndSaysNothingWhenFound)
{
    bool waitedWhileReading = false;
    // The callback looks at the cursor from inside, which proves the read runs while the wait
    // cursor shows.
    const std::optional<QString> body = LoadDefinitionWaiting(form, [&] {
        waitedWhileReading = waitCursorShown();
        return std::optional<QString>(QStringLiteral("BEGIN END"));
    });
    EXPECT_TRUE(waitedWhileReading);
    ASSERT_TRUE(body);
    EXPECT_EQ(*body, QStringLiteral("BEGIN END"));
    EXPECT_TRUE(prompter.said.empty());
}

TEST_F(DefinitionLoad, nothingReadIsSaidWithTheErrorIconAfterTheCursorIsBack)
{
    // An empty optional counts as nothing read.
    const std::optional<int> def = LoadDefinitionWaiting(form, [] { return std::optional<int>(); });
    EXPECT_FALSE(def);
    ASSERT_EQ(prompter.said.size(), 1u);
    EXPECT_EQ(prompter.said[0].text, kLoadFailed);
    EXPECT_EQ(prompter.said[0].flags, mfOk | mfIconError);
    EXPECT_FALSE(prompter.said[0].underWaitCursor);
}

TEST_F(DefinitionLoad, scriptModeGoesOnWithoutAWord)
{
    form.SetScriptMode(true);
    const std::optional<int> def = LoadDefinitionWaiting(form, [] { return std::optional<int>(); });
    EXPECT_FALSE(def);
    EXPECT_TRUE(prompter.said.empty());
}

TEST_F(DefinitionLoad, aReadThatThrowsPutsTheCursorBackAndSaysNothingItself)
{
    EXPECT_THROW(LoadDefinitionWaiting(form,
                                       []() -> std::optional<int> {
                                           throw ELuError(QStringLiteral("接続が切れました"));
                                       }),
                 ELuError);
    // The exception comes through unchanged, the cursor is already restored, and no message is
    // shown, so reporting the failure is left to the caller.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(prompter.said.empty());
}

TEST_F(DefinitionLoad, anOuterWaitCursorOutlivesTheLoad)
{
    const TluWaitCursor outer;
    // The load must pop only its own override. The outer wait cursor stays, and TearDown's check
    // shows it is gone once outer is destroyed.
    LoadDefinitionWaiting(form, [] { return std::optional<int>(1); });
    EXPECT_TRUE(waitCursorShown());
}

} // namespace
