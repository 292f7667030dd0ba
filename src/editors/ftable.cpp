/*
 * Edits a table through six pages: the column grid and constraint tree, storage, the CREATE
 * source, data, grants and cross references. m_loaded holds the definition last read from the
 * dictionary. CurrentDefinition lays the page widgets over it, and Compile passes both, along with
 * the active page, to CompileTable, then reloads from the dictionary. m_loading keeps fills made
 * by code from counting as edits, and m_switching keeps pageChanged from reacting when code resets
 * the tab. Switching pages with unsaved edits first offers a compile. The column grid always ends
 * in one blank row, which CurrentDefinition skips. InstallTableWindow opens windows from the
 * object list and brings forward one whose caption already matches.
 */
#include "editors/ftable.h"
#include "editors/objectlistactions.h"

#include "base/globals.h"
#include "base/luregistry.h"
#include "base/mainwindow.h"
#include "base/openers.h"
#include "components/luforms.h"
#include "catalogue/objectkinds.h"
#include "catalogue/rcross.h"
#include "components/lucodeassist.h"
#include "components/lumemo.h"
#include "components/luplacement.h"
#include "components/luprint.h"
#include "components/lusub.h"
#include "editors/defload.h"
#include "editors/defprint.h"
#include "editors/defwindow.h"
#include "editors/fconst.h"
#include "editors/fddlexec.h"
#include "editors/fddlpreview.h"
#include "editors/findex.h"
#include "editors/ftrigger.h"
#include "catalogue/objectactions.h"
#include "editors/rdatapage.h"
#include "editors/rgrant.h"
#include "editors/rstorage.h"
#include "editors/tablecompile.h"
#include "editors/tabledata.h"
#include "platform/textfile.h"
#include "session/dhirdb.h"
#include "session/quoting.h"
#include "sqlexec/datasql.h"
#include "sqlexec/rdata.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kKindWord = QStringLiteral("TABLE");
const QString kNewText = QStringLiteral("新規");
const QString kRegistryKey = QStringLiteral("GUI\\TABLE");
// The placement is stored under the same key as ConstHeight; the default size is 780 by 520.
const TluPlacement kPlacement{.Key = kRegistryKey, .Size = {780, 520}};
const QString kDiscardQuestion = QStringLiteral("全ての変更を取り消しますか？");
const QString kPageQuestion = QStringLiteral("情報が変更されています。コンパイルしますか？");
const QString kDeleteQuestion = QStringLiteral("オブジェクトを削除しますか？");
const QString kDeleted = QStringLiteral("オブジェクトが削除されました。");
const QString kCommitQuestion = QStringLiteral("コンパイル時にコミットしますが、よろしいですか？");
const QString kNameMissing = QStringLiteral("名前を入力して下さい。");
const QString kSchemaMissing = QStringLiteral("スキーマ名を入力して下さい。");
const QString kIndexDeleteQuestion = QStringLiteral("インデックスを削除しますか？");
const QString kIndexDeleted = QStringLiteral("インデックスが削除されました。");
const QString kTriggerDeleteQuestion = QStringLiteral("トリガーを削除しますか？");
const QString kTriggerDeleted = QStringLiteral("トリガーが削除されました。");
const QString kConstDeleteQuestion = QStringLiteral("制約を削除しますか？");
const QString kConstDeleteChanged =
    QStringLiteral("変更内容が無効になりますが制約を削除しますか？");
const QString kSaveFilter = QStringLiteral("SQLファイル(*.sql);;すべてのファイル(*.*)");
const QString kScriptSaved = QStringLiteral("スクリプトが出力されました。");
const QString kRecordInvalid = QStringLiteral("表示件数には1以上の整数を入力して下さい。");

// These headers are in the same order as the column enum below, which indexes them.
const QStringList kColumnHeaders{QStringLiteral("主キー"),  QStringLiteral("項目名"),
                                 QStringLiteral("型"),      QStringLiteral("長さ"),
                                 QStringLiteral("必須"),    QStringLiteral("省略時値"),
                                 QStringLiteral("コメント")};

enum { colKey, colName, colType, colLength, colNotNull, colDefault, colComment, colCount };
// The page numbers must match the order of the addTab calls in buildUi. The grant and cross pages
// are appended last by their factory functions.
enum { pageDefine, pageStorage, pageSource, pageData, pageGrant, pageCross };
// Holds the column's ordinal as loaded from the dictionary; 0 marks a row added in this window.
constexpr int kOrdinalRole = Qt::UserRole + 1;
// Group headers carry -1.
constexpr int kNodeGroupRole = Qt::UserRole + 2; // 0 constraint, 1 index, 2 trigger
// Holds the schema of an index or trigger, which may differ from the table's schema.
constexpr int kNodeSchemaRole = Qt::UserRole + 3;

