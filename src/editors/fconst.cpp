/*
 * Edits one check or referential constraint of a table and applies it by handing the table's
 * constraint list to the table rebuild instead of running a statement of its own. buildUi lays out
 * the table and type pickers and two pages: a check text page, and a foreign page whose grid pairs
 * each primary-key column of the parent table with an editable pick of the constrained table's
 * columns. The m_loading flag is state shared by AfterCreate, LoadDefinition and fillTables: while
 * it is set, the ref-schema and ref-table handlers skip refilling the lists and the grid, and the
 * table handler does nothing at all. Compile and the delete action both build a request in
 * RebuildTableConstraints, and finish reports the outcome, refreshes the object list and closes
 * the window. The two install functions connect the window and its script writer to the object
 * list.
 */
#include "editors/fconst.h"

#include "base/globals.h"
#include "base/mainwindow.h"
#include "base/openers.h"
#include "components/luforms.h"
#include "catalogue/objectkinds.h"
#include "components/lusub.h"
#include "catalogue/dictrows.h"
#include "editors/defload.h"
#include "editors/fddlexec.h"
#include "editors/sourcesnapshots.h"
#include "editors/tabledef.h"
#include "session/dhirdb.h"
#include "session/quoting.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// Passed both to the base window and to DefinitionCaption, so a caption from CaptionFor matches
// the caption of an open window, and ActivateOpenDefinition can find that window again.
const QString kKindWord = QStringLiteral("CONSTRAINT");
const QString kRegistryKey = QStringLiteral("GUI\\CONST");
const QString kTableMissing = QStringLiteral("テーブルを設定して下さい。");
const QString kRefSchemaMissing = QStringLiteral("スキーマを設定して下さい。");
const QString kRefTableMissing = QStringLiteral("親テーブルを設定して下さい。");
const QString kNameTaken = QStringLiteral("同じ名前の制約が既に存在します。");
const QString kCompileQuestion = QStringLiteral("オブジェクトをコンパイルしますか？");
const QString kUpdated = QStringLiteral("オブジェクトが更新されました。");
const QString kFailed = QStringLiteral("エラーが発生しました。");
const QString kDeleteQuestion = QStringLiteral("オブジェクトを削除しますか？");
const QString kDeleted = QStringLiteral("オブジェクトが削除されました。");
// Lists the tables of one schema, sorted by name. The NOT LIKE test on TABLE_TYPE leaves views
// out, and fillTables binds :OWNER to the trimmed schema.
const QString kTablesSql = QStringLiteral(
    "SELECT TABLE_NAME FROM MASTER.SQL_TABLES WHERE TABLE_SCHEMA = :OWNER AND TABLE_TYPE NOT "
    "LIKE '%VIEW%' ORDER BY TABLE_NAME WITHOUT LOCK");

// Writes the two new buttons into buttons[0] (cascade) and buttons[1] (restrict), so the caller
// must pass an array of at least two. Restrict starts checked, and CurrentDefinition reads cascade
// only from index 0.
QGroupBox *actionGroup(QWidget *parent, const QString &title, QRadioButton **buttons)
{
    auto *group = new QGroupBox(title, parent);
    auto *layout = new QHBoxLayout(group);
    buttons[0] = new QRadioButton(QStringLiteral("連鎖(CASCADE)"), group);
    buttons[1] = new QRadioButton(QStringLiteral("禁止(RESTRICT)"), group);
    buttons[1]->setChecked(true);
    layout->addWidget(buttons[0]);
    layout->addWidget(buttons[1]);
    return group;
}

} // namespace

TfrmConst::TfrmConst(QWidget *owner, const QString &schema, const QString &name,
                     const QString &table)
    : TfrmDefinition(owner, kKindWord, schema, name)
    , m_table(table)
{
    setObjectName(QStringLiteral("frmConst"));
    SetImageKind(okConstraint);
    // buildUi must come first, because ChangedIsNew goes on to updateActions, and that uses
    // cmbTableName, which buildUi creates.
    buildUi();
    SetIsNew(name.isEmpty());
    ChangedIsNew();
}

