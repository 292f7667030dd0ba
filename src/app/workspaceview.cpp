/*
 * Shows the stored work-space entries of the open sessions in a QListWidget and keeps the settings
 * store in step with edits made in the list. Each row carries, under kIndexRole, the position of
 * its entry in m_entries, which holds the whole stored list, so the rows can be a filtered subset
 * while renames and removals still reach the right stored entry. Rebuild reads the store and
 * refills the rows. Add, Rename and Remove change m_entries, write it back through save, and then
 * rebuild or update one row. m_filling marks text set by the code, so itemChanged does not take it
 * for a user rename.
 */
#include "app/workspaceview.h"
#include <QMimeData>
#include <QDropEvent>
#include <QDragEnterEvent>

#include "base/globals.h"
#include "components/luimages.h"
#include "base/luregistry.h"
#include "components/lusub.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

namespace {
// Role holding the stored-entry index, one above Qt::UserRole so it stays apart from it.
constexpr int kIndexRole = Qt::UserRole + 1;
// ObjectType values the context menu tests to enable the data and execute actions.
constexpr int kTable = 45, kView = 47, kProcedure = 51, kFunction = 52;
} // namespace

TluWorkSpaceView::TluWorkSpaceView(QWidget *parent)
    : QListWidget(parent)
{
    setObjectName(QStringLiteral("lstWorkSpace"));
    // Renaming starts only from the edit key or from editItem in the context menu, so activating
    // an item opens it rather than editing it.
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    SetViewStyle(0);
    // Option.OpenMode is read each time an item is activated, so a changed setting applies without
    // reconnecting.
    connect(this, &QListWidget::itemActivated, this, [this] { openCurrent(Option.OpenMode); });
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        // setText and setFlags made by the code also emit itemChanged, so only changes made while
        // m_filling is false count as renames.
        if (!m_filling)
            Rename(row(item), item->text());
    });
}

void TluWorkSpaceView::SetViewStyle(int style)
{
    // Any value other than 1 falls back to icon style 0; for example 5 gives 0.
    m_style = style == 1 ? 1 : 0;
    if (m_style == 0) {
        // Small icons in columns, each beside its title.
        setViewMode(QListView::ListMode);
        setFlow(QListView::TopToBottom);
        setWrapping(true);
        setResizeMode(QListView::Adjust);
        setMovement(QListView::Static);
        // A fixed 170x22 grid with wrapping lays the titles out in columns; style 1 clears the
        // grid so rows take their natural size.
        setGridSize(QSize(170, 22));
        setIconSize(QSize(16, 16));
    } else {
        setViewMode(QListView::ListMode);
        setFlow(QListView::TopToBottom);
        setWrapping(false);
        setGridSize(QSize());
    }
    // The view mode resets drag and drop: rows come only from object lists.
    setDragDropMode(QAbstractItemView::DropOnly);
    setAcceptDrops(true);
    // Drops arrive at the viewport, so it must accept them as well as the list.
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
}

