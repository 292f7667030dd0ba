/*
 * Implements the report definition window: the tab bar lists the saved definition files, and the
 * form and three item grids edit the selected one. LoadTabs rebuilds the tabs and loadTab fills
 * the fields. Both fill under m_filling, so their own widget changes never mark the definition as
 * changed; user edits reach markChanged and gridEdited instead. Leaving a tab, adding a definition
 * or closing first goes through mayLeave, which may save through Register. Register checks the
 * definition, writes it under its trimmed name, removes the earlier file when the new name puts it
 * elsewhere, and reloads the tabs.
 */
#include "reports/fxlssetup.h"

#include "base/globals.h"
#include "base/ludoc.h"
#include "base/luregistry.h"
#include "base/startup.h"
#include "components/luplacement.h"
#include "components/lusub.h"
#include "platform/folders.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace reports;

namespace {

const QString kCaption = QStringLiteral("レポート定義");
const QString kAskSave = QStringLiteral("情報が変更されています。保存しますか？");
const QString kAskDelete = QStringLiteral("この%1を削除しますか？");
const QString kDefinitionWord = QStringLiteral("Excel定義");
const QString kAskReplace = QStringLiteral("%1 は既に存在します。置き換えますか？");
const QString kCannotDelete = QStringLiteral("%1 を削除できません。");
const QString kCannotWrite = QStringLiteral("%1 を書き込めません。(%2)");
const QString kChooseForm = QStringLiteral("フォームファイルの選択");
const QString kAllFiles = QStringLiteral("すべてのファイル(*.*)");
const QString kRegistryKey = QStringLiteral("GUI\\XLSSETUP");
// Shared by restoreGeometry and saveGeometry, so the window placement and the grid column widths
// sit under the same registry key.
const TluPlacement kPlacement{.Key = kRegistryKey,
                              .Size = {820, 560},
                              .Position = TluPlacement::Place::Kept,
                              .EveryState = true};
// The order matters: CurrentDefinition stores the selected index as OutputType, and loadTab shows
// a stored 1 as the second entry and any other value as the first.
const QStringList kOutputTypes{QStringLiteral("別ファイル"), QStringLiteral("別シート")};

// Column indices of each grid; gcItem holds a QComboBox cell widget rather than a
// QTableWidgetItem.
enum GridColumn { gcRow = 0, gcCol = 1, gcItem = 2 };

// A function-local static, so a chooser set through SetFileChooser applies to every dialog; while
// it is empty, chooseFile opens the standard file dialog.
TfrmXLSSetup::FileChooser &fileChooser()
{
    static TfrmXLSSetup::FileChooser chooser;
    return chooser;
}

// The folder definitions are written to; chooseFile also opens here and keeps forms found here by
// their bare file name.
QString xlsdefDir()
{
    return platform::resolveEntry(CommonDataDir, QString::fromLatin1(kDocDirXlsDef));
}

// The file a definition of that name is written to.
QString fileFor(const QString &name)
{
    // The name is trimmed, so " A " and "A" map to the same file.
    return platform::fileInDir(xlsdefDir(), name.trimmed() + QString::fromLatin1(kDefExtension));
}

// Compares canonical paths, which exist only for existing entries; a path that does not exist yet
// never matches, so Register treats a target not yet written as a different file.
bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

// Prefix of the registry values for a grid's column widths; the column index is appended, e.g.
// "BODY1" + "2" gives "BODY12" for the third column of detail area 1.
QString gridKey(ReportArea area)
{
    switch (area) {
    case ReportArea::Header:
        return QStringLiteral("HEADER");
    case ReportArea::Body:
        return QStringLiteral("BODY1");
    case ReportArea::Body2:
        return QStringLiteral("BODY2");
    }
    return {};
}

// Same order as the group boxes built in buildUi, which index this array by position.
const ReportArea kAreas[] = {ReportArea::Header, ReportArea::Body, ReportArea::Body2};

} // namespace

