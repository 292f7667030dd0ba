/*
 * Drives the program's main window at random and checks it after every step. Each step,
 * `candidates` builds labelled closures (main-window actions, the front window's own actions,
 * Escape, close, tab pages, object-list selections, window and session switches, log-ons), `Run`
 * picks one with `m_rng` and fires it, and `settle` pumps events while `endModal` ends any dialog.
 * `check` then looks for lasting damage: boxes not led by the Japanese line, AutoCommit off,
 * sessions idle in a transaction or not answering, and windows left disabled, busy or empty.
 * Questions the program asks through `Answer` and `Value` are decided by `m_dialogRng`. Faults
 * carry the seed and the action log.
 */
#include "monkey.h"

#include "app/fmain.h"
#include "base/luoption.h"
#include "catalogue/fobject.h"
#include "components/luforms.h"
#include "editors/fddlexec.h"
#include "editors/fddlpreview.h"
#include "session/dhirdb.h"
#include "session/sessionwork.h"
#include "sqlexec/rdata.h"
#include "sqlexec/runworker.h"

#include "dbprobe.h"
#include "journeyfixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <set>

namespace {

// Main-window actions the monkey leaves alone: ending the program, and the settings dialogs,
// whose OK would change the rules the checks rest on (AutoCommit among them).
const QStringList kSkippedMain = {"FileExit",         "ToolOption",       "ToolEditorOption",
                                  "ToolCommandSetup", "ToolReportSetup",  "ToolScriptOption",
                                  "ViewStatusBar",    "ViewTaskBar",      "ViewWorkSpace",
                                  "EditMacroSave",    "WindowMinimizeAll"};

// Questions whose Yes would destroy the demo content the other tests stand on.
bool destroys(const QString &text)
{
    // The match is a case-insensitive substring test anywhere in the text, so "Drop the table?"
    // matches through DROP. One hit is enough.
    for (const char *word : {"削除", "DROP", "TRUNCATE", "初期化", "置き換え", "上書き",
                             "リストア", "ロード", "PURGE"})
        if (text.contains(QString::fromUtf8(word), Qt::CaseInsensitive))
            return true;
    return false;
}

// A null object gives "-", so log lines still format.
QString className(const QObject *o)
{
    return o ? QString::fromLatin1(o->metaObject()->className()) : QStringLiteral("-");
}

// A child window's actions a user can reach: enabled, named, on a visible tool bar, tool
// button or menu of that window.
QList<QAction *> reachableActions(QWidget *window)
{
    // Only enabled, named actions qualify. Actions that carry a sub-menu are skipped, because only
    // their entries are fired.
    QList<QAction *> found;
    for (QAction *a : window->findChildren<QAction *>()) {
        if (!a->isEnabled() || a->isSeparator() || a->text().isEmpty() || a->menu())
            continue;
        bool reachable = false;
        // Being in any menu counts, visible or not, since a menu is hidden until it pops up. Other
        // widgets must be visible relative to the window.
        for (QObject *o : a->associatedObjects()) {
            if (qobject_cast<QMenu *>(o))
                reachable = true;
            else if (auto *w = qobject_cast<QWidget *>(o); w && w->isVisibleTo(window))
                reachable = true;
        }
        if (reachable)
            found << a;
    }
    return found;
}

// Exit actions are fired too; a user clicks them. Text without "&" for the log.
QString plain(QString text)
{
    // Every ampersand is dropped, so "&Open" logs as "Open".
    return text.remove(u'&');
}

} // namespace

// The step number that `fire` puts in front is stripped, so the same fault after the same action
// gives one key at any step. For example, "12 main FileOpen 'Open'" with kind hang gives
// "hang|main FileOpen 'Open'". An empty log gives "kind|".
QString MonkeyFault::key() const
{
    QString last = actions.isEmpty() ? QString() : actions.last();
    last.remove(QRegularExpression(QStringLiteral("^\\d+ ")));
    return kind + u'|' + last;
}

