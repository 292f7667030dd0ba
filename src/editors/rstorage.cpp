/*
 * A frame for editing how a table is stored: a combo picks the storage kind, which selects one of
 * four pages in a stacked widget (RD area, boundary or hash partition, key range, matrix), with
 * common settings below. SetStorage loads a TableStorage into the widgets while m_loading is set,
 * so the signals those writes raise do not emit Changed, and then takes a snapshot; Storage reads
 * the widgets back, and StorageChanged compares the two. The partition, key range and dimension
 * grids keep an empty entry row at the end that grows a new one once it is filled. The matrix RD
 * grid is rebuilt from both dimension grids after each edit, delete or focus leave. Column names
 * and RD areas come from the caller through SetColumnSource and SetRdAreas.
 */
#include "editors/rstorage.h"

#include "editors/fcolumnchooser.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The hash partitioning choices; the combo is editable, so a function outside this list can still
// be typed.
const QStringList kHashFunctions{"HASH1", "HASH2", "HASH3", "HASH4", "HASH5", "HASH6", "HASH0",
                                 "HASHA", "HASHB", "HASHC", "HASHD", "HASHE", "HASHF"};
// The hash matrix offers fewer functions than hash partitioning.
const QStringList kMatrixHashFunctions{"HASH1", "HASH2", "HASH3", "HASH4",
                                       "HASH5", "HASH6", "HASH0"};
// Filled in when the hash or hash matrix kind is shown with no function chosen.
const QString kDefaultHash = QStringLiteral("HASH6");
const QString kAreaHeader = QStringLiteral("RDエリア名");
const QString kConditionHeader = QStringLiteral("格納条件");
const QString kMatrix2Caption = QStringLiteral(" 第２次元分割列");
const QString kMatrix2Header = QStringLiteral("第２次元格納条件");
const QString kHashCaption = QStringLiteral(" ハッシュ関数");
const QString kHashColumnHeader = QStringLiteral("ハッシュ分割列");
const QString kDimensionAdd = QStringLiteral("パーティションの追加");
const QString kDimensionDelete = QStringLiteral("パーティションの削除");

// A cell that was never given an item, such as a fresh entry row, reads as an empty string.
QString cellText(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

// Reads every row, the trailing entry row included, so the list has one entry per row.
QStringList columnTexts(const QTableWidget *grid, int column)
{
    QStringList texts;
    for (int r = 0; r < grid->rowCount(); ++r)
        texts << cellText(grid, r, column).trimmed();
    return texts;
}

// Whether w is the grid or lies inside it, also through pop-ups of its cell editors.
bool inside(const QWidget *grid, const QWidget *w)
{
    // Walks up the parent chain; a null w, as when focus leaves the application, gives false.
    for (; w; w = w->parentWidget()) {
        if (w == grid)
            return true;
    }
    return false;
}

// A combo whose drop-down list is read again each time it opens, keeping the text.
class PickCombo : public QComboBox
{
public:
    // items is called on every refill, so the list follows the current columns and storage kind.
    PickCombo(QWidget *parent, std::function<QStringList()> items)
        : QComboBox(parent)
        , m_items(std::move(items))
    {
        setEditable(true);
    }
    // Signals are blocked so that clearing and refilling does not raise currentTextChanged and
    // mark the frame changed; the typed text is put back afterwards.
    void Refill()
    {
        const QString text = currentText();
        const QSignalBlocker blocker(this);
        clear();
        addItems(m_items());
        setEditText(text);
    }
    void showPopup() override
    {
        Refill();
        QComboBox::showPopup();
    }

private:
    std::function<QStringList()> m_items;
};

// Cell editor with a pick list (RD areas, column names); a plain editor when the list is
// empty.
class PickDelegate : public QStyledItemDelegate
{
public:
    PickDelegate(QObject *parent, std::function<QStringList()> items)
        : QStyledItemDelegate(parent)
        , m_items(std::move(items))
    {}

    // The list is read for every new editor, so it reflects the RD areas or columns known at the
    // moment editing starts.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        const QStringList items = m_items();
        if (items.isEmpty())
            return QStyledItemDelegate::createEditor(parent, option, index);
        // Editable, so a value not in the list can still be typed.
        auto *combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->addItems(items);
        return combo;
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
        // The chosen text is stored trimmed.
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            model->setData(index, combo->currentText().trimmed());
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    std::function<QStringList()> m_items;
};

// The boundary cell, typed in upper case unless the window keeps the letter case.
class BoundaryDelegate : public QStyledItemDelegate
{
public:
    // keepCase points at the frame's m_keepCase and is read at each editor creation, so
    // SetKeepCase takes effect for the next editor opened.
    BoundaryDelegate(QObject *parent, const bool *keepCase)
        : QStyledItemDelegate(parent)
        , m_keepCase(keepCase)
    {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        auto *edit = qobject_cast<QLineEdit *>(editor);
        if (edit && !*m_keepCase) {
            // textEdited fires only for user edits, not for setText, so the upper-casing does not
            // loop; the cursor is restored because setText moves it to the end.
            connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
                const int cursor = edit->cursorPosition();
                edit->setText(text.toUpper());
                edit->setCursorPosition(cursor);
            });
        }
        return editor;
    }

