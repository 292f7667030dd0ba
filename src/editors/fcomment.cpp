/*
 * A comment-check window over the routines selected in an object list. OpenCommentCheck gathers
 * the selection, and Reload loads each routine's source through the session and turns it into rows
 * of name, kind, line number and comment text held in m_rows. The grid is a view of m_rows: every
 * cell stores its index into m_rows under kRowRole, which the delegate uses to colour the comment
 * column by spans. Clipboard and Excel output are built from the same rows, and the source command
 * opens or activates the routine's window and moves its editor to the row's line.
 */
#include "editors/fcomment.h"

#include "base/globals.h"
#include "base/mainwindow.h"
#include "base/startup.h"
#include "catalogue/fmatrix.h"
#include "base/openers.h"
#include "components/luforms.h"
#include "session/dhirdb.h"
#include "catalogue/objectkinds.h"
#include "components/lumemo.h"
#include "components/lusub.h"
#include "editors/defwindow.h"
#include "session/sessionwork.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Settings key under which the window size is read on create and written on close.
const QString kRegistryKey = QStringLiteral("GUI\\COMMENT");
const QString kWritten = QStringLiteral("ファイルに出力しました。");
// Each cell keeps the index of its entry in m_rows here, so painting reads the row's data rather
// than the cell text.
constexpr int kRowRole = Qt::UserRole + 1;

// The comment column: code black, comments green, the no-comment text red.
class CommentDelegate : public QStyledItemDelegate
{
public:
    CommentDelegate(TfrmComment *form)
        : QStyledItemDelegate(form)
        , m_form(form)
    {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // Only the comment column (3) is drawn by hand; the other columns keep the default look.
        if (index.column() != 3) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const int at = index.data(kRowRole).toInt();
        // The blank row left when nothing was found has no kRowRole data, so it reads as 0 while
        // m_rows is empty and paints nothing.
        if (at < 0 || at >= m_form->Rows().size())
            return;
        const CommentRow &row = m_form->Rows()[at];
        painter->save();
        // The default paint is skipped for this column, so the selection background must be filled
        // here.
        if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect, option.palette.highlight());
        const QFontMetrics fm = painter->fontMetrics();
        int x = option.rect.left();
        const int y = option.rect.top() + 2 + fm.ascent();
        // The no-comment marker is drawn whole in red, without span colouring.
        if (row.Text == NoCommentText()) {
            painter->setPen(Qt::red);
            painter->drawText(x, y, row.Text);
            painter->restore();
            return;
        }
        const int tab = 4; // columns per tab stop of the editor look
        int column = 0;
        // Each span gives a Start and Length into row.Text and a Comment flag; the runs are drawn
        // one after another along the cell.
        for (const CommentSpan &span : CommentSpans(row.Text, row.StartsInBlock)) {
            painter->setPen(span.Comment ? QColor(Qt::darkGreen) : QColor(Qt::black));
            QString piece;
            for (QChar c : row.Text.mid(span.Start, span.Length)) {
                // A line break ends this run's text; later runs are still drawn.
                if (c == u'\r' || c == u'\n')
                    break;
                if (c == u'\t') {
                    // Tabs expand to the next multiple of 4 columns, counted across runs: at
                    // column 6 a tab adds 2 spaces and reaches 8.
                    const int spaces = tab - column % tab;
                    piece += QString(spaces, u' ');
                    column += spaces;
                } else {
                    piece += c;
                    // This width counts only for tab expansion; the pixel width comes from the
                    // font metrics below.
                    column += c.unicode() > 0xFF ? 2 : 1; // a double-byte character
                }
            }
            painter->drawText(x, y, piece);
            // The next run starts where this one's pixels ended.
            x += fm.horizontalAdvance(piece);
        }
        painter->restore();
    }

private:
    TfrmComment *m_form;
};

} // namespace

