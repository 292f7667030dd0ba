#pragma once

#include "admin/adminactions.h"
#include "mainwindowfixture.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The backup and restore windows' tests work on a table alone in RD area RDINDX01 (which
// otherwise holds indexes only), so a backup of the area holds this table and nothing another
// test changes.

// psql with the env script's logon (the DBA); true when it ran cleanly.
inline bool BackupAreaSql(const QString &sql, QString *output = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("psql"), {QStringLiteral("-XAtq"), QStringLiteral("-v"),
                                     QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"), sql});
    p.waitForFinished(30000);
    if (output)
        *output = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline const QString kBackupArea = QStringLiteral("RDINDX01");

inline bool CreateBackupAreaTable()
{
    return BackupAreaSql(QStringLiteral(
        "DROP TABLE IF EXISTS lumadba.lu_bk_t; CREATE TABLE lumadba.lu_bk_t (a integer, b "
        "text) TABLESPACE rdindx01; INSERT INTO lumadba.lu_bk_t VALUES (1, 'x'), (2, 'y')"));
}

inline void DropBackupAreaTable()
{
    BackupAreaSql(QStringLiteral("DROP TABLE IF EXISTS lumadba.lu_bk_t"));
}

// The table's rows as "a|b" lines.
inline QString BackupAreaRows()
{
    QString rows;
    BackupAreaSql(QStringLiteral("SELECT * FROM lumadba.lu_bk_t ORDER BY 1"), &rows);
    return rows;
}

// The main window with the DBA's object list, the table above, and the window of class W that
// the main window's action opens.
template <class W> class BackupAreaWindowFixture : public MainWindowFixture<>
{
protected:
    void openWindow(const QString &action)
    {
        MainWindowFixture::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(CreateBackupAreaTable());
        list = logOn(true);
        ASSERT_NE(list, nullptr);
        InstallAdminActions();
        main->Action(action)->trigger();
        const QList<W *> windows = childWindows<W>();
        ASSERT_EQ(windows.size(), 1);
        window = windows.first();
    }
    void TearDown() override
    {
        if (!IsSkipped())
            DropBackupAreaTable();
        MainWindowFixture::TearDown();
    }

    TfrmObject *list = nullptr;
    W *window = nullptr;
    QTemporaryDir dir;
};