// Both generators fold the 64-bit seed to 32 bits by XOR of its halves; seed 5 gives 5. The dialog
// generator's seed is XORed again with a constant, so dialog answers draw from a sequence of their
// own and do not shift which actions are picked.
Monkey::Monkey(TfrmMain *main, DbProbe &probe, const QString &folder, quint64 seed)
    : m_main(main)
    , m_probe(probe)
    , m_folder(folder)
    , m_seed(seed)
    , m_rng(quint32(seed ^ (seed >> 32)))
    , m_dialogRng(quint32(seed ^ (seed >> 32)) ^ 0xd1a1u)
{
}

Monkey::~Monkey() = default;

namespace {

// Scans every top-level window for a result frame of this session that is open and has not fetched
// all rows.
bool readingRows(const HiRDBSession *session)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        for (const TfraData *frame : top->findChildren<TfraData *>())
            if (frame->Session() == session && frame->IsOpen() && !frame->AllFetched())
                return true;
    return false;
}

} // namespace

// Only object lists whose session is open count, in `ChildWindows` order.
QList<TfrmObject *> Monkey::sessions() const
{
    QList<TfrmObject *> found;
    for (QWidget *w : m_main->ChildWindows())
        if (auto *list = qobject_cast<TfrmObject *>(w); list && list->Session().IsOpen())
            found << list;
    return found;
}

// The backend id is asked once per list and cached by pointer. After a failure the cached value is
// 0, which `check` reads as unknown.
int Monkey::pidOf(TfrmObject *list)
{
    if (!m_pids.contains(list)) {
        try {
            TluSQLQuery &q = list->Session().OpenSQL(QStringLiteral("SELECT pg_backend_pid()"));
            m_pids.insert(list, q.AsString(0).toInt());
            q.Close();
            // Ends the transaction the probe's own SELECT may have opened, so the probe does not
            // cause a transaction fault itself.
            list->Session().ExecSQL(QStringLiteral("COMMIT"));
        } catch (const std::exception &) {
            m_pids.insert(list, 0);
        }
    }
    return m_pids.value(list);
}

// Credentials and DSN come from the environment. If the log-on yields a list, its backend id is
// cached at once.
void Monkey::logOnAgain(bool dba)
{
    const QString user = qEnvironmentVariable(dba ? "LUMARA_TEST_DBA_USER" : "LUMARA_TEST_USER");
    const QString password =
        qEnvironmentVariable(dba ? "LUMARA_TEST_DBA_PASSWORD" : "LUMARA_TEST_PASSWORD");
    if (TfrmObject *list =
            CreateObjectList({user, password, qEnvironmentVariable("LUMARA_TEST_DSN"), {}, {}}))
        pidOf(list);
}

// Records the question for `check`. The low four bits of `flags` select the button set.
int Monkey::Answer(const QString &text, int flags)
{
    m_messages << text;
    const int buttons = flags & 0x0F;
    if (buttons == mfYesNo || buttons == mfYesNoCancel) {
        // A destructive question never gets Yes. With Yes/No/Cancel it gets Cancel or No at
        // random; with Yes/No it gets No.
        if (destroys(text))
            return buttons == mfYesNoCancel && m_dialogRng.bounded(2) ? mrCancel : mrNo;
        // Otherwise the choice is uniform. With Yes/No/Cancel a draw of 2 gives Cancel.
        const int pick = int(m_dialogRng.bounded(buttons == mfYesNoCancel ? 3 : 2));
        return pick == 0 ? mrYes : pick == 1 ? mrNo : mrCancel;
    }
    if (buttons == mfOkCancel) {
        if (destroys(text))
            return mrCancel;
        return m_dialogRng.bounded(2) ? mrOk : mrCancel;
    }
    // Any other button set, such as a lone OK, gets OK.
    return mrOk;
}

bool Monkey::Value(QString &value)
{
    // There are three outcomes: cancel the input, keep the preset, or replace it with LMMK_n where
    // n is 0 to 99.
    switch (m_dialogRng.bounded(3)) {
    case 0:
        return false;
    case 1:
        return true; // the preset as it is
    default:
        value = QStringLiteral("LMMK_%1").arg(m_dialogRng.bounded(100));
        return true;
    }
}

