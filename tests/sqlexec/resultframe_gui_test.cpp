/*
 * Opens the result frame on a live session and checks how values read from the database are shown,
 * copied, summed and written back. Each test builds a TfraData on the fixture's session, runs a
 * statement through OpenSQL, and then reads through DisplayText and RecordText or edits through
 * SetValue and ApplyUpdates. Reads past the first block go through FetchAll or its callers, and an
 * Escape key sent to the grid while rows arrive stops that read. The selection statistics line is
 * read through statsLine after the event loop has run.
 */
#include "base/globals.h"
#include "components/lusub.h"
#include "session/dhirdb.h"
#include "session/sessionwork.h"
#include "sqlexec/datamodel.h"
#include "sqlexec/rdata.h"

#include "recordingprompter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

// The result frame on a real session: values as the compact storage keeps them, shown,
// copied and written back.
class ResultFrameDb : public ::testing::Test
{
protected:
    // started is set once the prompter is replaced, so TearDown undoes only what SetUp did.
    void SetUp() override
    {
        if (env("LUMARA_TEST_DSN").isEmpty())
            GTEST_SKIP() << "LUMARA_TEST_DSN is not set: the compatibility database is not running";
        InitGlobals();
        previous = SetPrompter(&prompter);
        started = true;
        session.Open({env("LUMARA_TEST_USER"), env("LUMARA_TEST_PASSWORD"), env("LUMARA_TEST_DSN"),
                      {}, {}});
        // A table left by an earlier run is dropped so every test can create it fresh.
        dropTable();
    }
    void TearDown() override
    {
        // A skipped test never touched the globals or the prompter, so nothing is undone.
        if (!started)
            return;
        if (session.IsOpen())
            dropTable();
        session.Close();
        SetPrompter(previous);
        FreeGlobals();
    }

    void dropTable()
    {
        // The DROP fails when the table is absent; that error is ignored.
        try {
            session.ExecSQL(QStringLiteral("DROP TABLE SCOTT.LMRF_EXACT"));
            session.ExecSQL(QStringLiteral("COMMIT"));
        } catch (const ELuError &) {
        }
    }

    // Each row is the SQL literals of its columns joined by '|': texts and time stamps are quoted
    // and a NULL is written NULL, as the expected rows below show.
    QStringList readBack(const QString &sql)
    {
        QStringList rows;
        TluSQLQuery &q = session.OpenSQL(sql);
        for (; !q.Eof(); q.Next()) {
            QStringList values;
            for (int c = 0; c < q.FieldCount(); ++c)
                values << q.SqlLiteral(c);
            rows << values.join(u'|');
        }
        q.Close();
        return rows;
    }

    HiRDBSession session;
    RecordingPrompter prompter;
    TluPrompter *previous = nullptr;
    bool started = false;
};

// One row holds extreme numerics, a time stamp to microseconds, supplementary-plane text, empty
// text, NULL and binary data.
TEST_F(ResultFrameDb, valuesAreShownAndCopiedWithEveryDigitTheyHave)
{
    TfraData frame;
    frame.SetSession(&session);
    frame.SetUpdateMode(false);
    ASSERT_TRUE(frame.OpenSQL(QStringLiteral(
        "SELECT 1::integer AS I, -9999999999999999999999999999.999::numeric(31,3) AS D, "
        "0.0000000000000000000000000000001::numeric(31,31) AS F, "
        "TIMESTAMP '2024-02-29 12:34:56.123456' AS TS, TIMESTAMP '2024-02-29 12:34:56.5' AS H, "
        "'日本語𠮷'::varchar(10) AS J, ''::varchar(5) AS E, NULL::varchar(5) AS N, "
        "'\\x00ff41'::bytea AS B, .5::numeric(3,2) AS P")));
    ASSERT_EQ(frame.RowCount(), 1);
    // The time stamp with half a second is shown to three places as .500, while the one with
    // microseconds keeps all six. Binary data is shown as uppercase hex.
    const QStringList shown = {"1",
                               "-9999999999999999999999999999.999",
                               "0.0000000000000000000000000000001",
                               "2024-02-29 12:34:56.123456",
                               "2024-02-29 12:34:56.500",
                               "日本語𠮷",
                               "",
                               Option.ShowNull ? "(NULL)" : "",
                               "00FF41",
                               "0.50"};
    for (int c = 0; c < frame.FieldCount(); ++c)
        EXPECT_EQ(frame.DisplayText(0, c), shown[c]) << "column " << c;
    // The copied record is tab-separated and ends in CR LF. The empty text, the NULL and the
    // binary column are all copied as nothing, whatever ShowNull says.
    EXPECT_EQ(frame.RecordText({0}),
              QStringLiteral("1\t-9999999999999999999999999999.999\t"
                             "0.0000000000000000000000000000001\t2024-02-29 12:34:56.123456\t"
                             "2024-02-29 12:34:56.500\t日本語𠮷\t\t\t\t0.50\r\n"));
}

