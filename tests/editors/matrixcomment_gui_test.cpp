/*
 * Exercises the matrix and comment-check windows against a live session, including their clipboard
 * and workbook output. SetUp logs on and recreates two demo functions. Their bodies mix block
 * comments, line comments and a block comment spread over lines, and one hides -- inside a string.
 * SetUp also routes the workbook save chooser to a temporary directory and records each proposed
 * name. Saved workbooks are read back through readWithOpenpyxl, which reports each cell's value
 * and type.
 */
#include "app/fmain.h"
#include "catalogue/fmatrix.h"
#include "catalogue/fobject.h"
#include "catalogue/objectkinds.h"
#include "components/lufrozengrid.h"
#include "components/lumemo.h"
#include "editors/fcomment.h"
#include "editors/ftable.h"

#include "mainwindowfixture.h"
#include "objectlistrows.h"
#include "openpyxlreader.h"
#include "qtprint.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class MatrixAndComment : public MainWindowFixture<YesPrompter>
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // On a skip or fatal failure list stays null, so TearDown drops nothing.
        if (IsSkipped() || HasFatalFailure())
            return;
        InstallTableWindow();
        list = logOn();
        dropDemo();
        // The body holds two block comments on one line, a line comment after code, and a block
        // comment over three lines. A test below expects each of these lines listed.
        list->Session().ExecSQL(
            "CREATE FUNCTION SCOTT.LU_CMT_F() RETURNS BOOLEAN LANGUAGE plpgsql AS $$\n"
            "BEGIN\n  /* a */ /* b */\n  RETURN 1\n= 1; -- 'x'\n  /* open\n  inside\n  */\n"
            "END $$");
        // Here -- appears only inside a string literal, so this function shows no comment lines.
        list->Session().ExecSQL("CREATE FUNCTION SCOTT.LU_CMT_G() RETURNS INTEGER LANGUAGE "
                                "plpgsql AS $$ BEGIN RETURN '--'; END $$");
        list->Session().ExecSQL("COMMIT");
        // The chooser records the proposed name and answers book1.xlsx, book2.xlsx and so on in
        // the temporary directory, numbered by the count of proposals so far.
        SetWorkbookFileChooser([this](const QString &proposed) {
            proposedFiles << proposed;
            return out.filePath(QString("book%1.xlsx").arg(proposedFiles.size()));
        });
        Option.PasteDialog = false;
        Option.PasteColumn = 1;
    }
    void TearDown() override
    {
        // Cleared first, so the chooser no longer holds the lambda that captures this fixture.
        SetWorkbookFileChooser(nullptr);
        if (main && list)
            dropDemo();
        MainWindowFixture::TearDown();
    }
    void dropDemo()
    {
        // LU_CMT_H has two overloads, so each is dropped by its argument types. Errors for absent
        // functions are swallowed, and COMMIT follows each attempt.
        for (const char *f : {"LU_CMT_F", "LU_CMT_G", "LU_CMT_H(INTEGER)", "LU_CMT_H(INTEGER, VARCHAR)"}) {
            try {
                list->Session().ExecSQL(QString("DROP FUNCTION SCOTT.") + f);
            } catch (const std::exception &) {
            }
            list->Session().ExecSQL("COMMIT");
        }
    }
    static int rowOf(const QList<QStringList> &grid, const QString &name)
    {
        // Rows 0 and 1 are headers, so the search starts at row 2 in column 0 and returns -1 when
        // the name is absent.
        for (int r = 2; r < grid.size(); ++r)
            if (grid[r][0] == name)
                return r;
        return -1;
    }
    static int columnOf(const QList<QStringList> &grid, const QString &name)
    {
        // Columns 0 and 1 hold row headers, so names are searched in row 0 from column 2 on.
        for (int c = 2; c < grid[0].size(); ++c)
            if (grid[0][c] == name)
                return c;
        return -1;
    }

    TfrmObject *list = nullptr;
    // Receives the exported workbooks and is removed along with the fixture.
    QTemporaryDir out;
    // Names proposed by the windows in call order; the size numbers the next file.
    QStringList proposedFiles;
};

