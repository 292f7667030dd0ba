/*
 * Tests the stored settings layer: LoadOptions and SaveOptions move a TluOption to and from a
 * TluRegistry backed by a JSON settings file in a temporary environment, and passwords go to the
 * platform secret store instead of the file. The Settings fixture installs an in-memory secret
 * store before each test and clears it after. It also builds the document and common-data folders
 * that path defaults are made from. Helpers read and write the JSON directly and flatten nested
 * objects into slash-separated paths, so a file can be compared leaf by leaf with a table of
 * expected values. Tests that read the file back call Flush on the registry first.
 */
#include "base/luoption.h"
#include "base/luregistry.h"
#include "platform/keychain.h"
#include "sqltext/reserved.h"

#include "tempenv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

namespace {

// An unopenable file gives an empty object, and malformed JSON does too, because fromJson then
// returns a null document whose object() is empty.
QJsonObject readJson(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Missing parent folders are created first. ASSERT_TRUE in a void helper only returns from the
// helper, so the calling test goes on after a failed open.
void writeJson(const QString &path, const QJsonObject &root)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(root).toJson());
}

// Walks a path such as "GUI/MAIN/Left" one object level at a time. A missing key at any level
// gives Undefined, which stays Undefined at every later level, so toInt(-1) on the result yields
// -1.
QJsonValue valueAt(const QJsonObject &root, const QString &path)
{
    const QStringList parts = path.split('/');
    QJsonValue v = root;
    for (const QString &p : parts)
        v = v.toObject().value(p);
    return v;
}

class Settings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every test gets an empty in-memory keychain, so saved passwords never reach a real one.
        platform::setSecretStore(std::make_unique<platform::MemorySecretStore>());
        // Both folders end in '/', so defaults are formed by plain appending, for example data +
        // "temp/".
        folders = OptionFolders{env.path() + "/docs/", env.path() + "/data/LMH/"};
    }
    // Dropping the store keeps one test's secrets from reaching the next.
    void TearDown() override { platform::setSecretStore(nullptr); }

    TempEnvironment env;
    OptionFolders folders;
};

// One expected leaf: its slash path in the file and the exact JSON value there.
struct Expected
{
    QString path;
    QJsonValue value;
};

