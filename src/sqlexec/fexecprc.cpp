/*
 * Opens, and runs, the window that calls a stored procedure or function of a session with
 * parameter values typed into a list. The constructor builds the controls and loads the parameters
 * from the dictionary. One QLineEdit floats over the value column of the selected row; storeEditor
 * writes its text back to m_params before the selection moves and before a run. btnExecClick
 * passes m_params to RunRoutineCall inside a session work scope that can be cancelled, commits
 * under auto-commit, then shows the returned lines and values. AfterCreate restores placement and
 * the output pane's height, and BeforeClose saves them, both under kLayoutKey.
 */
#include "sqlexec/fexecprc.h"

#include "base/globals.h"
#include "base/luregistry.h"
#include "base/mainwindow.h"
#include "base/openers.h"
#include "components/luforms.h"
#include "catalogue/objectkinds.h"
#include "components/luimages.h"
#include "components/luplacement.h"
#include "components/lusub.h"
#include "session/assistcatalog.h"
#include "session/dhirdb.h"
#include "session/sessionwork.h"
#include "sqlexec/runworker.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kCaption = QStringLiteral("ストアドプログラム実行");
const QString kOutputHeader = QStringLiteral("【 実行結果 】");
const QString kOutputStart = QStringLiteral("【 実行結果 】\n\n実行結果の情報を表示します。");
const QString kEmptyQuestion = QStringLiteral("未入力の項目が有りますが処理を続けますか？");
const QString kRunning = QStringLiteral("ストアドプログラム実行中...");
const QString kSucceeded = QStringLiteral("正常終了");
const QString kFailed = QStringLiteral("エラーが発生しました。");
const QString kDone = QStringLiteral("プログラムを実行しました。");
const QString kHelp = QStringLiteral(
    "IN パラメータの値は入力したとおりに文へ埋め込まれます。文字の値は引用符で囲んで"
    "入力してください。DATE・TIME・TIMESTAMP の値は日付・時刻として読み取って渡します。");
const QString kLayoutKey = QStringLiteral("GUI\\EXECPROC");
// A stored size of 100 pixels or less is not used.
const TluPlacement kPlacement{.Key = kLayoutKey, .Smallest = 101};
constexpr int kImageKind = 28;
// The third column holds each parameter's value; showValues, storeEditor and placeEditor all use
// it.
constexpr int kValueColumn = 2;

HiRDBSession *sessionOf(QWidget *window)
{
    // A form asks its object list window; any other window is tried as the list itself. The result
    // is null when neither is a session window.
    auto *form = qobject_cast<TluForm *>(window);
    auto *list = dynamic_cast<SessionWindow *>(form ? form->ObjectListWindow() : window);
    return list ? &list->Session() : nullptr;
}

} // namespace

TfrmExecProc *OpenExecProcedure(QWidget *window, int kind, const QString &schema,
                                const QString &name, const QString &specificName)
{
    HiRDBSession *session = sessionOf(window);
    // Null when there is no session, when the session has no routines, or when kind is neither
    // procedure nor function.
    if (!session || !session->HasRoutines || (kind != okProcedure && kind != okFunction))
        return nullptr;
    auto *form = TluForm::Create<TfrmExecProc>(window, kind, schema, name, specificName);
    // Added to the main window's children only when there is one; shown either way.
    if (MainWindow())
        MainWindow()->AddChild(form);
    form->show();
    return form;
}

void InstallExecProcedure()
{
    RegisterObjectAction(QStringLiteral("ObjectExec"), [](SessionWindow *list) {
        // Every selected procedure and function opens; other rows are passed over.
        for (const SessionObject &object : list->SelectedObjects()) {
            // Each selected procedure and function opens its own window.
            if (object.kind == okProcedure || object.kind == okFunction)
                OpenExecProcedure(list->Window(), object.kind, object.schema, object.name, object.specific);
        }
    });
    SetObjectExecutor([](SessionWindow *list, int kind, const QString &schema, const QString &name) {
        // No specific name is passed here, so LoadParameters looks it up.
        OpenExecProcedure(list->Window(), kind, schema, name);
    });
}

