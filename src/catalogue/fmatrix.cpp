/*
 * Builds and shows a cross table for the objects selected in an object list window, and writes
 * table texts to the clipboard or to a workbook file. TfrmMatrix::Reload reads the list's current
 * selection and runs one or two queries per object through SessionCrossSource into a MatrixBuilder
 * for the active tab. showGrid then copies the finished builder into a single QTableWidget that
 * the three tabs share; the grid moves into whichever tab becomes current. The free helpers wrap
 * the save dialog, the write under a wait cursor, and the clipboard separator question.
 * actExcelExecute and actCopyExecute feed them the grid's texts.
 */
#include "catalogue/fmatrix.h"

#include "base/globals.h"
#include "base/mainwindow.h"
#include "base/startup.h"
#include "base/openers.h"
#include "components/luforms.h"
#include "session/dhirdb.h"
#include "catalogue/matrixbook.h"
#include "catalogue/objectkinds.h"
#include "components/lufrozengrid.h"
#include "components/luimages.h"
#include "components/luplacement.h"
#include "components/lusub.h"
#include "platform/xlsx/workbook.h"
#include "platform/folders.h"
#include "session/sessionwork.h"
#include "components/checkmessage.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Registry key and default size used by RestorePlacement in AfterCreate and by SavePlacement in
// BeforeClose.
const TluPlacement kPlacement{.Key = QStringLiteral("GUI\\MATRIX"), .Size = {640, 480}};
const QString kCopyQuestion = QStringLiteral("結果をクリップボードにコピーしますか？");
const QString kCopyComma = QStringLiteral("カンマ区切りにする(非チェック時はタブ区切り)");
const QString kCopied = QStringLiteral("クリップボードに出力しました。");
const QString kWritten = QStringLiteral("ファイルが出力されました。");
// Holds a cell's Tag from the builder, which is the kind number for the icon. The delegate draws
// an icon only when the value is above 0.
constexpr int kTagRole = Qt::UserRole + 1;

// A function-local static, so it exists on first use. While it holds no function,
// ChooseWorkbookFile falls back to the save dialog.
WorkbookFileChooser &fileChooser()
{
    static WorkbookFileChooser chooser;
    return chooser;
}

// Header rows 0 and 1 are drawn turned by 90 degrees; the row header column shows the kind
// icon before the name.
class MatrixDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws in three cases. The row header (column 0, rows 1 and below) gets a 16-px icon and text
    // starting 20 px in. Header rows 0 and 1 (columns 1 and up) get text turned upward. Cell (0,0)
    // and every body cell use the default painting.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const int row = index.row(), column = index.column();
        const QString text = index.data().toString();
        const int tag = index.data(kTagRole).toInt();
        const QRect r = option.rect;
        if (column == 0 && row >= 1) {
            painter->fillRect(r, option.palette.window());
            if (tag > 0)
                KindIcon(tag).paint(painter, QRect(r.left() + 2, r.top(), 16, 16));
            painter->drawText(r.adjusted(20, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
            return;
        }
        if ((row == 0 || row == 1) && column >= 1) {
            painter->fillRect(r, option.palette.window());
            // Row 1 keeps 22 px free at the bottom for the 16-px icon, which starts 19 px above
            // r.bottom(). Row 0 keeps only 2 px.
            const int bottomGap = row == 0 ? 2 : 22;
            if (row == 1 && tag > 0)
                KindIcon(tag).paint(painter, QRect(r.left() + 1, r.bottom() - 20 + 1, 16, 16));
            painter->save();
            // After moving to the cell's bottom-left and rotating by -90 degrees, x runs upward.
            // Drawing at y = ascent puts the top of the text against the cell's left edge plus 2.
            painter->translate(r.left() + 2, r.bottom() - bottomGap);
            painter->rotate(-90);
            painter->drawText(QPoint(0, painter->fontMetrics().ascent()), text);
            painter->restore();
            return;
        }
        QStyledItemDelegate::paint(painter, option, index);
    }
};

} // namespace

// Passing an empty function makes ChooseWorkbookFile show the save dialog again, because it tests
// whether the chooser holds a function.
void SetWorkbookFileChooser(WorkbookFileChooser chooser)
{
    fileChooser() = std::move(chooser);
}

QString ChooseWorkbookFile(QWidget *parent, const QString &proposed)
{
    if (fileChooser())
        return fileChooser()(proposed);
    return QFileDialog::getSaveFileName(parent, QString(), proposed,
                                        ExcelFileFilter() +
                                            QStringLiteral(";;すべてのファイル(*.*)"));
}

