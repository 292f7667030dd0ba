/*
 * Implements the shared base of the listing windows. The constructor puts the tool bar at the top
 * of a vertical layout and restores the saved size, and BeforeClose saves the size under the same
 * key. Subclasses add buttons and report lists through addButton and newList, then fill them from
 * runListing. runListing runs a server command with the session's connection into a stamped
 * temporary file, reads its lines and removes the file; runCommand runs one without an output
 * file. OpenListingWindow and SetListingAction tie a window kind to a main-window action and
 * refresh the window each time it is shown.
 */
#include "admin/listingwindow.h"

#include "admin/adminlistings.h"
#include "admin/servercommand.h"
#include "base/globals.h"
#include "base/luregistry.h"
#include "base/mainwindow.h"
#include "base/sessionwindow.h"
#include "base/openers.h"
#include "components/luforms.h"
#include "components/luplacement.h"
#include "session/dhirdb.h"
#include "components/lusub.h"

#include <QFile>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The section of a listing window's size: "GUI\\" and its settings key.
TluPlacement listingPlacement(const QString &settingsKey, const QSize &size)
{
    // Restore and save both build their placement here, so the two always use the same section; a
    // settingsKey of "X" gives "GUI\X".
    return {.Key = QStringLiteral("GUI\\") + settingsKey, .Size = size};
}

} // namespace

TfrmListingWindow::TfrmListingWindow(QWidget *owner, const QString &caption,
                                     const QString &settingsKey, const QSize &defaultSize)
    : TluForm(owner)
    , m_caption(caption)
    , m_settingsKey(settingsKey)
    , m_defaultSize(defaultSize)
{
    auto *layout = new QVBoxLayout(this);
    m_bar = new QToolBar(this);
    layout->addWidget(m_bar);
    // This runs after the tool bar is in the layout, and the default size applies only until a
    // size has been saved under this key.
    RestorePlacement(this, listingPlacement(m_settingsKey, m_defaultSize));
}

QToolButton *TfrmListingWindow::addButton(const QString &name, const QString &text)
{
    return AddTextButton(m_bar, name, text);
}

QTreeWidget *TfrmListingWindow::newList(QWidget *parent, const QString &name,
                                        const QStringList &columns)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setAllColumnsShowFocus(true);
    list->setHeaderLabels(columns);
    return list;
}

void TfrmListingWindow::ObjectListChanged()
{
    // ObjectList is null when the window has no session; the title then ends in " - " with nothing
    // after it, and the task caption is empty.
    SessionWindow *s = ObjectList();
    const QString text = s ? s->SessionText() : QString();
    setWindowTitle(m_caption + QStringLiteral(" - ") + text);
    SetTaskCaption(text);
}

void TfrmListingWindow::BeforeClose()
{
    SavePlacement(this, listingPlacement(m_settingsKey, m_defaultSize));
}

const TluSQLConnection *TfrmListingWindow::connection() const
{
    // A null result makes both runListing and runCommand show the failure message without running
    // anything.
    auto *list = ObjectList();
    return list ? &list->Session().dmHiRDB->Connection : nullptr;
}

bool TfrmListingWindow::runListing(const QString &command, const QString &subject,
                                   const QString &arguments, QStringList &lines)
{
    // The output is cleared first, so a caller that gets false also has no rows from an earlier
    // run.
    lines.clear();
    const TluSQLConnection *c = connection();
    const QString path = StampedTempFile(command + u'_' + subject + u'_', false);
    if (!c || RunServerCommand(c->UserID, c->Password, c->Server, c->Port, command, arguments, path,
                               QString()) != 0) {
        // The file is removed on the failure path as well, so a failed run leaves nothing in the
        // temporary folder.
        QFile::remove(path);
        ShowMsg(CommandFailureText(command, arguments, LastServerCommandMessage()),
                mfOk | mfIconError);
        return false;
    }
    lines = ReadListingFile(path);
    QFile::remove(path);
    return true;
}

bool TfrmListingWindow::runCommand(const QString &command, const QString &arguments)
{
    const TluSQLConnection *c = connection();
    // An empty output path is passed here, where runListing passes its stamped file.
    if (!c || RunServerCommand(c->UserID, c->Password, c->Server, c->Port, command, arguments,
                               QString(), QString()) != 0) {
        ShowMsg(CommandFailureText(command, arguments, LastServerCommandMessage()),
                mfOk | mfIconError);
        return false;
    }
    return true;
}

void TfrmListingWindow::fillList(QTreeWidget *list, const QStringList &columns,
                                 const QList<QStringList> &rows)
{
    // The header and column count are set again on every fill, so a refresh with other columns
    // replaces the old ones. Columns are sized after all rows are added, so each fits its widest
    // cell.
    list->clear();
    list->setColumnCount(int(columns.size()));
    list->setHeaderLabels(columns);
    for (const QStringList &row : rows)
        new QTreeWidgetItem(list, row);
    for (int c = 0; c < list->columnCount(); ++c)
        list->resizeColumnToContents(c);
}

void OpenListingWindow(const QMetaObject &kind, TfrmListingWindow *(*create)(QWidget *session))
{
    // ShowSessionWindow gives null without a session. Refresh runs on every call, so an already
    // open window is refilled as well.
    if (TluForm *form = ShowSessionWindow(kind, create))
        static_cast<TfrmListingWindow *>(form)->Refresh();
}

void SetListingAction(const QString &action, const QMetaObject &kind,
                      TfrmListingWindow *(*create)(QWidget *session))
{
    if (TluMainWindow *main = MainWindow())
        main->SetActionHandler(action, [&kind, create] {
            RunGuarded([&kind, create] { OpenListingWindow(kind, create); });
        });
}
