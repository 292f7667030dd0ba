/*
 * Turns a PlanTree into a laid-out graph and into SVG text. BuildPlanGraph works out each box's
 * cost, share and table-scan flag, and sizes each box from the lines PlanBoxLines gives. It then
 * places the boxes row by row with a recursive pass, marks the most expensive path, and builds the
 * edges. The same lines are later drawn, so a box's width always matches its text within the
 * clamp. PlanGraphSvg only reads the finished PlanGraph.
 */
#include "sqlexec/plangraph.h"

#include "platform/svgtext.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <functional>

namespace {

constexpr double kMinBoxWidth = 120;
constexpr double kMaxBoxWidth = 400;
constexpr double kLineHeight = 16;
const QString kPathColour = QStringLiteral("#e07000");
const QString kScanColour = QStringLiteral("#d00000");

// With the widest box 400, padding 16 and 7 per character, this is (400 - 16) / 7 = 54 characters.
int maxChars()
{
    return int((kMaxBoxWidth - 16) / kPlanCharWidth);
}

// A line longer than the widest box can show is cut, with "…" at its end.
QString fitted(const QString &line)
{
    // A 60-character line becomes its first 53 characters plus the ellipsis, 54 in all, so it
    // still fits the widest box.
    return line.size() > maxChars() ? line.left(maxChars() - 1) + u'…' : line;
}

// Children are listed in node order. A node whose parent index is negative or out of range is
// nobody's child, and BuildPlanGraph places it as a root.
QList<QList<int>> childrenOf(const PlanTree &tree)
{
    QList<QList<int>> kids(tree.nodes.size());
    for (int i = 0; i < tree.nodes.size(); ++i)
        if (tree.nodes[i].parent >= 0 && tree.nodes[i].parent < tree.nodes.size())
            kids[tree.nodes[i].parent] << i;
    return kids;
}

QStringList nodeLines(const PlanNode &node)
{
    QStringList lines{node.caption.trimmed()};
    if (!node.objects.trimmed().isEmpty())
        lines << node.objects.trimmed();
    if (!node.cost.trimmed().isEmpty())
        lines << QStringLiteral("COST ") + node.cost.trimmed();
    return lines;
}

} // namespace