// Ends whatever modal dialog or pop-up menu an action opened, as the seed chooses.
void Monkey::endModal()
{
    // Guards against re-entry: a clicked button can start a nested event loop in which the 30 ms
    // timer calls this again.
    if (m_inModal)
        return;
    m_inModal = true;
    // An open pop-up is closed before the modal widget is looked up.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal) {
        // The flag is cleared on this early return too; otherwise every later call would return at
        // once.
        m_inModal = false;
        return;
    }
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        // Error and warning boxes must lead with the program's line; the version box need not.
        if (box->icon() == QMessageBox::Critical || box->icon() == QMessageBox::Warning)
            m_messages << box->text() + (box->informativeText().isEmpty()
                                             ? QString()
                                             : u'\n' + box->informativeText());
        const QList<QAbstractButton *> buttons = box->buttons();
        QAbstractButton *chosen = nullptr;
        // For a destructive box, No is clicked, or Cancel if there is no No. When neither exists,
        // the random pick below still applies.
        if (destroys(box->text()))
            chosen = box->button(QMessageBox::No) ? box->button(QMessageBox::No)
                                                   : box->button(QMessageBox::Cancel);
        if (!chosen && !buttons.isEmpty())
            chosen = buttons.value(int(m_dialogRng.bounded(int(buttons.size()))));
        m_actions << QStringLiteral("   dialog %1 '%2' -> %3")
                         .arg(className(box), box->text().left(60),
                              chosen ? plain(chosen->text()) : QStringLiteral("close"));
        // `chosen` is null only for a box without buttons, which is rejected.
        if (chosen)
            chosen->click();
        else
            box->reject();
    } else if (auto *files = qobject_cast<QFileDialog *>(modal)) {
        // Accepted from the event loop: saving over a file that is there asks first, and that
        // question must find the monkey free to answer it (it hung here, seeds 1152 and 2410).
        const auto acceptLater = [](QFileDialog *dialog) {
            // The dialog is the timer's context object, so the accept is dropped if the dialog is
            // deleted first.
            QTimer::singleShot(0, dialog, [dialog] { static_cast<QDialog *>(dialog)->accept(); });
        };
        // Every file dialog is pointed at the test folder.
        files->setDirectory(m_folder);
        // A save dialog saves three times in four, under a fresh name monkey1, monkey2 and so on.
        if (files->acceptMode() == QFileDialog::AcceptSave && m_dialogRng.bounded(4) != 0) {
            const QString name = QStringLiteral("monkey%1").arg(++m_fileCount);
            files->selectFile(QDir(m_folder).filePath(name));
            m_actions << QStringLiteral("   file dialog: save %1").arg(name);
            acceptLater(files);
        } else {
            // Open dialogs, and the remaining quarter of save dialogs, pick an existing file half
            // the time when the folder has one. In a save dialog this is the path that brings the
            // overwrite question.
            const QStringList present = QDir(m_folder).entryList(QDir::Files, QDir::Name);
            if (!present.isEmpty() && m_dialogRng.bounded(2)) {
                const QString name = present.value(int(m_dialogRng.bounded(int(present.size()))));
                files->selectFile(QDir(m_folder).filePath(name));
                m_actions << QStringLiteral("   file dialog: open %1").arg(name);
                acceptLater(files);
            } else {
                m_actions << QStringLiteral("   file dialog: cancel");
                files->reject();
            }
        }
    } else if (auto *preview = qobject_cast<TfrmDDLPreview *>(modal)) {
        // Starts two times in three, but never when the DDL text holds a destructive word.
        const bool start = m_dialogRng.bounded(3) != 0 && !destroys(preview->txtSource->text());
        m_actions << QStringLiteral("   DDL preview -> %1").arg(start ? "start" : "cancel");
        (start ? preview->btnStart : preview->btnCancel)->click();
    } else if (auto *run = qobject_cast<TfrmDDLExec *>(modal)) {
        // The run dialog is touched only when stopped at an error, when Continue is enabled.
        // Otherwise it is left to finish.
        if (run->btnContinue->isEnabled()) {
            m_actions << QStringLiteral("   DDL run stopped at an error -> cancel");
            run->btnCancel->click();
        }
    } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
        // Other dialogs: the seed picks OK or cancel; a dialog without OK is closed.
        QAbstractButton *ok = nullptr;
        // Only the first button box found is consulted.
        if (auto *box = dialog->findChild<QDialogButtonBox *>())
            ok = box->button(QDialogButtonBox::Ok);
        // OK is clicked one time in three, and only if it exists and is enabled.
        const bool accept = ok && ok->isEnabled() && m_dialogRng.bounded(3) == 0;
        m_actions << QStringLiteral("   dialog %1 '%2' -> %3")
                         .arg(className(dialog), plain(dialog->windowTitle()),
                              accept ? "OK" : "cancel");
        if (accept)
            ok->click();
        else
            dialog->reject();
    } else {
        // A modal widget that is not a dialog is simply closed.
        m_actions << QStringLiteral("   modal %1 -> close").arg(className(modal));
        modal->close();
    }
    m_inModal = false;
}

