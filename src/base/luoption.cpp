/*
 * Moves the fields of TluOption between memory and the keys and values of the settings store. Each
 * visit function names its fields once, with key and value names, and OptionIO either writes each
 * field or reads it with the field's current value as fallback, so loading and saving share one
 * description. LoadOptions starts from DefaultOptions, so anything not stored keeps its default;
 * it pulls sizing integers into their ranges and merges the stored reserved words with the
 * built-in list. SaveOptions writes a copy and reports whether every password reached the
 * keychain. Both leave the store with no key open.
 */
#include "base/luoption.h"

#include "base/luregistry.h"
#include "platform/keychain.h"
#include "sqltext/reserved.h"

#include <QDir>

#include <algorithm>

namespace {

// Separator used to flatten a string list into one stored value and split it again.
const QString kCRLF = QStringLiteral("\r\n");

// Sane ranges for integers that size things (fonts, strings, buffers, loops): a value read
// from the store outside its range is pulled to the nearer end before anything uses it.
struct IntRange
{
    // Inclusive bounds for std::clamp, which requires low not to exceed high.
    int low, high;
};
constexpr IntRange kFontSize{1, 1000};
constexpr IntRange kColumnChars{1, 1000};
constexpr IntRange kRowCount{0, 100'000'000};
constexpr IntRange kHistory{0, 9999};
// Offsets stop one below the worksheet limits of 1,048,576 rows and 16,384 columns, while block
// sizes may reach those counts.
constexpr IntRange kSheetRowOffset{0, 1'048'575};
constexpr IntRange kSheetColumnOffset{0, 16'383};
constexpr IntRange kBlockRows{1, 1'048'576};
constexpr IntRange kBlockColumns{1, 16'384};
constexpr IntRange kDepth{0, 100};
constexpr IntRange kCommitRows{1, 100'000'000};
constexpr IntRange kMargin{0, 500};
constexpr IntRange kTabSize{1, 32};
constexpr IntRange kRulerSize{1, 1000};
constexpr IntRange kIndent{0, 80};
constexpr IntRange kBuffer{0, 1'000'000};

// Moves one record between the store and memory. Load reads each value with the
// field's current (default) value as fallback; Save writes the field.
class OptionIO
{
public:
    // The saving flag fixes the direction of every call made through this object.
    OptionIO(TluRegistry &reg, bool saving)
        : m_reg(reg)
        , m_saving(saving)
    {}

    bool saving() const { return m_saving; }

    void key(const QString &name)
    {
        // Closing first lets visit functions follow one another without pairing open and close
        // calls. m_saving is passed as OpenKey's second argument, the same flag visitAll uses when
        // it opens RESERVE to write or to read.
        m_reg.CloseKey();
        m_reg.OpenKey(name, m_saving);
    }

    void b(const char *name, bool &field)
    {
        const QString n = QString::fromLatin1(name);
        if (m_saving)
            m_reg.WriteBool(n, field);
        else
            field = m_reg.ReadBoolDef(n, field);
    }
    void i(const char *name, int &field)
    {
        const QString n = QString::fromLatin1(name);
        if (m_saving)
            m_reg.WriteInteger(n, field);
        else
            field = m_reg.ReadIntegerDef(n, field);
    }
    void i(const char *name, int &field, IntRange range)
    {
        i(name, field);
        // Clamping happens only on load; saving writes whatever is in memory. A stored font size
        // of 0 reads as 1, and 5000 reads as 1000.
        if (!m_saving)
            field = std::clamp(field, range.low, range.high);
    }
    void s(const char *name, QString &field)
    {
        const QString n = QString::fromLatin1(name);
        if (m_saving)
            m_reg.WriteString(n, field);
        else
            field = m_reg.ReadStringDef(n, field);
    }
    void l(const char *name, QStringList &field)
    {
        const QString n = QString::fromLatin1(name);
        if (m_saving) {
            // {"a","b"} is stored as "a\r\nb".
            m_reg.WriteString(n, field.join(kCRLF));
        } else {
            const QString text = m_reg.ReadStringDef(n, field.join(kCRLF));
            // Empty text gives an empty list rather than one empty string, so an empty list
            // round-trips; a list holding only an empty string also reads back empty.
            field = text.isEmpty() ? QStringList() : text.split(kCRLF);
        }
    }
    // Passwords: kept in the keychain under "KEY/Name"; a value of the same name in
    // the settings file (left by an older release) is dropped on save.
    void secret(const char *name, QString &field)
    {
        const QString n = QString::fromLatin1(name);
        // The keychain id comes from the key opened by the last key() call, so the value lands
        // under that section.
        const QString id = m_reg.CurrentPath() + u'/' + n;
        auto &store = platform::secretStore();
        if (m_saving) {
            // The plain value is dropped whether or not the keychain write succeeds.
            m_reg.DeleteValue(n);
            // An empty password removes the keychain entry and always counts as kept; a non-empty
            // one counts only when the write reports success.
            const bool kept = field.isEmpty() ? (store.remove(id), true) : store.write(id, field);
            if (!kept)
                m_secretLost = true;
        } else {
            // A missing keychain entry reads as empty; unlike the other readers, the field's
            // earlier value is not kept as fallback.
            field = store.read(id).value_or(QString());
        }
    }

    bool secretLost() const { return m_secretLost; }

private:
    TluRegistry &m_reg;
    bool m_saving;
    // Once set, it stays set for the rest of the visit.
    bool m_secretLost = false;
};

void visitRoot(OptionIO &io, TluOption &o)
{
    // An empty key name opens the root of the store.
    io.key(QString());
    io.i("TreeSort", o.TreeSort);
    io.b("ShowLevel0", o.ShowLevel0);
    io.b("ShowLevel1", o.ShowLevel1);
    io.b("TypeTable", o.TypeTable);
    io.b("TypeIndex", o.TypeIndex);
    io.b("TypeView", o.TypeView);
    io.b("TypeProc", o.TypeProc);
    io.b("TypeFunc", o.TypeFunc);
    io.b("TypeType", o.TypeType);
    io.b("TypeTrigger", o.TypeTrigger);
    io.b("TypeSeq", o.TypeSeq);
    io.b("TypeConst", o.TypeConst);
    io.b("TypeJavaS", o.TypeJavaS);
    io.b("TypeJavaC", o.TypeJavaC);
    io.b("TypeJavaR", o.TypeJavaR);
    io.b("TypePack", o.TypePack);
    io.b("TypePackB", o.TypePackB);
    io.b("TypeTypeB", o.TypeTypeB);
    io.b("TypeCluster", o.TypeCluster);
    io.b("TypeSynonym", o.TypeSynonym);
    io.b("TypeMView", o.TypeMView);
    io.b("TypeMViewlog", o.TypeMViewlog);
    io.b("TypeRefresh", o.TypeRefresh);
    io.b("TypeLibrary", o.TypeLibrary);
    io.b("TypeDBLink", o.TypeDBLink);
    io.b("UserFirst", o.UserFirst);
    io.b("TreeData", o.TreeData);
    io.b("Progress", o.Progress);
    io.b("RowSelect", o.RowSelect);
    io.b("DelErr", o.DelErr);
    io.b("Find", o.Find);
    io.b("FindAuto", o.FindAuto);
    io.i("OpenMode", o.OpenMode);
    io.b("DefaultAutoQuote", o.DefaultAutoQuote);
    io.b("ShowDDL", o.ShowDDL);
    io.b("CloseDDL", o.CloseDDL);
    io.b("BackupData", o.BackupData);
    io.b("PurgeTable", o.PurgeTable);
    io.b("ShowStorageSource", o.ShowStorageSource);
    io.b("SaveBeforeSource", o.SaveBeforeSource);
    io.b("SaveAfterSource", o.SaveAfterSource);
    io.b("SaveBeforeSrcDialog", o.SaveBeforeSrcDialog);
    io.b("SaveAfterSrcDialog", o.SaveAfterSrcDialog);
    io.b("SaveBeforeSrcRenum", o.SaveBeforeSrcRenum);
    io.b("SaveAfterSrcRenum", o.SaveAfterSrcRenum);
    io.b("SaveBeforeSrcHead", o.SaveBeforeSrcHead);
    io.b("SaveAfterSrcHead", o.SaveAfterSrcHead);
    io.s("SaveBeforeSrcDir", o.SaveBeforeSrcDir);
    io.s("SaveAfterSrcDir", o.SaveAfterSrcDir);
    io.s("DataFontName", o.DataFontName);
    io.i("DataFontSize", o.DataFontSize, kFontSize);
    io.i("DataShowMode", o.DataShowMode);
    io.i("DataColWidthV", o.DataColWidthV, kColumnChars);
    io.i("DataColWidthH", o.DataColWidthH, kColumnChars);
    io.b("ShowWhereGrid", o.ShowWhereGrid);
    io.b("WhereAutoQuote", o.WhereAutoQuote);
    io.b("ShowNull", o.ShowNull);
    io.i("DefTopRecord", o.DefTopRecord, kRowCount);
    io.i("SQLBuf", o.SQLBuf, kHistory);
    io.b("UsePartial", o.UsePartial);
    io.s("DiagramFontName", o.DiagramFontName);
    io.s("GridFontName", o.GridFontName);
    io.i("DiagramFontSize", o.DiagramFontSize, kFontSize);
    io.i("GridFontSize", o.GridFontSize, kFontSize);
    io.s("Separator", o.Separator);
    io.i("PasteTitle", o.PasteTitle);
    io.i("PasteColumn", o.PasteColumn);
    io.b("PasteDialog", o.PasteDialog);
    io.s("FileDir", o.FileDir);
    io.s("ExcelDir", o.ExcelDir);
    io.s("ScrExecDir", o.ScrExecDir);
    io.s("ExcelSheet", o.ExcelSheet);
    io.s("ExcelForm", o.ExcelForm);
    io.i("ExcelTop", o.ExcelTop, kSheetRowOffset);
    io.i("ExcelLeft", o.ExcelLeft, kSheetColumnOffset);
    io.s("ExcelFormMatrix", o.ExcelFormMatrix);
    io.i("ExcelMatrixRow", o.ExcelMatrixRow, kBlockRows);
    io.i("ExcelMatrixCol", o.ExcelMatrixCol, kBlockColumns);
    io.i("ExcelTitle", o.ExcelTitle);
    io.i("ExcelMode", o.ExcelMode);
    io.b("ExcelRefresh", o.ExcelRefresh);
    io.b("ExcelDialog", o.ExcelDialog);
    io.s("ExcelExt", o.ExcelExt);
    io.b("UpdateToCommit", o.UpdateToCommit);
    io.b("UpdateMode", o.UpdateMode);
    io.b("ScriptCompDel", o.ScriptCompDel);
    io.b("ScriptErrStop", o.ScriptErrStop);
    io.b("ScriptAutoCommit", o.ScriptAutoCommit);
    io.i("CrossLevel", o.CrossLevel, kDepth);
    io.i("DataGenCommit", o.DataGenCommit, kCommitRows);
    io.s("OracleHome", o.OracleHome);
    io.b("UserLowerName", o.UserLowerName);
    io.b("CodeAssist", o.CodeAssist);
    io.b("Kaigyo", o.Kaigyo);
    io.s("TempDir", o.TempDir);
    io.s("PdDir", o.PdDir);
    io.s("PdSql", o.PdSql);
    io.s("PdHost", o.PdHost);
    io.s("PdNamePort", o.PdNamePort);
    io.s("PdUser", o.PdUser);
    io.b("AutoCommit", o.AutoCommit);
}

void visitPrint(OptionIO &io, TluPrintOption &p)
{
    io.key(QStringLiteral("PRINTOPTION"));
    io.i("Orientation", p.Orientation);
    io.i("LeftMargin", p.LeftMargin, kMargin);
    io.i("TopMargin", p.TopMargin, kMargin);
    io.i("RightMargin", p.RightMargin, kMargin);
    io.i("BottomMargin", p.BottomMargin, kMargin);
    io.s("FontName", p.FontName);
    io.i("FontSize", p.FontSize, kFontSize);
}

void visitShortcuts(OptionIO &io, QMap<QString, QString> &shortcuts)
{
    io.key(QStringLiteral("SHORTCUT"));
    for (const ActionShortcut &a : BuiltinShortcuts()) {
        const QString name = QString::fromLatin1(a.name);
        // The value from the map falls back to the built-in text. Inserting it back means that
        // after loading, the map holds every built-in name; only names in BuiltinShortcuts are
        // stored or read.
        QString text = shortcuts.value(name, QString::fromLatin1(a.builtin));
        io.s(a.name, text);
        shortcuts.insert(name, text);
    }
}

void visitScript(OptionIO &io, TScriptOption &t)
{
    io.key(QStringLiteral("TEXTOUT"));
    io.b("OneScript", t.OneScript);
    io.b("SubDir", t.SubDir);
    io.b("SameName", t.SameName);
    io.s("Path", t.Path);
    io.l("NameTable", t.NameTable);
    io.i("Schema", t.Schema);
    io.b("Index", t.Index);
    io.b("Insert", t.Insert);
    io.i("InsertMode", t.InsertMode);
    io.b("RdAreaOutput", t.RdAreaOutput);
    io.b("Grant", t.Grant);
    io.i("GrantMode", t.GrantMode);
    io.b("NullLine", t.NullLine);
}

void visitTbs(OptionIO &io, TTbsOption &t)
{
    io.key(QStringLiteral("TABLESPACE"));
    io.s("CreateCtrl", t.CreateCtrl);
    io.s("DeleteCtrl", t.DeleteCtrl);
    io.s("Server", t.Server);
}

void visitExp(OptionIO &io, TExpOption &e)
{
    io.key(QStringLiteral("EXPORT"));
    io.i("BkSyurui", e.BkSyurui);
    io.s("BkName", e.BkName);
    io.i("BkTani", e.BkTani);
    io.s("BkSelectItem", e.BkSelectItem);
    io.s("SabunKanriFile", e.SabunKanriFile);
    io.s("SabunGroupe", e.SabunGroupe);
    io.s("SabunLog", e.SabunLog);
    io.b("LogCheck", e.LogCheck);
    io.s("LogFile", e.LogFile);
}

void visitImp(OptionIO &io, TImpOption &m)
{
    io.key(QStringLiteral("IMPORT"));
    io.i("Syurui", m.Syurui);
    io.s("BkName", m.BkName);
    io.i("Tani", m.Tani);
    io.s("GroupFile", m.GroupFile);
    io.s("GroupName", m.GroupName);
    io.s("SabunLog", m.SabunLog);
    io.i("Buffer", m.Buffer, kBuffer);
    io.s("CmdWork", m.CmdWork);
    io.s("CtrlFile", m.CtrlFile);
    io.b("Log", m.Log);
    io.s("LogFile", m.LogFile);
}

void visitLoad(OptionIO &io, TLoadOption &l)
{
    io.key(QStringLiteral("LOADER"));
    io.s("UnldCtrlSave", l.UnldCtrlSave);
    io.s("UnldFile", l.UnldFile);
    io.b("UnldPla", l.UnldPla);
    io.s("UnldServer", l.UnldServer);
    io.s("UnldCtrl", l.UnldCtrl);
    io.s("UnldUser", l.UnldUser);
    io.secret("UnldPass", l.UnldPass);
    io.s("UnldTable", l.UnldTable);
    io.s("LoadCtrlSave", l.LoadCtrlSave);
    io.s("LoadFile", l.LoadFile);
    io.b("LoadPla", l.LoadPla);
    io.s("LoadServer", l.LoadServer);
    io.s("LoadCtrl", l.LoadCtrl);
    io.s("LoadUser", l.LoadUser);
    io.secret("LoadPass", l.LoadPass);
    io.s("LoadTable", l.LoadTable);
    io.i("IndexCtrl", l.IndexCtrl);
    io.i("InputMode", l.InputMode);
    io.b("ErrorTyudan", l.ErrorTyudan);
    io.b("FloatHosei", l.FloatHosei);
    io.s("Separater", l.Separater);
    io.i("BeginRow", l.BeginRow, kRowCount);
}

void visitTrc(OptionIO &io, TTrcOption &t)
{
    io.key(QStringLiteral("TRACE"));
    io.l("Path", t.Path);
    io.b("TKPROF", t.TKPROF);
    io.b("Explan", t.Explan);
    io.s("PlanUser", t.PlanUser);
    io.secret("PlanPass", t.PlanPass);
    io.s("PlanTable", t.PlanTable);
    io.b("Aggregate", t.Aggregate);
    io.b("Sys", t.Sys);
    io.s("Sort", t.Sort);
    io.s("Print", t.Print);
    io.s("TrcPgm", t.TrcPgm);
}

void visitComp(OptionIO &io, TCompOption &c)
{
    io.key(QStringLiteral("COMP"));
    io.b("Equrl", c.Equrl);
    io.b("NotEqurl", c.NotEqurl);
    io.b("Only1", c.Only1);
    io.b("Only2", c.Only2);
}

void visitLock(OptionIO &io, TLockOption &l)
{
    io.key(QStringLiteral("LOCK"));
    io.l("AlertPath", l.AlertPath);
}

void visitFormat(OptionIO &io, TluFormatOption &f)
{
    io.key(QStringLiteral("FORMAT"));
    io.i("Indent", f.Indent, kIndent);
    io.i("ItemReturn", f.ItemReturn);
    io.i("ReservePos", f.ReservePos);
    io.i("CommaPos", f.CommaPos);
    io.i("AndPos", f.AndPos);
    io.i("ReserveTrans", f.ReserveTrans);
    io.i("ItemTrans", f.ItemTrans);
}

void visitEditor(OptionIO &io, TluEditorOption &e)
{
    io.key(QStringLiteral("EDITOR"));
    io.s("FontName", e.FontName);
    io.i("FontSize", e.FontSize, kFontSize);
    io.i("FontColor", e.FontColor);
    io.i("Color", e.Color);
    io.b("AutoIndent", e.AutoIndent);
    io.b("BackSpaceUnIndent", e.BackSpaceUnIndent);
    io.b("FreeCaret", e.FreeCaret);
    io.b("InTab", e.InTab);
    io.b("NextLine", e.NextLine);
    io.b("TabIndent", e.TabIndent);
    io.b("SoftTab", e.SoftTab);
    io.i("TabSize", e.TabSize, kTabSize);
    io.b("SelMove", e.SelMove);
    io.b("ShowRecNo", e.ShowRecNo);
    io.b("ShowRuler", e.ShowRuler);
    io.i("RulerSize", e.RulerSize, kRulerSize);
    io.i("EOFColor", e.EOFColor);
    io.i("CRColor", e.CRColor);
    io.i("ULColor", e.ULColor);
    io.i("TABColor", e.TABColor);
    io.i("SemiSpaceColor", e.SemiSpaceColor);
    io.i("SpaceColor", e.SpaceColor);
    io.i("CommentColor", e.CommentColor);
    io.i("CommentBkColor", e.CommentBkColor);
    io.i("ConstColor", e.ConstColor);
    io.i("ConstBkColor", e.ConstBkColor);
    io.i("ReserveColor", e.ReserveColor);
    io.i("ReserveBkColor", e.ReserveBkColor);
    io.i("SearchColor", e.SearchColor);
    io.i("SearchBkColor", e.SearchBkColor);
}

QStringList mergedReservedWords(const QStringList &stored)
{
    QStringList words = stored;
    words += BuiltinReservedWords();
    // Words are trimmed and upper-cased, blanks removed, then sorted before duplicates go; "
    // select" and "SELECT" become one "SELECT".
    for (QString &w : words)
        w = w.trimmed().toUpper();
    words.removeAll(QString());
    words.sort();
    words.removeDuplicates();
    return words;
}

void visitAll(OptionIO &io, TluOption &o, TluRegistry &reg)
{
    // RESERVE is handled directly between FORMAT and EDITOR; the key() call in visitEditor closes
    // it again.
    visitRoot(io, o);
    visitPrint(io, o.Print);
    visitShortcuts(io, o.Shortcuts);
    visitScript(io, o.Script);
    visitTbs(io, o.Tbs);
    visitExp(io, o.Exp);
    visitImp(io, o.Imp);
    visitLoad(io, o.Load);
    visitTrc(io, o.Trc);
    visitComp(io, o.Comp);
    visitLock(io, o.Lock);
    visitFormat(io, o.Format);

    const QString reserve = QStringLiteral("RESERVE");
    if (io.saving()) {
        reg.CloseKey();
        // Deleting and recreating the key makes words removed in memory vanish from the store;
        // each word is kept as a value name with empty data.
        reg.DeleteKey(reserve);
        reg.OpenKey(reserve, true);
        for (const QString &w : o.ReservedWords)
            reg.WriteString(w, QString());
    } else {
        QStringList stored;
        reg.CloseKey();
        // The stored words are the value names of RESERVE; with no such key only the built-in
        // words remain.
        if (reg.OpenKey(reserve, false))
            stored = reg.GetValueNames();
        // The built-in words are added again on every load, whatever was saved.
        o.ReservedWords = mergedReservedWords(stored);
    }

    visitEditor(io, o.Editor);
    // No key is left open for the caller.
    reg.CloseKey();
}

QString traceProgramDefault(const QString &oracleHome)
{
    // The suffix is appended as is: OracleHome "C:\ora" gives "C:\ora\BIN\TKPROF.EXE", and an
    // empty home gives "\BIN\TKPROF.EXE".
    return oracleHome + QStringLiteral("\\BIN\\TKPROF.EXE");
}

} // namespace

const QList<ActionShortcut> &BuiltinShortcuts()
{
    // Built once on first use. The order sets the order of the SHORTCUT values, and an empty
    // builtin means no key by default.
    static const QList<ActionShortcut> list = {
        {"DBCommit", "Ctrl+Shift+C"},
        {"DBRollback", "Ctrl+Shift+B"},
        {"DBLogon", "Ctrl+L"},
        {"DBLogoff", ""},
        {"FileExit", "Alt+X"},
        {"EditUndo", "Ctrl+Z"},
        {"EditRedo", "Ctrl+Y"},
        {"EditCut", "Ctrl+X"},
        {"EditCopy", "Ctrl+C"},
        {"EditPaste", "Ctrl+V"},
        {"EditDelete", "Del"},
        {"EditSelectAll", "Ctrl+A"},
        {"EditSelectMode", "Alt+B"},
        {"EditFind", "Ctrl+F"},
        {"EditFindNext", "F3"},
        {"EditFindPrev", "Shift+F3"},
        {"EditReplace", "Ctrl+R"},
        {"EditJump", "Ctrl+J"},
        {"EditFormat", "Ctrl+Shift+F"},
        {"EditUpperCase", "Ctrl+Shift+U"},
        {"EditLowerCase", "Ctrl+U"},
        {"EditIndentF", "Ctrl+Shift+I"},
        {"EditIndentR", "Ctrl+Shift+O"},
        {"EditMacroSave", "Ctrl+Shift+R"},
        {"EditMacroExec", "Ctrl+Shift+P"},
        {"EditOpen", "Ctrl+D"},
        {"ObjectNew", "Ctrl+N"},
        {"ObjectOpen", "Ctrl+O"},
        {"ObjectOpenDefine", ""},
        {"ObjectOpenSource", ""},
        {"ObjectOpenData", ""},
        {"ObjectOpenDataTop", ""},
        {"ObjectExec", ""},
        {"ObjectScript", ""},
        {"ObjectPrint", "Ctrl+P"},
        {"ObjectCross", ""},
        {"ObjectMatrix", ""},
        {"ObjectGrant", ""},
        {"ObjectAnalyze", ""},
        {"ObjectDelete", ""},
        {"ObjectGrep", "Ctrl+G"},
        {"ViewSQL", "F8"},
        {"ViewScript", "Ctrl+F8"},
        {"ViewTemplate", ""},
        {"ViewSQLCatch", ""},
        {"ViewSQLCRUD", ""},
        {"AdminUser", ""},
        {"AdminStorage", ""},
        {"AdminSession", ""},
        {"AdminLock", ""},
        {"AdminDatabase", ""},
        {"AdminLoader", ""},
        {"AdminExport", ""},
        {"AdminImport", ""},
        {"ToolCommandSetup", ""},
        {"ToolReportSetup", ""},
        {"ToolOption", ""},
        {"ViewComp", ""},
        {"ToolIndexAdviser", ""},
        {"ToolEditorOption", ""},
        {"ToolScriptOption", ""},
    };
    return list;
}

// Fills the defaults that depend on the folders; every other default comes from TluOption's own
// initialisers.
TluOption DefaultOptions(const OptionFolders &f)
{
    TluOption o;
    o.SaveBeforeSrcDir = f.CommonDataDir;
    o.SaveAfterSrcDir = f.CommonDataDir;
    o.FileDir = f.DocumentDir;
    o.ExcelDir = f.DocumentDir;
    o.ExcelFormMatrix =
        QDir::toNativeSeparators(f.CommonDataDir + QStringLiteral("xlsdef/lumatrix.xlsx"));
    o.TempDir = QDir::toNativeSeparators(f.CommonDataDir + QStringLiteral("temp/"));
    const QString pdDir = qEnvironmentVariable("PDDIR");
    // An unset or empty PDDIR leaves PdDir empty; otherwise a separator is appended, so "/opt/pd"
    // becomes "/opt/pd/" in native form.
    o.PdDir = pdDir.isEmpty() ? QString() : QDir::toNativeSeparators(pdDir + u'/');
    o.Script.Path = f.DocumentDir;
    o.Tbs.CreateCtrl = f.DocumentDir + QStringLiteral("CreateCtrl.ctl");
    o.Tbs.DeleteCtrl = f.DocumentDir + QStringLiteral("DeleteCtrl.ctl");
    o.Exp.LogFile = f.DocumentDir + QStringLiteral("LogFile.txt");
    o.Load.UnldCtrlSave = f.DocumentDir + QStringLiteral("UnldCtrl.ctl");
    o.Load.UnldFile = f.DocumentDir + QStringLiteral("DataFile.dat");
    o.Load.UnldCtrl = f.DocumentDir + QStringLiteral("UnldCtrl.ctl");
    o.Load.LoadCtrlSave = f.DocumentDir + QStringLiteral("LoadCtrl.ctl");
    o.Load.LoadFile = f.DocumentDir + QStringLiteral("DataFile.dat");
    o.Load.LoadCtrl = f.DocumentDir + QStringLiteral("LoadCtrl.ctl");
    // Based on the default OracleHome here; LoadOptions recomputes it once the stored home is
    // known.
    o.Trc.TrcPgm = traceProgramDefault(o.OracleHome);
    for (const ActionShortcut &a : BuiltinShortcuts())
        o.Shortcuts.insert(QString::fromLatin1(a.name), QString::fromLatin1(a.builtin));
    // Even the defaults go through the merge, so the built-in words are normalised and sorted.
    o.ReservedWords = mergedReservedWords({});
    return o;
}

void LoadOptions(TluRegistry &reg, TluOption &option, const OptionFolders &folders)
{
    reg.CloseKey();
    reg.OpenKey(QString(), true);
    // A store older than kSettingsVersion (a missing Version reads as 0) loses its GUI key once,
    // and the stamp stops this from repeating on the next start.
    if (reg.ReadIntegerDef(QStringLiteral("Version"), 0) < kSettingsVersion) {
        reg.DeleteKey(QStringLiteral("GUI"));
        reg.WriteInteger(QStringLiteral("Version"), kSettingsVersion);
    }
    reg.CloseKey();

    // Defaults first, so every read falls back to them.
    option = DefaultOptions(folders);
    OptionIO io(reg, false);
    visitAll(io, option, reg);
    // The trace program's default is derived from OracleHome, which is only known now.
    if (!reg.OpenKey(QStringLiteral("TRACE"), false) || !reg.ValueExists(QStringLiteral("TrcPgm")))
        option.Trc.TrcPgm = traceProgramDefault(option.OracleHome);
    reg.CloseKey();
}

bool SaveOptions(TluRegistry &reg, const TluOption &option)
{
    // visitAll needs a modifiable TluOption, and visitShortcuts inserts into the map, so the
    // caller's option is left untouched.
    TluOption copy = option;
    OptionIO io(reg, true);
    visitAll(io, copy, reg);
    reg.CloseKey();
    reg.OpenKey(QString(), true);
    reg.WriteInteger(QStringLiteral("Version"), kSettingsVersion);
    reg.CloseKey();
    // false when any non-empty password could not be written to the keychain; the other values are
    // still saved.
    return !io.secretLost();
}