TfrmConst::~TfrmConst() = default;

QString TfrmConst::CaptionFor(const QString &schema, const QString &name,
                              const QString &dataSource)
{
    return DefinitionCaption(kKindWord, schema, name, dataSource);
}

void TfrmConst::buildUi()
{
    // The second callback gives the script of the definition as it is being edited, with the
    // schema quoted and a dot added as the prefix.
    QVBoxLayout *layout = buildFrame({[](const QString &, const QString &) { return QString(); },
                                      [this] {
                                          const ConstraintDefinition c = CurrentDefinition();
                                          return MakeConstraintScript(
                                              c, QuoteName(c.Schema) + u'.', Option.Separator);
                                      }});
    // The delete is a rebuild of the table, not a DROP statement.
    disconnect(actDelete, &QAction::triggered, this, nullptr);
    // The disconnect above removes the receivers of actDelete that have this window as their
    // context, so this lambda is the only one of them left. Without the disconnect, the frame's
    // own delete would also run.
    connect(actDelete, &QAction::triggered, this,
            [this] { RunGuarded([this] { actDeleteExecute(); }); });

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("テーブル"), this));
    cmbTableName = new QComboBox(this);
    cmbTableName->setEditable(true);
    top->addWidget(cmbTableName, 1);
    top->addWidget(new QLabel(QStringLiteral("タイプ"), this));
    cmbConstType = new QComboBox(this);
    cmbConstType->addItems({kConstraintCheck, kConstraintForeign});
    top->addWidget(cmbConstType);
    // Index 1 places the table and type row after the first item of the frame's layout.
    layout->insertLayout(1, top);

    tabCheck = new QWidget;
    auto *check = new QVBoxLayout(tabCheck);
    txtCheck = new QPlainTextEdit(tabCheck);
    check->addWidget(txtCheck);
    // The tab titles are the same texts as the type picker's items. That is why typeChanged can
    // compare the picker's text with kConstraintForeign.
    pagMain->addTab(tabCheck, kConstraintCheck);

    tabForeign = new QWidget;
    auto *foreign = new QVBoxLayout(tabForeign);
    auto *parent = new QGridLayout;
    parent->addWidget(new QLabel(QStringLiteral("スキーマ"), tabForeign), 0, 0);
    cmbRefSchema = new QComboBox(tabForeign);
    cmbRefSchema->setEditable(true);
    parent->addWidget(cmbRefSchema, 0, 1);
    parent->addWidget(new QLabel(QStringLiteral("テーブル"), tabForeign), 1, 0);
    cmbRefTable = new QComboBox(tabForeign);
    cmbRefTable->setEditable(true);
    parent->addWidget(cmbRefTable, 1, 1);
    foreign->addLayout(parent);
    auto *actions = new QHBoxLayout;
    actions->addWidget(actionGroup(tabForeign, QStringLiteral("親の削除時のアクション"),
                                   rdoDeleteAction));
    actions->addWidget(actionGroup(tabForeign, QStringLiteral("親の更新時のアクション"),
                                   rdoUpdateAction));
    foreign->addLayout(actions);
    // Column 0 holds a read-only parent key column, and column 1 holds a combo box cell widget.
    // CurrentDefinition reads the grid back in exactly this shape.
    grdForeign = new QTableWidget(0, 2, tabForeign);
    grdForeign->setHorizontalHeaderLabels({QStringLiteral("親テーブルの列"), QStringLiteral("列")});
    grdForeign->horizontalHeader()->setStretchLastSection(true);
    foreign->addWidget(grdForeign, 1);
    pagMain->addTab(tabForeign, kConstraintForeign);

    // This handler has no m_loading check, so switching the page and marking the window changed
    // also happen when LoadDefinition sets the type.
    connect(cmbConstType, &QComboBox::currentTextChanged, this, [this] {
        typeChanged();
        markChanged();
    });
    connect(cmbTableName, &QComboBox::currentTextChanged, this, [this] {
        if (m_loading)
            return;
        // The pick list of the grid follows the constrained table.
        RunGuarded([this] { refTableChanged(); });
        markChanged();
    });
    connect(txtCheck, &QPlainTextEdit::textChanged, this, [this] { markChanged(); });
    connect(cmbRefSchema, &QComboBox::currentTextChanged, this, [this] {
        // A new parent schema makes the chosen parent table stale, so refSchemaChanged refills the
        // parent table list and clears its text.
        if (!m_loading)
            RunGuarded([this] { refSchemaChanged(); });
        markChanged();
    });
    connect(cmbRefTable, &QComboBox::currentTextChanged, this, [this] {
        if (!m_loading)
            RunGuarded([this] { refTableChanged(); });
        markChanged();
    });
    // Changing either action group only marks the window changed. The checked state is read back
    // only when a definition is built.
    for (QRadioButton *b : {rdoDeleteAction[0], rdoDeleteAction[1], rdoUpdateAction[0],
                            rdoUpdateAction[1]})
        connect(b, &QRadioButton::toggled, this, [this] { markChanged(); });
    // Matches the pages to the first item of the type picker, the check type, so a new window
    // shows only the check page.
    typeChanged();
}

