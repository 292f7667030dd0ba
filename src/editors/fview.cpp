/*
 * Implements the view editor window, with definition, source, data, plan, grant and
 * cross-reference pages. LoadDefinition reads a ViewDefinition into m_loaded and fills the
 * comment, the read-only box, the column grid and the source text. CurrentDefinition lays the
 * user's edits over m_loaded, and MakeViewDDL and Compile work from the pair of loaded and current
 * definitions. The data page shows the view's rows through TfraDataPage, which hands each
 * statement to bindValues for parameter values before running it; the plan page explains that same
 * statement. Script mode is switched on around every full DDL build and is reset afterwards.
 */
#include "editors/fview.h"

#include "base/globals.h"
#include "base/luerror.h"
#include "base/mainwindow.h"
#include "base/openers.h"
#include "components/luforms.h"
#include "catalogue/objectkinds.h"
#include "components/lumemo.h"
#include "components/luprint.h"
#include "components/lusub.h"
#include "editors/defload.h"
#include "editors/defwindow.h"
#include "editors/fddlexec.h"
#include "editors/sourcesnapshots.h"
#include "editors/rdatapage.h"
#include "editors/rgrant.h"
#include "platform/folders.h"
#include "platform/textfile.h"
#include "session/dhirdb.h"
#include "session/quoting.h"
#include "sqlexec/datasql.h"
#include "sqlexec/feditstring.h"
#include "sqlexec/rdata.h"
#include "sqlexec/rexplan.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kKindWord = QStringLiteral("VIEW");
const QString kRegistryKey = QStringLiteral("GUI\\VIEW");
// Shown both in the data page's status label and in the main window's status bar while bind values
// are awaited.
const QString kBindMissing = QStringLiteral("バインド変数値を入力して下さい。");

// Header order must match the column enum below; colCount gives the width of the grid.
const QStringList kColumnHeaders{QStringLiteral("主キー"),  QStringLiteral("項目名"),
                                 QStringLiteral("型"),      QStringLiteral("長さ"),
                                 QStringLiteral("必須"),    QStringLiteral("省略時値"),
                                 QStringLiteral("コメント")};
enum { colKey, colName, colType, colLength, colNotNull, colDefault, colComment, colCount };
// Tab indices in the order the tabs are added to pagMain, compared directly with currentIndex.
enum { pageDefine, pageSource, pageData, pageExplan, pageGrant, pageCross };

// ItemIsEditable is left out, so the cell can be selected but not edited.
QTableWidgetItem *readOnlyItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// ItemIsUserCheckable is left out, so the check box only displays the value.
QTableWidgetItem *checkItem(bool checked)
{
    auto *item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

} // namespace

TfrmView::TfrmView(QWidget *owner, const QString &schema, const QString &name, int tab,
                   int rowCount)
    : TfrmDefinition(owner, kKindWord, schema, name)
    , m_rowCount(rowCount)
{
    setObjectName(QStringLiteral("frmView"));
    SetImageKind(okView);
    buildUi();
    SetIsNew(name.isEmpty());
    // A new view always opens on the source page. For example, tab 2 gives the data page, and tab
    // 0 or any unlisted value gives the definition page.
    m_page = IsNew() || tab == 1 ? pageSource
             : tab == 2          ? pageData
             : tab == 3          ? pageCross
                                 : pageDefine;
    showPage(m_page);
    // Runs at construction so a new view shows only its source page from the start.
    ChangedIsNew();
}

TfrmView::~TfrmView() = default;

QString TfrmView::CaptionFor(const QString &schema, const QString &name, const QString &dataSource)
{
    return DefinitionCaption(kKindWord, schema, name, dataSource);
}

