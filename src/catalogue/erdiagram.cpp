/*
 * Loads the tables, columns and foreign keys of one schema from the dictionary into an ErDiagram,
 * sizes each table's box from its text, places the boxes and writes the diagram as SVG.
 * LoadErDiagram runs its three statements in turn and ends by sizing the boxes, so LayoutErDiagram
 * must come after it. The layout hands tables joined by a foreign key to Graphviz dot and lays the
 * other tables in rows below them. ErLayoutText and ApplyErLayout save and restore the top-left
 * corners keyed by table title. ErDiagramSvg draws the edges first, so the boxes are painted over
 * them.
 */
#include "catalogue/erdiagram.h"

#include "platform/svgtext.h"

#include "session/dhirdb.h"

#include <QHash>
#include <QSet>

#include <graphviz/gvc.h>

#include <algorithm>
#include <cmath>
#include <memory>

// Only base tables of the schema, sorted by name; read only when the caller passes no table list.
const QString kErTablesSql = QStringLiteral(
    "SELECT TABLE_NAME FROM MASTER.SQL_TABLES WHERE TABLE_SCHEMA = :OWNER AND "
    "TABLE_TYPE = 'BASE TABLE' ORDER BY TABLE_NAME WITHOUT LOCK");
// Every column of the schema, grouped by table and in column order; LoadErDiagram relies on one
// table's rows arriving together to count progress.
const QString kErColumnsSql = QStringLiteral(
    "SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, DATA_LENGTH, IS_NULLABLE, PRIMARY_KEY FROM "
    "MASTER.SQL_COLUMNS WHERE TABLE_SCHEMA = :OWNER ORDER BY TABLE_NAME, COLUMN_ID WITHOUT LOCK");
// One row per column pair of a constraint, in COLUMN_ORDER, so Columns and RefColumns of a key
// line up pair by pair.
const QString kErForeignKeysSql = QStringLiteral(
    "SELECT CONSTRAINT_NAME, TABLE_NAME, COLUMN_NAME, R_OWNER, R_TABLE_NAME, R_COLUMN_NAME FROM "
    "MASTER.SQL_REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = :OWNER ORDER BY "
    "CONSTRAINT_NAME, COLUMN_ORDER WITHOUT LOCK");

namespace {

// A box is never narrower or wider than these, whatever its text.
constexpr double kMinBoxWidth = 120;
constexpr double kMaxBoxWidth = 420;
// Space between loose tables, between their rows, and half the space above the first row.
constexpr double kGap = 40;

// Runs a dictionary query and hands each row to reader; false from reader stops early.
template <typename Reader>
void eachRow(HiRDBSession &session, const QString &sql, const QStringList &values, Reader reader)
{
    // The query is closed on every path: after the last row, after reader returns false, and
    // before an exception is rethrown.
    TluSQLQuery &q = session.OpenSQLParams(sql, values);
    try {
        for (; !q.Eof(); q.Next())
            if (!reader(q))
                break;
    } catch (...) {
        q.Close();
        throw;
    }
    q.Close();
}

// Where the ray from the centre of r towards p leaves r.
QPointF borderPoint(const QRectF &r, const QPointF &p)
{
    // The scale s is the smaller of the factors that bring the ray to a vertical or a horizontal
    // edge, capped at 1 so a p inside r is returned as it is. Example: r is 100 x 50 centred at
    // (0,0) and p is (100,10): sx = 0.5, sy = 2.5, s = 0.5, giving (50,5) on the right edge.
    const QPointF c = r.center();
    const double dx = p.x() - c.x(), dy = p.y() - c.y();
    if (dx == 0 && dy == 0)
        return c;
    // 1e300 means the ray never meets the edges of that axis.
    const double sx = dx != 0 ? (r.width() / 2) / std::abs(dx) : 1e300;
    const double sy = dy != 0 ? (r.height() / 2) / std::abs(dy) : 1e300;
    const double s = std::min({sx, sy, 1.0});
    return {c.x() + dx * s, c.y() + dy * s};
}

} // namespace