// The tabs stay empty until LoadTabs is called; only the widgets and the saved placement are set
// up here.
TfrmXLSSetup::TfrmXLSSetup(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmXLSSetup"));
    setWindowTitle(kCaption);
    setModal(true);
    buildUi();
    restoreGeometry();
}

TfrmXLSSetup::~TfrmXLSSetup() = default;

// Replaces the chooser for every instance, since it is stored in the shared static.
void TfrmXLSSetup::SetFileChooser(FileChooser chooser)
{
    fileChooser() = std::move(chooser);
}

void TfrmXLSSetup::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    tabXls = new QTabBar(this);
    tabXls->setObjectName(QStringLiteral("tabXls"));
    tabXls->setExpanding(false);
    layout->addWidget(tabXls);

    auto *form = new QFormLayout;
    cmbType = new QComboBox(this);
    cmbType->setObjectName(QStringLiteral("cmbType"));
    // The type code is kept as item data because updateButtons and addGridRow read it through
    // currentData, while CurrentDefinition stores the visible text.
    for (int type : OfferedTypes())
        cmbType->addItem(ItemLabel(type), type);
    form->addRow(QStringLiteral("定義タイプ"), cmbType);
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    form->addRow(QStringLiteral("Excel定義名"), txtName);
    auto *fileRow = new QHBoxLayout;
    txtFile = new QLineEdit(this);
    txtFile->setObjectName(QStringLiteral("txtFile"));
    btnFile = new QToolButton(this);
    btnFile->setObjectName(QStringLiteral("btnFile"));
    btnFile->setText(QStringLiteral("..."));
    fileRow->addWidget(txtFile, 1);
    fileRow->addWidget(btnFile);
    form->addRow(QStringLiteral("フォームファイル"), fileRow);
    auto *bodyRow = new QHBoxLayout;
    txtBodyTop = new QLineEdit(this);
    txtBodyTop->setObjectName(QStringLiteral("txtBodyTop"));
    txtBodyCount = new QLineEdit(this);
    txtBodyCount->setObjectName(QStringLiteral("txtBodyCount"));
    // Only whole numbers from 0 to 1048576 are accepted; an empty field still passes and reads
    // back as 0 through toInt.
    for (QLineEdit *e : {txtBodyTop, txtBodyCount})
        e->setValidator(new QIntValidator(0, 1048576, e));
    bodyRow->addWidget(new QLabel(QStringLiteral("明細開始行"), this));
    bodyRow->addWidget(txtBodyTop);
    bodyRow->addWidget(new QLabel(QStringLiteral("明細件数"), this));
    bodyRow->addWidget(txtBodyCount);
    form->addRow(QString(), bodyRow);
    cmbOutputType = new QComboBox(this);
    cmbOutputType->setObjectName(QStringLiteral("cmbOutputType"));
    cmbOutputType->addItems(kOutputTypes);
    form->addRow(QStringLiteral("出力形式"), cmbOutputType);
    layout->addLayout(form);

    auto *grids = new QHBoxLayout;
    const char *titles[] = {"ヘッダー", "明細1", "明細2"};
    const char *names[] = {"grdHeader", "grdBody1", "grdBody2"};
    QTableWidget **targets[] = {&grdHeader, &grdBody1, &grdBody2};
    for (int i = 0; i < 3; ++i) {
        auto *box = new QGroupBox(QString::fromUtf8(titles[i]), this);
        auto *boxLayout = new QVBoxLayout(box);
        auto *g = new QTableWidget(0, 3, box);
        g->setObjectName(QString::fromLatin1(names[i]));
        g->setHorizontalHeaderLabels(
            {QStringLiteral("行"), QStringLiteral("桁"), QStringLiteral("表示項目")});
        g->horizontalHeader()->setStretchLastSection(true);
        g->verticalHeader()->hide();
        boxLayout->addWidget(g);
        grids->addWidget(box);
        *targets[i] = g;
        const ReportArea area = kAreas[i];
        // Every item change reports its row; gridEdited ignores it while m_filling is set, so
        // filling the grids in code does not count as an edit.
        connect(g, &QTableWidget::itemChanged, this,
                [this, g, area](QTableWidgetItem *item) { gridEdited(g, area, item->row()); });
    }
    layout->addLayout(grids, 1);

    auto *buttons = new QHBoxLayout;
    btnAdd = new QPushButton(QStringLiteral("追加(&A)"), this);
    btnDelete = new QPushButton(QStringLiteral("削除(&D)"), this);
    btnRevert = new QPushButton(QStringLiteral("戻す(&R)"), this);
    btnRegister = new QPushButton(QStringLiteral("登録(&C)"), this);
    btnClose = new QPushButton(QStringLiteral("閉じる"), this);
    for (QPushButton *b : {btnAdd, btnDelete, btnRevert, btnRegister, btnClose}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // The stretch is inserted before the fifth button, which puts the close button apart at the
    // right.
    buttons->insertStretch(4);
    layout->addLayout(buttons);

    // Register, DeleteDefinition and the tab switch (through mayLeave) can throw ELuError on file
    // failures, so these actions run inside RunGuarded; the close button goes straight to reject.
    connect(btnAdd, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { AddDefinition(); }); });
    connect(btnDelete, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { DeleteDefinition(); }); });
    connect(btnRevert, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { RevertDefinition(); }); });
    connect(btnRegister, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { Register(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnFile, &QToolButton::clicked, this, [this] { RunGuarded([this] { chooseFile(); }); });
    // activated fires only on a user choice, so the setCurrentIndex calls in clearFields and
    // loadTab do not reset the grids.
    connect(cmbType, &QComboBox::activated, this, [this](int index) { typeChosen(index); });
    connect(tabXls, &QTabBar::currentChanged, this,
            [this](int index) { RunGuarded([this, index] { tabClicked(index); }); });
    // textEdited rather than textChanged, so setText during loading leaves m_changed alone.
    for (QLineEdit *e : {txtName, txtFile, txtBodyTop, txtBodyCount})
        connect(e, &QLineEdit::textEdited, this, [this] { markChanged(); });
    connect(cmbOutputType, &QComboBox::activated, this, [this] { markChanged(); });

    auto *next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), this);
    auto *previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), this);
    // Wraps around: with 3 tabs, index 2 moves to (2 + 1) % 3 = 0, and going back from 0 gives (0
    // + 3 - 1) % 3 = 2.
    connect(next, &QShortcut::activated, this, [this] {
        if (tabXls->count() > 0)
            tabXls->setCurrentIndex((tabXls->currentIndex() + 1) % tabXls->count());
    });
    connect(previous, &QShortcut::activated, this, [this] {
        if (tabXls->count() > 0)
            tabXls->setCurrentIndex((tabXls->currentIndex() + tabXls->count() - 1) %
                                    tabXls->count());
    });
    clearFields();
}

