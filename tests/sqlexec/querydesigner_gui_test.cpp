/*
 * Drives the SQL window's query designer against a live database named by LUMARA_TEST_DSN. It
 * checks that tables put on the design yield joins, columns and statement text, that text in the
 * editor rebuilds the design, and that the built statements run. The fixture shows a main window,
 * logs on through the object list and keeps its session for setup statements. openDesigner opens
 * an SQL window from the menu and shows its pane, which each test then drives through pane methods
 * or through mouse and drop events on the diagram. Prompter messages are recorded so tests can
 * compare them.
 */
#include "app/fmain.h"
#include "base/globals.h"
#include "base/luregistry.h"
#include "base/startup.h"
#include "base/workspace.h"
#include "catalogue/fobject.h"
#include "catalogue/objectkinds.h"
#include "components/lumemo.h"
#include "components/lusub.h"
#include "platform/keychain.h"
#include "platform/textfile.h"
#include "session/dhirdb.h"
#include "components/checkmessage.h"
#include "sqlexec/fsql.h"
#include "sqlexec/ftablelist.h"
#include "sqlexec/rdata.h"
#include "sqlexec/sqldesign.h"
#include "sqltext/sqlformat.h"

#include "recordingprompter.h"
#include "sessionrows.h"
#include "tempenv.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QScopeGuard>
#include <QSplitter>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

// Converted once from the UTF-8 constant so that it compares equal to the messages the prompter
// records and the status label shows.
const QString kRefused = QString::fromUtf8(kDesignRefused);

// Every test is skipped when no DSN is set, so no window or session is built in that case.
class QueryDesignerDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (env("LUMARA_TEST_DSN").isEmpty())
            GTEST_SKIP() << "LUMARA_TEST_DSN is not set: the compatibility database is not running";
        // An in-memory secret store keeps the log-on from reaching the platform keychain.
        platform::setSecretStore(std::make_unique<platform::MemorySecretStore>());
        previous = SetPrompter(&prompter);
        // Check messages are collected in notices and always answered with mrOk, so no test blocks
        // on a box.
        SetCheckMessageHandler([this](const QString &text, int, QList<TluInputOption> &) {
            notices << text;
            return int(mrOk);
        });
        InitGlobals();
        main = new TfrmMain;
        main->resize(1440, 900); // a desktop's main window, not the test screen's first-start size
        main->show();
        InstallSqlWindows();
        // Logs on with the user, password and DSN taken from the environment; the returned object
        // list owns the session the tests use.
        objects = CreateObjectList(
            {env("LUMARA_TEST_USER"), env("LUMARA_TEST_PASSWORD"), env("LUMARA_TEST_DSN"), {}, {}});
        ASSERT_NE(objects, nullptr);
        session = &objects->Session();
    }
    void TearDown() override
    {
        // main stays null when SetUp skipped before creating it, so there is nothing to close.
        if (main) {
            // Every child window except the object list is closed before the main window is
            // deleted.
            for (QWidget *w : main->ChildWindows())
                if (w != objects)
                    w->close();
            delete main;
        }
        FreeGlobals();
        SetCheckMessageHandler(nullptr);
        // previous and main are both still null only when SetUp skipped before installing the
        // prompter; otherwise the earlier prompter is put back.
        if (previous || main)
            SetPrompter(previous);
        platform::setSecretStore(nullptr);
    }

    // The SQL window the menu opens (a closed one may linger until events run).
    TfrmSQL *openSqlWindow()
    {
        // Each trigger may add a window, so all children are walked and the last visible TfrmSQL
        // in ChildWindows order is taken; the result is null when none is visible.
        main->Action("ViewSQL")->trigger();
        TfrmSQL *last = nullptr;
        for (QWidget *w : main->ChildWindows())
            if (auto *f = qobject_cast<TfrmSQL *>(w); f && f->isVisible())
                last = f;
        return last;
    }

    // The window with its designer shown, on screen so that the pane has its real sizes.
    TfrmSQL *openDesigner()
    {
        TfrmSQL *w = openSqlWindow();
        if (!w)
            return nullptr;
        // The size is set and the window exposed before the designer is shown, so the splitter
        // sizes the tests read are the real ones.
        w->resize(900, 800);
        QTest::qWaitForWindowExposed(w);
        w->DesignButton()->click();
        return w;
    }

    // Reads the display data of one column in every row of the result grid's model; the list is
    // empty when the result has no rows.
    QStringList resultColumn(TfrmSQL *w, int column)
    {
        QStringList values;
        QAbstractItemModel *model = w->DataFrame()->Grid()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            values << model->index(r, column).data().toString();
        return values;
    }

    void exec(const QString &sql)
    {
        // Each setup statement is committed at once so the rows and tables it makes are seen by
        // the statements the SQL window runs.
        session->ExecSQL(sql);
        session->ExecSQL("COMMIT");
    }
    void dropQuietly(const QString &sql)
    {
        // A failing DROP for an object that is absent is rolled back so the session can run the
        // next statement.
        try {
            exec(sql);
        } catch (const ELuError &) {
            session->ExecSQL("ROLLBACK");
        }
    }
    // Rows come back with their column values joined by '|', as in "1|一".
    QStringList readBack(const QString &sql) { return SessionRows(*session, sql); }

    TempEnvironment tempEnv;
    RecordingPrompter prompter;
    QStringList notices;
    TluPrompter *previous = nullptr;
    TfrmMain *main = nullptr;
    TfrmObject *objects = nullptr;
    HiRDBSession *session = nullptr;
};

} // namespace