// Every stored value of a fresh run, as the settings tables give them.
QList<Expected> expectedDefaults(const OptionFolders &f)
{
    QList<Expected> e;
    // Adds the same value under several names sharing a prefix; an empty prefix means top-level
    // keys.
    auto many = [&](const QString &prefix, const QStringList &names, const QJsonValue &v) {
        for (const QString &n : names)
            e.append({prefix + n, v});
    };
    const QString doc = f.DocumentDir, data = f.CommonDataDir;
    many("",
         {"TreeSort", "OpenMode", "DataShowMode", "PasteTitle", "PasteColumn", "ExcelTop",
          "ExcelLeft", "ExcelTitle", "ExcelMode"},
         0);
    // Flags that default on are stored as the number 1, not a JSON boolean. QJsonValue(true) would
    // not compare equal to these entries.
    many("",
         {"ShowLevel0",    "ShowLevel1",       "TypeTable",   "TypeIndex",   "TypeView",
          "TypeProc",      "TypeFunc",         "TypeType",    "TypeTrigger", "TypeSeq",
          "TypeConst",     "TypeJavaS",        "TypeJavaC",   "TypeJavaR",   "TypePack",
          "TypePackB",     "TypeTypeB",        "TypeCluster", "TypeSynonym", "TypeMView",
          "TypeMViewlog",  "TypeRefresh",      "TypeLibrary", "TypeDBLink",  "Progress",
          "Find",          "FindAuto",         "CloseDDL",    "BackupData",  "ShowStorageSource",
          "ShowWhereGrid", "WhereAutoQuote",   "ShowNull",    "UsePartial",  "UpdateToCommit",
          "UpdateMode",    "ScriptAutoCommit", "CodeAssist",  "Kaigyo",      "AutoCommit"},
         1);
    many("", {"UserFirst",          "TreeData",
              "RowSelect",          "DelErr",
              "DefaultAutoQuote",   "ShowDDL",
              "PurgeTable",         "SaveBeforeSource",
              "SaveAfterSource",    "SaveBeforeSrcDialog",
              "SaveAfterSrcDialog", "SaveBeforeSrcRenum",
              "SaveAfterSrcRenum",  "SaveBeforeSrcHead",
              "SaveAfterSrcHead",   "PasteDialog",
              "ExcelRefresh",       "ExcelDialog",
              "ScriptCompDel",      "ScriptErrStop",
              "UserLowerName"},
         0);
    // Path defaults come from the fixture folders, so they follow each test's temporary
    // environment.
    many("", {"SaveBeforeSrcDir", "SaveAfterSrcDir"}, data);
    many("", {"DataFontName", "DiagramFontName", "GridFontName"}, QStringLiteral("ＭＳ ゴシック"));
    many("", {"FileDir", "ExcelDir"}, doc);
    many("",
         {"ScrExecDir", "ExcelSheet", "ExcelForm", "ExcelExt", "OracleHome", "PdDir", "PdHost",
          "PdNamePort", "PdUser"},
         QString());
    // Version is part of every saved file; the version tests below treat 80004 as current.
    e += {{"DataFontSize", 10},
          {"DataColWidthV", 30},
          {"DataColWidthH", 20},
          {"DefTopRecord", 1000},
          {"SQLBuf", 32},
          {"DiagramFontSize", 9},
          {"GridFontSize", 9},
          {"Separator", ";"},
          {"ExcelFormMatrix", data + "xlsdef/lumatrix.xlsx"},
          {"ExcelMatrixRow", 60},
          {"ExcelMatrixCol", 30},
          {"CrossLevel", 3},
          {"DataGenCommit", 50},
          {"TempDir", data + "temp/"},
          {"PdSql", "C:\\Program Files\\HITACHI\\PDSQL\\Pdsql.exe"},
          {"Version", 80004}};

    // Group values live one level down, under an object named by the part before '/'.
    e += {{"PRINTOPTION/Orientation", 0},   {"PRINTOPTION/LeftMargin", 20},
          {"PRINTOPTION/TopMargin", 20},    {"PRINTOPTION/RightMargin", 20},
          {"PRINTOPTION/BottomMargin", 20}, {"PRINTOPTION/FontName", "ＭＳ ゴシック"},
          {"PRINTOPTION/FontSize", 10}};
    e += {{"TEXTOUT/OneScript", 0},    {"TEXTOUT/SubDir", 0},     {"TEXTOUT/SameName", 1},
          {"TEXTOUT/Path", doc},       {"TEXTOUT/NameTable", ""}, {"TEXTOUT/Schema", 2},
          {"TEXTOUT/Index", 0},        {"TEXTOUT/Insert", 0},     {"TEXTOUT/InsertMode", 0},
          {"TEXTOUT/RdAreaOutput", 1}, {"TEXTOUT/Grant", 0},      {"TEXTOUT/GrantMode", 0},
          {"TEXTOUT/NullLine", 0}};
    e += {{"TABLESPACE/CreateCtrl", doc + "CreateCtrl.ctl"},
          {"TABLESPACE/DeleteCtrl", doc + "DeleteCtrl.ctl"},
          {"TABLESPACE/Server", ""}};
    e += {{"EXPORT/BkSyurui", 0},
          {"EXPORT/BkName", ""},
          {"EXPORT/BkTani", 0},
          {"EXPORT/BkSelectItem", ""},
          {"EXPORT/SabunKanriFile", ""},
          {"EXPORT/SabunGroupe", ""},
          {"EXPORT/SabunLog", ""},
          {"EXPORT/LogCheck", 1},
          {"EXPORT/LogFile", doc + "LogFile.txt"}};
    e += {{"IMPORT/Syurui", 0},     {"IMPORT/BkName", ""},    {"IMPORT/Tani", 0},
          {"IMPORT/GroupFile", ""}, {"IMPORT/GroupName", ""}, {"IMPORT/SabunLog", ""},
          {"IMPORT/Buffer", 0},     {"IMPORT/CmdWork", ""},   {"IMPORT/CtrlFile", ""},
          {"IMPORT/Log", 0},        {"IMPORT/LogFile", ""}};
    e += {{"LOADER/UnldCtrlSave", doc + "UnldCtrl.ctl"},
          {"LOADER/UnldFile", doc + "DataFile.dat"},
          {"LOADER/UnldPla", 0},
          {"LOADER/UnldServer", ""},
          {"LOADER/UnldCtrl", doc + "UnldCtrl.ctl"},
          {"LOADER/UnldUser", ""},
          {"LOADER/UnldTable", ""},
          {"LOADER/LoadCtrlSave", doc + "LoadCtrl.ctl"},
          {"LOADER/LoadFile", doc + "DataFile.dat"},
          {"LOADER/LoadPla", 0},
          {"LOADER/LoadServer", ""},
          {"LOADER/LoadCtrl", doc + "LoadCtrl.ctl"},
          {"LOADER/LoadUser", ""},
          {"LOADER/LoadTable", ""},
          {"LOADER/IndexCtrl", 0},
          {"LOADER/InputMode", 0},
          {"LOADER/ErrorTyudan", 0},
          {"LOADER/FloatHosei", 0},
          {"LOADER/Separater", ","},
          {"LOADER/BeginRow", 0}};
    e += {{"TRACE/Path", ""},      {"TRACE/TKPROF", 0},
          {"TRACE/Explan", 1},     {"TRACE/PlanUser", ""},
          {"TRACE/PlanTable", ""}, {"TRACE/Aggregate", 1},
          {"TRACE/Sys", 0},        {"TRACE/Sort", ""},
          {"TRACE/Print", ""},     {"TRACE/TrcPgm", "\\BIN\\TKPROF.EXE"}};
    many("COMP/", {"Equrl", "NotEqurl", "Only1", "Only2"}, 1);
    e += {{"LOCK/AlertPath", ""}};
    e += {{"FORMAT/Indent", 4},   {"FORMAT/ItemReturn", 0}, {"FORMAT/ReservePos", 0},
          {"FORMAT/CommaPos", 0}, {"FORMAT/AndPos", 0},     {"FORMAT/ReserveTrans", 0},
          {"FORMAT/ItemTrans", 0}};
    // The plain integer several editor colours default to in the file.
    const int none = 536870911;
    // These two constants are cast through qint32, so the expected JSON values are the negative
    // signed form of the unsigned literals.
    e += {{"EDITOR/FontName", "FixedSys"},
          {"EDITOR/FontSize", 10},
          {"EDITOR/FontColor", qint64(qint32(0xFF000008u))},
          {"EDITOR/Color", qint64(qint32(0xFF000005u))},
          {"EDITOR/AutoIndent", 0},
          {"EDITOR/BackSpaceUnIndent", 0},
          {"EDITOR/FreeCaret", 0},
          {"EDITOR/InTab", 0},
          {"EDITOR/NextLine", 1},
          {"EDITOR/TabIndent", 0},
          {"EDITOR/SoftTab", 0},
          {"EDITOR/TabSize", 8},
          {"EDITOR/SelMove", 1},
          {"EDITOR/ShowRecNo", 1},
          {"EDITOR/ShowRuler", 1},
          {"EDITOR/RulerSize", 10},
          {"EDITOR/EOFColor", none},
          {"EDITOR/CRColor", 8421376},
          {"EDITOR/ULColor", none},
          {"EDITOR/TABColor", 12632256},
          {"EDITOR/SemiSpaceColor", none},
          {"EDITOR/SpaceColor", 12632256},
          {"EDITOR/CommentColor", 32768},
          {"EDITOR/CommentBkColor", none},
          {"EDITOR/ConstColor", none},
          {"EDITOR/ConstBkColor", none},
          {"EDITOR/ReserveColor", 16711680},
          {"EDITOR/ReserveBkColor", none},
          {"EDITOR/SearchColor", none},
          {"EDITOR/SearchBkColor", 12632256}};
    // One SHORTCUT entry per built-in action, holding its built-in key text as a string.
    for (const ActionShortcut &a : BuiltinShortcuts())
        e.append({QStringLiteral("SHORTCUT/") + a.name, QString::fromLatin1(a.builtin)});
    return e;
}