void TfrmView::buildUi()
{
    // The drop builder is paired with a callback that forces script mode while MakeViewDDL runs,
    // so the full statement is produced, and then restores the previous mode.
    buildFrame({ViewDropSQL, [this] {
                    const bool was = ScriptMode();
                    SetScriptMode(true);
                    const QStringList lines = MakeViewDDL();
                    SetScriptMode(was);
                    return lines;
                }});
    // The data-generation action goes into the tolCmd toolbar next to actExit; its callback
    // supplies the view's schema and name.
    actDataGenerate = AddDataGenerateAction(this, findChild<QToolBar *>(QStringLiteral("tolCmd")),
                                            actExit, [this] {
                                                return QStringList{m_schema, m_name};
                                            });
    AddDefinitionReportEntries(btnOutput->menu(), this, okView);

    tabDefine = new QWidget;
    auto *def = new QVBoxLayout(tabDefine);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("コメント"), tabDefine));
    txtComment = new QLineEdit(tabDefine);
    top->addWidget(txtComment, 1);
    chkReadOnly = new QCheckBox(QStringLiteral("読取専用"), tabDefine);
    top->addWidget(chkReadOnly);
    def->addLayout(top);
    grdColumn = new QTableWidget(0, colCount, tabDefine);
    grdColumn->setHorizontalHeaderLabels(kColumnHeaders);
    grdColumn->horizontalHeader()->setStretchLastSection(true);
    def->addWidget(grdColumn, 1);
    pagMain->addTab(tabDefine, QStringLiteral("定義情報"));
    connect(txtComment, &QLineEdit::textEdited, this, [this] { markChanged(); });
    connect(chkReadOnly, &QCheckBox::toggled, this, [this] { markChanged(); });
    connect(grdColumn, &QTableWidget::itemChanged, this, [this] { markChanged(); });
    // A comment too long for its cell is edited in "文字列の編集" (double click).
    grdColumn->setEditTriggers(QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed |
                               QAbstractItemView::SelectedClicked);
    // Only comment cells that hold an item open the string editor, and the cell changes only when
    // the dialog is accepted.
    connect(grdColumn, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        QTableWidgetItem *item = grdColumn->item(row, column);
        if (column != colComment || !item)
            return;
        QString text = item->text();
        TfrmEditString dialog(this);
        if (dialog.Execute(text))
            item->setText(text);
    });

    addSourcePage();

    tabData = new QWidget;
    auto *data = new QVBoxLayout(tabData);
    // Hidden until a data statement has parameters; bindValues shows it then.
    grdBind = new QTableWidget(0, 2, tabData);
    grdBind->setHorizontalHeaderLabels({QStringLiteral("バインド変数名"), QStringLiteral("値")});
    grdBind->horizontalHeader()->setStretchLastSection(true);
    grdBind->setMaximumHeight(120);
    grdBind->hide();
    data->addWidget(grdBind);
    fraDataPage = new TfraDataPage(tabData, m_rowCount);
    // Every statement is passed through bindValues before the data page runs it.
    fraDataPage->BeforeOpen = [this](const QString &sql) { return bindValues(sql); };
    data->addWidget(fraDataPage, 1);
    lblStatus = new QLabel(tabData);
    data->addWidget(lblStatus);
    pagMain->addTab(tabData, QStringLiteral("データ"));
    tabExplan = new QWidget;
    auto *explan = new QVBoxLayout(tabExplan);
    explan->setContentsMargins(0, 0, 0, 0);
    fraExplan = new TfraExplan(tabExplan);
    explan->addWidget(fraExplan);
    pagMain->addTab(tabExplan, QStringLiteral("実行計画"));
    addGrantAndCrossPages();

    // A new view keeps the head of its source in step with its schema and name.
    connect(txtName, &QLineEdit::editingFinished, this, [this] { syncHeader(); });
    connect(cmbSchema, &QComboBox::currentTextChanged, this, [this] { syncHeader(); });
    // For a new view, focus that moves into the source editor while the name is still blank goes
    // back to the name field.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (IsNew() && now && txtSource->isAncestorOf(now) && txtName->text().trimmed().isEmpty())
            txtName->setFocus();
    });
    connect(pagMain, &QTabWidget::currentChanged, this,
            [this](int index) { RunGuarded([this, index] { pageChanged(index); }); });
}

