#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// Where the script output of the object list writes: the files of each object and of its
// grants, collected in memory and written when the run ends (or stops on an error), so a
// file is never left half written.
struct ScriptOutputPlan
{
    QString Path;           // the file with OneScript, else the folder
    bool OneScript = false;
    bool SubDir = false;    // a folder per schema and kind
    bool SameName = true;   // replace existing files; else add to their end
    bool KindFirst = false; // the object list's tree order: kind first
    bool Grant = false;
    int GrantMode = 0;      // 0 same file, 1 a GRANT folder, 2 one common _GRANT.SQL
    int InsertMode = 0;     // table rows: 0 same file, 1 a DATA folder, 2 a _DATA file beside
    bool NullLine = false;  // leave blank lines out
};

class ScriptOutput
{
public:
    explicit ScriptOutput(const ScriptOutputPlan &plan);

    // The file of an object's script and of its grants.
    QString ObjectFile(const QString &schema, const QString &kindName,
                       const QString &baseName) const;
    QString GrantFile(const QString &schema, const QString &kindName,
                      const QString &baseName) const;
    QString DataFile(const QString &schema, const QString &kindName,
                     const QString &baseName) const;

    void AddObject(const QString &schema, const QString &kindName, const QString &baseName,
                   const QStringList &lines);
    void AddGrants(const QString &schema, const QString &kindName, const QString &baseName,
                   const QStringList &lines);
    void AddData(const QString &schema, const QString &kindName, const QString &baseName,
                 const QStringList &lines);

    // Whether the run has put anything into path yet.
    bool Holds(const QString &path) const;
    // path was written directly (a table's rows); later additions go behind what it holds.
    void NoteWritten(const QString &path);

    // Writes every file collected so far (folders created, each file atomically); throws
    // ELuError naming the first file that could not be written. Returns the files written.
    QStringList Flush();

private:
    void append(const QString &path, const QStringList &lines, bool alwaysNew);

    ScriptOutputPlan m_plan;
    QStringList m_order;
    QHash<QString, QString> m_text;
    QSet<QString> m_written;
};

// One row of a table as a statement of its data script: "INSERT INTO <table> (A, B) VALUES
// (1, 'x')"; the table and columns as written (quoted by the caller), the values as SQL
// literals.
QString TableInsertStatement(const QString &table, const QStringList &columns,
                             const QStringList &literals);

// A script-name table entry's file base name: a trailing ".sql" (any case) is dropped so
// the file does not end in ".sql.SQL"; empty names fall back to the object's name.
QString ScriptBaseName(const QString &scriptName, const QString &objectName);

// A script-name table as the user typed it, "NAME" or "SCHEMA.NAME", each part through
// QuoteTypedName.
QString QuotedNameTable(const QString &nameTable);
// "SELECT SCRIPT_NAME FROM <table> WHERE ..." with :OWNER, :OBJECT_NAME and :OBJECT_TYPE.
QString ScriptNameQuery(const QString &nameTable);
// The statement that checks that a name table can be read.
QString NameTableCheckQuery(const QString &nameTable);

// The name table of a data source from the "data source=table" lines; empty when none.
QString NameTableFor(const QStringList &entries, const QString &dataSource);
// The lines with the data source's entry replaced (removed when table is empty).
QStringList WithNameTable(const QStringList &entries, const QString &dataSource,
                          const QString &table);
