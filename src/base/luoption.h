#pragma once

#include "sqltext/formatoptions.h"

#include <QMap>
#include <QString>
#include <QStringList>

class TluRegistry;

// Settings held in memory: one record per key of the store. Fields carry the names of
// their stored values, so a setting has the same name everywhere.

// "PRINTOPTION"
struct TluPrintOption
{
    int Orientation = 0;
    int LeftMargin = 20, TopMargin = 20, RightMargin = 20, BottomMargin = 20;
    QString FontName = QStringLiteral("ＭＳ ゴシック");
    int FontSize = 10;
    bool operator==(const TluPrintOption &) const = default;
};

// "TEXTOUT": script output
struct TScriptOption
{
    bool OneScript = false;
    bool SubDir = false;
    bool SameName = true;
    QString Path;
    QStringList NameTable; // lines data-source=table
    int Schema = 2;        // schema prefix: 0 always, 1 not for the logon user's objects, 2 never
    bool Index = false;
    bool Insert = false;
    int InsertMode = 0;
    bool RdAreaOutput = true;
    bool Grant = false;
    int GrantMode = 0;
    bool NullLine = false;
    bool operator==(const TScriptOption &) const = default;
};

// "TABLESPACE"
struct TTbsOption
{
    QString CreateCtrl, DeleteCtrl, Server;
    bool operator==(const TTbsOption &) const = default;
};

// "EXPORT": backup
struct TExpOption
{
    int BkSyurui = 0;
    QString BkName;
    int BkTani = 0;
    QString BkSelectItem, SabunKanriFile, SabunGroupe, SabunLog;
    bool LogCheck = true;
    QString LogFile;
    bool operator==(const TExpOption &) const = default;
};

// "IMPORT": restore
struct TImpOption
{
    int Syurui = 0;
    QString BkName;
    int Tani = 0;
    QString GroupFile, GroupName, SabunLog;
    int Buffer = 0;
    QString CmdWork, CtrlFile;
    bool Log = false;
    QString LogFile;
    bool operator==(const TImpOption &) const = default;
};

// "LOADER". The two passwords live in the keychain, never in the settings file.
struct TLoadOption
{
    QString UnldCtrlSave, UnldFile;
    bool UnldPla = false;
    QString UnldServer, UnldCtrl, UnldUser, UnldPass, UnldTable;
    QString LoadCtrlSave, LoadFile;
    bool LoadPla = false;
    QString LoadServer, LoadCtrl, LoadUser, LoadPass, LoadTable;
    int IndexCtrl = 0;
    int InputMode = 0;
    bool ErrorTyudan = false;
    bool FloatHosei = false;
    QString Separater = QStringLiteral(",");
    int BeginRow = 0;
    bool operator==(const TLoadOption &) const = default;
};

// "TRACE". PlanPass lives in the keychain.
struct TTrcOption
{
    QStringList Path;
    bool TKPROF = false;
    bool Explan = true;
    QString PlanUser, PlanPass, PlanTable;
    bool Aggregate = true;
    bool Sys = false;
    QString Sort, Print, TrcPgm;
    bool operator==(const TTrcOption &) const = default;
};

// "COMP"
struct TCompOption
{
    bool Equrl = true, NotEqurl = true, Only1 = true, Only2 = true;
    bool operator==(const TCompOption &) const = default;
};

// "LOCK"
struct TLockOption
{
    QStringList AlertPath;
    bool operator==(const TLockOption &) const = default;
};

// Colours are Windows colour values: red in the low byte, then green, then blue;
// system colours have the high byte 0xFF; kColorNone hides a mark.
inline constexpr int kColorNone = 0x1FFFFFFF;
inline constexpr int kColorWindowText = int(0xFF000008u);
inline constexpr int kColorWindow = int(0xFF000005u);
inline constexpr int kColorBtnFace = int(0xFF00000Fu);

// "EDITOR": the shared editor properties
struct TluEditorOption
{
    QString FontName = QStringLiteral("FixedSys");
    int FontSize = 10;
    int FontColor = kColorWindowText;
    int Color = kColorWindow;
    bool AutoIndent = false, BackSpaceUnIndent = false, FreeCaret = false, InTab = false;
    bool NextLine = true, TabIndent = false, SoftTab = false;
    int TabSize = 8;
    bool SelMove = true, ShowRecNo = true, ShowRuler = true;
    int RulerSize = 10;
    int EOFColor = kColorNone, CRColor = 8421376, ULColor = kColorNone, TABColor = 12632256;
    int SemiSpaceColor = kColorNone, SpaceColor = 12632256;
    int CommentColor = 32768, CommentBkColor = kColorNone;
    int ConstColor = kColorNone, ConstBkColor = kColorNone;
    int ReserveColor = 16711680, ReserveBkColor = kColorNone;
    int SearchColor = kColorNone, SearchBkColor = 12632256;
    bool operator==(const TluEditorOption &) const = default;
};

