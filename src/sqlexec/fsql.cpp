/*
 * Builds and runs the SQL execution window: the editor's text is split at separator lines into
 * statements, each run on the window's session, with query rows shown in tabbed result frames and
 * other statements reported by a notice of the rows they touched. While the explain button is
 * down, only the first statement goes to the explain-plan frame instead. An optional designer pane
 * above the editor mirrors that first statement: typing rebuilds the design through m_designTimer
 * after a pause, design edits write their SQL back, and m_writingDesign keeps each direction from
 * setting off the other. m_running is set for the length of a run, and updateActions reads it to
 * disable whatever would use the session meanwhile. Splitter heights and the pane's visibility are
 * stored under the layout key on close and read back when the window is made.
 */
#include "sqlexec/fsql.h"

#include "base/globals.h"
#include "base/luregistry.h"
#include "base/mainwindow.h"
#include "base/startup.h"
#include "base/openers.h"
#include "components/luforms.h"
#include "components/lucodeassist.h"
#include "components/lumemo.h"
#include "components/luplacement.h"
#include "components/lusub.h"
#include "platform/textfile.h"
#include "session/compattrace.h"
#include "session/dhirdb.h"
#include "session/sessionwork.h"
#include "components/checkmessage.h"
#include "sqlexec/designcatalog.h"
#include "sqlexec/fexecprc.h"
#include "sqlexec/fexecscr.h"
#include "sqlexec/ffield.h"
#include "sqlexec/fsqllog.h"
#include "sqlexec/ftablelist.h"
#include "sqlexec/ftemplate.h"
#include "sqlexec/rdata.h"
#include "sqlexec/rexplan.h"
#include "sqlexec/runworker.h"
#include "sqlexec/sessioncombo.h"
#include "sqlexec/sqldesign.h"
#include "sqlexec/sqllog.h"
#include "sqltext/sqltokens.h"

#include <QAction>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kCaption = QStringLiteral("SQL 実行 - ");
const QString kResult = QStringLiteral("結果");
const QString kBindPrompt = QStringLiteral("バインド変数値を入力して下さい。");
const QString kElapsed = QStringLiteral("処理時間：");
const QString kExecuted = QStringLiteral(" SQLを実行しました。");
// %1 is the affected row count from executeStatement, held at zero or above there.
const QString kExecutedRows = QStringLiteral(" SQLを実行しました。\r\n(対象：%1 レコード )");
const QString kNoMoreNotices = QStringLiteral("以降の結果ダイアログを表示しない");
const QString kContinue = QStringLiteral("処理を続行する");
const QString kWritten = QStringLiteral("ファイルに出力しました。");
const QString kFileFilter =
    QStringLiteral("SQLファイル(*.sql);;テキストファイル(*.txt);;すべてのファイル(*.*)");
// The same key holds the window placement and, beside it, the splitter heights and the designer
// flag written by storeLayout.
const QString kLayoutKey = QStringLiteral("GUI\\EXECSQL");
// A stored size of 100 pixels or less is not used.
const TluPlacement kPlacement{.Key = kLayoutKey, .Smallest = 101};
// The least height either side of the splitter between the SQL panel and the results keeps.
constexpr int kSplitterMinimum = 30;

// Stored hints are "short|long": the tool tip shows the short one, the status bar the long one.
QString hint(const char *text, bool longHint)
{
    const QString h = QString::fromUtf8(text);
    // Example: "実行計画|実行計画を表示します。" gives the tool tip "実行計画" and the status text after the bar;
    // text with no bar is used whole for both.
    const qsizetype bar = h.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return h;
    return longHint ? h.mid(bar + 1) : h.left(bar);
}

// The first line that separates statements as a run does (a separator line inside a literal,
// quoted name or comment does not), -1 when none: the designer stands for the statement
// before it.
int firstSeparatorLine(const QStringList &lines)
{
    const QList<TluStatementLines> parts =
        SplitSqlLines(lines, Option.Separator, kSqlWindowSeparatorRule);
    // A single part means nothing divides the text, so the whole text is the one statement and
    // there is no separator line to keep.
    return parts.size() > 1 ? parts.first().lastLine : -1;
}

// Non-blank lines after the given one: the run would go on after this statement.
bool linesFollow(const QStringList &lines, int after)
{
    // Counting starts after the statement's last line, and whitespace-only lines do not count, so
    // trailing blank lines offer no "continue" or "don't show again" choice.
    for (int i = after + 1; i < lines.size(); ++i)
        if (!lines[i].trimmed().isEmpty())
            return true;
    return false;
}

} // namespace

void InstallSqlWindows()
{
    // The related windows register their own handlers before this one adds "ViewSQL".
    InstallScriptWindow();
    InstallExecProcedure();
    InstallFieldWindow();
    InstallTemplateWindow();
    MainWindow()->SetActionHandler(QStringLiteral("ViewSQL"), [] {
        RunGuarded([] {
            // With no current session the action does nothing; otherwise each trigger opens a new
            // SQL window owned by that session's window.
            SessionWindow *session = MainWindow()->CurrentSession();
            if (!session)
                return;
            auto *form = TluForm::Create<TfrmSQL>(session->Window());
            MainWindow()->AddChild(form);
            form->show();
            form->Editor()->setFocus();
        });
    });
}

TfrmSQL::TfrmSQL(QWidget *owner)
    : TluForm(owner)
{
    setObjectName(QStringLiteral("frmSQL"));
    // The widgets must exist before any of the later calls, all of which use them.
    createControls();
    fraData->SetObjectName(QStringLiteral("SQL"));
    fraData->SetUpdateMode(false);
    // Sets the design catalog, the result frame's session and the caption before the combo is
    // filled from the same session.
    ObjectListChanged();
    FillSessionCombo(cmbDBName, this);
    restoreLayout();
    // Comes after restoreLayout, which may check btnShowDesign with its signal blocked, so the
    // table actions are enabled to match.
    updateActions();
    txtSQL->setFocus();
}

