/*
 * Runs server commands against a live demo database and checks each one through its return code,
 * its output file, direct psql queries and the registry. Every test is skipped unless
 * LUMARA_TEST_DSN is set. Otherwise SetUp initialises the globals and moves the temp directory
 * into a per-test TempEnvironment, and TearDown frees the globals only when Registry is set.
 * Commands go through run, which adds the socket directory and port from the environment; dba runs
 * them as the DBA logon, while psql reads and changes tables as the demo user. AreaTable adds a
 * two-row table in RDLIST01 for each test, then runs pdrels on that area and drops the table
 * afterwards.
 */
#include "admin/servercommand.h"

#include "base/globals.h"
#include "base/luregistry.h"
#include "base/startup.h"
#include "lockholder.h"
#include "tempenv.h"

#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

// The runner through the bridge, the stand-in and the command server on the demo database.

namespace {

// Base fixture; env owns the temporary tree that every helper and test writes into.
class ServerCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp before InitGlobals, so TearDown's Registry check keeps
        // FreeGlobals from running in that case.
        if (qEnvironmentVariableIsEmpty("LUMARA_TEST_DSN"))
            GTEST_SKIP() << "LUMARA_TEST_DSN is not set (eval \"$(compat/postgres/env)\")";
        InitGlobals();
        // Moves the program's temporary directory into env, so the files made there stay inside
        // this test's tree.
        Option.TempDir = env.path() + QStringLiteral("/temp/");
    }
    void TearDown() override
    {
        if (Registry)
            FreeGlobals();
    }

    // An empty environment adds no variables; these tests treat 0 as success and a negative result
    // as failure.
    int run(const QString &user, const QString &password, const QString &command,
            const QString &param, const QString &output, const QString &environment = QString())
    {
        return RunServerCommand(user, password, qEnvironmentVariable("LUMARA_PG_SOCKET_DIR"),
                                qEnvironmentVariable("LUMARA_PG_PORT"), command, param, output,
                                environment);
    }
    static QString dbaUser() { return qEnvironmentVariable("LUMARA_TEST_DBA_USER"); }
    static QString dbaPassword() { return qEnvironmentVariable("LUMARA_TEST_DBA_PASSWORD"); }
    // Returns an empty array when the file can't be opened, so a missing output compares like an
    // empty one.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // psql as the demo user (the env script's logon is the DBA); the rows as "a|b" lines.
    static QString psql(const QString &sql, int *exitCode = nullptr)
    {
        QProcess p;
        // Starts from the system environment so the connection settings from the env script stay,
        // and replaces only the logon with the demo user.
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("PGUSER"), qEnvironmentVariable("LUMARA_TEST_USER"));
        e.insert(QStringLiteral("PGPASSWORD"), qEnvironmentVariable("LUMARA_TEST_PASSWORD"));
        p.setProcessEnvironment(e);
        // -X skips the startup file, -A gives unaligned output, -t prints rows only and -q stays
        // quiet, so stdout is bare rows joined by '|'.
        p.start(QStringLiteral("psql"), {QStringLiteral("-XAtq"), QStringLiteral("-c"), sql});
        // Waits at most 30 s; the exit code is read whatever happened, and trimming drops psql's
        // trailing newline.
        p.waitForFinished(30000);
        if (exitCode)
            *exitCode = p.exitCode();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    int dba(const QString &command, const QString &param, const QString &output = QString())
    {
        return run(dbaUser(), dbaPassword(), command, param, output);
    }
    // Lists one area with pddbls into a fresh temp file and returns the third field of its first
    // row, e.g. "OPEN" or "CLOSE HOLD(CMD)"; it returns an empty string when the command fails or
    // lists nothing.
    QString areaState(const QString &area)
    {
        const QString listing = StampedTempFile(QStringLiteral("pddbls_"), true);
        if (dba(QStringLiteral("pddbls"), QStringLiteral("-r;%1;-x").arg(area), listing) != 0)
            return QString();
        // Quotes are stripped before the split on commas, and the listing's lines end in CRLF.
        const QList<QStringList> rows =
            SplitFields(QString::fromUtf8(read(listing)).remove(u'"').split(QStringLiteral("\r\n")),
                        QStringLiteral(","));
        return rows.isEmpty() ? QString() : rows.first().value(2);
    }
    // ASSERT_TRUE in a void helper ends only this helper, so a failed open is recorded and the
    // calling test goes on.
    void writeFile(const QString &path, const QByteArray &text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // Constructed before SetUp runs, so env.path() is already valid there.
    TempEnvironment env;
};