QTableWidget *TfrmXLSSetup::grid(ReportArea area) const
{
    return area == ReportArea::Header ? grdHeader : area == ReportArea::Body ? grdBody1 : grdBody2;
}

void TfrmXLSSetup::addGridRow(QTableWidget *g, ReportArea area, const ReportCell &cell)
{
    // Saves and restores the flag instead of clearing it, so a call from resetGrid or loadTab,
    // which already set it, keeps it set.
    const bool filling = std::exchange(m_filling, true);
    const int row = g->rowCount();
    g->insertRow(row);
    g->setItem(row, gcRow,
               new QTableWidgetItem(cell.Item.isEmpty() ? QString() : QString::number(cell.Row)));
    g->setItem(row, gcCol,
               new QTableWidgetItem(cell.Item.isEmpty() ? QString() : QString::number(cell.Col)));
    auto *items = new QComboBox(g);
    items->addItem(QString());
    for (int item : OfferedItems(cmbType->currentData().toInt(), area))
        items->addItem(ItemLabel(item));
    // A cell without an item shows blank row and column fields instead of its 0 values.
    if (!cell.Item.isEmpty()) {
        const QString label = ItemLabel(ItemByCode(cell.Item));
        if (items->findText(label) < 0)
            items->addItem(label); // an item this type no longer offers stays visible
        items->setCurrentText(label);
    }
    g->setCellWidget(row, gcItem, items);
    // The row is looked up when a choice is made, by finding this combo among the row widgets,
    // rather than captured when the row is created.
    connect(items, &QComboBox::activated, this, [this, g, area, items] {
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->cellWidget(r, gcItem) == items)
                gridEdited(g, area, r);
    });
    m_filling = filling;
}