TfrmSQL::~TfrmSQL() = default;

HiRDBSession *TfrmSQL::Session() const
{
    auto *window = ObjectList();
    // Null while the window has no object list; callers such as executeStatement and the catalog
    // setup check for it.
    return window ? &window->Session() : nullptr;
}

void TfrmSQL::createControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Each action takes its tool tip and status text from one "short|long" hint.
    auto makeAction = [this](const char *caption, const char *hintText) {
        auto *a = new QAction(QString::fromUtf8(caption), this);
        a->setToolTip(hint(hintText, false));
        a->setStatusTip(hint(hintText, true));
        return a;
    };
    actExec = makeAction("実行(&E)", "入力したSQL文を実行します。|入力したSQL文を実行します。"
                                     "複数のSQLを実行する場合は/(スラッシュ)行で区切ります。");
    actExec->setObjectName(QStringLiteral("actExec"));
    // Ctrl+Return runs the text.
    actExec->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    actPrev = makeAction("前(&P)", "前の履歴を表示します。|前の履歴を表示します。");
    actNext = makeAction("次(&N)", "次の履歴を表示します。|前の履歴を表示します。");
    actLog = makeAction(
        "履歴(&L)", "過去に実行したSQL文を一覧表示します。|過去に実行したSQL文を一覧表示します。");
    actOpen = makeAction("開く(&O)", "開く|SQLスクリプトファイルを開きます。");
    actSave = makeAction("保存(&S)", "保存|入力したSQL文をスクリプトファイルとして保存します。");
    actExit = makeAction("終了(&X)", "画面を閉じます。|画面を閉じます。");
    actExit->setObjectName(QStringLiteral("actExit"));
    actPrev->setObjectName(QStringLiteral("actPrev"));
    actNext->setObjectName(QStringLiteral("actNext"));
    actLog->setObjectName(QStringLiteral("actLog"));
    actOpen->setObjectName(QStringLiteral("actOpen"));
    actSave->setObjectName(QStringLiteral("actSave"));
    actCancel = makeAction("中断", "実行中のSQLを中断します。|実行中のSQLを中断します。");
    actCancel->setObjectName(QStringLiteral("actCancel"));
    actInsTable = makeAction("テーブル追加(&I)", "テーブル追加");
    actInsTable->setObjectName(QStringLiteral("actInsTable"));
    actDelTable = makeAction("テーブル削除(&D)", "テーブル削除");
    actDelTable->setObjectName(QStringLiteral("actDelTable"));
    // Adding them to the form lets their shortcuts work within the window, including Cancel and
    // Exit, which the menu leaves out.
    for (QAction *a : {actExec, actPrev, actNext, actLog, actOpen, actSave, actExit, actCancel})
        addAction(a);

    auto *menuBar = new QMenuBar(this);
    QMenu *menu = menuBar->addMenu(QStringLiteral("SQL実行(&O)"));
    for (QAction *a : {actExec, actPrev, actNext, actLog, actOpen, actSave})
        menu->addAction(a);
    layout->setMenuBar(menuBar);

    auto *bar = new QToolBar(this);
    for (QAction *a : {actExec, actCancel, actPrev, actNext, actLog, actOpen, actSave, actExit})
        bar->addAction(a);
    bar->addSeparator();
    btnExplan = new QToolButton(bar);
    btnExplan->setObjectName(QStringLiteral("btnExplan"));
    btnExplan->setText(QStringLiteral("実行計画"));
    btnExplan->setToolTip(hint("実行計画|実行計画を表示します。", false));
    btnExplan->setStatusTip(hint("実行計画|実行計画を表示します。", true));
    btnExplan->setCheckable(true);
    bar->addWidget(btnExplan);
    btnShowDesign = new QToolButton(bar);
    btnShowDesign->setObjectName(QStringLiteral("btnShowDesign"));
    btnShowDesign->setText(QStringLiteral("SQLビルダ"));
    btnShowDesign->setToolTip(hint("SQLビルダ|SQLビルダを表示します。", false));
    btnShowDesign->setStatusTip(hint("SQLビルダ|SQLビルダを表示します。", true));
    btnShowDesign->setCheckable(true);
    bar->addWidget(btnShowDesign);
    bar->addSeparator();
    cmbDBName = new QComboBox(bar);
    cmbDBName->setObjectName(QStringLiteral("cmbDBName"));
    cmbDBName->setMinimumContentsLength(20);
    bar->addWidget(cmbDBName);
    bar->addWidget(new QLabel(QStringLiteral("区切り文字"), bar));
    // It starts from the shared setting; actExecExecute writes a non-empty value back into
    // Option.Separator before splitting.
    txtSeparater = new QLineEdit(Option.Separator, bar);
    txtSeparater->setObjectName(QStringLiteral("txtSeparater"));
    txtSeparater->setMaximumWidth(60);
    bar->addWidget(txtSeparater);
    layout->addWidget(bar);

    // m_splitter holds the SQL panel (designer pane over the editor and bind grid) above the
    // result stack; neither side can be collapsed to nothing.
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("splSQL"));
    m_splitter->setChildrenCollapsible(false);
    // The SQL panel: the designer pane over the editor.
    m_buildSplitter = new QSplitter(Qt::Vertical, m_splitter);
    m_buildSplitter->setObjectName(QStringLiteral("splBuild"));
    m_buildSplitter->setChildrenCollapsible(false);
    pnlBuild = new TluSQLDesign(m_buildSplitter);
    pnlBuild->SetFonts(QFont(Option.DiagramFontName, Option.DiagramFontSize),
                       QFont(Option.GridFontName, Option.GridFontSize));
    // Fetched through a lambda so the designer always sees the catalog ObjectListChanged last
    // made, or null without a session.
    pnlBuild->SetCatalog([this]() -> TluDesignCatalog * { return m_catalog.get(); });
    pnlBuild->SetDropFilter([this](const QString &connect) {
        // Only drags whose connection text matches this window's session are accepted; none are
        // accepted without an object list.
        return ObjectList() && ObjectList()->SessionText() == connect;
    });
    pnlBuild->AddToolAction(actInsTable);
    pnlBuild->AddToolAction(actDelTable);
    pnlBuild->hide();
    m_sqlSplitter = new QSplitter(Qt::Horizontal, m_buildSplitter);
    // The pane keeps its height when the window changes size; the editor takes the change.
    m_buildSplitter->setStretchFactor(0, 0);
    m_buildSplitter->setStretchFactor(1, 1);
    txtSQL = new TluMemo(m_sqlSplitter);
    txtSQL->setObjectName(QStringLiteral("txtSQL"));
    // Drops on a scroll area arrive at its viewport, so eventFilter watches the viewport rather
    // than the editor.
    txtSQL->viewport()->installEventFilter(this);
    txtSQL->setAcceptDrops(true);
    ConnectCodeAssist(txtSQL, this, [this] { return Session(); });
    // Bind-variable names and values; stays hidden until bindVariables first needs it.
    grdParam = new QTableWidget(0, 2, m_sqlSplitter);
    grdParam->setObjectName(QStringLiteral("grdParam"));
    grdParam->setHorizontalHeaderLabels({QStringLiteral("バインド変数名"), QStringLiteral("値")});
    grdParam->horizontalHeader()->setStretchLastSection(true);
    grdParam->verticalHeader()->hide();
    grdParam->hide();
    // The explain-plan pages stand in for the result pages while btnExplan is down.
    m_resultStack = new QStackedWidget(m_splitter);
    pagData = new QTabWidget(m_resultStack);
    pagData->setObjectName(QStringLiteral("pagData"));
    fraData = new TfraData(pagData);
    fraData->setObjectName(QStringLiteral("fraData"));
    pagData->addTab(fraData, kResult);
    pagExplan = new QTabWidget(m_resultStack);
    pagExplan->setObjectName(QStringLiteral("pagExplan"));
    fraExplan = new TfraExplan(pagExplan);
    pagExplan->addTab(fraExplan, QStringLiteral("実行計画"));
    m_resultStack->addWidget(pagData);
    m_resultStack->addWidget(pagExplan);
    // The SQL panel takes three parts of any size change for every one the results take.
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 1);
    layout->addWidget(m_splitter, 1);

    connect(actExec, &QAction::triggered, this, [this] { RunGuarded([&] { actExecExecute(); }); });
    connect(actCancel, &QAction::triggered, this, [] { CancelRunningStatement(); });
    connect(btnExplan, &QToolButton::toggled, this, [this](bool down) {
        // The result tabs are kept while the plan is shown, so releasing the button brings them
        // back unchanged.
        m_resultStack->setCurrentWidget(down ? static_cast<QWidget *>(pagExplan) : pagData);
    });
    connect(actPrev, &QAction::triggered, this, [this] { RunGuarded([&] { actPrevExecute(); }); });
    connect(actNext, &QAction::triggered, this, [this] { RunGuarded([&] { actNextExecute(); }); });
    connect(actLog, &QAction::triggered, this, [this] { RunGuarded([&] { actLogExecute(); }); });
    connect(actOpen, &QAction::triggered, this, [this] { RunGuarded([&] { actOpenExecute(); }); });
    connect(actSave, &QAction::triggered, this, [this] { RunGuarded([&] { actSaveExecute(); }); });
    connect(actExit, &QAction::triggered, this, [this] { close(); });
    connect(actInsTable, &QAction::triggered, this,
            [this] { RunGuarded([&] { actInsTableExecute(); }); });
    connect(actDelTable, &QAction::triggered, this,
            [this] { RunGuarded([&] { actDelTableExecute(); }); });
    connect(btnShowDesign, &QToolButton::toggled, this,
            [this](bool down) { RunGuarded([&] { ShowDesign(down); }); });
    // The designer's own edits come back through designChanged, which rewrites the editor text.
    connect(pnlBuild, &TluSQLDesign::DesignChanged, this, [this] { designChanged(); });
    connect(pnlBuild, &TluSQLDesign::AddTableRequested, this,
            [this] { RunGuarded([&] { actInsTableExecute(); }); });
    // Typing rebuilds the design once the user pauses.
    m_designTimer = new QTimer(this);
    m_designTimer->setSingleShot(true);
    // A single-shot timer restarted on every change fires 700 ms after the last keystroke, so the
    // design is parsed once per pause, not per character.
    m_designTimer->setInterval(700);
    connect(m_designTimer, &QTimer::timeout, this,
            [this] { RunGuarded([&] { ReadDesignFromText(false); }); });
    connect(txtSQL, &QsciScintilla::textChanged, this, [this] {
        updateActions();
        // Skipped while designChanged writes the text, which would otherwise parse the design's
        // own output, and while the pane is hidden.
        if (!m_writingDesign && pnlBuild->isVisible())
            m_designTimer->start();
    });
    // activated fires only on the user's choice, not when the combo is refilled in code.
    connect(cmbDBName, &QComboBox::activated, this,
            [this](int index) { RunGuarded([&] { sessionChosen(index); }); });
}

