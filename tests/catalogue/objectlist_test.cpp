/*
 * Exercises the object catalogue helpers. BuildTree turns a TreeInput (users, logon user, filter,
 * order and kind settings) into a TreeNode hierarchy, and ScopeOfNode maps a selected node back to
 * a ListScope of user and kind. The remaining helpers are pure functions checked by value: search
 * patterns, a capped history list and its per-scope ini file, count captions, list value
 * comparison and the rename statement.
 */
#include "catalogue/objectkinds.h"
#include "catalogue/objectlist.h"

#include "qtprint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Flattens nodes to their captions so a whole child order can be checked in one comparison.
QStringList texts(const QList<TreeNode> &nodes)
{
    QStringList t;
    for (const TreeNode &n : nodes)
        t << n.text;
    return t;
}

// Users are deliberately not alphabetical, so the tests show the tree keeps the given order. SCOTT
// sits at index 2, which is where the logon-user checks look.
TreeInput sample()
{
    TreeInput in;
    in.dataSource = "LUMARA_DEMO";
    in.users = {"ADMIN", "HR", "SCOTT", "MASTER"};
    in.logonUser = "SCOTT";
    return in;
}

} // namespace

TEST(ObjectTree, userFirstOrderWithPublic)
{
    TreeInput in = sample();
    const TreeNode root = BuildTree(in);
    EXPECT_EQ(root.image, okDatabase);
    // PUBLIC is appended after the listed users even though it is not in in.users.
    EXPECT_EQ(texts(root.children), QStringList({"ADMIN", "HR", "SCOTT", "MASTER", "PUBLIC"}));
    const TreeNode &scott = root.children[2];
    EXPECT_EQ(scott.image, okLogonUser);
    EXPECT_TRUE(scott.selected && scott.expanded);
    EXPECT_EQ(root.children[0].image, okUser);
    EXPECT_EQ(texts(scott.children), QStringList({"TABLE", "INDEX", "VIEW", "PROCEDURE", "FUNCTION",
                                                  "TYPE", "TRIGGER", "SEQUENCE", "CONSTRAINT"}));
    EXPECT_EQ(scott.children[0].image, okTable);
    // The PUBLIC node only gets VIEW, PROCEDURE and FUNCTION, not the logon user's nine kinds.
    EXPECT_EQ(texts(root.children.last().children), QStringList({"VIEW", "PROCEDURE", "FUNCTION"}));

    // userFirst moves the logon user to the front. With these kind settings SEQUENCE disappears
    // and PUBLIC is left with no children.
    in.userFirst = true;
    in.kinds.serverVersion = 80004;
    in.kinds.dbLink = false;
    const TreeNode first = BuildTree(in);
    EXPECT_EQ(first.children[0].text, "SCOTT");
    EXPECT_FALSE(texts(first.children[0].children).contains("SEQUENCE"));
    EXPECT_TRUE(first.children.last().children.isEmpty());
}

TEST(ObjectTree, filtersAndKindFirstOrder)
{
    // An empty configured list means every user. "hr" and "scott" still match and come out in the
    // users' own case. PUBLIC survives when it is configured.
    const struct
    {
        TreeFilter filter;
        QStringList configured;
        QStringList expected;
    } cases[] = {
        {TreeFilter::LogonUser, {}, {"SCOTT"}},
        {TreeFilter::Configured, {}, {"ADMIN", "HR", "SCOTT", "MASTER"}},
        {TreeFilter::Configured, {"hr", "scott"}, {"HR", "SCOTT"}},
        {TreeFilter::Configured, {"HR", "PUBLIC"}, {"HR", "PUBLIC"}},
    };
    for (const auto &c : cases) {
        TreeInput in = sample();
        in.filter = c.filter;
        in.configured = c.configured;
        EXPECT_EQ(texts(BuildTree(in).children), c.expected)
            << c.configured.join(',').toStdString();
    }

    TreeInput in = sample();
    in.order = TreeOrder::KindFirst;
    // A quoted logon name still marks SCOTT at index 2 as the logon user, so quotes do not block
    // the match.
    in.logonUser = "\"SCOTT\"";
    const TreeNode root = BuildTree(in);
    EXPECT_TRUE(root.selected);
    // In kind-first order the root itself is selected, TYPE is absent, and each kind lists only
    // the four users without PUBLIC.
    EXPECT_FALSE(texts(root.children).contains("TYPE"));
    EXPECT_EQ(root.children[0].text, "TABLE");
    EXPECT_EQ(texts(root.children[0].children), QStringList({"ADMIN", "HR", "SCOTT", "MASTER"}));
    EXPECT_EQ(root.children[0].children[2].image, okLogonUser);
}