void TfrmXLSSetup::resetGrid(QTableWidget *g, ReportArea area)
{
    const bool filling = std::exchange(m_filling, true);
    g->setRowCount(0);
    addGridRow(g, area);
    // Without a chosen type the grid stays enabled; with one, it is disabled when that type offers
    // no items for the area.
    const bool offered = cmbType->currentIndex() < 0 ||
                         !OfferedItems(cmbType->currentData().toInt(), area).isEmpty();
    g->setEnabled(offered);
    m_filling = filling;
}

void TfrmXLSSetup::gridEdited(QTableWidget *g, ReportArea area, int row)
{
    if (m_filling)
        return;
    markChanged();
    // Editing the last row appends a new blank one, so each grid always ends with an empty row:
    // editing row 0 of a one-row grid makes two rows.
    if (row == g->rowCount() - 1)
        addGridRow(g, area);
}

QList<ReportCell> TfrmXLSSetup::gridCells(QTableWidget *g) const
{
    QList<ReportCell> cells;
    // Every row becomes a cell, the trailing blank one too, with an empty Item; row or column text
    // that is not a number reads as 0.
    for (int r = 0; r < g->rowCount(); ++r) {
        const auto *items = qobject_cast<QComboBox *>(g->cellWidget(r, gcItem));
        const QString label = items ? items->currentText() : QString();
        ReportCell c;
        if (!label.isEmpty())
            c.Item = ItemCode(ItemByLabel(label));
        c.Row = g->item(r, gcRow) ? g->item(r, gcRow)->text().trimmed().toInt() : 0;
        c.Col = g->item(r, gcCol) ? g->item(r, gcCol)->text().trimmed().toInt() : 0;
        cells << c;
    }
    return cells;
}

ReportDefinition TfrmXLSSetup::CurrentDefinition() const
{
    ReportDefinition d;
    // The type is stored by its visible text, "" while none is selected; loadTab finds it again by
    // the same text.
    d.Type = cmbType->currentIndex() < 0 ? QString() : cmbType->currentText();
    d.XlsFile = txtFile->text().trimmed();
    d.BodyTop = txtBodyTop->text().trimmed().toInt();
    d.BodyCount = txtBodyCount->text().trimmed().toInt();
    // The object list type always stores output type 0, whatever the disabled combo shows.
    d.OutputType = d.TypeItem() == riTypeObjectList ? 0 : cmbOutputType->currentIndex();
    d.Header = gridCells(grdHeader);
    d.Body = gridCells(grdBody1);
    d.Body2 = gridCells(grdBody2);
    return d;
}

void TfrmXLSSetup::clearFields()
{
    const bool filling = std::exchange(m_filling, true);
    cmbType->setCurrentIndex(-1);
    txtName->clear();
    txtFile->clear();
    txtBodyTop->setText(QStringLiteral("0"));
    txtBodyCount->setText(QStringLiteral("0"));
    cmbOutputType->setCurrentIndex(0);
    for (ReportArea area : kAreas)
        resetGrid(grid(area), area);
    // Clearing the loaded name together with m_changed leaves Delete disabled until a definition
    // is loaded.
    m_loadedName.clear();
    m_changed = false;
    m_filling = filling;
    updateButtons();
}

