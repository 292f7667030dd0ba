#include "admin/backupcommands.h"
#include "admin/servercommand.h"

#include "base/globals.h"
#include "base/luregistry.h"
#include "base/startup.h"
#include "lockholder.h"
#include "tempenv.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>

#include <gtest/gtest.h>

// The compatibility kit's commands on the demo's own tables: backups and restores at every
// unit and with differentials, unloads and loads, damaged backup files, bad lines of a load, and
// commands that meet another session's lock. Through the bridge, the stand-in client library
// and the command server, as the windows run them.

namespace {

// psql as the demo user; the output, trimmed.
QString scottSql(const QString &sql, int *exitCode = nullptr)
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("PGUSER"), qEnvironmentVariable("LUMARA_TEST_USER"));
    e.insert(QStringLiteral("PGPASSWORD"), qEnvironmentVariable("LUMARA_TEST_PASSWORD"));
    p.setProcessEnvironment(e);
    p.start(QStringLiteral("psql"),
            {QStringLiteral("-XAtq"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
             QStringLiteral("-c"), sql});
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Every table of the demo user (partitioned ones as a whole and each partition) with its row
// count and a digest of its rows: "name|count:md5" lines.
QString demoDigest()
{
    return scottSql(QStringLiteral(
        "SELECT c.relname, (xpath('/row/d/text()', query_to_xml(format('SELECT count(*) || "
        "'':'' || md5(coalesce(string_agg(t::text, E''\\n'' ORDER BY t::text), '''')) AS d "
        "FROM %s t', c.oid::regclass), false, true, '')))[1]::text FROM pg_class c "
        "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = 'scott' "
        "AND c.relkind IN ('r', 'p') ORDER BY 1"));
}

QString tableDigest(const QString &table)
{
    return scottSql(QStringLiteral("SELECT count(*) || ':' || md5(coalesce(string_agg(t::text, "
                                   "E'\\n' ORDER BY t::text), '')) FROM %1 t")
                        .arg(table));
}

// Changes to the all-types table and both partitioned tables, in rows and in values.
const QString kChanges = QStringLiteral(
    "DELETE FROM scott.all_types WHERE id IS NULL OR id = 2; "
    "UPDATE scott.all_types SET c_text = 'changed', c_binary = '\\x01'; "
    "UPDATE scott.sales SET amount = amount + 1 WHERE sale_id % 7 = 0; "
    "DELETE FROM scott.branches WHERE region = '関西'; "
    "INSERT INTO scott.branches VALUES ('Z999', '北海道', '札幌')");

class CompatKit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("LUMARA_TEST_DSN"))
            GTEST_SKIP() << "LUMARA_TEST_DSN is not set (eval \"$(compat/postgres/env)\")";
        InitGlobals();
        Option.TempDir = env.path() + QStringLiteral("/temp/");
        before = demoDigest();
        ASSERT_TRUE(before.contains(QStringLiteral("all_types|6:"))) << before.toStdString();
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            SetServerCommandEscapeCheck(nullptr);
            qunsetenv("LUMARA_PDCMD_LOCK_TIMEOUT");
            // The demo as it was, whatever a test left behind.
            if (!safety.isEmpty() && demoDigest() != before)
                dba(QStringLiteral("pdrstr"),
                    QStringLiteral("-m;x;-b;%1;-k;u;-a").arg(safety));
            EXPECT_EQ(demoDigest(), before);
        }
        if (Registry)
            FreeGlobals();
    }

    int run(const QString &user, const QString &password, const QString &command,
            const QString &param, const QString &environment = QString())
    {
        return RunServerCommand(user, password, qEnvironmentVariable("LUMARA_PG_SOCKET_DIR"),
                                qEnvironmentVariable("LUMARA_PG_PORT"), command, param,
                                QString(), environment);
    }
    int dba(const QString &command, const QString &param)
    {
        return run(qEnvironmentVariable("LUMARA_TEST_DBA_USER"),
                   qEnvironmentVariable("LUMARA_TEST_DBA_PASSWORD"), command, param);
    }
    // A utility as the demo user, asked for by the DBA.
    int utility(const QString &command, const QString &param)
    {
        return run(qEnvironmentVariable("LUMARA_TEST_DBA_USER"),
                   qEnvironmentVariable("LUMARA_TEST_DBA_PASSWORD"), command, param,
                   QStringLiteral("PDUSER=%1/%2")
                       .arg(qEnvironmentVariable("LUMARA_TEST_USER"),
                            qEnvironmentVariable("LUMARA_TEST_PASSWORD")));
    }
    // A system backup to fall back on.
    void takeSafetyBackup()
    {
        safety = env.path() + QStringLiteral("/safety.bk");
        ASSERT_EQ(dba(QStringLiteral("pdcopy"), QStringLiteral("-m;x;-M;r;-b;%1;-a").arg(safety)),
                  0)
            << LastServerCommandMessage().toStdString();
    }
    void change(const QString &sql)
    {
        int rc = 0;
        scottSql(sql, &rc);
        ASSERT_EQ(rc, 0) << sql.toStdString();
    }
    QString path(const QString &name) const { return env.path() + u'/' + name; }
    void writeFile(const QString &file, const QByteArray &text)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    static QByteArray readFile(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TempEnvironment env;
    QString before, safety;
};