TEST_F(MatrixAndComment, matrixPagesAndTheirWorkbook)
{
    SelectListRows(list, {"SCOTT"}, {"EMP", "DEPT", "V_EMP"});
    list->RunObjectAction("ObjectMatrix");
    TfrmMatrix *form = FindChildWindow<TfrmMatrix>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "マトリックス表 - " + list->Session().Caption());
    EXPECT_EQ(form->PageCaption(), "OBJECT＼被参照");

    QList<QStringList> grid = form->GridTexts();
    ASSERT_GE(grid.size(), 5);
    // Name and schema are joined by a tab and compared as UTF-8 bytes, so the order follows byte
    // values rather than locale.
    for (int c = 3; c < grid[0].size(); ++c) // ascending byte order of name and schema
        EXPECT_LT((grid[0][c - 1] + '\t' + grid[1][c - 1]).toUtf8(),
                  (grid[0][c] + '\t' + grid[1][c]).toUtf8());
    // Rows are looked up by name, since their order is not asserted.
    const int emp = rowOf(grid, "EMP"), dept = rowOf(grid, "DEPT"), vemp = rowOf(grid, "V_EMP");
    ASSERT_TRUE(emp > 0 && dept > 0 && vemp > 0);
    EXPECT_EQ(grid[emp][1], "SCOTT");
    // ○ marks a reference between the row object and the column object. The view is marked for
    // both tables, and the trigger and foreign key for EMP; DEPT has no mark under the trigger.
    EXPECT_EQ(grid[emp][columnOf(grid, "V_EMP")], "○");
    EXPECT_EQ(grid[dept][columnOf(grid, "V_EMP")], "○");
    EXPECT_EQ(grid[emp][columnOf(grid, "TRG_EMP_SAL")], "○");
    EXPECT_EQ(grid[emp][columnOf(grid, "FK_EMP_DEPT")], "○"); // constraints count here
    EXPECT_EQ(grid[dept][columnOf(grid, "TRG_EMP_SAL")], "");

    // Scrolled to the far right and bottom, the header rows and columns still show.
    auto *frozen = qobject_cast<TluFrozenGrid *>(form->grdMatrix);
    ASSERT_NE(frozen, nullptr);
    // The window is shrunk and events are processed, so the resize and then the scroll to both
    // maxima take effect before hit-testing.
    form->SubWindow()->resize(640, 480);
    QApplication::processEvents();
    frozen->horizontalScrollBar()->setValue(frozen->horizontalScrollBar()->maximum());
    frozen->verticalScrollBar()->setValue(frozen->verticalScrollBar()->maximum());
    QApplication::processEvents();
    // The top-left visible body cell must lie past the two header rows and columns, and the frozen
    // top, left and corner views must line up with it.
    const QModelIndex first = frozen->indexAt(QPoint(1, 1));
    ASSERT_TRUE(first.row() >= 2 && first.column() >= 2)
        << first.row() << "," << first.column() << " in " << frozen->viewport()->width() << "x"
        << frozen->viewport()->height();
    EXPECT_EQ(frozen->TopView()->indexAt(QPoint(1, 1)).row(), 0);
    EXPECT_EQ(frozen->TopView()->indexAt(QPoint(1, 1)).column(), first.column());
    EXPECT_EQ(frozen->LeftView()->indexAt(QPoint(1, 1)).row(), first.row());
    EXPECT_EQ(frozen->LeftView()->indexAt(QPoint(1, 1)).column(), 0);
    // The corner covers exactly the two header rows and the two header columns.
    EXPECT_EQ(frozen->CornerView()->height(), frozen->rowHeight(0) + frozen->rowHeight(1));
    EXPECT_EQ(frozen->CornerView()->width(), frozen->columnWidth(0) + frozen->columnWidth(1));

    form->pagMatrix->setCurrentIndex(1); // OBJECT＼参照: only the view refers to anything
    grid = form->GridTexts();
    ASSERT_EQ(grid.size(), 3);
    EXPECT_EQ(grid[2][0], "V_EMP");
    // The columns hold only the two referenced tables, in sorted order.
    EXPECT_EQ(grid[0].mid(2), QStringList({"DEPT", "EMP"}));
    EXPECT_EQ(grid[2].mid(2), QStringList({"○", "○"}));

    form->pagMatrix->setCurrentIndex(2); // 項目＼表
    grid = form->GridTexts();
    // On this page row 1 holds the table names, so columnOf is given that row alone; it still
    // skips the first two columns.
    const int empColumn = columnOf(QList<QStringList>{grid[1]}, "EMP");
    ASSERT_GT(empColumn, 0);
    int empno = -1;
    for (int r = 2; r < grid.size(); ++r)
        if (grid[r][0] == "EMPNO")
            empno = r;
    ASSERT_GT(empno, 0);
    EXPECT_EQ(grid[empno][empColumn], "◎");
    EXPECT_EQ(grid[empno][columnOf(QList<QStringList>{grid[1]}, "V_EMP")], "○");

    // Comma output quotes the type texts that hold a comma.
    form->actCopyExecute();
    const QString copied = QGuiApplication::clipboard()->text();
    // DECIMAL(7,2) holds a comma, so it must arrive in double quotes between the separators.
    EXPECT_TRUE(copied.contains(",\"DECIMAL(7,2)\",")) << copied.toStdString();

    // The workbook: the form widened, blocks of 0 rows counted as 1, texts as text.
    Option.ExcelFormMatrix = qEnvironmentVariable("LUMARA_SOURCE_DIR") +
                             "/resources/xlsdef/lumatrix.xlsx";
    Option.ExcelMatrixRow = 0;
    Option.ExcelMatrixCol = 30;
    form->actExcelExecute();
    EXPECT_EQ(prompter.messages.takeLast(), "ファイルが出力されました。");
    ASSERT_EQ(proposedFiles.size(), 1);
    // The window proposes a name ending in MATRIX.xlsx, and the chooser replaces it with
    // book1.xlsx.
    EXPECT_TRUE(proposedFiles[0].endsWith("MATRIX.xlsx")) << proposedFiles[0].toStdString();
    const QJsonObject report = readWithOpenpyxl(out.filePath("book1.xlsx"));
    const QString sheet = "マトリックス表";
    EXPECT_EQ(cellReport(report, sheet, "A1")["v"].toString(), "項目＼表");
    EXPECT_EQ(cellReport(report, sheet, "A" + QString::number(empno + 1))["v"].toString(),
              "EMPNO");
    // Grid row r maps to sheet row r + 1 and grid column c to letter A + c. This holds only while
    // the column stays within A to Z.
    const QString empCell = QString(QChar('A' + empColumn)) + QString::number(empno + 1);
    EXPECT_EQ(cellReport(report, sheet, empCell)["v"].toString(), "◎");
    // Type s means the mark is stored as a string cell.
    EXPECT_EQ(cellReport(report, sheet, empCell)["t"].toString(), "s");
}

