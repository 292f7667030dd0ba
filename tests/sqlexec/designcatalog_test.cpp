/*
 * Checks the query designer's catalog helpers against FixtureCatalog, an in-memory dictionary:
 * splitting and quoting table names, aliasing repeated tables, proposing joins from foreign keys,
 * and removing a table together with its joins and fields. withTables adds tables the way the
 * designer does, one at a time: each new table is named against those already present, gets its
 * columns from the catalog, and then gets the joins between it and the earlier tables.
 */
#include "sqlexec/designcatalog.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

// A dictionary held in memory: the designer's questions answered from a fixture.
class FixtureCatalog : public TluDesignCatalog
{
public:
    QStringList Columns(const QString &owner, const QString &table) override
    {
        // Both lookups are keyed by owner.table, and QMap::value gives an empty list for a pair
        // that is not in the fixture.
        return columns.value(owner + '.' + table);
    }
    QList<TluForeignKey> ForeignKeys(const QString &owner, const QString &table) override
    {
        // Each owner.table asked for foreign keys is recorded in order.
        asked << owner + '.' + table;
        return keys.value(owner + '.' + table);
    }
    QMap<QString, QStringList> columns;
    QMap<QString, QList<TluForeignKey>> keys;
    QStringList asked;
};

FixtureCatalog shopCatalog()
{
    FixtureCatalog c;
    c.columns["SCOTT.ORDERS"] = {"ORDER_ID", "CUSTOMER_ID"};
    c.columns["SCOTT.CUSTOMERS"] = {"CUSTOMER_ID", "NAME"};
    c.columns["SCOTT.ORDER_ITEMS"] = {"ORDER_ID", "LINE_NO", "PRODUCT_ID"};
    c.columns["SCOTT.EMP"] = {"EMPNO", "MGR"};
    c.columns["HANAKO.lower"] = {"id"};
    // Each key lists the referring columns, then the referenced owner, table and columns; no
    // PRODUCTS table is added in these tests, so that key never yields a join.
    c.keys["SCOTT.ORDERS"] = {{{"CUSTOMER_ID"}, "SCOTT", "CUSTOMERS", {"CUSTOMER_ID"}}};
    c.keys["SCOTT.ORDER_ITEMS"] = {{{"ORDER_ID"}, "SCOTT", "ORDERS", {"ORDER_ID"}},
                                   {{"PRODUCT_ID"}, "SCOTT", "PRODUCTS", {"PRODUCT_ID"}}};
    c.keys["SCOTT.EMP"] = {{{"MGR"}, "SCOTT", "EMP", {"EMPNO"}}};
    // Same table name in another schema: not the table on the design.
    c.keys["HANAKO.ORDERS"] = {{{"CUSTOMER_ID"}, "HANAKO", "CUSTOMERS", {"CUSTOMER_ID"}}};
    return c;
}

TluQueryDesign withTables(FixtureCatalog &catalog, const QStringList &names)
{
    TluQueryDesign d;
    for (const QString &name : names) {
        // The order matters: NewDesignTable looks at the tables already in d to choose an alias,
        // and ForeignKeyJoins is given the index of the table just added.
        d.Tables << NewDesignTable(d, name);
        d.Tables.last().Columns = DesignTableColumns(d.Tables.last(), catalog);
        d.Joins << ForeignKeyJoins(d, int(d.Tables.size()) - 1, catalog);
    }
    return d;
}

} // namespace