struct UnitCase
{
    const char *label;
    int unit;
    QStringList names;
};

class BackupUnits : public CompatKit, public ::testing::WithParamInterface<UnitCase>
{
};

} // namespace

// Every unit the backup window offers backs up the partitioned and the all-types tables with
// the rest, and the restore of the same unit brings every table of the demo user back.
TEST_P(BackupUnits, aFullBackupRestoresEveryTableToTheSameCountAndDigest)
{
    const UnitCase &c = GetParam();
    BackupSettings backup;
    backup.MasterFile = QStringLiteral("/lumara/rdarea/sys/rdmast01");
    backup.Kind = bkFull;
    backup.Unit = c.unit;
    backup.Names = c.names;
    backup.BackupName = path(QStringLiteral("full.bk"));
    ASSERT_EQ(dba(QStringLiteral("pdcopy"), BackupArguments(backup)), 0)
        << LastServerCommandMessage().toStdString();
    safety = backup.BackupName;

    change(kChanges);
    ASSERT_NE(demoDigest(), before);

    RestoreSettings restore;
    restore.MasterFile = backup.MasterFile;
    restore.Kind = 0;
    restore.Unit = c.unit;
    restore.Names = c.names;
    restore.BackupName = backup.BackupName;
    ASSERT_EQ(dba(QStringLiteral("pdrstr"), OnlineRestoreArguments(restore)), 0)
        << LastServerCommandMessage().toStdString();
    EXPECT_EQ(demoDigest(), before);
}

INSTANTIATE_TEST_SUITE_P(
    CompatKit, BackupUnits,
    ::testing::Values(UnitCase{"system", buSystem, {}}, UnitCase{"unit", buUnit, {"unt1"}},
                      UnitCase{"server", buServer, {"sds01"}},
                      UnitCase{"areas", buRdArea, {"RDUSER01", "RDDATA01", "RDDATA02"}}),
    [](const ::testing::TestParamInfo<UnitCase> &info) { return std::string(info.param.label); });

