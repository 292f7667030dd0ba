/*
 * Implements the script execution window. Files come into a run list from a folder browser, from
 * drops or from AddFiles, and actExecExecute runs them in order against the session of the owning
 * object list. It does this through a ScriptRunner whose callbacks read each file, send each
 * statement to one query, commit, write lines to txtLog and report progress. m_items is the run
 * list, and showItems rebuilds lstScript from it after every change, so list rows and m_items
 * indexes always match. m_running is set for the length of a run; updateActions, the key filter
 * and actExecExecute itself check it to refuse edits and a second run. Window placement and both
 * splitter sizes are restored in AfterCreate and saved in BeforeClose under one registry key.
 */
#include "sqlexec/fexecscr.h"

#include "base/globals.h"
#include "base/luregistry.h"
#include "base/mainwindow.h"
#include "base/openers.h"
#include "components/luforms.h"
#include "components/luimages.h"
#include "components/lumemo.h"
#include "components/luplacement.h"
#include "components/lusub.h"
#include "platform/textfile.h"
#include "session/assistcatalog.h"
#include "session/dhirdb.h"
#include "session/sessionwork.h"
#include "components/checkmessage.h"
#include "sqlexec/runworker.h"
#include "sqlexec/sessioncombo.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kCaption = QStringLiteral("スクリプト実行 - ");
const QString kQuestion = QStringLiteral("スクリプトを実行しますか？");
const QString kRemoveDone = QStringLiteral("正常終了したスクリプトをリストから削除する");
const QString kStopOnError = QStringLiteral("エラーが発生した時点で処理を中断する");
const QString kSelectHint = QStringLiteral("選択中のスクリプトを実行予定リストに追加します。");
// Registry key shared by the saved placement and the two splitter sizes.
const QString kLayoutKey = QStringLiteral("GUI\\EXECSCRIPT");
// A stored size of 100 pixels or less is not used.
const TluPlacement kPlacement{.Key = kLayoutKey, .Smallest = 101};
constexpr int kImageKind = 11;
// Lower bound in pixels for each splitter pane when AfterCreate sets the sizes.
constexpr int kSplitterMinimum = 30;
// Marker number on txtLog for lines logged with mark set. createControls draws it as a red arrow,
// and each run clears it.
constexpr int kErrorMarker = 1;

} // namespace

void InstallScriptWindow()
{
    // The handler does nothing when there is no current session; otherwise the form is created
    // with the session's window as owner and added to the main window as a child.
    MainWindow()->SetActionHandler(QStringLiteral("ViewScript"), [] {
        RunGuarded([] {
            SessionWindow *session = MainWindow()->CurrentSession();
            if (!session)
                return;
            auto *form = TluForm::Create<TfrmExecScript>(session->Window());
            MainWindow()->AddChild(form);
            form->show();
        });
    });
}

// The folder box and file list start on the home folder, set in createControls.
TfrmExecScript::TfrmExecScript(QWidget *owner)
    : TluForm(owner)
{
    setObjectName(QStringLiteral("frmExecScript"));
    setAcceptDrops(true);
    SetImageKind(kImageKind);
    createControls();
    FillSessionCombo(cmbDBName, this);
    ObjectListChanged();
    // The last used folder replaces the home folder only when it is set and still exists.
    if (!Option.ScrExecDir.isEmpty() && QDir(Option.ScrExecDir).exists()) {
        cmbFolder->setEditText(Option.ScrExecDir);
        lstFile->setRootIndex(m_files->setRootPath(Option.ScrExecDir));
    }
    updateActions();
}

// Null when the window has no object list; actExecExecute then returns without running.
HiRDBSession *TfrmExecScript::Session() const
{
    auto *window = ObjectList();
    return window ? &window->Session() : nullptr;
}