// Every leaf of the settings file as path -> value.
void collectLeaves(const QJsonObject &obj, const QString &prefix, QMap<QString, QJsonValue> &out)
{
    // A top-level key keeps its bare name and nested keys are joined with '/', matching the paths
    // built by expectedDefaults.
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const QString path = prefix.isEmpty() ? it.key() : prefix + '/' + it.key();
        // Only objects are descended into; arrays and scalars are recorded as leaves.
        if (it.value().isObject())
            collectLeaves(it.value().toObject(), path, out);
        else
            out.insert(path, it.value());
    }
}

} // namespace

TEST_F(Settings, freshStoreYieldsTheDefaultsAndSaveWritesEveryValue)
{
    TluRegistry reg;
    TluOption option;
    // With an empty store, loading must give exactly DefaultOptions for the fixture folders.
    LoadOptions(reg, option, folders);
    EXPECT_EQ(option, DefaultOptions(folders));
    // Both are asserted because the leaf checks below need a written file.
    ASSERT_TRUE(SaveOptions(reg, option));
    ASSERT_TRUE(reg.Flush());

    QMap<QString, QJsonValue> leaves;
    collectLeaves(readJson(env.settingsFile()), QString(), leaves);
    const QList<Expected> expected = expectedDefaults(folders);
    // Every expected path must exist and hold exactly that value; the presence check stops the
    // test at the first missing key.
    for (const Expected &e : expected) {
        ASSERT_TRUE(leaves.contains(e.path)) << e.path.toStdString();
        EXPECT_EQ(leaves.value(e.path), e.value) << e.path.toStdString();
    }
    // Nothing else is written except the reserved words.
    for (auto it = leaves.begin(); it != leaves.end(); ++it) {
        // Reserved words are left out of the "nothing else" check; their content is compared as a
        // whole against BuiltinReservedWords at the end.
        if (it.key().startsWith("RESERVE/"))
            continue;
        const bool listed = std::any_of(expected.begin(), expected.end(),
                                        [&](const Expected &e) { return e.path == it.key(); });
        EXPECT_TRUE(listed) << "unexpected value " << it.key().toStdString();
    }
    EXPECT_EQ(option.ReservedWords, BuiltinReservedWords());
}