// A table of the demo user in an RD area that holds nothing else, dropped at the end.
class AreaTable : public ServerCommands
{
protected:
    void SetUp() override
    {
        ServerCommands::SetUp();
        // After the base skipped, this must return without touching the database.
        if (IsSkipped())
            return;
        int rc = 0;
        // Dropping first lets CREATE succeed after an aborted run; the second row holds a comma so
        // CSV quoting is exercised by unload and load.
        psql(QStringLiteral("DROP TABLE IF EXISTS scott.lu_cmd_t; CREATE TABLE scott.lu_cmd_t "
                            "(a integer, b text) TABLESPACE rdlist01; INSERT INTO scott.lu_cmd_t "
                            "VALUES (1, 'x'), (2, 'y, z')"),
             &rc);
        ASSERT_EQ(rc, 0);
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            // The return code is ignored because the area may not be held; a test that stopped
            // while RDLIST01 was held would otherwise leave it refusing writes.
            dba(QStringLiteral("pdrels"), QStringLiteral("-r;RDLIST01;-o"));
            psql(QStringLiteral("DROP TABLE IF EXISTS scott.lu_cmd_t"));
        }
        ServerCommands::TearDown();
    }
    static QString rows()
    {
        // Ordering by both columns makes the output fixed, including duplicate rows after a load.
        return psql(QStringLiteral("SELECT * FROM scott.lu_cmd_t ORDER BY 1, 2"));
    }
};

} // namespace

// Holding the area blocks an insert, a backup taken while it is held logs the table, release
// reopens it, and a restore drops the row inserted after the backup.
TEST_F(AreaTable, heldAreasRefuseWritesAndABackupRestoresTheirTables)
{
    const QString backup = env.path() + QStringLiteral("/rdlist01.bk");
    const QString log = env.path() + QStringLiteral("/pdcopy.log");
    // The runner's last message is attached to the failure here and in the later asserts.
    ASSERT_EQ(dba(QStringLiteral("pdhold"), QStringLiteral("-r;RDLIST01;-c")), 0)
        << LastServerCommandMessage().toStdString();
    EXPECT_EQ(areaState(QStringLiteral("RDLIST01")), QStringLiteral("CLOSE HOLD(CMD)"));
    int rc = 0;
    psql(QStringLiteral("INSERT INTO scott.lu_cmd_t VALUES (3, 'w')"), &rc);
    EXPECT_NE(rc, 0);

    ASSERT_EQ(
        dba(QStringLiteral("pdcopy"),
            QStringLiteral("-m;/lumara/rdarea/pg_global/pg_global01;-M;r;-b;%1;-p;%2;-r;RDLIST01")
                .arg(backup, log)),
        0)
        << LastServerCommandMessage().toStdString();
    // The pdcopy log names the table in upper case with its schema.
    EXPECT_TRUE(read(log).contains("SCOTT.LU_CMD_T"));
    ASSERT_EQ(dba(QStringLiteral("pdrels"), QStringLiteral("-r;RDLIST01;-o")), 0);
    EXPECT_EQ(areaState(QStringLiteral("RDLIST01")), QStringLiteral("OPEN"));
    psql(QStringLiteral("INSERT INTO scott.lu_cmd_t VALUES (3, 'w')"), &rc);
    EXPECT_EQ(rc, 0);

    ASSERT_EQ(
        dba(QStringLiteral("pdrstr"), QStringLiteral("-m;x;-b;%1;-k;u;-r;RDLIST01").arg(backup)), 0)
        << LastServerCommandMessage().toStdString();
    // Row 3 went in after the backup, so the restore leaves only the backup's two rows.
    EXPECT_EQ(rows(), QStringLiteral("1|x\n2|y, z"));
}

