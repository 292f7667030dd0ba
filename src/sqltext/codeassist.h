#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Code assist without widgets: which word the caret ends, what the word asks for, which names
// answer it and how the chosen name goes into the editor. The pop-up and the editor drive it.

// Blank, ( ) % ; , + - < > { } [ ] " ' CR LF TAB: what ends a word before the caret.
bool IsAssistDelimiter(QChar c);

// The word that ends at caret (an index into line, in UTF-16 units); "." keeps a qualified name
// one word. "." alone when the caret follows a dot after a blank, quote or another dot; empty
// after a delimiter, after a dot that follows one, on an empty line or outside the line.
QString WordBeforeCaret(const QString &line, int caret);

// The word around the caret that a double-click selects, as [start, end) in line; the
// delimiters and "." bound it. Empty (start == end) when the character before the caret is a
// delimiter.
struct WordSpan
{
    int start = 0;
    int end = 0;
    bool operator==(const WordSpan &) const = default;
};
WordSpan WordAtCaret(const QString &line, int caret);

// What a word asks for: the members of its last complete part (word ends with "."), or the
// completion of its last part. parts are the dot-separated pieces, at most four.
struct AssistRequest
{
    bool members = false;
    QStringList parts;
    bool operator==(const AssistRequest &) const = default;
};
// Nothing for a word of dots only ("..") or of more than four parts.
std::optional<AssistRequest> ParseAssistRequest(const QString &word);

// A name as the dictionary keeps it: a final ";" goes; a quoted name loses its quotes (doubled
// quotes made single, anything after the closing quote dropped) and keeps its case; any other
// name is upper-cased.
QString NormalizeAssistName(const QString &name);

// One name offered by the pop-up: name, detail (type or data type) and its image in the main
// image list, -1 for none.
struct AssistCandidate
{
    QString name;
    QString detail;
    int image = -1;
    bool operator==(const AssistCandidate &) const = default;
};

// Images of the pop-up: the object kinds' codes, the routine parameters' and the keyword's.
inline constexpr int kAssistImageKeyword = 10;
inline constexpr int kAssistImagePrimaryKey = 46;
// "TABLE" 45, "INDEX" 46, "VIEW" 47, "PROCEDURE" 51, "FUNCTION" 52, "TYPE" 55, "TRIGGER" 57,
// "SERVER" 64, "CONSTRAINT" 66; -1 for any other type.
int AssistImageForType(const QString &type);
// "IN" 80, "OUT" 81, "INOUT" 82; -1 for any other mode.
int AssistImageForParameterMode(const QString &mode);
// "TYPE(LENGTH)" with both trimmed, or the type alone when the length is empty.
QString AssistDataTypeText(const QString &type, const QString &length);

// The dictionary as code assist reads it. Names come upper-cased where the dictionary compares
// upper case. Failures throw (ELuError with the server's text).
class AssistCatalog
{
public:
    virtual ~AssistCatalog() = default;
    // Whether owner has a table or a view of that name.
    virtual bool IsTableOrView(const QString &owner, const QString &name) = 0;
    // Whether the user exists.
    virtual bool IsUser(const QString &name) = 0;
    // The owner's objects: tables, indexes, views, (with routines: procedures, functions,
    // types, triggers,) servers and constraints, each group by name.
    virtual QList<AssistCandidate> Objects(const QString &owner, bool hasRoutines) = 0;
    // The table's columns in column order; primary-key columns with the key image.
    virtual QList<AssistCandidate> Columns(const QString &owner, const QString &table) = 0;
    // The parameters of an existing routine, in parameter order.
    // specific: one overload's SPECIFIC_NAME, or empty for the name's every overload.
    virtual QList<AssistCandidate> RoutineParameters(const QString &owner, const QString &routine,
                                                     const QString &specific) = 0;
};

// The list a request ends in.
struct AssistPlan
{
    enum TList { Objects, Columns };
    TList list = Objects;
    QString owner;
    QString table;
    // Completing requests filter by their last part, upper-cased; member requests do not.
    bool completing = false;
    QString filter;
    // The single partial word: routine parameters first and reserved words last.
    bool extras = false;
    bool operator==(const AssistPlan &) const = default;
};

// Classifies the parts of the word (owner, table or view, correlation name of the editor's
// statement, partial last part) and chooses the list; nothing when the request ends silently.
// editorText is the editor's whole text (comments are stripped here); userName the session user.
// A failing user lookup ends the request; other catalogue failures are thrown.
std::optional<AssistPlan> PlanCodeAssist(const QString &word, const QString &editorText,
                                         const QString &userName, AssistCatalog &catalog);

// The candidates of a pop-up and the matches of its filter. At most PageSize matches become
// items in one pass; the rest wait for ShowMore.
class AssistList
{
public:
    static constexpr int PageSize = 100;

    void Add(const AssistCandidate &candidate) { m_candidates.append(candidate); }
    void Add(const QList<AssistCandidate> &candidates) { m_candidates.append(candidates); }
    const QList<AssistCandidate> &Candidates() const { return m_candidates; }

    QString Filter() const { return m_filter; }
    void SetFilter(const QString &filter) { m_filter = filter; }
    // Trims the filter and keeps the candidates whose upper-cased name begins with it
    // (every candidate for an empty filter); the first PageSize matches become items.
    void ApplyFilter();
    const QList<AssistCandidate> &Matches() const { return m_matches; }
    int ItemCount() const { return m_items; }
    // Makes up to count more matches items; returns how many were added.
    int ShowMore(int count = 1);
    void ShowAll() { m_items = int(m_matches.size()); }

private:
    QList<AssistCandidate> m_candidates;
    QList<AssistCandidate> m_matches;
    QString m_filter;
    int m_items = 0;
};

// What a key typed into the pop-up does.
enum class AssistKeyAction {
    Accept,        // insert the selected name, close, then type the character (not for Enter)
    Ignore,        // Ctrl+blank
    Close,         // Esc
    CloseAndPass,  // Backspace at the filter's start: close, the editor gets the key
    Filter,        // into the filter, then the editor gets it too
};
// c is the character typed (QChar(u'\r') for Enter, u'\t' for TAB, 0x1b for Esc, 0x08 for
// Backspace); filterCaret is the caret in the filter.
AssistKeyAction ClassifyAssistKey(QChar c, bool ctrl, int filterCaret);

// The edit that accepting makes in the editor: backspaces remove the filter's characters before
// its caret, deletes those after it; then text (the name, and the typed character unless it was
// Enter) goes in at the caret.
struct AssistInsertion
{
    int backspaces = 0;
    int deletes = 0;
    QString text;
    bool operator==(const AssistInsertion &) const = default;
};
AssistInsertion AssistInsertionFor(const QString &filter, int filterCaret, const QString &name,
                                   QChar typed);