private:
    const bool *m_keepCase;
};

// Starts with no rows; the row height follows the font so the cell editors fit.
QTableWidget *makeGrid(QWidget *parent, const QStringList &headers)
{
    auto *grid = new QTableWidget(0, int(headers.size()), parent);
    grid->setHorizontalHeaderLabels(headers);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    return grid;
}

} // namespace

TfraStorage::TfraStorage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fraStorage"));
    auto *layout = new QVBoxLayout(this);
    auto *kind = new QHBoxLayout;
    kind->addWidget(new QLabel(QStringLiteral("格納方法"), this));
    cmbStorageType = new QComboBox(this);
    cmbStorageType->addItems(StorageKindTexts());
    kind->addWidget(cmbStorageType);
    kind->addStretch();
    layout->addLayout(kind);
    pagStorage = new QStackedWidget(this);
    tabArea = buildAreaPage();
    tabPartition = buildPartitionPage();
    tabKeyRange = buildKeyRangePage();
    tabMatrix = buildMatrixPage();
    for (QWidget *page : {tabArea, tabPartition, tabKeyRange, tabMatrix})
        pagStorage->addWidget(page);
    layout->addWidget(pagStorage, 1);
    layout->addWidget(buildCommon());

    // A new kind switches the page and marks the frame changed.
    connect(cmbStorageType, &QComboBox::currentIndexChanged, this, [this] {
        showStorageKind();
        changed();
    });
    // Watches focus across the whole application; when focus leaves a dimension grid, its cell
    // editors and their pop-ups included, dimensionLeft compacts it. The connection is kept so the
    // destructor can cut it.
    m_focusWatch =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
            for (QTableWidget *grid : {grdMatrix1dim, grdMatrix2dim}) {
                if (inside(grid, old) && !inside(grid, now))
                    dimensionLeft(grid);
            }
        });
    // Loading an empty storage gives every grid its entry row and takes the first snapshot.
    SetStorage(TableStorage());
}

// The grids go with the base class, after this part; focus moving away from them then must
// not reach the frame.
TfraStorage::~TfraStorage()
{
    disconnect(m_focusWatch);
}

QWidget *TfraStorage::buildAreaPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabArea"));
    auto *form = new QFormLayout(page);
    // Editable, so an area missing from the list given to SetRdAreas can be typed.
    cmbTBS = new QComboBox(page);
    cmbTBS->setEditable(true);
    cmbRdAreaPk = new QComboBox(page);
    cmbRdAreaPk->setEditable(true);
    form->addRow(kAreaHeader, cmbTBS);
    form->addRow(QStringLiteral("PRIMARY KEY用RDエリア名"), cmbRdAreaPk);
    for (QComboBox *c : {cmbTBS, cmbRdAreaPk}) {
        connect(c, &QComboBox::currentTextChanged, this, [this] {
            showStorageKind();
            changed();
        });
    }
    return page;
}

