#include "catalogue/fobject.h"

#include "base/globals.h"
#include "base/luregistry.h"
#include "base/mainwindow.h"
#include "base/startup.h"
#include "base/usercmdorder.h"
#include "base/workspace.h"
#include "catalogue/fgrep.h"
#include "catalogue/fproject.h"
#include "catalogue/objectkinds.h"
#include "catalogue/usercommand.h"
#include "components/luimages.h"
#include "components/lumemo.h"
#include "components/luprint.h"
#include "components/lusub.h"
#include "editors/objectactions.h"
#include "reports/reportrun.h"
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
const QString kNotAvailable = QStringLiteral("この画面はまだ利用できません。");
const QString kGuiKey = QStringLiteral("GUI\\OBJECT");
// Values of WindowState.
constexpr int kStateNormal = 0;
constexpr int kStateMinimized = 1;
constexpr int kStateMaximized = 2;
const QString kDeleteQuestion = QStringLiteral("オブジェクトを削除しますか？");
const QString kDeleted = QStringLiteral("オブジェクトが削除されました。");
const QString kNotDeleted =
    QStringLiteral("次のオブジェクトは削除できないため、一覧に残しています。");
const QString kRoutineParams = QStringLiteral(
    "SELECT DATA_TYPE ,DATA_LENGTH,LOB_LENGTH,LOB_LENGTH_TYPE FROM MASTER.SQL_ROUTINE_PARAMS "
    "WHERE 0 = 0 AND ROUTINE_SCHEMA = :OWNER AND ROUTINE_NAME = :NAME ORDER BY PARAMETER_NO ASC  "
    "WITHOUT LOCK ");
// The parameters of one overload.
const QString kOverloadParams = QStringLiteral(
    "SELECT DATA_TYPE ,DATA_LENGTH,LOB_LENGTH,LOB_LENGTH_TYPE FROM MASTER.SQL_ROUTINE_PARAMS "
    "WHERE 0 = 0 AND ROUTINE_SCHEMA = :OWNER AND ROUTINE_NAME = :NAME AND SPECIFIC_NAME = "
    ":SPECIFIC ORDER BY PARAMETER_NO ASC  WITHOUT LOCK ");
const QString kAllKindsPrefix = QStringLiteral("OBJECT");

enum ItemRole {
    KindRole = Qt::UserRole + 1,
    kOldNameRole = Qt::UserRole + 2,
    SpecificRole = Qt::UserRole + 3, // a routine's SPECIFIC_NAME (one row per overload)
};

// Rows sort by the clicked column: numbers in right-aligned columns, text elsewhere.
// numericColumns belongs to the list and outlives its rows.
class ObjectItem : public QTreeWidgetItem
{
public:
    explicit ObjectItem(const QList<bool> *numericColumns)
        : m_numeric(numericColumns)
    {}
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
    ObjectListTree(QWidget *parent, Entries entries)
        : QTreeWidget(parent)
        , m_entries(std::move(entries))
    {}

protected:
    QStringList mimeTypes() const override { return {QString::fromLatin1(kWorkSpaceMimeType)}; }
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

QHash<int, ObjectWindowFactory> &factories()
{
    static QHash<int, ObjectWindowFactory> map;
    return map;
}

QHash<int, RoutineWindowFactory> &routineFactories()
{
    static QHash<int, RoutineWindowFactory> map;
    return map;
}

QHash<int, RoutineScriptWriter> &routineScriptWriters()
{
    static QHash<int, RoutineScriptWriter> map;
    return map;
}

QHash<int, ObjectScriptWriter> &scriptWriters()
{
    static QHash<int, ObjectScriptWriter> map;
    return map;
}

QHash<QString, ObjectActionHandler> &actionHandlers()
{
    static QHash<QString, ObjectActionHandler> map;
    return map;
}

ConstraintDropper &constraintDropper()
{
    static ConstraintDropper dropper;
    return dropper;
}

SqlWindowOpener &sqlWindowOpener()
{
    static SqlWindowOpener opener;
    return opener;
}

QList<TfrmObject::Selected> &copyList()
{
    static QList<TfrmObject::Selected> list;
    return list;
}

// "3 / 10 [ESC]キーを押すと処理を中断": the row being worked on, while Escape can stop the work.
QString progressText(qsizetype number, qsizetype total)
{
    return QString::number(number) + QStringLiteral(" / ") + QString::number(total) + kEscHint;
}

// Selected rows in list order (the view gives them in the order they were selected).
QList<QTreeWidgetItem *> selectedInListOrder(QTreeWidget *list)
{
    QList<QTreeWidgetItem *> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->isSelected())
            rows << list->topLevelItem(i);
    }
    return rows;
}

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