TEST_F(ResultFrameDb, rowsReadInBulkKeepEveryValueUnderEachBinding)
{
    // Several blocks of the driver and of the store, NULLs scattered in every column.
    const QString sql = QStringLiteral(
        "SELECT G, CASE WHEN G % 3 = 0 THEN NULL ELSE repeat('語', G % 5) || G END AS T, "
        "CASE WHEN G % 4 = 0 THEN NULL ELSE G * 1000000000000 END AS BIG, "
        "CASE WHEN G % 5 = 0 THEN NULL ELSE TIMESTAMP '2020-01-01 00:00:00' + G * INTERVAL "
        "'1 microsecond' END AS TS, (G * 0.5)::numeric(10,1) AS D "
        "FROM generate_series(1, 20000) G");
    // Each policy sets UTF-8 text, UTF-8 decimal and the maximum rows per block; the seven-row
    // block forces thousands of small reads.
    const TluBindPolicy policies[] = {{false, false, 2000}, {true, true, 2000}, {true, false, 7}};
    const QString null = Option.ShowNull ? QStringLiteral("(NULL)") : QString();
    for (const TluBindPolicy &policy : policies) {
        SCOPED_TRACE(testing::Message() << "utf8 " << policy.Utf8Text << policy.Utf8Decimal
                                        << ", block " << policy.MaxBlockRows);
        session.dmHiRDB->Connection.SetBindPolicy(policy);
        TfraData frame;
        frame.SetSession(&session);
        frame.SetUpdateMode(false);
        ASSERT_TRUE(frame.OpenSQL(sql));
        frame.FetchAll();
        ASSERT_EQ(frame.RowCount(), 20000);
        for (int r = 0; r < 20000; ++r) {
            const qint64 g = r + 1;
            // The microseconds are padded to six digits, trailing zeros are cut, and the text is
            // padded back to milliseconds. g=100000 gives ".1" and is shown ".100"; g=10 keeps
            // ".00001".
            const QString ts = QStringLiteral("2020-01-01 00:00:00.%1")
                                   .arg(g, 6, 10, QLatin1Char('0'))
                                   .replace(QRegularExpression(QStringLiteral("0+$")), "");
            const QStringList expected = {
                QString::number(g),
                g % 3 == 0 ? null : QString(g % 5, u'語') + QString::number(g),
                g % 4 == 0 ? null : QString::number(g * 1000000000000),
                g % 5 == 0 ? null : (ts.size() < 23 ? ts.leftJustified(23, u'0') : ts),
                QStringLiteral("%1.%2").arg(g / 2).arg(g % 2 * 5),
            };
            for (int c = 0; c < 5; ++c)
                ASSERT_EQ(frame.DisplayText(r, c), expected[c]) << "row " << r << " column " << c;
        }
        frame.Close();
    }
}