QWidget *TfraStorage::buildPartitionPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabPartition"));
    auto *layout = new QVBoxLayout(page);
    auto *column = new QHBoxLayout;
    column->addWidget(new QLabel(QStringLiteral("パーティション列"), page));
    txtPartItem = new QLineEdit(page);
    column->addWidget(txtPartItem, 1);
    btnPartItem = new QPushButton(QStringLiteral("項目一覧"), page);
    column->addWidget(btnPartItem);
    layout->addLayout(column);
    auto *hash = new QHBoxLayout;
    lblHashType = new QLabel(QStringLiteral("関数"), page);
    cmbHashType = new QComboBox(page);
    cmbHashType->setEditable(true);
    cmbHashType->addItems(kHashFunctions);
    chkFixHash = new QCheckBox(QStringLiteral("FIX"), page);
    hash->addWidget(lblHashType);
    hash->addWidget(cmbHashType);
    hash->addWidget(chkFixHash);
    hash->addStretch();
    btnPartAdd = new QPushButton(QStringLiteral("追加"), page);
    btnPartDelete = new QPushButton(QStringLiteral("削除"), page);
    hash->addWidget(btnPartAdd);
    hash->addWidget(btnPartDelete);
    layout->addLayout(hash);
    // The area picker reads m_rdAreas when an editor opens, so a later SetRdAreas reaches the grid
    // without refilling it.
    grdPartition = makeGrid(page, {kAreaHeader, QStringLiteral("境界値")});
    grdPartition->setItemDelegateForColumn(
        0, new PickDelegate(grdPartition, [this] { return m_rdAreas; }));
    // The delegate gets the address of m_keepCase rather than its value, so it always sees the
    // current setting.
    grdPartition->setItemDelegateForColumn(1, new BoundaryDelegate(grdPartition, &m_keepCase));
    layout->addWidget(grdPartition, 1);

    connect(txtPartItem, &QLineEdit::textEdited, this, [this] { changed(); });
    connect(btnPartItem, &QPushButton::clicked, this, [this] { partItemExecute(); });
    // The hash function change goes through showStorageKind as well, before marking the frame
    // changed.
    connect(cmbHashType, &QComboBox::currentTextChanged, this, [this] {
        showStorageKind();
        changed();
    });
    connect(chkFixHash, &QCheckBox::toggled, this, [this] { changed(); });
    connect(btnPartAdd, &QPushButton::clicked, this, [this] { partAdd(); });
    connect(btnPartDelete, &QPushButton::clicked, this, [this] { partDelete(); });
    // itemChanged also fires for items set in code; gridEdited returns at once while m_loading is
    // set.
    connect(grdPartition, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem *item) { gridEdited(grdPartition, item->row()); });
    return page;
}

QWidget *TfraStorage::buildKeyRangePage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabKeyRange"));
    auto *layout = new QVBoxLayout(page);
    grdPartKey = makeGrid(page, {kAreaHeader, kConditionHeader});
    grdPartKey->setItemDelegateForColumn(
        0, new PickDelegate(grdPartKey, [this] { return m_rdAreas; }));
    layout->addWidget(grdPartKey);
    connect(grdPartKey, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem *item) { gridEdited(grdPartKey, item->row()); });
    return page;
}