// Checkbox cells can be checked and selected but have no editable text.
QTableWidgetItem *checkItem(bool checked)
{
    auto *item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

// Editors of the column grid: the type from the pick list (only for a named row), the
// length only for types that have one.
class ColumnGridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Returning nullptr means the cell cannot be edited. The type cell can be edited only once the
    // row has a name, and the length cell only for types listed by TypesWithLength or for
    // TIMESTAMP.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        const QString name = index.siblingAtColumn(colName).data().toString().trimmed();
        const QString type = index.siblingAtColumn(colType).data().toString().trimmed();
        if (index.column() == colType) {
            if (name.isEmpty())
                return nullptr;
            auto *combo = new QComboBox(parent);
            combo->setEditable(true);
            // The combo is editable, so a type that is not in DataTypeList can still be typed.
            combo->addItems(DataTypeList());
            return combo;
        }
        if (index.column() == colLength && !TypesWithLength().contains(type) &&
            type != QLatin1StringView("TIMESTAMP"))
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            combo->setCurrentText(index.data().toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        // Types are stored trimmed and in upper case.
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            model->setData(index, combo->currentText().trimmed().toUpper());
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }
};

// Enter opens and Delete drops the selected node of the constraint list.
class ConstKeyFilter : public QObject
{
public:
    ConstKeyFilter(QObject *parent, std::function<void()> open, std::function<void()> drop)
        : QObject(parent)
        , m_open(std::move(open))
        , m_drop(std::move(drop))
    {}

protected:
    // Return, Enter and Delete are consumed so that the tree's own key handling does not also run.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_open();
                return true;
            }
            if (key == Qt::Key_Delete) {
                m_drop();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_open;
    std::function<void()> m_drop;
};

} // namespace

// tab maps 1 to the source page, 2 to data and 3 to cross references; anything else maps to the
// definition page. A new table keeps m_page's initial value whatever tab is given.
TfrmTable::TfrmTable(QWidget *owner, const QString &schema, const QString &name, int tab,
                     int rowCount)
    : TluForm(owner)
    , m_schema(schema)
    , m_name(name)
    , m_rowCount(rowCount)
{
    setObjectName(QStringLiteral("frmTable"));
    SetImageKind(okTable);
    buildUi();
    SetIsNew(name.isEmpty());
    if (!IsNew()) {
        switch (tab) {
        case 1:
            m_page = pageSource;
            break;
        case 2:
            m_page = pageData;
            break;
        case 3:
            m_page = pageCross;
            break;
        default:
            m_page = pageDefine;
            break;
        }
    }
    // m_switching makes pageChanged ignore this programmatic selection, so it neither prompts nor
    // loads.
    m_switching = true;
    pagMain->setCurrentIndex(m_page);
    m_switching = false;
    // Hides the pages that need an existing table and sets the caption.
    ChangedIsNew();
}

TfrmTable::~TfrmTable() = default;

// For example, schema S, name T and data source D give "TABLE - S.T @ D". InstallTableWindow
// matches open windows by exactly this text.
QString TfrmTable::CaptionFor(const QString &schema, const QString &name, const QString &dataSource)
{
    if (name.isEmpty())
        return kKindWord + QStringLiteral(" - ") + kNewText;
    return kKindWord + QStringLiteral(" - ") + schema + u'.' + name + QStringLiteral(" @ ") +
           dataSource;
}

// Null when no object list is attached; callers then skip work that needs the server.
HiRDBSession *TfrmTable::session() const
{
    auto *list = ObjectList();
    return list ? &list->Session() : nullptr;
}

QString TfrmTable::dataSource() const
{
    HiRDBSession *s = session();
    return s ? s->Database() : QString();
}