// Example: with ExcelDir and ExcelExt both empty and baseName "MATRIX", the proposal is
// DocumentDir/MATRIX.xlsx passed through platform::uniqueFileName. The folder is created only when
// a file was chosen; on cancel the function returns empty and creates nothing.
QString AskWorkbookFile(QWidget *parent, const QString &baseName)
{
    const QString dir = Option.ExcelDir.isEmpty() ? DocumentDir : Option.ExcelDir;
    const QString ext = Option.ExcelExt.isEmpty() ? QStringLiteral(".xlsx") : Option.ExcelExt;
    const QString chosen =
        ChooseWorkbookFile(parent, platform::uniqueFileName(QDir(dir).filePath(baseName + ext)));
    if (!chosen.isEmpty())
        QDir().mkpath(QFileInfo(chosen).absolutePath());
    return chosen;
}

// The inner scope makes the guard restore the cursor and refresh the count before the message box
// opens. If write throws, the guard still runs, but the message and the ExcelDir update are
// skipped as the exception leaves.
void WriteWorkbookFile(const QString &path, const QString &message,
                       const std::function<void()> &write)
{
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        auto restore = qScopeGuard([] {
            QApplication::restoreOverrideCursor();
            if (MainWindow())
                MainWindow()->ShowCount();
        });
        write();
    }
    ShowMsg(message, mfOk | mfIconInformation);
    // The folder is stored with a trailing '/', and AskWorkbookFile proposes it next time.
    Option.ExcelDir = QFileInfo(path).absolutePath() + u'/';
}

// PasteColumn 1 means comma and any other value means tab. With PasteDialog off, the function asks
// nothing and returns true. Otherwise the checkbox starts from PasteColumn, and the answer is
// written back to it.
bool AskClipboardSeparator(QChar &separator)
{
    separator = Option.PasteColumn == 1 ? u',' : u'\t';
    if (!Option.PasteDialog)
        return true;
    QList<TluInputOption> options{{kCopyComma, Option.PasteColumn == 1}};
    if (ShowCheckMessage(kCopyQuestion, mfYesNo | mfIconQuestion, options) != mrYes)
        return false;
    Option.PasteColumn = options[0].Checked ? 1 : 0;
    separator = options[0].Checked ? u',' : u'\t';
    return true;
}

// Rows are taken one at a time with progress so that Escape can stop the copy. format receives
// only the rows taken so far. If format throws, the guard still restores the count and the message
// is skipped.
void CopyGridToClipboard(const QList<QStringList> &rows, const ClipboardFormat &format)
{
    QChar separator;
    if (!AskClipboardSeparator(separator))
        return;
    TluMainWindow *main = MainWindow();
    QList<QStringList> copied;
    {
        auto count = qScopeGuard([main] {
            if (main)
                main->ShowCount();
        });
        // Clears any earlier Escape so that it does not end this copy at its first row.
        ResetEscape();
        for (int r = 0; r < rows.size(); ++r) {
            if (EscapePressed())
                break;
            if (main)
                main->ShowProgress(r + 1, int(rows.size()));
            copied << rows[r];
        }
        QGuiApplication::clipboard()->setText(format(copied, separator));
    }
    ShowMsg(kCopied, mfOk | mfIconInformation);
}