TEST_F(AreaTable, differentialBackupsRestoreTheStateOfTheLastOne)
{
    // A millisecond stamp gives each run its own management file, so the groups of earlier runs
    // don't clash.
    const QString management =
        QStringLiteral("/lumara/diff/lu_cmd_%1.mng").arg(QDateTime::currentMSecsSinceEpoch());
    const QString history = env.path() + QStringLiteral("/history.txt");
    // The management file must exist before any copy or restore names it with -K.
    ASSERT_EQ(dba(QStringLiteral("pdfmkfs"),
                  QStringLiteral("-n;10;-l;4096;-e;60000;-k;UTL;") + management),
              0)
        << LastServerCommandMessage().toStdString();
    // Only the full kind "a" also names the area with -r. Each copy writes to the history file
    // with -o, and the four copies that succeed (base, d1, d2, b1) give the four lines checked at
    // the end.
    const auto copy = [&](const QString &file, const QString &kind, const QString &group) {
        return dba(
            QStringLiteral("pdcopy"),
            QStringLiteral("-m;x;-M;r;-b;%1;-d;%2;-K;%3;-g;%4;-o;%5%6")
                .arg(env.path() + u'/' + file, kind, management, group, history,
                     kind == QLatin1String("a") ? QStringLiteral(";-r;RDLIST01") : QString()));
    };
    // The ASSERT leaves only the lambda; the failure is still recorded with the SQL text.
    const auto change = [](const QString &sql) {
        int rc = 0;
        psql(sql, &rc);
        ASSERT_EQ(rc, 0) << sql.toStdString();
    };
    // Every restore starts from base.bk in group G1 and holds the area around pdrstr. The area is
    // released even when pdrstr fails, and only pdrstr's code is returned.
    const auto restore = [&] {
        EXPECT_EQ(dba(QStringLiteral("pdhold"), QStringLiteral("-r;RDLIST01;-c")), 0);
        const int rc = dba(QStringLiteral("pdrstr"),
                           QStringLiteral("-m;x;-b;%1;-k;u;-g;G1;-K;%2;-r;RDLIST01")
                               .arg(env.path() + QStringLiteral("/base.bk"), management));
        EXPECT_EQ(dba(QStringLiteral("pdrels"), QStringLiteral("-r;RDLIST01;-o")), 0);
        return rc;
    };

    // Differentials need a base made with "(S)" first.
    EXPECT_LT(copy(QStringLiteral("early.bk"), QStringLiteral("d"), QStringLiteral("G1")), 0);
    // "(S)" marks this full backup as the start of G1; the earlier differential failed for lack of
    // it.
    ASSERT_EQ(copy(QStringLiteral("base.bk"), QStringLiteral("a"), QStringLiteral("G1(S)")), 0)
        << LastServerCommandMessage().toStdString();
    change(QStringLiteral("INSERT INTO scott.lu_cmd_t VALUES (3, 'w')"));
    ASSERT_EQ(copy(QStringLiteral("d1.bk"), QStringLiteral("d"), QStringLiteral("G1")), 0)
        << LastServerCommandMessage().toStdString();
    change(QStringLiteral("UPDATE scott.lu_cmd_t SET b = 'v' WHERE a = 1"));
    ASSERT_EQ(copy(QStringLiteral("d2.bk"), QStringLiteral("d"), QStringLiteral("G1")), 0);
    change(QStringLiteral("DELETE FROM scott.lu_cmd_t"));
    // Base plus d1 (row 3) plus d2 (b set to 'v') gives "1|v", "2|y, z" and "3|w", even though
    // every row was deleted.
    ASSERT_EQ(restore(), 0) << LastServerCommandMessage().toStdString();
    EXPECT_EQ(rows(), QStringLiteral("1|v\n2|y, z\n3|w"));

    // A cumulative backup after the table went back to its base state holds nothing, and the
    // restore takes the base alone, not the differentials before it.
    change(QStringLiteral("DELETE FROM scott.lu_cmd_t WHERE a = 3; "
                          "UPDATE scott.lu_cmd_t SET b = 'x' WHERE a = 1"));
    // Kind "b" is the cumulative backup, taken after the table was put back to its base rows.
    ASSERT_EQ(copy(QStringLiteral("b1.bk"), QStringLiteral("b"), QStringLiteral("G1")), 0);
    change(QStringLiteral("INSERT INTO scott.lu_cmd_t VALUES (4, 'q')"));
    ASSERT_EQ(restore(), 0) << LastServerCommandMessage().toStdString();
    // Row 4 came after b1, and the changes of d1 and d2 are not reapplied, so only the base's two
    // rows remain.
    EXPECT_EQ(rows(), QStringLiteral("1|x\n2|y, z"));

    EXPECT_EQ(read(history).count('\n'), 4);
    // The group is listed with its generations.
    EXPECT_EQ(dba(QStringLiteral("pdfls"), QStringLiteral("-H;") + management), 0);
}