QWidget *TfraStorage::buildMatrixPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabMatrix"));
    auto *layout = new QVBoxLayout(page);
    auto *dimensions = new QHBoxLayout;

    auto *first = new QVBoxLayout;
    first->addWidget(new QLabel(QStringLiteral(" 第１次元分割列"), page));
    // The first dimension always picks from the table's columns, read again each time the list
    // opens.
    cmbMtx1dmField = new PickCombo(page, [this] { return columns(); });
    first->addWidget(cmbMtx1dmField);
    auto *firstButtons = new QHBoxLayout;
    btnMtx1dmAdd = new QPushButton(kDimensionAdd, page);
    btnMtx1dmDelete = new QPushButton(kDimensionDelete, page);
    firstButtons->addWidget(btnMtx1dmAdd);
    firstButtons->addWidget(btnMtx1dmDelete);
    first->addLayout(firstButtons);
    grdMatrix1dim = makeGrid(page, {kConditionHeader});
    first->addWidget(grdMatrix1dim, 1);
    dimensions->addLayout(first);

    auto *second = new QVBoxLayout;
    lblMtx2dm = new QLabel(kMatrix2Caption, page);
    second->addWidget(lblMtx2dm);
    auto *secondField = new QHBoxLayout;
    // Lists the matrix hash functions for a hash matrix and the table's columns otherwise.
    cmbMtx2dmField = new PickCombo(page, [this] { return matrix2Items(); });
    chkMtxHashFix = new QCheckBox(QStringLiteral("FIXハッシュ分割"), page);
    secondField->addWidget(cmbMtx2dmField, 1);
    secondField->addWidget(chkMtxHashFix);
    second->addLayout(secondField);
    auto *secondButtons = new QHBoxLayout;
    btnMtx2dmAdd = new QPushButton(kDimensionAdd, page);
    btnMtx2dmDelete = new QPushButton(kDimensionDelete, page);
    secondButtons->addWidget(btnMtx2dmAdd);
    secondButtons->addWidget(btnMtx2dmDelete);
    second->addLayout(secondButtons);
    grdMatrix2dim = makeGrid(page, {kConditionHeader});
    // The hash columns of a hash matrix are picked from the table's columns.
    grdMatrix2dim->setItemDelegateForColumn(0, new PickDelegate(grdMatrix2dim, [this] {
                                                return StorageKind() == skHashMatrix
                                                           ? columns()
                                                           : QStringList();
                                            }));
    second->addWidget(grdMatrix2dim, 1);
    dimensions->addLayout(second);
    layout->addLayout(dimensions, 1);

    // Only the RD area column is editable; setMatrixRows makes the two condition columns
    // read-only.
    grdMatrixRD = makeGrid(page, {QStringLiteral("第１次元格納条件"), kMatrix2Header, kAreaHeader});
    grdMatrixRD->setItemDelegateForColumn(
        2, new PickDelegate(grdMatrixRD, [this] { return m_rdAreas; }));
    layout->addWidget(grdMatrixRD, 1);

    for (QComboBox *c : {cmbMtx1dmField, cmbMtx2dmField})
        connect(c, &QComboBox::currentTextChanged, this, [this] { changed(); });
    connect(chkMtxHashFix, &QCheckBox::toggled, this, [this] { changed(); });
    // Each grid is captured so that one slot serves both dimensions.
    for (QTableWidget *grid : {grdMatrix1dim, grdMatrix2dim}) {
        connect(grid, &QTableWidget::itemChanged, this,
                [this, grid](QTableWidgetItem *item) { dimensionEdited(grid, item->row()); });
    }
    connect(btnMtx1dmAdd, &QPushButton::clicked, this, [this] { dimensionAdd(grdMatrix1dim); });
    connect(btnMtx2dmAdd, &QPushButton::clicked, this, [this] { dimensionAdd(grdMatrix2dim); });
    connect(btnMtx1dmDelete, &QPushButton::clicked, this,
            [this] { dimensionDelete(grdMatrix1dim); });
    connect(btnMtx2dmDelete, &QPushButton::clicked, this,
            [this] { dimensionDelete(grdMatrix2dim); });
    // Editing an area in the matrix RD grid only marks the frame changed; it never rebuilds the
    // grid.
    connect(grdMatrixRD, &QTableWidget::itemChanged, this, [this] { changed(); });
    return page;
}