// Unquoted parts are upper-cased, and quoted parts keep their case with doubled quotes undone;
// with no owner the owner is left empty. Three parts, an empty part, a blank or empty text all
// fail.
TEST(DesignCatalog, tableNamesSplitIntoDictionaryOwnerAndTable)
{
    struct Case
    {
        const char *name;
        bool ok;
        const char *owner;
        const char *table;
    } cases[] = {
        {"SCOTT.EMP", true, "SCOTT", "EMP"},
        {"scott.emp", true, "SCOTT", "EMP"},
        {"emp", true, "", "EMP"},
        {"\"hanako\".\"Daily\"\"Report\"", true, "hanako", "Daily\"Report"},
        {"HANAKO.商品分類", true, "HANAKO", "商品分類"},
        {"A.B.C", false, "", ""},
        {"A.", false, "", ""},
        {"A B", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case &c : cases) {
        QString owner, table;
        EXPECT_EQ(SplitDesignTableName(c.name, owner, table), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(owner, c.owner) << c.name;
            EXPECT_EQ(table, c.table) << c.name;
        }
    }
}

// The lower-case table and its columns are stored quoted; the first copy of a name has no alias,
// and each later copy gets the name with its copy number, EMP_2 then EMP_3. DesignColumnExpression
// prefixes the alias where there is one, else the stored name.
TEST(DesignCatalog, newTablesAreQuotedAndASecondCopyGetsAnAlias)
{
    FixtureCatalog catalog = shopCatalog();
    TluQueryDesign d = withTables(catalog, {"HANAKO.lower", "SCOTT.EMP", "SCOTT.EMP", "SCOTT.EMP"});
    ASSERT_EQ(d.Tables.size(), 4);
    EXPECT_EQ(d.Tables[0].Name, "HANAKO.\"lower\"");
    EXPECT_EQ(d.Tables[0].Columns, QStringList{"\"id\""}) << "columns go into SQL quoted";
    EXPECT_EQ(d.Tables[1].Alias, "");
    EXPECT_EQ(d.Tables[2].Alias, "EMP_2");
    EXPECT_EQ(d.Tables[3].Alias, "EMP_3");
    EXPECT_EQ(DesignColumnExpression(d.Tables[0], "\"id\""), "HANAKO.\"lower\".\"id\"");
    EXPECT_EQ(DesignColumnExpression(d.Tables[2], "MGR"), "EMP_2.MGR");
}

TEST(DesignCatalog, foreignKeysJoinTheAddedTableBothWaysOnce)
{
    FixtureCatalog catalog = shopCatalog();
    // Items refer to orders (added after it), orders to customers (added before it).
    TluQueryDesign d =
        withTables(catalog, {"SCOTT.CUSTOMERS", "SCOTT.ORDER_ITEMS", "SCOTT.ORDERS"});
    // Joins are listed as referring table, referenced table, their columns and kind, in the order
    // found: when ORDERS is added as index 2, its own key to CUSTOMERS comes first (2 to 0), then
    // the ORDER_ITEMS key that points at it (1 to 2).
    EXPECT_EQ(d.Joins, (QList<TluDesignJoin>{{2, 0, "CUSTOMER_ID", "CUSTOMER_ID", jkInner},
                                             {1, 2, "ORDER_ID", "ORDER_ID", jkInner}}));
    // Asking again proposes nothing new.
    EXPECT_TRUE(ForeignKeyJoins(d, 2, catalog).isEmpty());

    // A table of another schema with the same name is not joined.
    TluQueryDesign other = withTables(catalog, {"SCOTT.CUSTOMERS", "HANAKO.ORDERS"});
    EXPECT_TRUE(other.Joins.isEmpty());

    // A table referring to itself: the second copy is the referenced side, once.
    TluQueryDesign self = withTables(catalog, {"SCOTT.EMP", "SCOTT.EMP"});
    // Only the second copy's foreign keys are checked against the tables already there, so one
    // join results, with the first copy referring through MGR to the second's EMPNO.
    EXPECT_EQ(self.Joins, (QList<TluDesignJoin>{{0, 1, "MGR", "EMPNO", jkInner}}));
}

TEST(DesignCatalog, removingATableTakesItsJoinsAndColumnsAndRenumbersTheRest)
{
    FixtureCatalog catalog = shopCatalog();
    TluQueryDesign d =
        withTables(catalog, {"SCOTT.CUSTOMERS", "SCOTT.ORDERS", "SCOTT.ORDER_ITEMS"});
    d.Fields = {{"SCOTT.CUSTOMERS.NAME"},
                {"SCOTT.ORDERS.ORDER_ID"},
                {"SCOTT.ORDER_ITEMS . LINE_NO"},
                {"COUNT(*)"}};
    // Removing CUSTOMERS drops the ORDERS join to it and shifts the ORDER_ITEMS join from 2 to 1
    // into 1 to 0; fields starting with the removed table's name go too, while COUNT(*) stays.
    RemoveDesignTable(d, 0);
    ASSERT_EQ(d.Tables.size(), 2);
    EXPECT_EQ(d.Joins, (QList<TluDesignJoin>{{1, 0, "ORDER_ID", "ORDER_ID", jkInner}}));
    QStringList expressions;
    for (const TluDesignField &f : d.Fields)
        expressions << f.Expression;
    EXPECT_EQ(expressions,
              (QStringList{"SCOTT.ORDERS.ORDER_ID", "SCOTT.ORDER_ITEMS . LINE_NO", "COUNT(*)"}));
    // The search ignores case and the blanks around the dots, so the lower-case name finds the
    // field at index 1; a column never placed gives -1.
    EXPECT_EQ(FindDesignField(d, "scott.order_items.line_no"), 1);
    EXPECT_EQ(FindDesignField(d, "SCOTT.ORDERS.CUSTOMER_ID"), -1);

    RemoveDesignTable(d, 5); // nothing there: nothing happens
    EXPECT_EQ(d.Tables.size(), 2);
}