// Layout: a toolbar on top, then a vertical splitter. Its upper pane is a horizontal splitter
// holding the run list on the left and the folder browser on the right; its lower pane is the log.
void TfrmExecScript::createControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto makeAction = [this](const char *caption, const char *name, const char *icon) {
        auto *a = new QAction(ActionIcon(QString::fromUtf8(icon)), QString::fromUtf8(caption), this);
        a->setObjectName(QString::fromUtf8(name));
        addAction(a);
        return a;
    };
    actExec = makeAction("実行(&E)", "actExec", "exec");
    actUp = makeAction("上に移動", "actUp", "up");
    actDown = makeAction("下に移動", "actDown", "down");
    actDelete = makeAction("削除", "actDelete", "delete");
    actExit = makeAction("終了(&X)", "actExit", "exit");
    actSelect = makeAction("≪", "actSelect", "");
    actSelect->setToolTip(kSelectHint);

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    for (QAction *a : {actExec, actUp, actDown, actDelete, actExit})
        bar->addAction(a);
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral("　データベース"), bar));
    cmbDBName = new QComboBox(bar);
    cmbDBName->setObjectName(QStringLiteral("cmbDBName"));
    cmbDBName->setMinimumContentsLength(20);
    bar->addWidget(cmbDBName);
    bar->addWidget(new QLabel(QStringLiteral("　区切り文字"), bar));
    // Starts with Option.Separator; actExecExecute falls back to that value when this box is
    // emptied.
    txtSeparater = new QLineEdit(Option.Separator, bar);
    txtSeparater->setObjectName(QStringLiteral("txtSeparater"));
    txtSeparater->setMaximumWidth(60);
    bar->addWidget(txtSeparater);
    layout->addWidget(bar);

    m_vertical = new QSplitter(Qt::Vertical, this);
    m_vertical->setChildrenCollapsible(false);
    m_horizontal = new QSplitter(Qt::Horizontal, m_vertical);
    m_horizontal->setChildrenCollapsible(false);

    lstScript = new QListWidget(m_horizontal);
    lstScript->setObjectName(QStringLiteral("lstScript"));
    lstScript->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Both lists are filtered so that Delete and Enter reach eventFilter first.
    lstScript->installEventFilter(this);

    auto *browser = new QWidget(m_horizontal);
    auto *browserLayout = new QVBoxLayout(browser);
    browserLayout->setContentsMargins(0, 0, 0, 0);
    auto *folderRow = new QHBoxLayout;
    auto *btnSelect = new QToolButton(browser);
    btnSelect->setDefaultAction(actSelect);
    folderRow->addWidget(btnSelect);
    folderRow->addWidget(new QLabel(QStringLiteral("ファイルの場所"), browser));
    cmbFolder = new QComboBox(browser);
    cmbFolder->setObjectName(QStringLiteral("cmbFolder"));
    cmbFolder->setEditable(true);
    cmbFolder->setEditText(QDir::homePath());
    folderRow->addWidget(cmbFolder, 1);
    browserLayout->addLayout(folderRow);
    m_files = new QFileSystemModel(this);
    // NoDot hides "." but keeps "..", so double-clicking ".." moves up one folder through the
    // doubleClicked handler below.
    m_files->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDot);
    lstFile = new QListView(browser);
    lstFile->setObjectName(QStringLiteral("lstFile"));
    lstFile->setModel(m_files);
    lstFile->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstFile->setRootIndex(m_files->setRootPath(QDir::homePath()));
    lstFile->installEventFilter(this);
    browserLayout->addWidget(lstFile, 1);

    txtLog = new TluMemo(m_vertical);
    txtLog->setObjectName(QStringLiteral("txtLog"));
    txtLog->setReadOnly(true);
    txtLog->SetPlainText(true);
    // Lines appended with mark set get this marker; see appendLog.
    txtLog->markerDefine(QsciScintilla::RightArrow, kErrorMarker);
    txtLog->setMarkerBackgroundColor(Qt::red, kErrorMarker);
    layout->addWidget(m_vertical, 1);

    // Handlers that run commands go through RunGuarded; exit calls close directly.
    connect(actExec, &QAction::triggered, this, [this] { RunGuarded([&] { actExecExecute(); }); });
    connect(actUp, &QAction::triggered, this, [this] { RunGuarded([&] { actUpExecute(); }); });
    connect(actDown, &QAction::triggered, this, [this] { RunGuarded([&] { actDownExecute(); }); });
    connect(actDelete, &QAction::triggered, this,
            [this] { RunGuarded([&] { actDeleteExecute(); }); });
    connect(actSelect, &QAction::triggered, this, [this] { RunGuarded([&] { selectedFilesToList(); }); });
    connect(actExit, &QAction::triggered, this, [this] { close(); });
    connect(lstScript, &QListWidget::itemSelectionChanged, this, [this] { updateActions(); });
    connect(lstScript, &QListWidget::itemDoubleClicked, this, [this] { openSelectedScripts(); });
    connect(lstFile->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { updateActions(); });
    // A folder is entered by making it the root and showing its path in the folder box. A file
    // adds the current file selection to the run list.
    connect(lstFile, &QListView::doubleClicked, this, [this](const QModelIndex &index) {
        if (m_files->isDir(index)) {
            lstFile->setRootIndex(index);
            cmbFolder->setEditText(m_files->filePath(index));
        } else {
            selectedFilesToList();
        }
    });
    // A typed path is taken only on Enter, and only if the folder exists; otherwise the list stays
    // where it was.
    connect(cmbFolder->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (QDir(cmbFolder->currentText()).exists())
            lstFile->setRootIndex(m_files->setRootPath(cmbFolder->currentText()));
    });
    // activated fires only on a choice made by the user, not when the combo is filled or refreshed
    // in code.
    connect(cmbDBName, &QComboBox::activated, this,
            [this](int index) { RunGuarded([&] { sessionChosen(index); }); });
}

