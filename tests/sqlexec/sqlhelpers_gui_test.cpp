/*
 * GUI tests that drive the main window through its menu actions. They open the SQL window, the
 * field window and the SQL reference, then check filtering, columns read when a table is expanded,
 * insertion into the last SQL editor, and that the reference opens only once. SetUp installs the
 * SQL windows and logs on, and TearDown discards window changes before the fixture's own teardown.
 * The helpers find child windows by type and tree items by exact text.
 */
#include "components/lumemo.h"
#include "sqlexec/ffield.h"
#include "sqlexec/fsql.h"
#include "sqlexec/ftemplate.h"
#include "sqlexec/lasteditor.h"

#include "mainwindowfixture.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// The field window and the SQL reference on the test user's session.
class SqlHelperWindows : public MainWindowFixture<>
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Stops when the base SetUp skipped or failed, so no windows are installed and no log-on
        // is tried without a main window.
        if (IsSkipped() || HasFatalFailure())
            return;
        InstallSqlWindows();
        // Held as a QPointer, which becomes null if the window is destroyed.
        objects = logOn();
        ASSERT_NE(objects, nullptr);
    }
    void TearDown() override
    {
        discardWindowChanges();
        MainWindowFixture::TearDown();
    }

    // Focuses the editor and processes events so the focus change is handled before a test inserts
    // text. It returns nullptr when no SQL window appears.
    TluMemo *openSqlWindow()
    {
        main->Action(QStringLiteral("ViewSQL"))->trigger();
        auto *sql = child<TfrmSQL>();
        if (!sql)
            return nullptr;
        sql->Editor()->setFocus();
        QCoreApplication::processEvents();
        return sql->Editor();
    }
    // Returns the first child window of type T, or nullptr when there is none.
    template <class T> T *child() const
    {
        for (QWidget *w : main->ChildWindows())
            if (auto *form = qobject_cast<T *>(w))
                return form;
        return nullptr;
    }
    // Searches the whole tree for an exact text match and takes the first hit.
    static QTreeWidgetItem *find(QTreeWidget *tree, const QString &text)
    {
        const QList<QTreeWidgetItem *> items =
            tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return items.isEmpty() ? nullptr : items.first();
    }

    QPointer<TfrmObject> objects;
};

TEST_F(SqlHelperWindows, theFieldWindowListsTablesAndPutsTheirNamesIntoTheSqlEditor)
{
    TluMemo *memo = openSqlWindow();
    ASSERT_NE(memo, nullptr);
    main->Action(QStringLiteral("ViewField"))->trigger();
    TfrmField *field = child<TfrmField>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->OwnerBox()->currentText(), QStringLiteral("SCOTT"));
    EXPECT_TRUE(field->windowTitle().startsWith(QStringLiteral("表・列 - ")));

    QTreeWidget *tree = field->Tree();
    QTreeWidgetItem *emp = find(tree, QStringLiteral("EMP"));
    QTreeWidgetItem *dept = find(tree, QStringLiteral("DEPT"));
    ASSERT_TRUE(emp && dept);
    // The lower-case filter "em" still shows EMP, so matching ignores case, while DEPT is hidden.
    field->FilterEdit()->setText(QStringLiteral("em"));
    EXPECT_FALSE(emp->isHidden());
    EXPECT_TRUE(dept->isHidden());
    field->FilterEdit()->clear();
    EXPECT_FALSE(dept->isHidden());

    // Columns are read when the table opens, in column order with their types.
    EXPECT_EQ(emp->childCount(), 0);
    // Expanding is what loads the children, which were empty before.
    emp->setExpanded(true);
    QStringList columns;
    for (int i = 0; i < emp->childCount(); ++i)
        columns << emp->child(i)->text(0);
    EXPECT_EQ(columns, (QStringList{"EMPNO", "ENAME", "JOB", "MGR", "HIREDATE", "SAL", "COMM",
                                    "DEPTNO"}));
    // Column 1 of a column item holds its type, which must be filled in.
    EXPECT_FALSE(emp->child(0)->text(1).isEmpty());

    // Two columns picked in any order go in the tree's order, at the caret of the last editor.
    memo->setText(QStringLiteral("SELECT  FROM EMP"));
    // Column 7 is just after "SELECT ", between the two spaces, so the inserted "ENAME, SAL" lands
    // before " FROM".
    memo->setCursorPosition(0, 7);
    tree->clearSelection();
    // Picked as SAL then ENAME; the result shows ENAME first, in tree order.
    emp->child(5)->setSelected(true);
    emp->child(1)->setSelected(true);
    field->findChild<QPushButton *>(QStringLiteral("btnInsert"))->click();
    EXPECT_EQ(memo->text(), QStringLiteral("SELECT ENAME, SAL FROM EMP"));

    // A double-click on a table puts its qualified name.
    memo->setText(QString());
    // The signal is emitted directly instead of simulating a mouse double-click.
    emit tree->itemDoubleClicked(dept, 0);
    EXPECT_EQ(memo->text(), QStringLiteral("SCOTT.DEPT"));
    // Any prompt shown during the test is printed if this fails.
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join(u'\n').toStdString();
}

TEST_F(SqlHelperWindows, theSqlReferenceInsertsTheChosenTemplateIntoTheLastEditor)
{
    main->Action(QStringLiteral("ViewTemplate"))->trigger();
    TfrmTemplate *reference = child<TfrmTemplate>();
    ASSERT_NE(reference, nullptr);
    QTreeWidgetItem *select = find(reference->Tree(), QStringLiteral("SELECT"));
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->parent()->text(0), QStringLiteral("問合せ"));
    reference->Tree()->setCurrentItem(select);
    EXPECT_TRUE(reference->Preview()->text().startsWith(QStringLiteral("SELECT 列名1")));

    // No SQL editor yet: the user is told, nothing else happens.
    EXPECT_FALSE(reference->InsertCurrent());
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0], NoSqlEditorText());

    TluMemo *memo = openSqlWindow();
    ASSERT_NE(memo, nullptr);
    // Focus moves away from the memo before inserting, so the insert has to use the remembered
    // last editor rather than the focused widget.
    reference->Tree()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(reference->InsertCurrent());
    EXPECT_EQ(memo->text(), reference->Preview()->text());
    EXPECT_EQ(LastSqlEditor(), memo);

    // A second request brings the same window forward.
    main->Action(QStringLiteral("ViewTemplate"))->trigger();
    // Counts reference windows among the children; the second trigger must not add one.
    int references = 0;
    for (QWidget *w : main->ChildWindows())
        references += qobject_cast<TfrmTemplate *>(w) != nullptr;
    EXPECT_EQ(references, 1);
}

} // namespace