void TfrmConst::AfterCreate()
{
    RestoreDefinitionSize(this, kRegistryKey, 600, 420);
    HiRDBSession *s = session();
    if (!s)
        return;
    // While the flag is set, the fills below do not rebuild the grid. The scope guard clears the
    // flag again if anything in the block throws; on the normal path it is dismissed and the flag
    // is cleared by hand.
    m_loading = true;
    auto loading = qScopeGuard([this] { m_loading = false; });
    cmbSchema->clear();
    // The schema list holds only the user ID as an item. m_schema is still set as the current text
    // when one was given.
    cmbSchema->addItem(s->UserID());
    cmbSchema->setCurrentText(m_schema.isEmpty() ? s->UserID() : m_schema);
    QStringList users;
    s->GetUserList(users, false);
    cmbRefSchema->addItems(users);
    cmbRefSchema->setCurrentText(cmbSchema->currentText());
    fillTables(cmbTableName, cmbSchema->currentText());
    cmbTableName->setCurrentText(m_table);
    fillTables(cmbRefTable, cmbRefSchema->currentText());
    cmbRefTable->setCurrentText(QString());
    loading.dismiss();
    m_loading = false;
    // An existing constraint is loaded only after the flag is cleared, because LoadDefinition sets
    // and clears it on its own. SetIsChanged(false) is needed because the fills above have already
    // called markChanged.
    if (!IsNew()) {
        txtName->setText(m_name);
        LoadDefinition();
    }
    SetIsChanged(false);
    updateActions();
}

void TfrmConst::BeforeClose()
{
    SaveDefinitionSize(this, kRegistryKey);
}

void TfrmConst::ChangedIsNew()
{
    showIdentity();
    updateActions();
}

void TfrmConst::updateActions()
{
    // The table can be changed only while the constraint is new.
    updateCommands(true);
    // The constraint of a table that exists is changed; a new one needs its table first.
    cmbTableName->setEnabled(IsNew());
}

void TfrmConst::typeChanged()
{
    const bool foreign = cmbConstType->currentText() == kConstraintForeign;
    // Only the page of the chosen type stays visible, and showPage brings that page to the front.
    pagMain->setTabVisible(pagMain->indexOf(tabCheck), !foreign);
    pagMain->setTabVisible(pagMain->indexOf(tabForeign), foreign);
    showPage(pagMain->indexOf(foreign ? tabForeign : tabCheck));
}