TEST_F(AreaTable, unloadAndLoadGoThroughTheControlFilesAsTheNamedUser)
{
    // The space in the file name checks that the quoted paths in the control files carry through.
    const QString data = env.path() + QStringLiteral("/lu cmd.csv");
    const QString unload = env.path() + QStringLiteral("/unload.ctl");
    const QString load = env.path() + QStringLiteral("/load.ctl");
    writeFile(unload, "unload \"" + data.toUtf8() + "\"\n");
    writeFile(load, "source sds01:\"" + data.toUtf8() + "\"\n");
    // The command logs on as the DBA, while the utilities get the demo user's logon through
    // PDUSER.
    const QString pduser = QStringLiteral("PDUSER=%1/%2")
                               .arg(qEnvironmentVariable("LUMARA_TEST_USER"),
                                    qEnvironmentVariable("LUMARA_TEST_PASSWORD"));
    const auto utility = [&](const QString &command, const QString &param) {
        return run(dbaUser(), dbaPassword(), command, param, QString(), pduser);
    };
    ASSERT_EQ(
        utility(QStringLiteral("pdrorg"), QStringLiteral("-k;unld;-t;LU_CMD_T;-W;dat;") + unload),
        0)
        << LastServerCommandMessage().toStdString();
    // Unload writes LF-ended lines and quotes only the field that holds a comma.
    EXPECT_EQ(read(data), "1,x\n2,\"y, z\"\n");

    // Create mode replaces the rows; a start line skips the lines before it.
    ASSERT_EQ(utility(QStringLiteral("pdload"), QStringLiteral("-n;10;-d;-i;c;LU_CMD_T;") + load),
              0)
        << LastServerCommandMessage().toStdString();
    // Loading the two unloaded lines with -d in create mode "c" leaves the same two rows, not
    // four, so the existing rows were replaced.
    EXPECT_EQ(rows(), QStringLiteral("1|x\n2|y, z"));
    ASSERT_EQ(utility(QStringLiteral("pdload"), QStringLiteral("-n;10;-r;2;LU_CMD_T;") + load), 0);
    EXPECT_EQ(rows(), QStringLiteral("1|x\n2|y, z\n2|y, z"));
    // A table that doesn't exist makes the load fail.
    EXPECT_LT(utility(QStringLiteral("pdload"), QStringLiteral("-n;10;NO_SUCH_TABLE;") + load), 0);
}

TEST_F(ServerCommands, anRdAreaIsMadeAndRemovedFromDefinitionControlFiles)
{
    const QString create = env.path() + QStringLiteral("/create.ctl");
    const QString remove = env.path() + QStringLiteral("/remove.ctl");
    writeFile(create,
              "create rdarea LUTEST01\n  for user used by  PUBLIC\n  page 4096 characters\n"
              "  storage control segment 10 pages\n  extension  nouse\n"
              "  file name \"/lumara/rdarea/lutest01/lutest01\"\n  initial 50 segments\n  ;\n");
    writeFile(remove, "remove rdarea LUTEST01 ;\n");
    // The result is ignored; the remove only succeeds when an earlier run left LUTEST01 defined.
    dba(QStringLiteral("pdmod"), QStringLiteral("-a;") + remove); // left by an earlier run
    // A file that was never initialised stops the definition.
    const QString uninitialised = env.path() + QStringLiteral("/uninitialised.ctl");
    // The stamped file name makes sure this file was never created or initialised.
    writeFile(uninitialised, "create rdarea LUTEST01 file name \"/lumara/rdarea/lutest01/never" +
                                 QByteArray::number(QDateTime::currentMSecsSinceEpoch()) +
                                 "\" initial 5 segments ;\n");
    EXPECT_LT(dba(QStringLiteral("pdmod"), QStringLiteral("-a;") + uninitialised), 0);
    // Initialises the file that create.ctl names, with the same 50 segments, so the definition can
    // use it.
    ASSERT_EQ(dba(QStringLiteral("pdfmkfs"),
                  QStringLiteral("-n;50;-k;DB;-i;-a;/lumara/rdarea/lutest01/lutest01")),
              0)
        << LastServerCommandMessage().toStdString();
    ASSERT_EQ(dba(QStringLiteral("pdmod"), QStringLiteral("-a;") + create), 0)
        << LastServerCommandMessage().toStdString();
    EXPECT_EQ(areaState(QStringLiteral("LUTEST01")), QStringLiteral("OPEN"));
    ASSERT_EQ(dba(QStringLiteral("pdmod"), QStringLiteral("-a;") + remove), 0)
        << LastServerCommandMessage().toStdString();
    // Once the area is removed, listing it fails.
    EXPECT_LT(dba(QStringLiteral("pddbls"), QStringLiteral("-r;LUTEST01;-x")), 0);
}

