#pragma once

#include <QLineF>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>

class HiRDBSession;

// The ER diagram without widgets: the tables of a schema (or chosen ones) with their
// columns, keys and NOT NULL marks and their foreign keys, read from the dictionary; the
// layout by Graphviz's dot; the layout kept as text; the diagram as SVG text.

struct ErColumn
{
    QString Name;
    QString Type; // as the dictionary gives it, with the length in parentheses when it has one
    bool Key = false;
    bool NotNull = false;
    bool operator==(const ErColumn &) const = default;
};

struct ErTable
{
    QString Owner;
    QString Name;
    QList<ErColumn> Columns;
    QRectF Rect; // position and size in the drawing
    QString Title() const { return Owner + u'.' + Name; }
};

struct ErForeignKey
{
    QString Name;
    int From = -1; // the referencing table
    int To = -1;   // the referenced table
    QStringList Columns;
    QStringList RefColumns;
    bool operator==(const ErForeignKey &) const = default;
};

struct ErDiagram
{
    QList<ErTable> Tables;
    QList<ErForeignKey> Keys;
    // The table of owner.name, -1 when it is not on the diagram.
    int IndexOf(const QString &owner, const QString &name) const;
    // The bounding rectangle of the boxes with the margin around them.
    QRectF Bounds() const;
};

// Box measures, shared by the SVG and the window.
inline constexpr double kErCharWidth = 7;
inline constexpr double kErTitleHeight = 22;
inline constexpr double kErLineHeight = 16;
inline constexpr double kErMargin = 20;

// A column's line in its box: "PK " for a key column ("   " otherwise), the name, the type,
// and " NOT NULL" for a non-key column that may not be null.
QString ErColumnLine(const ErColumn &column);
// The size a table's box needs (its title and column lines).
QSizeF ErBoxSize(const ErTable &table);
// Gives every box its size, keeping its position.
void SizeErBoxes(ErDiagram &diagram);

// Where the line of a foreign key runs: between the borders of the two boxes, on the line
// joining their centres.
QLineF ErEdgeLine(const QRectF &from, const QRectF &to);

// Reading the dictionary. progress(done, total) is called as tables are read; false from it
// stops the load (Escape). tables empty: every base table of owner.
struct ErLoadResult
{
    ErDiagram Diagram;
    bool Stopped = false;
};
ErLoadResult LoadErDiagram(HiRDBSession &session, const QString &owner, const QStringList &tables,
                           const std::function<bool(int done, int total)> &progress = {});

// The dictionary queries (parameter :OWNER).
extern const QString kErTablesSql;
extern const QString kErColumnsSql;
extern const QString kErForeignKeysSql;

// Lays the boxes out with Graphviz's dot (foreign keys pointing up to the tables they
// reference); tables without any foreign key are set in rows below. Sizes must be set.
// False with the reason in *error when Graphviz fails.
bool LayoutErDiagram(ErDiagram &diagram, QString *error = nullptr);

// The layout as text: one line per table, "OWNER.NAME<TAB>x<TAB>y" in table order.
QString ErLayoutText(const ErDiagram &diagram);
// Moves the tables the text names to their positions; returns how many it moved. Lines it
// cannot read, and tables no longer on the diagram, are passed over.
int ApplyErLayout(ErDiagram &diagram, const QString &text);

// The diagram as an SVG document (UTF-8 text, LF line ends).
QString ErDiagramSvg(const ErDiagram &diagram);

// The texts of the window.
QString ErNoTablesText();
QString ErLayoutFailedText(const QString &reason);
