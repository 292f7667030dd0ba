#pragma once

#include "sqlexec/explainplan.h"

#include <QWidget>

class HiRDBSession;
class QLabel;
class QToolButton;
class QTreeWidget;
class TluPlanGraphView;

// The explain-plan frame: runs one statement and shows, as a tree, the access path the
// client's trace files report for it. A statement that changes data is rolled back.
class TfraExplan : public QWidget
{
    Q_OBJECT
public:
    explicit TfraExplan(QWidget *parent = nullptr);

    // The statement to explain, on one line (see PlanStatementText).
    void SetPlanStatement(const QString &text);
    QString PlanStatement() const { return m_planStatement; }
    // BuildPlan while btnPlan is down.
    void ShowPlan();
    void BuildPlan();
    // The plan as rows of text (the clipboard copy); asks for the separator first.
    void CopyPlan();
    // Writes the plan into a new workbook; returns its path ("" when cancelled).
    QString ExportToWorkbook();

    const PlanTree &Plan() const { return m_tree; }
    QTreeWidget *Tree() const { return lstPlan; }
    QToolButton *PlanButton() const { return btnPlan; }
    QToolButton *ExcelButton() const { return btnExcel; }
    QToolButton *CopyButton() const { return btnCopy; }
    // Down: the plan as a graph instead of the tree.
    QToolButton *GraphButton() const { return btnGraph; }
    TluPlanGraphView *Graph() const { return grfPlan; }
    // The note shown after a statement that changes data was rolled back.
    QLabel *Note() const { return lblNote; }

private:
    HiRDBSession *session() const;
    void runStatement(HiRDBSession &session);
    void readPlan(const QString &folder, const QDateTime &start);
    void showTree();
    void planToggled();

    QString m_planStatement;
    PlanTree m_tree;
    QToolButton *btnPlan = nullptr;
    QToolButton *btnExcel = nullptr;
    QToolButton *btnCopy = nullptr;
    QToolButton *btnGraph = nullptr;
    TluPlanGraphView *grfPlan = nullptr;
    QWidget *pnlPlan = nullptr;
    QTreeWidget *lstPlan = nullptr;
    QLabel *lblNote = nullptr;
};