// EMP and DEPT are joined by their foreign key, the statement is built from the grid, and a self
// join on EMP is then switched from inner to left outer.
TEST_F(QueryDesignerDb, tablesWithAForeignKeyAreJoinedAndTheBuiltStatementRuns)
{
    TfrmSQL *w = openDesigner();
    ASSERT_NE(w, nullptr);
    TluSQLDesign *pane = w->DesignPane();
    ASSERT_TRUE(pane->isVisible());
    EXPECT_EQ(w->findChild<QGraphicsView *>("SQLDesign"), pane->Diagram());
    EXPECT_EQ(pane->objectName(), "pnlBuild");

    w->AddDesignTables({"SCOTT.EMP", "SCOTT.DEPT"});
    const TluQueryDesign &d = pane->Design();
    ASSERT_EQ(d.Tables.size(), 2);
    EXPECT_TRUE(d.Tables[0].Columns.contains("ENAME"));
    EXPECT_TRUE(d.Tables[1].Columns.contains("DNAME"));
    // fk_emp_dept gives the join; the key of EMP on itself does not join the table to itself.
    ASSERT_EQ(d.Joins.size(), 1);
    // The join is written as left table index, right table index, left column, right column and
    // kind.
    EXPECT_EQ(d.Joins[0], (TluDesignJoin{0, 1, "DEPTNO", "DEPTNO", jkInner}));

    pane->ToggleColumn(0, "ENAME");
    pane->ToggleColumn(1, "DNAME");
    ASSERT_EQ(pane->ColumnGrid()->rowCount(), 3); // two columns and the row for a new one
    // Column 3 of the grid is the sort; this text selects sortAsc for the first field.
    pane->ColumnGrid()->item(0, 3)->setText(QStringLiteral("昇順"));
    EXPECT_EQ(pane->Design().Fields[0].Sort, sortAsc);

    // The expected text goes through FormatSQL with the same option as the designer, so only
    // content is compared. The inner join appears as a WHERE condition.
    const QString expected = FormatSQL("SELECT SCOTT.EMP.ENAME, SCOTT.DEPT.DNAME\n"
                                       "FROM SCOTT.EMP, SCOTT.DEPT\n"
                                       "WHERE SCOTT.EMP.DEPTNO = SCOTT.DEPT.DEPTNO\n"
                                       "ORDER BY SCOTT.EMP.ENAME",
                                       Option.Format);
    EXPECT_EQ(w->Editor()->text(), expected);

    w->actExecExecute();
    const QStringList names = resultColumn(w, 0);
    // An empty result would mean the statement failed, so the recorded messages are printed.
    ASSERT_FALSE(names.isEmpty()) << prompter.messages.join('\n').toStdString();
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted);

    // A second EMP is the manager (its own key, one way round); the president has none, so
    // only the outer join keeps him.
    pane->RemoveTable(1);
    // Adding a table already on the design gives it an alias with a "_2" suffix.
    w->AddDesignTables({"SCOTT.EMP"});
    ASSERT_EQ(pane->Design().Tables.size(), 2);
    EXPECT_EQ(pane->Design().Tables[1].Alias, "EMP_2");
    // EMP_2 is joined to EMP by EMP.MGR = EMP_2.EMPNO, so each employee row is paired with its
    // manager's row.
    ASSERT_EQ(pane->Design().Joins, (QList<TluDesignJoin>{{0, 1, "MGR", "EMPNO", jkInner}}));
    pane->ToggleColumn(1, "ENAME");
    // Row 0 of the grid is still EMP's ENAME after DEPT and its field went, so the criterion below
    // filters EMP rather than EMP_2.
    ASSERT_EQ(pane->Design().Fields[0].Expression, "SCOTT.EMP.ENAME");
    // Column 6 is the criterion. KING's MGR is empty, so the inner join gives no row and the left
    // join keeps him with a NULL manager.
    pane->ColumnGrid()->item(0, 6)->setText("= 'KING'");
    w->actExecExecute();
    EXPECT_TRUE(resultColumn(w, 0).isEmpty());
    pane->SetJoinKind(0, jkLeft);
    EXPECT_TRUE(w->Editor()->text().contains("LEFT OUTER JOIN"))
        << w->Editor()->text().toStdString();
    w->actExecExecute();
    EXPECT_EQ(resultColumn(w, 0), QStringList{"KING"});
}