void TluWorkSpaceView::Rebuild(const QStringList &openConnects)
{
    m_openConnects = openConnects;
    // Without a Registry the list starts empty. Entries of sessions that are not open stay in
    // m_entries, so save writes them back unchanged.
    m_entries = Registry ? LoadWorkSpace(*Registry) : QList<TluWorkSpace>();
    // Raised before clear and item creation because setFlags on a new item emits itemChanged.
    m_filling = true;
    clear();
    // VisibleWorkSpace yields stored indices in display order. Row n need not be m_entries[n],
    // which is why each item keeps its index.
    for (int index : VisibleWorkSpace(m_entries, openConnects)) {
        const TluWorkSpace &e = m_entries.at(index);
        auto *item = new QListWidgetItem(KindIcon(e.ObjectType), e.Title, this);
        item->setData(kIndexRole, index);
        item->setToolTip(e.Connect);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    m_filling = false;
}

int TluWorkSpaceView::Add(const QList<TluWorkSpace> &entries, const QStringList &openConnects)
{
    // The merge starts from a fresh read of the store, not the cached m_entries, so the write
    // below builds on what is stored now.
    m_entries = Registry ? LoadWorkSpace(*Registry) : QList<TluWorkSpace>();
    const int added = AddToWorkSpace(m_entries, entries);
    // The store is written only when something was added, but the rows are rebuilt in any case.
    if (added > 0)
        save();
    Rebuild(openConnects);
    return added;
}

int TluWorkSpaceView::storedIndex(int row) const
{
    const QListWidgetItem *it = item(row);
    // A row with no item gives -1, which every caller treats as no entry.
    return it ? it->data(kIndexRole).toInt() : -1;
}

TluWorkSpace TluWorkSpaceView::Entry(int row) const
{
    const int index = storedIndex(row);
    // An index outside m_entries gives a default-constructed entry rather than failing.
    return index >= 0 && index < m_entries.size() ? m_entries.at(index) : TluWorkSpace();
}

void TluWorkSpaceView::save()
{
    // Without a store, changes live only in m_entries until the next Rebuild replaces it.
    if (!Registry)
        return;
    SaveWorkSpace(*Registry, m_entries);
    Registry->Flush();
}

bool TluWorkSpaceView::Rename(int row, const QString &title)
{
    const int index = storedIndex(row);
    // Renaming to the same title returns false and writes nothing.
    if (index < 0 || index >= m_entries.size() || m_entries.at(index).Title == title)
        return false;
    m_entries[index].Title = title;
    save();
    // The text is set under m_filling so the resulting itemChanged does not call Rename again.
    m_filling = true;
    item(row)->setText(title);
    m_filling = false;
    return true;
}

void TluWorkSpaceView::Remove(int row)
{
    const int index = storedIndex(row);
    if (index < 0 || index >= m_entries.size())
        return;
    // removeAt shifts every later stored index down by one, so all rows are rebuilt: their
    // kIndexRole values would otherwise point one entry too far.
    m_entries.removeAt(index);
    save();
    Rebuild(m_openConnects);
}

void TluWorkSpaceView::openCurrent(int tab)
{
    if (currentRow() < 0)
        return;
    // Row count 0 here, unlike openCurrentWithCount, which passes the number the user asked for.
    emit openRequested(Entry(currentRow()), tab, 0);
}

void TluWorkSpaceView::openCurrentWithCount()
{
    int count = 0;
    // Cancelling the count prompt opens nothing.
    if (currentRow() < 0 || !AskRecordCount(count))
        return;
    emit openRequested(Entry(currentRow()), 2, count);
}

void TluWorkSpaceView::contextMenuEvent(QContextMenuEvent *event)
{
    // A current row that is not selected counts as none, which disables every entry action.
    const bool has = currentItem() && currentItem()->isSelected();
    const TluWorkSpace e = has ? Entry(currentRow()) : TluWorkSpace();
    // Data actions apply only to tables and views, execute only to procedures and functions.
    const bool data = has && (e.ObjectType == kTable || e.ObjectType == kView);
    const bool exec = has && (e.ObjectType == kProcedure || e.ObjectType == kFunction);
    QMenu menu(this);
    menu.addAction(QStringLiteral("定義情報を開く(&O)"), this, [this] { openCurrent(0); })
        ->setEnabled(has);
    menu.addAction(QStringLiteral("ソースを開く(&S)"), this, [this] { openCurrent(1); })
        ->setEnabled(has);
    menu.addAction(QStringLiteral("データを開く(&T)"), this, [this] { openCurrent(2); })
        ->setEnabled(data);
    menu.addAction(QStringLiteral("データを開く(件数指定)"), this,
                   [this] { openCurrentWithCount(); })
        ->setEnabled(data);
    // The entry is read again when the action fires, from the row current at that moment.
    menu.addAction(QStringLiteral("実行(&E)"), this,
                   [this] { emit execRequested(Entry(currentRow())); })
        ->setEnabled(exec);
    menu.addSeparator();
    menu.addAction(QStringLiteral("名前の変更(&R)"), this, [this] { editItem(currentItem()); })
        ->setEnabled(has);
    menu.addAction(QStringLiteral("ワークスペースからオブジェクトを削除する(&D)"), this,
                   [this] { Remove(currentRow()); })
        ->setEnabled(has);
    menu.addSeparator();
    QMenu *align = menu.addMenu(QStringLiteral("表示位置(&A)"));
    // The align submenu emits codes 1 to 4 and leaves the placement to whoever handles the signal.
    align->addAction(QStringLiteral("上(&T)"), this, [this] { emit alignRequested(1); });
    align->addAction(QStringLiteral("下(&B)"), this, [this] { emit alignRequested(2); });
    align->addAction(QStringLiteral("左(&L)"), this, [this] { emit alignRequested(3); });
    align->addAction(QStringLiteral("右(&R)"), this, [this] { emit alignRequested(4); });
    QAction *icons =
        menu.addAction(QStringLiteral("アイコン(&I)"), this, [this] { SetViewStyle(0); });
    QAction *report = menu.addAction(QStringLiteral("詳細(&D)"), this, [this] { SetViewStyle(1); });
    icons->setCheckable(true);
    report->setCheckable(true);
    // The two style actions sit in no action group; their check marks only show the current
    // m_style.
    icons->setChecked(m_style == 0);
    report->setChecked(m_style == 1);
    // exec blocks until the menu closes; the chosen action runs through its lambda.
    menu.exec(event->globalPos());
    event->accept();
}

void TluWorkSpaceView::keyPressEvent(QKeyEvent *event)
{
    // Delete removes the entry only while no in-place editor is open, where the key must edit the
    // text instead.
    if (event->key() == Qt::Key_Delete && currentRow() >= 0 && state() != EditingState) {
        Remove(currentRow());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TluWorkSpaceView::dragEnterEvent(QDragEnterEvent *event)
{
    // Only drags carrying kWorkSpaceMimeType are accepted here; any other drag goes to
    // QListWidget.
    if (event->mimeData()->hasFormat(QString::fromLatin1(kWorkSpaceMimeType)))
        event->acceptProposedAction();
    else
        QListWidget::dragEnterEvent(event);
}

void TluWorkSpaceView::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(kWorkSpaceMimeType)))
        event->acceptProposedAction();
    else
        QListWidget::dragMoveEvent(event);
}

void TluWorkSpaceView::dropEvent(QDropEvent *event)
{
    const QString format = QString::fromLatin1(kWorkSpaceMimeType);
    if (!event->mimeData()->hasFormat(format)) {
        QListWidget::dropEvent(event);
        return;
    }
    // Drag data that decodes to no entries adds nothing, but the drop is still accepted.
    const QList<TluWorkSpace> entries = WorkSpaceFromDragData(event->mimeData()->data(format));
    if (!entries.isEmpty())
        Add(entries, m_openConnects);
    event->acceptProposedAction();
}