void TfrmXLSSetup::LoadTabs()
{
    const QStringList names = ListReportDefinitions();
    {
        // Signals are blocked so that rebuilding the tabs does not run tabClicked for each one;
        // m_currentTab is then synced and the first tab loaded explicitly. An unsaved new tab is
        // dropped here.
        const QSignalBlocker block(tabXls);
        while (tabXls->count() > 0)
            tabXls->removeTab(0);
        for (const QString &name : names)
            tabXls->addTab(name);
        tabXls->setCurrentIndex(names.isEmpty() ? -1 : 0);
    }
    m_currentTab = tabXls->currentIndex();
    if (m_currentTab >= 0)
        loadTab(m_currentTab);
    else
        clearFields();
}

void TfrmXLSSetup::loadTab(int index)
{
    clearFields();
    const QString name = tabXls->tabText(index);
    // A new tab has no text and so nothing to load; its fields stay cleared.
    if (name.isEmpty())
        return;
    // Set before loading, so after a failed load the fields stay cleared but the name remains
    // known and Delete stays available.
    m_loadedName = name;
    ReportDefinition d;
    try {
        d = LoadReportDefinition(name);
    } catch (const ELuError &) {
        ShowCurrentException();
        updateButtons();
        return;
    }
    const bool filling = std::exchange(m_filling, true);
    // -1 when the stored type text is not among the offered types; the type combo then stays
    // empty.
    const int type = cmbType->findText(d.Type);
    cmbType->setCurrentIndex(type);
    txtName->setText(name);
    txtFile->setText(d.XlsFile);
    txtBodyTop->setText(QString::number(d.BodyTop));
    txtBodyCount->setText(QString::number(d.BodyCount));
    cmbOutputType->setCurrentIndex(d.OutputType == 1 ? 1 : 0);
    const std::pair<ReportArea, const QList<ReportCell> *> grids[] = {
        {ReportArea::Header, &d.Header},
        {ReportArea::Body, &d.Body},
        {ReportArea::Body2, &d.Body2}};
    for (const auto &[area, cells] : grids) {
        QTableWidget *g = grid(area);
        g->setRowCount(0);
        for (const ReportCell &c : *cells)
            addGridRow(g, area, c);
        addGridRow(g, area);
        // A grid that holds stored cells stays enabled even when the type offers no items for its
        // area, so those cells remain editable.
        g->setEnabled(type < 0 || !OfferedItems(cmbType->currentData().toInt(), area).isEmpty() ||
                      !cells->isEmpty());
    }
    m_filling = filling;
    m_changed = false;
    updateButtons();
}

void TfrmXLSSetup::typeChosen(int index)
{
    // Ignored while filling; changing the type resets all three grids because the items offered
    // depend on the type.
    if (m_filling || index < 0)
        return;
    const bool filling = std::exchange(m_filling, true);
    for (ReportArea area : kAreas)
        resetGrid(grid(area), area);
    m_filling = filling;
    // A name is proposed only when the field is empty, from the type text and the names of the
    // existing tabs.
    if (txtName->text().trimmed().isEmpty()) {
        QStringList names;
        for (int i = 0; i < tabXls->count(); ++i)
            names << tabXls->tabText(i);
        txtName->setText(ProposeName(cmbType->currentText(), names));
    }
    markChanged();
}

void TfrmXLSSetup::markChanged()
{
    if (m_filling)
        return;
    m_changed = true;
    updateButtons();
}

void TfrmXLSSetup::updateButtons()
{
    // Output type is disabled with no type selected or for the object list type, matching
    // CurrentDefinition, which then stores 0.
    const bool objectList =
        cmbType->currentIndex() >= 0 && cmbType->currentData().toInt() == riTypeObjectList;
    cmbOutputType->setEnabled(cmbType->currentIndex() >= 0 && !objectList);
    // Delete needs a loaded, unchanged definition, the same test DeleteDefinition repeats; Revert
    // and Register only need a selected tab.
    btnDelete->setEnabled(!m_changed && !m_loadedName.isEmpty());
    btnRevert->setEnabled(tabXls->currentIndex() >= 0);
    btnRegister->setEnabled(tabXls->currentIndex() >= 0);
}

