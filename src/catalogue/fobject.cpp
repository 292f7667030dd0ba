/*
 * Implements the object list window of a database session. On the left is a tree of users and
 * object kinds. On the right are the objects under the current node, with a name search, dragging
 * onto the work space, in-place renaming of the login user's tables, and batch actions over
 * selected rows. OpenSession opens the session, registers the window with the main window,
 * restores tree order, filter and sizes from the registry, then calls BuildTree. BuildTree fills
 * the tree and loads the list through ReloadList, which reads rows from the session's qryObject
 * while watching Escape and reload requests. Closing checks running work and child windows, saves
 * sizes and the filter, and ends the session.
 */
#include "catalogue/fobject.h"
#include "catalogue/objectrows.h"

#include "base/globals.h"
#include "base/luregistry.h"
#include "base/mainwindow.h"
#include "base/startup.h"
#include "base/usercmdorder.h"
#include "base/workspace.h"
#include "catalogue/fproject.h"
#include "catalogue/objectkinds.h"
#include "catalogue/usercommand.h"
#include "components/luimages.h"
#include "components/lumemo.h"
#include "components/luprint.h"
#include "components/lusub.h"
#include "catalogue/objectactions.h"
#include "session/flogon.h"
#include "session/quoting.h"
#include "session/sessionwork.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Without whole-row selection only the name is drawn selected, as the list's first column.
class ListSelectionDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // With RowSelect off, every column after the first loses its selected state before painting.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem shown(option);
        if (!Option.RowSelect && index.column() > 0)
            shown.state &= ~QStyle::State_Selected;
        QStyledItemDelegate::paint(painter, shown, index);
    }
};

const QString kCaptionPrefix = QStringLiteral("オブジェクトリスト - ");
const QString kConnecting = QStringLiteral("データベースに接続中です．．．");
const QString kEscHint = QStringLiteral(" [ESC]キーを押すと処理を中断");
const QString kGuiKey = QStringLiteral("GUI\\OBJECT");
// Values of WindowState.
constexpr int kStateNormal = 0;
constexpr int kStateMinimized = 1;
constexpr int kStateMaximized = 2;
const QString kAllKindsPrefix = QStringLiteral("OBJECT");

// Rows sort by the clicked column: numbers in right-aligned columns, text elsewhere.
// numericColumns belongs to the list and outlives its rows.
class ObjectItem : public QTreeWidgetItem
{
public:
    // numericColumns points at the list's m_numericColumns. ReloadList refills that vector only
    // after clearing all rows.
    explicit ObjectItem(const QList<bool> *numericColumns)
        : m_numeric(numericColumns)
    {}
    // Compares on the tree's current sort column, or column 0 when the item is in no tree. A
    // column beyond the flag list counts as text, because value() returns false.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return CompareListValues(text(column), other.text(column), m_numeric->value(column)) < 0;
    }

private:
    const QList<bool> *m_numeric;
};

// The object list's rows carry what the work space needs when they are dragged onto it.
class ObjectListTree : public QTreeWidget
{
public:
    using Entries = std::function<QList<TluWorkSpace>(const QList<QTreeWidgetItem *> &)>;
    // entries turns the dragged rows into work space entries. The constructor in buildUi passes
    // them through RowObject and workSpaceEntries.
    ObjectListTree(QWidget *parent, Entries entries)
        : QTreeWidget(parent)
        , m_entries(std::move(entries))
    {}

protected:
    QStringList mimeTypes() const override { return {QString::fromLatin1(kWorkSpaceMimeType)}; }
    // Besides the work space data, the drag carries the first-column names, one per line, as plain
    // text.
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override
    {
        auto *data = new QMimeData;
        data->setData(QString::fromLatin1(kWorkSpaceMimeType), WorkSpaceDragData(m_entries(items)));
        QStringList names;
        for (const QTreeWidgetItem *item : items)
            names << item->text(0);
        data->setText(names.join(u'\n'));
        return data;
    }

private:
    Entries m_entries;
};

void installObjectOpeners();

// "3 / 10 [ESC]キーを押すと処理を中断": the row being worked on, while Escape can stop the work.
QString progressText(qsizetype number, qsizetype total)
{
    return QString::number(number) + QStringLiteral(" / ") + QString::number(total) + kEscHint;
}

// Children are added before the node checks itself, so a selected descendant wins over a selected
// ancestor. Only the first selected node found is kept, because the pointer is set only while
// still null. Expansion is set once the children exist.
QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const TreeNode &node, QTreeWidgetItem **selected)
{
    auto *item = new QTreeWidgetItem(parent, QStringList(node.text));
    item->setIcon(0, KindIcon(node.image));
    item->setData(0, KindRole, node.image);
    for (const TreeNode &child : node.children)
        addNode(item, child, selected);
    item->setExpanded(node.expanded);
    if (node.selected && !*selected)
        *selected = item;
    return item;
}

} // namespace

// Registers the partition openers once, builds the widgets, and shows a wait cursor while the
// session reports busy. Each busy true must be matched by a false, because override cursors stack.
TfrmObject::TfrmObject(QWidget *owner)
    : TluForm(owner)
{
    installObjectOpeners();
    buildUi();
    SetImageKind(okDatabase);
    m_session.BusyChanged = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    // Single-shot and restarted on every node change, so moving quickly through the tree gives one
    // reload, 50 ms after the last change.
    m_treeDelay = new QTimer(this);
    m_treeDelay->setSingleShot(true);
    m_treeDelay->setInterval(50);
    connect(m_treeDelay, &QTimer::timeout, this,
            [this] { RunGuarded([this] { ReloadList(false); }); });
}

TfrmObject::~TfrmObject()
{
    // endSession does nothing when closeEvent has already ended the session.
    endSession();
}