// Moving needs exactly one selected script, because move swaps a single row. During a run every
// action here is disabled, and so is the session combo; exit is left alone.
void TfrmExecScript::updateActions()
{
    const int selected = int(lstScript->selectedItems().size());
    actExec->setEnabled(!m_running && !m_items.isEmpty());
    actUp->setEnabled(!m_running && selected == 1);
    actDown->setEnabled(!m_running && selected == 1);
    actDelete->setEnabled(!m_running && selected > 0);
    actSelect->setEnabled(!m_running && lstFile->selectionModel()->hasSelection());
    cmbDBName->setEnabled(!m_running);
}

// Clearing lstScript also drops its selection, so callers that need one, such as move, set it
// again afterwards.
void TfrmExecScript::showItems()
{
    lstScript->clear();
    for (const ScriptItem &item : m_items)
        lstScript->addItem(item.path);
    updateActions();
}

// Only the new batch is sorted; earlier entries keep their order, and a file already listed is
// appended again. Example: with [b.sql], AddFiles({z.sql, a.sql}) gives b.sql, a.sql, z.sql.
void TfrmExecScript::AddFiles(QStringList files)
{
    std::sort(files.begin(), files.end());
    for (const QString &file : files)
        m_items << ScriptItem{file, false};
    showItems();
}

QStringList TfrmExecScript::Files() const
{
    QStringList files;
    for (const ScriptItem &item : m_items)
        files << item.path;
    return files;
}

// Folders in the selection are skipped, and a selection of folders only changes nothing.
void TfrmExecScript::selectedFilesToList()
{
    QStringList files;
    for (const QModelIndex &index : lstFile->selectionModel()->selectedIndexes())
        if (!m_files->isDir(index))
            files << m_files->filePath(index);
    if (!files.isEmpty())
        AddFiles(files);
}

// Each selected script is opened with the desktop's handler for its file type.
void TfrmExecScript::openSelectedScripts()
{
    for (QListWidgetItem *item : lstScript->selectedItems())
        QDesktopServices::openUrl(QUrl::fromLocalFile(item->text()));
}

// Example: with three scripts and row 2 selected, move(1) gives target 3, outside the list, so
// nothing changes. move(-1) swaps rows 2 and 1 and selects row 1 again after showItems cleared the
// selection.
void TfrmExecScript::move(int step)
{
    const QList<QListWidgetItem *> selected = lstScript->selectedItems();
    if (selected.size() != 1)
        return;
    const int row = lstScript->row(selected.first());
    const int target = row + step;
    if (target < 0 || target >= m_items.size())
        return;
    m_items.swapItemsAt(row, target);
    showItems();
    lstScript->item(target)->setSelected(true);
}