TEST_F(Settings, everyValueSurvivesSaveAndLoad)
{
    {
        TluRegistry reg;
        TluOption option;
        LoadOptions(reg, option, folders);
        SaveOptions(reg, option);
        reg.Flush();
    }
    // Change every stored value to another of the same type, then load and save again:
    // what comes back must be exactly the changed file.
    QMap<QString, QJsonValue> leaves;
    collectLeaves(readJson(env.settingsFile()), QString(), leaves);
    QJsonObject changed;
    QMap<QString, QJsonValue> expected;
    for (auto it = leaves.begin(); it != leaves.end(); ++it) {
        QJsonValue v = it.value();
        // Version and reserved words keep their values. Numbers 0 and 1 swap and other numbers
        // grow by 7, so FORMAT/Indent 4 becomes 11 and AutoCommit 1 becomes 0, as checked after
        // loading. Shortcuts all get one key text, the two list-valued strings get two CRLF lines,
        // and every other string gains a suffix.
        if (it.key() == "Version" || it.key().startsWith("RESERVE/")) {
        } else if (v.isDouble()) {
            v = v.toInteger() == 0 ? 1 : (v.toInteger() == 1 ? 0 : v.toInteger() + 7);
        } else if (it.key().startsWith("SHORTCUT/")) {
            v = QStringLiteral("Ctrl+Shift+F12");
        } else if (it.key() == "TEXTOUT/NameTable" || it.key() == "TRACE/Path") {
            v = QStringLiteral("DSN1=T1\r\nDSN2=T2");
        } else {
            v = v.toString() + QStringLiteral("変");
        }
        expected.insert(it.key(), v);
    }
    // An extra reserved word with an empty value must be picked up on load.
    expected.insert("RESERVE/ZZEXTRA", "");
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const QStringList parts = it.key().split('/'); // at most one level of keys
        // A nested value is written by copying the sub-object, inserting into the copy and storing
        // it back, because QJsonObject::value returns a copy.
        if (parts.size() == 1) {
            changed.insert(parts[0], it.value());
        } else {
            QJsonObject sub = changed.value(parts[0]).toObject();
            sub.insert(parts[1], it.value());
            changed.insert(parts[0], sub);
        }
    }
    writeJson(env.settingsFile(), changed);

    TluOption option;
    {
        TluRegistry reg;
        LoadOptions(reg, option, folders);
        // TRACE/Path is split at CRLF into a list of lines.
        EXPECT_EQ(option.Trc.Path, QStringList({"DSN1=T1", "DSN2=T2"}));
        EXPECT_EQ(option.Format.Indent, 11);
        EXPECT_FALSE(option.AutoCommit);
        EXPECT_TRUE(option.ReservedWords.contains("ZZEXTRA"));
        EXPECT_EQ(option.Shortcuts.value("DBCommit"), "Ctrl+Shift+F12");
        SaveOptions(reg, option);
        reg.Flush();
    }
    QMap<QString, QJsonValue> after;
    collectLeaves(readJson(env.settingsFile()), QString(), after);
    // Load then save must reproduce every changed value, and the size check shows no key is added
    // or dropped.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(after.size(), expected.size());

    TluRegistry reg;
    TluOption again;
    LoadOptions(reg, again, folders);
    // A third load gives options equal to the second, so save and load agree in both directions.
    EXPECT_EQ(again, option);
}