TfrmObject::TfrmObject(QWidget *owner)
    : TluForm(owner)
{
    buildUi();
    SetImageKind(okDatabase);
    m_session.BusyChanged = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    m_treeDelay = new QTimer(this);
    m_treeDelay->setSingleShot(true);
    m_treeDelay->setInterval(50);
    connect(m_treeDelay, &QTimer::timeout, this,
            [this] { RunGuarded([this] { ReloadList(false); }); });
}

TfrmObject::~TfrmObject()
{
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
    lstObject->setEditTriggers(QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::SelectedClicked);
    lstObject->setContextMenuPolicy(Qt::CustomContextMenu);
    lstObject->setAllColumnsShowFocus(Option.RowSelect);
    lstObject->setItemDelegate(new ListSelectionDelegate(lstObject));
    lstObject->installEventFilter(this);
    rightLayout->addWidget(lstObject);
    m_split->addWidget(lstTree);
    m_split->addWidget(right);
    m_split->setStretchFactor(1, 1);
    layout->addWidget(m_split);

    connect(btnTree1, &QToolButton::clicked, this, [this] { setOrder(TreeOrder::UserFirst); });
    connect(btnTree2, &QToolButton::clicked, this, [this] { setOrder(TreeOrder::KindFirst); });
    connect(btnLevel0, &QToolButton::toggled, this, [](bool on) { Option.ShowLevel0 = on; });
    connect(btnLevel1, &QToolButton::toggled, this, [](bool on) { Option.ShowLevel1 = on; });
    connect(cmbTree, &QComboBox::activated, this, &TfrmObject::treeFilterChosen);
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

QString TfrmObject::treeKey() const
{
    return QStringLiteral("OBJECTTREE\\") + m_session.Database();
}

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
    if (Registry && Registry->OpenKey(treeKey(), false))
        m_filter = TreeFilter(qBound(0, Registry->ReadIntegerDef(QStringLiteral("Disp"), 0), 2));
    if (Registry)
        Registry->CloseKey();
    m_previousFilter = int(m_filter);
    cmbTree->setCurrentIndex(int(m_filter));
    btnLevel0->setChecked(Option.ShowLevel0);
    btnLevel1->setChecked(Option.ShowLevel1);

    if (Registry && Registry->OpenKey(kGuiKey, false)) {
        const int w = Registry->ReadIntegerDef(QStringLiteral("Width"), 0);
        const int h = Registry->ReadIntegerDef(QStringLiteral("Height"), 0);
        resize(w > 0 ? w : 960, h > 0 ? h : 600);
        const int treeWidth = Registry->ReadIntegerDef(QStringLiteral("TreeWidth"), 220);
        m_split->setSizes({qMax(treeWidth, 60), qMax(width() - treeWidth, 200)});
    } else {
        resize(960, 600);
        m_split->setSizes({220, 740});
    }
    if (Registry)
        Registry->CloseKey();

    m_history = LoadHistory(TempFolder(), QStringLiteral("%"), QStringLiteral("%"));
    cmbFind->addItems(m_history);
    cmbFind->setCurrentText(QString());

    BuildTree();
    if (main)
        main->ShowCount();
}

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
    const TreeNode root = ::BuildTree(in);

    lstTree->clear();
    QTreeWidgetItem *selected = nullptr;
    auto *rootItem = new QTreeWidgetItem(lstTree, QStringList(root.text));
    rootItem->setIcon(0, KindIcon(root.image));
    rootItem->setData(0, KindRole, root.image);
    for (const TreeNode &child : root.children)
        addNode(rootItem, child, &selected);
    rootItem->setExpanded(true);
    if (!selected)
        selected = rootItem;
    lstTree->setCurrentItem(selected);
    lstTree->scrollToItem(selected, QAbstractItemView::PositionAtTop);
    m_loading = false;
    RunGuarded([this] { ReloadList(false); });
}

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