void TfrmSQL::updateActions()
{
    const QString text = txtSQL->text();
    // CanExecuteText decides whether there is anything to run; an empty editor also disables Save.
    actExec->setEnabled(!m_running && CanExecuteText(text));
    actSave->setEnabled(!m_running && !text.isEmpty());
    actCancel->setEnabled(m_running);
    for (QAction *a : {actPrev, actNext, actLog, actOpen})
        a->setEnabled(!m_running);
    // The session cannot be switched while a statement runs on it.
    cmbDBName->setEnabled(!m_running);
    // The designer asks the dictionary on the window's session: not while a statement runs.
    const bool design = !m_running && btnShowDesign->isChecked();
    actInsTable->setEnabled(design);
    actDelTable->setEnabled(design);
    pnlBuild->setEnabled(!m_running);
}

void TfrmSQL::ObjectListChanged()
{
    HiRDBSession *session = Session();
    // A new catalog is made for the current session and the old one freed; without a session the
    // designer gets a null catalog.
    m_catalog.reset(session ? new SessionDesignCatalog(*session) : nullptr);
    for (const QPointer<TfraData> &frame : m_resultFrames)
        if (frame)
            frame->SetSession(session);
    // Checked because the frame list may be empty and fraData is also updated on its own.
    if (fraData)
        fraData->SetSession(session);
    updateCaption();
}