void TfrmTable::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    // Its "出力(&P)" prints and saves the CREATE statement.
    QToolBar *bar = AddDefinitionToolBar(this);
    layout->addWidget(bar);
    // The schema and name are read when the action fires, so they are current after a first
    // compile.
    actDataGenerate = AddDataGenerateAction(this, bar, actExit, [this] {
        return QStringList{m_schema, m_name};
    });
    AddDefinitionReportEntries(btnOutput->menu(), this, okTable);
    connect(actCompile, &QAction::triggered, this, [this] { RunGuarded([this] { Compile(); }); });
    connect(actRefresh, &QAction::triggered, this, [this] { RunGuarded([this] { Reload(); }); });
    connect(actDelete, &QAction::triggered, this,
            [this] { RunGuarded([this] { actDeleteExecute(); }); });
    connect(actSave, &QAction::triggered, this,
            [this] { RunGuarded([this] { actSaveExecute(); }); });
    connect(actPrint, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            // Printing uses m_loaded, so it is allowed only while the window matches the
            // dictionary.
            if (!IsNew() && !IsChanged())
                PrintHtmlDialog(this, m_schema + u'.' + m_name, [this] {
                    return PrintDocumentHtml(TablePrintDocument(m_loaded, CreateDDL()),
                                             Option.Editor.FontName);
                });
        });
    });
    connect(actExit, &QAction::triggered, this, [this] { CloseDefinition(this); });

    pagMain = new QTabWidget(this);
    layout->addWidget(pagMain, 1);

    // Definition page.
    tabDefine = new QWidget;
    auto *def = new QVBoxLayout(tabDefine);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("コメント"), tabDefine));
    txtComment = new QLineEdit(tabDefine);
    top->addWidget(txtComment, 1);
    chkFix = new QCheckBox(QStringLiteral("FIX"), tabDefine);
    top->addWidget(chkFix);
    def->addLayout(top);
    auto *buttons = new QHBoxLayout;
    btnColInsert = new QPushButton(QStringLiteral("列の追加"), tabDefine);
    btnColDelete = new QPushButton(QStringLiteral("列の削除"), tabDefine);
    auto *btnUp = new QPushButton(QStringLiteral("上へ移動"), tabDefine);
    auto *btnDown = new QPushButton(QStringLiteral("下へ移動"), tabDefine);
    actColUp = new QAction(QStringLiteral("上へ移動"), this);
    actColDown = new QAction(QStringLiteral("下へ移動"), this);
    for (QPushButton *b : {btnColInsert, btnColDelete, btnUp, btnDown})
        buttons->addWidget(b);
    buttons->addStretch();
    def->addLayout(buttons);
    auto *split = new QSplitter(Qt::Vertical, tabDefine);
    splConst = split;
    grdColumn = new QTableWidget(0, colCount, split);
    grdColumn->setHorizontalHeaderLabels(kColumnHeaders);
    grdColumn->horizontalHeader()->setStretchLastSection(true);
    grdColumn->setItemDelegate(new ColumnGridDelegate(grdColumn));
    lstConst = new QTreeWidget(split);
    lstConst->setHeaderLabels({QStringLiteral("名前"), QStringLiteral("タイプ"),
                               QStringLiteral("パラメータ"), QStringLiteral("状態")});
    lstConst->setContextMenuPolicy(Qt::CustomContextMenu);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 1);
    def->addWidget(split, 1);
    pagMain->addTab(tabDefine, QStringLiteral("定義情報"));
    connect(btnColInsert, &QPushButton::clicked, this, [this] { colInsert(); });
    connect(btnColDelete, &QPushButton::clicked, this, [this] { colDelete(); });
    connect(btnUp, &QPushButton::clicked, actColUp, &QAction::trigger);
    connect(btnDown, &QPushButton::clicked, actColDown, &QAction::trigger);
    connect(actColUp, &QAction::triggered, this, [this] { colMove(-1); });
    connect(actColDown, &QAction::triggered, this, [this] { colMove(1); });
    // Loads done by code are ignored. A type typed in lower case is rewritten in upper case; that
    // setText fires itemChanged again, and the second pass adds the blank row and marks the
    // change, so the first pass returns to avoid doing both twice.
    connect(grdColumn, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_loading)
            return;
        if (item->column() == colType && item->text() != item->text().toUpper()) {
            item->setText(item->text().toUpper());
            return;
        }
        ensureBlankRow();
        markChanged();
    });
    connect(txtComment, &QLineEdit::textEdited, this, [this] { markChanged(); });
    connect(chkFix, &QCheckBox::toggled, this, [this] { markChanged(); });
    connect(txtName, &QLineEdit::textEdited, this, [this] { markChanged(); });
    connect(lstConst, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunGuarded([this] { constOpen(); }); });
    connect(lstConst, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("開く(&O)"), this,
                       [this] { RunGuarded([this] { constOpen(); }); });
        menu.addAction(QStringLiteral("削除(&D)"), this,
                       [this] { RunGuarded([this] { constDelete(); }); });
        menu.addAction(QStringLiteral("新規作成(&N)"), this,
                       [this] { RunGuarded([this] { constNew(); }); });
        menu.exec(lstConst->viewport()->mapToGlobal(pos));
    });
    // The filter is parented to lstConst and is deleted with it.
    lstConst->installEventFilter(new ConstKeyFilter(
        lstConst, [this] { RunGuarded([this] { constOpen(); }); },
        [this] { RunGuarded([this] { constDelete(); }); }));

    // Storage page.
    tabStorage = new QWidget;
    auto *storage = new QVBoxLayout(tabStorage);
    storage->setContentsMargins(0, 0, 0, 0);
    fraStorage = new TfraStorage(tabStorage);
    // The storage page reads the grid's column names each time it asks, so it sees unsaved columns
    // too.
    fraStorage->SetColumnSource([this] { return columnNames(); });
    fraStorage->SetKeepCase(KeepCase());
    storage->addWidget(fraStorage);
    pagMain->addTab(tabStorage, QStringLiteral("領域情報"));
    connect(fraStorage, &TfraStorage::Changed, this, [this] { markChanged(); });

    // Source page.
    tabSource = new QWidget;
    auto *source = new QVBoxLayout(tabSource);
    txtSource = new TluMemo(tabSource);
    source->addWidget(txtSource);
    pagMain->addTab(tabSource, QStringLiteral("ソース"));
    connect(txtSource, &QsciScintilla::textChanged, this, [this] {
        if (!m_loading)
            markChanged();
    });
    ConnectCodeAssist(txtSource, this, [this] { return session(); });

    // Data page.
    tabData = new QWidget;
    auto *data = new QVBoxLayout(tabData);
    fraDataPage = new TfraDataPage(tabData, m_rowCount);
    data->addWidget(fraDataPage);
    // These aliases point at widgets owned by the data page frame.
    txtRecord = fraDataPage->txtRecord;
    btnWhere = fraDataPage->btnWhere;
    grdWhere = fraDataPage->grdWhere;
    cmbWhere = fraDataPage->cmbWhere;
    fraData = fraDataPage->fraData;
    pagMain->addTab(tabData, QStringLiteral("データ"));

    // Each page factory appends its tab, so the tab is taken as the last one right after creation.
    fraGrant = CreateGrantPage(this, pagMain, [this] { updateActions(); });
    tabGrant = pagMain->widget(pagMain->count() - 1);
    fraCross = CreateCrossPage(this, pagMain);
    tabCross = pagMain->widget(pagMain->count() - 1);

    connect(pagMain, &QTabWidget::currentChanged, this,
            [this](int index) { RunGuarded([this, index] { pageChanged(index); }); });
}