// Every command but Exit runs through RunGuarded, and a double click on any cell does the same as
// the context menu's source command.
TfrmComment::TfrmComment(QWidget *owner, const QList<CommentObject> &objects)
    : TluForm(owner)
    , m_objects(objects)
{
    setObjectName(QStringLiteral("frmComment"));
    SetImageKind(okProcedure);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    actReload = bar->addAction(QStringLiteral("最新(&R)"));
    btnOutput = new QToolButton(bar);
    btnOutput->setText(QStringLiteral("出力(&P)"));
    btnOutput->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(btnOutput);
    actExcel = menu->addAction(QStringLiteral("Excel出力(&E)"));
    actCopy = menu->addAction(QStringLiteral("クリップボード出力(&C)"));
    btnOutput->setMenu(menu);
    bar->addWidget(btnOutput);
    actExit = bar->addAction(QStringLiteral("終了(&X)"));
    layout->addWidget(bar);

    grdComment = new QTableWidget(this);
    grdComment->setObjectName(QStringLiteral("grdComment"));
    grdComment->setColumnCount(4);
    grdComment->setHorizontalHeaderLabels({QStringLiteral("プログラム名"), QStringLiteral("タイプ"),
                                           QStringLiteral("行番号"), QStringLiteral("コメント")});
    grdComment->setColumnWidth(0, 150);
    grdComment->setColumnWidth(1, 100);
    grdComment->setColumnWidth(2, 50);
    // The comment takes the room the other columns leave, at every size of the window.
    grdComment->horizontalHeader()->setStretchLastSection(true);
    grdComment->verticalHeader()->hide();
    grdComment->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdComment->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The delegate reads m_rows through Rows() of this form, which also parents it.
    grdComment->setItemDelegate(new CommentDelegate(this));
    // Right click shows the grid's own actions, here only actSource.
    grdComment->setContextMenuPolicy(Qt::ActionsContextMenu);
    actSource = new QAction(QStringLiteral("ソースを表示(&V)"), grdComment);
    grdComment->addAction(actSource);
    layout->addWidget(grdComment, 1);

    connect(actReload, &QAction::triggered, this, [this] { RunGuarded([this] { Reload(); }); });
    connect(actCopy, &QAction::triggered, this,
            [this] { RunGuarded([this] { actCopyExecute(); }); });
    connect(actExcel, &QAction::triggered, this,
            [this] { RunGuarded([this] { actExcelExecute(); }); });
    connect(actSource, &QAction::triggered, this,
            [this] { RunGuarded([this] { actSourceExecute(); }); });
    connect(grdComment, &QTableWidget::cellDoubleClicked, this,
            [this] { RunGuarded([this] { actSourceExecute(); }); });
    connect(actExit, &QAction::triggered, this, [this] { CloseDefinition(this); });
}

SessionWindow *TfrmComment::list() const
{
    return ObjectList();
}

void TfrmComment::AfterCreate()
{
    // The saved size is restored (720 by 480 passed in), and the grid is filled at once rather
    // than on a later command.
    RestoreDefinitionSize(this, kRegistryKey, 720, 480);
    CreateTaskButton();
    RunGuarded([this] { Reload(); });
}

void TfrmComment::BeforeClose()
{
    SaveDefinitionSize(this, kRegistryKey);
}

void TfrmComment::Reload()
{
    SessionWindow *owner = list();
    // Nothing is cleared or reloaded without an owning list or when RefuseRunUnderWork refuses for
    // this session.
    if (!owner || RefuseRunUnderWork(&owner->Session(), this))
        return;
    const QString session = owner->Session().Caption();
    setWindowTitle(QStringLiteral("コメントチェック - ") + session);
    SetTaskCaption(session);
    m_rows.clear();
    grdComment->setRowCount(1); // one blank row until something is found
    // The guard fills the grid on every way out, including the return without routines, an Escape
    // break and an exception from loading, so whatever rows were collected are shown, with at
    // least one row.
    auto show = qScopeGuard([this] {
        grdComment->setRowCount(std::max<qsizetype>(1, m_rows.size()));
        for (int r = 0; r < m_rows.size(); ++r) {
            const CommentRow &row = m_rows[r];
            const QStringList texts{row.Name, row.KindWord, row.LineNo, row.Text};
            for (int c = 0; c < 4; ++c) {
                auto *item = new QTableWidgetItem(texts[c]);
                item->setData(kRowRole, r);
                grdComment->setItem(r, c, item);
            }
        }
        // The main window's count is refreshed after each fill.
        if (MainWindow())
            MainWindow()->ShowCount();
    });
    // Without HasRoutines the grid stays at its single blank row.
    if (!owner->Session().HasRoutines)
        return;
    const SessionWorkScope work(&owner->Session(), this);
    // The escape flag is reset before the loop and checked between objects, so a press keeps the
    // rows of the objects already loaded.
    ResetEscape();
    for (const CommentObject &object : m_objects) {
        if (EscapePressed())
            break;
        m_rows << CommentRows(object, LoadRoutineSource(owner->Session(), object, Option.Kaigyo));
    }
}