void TfrmSQL::updateCaption()
{
    SessionWindow *s = ObjectList();
    const QString text = s ? s->SessionText() : QString();
    setWindowTitle(kCaption + text);
    SetTaskCaption(text);
}

void TfrmSQL::sessionChosen(int index)
{
    // When the choice does not take, the window keeps its session and results.
    if (!ChooseComboSession(cmbDBName, index, this))
        return;
    // The shown rows came from the old session, so they are closed before the frames are pointed
    // at the new one.
    fraData->Close();
    ObjectListChanged();
}

void TfrmSQL::DBChange()
{
    // When the combo can no longer be refilled, the window closes instead of keeping a session
    // that may be gone.
    if (!RefreshSessionCombo(cmbDBName, this))
        close();
}

void TfrmSQL::BeforeClose()
{
    // Stored first, while the splitters still report the sizes the user left.
    storeLayout();
    for (const QPointer<TfraData> &frame : m_resultFrames)
        if (frame)
            frame->Close();
    fraData->Close();
    if (MainWindow())
        MainWindow()->SetStatusText(2, QString());
}

void TfrmSQL::clearResults()
{
    for (const QPointer<TfraData> &frame : m_resultFrames) {
        // fraData stays as the first tab; every other frame is closed, removed from its tab and
        // deleted.
        if (frame && frame != fraData) {
            frame->Close();
            pagData->removeTab(pagData->indexOf(frame));
            delete frame.data();
        }
    }
    // Any tab left beyond the first is deleted too, leaving only the main result tab.
    while (pagData->count() > 1)
        delete pagData->widget(pagData->count() - 1);
    m_resultFrames.clear();
    // With m_resultShown false, the next statement's rows go into fraData again, and the tab
    // numbering restarts.
    m_resultShown = false;
    m_resultTabCount = 0;
    pagData->setCurrentIndex(0);
}

void TfrmSQL::actExecExecute()
{
    // Also guards the shortcut, which can fire while the action looks disabled.
    if (m_running || !CanExecuteText(txtSQL->text()))
        return;
    // A result frame still reading its rows (or copying them) would be closed under its work.
    if (ObjectHasWork(this)) {
        ShowMsg(WorkRunningText(), mfOk | mfIconWarning);
        return;
    }
    // Only edited text is logged, so rerunning a loaded history entry unchanged adds no copy; a
    // new entry moves the history position back to the newest.
    if (txtSQL->isModified() && Option.SQLBuf > 0) {
        if (!AddSQLLogEntry(SQLLogIndex, TempFolder(), txtSQL->text(), Option.SQLBuf).isEmpty())
            m_historyPos = 0;
    }
    txtSQL->setModified(false);
    clearResults();
    if (!txtSeparater->text().isEmpty())
        Option.Separator = txtSeparater->text();

    QStringList lines;
    int offset = 0;
    // With partial runs on, only the selection runs; offset is its first editor line, so statement
    // line numbers can be mapped back for selectFailedLines.
    if (Option.UsePartial && txtSQL->hasSelectedText()) {
        int lineFrom, indexFrom, lineTo, indexTo;
        txtSQL->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        lines = TextLines(txtSQL->selectedText());
        offset = lineFrom;
    } else {
        lines = TextLines(txtSQL->text());
    }

    if (btnExplan->isChecked()) {
        explainStatement(lines, offset);
        return;
    }
    m_continueOnError = false;
    m_hideNotices = false;
    m_running = true;
    updateActions();
    // Clears m_running and re-enables the actions on any way out, including an exception thrown
    // from executeStatement.
    struct Done
    {
        TfrmSQL *self;
        ~Done()
        {
            self->m_running = false;
            self->updateActions();
        }
    } done{this};
    const SessionWorkScope work(Session(), this);
    for (const TluStatementLines &statement :
         SplitSqlLines(lines, Option.Separator, kSqlWindowSeparatorRule))
        if (executeStatement(statement, lines, offset) == rrStop)
            break;
}

// Explain mode: the first statement, up to the first separator line (trimmed, case kept),
// without comments and cut at its first semicolon, goes to the explain-plan frame.
void TfrmSQL::explainStatement(const QStringList &lines, int lineOffset)
{
    // Held for the explain run as for a normal one, so the same controls are disabled.
    m_running = true;
    updateActions();
    struct Done
    {
        TfrmSQL *self;
        ~Done()
        {
            self->m_running = false;
            self->updateActions();
        }
    } done{this};
    const SessionWorkScope work(Session(), this);
    m_timer.start();
    try {
        fraExplan->SetPlanStatement(ExplainedStatement(lines, Option.Separator));
        fraExplan->ShowPlan();
        showElapsed();
    } catch (const EAbort &) {
        showElapsed();
    } catch (const ELuError &e) {
        showElapsed();
        txtSQL->setFocus();
        if (!txtSQL->hasSelectedText())
            selectFailedLines(lineOffset, lineOffset + int(lines.size()) - 1);
        ShowMsg(e.message(), mfOk | mfIconError);
    }
}