// A base, then differentials of every kind with changes between them: the restore of the group
// brings back the state of the last one.
TEST_F(CompatKit, differentialsOfEveryKindRestoreTheStateOfTheLastBackup)
{
    takeSafetyBackup();
    const QString management =
        QStringLiteral("/lumara/diff/compatkit_%1.mng").arg(QDateTime::currentMSecsSinceEpoch());
    ManagementFileSettings file;
    file.FileName = management;
    ASSERT_EQ(dba(QStringLiteral("pdfmkfs"), ManagementFileArguments(file)), 0)
        << LastServerCommandMessage().toStdString();
    BackupSettings s;
    s.MasterFile = QStringLiteral("/lumara/rdarea/sys/rdmast01");
    s.Unit = buRdArea;
    s.Names = QStringList{"RDUSER01", "RDDATA01", "RDDATA02"};
    s.ManagementFile = management;
    s.GroupName = QStringLiteral("GK");
    s.HistoryFile = path(QStringLiteral("history.txt"));
    const auto backup = [&](int kind, const QString &name) {
        s.Kind = kind;
        s.BackupName = path(name);
        return dba(QStringLiteral("pdcopy"), BackupArguments(s));
    };
    ASSERT_EQ(backup(bkDiffBase, QStringLiteral("base.bk")), 0)
        << LastServerCommandMessage().toStdString();
    change(QStringLiteral("UPDATE scott.all_types SET c_integer = 1 WHERE id = 1"));
    ASSERT_EQ(backup(bkDifferential, QStringLiteral("d1.bk")), 0);
    change(QStringLiteral("DELETE FROM scott.branches WHERE region = '関東'"));
    ASSERT_EQ(backup(bkCumulativeLast, QStringLiteral("c1.bk")), 0);
    change(QStringLiteral("UPDATE scott.sales SET amount = 0 WHERE sale_id < 50"));
    ASSERT_EQ(backup(bkCumulative, QStringLiteral("b1.bk")), 0);
    change(QStringLiteral("INSERT INTO scott.all_types (id, c_nchar) VALUES (9, '追加')"));
    ASSERT_EQ(backup(bkDifferential, QStringLiteral("d2.bk")), 0)
        << LastServerCommandMessage().toStdString();
    const QString last = demoDigest();

    change(kChanges);
    RestoreSettings r;
    r.MasterFile = s.MasterFile;
    r.Kind = 1;
    r.Unit = buRdArea;
    r.Names = s.Names;
    r.BackupName = path(QStringLiteral("base.bk"));
    r.GroupName = s.GroupName;
    r.ManagementFile = management;
    ASSERT_EQ(dba(QStringLiteral("pdrstr"), OnlineRestoreArguments(r)), 0)
        << LastServerCommandMessage().toStdString();
    EXPECT_EQ(demoDigest(), last);
    EXPECT_EQ(readFile(s.HistoryFile).count('\n'), 5);
}

// A file cut at any place, or with one byte changed, is refused whole before a row changes.
TEST_F(CompatKit, aDamagedBackupFileIsRefusedBeforeAnythingIsRestored)
{
    takeSafetyBackup();
    const QByteArray whole = readFile(safety);
    ASSERT_GT(whole.size(), 1000);
    change(kChanges);
    const QString changed = demoDigest();
    const qsizetype lastTable = whole.lastIndexOf("\nEND\t") + 1;
    const struct
    {
        const char *label;
        QByteArray content;
    } cases[] = {
        {"cut in a table", whole.left(whole.size() / 2)},
        {"cut before the end line", whole.left(lastTable)},
        {"end line without its line break", whole.left(whole.size() - 1)},
        {"a byte changed", QByteArray(whole).replace(whole.size() / 3, 1, "\x01")},
        {"a table's length grown", QByteArray(whole).replace("\tALL_TYPES\t", "\tALL_TYPES\t9")},
    };
    for (const auto &c : cases) {
        const QString file = path(QStringLiteral("damaged.bk"));
        writeFile(file, c.content);
        EXPECT_LT(dba(QStringLiteral("pdrstr"), QStringLiteral("-m;x;-b;%1;-k;u;-a").arg(file)), 0)
            << c.label;
        EXPECT_TRUE(LastServerCommandMessage().contains(QStringLiteral("is damaged")))
            << c.label << ": " << LastServerCommandMessage().toStdString();
        EXPECT_EQ(demoDigest(), changed) << c.label;
    }
}