void TfrmObject::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto *bar = new QToolBar(this);
    bar->setIconSize(QSize(16, 16));
    auto makeButton = [&](const QString &hint, int image) {
        auto *b = new QToolButton(bar);
        b->setCheckable(true);
        b->setToolTip(hint);
        b->setIcon(KindIcon(image));
        bar->addWidget(b);
        return b;
    };
    btnTree1 = makeButton(QStringLiteral("ユーザー→オブジェクト順に表示"), okLogonUser);
    btnTree2 = makeButton(QStringLiteral("オブジェクト→ユーザー順に表示"), okTable);
    // Both buttons are checkable and auto-exclusive, so exactly one order shows as checked.
    btnTree1->setAutoExclusive(true);
    btnTree2->setAutoExclusive(true);
    bar->addSeparator();
    btnLevel0 =
        makeButton(QStringLiteral("データベース選択時にオブジェクト一覧を表示する"), okDatabase);
    btnLevel1 = makeButton(QStringLiteral("ユーザー選択時に従属オブジェクトを表示する"), okUser);
    bar->addSeparator();
    cmbTree = new QComboBox(bar);
    cmbTree->addItems({QStringLiteral("すべてのユーザー"), QStringLiteral("ログインユーザー"),
                       QStringLiteral("設定")});
    bar->addWidget(cmbTree);
    layout->addWidget(bar);

    m_split = new QSplitter(Qt::Horizontal, this);
    lstTree = new QTreeWidget(m_split);
    lstTree->setHeaderHidden(true);
    lstTree->setContextMenuPolicy(Qt::CustomContextMenu);

    auto *right = new QWidget(m_split);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto *find = new QWidget(right);
    find->setObjectName(QStringLiteral("pnlFind"));
    auto *findLayout = new QHBoxLayout(find);
    findLayout->setContentsMargins(0, 0, 0, 0);
    cmbFind = new QComboBox(find);
    cmbFind->setEditable(true);
    cmbFind->setInsertPolicy(QComboBox::NoInsert);
    cmbFind->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Names are typed as the dictionary keeps them: upper case unless lower-case names are on.
    connect(cmbFind->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        if (Option.UserLowerName || text == text.toUpper())
            return;
        QLineEdit *edit = cmbFind->lineEdit();
        // setText moves the cursor to the end, so the position is put back after upper-casing.
        const int pos = edit->cursorPosition();
        edit->setText(text.toUpper());
        edit->setCursorPosition(pos);
    });
    btnWhere = new QToolButton(find);
    btnWhere->setText(QStringLiteral("オブジェクト名検索"));
    btnWhere->setToolTip(QStringLiteral("オブジェクト名検索"));
    btnGrep = new QToolButton(find);
    btnGrep->setObjectName(QStringLiteral("btnGrep"));
    btnGrep->setText(QStringLiteral("全文検索"));
    btnGrep->setToolTip(QStringLiteral("全文検索"));
    findLayout->addWidget(cmbFind);
    findLayout->addWidget(btnWhere);
    findLayout->addWidget(btnGrep);
    rightLayout->addWidget(find);
    find->setVisible(Option.Find);

    lstObject = new ObjectListTree(right, [this](const QList<QTreeWidgetItem *> &items) {
        QList<Selected> objects;
        for (QTreeWidgetItem *item : items)
            objects << RowObject(item);
        return workSpaceEntries(objects);
    });
    lstObject->setRootIsDecorated(false);
    lstObject->setDragEnabled(true);
    lstObject->setDragDropMode(QAbstractItemView::DragOnly);
    lstObject->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstObject->setSortingEnabled(true);
    lstObject->sortByColumn(0, Qt::AscendingOrder);
    // Only rows that ReloadList marks as editable (the login user's tables) open an editor, by
    // edit key or by a click on a selected row.
    lstObject->setEditTriggers(QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::SelectedClicked);
    lstObject->setContextMenuPolicy(Qt::CustomContextMenu);
    lstObject->setAllColumnsShowFocus(Option.RowSelect);
    lstObject->setItemDelegate(new ListSelectionDelegate(lstObject));
    // The event filter turns Return and Delete on the list into object actions.
    lstObject->installEventFilter(this);
    rightLayout->addWidget(lstObject);
    m_split->addWidget(lstTree);
    m_split->addWidget(right);
    m_split->setStretchFactor(1, 1);
    layout->addWidget(m_split);

    connect(btnTree1, &QToolButton::clicked, this, [this] { setOrder(TreeOrder::UserFirst); });
    connect(btnTree2, &QToolButton::clicked, this, [this] { setOrder(TreeOrder::KindFirst); });
    // These only store the options; the list is not reloaded until the tree node changes or
    // BuildTree runs.
    connect(btnLevel0, &QToolButton::toggled, this, [](bool on) { Option.ShowLevel0 = on; });
    connect(btnLevel1, &QToolButton::toggled, this, [](bool on) { Option.ShowLevel1 = on; });
    // activated fires only for a user's choice, including the entry already shown. The
    // setCurrentIndex calls elsewhere do not trigger it.
    connect(cmbTree, &QComboBox::activated, this, &TfrmObject::treeFilterChosen);
    // m_loading is set while BuildTree or SelectNode changes the current item. BuildTree reloads
    // by itself, and SelectNode leaves the reload to its caller.
    connect(lstTree, &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_loading)
            m_treeDelay->start();
    });
    connect(btnWhere, &QToolButton::clicked, this,
            [this] { RunGuarded([this] { ReloadList(false); }); });
    connect(btnGrep, &QToolButton::clicked, this,
            [this] { RunGuarded([this] { RunObjectAction(QStringLiteral("ObjectGrep")); }); });
    connect(cmbFind->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { RunGuarded([this] { ReloadList(false); }); });
    connect(lstObject, &QTreeWidget::itemSelectionChanged, this, &TfrmObject::showCount);
    connect(lstObject, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunGuarded([this] { openSelected(Option.OpenMode); }); });
    connect(lstObject, &QTreeWidget::itemChanged, this, &TfrmObject::itemRenamed);
    connect(lstObject, &QTreeWidget::customContextMenuRequested, this, &TfrmObject::showObjectMenu);
    connect(lstTree, &QTreeWidget::customContextMenuRequested, this, &TfrmObject::showTreeMenu);
}