QWidget *TfraStorage::buildCommon()
{
    auto *common = new QWidget(this);
    auto *form = new QFormLayout(common);
    form->setContentsMargins(0, 0, 0, 0);
    chkInsertOnly = new QCheckBox(QStringLiteral("更新不可"), common);
    txtPctFree = new QLineEdit(common);
    txtPctUsed = new QLineEdit(common);
    chkSegmentReuse = new QCheckBox(QStringLiteral("空き領域を再利用する"), common);
    txtSegmentReuse = new QLineEdit(common);
    auto *segment = new QHBoxLayout;
    segment->addWidget(chkSegmentReuse);
    segment->addWidget(new QLabel(QStringLiteral("ｾｸﾞﾒﾝﾄの上限"), common));
    segment->addWidget(txtSegmentReuse, 1);
    auto *lock = new QGroupBox(QStringLiteral("排他資源単位"), common);
    auto *lockLayout = new QHBoxLayout(lock);
    rdoRockRow = new QRadioButton(QStringLiteral("行"), lock);
    rdoRockPage = new QRadioButton(QStringLiteral("ページ"), lock);
    rdoRockNone = new QRadioButton(QStringLiteral("排他しない"), lock);
    for (QRadioButton *r : {rdoRockRow, rdoRockPage, rdoRockNone})
        lockLayout->addWidget(r);
    form->addRow(QString(), chkInsertOnly);
    form->addRow(QStringLiteral("未使用領域の空き比率"), txtPctFree);
    form->addRow(QStringLiteral("ｾｸﾞﾒﾝﾄ内の空きﾍﾟｰｼﾞ比率"), txtPctUsed);
    form->addRow(segment);
    form->addRow(lock);
    for (QLineEdit *e : {txtPctFree, txtPctUsed, txtSegmentReuse})
        connect(e, &QLineEdit::textEdited, this, [this] { changed(); });
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{
             chkInsertOnly, chkSegmentReuse, rdoRockRow, rdoRockPage, rdoRockNone})
        connect(b, &QAbstractButton::toggled, this, [this] { changed(); });
    // The segment limit can be edited only while reuse is checked; SetStorage sets the same state
    // directly.
    connect(chkSegmentReuse, &QCheckBox::toggled, txtSegmentReuse, &QLineEdit::setEnabled);
    return common;
}

// Until a source is set, columns() is empty, so the column pickers fall back to plain text
// editors.
void TfraStorage::SetColumnSource(std::function<QStringList()> columns)
{
    m_columns = std::move(columns);
}

// Affects boundary editors opened after this call; an editor already open keeps its behaviour.
void TfraStorage::SetKeepCase(bool keepCase)
{
    m_keepCase = keepCase;
}

// Both area combos are refilled with the typed text kept and their signals blocked, so a new list
// never counts as an edit.
void TfraStorage::SetRdAreas(const QStringList &areas)
{
    m_rdAreas = areas;
    for (QComboBox *c : {cmbTBS, cmbRdAreaPk}) {
        const QString text = c->currentText();
        const QSignalBlocker blocker(c);
        c->clear();
        c->addItems(areas);
        c->setEditText(text);
    }
}

QStringList TfraStorage::columns() const
{
    return m_columns ? m_columns() : QStringList();
}

QStringList TfraStorage::matrix2Items() const
{
    return StorageKind() == skHashMatrix ? kMatrixHashFunctions : columns();
}

// The kind is the combo's index; SetStorage turns an unknown kind into index 0.
int TfraStorage::StorageKind() const
{
    return cmbStorageType->currentIndex();
}

// Every widget signal handler goes through here, so nothing written while loading reaches
// listeners.
void TfraStorage::changed()
{
    if (!m_loading)
        emit Changed();
}

