/*
 * Checks the support window alone, with no database. A recording prompter replaces the global one
 * for the test and is restored at the end. Headings and the effective user's name from getpwuid
 * sit at fixed line positions. The first output menu action copies the whole text to the clipboard
 * and reports once.
 */
#include "admin/fsupport.h"

#include "components/lusub.h"
#include "recordingprompter.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

TEST(SupportWindow, showsThisSystemsFactsAndCopiesThemToTheClipboard)
{
    RecordingPrompter prompter;
    TluPrompter *previous = SetPrompter(&prompter);
    TfrmSupport window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("サポート情報"));
    const QStringList lines = window.txtInfo->toPlainText().split(u'\n');
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines[0], QStringLiteral("【Lumara情報】"));
    EXPECT_EQ(lines[4], QStringLiteral("【OS情報】"));
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("  ユーザ権限         : ") +
                                    QString::fromLocal8Bit(getpwuid(geteuid())->pw_name)));
    EXPECT_TRUE(window.txtInfo->isReadOnly());

    const QList<QAction *> actions = window.btnOutput->menu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("クリップボード出力(&C)"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("印刷(&P)"));
    actions[0]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), window.txtInfo->toPlainText());
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("クリップボードに出力しました。")});
    SetPrompter(previous);
}