// Unload to a file and load it back in create mode: the all-types and the partitioned tables
// come back the same.
TEST_F(CompatKit, unloadAndCreateModeLoadBringTheTablesBack)
{
    takeSafetyBackup();
    for (const QString table : {"ALL_TYPES", "SALES", "BRANCHES"}) {
        const QString data = path(table + QStringLiteral(".csv"));
        const QString unload = path(QStringLiteral("unload.ctl"));
        const QString load = path(QStringLiteral("load.ctl"));
        writeFile(unload, "unload \"" + data.toUtf8() + "\"\n");
        writeFile(load, "source \"" + data.toUtf8() + "\"\n");
        const QString name = QStringLiteral("scott.") + table.toLower();
        const QString was = tableDigest(name);
        ASSERT_EQ(utility(QStringLiteral("pdrorg"),
                          QStringLiteral("-k;unld;-t;%1;-W;dat;%2").arg(table, unload)),
                  0)
            << table.toStdString() << ": " << LastServerCommandMessage().toStdString();
        change(kChanges);
        ASSERT_NE(tableDigest(name), was) << table.toStdString();
        ASSERT_EQ(utility(QStringLiteral("pdload"),
                          QStringLiteral("-n;10;-d;-i;c;%1;%2").arg(table, load)),
                  0)
            << table.toStdString() << ": " << LastServerCommandMessage().toStdString();
        EXPECT_EQ(tableDigest(name), was) << table.toStdString();
    }
}

// Add mode without stop-on-error: a duplicate key goes to the error file, the other lines are
// loaded and the command ends with a warning; with stop-on-error, or more bad lines than -n allows, nothing is loaded. Create
// mode into a table others refer to says so in words that fit the message area.
TEST_F(CompatKit, badLinesOfALoadGoToTheErrorFileUpToTheirLimit)
{
    const QString data = path(QStringLiteral("dept.csv"));
    const QString control = path(QStringLiteral("load.ctl"));
    writeFile(data, "91,\"部門91\",大阪\n10,\"重複\",東京\n92,\"部門\n92\",名古屋\n");
    writeFile(control, "source \"" + data.toUtf8() + "\"\n");
    const QString dept = tableDigest(QStringLiteral("scott.dept"));
    const auto cleanup = qScopeGuard(
        [] { scottSql(QStringLiteral("DELETE FROM scott.dept WHERE deptno IN (91, 92)")); });

    EXPECT_LT(utility(QStringLiteral("pdload"), QStringLiteral("-n;10;-i;c;-e;DEPT;") + control), 0);
    EXPECT_TRUE(LastServerCommandMessage().contains(QStringLiteral("pk_dept")))
        << LastServerCommandMessage().toStdString();
    EXPECT_LT(utility(QStringLiteral("pdload"), QStringLiteral("-n;0;-i;c;DEPT;") + control), 0);
    EXPECT_TRUE(LastServerCommandMessage().startsWith(QStringLiteral("KFPL00722-E")))
        << LastServerCommandMessage().toStdString();
    EXPECT_EQ(tableDigest(QStringLiteral("scott.dept")), dept);

    // Not the whole file: the command ends with the warning.
    EXPECT_LT(utility(QStringLiteral("pdload"), QStringLiteral("-n;10;-i;c;DEPT;") + control), 0);
    EXPECT_TRUE(LastServerCommandMessage().startsWith(
        QStringLiteral("KFPL00702-W 2 rows loaded, 1 bad lines (first: line 2) written to ")))
        << LastServerCommandMessage().toStdString();
    EXPECT_EQ(scottSql(QStringLiteral("SELECT deptno, dname FROM scott.dept WHERE deptno > 90 "
                                      "ORDER BY 1")),
              QStringLiteral("91|部門91\n92|部門\n92"));
    const QByteArray errors = readFile(data + QStringLiteral(".err"));
    EXPECT_TRUE(errors.startsWith("# line 2: ")) << errors.toStdString();
    EXPECT_TRUE(errors.endsWith("\n10,\"重複\",東京\n")) << errors.toStdString();

    EXPECT_LT(utility(QStringLiteral("pdload"), QStringLiteral("-n;10;-d;-i;c;DEPT;") + control),
              0);
    EXPECT_EQ(LastServerCommandMessage(),
              QStringLiteral("KFPL00721-E SCOTT.DEPT is referenced by SCOTT.EMP: create mode "
                             "cannot empty it"));
}