void TfrmView::AfterCreate()
{
    // Default size of 720 by 480 when no saved size is found.
    RestoreDefinitionSize(this, kRegistryKey, 720, 480);
    if (HiRDBSession *s = session()) {
        cmbSchema->blockSignals(true);
        cmbSchema->clear();
        // The choices are the session user and the public schema.
        cmbSchema->addItems({s->UserID(), kPublicSchema});
        cmbSchema->setCurrentText(m_schema.isEmpty() ? s->UserID() : m_schema);
        cmbSchema->blockSignals(false);
    }
    if (IsNew()) {
        SetIsChanged(false);
    } else {
        txtName->setText(m_name);
        // When the load fails, the method returns early and skips both opening the data and
        // updateActions.
        if (!LoadDefinition())
            return;
        // Rows are fetched at creation only when the window opens on the data page.
        if (m_page == pageData)
            RunGuarded([this] { openData(); });
    }
    updateActions();
}

void TfrmView::BeforeClose()
{
    SaveDefinitionSize(this, kRegistryKey);
    // The data page is detached on close.
    fraDataPage->Detach();
}

void TfrmView::ChangedIsNew()
{
    showIdentity();
    // Every page except source is hidden for a new view.
    for (QWidget *page : {tabDefine, tabData, tabExplan, tabGrant, tabCross})
        pagMain->setTabVisible(pagMain->indexOf(page), !IsNew());
    updateActions();
}

void TfrmView::updateActions()
{
    // Commands are enabled after an edit, or at any time on the source page.
    updateCommands(IsChanged() || pagMain->currentIndex() == pageSource);
    // Data generation is allowed only for an existing view.
    if (actDataGenerate)
        actDataGenerate->setEnabled(!IsNew());
}

void TfrmView::fillGrid(const QList<TableColumnRow> &rows)
{
    // Resizing to zero first drops the old items, so no stale cells stay behind.
    grdColumn->setRowCount(0);
    // At least one row, as the table window shows it.
    grdColumn->setRowCount(int(std::max<qsizetype>(rows.size(), 1)));
    for (int r = 0; r < rows.size(); ++r) {
        const TableColumnRow &c = rows[r];
        grdColumn->setItem(r, colKey, checkItem(c.PrimaryKey));
        grdColumn->setItem(r, colName, readOnlyItem(c.Name));
        grdColumn->setItem(r, colType, readOnlyItem(c.DataType));
        grdColumn->setItem(r, colLength, readOnlyItem(c.Length));
        grdColumn->setItem(r, colNotNull, checkItem(c.NotNull));
        grdColumn->setItem(r, colDefault, readOnlyItem(c.Default));
        // The comment item keeps the default flags, so it is the only editable cell in a row.
        grdColumn->setItem(r, colComment, new QTableWidgetItem(c.Comment));
    }
}

bool TfrmView::LoadDefinition()
{
    HiRDBSession *s = session();
    if (!s || IsNew())
        return false;
    const std::optional<ViewDefinition> def =
        LoadDefinitionWaiting(*this, [&] { return LoadViewDefinition(*s, m_schema, m_name); });
    if (!def)
        return false;
    m_loaded = *def;
    // m_loading is true only while the loaded values are put into the widgets.
    m_loading = true;
    txtComment->setText(m_loaded.Comment);
    chkReadOnly->setChecked(m_loaded.ReadOnly);
    fillGrid(m_loaded.Columns);
    showLoadedSource(pageSource, [this] {
        const bool was = ScriptMode();
        SetScriptMode(true);
        const QStringList ddl = MakeViewDDL();
        SetScriptMode(was);
        return ddl;
    });
    loadGrantOrCrossPage();
    m_loading = false;
    SetIsChanged(false);
    updateActions();
    return true;
}

