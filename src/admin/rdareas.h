#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class HiRDBSession;

// What the RD area windows read and write: the kind names, the space figures of the pddbls
// listing, the definition control files, the argument texts of pdfmkfs, pdmod and pdhold, the
// checks of a definition and the create and remove runs over a command runner that tests
// replace. No widgets.

// The kind shown for a RDAREA_TYPE letter (empty for an unknown letter), and back.
QString RdAreaKindName(const QString &letter);
QString RdAreaKindLetter(const QString &name);
// The three kinds this program creates and changes, in the order of the kind drop-down.
QStringList ChangeableRdAreaKinds();
// The kind drop-down of a loaded area: its own kind first when it is not changeable.
QStringList RdAreaKindChoices(const QString &ownKind);

extern const QString kRdAreaListSql;
extern const QString kHiRDBFileListSql;
extern const QString kRdAreaDefinitionSql; // :RDAREA
extern const QString kRdAreaObjectsSql;    // :RDAREA
extern const QString kServerNamesSql;
// The files of one area, its name as a literal.
QString RdAreaFilesSql(const QString &name);
// The count of what the area holds (:RDAREA); sequences from server version 90002.
QString RdAreaObjectCountSql(int serverVersion);
// "DROP TABLE " / "DROP INDEX " + schema.name, for a stored object of type TABLE or INDEX.
QString StoredObjectDropSql(const QString &type, const QString &schema, const QString &name);

// The fields of listing lines, each field's enclosing double quotes removed.
QList<QStringList> ListingFields(const QStringList &lines);

// A row of MASTER.SQL_RDAREAS for the list: name, type letter, segment size.
struct RdAreaRow
{
    QString Name;
    QString Type;
    QString SegmentSize;
};
// The list window's columns, and one row per area: the k-th listing line belongs to the k-th
// area; an area without a line keeps its figures empty.
QStringList RdAreaListColumns();
QList<QStringList> RdAreaListRows(const QList<RdAreaRow> &areas, const QStringList &listingLines);

// The state of name in a "pddbls -r all -x" listing; nullopt when no line names it exactly.
std::optional<QString> RdAreaState(const QStringList &listingLines, const QString &name);

// From a "pdbufls -k def -x" listing: every distinct buffer name in order, and the buffer of
// one area (empty when none).
QStringList GlobalBufferNames(const QStringList &listingLines);
QString GlobalBufferOf(const QStringList &listingLines, const QString &area);

struct RdAreaFile
{
    QString Name;
    QString Segments;
};

// The page "定義情報" as the user filled it.
struct RdAreaDefinition
{
    QString Name;
    QString Kind; // its name as shown
    QString GlobalBuffer;
    QString PageSize;
    QString SegmentSize;
    QString ExtensionSize;
    QList<RdAreaFile> Files; // the grid's rows, empty ones included
    bool Parallel = false;
    QString Server;
    QString CreateCtrl;
    QString DeleteCtrl;
};

// The field a failed check sends the focus to.
enum class RdAreaField {
    None,
    Name,
    Kind,
    Files,
    GlobalBuffer,
    PageSize,
    SegmentSize,
    CreateCtrl,
    DeleteCtrl,
    Server
};

struct RdAreaCheck
{
    QString Message; // empty: go on (unless Cancelled)
    RdAreaField Field = RdAreaField::None;
    bool Cancelled = false; // the user declined to go on without a global buffer
};

// The checks of "作成(&C)" in their order; askNoBuffer puts the global buffer question and
// returns true to go on. kindChoices: what the kind drop-down holds.
RdAreaCheck CheckRdAreaCreate(const RdAreaDefinition &d, const QStringList &kindChoices,
                              bool outputMode, bool existing,
                              const std::function<bool()> &askNoBuffer);

// The rows that define a file: both a name and a number.
QList<RdAreaFile> DefinedFiles(const QList<RdAreaFile> &rows);

// The control files' lines. Throws ELuError naming the field for a value that would change
// the statement (a line break, or a blank or ";" in a buffer or server name; a size that is
// not a number).
QStringList CreateRdAreaControl(const RdAreaDefinition &d);
QStringList RemoveRdAreaControl(const QString &name);
// Writes the lines, each with a line end, atomically; false with the reason in *error.
bool WriteRdAreaControl(const QString &path, const QStringList &lines, QString *error = nullptr);

// Argument texts. Throw ELuError naming the field.
QString PddblsArguments(bool allFigures); // "-r;all;-x", with "-a" for the list window
QString PdbuflsArguments();               // "-k;def;-x"
QString PdfmkfsArguments(const RdAreaFile &file);
QString PdmodArguments(const QString &controlFile);
QString PdholdArguments(const QString &area);

// The server side of a run, one command at a time.
class RdAreaServer
{
public:
    virtual ~RdAreaServer() = default;
    // Runs a command without output; 0 on success.
    virtual int Run(const QString &command, const QString &arguments) = 0;
    // A listing command's lines; nullopt when it failed.
    virtual std::optional<QStringList> Listing(const QString &command,
                                               const QString &arguments) = 0;
    virtual void Wait(int ms) = 0;
    // Whether the file is there as seen from this machine.
    virtual bool FileExists(const QString &path) = 0;
    // Tells the user that command failed, before anything else runs.
    virtual void Failed(const QString &command, const QString &arguments) = 0;
};

struct RdAreaRunResult
{
    enum Outcome { Done, Failed, Refused } outcome = Failed;
    // Done: the information text; Refused: the error text; Failed: reported already.
    QString Message;
};

// Input mode's create: refused when the area exists; pdfmkfs for each defined file missing
// here, pdmod with the create control file, then the live listing decides.
RdAreaRunResult CreateRdAreaByCommands(RdAreaServer &server, const RdAreaDefinition &d);
// Input mode's remove of an existing area: pdhold, the hold seen in the listing, pdmod with
// the remove control file, the area gone from the listing. An area that is not there is
// Done with an empty message (nothing to remove).
RdAreaRunResult RemoveRdAreaByCommands(RdAreaServer &server, const RdAreaDefinition &d);

// The texts the window shows.
extern const QString kRdAreaNotEmpty;
extern const QString kRdAreaAskOutput;
extern const QString kRdAreaAskUpdate;
extern const QString kRdAreaAskDelete;
extern const QString kCreateCtrlWritten;
extern const QString kDeleteCtrlWritten;
extern const QString kRdAreaUpdated;
extern const QString kRdAreaUpdatedOnRestart;
extern const QString kRdAreaRemoved;
extern const QString kRdAreaLoadFailed;