// Builds a toolbar whose output button drops down a menu with two entries. It adds three tabs,
// each with an empty layout, and places one frozen-header grid on the first tab.
TfrmMatrix::TfrmMatrix(QWidget *owner)
    : TluForm(owner)
{
    setObjectName(QStringLiteral("frmMatrix"));
    SetImageKind(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    actReload = bar->addAction(KindIcon(16), QStringLiteral("最新(&R)"));
    btnOutput = new QToolButton(bar);
    btnOutput->setText(QStringLiteral("出力(&O)"));
    btnOutput->setIcon(KindIcon(36));
    btnOutput->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnOutput->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(btnOutput);
    actExcel = menu->addAction(KindIcon(44), QStringLiteral("Excel出力(&E)"));
    actCopy = menu->addAction(KindIcon(21), QStringLiteral("クリップボード出力(&C)"));
    btnOutput->setMenu(menu);
    bar->addWidget(btnOutput);
    actExit = bar->addAction(KindIcon(42), QStringLiteral("終了(&X)"));
    layout->addWidget(bar);

    pagMatrix = new QTabWidget(this);
    for (const char *caption : {"OBJECT＼被参照", "OBJECT＼参照", "項目＼表"}) {
        auto *page = new QWidget;
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        pagMatrix->addTab(page, QString::fromUtf8(caption));
    }
    // Header rows 0-1 and columns 0-1 stay while the cells scroll; the user sizes a column or
    // a row by its line in them.
    auto *grid = new TluFrozenGrid(pagMatrix->widget(0));
    grid->SetFrozen(2, 2);
    // grdMatrix is typed as QTableWidget, but it is this TluFrozenGrid. Every later use goes
    // through the QTableWidget interface.
    grdMatrix = grid;
    grdMatrix->setObjectName(QStringLiteral("grdMatrix"));
    grdMatrix->horizontalHeader()->setDefaultSectionSize(18);
    grdMatrix->verticalHeader()->setDefaultSectionSize(18);
    grdMatrix->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The delegate is owned by the grid, so it goes away with it.
    grdMatrix->setItemDelegate(new MatrixDelegate(grdMatrix));
    pagMatrix->widget(0)->layout()->addWidget(grdMatrix);
    layout->addWidget(pagMatrix, 1);

    connect(actReload, &QAction::triggered, this, [this] { RunGuarded([this] { Reload(); }); });
    connect(actCopy, &QAction::triggered, this,
            [this] { RunGuarded([this] { actCopyExecute(); }); });
    connect(actExcel, &QAction::triggered, this,
            [this] { RunGuarded([this] { actExcelExecute(); }); });
    // When the form sits in an MDI frame, the frame is closed so that the frame and the form go
    // together. Otherwise the form itself closes.
    connect(actExit, &QAction::triggered, this, [this] {
        if (SubWindow())
            SubWindow()->close();
        else
            close();
    });
    // addWidget reparents the one shared grid into the new tab's layout and takes it out of the
    // previous tab. The grid is then rebuilt for the new page.
    connect(pagMatrix, &QTabWidget::currentChanged, this, [this](int index) {
        pagMatrix->widget(index)->layout()->addWidget(grdMatrix);
        RunGuarded([this] { Reload(); });
    });
}

// May return null when no object list window exists; Reload then returns without touching the
// grid.
SessionWindow *TfrmMatrix::list() const
{
    return ObjectList();
}

// Runs once the form is set up: restores size and position, adds the task button, and fills the
// grid for the first tab.
void TfrmMatrix::AfterCreate()
{
    RestorePlacement(this, kPlacement);
    CreateTaskButton();
    RunGuarded([this] { Reload(); });
}

void TfrmMatrix::BeforeClose()
{
    SavePlacement(this, kPlacement);
}

// Any index other than 0 or 1, including -1 when there is no tab, maps to the Fields page.
MatrixPage TfrmMatrix::Page() const
{
    switch (pagMatrix->currentIndex()) {
    case 0:
        return MatrixPage::UsedBy;
    case 1:
        return MatrixPage::Uses;
    default:
        return MatrixPage::Fields;
    }
}

QString TfrmMatrix::PageCaption() const
{
    return pagMatrix->tabText(pagMatrix->currentIndex());
}

// Returns without changing the grid when there is no list or when the session's running work
// refuses another run. The guard is declared before the session work scope, so it runs last: the
// builder is finished and shown only after that scope has ended, including after an exception.
void TfrmMatrix::Reload()
{
    SessionWindow *owner = list();
    if (!owner || RefuseRunUnderWork(&owner->Session(), this))
        return;
    const QString session = owner->Session().Caption();
    setWindowTitle(QStringLiteral("マトリックス表 - ") + session);
    SetTaskCaption(session);
    MatrixBuilder matrix;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Stops repainting while rows are read. The guard turns it back on.
    grdMatrix->setUpdatesEnabled(false);
    TluMainWindow *main = MainWindow();
    // What was read up to an error or Escape is still shown.
    auto finish = qScopeGuard([&] {
        matrix.Finish();
        showGrid(matrix);
        QApplication::restoreOverrideCursor();
        if (main)
            main->ShowCount();
        grdMatrix->setUpdatesEnabled(true);
    });
    SessionCrossSource source(owner->Session());
    const QList<SessionObject> selected = owner->SelectedObjects();
    const MatrixPage page = Page();
    const SessionWorkScope work(&owner->Session(), this);
    ResetEscape();
    for (int i = 0; i < selected.size(); ++i) {
        if (EscapePressed())
            break;
        if (main)
            main->ShowProgress(i + 1, int(selected.size()));
        const SessionObject &s = selected[i];
        // The Fields page adds one builder column per object, made of its columns and the names of
        // its primary-key columns. The other pages add one row per object. An object whose kind
        // gets no query from MatrixObjectQuery is skipped.
        if (page == MatrixPage::Fields) {
            QStringList primaryKey;
            for (const CrossRow &r : source.Rows(PrimaryKeyColumnsQuery(s.schema, s.name)))
                primaryKey << r.Name;
            QList<MatrixColumn> columns;
            for (const CrossRow &r : source.Rows(MatrixColumnQuery(s.kind, s.schema, s.name)))
                columns.append({r.Name, r.Schema, r.KindName});
            matrix.AddFieldColumn(s.schema, s.name, s.kind, columns, primaryKey);
        } else if (const auto query = MatrixObjectQuery(page, s.kind, s.schema, s.name)) {
            matrix.AddObjectRow(s.name, s.kind, s.schema, source.Rows(*query));
        }
    }
}

// Row heights and column widths start at 18 px and grow to fit their header texts. Example: a
// row-0 text 100 px wide makes row 0 106 px high, and a row-1 text of the same width makes row 1
// 126 px high, leaving room for the icon below the turned text. Column 0 gets the same extra 26 px
// for its icon.
void TfrmMatrix::showGrid(const MatrixBuilder &matrix)
{
    // clear removes every item and header item, so no text from the previous page remains.
    grdMatrix->clear();
    grdMatrix->setRowCount(matrix.RowCount());
    grdMatrix->setColumnCount(matrix.ColumnCount());
    const QFontMetrics fm(font());
    int row0 = 18, row1 = 18, col0 = 18, col1 = 18;
    for (int r = 0; r < matrix.RowCount(); ++r) {
        for (int c = 0; c < matrix.ColumnCount(); ++c) {
            // Cell takes the column first and the row second.
            const MatrixCell cell = matrix.Cell(c, r);
            // Cells with no text and tag 0 get no item at all. GridTexts reads these as empty
            // strings.
            if (cell.Text.isEmpty() && cell.Tag == 0)
                continue;
            auto *item = new QTableWidgetItem(cell.Text);
            item->setData(kTagRole, cell.Tag);
            if (r >= 2 && c >= 2)
                item->setTextAlignment(Qt::AlignCenter);
            grdMatrix->setItem(r, c, item);
        }
    }
    for (int c = 1; c < matrix.ColumnCount(); ++c) {
        row0 = std::max(row0, fm.horizontalAdvance(matrix.Cell(c, 0).Text) + 6);
        row1 = std::max(row1, fm.horizontalAdvance(matrix.Cell(c, 1).Text) + 26);
    }
    for (int r = 1; r < matrix.RowCount(); ++r) {
        col0 = std::max(col0, fm.horizontalAdvance(matrix.Cell(0, r).Text) + 26);
        col1 = std::max(col1, fm.horizontalAdvance(matrix.Cell(1, r).Text) + 6);
    }
    // The header sizes are set only when the builder has at least two rows or columns, so an empty
    // result leaves sizes untouched.
    if (matrix.RowCount() >= 2) {
        grdMatrix->setRowHeight(0, row0);
        grdMatrix->setRowHeight(1, row1);
    }
    if (matrix.ColumnCount() >= 2) {
        grdMatrix->setColumnWidth(0, col0);
        grdMatrix->setColumnWidth(1, col1);
    }
}

// Reads back from the widget, so the result matches what is shown, including a table cut short by
// Escape. Every row has columnCount entries, with empty strings where there is no item.
QList<QStringList> TfrmMatrix::GridTexts() const
{
    QList<QStringList> rows;
    for (int r = 0; r < grdMatrix->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grdMatrix->columnCount(); ++c) {
            const QTableWidgetItem *item = grdMatrix->item(r, c);
            cells << (item ? item->text() : QString());
        }
        rows << cells;
    }
    return rows;
}

void TfrmMatrix::actCopyExecute()
{
    CopyGridToClipboard(GridTexts(), MatrixClipboardText);
}

void TfrmMatrix::actExcelExecute()
{
    // The lambda captures chosen by reference. WriteWorkbookFile runs it before it returns, and
    // the output takes the grid's current texts, the tab caption, and the matrix workbook options.
    const QString chosen = AskWorkbookFile(this, QStringLiteral("MATRIX"));
    if (chosen.isEmpty())
        return;
    WriteWorkbookFile(chosen, kWritten, [&] {
        WriteMatrixWorkbook(GridTexts(), PageCaption(), Option.ExcelFormMatrix, chosen,
                            Option.ExcelMatrixRow, Option.ExcelMatrixCol);
    });
}
