#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class HiRDBSession;

// The dictionary statements of the cross reference and the matrix, the trees built from
// them, and the cross table of the matrix window. Nothing here shows anything.

// A dictionary statement with the values of its :NAME markers in order of appearance.
struct CrossQuery
{
    QString Sql;
    QStringList Values;
    bool operator==(const CrossQuery &) const = default;
};

// A related object as the statements give it: name, schema and kind name.
struct CrossRow
{
    QString Name;
    QString Schema;
    QString KindName;
    bool operator==(const CrossRow &) const = default;
};

// Kinds whose windows have a cross-reference page: tables (and their partitions), views and
// triggers.
bool HasCrossPage(int kind);

// The view level of a view (VIEW_LEVEL of MASTER.SQL_TABLES).
CrossQuery ViewLevelQuery(const QString &schema, const QString &name);
// What the object refers to; none for kinds that refer to nothing. viewLevel: the object's.
std::optional<CrossQuery> CrossUsesQuery(int kind, const QString &schema, const QString &name,
                                         int viewLevel);
// What refers to the object; none for kinds nothing refers to.
std::optional<CrossQuery> CrossUsedByQuery(int kind, const QString &schema, const QString &name,
                                           int viewLevel);

// Where the tree builder reads the dictionary; tests give a fake.
class CrossSource
{
public:
    virtual ~CrossSource() = default;
    virtual QList<CrossRow> Rows(const CrossQuery &query) = 0;
    // The first column of the first row as an integer; 0 for no row or no integer.
    virtual int Integer(const CrossQuery &query) = 0;
};

// Reads through the session (each statement closed before the next one runs).
class SessionCrossSource : public CrossSource
{
public:
    explicit SessionCrossSource(HiRDBSession &session)
        : m_session(session)
    {}
    QList<CrossRow> Rows(const CrossQuery &query) override;
    int Integer(const CrossQuery &query) override;

private:
    HiRDBSession &m_session;
};

// The view level for a view, 0 for every other kind.
int GetViewLevel(CrossSource &source, const QString &schema, const QString &name, int kind);

// The kinds shown in the trees besides the root; kinds other than these four always show.
struct CrossFilter
{
    bool Table = true;
    bool Index = true;
    bool View = true;
    bool Trigger = true;
    bool Shows(int kind) const;
};

// One node of a tree: "schema.name" and its kind (the image).
struct CrossNode
{
    QString Text;
    int Kind = 0;
    QList<CrossNode> Children;
};

enum class CrossDirection { Uses, UsedBy };

// The tree of schema.name: its direct relations always, and below each relation at depth d
// (the root being 0) its own while d < crossLevel (uses) or d <= crossLevel (used by).
CrossNode BuildCrossTree(CrossSource &source, CrossDirection direction, const QString &schema,
                         const QString &name, int kind, const CrossFilter &filter, int crossLevel);
// The same into root, which keeps what was read when a query throws.
void FillCrossTree(CrossNode &root, CrossSource &source, CrossDirection direction,
                   const QString &schema, const QString &name, int kind,
                   const CrossFilter &filter, int crossLevel);

// One line per node in tree order: one tab per level below the root, then the node text.
QString CrossTreeText(const CrossNode &root);

// ---- the matrix ----

enum class MatrixPage { Uses, UsedBy, Fields };

// The related objects of a selected object on an object page; none for kinds without one.
std::optional<CrossQuery> MatrixObjectQuery(MatrixPage page, int kind, const QString &owner,
                                            const QString &name);
// The columns (COLUMN_NAME, DATA_TYPE, DATA_LENGTH) of a selected object on the field page.
CrossQuery MatrixColumnQuery(int kind, const QString &owner, const QString &name);
// The primary-key columns of the table owner.name.
CrossQuery PrimaryKeyColumnsQuery(const QString &owner, const QString &name);

// The type text of the field page: "DECIMAL(7,2)", "INTEGER" (no length, no parentheses).
QString TypeText(const QString &type, const QString &length);

// A cell of the matrix: its text and the kind whose icon is drawn in it (0 for none).
struct MatrixCell
{
    QString Text;
    int Tag = 0;
    bool operator==(const MatrixCell &) const = default;
};

// A column of the field page.
struct MatrixColumn
{
    QString Name;
    QString Type;
    QString Length;
};

// Builds the cross table of the matrix window: two header rows and two header columns, the
// related objects (object pages) or the columns (field page) kept in ascending byte order of
// their keys as they are placed.
class MatrixBuilder
{
public:
    MatrixBuilder();

    // Object pages: a row for the selected object and a mark for each related object.
    void AddObjectRow(const QString &name, int kind, const QString &owner,
                      const QList<CrossRow> &related);
    // Field page: a column for the selected object and a mark for each of its columns,
    // "◎" for a primary-key column.
    void AddFieldColumn(const QString &owner, const QString &name, int kind,
                        const QList<MatrixColumn> &columns, const QStringList &primaryKey);
    // At least 3 x 3; an empty grid (no object and no relation) has no cells at all.
    void Finish();

    int RowCount() const { return int(m_cells.size()); }
    int ColumnCount() const { return m_columns; }
    // cell(column, row) as the window addresses it; an empty cell outside the grid.
    MatrixCell Cell(int column, int row) const;
    // The grid's rows of texts.
    QList<QStringList> Texts() const;

private:
    MatrixCell &cell(int column, int row);
    void insertColumn(int at);
    void insertRow(int at);
    void setColumnCount(int count);
    void setRowCount(int count);

    QList<QList<MatrixCell>> m_cells; // rows of cells
    int m_columns = 0;
    int m_nextRow = 2;
    int m_nextColumn = 2;
};