// Rebuilt every step, so it follows the windows as they are now. The order matters to `Run`.
QList<Monkey::Candidate> Monkey::candidates()
{
    QList<Candidate> out;
    // The main window's menu and tool-bar actions.
    for (const QString &name : m_main->ActionNames()) {
        QAction *a = m_main->Action(name);
        if (!a || !a->isEnabled() || kSkippedMain.contains(name))
            continue;
        // Actions named View, Admin, New or Object are taken as openers. Firing one stores its
        // name for the reopen candidate.
        const bool opens = name.startsWith(QLatin1StringView("View")) ||
                           name.startsWith(QLatin1StringView("Admin")) ||
                           name.startsWith(QLatin1StringView("New")) ||
                           name.startsWith(QLatin1StringView("Object"));
        out << Candidate{QStringLiteral("main %1 '%2'").arg(name, plain(a->text())), [this, a, name, opens] {
                             if (opens)
                                 m_lastOpener = name;
                             a->trigger();
                         }};
    }
    const QList<QWidget *> children = m_main->ChildWindows();
    // Offscreen the program is never the active application, so the work space's current
    // window stands for the active one.
    QMdiSubWindow *activeSub = nullptr;
    // The active sub-window is used if set, otherwise the current one.
    if (auto *area = m_main->findChild<QMdiArea *>())
        activeSub = area->activeSubWindow() ? area->activeSubWindow() : area->currentSubWindow();
    QWidget *active = activeSub ? activeSub->widget() : nullptr;
    // Without either, the last child window stands in.
    if (!active && !children.isEmpty())
        active = children.last();
    // Every candidate from here to the end counts as the window's own, including activate, reopen,
    // session change and log-on.
    m_windowFirst = int(out.size()); // the window's own candidates start here
    // The active window's own actions, Escape, its pages, close.
    if (active) {
        const QString cls = className(active);
        for (QAction *a : reachableActions(active)) {
            // The guard and the enabled test are checked when the action fires, not when it is
            // listed.
            QPointer<QAction> guard(a);
            out << Candidate{QStringLiteral("%1 '%2'").arg(cls, plain(a->text())), [guard] {
                                 if (guard && guard->isEnabled())
                                     guard->trigger();
                             }};
        }
        QPointer<QWidget> w(active);
        out << Candidate{cls + QStringLiteral(" Escape"), [w] {
                             if (!w)
                                 return;
                             // Escape goes to the focused widget only if it is inside the same
                             // top-level window; otherwise it goes to the window itself.
                             QWidget *target = QApplication::focusWidget();
                             if (!target || target->window() != w->window())
                                 target = w;
                             QTest::keyClick(target, Qt::Key_Escape);
                         }};
        // The frame's own close button.
        QPointer<QMdiSubWindow> frame(activeSub);
        // The sub-window frame is closed when there is one, else the widget itself.
        out << Candidate{cls + QStringLiteral(" close"), [w, frame] {
                             if (frame)
                                 frame->close();
                             else if (w)
                                 w->close();
                         }};
        const QList<QTabWidget *> pages = active->findChildren<QTabWidget *>();
        if (!pages.isEmpty()) {
            // The tab widget and page are drawn when listed, so they use `m_rng` values even when
            // this candidate is not picked. With no tabs the page is 0, `isTabEnabled` is false,
            // and nothing happens.
            const int which = int(m_rng.bounded(int(pages.size())));
            QPointer<QTabWidget> tabs(pages[which]);
            const int page = tabs->count() ? int(m_rng.bounded(tabs->count())) : 0;
            out << Candidate{QStringLiteral("%1 page %2 of %3").arg(cls).arg(page).arg(
                                 tabs->objectName()),
                             [tabs, page] {
                                 if (tabs && tabs->isTabEnabled(page))
                                     tabs->setCurrentIndex(page);
                             }};
        }
        // The object list: a tree node and some rows, so that object actions have targets.
        if (auto *list = qobject_cast<TfrmObject *>(active)) {
            QPointer<TfrmObject> lp(list);
            // One number serves both candidates. It is reduced modulo the live count when fired,
            // so it fits the tree as it is then; the 997 and 991 only label the log.
            const quint32 pick = m_rng.generate();
            out << Candidate{QStringLiteral("TfrmObject select node %1").arg(pick % 997), [lp, pick] {
                                 if (!lp)
                                     return;
                                 QList<QTreeWidgetItem *> nodes;
                                 for (QTreeWidgetItemIterator it(lp->lstTree); *it; ++it)
                                     nodes << *it;
                                 if (nodes.isEmpty())
                                     return;
                                 // For example, pick 10 over 3 nodes chooses node 1.
                                 QTreeWidgetItem *node = nodes[int(pick % nodes.size())];
                                 lp->lstTree->setCurrentItem(node);
                                 node->setExpanded(true);
                             }};
            out << Candidate{QStringLiteral("TfrmObject select rows %1").arg(pick % 991), [lp, pick] {
                                 if (!lp)
                                     return;
                                 const int n = lp->lstObject->topLevelItemCount();
                                 lp->lstObject->clearSelection();
                                 if (n == 0)
                                     return;
                                 QTreeWidgetItem *row = lp->lstObject->topLevelItem(int(pick % n));
                                 lp->lstObject->setCurrentItem(row);
                                 row->setSelected(true);
                                 // One time in four a second row is added at (pick/4) mod n. It
                                 // can be the same row: pick 8 with n 3 gives row 2 both times.
                                 if (pick % 4 == 0 && n > 1)
                                     lp->lstObject->topLevelItem(int((pick / 4) % n))->setSelected(true);
                             }};
        }
    }
    // Another window to the front.
    if (children.size() > 1) {
        // The chosen window may be the one already in front.
        QPointer<QWidget> other(children[int(m_rng.bounded(int(children.size())))]);
        out << Candidate{QStringLiteral("activate %1").arg(className(other)), [other, this] {
                             if (!other)
                                 return;
                             // A form shown in a work-space frame is activated through its work
                             // space; any other window gets `activateWindow`.
                             if (auto *form = qobject_cast<TluForm *>(other.data()))
                                 if (QMdiSubWindow *sub = form->SubWindow()) {
                                     sub->mdiArea()->setActiveSubWindow(sub);
                                     return;
                                 }
                             other->activateWindow();
                         }};
    }
    // Reopen what was last opened.
    if (!m_lastOpener.isEmpty() && m_main->Action(m_lastOpener) &&
        m_main->Action(m_lastOpener)->isEnabled()) {
        QAction *a = m_main->Action(m_lastOpener);
        out << Candidate{QStringLiteral("reopen main %1").arg(m_lastOpener), [a] { a->trigger(); }};
    }
    // The current session changes; a session comes back after a log-off.
    const QList<TfrmObject *> lists = sessions();
    // A session switch needs at least two open sessions.
    if (lists.size() > 1) {
        QPointer<TfrmObject> other(lists[int(m_rng.bounded(int(lists.size())))]);
        out << Candidate{QStringLiteral("current session %1").arg(other->SessionText()),
                         [this, other] {
                             if (other)
                                 m_main->SetCurrentSession(other);
                         }};
    }
    // With fewer than two, a log-on is offered, so sessions return after a log-off. The DBA or
    // demo user is drawn when listed.
    if (lists.size() < 2) {
        const bool dba = m_rng.bounded(2);
        out << Candidate{QStringLiteral("log on as %1").arg(dba ? "the DBA" : "the demo user"),
                         [this, dba] { logOnAgain(dba); }};
    }
    return out;
}

