#pragma once

#include "sqltext/sqlanalyze.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

// The model behind the visual query designer: the tables on the diagram, the joins drawn
// between their columns and the rows of the column grid. The SQL text is built from it, and
// read back into it, here; the pane only draws it.

// The message for text the designer cannot show.
inline constexpr const char *kDesignRefused = "この SQL は、SQLビルダ上に表示する事は出来ません。";

enum TJoinKind { jkInner = 0, jkLeft = 1, jkRight = 2 };

struct TluDesignTable
{
    QString Name;        // as it goes into SQL: OWNER.TABLE or TABLE, each part quoted as needed
    QString Alias;       // correlation name, empty when none
    QStringList Columns; // the table's columns as they go into SQL (filled by the pane)
    QPointF Pos;         // place of the box on the diagram
    // What qualifies a column of this table: the alias, else the name.
    QString Ref() const { return Alias.isEmpty() ? Name : Alias; }
    bool operator==(const TluDesignTable &o) const { return Name == o.Name && Alias == o.Alias; }
};

// One equality between a column of Left and a column of Right. For jkLeft the rows of Left
// are all kept, for jkRight those of Right.
struct TluDesignJoin
{
    int Left = 0;
    int Right = 0;
    QString LeftColumn;
    QString RightColumn;
    TJoinKind Kind = jkInner;
    bool operator==(const TluDesignJoin &) const = default;
};

enum TSortKind { sortNone = 0, sortAsc = 1, sortDesc = 2 };

// One row of the column grid.
struct TluDesignField
{
    QString Expression; // T1.COL, T1.*, *, or any expression as written
    QString Alias;      // output name, empty when none
    bool Output = true; // in the select list
    TSortKind Sort = sortNone;
    int SortOrder = 0; // place among the sorted rows, from 1; 0 when not sorted
    bool GroupBy = false;
    QString Condition; // the rest of a predicate on Expression: "> 10", "IS NULL", "LIKE 'A%'"
    QString Value;     // INSERT and UPDATE: the value given to the column
    bool operator==(const TluDesignField &) const = default;
};

struct TluQueryDesign
{
    TStatementKind Kind = skSelect;
    QString ViewName; // CREATE VIEW
    bool Distinct = false;
    QList<TluDesignTable> Tables;
    QList<TluDesignJoin> Joins;
    QList<TluDesignField> Fields;
    QString OtherWhere; // conditions the grid does not hold, as written, ANDed after the rest
    QString Having;     // as written

    bool operator==(const TluQueryDesign &) const = default;
};

// What grid rows and written expressions are matched by: their tokens, words without regard
// to case, literals as written; blanks do not count.
QString DesignMatchKey(const QString &expression);

// The statement of the design, clause by clause on its own line (the window lays it out with
// the formatter). An empty text when there is nothing to build (no table).
QString BuildDesignSQL(const TluQueryDesign &design);

// Reads one statement (comments already stripped) into a design. Text the statement analysis
// refuses, or whose structure the design cannot hold, raises ESQLParseError with
// kDesignRefused. Expressions, conditions and values keep the text as written.
TluQueryDesign ReadDesignSQL(const QString &text);