QList<QStringList> TfrmComment::GridTexts() const
{
    // The header labels come from the grid, then one row per entry of m_rows with the cells' four
    // fields; the blank grid row is never included.
    QList<QStringList> rows;
    QStringList header;
    for (int c = 0; c < 4; ++c)
        header << grdComment->horizontalHeaderItem(c)->text();
    rows << header;
    for (const CommentRow &row : m_rows)
        rows << QStringList{row.Name, row.KindWord, row.LineNo, row.Text};
    return rows;
}

void TfrmComment::actSourceExecute()
{
    SessionWindow *owner = list();
    // On the blank row currentRow is 0 while m_rows is empty, so the bounds check returns.
    const int at = grdComment->currentRow();
    if (!owner || at < 0 || at >= m_rows.size())
        return;
    const CommentRow &row = m_rows[at];
    const QString caption = CommentSourceCaption(row, owner->Session().Database());
    // Windows are matched by exact caption, the one CommentSourceCaption builds from the row and
    // the database.
    auto findOpen = [&]() -> QWidget * {
        if (MainWindow())
            for (QWidget *w : MainWindow()->ChildWindows())
                if (w->windowTitle() == caption)
                    return w;
        return nullptr;
    };
    QWidget *window = findOpen();
    try {
        // A found TluForm with a sub-window is brought forward; a found window that fails this
        // check is left as it is, and a new one is opened only when none was found.
        if (window && qobject_cast<TluForm *>(window) &&
            qobject_cast<TluForm *>(window)->SubWindow())
            ActivateOpenDefinition("TluForm", caption);
        else if (!window)
            OpenObjectWindow(owner, row.Kind, row.Schema, row.ObjectName, 1, 0, row.Specific);
    } catch (const std::exception &) {
        // Finding or opening the window is best effort: the list stays as it is.
    }
    // Searched again because the open above may have created the window.
    window = findOpen();
    bool numbered = false;
    const int line = row.LineNo.toInt(&numbered);
    TluMemo *editor = window ? window->findChild<TluMemo *>() : nullptr;
    // Nothing moves when the line number is not an integer or the window holds no TluMemo.
    if (!numbered || !editor)
        return;
    // The wait may not lose this window (row) or the editor's window under it; the editor's
    // window still reads its source from the session meanwhile.
    const SessionWorkScope work(nullptr, this);
    const SessionWorkScope editorWork(nullptr, window);
    // The wait lasts at most 3000 ms, pumping events and sleeping 50 ms each pass; the cursor is
    // set even when the deadline passes first.
    const QDeadlineTimer deadline(3000);
    while (editor->lines() <= line && !deadline.hasExpired()) {
        PumpWorkEvents();
        QThread::msleep(50);
    }
    PumpWorkEvents();
    editor->setCursorPosition(line - 1, 0);
    editor->ensureLineVisible(line - 1);
}

void TfrmComment::actCopyExecute()
{
    QList<QStringList> rows = GridTexts();
    rows.removeFirst(); // the header is not copied
    CopyGridToClipboard(rows, CommentClipboardText);
}

void TfrmComment::actExcelExecute()
{
    const QString chosen = AskWorkbookFile(this, QStringLiteral("COMMENT"));
    // An empty name means the dialog was cancelled, and nothing is written.
    if (!chosen.isEmpty())
        WriteWorkbookFile(chosen, kWritten, [&] { WriteCommentWorkbook(GridTexts(), chosen); });
}

void OpenCommentCheck(SessionWindow *list)
{
    // Each selected entry becomes a CommentObject with an empty last field; with nothing selected
    // no window opens, and the list then goes through CommentObjectsOf before the window is
    // created.
    QList<CommentObject> objects;
    for (const SessionObject &s : list->SelectedObjects())
        objects.append({s.schema, s.name, NameOfKind(s.kind), s.kind, s.specific, {}});
    if (objects.isEmpty())
        return;
    objects = CommentObjectsOf(list->Session(), objects);
    auto *window = TluForm::Create<TfrmComment>(list->Window(), objects);
    // The window is added to the main window only when one exists.
    if (MainWindow())
        MainWindow()->AddChild(window);
}