void TfrmExecScript::actUpExecute()
{
    move(-1);
}

void TfrmExecScript::actDownExecute()
{
    move(1);
}

// Rows are removed from the highest down so that each removal leaves the smaller indexes still
// valid. For rows 1 and 3 of five, row 3 goes first, then row 1.
void TfrmExecScript::actDeleteExecute()
{
    QList<int> rows;
    for (QListWidgetItem *item : lstScript->selectedItems())
        rows << lstScript->row(item);
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (const int row : rows)
        m_items.removeAt(row);
    showItems();
}

// A newline is prefixed except for the first line, so the log has no empty first line. The marker,
// cursor and scrolling then apply to the last line of the log.
void TfrmExecScript::appendLog(const QString &line, bool mark)
{
    txtLog->append((txtLog->text().isEmpty() && txtLog->lines() <= 1 ? QString() : QStringLiteral("\n")) + line);
    const int last = txtLog->lines() - 1;
    if (mark)
        txtLog->markerAdd(last, kErrorMarker);
    txtLog->setCursorPosition(last, 0);
    txtLog->ensureLineVisible(last);
}

// Asks for confirmation with two check boxes. It clears the log and its markers, then runs m_items
// in order on the session through the callbacks set up below.
void TfrmExecScript::actExecExecute()
{
    if (m_running || m_items.isEmpty())
        return;
    HiRDBSession *session = Session();
    if (!session)
        return;
    QList<TluInputOption> options{{kRemoveDone, Option.ScriptCompDel},
                                  {kStopOnError, Option.ScriptErrStop}};
    const int answer = ShowCheckMessage(kQuestion, mfYesNo | mfIconQuestion, options);
    // The check box states are stored in Option before the answer is checked, so they are kept
    // even when the answer is No.
    Option.ScriptCompDel = options[0].Checked;
    Option.ScriptErrStop = options[1].Checked;
    if (answer != mrYes)
        return;

    txtLog->clear();
    txtLog->markerDeleteAll(kErrorMarker);
    m_running = true;
    updateActions();
    ScriptRunResult result;
    {
        // work, qryExec and runner exist only inside this block, so they are gone before results
        // are shown.
        const SessionWorkScope work(session, this);
        TluSQLQuery qryExec(&session->dmHiRDB->Connection);
        qryExec.SetParamCheck(false);
        ScriptRunner runner;
        // An empty separator box falls back to Option.Separator.
        runner.Separator = txtSeparater->text().isEmpty() ? Option.Separator : txtSeparater->text();
        runner.StopOnError = Option.ScriptErrStop;
        runner.ReadFile = [](const QString &path, QString &text, QString &error) {
            if (platform::readTextFile(path, text))
                return true;
            error = QStringLiteral("ファイルを読み込めません。\r\n") + path;
            return false;
        };
        runner.CommitPending = [session] { session->ExecSQL(QStringLiteral("COMMIT")); };
        runner.Execute = [&](const QString &sql) {
            qryExec.SetSQL(sql);
            // Each statement runs under RunWithCancel, with qryExec.Cancel as the cancel action.
            RunWithCancel(session, this, [&] { qryExec.ExecSQL(); }, [&] { qryExec.Cancel(); });
        };
        runner.Log = [this](const QString &line, bool mark) { appendLog(line, mark); };
        runner.EscapePressed = [] { return ::EscapePressed(); };
        runner.Cancelled = [] { return LastRunCancelled(); };
        runner.Progress = [](int i, int n) {
            if (MainWindow())
                MainWindow()->ShowProgress(i, n);
        };
        // Resets the escape state before the run; runner.EscapePressed reads it while the run goes
        // on.
        ResetEscape();
        // The scripts may have created or dropped objects: code assist reads the names again.
        const auto names = qScopeGuard([] { InvalidateDictionaryNames(); });
        // If the run or the commit throws, m_running is cleared and the list redrawn before
        // rethrowing, so the window is not left locked. The scope guard still invalidates the
        // names during unwinding.
        try {
            result = runner.Run(m_items);
            session->CommitIfAutoCommit();
        } catch (...) {
            m_running = false;
            showItems();
            throw;
        }
    }
    m_running = false;
    if (MainWindow())
        MainWindow()->ShowCount();
    // With the option on, the run list is replaced by ScriptItemsAfterRun, computed from the items
    // and the error count.
    if (Option.ScriptCompDel)
        m_items = ScriptItemsAfterRun(m_items, result.errorCount);
    showItems();
    // The folder text is stored even if it names no existing folder; the constructor checks that
    // it exists before using it.
    Option.ScrExecDir = cmbFolder->currentText();
    ShowMsg(ScriptRunMessage(result.errorCount), mfOk | mfIconInformation);
    // A read error is shown as a separate error box after the summary.
    if (!result.readError.isEmpty())
        ShowMsg(result.readError, mfOk | mfIconError);
}