TEST_F(MatrixAndComment, commentCheckListsCommentLinesAndWritesThem)
{
    SelectListRows(list, {"SCOTT"}, {"LU_CMT_F", "LU_CMT_G"});
    list->RunObjectAction("ObjectComment");
    TfrmComment *form = FindChildWindow<TfrmComment>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "コメントチェック - " + list->Session().Caption());
    QStringList texts;
    // The name appears only on a function's first row. Each row's text is the source line holding
    // a comment, trimmed.
    for (const CommentRow &r : form->Rows())
        texts << r.Name + "|" + r.Text.trimmed();
    // Each line of a block comment gets its own row. The -- inside LU_CMT_G's string doesn't
    // count, so that function gets one placeholder row.
    EXPECT_EQ(texts, QStringList({"LU_CMT_F|/* a */ /* b */", "|/* a */ /* b */", "|= 1; -- 'x'",
                                  "|/* open", "|inside", "|*/",
                                  "LU_CMT_G|（コメントはありません）"}));
    // Row 4, the line inside the open block, already starts within a comment. The placeholder row
    // carries - as its line number.
    EXPECT_EQ(form->Rows()[4].StartsInBlock, true);
    EXPECT_EQ(form->Rows().last().LineNo, "-");
    // The comment column takes the room left beside the others, also after a resize.
    for (const QSize size : {QSize(720, 480), QSize(1000, 500)}) {
        form->resize(size);
        QApplication::processEvents();
        const int others = form->grdComment->columnWidth(0) + form->grdComment->columnWidth(1) +
                           form->grdComment->columnWidth(2);
        // Allowing two pixels for the frame, column 3 and the first three columns together must
        // fill the viewport, and column 3 stays wider than 200 at both sizes.
        EXPECT_GE(form->grdComment->columnWidth(3) + others,
                  form->grdComment->viewport()->width() - 2);
        EXPECT_GT(form->grdComment->columnWidth(3), 200);
    }

    form->actCopyExecute();
    // Clipboard lines are split on CRLF and match the rows one to one. The third row leaves its
    // first two cells empty before its line number and text.
    const QStringList lines = QGuiApplication::clipboard()->text().split("\r\n");
    EXPECT_EQ(lines[2], ",," + form->Rows()[2].LineNo + ",= 1; -- 'x'");

    form->actExcelExecute();
    EXPECT_EQ(prompter.messages.takeLast(), "ファイルに出力しました。");
    ASSERT_EQ(proposedFiles.size(), 1);
    // In the workbook row 1 holds the headers, so grid row r lands on sheet row r + 2; D4 is the
    // third row's text.
    EXPECT_TRUE(proposedFiles[0].endsWith("COMMENT.xlsx"));
    const QJsonObject report = readWithOpenpyxl(out.filePath("book1.xlsx"));
    EXPECT_EQ(cellReport(report, "Sheet1", "D1")["v"].toString(), "コメント");
    EXPECT_EQ(cellReport(report, "Sheet1", "A2")["v"].toString(), "LU_CMT_F");
    // A source line that begins with "=" stays text.
    EXPECT_EQ(cellReport(report, "Sheet1", "D4")["t"].toString(), "s");
    EXPECT_EQ(cellReport(report, "Sheet1", "D4")["v"].toString(), "= 1; -- 'x'");

    // The source window opens at the listed line.
    form->grdComment->setCurrentCell(2, 0);
    form->actSourceExecute();
    TluMemo *editor = nullptr;
    for (QWidget *w : main->ChildWindows())
        if (w->windowTitle().startsWith("FUNCTION - SCOTT.LU_CMT_F"))
            editor = w->findChild<TluMemo *>();
    ASSERT_NE(editor, nullptr);
    int line = 0, index = 0;
    editor->getCursorPosition(&line, &index);
    // LineNo counts from 1, while the editor's cursor line counts from 0.
    EXPECT_EQ(line + 1, form->Rows()[2].LineNo.toInt());
    EXPECT_EQ(editor->text(line).trimmed(), "= 1; -- 'x'");
}

