/*
 * Exercises the data generation dialog against three demo objects built in SetUp: a parent table
 * of 100 keyed rows, a child table with a foreign key to it, and a view over the child.
 * Auto-commit is off and the commit interval is 50. Each run is therefore followed by ROLLBACK and
 * a count, so only the rows the dialog committed are seen. Tests open the dialog from the table
 * and view windows and set rules through chooseRule() as a user would. They run it, stop it with
 * Escape, use parent mode through parentRules(), and make a test run that must leave no extra
 * table behind. TearDown drops the demo objects again.
 */
#include "tools/fdatagen.h"

#include "base/globals.h"
#include "base/luoption.h"
#include "catalogue/objectkinds.h"
#include "editors/ftable.h"
#include "editors/fview.h"
#include "session/quoting.h"
#include "components/checkmessage.h"
#include "sqlexec/rdata.h"
#include "tools/datagensettings.h"

#include "mainwindowfixture.h"
#include "qtprint.h"
#include "whenshown.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

// The generator's window on the demo database: opened from the table and view windows, a run,
// Escape, the parent mode and the test run on a copy.

namespace {

class DataGenWindow : public MainWindowFixture<>
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        InstallTableWindow();
        InstallDataGenerator();
        list = logOn();
        ASSERT_NE(list, nullptr);
        // With auto-commit off, generated rows survive the tests' rollbacks only through the
        // dialog's own commits, which Option.DataGenCommit places every 50 rows.
        Option.AutoCommit = false;
        Option.DataGenCommit = 50;
        // Clears objects an earlier run may have left before creating them again.
        dropDemo();
        HiRDBSession &s = list->Session();
        s.ExecSQL("CREATE TABLE SCOTT.LU_DGW_PARENT (ID NUMERIC(4) NOT NULL PRIMARY KEY, "
                  "NAME VARCHAR(10) NOT NULL)");
        // Parent IDs run from 1 to 100, giving parent mode 100 keys to spread children over.
        s.ExecSQL(
            "INSERT INTO SCOTT.LU_DGW_PARENT SELECT g, 'P' || g FROM generate_series(1, 100) g");
        s.ExecSQL("CREATE TABLE SCOTT.LU_DGW_CHILD (PID NUMERIC(4) NOT NULL REFERENCES "
                  "SCOTT.LU_DGW_PARENT (ID), SEQ CHAR(4) NOT NULL, NOTE VARCHAR(20), "
                  "AT TIMESTAMP(0), AMOUNT NUMERIC(7,2), PRIMARY KEY (PID, SEQ))");
        s.ExecSQL("CREATE VIEW SCOTT.LU_DGW_VIEW AS SELECT * FROM SCOTT.LU_DGW_CHILD");
        // Committing the setup makes the tests' ROLLBACKs undo only generated rows.
        s.ExecSQL("COMMIT");
    }
    void TearDown() override
    {
        // Clears any check message handler a test installed before the windows and objects are
        // torn down.
        SetCheckMessageHandler(nullptr);
        if (main) {
            discardWindowChanges();
            // The objects are dropped only while the list, and with it the session, still exists.
            if (list)
                dropDemo();
        }
        MainWindowFixture::TearDown();
    }
    void dropDemo()
    {
        // The view goes first, then the child, then the parent, because each depends on the next.
        for (const char *sql : {"DROP VIEW SCOTT.LU_DGW_VIEW", "DROP TABLE SCOTT.LU_DGW_CHILD",
                                "DROP TABLE SCOTT.LU_DGW_PARENT"}) {
            // A missing object makes its DROP throw. That is ignored so the remaining drops still
            // run, and each attempt ends with a COMMIT since auto-commit is off.
            try {
                list->Session().ExecSQL(QString::fromLatin1(sql));
            } catch (const std::exception &) {
            }
            list->Session().ExecSQL("COMMIT");
        }
    }
    qint64 count(const QString &sql)
    {
        TluSQLQuery &q = list->Session().OpenSQL(sql);
        // The first column is read as text and converted; text that is not a number gives 0.
        const qint64 n = q.AsString(0).toLongLong();
        q.Close();
        return n;
    }
    qint64 childRows(const QString &where = QString())
    {
        // An empty filter counts all rows; otherwise it follows WHERE, e.g. "SEQ > '0010'".
        return count("SELECT COUNT(*) FROM SCOTT.LU_DGW_CHILD" +
                     (where.isEmpty() ? QString() : " WHERE " + where));
    }
    qint64 childTables()
    {
        // The pattern matches every table whose name starts with the child's name, so a leftover
        // copy of it would raise the count above 1.
        return count("SELECT COUNT(*) FROM MASTER.SQL_TABLES WHERE TABLE_SCHEMA = 'SCOTT' AND "
                     "TABLE_NAME LIKE 'LU_DGW_CHILD%'");
    }
    // Picks a rule for a column through the rule list, as the user does.
    static void chooseRule(TfrmDataGenerate &dialog, int column, const char *text)
    {
        dialog.SelectColumn(column);
        const int i = dialog.cmbSetType->findText(QString::fromUtf8(text));
        ASSERT_GE(i, 0) << text;
        dialog.cmbSetType->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the
        // signal is emitted by hand to run the dialog's handler.
        emit dialog.cmbSetType->activated(i);
    }
    static QString rowText(TfrmDataGenerate &dialog, int row, int column)
    {
        return dialog.lstColumn->topLevelItem(row)->text(column);
    }
    // The parent's key in every child, the rest by the default rules.
    void parentRules(TfrmDataGenerate &dialog)
    {
        dialog.rdoMaster->setChecked(true);
        dialog.cmbMasterSchema->setCurrentText(QStringLiteral("SCOTT"));
        dialog.cmbMasterTable->setCurrentIndex(
            dialog.cmbMasterTable->findText(QStringLiteral("LU_DGW_PARENT")));
        // Ten children per parent: with 100 parents a run makes 1000 rows.
        dialog.txtCountFrom->setValue(10);
        dialog.txtCountTo->setValue(10);
        // Column 0, PID, takes its values from the parent column chosen on the next line.
        chooseRule(dialog, 0, "親テーブル値");
        dialog.cmbColumn->setCurrentIndex(dialog.cmbColumn->findText(QStringLiteral("ID")));
    }

    TfrmObject *list = nullptr;
};

} // namespace