ViewDefinition TfrmView::CurrentDefinition() const
{
    // Starts from m_loaded, so the columns and every field the window does not edit are kept. The
    // schema always comes from the combo box, while the name comes from the field only for a new
    // view.
    ViewDefinition v = m_loaded;
    v.Schema = cmbSchema->currentText().trimmed();
    v.Name = IsNew() ? txtName->text().trimmed() : m_name;
    v.Comment = txtComment->text();
    v.ReadOnly = chkReadOnly->isChecked();
    // Comments are copied only for rows present in both lists; the spare blank row fillGrid adds
    // for a view with no columns is ignored.
    for (int r = 0; r < v.Columns.size() && r < grdColumn->rowCount(); ++r) {
        if (const QTableWidgetItem *item = grdColumn->item(r, colComment))
            v.Columns[r].Comment = item->text();
    }
    return v;
}

QStringList TfrmView::MakeViewDDL() const
{
    ViewDdlOptions opts;
    const ViewDefinition current = CurrentDefinition();
    opts.SchemaPrefix = SchemaPrefix(current.Schema);
    opts.Separator = Option.Separator;
    opts.Kaigyo = Option.Kaigyo;
    // A full statement is built in script mode or on the source page; otherwise ::MakeViewDDL
    // works from the difference between m_loaded and current.
    const bool full = ScriptMode() || pagMain->currentIndex() == pageSource;
    return ::MakeViewDDL(m_loaded, current, full, opts);
}

void TfrmView::pageChanged(int index)
{
    if (m_switching)
        return;
    if (!leavePage())
        return;
    m_page = index;
    updateActions();
    // A new view has nothing stored to reload or show. An existing one is reloaded on every
    // accepted page change, then its rows are opened or its plan is shown.
    if (IsNew())
        return;
    LoadDefinition();
    if (index == pageData)
        openData();
    else if (index == pageExplan)
        explainData();
}