TfrmExecProc::TfrmExecProc(QWidget *owner, int kind, const QString &schema, const QString &name,
                           const QString &specificName)
    : TluForm(owner)
    , m_kind(kind)
    , m_schema(schema)
    , m_name(name)
    , m_specificName(specificName)
{
    setObjectName(QStringLiteral("frmExecProc"));
    setWindowTitle(kCaption);
    SetImageKind(kImageKind);
    createControls();
    SetTaskCaption(name);
    cmbSchema->setText(schema);
    txtName->setText(name);
    // Loaded in the constructor, so the list is filled before the window is shown.
    LoadParameters();
}

HiRDBSession *TfrmExecProc::Session() const
{
    auto *window = ObjectList();
    return window ? &window->Session() : nullptr;
}

void TfrmExecProc::createControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction *btnExec = bar->addAction(ActionIcon(QStringLiteral("exec")), QStringLiteral("実行(&E)"));
    btnExec->setObjectName(QStringLiteral("btnExec"));
    QAction *btnExit = bar->addAction(ActionIcon(QStringLiteral("exit")), QStringLiteral("終了(&X)"));
    btnExit->setObjectName(QStringLiteral("btnExit"));
    layout->addWidget(bar);

    auto *pnlName = new QWidget(this);
    pnlName->setObjectName(QStringLiteral("pnlName"));
    auto *nameLayout = new QHBoxLayout(pnlName);
    nameLayout->addWidget(new QLabel(QStringLiteral("スキーマ"), pnlName));
    cmbSchema = new QLineEdit(pnlName);
    cmbSchema->setObjectName(QStringLiteral("cmbSchema"));
    nameLayout->addWidget(cmbSchema);
    nameLayout->addWidget(new QLabel(QStringLiteral("名前"), pnlName));
    txtName = new QLineEdit(pnlName);
    txtName->setObjectName(QStringLiteral("txtName"));
    nameLayout->addWidget(txtName, 1);
    // Schema and name are shown but cannot be edited.
    pnlName->setEnabled(false);
    layout->addWidget(pnlName);

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setChildrenCollapsible(false);
    lstParam = new QTreeWidget(m_splitter);
    lstParam->setObjectName(QStringLiteral("lstParam"));
    lstParam->setHeaderLabels(
        {QStringLiteral("名前"), QStringLiteral("タイプ"), QStringLiteral("値")});
    lstParam->header()->resizeSection(0, 200);
    lstParam->header()->resizeSection(1, 110);
    lstParam->header()->setStretchLastSection(true);
    lstParam->setRootIsDecorated(false);
    // The tree never edits its own cells; txtParam is the only editor.
    lstParam->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstParam->setToolTip(kHelp);
    lstParam->setWhatsThis(kHelp);
    // Filtered on both the list and the editor, so arrow keys and Tab step through rows from
    // either.
    lstParam->installEventFilter(this);
    // A child of the viewport, so its geometry is in viewport coordinates, the same as
    // visualItemRect and sectionViewportPosition.
    txtParam = new QLineEdit(lstParam->viewport());
    txtParam->setObjectName(QStringLiteral("txtParam"));
    txtParam->hide();
    txtParam->installEventFilter(this);
    txtOutput = new QPlainTextEdit(m_splitter);
    txtOutput->setObjectName(QStringLiteral("txtOutput"));
    txtOutput->setReadOnly(true);
    txtOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtOutput->setPlainText(kOutputStart);
    layout->addWidget(m_splitter, 1);

    connect(btnExec, &QAction::triggered, this, [this] { RunGuarded([&] { btnExecClick(); }); });
    connect(btnExit, &QAction::triggered, this, [this] { close(); });
    connect(lstParam, &QTreeWidget::itemSelectionChanged, this, [this] { nodeSelected(); });
    // The editor is placed again whenever columns resize or the list scrolls either way.
    connect(lstParam->header(), &QHeaderView::sectionResized, this, [this] { placeEditor(); });
    connect(lstParam->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { placeEditor(); });
    connect(lstParam->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { placeEditor(); });
}