// The previous m_loading is saved and put back, so a call made while another load is running does
// not end that load early.
void TfraStorage::SetStorage(const TableStorage &s)
{
    const bool loading = m_loading;
    m_loading = true;
    const bool knownKind = s.Kind >= 0 && s.Kind < StorageKindTexts().size();
    // Selecting the index raises currentIndexChanged, which runs showStorageKind; its changed call
    // is suppressed by m_loading.
    cmbStorageType->setCurrentIndex(knownKind ? s.Kind : 0);
    cmbTBS->setCurrentText(s.RdArea);
    cmbRdAreaPk->setCurrentText(s.RdAreaPk);
    txtPctFree->setText(s.PctFree);
    txtPctUsed->setText(s.PctUsed);
    chkInsertOnly->setChecked(s.InsertOnly);
    chkSegmentReuse->setChecked(s.SegmentReuse);
    txtSegmentReuse->setText(s.SegmentReuseSize);
    txtSegmentReuse->setEnabled(s.SegmentReuse);
    (s.LockUnit == luPage   ? rdoRockPage
     : s.LockUnit == luNone ? rdoRockNone
                            : rdoRockRow)
        ->setChecked(true);
    txtPartItem->setText(s.PartitionColumn);
    cmbHashType->setCurrentText(s.HashFunction);
    chkFixHash->setChecked(s.FixHash);
    const std::pair<QTableWidget *, const QList<QStringList> *> grids[] = {
        {grdPartition, &s.Partitions}, {grdPartKey, &s.KeyRanges}};
    for (const auto &[grid, rows] : grids) {
        grid->setRowCount(0);
        // Clearing to zero first drops the old items; the extra row is the empty entry row.
        // value(c) gives an empty cell for a row with fewer than two values.
        grid->setRowCount(int(rows->size()) + 1);
        for (int r = 0; r < rows->size(); ++r) {
            for (int c = 0; c < 2; ++c)
                grid->setItem(r, c, new QTableWidgetItem((*rows)[r].value(c)));
        }
    }
    cmbMtx1dmField->setCurrentText(s.Matrix1Column);
    cmbMtx2dmField->setCurrentText(s.Matrix2Column);
    chkMtxHashFix->setChecked(s.MatrixHashFix);
    setDimensionRows(grdMatrix1dim, s.Matrix1Values);
    setDimensionRows(grdMatrix2dim, s.Matrix2Values);
    // The matrix RD rows are built from the dimension values just loaded, with no previous rows,
    // and the stored areas are then assigned by position; a row with no stored area gets an empty
    // one.
    QList<MatrixRdRow> cells =
        RebuildMatrixRdRows({}, columnTexts(grdMatrix1dim, 0), columnTexts(grdMatrix2dim, 0));
    for (int i = 0; i < cells.size(); ++i)
        cells[i].RdArea = s.MatrixRdAreas.value(i);
    setMatrixRows(cells);
    showStorageKind();
    m_loading = loading;
    // The snapshot is taken from the widgets after loading, so the normalisations made here (entry
    // rows, the default hash) do not count as changes later.
    m_snapshot = Storage();
}

TableStorage TfraStorage::Storage() const
{
    TableStorage s;
    s.Kind = StorageKind();
    s.RdArea = cmbTBS->currentText().trimmed();
    s.RdAreaPk = cmbRdAreaPk->currentText().trimmed();
    s.PctFree = txtPctFree->text().trimmed();
    s.PctUsed = txtPctUsed->text().trimmed();
    s.InsertOnly = chkInsertOnly->isChecked();
    s.SegmentReuse = chkSegmentReuse->isChecked();
    s.SegmentReuseSize = txtSegmentReuse->text().trimmed();
    // Row is the lock unit whenever neither page nor none is checked.
    s.LockUnit = rdoRockPage->isChecked() ? luPage : rdoRockNone->isChecked() ? luNone : luRow;
    s.PartitionColumn = txtPartItem->text();
    s.HashFunction = cmbHashType->currentText().trimmed();
    s.FixHash = chkFixHash->isChecked();
    auto rows = [](const QTableWidget *grid) {
        QList<QStringList> out;
        // r + 1 < rowCount leaves out the last row, the entry row: a grid of 3 rows yields 2
        // partitions. The dimension lists below come from columnTexts and so keep every row.
        for (int r = 0; r + 1 < grid->rowCount(); ++r)
            out.append({cellText(grid, r, 0), cellText(grid, r, 1)});
        return out;
    };
    s.Partitions = rows(grdPartition);
    s.KeyRanges = rows(grdPartKey);
    s.Matrix1Column = cmbMtx1dmField->currentText().trimmed();
    s.Matrix2Column = cmbMtx2dmField->currentText().trimmed();
    s.Matrix1Values = columnTexts(grdMatrix1dim, 0);
    s.Matrix2Values = columnTexts(grdMatrix2dim, 0);
    s.MatrixRdAreas = columnTexts(grdMatrixRD, 2);
    s.MatrixHashFix = chkMtxHashFix->isChecked();
    return s;
}

bool TfraStorage::StorageChanged() const
{
    return StorageDiffers(m_snapshot, Storage());
}