void TfrmConst::fillTables(QComboBox *combo, const QString &schema)
{
    HiRDBSession *s = session();
    // The flag is saved and restored instead of being cleared. Inside AfterCreate or
    // LoadDefinition it therefore stays set. While this function runs, the clear and the adds fire
    // the combo's text signal, and the set flag makes the table handlers skip refTableChanged.
    const bool was = m_loading;
    m_loading = true;
    combo->clear();
    // With no session, or a schema that is empty or all blanks, the combo is left empty. Each
    // table name is trimmed.
    if (s && !schema.trimmed().isEmpty())
        ForEachDictionaryRow(*s, kTablesSql, {schema.trimmed()},
                             [&](TluSQLQuery &q) { combo->addItem(q.AsString(0).trimmed()); });
    m_loading = was;
}

void TfrmConst::refSchemaChanged()
{
    fillTables(cmbRefTable, cmbRefSchema->currentText());
    cmbRefTable->setCurrentText(QString());
    // Resets the grid to a single blank row, because no parent table is chosen any more.
    fillForeignGrid({}, {});
}

void TfrmConst::refTableChanged()
{
    HiRDBSession *s = session();
    const QString table = cmbRefTable->currentText().trimmed();
    // With no session or no parent table, the grid is reset to one blank row. Otherwise it has one
    // row per primary-key column of the parent, and every pick is left empty.
    if (!s || table.isEmpty()) {
        fillForeignGrid({}, {});
        return;
    }
    fillForeignGrid(LoadPrimaryKeyColumns(*s, cmbRefSchema->currentText().trimmed(), table), {});
}

void TfrmConst::fillForeignGrid(const QStringList &keys, const QStringList &own)
{
    HiRDBSession *s = session();
    // The list starts with an empty entry so that a pick can be left blank. The table's columns
    // are added only when a table is named.
    QStringList columns{QString()};
    if (s && !cmbTableName->currentText().trimmed().isEmpty())
        columns << LoadTableColumnNames(*s, cmbSchema->currentText().trimmed(),
                                        cmbTableName->currentText().trimmed());
    // Clearing to zero rows first removes the old items and cell widgets before the new rows are
    // made.
    grdForeign->setRowCount(0);
    // The grid always has at least one row. With keys {} it has one row with an empty key. With
    // keys {A,B} and own {X}, row 0 shows A and X, and row 1 shows B and an empty pick, because
    // value() returns an empty string past the end.
    grdForeign->setRowCount(int(std::max<qsizetype>(keys.size(), 1)));
    for (int r = 0; r < grdForeign->rowCount(); ++r) {
        auto *key = new QTableWidgetItem(keys.value(r));
        // These flags leave out ItemIsEditable, so a parent key column cannot be typed over.
        key->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grdForeign->setItem(r, 0, key);
        auto *pick = new QComboBox(grdForeign);
        pick->setEditable(true);
        pick->addItems(columns);
        pick->setCurrentText(own.value(r));
        connect(pick, &QComboBox::currentTextChanged, this, [this] { markChanged(); });
        grdForeign->setCellWidget(r, 1, pick);
    }
}

bool TfrmConst::LoadDefinition()
{
    HiRDBSession *s = session();
    // Returns false for a new window, when there is no session, or when nothing is found for
    // m_schema and m_name.
    if (!s || IsNew())
        return false;
    const std::optional<ConstraintDefinition> c = LoadDefinitionWaiting(
        *this, [&] { return LoadConstraintDefinition(*s, m_schema, m_name); });
    if (!c)
        return false;
    m_loading = true;
    // m_table takes the table from the dictionary, which a later delete rebuild relies on.
    m_table = c->Table;
    cmbTableName->setCurrentText(c->Table);
    cmbConstType->setCurrentText(c->Type);
    typeChanged();
    txtCheck->setPlainText(c->Check);
    if (c->Type == kConstraintForeign) {
        // The parent schema's tables are filled before the parent table's text is set, so that the
        // text can match a listed item. The grid is filled last, from the loaded lists, so the key
        // columns are not fetched again.
        cmbRefSchema->setCurrentText(c->RefSchema);
        fillTables(cmbRefTable, c->RefSchema);
        cmbRefTable->setCurrentText(c->RefTable);
        rdoDeleteAction[c->DeleteCascade ? 0 : 1]->setChecked(true);
        rdoUpdateAction[c->UpdateCascade ? 0 : 1]->setChecked(true);
        fillForeignGrid(c->RefColumns, c->Columns);
    }
    m_loading = false;
    SetIsChanged(false);
    updateActions();
    return true;
}