void Monkey::settle()
{
    QElapsedTimer clock;
    clock.start();
    // Runs at least five passes of up to 20 ms, and more while any work runs, ending modal dialogs
    // on each pass.
    for (int i = 0; i < 5 || AnyWorkRunning(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        endModal();
        // After 20 s of running work, a hang is recorded, the statement is cancelled and the clock
        // restarts. The loop still waits for the work to stop.
        if (clock.elapsed() > 20000 && AnyWorkRunning()) {
            fault(QStringLiteral("hang"), QStringLiteral("work still running after 20 s"));
            CancelRunningStatement();
            clock.restart();
        }
    }
    // Deferred deletions are flushed so closed windows are gone before `check` runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    // Stamped in wall-clock milliseconds; the value is atomic, so another thread can read it
    // without a race.
    Heartbeat = QDateTime::currentMSecsSinceEpoch();
}

void Monkey::fault(const QString &kind, const QString &what)
{
    // A condition that lasts (an empty frame, a disabled window) counts once, after the action
    // that brought it; a transaction left open counts after every action that leaves it.
    if (kind != QLatin1StringView("transaction") && kind != QLatin1StringView("english") &&
        !m_seen.insert(kind + u'|' + what).second)
        return;
    // Each fault stores a copy of the action log as it stands, so the steps that led to it travel
    // with it.
    m_faults << MonkeyFault{kind, what, m_seed, m_actions};
}

void Monkey::check(const QString &after)
{
    // Collects the texts from `Answer` and from warning and error boxes, then clears them, so each
    // step judges only its own boxes.
    for (const QString &m : std::as_const(m_messages))
        // The version box leads with the program's own name.
        if (!LeadsInJapanese(m) && !m.startsWith(QLatin1StringView("Lumara for HiRDB")))
            fault(QStringLiteral("english"), QStringLiteral("a box without the program's own "
                                                             "Japanese line: ") + m);
    m_messages.clear();
    if (!Option.AutoCommit)
        fault(QStringLiteral("autocommit"), QStringLiteral("AutoCommit was turned off"));
    for (TfrmObject *list : sessions()) {
        const int pid = pidOf(list);
        // An id of 0 skips the server probe and leaves the state empty.
        const QString state = pid ? m_probe.backendState(pid) : QString();
        // A result frame still reading its rows keeps its cursor, and with it the transaction
        // its session's later reads join; the transaction ends when the frame is done.
        if (Option.AutoCommit && state.startsWith(QLatin1StringView("idle in transaction")) &&
            !readingRows(&list->Session()))
            fault(QStringLiteral("transaction"),
                  QStringLiteral("%1 left '%2' holding %3")
                      .arg(list->SessionText(), state,
                           m_probe.relationLocks(pid).join(QStringLiteral(", "))));
        // Each session must return one row holding 1. The COMMIT keeps the check itself from
        // leaving a transaction open. A thrown error is recorded as a fault.
        try {
            TluSQLQuery &q = list->Session().OpenSQL(QStringLiteral("SELECT 1"));
            const bool answered = !q.Eof() && q.AsString(0) == QLatin1StringView("1");
            q.Close();
            list->Session().ExecSQL(QStringLiteral("COMMIT"));
            if (!answered)
                fault(QStringLiteral("select1"), list->SessionText() + " gave no row");
        } catch (const std::exception &e) {
            fault(QStringLiteral("select1"),
                  list->SessionText() + QStringLiteral(" no longer answers: ") +
                      QString::fromUtf8(e.what()));
        }
    }
    // Disabled windows and busy cursors are expected while a statement runs, so those checks wait
    // until no work is running.
    if (AnyWorkRunning())
        return;
    if (!m_main->isEnabled())
        fault(QStringLiteral("disabled"), QStringLiteral("the main window is left disabled"));
    if (QApplication::overrideCursor())
        fault(QStringLiteral("wait-cursor"),
              QStringLiteral("a cursor of shape %1 is left over the program")
                  .arg(int(QApplication::overrideCursor()->shape())));
    for (QWidget *w : m_main->ChildWindows()) {
        if (!w->isEnabled())
            fault(QStringLiteral("disabled"), className(w) + " " + w->windowTitle() +
                                                  QStringLiteral(" is left disabled"));
        if (w->cursor().shape() == Qt::WaitCursor || w->cursor().shape() == Qt::BusyCursor)
            fault(QStringLiteral("wait-cursor"),
                  className(w) + " " + w->windowTitle() + QStringLiteral(" is left busy"));
    }
    if (auto *area = m_main->findChild<QMdiArea *>()) {
        for (QMdiSubWindow *sub : area->subWindowList()) {
            // Hidden frames are skipped. A visible frame with no widget, or a hidden one, is a
            // fault.
            if (!sub->isVisible())
                continue;
            QWidget *inside = sub->widget();
            if (!inside || inside->isHidden())
                fault(QStringLiteral("empty-frame"),
                      QStringLiteral("an empty frame '%1' is left").arg(sub->windowTitle()));
        }
    }
    Q_UNUSED(after);
}

// Starts at 0 until the first `fire` or `settle` stamps it.
std::atomic<qint64> Monkey::Heartbeat{0};

void Monkey::fire(const Candidate &c)
{
    Heartbeat = QDateTime::currentMSecsSinceEpoch();
    // The number is the log size before the append, so the first action is "0 …".
    m_actions << QStringLiteral("%1 %2").arg(m_actions.size()).arg(c.text);
    if (!m_traceFile.isEmpty()) {
        // The trace file is opened, appended and closed for each action, so lines already written
        // stay even if a later action never returns.
        QFile f(m_traceFile);
        if (f.open(QIODevice::Append | QIODevice::Text))
            f.write((QStringLiteral("seed %1: ").arg(m_seed) + m_actions.last() + u'\n').toUtf8());
    }
    c.fire();
}

int Monkey::Run(int steps, qint64 deadline)
{
    // Modal dialogs are ended from a timer, since an action's exec() does not return.
    QTimer modal;
    // An action's `exec()` blocks inside its own event loop, so only this timer can end the dialog
    // it opened.
    QObject::connect(&modal, &QTimer::timeout, [this] { endModal(); });
    modal.start(30);
    int fired = 0;
    // Stops at the step count, the deadline, an empty candidate list, or a main window that is
    // gone or hidden.
    for (int i = 0; i < steps && QDateTime::currentMSecsSinceEpoch() < deadline; ++i) {
        const QList<Candidate> all = candidates();
        if (all.isEmpty())
            break;
        // Half the time an action of the window in front, else anything.
        const int own = int(all.size()) - m_windowFirst;
        // Suppose there are 20 candidates and `m_windowFirst` is 12, so `own` is 8. On a 1 the
        // pick is `all[12..19]`, otherwise any of the 20.
        const Candidate &c = own > 0 && m_rng.bounded(2)
                                 ? all[m_windowFirst + int(m_rng.bounded(own))]
                                 : all[int(m_rng.bounded(int(all.size())))];
        fire(c);
        ++fired;
        settle();
        // `check` runs after `settle`, so it sees the program at rest.
        check(c.text);
        if (!m_main || !m_main->isVisible())
            break;
    }
    return fired;
}