bool TfrmSQL::bindVariables(const QStringList &names, QStringList &values)
{
    QStringList gridNames, gridValues;
    // The current names and values are read so values already typed survive when the list of names
    // changes.
    for (int r = 0; r < grdParam->rowCount(); ++r) {
        gridNames << (grdParam->item(r, 0) ? grdParam->item(r, 0)->text() : QString());
        gridValues << (grdParam->item(r, 1) ? grdParam->item(r, 1)->text() : QString());
    }
    const bool wasHidden = grdParam->isHidden();
    TluBindGrid grid = UpdateBindGrid(gridNames, gridValues, names);
    // The first time the grid appears it takes a third of the panel width (900 pixels gives 600
    // for the editor and 300 for the grid) and always prompts, because no values can have been
    // entered yet.
    if (wasHidden) {
        grdParam->show();
        const int width = m_sqlSplitter->width();
        m_sqlSplitter->setSizes({width - width / 3, width / 3});
        grid.prompt = true;
    }
    grdParam->setRowCount(int(grid.names.size()));
    for (int r = 0; r < grid.names.size(); ++r) {
        auto *name = new QTableWidgetItem(grid.names[r]);
        // Names are read-only; only the value column can be edited.
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        grdParam->setItem(r, 0, name);
        grdParam->setItem(r, 1, new QTableWidgetItem(grid.values[r]));
    }
    if (grid.prompt) {
        if (MainWindow())
            MainWindow()->SetStatusText(2, kBindPrompt);
        grdParam->setCurrentCell(0, 1);
        // False stops the run so the user can fill in the values and run again; the cursor is
        // placed in the first value cell.
        return false;
    }
    // Values come out in the grid's order, which executeStatement hands to the statement by
    // position.
    values = grid.values;
    return true;
}

void TfrmSQL::showElapsed()
{
    if (!MainWindow())
        return;
    // Example: 83,500 ms shows as "00:01:23"; QTime wraps at a day.
    const QTime t = QTime(0, 0).addMSecs(int(m_timer.elapsed()));
    MainWindow()->SetStatusText(2, kElapsed + t.toString(QStringLiteral("hh:mm:ss")));
}

void TfrmSQL::selectFailedLines(int first, int last)
{
    txtSQL->setFocus();
    if (txtSQL->hasSelectedText())
        return;
    // Clamped to the editor's last line, since the statement's lines may run past it; first is
    // then kept no later than last.
    last = std::min(last, txtSQL->lines() - 1);
    first = std::min(first, last);
    QString lastLine = txtSQL->text(last);
    // The selection ends before the line break, so only the statement's text is highlighted.
    while (lastLine.endsWith(QLatin1Char('\n')) || lastLine.endsWith(QLatin1Char('\r')))
        lastLine.chop(1);
    txtSQL->setSelection(first, 0, last, int(lastLine.length()));
}

