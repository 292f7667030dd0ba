/*
 * Test doubles for the main-window tests. ScriptedPrompter takes over the global prompter for its
 * lifetime, records every message, flag and input request, and answers from queues the test fills.
 * TestSession is a widget that passes as a session window and records SQL instead of running it.
 * TestForm counts each hook the main window calls on it.
 */
#pragma once

#include "components/luforms.h"
#include "components/lusub.h"
#include "base/sessionwindow.h"
#include "session/dhirdb.h"

#include <QStringList>
#include <QWidget>

// Answers questions from a script and records what was asked.
class ScriptedPrompter : public TluPrompter
{
public:
    // Keeps the prompter it replaces so the destructor can put it back; nested prompters must
    // therefore be destroyed in reverse order.
    ScriptedPrompter() { m_previous = SetPrompter(this); }
    ~ScriptedPrompter() override { SetPrompter(m_previous); }

    int Message(const QString &text, int flags) override
    {
        messages << text;
        flagsAsked << flags;
        // Answers are taken in order, and an empty queue answers mrOk; for example, answers
        // {mrCancel} cancels the first question and lets every later one pass.
        return answers.isEmpty() ? mrOk : answers.takeFirst();
    }
    bool InputValue(const QString &caption, const QString &prompt, QString &value, bool numeric,
                    QList<TluInputOption> &options) override
    {
        inputs << caption + u'|' + prompt;
        // The request is recorded before this check, so an input box the test did not script still
        // shows up in inputs, and its result is a cancel.
        if (typed.isEmpty())
            return false;
        value = typed.takeFirst();
        return true;
    }

    QStringList messages;
    QList<int> flagsAsked; // the buttons and icon of each message
    QList<int> answers;
    QStringList inputs;
    QStringList typed; // values entered; none left means cancel

private:
    TluPrompter *m_previous = nullptr;
};

// A session as the object list window presents it to the main window.
class TestSession : public QWidget, public SessionWindow
{
public:
    // The session text joins user and data source, so "SCOTT" and "DS1" give "SCOTT @ DS1", the
    // text FindSession matches.
    TestSession(const QString &user, const QString &dataSource, int version = 90002)
        : m_user(user)
        , m_text(user + QStringLiteral(" @ ") + dataSource)
        , m_version(version)
    {}
    QWidget *Window() override { return this; }
    QString SessionText() const override { return m_text; }
    QString SessionUser() const override { return m_user; }
    int ServerVersion() const override { return m_version; }
    void ExecSQL(const QString &sql) override { executed << sql; }
    HiRDBSession &Session() override { return m_session; }
    QString CountText() const override { return QStringLiteral("3個のオブジェクトがあります。"); }

    QStringList executed;

private:
    QString m_user, m_text;
    int m_version;
    HiRDBSession m_session; // never connected
};

// A child window whose changes and answers the test decides.
class TestForm : public TluForm
{
public:
    explicit TestForm(QWidget *owner, bool compileApplies = false)
        : TluForm(owner)
        , m_compileApplies(compileApplies)
    {}
    // Only with compileApplies does a compile clear the changed flag, so a test decides whether a
    // Yes answer lets the window close.
    void Compile() override
    {
        ++compiles;
        if (m_compileApplies)
            SetIsChanged(false);
    }
    void DBChange() override { ++dbChanges; }
    void Reload() override { ++reloads; }
    void AfterCreate() override { ++afterCreates; }
    void BeforeClose() override { ++beforeCloses; }

    int compiles = 0, dbChanges = 0, reloads = 0, afterCreates = 0, beforeCloses = 0;

private:
    bool m_compileApplies;
};
