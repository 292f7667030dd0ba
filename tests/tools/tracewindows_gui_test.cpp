/*
 * Runs the SQL catch window and the table access matrix of the main window against a logged-on
 * session, with a trace file in the client's format written into a temporary directory that
 * PDCLTPATH names. SetUp sets the trace variables, installs the windows and logs on; TearDown
 * clears the variables and any message handler a test set. Tests open a window through its menu
 * action, write or cause trace lines, invoke the window's commands and compare its list rows,
 * clipboard, workbook and the messages the prompter recorded.
 */
#include "components/lumemo.h"
#include "components/checkmessage.h"
#include "sqlexec/fsql.h"
#include "tools/fsqlcatch.h"
#include "tools/fsqlcrud.h"

#include "mainwindowfixture.h"
#include "openpyxlreader.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QJsonArray>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

// SQL catch and the table access matrix over the traces of a real session of the test user,
// with a trace file of the client's format beside them.
class TraceWindows : public MainWindowFixture<>
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // When the base fixture skipped or failed, no variable is set and objects stays null.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The trace variables are set before the windows are installed and the session logs on;
        // the trace files each test writes go into this directory.
        qputenv("PDCLTPATH", trace.path().toUtf8());
        qputenv("PDSQLTRACE", "4096");
        InstallSqlWindows();
        InstallSqlCatchWindow();
        InstallSqlCrudWindow();
        objects = logOn();
        ASSERT_NE(objects, nullptr);
    }
    void TearDown() override
    {
        qunsetenv("PDCLTPATH");
        qunsetenv("PDSQLTRACE");
        // Drops any check-message handler a test installed, so it does not answer prompts in later
        // tests.
        SetCheckMessageHandler(nullptr);
        discardWindowChanges();
        MainWindowFixture::TearDown();
    }
    // Lines are joined with newlines and written as UTF-8; the file closes when f goes out of
    // scope, before any window reads it.
    void writeTrace(const QString &name, const QStringList &lines)
    {
        QFile f(trace.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines.join(u'\n').toUtf8());
    }
    // Triggers the menu action, then returns the first child window of type T, or null when none
    // is open; the catch test uses a second call to check the window is reused.
    template <class T> T *open(const char *action)
    {
        main->Action(QString::fromLatin1(action))->trigger();
        for (QWidget *w : main->ChildWindows())
            if (auto *form = qobject_cast<T *>(w))
                return form;
        return nullptr;
    }
    // Flattens each top-level item to its cells joined with |, the same shape as the rows in the
    // unit tests of the trace helpers.
    static QStringList rows(QTreeWidget *list)
    {
        QStringList out;
        for (int r = 0; r < list->topLevelItemCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < list->columnCount(); ++c)
                cells << list->topLevelItem(r)->text(c);
            out << cells.join(u'|');
        }
        return out;
    }

    QTemporaryDir trace;
    // QPointer turns null if the object list window is destroyed.
    QPointer<TfrmObject> objects;
};