TEST(ObjectTree, scopeOfSelectedNode)
{
    using O = TreeOrder;
    using F = TreeFilter;
    const struct
    {
        NodeSelection node;
        O order;
        F filter;
        bool level0, level1;
        // When level0 or level1 is false, a node at that level gives no scope. Level 2 reads user
        // and kind from text and parent, swapped by order: {2,"VIEW","HR"} user-first and
        // {2,"HR","VIEW"} kind-first both give HR/VIEW. The LogonUser filter replaces "%" with
        // SCOTT.
        std::optional<ListScope> expected;
    } cases[] = {
        {{0, "DSN", ""}, O::UserFirst, F::AllUsers, true, true, ListScope{"%", "%"}},
        {{0, "DSN", ""}, O::UserFirst, F::LogonUser, true, true, ListScope{"SCOTT", "%"}},
        {{0, "DSN", ""}, O::UserFirst, F::AllUsers, false, true, std::nullopt},
        {{1, "HR", "DSN"}, O::UserFirst, F::AllUsers, true, true, ListScope{"HR", "%"}},
        {{1, "HR", "DSN"}, O::UserFirst, F::AllUsers, true, false, std::nullopt},
        {{1, "TABLE", "DSN"}, O::KindFirst, F::AllUsers, true, true, ListScope{"%", "TABLE"}},
        {{1, "TABLE", "DSN"}, O::KindFirst, F::LogonUser, true, true, ListScope{"SCOTT", "TABLE"}},
        {{2, "VIEW", "HR"}, O::UserFirst, F::AllUsers, false, false, ListScope{"HR", "VIEW"}},
        {{2, "HR", "VIEW"}, O::KindFirst, F::AllUsers, false, false, ListScope{"HR", "VIEW"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ScopeOfNode(c.node, c.order, c.filter, "SCOTT", c.level0, c.level1), c.expected)
            << c.node.level << c.node.text.toStdString();
}

TEST(ObjectList, searchPatternAndHistory)
{
    // Blank text becomes "%". With the partial flag, text is trimmed and wrapped in %. Text that
    // already holds % is left alone.
    EXPECT_EQ(NamePattern("", true), "%");
    EXPECT_EQ(NamePattern(" emp ", true), "%emp%");
    EXPECT_EQ(NamePattern("emp", false), "emp");
    EXPECT_EQ(NamePattern("E%P", true), "E%P");

    QStringList history;
    // Twenty-five pushes leave 20 entries, newest first, so T0 to T4 are dropped.
    for (int i = 0; i < 25; ++i)
        PushHistory(history, QString("T%1").arg(i));
    ASSERT_EQ(history.size(), 20);
    EXPECT_EQ(history.first(), "T24");
    EXPECT_EQ(history.last(), "T5");
    // Pushing an existing entry moves it to the front instead of adding a second copy.
    PushHistory(history, "T10");
    EXPECT_EQ(history.first(), "T10");
    EXPECT_EQ(history.count("T10"), 1);
    PushHistory(history, "t10"); // case-sensitive: a new entry
    EXPECT_EQ(history.count("T10"), 1);
    EXPECT_EQ(history.first(), "t10");

    EXPECT_EQ(HistoryFileName("%", "%"), "%.%.ini");
    // Slashes and characters Windows forbids in file names are removed, while dots are kept.
    EXPECT_EQ(HistoryFileName("../a/b", "c:*?\"<>|\\d"), "..ab.cd.ini");

    QTemporaryDir dir;
    // Non-ASCII text, quotes and % must survive the round trip. The list now has 21 entries, and
    // only the first 20 come back.
    history.prepend("社員 '%'");
    ASSERT_TRUE(SaveHistory(dir.path(), "%", "%", history));
    const QStringList back = LoadHistory(dir.path(), "%", "%");
    EXPECT_EQ(back, history.mid(0, 20));

    QFile f(QDir(dir.path()).filePath("X.Y.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Only the [WHERE] section is read, ordered by key (00 before 03). The empty 01, the 25 and
    // the non-numeric xx are all dropped.
    f.write("[OTHER]\r\n00=no\r\n[WHERE]\r\n03=c\r\n00=a\r\n01=\r\n25=z\r\nxx=q\r\n");
    f.close();
    EXPECT_EQ(LoadHistory(dir.path(), "X", "Y"), QStringList({"a", "c"}));
    // A missing file gives an empty list, not an error.
    EXPECT_TRUE(LoadHistory(dir.path(), "none", "none").isEmpty());

    // Saving rewrites the history and keeps the other sections of the file.
    ASSERT_TRUE(SaveHistory(dir.path(), "X", "Y", {"b"}));
    QFile back2(QDir(dir.path()).filePath("X.Y.ini"));
    ASSERT_TRUE(back2.open(QIODevice::ReadOnly));
    // The rewritten [WHERE] section comes first, with CRLF line ends.
    EXPECT_EQ(QString::fromUtf8(back2.readAll()), "[WHERE]\r\n00=b\r\n[OTHER]\r\n00=no\r\n");
}

TEST(ObjectList, countsSortingAndRename)
{
    // A selection count of zero gives the total-only caption.
    EXPECT_EQ(ObjectCountText(12, 0), "12個のオブジェクトがあります。");
    EXPECT_EQ(ObjectCountText(12, 3), "12個中 3個のオブジェクトを選択中。");

    // In numeric mode commas are ignored and non-numeric text compares equal to 0. Text mode
    // compares "10" before "9".
    EXPECT_LT(CompareListValues("9", "10", true), 0);
    EXPECT_GT(CompareListValues("1,200", "999", true), 0);
    EXPECT_EQ(CompareListValues("abc", "0", true), 0);
    EXPECT_LT(CompareListValues("10", "9", false), 0);

    // An unquoted new name is uppercased, and a name equal to the old one after that gives an
    // empty statement. A name that is not a plain identifier is quoted. The true flag quotes both
    // names and keeps their case.
    EXPECT_EQ(RenameTableStatement("EMP", "emp2", false), "ALTER TABLE EMP RENAME TABLE TO EMP2");
    EXPECT_EQ(RenameTableStatement("EMP", "emp", false), "");
    EXPECT_EQ(RenameTableStatement("EMP", "x;DROP TABLE Y", false),
              "ALTER TABLE EMP RENAME TABLE TO \"X;DROP TABLE Y\"");
    EXPECT_EQ(RenameTableStatement("EMP", "emp", true),
              "ALTER TABLE \"EMP\" RENAME TABLE TO \"emp\"");
    // The old name is the dictionary's text, quotes and all; the new one is read as typed.
    EXPECT_EQ(RenameTableStatement("\"EMP\"", "\"emp 2\"", false),
              "ALTER TABLE \"\"\"EMP\"\"\" RENAME TABLE TO \"EMP 2\"");
}
