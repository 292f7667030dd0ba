#pragma once

#include "app/fmain.h"
#include "base/globals.h"
#include "components/luforms.h"
#include "components/lusub.h"
#include "catalogue/fobject.h"
#include "platform/keychain.h"
#include "session/dhirdb.h"

#include "recordingprompter.h"
#include "tempenv.h"

#include <QPointer>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

// The main window shown on the test database, with secrets kept in memory and questions going
// to prompter; skipped when the database is not running. A test that adds its own set-up calls
// SetUp() first and stops when IsSkipped() or a fatal failure says so; its TearDown() undoes its
// own part and then calls this one, which does nothing for a test that never started.
template <class Prompter = RecordingPrompter>
class MainWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariable("LUMARA_TEST_DSN").isEmpty())
            GTEST_SKIP() << "LUMARA_TEST_DSN is not set: the compatibility database is not running";
        platform::setSecretStore(std::make_unique<platform::MemorySecretStore>());
        previous = SetPrompter(&prompter);
        started = true;
        InitGlobals();
        main = new TfrmMain;
        // The size of a desktop's main window: child windows are kept inside its work area.
        main->resize(1440, 900);
        main->show();
    }
    void TearDown() override
    {
        if (!started)
            return;
        delete main.data();
        FreeGlobals();
        SetPrompter(previous);
        platform::setSecretStore(nullptr);
    }

    // The test user's logon, or the DBA's.
    static LogonValues testLogon(bool dba = false)
    {
        return {qEnvironmentVariable(dba ? "LUMARA_TEST_DBA_USER" : "LUMARA_TEST_USER"),
                qEnvironmentVariable(dba ? "LUMARA_TEST_DBA_PASSWORD" : "LUMARA_TEST_PASSWORD"),
                qEnvironmentVariable("LUMARA_TEST_DSN"),
                {},
                {}};
    }
    TfrmObject *logOn(bool dba = false) { return CreateObjectList(testLogon(dba)); }
    // The main window's child windows of class T, in its order.
    template <class T> QList<T *> childWindows() const
    {
        QList<T *> found;
        for (QWidget *w : main->ChildWindows()) {
            if (auto *t = qobject_cast<T *>(w))
                found << t;
        }
        return found;
    }

    // Lets every child window close without asking to keep its changes.
    void discardWindowChanges()
    {
        for (QWidget *w : main->ChildWindows()) {
            if (auto *form = qobject_cast<TluForm *>(w))
                form->SetIsChanged(false);
        }
    }

    TempEnvironment tempEnv;
    Prompter prompter;
    TluPrompter *previous = nullptr;
    QPointer<TfrmMain> main;

private:
    bool started = false;
};
