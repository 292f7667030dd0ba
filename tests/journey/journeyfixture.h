#pragma once

#include "admin/adminactions.h"
#include "app/fmain.h"
#include "app/installwindows.h"
#include "base/globals.h"
#include "base/luoption.h"
#include "catalogue/fobject.h"
#include "reports/reportrun.h"
#include "components/lumemo.h"
#include "components/lusub.h"
#include "editors/fddlexec.h"
#include "editors/fddlpreview.h"
#include "editors/ftable.h"
#include "session/dhirdb.h"
#include "session/sessionwork.h"
#include "components/checkmessage.h"
#include "sqlexec/fsql.h"
#include "tools/fcomp.h"
#include "tools/fdatagen.h"
#include "tools/findexadviser.h"
#include "tools/fsqlcatch.h"
#include "tools/fsqlcrud.h"

#include "dbprobe.h"
#include "mainwindowfixture.h"
#include "platform/translations.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable failure messages: texts in quotes.
inline void PrintTo(const QString &value, std::ostream *os)
{
    *os << '"' << value.toStdString() << '"';
}

// Every window the program registers at start-up, as its main() does. The main window is
// shown first and its first-show logon dialog has passed, since the tests log on themselves.
// Qt's own dialogs speak Japanese as at the program's start; false when no translation loads.
inline bool InstallShownWindows()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    InstallEveryWindow();
    static const bool translated = !platform::installQtTranslations().isEmpty();
    return translated;
}

// Whether a message carries the program's own Japanese line: its first line holds kana or
// kanji. A box of only a driver's or Qt's English text fails this.
inline bool LeadsInJapanese(const QString &text)
{
    static const QRegularExpression japanese(
        QStringLiteral("[\\x{3040}-\\x{30FF}\\x{3400}-\\x{9FFF}\\x{FF01}-\\x{FF60}]"));
    const QString first = text.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0,
                                       QString::SectionSkipEmpty);
    return first.contains(japanese);
}

// Says yes to questions and OK to messages, gives the typed values in turn, and records what
// it was asked.
class JourneyPrompter : public YesPrompter
{
public:
    bool InputValue(const QString &, const QString &, QString &value, bool,
                    QList<TluInputOption> &) override
    {
        if (typed.isEmpty())
            return false;
        value = typed.takeFirst();
        return true;
    }
    QStringList typed;
};

// A person's sequence of actions across windows: the main window with every window
// installed, logged on as the program is, and the database looked at after each step through
// a connection of the test's own. The DDL preview is started and an execution dialog that
// stops at an error is ended, as a user would.
class JourneyFixture : public MainWindowFixture<JourneyPrompter>
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SetCheckMessageHandler([this](const QString &text, int flags, QList<TluInputOption> &) {
            prompter.messages << text;
            return (flags & 0x0F) == mfYesNo ? int(mrYes) : int(mrOk);
        });
        EXPECT_TRUE(InstallShownWindows());
        probe = std::make_unique<DbProbe>();
        owner = std::make_unique<DbProbe>(true);
        dialogs = new QTimer(main);
        QObject::connect(dialogs, &QTimer::timeout, main, [] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (!w->isVisible())
                    continue;
                if (auto *preview = qobject_cast<TfrmDDLPreview *>(w))
                    preview->btnStart->click();
                else if (auto *run = qobject_cast<TfrmDDLExec *>(w);
                         run && run->btnContinue->isEnabled())
                    run->btnCancel->click();
            }
        });
        dialogs->start(20);
    }
    void TearDown() override
    {
        if (main) {
            discardWindowChanges();
            for (QWidget *w : main->ChildWindows())
                if (!qobject_cast<TfrmObject *>(w))
                    w->close();
        }
        MainWindowFixture::TearDown();
        SetCheckMessageHandler(nullptr);
    }
    // After the logon, which reads the settings.
    void setOptions()
    {
        Option.AutoCommit = true;
        Option.ShowDDL = true;
        Option.CloseDDL = true;
        Option.ShowStorageSource = false;
    }

    // The backend of a session, read once through the session and committed at once.
    static int backendPid(HiRDBSession &session)
    {
        TluSQLQuery &q = session.OpenSQL(QStringLiteral("SELECT pg_backend_pid()"));
        const int pid = q.AsString(0).toInt();
        q.Close();
        session.ExecSQL(QStringLiteral("COMMIT"));
        return pid;
    }
    // The checks after every step: with AutoCommit on nothing of the session is left pending
    // where other sessions cannot see it or wait on its locks; and it still answers.
    void expectSettled(HiRDBSession &session, int pid, const char *step)
    {
        const QString state = probe->backendState(pid);
        EXPECT_FALSE(state.startsWith(QLatin1StringView("idle in transaction")))
            << step << ": the session is left '" << state.toStdString() << "' holding "
            << probe->relationLocks(pid).join(u',').toStdString();
        EXPECT_FALSE(AnyWorkRunning()) << step;
        try {
            TluSQLQuery &q = session.OpenSQL(QStringLiteral("SELECT 1"));
            EXPECT_FALSE(q.Eof()) << step;
            q.Close();
            session.ExecSQL(QStringLiteral("COMMIT"));
        } catch (const std::exception &e) {
            ADD_FAILURE() << step << ": the session no longer answers: " << e.what();
        }
    }
    // The messages shown so far that lack the program's own Japanese line.
    QStringList englishOnlyMessages() const
    {
        QStringList found;
        for (const QString &m : prompter.messages)
            if (!LeadsInJapanese(m))
                found << m;
        return found;
    }
    // Runs sql on the session and commits, ignoring a failure (set-up and clean-up).
    static void quietly(HiRDBSession &session, const QString &sql)
    {
        try {
            session.ExecSQL(sql);
        } catch (const std::exception &) {
        }
        try {
            session.ExecSQL(QStringLiteral("COMMIT"));
        } catch (const std::exception &) {
        }
    }
    template <class T> T *lastWindow() const
    {
        const QList<T *> found = childWindows<T>();
        return found.isEmpty() ? nullptr : found.last();
    }
    static std::string shown(const QStringList &messages)
    {
        return messages.join(QStringLiteral("\n---\n")).toStdString();
    }

    std::unique_ptr<DbProbe> probe;
    std::unique_ptr<DbProbe> owner; // the demo user, who owns and changes the demo's rows
    QTimer *dialogs = nullptr;
};