// With no key, each write must find its row by every column value, down to the microseconds and
// the 31-digit decimal.
TEST_F(ResultFrameDb, aRowIsEditedAndWrittenBackWhereItsValuesAreFinerThanMilliseconds)
{
    // No key: the row is found by every column as read, the time stamp's microseconds and
    // the DECIMAL's 31 digits included.
    session.ExecSQL(QStringLiteral(
        "CREATE TABLE SCOTT.LMRF_EXACT (ID INTEGER, TS TIMESTAMP(6), D DECIMAL(31,10), "
        "V VARCHAR(20))"));
    session.ExecSQL(QStringLiteral(
        "INSERT INTO SCOTT.LMRF_EXACT VALUES (1, '2024-02-29 12:34:56.123456', "
        "123456789012345678901.0123456789, '日本語'), (2, '2024-03-01 00:00:00.000001', "
        "-0.0000000001, NULL)"));
    session.ExecSQL(QStringLiteral("COMMIT"));
    TfraData frame;
    frame.SetSession(&session);
    frame.SetUpdateMode(true);
    ASSERT_TRUE(frame.OpenSQL(QStringLiteral("SELECT * FROM SCOTT.LMRF_EXACT ORDER BY ID")));
    ASSERT_TRUE(frame.Writable());

    frame.SetValue(0, 3, QStringLiteral("変更"));
    // Row 1's V starts as NULL, so this checks that a NULL column still matches the row.
    frame.SetValue(1, 3, QStringLiteral("set"));
    EXPECT_TRUE(frame.ApplyUpdates()) << prompter.messages.join(u'\n').toStdString();
    EXPECT_EQ(frame.DisplayText(0, 3), QStringLiteral("変更"));
    // The new row's V is never set and is read back as NULL.
    frame.InsertRow(2);
    frame.SetValue(2, 0, QStringLiteral("3"));
    frame.SetValue(2, 1, QStringLiteral("2024-03-02 01:02:03.654321"));
    frame.SetValue(2, 2, QStringLiteral("-99999999999999999999.9999999999"));
    EXPECT_TRUE(frame.ApplyUpdates()) << prompter.messages.join(u'\n').toStdString();
    // A row written before is changed again: it is found by its values as written.
    frame.SetValue(0, 0, QStringLiteral("10"));
    EXPECT_TRUE(frame.ApplyUpdates()) << prompter.messages.join(u'\n').toStdString();
    // The delete reaches the table with no further ApplyUpdates, since the readback no longer
    // holds ID 2.
    frame.DeleteRows({1});
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join(u'\n').toStdString();
    EXPECT_EQ(readBack(QStringLiteral("SELECT * FROM SCOTT.LMRF_EXACT ORDER BY ID")),
              (QStringList{"3|'2024-03-02 01:02:03.654321'|-99999999999999999999.9999999999|NULL",
                           "10|'2024-02-29 12:34:56.123456'|123456789012345678901.0123456789|'変更'"}));
}

// ApplyUpdates first reads the rest of the rows; Escape during that read stops it and nothing is
// written.
TEST_F(ResultFrameDb, escapeWhileTheRestIsReadForAWriteKeepsTheChangeUnwritten)
{
    InstallEscapeFilter();
    session.ExecSQL(QStringLiteral("CREATE TABLE SCOTT.LMRF_EXACT (ID INTEGER, V VARCHAR(20))"));
    session.ExecSQL(QStringLiteral(
        "INSERT INTO SCOTT.LMRF_EXACT SELECT G, 'R' || G FROM generate_series(1, 300000) G"));
    session.ExecSQL(QStringLiteral("COMMIT"));
    TfraData frame;
    frame.resize(800, 600);
    frame.show();
    frame.SetSession(&session);
    frame.SetUpdateMode(true);
    ASSERT_TRUE(frame.OpenSQL(QStringLiteral("SELECT * FROM SCOTT.LMRF_EXACT ORDER BY ID")));
    ASSERT_TRUE(frame.Writable());
    // Only the first block of the 300000 rows is read, so ApplyUpdates still has rows to fetch.
    ASSERT_FALSE(frame.AllFetched());
    frame.SetValue(0, 1, QStringLiteral("changed"));

    // A new block arriving in the model is taken as the sign that the read is running, and Escape
    // is sent to the grid at that point.
    const QMetaObject::Connection pressEscape =
        QObject::connect(frame.Grid()->model(), &QAbstractItemModel::rowsInserted, &frame, [&] {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(frame.Grid(), &esc);
        });
    EXPECT_FALSE(frame.ApplyUpdates());
    QObject::disconnect(pressEscape);
    EXPECT_EQ(prompter.messages,
              QStringList{"全行の読み込みが中断されたため、変更はまだ書き込まれていません。"});
    EXPECT_EQ(readBack(QStringLiteral("SELECT V FROM SCOTT.LMRF_EXACT WHERE ID = 1")),
              QStringList{"'R1'"});
    // The edit stays in the grid after the refusal, so the second ApplyUpdates can write it.
    EXPECT_EQ(frame.DisplayText(0, 1), QStringLiteral("changed"));

    // Asked again, it reads to the end and writes.
    prompter.messages.clear();
    EXPECT_TRUE(frame.ApplyUpdates()) << prompter.messages.join(u'\n').toStdString();
    EXPECT_EQ(readBack(QStringLiteral("SELECT V FROM SCOTT.LMRF_EXACT WHERE ID = 1")),
              QStringList{"'changed'"});
}