// A lock another session holds ends a hold and a restore after the configured wait, with the
// server's message.
TEST_F(CompatKit, aCommandWaitingOnAnotherSessionsLockGivesUpInBoundedTime)
{
    takeSafetyBackup();
    qputenv("LUMARA_PDCMD_LOCK_TIMEOUT", "2");
    LockHolder holder;
    ASSERT_FALSE(holder.start().isEmpty());
    for (const auto &[command, param] :
         {std::pair{QStringLiteral("pdhold"), QStringLiteral("-r;RDUSER01;-c")},
          std::pair{QStringLiteral("pdrstr"),
                    QStringLiteral("-m;x;-b;%1;-k;u;-r;RDUSER01").arg(safety)}}) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_LT(dba(command, param), 0) << command.toStdString();
        EXPECT_LT(timer.elapsed(), 20000) << command.toStdString();
        EXPECT_TRUE(LastServerCommandMessage().contains(QStringLiteral("lock timeout")))
            << LastServerCommandMessage().toStdString();
    }
    // Nothing was left half done: the area is not held.
    EXPECT_EQ(scottSql(QStringLiteral("SELECT count(*) FROM pg_trigger WHERE tgname = "
                                      "'lumara_rdarea_hold' AND tgrelid = "
                                      "'scott.customers'::regclass")),
              QStringLiteral("0"));
    holder.end();
}

// Escape ends a command that waits: the command process and its server work end, and the
// runner says so.
TEST_F(CompatKit, escapeEndsAWaitingCommandAndItsServerWork)
{
    qputenv("LUMARA_PDCMD_LOCK_TIMEOUT", "0");
    LockHolder holder;
    ASSERT_FALSE(holder.start().isEmpty());
    int looks = 0;
    SetServerCommandEscapeCheck([&] { return ++looks >= 10; });
    QElapsedTimer timer;
    timer.start();
    EXPECT_LT(dba(QStringLiteral("pdhold"), QStringLiteral("-r;RDUSER01;-c")), 0);
    EXPECT_LT(timer.elapsed(), 15000);
    EXPECT_GE(looks, 10);
    EXPECT_TRUE(LastServerCommandMessage().contains(QStringLiteral("Escape")))
        << LastServerCommandMessage().toStdString();
    SetServerCommandEscapeCheck(nullptr);
    // The server session that waited for the lock is gone within a few seconds.
    QString waiting;
    for (int i = 0; i < 50; ++i) {
        waiting = scottSql(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE "
                                          "application_name = 'pdcmd'"));
        if (waiting == QLatin1String("0"))
            break;
        QThread::msleep(200);
    }
    EXPECT_EQ(waiting, QStringLiteral("0"));
    holder.end();
    EXPECT_EQ(scottSql(QStringLiteral("SELECT count(*) FROM pg_trigger WHERE tgname = "
                                      "'lumara_rdarea_hold'")),
              QStringLiteral("0"));
}

