/*
 * Checks the column-width file: ParseColumnWidths reads the vertical width section and the (ALL)
 * entry of the horizontal one from INI text, and ColumnWidthIniText rewrites a text so only those
 * two sections change. ColumnWidthFilePath turns an object name into a file name inside a given
 * folder. ReadColumnWidths and WriteColumnWidths go through the platform text-file helpers, so
 * other sections, such as the WHERE history, outlive each write.
 */
#include "sqlexec/colwidths.h"

#include "platform/textfile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Widths = QList<std::pair<QString, int>>;

// Each case checks the vertical entries in file order and the horizontal (ALL) width, which reads
// as 0 when absent; in the third case only D=12 survives, since the commented key, the line with
// no '=', the non-number, the negative and the zero are all passed over.
TEST(ColumnWidthFile, readsBothSectionsAsIniReadersDo)
{
    const struct
    {
        const char *what;
        QString text;
        Widths vertical;
        int all;
    } cases[] = {
        {"plain",
         "[COLWIDTH_V]\r\nID=40\r\nNAME=120\r\n[COLWIDTH_H]\r\n(ALL)=90\r\n",
         {{"ID", 40}, {"NAME", 120}},
         90},
        {"section names and keys in any case, blanks around",
         "[colwidth_v]\n ID = 40 \n[ColWidth_H]\n(all)=7\n",
         {{"ID", 40}},
         7},
        {"other sections, comments, junk and bad numbers passed over",
         "[WHERE]\n00=ID=1\n[COLWIDTH_V]\n;NAME=5\nNAME\nA=x\nB=-3\nC=0\nD=12\n",
         {{"D", 12}},
         0},
        {"the first of two equal keys wins", "[COLWIDTH_V]\nA=1\na=2\n", {{"A", 1}}, 0},
        {"(ALL) only counts in COLWIDTH_H", "[COLWIDTH_V]\n(ALL)=5\n", {{"(ALL)", 5}}, 0},
        {"empty", "", {}, 0},
    };
    for (const auto &c : cases) {
        const TluColumnWidths w = ParseColumnWidths(c.text);
        EXPECT_EQ(w.Vertical, c.vertical) << c.what;
        EXPECT_EQ(w.HorizontalAll, c.all) << c.what;
    }
    // VerticalWidth finds a name regardless of case: stored as Name, asked for as NAME, it gives
    // 9.
    EXPECT_EQ(ParseColumnWidths("[COLWIDTH_V]\nName=9\n").VerticalWidth("NAME"), 9);
}

// The old width sections go wherever they stood, the other sections keep their order without the
// trailing blank line, and the new sections follow at the end with CRLF endings; of the nine
// vertical entries only ID and NAME are written, the rest having '=', a leading blank or ';',
// brackets, a line break, a zero width, or a name equal to an earlier one but for case.
TEST(ColumnWidthFile, writingReplacesOnlyTheWidthSections)
{
    const QString before = "[COLWIDTH_H]\r\n(ALL)=1\r\n[WHERE]\r\n00=ID > 0\r\n"
                           "[COLWIDTH_V]\r\nOLD=3\r\n[OTHER]\r\nK=V\r\n\r\n";
    TluColumnWidths w;
    w.Vertical = {{"ID", 40}, {"NAME", 120}, {"A=B", 5}, {" X", 5},  {"[Y]", 5},
                  {";Z", 5},  {"L\nF", 5},   {"id", 99}, {"ZERO", 0}};
    w.HorizontalAll = 88;
    EXPECT_EQ(ColumnWidthIniText(before, w),
              "[WHERE]\r\n00=ID > 0\r\n[OTHER]\r\nK=V\r\n"
              "[COLWIDTH_V]\r\nID=40\r\nNAME=120\r\n[COLWIDTH_H]\r\n(ALL)=88\r\n");

    // Nothing to keep: the sections go, the rest stays.
    EXPECT_EQ(ColumnWidthIniText(before, TluColumnWidths()),
              "[WHERE]\r\n00=ID > 0\r\n[OTHER]\r\nK=V\r\n");

    // What is written reads back as it was.
    TluColumnWidths storable;
    storable.Vertical = {{"社員名", 150}, {"COUNT(*)", 60}, {"A B", 30}};
    storable.HorizontalAll = 70;
    // Written from empty text, non-ASCII names, parentheses and an inner blank come back
    // unchanged, so the parsed struct equals the one written.
    EXPECT_EQ(ParseColumnWidths(ColumnWidthIniText(QString(), storable)), storable);
}

// Separators and colons are dropped and control characters become '_', so every name, ".."
// included, ends up as one plain file directly in the folder; the folder is taken canonical so
// both sides of the comparison spell it the same way.
TEST(ColumnWidthFile, namesMadeFromObjectNamesStayInTheFolder)
{
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).canonicalPath();
    const struct
    {
        QString objectName;
        QString fileName;
    } cases[] = {
        {"SCOTT.EMP", "SCOTT.EMP.ini"},
        {"../../etc/passwd", "....etcpasswd.ini"},
        {"..", "...ini"},
        {"/abs/path", "abspath.ini"},
        {"C:\\x\\y", "Cxy.ini"},
        {"A\x01\nB", "A__B.ini"},
        {"", ".ini"},
    };
    for (const auto &c : cases) {
        const QFileInfo file(ColumnWidthFilePath(folder, c.objectName));
        EXPECT_EQ(file.absolutePath(), folder) << c.objectName.toStdString();
        EXPECT_EQ(file.fileName(), c.fileName) << c.objectName.toStdString();
    }
}

// A missing file reads as false; after writing, the widths read back equal, the WHERE lines stay
// first byte for byte, and the folder holds just the one file.
TEST(ColumnWidthFile, writtenWidthsReadBackAndKeepTheWhereHistory)
{
    QTemporaryDir dir;
    const QString path = ColumnWidthFilePath(dir.path(), "SCOTT.EMP");
    TluColumnWidths none;
    EXPECT_FALSE(ReadColumnWidths(path, none));

    ASSERT_TRUE(platform::writeTextFile(path, "[WHERE]\r\n00=DEPTNO = 10\r\n"));
    TluColumnWidths w;
    w.Vertical = {{"EMPNO", 50}, {"ENAME", 140}};
    w.HorizontalAll = 80;
    ASSERT_TRUE(WriteColumnWidths(path, w));
    TluColumnWidths back;
    ASSERT_TRUE(ReadColumnWidths(path, back));
    EXPECT_EQ(back, w);
    QString text;
    ASSERT_TRUE(platform::readTextFile(path, text));
    EXPECT_TRUE(text.startsWith("[WHERE]\r\n00=DEPTNO = 10\r\n")) << text.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"SCOTT.EMP.ini"});
}

} // namespace
