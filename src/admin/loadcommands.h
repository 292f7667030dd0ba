#pragma once

#include <QString>
#include <QStringList>

class HiRDBSession;

// What the load window writes and sends: the one-line control files of pdrorg and pdload,
// the checks of its four pages, the utilities' argument texts and environment, the RD areas
// of a table, and the run (hold, utility, release) over a command runner that tests replace.
// No widgets.

// The field a failed check sends the focus to.
enum class LoaderField { None, SavePath, DataFile, Server, ControlFile, User, Password, Table };

// A control-file page: where the control file goes and the data file it names.
struct ControlFileSettings
{
    QString SavePath;
    QString DataFile; // the unload output file, or the file to load
    bool Parallel = false;
    QString Server;
};

// The index handling of pdload, in the order of the window's radio group.
enum LoadIndexMode { imBatch = 0, imUpdate = 1, imSuppress = 2, imInformation = 3 };

// An unload or load page.
struct UtilitySettings
{
    QString ControlFile;
    QString User;
    QString Password;
    QString Table;
    int IndexMode = imBatch;
    bool CreateMode = false; // input mode 1 (作成モード)
    bool StopOnError = false;
    QString Separator;
    QString StartLine;
};

// The first check a page fails, with the field to focus; empty when it may run.
QString UnloadControlInputError(const ControlFileSettings &s, LoaderField &field);
QString LoadControlInputError(const ControlFileSettings &s, LoaderField &field);
QString UnloadInputError(const UtilitySettings &s, LoaderField &field);
QString LoadInputError(const UtilitySettings &s, LoaderField &field);

// A path in a control file: bare when it is all upper case without blanks, hyphens,
// parentheses or double quotes (and UserLowerName is off), else in double quotes with each
// double quote inside doubled.
QString QuoteControlPath(const QString &path, bool userLowerName);
QString QuoteControlPath(const QString &path);
// "unload " / "source " + (parallel: server + ":") + the quoted path. Throws ELuError naming
// the field when the path or server holds a line break (the file has exactly one line).
QString UnloadControlLine(const ControlFileSettings &s);
QString LoadControlLine(const ControlFileSettings &s);
// Writes the line and a line end atomically; false with the reason in *error.
bool WriteControlFile(const QString &path, const QString &line, QString *error = nullptr);

// The -r operand of pdhold and pdrels: "-r;" + the areas joined by ",". Throws ELuError.
QString AreaArguments(const QStringList &areas);
// pdrorg: "-k;unld;-t;" + table + ";-W;dat;" + control file. Throws ELuError.
QString UnloadArguments(const UtilitySettings &s);
// pdload: "-n;10", then -d, -i, -s, -r, -e as set, then table and control file. Throws ELuError.
QString LoadArguments(const UtilitySettings &s);
// The utilities' environment: "PDUSER=" + user + "/" + password, both as names. Throws
// ELuError when either cannot be passed.
QString UtilityEnvironment(const UtilitySettings &s);
// A server message safe to show: a PDUSER value masked, and the password itself when it
// appears (only passwords of four characters or more, so short ones do not garble the text).
QString MaskedServerMessage(const QString &command, const QString &message,
                            const QString &password);

// The statements that list a table's RD areas (:OWNER, :NAME).
extern const QString kTableAreasSql;
extern const QString kDivTableAreasSql;
// The table's RD areas, then those of its partitions; nulls skipped, names trimmed, not
// de-duplicated. Throws the query's error.
QStringList GetTableRDAreas(HiRDBSession &session, const QString &owner, const QString &table);

// The server side of a run, one command at a time.
class LoaderCommandRunner
{
public:
    virtual ~LoaderCommandRunner() = default;
    // Runs a server command; 0 on success.
    virtual int Run(const QString &command, const QString &arguments,
                    const QString &environment) = 0;
    // Pauses between the hold and the utility.
    virtual void Wait(int ms) = 0;
    // Tells the user that command failed, before anything else runs.
    virtual void Failed(const QString &command, const QString &arguments) = 0;
};

enum class LoaderRunResult {
    Done,    // every command succeeded
    NoAreas, // the table has no RD areas: nothing ran
    Failed,  // a command failed (and was reported)
};

// One unload or load: pdhold of the table's areas, a pause, the utility, and pdrels whenever
// the hold succeeded, also after the utility failed.
class LoaderRun
{
public:
    static constexpr int kHoldPauseMs = 3000;

    explicit LoaderRun(LoaderCommandRunner &runner)
        : m_runner(runner)
    {}
    // Throws ELuError before anything runs when an area name cannot be passed.
    LoaderRunResult Run(const QStringList &areas, const QString &utility, const QString &arguments,
                        const QString &environment);

private:
    LoaderCommandRunner &m_runner;
};