TEST_F(ServerCommands, theCommandsRunLocallyAsPrograms)
{
    const QString bin =
        qEnvironmentVariable("LUMARA_SOURCE_DIR") + QStringLiteral("/compat/cmdserver/bin/");
    // RunBatchCommand runs the program file directly in env.path() with a plain argument list, not
    // the ';'-joined string; "ust" succeeds and "bad" returns non-zero.
    EXPECT_EQ(RunBatchCommand(bin + QStringLiteral("pdls"),
                              {QStringLiteral("-d"), QStringLiteral("ust")}, env.path()),
              0);
    EXPECT_NE(RunBatchCommand(bin + QStringLiteral("pdls"),
                              {QStringLiteral("-d"), QStringLiteral("bad")}, env.path()),
              0);
}

TEST_F(ServerCommands, outputIsCompactedAndTheProbeSeesASingleServer)
{
    const QString output = StampedTempFile(QStringLiteral("pdls_ust_"), false);
    ASSERT_EQ(
        run(dbaUser(), dbaPassword(), QStringLiteral("pdls"), QStringLiteral("-d;ust"), output), 0)
        << LastServerCommandMessage().toStdString();
    // Lines end in CRLF, so the last split piece is empty.
    const QStringList lines = QString::fromUtf8(read(output)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 7); // six lines and the empty rest
    const QList<QStringList> fields = SplitFields(lines.mid(0, 6), QStringLiteral(" "));
    EXPECT_EQ(fields[1][2], QStringLiteral("unt1"));
    EXPECT_EQ(fields[5][0], QStringLiteral("ACTIVE"));

    // The probe must answer false, not return an empty optional.
    EXPECT_EQ(ProbeParallelServer(dbaUser(), dbaPassword(),
                                  qEnvironmentVariable("LUMARA_PG_SOCKET_DIR"),
                                  qEnvironmentVariable("LUMARA_PG_PORT")),
              std::optional<bool>(false));
}

TEST_F(ServerCommands, failureLeavesTheOutputFileAndNoPasswordIsWrittenAnywhere)
{
    const QString output = env.path() + QStringLiteral("/out.txt");
    writeFile(output, "kept");
    // The unknown command fails with a message starting with the KFPZ01001-E code, and the
    // existing output file keeps its content.
    EXPECT_LT(run(dbaUser(), dbaPassword(), QStringLiteral("pdunknown"), QString(), output), 0);
    EXPECT_TRUE(LastServerCommandMessage().startsWith(QStringLiteral("KFPZ01001-E")));
    EXPECT_EQ(read(output), "kept");

    const QString user = qEnvironmentVariable("LUMARA_TEST_USER");
    const QString password = qEnvironmentVariable("LUMARA_TEST_PASSWORD");
    // AnalyzeArguments builds the pdgetcst arguments and PDUSER environment for table DEPT at
    // level 2.
    const AnalyzeCommand analyze =
        AnalyzeArguments(user, password, user, QStringLiteral("DEPT"), false, 2);
    ASSERT_EQ(run(user, password, QStringLiteral("pdgetcst"), analyze.Arguments, QString(),
                  analyze.Environment),
              0)
        << LastServerCommandMessage().toStdString();
    {
        TluRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("COMMAND"), false));
        // The registry keeps the parameters without a password and the environment with the
        // password replaced by "****", and no Password value is stored.
        EXPECT_EQ(reg.ReadStringDef(QStringLiteral("Param"), QString()),
                  QStringLiteral("-a;%1;-t;DEPT;-c;lvl2").arg(user));
        EXPECT_EQ(reg.ReadStringDef(QStringLiteral("Environment"), QString()),
                  QStringLiteral("PDUSER=%1/****").arg(user));
        EXPECT_FALSE(reg.ValueExists(QStringLiteral("Password")));
    }
    // The utilities' PDUSER environment carries a password too.
    EXPECT_EQ(run(user, password, QStringLiteral("pdls"), QStringLiteral("-d;ust"), output,
                  QStringLiteral("PDUSER=%1/%2").arg(user, password)),
              0);
    // The log names both with the password masked; pdgetcst has no password argument now.
    const QByteArray log = read(CommandLogPath());
    // One masked PDUSER entry comes from pdgetcst and one from pdls, so the count is exactly 2.
    EXPECT_EQ(log.count(QStringLiteral("PDUSER=%1/****").arg(user).toUtf8()), 2) << log.toStdString();
    EXPECT_FALSE(log.contains("-p;"));

    // Flushing writes the registry to disk before the file scan.
    Registry->Flush();
    QStringList files;
    // Both env and TempFolder() are scanned recursively, hidden files included, and no file may
    // contain the password bytes.
    for (const QString &folder : {env.path(), TempFolder()}) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    for (const QString &path : files)
        EXPECT_FALSE(read(path).contains(password.toUtf8())) << path.toStdString();
    // The log and output must be among the scanned files, which shows the scan reached them.
    EXPECT_TRUE(files.contains(CommandLogPath())) << files.join(u' ').toStdString();
    EXPECT_TRUE(files.contains(output));
}