TEST_F(ResultFrameDb, aGridOfAMillionRowsScrollsToItsEnd)
{
    TfraData frame;
    frame.resize(800, 600);
    frame.show();
    frame.SetSession(&session);
    frame.SetUpdateMode(false);
    ASSERT_TRUE(frame.OpenSQL(QStringLiteral(
        "SELECT G AS ID, 'R' || G AS NAME, TIMESTAMP '2020-01-01 00:00:00' + G * INTERVAL "
        "'1 microsecond' AS TS FROM generate_series(1, 1000000) G")));
    QApplication::processEvents();
    // Opening reads only the first block.
    EXPECT_EQ(frame.RowCount(), TluDataModel::FetchBlock); // the first block only

    // The last-row button reads every row and moves the current cell to the last one.
    frame.findChild<QToolButton *>(QStringLiteral("btnLast"))->click();
    QApplication::processEvents();
    ASSERT_EQ(frame.RowCount(), 1000000);
    EXPECT_TRUE(frame.AllFetched());
    QTableView *grid = frame.Grid();
    EXPECT_EQ(grid->currentIndex().row(), 999999);
    EXPECT_EQ(grid->verticalScrollBar()->value(), grid->verticalScrollBar()->maximum());
    const int lastShown = grid->rowAt(grid->viewport()->height() - 2);
    // rowAt gives -1 when the point lies below the last row, so both results mean the grid is
    // scrolled to its end.
    EXPECT_TRUE(lastShown == 999999 || lastShown == -1) << lastShown;
    EXPECT_FALSE(grid->viewport()->grab().isNull()); // the last rows paint
    EXPECT_EQ(frame.DisplayText(999999, 0), QStringLiteral("1000000"));
    EXPECT_EQ(frame.DisplayText(999999, 1), QStringLiteral("R1000000"));
    // A million microseconds is exactly one second, and a whole second is shown with no fraction.
    EXPECT_EQ(frame.DisplayText(999999, 2), QStringLiteral("2020-01-01 00:00:01"));
    EXPECT_EQ(frame.DisplayText(123455, 2), QStringLiteral("2020-01-01 00:00:00.123456"));
    frame.Close();
}