// Text from files and typing becomes the design; a design edit rewrites only the first statement,
// and text the designer cannot show is refused.
TEST_F(QueryDesignerDb, wholeTextChangesRebuildTheDesignAndTextItCannotShowIsRefused)
{
    TfrmSQL *w = openDesigner();
    ASSERT_NE(w, nullptr);
    TluSQLDesign *pane = w->DesignPane();
    const QString good = tempEnv.path() + "/good.sql";
    const QString bad = tempEnv.path() + "/bad.sql";
    // The file holds two statements split by a line holding only ';'; only the first one feeds the
    // design.
    ASSERT_TRUE(platform::writeTextFile(
        good,
        "SELECT E.ENAME, D.DNAME AS DEPT\nFROM SCOTT.EMP E, SCOTT.DEPT D\n"
        "WHERE E.DEPTNO = D.DEPTNO AND E.SAL > 1000\nORDER BY DEPT DESC\n;\nSELECT 1 FROM X\n"));
    ASSERT_TRUE(platform::writeTextFile(
        bad, "SELECT ENAME FROM SCOTT.EMP UNION SELECT DNAME FROM SCOTT.DEPT\n"));

    w->AppendFiles({good}, true);
    const TluQueryDesign d = pane->Design();
    ASSERT_EQ(d.Tables.size(), 2) << prompter.messages.join('\n').toStdString();
    EXPECT_EQ(d.Tables[0].Alias, "E");
    // LOC is not in the statement, so it shows that the column list is read from the database.
    EXPECT_TRUE(d.Tables[1].Columns.contains("LOC")) << "columns come from the dictionary";
    // E.DEPTNO = D.DEPTNO becomes the join, while E.SAL > 1000 stays a plain condition.
    EXPECT_EQ(d.Joins, (QList<TluDesignJoin>{{0, 1, "DEPTNO", "DEPTNO", jkInner}}));
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_TRUE(pane->ColumnChecked(0, "ENAME"));
    EXPECT_FALSE(pane->ColumnChecked(0, "SAL"));

    // An edit of the design rewrites the first statement; those after its separator stay.
    pane->ToggleColumn(0, "SAL");
    EXPECT_TRUE(w->Editor()->text().endsWith("\n;\nSELECT 1 FROM X\n"))
        << w->Editor()->text().toStdString();
    EXPECT_TRUE(w->Editor()->text().startsWith("SELECT")) << w->Editor()->text().toStdString();
    const TluQueryDesign withSal = pane->Design();
    // Reading the file again and adding SAL once more gives a design equal to the one built by
    // editing, so text and design agree both ways.
    w->AppendFiles({good}, true);
    pane->ToggleColumn(0, "SAL");
    ASSERT_EQ(pane->Design(), withSal);
    // The reload and the toggle leave a single undo step, which brings back the file's first
    // statement.
    w->Editor()->undo();
    EXPECT_TRUE(w->Editor()->text().startsWith("SELECT E.ENAME, D.DNAME AS DEPT\n"))
        << "one undo step";

    w->AppendFiles({bad}, true);
    // UNION cannot be shown as one design, so the refusal comes through the prompter as a box.
    EXPECT_EQ(prompter.messages, QStringList{kRefused});
    EXPECT_EQ(pane->Design(), withSal) << "the design stays as it was";

    // Typing rebuilds after a pause and reports on the pane, without a box.
    prompter.messages.clear();
    w->Editor()->setText("SELECT * FROM SCOTT.DEPT WHERE (");
    // One second is waited for the rebuild after typing; a text with an open parenthesis is
    // reported on the status label and the prompter stays silent.
    QTest::qWait(1000);
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_EQ(pane->StatusLabel()->text(), kRefused);
    w->Editor()->setText("SELECT DNAME FROM SCOTT.DEPT");
    QTest::qWait(1000);
    // A readable text clears the status label again.
    EXPECT_EQ(pane->StatusLabel()->text(), QString());
    ASSERT_EQ(pane->Design().Tables.size(), 1);
    EXPECT_EQ(pane->Design().Tables[0].Name, "SCOTT.DEPT");
    EXPECT_EQ(w->Editor()->text(), "SELECT DNAME FROM SCOTT.DEPT")
        << "reading never rewrites the text";

    // A separator line inside a literal is literal text: the design stands for the whole first
    // statement, and an edit of it keeps the literal and the statement after the separator.
    const QString literal = tempEnv.path() + "/literal.sql";
    ASSERT_TRUE(platform::writeTextFile(
        literal, "SELECT DNAME FROM SCOTT.DEPT WHERE LOC <> 'a\n;\nb'\n;\nSELECT 1 FROM X\n"));
    prompter.messages.clear();
    w->AppendFiles({literal}, true);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('\n').toStdString();
    ASSERT_EQ(pane->Design().Tables.size(), 1);
    pane->ToggleColumn(0, "LOC");
    const QString edited = w->Editor()->text();
    EXPECT_TRUE(edited.contains("'a\n;\nb'")) << edited.toStdString();
    EXPECT_TRUE(edited.endsWith("\n;\nSELECT 1 FROM X\n")) << edited.toStdString();
    // The trailing statement appears once, so the literal's inner separator was not taken for a
    // statement boundary.
    EXPECT_EQ(edited.count("SELECT 1 FROM X"), 1) << edited.toStdString();
}