// The caption is updated only when ChooseComboSession reports success.
void TfrmExecScript::sessionChosen(int index)
{
    if (ChooseComboSession(cmbDBName, index, this))
        ObjectListChanged();
}

void TfrmExecScript::ObjectListChanged()
{
    SessionWindow *s = ObjectList();
    const QString text = s ? s->SessionText() : QString();
    setWindowTitle(kCaption + text);
    SetTaskCaption(text);
}

// The window closes when the session combo cannot be refilled.
void TfrmExecScript::DBChange()
{
    if (!RefreshSessionCombo(cmbDBName, this))
        close();
}

// While a run is in progress every key passes through. Otherwise Delete and Enter on the run list
// remove or open the selected scripts, and Enter on the file list adds the selected files. Handled
// keys return true so the list does not act on them too.
bool TfrmExecScript::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && !m_running) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == lstScript && key == Qt::Key_Delete) {
            RunGuarded([&] { actDeleteExecute(); });
            return true;
        }
        if (watched == lstScript && enter) {
            openSelectedScripts();
            return true;
        }
        if (watched == lstFile && enter) {
            RunGuarded([&] { selectedFilesToList(); });
            return true;
        }
    }
    return TluForm::eventFilter(watched, event);
}

void TfrmExecScript::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

// Only local files are taken; folders and non-local URLs are dropped. The drop is accepted even
// when nothing was added.
void TfrmExecScript::dropEvent(QDropEvent *event)
{
    QStringList files;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
            files << url.toLocalFile();
    AddFiles(files);
    event->acceptProposedAction();
}

// Saved sizes are read only when the placement was restored and the key opens. A missing value
// (-1) means half the window. Example: height 600 with nothing stored gives 300 and 300; a stored
// 10 is raised to 30, and the lower pane gets 570.
void TfrmExecScript::AfterCreate()
{
    int header = -1, list = -1;
    if (RestorePlacement(this, kPlacement) && Registry->OpenKey(kLayoutKey, false)) {
        header = Registry->ReadIntegerDef(QStringLiteral("HeaderHeight"), -1);
        list = Registry->ReadIntegerDef(QStringLiteral("ListWidth"), -1);
        Registry->CloseKey();
    }
    header = std::max(header < 0 ? height() / 2 : header, kSplitterMinimum);
    list = std::max(list < 0 ? width() / 2 : list, kSplitterMinimum);
    m_vertical->setSizes({header, std::max(height() - header, kSplitterMinimum)});
    m_horizontal->setSizes({list, std::max(width() - list, kSplitterMinimum)});
}

// Placement is saved before the registry check. Each stored size is the first pane of its
// splitter, or 0 if the splitter has no panes.
void TfrmExecScript::BeforeClose()
{
    SavePlacement(this, kPlacement);
    if (!Registry || !Registry->OpenKey(kLayoutKey, true))
        return;
    Registry->WriteInteger(QStringLiteral("HeaderHeight"), m_vertical->sizes().value(0));
    Registry->WriteInteger(QStringLiteral("ListWidth"), m_horizontal->sizes().value(0));
    Registry->CloseKey();
}
