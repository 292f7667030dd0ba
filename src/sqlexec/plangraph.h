#pragma once

#include "sqlexec/explainplan.h"

#include <QList>
#include <QRectF>
#include <QString>

// The explain plan as a graph, without widgets: one box per plan node with its operation,
// object and cost, an edge from each node to each of its inputs (its children in the tree),
// each node's share of the total cost, the most expensive path from the top down, and the
// graph as SVG text. The window draws what this lays out.

// The number a cost text starts with (blanks allowed around it); 0 when it has none.
double PlanCostValue(const QString &cost);

struct PlanGraphBox
{
    int node = -1;     // index into the tree's nodes
    QRectF rect;       // in graph coordinates, top left at (0, 0)
    double cost = 0;   // PlanCostValue of the node's cost
    double share = 0;  // cost over the total cost, 0..1
    bool onPath = false;
    bool tableScan = false; // marked as the tree marks it
};

struct PlanGraphEdge
{
    int from = -1; // box of the consuming node
    int to = -1;   // box of its input
    bool onPath = false;
    bool operator==(const PlanGraphEdge &) const = default;
};

struct PlanGraph
{
    PlanTree tree;
    QList<PlanGraphBox> boxes; // box k shows node k
    QList<PlanGraphEdge> edges;
    double totalCost = 0;
    double width = 0;
    double height = 0;
};

// The total cost: the largest cost of the plan (the top node's when the plan gives it, since
// the costs of a node include those of its inputs).
double PlanTotalCost(const PlanTree &tree);
// From the first top-level node down, at each step the input with the largest cost (the
// first of equal ones); the node indexes in order. Empty for an empty plan.
QList<int> PlanExpensivePath(const PlanTree &tree);
// Whether the tree marks the node as a table scan.
bool PlanIsTableScan(const PlanNode &node);

// Lays the tree out top down: each level a row, leaves side by side in tree order, a node
// centred over its inputs.
PlanGraph BuildPlanGraph(const PlanTree &tree);

// The lines a box shows: operation, object (when there is one), "COST " + cost (when there is
// one) and the share as a percentage.
QStringList PlanBoxLines(const PlanGraph &graph, int box);
// The share as the box shows it: "12.5%" (one decimal), "" without a total.
QString PlanShareText(double share, double total);

// The graph as an SVG document (UTF-8 text, LF line ends).
QString PlanGraphSvg(const PlanGraph &graph);

// Layout measures, shared by the SVG and the window.
inline constexpr double kPlanBoxHeight = 80;
inline constexpr double kPlanCharWidth = 7;
inline constexpr double kPlanGapX = 24;
inline constexpr double kPlanGapY = 40;
inline constexpr double kPlanMargin = 16;