TEST_F(DataGenWindow, tableAndViewWindowsOpenItModallyWithItsControls)
{
    OpenObjectWindow(list, okTable, "SCOTT", "LU_DGW_CHILD", 0);
    QList<TfrmTable *> tables = childWindows<TfrmTable>();
    ASSERT_EQ(tables.size(), 1);
    ASSERT_NE(tables[0]->actDataGenerate, nullptr);
    EXPECT_EQ(tables[0]->actDataGenerate->text(), QStringLiteral("生成(&W)"));
    EXPECT_TRUE(tables[0]->actDataGenerate->isEnabled());

    QStringList seen;
    // The dialog is modal, so trigger() returns only after it closes. The callback registered
    // first reads the controls once the dialog is shown, then closes it with Exit.
    whenShown<TfrmDataGenerate>(main, [&](TfrmDataGenerate *d) {
        seen << d->windowTitle() << d->cmbSchema->currentText() << d->txtName->text()
             << d->btnExec->text() << d->btnTest->text() << d->btnExit->text()
             << QString::number(d->lstColumn->topLevelItemCount()) << rowText(*d, 1, 3)
             << rowText(*d, 1, 4) << rowText(*d, 3, 1);
        d->btnExit->click();
    });
    tables[0]->actDataGenerate->trigger();
    // Five rows, one per child column; row 3 is AT and shows its TIMESTAMP type.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("データ生成ツール"), QStringLiteral("SCOTT"),
                                 QStringLiteral("LU_DGW_CHILD"), QStringLiteral("実行(&E)"),
                                 QStringLiteral("テスト(&T)"), QStringLiteral("終了(&X)"),
                                 QStringLiteral("5"), QStringLiteral("連番"),
                                 QStringLiteral("1～0(1)"), QStringLiteral("TIMESTAMP")}));

    OpenObjectWindow(list, okView, "SCOTT", "LU_DGW_VIEW", 0);
    QList<TfrmView *> views = childWindows<TfrmView>();
    ASSERT_EQ(views.size(), 1);
    ASSERT_NE(views[0]->actDataGenerate, nullptr);
    QString viewName;
    whenShown<TfrmDataGenerate>(main, [&](TfrmDataGenerate *d) {
        viewName = d->txtName->text();
        d->reject();
    });
    views[0]->actDataGenerate->trigger();
    EXPECT_EQ(viewName, QStringLiteral("LU_DGW_VIEW"));
}

