/*
 * Builds the cross-reference frame: two trees side by side, one for what an object refers to and
 * one for what refers to it, under four checkable kind filters. ShowCrossReference takes the owner
 * window's session and kind, fills both trees through FillCrossTree, and shows them fully
 * expanded. Each node keeps its kind in Qt::UserRole, so a double-click or the menu can open the
 * object it names. The splitter is evened out on every show and resize.
 */
#include "catalogue/rcross.h"

#include "base/globals.h"
#include "base/openers.h"
#include "session/dhirdb.h"
#include "components/luforms.h"
#include "components/luimages.h"
#include "components/lusub.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Makes a panel of a heading over a tree that takes all spare height; the new tree is handed back
// through tree.
QWidget *treePanel(QWidget *parent, const QString &heading, QTreeWidget *&tree)
{
    auto *panel = new QWidget(parent);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(heading, panel));
    tree = new QTreeWidget(panel);
    tree->setHeaderHidden(true);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(tree, 1);
    return panel;
}

// Adds node under parent with its kind icon and kind in Qt::UserRole, then its children depth
// first.
QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const CrossNode &node)
{
    auto *item = new QTreeWidgetItem(parent, {node.Text});
    item->setIcon(0, KindIcon(node.Kind));
    item->setData(0, Qt::UserRole, node.Kind);
    for (const CrossNode &child : node.Children)
        addNode(item, child);
    return item;
}

// Adds root as a new top-level item, so a second call on an uncleared tree gives a second root;
// the whole tree is then expanded.
void showTree(QTreeWidget *tree, const CrossNode &root)
{
    auto *item = new QTreeWidgetItem(tree, {root.Text});
    item->setIcon(0, KindIcon(root.Kind));
    item->setData(0, Qt::UserRole, root.Kind);
    for (const CrossNode &child : root.Children)
        addNode(item, child);
    tree->expandAll();
}

// Writes item and then its subtree, each line led by one tab per depth: a root HR.EMP gets no tab
// and its child gets one.
void appendText(const QTreeWidgetItem *item, int depth, QStringList &lines)
{
    lines << QString(depth, u'\t') + item->text(0);
    for (int i = 0; i < item->childCount(); ++i)
        appendText(item->child(i), depth + 1, lines);
}

} // namespace

TfraCross::TfraCross(QWidget *owner, QWidget *parent)
    : QWidget(parent)
    , m_owner(owner)
{
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral(" 表示対象オブジェクト "), this);
    auto *buttons = new QHBoxLayout(group);
    // Every filter button starts checked; their state is read through Filter at each
    // ShowCrossReference.
    auto button = [&](const QString &hint, int image) {
        auto *b = new QToolButton(group);
        b->setCheckable(true);
        b->setChecked(true);
        b->setToolTip(hint);
        b->setIcon(KindIcon(image));
        buttons->addWidget(b);
        return b;
    };
    btnTree1Table = button(QStringLiteral("テーブル"), 45);
    btnTree1Index = button(QStringLiteral("インデックス"), 46);
    btnTree1View = button(QStringLiteral("ビュー"), 47);
    btnTree1Trigger = button(QStringLiteral("トリガー"), 57);
    buttons->addStretch();
    layout->addWidget(group);

    splTree = new QSplitter(Qt::Horizontal, this);
    splTree->addWidget(treePanel(splTree, QStringLiteral(" 【 参　照 】"), lstTree1));
    splTree->addWidget(treePanel(splTree, QStringLiteral(" 【 被参照 】"), lstTree2));
    layout->addWidget(splTree, 1);
    // Both trees share the same menu and double-click handling, and each handler is told which
    // tree raised it.
    for (QTreeWidget *tree : {lstTree1, lstTree2}) {
        connect(tree, &QTreeWidget::customContextMenuRequested, this,
                [this, tree](const QPoint &pos) { showMenu(tree, pos); });
        connect(tree, &QTreeWidget::itemDoubleClicked, this,
                [this, tree] { RunGuarded([this, tree] { openSelected(tree); }); });
    }
}

CrossFilter TfraCross::Filter() const
{
    // Values go in the order table, index, view, trigger.
    return {btnTree1Table->isChecked(), btnTree1Index->isChecked(), btnTree1View->isChecked(),
            btnTree1Trigger->isChecked()};
}