void TfrmTable::AfterCreate()
{
    // ConstHeight is read only when a placement was restored; otherwise it stays -1.
    int constHeight = -1;
    if (RestorePlacement(this, kPlacement) && Registry->OpenKey(kRegistryKey, false)) {
        constHeight = Registry->ReadIntegerDef(QStringLiteral("ConstHeight"), -1);
        Registry->CloseKey();
    }
    // The constraint list: its stored height, else a third of the definition panel; set
    // once the window is laid out.
    QTimer::singleShot(0, this, [this, constHeight] {
        const int total = splConst->sizes().value(0) + splConst->sizes().value(1);
        if (total <= 0)
            return;
        const int below =
            constHeight > 0 ? std::min(constHeight, std::max(total - 40, 0)) : total / 3;
        splConst->setSizes({total - below, below});
    });
    if (HiRDBSession *s = session()) {
        cmbSchema->clear();
        cmbSchema->addItem(s->UserID());
        fraData->SetSession(s);
    }
    // A new table starts with an empty definition: only the blank row, empty constraint groups and
    // the RD areas for the storage page.
    if (IsNew()) {
        cmbSchema->setCurrentText(m_schema.isEmpty() && session() ? session()->UserID() : m_schema);
        m_loaded = TableDefinition();
        m_loading = true;
        fillGrid({});
        fillConstraintList(m_loaded);
        RunGuarded([this] { loadRdAreas(); });
        fraStorage->SetStorage(m_loaded.Storage);
        m_loading = false;
        SetIsChanged(false);
    } else {
        cmbSchema->setCurrentText(m_schema);
        txtName->setText(m_name);
        // If the load fails, the method returns before updateActions.
        if (!LoadDefinition())
            return;
        if (m_page == pageData)
            openData();
    }
    updateActions();
}

void TfrmTable::BeforeClose()
{
    SavePlacement(this, kPlacement);
    // The height is saved only in the normal window state, so a maximized or minimized size is not
    // stored.
    if (!isMaximized() && !isMinimized() && Registry && Registry->OpenKey(kRegistryKey, true)) {
        Registry->WriteInteger(QStringLiteral("ConstHeight"), splConst->sizes().value(1));
        Registry->CloseKey();
    }
    // The data page is detached before the window goes away.
    fraDataPage->Detach();
}

void TfrmTable::ChangedIsNew()
{
    const QString caption = CaptionFor(m_schema, IsNew() ? QString() : m_name, dataSource());
    setWindowTitle(caption);
    SetTaskCaption(IsNew() ? kNewText : m_name);
    pnlName->setEnabled(IsNew());
    // The source, data, grant and cross pages appear only for an existing table.
    for (QWidget *page : {tabSource, tabData, tabGrant, tabCross})
        pagMain->setTabVisible(pagMain->indexOf(page), !IsNew());
    if (IsNew())
        txtName->setFocus();
    updateActions();
}

void TfrmTable::updateActions()
{
    // Dropping the table is not offered from the data page.
    actDelete->setEnabled(!IsNew() && pagMain->currentIndex() != pageData);
    if (actDataGenerate)
        actDataGenerate->setEnabled(!IsNew());
    actSave->setEnabled(!IsNew() && !IsChanged());
    actPrint->setEnabled(!IsNew() && !IsChanged());
    btnOutput->setEnabled(!IsNew() && !IsChanged());
    // On the source page Compile stays enabled without edits, so the source text can be run as it
    // stands.
    actCompile->setEnabled(IsChanged() || pagMain->currentIndex() == pageSource);
}

void TfrmTable::markChanged()
{
    if (m_loading)
        return;
    SetIsChanged(true);
    updateActions();
}

void TfrmTable::actSaveExecute()
{
    // Saves only the stored definition, not unsaved edits. The default file name is
    // schema.name.sql in the last folder used.
    if (IsNew() || IsChanged())
        return;
    const QString path = QFileDialog::getSaveFileName(
        this, QString(),
        QDir(Option.FileDir).filePath(m_schema + u'.' + m_name + QStringLiteral(".sql")),
        kSaveFilter);
    if (path.isEmpty())
        return;
    QString error;
    if (!platform::writeTextFile(path, CreateDDL().join(u'\n') + u'\n', &error))
        throw ELuError(error);
    // The folder is remembered with a trailing slash.
    Option.FileDir = QFileInfo(path).absolutePath() + u'/';
    ShowMsg(kScriptSaved, mfOk | mfIconInformation);
}

// Clearing the row count first discards the old items. Each column row gets all seven items, plus
// one trailing blank row.
void TfrmTable::fillGrid(const QList<TableColumnRow> &rows)
{
    grdColumn->setRowCount(0);
    grdColumn->setRowCount(int(rows.size()) + 1);
    for (int r = 0; r <= rows.size(); ++r) {
        const TableColumnRow c = r < rows.size() ? rows[r] : TableColumnRow();
        grdColumn->setItem(r, colKey, checkItem(c.PrimaryKey));
        auto *name = new QTableWidgetItem(c.Name);
        name->setData(kOrdinalRole, c.Ordinal);
        grdColumn->setItem(r, colName, name);
        grdColumn->setItem(r, colType, new QTableWidgetItem(c.DataType));
        grdColumn->setItem(r, colLength, new QTableWidgetItem(c.Length));
        grdColumn->setItem(r, colNotNull, checkItem(c.NotNull));
        grdColumn->setItem(r, colDefault, new QTableWidgetItem(c.Default));
        grdColumn->setItem(r, colComment, new QTableWidgetItem(c.Comment));
    }
}