// One registry key per database, holding the configured users and the filter.
QString TfrmObject::treeKey() const
{
    return QStringLiteral("OBJECTTREE\\") + m_session.Database();
}

// The key is opened without creating it. The "Schema" value is split on CRLF or LF with empty
// lines dropped. The result is empty when there is no registry or key. CloseKey runs even when
// opening failed.
QStringList TfrmObject::configuredUsers() const
{
    QStringList users;
    if (Registry && Registry->OpenKey(treeKey(), false)) {
        const QString text = Registry->ReadStringDef(QStringLiteral("Schema"), QString());
        users = text.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    }
    if (Registry)
        Registry->CloseKey();
    return users;
}

// Callers must expect a throw from m_session.Open; CreateObjectList then removes and deletes the
// window. The Restore struct's destructor brings the cursor back on both the normal and the
// exceptional path. SessionWorkScope marks the session as working for the whole open.
void TfrmObject::OpenSession(const LogonValues &logon)
{
    TluMainWindow *main = MainWindow();
    if (main)
        main->SetStatusText(2, kConnecting);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore
    {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    const SessionWorkScope work(&m_session, this);
    setWindowTitle(kCaptionPrefix + logon.UserID + QStringLiteral(" @ ") + logon.Database);
    m_session.Open(logon);
    SetObjectList(this);

    if (main) {
        main->AddSession(this, SessionText()); // tells every child window once
        main->SetCurrentSession(this);
    }

    // The window's own state.
    m_order = Option.TreeSort == 1 ? TreeOrder::KindFirst : TreeOrder::UserFirst;
    (m_order == TreeOrder::UserFirst ? btnTree1 : btnTree2)->setChecked(true);
    // "Disp" is clamped to 0..2. When the key is missing, m_filter keeps its initial value.
    if (Registry && Registry->OpenKey(treeKey(), false))
        m_filter = TreeFilter(qBound(0, Registry->ReadIntegerDef(QStringLiteral("Disp"), 0), 2));
    if (Registry)
        Registry->CloseKey();
    // Remembered so that treeFilterChosen can put the combo back when the configured-users dialog
    // is cancelled.
    m_previousFilter = int(m_filter);
    cmbTree->setCurrentIndex(int(m_filter));
    btnLevel0->setChecked(Option.ShowLevel0);
    btnLevel1->setChecked(Option.ShowLevel1);

    if (Registry && Registry->OpenKey(kGuiKey, false)) {
        const int w = Registry->ReadIntegerDef(QStringLiteral("Width"), 0);
        const int h = Registry->ReadIntegerDef(QStringLiteral("Height"), 0);
        // A missing or zero width or height falls back to 960 by 600.
        resize(w > 0 ? w : 960, h > 0 ? h : 600);
        const int treeWidth = Registry->ReadIntegerDef(QStringLiteral("TreeWidth"), 220);
        // The tree gets at least 60 px and the list at least 200. Example: width 960 and TreeWidth
        // 220 give {220, 740}.
        m_split->setSizes({qMax(treeWidth, 60), qMax(width() - treeWidth, 200)});
    } else {
        resize(960, 600);
        m_split->setSizes({220, 740});
    }
    if (Registry)
        Registry->CloseKey();

    m_history = LoadHistory(TempFolder(), QStringLiteral("%"), QStringLiteral("%"));
    cmbFind->addItems(m_history);
    // The search text starts empty, so the first load lists every name.
    cmbFind->setCurrentText(QString());

    BuildTree();
    if (main)
        main->ShowCount();
}

// m_loading keeps the tree's item changes from starting the delay timer. The list is reloaded
// once, directly, at the end. Procedure, function, type and trigger nodes appear only when the
// session has routines.
void TfrmObject::BuildTree()
{
    m_loading = true;
    TreeInput in;
    in.dataSource = m_session.Database();
    m_session.GetUserList(in.users, false, true);
    in.logonUser = m_session.UserID();
    in.configured = configuredUsers();
    in.filter = m_filter;
    in.order = m_order;
    in.userFirst = Option.UserFirst;
    in.kinds.table = Option.TypeTable;
    in.kinds.index = Option.TypeIndex;
    in.kinds.view = Option.TypeView;
    in.kinds.procedure = Option.TypeProc && m_session.HasRoutines;
    in.kinds.function = Option.TypeFunc && m_session.HasRoutines;
    in.kinds.type = Option.TypeType && m_session.HasRoutines;
    in.kinds.trigger = Option.TypeTrigger && m_session.HasRoutines;
    in.kinds.sequence = Option.TypeSeq;
    in.kinds.constraint = Option.TypeConst;
    in.kinds.dbLink = Option.TypeDBLink;
    in.kinds.serverVersion = m_session.ServerVersion;
    // The leading :: calls the free BuildTree that computes the node tree, not this member.
    const TreeNode root = ::BuildTree(in);

    lstTree->clear();
    QTreeWidgetItem *selected = nullptr;
    auto *rootItem = new QTreeWidgetItem(lstTree, QStringList(root.text));
    rootItem->setIcon(0, KindIcon(root.image));
    rootItem->setData(0, KindRole, root.image);
    for (const TreeNode &child : root.children)
        addNode(rootItem, child, &selected);
    rootItem->setExpanded(true);
    // When no node asks to be selected, the root becomes current.
    if (!selected)
        selected = rootItem;
    lstTree->setCurrentItem(selected);
    lstTree->scrollToItem(selected, QAbstractItemView::PositionAtTop);
    m_loading = false;
    RunGuarded([this] { ReloadList(false); });
}

// Walks down from the root, taking at each level the first child whose text matches. An empty path
// selects the root. If any step fails, it returns false and leaves the tree as it was. No reload
// starts, because m_loading is set around the change.
bool TfrmObject::SelectNode(const QStringList &path)
{
    QTreeWidgetItem *item = lstTree->topLevelItem(0);
    for (const QString &text : path) {
        QTreeWidgetItem *next = nullptr;
        for (int i = 0; item && i < item->childCount(); ++i) {
            if (item->child(i)->text(0) == text) {
                next = item->child(i);
                break;
            }
        }
        item = next;
    }
    if (!item)
        return false;
    m_loading = true;
    lstTree->setCurrentItem(item);
    m_loading = false;
    return true;
}

// click() on the button for the stored TreeSort emits clicked, which runs setOrder and rebuilds
// the tree.
void TfrmObject::ApplyListOptions(bool orderChanged)
{
    cmbFind->parentWidget()->setVisible(Option.Find);
    lstObject->setAllColumnsShowFocus(Option.RowSelect);
    lstObject->viewport()->update();
    if (orderChanged)
        (Option.TreeSort == 1 ? btnTree2 : btnTree1)->click();
}

// Stores the order in the options too. The tooltip of the second level button follows the order,
// and the tree is rebuilt, which reloads the list.
void TfrmObject::setOrder(TreeOrder order)
{
    m_order = order;
    Option.TreeSort = int(order);
    btnLevel1->setToolTip(
        order == TreeOrder::UserFirst
            ? QStringLiteral("ユーザー選択時にオブジェクト一覧を表示する")
            : QStringLiteral("オブジェクトタイプ選択時にオブジェクト一覧を表示する"));
    RunGuarded([this] { BuildTree(); });
}

// Choosing the configured-users entry first opens the dialog. If it is cancelled, the combo
// returns to the previous entry and nothing is rebuilt.
void TfrmObject::treeFilterChosen(int index)
{
    if (index == int(TreeFilter::Configured) && !editConfiguredUsers()) {
        cmbTree->setCurrentIndex(m_previousFilter);
        lstTree->setFocus();
        return;
    }
    m_filter = TreeFilter(index);
    m_previousFilter = index;
    RunGuarded([this] { BuildTree(); });
    lstTree->setFocus();
}

// The dialog offers the session's user list with the stored users checked. On accept, the checked
// users are stored CRLF-joined, the form configuredUsers splits. It returns true on accept even
// when no registry could take the list.
bool TfrmObject::editConfiguredUsers()
{
    QStringList users;
    m_session.GetUserList(users, true, true);
    TfrmProject dialog(users, configuredUsers(), this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (Registry && Registry->OpenKey(treeKey(), true))
        Registry->WriteString(QStringLiteral("Schema"),
                              dialog.CheckedUsers().join(QStringLiteral("\r\n")));
    if (Registry)
        Registry->CloseKey();
    return true;
}

// Does nothing before the first load, when there are no columns. Each width is stored under its
// column's own widthName, so different column sets keep separate widths.
void TfrmObject::saveColumnWidths()
{
    if (!Registry || m_columns.isEmpty())
        return;
    if (Registry->OpenKey(kGuiKey, true)) {
        for (int i = 0; i < m_columns.size(); ++i)
            Registry->WriteInteger(m_columns[i].widthName, lstObject->columnWidth(i));
    }
    Registry->CloseKey();
}

// skipSearch true lists every name and ignores the find box. A call made while a load runs only
// sets m_reloadAgain; the running load breaks at its next row and the guard starts a fresh load.
void TfrmObject::ReloadList(bool skipSearch)
{
    if (!m_session.IsOpen())
        return;
    if (m_listLoading) {
        // Asked again while the list loads (events run between rows): the running load
        // stops and starts over, rather than this one clearing rows under it.
        m_reloadAgain = true;
        return;
    }
    // A refresh of the list also refreshes the names code assist offers.
    InvalidateDictionaryNames();
    m_listLoading = true;
    const SessionWorkScope work(&m_session, this);
    // Declared before the row guard, so it runs after it: m_listLoading is cleared only once the
    // rows are finished. The new load is queued with a zero timer, so it starts after this call
    // has unwound.
    auto loaded = qScopeGuard([this] {
        m_listLoading = false;
        if (std::exchange(m_reloadAgain, false))
            QTimer::singleShot(0, this, [this] { RunGuarded([this] { ReloadList(false); }); });
    });
    // Widths are saved before clear, while the previous columns are still shown.
    saveColumnWidths();
    lstObject->clear();
    m_columns.clear();
    m_lastStatement.clear();

    QTreeWidgetItem *node = lstTree->currentItem();
    if (!node)
        return;
    NodeSelection sel;
    // level counts the ancestors: 0 for the root, 1 for its children, and so on.
    for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
        ++sel.level;
    sel.text = node->text(0);
    sel.parentText = node->parent() ? node->parent()->text(0) : QString();
    const auto scope = ScopeOfNode(sel, m_order, m_filter, m_session.UserID(), Option.ShowLevel0,
                                   Option.ShowLevel1);
    // When ScopeOfNode finds no list for this node, for example when the level switches are off,
    // the list stays empty and only the count is updated.
    if (!scope) {
        showCount();
        return;
    }

    QString pattern = QStringLiteral("%");
    const QString search = cmbFind->currentText().trimmed();
    // The search applies only when the find panel is visible. The history is pushed and saved, and
    // the combo is refilled with its signals blocked, then given the typed text again.
    if (cmbFind->parentWidget()->isVisible() && !search.isEmpty() && !skipSearch) {
        pattern = NamePattern(search, Option.FindAuto);
        PushHistory(m_history, search);
        SaveHistory(TempFolder(), QStringLiteral("%"), QStringLiteral("%"), m_history);
        const QSignalBlocker block(cmbFind);
        cmbFind->clear();
        cmbFind->addItems(m_history);
        cmbFind->setCurrentText(search);
    }

    const QString condition =
        SchemaCondition(scope->schema, m_filter == TreeFilter::Configured, configuredUsers());
    m_listQuery = ChooseListQuery(scope->kind, Option.TreeData);
    m_columns = ListColumns(m_listQuery);
    // The right-alignment flags run parallel to m_columns. ObjectItem reads them to sort numbers
    // as numbers.
    m_numericColumns.clear();
    for (const ListColumn &c : m_columns)
        m_numericColumns << c.rightAligned;
    m_lastStatement = ListStatement(m_listQuery, condition, scope->kind, pattern,
                                    m_session.HasRoutines, m_session.ServerVersion);

    QStringList captions;
    for (const ListColumn &c : m_columns)
        captions << c.caption;
    lstObject->setHeaderLabels(captions);
    if (Registry && Registry->OpenKey(kGuiKey, false)) {
        for (int i = 0; i < m_columns.size(); ++i)
            lstObject->setColumnWidth(
                i, Registry->ReadIntegerDef(m_columns[i].widthName, m_columns[i].width));
    } else {
        for (int i = 0; i < m_columns.size(); ++i)
            lstObject->setColumnWidth(i, m_columns[i].width);
    }
    if (Registry)
        Registry->CloseKey();

    TluMainWindow *main = MainWindow();
    if (main)
        main->SetStatusText(2, kEscHint);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Sorting is turned off so that rows are not re-sorted on each insert. The guard restores it.
    // Unless the Progress option is on, painting stops until the load ends.
    const bool sorting = lstObject->isSortingEnabled();
    lstObject->setSortingEnabled(false);
    if (!Option.Progress)
        lstObject->setUpdatesEnabled(false);
    ResetEscape();

    QList<QTreeWidgetItem *> items;
    // Runs after a normal end, Escape, a reload request or an exception. FillPartitionColumns sees
    // columns 1 and up of every row fetched and may change them before they are written back.
    auto restore = qScopeGuard([&] {
        // Rows fetched so far stay, whatever ended the load.
        QList<QStringList> subItems;
        subItems.reserve(items.size());
        for (QTreeWidgetItem *item : items) {
            QStringList row;
            for (int c = 1; c < m_columns.size(); ++c)
                row << item->text(c);
            subItems << row;
        }
        FillPartitionColumns(m_columns, subItems);
        for (int i = 0; i < items.size(); ++i) {
            for (int c = 1; c < m_columns.size(); ++c)
                items[i]->setText(c, subItems[i].value(c - 1));
        }
        m_session.qryObject.Close();
        lstObject->setUpdatesEnabled(true);
        lstObject->setSortingEnabled(sorting);
        QApplication::restoreOverrideCursor();
        showCount();
    });

    TluSQLQuery &q = m_session.qryObject;
    q.Close();
    // Parameter checking is turned off because ListStatement builds the whole statement as text.
    q.SetParamCheck(false);
    q.ClearParams();
    q.SetSQL(m_lastStatement);
    q.Open();
    const int columns = m_columns.size();
    // Escape is looked for after every row; the events that carry it are taken in after the
    // first row and then every few milliseconds, so a large list does not pay for an event
    // pass per row.
    QElapsedTimer sinceEvents;
    bool firstRow = true;
    while (!q.Eof()) {
        auto *item = new ObjectItem(&m_numericColumns);
        // Field 0 holds the kind name and field 1 the object name; list column c comes from field
        // c+1. Example: with 3 columns, fields 0 to 3 are used. For the all-kinds query, field 4
        // goes to SpecificRole.
        item->setText(0, q.AsString(1));
        const int kind = KindOfName(q.AsString(0));
        item->setIcon(0, KindIcon(kind));
        item->setData(0, KindRole, kind);
        if (m_listQuery == ListQuery::AllKinds && columns + 1 < q.FieldCount())
            item->setData(0, SpecificRole, q.AsString(columns + 1).trimmed());
        for (int c = 1; c < columns && c + 1 < q.FieldCount(); ++c) {
            item->setText(c, q.AsString(c + 1));
            if (m_columns[c].rightAligned)
                item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        }
        // Field 2 is list column 1. A table whose column 1 equals the login user becomes editable,
        // and its name is kept for itemRenamed.
        if (kind == okTable && q.AsString(2) == m_session.UserID()) {
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            item->setData(0, kOldNameRole, item->text(0));
        }
        lstObject->addTopLevelItem(item);
        items << item;
        q.Next();
        if (firstRow || sinceEvents.hasExpired(15)) {
            firstRow = false;
            sinceEvents.start();
            if (EscapePressed())
                break;
        }
        // Set by a ReloadList call that ran during the event pass inside EscapePressed.
        if (m_reloadAgain)
            break;
    }
}

QString TfrmObject::CountText() const
{
    const int rows = lstObject->topLevelItemCount();
    const int selected = int(lstObject->selectedItems().size());
    return ObjectCountText(rows, selected);
}

// Writes the count only while this window is the main window's current session, so another
// session's count is not overwritten.
void TfrmObject::showCount()
{
    if (TluMainWindow *main = MainWindow()) {
        if (main->CurrentSession() == this)
            main->SetStatusText(2, CountText());
    }
}

QList<TfrmObject::Selected> TfrmObject::SelectedObjects() const
{
    QList<Selected> result;
    for (QTreeWidgetItem *item : SelectedInListOrder(lstObject))
        result.append(RowObject(item));
    return result;
}

// Packs kind role, column 1, column 0, and SpecificRole, in that order. The specific text is empty
// for rows from queries other than the all-kinds query.
TfrmObject::Selected TfrmObject::RowObject(QTreeWidgetItem *row) const
{
    return {row->data(0, KindRole).toInt(), row->text(1), row->text(0),
            row->data(0, SpecificRole).toString()};
}

QString TfrmObject::SelectedRowsText() const
{
    // The list's column titles, then one line per selected row, columns apart by tabs.
    QStringList lines;
    QStringList titles;
    for (int c = 0; c < lstObject->columnCount(); ++c)
        titles << lstObject->headerItem()->text(c);
    lines << titles.join(u'\t');
    for (const QStringList &row : SelectedRowTexts())
        lines << row.join(u'\t');
    return lines.join(u'\n');
}

QList<QStringList> TfrmObject::SelectedRowTexts() const
{
    QList<QStringList> result;
    for (QTreeWidgetItem *item : SelectedInListOrder(lstObject)) {
        QStringList texts;
        for (int c = 0; c < lstObject->columnCount(); ++c)
            texts << item->text(c);
        result << texts;
    }
    return result;
}

// The copied objects are the ones SetCopiedObjects stores. closeEvent empties them.
const QList<TfrmObject::Selected> &TfrmObject::CopyList()
{
    return CopiedObjects();
}

// Gives the login user for the root, for no node, or when no user can be found. A user node gives
// its own text.
QString TfrmObject::PasteSchema() const
{
    QTreeWidgetItem *node = lstTree->currentItem();
    if (!node || !node->parent())
        return m_session.UserID();
    const int image = node->data(0, KindRole).toInt();
    if (image == okUser || image == okLogonUser)
        return node->text(0);
    // A kind node: its parent user in user-first order; in kind-first order a kind node at
    // the first level has no user, and one below a user would not be a kind node.
    if (m_order == TreeOrder::UserFirst && node->parent()->parent())
        return node->parent()->text(0);
    return m_session.UserID();
}

// Every object is read before any action runs. The action's false stops the loop without counting
// that object. Each finished row is deselected, so an interrupted run leaves the remaining rows
// selected. Signals are blocked so that deselecting does not recount per row. The return value is
// the number of objects finished.
int TfrmObject::ForEachSelected(const std::function<bool(const Selected &)> &action)
{
    const QList<QTreeWidgetItem *> rows = SelectedInListOrder(lstObject);
    const SessionWorkScope work(&m_session, this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool blocked = lstObject->blockSignals(true);
    TluMainWindow *main = MainWindow();
    auto restore = qScopeGuard([&] {
        lstObject->blockSignals(blocked);
        QApplication::restoreOverrideCursor();
        showCount();
    });
    // The rows are read first: what an action opens may let the list rebuild itself, and the
    // list's items are only touched while they are still in it.
    QList<Selected> objects;
    for (QTreeWidgetItem *row : rows)
        objects << RowObject(row);
    auto stillListed = [this](QTreeWidgetItem *row) {
        return lstObject->indexOfTopLevelItem(row) >= 0;
    };
    int done = 0;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        if (stillListed(rows[i]))
            lstObject->scrollToItem(rows[i]);
        if (main)
            main->SetStatusText(2, progressText(done + 1, rows.size()));
        if (!action(objects[i]))
            break;
        if (stillListed(rows[i]))
            rows[i]->setSelected(false);
        ++done;
        if (EscapePressed())
            break;
    }
    return done;
}

// Candidates are taken out of the list, and every other row is deleted by clear. Each candidate
// that keep accepts goes back in, and its slot is nulled so that the guard deletes only the rest.
// When Escape stops the loop, the untested candidates are deleted too. The return value is the
// number kept.
int TfrmObject::FilterRows(const QList<QTreeWidgetItem *> &candidates,
                           const std::function<bool(const Selected &)> &keep)
{
    const SessionWorkScope work(&m_session, this);
    QList<QTreeWidgetItem *> taken;
    for (QTreeWidgetItem *row : candidates) {
        const int index = lstObject->indexOfTopLevelItem(row);
        if (index >= 0)
            taken << lstObject->takeTopLevelItem(index);
    }
    // Rows not among the candidates leave the list too.
    lstObject->clear();
    auto cleanup = qScopeGuard([&] {
        qDeleteAll(taken);
        showCount();
    });
    TluMainWindow *main = MainWindow();
    int kept = 0;
    for (int i = 0; i < taken.size(); ++i) {
        if (main)
            main->SetStatusText(2, progressText(i + 1, taken.size()));
        if (keep(RowObject(taken[i]))) {
            lstObject->addTopLevelItem(taken[i]);
            taken[i] = nullptr;
            ++kept;
        }
        if (EscapePressed())
            break;
    }
    return kept;
}

QStringList TfrmObject::ListTitles() const
{
    QStringList titles;
    for (int c = 0; c < lstObject->columnCount(); ++c)
        titles << lstObject->headerItem()->text(c);
    return titles;
}

void TfrmObject::SetReportStyle(bool report)
{
    lstObject->setHeaderHidden(!report);
}

// Only column 0 of rows with a stored old name reacts. m_renaming stops the nested itemChanged
// calls that the setText calls below emit. An empty statement, or a failed one, puts the old name
// back. After success, both the shown name and the stored old name take the normalised new name.
void TfrmObject::itemRenamed(QTreeWidgetItem *item, int column)
{
    if (m_renaming || column != 0 || m_columns.isEmpty())
        return;
    const QString oldName = item->data(0, kOldNameRole).toString();
    if (oldName.isEmpty())
        return;
    const QString sql = RenameTableStatement(oldName, item->text(0), Option.UserLowerName);
    m_renaming = true;
    auto done = qScopeGuard([this] { m_renaming = false; });
    if (sql.isEmpty()) {
        item->setText(0, oldName);
        return;
    }
    try {
        m_session.ExecSQL(sql);
        item->setText(0, NormalizeNewName(item->text(0), Option.UserLowerName));
        item->setData(0, kOldNameRole, item->text(0));
    } catch (...) {
        item->setText(0, oldName);
        ShowCurrentException();
    }
}

// User-first order nests root, user, kind, so only a node at level 2 is a kind. Kind-first order
// nests root, kind, user, so level 1 is the kind and level 2 takes its parent. It returns 0 for
// the root.
int TfrmObject::SelectedKindNode() const
{
    QTreeWidgetItem *node = lstTree->currentItem();
    if (!node || !node->parent())
        return 0;
    const int level = node->parent()->parent() ? 2 : 1;
    QTreeWidgetItem *kindNode = nullptr;
    if (m_order == TreeOrder::UserFirst)
        kindNode = level == 2 ? node : nullptr;
    else
        kindNode = level == 1 ? node : node->parent();
    return kindNode ? kindNode->data(0, KindRole).toInt() : 0;
}

void TfrmObject::FillTreeMenu(QMenu &menu, QTreeWidgetItem *node)
{
    if (!node)
        return;
    const int image = node->data(0, KindRole).toInt();
    const bool user = image == okUser || image == okLogonUser;
    const bool database = !node->parent();
    if (user) {
        const QString name = node->text(0);
        QAction *connectUser = menu.addAction(QStringLiteral("接続(&C)"));
        // Opens the logon for this database with that user name filled in. A successful logon
        // creates a new object list.
        connect(connectUser, &QAction::triggered, this, [this, name] {
            const SessionOpener open = [](const LogonValues &logon) { CreateObjectList(logon); };
            RunGuarded([&] {
                Logon(m_session.Database(), name, false, QString(), QString(), QString(), open,
                      MainWidget());
            });
        });
    }
    if (const int kind = SelectedKindNode()) {
        QAction *a = menu.addAction(KindIcon(kind), QStringLiteral("新規作成(&N)"));
        connect(a, &QAction::triggered, this,
                [this, kind] { RunGuarded([this, kind] { NewObject(kind); }); });
    }
    if (database || user) {
        menu.addSeparator();
        // The administration windows of this session: the main window's actions, run with this
        // list as the current session. A user node opens that user's own window.
        const QString userName = user ? node->text(0) : QString();
        // Every entry sets this list as the main window's current session before triggering the
        // action, so the action works on this session. With no main window, a notice is shown.
        auto adminItem = [&](const QString &text, const QString &action) {
            connect(menu.addAction(text), &QAction::triggered, this, [this, action, userName] {
                RunGuarded([&] {
                    if (action == QLatin1String("AdminUser") && !userName.isEmpty()) {
                        OpenObjectWindow(this, okUser, QString(), userName, 0);
                        return;
                    }
                    TluMainWindow *main = MainWindow();
                    if (!main) {
                        ShowMsg(kNotAvailable, mfOk | mfIconInformation);
                        return;
                    }
                    main->SetCurrentSession(this);
                    main->TriggerAction(action);
                });
            });
        };
        adminItem(QStringLiteral("ユーザー情報(&U)"), QStringLiteral("AdminUser"));
        if (database)
            adminItem(QStringLiteral("RDエリア情報(&T)"), QStringLiteral("AdminStorage"));
        adminItem(QStringLiteral("セッション情報(&S)"), QStringLiteral("AdminSession"));
        adminItem(QStringLiteral("ロック情報(&L)"), QStringLiteral("AdminLock"));
        adminItem(QStringLiteral("データベース情報(&D)"), QStringLiteral("AdminDatabase"));
        adminItem(QStringLiteral("バックアップ(&P)"), QStringLiteral("AdminExport"));
    }
}

// Makes the clicked node current first, which may start the delayed reload. The menu opens only
// when it has entries.
void TfrmObject::showTreeMenu(const QPoint &pos)
{
    QTreeWidgetItem *node = lstTree->itemAt(pos);
    if (!node)
        return;
    lstTree->setCurrentItem(node);
    QMenu menu(this);
    FillTreeMenu(menu, node);
    if (!menu.isEmpty())
        menu.exec(lstTree->viewport()->mapToGlobal(pos));
}

// Child windows are those whose ObjectListWindow is this list. Every child is asked before any
// closes. On the first refusal, the approvals already given are cleared and nothing closes. Each
// child closes through its MDI frame when it has one.
bool TfrmObject::closeChildren()
{
    TluMainWindow *main = MainWindow();
    if (!main)
        return true;
    QList<TluForm *> mine;
    for (QWidget *w : main->ChildWindows()) {
        auto *form = qobject_cast<TluForm *>(w);
        if (form && form != this && form->ObjectListWindow() == this)
            mine << form;
    }
    QList<TluForm *> asked;
    for (TluForm *form : mine) {
        if (!form->CloseQuery()) {
            for (TluForm *f : std::as_const(asked))
                f->ClearCloseApproval();
            return false;
        }
        asked << form;
    }
    for (TluForm *form : mine) {
        if (QWidget *frame = form->parentWidget())
            frame->close();
        else
            form->close();
    }
    return true;
}

void TfrmObject::endSession()
{
    // Guards against closing the session twice, once in closeEvent and again in the destructor.
    if (m_ended)
        return;
    m_ended = true;
    m_session.Close();
}

// True while the session or this window has work running.
bool TfrmObject::Busy() const
{
    return SessionHasWork(&m_session) || ObjectHasWork(this);
}

void TfrmObject::closeEvent(QCloseEvent *event)
{
    // Closing ends the session, which work on the stack below this event still uses.
    if (Busy()) {
        ShowMsg(WorkRunningText(), mfOk | mfIconWarning);
        event->ignore();
        return;
    }
    if (!closeChildren()) {
        event->ignore();
        return;
    }
    TluForm::closeEvent(event);
    if (!event->isAccepted())
        return;
    saveColumnWidths();
    // The window state is saved as maximised, minimised or normal. Width and height are saved only
    // in the normal state, so a maximised size does not become the stored size.
    if (Registry) {
        if (Registry->OpenKey(kGuiKey, true)) {
            const QMdiSubWindow *frame = SubWindow();
            const int state = !frame                 ? kStateNormal
                              : frame->isMaximized() ? kStateMaximized
                              : frame->isMinimized() ? kStateMinimized
                                                     : kStateNormal;
            Registry->WriteInteger(QStringLiteral("WindowState"), state);
            if (state == kStateNormal) {
                Registry->WriteInteger(QStringLiteral("Width"), width());
                Registry->WriteInteger(QStringLiteral("Height"), height());
            }
            Registry->WriteInteger(QStringLiteral("TreeWidth"), m_split->sizes().value(0));
        }
        Registry->CloseKey();
        if (Registry->OpenKey(treeKey(), true))
            Registry->WriteInteger(QStringLiteral("Disp"), int(m_filter));
        Registry->CloseKey();
    }
    SetCopiedObjects({});
    // The session ends before RemoveSession tells the child windows.
    endSession();
    if (TluMainWindow *main = MainWindow()) {
        main->SetStatusText(2, QString());
        main->RebuildWorkSpace(this);
        main->RemoveSession(this); // tells every child window once
    }
}

bool TfrmObject::eventFilter(QObject *watched, QEvent *event)
{
    // While a caption is being edited the keys go to the editor, not to the list.
    if (watched == lstObject && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunObjectAction(QStringLiteral("ObjectOpen"));
            return true;
        }
        if (key == Qt::Key_Delete) {
            RunObjectAction(QStringLiteral("ObjectDelete"));
            return true;
        }
    }
    return TluForm::eventFilter(watched, event);
}

// Returns 0 for no session or a blank text; otherwise the number of windows opened. The owner
// defaults to the login user when the selected text names none. Partitions and unknown kinds are
// skipped. A table is skipped when the same schema also has a view of that name.
int OpenDefinitionOfName(SessionWindow *session, const QString &selected)
{
    if (!session || selected.trimmed().isEmpty())
        return 0;
    HiRDBSession &s = session->Session();
    const SelectedName name = SplitSelectedName(selected, s.UserID());
    // Its own query, so a list being read on the session's queries is left alone.
    TluSQLQuery query(&s.dmHiRDB->Connection);
    query.SetParamCheck(true);
    query.SetSQL(FindKindQuery(s.HasRoutines));
    query.SetParamByName(QStringLiteral("NAME"), name.name);
    query.SetParamByName(QStringLiteral("OWNER"), name.owner);
    query.Open();
    QList<std::pair<QString, int>> found;
    while (!query.Eof()) {
        found.append({query.AsString(0), KindOfName(query.AsString(1))});
        query.Next();
    }
    query.Close();
    int opened = 0;
    for (const auto &[schema, kind] : found) {
        if (kind == okTablePartition || kind == okIndexPartition || kind == okUnknown)
            continue;
        // The dictionary lists views among the tables too: a view opens as a view only.
        if (kind == okTable && found.contains(std::pair<QString, int>(schema, okView)))
            continue;
        OpenObjectWindow(session, kind, schema, name.name, Option.OpenMode);
        ++opened;
    }
    return opened;
}

namespace {

// Partitions open as their table or index: the name before the first ".". Kinds without a
// window say so in a box.
void installObjectOpeners()
{
    // Both the list's constructor and InstallObjectList call this, so the static flag keeps the
    // registration to one time.
    static bool done = false;
    if (done)
        return;
    done = true;
    SetNotAvailableNotice([] { ShowMsg(kNotAvailable, mfOk | mfIconInformation); });
    for (const auto &[partition, whole] : {std::pair{okTablePartition, okTable},
                                           std::pair{okIndexPartition, okIndex}}) {
        RegisterObjectWindow(partition, [whole](SessionWindow *session, const QString &schema,
                                                const QString &name, int tab, int rowCount) {
            // Example: the partition name "T1.P1" opens the table "T1" with the same tab and row
            // count.
            OpenObjectWindow(session, whole, schema, name.section(u'.', 0, 0), tab, rowCount);
        });
    }
}

} // namespace

// Exposes this list to the shared grep code: its rows, a way to select the tree's root, and
// FilterRows for narrowing the rows.
GrepList GrepListOf(TfrmObject *list)
{
    GrepList grep;
    grep.Session = list;
    grep.Rows = list->lstObject;
    grep.SelectRoot = [list] { list->SelectNode({}); };
    grep.Filter = [list](const QList<QTreeWidgetItem *> &candidates,
                         const std::function<bool(const SessionObject &)> &keep) {
        return list->FilterRows(candidates, keep);
    };
    return grep;
}

int GrepObjects(TfrmObject *list, const GrepRequest &request, QStringList *kindsNotSearched)
{
    return GrepObjects(GrepListOf(list), request, kindsNotSearched);
}

// If OpenSession throws, the window may already be registered, so it is removed, deleted, and the
// exception passed on. The stored maximised state is applied only when this is the only child
// window.
TfrmObject *CreateObjectList(const LogonValues &logon)
{
    auto *window = new TfrmObject(MainWidget());
    try {
        window->OpenSession(logon);
    } catch (...) {
        if (TluMainWindow *main = MainWindow())
            main->RemoveSession(window);
        delete window;
        throw;
    }
    if (TluMainWindow *main = MainWindow()) {
        QMdiSubWindow *frame = main->AddChild(window);
        // The stored state counts only for a window alone on the work area; minimised opens
        // normal.
        if (frame && main->ChildWindows().size() == 1 && Registry &&
            Registry->OpenKey(kGuiKey, false)) {
            if (Registry->ReadIntegerDef(QStringLiteral("WindowState"), kStateNormal) ==
                kStateMaximized)
                frame->showMaximized();
            Registry->CloseKey();
        }
        // The task button names the session: user@data source, cut to 10 characters + "…".
        QString task = logon.UserID + u'@' + logon.Database;
        // Example: "ADMIN@SAMPLEDB1" has 15 characters and becomes "ADMIN@SAMP…". A text of 12
        // characters or fewer stays whole.
        if (task.size() > 12)
            task = task.left(10) + QStringLiteral("…");
        window->SetTaskCaption(task);
    } else
        window->show();
    return window;
}

// Does nothing beyond registering the openers when there is no main window. Otherwise it wires the
// logon action, opening the definition of the selected text in the focused editor, and the logon
// given on the command line.
void InstallObjectList()
{
    installObjectOpeners();
    TluMainWindow *main = MainWindow();
    if (!main)
        return;
    const SessionOpener open = [](const LogonValues &logon) { CreateObjectList(logon); };
    main->SetActionHandler(QStringLiteral("DBLogon"), [open] {
        RunGuarded([&] {
            Logon(QString(), QString(), false, QString(), QString(), QString(), open, MainWidget());
        });
    });
    main->SetActionHandler(QStringLiteral("EditOpen"), [] {
        RunGuarded([] {
            TluMainWindow *m = MainWindow();
            TluMemo *memo = m ? m->FocusedMemo() : nullptr;
            SessionWindow *session = m ? m->CurrentSession() : nullptr;
            if (memo && session)
                OpenDefinitionOfName(session, memo->selectedText());
        });
    });
    main->SetFirstLogon([open](const CommandLineLogon &cmd) {
        RunGuarded([&] {
            Logon(cmd.dataSource, cmd.user, cmd.given(), QString(), QString(), cmd.password, open,
                  MainWidget());
        });
    });
}