// Any kind not listed, the RD area kind among them, shows the area page. For the hash kind the
// boundary column is hidden.
void TfraStorage::showStorageKind()
{
    const int kind = StorageKind();
    switch (kind) {
    case skKeyRange:
        pagStorage->setCurrentWidget(tabKeyRange);
        break;
    case skBoundary:
    case skHash:
        pagStorage->setCurrentWidget(tabPartition);
        break;
    case skMatrix:
    case skHashMatrix:
        pagStorage->setCurrentWidget(tabMatrix);
        break;
    default:
        pagStorage->setCurrentWidget(tabArea);
        break;
    }
    const bool hash = kind == skHash;
    lblHashType->setVisible(hash);
    cmbHashType->setVisible(hash);
    chkFixHash->setVisible(hash);
    grdPartition->setColumnHidden(1, hash);
    if (hash && cmbHashType->currentText().isEmpty())
        cmbHashType->setCurrentText(kDefaultHash);
    if (kind == skMatrix) {
        lblMtx2dm->setText(kMatrix2Caption);
        grdMatrix2dim->setHorizontalHeaderLabels({kConditionHeader});
        grdMatrixRD->horizontalHeaderItem(1)->setText(kMatrix2Header);
        chkMtxHashFix->setVisible(false);
        const QString text = cmbMtx2dmField->currentText();
        // A function name carried over from a hash matrix is cleared, since it is no column:
        // "HASH6" (5 characters) is cleared, while "HASH" (4) or "HASHA1" (6) is kept.
        if (text.size() == 5 && text.contains(QLatin1StringView("HASH")))
            cmbMtx2dmField->setCurrentText(QString());
    } else if (kind == skHashMatrix) {
        lblMtx2dm->setText(kHashCaption);
        grdMatrix2dim->setHorizontalHeaderLabels({kHashColumnHeader});
        grdMatrixRD->horizontalHeaderItem(1)->setText(kHashColumnHeader);
        chkMtxHashFix->setVisible(true);
        if (cmbMtx2dmField->currentText().trimmed().isEmpty())
            cmbMtx2dmField->setCurrentText(kDefaultHash);
    }
    // The cast holds because buildMatrixPage creates cmbMtx2dmField as a PickCombo; the refill
    // makes its list match the kind just shown.
    static_cast<PickCombo *>(cmbMtx2dmField)->Refill();
    // Repaints the grid so the column hidden or shown just above is drawn at once.
    grdPartition->viewport()->update();
}