TEST_F(DataGenWindow, runCommitsOnScheduleAndSavesTheSettings)
{
    TfrmDataGenerate dialog(list, QStringLiteral("SCOTT"), QStringLiteral("LU_DGW_CHILD"), main);
    dialog.FirstActivate();
    EXPECT_TRUE(prompter.messages.isEmpty()); // no settings yet: no question
    // Defaults: the key by sequence, the nullable text at random, the rest left out.
    EXPECT_EQ(rowText(dialog, 0, 3), QStringLiteral("連番"));
    EXPECT_EQ(rowText(dialog, 2, 3), QStringLiteral("乱数値(文字)"));
    EXPECT_EQ(rowText(dialog, 2, 4), QStringLiteral("英字のみ"));
    EXPECT_EQ(rowText(dialog, 3, 3), QString());
    EXPECT_EQ(rowText(dialog, 0, 2), QStringLiteral("Y"));

    // Running with no row count stops at a prompt and generates nothing.
    dialog.btnExecClick();
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("作成件数を入力して下さい。")});
    prompter.messages.clear();

    // PID is 1 for every row; the time stamps count seconds; NOTE is sometimes NULL.
    chooseRule(dialog, 0, "固定値");
    // A fixed value takes no NULL ratio, so that box is disabled here and enabled again for column
    // 2.
    EXPECT_EQ(dialog.pagSetType->currentWidget(), dialog.tabFixed);
    EXPECT_FALSE(dialog.txtNull->isEnabled());
    dialog.txtVariable->setPlainText(QStringLiteral("1"));
    chooseRule(dialog, 3, "連番(日時)");
    // The rule opens on date type index 1; index 0 is chosen instead, and the rows checked below
    // step by seconds.
    EXPECT_EQ(dialog.cmbDateType->currentIndex(), 1);
    dialog.cmbDateType->setCurrentIndex(0);
    dialog.dtpDateFrom->setDateTime(QDateTime(QDate(2024, 3, 30), QTime(0, 0)));
    EXPECT_EQ(rowText(dialog, 3, 4), QStringLiteral("日時 ( 時刻をセット )"));
    dialog.SelectColumn(2);
    EXPECT_TRUE(dialog.txtNull->isEnabled());
    dialog.txtNull->setValue(30);
    EXPECT_EQ(rowText(dialog, 2, 4), QStringLiteral("英字のみ NULL30%"));
    // A negative count is expected to be held as 120.
    dialog.txtCount->setValue(-120);
    EXPECT_EQ(dialog.txtCount->value(), 120);

    // An interval of 50 gives commits at 50 and 100 and a last one for the remaining 20 rows, as
    // the expected log lists.
    dialog.btnExecClick();
    EXPECT_EQ(prompter.messages,
              QStringList{QStringLiteral("データを生成します。よろしいですか？")});
    EXPECT_EQ(dialog.pagMain->currentWidget(), dialog.tabResult);
    const QStringList log = dialog.txtLog->toPlainText().split(u'\n');
    EXPECT_EQ(
        log,
        (QStringList{QStringLiteral("SQL 文の生成中..."), QStringLiteral("データ生成開始"),
                     QStringLiteral("50 件のデータを確定"), QStringLiteral("100 件のデータを確定"),
                     QStringLiteral("120 件のデータを確定"), QString(),
                     QStringLiteral("データ作成処理が終了しました。")}));
    // Nothing committed is undone, so all 120 rows are still there.
    list->Session().ExecSQL("ROLLBACK");
    EXPECT_EQ(childRows(), 120);
    // From the chosen start, SEQ 0001 and 0002 are expected one second later and 0003 two seconds
    // later.
    EXPECT_EQ(childRows("SEQ = '0001' AND AT = TIMESTAMP '2024-03-30 00:00:01'"), 1);
    EXPECT_EQ(childRows("SEQ = '0002' AND AT = TIMESTAMP '2024-03-30 00:00:01'"), 1);
    EXPECT_EQ(childRows("SEQ = '0003' AND AT = TIMESTAMP '2024-03-30 00:00:02'"), 1);
    // The run writes a settings file named after the table, which the next opening offers to load.
    EXPECT_TRUE(QFileInfo::exists(DataGenSettingsPath(QStringLiteral("LU_DGW_CHILD"))));

    // A second opening offers the saved settings and takes them on Yes.
    prompter.messages.clear();
    // With the prompter's answer the saved count, rules, NULL ratio and start time come back.
    TfrmDataGenerate again(list, QStringLiteral("SCOTT"), QStringLiteral("LU_DGW_CHILD"), main);
    again.FirstActivate();
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("前回の設定値を読み込みますか？")});
    EXPECT_EQ(again.txtCount->value(), 120);
    EXPECT_EQ(rowText(again, 0, 3), QStringLiteral("固定値"));
    EXPECT_EQ(rowText(again, 0, 4), QStringLiteral("1"));
    EXPECT_EQ(rowText(again, 2, 4), QStringLiteral("英字のみ NULL30%"));
    EXPECT_EQ(again.Columns()[3].DateFrom, QDateTime(QDate(2024, 3, 30), QTime(0, 0)));
}