void TfraCross::ShowCrossReference(const QString &schema, const QString &name)
{
    auto *form = qobject_cast<TluForm *>(m_owner);
    if (!form)
        return;
    auto *list = form->ObjectList();
    if (!list)
        return;
    const int kind = form->ImageKind();
    // The cursor and painting are restored by the scope guard on every exit, including when a fill
    // throws.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    lstTree1->setUpdatesEnabled(false);
    lstTree2->setUpdatesEnabled(false);
    auto restore = qScopeGuard([this] {
        lstTree1->setUpdatesEnabled(true);
        lstTree2->setUpdatesEnabled(true);
        QApplication::restoreOverrideCursor();
    });
    // Both trees are cleared first, so a failed rebuild never mixes with the previous result.
    lstTree1->clear();
    lstTree2->clear();
    SessionCrossSource source(list->Session());
    const CrossFilter filter = Filter();
    // A dictionary error stops the fill; what was read up to it is shown all the same.
    CrossNode uses;
    CrossNode usedBy;
    // UsedBy is filled only after Uses has finished; both go down Option.CrossLevel levels with
    // the same filter.
    try {
        FillCrossTree(uses, source, CrossDirection::Uses, schema, name, kind, filter,
                      Option.CrossLevel);
        FillCrossTree(usedBy, source, CrossDirection::UsedBy, schema, name, kind, filter,
                      Option.CrossLevel);
    } catch (...) {
        // A root without text was never started and is left out; the exception then goes on to the
        // caller.
        if (!uses.Text.isEmpty())
            showTree(lstTree1, uses);
        if (!usedBy.Text.isEmpty())
            showTree(lstTree2, usedBy);
        throw;
    }
    showTree(lstTree1, uses);
    showTree(lstTree2, usedBy);
}

QString TfraCross::TreeText(const QTreeWidget *tree)
{
    QStringList lines;
    // Every top-level item counts as a root at depth 0.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        appendText(tree->topLevelItem(i), 0, lines);
    return lines.join(u'\n');
}

void TfraCross::openSelected(QTreeWidget *tree)
{
    QTreeWidgetItem *item = tree->currentItem();
    auto *form = qobject_cast<TluForm *>(m_owner);
    auto *list = form ? form->ObjectList() : nullptr;
    if (!item || !list)
        return;
    const QString text = item->text(0);
    // The node text is split at its first dot into schema and name; the window opens on the tab of
    // Option.OpenMode, with the object list as parent.
    const qsizetype dot = text.indexOf(u'.');
    OpenObjectWindow(list, item->data(0, Qt::UserRole).toInt(), text.left(dot), text.mid(dot + 1),
                     Option.OpenMode);
}

void TfraCross::showMenu(QTreeWidget *tree, const QPoint &pos)
{
    // A right-click on a node makes it current; on empty space the earlier current node stays the
    // target.
    if (QTreeWidgetItem *under = tree->itemAt(pos))
        tree->setCurrentItem(under);
    QTreeWidgetItem *item = tree->currentItem();
    QMenu menu(this);
    QAction *info = menu.addAction(KindIcon(17), QStringLiteral("オブジェクト情報を表示"));
    menu.addSeparator();
    QAction *open = menu.addAction(QStringLiteral("開く"));
    QAction *close = menu.addAction(QStringLiteral("閉じる"));
    QAction *openAll = menu.addAction(QStringLiteral("全て開く"));
    QAction *closeAll = menu.addAction(QStringLiteral("全て閉じる"));
    // With no current node, every entry is disabled.
    for (QAction *a : menu.actions())
        a->setEnabled(item != nullptr);
    QAction *chosen = menu.exec(tree->viewport()->mapToGlobal(pos));
    if (!chosen || !item)
        return;
    if (chosen == info)
        RunGuarded([this, tree] { openSelected(tree); });
    else if (chosen == open)
        item->setExpanded(true);
    else if (chosen == close)
        item->setExpanded(false);
    else if (chosen == openAll)
        tree->expandRecursively(tree->indexFromItem(item));
    else if (chosen == closeAll) {
        // Children are collapsed before their parent, down the whole subtree; std::function lets
        // the lambda call itself.
        std::function<void(QTreeWidgetItem *)> collapse = [&](QTreeWidgetItem *i) {
            for (int c = 0; c < i->childCount(); ++c)
                collapse(i->child(c));
            i->setExpanded(false);
        };
        collapse(item);
    }
}

void TfraCross::balance()
{
    // Splits the space beside the handle evenly, with the odd pixel going right: width 402 with
    // handle 5 gives 198 and 199.
    const int half = (splTree->width() - splTree->handleWidth()) / 2;
    splTree->setSizes({half, splTree->width() - splTree->handleWidth() - half});
}

void TfraCross::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Runs on each resize and show, so a size set by dragging the handle goes back to halves.
    balance();
}

void TfraCross::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    balance();
}

TfraCross *CreateCrossPage(QWidget *owner, QTabWidget *pages)
{
    // The frame sits in a page with no margins, which the tab widget takes over as its new tab.
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *frame = new TfraCross(owner, page);
    layout->addWidget(frame);
    pages->addTab(page, QStringLiteral("相関"));
    return frame;
}
