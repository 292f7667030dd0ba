#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// What the explain-plan frame does, without the frame: the statement on one line, reading
// the access-path report of the client's trace files into a tree and the tree as text.

// The statement on one line: outside literals, quoted names and comments every line break
// made a blank and every run of blanks one blank; line comments left out; a non-empty
// statement ends with one blank.
QString PlanStatementText(const QString &text);

// The statement the SQL window explains: the first statement of the lines (cut where a run
// cuts them), without comments and remark lines, ended at its first semicolon outside
// literals and comments, on one line (PlanStatementText).
QString ExplainedStatement(const QStringList &lines, const QString &separator);

// One node of the plan tree: caption (the operation), objects and cost; parent is the index
// of the parent node in the list, -1 at the top level; a parent comes before its children.
struct PlanNode
{
    QString caption;
    QString objects;
    QString cost;
    int parent = -1;
    bool operator==(const PlanNode &) const = default;
};

struct PlanTree
{
    QList<PlanNode> nodes;
    bool complete = false; // the report's end line was read
    // The depth of a node (0 at the top level).
    int Depth(int index) const;
    // Node indexes in tree order (each node before its children, children in the order they
    // were added).
    QList<int> Order() const;
};

// Reads the report of the statement from the lines of one trace file into tree (added to
// what is there). Returns true when the report was complete: no further file is read.
bool ParsePlanTrace(const QStringList &lines, const QString &planStatement, PlanTree &tree);

// The trace files (*.trc) of the folder in listing order, leaving out those changed before
// start.
QStringList PlanTraceFiles(const QString &folder, const QDateTime &start);

// One row per node in tree order: the caption (below the top level preceded by two blanks
// per level and "┗"), then separator and objects, separator and cost. Tabs and CR LF in the
// texts become blanks; rows end with CR LF.
QString PlanText(const PlanTree &tree, QChar separator);
// The same rows without their line ends.
// A node's caption as its row shows it: below the top level after its indentation and "┗".
QString PlanRowCaption(const PlanTree &tree, int index);
QStringList PlanRows(const PlanTree &tree, QChar separator);


// The messages of the frame.
QString PlanNoPathText();     // PDCLTPATH not set
QString PlanNoTraceText();    // no trace file
QString PlanRefusedText();    // a changing statement while work is pending without savepoints
// Explained as it is: a query. A statement that changes data runs inside a savepoint that is
// always rolled back; anything else (definitions, CALL, several statements) is refused with
// PlanNotQueryText, since its work could not be taken back.
QString PlanNotQueryText();   // a statement that is neither a query nor a data change
QString PlanRolledBackText(); // shown on the page after a changing statement