// Linear search; -1 when no table has that owner and name.
int ErDiagram::IndexOf(const QString &owner, const QString &name) const
{
    for (int i = 0; i < Tables.size(); ++i)
        if (Tables[i].Owner == owner && Tables[i].Name == name)
            return i;
    return -1;
}

QRectF ErDiagram::Bounds() const
{
    // The union of all boxes grown by kErMargin on each side; an empty diagram gives an empty
    // rectangle.
    QRectF r;
    for (const ErTable &t : Tables)
        r = r.isNull() ? t.Rect : r.united(t.Rect);
    return r.isNull() ? QRectF() : r.adjusted(-kErMargin, -kErMargin, kErMargin, kErMargin);
}

QString ErColumnLine(const ErColumn &c)
{
    // Non-key columns get three spaces where key columns get "PK ", so names start in the same
    // column.
    QString line = (c.Key ? QStringLiteral("PK ") : QStringLiteral("   ")) + c.Name;
    if (!c.Type.isEmpty())
        line += u' ' + c.Type;
    // Key columns never show NOT NULL.
    if (c.NotNull && !c.Key)
        line += QStringLiteral(" NOT NULL");
    return line;
}

QSizeF ErBoxSize(const ErTable &t)
{
    // The width follows the longest of the title and the column lines, counted in characters, then
    // clamped; the height is the title band, one line per column and 6 more.
    qsizetype chars = t.Title().size();
    for (const ErColumn &c : t.Columns)
        chars = std::max(chars, ErColumnLine(c).size());
    const double width = std::clamp(16 + kErCharWidth * double(chars), kMinBoxWidth, kMaxBoxWidth);
    return {width, kErTitleHeight + kErLineHeight * double(t.Columns.size()) + 6};
}

void SizeErBoxes(ErDiagram &d)
{
    for (ErTable &t : d.Tables)
        t.Rect.setSize(ErBoxSize(t));
}

QLineF ErEdgeLine(const QRectF &from, const QRectF &to)
{
    return {borderPoint(from, to.center()), borderPoint(to, from.center())};
}

ErLoadResult LoadErDiagram(HiRDBSession &session, const QString &owner, const QStringList &tables,
                           const std::function<bool(int, int)> &progress)
{
    ErLoadResult result;
    ErDiagram &d = result.Diagram;
    // An empty list means every base table of the schema.
    QStringList names = tables;
    if (names.isEmpty())
        eachRow(session, kErTablesSql, {owner}, [&](TluSQLQuery &q) {
            names << q.AsString(0).trimmed();
            return true;
        });
    QHash<QString, int> index;
    // A repeated name is kept once; index maps each name to its position in Tables.
    for (const QString &name : names) {
        if (index.contains(name))
            continue;
        index.insert(name, int(d.Tables.size()));
        d.Tables.append({owner, name, {}, {}});
    }
    const int total = int(d.Tables.size());
    int done = 0;
    // The table of the previous column row. progress is called once per listed table, on its first
    // column row, with done counting up to total; false from progress stops reading and sets
    // Stopped.
    QString current;
    // One query for the schema's columns: far fewer round trips than one per table.
    eachRow(session, kErColumnsSql, {owner}, [&](TluSQLQuery &q) {
        const QString table = q.AsString(0).trimmed();
        if (table != current) {
            current = table;
            if (index.contains(table) && progress && !progress(++done, total)) {
                result.Stopped = true;
                return false;
            }
        }
        const auto at = index.constFind(table);
        // Columns of tables not in the diagram are skipped.
        if (at == index.cend())
            return true;
        ErColumn c;
        c.Name = q.AsString(1).trimmed();
        c.Type = q.AsString(2).trimmed();
        const QString length = q.AsString(3).trimmed();
        // The length is appended as "(length)" unless the type text already holds a parenthesis.
        if (!length.isEmpty() && !c.Type.contains(u'('))
            c.Type += u'(' + length + u')';
        // IS_NULLABLE "NO" marks a required column, PRIMARY_KEY "Y" a key column.
        c.NotNull = q.AsString(4).trimmed() == u"NO";
        c.Key = q.AsString(5).trimmed() == u"Y";
        d.Tables[*at].Columns << c;
        return true;
    });
    // A stopped load returns with no foreign keys and unsized boxes.
    if (result.Stopped)
        return result;
    // Constraint name to position in Keys, so each further row of a constraint adds one column
    // pair to the same key.
    QHash<QString, int> byName;
    eachRow(session, kErForeignKeysSql, {owner}, [&](TluSQLQuery &q) {
        const QString name = q.AsString(0).trimmed();
        const int from = d.IndexOf(owner, q.AsString(1).trimmed());
        // The referencing side is looked up under owner, the referenced side under R_OWNER; since
        // every table has owner, a key pointing outside the diagram is dropped.
        const int to = d.IndexOf(q.AsString(3).trimmed(), q.AsString(4).trimmed());
        if (from < 0 || to < 0)
            return true;
        if (!byName.contains(name)) {
            byName.insert(name, int(d.Keys.size()));
            d.Keys.append({name, from, to, {}, {}});
        }
        ErForeignKey &k = d.Keys[byName[name]];
        k.Columns << q.AsString(2).trimmed();
        k.RefColumns << q.AsString(5).trimmed();
        return true;
    });
    // Box sizes are set here, after all rows are read.
    SizeErBoxes(d);
    return result;
}