// Only the text cells from the name onwards are checked; NOT NULL is a checkbox with no text. A
// blank last row means nothing is added. A filled one, or an empty grid (last is -1), gets a new
// blank row.
void TfrmTable::ensureBlankRow()
{
    const int last = grdColumn->rowCount() - 1;
    bool filled = false;
    for (int c = colName; c < colCount && last >= 0; ++c) {
        if (c != colNotNull && grdColumn->item(last, c) &&
            !grdColumn->item(last, c)->text().isEmpty())
            filled = true;
    }
    if (last >= 0 && !filled)
        return;
    // The caller's m_loading is saved and restored, so a fill in progress stays guarded.
    const bool loading = m_loading;
    m_loading = true;
    const int r = grdColumn->rowCount();
    grdColumn->insertRow(r);
    grdColumn->setItem(r, colKey, checkItem(false));
    auto *name = new QTableWidgetItem;
    name->setData(kOrdinalRole, 0);
    grdColumn->setItem(r, colName, name);
    for (int c : {colType, colLength, colDefault, colComment})
        grdColumn->setItem(r, c, new QTableWidgetItem);
    grdColumn->setItem(r, colNotNull, checkItem(false));
    m_loading = loading;
}

// Starts from m_loaded, so the constraints, indexes and triggers are carried over unchanged. An
// existing table keeps its stored name whatever the name field says.
TableDefinition TfrmTable::CurrentDefinition() const
{
    TableDefinition d = m_loaded;
    d.Schema = cmbSchema->currentText().trimmed();
    d.Name = IsNew() ? txtName->text().trimmed() : m_name;
    d.Comment = txtComment->text();
    d.Fix = chkFix->isChecked();
    d.Columns.clear();
    // Every row but the trailing blank one.
    for (int r = 0; r + 1 < grdColumn->rowCount(); ++r) {
        auto text = [&](int c) {
            return grdColumn->item(r, c) ? grdColumn->item(r, c)->text() : QString();
        };
        TableColumnRow c;
        // The key and NOT NULL items are assumed to exist; fillGrid, ensureBlankRow and colInsert
        // create them in every row.
        c.PrimaryKey = grdColumn->item(r, colKey)->checkState() == Qt::Checked;
        c.Name = text(colName).trimmed();
        c.DataType = text(colType).trimmed();
        c.Length = text(colLength).trimmed();
        c.NotNull = grdColumn->item(r, colNotNull)->checkState() == Qt::Checked;
        c.Default = text(colDefault);
        c.Comment = text(colComment);
        c.Ordinal = grdColumn->item(r, colName)->data(kOrdinalRole).toInt();
        d.Columns.append(c);
    }
    d.Storage = fraStorage->Storage();
    return d;
}