// Escape stops FetchAll part way and keeps the rows read. A later FetchAll reads on from there,
// and running the statement again abandons the old read.
TEST_F(ResultFrameDb, readingEveryRowStopsAtEscapeWithTheRowsReadAndKeepsTheSessionBusy)
{
    InstallEscapeFilter();
    TfraData frame;
    frame.resize(800, 600);
    frame.show();
    frame.SetSession(&session);
    frame.SetUpdateMode(false);
    ASSERT_TRUE(frame.OpenSQL(
        QStringLiteral("SELECT G AS ID, 'R' || G AS NAME FROM generate_series(1, 300000) G")));
    QApplication::processEvents();

    // Escape arrives while the rows are read, once the first step is in: the grid keeps the
    // rows of the steps done.
    bool busyWhileReading = false;
    const QMetaObject::Connection pressEscape =
        QObject::connect(frame.Grid()->model(), &QAbstractItemModel::rowsInserted, &frame, [&] {
            // Whether the session has work is sampled inside the read, to check that the session
            // is busy while rows are fetched.
            busyWhileReading = SessionHasWork(&session);
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(frame.Grid(), &esc);
        });
    EXPECT_FALSE(frame.FetchAll());
    QObject::disconnect(pressEscape);
    EXPECT_TRUE(busyWhileReading);
    EXPECT_FALSE(SessionHasWork(&session));
    EXPECT_FALSE(frame.AllFetched());
    const int kept = frame.RowCount();
    // Escape comes only after a block beyond the first has arrived, so more than one block is
    // kept.
    EXPECT_GT(kept, TluDataModel::FetchBlock);
    EXPECT_LT(kept, 300000);
    // The last kept row holds ID kept, so the kept rows are the first ones with no gap.
    EXPECT_EQ(frame.DisplayText(kept - 1, 0), QString::number(kept));
    // A workbook is not written from part of the rows.
    QTimer::singleShot(0, &frame, [&] {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(frame.Grid(), &esc);
    });
    EXPECT_TRUE(frame.ExportToWorkbook().isEmpty());
    EXPECT_FALSE(frame.AllFetched());

    // Asked again, it reads on from there to the end.
    EXPECT_TRUE(frame.FetchAll());
    ASSERT_EQ(frame.RowCount(), 300000);
    EXPECT_EQ(frame.DisplayText(kept, 0), QString::number(kept + 1));
    EXPECT_EQ(frame.DisplayText(299999, 1), QStringLiteral("R300000"));

    // The statement run again while the rows are read: the new result is not read on.
    ASSERT_TRUE(frame.OpenSQL(
        QStringLiteral("SELECT G AS ID, 'R' || G AS NAME FROM generate_series(1, 300000) G")));
    QApplication::processEvents();
    bool reopened = false;
    const QMetaObject::Connection reopen =
        QObject::connect(frame.Grid()->model(), &QAbstractItemModel::rowsInserted, &frame, [&] {
            if (!reopened)
                QTimer::singleShot(0, &frame, [&] {
                    reopened = frame.OpenSQL(
                        QStringLiteral("SELECT G AS N FROM generate_series(1, 300000) G"));
                });
        });
    EXPECT_FALSE(frame.FetchAll());
    QObject::disconnect(reopen);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(frame.FieldName(0), QStringLiteral("N"));
    // The new result has only its first block, since the interrupted FetchAll does not read it on.
    EXPECT_EQ(frame.RowCount(), TluDataModel::FetchBlock);
    EXPECT_FALSE(SessionHasWork(&session));
    frame.Close();
}

} // namespace

namespace {

std::string statsLine(const TfraData &frame)
{
    // Without this pass the label would still show the previous selection.
    QApplication::processEvents(); // the line follows once per pass of the event loop
    const auto *line = frame.findChild<QLabel *>(QStringLiteral("lblSelectionStats"));
    return line ? line->text().toStdString() : "<no line>";
}

void clickCell(QTableView *grid, int row, int column, Qt::KeyboardModifiers modifiers = {})
{
    const QModelIndex i = grid->model()->index(row, column);
    // The cell is scrolled into view first, so its rectangle lies inside the viewport that
    // receives the click.
    grid->scrollTo(i);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, grid->visualRect(i).center());
}

// EMPNO < 8000 limits the rows to the 14 the statistics test expects.
const char *const kEmpQuery = "SELECT EMPNO, ENAME, HIREDATE, SAL, COMM FROM SCOTT.EMP "
                              "WHERE EMPNO < 8000 ORDER BY EMPNO";

} // namespace

