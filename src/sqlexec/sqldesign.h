#pragma once

#include "sqlexec/querydesign.h"

#include <QFont>
#include <QWidget>

#include <functional>

class QAction;
class QCheckBox;
class QHBoxLayout;
class QComboBox;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QLineEdit;
class QSplitter;
class QTableWidget;
class TluDesignCatalog;

// The visual query designer of the SQL window: the tables of a statement as boxes with their
// columns on a diagram, joins as lines between columns, and a grid of the statement's columns
// (output, alias, sort, grouping, condition, value). Every change made here builds the
// statement again (DesignChanged); ReadSQL takes a statement back into the design.
class TluSQLDesign : public QWidget
{
    Q_OBJECT
public:
    explicit TluSQLDesign(QWidget *parent = nullptr);
    ~TluSQLDesign() override;

    // Where columns and foreign keys come from; null leaves new tables without columns.
    void SetCatalog(std::function<TluDesignCatalog *()> catalog);

    const TluQueryDesign &Design() const { return m_design; }
    // Shows a design; boxes of tables shown before keep their place.
    void SetDesign(const TluQueryDesign &design);
    // Takes the statement into the design. ESQLParseError (the design stays) when it cannot be
    // shown.
    void ReadSQL(const QString &text);
    // The statement of the design as the formatter lays it out.
    QString SQL() const;

    // Adds tables by their dictionary names (OWNER.NAME), with the joins their foreign keys give.
    void AddTables(const QStringList &names);
    int SelectedTable() const;
    void SelectTable(int table);
    void RemoveTable(int table);
    void AddJoin(int left, const QString &leftColumn, int right, const QString &rightColumn);
    void SetJoinKind(int join, TJoinKind kind);
    void RemoveJoin(int join);
    // Puts the column in the select list, or takes it out again.
    void ToggleColumn(int table, const QString &column);
    void SetKind(TStatementKind kind);

    void SetFonts(const QFont &diagram, const QFont &grid);
    // A button for an action of the window on the pane's bar.
    void AddToolAction(QAction *action);
    // Which sessions' objects (user + " @ " + data source) may be dropped on the diagram.
    void SetDropFilter(std::function<bool(const QString &connect)> accepts)
    {
        m_connect = std::move(accepts);
    }
    // The middle of a column's row on the diagram, in viewport coordinates; a null point when
    // the table or column is not shown.
    QPoint ColumnPoint(int table, const QString &column) const;
    // True when the column of the table is in the statement (a check on its box).
    bool ColumnChecked(int table, const QString &column) const;

    QGraphicsView *Diagram() const { return SQLDesign; }
    QTableWidget *ColumnGrid() const { return grdColumn; }
    QComboBox *KindBox() const { return cmbKind; }
    QSplitter *Splitter() const { return m_split; }
    QLabel *StatusLabel() const { return lblStatus; }
    void ShowStatus(const QString &text);

signals:
    // The user changed the design.
    void DesignChanged();
    // The user asked for tables to be added (the window shows the table picker).
    void AddTableRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TluDesignBox;
    friend class TluDesignLine;
    void rebuildScene();
    void refreshLines();
    void fillGrid();
    void gridEdited(int row, int column);
    void changed();
    void boxMoved(int table, const QPointF &pos);
    void boxMenu(int table, const QPoint &screen);
    void lineMenu(int join, const QPoint &screen);
    void editAlias(int table);
    void applyKindControls();
    QPointF freePlace() const;

    TluQueryDesign m_design;
    std::function<TluDesignCatalog *()> m_catalog;
    std::function<bool(const QString &)> m_connect;
    QGraphicsView *SQLDesign = nullptr;
    QGraphicsScene *m_scene = nullptr;
    QTableWidget *grdColumn = nullptr;
    QComboBox *cmbKind = nullptr;
    QLineEdit *txtViewName = nullptr;
    QCheckBox *chkDistinct = nullptr;
    QLineEdit *txtOtherWhere = nullptr;
    QLineEdit *txtHaving = nullptr;
    QLabel *lblStatus = nullptr;
    QLabel *m_viewLabel = nullptr;
    QLabel *m_havingLabel = nullptr;
    QHBoxLayout *m_toolBar = nullptr;
    QSplitter *m_split = nullptr;
    QFont m_diagramFont;
    bool m_filling = false;
};