// Tables come onto the diagram from an object-list drop, a column row is clicked into the field
// list, a drag between two columns makes a join, and the delete action removes a table.
TEST_F(QueryDesignerDb, theDiagramJoinsByDraggingAndTablesComeFromTheObjectList)
{
    TfrmSQL *w = openDesigner();
    ASSERT_NE(w, nullptr);
    TluSQLDesign *pane = w->DesignPane();
    const QString connect = w->ObjectList()->SessionText();

    // Dropped from the object list: tables and views of this session only.
    QMimeData data;
    // Of the four entries, the index and the table of another connection are passed over, leaving
    // SALGRADE and then EMP in order.
    data.setData(kWorkSpaceMimeType,
                 WorkSpaceDragData({{okTable, "SALGRADE", "SCOTT", "SALGRADE", connect},
                                    {okIndex, "PK_DEPT", "SCOTT", "PK_DEPT", connect},
                                    {okTable, "EMP", "SCOTT", "EMP", "OTHER @ ELSEWHERE"},
                                    {okTable, "EMP", "SCOTT", "EMP", connect}}));
    QWidget *viewport = pane->Diagram()->viewport();
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    ASSERT_EQ(pane->Design().Tables.size(), 2);
    EXPECT_EQ(pane->Design().Tables[0].Name, "SCOTT.SALGRADE");
    EXPECT_EQ(pane->Design().Tables[1].Name, "SCOTT.EMP");
    // SALGRADE and EMP have no foreign key between them, so no join is made on drop.
    EXPECT_TRUE(pane->Design().Joins.isEmpty());
    // Pending events are run so the boxes are laid out before ColumnPoint reads row positions in
    // viewport coordinates.
    QApplication::processEvents();

    // A click on a column's row puts it in the statement; a drag to another box's column joins.
    const QPoint sal = pane->ColumnPoint(1, "SAL");
    const QPoint losal = pane->ColumnPoint(0, "LOSAL");
    QTest::mouseClick(viewport, Qt::LeftButton, {}, sal);
    QTest::qWait(50);
    ASSERT_EQ(pane->Design().Fields.size(), 1);
    EXPECT_EQ(pane->Design().Fields[0].Expression, "SCOTT.EMP.SAL");

    QTest::mousePress(viewport, Qt::LeftButton, {}, sal);
    // Five moves step from SAL toward LOSAL; with sal (10,100) and losal (210,40), step 1 lands at
    // (50,88) and step 5 at losal. Each move carries the held left button.
    for (int step = 1; step <= 5; ++step) {
        const QPoint p = sal + (losal - sal) * step / 5;
        QMouseEvent move(QEvent::MouseMove, p, viewport->mapToGlobal(p), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, losal);
    QTest::qWait(50);
    ASSERT_EQ(pane->Design().Joins.size(), 1);
    // The join runs from the box the drag began in (EMP, index 1) to the box it ended in
    // (SALGRADE, index 0).
    EXPECT_EQ(pane->Design().Joins[0], (TluDesignJoin{1, 0, "SAL", "LOSAL", jkInner}));
    EXPECT_EQ(pane->Design().Fields.size(), 1) << "the drag toggled nothing";

    // テーブル削除 takes the selected table with its join and grid rows.
    pane->SelectTable(1);
    w->findChild<QAction *>("actDelTable")->trigger();
    ASSERT_EQ(pane->Design().Tables.size(), 1);
    EXPECT_TRUE(pane->Design().Joins.isEmpty());
    EXPECT_TRUE(pane->Design().Fields.isEmpty());
    // With no field left, the statement selects every column of the table that remains.
    EXPECT_EQ(w->Editor()->text(), FormatSQL("SELECT *\nFROM SCOTT.SALGRADE", Option.Format));
}

// The designer's splitter sizes and shown state are written under GUI\EXECSQL when the window
// closes and are used when the next one opens.
TEST_F(QueryDesignerDb, thePaneLayoutIsKeptInTheSettings)
{
    TfrmSQL *w = openDesigner();
    ASSERT_NE(w, nullptr);
    QSplitter *outer = w->SqlPanelSplitter();
    // room is the height shared by the two parts of the outer splitter; with room 800 the checks
    // below expect 600, 400 and 200. The tolerance of 8 allows for splitter handles.
    const int room = outer->sizes()[0] + outer->sizes()[1];
    // Shown: three quarters for the SQL panel, half of the room for the pane.
    EXPECT_NEAR(outer->sizes()[0], room * 3 / 4, 8);
    EXPECT_NEAR(w->BuildSplitter()->sizes()[0], room / 2, 8);
    EXPECT_NEAR(w->DesignPane()->Splitter()->sizes()[0], room / 4, 8);

    // The second size is the remainder, so the total stays the same and the 250 is kept as set.
    w->BuildSplitter()->setSizes(
        {250, w->BuildSplitter()->sizes()[0] + w->BuildSplitter()->sizes()[1] - 250});
    w->close();
    QApplication::processEvents();
    ASSERT_TRUE(Registry->OpenKey("GUI\\EXECSQL", false));
    EXPECT_TRUE(Registry->ReadBoolDef("ShowBuild", false));
    EXPECT_EQ(Registry->ReadIntegerDef("BuildHeight", -1), 250);
    Registry->CloseKey();

    TfrmSQL *again = openSqlWindow();
    ASSERT_NE(again, nullptr);
    again->resize(900, 800);
    QTest::qWaitForWindowExposed(again);
    EXPECT_TRUE(again->DesignButton()->isChecked());
    EXPECT_TRUE(again->DesignPane()->isVisible());

    // Hidden, the SQL panel gives the pane's height back.
    const int sqlBefore = again->SqlPanelSplitter()->sizes()[0];
    const int pane = again->BuildSplitter()->sizes()[0];
    again->DesignButton()->click();
    EXPECT_FALSE(again->DesignPane()->isVisible());
    // Hiding the pane shrinks the SQL panel by the pane's height, so the grid below gets that
    // height back.
    EXPECT_NEAR(again->SqlPanelSplitter()->sizes()[0], sqlBefore - pane, 8);
    again->close();
    QApplication::processEvents();
    ASSERT_TRUE(Registry->OpenKey("GUI\\EXECSQL", false));
    EXPECT_FALSE(Registry->ReadBoolDef("ShowBuild", true));
    Registry->CloseKey();
}

// A fresh table is picked from the table list dialog and used to build and run INSERT, UPDATE and
// CREATE VIEW.
TEST_F(QueryDesignerDb, aTableFromThePickerTakesEachKindOfStatementThatThenRuns)
{
    TfrmSQL *w = openDesigner();
    ASSERT_NE(w, nullptr);
    TluSQLDesign *pane = w->DesignPane();
    // The process id in the name keeps concurrent runs from touching each other's table.
    const QString table = "LMQD" + QString::number(QCoreApplication::applicationPid());
    const QString view = table + "_V";
    // Leftovers of an earlier run are dropped first; the view goes before the table it reads.
    dropQuietly("DROP VIEW SCOTT." + view);
    dropQuietly("DROP TABLE SCOTT." + table);
    exec("CREATE TABLE SCOTT." + table + " (ID INTEGER, NAME VARCHAR(20))");
    const auto cleanup = qScopeGuard([&] {
        dropQuietly("DROP VIEW SCOTT." + view);
        dropQuietly("DROP TABLE SCOTT." + table);
    });

    // テーブル追加: the picker lists the owner's tables; the one chosen comes onto the diagram.
    QString caption;
    // The timer fires once the picker's modal loop runs. The list is filtered to the one table and
    // an item is selected only when exactly one remains, so a wrong filter leaves nothing chosen.
    QTimer::singleShot(0, [&] {
        auto *picker = qobject_cast<TfrmTableList *>(QApplication::activeModalWidget());
        if (!picker)
            return;
        caption = picker->windowTitle();
        picker->SetSearch(table);
        picker->Refill();
        auto *list = picker->findChild<QListWidget *>();
        if (list && list->count() == 1)
            list->item(0)->setSelected(true);
        picker->accept();
    });
    w->findChild<QAction *>("actInsTable")->trigger();
    EXPECT_TRUE(caption.startsWith(QStringLiteral("表の選択 - "))) << caption.toStdString();
    ASSERT_EQ(pane->Design().Tables.size(), 1);
    EXPECT_EQ(pane->Design().Tables[0].Name, "SCOTT." + table);
    // The columns come in the table's own order.
    EXPECT_EQ(pane->Design().Tables[0].Columns, (QStringList{"ID", "NAME"}));

    // INSERT names its columns bare and takes the values from the grid.
    pane->KindBox()->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, so the signal the pane listens to is emitted
    // by hand.
    emit pane->KindBox()->activated(1);
    ASSERT_EQ(pane->Design().Kind, skInsert);
    pane->ToggleColumn(0, "ID");
    pane->ToggleColumn(0, "NAME");
    // Column 7 holds the value; row 0 is ID and row 1 is NAME, in the order they were toggled.
    pane->ColumnGrid()->item(0, 7)->setText("1");
    pane->ColumnGrid()->item(1, 7)->setText(QStringLiteral("'一'"));
    EXPECT_EQ(
        w->Editor()->text(),
        FormatSQL("INSERT INTO SCOTT." + table + " (ID, NAME)\nVALUES (1, '一')", Option.Format));
    w->actExecExecute();
    EXPECT_EQ(readBack("SELECT ID, NAME FROM SCOTT." + table), QStringList{QStringLiteral("1|一")});

    // UPDATE keeps the rows; a condition picks the row.
    pane->SetKind(skUpdate);
    pane->ColumnGrid()->item(1, 7)->setText(QStringLiteral("'二'"));
    // With the criterion "= 1" on ID, only the row just inserted is updated.
    pane->ColumnGrid()->item(0, 6)->setText("= 1");
    w->actExecExecute();
    EXPECT_EQ(readBack("SELECT ID, NAME FROM SCOTT." + table), QStringList{QStringLiteral("1|二")});

    // CREATE VIEW qualifies the columns again and takes the name from the bar.
    pane->SetKind(skCreateView);
    auto *name = pane->findChild<QLineEdit *>("txtViewName");
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(name->isVisible());
    name->setText("SCOTT." + view);
    // setText does not emit editingFinished, so it is emitted to make the pane take the view name.
    emit name->editingFinished();
    EXPECT_TRUE(w->Editor()->text().startsWith("CREATE VIEW SCOTT." + view))
        << w->Editor()->text().toStdString();
    w->actExecExecute();
    EXPECT_EQ(readBack("SELECT NAME FROM SCOTT." + view), QStringList{QStringLiteral("二")})
        << prompter.messages.join('\n').toStdString();
}