// The values directly under the root key, and the companion records.
struct TluOption
{
    int TreeSort = 0;
    bool ShowLevel0 = true, ShowLevel1 = true;
    bool TypeTable = true, TypeIndex = true, TypeView = true, TypeProc = true, TypeFunc = true,
         TypeType = true, TypeTrigger = true, TypeSeq = true, TypeConst = true;
    bool TypeJavaS = true, TypeJavaC = true, TypeJavaR = true, TypePack = true, TypePackB = true,
         TypeTypeB = true, TypeCluster = true, TypeSynonym = true, TypeMView = true,
         TypeMViewlog = true, TypeRefresh = true, TypeLibrary = true;
    bool TypeDBLink = true;
    bool UserFirst = false, TreeData = false, Progress = true, RowSelect = false, DelErr = false;
    bool Find = true, FindAuto = true;
    int OpenMode = 0;
    bool DefaultAutoQuote = false, ShowDDL = false, CloseDDL = true, BackupData = true;
    bool PurgeTable = false, ShowStorageSource = true;
    bool SaveBeforeSource = false, SaveAfterSource = false;
    bool SaveBeforeSrcDialog = false, SaveAfterSrcDialog = false;
    bool SaveBeforeSrcRenum = false, SaveAfterSrcRenum = false;
    bool SaveBeforeSrcHead = false, SaveAfterSrcHead = false;
    QString SaveBeforeSrcDir, SaveAfterSrcDir;
    QString DataFontName = QStringLiteral("ＭＳ ゴシック");
    int DataFontSize = 10, DataShowMode = 0, DataColWidthV = 30, DataColWidthH = 20;
    bool ShowWhereGrid = true, WhereAutoQuote = true, ShowNull = true;
    int DefTopRecord = 1000;
    int SQLBuf = 32;
    bool UsePartial = true;
    QString DiagramFontName = QStringLiteral("ＭＳ ゴシック");
    QString GridFontName = QStringLiteral("ＭＳ ゴシック");
    int DiagramFontSize = 9, GridFontSize = 9;
    QString Separator = QStringLiteral(";");
    int PasteTitle = 0, PasteColumn = 0;
    bool PasteDialog = false;
    QString FileDir, ExcelDir, ScrExecDir, ExcelSheet, ExcelForm;
    int ExcelTop = 0, ExcelLeft = 0;
    QString ExcelFormMatrix;
    int ExcelMatrixRow = 60, ExcelMatrixCol = 30;
    int ExcelTitle = 0, ExcelMode = 0;
    bool ExcelRefresh = false, ExcelDialog = false;
    QString ExcelExt;
    bool UpdateToCommit = true, UpdateMode = true;
    bool ScriptCompDel = false, ScriptErrStop = false, ScriptAutoCommit = true;
    int CrossLevel = 3, DataGenCommit = 50;
    QString OracleHome;
    bool UserLowerName = false, CodeAssist = true, Kaigyo = true;
    QString TempDir, PdDir;
    QString PdSql = QStringLiteral("C:\\Program Files\\HITACHI\\PDSQL\\Pdsql.exe");
    QString PdHost, PdNamePort, PdUser;
    bool AutoCommit = true;

    TluPrintOption Print;
    TScriptOption Script;
    TTbsOption Tbs;
    TExpOption Exp;
    TImpOption Imp;
    TLoadOption Load;
    TTrcOption Trc;
    TCompOption Comp;
    TLockOption Lock;
    TluFormatOption Format;
    TluEditorOption Editor;
    // "SHORTCUT": action name without "act" (ObjectNew, DBCommit, ...) -> shortcut text.
    QMap<QString, QString> Shortcuts;
    // Every reserved word the editors colour: those stored under "RESERVE" plus the
    // built-in list, sorted, each once.
    QStringList ReservedWords;

    bool operator==(const TluOption &) const = default;
};

// The folders that defaults are derived from.
struct OptionFolders
{
    QString DocumentDir;   // ends with a separator
    QString CommonDataDir; // ends with a separator
};

// Value names of the "SHORTCUT" key, in order, with the actions' built-in shortcuts.
struct ActionShortcut
{
    const char *name;
    const char *builtin; // portable shortcut text; empty for none
};
const QList<ActionShortcut> &BuiltinShortcuts();

// The option values that a fresh store yields.
TluOption DefaultOptions(const OptionFolders &folders);

// Reads every setting; missing or unreadable values take their defaults. Applies the
// "Version" migration (older layouts under "GUI" are dropped once).
void LoadOptions(TluRegistry &reg, TluOption &option, const OptionFolders &folders);

// Writes every setting back. Passwords go to the keychain only. Returns false when a
// password could not be kept there (the caller tells the user once).
bool SaveOptions(TluRegistry &reg, const TluOption &option);

inline constexpr int kSettingsVersion = 80004;
