#pragma once

#include "session/dhirdb.h"

#include "dbenv.h"

#include <QString>

#include <gtest/gtest.h>

#include <exception>

// A session of the test user, opened after dropAll() clears what an earlier run left behind
// and closed after it clears again; skipped without the database. A test that adds its own
// set-up calls SetUp() first and stops when IsSkipped() or a fatal failure says so.
class SessionFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_DATABASE();
        session.Open(testLogon());
        dropAll();
    }
    void TearDown() override
    {
        if (session.IsOpen()) {
            dropAll();
            session.Close();
        }
    }
    // Drops the test's own objects, whichever of them exist.
    virtual void dropAll() = 0;

    // Runs sql; a statement that fails fails the test with the server's text.
    void exec(const QString &sql)
    {
        try {
            session.ExecSQL(sql);
        } catch (const std::exception &e) {
            FAIL() << sql.toStdString() << ": " << e.what();
        }
    }
    void exec(const char *sql) { exec(QString::fromUtf8(sql)); }

    HiRDBSession session;
};
