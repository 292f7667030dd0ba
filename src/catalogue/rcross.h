#pragma once

#include "catalogue/crossref.h"

#include <QWidget>

class QSplitter;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TluForm;

// The cross-reference page ("相関") of the table, view and trigger windows: what the shown
// object refers to and what refers to it, each followed down to the depth of setting
// CrossLevel. A window puts it on a page with CreateCrossPage and calls ShowCrossReference
// whenever it loads that page.
class TfraCross : public QWidget
{
    Q_OBJECT
public:
    // owner: the window whose session (object list) and kind (ImageKind) the trees use.
    TfraCross(QWidget *owner, QWidget *parent = nullptr);

    // Rebuilds both trees for schema.name. Does nothing when the owner is not a TluForm or
    // has no session. Dictionary errors are thrown; what was built so far stays.
    void ShowCrossReference(const QString &schema, const QString &name);

    // A tree as text: one line per node, one tab per level below the root.
    static QString TreeText(const QTreeWidget *tree);
    CrossFilter Filter() const;

    QTreeWidget *lstTree1 = nullptr; // refers to
    QTreeWidget *lstTree2 = nullptr; // referred to by
    QSplitter *splTree = nullptr;
    QToolButton *btnTree1Table = nullptr;
    QToolButton *btnTree1Index = nullptr;
    QToolButton *btnTree1View = nullptr;
    QToolButton *btnTree1Trigger = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void openSelected(QTreeWidget *tree);
    void showMenu(QTreeWidget *tree, const QPoint &pos);
    void balance();

    QWidget *m_owner;
};

// Puts a cross-reference frame for owner on a new page "相関" of pages; returns the frame.
TfraCross *CreateCrossPage(QWidget *owner, QTabWidget *pages);