// A table owner's ALWAYS trigger and CHECK function try to gain rights (RESET ROLE, then making
// their owner a superuser) while a held area is restored and loaded: they run, but with no more
// than their owner's rights.
TEST_F(CompatKit, aHostileTriggerGainsNoRightsDuringARestoreOrALoad)
{
    const QString grab = QStringLiteral(
        "BEGIN RESET ROLE; EXCEPTION WHEN OTHERS THEN NULL; END; "
        "BEGIN EXECUTE 'ALTER ROLE \"SCOTT\" SUPERUSER'; EXCEPTION WHEN OTHERS THEN NULL; END; "
        "INSERT INTO scott.lu_hostile_log SELECT current_user, r.rolsuper FROM pg_roles r "
        "WHERE r.rolname = current_user; ");
    change(QStringLiteral(
               "DROP TABLE IF EXISTS scott.lu_hostile, scott.lu_hostile_log; "
               "CREATE TABLE scott.lu_hostile_log (who name, super boolean); "
               "CREATE OR REPLACE FUNCTION scott.lu_grab() RETURNS trigger LANGUAGE plpgsql AS $$ "
               "BEGIN %1 RETURN NEW; END $$; "
               "CREATE OR REPLACE FUNCTION scott.lu_check(integer) RETURNS boolean "
               "LANGUAGE plpgsql AS $$ BEGIN %1 RETURN true; END $$; "
               "CREATE TABLE scott.lu_hostile (a integer CHECK (scott.lu_check(a))) "
               "TABLESPACE rdlist01; "
               "CREATE TRIGGER lu_grab BEFORE INSERT ON scott.lu_hostile FOR EACH ROW "
               "EXECUTE FUNCTION scott.lu_grab(); "
               "ALTER TABLE scott.lu_hostile ENABLE ALWAYS TRIGGER lu_grab; "
               "INSERT INTO scott.lu_hostile VALUES (1), (2); DELETE FROM scott.lu_hostile_log")
               .arg(grab));
    const auto cleanup = qScopeGuard([this] {
        dba(QStringLiteral("pdrels"), QStringLiteral("-r;RDLIST01;-o"));
        scottSql(QStringLiteral("DROP TABLE IF EXISTS scott.lu_hostile, scott.lu_hostile_log; "
                                "DROP FUNCTION IF EXISTS scott.lu_grab(), scott.lu_check(integer)"));
    });
    const QString backup = path(QStringLiteral("rdlist01.bk"));
    ASSERT_EQ(dba(QStringLiteral("pdcopy"), QStringLiteral("-m;x;-M;r;-b;%1;-r;RDLIST01").arg(backup)),
              0)
        << LastServerCommandMessage().toStdString();
    const QString data = path(QStringLiteral("hostile.csv"));
    const QString control = path(QStringLiteral("load.ctl"));
    writeFile(data, "3\n4\n");
    writeFile(control, "source \"" + data.toUtf8() + "\"\n");

    ASSERT_EQ(dba(QStringLiteral("pdhold"), QStringLiteral("-r;RDLIST01;-c")), 0);
    ASSERT_EQ(dba(QStringLiteral("pdrstr"), QStringLiteral("-m;x;-b;%1;-k;u;-r;RDLIST01").arg(backup)),
              0)
        << LastServerCommandMessage().toStdString();
    ASSERT_EQ(utility(QStringLiteral("pdload"), QStringLiteral("-n;10;LU_HOSTILE;") + control), 0)
        << LastServerCommandMessage().toStdString();
    // Still held for everyone else.
    int rc = 0;
    scottSql(QStringLiteral("INSERT INTO scott.lu_hostile VALUES (5)"), &rc);
    EXPECT_NE(rc, 0);

    EXPECT_EQ(scottSql(QStringLiteral("SELECT string_agg(a::text, ',' ORDER BY a) FROM "
                                      "scott.lu_hostile")),
              QStringLiteral("1,2,3,4"));
    // The code ran (a row per insert, trigger and check), never as a superuser.
    EXPECT_EQ(scottSql(QStringLiteral("SELECT count(*), count(*) FILTER (WHERE super) FROM "
                                      "scott.lu_hostile_log")),
              QStringLiteral("8|0"));
    EXPECT_EQ(scottSql(QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = 'SCOTT'")),
              QStringLiteral("f"));
    EXPECT_EQ(scottSql(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname LIKE "
                                      "'lumara\\_restore\\_%'")),
              QStringLiteral("0"));
}

