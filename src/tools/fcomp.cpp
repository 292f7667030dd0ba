/*
 * Builds the object-comparison window, in which the user picks a source and a target session and
 * schema and then either compares the whole schema or only the objects ticked in lstObject.
 * Compare loads both sides with progress and an Escape check, and keeps the result in m_items.
 * fillResults and showDiff only display m_items. Synchronize, saveScript and exportToWorkbook also
 * work from m_items, together with the schemas and target session name saved at comparison time,
 * not from the current combo boxes. Compare must therefore succeed first; updateActions keeps
 * those three actions disabled while m_items is empty. m_listed records which session and schema
 * lstObject was last filled for.
 */
#include "tools/fcomp.h"

#include "base/luerror.h"
#include "base/mainwindow.h"
#include "base/sessionwindow.h"
#include "base/openers.h"
#include "components/luforms.h"
#include "catalogue/objectkinds.h"
#include "components/lusub.h"
#include "editors/ddlrun.h"
#include "editors/defwindow.h"
#include "editors/fddlexec.h"
#include "editors/fddlpreview.h"
#include "platform/xlsx/workbook.h"
#include "session/dhirdb.h"
#include "session/sessionwork.h"
#include "sqlexec/sessioncombo.h"
#include "tools/linediff.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("オブジェクト比較 - ");
const QString kSourceText = QStringLiteral("ソース");
const QString kTargetText = QStringLiteral("ターゲット");
const QString kSchemaText = QStringLiteral("スキーマ");
const QString kAllText = QStringLiteral("スキーマ全体");
const QString kSelectedText = QStringLiteral("選択したオブジェクト");
const QString kDropTargetOnlyText = QStringLiteral("ターゲットのみのオブジェクトを削除する");
const QString kShowSameText = QStringLiteral("同一のオブジェクトも表示する");
const QString kCompareText = QStringLiteral("比較(&R)");
const QString kSyncText = QStringLiteral("同期(&S)");
const QString kScriptText = QStringLiteral("スクリプト保存");
const QString kExcelText = QStringLiteral("Excel出力");
const QString kExitText = QStringLiteral("終了(&X)");
const QString kStoppedText = QStringLiteral("処理を中断します。");
const QString kNoSessionText = QStringLiteral("セッションを選択して下さい。");
const QString kNoSchemaText = QStringLiteral("スキーマを選択して下さい。");
const QString kNothingSelectedText = QStringLiteral("比較するオブジェクトを選択して下さい。");
const QString kNoResultText = QStringLiteral("先に比較を実行して下さい。");
const QString kSameText = QStringLiteral("相違はありません。");
const QString kSessionGoneText = QStringLiteral("ターゲットのセッションがありません。");
const QString kExportedText = QStringLiteral("ファイルに出力しました。");
const QString kDoneText = QStringLiteral("同期を実行しました。");
// The same column titles head the result tree and the first row of the exported workbook, so their
// order must match the row texts built in fillResults and ExportToWorkbook.
const QStringList kResultColumns{QStringLiteral("種類"), QStringLiteral("名前"),
                                 QStringLiteral("状態"), QStringLiteral("相違点")};
const QStringList kDiffColumns{QStringLiteral("行"), kSourceText, QStringLiteral("行"),
                               kTargetText};

// One role with two meanings: on lstObject items it holds an encoded SchemaObjectRef (refData),
// and on result rows it holds the index into m_items.
constexpr int kRefRole = Qt::UserRole;

// Background of a result row by state; Same yields an invalid colour, which callers test so those
// rows keep the default background.
QColor stateColor(CompareState state)
{
    switch (state) {
    case CompareState::Added:
        return QColor(0xd8, 0xf0, 0xd8);
    case CompareState::Removed:
        return QColor(0xf6, 0xd6, 0xd6);
    case CompareState::Changed:
        return QColor(0xfa, 0xf0, 0xc8);
    case CompareState::Same:
        break;
    }
    return QColor();
}