TEST_F(Settings, oldVersionDropsSavedLayoutsOnce)
{
    struct Case
    {
        QJsonValue version;
        bool layoutsKept;
    };
    // Version 80003 and a missing Version both count as old, and only the current 80004 keeps
    // saved layouts.
    const Case cases[] = {{QJsonValue(80003), false},
                          {QJsonValue(QJsonValue::Undefined), false},
                          {QJsonValue(80004), true}};
    for (const Case &c : cases) {
        // Seeds one saved layout value under GUI/MAIN.
        QJsonObject root{{"GUI", QJsonObject{{"MAIN", QJsonObject{{"Left", 5}}}}}};
        if (!c.version.isUndefined())
            root.insert("Version", c.version);
        writeJson(env.settingsFile(), root);
        TluRegistry reg;
        TluOption option;
        LoadOptions(reg, option, folders);
        // Flushing without saving shows what loading alone wrote back.
        reg.Flush();
        const QJsonObject after = readJson(env.settingsFile());
        // Loading stores the current version in every case, so a later load of the same file would
        // behave like the 80004 case and keep layouts.
        EXPECT_EQ(after.value("Version").toInt(), 80004);
        // A dropped key reads as -1 through valueAt's Undefined result.
        EXPECT_EQ(valueAt(after, "GUI/MAIN/Left").toInt(-1), c.layoutsKept ? 5 : -1)
            << c.version.toInt();
    }
}

TEST_F(Settings, tolerantReadersFallBackToDefaults)
{
    // Wrongly typed values are mixed with correct ones. Each should either be read or fall back to
    // its default, and loading must not fail.
    writeJson(env.settingsFile(), QJsonObject{{"Version", 80004},
                                              {"AutoCommit", "0"}, // boolean stored as a string
                                              {"TreeData", 1},
                                              {"SQLBuf", "64"}, // integer stored as a string
                                              {"CrossLevel", 5},
                                              {"TempDir", ""}, // empty string
                                              {"Separator", "/"},
                                              {"OracleHome", "C:\\ora"},
                                              {"ExcelExt", 1}, // string stored as an integer
                                              {"FORMAT", QJsonObject{{"Indent", 2}}}});
    TluRegistry reg;
    TluOption option;
    LoadOptions(reg, option, folders);
    // The string "0" is not read as false; AutoCommit keeps its default of on.
    EXPECT_TRUE(option.AutoCommit);
    EXPECT_TRUE(option.TreeData);
    // The string "64" is not read as a number; SQLBuf keeps its default of 32.
    EXPECT_EQ(option.SQLBuf, 32);
    EXPECT_EQ(option.CrossLevel, 5);
    // An empty TempDir falls back to the common-data default rather than staying empty.
    EXPECT_EQ(option.TempDir, folders.CommonDataDir + "temp/");
    EXPECT_EQ(option.Separator, "/");
    // A number where a string belongs gives the string default, which is empty here.
    EXPECT_EQ(option.ExcelExt, "");
    EXPECT_EQ(option.Format.Indent, 2);
    EXPECT_TRUE(option.ShowLevel0);                           // missing value
    // With no TrcPgm stored, its default is OracleHome plus "\BIN\TKPROF.EXE": "C:\ora" gives
    // "C:\ora\BIN\TKPROF.EXE".
    EXPECT_EQ(option.Trc.TrcPgm, "C:\\ora\\BIN\\TKPROF.EXE"); // derived default
}