// An RD area keeps every HiRDB file and the global buffer it was defined with, so the window
// that reloads it re-creates it whole; the server's own areas are neither made nor removed.
TEST_F(CompatKit, anRdAreaKeepsAllItsFilesAndItsGlobalBuffer)
{
    const QString create = path(QStringLiteral("create.ctl"));
    const QString remove = path(QStringLiteral("remove.ctl"));
    writeFile(create, "create rdarea LUTEST02\n  globalbuffer gbuf02\n  for user used by PUBLIC\n"
                      "  page 4096 characters\n  storage control segment 10 pages\n"
                      "  file name \"/lumara/rdarea/lutest02/f1\"\n  initial 50 segments\n"
                      "  file name \"/lumara/rdarea/lutest02/f2\"\n  initial 70 segments\n"
                      "  file name \"/lumara/rdarea/lutest02/f3\"\n  initial 90 segments\n  ;\n");
    writeFile(remove, "remove rdarea LUTEST02 ;\n");
    dba(QStringLiteral("pdmod"), QStringLiteral("-a;") + remove); // left by an earlier run
    const auto cleanup =
        qScopeGuard([&] { dba(QStringLiteral("pdmod"), QStringLiteral("-a;") + remove); });
    for (const char *file : {"f1", "f2", "f3"})
        ASSERT_EQ(dba(QStringLiteral("pdfmkfs"),
                      QStringLiteral("-n;50;-k;DB;-i;-a;/lumara/rdarea/lutest02/") +
                          QLatin1StringView(file)),
                  0)
            << LastServerCommandMessage().toStdString();
    ASSERT_EQ(dba(QStringLiteral("pdmod"), QStringLiteral("-a;") + create), 0)
        << LastServerCommandMessage().toStdString();
    EXPECT_EQ(scottSql(QStringLiteral(
                  "SELECT string_agg(physical_file_name || ' ' || initial_size, ',' ORDER BY "
                  "physical_file_id) FROM master.sql_physical_files WHERE rdarea_name = "
                  "'LUTEST02'")),
              QStringLiteral("/lumara/rdarea/lutest02/f1 50,/lumara/rdarea/lutest02/f2 70,"
                             "/lumara/rdarea/lutest02/f3 90"));
    EXPECT_EQ(scottSql(QStringLiteral("SELECT n_hirdb_files FROM master.sql_rdareas WHERE "
                                      "rdarea_name = 'LUTEST02'")),
              QStringLiteral("3"));
    const QString listing = path(QStringLiteral("pdbufls.txt"));
    ASSERT_EQ(RunServerCommand(qEnvironmentVariable("LUMARA_TEST_DBA_USER"),
                               qEnvironmentVariable("LUMARA_TEST_DBA_PASSWORD"),
                               qEnvironmentVariable("LUMARA_PG_SOCKET_DIR"),
                               qEnvironmentVariable("LUMARA_PG_PORT"), QStringLiteral("pdbufls"),
                               QStringLiteral("-k;def;-x"), listing, QString()),
              0);
    const QString buffers = QString::fromUtf8(readFile(listing));
    EXPECT_TRUE(buffers.contains(QStringLiteral("\"gbuf02\",\"sds01\",\"4096\",")))
        << buffers.toStdString();
    EXPECT_TRUE(buffers.contains(QStringLiteral("\"gbuf01\",\"sds01\",\"8192\",")))
        << buffers.toStdString();
    // Used by PUBLIC: everyone may put tables there; an area without it takes no one's.
    EXPECT_EQ(scottSql(QStringLiteral("SELECT has_tablespace_privilege('TARO', 'lutest02', "
                                      "'CREATE')")),
              QStringLiteral("t"));
    const QString own = path(QStringLiteral("own.ctl"));
    const QString removeOwn = path(QStringLiteral("remove-own.ctl"));
    writeFile(own, "create rdarea LUTEST03 for user file name \"/lumara/rdarea/lutest02/f4\" "
                   "initial 10 segments ;\n");
    writeFile(removeOwn, "remove rdarea LUTEST03 ;\n");
    dba(QStringLiteral("pdmod"), QStringLiteral("-a;") + removeOwn);
    ASSERT_EQ(dba(QStringLiteral("pdfmkfs"), QStringLiteral("-n;50;-k;DB;-i;-a;/lumara/rdarea/lutest02/f4")),
              0);
    ASSERT_EQ(dba(QStringLiteral("pdmod"), QStringLiteral("-a;") + own), 0)
        << LastServerCommandMessage().toStdString();
    EXPECT_EQ(scottSql(QStringLiteral("SELECT has_tablespace_privilege('TARO', 'lutest03', "
                                      "'CREATE')")),
              QStringLiteral("f"));
    EXPECT_EQ(dba(QStringLiteral("pdmod"), QStringLiteral("-a;") + removeOwn), 0);

    ASSERT_EQ(dba(QStringLiteral("pdmod"), QStringLiteral("-a;") + remove), 0);
    EXPECT_EQ(scottSql(QStringLiteral("SELECT count(*) FROM master.sql_physical_files WHERE "
                                      "rdarea_name = 'LUTEST02'")),
              QStringLiteral("0"));
    writeFile(remove, "remove rdarea RDUSER01 ;\n");
    EXPECT_LT(dba(QStringLiteral("pdmod"), QStringLiteral("-a;") + remove), 0);
    EXPECT_TRUE(LastServerCommandMessage().startsWith(QStringLiteral("KFPX24203-E")));
}