QString refText(const SchemaObjectRef &ref)
{
    return NameOfKind(ref.Kind) + u' ' + ref.Key();
}

// refData and refOf must agree on field order (kind, name, specific, signature); a missing entry
// reads back as an empty string, and the kind as 0.
QVariant refData(const SchemaObjectRef &ref)
{
    return QStringList{QString::number(ref.Kind), ref.Name, ref.Specific, ref.Signature};
}

SchemaObjectRef refOf(const QVariant &data)
{
    const QStringList v = data.toStringList();
    return {v.value(0).toInt(), v.value(1), v.value(2), v.value(3)};
}

} // namespace

TfrmComp::TfrmComp(QWidget *owner)
    : TluForm(owner)
{
    setObjectName(QStringLiteral("frmComp"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Object names are given so the actions and widgets can be found by name; the same is done for
    // every public control below.
    auto action = [&](const QString &text, const char *name) {
        QAction *a = bar->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    actCompare = action(kCompareText, "actCompare");
    actSync = action(kSyncText, "actSync");
    bar->addSeparator();
    actSaveScript = action(kScriptText, "actSaveScript");
    actExcel = action(kExcelText, "actExcel");
    bar->addSeparator();
    actExit = action(kExitText, "actExit");
    layout->addWidget(bar);

    auto *sides = new QGridLayout;
    auto combo = [&](const char *name) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setMinimumContentsLength(16);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        return c;
    };
    cmbSrcSession = combo("cmbSrcSession");
    cmbSrcSchema = combo("cmbSrcSchema");
    cmbDstSession = combo("cmbDstSession");
    cmbDstSchema = combo("cmbDstSchema");
    sides->addWidget(new QLabel(kSourceText, this), 0, 0);
    sides->addWidget(cmbSrcSession, 0, 1);
    sides->addWidget(new QLabel(kSchemaText, this), 0, 2);
    sides->addWidget(cmbSrcSchema, 0, 3);
    sides->addWidget(new QLabel(kTargetText, this), 1, 0);
    sides->addWidget(cmbDstSession, 1, 1);
    sides->addWidget(new QLabel(kSchemaText, this), 1, 2);
    sides->addWidget(cmbDstSchema, 1, 3);
    sides->setColumnStretch(4, 1);
    layout->addLayout(sides);

    auto *options = new QHBoxLayout;
    rdoAll = new QRadioButton(kAllText, this);
    rdoAll->setObjectName(QStringLiteral("rdoAll"));
    rdoAll->setChecked(true);
    rdoSelected = new QRadioButton(kSelectedText, this);
    rdoSelected->setObjectName(QStringLiteral("rdoSelected"));
    chkDropTargetOnly = new QCheckBox(kDropTargetOnlyText, this);
    chkDropTargetOnly->setObjectName(QStringLiteral("chkDropTargetOnly"));
    chkShowSame = new QCheckBox(kShowSameText, this);
    chkShowSame->setObjectName(QStringLiteral("chkShowSame"));
    chkShowSame->setChecked(true);
    options->addWidget(rdoAll);
    options->addWidget(rdoSelected);
    options->addSpacing(16);
    options->addWidget(chkShowSame);
    options->addWidget(chkDropTargetOnly);
    options->addStretch();
    layout->addLayout(options);

    auto *split = new QSplitter(Qt::Horizontal, this);
    lstObject = new QListWidget(split);
    lstObject->setObjectName(QStringLiteral("lstObject"));
    // Starts disabled because rdoAll is checked; the rdoSelected toggle connection below is the
    // only thing that enables it.
    lstObject->setEnabled(false);
    auto *right = new QSplitter(Qt::Vertical, split);
    lstResult = new QTreeWidget(right);
    lstResult->setObjectName(QStringLiteral("lstResult"));
    lstResult->setRootIsDecorated(false);
    lstResult->setUniformRowHeights(true);
    lstResult->setAllColumnsShowFocus(true);
    lstResult->setSelectionMode(QAbstractItemView::SingleSelection);
    lstResult->setColumnCount(int(kResultColumns.size()));
    lstResult->setHeaderLabels(kResultColumns);
    lstResult->header()->setStretchLastSection(true);
    grdDiff = new QTableWidget(right);
    grdDiff->setObjectName(QStringLiteral("grdDiff"));
    grdDiff->setColumnCount(int(kDiffColumns.size()));
    grdDiff->setHorizontalHeaderLabels(kDiffColumns);
    grdDiff->verticalHeader()->hide();
    grdDiff->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdDiff->setWordWrap(false);
    // The two text columns stretch, while the line-number columns 0 and 2 are sized to their
    // contents in showDiff.
    grdDiff->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grdDiff->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    QFont fixed(QStringLiteral("monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    grdDiff->setFont(fixed);
    split->setStretchFactor(1, 1);
    right->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    // Each action runs inside RunGuarded, so the ELuError that Compare, BuildPlan or
    // exportToWorkbook throw for a missing session, schema or result ends there.
    connect(actCompare, &QAction::triggered, this, [this] { RunGuarded([this] { Compare(); }); });
    connect(actSync, &QAction::triggered, this, [this] { RunGuarded([this] { Synchronize(); }); });
    connect(actSaveScript, &QAction::triggered, this,
            [this] { RunGuarded([this] { saveScript(); }); });
    connect(actExcel, &QAction::triggered, this,
            [this] { RunGuarded([this] { exportToWorkbook(); }); });
    connect(actExit, &QAction::triggered, this, &QWidget::close);
    connect(rdoSelected, &QRadioButton::toggled, lstObject, &QWidget::setEnabled);
    // Hiding or showing Same rows only refills from m_items; nothing is queried again.
    connect(chkShowSame, &QCheckBox::toggled, this, [this] { fillResults(); });
    connect(lstResult, &QTreeWidget::itemSelectionChanged, this, [this] { showDiff(); });
    connect(cmbSrcSession, &QComboBox::currentIndexChanged, this,
            [this] { RunGuarded([this] { fillSchemas(cmbSrcSession, cmbSrcSchema); }); });
    connect(cmbDstSession, &QComboBox::currentIndexChanged, this,
            [this] { RunGuarded([this] { fillSchemas(cmbDstSession, cmbDstSchema); }); });
    // Any schema the session may read can be typed; the list offers the session's users.
    cmbSrcSchema->setEditable(true);
    cmbDstSchema->setEditable(true);
    // A picked item and a typed name both reach fillObjects; the m_listed check there stops the
    // second signal from reloading the list and clearing its ticks. The target schema has no such
    // hook, because target objects are listed only when Compare runs.
    connect(cmbSrcSchema, &QComboBox::currentIndexChanged, this,
            [this] { RunGuarded([this] { fillObjects(); }); });
    connect(cmbSrcSchema->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { RunGuarded([this] { fillObjects(); }); });

    resize(900, 620);
    // fillSessions fills the schema and object lists, then updateActions disables the result
    // actions since m_items is still empty.
    fillSessions();
    updateActions();
    ObjectListChanged();
}

void TfrmComp::ObjectListChanged()
{
    SessionWindow *s = ObjectList();
    const QString text = s ? s->SessionText() : QString();
    setWindowTitle(kCaption + text);
    SetTaskCaption(text);
}

void TfrmComp::DBChange()
{
    // Sessions came or went: keep the chosen ones where they are still open.
    const QString src = cmbSrcSession->currentText();
    const QString dst = cmbDstSession->currentText();
    // With no session left open, the window closes itself.
    const QStringList texts = MainWindow() ? MainWindow()->SessionTexts() : QStringList();
    if (texts.isEmpty()) {
        close();
        return;
    }
    {
        // Signals are blocked so that rebuilding the combos does not run fillSchemas through
        // currentIndexChanged. indexOf gives -1 for a session that is gone, and max clamps that to
        // the first entry.
        const QSignalBlocker b1(cmbSrcSession), b2(cmbDstSession);
        cmbSrcSession->clear();
        cmbDstSession->clear();
        cmbSrcSession->addItems(texts);
        cmbDstSession->addItems(texts);
        cmbSrcSession->setCurrentIndex(std::max(0, int(texts.indexOf(src))));
        cmbDstSession->setCurrentIndex(std::max(0, int(texts.indexOf(dst))));
    }
    // Schemas are reloaded only for a side whose session disappeared. For example, if "A" is still
    // open and "B" has closed, the source keeps its schema list and the target falls back to entry
    // 0 and is refilled.
    if (!texts.contains(src))
        fillSchemas(cmbSrcSession, cmbSrcSchema);
    if (!texts.contains(dst))
        fillSchemas(cmbDstSession, cmbDstSchema);
}

// The session is found by the combo's text; the result is null when there is no main window or no
// open session with that text.
HiRDBSession *TfrmComp::sessionOf(const QComboBox *combo) const
{
    SessionWindow *s = MainWindow() ? MainWindow()->FindSession(combo->currentText()) : nullptr;
    auto *list = s;
    return list ? &list->Session() : nullptr;
}

void TfrmComp::fillSessions()
{
    FillSessionCombo(cmbSrcSession, this);
    FillSessionCombo(cmbDstSession, this);
    fillSchemas(cmbSrcSession, cmbSrcSchema);
    fillSchemas(cmbDstSession, cmbDstSchema);
}

// Refills a schema combo from the session's user list. The previous text is kept if it is still
// listed, otherwise the session's user is chosen, otherwise entry 0. For example, if "SALES" is
// previous and listed third, index 2 is used. Signals are blocked, so the source object list is
// refreshed by the explicit call at the end.
void TfrmComp::fillSchemas(QComboBox *sessionBox, QComboBox *schemaBox)
{
    const QString previous = schemaBox->currentText();
    QStringList users;
    SessionWindow *s =
        MainWindow() ? MainWindow()->FindSession(sessionBox->currentText()) : nullptr;
    if (HiRDBSession *session = sessionOf(sessionBox))
        session->GetUserList(users, false);
    const QSignalBlocker block(schemaBox);
    schemaBox->clear();
    schemaBox->addItems(users);
    int index = schemaBox->findText(previous);
    if (index < 0 && s)
        index = schemaBox->findText(s->SessionUser());
    schemaBox->setCurrentIndex(std::max(0, index));
    if (schemaBox == cmbSrcSchema)
        fillObjects();
}

void TfrmComp::fillObjects()
{
    HiRDBSession *session = sessionOf(cmbSrcSession);
    const QString schema = cmbSrcSchema->currentText();
    // A tab joins session text and schema into the cache key; an unchanged key returns early,
    // which keeps the user's ticks.
    const QString listed = cmbSrcSession->currentText() + u'\t' + schema;
    if (listed == m_listed)
        return;
    m_listed = listed;
    lstObject->clear();
    if (!session || schema.isEmpty())
        return;
    // Every object starts unticked, so the "selected" mode compares nothing until the user ticks
    // objects.
    for (const SchemaObjectRef &ref : ListSchemaObjects(*session, schema)) {
        auto *item = new QListWidgetItem(refText(ref), lstObject);
        item->setData(kRefRole, refData(ref));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

// Throws ELuError when a session or schema is missing. Returns false when either session is busy
// with other work or when Escape stopped loading; only on success are m_items and the saved names
// replaced.
bool TfrmComp::Compare()
{
    HiRDBSession *source = sessionOf(cmbSrcSession);
    HiRDBSession *target = sessionOf(cmbDstSession);
    if (!source || !target)
        throw ELuError(kNoSessionText);
    if (RefuseRunUnderWork(source, this) || RefuseRunUnderWork(target, this))
        return false;
    const QString sourceSchema = cmbSrcSchema->currentText();
    const QString targetSchema = cmbDstSchema->currentText();
    if (sourceSchema.isEmpty() || targetSchema.isEmpty())
        throw ELuError(kNoSchemaText);

    QList<SchemaObjectRef> sourceRefs;
    QList<SchemaObjectRef> targetRefs = ListSchemaObjects(*target, targetSchema);
    // In the selected mode, the target list is cut down to objects whose kind plus key match a
    // ticked source object, so target objects outside the selection are never reported.
    if (rdoSelected->isChecked()) {
        QStringList keys;
        for (int i = 0; i < lstObject->count(); ++i) {
            QListWidgetItem *item = lstObject->item(i);
            if (item->checkState() != Qt::Checked)
                continue;
            const SchemaObjectRef ref = refOf(item->data(kRefRole));
            sourceRefs << ref;
            keys << QString::number(ref.Kind) + u'\t' + ref.Key();
        }
        if (sourceRefs.isEmpty())
            throw ELuError(kNothingSelectedText);
        targetRefs.removeIf([&](const SchemaObjectRef &ref) {
            return !keys.contains(QString::number(ref.Kind) + u'\t' + ref.Key());
        });
    } else {
        sourceRefs = ListSchemaObjects(*source, sourceSchema);
    }

    // Progress runs over both loads as one range: target steps are offset by the source count. For
    // example, with 30 source and 20 target objects, target step 5 shows 35 of 50.
    const int total = int(sourceRefs.size() + targetRefs.size());
    int base = 0;
    const SessionWorkScope sourceWork(source, this);
    const SessionWorkScope targetWork(target, this);
    ResetEscape();
    auto step = [&](int done, int) {
        if (MainWindow())
            MainWindow()->ShowProgress(base + done, total);
        // A false return from step tells LoadSchemaObjects to stop; an unloaded side is then left
        // empty and leads to the stopped message below.
        return !EscapePressed();
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::optional<QList<SchemaObject>> sourceObjects, targetObjects;
    // The wait cursor and progress bar are reset on both the exception path and the normal path.
    try {
        sourceObjects = LoadSchemaObjects(*source, sourceSchema, sourceRefs, step);
        base = int(sourceRefs.size());
        if (sourceObjects)
            targetObjects = LoadSchemaObjects(*target, targetSchema, targetRefs, step);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        if (MainWindow())
            MainWindow()->ShowProgress(0, 0);
        throw;
    }
    QApplication::restoreOverrideCursor();
    if (MainWindow())
        MainWindow()->ShowProgress(0, 0);
    if (!sourceObjects || !targetObjects) {
        ShowMsg(kStoppedText, mfOk | mfIconWarning);
        return false;
    }
    m_items = CompareSchemaObjects(*sourceObjects, sourceSchema, *targetObjects, targetSchema);
    m_sourceSchema = sourceSchema;
    m_targetSchema = targetSchema;
    // The target session's text is kept so that Synchronize and BuildPlan later find the same
    // session even if the combo has changed.
    m_targetSession = cmbDstSession->currentText();
    fillResults();
    return true;
}

void TfrmComp::fillResults()
{
    // Blocking signals keeps clear() from running showDiff for a row that is being removed.
    const QSignalBlocker block(lstResult);
    lstResult->clear();
    for (int i = 0; i < m_items.size(); ++i) {
        const CompareItem &c = m_items[i];
        if (c.State == CompareState::Same && !chkShowSame->isChecked())
            continue;
        auto *row =
            new QTreeWidgetItem(lstResult, {NameOfKind(c.Kind), c.Name, CompareStateText(c.State),
                                            c.Differences.join(QStringLiteral("、"))});
        // The row keeps its m_items index, so hidden Same rows do not shift the mapping used by
        // showDiff.
        row->setData(0, kRefRole, i);
        row->setToolTip(3, c.Differences.join(u'\n'));
        if (const QColor color = stateColor(c.State); color.isValid()) {
            for (int col = 0; col < lstResult->columnCount(); ++col)
                row->setBackground(col, color);
        }
    }
    // Only the first three columns are sized; the differences column stretches.
    for (int col = 0; col < 3; ++col)
        lstResult->resizeColumnToContents(col);
    grdDiff->setRowCount(0);
    updateActions();
}

void TfrmComp::showDiff()
{
    grdDiff->setRowCount(0);
    QTreeWidgetItem *row = lstResult->currentItem();
    if (!row)
        return;
    // A stale or missing index leaves the diff grid empty.
    const int index = row->data(0, kRefRole).toInt();
    if (index < 0 || index >= m_items.size())
        return;
    const CompareItem &c = m_items[index];
    const QList<SideBySideRow> rows = SideBySide(DiffTextLines(c.SourceLines, c.TargetLines));
    grdDiff->setRowCount(int(rows.size()));
    static const QColor changed(0xfa, 0xf0, 0xc8), left(0xf6, 0xd6, 0xd6), right(0xd8, 0xf0, 0xd8);
    for (int r = 0; r < rows.size(); ++r) {
        const SideBySideRow &s = rows[r];
        // A star follows the line number on every row that is not the same on both sides. A line
        // number of 0 means that side has no line, and its cell stays empty.
        const QString mark = s.Kind == SideKind::Same ? QString() : QStringLiteral("*");
        const QString cells[] = {s.LeftNo ? QString::number(s.LeftNo) + mark : QString(), s.Left,
                                 s.RightNo ? QString::number(s.RightNo) + mark : QString(),
                                 s.Right};
        for (int col = 0; col < 4; ++col) {
            auto *cell = new QTableWidgetItem(cells[col]);
            QColor color;
            // Changed rows are coloured across all four columns, left-only rows only on the source
            // half, and right-only rows only on the target half.
            if (s.Kind == SideKind::Changed)
                color = changed;
            else if (s.Kind == SideKind::LeftOnly && col < 2)
                color = left;
            else if (s.Kind == SideKind::RightOnly && col >= 2)
                color = right;
            if (color.isValid())
                cell->setBackground(color);
            grdDiff->setItem(r, col, cell);
        }
    }
    grdDiff->resizeColumnToContents(0);
    grdDiff->resizeColumnToContents(2);
    grdDiff->resizeRowsToContents();
}

void TfrmComp::updateActions()
{
    const bool any = !m_items.isEmpty();
    actSync->setEnabled(any);
    actSaveScript->setEnabled(any);
    actExcel->setEnabled(any);
}

SyncPlan TfrmComp::BuildPlan() const
{
    // Throws ELuError before any comparison has been made.
    if (m_items.isEmpty())
        throw ELuError(kNoResultText);
    SyncOptions options;
    options.DropTargetOnly = chkDropTargetOnly->isChecked();
    SessionWindow *s = MainWindow() ? MainWindow()->FindSession(m_targetSession) : nullptr;
    auto *list = s;
    // RecreateFacts is set only while the target session is still open. It captures the session
    // and a single time, so every call made for this plan sees the same moment.
    if (list) {
        HiRDBSession *target = &list->Session();
        const QDateTime now = QDateTime::currentDateTime();
        options.RecreateFacts = [target, now](const TableDefinition &loaded) {
            return LoadRecreateFacts(*target, loaded, now);
        };
    }
    return BuildSyncPlan(m_items, m_sourceSchema, m_targetSchema, options);
}

void TfrmComp::Synchronize()
{
    // The target is looked up by the name saved at comparison time; if it has closed, ELuError is
    // thrown.
    SessionWindow *s = MainWindow() ? MainWindow()->FindSession(m_targetSession) : nullptr;
    auto *list = s;
    if (!list)
        throw ELuError(kSessionGoneText);
    if (RefuseRunUnderWork(&list->Session(), this))
        return;
    const SyncPlan plan = BuildPlan();
    QStringList lines = plan.Lines();
    if (lines.isEmpty()) {
        ShowMsg(kSameText, mfOk | mfIconInformation);
        return;
    }
    TfrmDDLPreview preview(MainWidget() ? MainWidget() : this, lines, QString(), m_targetSchema);
    // The user may edit the statements in the preview; the edited lines are what run. Anything
    // other than acceptance stops here.
    if (preview.exec() != QDialog::Accepted)
        return;
    lines = preview.Lines();
    HiRDBSession &session = list->Session();
    // guard sees each statement before it runs and is told when one fails; the exception is then
    // rethrown so DdlScriptRun handles the error.
    SyncRunGuard guard(plan.Backups);
    DdlScriptRun run(lines, SyncOptions().Separator, [&](const QString &statement) {
        guard.Before(statement);
        try {
            session.ExecSQL(statement);
        } catch (...) {
            guard.Failed();
            throw;
        }
    });
    run.Cancel = [&session] { session.Cancel(); };
    {
        // The work scope covers only the run, so the target is no longer busy when its list
        // reloads and Compare runs again.
        SessionWorkScope scope(&session, this);
        RunDDL(run);
    }
    // The target's object list shows what was created, changed or dropped.
    list->ReloadList(false);
    QStringList kept;
    for (const QString &backup : guard.KeptBackups())
        kept << kBackupKeptSyncText.arg(backup);
    // A kept backup warning replaces the success message, which appears only when the run finished
    // with no errors.
    if (!kept.isEmpty())
        ShowMsg(kept.join(u'\n'), mfOk | mfIconWarning);
    else if (run.Finished() && run.ErrorCount() == 0)
        ShowMsg(kDoneText, mfOk | mfIconInformation);
    // This second comparison reads the combo boxes, not the saved schemas and session.
    Compare();
}

void TfrmComp::saveScript()
{
    // BuildPlan throws ELuError when there is no result, so no file dialog opens.
    SaveScriptFile(this, m_targetSchema, QStringLiteral("SYNC"), BuildPlan().Lines());
}

void TfrmComp::exportToWorkbook()
{
    if (m_items.isEmpty())
        throw ELuError(kNoResultText);
    const QString path = WorkbookExportPath(MainWidget(), QStringLiteral("OBJCOMP.xlsx"));
    // An empty path means the user cancelled the save dialog.
    if (path.isEmpty())
        return;
    ExportToWorkbook(path);
    ShowMsg(kExportedText);
}

// Writes a header in row 1 and then one row per item from row 2. Same items are included even when
// chkShowSame hides them from the list.
void TfrmComp::ExportToWorkbook(const QString &path) const
{
    platform::xlsx::Workbook book;
    platform::xlsx::Worksheet sheet = book.sheet(0);
    platform::xlsx::CellRow header;
    for (const QString &title : kResultColumns)
        header << platform::xlsx::CellValue::text(title);
    sheet.streamRow(1, header);
    int r = 2;
    for (const CompareItem &c : m_items) {
        platform::xlsx::CellRow row;
        for (const QString &text :
             {NameOfKind(c.Kind), c.Name, CompareStateText(c.State), c.Differences.join(u'\n')})
            row << platform::xlsx::CellValue::text(text);
        sheet.streamRow(r++, row);
    }
    book.save(path);
}

// Registers the "ViewComp" handler. It opens this window for a session through ShowSessionWindow,
// using a factory for new instances, and reports errors through RunGuarded.
void InstallCompareWindow()
{
    MainWindow()->SetActionHandler(QStringLiteral("ViewComp"), [] {
        RunGuarded([] {
            ShowSessionWindow(TfrmComp::staticMetaObject, [](QWidget *session) -> TluForm * {
                return TluForm::Create<TfrmComp>(session);
            });
        });
    });
}