bool TfrmXLSSetup::mayLeave()
{
    if (!m_changed)
        return true;
    const int answer = ShowMsg(kAskSave, mfYesNoCancel | mfIconQuestion);
    if (answer == mrCancel)
        return false;
    // Yes returns the result of Register, so a definition refused by its checks keeps the user on
    // the current tab; No discards the edits by clearing m_changed.
    if (answer == mrYes)
        return Register();
    m_changed = false;
    return true;
}

void TfrmXLSSetup::tabClicked(int index)
{
    if (index == m_currentTab)
        return;
    if (!mayLeave()) {
        // The tab bar is moved back with signals blocked, so this switch does not run tabClicked
        // again.
        const QSignalBlocker block(tabXls);
        tabXls->setCurrentIndex(m_currentTab);
        return;
    }
    // A new tab that was never written goes when it is left.
    if (m_currentTab >= 0 && m_currentTab < tabXls->count() &&
        tabXls->tabText(m_currentTab).isEmpty() && index != m_currentTab) {
        const QSignalBlocker block(tabXls);
        tabXls->removeTab(m_currentTab);
        // The removed tab sat before the target, so the target moved down one place: leaving a new
        // tab at 1 for tab 3 selects index 2.
        if (index > m_currentTab)
            --index;
        tabXls->setCurrentIndex(index);
    }
    m_currentTab = index;
    if (index >= 0)
        loadTab(index);
}

bool TfrmXLSSetup::Register()
{
    const ReportDefinition d = CurrentDefinition();
    const QString name = txtName->text().trimmed();
    const DefinitionProblem problem = CheckReportDefinition(d, name);
    if (problem.Where != DefinitionProblem::None) {
        ShowMsg(problem.Message, mfOk | mfIconWarning);
        switch (problem.Where) {
        case DefinitionProblem::Type:
            cmbType->setFocus();
            break;
        case DefinitionProblem::Name:
            txtName->setFocus();
            break;
        case DefinitionProblem::BodyTop:
            (d.BodyTop <= 0 ? txtBodyTop : txtBodyCount)->setFocus();
            break;
        case DefinitionProblem::Grid: {
            QTableWidget *g = grid(problem.Area);
            g->setFocus();
            // Puts the cursor on the cell the check reported.
            g->setCurrentCell(problem.GridRow, problem.GridColumn);
            break;
        }
        case DefinitionProblem::None:
            break;
        }
        return false;
    }
    const QString target = fileFor(name);
    const QString old = m_loadedName.isEmpty() ? QString() : ReportDefinitionPath(m_loadedName);
    // Rewriting the definition under its loaded name is neither a replacement nor a move, so it is
    // not asked about and its file is not removed.
    const bool sameAsLoaded = !old.isEmpty() && sameFile(old, target);
    // Asks only when another existing file would be overwritten: loaded "A" saved as "B" while B
    // exists asks, and on Yes writes B and then removes A.
    if (QFileInfo::exists(target) && !sameAsLoaded &&
        ShowMsg(kAskReplace.arg(name), mfYesNo | mfIconQuestion | mfDefButton2) != mrYes)
        return false;
    QString error;
    if (!SaveReportDefinition(d, name, &error))
        throw ELuError(kCannotWrite.arg(QDir::toNativeSeparators(target), error));
    // The old file goes only when the definition now lives in another one.
    if (!old.isEmpty() && !sameAsLoaded && QFileInfo::exists(old) && !QFile::remove(old))
        throw ELuError(kCannotDelete.arg(QDir::toNativeSeparators(old)));
    m_changed = false;
    // Rebuilding the tabs selects the first one; the loop then selects the written definition, and
    // since m_changed is already false, tabClicked loads it without asking.
    LoadTabs();
    for (int i = 0; i < tabXls->count(); ++i) {
        if (sameFile(ReportDefinitionPath(tabXls->tabText(i)), target)) {
            tabXls->setCurrentIndex(i);
            break;
        }
    }
    return true;
}

