#pragma once

#include "editors/compilehost.h"
#include "editors/tabledef.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class HiRDBSession;

// The view window's definition and DDL: a view is its stored CREATE text; the window
// changes only its comments and the read-only attribute, or re-creates it from the text.

// The schema that stands for public views: they are written without a qualifier.
extern const QString kPublicSchema;
bool IsPublicSchema(const QString &schema);

struct ViewDefinition
{
    QString Schema;
    QString Name;
    QString Comment;
    bool ReadOnly = false;
    QList<TableColumnRow> Columns; // only the comments are edited
    QStringList Source;            // the rows of VIEW_DEFINITION as stored
};

struct ViewDdlOptions
{
    QString SchemaPrefix; // "" or the quoted schema followed by "."; ignored for PUBLIC
    QString Separator = QStringLiteral(";");
    bool Kaigyo = true; // break a one-line stored text into lines
};

// Reads the view from the dictionary (kind, columns, comments, stored text); nothing when
// the dictionary holds no definition row for it.
std::optional<ViewDefinition> LoadViewDefinition(HiRDBSession &session, const QString &schema,
                                                 const QString &name);

// "DROP VIEW S.V", or "DROP PUBLIC VIEW V" for the schema PUBLIC.
QString ViewDropSQL(const QString &schema, const QString &name);

// The stored text with the read-only attribute toggled: checked adds " READ ONLY" after the
// first "CREATE", unchecked removes the first " READ ONLY" (any case); unchanged when the
// box still shows what was loaded.
QString ApplyReadOnly(const QString &text, bool loaded, bool checked);

// The view's statements. full: the stored text (read-only toggled as current asks), then
// every non-blank comment; otherwise only the comments that differ from loaded. Each
// statement is followed by a separator line.
QStringList MakeViewDDL(const ViewDefinition &loaded, const ViewDefinition &current, bool full,
                        const ViewDdlOptions &opts);

// The first lines of a new view's source kept in step with its schema and name (left the
// name edit or the schema combo): a blank source gets its CREATE head; otherwise the
// qualifier, the PUBLIC word and the name are changed in place.
QStringList SyncViewHeader(const QStringList &lines, const QString &oldSchema,
                           const QString &oldName, const QString &newSchema,
                           const QString &newName);

// The same for any object that is created as "CREATE [PUBLIC] <kindWord> name" (a source that
// is not blank): the qualifier, the PUBLIC word and the name are changed in place.
QStringList SyncCreateHeader(const QStringList &lines, const QString &kindWord,
                             const QString &oldSchema, const QString &oldName,
                             const QString &newSchema, const QString &newName);

// A view that uses the view being re-created (directly or through others), with what
// brings it back: its stored text, comments and grants.
struct DependentView
{
    QString Schema;
    QString Name;
    QStringList Script;
};
// The views that use schema.name, each after the views it uses; their stored texts are
// broken into lines only with kaigyo (the setting Kaigyo).
QList<DependentView> LoadDependentViews(HiRDBSession &session, const QString &schema,
                                        const QString &name, const QString &separator,
                                        bool kaigyo);

// The statements that create the view as the dictionary holds it now, with its comments
// and grants; empty when it does not exist. The stored text is broken into lines only with
// kaigyo.
QStringList ViewRestoreScript(HiRDBSession &session, const QString &schema, const QString &name,
                              const QString &separator, bool kaigyo);

enum class ViewPage { Definition, Source, Other };

struct ViewCompileRequest
{
    ViewDefinition Loaded; // empty for a new view
    ViewDefinition Current;
    bool IsNew = false;
    ViewPage Page = ViewPage::Definition;
    QStringList SourceLines; // the source page as typed
    QStringList OtherLines;  // what another page (privileges) gives
    ViewDdlOptions Options;
    // Where the old text goes when neither the new nor the old definition can be made.
    QString RescueDir;
    // Source snapshots before (true) and after a clean run (false); may be empty.
    std::function<void(bool before)> Snapshot;
};

// Re-creates or creates the view: drop, the new text, its grants, then the views that use
// it from their stored texts. A run that fails after the drop brings back the old view and
// every dependent view that is missing; when the old text cannot be run either, it is
// written to RescueDir and named in the message.
TableCompileResult CompileView(HiRDBSession &session, const ViewCompileRequest &request,
                               TableCompileHost &host);

// Writes the text of an object that could not be brought back into dir (made private when
// missing) as schema.name_<time>.sql; the file's path, or empty when it cannot be written.
QString RescueDdlText(const QString &dir, const QString &schema, const QString &name,
                      const QStringList &lines);

// Whether a compile's statements hold nothing but blank lines and separators.
bool OnlyBlankLines(const QStringList &lines, const QString &separator);

// Runs the previewed statements of a compile: the "before" snapshot of an existing object,
// the run through the host, the "after" snapshot of a clean run. Fills result; true after a
// clean run, else message holds what failed.
bool RunCompileStatements(HiRDBSession &session, const QStringList &lines, const QString &separator,
                          TableCompileHost &host, const std::function<void(bool)> &snapshot,
                          bool existing, TableCompileResult &result, QStringList &message);

// Brings back an object that a failed run left missing by running its old script; when it is
// still missing the script goes to a file in rescueDir. Nothing runs while the new definition
// stands (replaced, or exists when replaced is empty). Returns the line for the user, which
// names the object (kindWord: "ビュー", "インデックス"), the statement of the old script that
// failed, or the file.
QString BringBack(HiRDBSession &session, const QString &kindWord, const QString &schema,
                  const QString &name, const QStringList &script, const QString &separator,
                  const QString &rescueDir, const std::function<bool()> &exists,
                  const std::function<bool()> &replaced = {});

// The message lines of a run that did not end cleanly: what failed and the server's error.
QStringList RunFailureText(const DdlScriptRun &run);

// Whether schema.name exists as a table or view.
bool ViewExists(HiRDBSession &session, const QString &schema, const QString &name);