// The three group headers are always added in this order; group index g becomes each node's group
// role. A new table gets only the empty headers.
void TfrmTable::fillConstraintList(const TableDefinition &def)
{
    lstConst->clear();
    const QStringList groups{QStringLiteral("CONSTRAINT"), QStringLiteral("INDEX"),
                             QStringLiteral("TRIGGER")};
    const QList<TableNode> *lists[] = {&def.Constraints, &def.Indexes, &def.Triggers};
    for (int g = 0; g < 3; ++g) {
        auto *group = new QTreeWidgetItem(lstConst, {groups[g]});
        group->setData(0, kNodeGroupRole, -1);
        if (IsNew())
            continue;
        for (const TableNode &node : *lists[g]) {
            auto *item = new QTreeWidgetItem(
                group, {node.Name, node.KindText, node.Parameters,
                        node.Enabled ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED")});
            item->setData(0, kNodeGroupRole, g);
            item->setData(0, kNodeSchemaRole, node.Schema);
        }
        group->setExpanded(true);
    }
    lstConst->scrollToTop();
}

// Read once per window: the storage page's combos and grids offer them.
void TfrmTable::loadRdAreas()
{
    HiRDBSession *s = session();
    if (!s || fraStorage->HasRdAreas())
        return;
    // In the order the areas were defined, as the server lists them.
    QStringList areas;
    TluSQLQuery &q = s->OpenSQL(QStringLiteral(
        "SELECT RDAREA_NAME FROM MASTER.SQL_RDAREAS ORDER BY RDAREA_ID ASC WITHOUT LOCK"));
    for (; !q.Eof(); q.Next())
        areas << q.AsString(0).trimmed();
    q.Close();
    fraStorage->SetRdAreas(areas);
}

// Includes a name typed into the trailing row, unlike CurrentDefinition.
QStringList TfrmTable::columnNames() const
{
    QStringList names;
    for (int r = 0; r < grdColumn->rowCount(); ++r) {
        const QTableWidgetItem *item = grdColumn->item(r, colName);
        if (item && !item->text().trimmed().isEmpty())
            names << item->text().trimmed();
    }
    return names;
}

// Fills every definition page from one load. The source text is rebuilt only on the source page or
// in script mode, and grants and cross references are loaded only when their page is showing.
bool TfrmTable::LoadDefinition()
{
    HiRDBSession *s = session();
    if (!s || IsNew())
        return false;
    const std::optional<TableDefinition> def =
        LoadDefinitionWaiting(*this, [&] { return LoadTableDefinition(*s, m_schema, m_name); });
    if (!def)
        return false;
    m_loaded = *def;
    m_loading = true;
    txtComment->setText(m_loaded.Comment);
    chkFix->setChecked(m_loaded.Fix);
    loadRdAreas();
    fraStorage->SetStorage(m_loaded.Storage);
    fillGrid(m_loaded.Columns);
    fillConstraintList(m_loaded);
    fillWhere();
    if (pagMain->currentIndex() == pageSource || ScriptMode()) {
        txtSource->setText(CreateDDL().join(u'\n'));
        txtSource->setModified(false);
    }
    if (pagMain->currentIndex() == pageGrant)
        fraGrant->LoadGrants(m_schema, m_name);
    if (pagMain->currentIndex() == pageCross)
        fraCross->ShowCrossReference(m_schema, m_name);
    m_loading = false;
    SetIsChanged(false);
    updateActions();
    return true;
}

// Builds the statement from m_loaded, not from the edits. Storage clauses follow the script option
// in script mode and the display option otherwise.
QStringList TfrmTable::CreateDDL() const
{
    TableDdlOptions opts;
    opts.SchemaPrefix = SchemaPrefix(m_loaded.Schema);
    opts.Separator = Option.Separator;
    opts.StorageClauses = ScriptMode() ? Option.Script.RdAreaOutput : Option.ShowStorageSource;
    return MakeCreateDDL(m_loaded, m_loaded, opts);
}

// Unsaved edits are discarded only after the user confirms.
void TfrmTable::Reload()
{
    if (IsNew())
        return;
    if (IsChanged() && ShowMsg(kDiscardQuestion, mfYesNo | mfIconQuestion) != mrYes)
        return;
    LoadDefinition();
}

// With unsaved edits, Yes compiles and stays on the old page if the compile left the window
// changed; Cancel stays; No drops the edits. Each accepted switch reloads the definition of an
// existing table.
void TfrmTable::pageChanged(int index)
{
    if (m_switching)
        return;
    if (IsChanged()) {
        const int answer = ShowMsg(kPageQuestion, mfYesNoCancel | mfIconQuestion);
        bool keep = answer == mrCancel;
        if (answer == mrYes) {
            Compile();
            keep = IsChanged();
        }
        if (keep) {
            // The old tab is restored under m_switching, so this method does not run again for it.
            m_switching = true;
            pagMain->setCurrentIndex(m_page);
            m_switching = false;
            return;
        }
        SetIsChanged(false);
    }
    m_page = index;
    updateActions();
    if (IsNew())
        return;
    LoadDefinition();
    if (index == pageData)
        openData();
}

void TfrmTable::openData()
{
    if (!session() || IsNew())
        return;
    fraDataPage->OpenData();
}

void TfrmTable::fillWhere()
{
    QStringList columns, types;
    for (const TableColumnRow &c : m_loaded.Columns) {
        columns << c.Name;
        types << c.DataType;
    }
    fraDataPage->SetObject(session(), m_schema, m_name, columns, types);
}

// Without auto-commit, the pending transaction is committed only if the user agrees; Cancel aborts
// the compile.
void TfrmTable::Compile()
{
    HiRDBSession *s = session();
    if (!s)
        return;
    if (!Option.AutoCommit) {
        if (ShowMsg(kCommitQuestion, mfOkCancel | mfIconQuestion) != mrOk)
            return;
        s->ExecSQL(QStringLiteral("COMMIT"));
    }
    // Ends the pending cell edit so that its text counts.
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();
    grdColumn->setCurrentItem(nullptr);

    TableDefinition current = CurrentDefinition();
    if (current.Name.isEmpty()) {
        ShowMsg(kNameMissing, mfOk | mfIconWarning);
        txtName->setFocus();
        return;
    }
    if (current.Schema.isEmpty()) {
        ShowMsg(kSchemaMissing, mfOk | mfIconWarning);
        cmbSchema->setFocus();
        return;
    }
    // Only the columns are checked on the definition page, and only the storage on the storage
    // page.
    const int page = pagMain->currentIndex();
    if (page == pageDefine) {
        if (const auto failure = CheckTableColumns(current)) {
            ShowMsg(failure->Message, mfOk | mfIconWarning);
            grdColumn->setFocus();
            if (failure->Row >= 0)
                grdColumn->setCurrentCell(failure->Row, failure->Column);
            return;
        }
    }
    if (page == pageStorage) {
        if (const auto failure = CheckStorage(current.Storage)) {
            ShowMsg(*failure, mfOk | mfIconWarning);
            fraStorage->cmbStorageType->setFocus();
            return;
        }
    }
    // Quoted defaults are written back into the grid. Row r of current.Columns is grid row r,
    // because CurrentDefinition built them in grid order.
    if (Option.DefaultAutoQuote) {
        AutoQuoteDefaults(current);
        m_loading = true;
        for (int r = 0; r < current.Columns.size(); ++r)
            grdColumn->item(r, colDefault)->setText(current.Columns[r].Default);
        m_loading = false;
    }

    TableCompileRequest request;
    request.Loaded = m_loaded;
    request.Current = current;
    request.IsNew = IsNew();
    request.ScriptMode = ScriptMode();
    request.StorageChanged = !IsNew() && fraStorage->StorageChanged();
    // The data, grant and cross pages all map to Other.
    request.Page = page == pageDefine    ? TablePage::Definition
                   : page == pageStorage ? TablePage::Storage
                   : page == pageSource  ? TablePage::Source
                                         : TablePage::Other;
    // The source text is sent only from the source page, and grant statements only from the grant
    // page.
    if (request.Page == TablePage::Source)
        request.SourceLines = txtSource->text().split(u'\n');
    if (page == pageGrant)
        fraGrant->MakeGrantDDL(request.OtherLines);
    request.Options.SchemaPrefix = SchemaPrefix(current.Schema);
    request.Options.Separator = Option.Separator;
    // The compile always uses the display option for storage clauses, even in script mode, unlike
    // CreateDDL.
    request.Options.StorageClauses = Option.ShowStorageSource;
    request.BackupData = Option.BackupData;
    request.Now = QDateTime::currentDateTime();

    if (auto *list = ObjectList())
        request.Snapshot = TableSnapshot(list, current.Schema, current.Name, m_loaded);
    DialogCompileHost host;
    host.Session = s;
    host.Owner = this;
    const TableCompileResult result = CompileTable(*s, request, host);
    // Cancelled leaves the window exactly as it was. NoChange and Done reload from the dictionary.
    switch (result.outcome) {
    case TableCompileResult::Cancelled:
        return;
    case TableCompileResult::NoChange:
        ShowMsg(result.Message, mfOk | mfIconInformation);
        SetIsChanged(false);
        fraDataPage->ResetColumnChoice();
        LoadDefinition();
        return;
    case TableCompileResult::Failed:
        ShowMsg(result.Message, mfOk | mfIconError);
        if (result.Ran && !IsNew()) {
            // The grid numbers its rows by the columns as loaded; after a partial run the
            // table may have others, and a retry would pair them crosswise. Start again from
            // the dictionary.
            SetIsChanged(false);
            LoadDefinition();
        }
        reloadObjectList(); // part of the change may have been made
        return;
    case TableCompileResult::Done:
        break;
    }
    if (!result.Message.isEmpty())
        ShowMsg(result.Message, mfOk | mfIconInformation);
    // A new table takes on its identity here, which also shows its hidden pages.
    if (IsNew()) {
        m_schema = current.Schema;
        m_name = current.Name;
        SetIsNew(false);
        ChangedIsNew();
    }
    SetIsChanged(false);
    fraDataPage->ResetColumnChoice();
    LoadDefinition();
    reloadObjectList();
    // Other windows are told that the database changed.
    if (MainWindow())
        MainWindow()->BroadcastDBChange();
}

void TfrmTable::reloadObjectList()
{
    // The object list shows what was created, changed or dropped.
    if (auto *list = ObjectList())
        RunGuarded([list] { list->ReloadList(false); });
}

// Drops the table with quoted names after confirmation, then closes the MDI subwindow, or the
// window itself when it has none.
void TfrmTable::actDeleteExecute()
{
    if (IsNew() || ShowMsg(kDeleteQuestion, mfYesNo | mfIconQuestion | mfDefButton2) != mrYes)
        return;
    HiRDBSession *s = session();
    if (!s)
        return;
    s->ExecSQL(QStringLiteral("DROP TABLE ") + QuoteName(m_schema) + u'.' + QuoteName(m_name));
    ShowMsg(kDeleted, mfOk | mfIconInformation);
    SetIsChanged(false);
    reloadObjectList();
    if (SubWindow())
        SubWindow()->close();
    else
        close();
}

// Inserts above the current row, or at the top when there is none.
void TfrmTable::colInsert()
{
    const int row = qMax(0, grdColumn->currentRow());
    m_loading = true;
    grdColumn->insertRow(row);
    grdColumn->setItem(row, colKey, checkItem(false));
    auto *name = new QTableWidgetItem;
    name->setData(kOrdinalRole, 0);
    grdColumn->setItem(row, colName, name);
    for (int c : {colType, colLength, colDefault, colComment})
        grdColumn->setItem(row, c, new QTableWidgetItem);
    grdColumn->setItem(row, colNotNull, checkItem(false));
    m_loading = false;
    markChanged();
}

// Neither the trailing blank row nor a missing selection can be deleted.
void TfrmTable::colDelete()
{
    const int row = grdColumn->currentRow();
    if (row < 0 || row >= grdColumn->rowCount() - 1)
        return;
    grdColumn->removeRow(row);
    markChanged();
}

// Swaps every item of the two rows, including the hidden ordinal. Both rows must lie above the
// blank row, so the blank row never moves.
void TfrmTable::colMove(int step)
{
    const int row = grdColumn->currentRow();
    const int other = row + step;
    const int blank = grdColumn->rowCount() - 1;
    if (row < 0 || row >= blank || other < 0 || other >= blank)
        return;
    m_loading = true;
    for (int c = 0; c < colCount; ++c) {
        QTableWidgetItem *a = grdColumn->takeItem(row, c);
        QTableWidgetItem *b = grdColumn->takeItem(other, c);
        grdColumn->setItem(row, c, b);
        grdColumn->setItem(other, c, a);
    }
    m_loading = false;
    grdColumn->setCurrentCell(other, grdColumn->currentColumn());
    markChanged();
}

// Group headers, and nodes whose name starts with '(', are not opened. A constraint opens in the
// table's schema; an index or trigger opens in its own.
void TfrmTable::constOpen()
{
    QTreeWidgetItem *item = lstConst->currentItem();
    auto *list = ObjectList();
    if (!item || !list || item->text(0).startsWith(u'('))
        return;
    const int group = item->data(0, kNodeGroupRole).toInt();
    if (group < 0)
        return;
    const int kind = group == 0 ? okConstraint : group == 1 ? okIndex : okTrigger;
    const QString schema = group == 0 ? m_schema : item->data(0, kNodeSchemaRole).toString();
    OpenObjectWindow(list, kind, schema, item->text(0), Option.OpenMode);
}

// A group header's top-level position (0, 1 or 2) is its group, matching the order used by
// fillConstraintList.
void TfrmTable::constNew()
{
    QTreeWidgetItem *item = lstConst->currentItem();
    auto *list = ObjectList();
    if (!item || !list || IsNew())
        return;
    // The group of the selected node, or the group node itself.
    int group = item->data(0, kNodeGroupRole).toInt();
    if (group < 0)
        group = lstConst->indexOfTopLevelItem(item);
    if (group == 1) {
        OpenNewIndexWindow(list, m_schema, m_name); // starts with this table and its columns
        return;
    }
    if (group == 0) {
        OpenNewConstraintWindow(list, m_schema, m_name); // starts with this table
        return;
    }
    OpenNewTriggerWindow(list, m_schema, m_name); // starts with this table
}

// An index or trigger is dropped directly and its node removed without a reload. A constraint goes
// through DropTableConstraint, and the window reloads only when that is Done or Failed.
void TfrmTable::constDelete()
{
    QTreeWidgetItem *item = lstConst->currentItem();
    HiRDBSession *s = session();
    if (!item || !s || item->text(0).startsWith(u'('))
        return;
    const int group = item->data(0, kNodeGroupRole).toInt();
    const QString schema = item->data(0, kNodeSchemaRole).toString();
    if (group == 1) {
        if (ShowMsg(kIndexDeleteQuestion, mfYesNo | mfIconQuestion | mfDefButton2) != mrYes)
            return;
        s->ExecSQL(QStringLiteral("DROP INDEX ") + QuoteName(schema) + u'.' +
                   QuoteName(item->text(0)));
        ShowMsg(kIndexDeleted, mfOk | mfIconInformation);
    } else if (group == 2) {
        if (ShowMsg(kTriggerDeleteQuestion, mfYesNo | mfIconQuestion | mfDefButton2) != mrYes)
            return;
        s->ExecSQL(QStringLiteral("DROP TRIGGER ") + QuoteName(schema) + u'.' +
                   QuoteName(item->text(0)));
        ShowMsg(kTriggerDeleted, mfOk | mfIconInformation);
    } else {
        if (ShowMsg(kConstDeleteQuestion, mfYesNo | mfIconQuestion | mfDefButton2) != mrYes)
            return;
        if (IsChanged() &&
            ShowMsg(kConstDeleteChanged, mfYesNo | mfIconQuestion | mfDefButton2) != mrYes)
            return;
        auto *list = ObjectList();
        if (!list)
            return;
        // The table is re-created without the constraint; the window then shows it anew.
        DialogCompileHost host;
        host.Session = &list->Session();
        host.Owner = this;
        const TableCompileResult result =
            DropTableConstraint(list, m_schema, item->text(0), m_name, host);
        if (result.outcome == TableCompileResult::Failed)
            ShowMsg(result.Message, mfOk | mfIconError);
        if (result.outcome == TableCompileResult::Done ||
            result.outcome == TableCompileResult::Failed) {
            SetIsChanged(false);
            LoadDefinition();
            reloadObjectList();
        }
        return;
    }
    // Reached only by the index and trigger branches.
    delete item;
}

// Registers the object list actions before the table opener.
void InstallTableWindow()
{
    InstallObjectListActions();
    RegisterObjectWindow(okTable, [](SessionWindow *list, const QString &schema, const QString &name,
                                     int tab, int rowCount) {
        const QString caption = TfrmTable::CaptionFor(schema, name, list->Session().Database());
        // A named table already open under the same caption is activated instead of being opened
        // again.
        if (!name.isEmpty() && MainWindow()) {
            for (QWidget *w : MainWindow()->ChildWindows()) {
                auto *open = qobject_cast<TfrmTable *>(w);
                if (open && open->windowTitle() == caption) {
                    if (QMdiSubWindow *sub = open->SubWindow())
                        sub->mdiArea()->setActiveSubWindow(sub);
                    return;
                }
            }
        }
        auto *window = TluForm::Create<TfrmTable>(list->Window(), schema, name, tab, rowCount);
        if (MainWindow())
            MainWindow()->AddChild(window);
    });
}