// The statement of the data page, as it stands, explained on the plan page.
void TfrmView::explainData()
{
    // Binds the data page first, so the plan uses the statement the data page currently holds.
    if (!bindDataPage())
        return;
    fraExplan->SetPlanStatement(fraDataPage->Statement());
    // An empty statement shows no plan.
    if (fraExplan->PlanStatement().isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor however ShowPlan returns.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    fraExplan->ShowPlan();
}

void TfrmView::syncHeader()
{
    if (!IsNew())
        return;
    const QString schema = cmbSchema->currentText().trimmed();
    const QString name = txtName->text().trimmed();
    // Skipped while the schema is blank or nothing changed since the last sync; on the first call
    // the empty m_headerSchema and m_headerName are passed as the old values.
    if (schema.isEmpty() || (schema == m_headerSchema && name == m_headerName))
        return;
    const QString text = txtSource->text();
    // An empty editor gives an empty list rather than one empty line.
    const QStringList lines = SyncViewHeader(text.isEmpty() ? QStringList() : text.split(u'\n'),
                                             m_headerSchema, m_headerName, schema, name);
    m_headerSchema = schema;
    m_headerName = name;
    const QString synced = lines.join(u'\n');
    // Text is set only when it changed, so an unchanged head raises no edit signals.
    if (synced != text)
        txtSource->setText(synced);
}

bool TfrmView::bindDataPage()
{
    HiRDBSession *s = session();
    if (!s || IsNew())
        return false;
    QStringList columns, types;
    // Names and types come from the loaded definition, not from the grid.
    for (const TableColumnRow &c : m_loaded.Columns) {
        columns << c.Name;
        types << c.DataType;
    }
    fraDataPage->SetObject(s, m_schema, m_name, columns, types);
    return true;
}

void TfrmView::openData()
{
    if (bindDataPage())
        fraDataPage->OpenData();
}

bool TfrmView::bindValues(const QString &sql)
{
    const QStringList names = TfraData::ParamNames(sql);
    grdBind->setVisible(!names.isEmpty());
    lblStatus->clear();
    // When the parameter names differ from the last call, the grid is rebuilt with blank values.
    // If there are any names, false is returned so values can be typed in. For example, a first
    // run with :A returns false, and a second run of the same statement passes the typed value. A
    // statement without parameters empties the grid and returns true.
    if (names != m_bindNames) {
        // Other names: their values are asked for before the statement runs.
        m_bindNames = names;
        grdBind->setRowCount(int(names.size()));
        for (int r = 0; r < names.size(); ++r) {
            grdBind->setItem(r, 0, readOnlyItem(names[r]));
            grdBind->setItem(r, 1, new QTableWidgetItem);
        }
        if (!names.isEmpty()) {
            lblStatus->setText(kBindMissing);
            if (MainWindow())
                MainWindow()->SetStatusText(0, kBindMissing);
            return false;
        }
    }
    QStringList values;
    // Values are taken in grid order; a missing item gives an empty string.
    for (int r = 0; r < grdBind->rowCount(); ++r)
        values << (grdBind->item(r, 1) ? grdBind->item(r, 1)->text() : QString());
    fraDataPage->fraData->SetParamValues(values);
    return true;
}

void TfrmView::Compile()
{
    HiRDBSession *s = beginCompile();
    if (!s)
        return;
    grdColumn->setCurrentItem(nullptr);
    const ViewDefinition current = CurrentDefinition();
    if (!identityGiven(current.Schema, current.Name))
        return;
    // The whole statement from the definition page, and the script option's qualifier.
    SetScriptMode(true);
    // The guard turns script mode off if the method leaves early.
    auto scriptMode = qScopeGuard([this] { SetScriptMode(false); });

    ViewCompileRequest request;
    request.Loaded = m_loaded;
    request.Current = current;
    request.IsNew = IsNew();
    const int page = pagMain->currentIndex();
    // Only the definition and source pages have their own request kinds; every other page is sent
    // as Other.
    request.Page = page == pageDefine   ? ViewPage::Definition
                   : page == pageSource ? ViewPage::Source
                                        : ViewPage::Other;
    // The editor text is sent only when the source page is current.
    if (request.Page == ViewPage::Source)
        request.SourceLines = txtSource->text().split(u'\n');
    // On the grant page, that page's grant statements go into OtherLines.
    if (page == pageGrant)
        fraGrant->MakeGrantDDL(request.OtherLines);
    request.Options.SchemaPrefix = SchemaPrefix(current.Schema);
    request.Options.Separator = Option.Separator;
    request.Options.Kaigyo = Option.Kaigyo;
    request.RescueDir = platform::privateTempDir();
    if (auto *list = ObjectList()) {
        // A copy is captured so the first snapshot builder keeps the definition as it stood when
        // the compile began. The second builder asks the server through ViewRestoreScript.
        const ViewDefinition loaded = m_loaded;
        request.Snapshot = ObjectSnapshot(
            list, okView, current.Schema, current.Name,
            [loaded] {
                ViewDdlOptions opts;
                opts.SchemaPrefix = QuoteName(loaded.Schema) + u'.';
                opts.Separator = Option.Separator;
                opts.Kaigyo = Option.Kaigyo;
                return ::MakeViewDDL(loaded, loaded, true, opts);
            },
            [list, current] {
                return ViewRestoreScript(list->Session(), current.Schema, current.Name,
                                         Option.Separator, Option.Kaigyo);
            });
    }
    DialogCompileHost host;
    host.Session = s;
    host.Owner = this;
    const TableCompileResult result = CompileView(*s, request, host);
    // Script mode is turned off directly before compileFinished, instead of when the scope ends.
    scriptMode.dismiss();
    SetScriptMode(false);
    if (result.outcome == TableCompileResult::Done ||
        result.outcome == TableCompileResult::NoChange)
        fraDataPage->ResetColumnChoice(); // the view's columns may be others now
    compileFinished(result, current.Schema, current.Name);
}

void InstallViewWindow()
{
    RegisterObjectWindow(okView, [](SessionWindow *list, const QString &schema, const QString &name,
                                    int tab, int rowCount) {
        // Same activation rule as for triggers: an open window for the named view, matched by
        // caption, is reused.
        if (!name.isEmpty() &&
            ActivateOpenDefinition("TfrmView",
                                   TfrmView::CaptionFor(schema, name, list->Session().Database())))
            return;
        auto *window = TluForm::Create<TfrmView>(list->Window(), schema, name, tab, rowCount);
        if (MainWindow())
            MainWindow()->AddChild(window);
    });
}