TEST_F(TraceWindows, sqlCatchSumsTheStatementsOfTheTraceFiles)
{
    TfrmSQLCatch *catcher = open<TfrmSQLCatch>("ViewSQLCatch");
    ASSERT_NE(catcher, nullptr);
    EXPECT_TRUE(catcher->windowTitle().startsWith(QStringLiteral("SQLキャッチ - ")));

    // No trace file yet: the user is told where to look.
    catcher->ShowTrace();
    // With no trace file, ShowTrace records exactly one message, the no-trace text.
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0], NoTraceFileText());

    QStringList lines;
    // Three blocks of one statement with costs 1, 2 and 6 merge into one row of count 3 and
    // average (1+2+6)/3 = 3.
    for (const char *cost : {"1", "2", "6"})
        lines << "*SQL* SELECT * FROM SCOTT.DEPT WHERE DEPTNO = 10"
              << "" << QStringLiteral("  Total Cost : ") + cost << "------";
    writeTrace("client.trc", lines);
    // Real statements of the session: one through the session, one run in the SQL window.
    objects->Session().ExecSQL(QStringLiteral("UPDATE SCOTT.EMP SET SAL = SAL WHERE EMPNO = 7369"));
    // The rollback leaves the data as it was; the update's text is still expected in the list.
    objects->Session().ExecSQL(QStringLiteral("ROLLBACK"));
    auto *sql = TluForm::Create<TfrmSQL>(objects.data());
    main->AddChild(sql);
    sql->show();
    sql->Editor()->setText(QStringLiteral("SELECT ENAME FROM SCOTT.EMP WHERE DEPTNO = 20"));
    sql->actExecExecute();

    catcher->ShowTrace();
    const QStringList shown = rows(catcher->List());
    // At least the merged client row and the two session statements; the session may trace more.
    ASSERT_GE(shown.size(), 3) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(
        shown.contains(QStringLiteral("3|3.000000|SELECT * FROM SCOTT.DEPT WHERE DEPTNO = 10")))
        << shown.join(u'\n').toStdString();
    for (const QString &statement :
         {QStringLiteral("UPDATE SCOTT.EMP SET SAL = SAL WHERE EMPNO = 7369"),
          QStringLiteral("SELECT ENAME FROM SCOTT.EMP WHERE DEPTNO = 20")}) {
        bool found = false;
        for (const QString &row : shown)
            found |= row.startsWith(QStringLiteral("1|")) && row.endsWith(u'|' + statement);
        EXPECT_TRUE(found) << statement.toStdString() << "\n" << shown.join(u'\n').toStdString();
    }

    // Files changed before the chosen time add nothing.
    catcher->FromDate()->setDate(QDate::currentDate().addDays(1));
    catcher->ShowTrace();
    EXPECT_EQ(catcher->List()->topLevelItemCount(), 0);
    catcher->FromDate()->setDate(QDate::currentDate());
    catcher->ShowTrace();

    // Copy, clipboard and workbook output.
    catcher->List()->setCurrentItem(catcher->List()->topLevelItem(0));
    catcher->CopySql();
    EXPECT_EQ(QApplication::clipboard()->text(), catcher->SelectedSql());
    // With PasteDialog on, the export asks through a check message; the handler ticks the first
    // option and answers yes, which must set PasteColumn to 1, and the clipboard then holds
    // comma-separated rows ending in CR LF.
    Option.PasteDialog = true;
    SetCheckMessageHandler([](const QString &, int, QList<TluInputOption> &options) {
        options[0].Checked = true;
        return int(mrYes);
    });
    catcher->ExportToClipboard();
    EXPECT_EQ(Option.PasteColumn, 1);
    EXPECT_TRUE(QApplication::clipboard()->text().contains(
        QStringLiteral("3,3.000000,SELECT * FROM SCOTT.DEPT WHERE DEPTNO = 10\r\n")));
    const QString book = trace.filePath("SQLCATCH.xlsx");
    catcher->ExportToWorkbook(book);
    // The workbook is read back with openpyxl: the header row has COUNT in A and SQL in C, and row
    // 2 holds the statement of the first list row.
    const QJsonObject report = readWithOpenpyxl(book);
    EXPECT_EQ(cellReport(report, "Sheet1", "A1").value("v").toString(), "COUNT");
    EXPECT_EQ(cellReport(report, "Sheet1", "C1").value("v").toString(), "SQL");
    EXPECT_EQ(cellReport(report, "Sheet1", "C2").value("v").toString(), catcher->SelectedSql());

    // A second request shows the same window.
    EXPECT_EQ(open<TfrmSQLCatch>("ViewSQLCatch"), catcher);
}

TEST_F(TraceWindows, theAccessMatrixMarksHowTheChosenTablesAreUsed)
{
    // The two EMP selects differ only in the number; the DEPT block has no cost line yet still
    // yields a row, and MAINTENANCE_LOG is in the trace but never listed.
    writeTrace("client.trc", {"*SQL* SELECT * FROM EMP WHERE EMPNO = 7369", "", "  Total Cost : 2",
                              "  Scan Type : TABLE SCAN", "  Table Name : SCOTT.EMP 0x1", "------",
                              "*SQL* SELECT * FROM EMP WHERE EMPNO = 7499", "", "  Total Cost : 2",
                              "  Scan Type : INDEX SCAN", "  Table Name : SCOTT.EMP 0x1", "------",
                              "*SQL* SELECT * FROM DEPT", "", "  Scan Type : INDEX SCAN",
                              "  Table Name : SCOTT.DEPT 0x2", "------",
                              // Another user's table: not the owner's, so never listed.
                              "*SQL* SELECT * FROM MAINTENANCE_LOG", "", "  Scan Type : TABLE SCAN",
                              "  Table Name : MAINTENANCE_LOG 0x3", "------"});
    // A session statement whose 12.5 shows up masked as 0.0 in the SALGRADE delete row.
    objects->Session().ExecSQL(QStringLiteral("DELETE FROM SCOTT.SALGRADE WHERE LOSAL = 12.5"));
    objects->Session().ExecSQL(QStringLiteral("ROLLBACK"));

    TfrmSQLCRUD *matrix = open<TfrmSQLCRUD>("ViewSQLCRUD");
    ASSERT_NE(matrix, nullptr);
    // The owner box starts at the logged-on user, and the table list starts with * for every
    // table, followed by the owner's tables.
    EXPECT_EQ(matrix->OwnerBox()->currentText(), QStringLiteral("SCOTT"));
    QListWidget *tables = matrix->TableList();
    ASSERT_GT(tables->count(), 2);
    EXPECT_EQ(tables->item(0)->text(), QStringLiteral("*"));
    EXPECT_FALSE(tables->findItems(QStringLiteral("EMP"), Qt::MatchExactly).isEmpty());

    // Every table of the owner; the two EMP selects differ only in a number, so one row.
    matrix->ShowTrace();
    EXPECT_EQ(
        rows(matrix->List()),
        (QStringList{"DEPT||*|||SELECT * FROM DEPT", "EMP||F|||SELECT * FROM EMP WHERE EMPNO = 0",
                     "SALGRADE||||*|DELETE FROM SCOTT.SALGRADE WHERE LOSAL = 0.0"}));

    // Only DEPT, with the numbers kept.
    tables->item(0)->setCheckState(Qt::Unchecked);
    tables->findItems(QStringLiteral("DEPT"), Qt::MatchExactly)[0]->setCheckState(Qt::Checked);
    matrix->ParseBox()->setChecked(false);
    matrix->ShowTrace();
    EXPECT_EQ(rows(matrix->List()), QStringList{"DEPT||*|||SELECT * FROM DEPT"});

    // Nothing chosen: the user is asked to choose.
    for (int i = 0; i < tables->count(); ++i)
        tables->item(i)->setCheckState(Qt::Unchecked);
    // Clearing the recorded messages leaves only the prompt from this ShowTrace to compare.
    prompter.messages.clear();
    matrix->ShowTrace();
    EXPECT_EQ(prompter.messages, QStringList{"対象テーブルを選択して下さい。"});
    // The refused request leaves the previous rows in place.
    EXPECT_EQ(rows(matrix->List()), QStringList{"DEPT||*|||SELECT * FROM DEPT"});
}

} // namespace

