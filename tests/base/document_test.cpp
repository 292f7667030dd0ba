/*
 * Tests the LUDOC document layer. LoadDocument checks a file's root and version and returns the
 * node of the requested kind, NewDocument and SaveDocument write one into a folder of the data
 * directory, and ListDocuments and DocumentPath find it again. SortCommandOrder and
 * ListUserCommands are checked on top of this layer. The fixture writes raw bytes, so each case
 * presents a file exactly as it lies on disk.
 */
#include "base/globals.h"
#include "base/ludoc.h"
#include "base/usercmdorder.h"
#include "tempenv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class DocumentFiles : public ::testing::Test
{
protected:
    void SetUp() override { InitGlobals(env.settingsFile()); }
    void TearDown() override { FreeGlobals(); }

    QString write(const QString &folder, const QString &name, const QByteArray &bytes)
    {
        const QString dir = CommonDataDir + folder;
        QDir().mkpath(dir);
        QFile f(dir + u'/' + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }

    TempEnvironment env;
};

struct VersionCase
{
    const char *attribute; // the whole attribute text, or "" for none
    bool accepted;
};

class DocumentVersion : public DocumentFiles, public ::testing::WithParamInterface<VersionCase>
{
};

// The version is read as a number no greater than 2: 1, 1.5, 2 and 2.0 pass. 2.5, 3, nan, inf, a
// word, an empty value and a missing attribute raise EDocVersion.
TEST_P(DocumentVersion, acceptsVersionsUpToTwoOnly)
{
    const VersionCase c = GetParam();
    const QByteArray xml = QByteArray("<LUDOC ") + c.attribute + "><USERCMD SEQ=\"3\"/></LUDOC>";
    const QString path = write(QStringLiteral("usercmd"), QStringLiteral("a.cmd"), xml);
    pugi::xml_document doc;
    if (c.accepted) {
        const pugi::xml_node node = LoadDocument(doc, path, QStringLiteral("USERCMD"));
        ASSERT_TRUE(node);
        EXPECT_EQ(node.attribute("SEQ").as_int(), 3);
    } else {
        EXPECT_THROW(LoadDocument(doc, path, QStringLiteral("USERCMD")), EDocVersion);
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, DocumentVersion,
                         ::testing::Values(VersionCase{"LUDOC-VERSION=\"1\"", true},
                                           VersionCase{"LUDOC-VERSION=\"2\"", true},
                                           VersionCase{"LUDOC-VERSION=\"2.0\"", true},
                                           VersionCase{"LUDOC-VERSION=\"1.5\"", true},
                                           VersionCase{"LUDOC-VERSION=\"2.5\"", false},
                                           VersionCase{"LUDOC-VERSION=\"3\"", false},
                                           VersionCase{"LUDOC-VERSION=\"nan\"", false},
                                           VersionCase{"LUDOC-VERSION=\"inf\"", false},
                                           VersionCase{"LUDOC-VERSION=\"two\"", false},
                                           VersionCase{"LUDOC-VERSION=\"\"", false},
                                           VersionCase{"", false}));

struct MalformedCase
{
    const char *label;
    QByteArray bytes;
    bool formatError; // else the version error
};

class MalformedDocument : public DocumentFiles, public ::testing::WithParamInterface<MalformedCase>
{
};

// Each malformed input must throw exactly one of the two kinds, with that kind's message; FAIL
// covers the case where nothing throws.
TEST_P(MalformedDocument, raisesTheMessageOfItsKind)
{
    const QString path =
        write(QStringLiteral("xlsdef"), QStringLiteral("bad.def"), GetParam().bytes);
    pugi::xml_document doc;
    try {
        LoadDocument(doc, path, QStringLiteral("XLSDEF"));
        FAIL() << "no error for " << GetParam().label;
    } catch (const EDocFormat &e) {
        EXPECT_TRUE(GetParam().formatError) << GetParam().label;
        EXPECT_EQ(e.message(), QStringLiteral("指定されたファイルの形式を認識できません。"));
    } catch (const EDocVersion &e) {
        EXPECT_FALSE(GetParam().formatError) << GetParam().label;
        EXPECT_EQ(e.message(), QStringLiteral("このバージョンのファイルには対応していません。"));
    }
}

// Broken or non-XML bytes, two roots and a lone declaration are format errors; a well-formed file
// with another root element is a version error.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedDocument,
    ::testing::Values(
        MalformedCase{"empty file", QByteArray(), true},
        MalformedCase{"plain text", QByteArray("SELECT * FROM T;\n"), true},
        MalformedCase{"cut off", QByteArray("<LUDOC LUDOC-VERSION=\"2\"><XLSDEF>"), true},
        MalformedCase{"two roots", QByteArray("<LUDOC/><LUDOC/>"), true},
        MalformedCase{"only a declaration", QByteArray("<?xml version=\"1.0\"?>"), true},
        MalformedCase{"other root", QByteArray("<DOC LUDOC-VERSION=\"2\"><XLSDEF/></DOC>"),
                      false}));

// A valid LUDOC holding another kind of node loads without error but yields a null node.
TEST_F(DocumentFiles, otherKindYieldsAnEmptyDefinition)
{
    const QString path = write(QStringLiteral("xlsdef"), QStringLiteral("gen.def"),
                               "<LUDOC LUDOC-VERSION=\"2\"><DATAGEN ROWS=\"5\"/></LUDOC>");
    pugi::xml_document doc;
    EXPECT_FALSE(LoadDocument(doc, path, QStringLiteral("XLSDEF")));
}

// The spaces around the name do not reach the stored name, and the new document is marked version
// 2. Listing and loading by the upper-case folder find the file written in lower case.
TEST_F(DocumentFiles, writtenDocumentReadsBackAndIsListed)
{
    pugi::xml_document doc;
    pugi::xml_node cmd = NewDocument(doc, QStringLiteral("USERCMD"));
    cmd.append_attribute("SEQ") = 7;
    cmd.append_attribute("SQL") = "SELECT 'あ' FROM T";
    QString error;
    ASSERT_TRUE(SaveDocument(doc, QStringLiteral("usercmd"), QStringLiteral("  集計  "),
                             QStringLiteral(".cmd"), &error))
        << error.toStdString();
    // The reader looks for the folder in upper case, the writer made it in lower case.
    EXPECT_EQ(ListDocuments(QStringLiteral("USERCMD"), QStringLiteral(".cmd")),
              QStringList{QStringLiteral("集計")});
    pugi::xml_document back;
    const pugi::xml_node node = LoadDocument(
        back,
        DocumentPath(QStringLiteral("USERCMD"), QStringLiteral("集計"), QStringLiteral(".cmd")),
        QStringLiteral("USERCMD"));
    ASSERT_TRUE(node);
    EXPECT_EQ(node.attribute("SEQ").as_int(), 7);
    EXPECT_STREQ(node.attribute("SQL").value(), "SELECT 'あ' FROM T");
    EXPECT_STREQ(back.document_element().attribute("LUDOC-VERSION").value(), "2");
}

// The "../" parts cannot lift the file out of its folder, and the listed name has no slash.
TEST_F(DocumentFiles, nameFromOutsideStaysInItsFolder)
{
    pugi::xml_document doc;
    NewDocument(doc, QStringLiteral("XLSDEF"));
    ASSERT_TRUE(SaveDocument(doc, QStringLiteral("xlsdef"), QStringLiteral("../../escape"),
                             QStringLiteral(".def")));
    EXPECT_FALSE(QFile::exists(CommonDataDir + QStringLiteral("escape.def")));
    const QStringList names = ListDocuments(QStringLiteral("xlsdef"), QStringLiteral(".def"));
    ASSERT_EQ(names.size(), 1);
    EXPECT_FALSE(names.first().contains(u'/'));
}

TEST_F(DocumentFiles, missingFolderListsNothing)
{
    EXPECT_TRUE(ListDocuments(QStringLiteral("datagen"), QStringLiteral(".prm")).isEmpty());
}

TEST_F(DocumentFiles, shiftJisFileIsRead)
{
    // "<LUDOC LUDOC-VERSION="2"><USERCMD SQL="表"/></LUDOC>" with 表 in code page 932.
    const QByteArray bytes = QByteArray("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>"
                                        "<LUDOC LUDOC-VERSION=\"2\"><USERCMD SQL=\"") +
                             QByteArray("\x95\x5C", 2) + QByteArray("\"/></LUDOC>");
    const QString path = write(QStringLiteral("USERCMD"), QStringLiteral("sj.cmd"), bytes);
    pugi::xml_document doc;
    const pugi::xml_node node = LoadDocument(doc, path, QStringLiteral("USERCMD"));
    EXPECT_EQ(QString::fromUtf8(node.attribute("SQL").value()), QStringLiteral("表"));
}

TEST(CommandOrder, exchangesByNumberAfterTheNameOrder)
{
    // Names first (ignoring case): a, B, c. The exchange pass then puts c first and leaves B
    // before a, although a comes first by name and both have number 2.
    QList<TluCommandEntry> entries{
        {QStringLiteral("c"), 1, 0}, {QStringLiteral("B"), 2, 0}, {QStringLiteral("a"), 2, 0}};
    // Sorts in place; the expected order below follows the pass described above.
    SortCommandOrder(entries);
    QStringList names;
    for (const TluCommandEntry &e : entries)
        names << e.Name;
    EXPECT_EQ(names, (QStringList{"c", "B", "a"}));
}

// The broken file is still listed with number 0 and no shortcut, after "first" with -1; a stored 0
// gives an empty key sequence.
TEST_F(DocumentFiles, unreadableCommandFileIsStillListed)
{
    write(QStringLiteral("usercmd"), QStringLiteral("broken.cmd"), "not xml");
    write(QStringLiteral("usercmd"), QStringLiteral("first.cmd"),
          "<LUDOC LUDOC-VERSION=\"2\"><USERCMD SEQ=\"-1\" SHORTCUT=\"16454\"/></LUDOC>");
    const QList<TluCommandEntry> entries = ListUserCommands();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(0), (TluCommandEntry{QStringLiteral("first"), -1, 0x4046}));
    EXPECT_EQ(entries.at(1), (TluCommandEntry{QStringLiteral("broken"), 0, 0}));
    EXPECT_EQ(ShortCutFromInt(0x4046), QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_TRUE(ShortCutFromInt(0).isEmpty());
}

} // namespace