TEST_F(MatrixAndComment, eachOverloadIsCheckedAndOpenedOnItsOwn)
{
    // The second overload has an extra blank line, so its comment line sits one line lower than
    // the first's.
    list->Session().ExecSQL("CREATE FUNCTION SCOTT.LU_CMT_H(A INTEGER) RETURNS INTEGER LANGUAGE "
                            "plpgsql AS $$\nBEGIN\n  RETURN A; -- one\nEND $$");
    list->Session().ExecSQL("CREATE FUNCTION SCOTT.LU_CMT_H(A INTEGER, B VARCHAR) RETURNS INTEGER "
                            "LANGUAGE plpgsql AS $$\nBEGIN\n\n  RETURN A + 1; -- two\nEND $$");
    list->Session().ExecSQL("COMMIT");
    // The list shows the overloads as rows of one name: both are chosen.
    ASSERT_TRUE(list->SelectNode({"SCOTT"}));
    // The find text is cleared and the list reloaded so the new functions show. Every row named
    // LU_CMT_H is then selected.
    list->cmbFind->setCurrentText(QString());
    list->ReloadList(false);
    list->lstObject->clearSelection();
    for (int i = 0; i < list->lstObject->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = list->lstObject->topLevelItem(i);
        row->setSelected(row->text(0) == "LU_CMT_H");
    }
    ASSERT_FALSE(list->lstObject->selectedItems().isEmpty());
    list->RunObjectAction("ObjectComment");
    TfrmComment *form = FindChildWindow<TfrmComment>();
    ASSERT_NE(form, nullptr);
    QStringList texts;
    int second = -1; // the row of the two-parameter overload
    for (const CommentRow &r : form->Rows()) {
        // Overload rows are named with their argument types, with no space after the comma.
        if (r.Name == "LU_CMT_H(INTEGER,VARCHAR)")
            second = int(texts.size());
        texts << r.Name + "|" + r.Text.trimmed();
    }
    texts.sort(); // the overloads come in the order of their specific names
    EXPECT_EQ(texts, QStringList({"LU_CMT_H(INTEGER)|RETURN A; -- one",
                                  "LU_CMT_H(INTEGER,VARCHAR)|RETURN A + 1; -- two"}));
    // Each overload has one comment line, so there are exactly two rows.
    ASSERT_EQ(form->Rows().size(), 2);
    ASSERT_GE(second, 0);

    // Only that overload opens, at its line.
    form->grdComment->setCurrentCell(second, 0);
    form->actSourceExecute();
    QList<QWidget *> opened;
    for (QWidget *w : main->ChildWindows())
        if (w->windowTitle().startsWith("FUNCTION - SCOTT.LU_CMT_H"))
            opened << w;
    // Only the chosen overload opens, and its title carries the argument types and the session's
    // database.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0]->windowTitle(), "FUNCTION - SCOTT.LU_CMT_H(INTEGER,VARCHAR) @ " +
                                            list->Session().Database());
    TluMemo *editor = opened[0]->findChild<TluMemo *>();
    ASSERT_NE(editor, nullptr);
    int line = 0, index = 0;
    editor->getCursorPosition(&line, &index);
    EXPECT_EQ(editor->text(line).trimmed(), "RETURN A + 1; -- two");
}

} // namespace