TEST_F(DataGenWindow, escapeRollsBackTheRowsSinceTheLastCommit)
{
    TfrmDataGenerate dialog(list, QStringLiteral("SCOTT"), QStringLiteral("LU_DGW_CHILD"), main);
    // The dialog is shown here so the key event sent during the run reaches a visible widget.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog) || dialog.isVisible());
    chooseRule(dialog, 0, "固定値");
    dialog.txtVariable->setPlainText(QStringLiteral("1"));
    dialog.txtCount->setValue(200);
    // Escape is pressed while the run logs its first commit.
    bool sent = false;
    // The first time the first commit line appears in the log, Escape is sent to the column list.
    // The sent flag stops it from being sent again on later log changes.
    QObject::connect(dialog.txtLog, &QPlainTextEdit::textChanged, &dialog, [&] {
        if (!sent && dialog.txtLog->toPlainText().contains(QStringLiteral("50 件のデータを確定"))) {
            sent = true;
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(dialog.lstColumn, &esc);
        }
    });
    // btnExecClick() returns once the run has stopped, so the checks below see its final log.
    dialog.btnExecClick();
    EXPECT_TRUE(sent);
    EXPECT_TRUE(dialog.isVisible()); // Escape stopped the run, not the dialog
    EXPECT_TRUE(dialog.txtLog->toPlainText().endsWith(QStringLiteral(
        "50 件のデータを確定\n\n処理を中断しました。\n\nデータ作成処理が終了しました。")));
    // Only the 50 rows of the first commit survive the rollback; rows generated after it are
    // undone.
    list->Session().ExecSQL("ROLLBACK");
    EXPECT_EQ(childRows(), 50);
    dialog.reject();
}

TEST_F(DataGenWindow, parentModeMakesAThousandChildRowsUnderTheForeignKey)
{
    TfrmDataGenerate dialog(list, QStringLiteral("SCOTT"), QStringLiteral("LU_DGW_CHILD"), main);
    dialog.FirstActivate();
    parentRules(dialog);
    EXPECT_EQ(rowText(dialog, 0, 4), QStringLiteral("ID"));
    // In parent mode the total count is disabled and the per-parent range is used instead.
    EXPECT_FALSE(dialog.txtCount->isEnabled());
    EXPECT_TRUE(dialog.txtCountFrom->isEnabled());

    dialog.btnExecClick();
    EXPECT_TRUE(dialog.txtLog->toPlainText().contains(QStringLiteral("1000 件のデータを確定")));
    list->Session().ExecSQL("ROLLBACK");
    EXPECT_EQ(childRows(), 1000);
    // Every one of the 100 parent keys is used and SEQ never passes 0010, so the sequence counts
    // within each parent.
    EXPECT_EQ(count("SELECT COUNT(DISTINCT PID) FROM SCOTT.LU_DGW_CHILD"), 100);
    EXPECT_EQ(childRows("SEQ > '0010'"), 0);

    // Back to normal mode: the parent rule is gone.
    dialog.rdoNormal->setChecked(true);
    EXPECT_EQ(dialog.Columns()[0].SetType, dgNone);
    EXPECT_EQ(rowText(dialog, 0, 3), QString());
}

TEST_F(DataGenWindow, testRunShowsAHundredRowsOfACopyThatIsGoneAfterwards)
{
    TfrmDataGenerate dialog(list, QStringLiteral("SCOTT"), QStringLiteral("LU_DGW_CHILD"), main);
    dialog.FirstActivate();
    chooseRule(dialog, 0, "固定値");
    dialog.txtVariable->setPlainText(QStringLiteral("7"));
    dialog.txtCount->setValue(500);
    // The test run prompts first. Afterwards the data frame replaces the log, is read-only and
    // holds 100 rows, although 500 were asked for.
    dialog.btnTestClick();
    EXPECT_EQ(
        prompter.messages,
        QStringList{QStringLiteral("データ生成のテストを行い、生成されるデータを表示します。\r\n("
                                   "実際にテーブルにはデータは生成されません。)よろしいですか？")});
    EXPECT_EQ(dialog.pagMain->currentWidget(), dialog.tabResult);
    EXPECT_FALSE(dialog.fraData->isHidden());
    EXPECT_TRUE(dialog.txtLog->isHidden());
    EXPECT_EQ(dialog.fraData->RowCount(), 100);
    EXPECT_FALSE(dialog.fraData->UpdateMode());
    // Only the table itself matches the pattern and it is empty: the copy the test ran on is gone
    // and nothing reached the real table.
    EXPECT_EQ(childTables(), 1); // only the table itself
    EXPECT_EQ(childRows(), 0);

    // Parent mode: the hundredth row ends it.
    parentRules(dialog);
    // Three children per parent would make 300 rows; the test run still stops at 100.
    dialog.txtCountFrom->setValue(3);
    dialog.txtCountTo->setValue(3);
    dialog.btnTestClick();
    EXPECT_EQ(dialog.fraData->RowCount(), 100);
    EXPECT_EQ(childTables(), 1);
}