bool LayoutErDiagram(ErDiagram &d, QString *error)
{
    // True for both ends of a key between two different tables; a key from a table to itself links
    // nothing.
    QList<bool> linked(d.Tables.size(), false);
    for (const ErForeignKey &k : d.Keys)
        if (k.From != k.To)
            linked[k.From] = linked[k.To] = true;

    double bottom = 0, left = kErMargin;
    // Graphviz runs only when some link exists; otherwise every table goes into the rows.
    if (linked.contains(true)) {
        // The context is freed by gvFreeContext on every return.
        std::unique_ptr<GVC_t, int (*)(GVC_t *)> gvc(gvContext(), gvFreeContext);
        if (!gvc) {
            if (error)
                *error = QStringLiteral("gvContext");
            return false;
        }
        Agraph_t *g = agopen(const_cast<char *>("er"), Agdirected, nullptr);
        // With rankdir BT the head of each edge, the referenced table, is ranked above the
        // referencing one.
        agsafeset(g, const_cast<char *>("rankdir"), const_cast<char *>("BT"), const_cast<char *>(""));
        agsafeset(g, const_cast<char *>("nodesep"), const_cast<char *>("0.5"), const_cast<char *>(""));
        agsafeset(g, const_cast<char *>("ranksep"), const_cast<char *>("0.8"), const_cast<char *>(""));
        agsafeset(g, const_cast<char *>("splines"), const_cast<char *>("false"), const_cast<char *>(""));
        // Fixed-size boxes with empty labels make dot use exactly the sizes given below.
        agattr(g, AGNODE, const_cast<char *>("shape"), const_cast<char *>("box"));
        agattr(g, AGNODE, const_cast<char *>("fixedsize"), const_cast<char *>("true"));
        agattr(g, AGNODE, const_cast<char *>("label"), const_cast<char *>(""));
        agattr(g, AGNODE, const_cast<char *>("width"), const_cast<char *>("1"));
        agattr(g, AGNODE, const_cast<char *>("height"), const_cast<char *>("1"));
        QList<Agnode_t *> nodes(d.Tables.size(), nullptr);
        for (int i = 0; i < d.Tables.size(); ++i) {
            if (!linked[i])
                continue;
            QByteArray id = "n" + QByteArray::number(i);
            nodes[i] = agnode(g, id.data(), 1);
            // Graphviz takes node sizes in inches at 72 points each: a box 144 wide gives
            // "2.0000".
            QByteArray w = QByteArray::number(d.Tables[i].Rect.width() / 72.0, 'f', 4);
            QByteArray h = QByteArray::number(d.Tables[i].Rect.height() / 72.0, 'f', 4);
            agset(nodes[i], const_cast<char *>("width"), w.data());
            agset(nodes[i], const_cast<char *>("height"), h.data());
        }
        for (const ErForeignKey &k : d.Keys)
            if (k.From != k.To)
                agedge(g, nodes[k.From], nodes[k.To], nullptr, 1);
        // On failure the graph is closed, error is set to "dot" and no box is moved.
        if (gvLayout(gvc.get(), g, "dot") != 0) {
            agclose(g);
            if (error)
                *error = QStringLiteral("dot");
            return false;
        }
        // Graphviz y grows upward; subtracting from the top of its bounding box flips it, so a
        // node at y = top lands at kErMargin.
        const double top = GD_bb(g).UR.y;
        for (int i = 0; i < d.Tables.size(); ++i) {
            if (!nodes[i])
                continue;
            const pointf p = ND_coord(nodes[i]);
            QRectF &r = d.Tables[i].Rect;
            r.moveCenter(QPointF(kErMargin + p.x, kErMargin + top - p.y));
            // The lowest box edge of the dot part, where the loose rows start.
            bottom = std::max(bottom, r.bottom());
        }
        gvFreeLayout(gvc.get(), g);
        agclose(g);
    }
    // Tables without a foreign key in rows below, about as wide as the drawing (or a square).
    int loose = 0;
    double area = 0;
    for (int i = 0; i < d.Tables.size(); ++i)
        if (!linked[i]) {
            ++loose;
            area += (d.Tables[i].Rect.width() + kGap) * (d.Tables[i].Rect.height() + kGap);
        }
    if (loose == 0)
        return true;
    // About 1.5 times the side of a square holding the loose boxes, but at least as wide as any
    // box's right edge minus the margin.
    double rowWidth = std::sqrt(area) * 1.5;
    for (const ErTable &t : d.Tables)
        rowWidth = std::max(rowWidth, t.Rect.right() - kErMargin);
    // Rows start two gaps below the dot part, or at the margin when nothing was laid out by dot.
    double x = left, y = bottom > 0 ? bottom + kGap * 2 : kErMargin, rowHeight = 0;
    for (int i = 0; i < d.Tables.size(); ++i) {
        if (linked[i])
            continue;
        QRectF &r = d.Tables[i].Rect;
        // Wrap when the box would pass the row width; a row always takes at least one box, so an
        // overly wide box still gets placed.
        if (x > left && x + r.width() > left + rowWidth) {
            x = left;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        r.moveTopLeft(QPointF(x, y));
        x += r.width() + kGap;
        rowHeight = std::max(rowHeight, r.height());
    }
    return true;
}

// One line per table: title, x and y of the top-left corner, separated by tabs.
QString ErLayoutText(const ErDiagram &d)
{
    QString text;
    for (const ErTable &t : d.Tables)
        text +=
            t.Title() + u'\t' + svg::Number(t.Rect.x()) + u'\t' + svg::Number(t.Rect.y()) + u'\n';
    return text;
}

// Lines without three fields, with unreadable or infinite numbers, or with an unknown title are
// skipped; only positions change, never sizes. With duplicate titles the last table wins. Returns
// the number of lines applied.
int ApplyErLayout(ErDiagram &d, const QString &text)
{
    QHash<QString, int> index;
    for (int i = 0; i < d.Tables.size(); ++i)
        index.insert(d.Tables[i].Title(), i);
    int moved = 0;
    for (const QString &line : text.split(u'\n')) {
        const QStringList f = line.split(u'\t');
        if (f.size() != 3)
            continue;
        bool okX = false, okY = false;
        const double x = f[1].toDouble(&okX), y = f[2].toDouble(&okY);
        const auto at = index.constFind(f[0]);
        if (!okX || !okY || !std::isfinite(x) || !std::isfinite(y) || at == index.cend())
            continue;
        d.Tables[*at].Rect.moveTopLeft(QPointF(x, y));
        ++moved;
    }
    return moved;
}

QString ErDiagramSvg(const ErDiagram &d)
{
    // The viewBox starts at the bounds origin, so the margin shows around the boxes.
    const QRectF b = d.Bounds();
    const QString w = svg::Number(b.width()), h = svg::Number(b.height());
    QString s = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    s += QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                        "viewBox=\"%3 %4 %1 %2\" font-family=\"sans-serif\" font-size=\"12\">\n")
             .arg(w, h, svg::Number(b.x()), svg::Number(b.y()));
    s += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"#ffffff\"/>\n")
             .arg(svg::Number(b.x()), svg::Number(b.y()), w, h);
    for (const ErForeignKey &k : d.Keys) {
        const QRectF from = d.Tables[k.From].Rect, to = d.Tables[k.To].Rect;
        // A key from a table to itself is a small loop out of the right side, 16 wide, from 8 to
        // 20 below the top.
        if (k.From == k.To) {
            s += QStringLiteral("<polyline points=\"%1,%2 %3,%2 %3,%4 %1,%4\" fill=\"none\" "
                                "stroke=\"#606060\"/>\n")
                     .arg(svg::Number(from.right()), svg::Number(from.top() + 8),
                          svg::Number(from.right() + 16), svg::Number(from.top() + 20));
            continue;
        }
        // From border to border; the dot marks the referenced end.
        const QLineF l = ErEdgeLine(from, to);
        s += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"#606060\"/>\n"
                            "<circle cx=\"%3\" cy=\"%4\" r=\"3\" fill=\"#606060\"/>\n")
                 .arg(svg::Number(l.x1()), svg::Number(l.y1()), svg::Number(l.x2()),
                      svg::Number(l.y2()));
    }
    for (const ErTable &t : d.Tables) {
        const QRectF r = t.Rect;
        // White body, title band of kErTitleHeight, and the bold title 8 in and 16 down.
        s += QStringLiteral("<g>\n<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" "
                            "fill=\"#ffffff\" stroke=\"#404040\"/>\n"
                            "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%5\" "
                            "fill=\"#dde6f5\" stroke=\"#404040\"/>\n"
                            "<text x=\"%6\" y=\"%7\" font-weight=\"bold\">%8</text>\n")
                 .arg(svg::Number(r.x()), svg::Number(r.y()), svg::Number(r.width()),
                      svg::Number(r.height()), svg::Number(kErTitleHeight), svg::Number(r.x() + 8),
                      svg::Number(r.y() + 16), svg::Escape(t.Title()));
        // Line k sits at its baseline below the title band; xml:space keeps the leading spaces of
        // non-key columns.
        for (int k = 0; k < t.Columns.size(); ++k)
            s += QStringLiteral("<text x=\"%1\" y=\"%2\" xml:space=\"preserve\">%3</text>\n")
                     .arg(svg::Number(r.x() + 8),
                          svg::Number(r.y() + kErTitleHeight + 14 + k * kErLineHeight),
                          svg::Escape(ErColumnLine(t.Columns[k])));
        s += QStringLiteral("</g>\n");
    }
    s += QStringLiteral("</svg>\n");
    return s;
}

QString ErNoTablesText()
{
    return QStringLiteral("ER図に表示するテーブルがありません。");
}

QString ErLayoutFailedText(const QString &reason)
{
    // The reason follows after a blank line made of two CRLFs.
    return QStringLiteral("ER図を自動配置できませんでした。\r\n\r\n") + reason;
}