void TfrmObject::ApplyListOptions(bool orderChanged)
{
    cmbFind->parentWidget()->setVisible(Option.Find);
    lstObject->setAllColumnsShowFocus(Option.RowSelect);
    lstObject->viewport()->update();
    if (orderChanged)
        (Option.TreeSort == 1 ? btnTree2 : btnTree1)->click();
}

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
    auto loaded = qScopeGuard([this] {
        m_listLoading = false;
        if (std::exchange(m_reloadAgain, false))
            QTimer::singleShot(0, this, [this] { RunGuarded([this] { ReloadList(false); }); });
    });
    saveColumnWidths();
    lstObject->clear();
    m_columns.clear();
    m_lastStatement.clear();

    QTreeWidgetItem *node = lstTree->currentItem();
    if (!node)
        return;
    NodeSelection sel;
    for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
        ++sel.level;
    sel.text = node->text(0);
    sel.parentText = node->parent() ? node->parent()->text(0) : QString();
    const auto scope = ScopeOfNode(sel, m_order, m_filter, m_session.UserID(), Option.ShowLevel0,
                                   Option.ShowLevel1);
    if (!scope) {
        showCount();
        return;
    }

    QString pattern = QStringLiteral("%");
    const QString search = cmbFind->currentText().trimmed();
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
    const bool sorting = lstObject->isSortingEnabled();
    lstObject->setSortingEnabled(false);
    if (!Option.Progress)
        lstObject->setUpdatesEnabled(false);
    ResetEscape();

    QList<QTreeWidgetItem *> items;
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
    for (QTreeWidgetItem *item : selectedInListOrder(lstObject))
        result.append(RowObject(item));
    return result;
}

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
    for (QTreeWidgetItem *item : selectedInListOrder(lstObject)) {
        QStringList texts;
        for (int c = 0; c < lstObject->columnCount(); ++c)
            texts << item->text(c);
        result << texts;
    }
    return result;
}

const QList<TfrmObject::Selected> &TfrmObject::CopyList()
{
    return copyList();
}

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