TfrmSQL::TRunResult TfrmSQL::executeStatement(const TluStatementLines &statement,
                                              const QStringList &allLines, int lineOffset)
{
    // The statement is read here once; its tokens go with it to the driver.
    const SqlStatement sql = StatementOf(statement.lines);
    const QString &text = sql.text();
    if (text.trimmed().isEmpty())
        return rrGoOn;
    HiRDBSession *session = Session();
    if (!session)
        throw ELuError(QStringLiteral("データベースに接続されていません。"));

    // The first statement that shows rows uses fraData; once rows are shown, each later statement
    // gets a fresh hidden frame.
    TfraData *frame = fraData;
    if (m_resultShown) {
        frame = new TfraData(pagData);
        int n = int(m_resultFrames.size());
        // Numbering starts at the frame count and skips names in use: with one frame listed and
        // "fraData1" taken, the new frame becomes "fraData2".
        while (pagData->findChild<TfraData *>(QStringLiteral("fraData") + QString::number(n)))
            ++n;
        frame->setObjectName(QStringLiteral("fraData") + QString::number(n));
        frame->SetObjectName(QStringLiteral("SQL"));
        frame->SetSession(session);
        // New frames take the main frame's vertical display setting.
        frame->SetVerticalShown(fraData->VerticalShown());
        frame->SetUpdateMode(false);
        frame->hide();
    }
    m_resultFrames << frame;
    // placed is true only for fraData or once the frame has a tab; otherwise the frame has no
    // owner and must be deleted.
    bool placed = frame == fraData;
    // A frame made for this statement that did not get a tab is dropped again.
    auto dropUnplaced = [&] {
        if (!placed) {
            m_resultFrames.removeAll(frame);
            delete frame;
            // Set so that a second call on a later path does not delete the frame again.
            placed = true; // nothing left to drop
        }
    };

    const bool paramCheck = WantsParamCheck(text);
    frame->SetParamCheck(paramCheck);
    // With parameter checking off, no names are collected and the grid is hidden.
    const QStringList names = paramCheck ? sql.parameterNames() : QStringList();
    QStringList values;
    if (names.isEmpty()) {
        grdParam->hide();
    } else if (!bindVariables(names, values)) {
        dropUnplaced();
        return rrStop;
    }
    frame->SetParamValues(values);

    m_timer.start();
    // Measured against all lines, not just this statement, to decide whether to offer the continue
    // and don't-show-again choices.
    const bool more = linesFollow(allLines, statement.lastLine);
    try {
        if (Option.AutoCommit)
            session->ExecSQL(QStringLiteral("COMMIT"));
        const QString word = StatementWord(sql, Option.Separator);
        bool notice = false;
        QString noticeText;
        // Queries go to a result frame; whether rows came back is the driver's answer.
        if (word == QStringLiteral("SELECT") || word == QStringLiteral("WITH")) {
            frame->SetStatement(sql);
            frame->SetUpdateMode(false);
            frame->ApplySort();
            if (frame->OpenData()) {
                if (m_resultTabCount > 0) {
                    pagData->addTab(frame, kResult + QString::number(m_resultTabCount + 1));
                    placed = true;
                }
                m_resultShown = true;
                ++m_resultTabCount;
            } else {
                notice = true;
                noticeText = kExecuted;
            }
        } else {
            // Non-queries clear the frame's statement and close it, so it is left without stale
            // rows.
            frame->SetStatement(QString());
            frame->Close();
            const QString upper = text.trimmed().toUpper();
            qint64 rows = 0;
            // A bare COMMIT or ROLLBACK goes straight to the session, upper-cased.
            if (upper == QStringLiteral("COMMIT") || upper == QStringLiteral("ROLLBACK")) {
                session->ExecSQL(upper);
            } else {
                TluSQLQuery query(&session->dmHiRDB->Connection);
                query.SetParamCheck(paramCheck);
                query.SetSQL(sql);
                for (int i = 0; i < query.ParamCount(); ++i)
                    query.SetParamValue(i, values.value(i));
                // The second lambda cancels the query while it runs.
                RunWithCancel(
                    session, this, [&] { rows = query.ExecSQL(); }, [&] { query.Cancel(); });
            }
            // The statement may have created, dropped or rolled back dictionary names.
            InvalidateDictionaryNames();
            notice = true;
            // A negative count from the driver is shown as 0 records.
            noticeText = kExecutedRows.arg(std::max<qint64>(rows, 0));
        }
        // The client library reports the access path of what ran; the compatibility server's
        // session does it here (nothing without PDCLTPATH and PDSQLTRACE).
        WriteCompatTrace(session->dmHiRDB->Connection, sql);
        // Committed before the notice waits for its OK, so no lock is held meanwhile.
        if (Option.AutoCommit)
            session->ExecSQL(QStringLiteral("COMMIT"));
        // The frame is dropped only after the commit and trace, which do not use it.
        dropUnplaced();
        showElapsed();
        if (notice && !m_hideNotices) {
            QList<TluInputOption> options;
            // The don't-show-again box is offered only when more statements follow; its ticked
            // state is read back from the option and hides the notices for the rest of this run.
            if (more)
                options << TluInputOption{kNoMoreNotices, m_hideNotices};
            ShowCheckMessage(noticeText, mfOk | mfIconInformation, options);
            if (more)
                m_hideNotices = options[0].Checked;
        }
    } catch (const EAbort &) {
        dropUnplaced();
        showElapsed();
        return rrStop;
    } catch (const ELuError &e) {
        dropUnplaced();
        showElapsed();
        // Positions are relative to the submitted lines, so the partial-run offset is added back.
        selectFailedLines(lineOffset + statement.firstLine, lineOffset + statement.lastLine);
        QList<TluInputOption> options;
        if (more)
            options << TluInputOption{kContinue, m_continueOnError};
        ShowCheckMessage(e.message(), mfOk | mfIconWarning, options);
        // The choice is kept for the rest of the run, so the box comes up as it was last set at
        // the next error.
        if (more)
            m_continueOnError = options[0].Checked;
        // An error on the last statement always stops, even with continue ticked.
        return more && m_continueOnError ? rrGoOn : rrStop;
    }
    return rrGoOn;
}

void TfrmSQL::loadText(const QString &text)
{
    txtSQL->setText(text);
    // Loaded text counts as unedited, so running it unchanged does not log it again.
    txtSQL->setModified(false);
    // Undo cannot go back past the loaded text into what was there before.
    txtSQL->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    txtSQL->setCursorPosition(0, 0);
    txtSQL->ensureLineVisible(0);
    // With the designer shown, the loaded text is parsed at once and any parse error is reported
    // in a dialog.
    wholeTextChanged();
}

void TfrmSQL::LoadHistory(int index)
{
    m_historyPos = index;
    QString text;
    // An index outside the log loads an empty editor but still becomes the history position.
    if (index >= 0 && index < SQLLogIndex.size())
        ReadSQLLogEntry(TempFolder(), SQLLogIndex[index], text);
    loadText(text);
}

void TfrmSQL::actPrevExecute()
{
    const int pos = PrevHistoryPos(m_historyPos, int(SQLLogIndex.size()));
    // Reloads only when the position moves, so pressing Previous at the end of the log leaves the
    // text alone.
    if (pos != m_historyPos)
        LoadHistory(pos);
}

void TfrmSQL::actNextExecute()
{
    // A negative position means no history entry has been loaded, so there is no next one.
    if (m_historyPos < 0)
        return;
    LoadHistory(NextHistoryPos(m_historyPos));
}

void TfrmSQL::actLogExecute()
{
    TfrmSQLLog log(this, SQLLogIndex, TempFolder());
    // The list opens at the window's top-left corner, one title-bar height down.
    log.move(mapToGlobal(QPoint(0, style()->pixelMetric(QStyle::PM_TitleBarHeight))));
    const int index = log.Choose();
    // A negative index means nothing was chosen.
    if (index >= 0)
        LoadHistory(index);
}

void TfrmSQL::AppendFiles(QStringList files, bool replace)
{
    // Files are joined in name order, whatever order the dialog or drop gave them.
    std::sort(files.begin(), files.end());
    txtSQL->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    if (replace)
        txtSQL->clear();
    for (const QString &file : files) {
        QString text;
        if (!platform::readTextFile(file, text))
            continue; // unreadable files are passed over
        QString current = txtSQL->text();
        // Each file starts on a new line after the text before it.
        if (!current.isEmpty() && !current.endsWith(QLatin1Char('\n')))
            current += QLatin1Char('\n');
        txtSQL->setText(current + text);
    }
    // Marked as edited so the joined text is logged when it is run.
    txtSQL->setModified(true);
    wholeTextChanged();
}