TEST_F(Settings, integersThatSizeThingsArePulledIntoTheirRange)
{
    // Each row stores one integer in an otherwise empty current file and reads back one field.
    const struct
    {
        const char *key; // "GROUP/Name" or "Name"
        qint64 stored;
        int expected;
        std::function<int(const TluOption &)> field;
    } cases[] = {
        {"DataColWidthV", 2'000'000'000, 1000, [](const TluOption &o) { return o.DataColWidthV; }},
        {"DataColWidthH", -5, 1, [](const TluOption &o) { return o.DataColWidthH; }},
        {"DataFontSize", 0, 1, [](const TluOption &o) { return o.DataFontSize; }},
        {"GridFontSize", 100000, 1000, [](const TluOption &o) { return o.GridFontSize; }},
        {"SQLBuf", -1, 0, [](const TluOption &o) { return o.SQLBuf; }},
        {"DefTopRecord", -100, 0, [](const TluOption &o) { return o.DefTopRecord; }},
        {"ExcelMatrixRow", 0, 1, [](const TluOption &o) { return o.ExcelMatrixRow; }},
        {"ExcelMatrixCol", 99999, 16384, [](const TluOption &o) { return o.ExcelMatrixCol; }},
        {"ExcelTop", 5'000'000, 1'048'575, [](const TluOption &o) { return o.ExcelTop; }},
        {"CrossLevel", -1, 0, [](const TluOption &o) { return o.CrossLevel; }},
        {"DataGenCommit", -3, 1, [](const TluOption &o) { return o.DataGenCommit; }},
        {"EDITOR/TabSize", 0, 1, [](const TluOption &o) { return o.Editor.TabSize; }},
        {"EDITOR/FontSize", -12, 1, [](const TluOption &o) { return o.Editor.FontSize; }},
        {"PRINTOPTION/LeftMargin", -20, 0, [](const TluOption &o) { return o.Print.LeftMargin; }},
        {"FORMAT/Indent", 1000, 80, [](const TluOption &o) { return o.Format.Indent; }},
        // Values inside their range stay as stored.
        {"DataColWidthV", 45, 45, [](const TluOption &o) { return o.DataColWidthV; }},
        {"SQLBuf", 0, 0, [](const TluOption &o) { return o.SQLBuf; }},
        // What the options dialog accepts comes back at the next start.
        {"CrossLevel", 0, 0, [](const TluOption &o) { return o.CrossLevel; }},
        {"DataFontSize", 2, 2, [](const TluOption &o) { return o.DataFontSize; }},
        {"EDITOR/FontSize", 3, 3, [](const TluOption &o) { return o.Editor.FontSize; }},
    };
    for (const auto &c : cases) {
        // A key has at most one '/', so it is written either at top level or inside one group
        // object.
        const QStringList path = QString::fromLatin1(c.key).split('/');
        QJsonObject root{{"Version", 80004}};
        if (path.size() == 1)
            root.insert(path[0], c.stored);
        else
            root.insert(path[0], QJsonObject{{path[1], c.stored}});
        writeJson(env.settingsFile(), root);
        TluRegistry reg;
        TluOption option;
        LoadOptions(reg, option, folders);
        EXPECT_EQ(c.field(option), c.expected) << c.key << " = " << c.stored;
    }
}

TEST_F(Settings, registryReadersTable)
{
    writeJson(
        env.settingsFile(),
        QJsonObject{
            {"K", QJsonObject{
                      {"int", 7}, {"zero", 0}, {"str", "abc"}, {"numstr", "12"}, {"empty", ""}}}});
    TluRegistry reg;
    // The key K is in the file, so opening it without creating succeeds.
    ASSERT_TRUE(reg.OpenKey("\\Software\\Quorvant\\LMH\\K", false));
    struct Case
    {
        const char *name;
        bool asBool;
        int asInt;
        const char *asString;
    };
    // Only the numeric 0 reads as false, and since the default is true, the other rows cannot tell
    // a stored true from the fallback. ReadIntegerDef returns the default for any string, even
    // "12". ReadStringDef returns the default for a number, an empty string or a missing name.
    const Case cases[] = {
        {"int", true, 7, "dflt"},   {"zero", false, 0, "dflt"},  {"str", true, -1, "abc"},
        {"numstr", true, -1, "12"}, {"empty", true, -1, "dflt"}, {"missing", true, -1, "dflt"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(reg.ReadBoolDef(c.name, true), c.asBool) << c.name;
        EXPECT_EQ(reg.ReadIntegerDef(c.name, -1), c.asInt) << c.name;
        EXPECT_EQ(reg.ReadStringDef(c.name, "dflt"), c.asString) << c.name;
    }
    // Opening without create fails for a key that does not exist.
    EXPECT_FALSE(reg.OpenKey("NOSUCH", false));
    // Opening with create makes both levels, so the written flag lands under NEW\SUB.
    EXPECT_TRUE(reg.OpenKey("NEW\\SUB", true));
    reg.WriteBool("Flag", true);
    reg.CloseKey();
    EXPECT_TRUE(reg.KeyExists("NEW\\SUB"));
    // Deleting the parent removes the nested key with it.
    EXPECT_TRUE(reg.DeleteKey("NEW"));
    EXPECT_FALSE(reg.KeyExists("NEW\\SUB"));
}

TEST_F(Settings, passwordsGoToTheKeychainNeverToTheFile)
{
    // A raw pointer is kept so the test can inspect the store after handing over ownership; it is
    // used only before TearDown replaces the store.
    auto store = std::make_unique<platform::MemorySecretStore>();
    auto *mem = store.get();
    platform::setSecretStore(std::move(store));
    // A password left in the file by an older release is neither used nor kept.
    writeJson(env.settingsFile(),
              QJsonObject{{"Version", 80004}, {"TRACE", QJsonObject{{"PlanPass", "legacy"}}}});
    {
        TluRegistry reg;
        TluOption option;
        LoadOptions(reg, option, folders);
        // The legacy file password is ignored on load.
        EXPECT_EQ(option.Trc.PlanPass, "");
        option.Trc.PlanPass = "s3cret";
        option.Load.UnldPass = "unld";
        option.Load.LoadPass = "load";
        EXPECT_TRUE(SaveOptions(reg, option));
        reg.Flush();
    }
    QFile f(env.settingsFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // The quote limits the match to a JSON string value ending in load, so the letters inside
    // other text do not trigger it. The key names must be absent too, not only the values.
    for (const char *secret :
         {"s3cret", "unld", "load\"", "legacy", "PlanPass", "UnldPass", "LoadPass"})
        EXPECT_FALSE(text.contains(secret)) << secret;
    // The keychain entry is named by the settings path of the field.
    EXPECT_EQ(mem->read("TRACE/PlanPass").value_or(""), "s3cret");

    TluRegistry reg;
    TluOption option;
    // A fresh load takes all three passwords back from the keychain.
    LoadOptions(reg, option, folders);
    EXPECT_EQ(option.Trc.PlanPass, "s3cret");
    EXPECT_EQ(option.Load.UnldPass, "unld");
    EXPECT_EQ(option.Load.LoadPass, "load");
}

namespace {
// A secret store that refuses every call and reports itself unavailable.
class RefusingStore : public platform::SecretStore
{
public:
    std::optional<QString> read(const QString &) override { return std::nullopt; }
    bool write(const QString &, const QString &) override { return false; }
    bool remove(const QString &) override { return false; }
    bool available() const override { return false; }
};
} // namespace

TEST_F(Settings, withoutKeychainPasswordsAreNotKeptAndSaveSaysSo)
{
    platform::setSecretStore(std::make_unique<RefusingStore>());
    TluRegistry reg;
    TluOption option;
    LoadOptions(reg, option, folders);
    option.Trc.PlanPass = "s3cret";
    // Save returns false when a password cannot be kept, yet the file is still flushed and holds
    // no trace of it.
    EXPECT_FALSE(SaveOptions(reg, option));
    reg.Flush();
    QFile f(env.settingsFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("s3cret"));
    // Without a password to keep, nothing is lost.
    option.Trc.PlanPass.clear();
    // With no password to keep, the same refusing store no longer makes save fail.
    EXPECT_TRUE(SaveOptions(reg, option));
}