int TfrmObject::ForEachSelected(const std::function<bool(const Selected &)> &action)
{
    const QList<QTreeWidgetItem *> rows = selectedInListOrder(lstObject);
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

void TfrmObject::openSelected(int tab)
{
    for (const Selected &s : SelectedObjects())
        OpenObjectWindow(this, s.kind, s.schema, s.name, tab, 0, s.specific);
}

void TfrmObject::RunUserCommand(const QString &name)
{
    const std::optional<UserCommand> command = LoadUserCommand(name);
    if (!command)
        return; // an unreadable command file ends the command silently
    if (command->Dialog &&
        ShowMsg(name + QStringLiteral(" を実行しますか？"), mfYesNo | mfIconQuestion) != mrYes)
        return;
    const QString done = QStringLiteral("コマンドを実行しました。");
    const SqlWindowOpener &openSql = sqlWindowOpener();
    const bool inWindow = command->SqlWindow && openSql;
    if (!HasUserCommandVariables(command->SQL)) {
        if (inWindow) {
            openSql(this, command->SQL);
            return;
        }
        try {
            m_session.ExecSQL(command->SQL);
        } catch (const std::exception &) {
            // errors are ignored for a command without variables
        }
        ShowMsg(done, mfOk | mfIconInformation);
        return;
    }
    const QList<QStringList> texts = SelectedRowTexts();
    int row = 0;
    bool stopped = false;
    ForEachSelected([&](const Selected &object) {
        const QStringList columns = texts.value(row++);
        const QString sql = UserCommandText(
            command->SQL, {object.name, object.schema, NameOfKind(object.kind), columns.mid(1)});
        if (inWindow) {
            openSql(this, sql);
            return true;
        }
        try {
            m_session.ExecSQL(sql);
        } catch (const std::exception &e) {
            if (command->IgnoreErrors)
                return true;
            ShowMsg(QString::fromUtf8(e.what()) + QStringLiteral("\r\n\r\n") + sql,
                    mfOk | mfIconError);
            stopped = true;
            return false;
        }
        return true;
    });
    if (!inWindow && !stopped)
        ShowMsg(done, mfOk | mfIconInformation);
}

void TfrmObject::RunReport(const QString &name)
{
    reports::ReportRun run;
    run.Session = &m_session;
    for (int c = 0; c < lstObject->columnCount(); ++c)
        run.Titles << lstObject->headerItem()->text(c);
    const QList<QStringList> texts = SelectedRowTexts();
    const QList<Selected> objects = SelectedObjects();
    for (int i = 0; i < objects.size(); ++i)
        run.Objects << reports::ReportTarget{objects[i].kind, objects[i].schema, objects[i].name,
                                             texts.value(i)};
    run.ForEach = [this](const std::function<bool(int)> &step) {
        int index = 0;
        ForEachSelected([&](const Selected &) { return step(index++); });
    };
    reports::RunObjectListReport(this, name, run);
}

void TfrmObject::openDataWithCount()
{
    int count = 0;
    if (lstObject->selectedItems().isEmpty() || !AskRecordCount(count))
        return;
    for (const Selected &s : SelectedObjects())
        OpenObjectWindow(this, s.kind, s.schema, s.name, 2, count);
}

void TfrmObject::deleteSelected()
{
    const QList<QTreeWidgetItem *> rows = selectedInListOrder(lstObject);
    if (rows.isEmpty() || ShowMsg(kDeleteQuestion, mfYesNo | mfIconQuestion) != mrYes)
        return;
    QStringList kept; // objects without a DROP statement stay in the list and are named
    for (QTreeWidgetItem *row : rows) {
        const int kind = row->data(0, KindRole).toInt();
        const QString schema = row->text(1);
        const QString name = row->text(0);
        QString signature;
        if (kind == okFunction) {
            std::vector<RoutineParamType> params;
            // The overload of this row: another overload's parameters would drop that one.
            const QString specific = row->data(0, SpecificRole).toString();
            TluSQLQuery &q =
                specific.isEmpty()
                    ? m_session.OpenSQLParams(kRoutineParams, {schema, name})
                    : m_session.OpenSQLParams(kOverloadParams, {schema, name, specific});
            for (; !q.Eof(); q.Next())
                params.push_back({q.AsString(0), q.AsString(1), q.AsString(2)});
            q.Close();
            signature = FunctionSignature(params);
        }
        if (kind == okConstraint) {
            // A constraint goes with a re-creation of its table.
            const QString table = constraintTable(schema, name);
            if (table.isEmpty() || !constraintDropper()) {
                kept << schema + u'.' + name;
                continue;
            }
            if (!constraintDropper()(this, schema, name, table))
                break; // cancelled: the rest stays
            delete row;
            continue;
        }
        const QString sql = DropObjectSQL(kind, schema, name, signature);
        if (sql.isEmpty()) {
            kept << schema + u'.' + name;
            continue;
        }
        // The first failure is shown by the caller's error box and ends the action; the
        // rows dropped so far are gone from the list.
        m_session.ExecSQL(sql);
        delete row;
    }
    showCount();
    if (kept.isEmpty())
        ShowMsg(kDeleted, mfOk | mfIconInformation);
    else
        ShowMsg(kDeleted + QStringLiteral("\r\n") + kNotDeleted + QStringLiteral("\r\n") +
                    kept.join(QStringLiteral("\r\n")),
                mfOk | mfIconInformation);
}

QString TfrmObject::constraintTable(const QString &schema, const QString &constraint)
{
    TluSQLQuery &q = m_session.OpenSQLParams(
        QStringLiteral("SELECT TABLE_NAME FROM MASTER.SQL_TABLE_CONSTRAINTS WHERE "
                       "CONSTRAINT_SCHEMA = :OWNER AND CONSTRAINT_NAME = :NAME WITHOUT LOCK"),
        {schema, constraint});
    const QString table = q.Eof() ? QString() : q.AsString(0).trimmed();
    q.Close();
    return table;
}

void TfrmObject::OpenObject(int kind, const QString &schema, const QString &name, int tab,
                            int rowCount)
{
    OpenObjectWindow(this, kind, schema, name, tab, rowCount);
}

void TfrmObject::RunObjectAction(const QString &name)
{
    RunGuarded([&] {
        if (name == QLatin1String("ObjectOpen"))
            openSelected(Option.OpenMode);
        else if (name == QLatin1String("ObjectOpenDefine"))
            openSelected(0);
        else if (name == QLatin1String("ObjectOpenSource"))
            openSelected(1);
        else if (name == QLatin1String("ObjectOpenData"))
            openSelected(2);
        else if (name == QLatin1String("ObjectDelete"))
            deleteSelected();
        else if (name == QLatin1String("ObjectCopy"))
            copySelected();
        else if (name == QLatin1String("ObjectWorkSpace"))
            addToWorkSpace();
        else if (name == QLatin1String("ObjectNew")) {
            if (const int kind = SelectedKindNode())
                NewObject(kind);
        } else if (name == QLatin1String("ObjectOpenDataTop"))
            openDataWithCount();
        else if (name == QLatin1String("ObjectGrep"))
            RunGrep(this);
        else if (name == QLatin1String("ObjectPrint")) {
            if (!lstObject->selectedItems().isEmpty())
                PrintTextDialog(this, QStringLiteral("選択したオブジェクト"),
                                [this] { return SelectedRowsText(); });
        } else if (const auto handler = actionHandlers().value(name))
            handler(this);
        else
            ShowMsg(kNotAvailable, mfOk | mfIconInformation);
    });
}

void TfrmObject::SetReportStyle(bool report)
{
    lstObject->setHeaderHidden(!report);
}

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

void TfrmObject::NewObject(int kind)
{
    OpenObjectWindow(this, kind, SessionUser(), QString(), 0);
}

void TfrmObject::FillObjectMenu(QMenu &menu)
{
    const bool any = !lstObject->selectedItems().isEmpty();
    auto add = [&](QMenu *to, const QString &text, const QString &action, bool enabled) {
        QAction *a = to->addAction(text);
        a->setEnabled(enabled);
        // The menu is built at each opening, so it shows the keys the options dialog set last.
        if (TluMainWindow *main = MainWindow())
            a->setShortcut(main->ShortcutOf(
                action == QLatin1String("ObjectDelete") ? QStringLiteral("EditDelete") : action));
        connect(a, &QAction::triggered, this, [this, action] { RunObjectAction(action); });
        return a;
    };
    // A kind node offers its own kind; elsewhere every kind is offered.
    if (const int kind = SelectedKindNode()) {
        add(&menu, QStringLiteral("新規作成(&N)"), QStringLiteral("ObjectNew"), true)
            ->setIcon(KindIcon(kind));
    } else {
        QMenu *sub = menu.addMenu(QStringLiteral("新規オブジェクト"));
        const struct
        {
            const char *text;
            int kind;
            bool enabled;
        } kinds[] = {
            {"テーブル", okTable, true},
            {"インデックス", okIndex, true},
            {"ビュー", okView, true},
            {"プロシージャ", okProcedure, m_session.HasRoutines},
            {"ファンクション", okFunction, m_session.HasRoutines},
            {"タイプ", okType, m_session.HasRoutines},
            {"トリガー", okTrigger, m_session.HasRoutines},
            {"シーケンス", okSequence, m_session.ServerVersion >= 90002},
            {"制約", okConstraint, true},
        };
        for (const auto &k : kinds) {
            QAction *a = sub->addAction(KindIcon(k.kind), QString::fromUtf8(k.text));
            a->setEnabled(k.enabled);
            const int kind = k.kind;
            connect(a, &QAction::triggered, this,
                    [this, kind] { RunGuarded([this, kind] { NewObject(kind); }); });
        }
    }
    menu.addSeparator();
    add(&menu, QStringLiteral("開く(&O)"), QStringLiteral("ObjectOpen"), any);
    add(&menu, QStringLiteral("定義情報を開く"), QStringLiteral("ObjectOpenDefine"), any);
    add(&menu, QStringLiteral("ソースを開く"), QStringLiteral("ObjectOpenSource"), any);
    add(&menu, QStringLiteral("データを開く"), QStringLiteral("ObjectOpenData"), any);
    add(&menu, QStringLiteral("データを開く(件数指定)"), QStringLiteral("ObjectOpenDataTop"), any);
    add(&menu, QStringLiteral("実行(&E)"), QStringLiteral("ObjectExec"), any);
    menu.addSeparator();
    add(&menu, QStringLiteral("スクリプト出力(&S)"), QStringLiteral("ObjectScript"), any);
    add(&menu, QStringLiteral("印刷(&P)"), QStringLiteral("ObjectPrint"), any);
    add(&menu, QStringLiteral("全文検索"), QStringLiteral("ObjectGrep"), true);
    menu.addSeparator();
    add(&menu, QStringLiteral("相関 - クロスリファレンス(&F)"), QStringLiteral("ObjectCross"), any);
    add(&menu, QStringLiteral("マトリックス表(&M)"), QStringLiteral("ObjectMatrix"), any);
    add(&menu, QStringLiteral("ER図(&R)"), QStringLiteral("ObjectERDiagram"), true);
    add(&menu, QStringLiteral("権限(&G)"), QStringLiteral("ObjectGrant"), any);
    add(&menu, QStringLiteral("統計情報(&A)"), QStringLiteral("ObjectAnalyze"), any);
    bool routine = false;
    for (const Selected &s : SelectedObjects())
        routine = routine || s.kind == okProcedure || s.kind == okFunction;
    add(&menu, QStringLiteral("コメントチェック(&O)"), QStringLiteral("ObjectComment"), routine);
    add(&menu, QStringLiteral("ロード(&L)"), QStringLiteral("ObjectLoad"), true);
    add(&menu, QStringLiteral("エクスポート(&R)"), QStringLiteral("ObjectExport"), any);
    menu.addSeparator();
    add(&menu, QStringLiteral("コピー(&C)"), QStringLiteral("ObjectCopy"), any);
    add(&menu, QStringLiteral("貼り付け(&V)"), QStringLiteral("ObjectPaste"),
        !CopyList().isEmpty());
    add(&menu, QStringLiteral("削除(&D)"), QStringLiteral("ObjectDelete"), any);
    menu.addSeparator();
    QMenu *commands = menu.addMenu(QStringLiteral("ユーザー定義コマンド(&U)"));
    for (const TluCommandEntry &c : ListUserCommands()) {
        QAction *a = commands->addAction(c.Name);
        a->setEnabled(any);
        const QString name = c.Name;
        connect(a, &QAction::triggered, this,
                [this, name] { RunGuarded([this, name] { RunUserCommand(name); }); });
    }
    commands->setEnabled(!commands->isEmpty());
    // Built at each opening, so it follows the definition files as the main menu does.
    QMenu *reportEntries = menu.addMenu(QStringLiteral("レポート出力(&X)"));
    for (const QString &name : reports::SortedReportDefinitions()) {
        QAction *a = reportEntries->addAction(name);
        a->setEnabled(any);
        connect(a, &QAction::triggered, this,
                [this, name] { RunGuarded([this, name] { RunReport(name); }); });
    }
    reportEntries->setEnabled(!reportEntries->isEmpty());
    add(&menu, QStringLiteral("ワークスペースに追加(&W)"), QStringLiteral("ObjectWorkSpace"), any);
}

void TfrmObject::copySelected()
{
    copyList() = SelectedObjects();
    QStringList names;
    for (const Selected &s : std::as_const(copyList()))
        names << s.name;
    QGuiApplication::clipboard()->setText(names.join(u'\n'));
}

QList<TluWorkSpace> TfrmObject::workSpaceEntries(const QList<Selected> &objects) const
{
    QList<TluWorkSpace> entries;
    for (const Selected &s : objects) {
        TluWorkSpace e;
        e.ObjectType = s.kind;
        e.Title = s.name + QStringLiteral(" (") + s.schema + u')';
        e.Schema = s.schema;
        e.ObjectName = s.name;
        e.Connect = SessionText();
        entries << e;
    }
    return entries;
}

int TfrmObject::addToWorkSpace()
{
    TluMainWindow *main = MainWindow();
    if (!main)
        return 0;
    return main->AddToWorkSpace(workSpaceEntries(SelectedObjects()));
}

void TfrmObject::showObjectMenu(const QPoint &pos)
{
    QMenu menu(this);
    FillObjectMenu(menu);
    menu.exec(lstObject->viewport()->mapToGlobal(pos));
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
    if (m_ended)
        return;
    m_ended = true;
    m_session.Close();
}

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
    copyList().clear();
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

int OpenDefinitionOfName(TfrmObject *session, const QString &selected)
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

void RegisterObjectScript(int kind, ObjectScriptWriter writer)
{
    scriptWriters().insert(kind, std::move(writer));
}

std::optional<QStringList> WriteObjectScript(TfrmObject *session, int kind, const QString &schema,
                                             const QString &name)
{
    const auto writer = scriptWriters().value(kind);
    if (!writer)
        return std::nullopt;
    return writer(session, schema, name);
}

void RegisterRoutineScript(int kind, RoutineScriptWriter writer)
{
    routineScriptWriters().insert(kind, std::move(writer));
}

std::optional<QStringList> WriteObjectScript(TfrmObject *session,
                                             const TfrmObject::Selected &object)
{
    if (const auto writer = routineScriptWriters().value(object.kind))
        return writer(session, object.schema, object.name, object.specific);
    return WriteObjectScript(session, object.kind, object.schema, object.name);
}

void RegisterObjectAction(const QString &action, ObjectActionHandler handler)
{
    actionHandlers().insert(action, std::move(handler));
}

namespace {

ObjectExecutor &objectExecutor()
{
    static ObjectExecutor executor;
    return executor;
}

} // namespace

void SetObjectExecutor(ObjectExecutor executor)
{
    objectExecutor() = std::move(executor);
}

void TfrmObject::ExecObject(int kind, const QString &schema, const QString &name)
{
    if (objectExecutor())
        objectExecutor()(this, kind, schema, name);
    else
        ShowMsg(kNotAvailable, mfOk | mfIconInformation);
}

void SetConstraintDropper(ConstraintDropper dropper)
{
    constraintDropper() = std::move(dropper);
}

void SetSqlWindowOpener(SqlWindowOpener opener)
{
    sqlWindowOpener() = std::move(opener);
}

void RegisterObjectWindow(int kind, ObjectWindowFactory factory)
{
    factories().insert(kind, std::move(factory));
}

void RegisterRoutineWindow(int kind, RoutineWindowFactory factory)
{
    routineFactories().insert(kind, std::move(factory));
}

void OpenObjectWindow(TfrmObject *session, int kind, const QString &schema, const QString &name,
                      int tab, int rowCount, const QString &specific)
{
    if (const auto routine = routineFactories().value(kind)) {
        routine(session, schema, name, specific, tab);
        return;
    }
    int windowKind = kind;
    QString objectName = name;
    // Partitions open as their table or index: the name before the first ".".
    if (kind == okTablePartition || kind == okIndexPartition) {
        windowKind = kind == okTablePartition ? okTable : okIndex;
        objectName = name.section(u'.', 0, 0);
    }
    const auto factory = factories().value(windowKind);
    if (!factory) {
        ShowMsg(kNotAvailable, mfOk | mfIconInformation);
        return;
    }
    factory(session, schema, objectName, tab, rowCount);
}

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
        if (task.size() > 12)
            task = task.left(10) + QStringLiteral("…");
        window->SetTaskCaption(task);
    } else
        window->show();
    return window;
}

void InstallObjectList()
{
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
            auto *session = m ? dynamic_cast<TfrmObject *>(m->CurrentSession()) : nullptr;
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