void TfrmSQL::actOpenExecute()
{
    const QStringList files =
        QFileDialog::getOpenFileNames(this, QString(), Option.FileDir, kFileFilter);
    // Opened files are added to the existing text; dropped files replace it.
    if (!files.isEmpty())
        AppendFiles(files, false);
}

void TfrmSQL::actSaveExecute()
{
    const QString file = QFileDialog::getSaveFileName(
        this, QString(), QDir(Option.FileDir).filePath(QStringLiteral("Script.sql")), kFileFilter);
    if (file.isEmpty())
        return;
    QString error;
    if (!platform::writeTextFile(file, txtSQL->text(), &error))
        throw ELuError(error);
    ShowMsg(kWritten);
}

bool TfrmSQL::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtSQL->viewport()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto *drag = static_cast<QDragMoveEvent *>(event);
            // Only drags carrying URLs are taken over; text drags go on to the editor's own
            // handling.
            if (drag->mimeData()->hasUrls()) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            if (drop->mimeData()->hasUrls()) {
                QStringList files;
                // Non-local URLs are left out; a drop with none still clears the editor.
                for (const QUrl &url : drop->mimeData()->urls())
                    if (url.isLocalFile())
                        files << url.toLocalFile();
                AppendFiles(files, true);
                drop->acceptProposedAction();
                return true;
            }
        }
    }
    return TluForm::eventFilter(watched, event);
}

// The room below the tool bar, shared by the SQL panel and the results.
int TfrmSQL::layoutRoom() const
{
    // Example: a 600-pixel window with a 25-pixel menu bar and a 30-pixel tool bar leaves 545; at
    // least 120 is returned so each splitter minimum fits.
    int room = height();
    if (layout() && layout()->menuBar())
        room -= layout()->menuBar()->sizeHint().height();
    if (auto *bar = findChild<QToolBar *>())
        room -= bar->sizeHint().height();
    return std::max(room, 4 * kSplitterMinimum);
}

void TfrmSQL::restoreLayout()
{
    int sqlHeight = -1, buildHeight = -1, designHeight = -1;
    bool showBuild = false;
    // Stored heights are read only when the placement itself was restored; otherwise the defaults
    // below apply.
    if (RestorePlacement(this, kPlacement) && Registry->OpenKey(kLayoutKey, false)) {
        sqlHeight = Registry->ReadIntegerDef(QStringLiteral("SQLHeight"), -1);
        showBuild = Registry->ReadBoolDef(QStringLiteral("ShowBuild"), false);
        buildHeight = Registry->ReadIntegerDef(QStringLiteral("BuildHeight"), -1);
        designHeight = Registry->ReadIntegerDef(QStringLiteral("DesignHeight"), -1);
        Registry->CloseKey();
    }
    const int room = layoutRoom();
    if (sqlHeight < 0)
        sqlHeight = room * 3 / 4;
    // Example: with 545 pixels of room, a stored 1000 becomes 515, so the results keep their
    // 30-pixel minimum.
    sqlHeight = std::clamp(sqlHeight, kSplitterMinimum, room - kSplitterMinimum);
    m_splitter->setSizes({sqlHeight, room - sqlHeight});
    if (showBuild) {
        // Blocked so the toggle does not run ShowDesign, which would replace the stored heights
        // with the default ones.
        const QSignalBlocker block(btnShowDesign);
        btnShowDesign->setChecked(true);
        pnlBuild->show();
        buildHeight = buildHeight < 0 ? room / 2 : buildHeight;
        designHeight = designHeight < 0 ? room / 4 : designHeight;
        // The stored heights are clipped to what the panels hold once the window has its size.
        QTimer::singleShot(0, this, [this, buildHeight, designHeight] {
            // Skipped if the user has hidden the pane again in the meantime.
            if (btnShowDesign->isChecked())
                placeDesign(true, buildHeight, designHeight);
        });
    }
}

// Shows or hides the designer pane inside the SQL panel. Shown, the pane takes buildHeight of
// the panel and its diagram designHeight of the pane, each clipped to what its container
// holds; hidden, the panel gives the pane's height back to the results.
void TfrmSQL::placeDesign(bool shown, int buildHeight, int designHeight)
{
    QList<int> outer = m_splitter->sizes();
    const int room = std::max(outer.value(0) + outer.value(1), 4 * kSplitterMinimum);
    if (!shown) {
        // Only a visible pane has a height to give back.
        const int paneHeight = pnlBuild->isVisible() ? m_buildSplitter->sizes().value(0) : 0;
        pnlBuild->hide();
        // Example: outer sizes 400 and 145 with a 200-pixel pane give 200 to the SQL panel and 345
        // to the results.
        const int sqlHeight = std::max(kSplitterMinimum, outer.value(0) - paneHeight);
        m_splitter->setSizes({sqlHeight, room - sqlHeight});
        return;
    }
    pnlBuild->show();
    // Makes the splitter take the newly shown pane into account before its sizes are set.
    m_buildSplitter->refresh();
    const int sqlHeight = outer.value(0);
    buildHeight = std::clamp(buildHeight, kSplitterMinimum,
                             std::max(kSplitterMinimum, sqlHeight - kSplitterMinimum));
    m_buildSplitter->setSizes({buildHeight, std::max(kSplitterMinimum, sqlHeight - buildHeight)});
    // The diagram and the grid share what the pane's bar leaves of it.
    pnlBuild->resize(pnlBuild->width(), buildHeight);
    // Lays the pane out at its new height now, so the inner splitter's height read next is
    // current.
    pnlBuild->layout()->activate();
    const int paneRoom = pnlBuild->Splitter()->height();
    designHeight = std::clamp(designHeight, kSplitterMinimum,
                              std::max(kSplitterMinimum, paneRoom - kSplitterMinimum));
    pnlBuild->Splitter()->setSizes(
        {designHeight, std::max(kSplitterMinimum, paneRoom - designHeight)});
}