double PlanCostValue(const QString &cost)
{
    // Only a leading number counts: "12.5 (rows 3)" gives 12.5, "1e3" gives 1000, and text that
    // starts with a letter gives 0.
    static const QRegularExpression number(QStringLiteral("^\\s*([-+]?[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?)"));
    const QRegularExpressionMatch m = number.match(cost);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

bool PlanIsTableScan(const PlanNode &node)
{
    return node.caption.contains(QStringLiteral("TABLE SCAN"));
}

double PlanTotalCost(const PlanTree &tree)
{
    double total = 0;
    // The total is the largest single cost, not a sum. When no cost parses, the total is 0, which
    // turns off every share and every percentage.
    for (const PlanNode &n : tree.nodes)
        total = std::max(total, PlanCostValue(n.cost));
    return total;
}

QList<int> PlanExpensivePath(const PlanTree &tree)
{
    QList<int> path;
    int node = -1;
    // The walk starts from the first node whose parent is negative. A node whose parent is only
    // out of range is not taken here, so a plan made of such roots gives an empty path.
    for (int i = 0; i < tree.nodes.size() && node < 0; ++i)
        if (tree.nodes[i].parent < 0)
            node = i;
    const QList<QList<int>> kids = childrenOf(tree);
    while (node >= 0) {
        path << node;
        int next = -1;
        double best = -1;
        // Strict greater-than keeps the first of equal children. best starts at -1, so a child
        // costing 0 is still chosen, and the walk stops only at a leaf.
        for (const int k : kids[node]) {
            const double c = PlanCostValue(tree.nodes[k].cost);
            if (c > best) {
                best = c;
                next = k;
            }
        }
        node = next;
    }
    return path;
}

QString PlanShareText(double share, double total)
{
    if (total <= 0)
        return {};
    return QString::number(share * 100, 'f', 1) + u'%';
}

QStringList PlanBoxLines(const PlanGraph &graph, int box)
{
    QStringList lines = nodeLines(graph.tree.nodes[graph.boxes[box].node]);
    const QString share = PlanShareText(graph.boxes[box].share, graph.totalCost);
    if (!share.isEmpty())
        lines << share;
    for (QString &line : lines)
        line = fitted(line);
    return lines;
}

PlanGraph BuildPlanGraph(const PlanTree &tree)
{
    PlanGraph g;
    g.tree = tree;
    g.totalCost = PlanTotalCost(tree);
    const int count = int(tree.nodes.size());
    const QList<QList<int>> kids = childrenOf(tree);
    QList<double> width(count), x(count, 0);
    QList<int> depth(count, 0);
    g.boxes.resize(count);
    for (int i = 0; i < count; ++i) {
        PlanGraphBox &b = g.boxes[i];
        b.node = i;
        b.cost = PlanCostValue(tree.nodes[i].cost);
        b.share = g.totalCost > 0 ? b.cost / g.totalCost : 0;
        b.tableScan = PlanIsTableScan(tree.nodes[i]);
        g.boxes[i].rect = QRectF(); // set below
        qsizetype chars = 0;
        // The width comes from the fitted lines that are drawn. A longest line of 20 characters
        // gives 16 + 7 * 20 = 156, which is then clamped to 120..400.
        for (const QString &line : PlanBoxLines(g, i))
            chars = std::max(chars, line.size());
        width[i] = std::clamp(16 + kPlanCharWidth * double(chars), kMinBoxWidth, kMaxBoxWidth);
    }

    // The right edge of what is placed on each row so far.
    QHash<int, double> right;
    // Moves a placed subtree right by d and raises the recorded right edge of every row it
    // touches, so later boxes on those rows start after it.
    std::function<void(int, double)> shift = [&](int n, double d) {
        x[n] += d;
        right[depth[n]] = std::max(right.value(depth[n]), x[n] + width[n]);
        for (const int k : kids[n])
            shift(k, d);
    };
    // Places a subtree with its root on row level. The children go first, left to right, each
    // after its row's right edge. The parent is then centred between its first and last child. If
    // that would overlap what is already on the parent's row, the whole subtree moves right by the
    // overlap.
    std::function<void(int, int)> place = [&](int n, int level) {
        depth[n] = level;
        const double least = right.contains(level) ? right[level] + kPlanGapX : kPlanMargin;
        if (kids[n].isEmpty()) {
            x[n] = least;
        } else {
            for (const int k : kids[n])
                place(k, level + 1);
            const int a = kids[n].first(), z = kids[n].last();
            // Example: first child at x 16 with width 120 (centre 76), last child at x 160 with
            // width 200 (centre 260), parent width 150. Then x = (76 + 260) / 2 - 75 = 93.
            x[n] = (x[a] + width[a] / 2 + x[z] + width[z] / 2) / 2 - width[n] / 2;
            if (x[n] < least) {
                right[level] = least; // shift records the row's edge again
                shift(n, least - x[n]);
            }
        }
        right[level] = std::max(right.value(level), x[n] + width[n]);
    };
    for (int i = 0; i < count; ++i)
        if (tree.nodes[i].parent < 0 || tree.nodes[i].parent >= count)
            place(i, 0);

    for (int i = 0; i < count; ++i) {
        g.boxes[i].rect = QRectF(x[i], kPlanMargin + depth[i] * (kPlanBoxHeight + kPlanGapY),
                                 width[i], kPlanBoxHeight);
        g.width = std::max(g.width, x[i] + width[i] + kPlanMargin);
        g.height = std::max(g.height, g.boxes[i].rect.bottom() + kPlanMargin);
    }
    const QList<int> path = PlanExpensivePath(tree);
    for (const int n : path)
        g.boxes[n].onPath = true;
    for (int i = 0; i < count; ++i)
        for (const int k : kids[i]) {
            // An edge is highlighted only when its parent is on the path and its child is the next
            // path entry, so the other children of path nodes stay grey.
            const qsizetype at = path.indexOf(i);
            g.edges << PlanGraphEdge{i, k, at >= 0 && path.value(at + 1) == k};
        }
    return g;
}

QString PlanGraphSvg(const PlanGraph &g)
{
    const QString w = svg::Number(g.width), h = svg::Number(g.height);
    QString s = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    s += QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                        "viewBox=\"0 0 %1 %2\" font-family=\"sans-serif\" font-size=\"12\">\n")
             .arg(w, h);
    s += QStringLiteral("<rect width=\"%1\" height=\"%2\" fill=\"#ffffff\"/>\n").arg(w, h);
    for (const PlanGraphEdge &e : g.edges) {
        const QRectF a = g.boxes[e.from].rect, b = g.boxes[e.to].rect;
        s += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" "
                            "stroke-width=\"%6\"/>\n")
                 .arg(svg::Number(a.center().x()), svg::Number(a.bottom()),
                      svg::Number(b.center().x()), svg::Number(b.top()),
                      e.onPath ? kPathColour : QStringLiteral("#808080"),
                      e.onPath ? QStringLiteral("3") : QStringLiteral("1"));
    }
    for (int i = 0; i < g.boxes.size(); ++i) {
        const PlanGraphBox &b = g.boxes[i];
        const QRectF r = b.rect;
        s += QStringLiteral("<g>\n<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" "
                            "fill=\"#ffffff\" stroke=\"%5\" stroke-width=\"%6\"/>\n")
                 .arg(svg::Number(r.x()), svg::Number(r.y()), svg::Number(r.width()),
                      svg::Number(r.height()), b.onPath ? kPathColour : QStringLiteral("#404040"),
                      b.onPath ? QStringLiteral("3") : QStringLiteral("1"));
        // The blue bar covers the share of the inner width: share 0.25 in a 200-wide box gives
        // 0.25 * 184 = 46.
        if (b.share > 0)
            s += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"5\" "
                                "fill=\"#4060c0\"/>\n")
                     .arg(svg::Number(r.x() + 8), svg::Number(r.bottom() - 9),
                          svg::Number(b.share * (r.width() - 16)));
        const QStringList lines = PlanBoxLines(g, i);
        // Baselines start 16 below the box top, one kLineHeight apart. Each line is escaped for
        // XML, and only the first line, the operation, turns red for a table scan.
        for (int k = 0; k < lines.size(); ++k)
            s += QStringLiteral("<text x=\"%1\" y=\"%2\" fill=\"%3\">%4</text>\n")
                     .arg(svg::Number(r.x() + 8), svg::Number(r.y() + 16 + k * kLineHeight),
                          k == 0 && b.tableScan ? kScanColour : QStringLiteral("#000000"),
                          svg::Escape(lines[k]));
        s += QStringLiteral("</g>\n");
    }
    s += QStringLiteral("</svg>\n");
    return s;
}
