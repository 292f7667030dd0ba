#pragma once

#include "sqlexec/querydesign.h"

#include <QList>
#include <QString>
#include <QStringList>

class HiRDBSession;

// One foreign key of a table, with its columns in key order.
struct TluForeignKey
{
    QStringList Columns;
    QString RefOwner;
    QString RefTable;
    QStringList RefColumns;
    bool operator==(const TluForeignKey &) const = default;
};

// What the designer asks the dictionary; names as the dictionary stores them.
class TluDesignCatalog
{
public:
    virtual ~TluDesignCatalog() = default;
    virtual QStringList Columns(const QString &owner, const QString &table) = 0;
    virtual QList<TluForeignKey> ForeignKeys(const QString &owner, const QString &table) = 0;
};

// The dictionary of a session.
class SessionDesignCatalog : public TluDesignCatalog
{
public:
    explicit SessionDesignCatalog(HiRDBSession &session)
        : m_session(session)
    {}
    QStringList Columns(const QString &owner, const QString &table) override;
    QList<TluForeignKey> ForeignKeys(const QString &owner, const QString &table) override;

private:
    HiRDBSession &m_session;
};

// The owner and table a design table's name stands for, as the dictionary stores them:
// quoted parts as written, others upper-cased. The owner is empty for an unqualified name.
// False when the text is not one or two names separated by a dot.
bool SplitDesignTableName(const QString &name, QString &owner, QString &table);

// A table for the design from dictionary names ("OWNER.NAME" as the table picker returns
// them, or a bare name): each part quoted as SQL needs it, and an alias when the same table is
// on the design already (a self-join needs one).
TluDesignTable NewDesignTable(const TluQueryDesign &design, const QString &dictionaryName);

// The columns of a design table as they go into SQL; none for a table the dictionary does not
// know.
QStringList DesignTableColumns(const TluDesignTable &table, TluDesignCatalog &catalog);

// The joins the foreign keys of the table at index added, and those of the other tables that
// point at it, give between it and the other tables of the design; joins the design already
// has are not repeated.
QList<TluDesignJoin> ForeignKeyJoins(const TluQueryDesign &design, int added,
                                     TluDesignCatalog &catalog);

// The grid row that outputs the column of a table, -1 when none.
int FindDesignField(const TluQueryDesign &design, const QString &expression);
// Expression of a table's column in the grid.
QString DesignColumnExpression(const TluDesignTable &table, const QString &column);

// Removes a table with its joins and the grid rows that name its columns; joins to later
// tables are renumbered.
void RemoveDesignTable(TluQueryDesign &design, int table);