// Explaining a statement of the trace changes nothing: a definition or call is refused, a
// data change is rolled back, whatever blanks it is written with.
TEST_F(TraceWindows, explainingATracedStatementChangesNothing)
{
    // A committed table with one row; each explain below must leave that one row in place.
    objects->Session().ExecSQL(QStringLiteral("CREATE TABLE SCOTT.LMTW_T (A INTEGER)"));
    objects->Session().ExecSQL(QStringLiteral("INSERT INTO SCOTT.LMTW_T VALUES (1)"));
    objects->Session().ExecSQL(QStringLiteral("COMMIT"));
    // The destructor drops the table on any exit, a failed assertion included; an exception from
    // DROP is swallowed and the commit still runs.
    struct Drop
    {
        TfrmObject *list;
        ~Drop()
        {
            try {
                list->Session().ExecSQL(QStringLiteral("DROP TABLE SCOTT.LMTW_T"));
            } catch (const std::exception &) {
            }
            list->Session().ExecSQL(QStringLiteral("COMMIT"));
        }
    } drop{objects};
    // A definition, a call and a delete written with a tab, each traced with cost 1 so each gets
    // its own row.
    const QStringList statements{"DROP TABLE SCOTT.LMTW_T", "CALL SCOTT.LMTW_P()",
                                 "DELETE\tFROM SCOTT.LMTW_T"};
    QStringList lines;
    for (const QString &s : statements)
        lines << "*SQL* " + s << "" << "  Total Cost : 1" << "------";
    writeTrace("client.trc", lines);
    TfrmSQLCatch *catcher = open<TfrmSQLCatch>("ViewSQLCatch");
    ASSERT_NE(catcher, nullptr);
    catcher->ShowTrace();
    // Reads the row count afresh each time and closes the query before returning.
    auto count = [&] {
        TluSQLQuery &q = objects->Session().OpenSQL("SELECT COUNT(*) FROM SCOTT.LMTW_T");
        const int n = q.AsString(0).toInt();
        q.Close();
        return n;
    };
    for (const QString &statement : statements) {
        QTreeWidgetItem *item = nullptr;
        for (int r = 0; r < catcher->List()->topLevelItemCount(); ++r) {
            QTreeWidgetItem *row = catcher->List()->topLevelItem(r);
            // A row is matched by the first four characters of its SQL column, the last column; if
            // several match, the last one wins.
            if (row->text(catcher->List()->columnCount() - 1).startsWith(statement.left(4)))
                item = row;
        }
        ASSERT_NE(item, nullptr) << statement.toStdString();
        catcher->List()->setCurrentItem(item);
        prompter.messages.clear();
        catcher->ExplainSql();
        // Only the DELETE is explained without a message; the DROP and the CALL are refused with
        // the one message, and in every case the row count stays 1.
        if (statement.startsWith("DELETE"))
            EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
        else
            EXPECT_EQ(prompter.messages,
                      QStringList{"実行計画を表示できるのは問い合わせ(SELECT)とデータ操作"
                                  "(INSERT・UPDATE・DELETE)のSQLだけです。"})
                << statement.toStdString();
        EXPECT_EQ(count(), 1) << statement.toStdString();
    }
}