void TfrmXLSSetup::AddDefinition()
{
    if (!mayLeave())
        return;
    // Only one unsaved new tab is kept; a blank one left from before is dropped first.
    if (m_currentTab >= 0 && tabXls->tabText(m_currentTab).isEmpty())
        tabXls->removeTab(m_currentTab);
    // Blocked so that selecting the blank tab does not run tabClicked and loadTab; m_changed is
    // then set so leaving it asks to save.
    const QSignalBlocker block(tabXls);
    m_currentTab = tabXls->addTab(QString());
    tabXls->setCurrentIndex(m_currentTab);
    clearFields();
    m_changed = true;
    updateButtons();
    cmbType->setFocus();
}

void TfrmXLSSetup::DeleteDefinition()
{
    if (m_changed || m_loadedName.isEmpty())
        return;
    // mfDefButton2 makes No the default answer.
    if (ShowMsg(kAskDelete.arg(kDefinitionWord), mfYesNo | mfIconQuestion | mfDefButton2) != mrYes)
        return;
    const QString path = ReportDefinitionPath(m_loadedName);
    if (!QFile::remove(path))
        throw ELuError(kCannotDelete.arg(QDir::toNativeSeparators(path)));
    LoadTabs();
}

void TfrmXLSSetup::RevertDefinition()
{
    if (m_currentTab >= 0)
        loadTab(m_currentTab);
}

void TfrmXLSSetup::chooseFile()
{
    const QString dir = xlsdefDir();
    QString path;
    // Uses the replacement chooser when one is set, otherwise the file dialog filtered to Excel
    // files with an all-files option.
    if (fileChooser())
        path = fileChooser()(this, dir);
    else
        path = QFileDialog::getOpenFileName(this, kChooseForm, dir,
                                            ExcelFileFilter() + QStringLiteral(";;") + kAllFiles);
    if (path.isEmpty())
        return;
    // A form in the xlsdef folder is kept by its bare name, so definitions move with it.
    const QFileInfo chosen(path);
    // E.g. choosing form.xlsx inside the definition folder stores "form.xlsx"; a file elsewhere
    // keeps its full native path.
    txtFile->setText(sameFile(chosen.absolutePath(), dir) ? chosen.fileName()
                                                          : QDir::toNativeSeparators(path));
    markChanged();
}

void TfrmXLSSetup::reject()
{
    // Both the close button and Escape end here; placement and widths are saved only when the
    // window may really close.
    if (!mayLeave())
        return;
    saveGeometry();
    QDialog::reject();
}

void TfrmXLSSetup::restoreGeometry()
{
    // Column widths are read only when the placement was restored and the key opens; a missing
    // value keeps the current width.
    if (!RestorePlacement(this, kPlacement) || !Registry->OpenKey(kRegistryKey, false))
        return;
    for (ReportArea area : kAreas)
        for (int c = 0; c < 3; ++c)
            grid(area)->setColumnWidth(c,
                                       Registry->ReadIntegerDef(gridKey(area) + QString::number(c),
                                                                grid(area)->columnWidth(c)));
    Registry->CloseKey();
}

void TfrmXLSSetup::saveGeometry()
{
    SavePlacement(this, kPlacement);
    // Placement is saved first; the column widths are skipped when there is no registry or its key
    // cannot be opened.
    if (!Registry || !Registry->OpenKey(kRegistryKey, true))
        return;
    for (ReportArea area : kAreas)
        for (int c = 0; c < 3; ++c)
            Registry->WriteInteger(gridKey(area) + QString::number(c), grid(area)->columnWidth(c));
    Registry->CloseKey();
}
