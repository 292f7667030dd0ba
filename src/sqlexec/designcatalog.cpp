/*
 * Reads the dictionary for the query designer and edits a query design's list of tables.
 * SessionDesignCatalog runs dictionary queries through the session for column names and foreign
 * keys. The free functions split a design table's name into owner and table the way the dictionary
 * stores them, add a table under a unique alias, propose joins from foreign keys between a newly
 * added table and the others, and remove a table together with the joins and fields that use it.
 * Joins refer to tables by index in design.Tables, so a removal must shift every index above the
 * removed one.
 */
#include "sqlexec/designcatalog.h"

#include "catalogue/dictrows.h"
#include "session/dhirdb.h"
#include "session/quoting.h"
#include "sqltext/sqlscanner.h"

#include <QMap>

namespace {

// Both queries take :OWNER and :NAME; the callers pass the owner, then the table.
const char *const kColumnSql = "SELECT COLUMN_NAME FROM MASTER.SQL_COLUMNS WHERE TABLE_SCHEMA = "
                               ":OWNER AND TABLE_NAME = :NAME ORDER BY COLUMN_ID WITHOUT LOCK";
// Rows come sorted by constraint name and then column order, so each key's column pairs arrive in
// position order.
const char *const kForeignSql =
    "SELECT REF_CONST.CONSTRAINT_NAME, REF_CONST.COLUMN_NAME, REF_CONST.R_OWNER, "
    "REF_CONST.R_TABLE_NAME, REF_CONST.R_COLUMN_NAME FROM MASTER.SQL_REFERENTIAL_CONSTRAINTS "
    "REF_CONST WHERE REF_CONST.CONSTRAINT_SCHEMA = :OWNER AND REF_CONST.TABLE_NAME = :NAME "
    "ORDER BY REF_CONST.CONSTRAINT_NAME, REF_CONST.COLUMN_ORDER WITHOUT LOCK";

// A name part as the dictionary stores it: a quoted part without its quotes, others folded.
QString dictionaryPart(const QString &part)
{
    // A quoted part keeps its case and a plain one is upper-cased: "Emp" gives Emp, and emp gives
    // EMP.
    if (IsDelimitedIdentifier(part))
        return part.mid(1, part.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return part.toUpper();
}

// Column names from the catalog and from the design may differ in case, so join columns are
// compared without regard to case.
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Owner and table of a design table as the dictionary stores them.
struct TableKey
{
    QString owner;
    QString table;
};

// An unparsable name leaves both parts empty, because SplitDesignTableName clears them first.
TableKey keyOf(const TluDesignTable &t)
{
    TableKey k;
    SplitDesignTableName(t.Name, k.owner, k.table);
    return k;
}

} // namespace

QStringList SessionDesignCatalog::Columns(const QString &owner, const QString &table)
{
    QStringList columns;
    // An empty owner falls back to the session user's ID, upper-cased. Each returned name is
    // trimmed of blanks.
    const QString o = owner.isEmpty() ? m_session.UserID().toUpper() : owner;
    ForEachDictionaryRow(m_session, kColumnSql, {o, table},
                         [&](TluSQLQuery &q) { columns << q.AsString(0).trimmed(); });
    return columns;
}

QList<TluForeignKey> SessionDesignCatalog::ForeignKeys(const QString &owner, const QString &table)
{
    QList<TluForeignKey> keys;
    // byName maps a constraint name to its index in keys, so the rows of one constraint gather
    // into one entry, in first-seen order. The referenced owner and table come from that
    // constraint's first row.
    QMap<QString, int> byName;
    const QString o = owner.isEmpty() ? m_session.UserID().toUpper() : owner;
    ForEachDictionaryRow(m_session, kForeignSql, {o, table}, [&](TluSQLQuery &q) {
        const QString name = q.AsString(0).trimmed();
        if (!byName.contains(name)) {
            byName[name] = int(keys.size());
            keys.append({{}, q.AsString(2).trimmed(), q.AsString(3).trimmed(), {}});
        }
        TluForeignKey &k = keys[byName[name]];
        k.Columns << q.AsString(1).trimmed();
        k.RefColumns << q.AsString(4).trimmed();
    });
    return keys;
}

bool SplitDesignTableName(const QString &name, QString &owner, QString &table)
{
    owner.clear();
    table.clear();
    QStringList parts;
    QString current;
    // expectName alternates between a name part and a dot. Any other token, two names in a row, or
    // a leading dot returns false. sys."Emp" gives owner SYS and table Emp, while "a." and "a.b.c"
    // both fail.
    bool expectName = true;
    for (const SqlToken &t : ScanSqlTokens(name)) {
        const QString text = name.mid(t.start, t.length);
        if (t.kind == SqlTokenKind::Word || t.kind == SqlTokenKind::QuotedName) {
            if (!expectName)
                return false;
            parts << dictionaryPart(text);
            expectName = false;
        } else if (t.kind == SqlTokenKind::Operator && text == QStringLiteral(".") && !expectName) {
            expectName = true;
        } else {
            return false;
        }
    }
    if (expectName || parts.isEmpty() || parts.size() > 2)
        return false;
    table = parts.last();
    if (parts.size() == 2)
        owner = parts.first();
    return true;
}

TluDesignTable NewDesignTable(const TluQueryDesign &design, const QString &dictionaryName)
{
    TluDesignTable t;
    // The dictionary name is split at its first dot without further parsing, and each part is then
    // quoted with QuoteName.
    const qsizetype dot = dictionaryName.indexOf(QLatin1Char('.'));
    const QString owner = dot < 0 ? QString() : dictionaryName.left(dot);
    const QString table = dot < 0 ? dictionaryName : dictionaryName.mid(dot + 1);
    t.Name = owner.isEmpty() ? QuoteName(table) : QuoteName(owner) + u'.' + QuoteName(table);
    int same = 0;
    QStringList refs;
    for (const TluDesignTable &other : design.Tables) {
        refs << other.Ref().toUpper();
        if (other.Name == t.Name)
            ++same;
    }
    // A table already in the design gets an alias made of the table name and a number, starting
    // one past the copies already present: with EMP in the design twice, the new copy tries EMP_3.
    // Numbers already used by other references (compared upper-cased) are skipped. The first copy
    // gets no alias.
    if (same > 0) {
        for (int n = same + 1;; ++n) {
            const QString alias = QuoteName(table + u'_' + QString::number(n));
            if (!refs.contains(alias.toUpper())) {
                t.Alias = alias;
                break;
            }
        }
    }
    return t;
}

QStringList DesignTableColumns(const TluDesignTable &table, TluDesignCatalog &catalog)
{
    QStringList columns;
    const TableKey k = keyOf(table);
    // When the name cannot be split, the list is empty; otherwise it holds the catalog's column
    // names, each quoted.
    if (!k.table.isEmpty())
        for (const QString &c : catalog.Columns(k.owner, k.table))
            columns << QuoteName(c);
    return columns;
}

QList<TluDesignJoin> ForeignKeyJoins(const TluQueryDesign &design, int added,
                                     TluDesignCatalog &catalog)
{
    QList<TluDesignJoin> joins;
    // An out-of-range index proposes no joins.
    if (added < 0 || added >= design.Tables.size())
        return joins;
    // A join counts as known when it already exists in the design or in this result, in either
    // direction with its columns swapped, so no column pair is proposed twice.
    auto known = [&](const TluDesignJoin &j) {
        auto same = [&](const TluDesignJoin &o) {
            return (o.Left == j.Left && o.Right == j.Right &&
                    sameName(o.LeftColumn, j.LeftColumn) &&
                    sameName(o.RightColumn, j.RightColumn)) ||
                   (o.Left == j.Right && o.Right == j.Left &&
                    sameName(o.LeftColumn, j.RightColumn) && sameName(o.RightColumn, j.LeftColumn));
        };
        return std::any_of(design.Joins.begin(), design.Joins.end(), same) ||
               std::any_of(joins.begin(), joins.end(), same);
    };
    // The referencing table's key columns join the referenced table's columns.
    auto addKeys = [&](int from, int to) {
        const TableKey fk = keyOf(design.Tables[from]);
        const TableKey tk = keyOf(design.Tables[to]);
        // When the referenced design table has no owner, the referencing table's owner stands in.
        // When that is empty too, owners are not compared and only the table name must match.
        const QString defaultOwner = fk.owner;
        for (const TluForeignKey &k : catalog.ForeignKeys(fk.owner, fk.table)) {
            const QString refOwner = k.RefOwner;
            const QString toOwner = tk.owner.isEmpty() ? defaultOwner : tk.owner;
            if (k.RefTable != tk.table || (!toOwner.isEmpty() && refOwner != toOwner))
                continue;
            // Columns and RefColumns pair by position; extra entries on the longer side are
            // ignored.
            for (int c = 0; c < k.Columns.size() && c < k.RefColumns.size(); ++c) {
                const TluDesignJoin j{from, to, QuoteName(k.Columns[c]), QuoteName(k.RefColumns[c]),
                                      jkInner};
                if (!known(j))
                    joins << j;
            }
        }
    };
    // The added table is tried against each other table, as both the referencing and the
    // referenced side.
    for (int other = 0; other < design.Tables.size(); ++other) {
        if (other == added)
            continue;
        // A second copy of a table that refers to itself is the referenced side only (EMP and
        // its manager), not both ways round.
        if (design.Tables[other].Name != design.Tables[added].Name)
            addKeys(added, other);
        addKeys(other, added);
    }
    return joins;
}

QString DesignColumnExpression(const TluDesignTable &table, const QString &column)
{
    return table.Ref() + u'.' + column;
}

int FindDesignField(const TluQueryDesign &design, const QString &expression)
{
    // Both sides go through DesignMatchKey; the first match wins, and -1 means none.
    const QString wanted = DesignMatchKey(expression);
    for (int i = 0; i < design.Fields.size(); ++i)
        if (DesignMatchKey(design.Fields[i].Expression) == wanted)
            return i;
    return -1;
}

void RemoveDesignTable(TluQueryDesign &design, int table)
{
    if (table < 0 || table >= design.Tables.size())
        return;
    // A field belongs to the table when its match key starts with the table's reference followed
    // by a dot.
    const QString prefix = DesignMatchKey(design.Tables[table].Ref() + u'.');
    QList<TluDesignJoin> joins;
    // Joins that touch the table are dropped. Indexes above it shift down by one, so they stay
    // valid once the table is gone from the list.
    for (TluDesignJoin j : design.Joins) {
        if (j.Left == table || j.Right == table)
            continue;
        if (j.Left > table)
            --j.Left;
        if (j.Right > table)
            --j.Right;
        joins << j;
    }
    design.Joins = joins;
    design.Fields.removeIf(
        [&](const TluDesignField &f) { return DesignMatchKey(f.Expression).startsWith(prefix); });
    // The entry is removed last, because the prefix above was read from it.
    design.Tables.removeAt(table);
}