ConstraintDefinition TfrmConst::CurrentDefinition() const
{
    ConstraintDefinition c;
    c.Schema = cmbSchema->currentText().trimmed();
    // An existing constraint keeps the name it was opened with, whatever the name box shows.
    c.Name = IsNew() ? txtName->text().trimmed() : m_name;
    c.Table = cmbTableName->currentText().trimmed();
    c.Type = cmbConstType->currentText();
    c.Check = txtCheck->toPlainText();
    c.RefSchema = cmbRefSchema->currentText().trimmed();
    c.RefTable = cmbRefTable->currentText().trimmed();
    c.DeleteCascade = rdoDeleteAction[0]->isChecked();
    c.UpdateCascade = rdoUpdateAction[0]->isChecked();
    // The grid is read whatever the type is, so a check definition also carries the grid's rows.
    for (int r = 0; r < grdForeign->rowCount(); ++r) {
        c.RefColumns << (grdForeign->item(r, 0) ? grdForeign->item(r, 0)->text() : QString());
        auto *pick = qobject_cast<QComboBox *>(grdForeign->cellWidget(r, 1));
        c.Columns << (pick ? pick->currentText().trimmed() : QString());
    }
    return c;
}

TableCompileResult TfrmConst::RebuildTableConstraints(bool edit, bool remove,
                                                      TableCompileHost &host)
{
    HiRDBSession *s = session();
    // With no session, a default-constructed result is returned and nothing runs.
    if (!s)
        return {};
    ConstraintRebuildRequest request;
    // When edit is false, only the identity the window was opened with is set, from its members.
    // That is why DropConstraint works on a window whose controls were never filled.
    if (edit) {
        request.Constraint = CurrentDefinition();
    } else {
        request.Constraint.Schema = m_schema;
        request.Constraint.Name = m_name;
        request.Constraint.Table = m_table;
    }
    request.Edit = edit;
    request.Remove = remove;
    const ConstraintDefinition &c = request.Constraint;
    request.Options.SchemaPrefix = QuoteName(c.Schema) + u'.';
    request.Options.Separator = Option.Separator;
    request.Options.StorageClauses = Option.ShowStorageSource;
    request.Now = QDateTime::currentDateTime();
    // A snapshot of the table is attached only when an object list exists and the table's
    // definition loads.
    if (auto *list = ObjectList()) {
        if (const auto loaded = LoadTableDefinition(*s, c.Schema, c.Table))
            request.Snapshot = TableSnapshot(list, c.Schema, c.Table, *loaded);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor even if the rebuild throws.
    auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    return ::RebuildTableConstraints(*s, request, host);
}

void TfrmConst::finish(const TableCompileResult &result, const QString &done)
{
    switch (result.outcome) {
    case TableCompileResult::Cancelled:
        // A Failed or Done outcome falls through: the window is marked unchanged, the list is
        // reloaded, the change is broadcast and the window closes. A failed run therefore also
        // closes the window after its error message.
        return; // nothing ran: the window stays with its changes
    case TableCompileResult::NoChange:
        ShowMsg(result.Message, mfOk | mfIconWarning);
        return;
    case TableCompileResult::Failed:
        ShowMsg(kFailed + u'\n' + result.Message, mfOk | mfIconError);
        break;
    case TableCompileResult::Done:
        ShowMsg(done, mfOk | mfIconInformation);
        break;
    }
    SetIsChanged(false);
    ReloadObjectList(this);
    if (MainWindow())
        MainWindow()->BroadcastDBChange();
    CloseDefinition(this);
}

void TfrmConst::Compile()
{
    HiRDBSession *s = beginCompile();
    if (!s)
        return;
    const ConstraintDefinition c = CurrentDefinition();
    // Each refusal shows a warning and moves the focus to the control to correct. The checks run
    // in order, so only the first failure is reported.
    auto refuse = [](const QString &text, QWidget *focus) {
        ShowMsg(text, mfOk | mfIconWarning);
        focus->setFocus();
    };
    if (c.Table.isEmpty())
        return refuse(kTableMissing, cmbTableName);
    const bool foreign = c.Type == kConstraintForeign;
    if (foreign && c.RefSchema.isEmpty())
        return refuse(kRefSchemaMissing, cmbRefSchema);
    if (foreign && c.RefTable.isEmpty())
        return refuse(kRefTableMissing, cmbRefTable);
    if (!identityGiven(c.Schema, c.Name))
        return;
    // A new constraint would otherwise take the place of the one of its name.
    if (IsNew() && LoadConstraintDefinition(*s, c.Schema, c.Name))
        return refuse(kNameTaken, txtName);
    if (foreign) {
        if (const std::optional<QString> failure = CheckForeignColumns(c))
            return refuse(*failure, grdForeign);
    }
    // The question defaults to No, so Enter does not start the rebuild.
    if (ShowMsg(kCompileQuestion, mfYesNo | mfIconQuestion | mfDefButton2) != mrYes)
        return;
    DialogCompileHost host;
    host.Session = s;
    host.Owner = this;
    finish(RebuildTableConstraints(true, false, host), kUpdated);
}

void TfrmConst::actDeleteExecute()
{
    // A constraint that is not yet saved has nothing to delete.
    if (IsNew() || !session())
        return;
    if (ShowMsg(kDeleteQuestion, mfYesNo | mfIconQuestion | mfDefButton2) != mrYes)
        return;
    DialogCompileHost host;
    host.Session = session();
    host.Owner = this;
    finish(RebuildTableConstraints(false, true, host), kDeleted);
}

TableCompileResult TfrmConst::DropConstraint(SessionWindow *list, const QString &schema,
                                             const QString &name, const QString &table,
                                             TableCompileHost &host)
{
    // Never shown nor placed: only its rebuild is wanted.
    std::unique_ptr<TfrmConst> window(new TfrmConst(list->Window(), schema, name, table));
    // AfterCreate is never called, so the controls stay empty. With edit false, the rebuild uses
    // only the schema, name and table passed in, and the unique_ptr deletes the window when it
    // returns.
    return window->RebuildTableConstraints(false, true, host);
}

void OpenNewConstraintWindow(SessionWindow *list, const QString &schema, const QString &table)
{
    // An empty name makes the window new, and the given table is preselected through m_table in
    // AfterCreate.
    auto *window = TluForm::Create<TfrmConst>(list->Window(), schema, QString(), table);
    if (MainWindow())
        MainWindow()->AddChild(window);
}

void InstallConstraintWindow()
{
    RegisterObjectWindow(okConstraint, [](SessionWindow *list, const QString &schema,
                                          const QString &name, int, int) {
        // An existing constraint reuses an open window whose caption matches. The two int
        // arguments are not used.
        if (!name.isEmpty() &&
            ActivateOpenDefinition("TfrmConst",
                                   TfrmConst::CaptionFor(schema, name, list->Session().Database())))
            return;
        auto *window = TluForm::Create<TfrmConst>(list->Window(), schema, name, QString());
        if (MainWindow())
            MainWindow()->AddChild(window);
    });
    RegisterObjectScript(okConstraint, [](SessionWindow *list, const QString &schema,
                                          const QString &name) {
        HiRDBSession &session = list->Session();
        const std::optional<ConstraintDefinition> c =
            LoadConstraintDefinition(session, schema, name);
        // A constraint that is not found gives an empty script.
        if (!c)
            return QStringList();
        return MakeConstraintScript(*c, ScriptSchemaPrefix(schema, session.UserID()),
                                    Option.Separator);
    });
}