void TfraStorage::partItemExecute()
{
    const QStringList all = columns();
    // The typed list is matched against the table's columns before it is offered as the dialog's
    // current choice.
    const QStringList before = ColumnsNamedBy(all, SplitColumnList(txtPartItem->text()));
    TfrmColumnChooser dialog(all, before, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList after = dialog.Chosen();
    // A cancelled dialog or an unchanged choice leaves the text and the changed state as they
    // were.
    if (after == before)
        return;
    txtPartItem->setText(JoinColumnList(after));
    changed();
}

void TfraStorage::partAdd()
{
    // Inserts above the current row, or at the top when there is none (currentRow -1 gives 0).
    const int row = qMax(0, grdPartition->currentRow());
    grdPartition->insertRow(row);
    grdPartition->setCurrentCell(row, qMax(0, grdPartition->currentColumn()));
    changed();
}

void TfraStorage::partDelete()
{
    const int row = grdPartition->currentRow();
    // Nothing happens without a current row, and the last remaining row is never removed.
    if (row < 0 || grdPartition->rowCount() <= 1)
        return;
    grdPartition->removeRow(row);
    changed();
}

void TfraStorage::gridEdited(QTableWidget *grid, int row)
{
    if (m_loading)
        return;
    const int last = grid->rowCount() - 1;
    // Only filling the entry row grows the grid. A partition row needs any one cell, and a missing
    // boundary becomes MAXVALUE; a key range row needs both its area and its condition.
    if (row == last) {
        const bool area = !cellText(grid, last, 0).trimmed().isEmpty();
        const bool second = !cellText(grid, last, 1).trimmed().isEmpty();
        // Set so the insert and the MAXVALUE item do not re-enter this handler through
        // itemChanged.
        m_loading = true;
        if (grid == grdPartition && (area || second)) {
            // The last partition takes the rest of the values.
            if (!second)
                grid->setItem(last, 1, new QTableWidgetItem(QStringLiteral("MAXVALUE")));
            grid->insertRow(last + 1);
        } else if (grid == grdPartKey && area && second) {
            grid->insertRow(last + 1);
        }
        m_loading = false;
    }
    changed();
}

void TfraStorage::setDimensionRows(QTableWidget *grid, const QStringList &values)
{
    const bool loading = m_loading;
    m_loading = true;
    QStringList rows = values;
    // Ensures exactly one empty row at the end: {"10","20"} gives 3 rows, while {"10",""} and {}
    // give 2 and 1.
    if (rows.isEmpty() || !rows.last().trimmed().isEmpty())
        rows.append(QString());
    grid->setRowCount(0);
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        grid->setItem(r, 0, new QTableWidgetItem(rows[r]));
    m_loading = loading;
}

void TfraStorage::dimensionEdited(QTableWidget *grid, int row)
{
    if (m_loading)
        return;
    const int last = grid->rowCount() - 1;
    // Filling the entry row appends a new one with an empty item, so later reads find an item in
    // every row.
    if (row == last && !cellText(grid, last, 0).trimmed().isEmpty()) {
        m_loading = true;
        grid->insertRow(last + 1);
        grid->setItem(last + 1, 0, new QTableWidgetItem);
        m_loading = false;
    }
    // Each dimension edit rebuilds the matrix RD grid from both dimensions' current values.
    RebuildMatrixRD();
    changed();
}

void TfraStorage::dimensionAdd(QTableWidget *grid)
{
    // The RD grid is not rebuilt for the new empty row; that follows on the next edit, delete or
    // focus leave.
    const int row = qMax(0, grid->currentRow());
    m_loading = true;
    grid->insertRow(row);
    grid->setItem(row, 0, new QTableWidgetItem);
    m_loading = false;
    grid->setCurrentCell(row, 0);
    changed();
}

void TfraStorage::dimensionDelete(QTableWidget *grid)
{
    const int row = grid->currentRow();
    // At least one row is always kept.
    if (row < 0 || grid->rowCount() < 2)
        return;
    grid->removeRow(row);
    RebuildMatrixRD();
    changed();
}

void TfraStorage::dimensionLeft(QTableWidget *grid)
{
    const QStringList rows = columnTexts(grid, 0);
    // The grid is rewritten only when compacting changes the row count.
    const QStringList kept = CompactDimensionRows(rows);
    if (kept.size() != rows.size()) {
        const bool loading = m_loading;
        m_loading = true;
        grid->setRowCount(0);
        grid->setRowCount(int(kept.size()));
        for (int r = 0; r < kept.size(); ++r)
            grid->setItem(r, 0, new QTableWidgetItem(kept[r]));
        m_loading = loading;
    }
    RebuildMatrixRD();
    // Focus leaving a grid is not an edit in itself, so Changed is sent only when the storage now
    // differs from the snapshot.
    if (StorageChanged())
        changed();
}

QList<MatrixRdRow> TfraStorage::matrixRows() const
{
    QList<MatrixRdRow> rows;
    for (int r = 0; r < grdMatrixRD->rowCount(); ++r) {
        // The area is read trimmed; the two condition values are taken as written.
        rows.append({cellText(grdMatrixRD, r, 0), cellText(grdMatrixRD, r, 1),
                     cellText(grdMatrixRD, r, 2).trimmed()});
    }
    return rows;
}

void TfraStorage::setMatrixRows(const QList<MatrixRdRow> &rows)
{
    const bool loading = m_loading;
    m_loading = true;
    grdMatrixRD->setRowCount(0);
    grdMatrixRD->setRowCount(int(rows.size()));
    // The two condition columns get the button colour and no editable flag, so only the area
    // column takes input.
    const QBrush face = palette().button();
    for (int r = 0; r < rows.size(); ++r) {
        const QString values[] = {rows[r].Value1, rows[r].Value2};
        for (int c = 0; c < 2; ++c) {
            auto *item = new QTableWidgetItem(values[c]);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setBackground(face);
            grdMatrixRD->setItem(r, c, item);
        }
        grdMatrixRD->setItem(r, 2, new QTableWidgetItem(rows[r].RdArea));
    }
    m_loading = loading;
}

void TfraStorage::RebuildMatrixRD()
{
    // The current RD rows are passed together with both dimensions' values, the entry rows
    // included.
    setMatrixRows(RebuildMatrixRdRows(matrixRows(), columnTexts(grdMatrix1dim, 0),
                                      columnTexts(grdMatrix2dim, 0)));
}