TEST_F(ServerCommands, aFailedCommandDoesNotWaitForOutputItNeverWrote)
{
    const QString output = env.path() + QStringLiteral("/never.txt");
    QElapsedTimer clock;
    clock.start();
    // pdfls on a management file that doesn't exist fails without creating output.
    EXPECT_LT(run(dbaUser(), dbaPassword(), QStringLiteral("pdfls"),
                  QStringLiteral("-H;/lumara/diff/none.mng"), output),
              0);
    // The failure must come back in under 2 s, so no wait for the missing output is made.
    EXPECT_LT(clock.elapsed(), 2000); // the settle wait alone took 3.5 s
    EXPECT_FALSE(QFileInfo::exists(output));
}

TEST_F(ServerCommands, listingsShowAnotherSessionAndItsLockAndPdkillEndsIt)
{
    LockHolder holder;
    // start returns the holder's process id, or an empty string when it could not start.
    const QString pid = holder.start();
    ASSERT_FALSE(pid.isEmpty());

    const auto listing = [&](const QString &kind) {
        const QString path = StampedTempFile(QStringLiteral("pdls_%1_").arg(kind), true);
        EXPECT_EQ(dba(QStringLiteral("pdls"), QStringLiteral("-d;") + kind, path), 0)
            << LastServerCommandMessage().toStdString();
        return SplitFields(QString::fromUtf8(read(path)).split(QStringLiteral("\r\n")),
                           QStringLiteral(" "));
    };
    // Returns the first row whose given column equals the holder's pid, or an empty list; the pid
    // is in column 1 for prc and lck and in column 0 for act.
    const auto rowOf = [&](const QList<QStringList> &rows, int column) {
        for (const QStringList &row : rows)
            if (row.value(column) == pid)
                return row;
        return QStringList();
    };
    // First line the host, second the headings, then one line per process or lock.
    const QList<QStringList> processes = listing(QStringLiteral("prc"));
    ASSERT_GE(processes.size(), 3);
    EXPECT_EQ(processes[0][0], QStringLiteral("HOSTNAME"));
    // Column 3 is compared with itself, so any value passes there; the other four columns must
    // match.
    EXPECT_EQ(rowOf(processes, 1).mid(0, 5),
              (QStringList{QStringLiteral("L"), pid, QStringLiteral("sds01"),
                           rowOf(processes, 1).value(3), QStringLiteral("lock_holder")}));
    EXPECT_EQ(rowOf(listing(QStringLiteral("act")), 0).value(3), QStringLiteral("Y"));
    bool tableLock = false;
    for (const QStringList &row : listing(QStringLiteral("lck")))
        tableLock = tableLock || (row.value(1) == pid && row.value(3) == QStringLiteral("TABLE") &&
                                  row.value(5) == QStringLiteral("EX"));
    EXPECT_TRUE(tableLock);
    // At least the host line, the headings and one memory line.
    EXPECT_GE(listing(QStringLiteral("mem")).size(), 3);

    // Only a DBA may end another session.
    EXPECT_LT(run(qEnvironmentVariable("LUMARA_TEST_USER"),
                  qEnvironmentVariable("LUMARA_TEST_PASSWORD"), QStringLiteral("pdkill"), pid,
                  QString()),
              0);
    ASSERT_EQ(dba(QStringLiteral("pdkill"), pid), 0) << LastServerCommandMessage().toStdString();
    // Waits up to 30 s for the killed session to end.
    EXPECT_TRUE(holder.ends(30000));
    // After the kill, the process listing no longer shows the holder's pid.
    EXPECT_TRUE(rowOf(listing(QStringLiteral("prc")), 1).isEmpty());
}