void TfrmSQL::ShowDesign(bool shown)
{
    // A direct call with the button in the other state only sets the button; the toggle signal
    // calls this again with matching state.
    if (btnShowDesign->isChecked() != shown) {
        btnShowDesign->setChecked(shown); // comes back here through the toggle
        return;
    }
    if (shown) {
        const int room = layoutRoom();
        // Showing always resets the heights: with 545 pixels of room, the SQL panel gets 408, the
        // pane 272 and its diagram 136.
        const int sqlHeight = room * 3 / 4;
        m_splitter->setSizes({sqlHeight, room - sqlHeight});
        placeDesign(true, room / 2, room / 4);
        // An empty editor leaves the design as it is rather than clearing it.
        if (!txtSQL->text().trimmed().isEmpty())
            ReadDesignFromText(false);
    } else {
        // Stops a pending parse, which would otherwise run for a hidden pane.
        m_designTimer->stop();
        placeDesign(false, 0, 0);
    }
    updateActions();
}

bool TfrmSQL::ReadDesignFromText(bool tell)
{
    m_designTimer->stop();
    // The design asks the dictionary on the session: not while a statement runs on it.
    if (m_running) {
        // Tried again after another pause once the run has ended.
        m_designTimer->start();
        return false;
    }
    QStringList statement = TextLines(txtSQL->text());
    if (const int separator = firstSeparatorLine(statement); separator >= 0)
        statement = statement.mid(0, separator);
    if (statement.join(QString()).trimmed().isEmpty()) {
        TluQueryDesign empty;
        // Empty text clears the tables but keeps the design's kind.
        empty.Kind = pnlBuild->Design().Kind;
        pnlBuild->SetDesign(empty);
        pnlBuild->ShowStatus(QString());
        return true;
    }
    try {
        pnlBuild->ReadSQL(statement.join(u'\n'));
        return true;
    } catch (const ESQLParseError &e) {
        if (tell)
            ShowMsg(e.message(), mfOk | mfIconWarning);
        else
            pnlBuild->ShowStatus(e.message());
        return false;
    }
}

void TfrmSQL::wholeTextChanged()
{
    // Whole-text loads report parse errors in a dialog; nothing happens while the design itself is
    // writing the text.
    if (pnlBuild->isVisible() && !m_writingDesign)
        ReadDesignFromText(true);
}

// The design was edited: its statement replaces the text (one undo step).
void TfrmSQL::designChanged()
{
    // Restored on every exit; while true, the text changes below do not restart the design timer.
    const QScopedValueRollback<bool> writing(m_writingDesign, true);
    // A parse pending from earlier typing would overwrite the design with the text it is
    // replacing.
    m_designTimer->stop();
    // The design stands for the first statement: the ones after its separator line stay.
    const int separator = firstSeparatorLine(TextLines(txtSQL->text()));
    QString statement = pnlBuild->SQL();
    // Selecting and replacing inside one undo action lets one undo bring the old text back.
    txtSQL->beginUndoAction();
    if (separator < 0) {
        txtSQL->selectAll();
    } else {
        // The newline keeps the separator line on its own line after the new statement.
        if (!statement.endsWith(u'\n'))
            statement += u'\n';
        const long end = txtSQL->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, separator);
        // Selects from the start of the text to the start of the separator line, so that line and
        // everything after it stay.
        txtSQL->SendScintilla(QsciScintillaBase::SCI_SETSEL, 0UL, end);
    }
    txtSQL->replaceSelectedText(statement);
    txtSQL->endUndoAction();
    txtSQL->setCursorPosition(0, 0);
    // Marked as edited so the rewritten statement is logged when run.
    txtSQL->setModified(true);
}

void TfrmSQL::AddDesignTables(const QStringList &names)
{
    // The pane is opened first so the tables land in a visible design.
    if (!btnShowDesign->isChecked())
        ShowDesign(true);
    pnlBuild->AddTables(names);
}

void TfrmSQL::actInsTableExecute()
{
    if (m_running)
        return;
    // The picker lists tables of the window's session; an empty choice, as on cancel, adds
    // nothing.
    TfrmTableList picker(this, Session());
    const QStringList names = picker.Choose();
    if (!names.isEmpty())
        AddDesignTables(names);
}

void TfrmSQL::actDelTableExecute()
{
    // Removes whatever table the designer reports as selected.
    if (!m_running)
        pnlBuild->RemoveTable(pnlBuild->SelectedTable());
}

void TfrmSQL::storeLayout()
{
    SavePlacement(this, kPlacement);
    // Heights from a maximized or minimized window are not stored, so the last normal ones remain.
    if (!Registry || isMaximized() || isMinimized() || !Registry->OpenKey(kLayoutKey, true))
        return;
    Registry->WriteInteger(QStringLiteral("SQLHeight"), m_splitter->sizes().value(0));
    Registry->WriteBool(QStringLiteral("ShowBuild"), btnShowDesign->isChecked());
    // The pane's heights are what the user left them at while it was shown.
    if (btnShowDesign->isChecked()) {
        Registry->WriteInteger(QStringLiteral("BuildHeight"), m_buildSplitter->sizes().value(0));
        Registry->WriteInteger(QStringLiteral("DesignHeight"),
                               pnlBuild->Splitter()->sizes().value(0));
    }
    Registry->CloseKey();
}