// The line under the grid follows what the user selects: cells by click and Shift-click,
// whole columns, in either grid; numbers summed exactly, texts and dates compared as shown.
TEST_F(ResultFrameDb, theStatisticsLineFollowsTheSelection)
{
    TfraData frame;
    frame.resize(900, 600);
    frame.show();
    frame.SetSession(&session);
    frame.SetUpdateMode(false);
    ASSERT_TRUE(frame.OpenSQL(QString::fromLatin1(kEmpQuery)));
    ASSERT_EQ(frame.RowCount(), 14);
    QTableView *grid = frame.Grid();

    // SAL and COMM of SMITH, ALLEN, WARD, JONES, MARTIN.
    clickCell(grid, 0, 3);
    EXPECT_EQ(statsLine(frame),
              std::string("件数: 1  NULL: 0  種類: 1  最小: 800.00  最大: 800.00  "
                             "合計: 800.00  平均: 800"));
    // Rows 0 to 4 of SAL and COMM give 10 cells with 2 NULLs. The average is taken over the 8
    // values only: 10075.00 / 8 = 1259.375.
    clickCell(grid, 4, 4, Qt::ShiftModifier);
    EXPECT_EQ(statsLine(frame),
              std::string("件数: 10  NULL: 2  種類: 7  最小: 300.00  最大: 2975.00  "
                             "合計: 10075.00  平均: 1259.375"));

    clickCell(grid, 0, 4); // a plain click ends the Shift range
    grid->selectColumn(4); // COMM: mostly NULL
    // 14 cells with 10 NULLs; the mean of the 4 values is 2200 / 4 = 550.
    EXPECT_EQ(statsLine(frame),
              std::string("件数: 14  NULL: 10  種類: 4  最小: 0.00  最大: 1400.00  "
                             "合計: 2200.00  平均: 550"));
    grid->selectColumn(1);
    EXPECT_EQ(statsLine(frame),
              std::string("件数: 14  NULL: 0  種類: 14  最小: ADAMS  最大: WARD"));
    // ENAME and HIREDATE together: no sum, the values compare as shown.
    grid->selectionModel()->select(
        QItemSelection(grid->model()->index(0, 1), grid->model()->index(1, 2)),
        QItemSelectionModel::ClearAndSelect);
    // With text and dates mixed, the values compare as text, so "1990-12-17" is the least and
    // "SMITH" the greatest.
    EXPECT_EQ(statsLine(frame),
              std::string("件数: 4  NULL: 0  種類: 4  最小: 1990-12-17  最大: SMITH"));

    // The horizontal grid shows records as columns: SAL of the first three records.
    frame.SetVerticalShown(false);
    QTableView *across = frame.Grid();
    ASSERT_NE(across, grid);
    // In the horizontal grid, row 3 is SAL and columns 0 to 2 are the first three records: 800 +
    // 1600 + 1250 = 3650, and the mean is shown to six places as 1216.666667.
    across->selectionModel()->select(
        QItemSelection(across->model()->index(3, 0), across->model()->index(3, 2)),
        QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(statsLine(frame),
              std::string("件数: 3  NULL: 0  種類: 3  最小: 800.00  最大: 1600.00  "
                             "合計: 3650.00  平均: 1216.666667"));

    // An edited value counts as shown.
    frame.SetVerticalShown(true);
    grid->selectionModel()->select(
        QItemSelection(grid->model()->index(0, 3), grid->model()->index(2, 3)),
        QItemSelectionModel::ClearAndSelect);
    frame.Model()->SetEditable(true); // unwritten: Close drops it
    frame.SetValue(0, 3, QStringLiteral("1000.50"));
    // The edited 1000.50 replaces 800: 1000.50 + 1600 + 1250 = 3850.50, and 3850.50 / 3 = 1283.5.
    EXPECT_EQ(statsLine(frame),
              std::string("件数: 3  NULL: 0  種類: 3  最小: 1000.50  最大: 1600.00  "
                             "合計: 3850.50  平均: 1283.5"));

    frame.Close();
    // A closed frame leaves the line empty.
    EXPECT_EQ(statsLine(frame), "");
}

// A whole column of many rows: the first cells are counted and the line says so.
TEST_F(ResultFrameDb, theStatisticsOfAWholeLongColumnAreCappedWithANote)
{
    TfraData frame;
    frame.resize(600, 400);
    frame.show();
    frame.SetSession(&session);
    frame.SetUpdateMode(false);
    ASSERT_TRUE(frame.OpenSQL(QStringLiteral("SELECT G AS ID FROM generate_series(1, 150000) G")));
    ASSERT_TRUE(frame.FetchAll());
    ASSERT_EQ(frame.RowCount(), 150000);
    frame.Grid()->selectColumn(0);
    // The statistics stop after the first 100000 cells: 1 + … + 100000 = 5000050000, and the mean
    // of those cells is 50000.5. The note in parentheses says where the count stopped.
    EXPECT_EQ(statsLine(frame), std::string("件数: 100000  NULL: 0  種類: 100000  最小: 1  "
                                               "最大: 100000  合計: 5000050000  平均: 50000.5  "
                                               "(先頭100000セルまで)"));
    frame.Close();
}