void TfrmExecProc::LoadParameters()
{
    // Hidden and forgotten before clear(), which deletes the item m_editingNode points at; the
    // blocker keeps itemSelectionChanged from reaching nodeSelected while rows are removed.
    txtParam->hide();
    m_editingNode = nullptr;
    const QSignalBlocker block(lstParam);
    lstParam->clear();
    m_params.clear();
    HiRDBSession *session = Session();
    if (!session || (m_kind != okProcedure && m_kind != okFunction))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Puts the cursor back on every way out, exceptions from the queries included.
    struct Restore
    {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // Without a specific name, the first row found for schema and name supplies it; none found
    // leaves it empty.
    if (m_specificName.isEmpty()) {
        TluSQLQuery &names = session->OpenSQLParams(RoutineSpecificNamesSQL(), {m_schema, m_name});
        m_specificName = names.Eof() ? QString() : names.AsString(0);
        names.Close();
    }
    TluSQLQuery &q =
        session->OpenSQLParams(RoutineParamsSQL(), {m_schema, m_name, m_specificName});
    QList<RoutineParamRow> rows;
    for (; !q.Eof(); q.Next())
        rows << RoutineParamRow{q.AsString(1), q.AsString(2), q.AsString(3), q.AsString(5)};
    q.Close();
    m_params = RoutineParamsFromRows(m_kind, rows);
    // One tree row per parameter in the same order, so a top-level row's index is its index in
    // m_params everywhere below.
    for (const RoutineParam &p : m_params) {
        auto *node = new QTreeWidgetItem(lstParam, {p.name, p.dataType, p.value});
        node->setIcon(0, KindIcon(p.image));
    }
    lstParam->expandAll();
}

void TfrmExecProc::showValues()
{
    // Bounded by both counts, so a mismatch cannot go out of range.
    for (int i = 0; i < m_params.size() && i < lstParam->topLevelItemCount(); ++i)
        lstParam->topLevelItem(i)->setText(kValueColumn, m_params[i].value);
    // The open editor is refreshed too, so a value changed before or by a run shows there as well.
    if (m_editingNode)
        txtParam->setText(m_editingNode->text(kValueColumn));
}

void TfrmExecProc::SetValue(int index, const QString &value)
{
    // An index out of range is ignored.
    if (index < 0 || index >= m_params.size())
        return;
    m_params[index].value = value;
    showValues();
}

void TfrmExecProc::storeEditor()
{
    if (!m_editingNode)
        return;
    const int index = lstParam->indexOfTopLevelItem(m_editingNode);
    // m_params is updated only for a row index within range; the tree cell always is.
    if (index >= 0 && index < m_params.size())
        m_params[index].value = txtParam->text();
    m_editingNode->setText(kValueColumn, txtParam->text());
}

void TfrmExecProc::nodeSelected()
{
    // Stored while m_editingNode still points at the row being left.
    storeEditor();
    const QList<QTreeWidgetItem *> selected = lstParam->selectedItems();
    // With no selection the editor is hidden and nothing is edited.
    if (selected.isEmpty()) {
        m_editingNode = nullptr;
        txtParam->hide();
        return;
    }
    m_editingNode = selected.first();
    txtParam->setText(m_editingNode->text(kValueColumn));
    placeEditor();
    txtParam->show();
    txtParam->setFocus();
    txtParam->selectAll();
}

void TfrmExecProc::placeEditor()
{
    if (!m_editingNode)
        return;
    const QRect row = lstParam->visualItemRect(m_editingNode);
    QHeaderView *header = lstParam->header();
    // Two pixels in from the column's left edge, clipped at the viewport's right edge, and at
    // least 10 wide: a column at 310 of width 300 in a 500-wide viewport gives left 312 and width
    // 188.
    const int left = header->sectionViewportPosition(kValueColumn) + 2;
    const int right = std::min(lstParam->viewport()->width(),
                               header->sectionViewportPosition(kValueColumn) +
                                   header->sectionSize(kValueColumn));
    txtParam->setGeometry(left, row.top(), std::max(right - left, 10), row.height());
}

void TfrmExecProc::selectStep(int step)
{
    const int count = lstParam->topLevelItemCount();
    if (count == 0)
        return;
    // With no row edited current is -1, so a step of 1 goes to row 0 and a step of -1 is clamped
    // to row 0 too.
    const int current = m_editingNode ? lstParam->indexOfTopLevelItem(m_editingNode) : -1;
    const int next = std::clamp(current + step, 0, count - 1);
    // Changing the current item changes the selection, and nodeSelected moves the editor.
    lstParam->setCurrentItem(lstParam->topLevelItem(next));
}

bool TfrmExecProc::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == txtParam || watched == lstParam) && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Down or Tab goes to the next row, Up or Shift+Tab to the previous one; the key is
        // consumed so focus does not leave the list.
        if (key->key() == Qt::Key_Down ||
            (key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier))) {
            selectStep(1);
            return true;
        }
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Backtab) {
            selectStep(-1);
            return true;
        }
    }
    // Focus landing on the list goes on to the editor while it is shown, so typing reaches the
    // value.
    if (watched == lstParam && event->type() == QEvent::FocusIn && txtParam->isVisible())
        txtParam->setFocus();
    return TluForm::eventFilter(watched, event);
}

void TfrmExecProc::resizeEvent(QResizeEvent *event)
{
    TluForm::resizeEvent(event);
    // The viewport's width may have changed, and the editor's right edge depends on it.
    placeEditor();
}

void TfrmExecProc::btnExecClick()
{
    HiRDBSession *session = Session();
    if (!session)
        return;
    // Text still in the editor goes into m_params first, so the run uses it.
    storeEditor();
    // When PrepareRoutineValues returns true the user is asked kEmptyQuestion; any answer but Yes
    // stops before anything runs, with the values shown again as they now are.
    if (PrepareRoutineValues(m_params) &&
        ShowMsg(kEmptyQuestion, mfYesNo | mfIconQuestion) != mrYes) {
        showValues();
        return;
    }
    showValues();
    txtOutput->setPlainText(kOutputHeader);
    if (MainWindow())
        MainWindow()->SetStatusText(2, kRunning);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QStringList lines;
    bool ok = false;
    {
        // The braces end the work scope and the query before the dictionary names are invalidated
        // and the results shown.
        const SessionWorkScope work(session, this);
        TluSQLQuery qryExec(&session->dmHiRDB->Connection);
        try {
            lines = RunRoutineCall(qryExec, m_kind, m_schema, m_name, m_params,
                                   [&](const std::function<void()> &call) {
                                       // Each call runs through RunWithCancel, whose cancel action
                                       // cancels qryExec.
                                       RunWithCancel(session, this, call,
                                                     [&] { qryExec.Cancel(); });
                                   });
            // Reached only when the call returned normally; an exception skips the commit.
            session->CommitIfAutoCommit();
            ok = true;
        } catch (...) {
            // The cursor and status text are reset before the error is shown; on success they are
            // reset after the scope.
            QApplication::restoreOverrideCursor();
            if (MainWindow())
                MainWindow()->SetStatusText(2, QString());
            ShowCurrentException();
        }
    }
    // The program may have created or dropped objects: code assist reads the names again.
    InvalidateDictionaryNames();
    if (!ok) {
        // m_runState records the outcome: 2 after a failure, 1 after a success.
        m_runState = 2;
        txtOutput->appendPlainText(kFailed);
        return;
    }
    QApplication::restoreOverrideCursor();
    m_runState = 1;
    // The values are shown again from m_params after the run, before the returned lines are added.
    showValues();
    txtOutput->appendPlainText(kSucceeded);
    for (const QString &line : lines)
        txtOutput->appendPlainText(line);
    ShowMsg(kDone, mfOk | mfIconInformation);
    if (MainWindow())
        MainWindow()->ShowCount();
}

void TfrmExecProc::AfterCreate()
{
    int output = -1;
    // The height is read only when the placement was restored and the key could be opened;
    // otherwise it stays -1 and the splitter is left as it is.
    if (RestorePlacement(this, kPlacement) && Registry->OpenKey(kLayoutKey, false)) {
        output = Registry->ReadIntegerDef(QStringLiteral("OutputHeight"), -1);
        Registry->CloseKey();
    }
    if (output > 0) {
        // The splitter has its real height only once the layout has placed it; the parameter
        // list keeps at least a third of it.
        if (layout())
            layout()->activate();
        // At least 90 even before the splitter has a real height; the output gets at most two
        // thirds: total 300 with 250 stored gives 200 for the output and 100 for the list.
        const int total = std::max(m_splitter->height(), 90);
        output = std::min(output, total * 2 / 3);
        m_splitter->setSizes({total - output, output});
    }
}

void TfrmExecProc::BeforeClose()
{
    SavePlacement(this, kPlacement);
    // The placement is always saved; the output height only when the key opens for writing.
    if (!Registry || !Registry->OpenKey(kLayoutKey, true))
        return;
    // value(1) is the output pane's height, 0 if the splitter has fewer panes; a stored 0 is not
    // applied by AfterCreate.
    Registry->WriteInteger(QStringLiteral("OutputHeight"), m_splitter->sizes().value(1));
    Registry->CloseKey();
}
