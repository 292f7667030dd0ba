/*
 * Holds the machinery the definition windows share: the toolbar with its output menu and
 * schema/name panel, the source, grant and cross-reference tabs, and the flags that enable
 * commands. TfrmDefinition::buildFrame connects each toolbar action through RunGuarded. Source
 * edits set the changed flag through markChanged, except while m_loading is set during a load.
 * After a compile, compileFinished and compiled turn a new window into a stored one, reload it,
 * refresh the object list and broadcast the change. Free functions cover saving scripts, captions,
 * finding an open window, closing, size placement, the data-generator action, compile reporting
 * and dropping an object.
 */
#include "editors/defwindow.h"

#include "base/globals.h"
#include "base/luerror.h"
#include "base/luregistry.h"
#include "base/mainwindow.h"
#include "base/openers.h"
#include "catalogue/rcross.h"
#include "components/lucodeassist.h"
#include "components/luforms.h"
#include "components/lumemo.h"
#include "components/luplacement.h"
#include "components/luprint.h"
#include "components/lusub.h"
#include "editors/defload.h"
#include "editors/defprint.h"
#include "editors/rgrant.h"
#include "editors/sourcelines.h"
#include "editors/tablecompile.h"
#include "platform/textfile.h"
#include "session/dhirdb.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kNameMissing = QStringLiteral("名前を入力して下さい。");
const QString kSchemaMissing = QStringLiteral("スキーマ名を入力して下さい。");

// Asks whether changes should be compiled before the page changes: Yes compiles, No drops
// them; true when the page may change.
bool LeavePageWithChanges(TluForm *form)
{
    // An unchanged window may always leave the page.
    if (!form->IsChanged())
        return true;
    const int answer = ShowMsg(QStringLiteral("情報が変更されています。コンパイルしますか？"),
                               mfYesNoCancel | mfIconQuestion);
    if (answer == mrCancel)
        return false;
    // Yes allows the page change only when the compile cleared the changed flag; a failed or
    // cancelled compile keeps the user on the page.
    if (answer == mrYes) {
        form->Compile();
        return !form->IsChanged();
    }
    // No clears the flag but does not touch the widgets; their contents stay until the next load.
    form->SetIsChanged(false);
    return true;
}

} // namespace

// Only creates the widgets; the caller connects the actions. Print and Save sit in the Output
// button's menu.
DefinitionToolBar BuildDefinitionToolBar(QWidget *owner)
{
    DefinitionToolBar t;
    t.Bar = new QToolBar(owner);
    t.Bar->setObjectName(QStringLiteral("tolCmd"));
    t.Compile = t.Bar->addAction(QStringLiteral("作成(&C)"));
    t.Refresh = t.Bar->addAction(QStringLiteral("戻す(&R)"));
    t.Delete = t.Bar->addAction(QStringLiteral("削除(&D)"));
    t.Output = new QToolButton(t.Bar);
    t.Output->setText(QStringLiteral("出力(&P)"));
    t.Output->setPopupMode(QToolButton::InstantPopup);
    auto *output = new QMenu(t.Output);
    t.Print = output->addAction(QStringLiteral("印刷(&P)"));
    t.Save = output->addAction(QStringLiteral("ファイル保存(&S)"));
    t.Output->setMenu(output);
    t.Bar->addWidget(t.Output);
    t.Exit = t.Bar->addAction(QStringLiteral("終了(&X)"));
    t.NamePanel = new QWidget(t.Bar);
    auto *nameLayout = new QHBoxLayout(t.NamePanel);
    nameLayout->setContentsMargins(8, 0, 0, 0);
    nameLayout->addWidget(new QLabel(QStringLiteral("スキーマ"), t.NamePanel));
    t.Schema = new QComboBox(t.NamePanel);
    t.Schema->setEditable(true);
    nameLayout->addWidget(t.Schema);
    nameLayout->addWidget(new QLabel(QStringLiteral("名前"), t.NamePanel));
    t.Name = new QLineEdit(t.NamePanel);
    nameLayout->addWidget(t.Name);
    t.Bar->addWidget(t.NamePanel);
    return t;
}

TfrmDefinition::TfrmDefinition(QWidget *owner, const QString &kindWord, const QString &schema,
                               const QString &name)
    : TluForm(owner)
    , m_kindWord(kindWord)
    , m_schema(schema)
    , m_name(name)
{}

// Returns null when the window has no object list; every caller checks for that.
HiRDBSession *TfrmDefinition::session() const
{
    auto *list = ObjectList();
    return list ? &list->Session() : nullptr;
}

QVBoxLayout *TfrmDefinition::buildFrame(const DefinitionCommands &commands)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(AddDefinitionToolBar(this));
    pagMain = new QTabWidget(this);
    layout->addWidget(pagMain, 1);

    // Save and print need a stored, unchanged object, so the file or printout matches what the
    // database holds.
    auto idle = [this] { return !IsNew() && !IsChanged(); };
    connect(actCompile, &QAction::triggered, this, [this] { RunGuarded([this] { Compile(); }); });
    connect(actRefresh, &QAction::triggered, this, [this] { RunGuarded([this] { Reload(); }); });
    connect(actDelete, &QAction::triggered, this, [this, commands] {
        // A new window has nothing to drop, so delete does nothing there.
        RunGuarded([&] {
            if (HiRDBSession *s = session(); s && !IsNew())
                DeleteDefinition(this, *s, commands.DropSql(m_schema, m_name));
        });
    });
    connect(actSave, &QAction::triggered, this, [this, commands, idle] {
        RunGuarded([&] {
            if (idle())
                SaveScriptFile(this, m_schema, m_name, commands.Script());
        });
    });
    connect(actPrint, &QAction::triggered, this, [this, commands, idle] {
        RunGuarded([&] {
            if (idle())
                PrintHtmlDialog(this, m_schema + u'.' + m_name, [this, commands] {
                    return PrintDocumentHtml(
                        SourcePrintDocument(m_kindWord, m_schema, m_name, commands.Script()),
                        Option.Editor.FontName);
                });
        });
    });
    connect(actExit, &QAction::triggered, this, [this] { CloseDefinition(this); });
    return layout;
}

QVBoxLayout *TfrmDefinition::buildPlainFrame()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tolCmd"));
    actCompile = bar->addAction(QStringLiteral("作成(&C)"));
    actDelete = bar->addAction(QStringLiteral("削除(&D)"));
    actRefresh = bar->addAction(QStringLiteral("戻す(&R)"));
    actExit = bar->addAction(QStringLiteral("終了(&X)"));
    layout->addWidget(bar);
    pagMain = new QTabWidget(this);
    layout->addWidget(pagMain, 1);
    return layout;
}

void TfrmDefinition::addSourcePage()
{
    tabSource = new QWidget;
    auto *source = new QVBoxLayout(tabSource);
    txtSource = new TluMemo(tabSource);
    source->addWidget(txtSource);
    pagMain->addTab(tabSource, QStringLiteral("ソース"));
    // Every text change marks the window as changed, except while a load has m_loading set.
    connect(txtSource, &QsciScintilla::textChanged, this, [this] { markChanged(); });
    ConnectCodeAssist(
        txtSource, this, [this] { return session(); }, [this] { return CodeAssistRoutine(); });
}

void TfrmDefinition::addGrantAndCrossPages()
{
    fraGrant = CreateGrantPage(this, pagMain, [this] { updateActions(); });
    // Each page creator appends a tab, so the new tab is taken as the last one.
    tabGrant = pagMain->widget(pagMain->count() - 1);
    fraCross = CreateCrossPage(this, pagMain);
    tabCross = pagMain->widget(pagMain->count() - 1);
}

void TfrmDefinition::showLoadedSource(int sourcePage, const std::function<QStringList()> &source)
{
    // The source is filled only when the source page is showing or in script mode; otherwise the
    // source callback is not called at all.
    if (pagMain->currentIndex() != sourcePage && !ScriptMode())
        return;
    // The previous m_loading is restored rather than cleared, so a load nested in another keeps
    // the outer flag. setText fires textChanged, which markChanged then ignores.
    const bool loading = m_loading;
    m_loading = true;
    txtSource->setText(source().join(u'\n'));
    txtSource->setModified(false);
    m_loading = loading;
}

void TfrmDefinition::loadGrantOrCrossPage()
{
    // A new object has no grants or cross references to load.
    if (IsNew())
        return;
    if (tabGrant && pagMain->currentWidget() == tabGrant)
        fraGrant->LoadGrants(m_schema, m_name);
    if (tabCross && pagMain->currentWidget() == tabCross)
        fraCross->ShowCrossReference(m_schema, m_name);
}

void TfrmDefinition::updateCommands(bool compilable)
{
    // Delete needs a stored object, and the output commands also need it unchanged. Whether
    // compile is enabled is the caller's decision.
    const bool idle = !IsNew() && !IsChanged();
    actDelete->setEnabled(!IsNew());
    actSave->setEnabled(idle);
    actPrint->setEnabled(idle);
    btnOutput->setEnabled(idle);
    actCompile->setEnabled(compilable);
}

void TfrmDefinition::markChanged()
{
    if (m_loading)
        return;
    SetIsChanged(true);
    updateActions();
}

void TfrmDefinition::reportLoadFailure()
{
    ReportDefinitionLoadFailure(*this);
}

HiRDBSession *TfrmDefinition::beginCompile()
{
    HiRDBSession *s = session();
    if (!s)
        return nullptr;
    // Clearing focus makes a focused QLineEdit emit editingFinished, so a name typed but not yet
    // confirmed is synced into the source before the compile reads it.
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();
    return s;
}

// The name is checked before the schema, and focus moves to the first empty field.
bool TfrmDefinition::identityGiven(const QString &schema, const QString &name)
{
    if (name.isEmpty()) {
        ShowMsg(kNameMissing, mfOk | mfIconWarning);
        txtName->setFocus();
        return false;
    }
    if (schema.isEmpty()) {
        ShowMsg(kSchemaMissing, mfOk | mfIconWarning);
        cmbSchema->setFocus();
        return false;
    }
    return true;
}

void TfrmDefinition::showIdentity()
{
    // A new window's caption leaves out the name, giving "kind - 新規"; the data source is empty
    // without a session.
    setWindowTitle(DefinitionCaption(m_kindWord, m_schema, IsNew() ? QString() : m_name,
                                     session() ? session()->Database() : QString()));
    SetTaskCaption(IsNew() ? QStringLiteral("新規") : m_name);
    pnlName->setEnabled(IsNew());
    if (IsNew())
        txtName->setFocus();
}

void TfrmDefinition::showPage(int page)
{
    // m_switching is true only while this programmatic tab change runs.
    m_switching = true;
    pagMain->setCurrentIndex(page);
    m_switching = false;
}

void TfrmDefinition::Reload()
{
    if (IsNew())
        return;
    // An unchanged window reloads without asking; answering No keeps the edits.
    if (IsChanged() &&
        ShowMsg(QStringLiteral("全ての変更を取り消しますか？"), mfYesNo | mfIconQuestion) != mrYes)
        return;
    LoadDefinition();
}

void TfrmDefinition::compileFinished(const TableCompileResult &result, const QString &schema,
                                     const QString &name)
{
    if (!ReportDefinitionCompile(this, result)) {
        // After NoChange, ReportDefinitionCompile has cleared the changed flag, so the stored
        // definition is shown again.
        if (result.outcome == TableCompileResult::NoChange)
            LoadDefinition();
        return;
    }
    compiled(schema, name);
}

void TfrmDefinition::compiled(const QString &schema, const QString &name)
{
    // A new window takes the compiled identity before reloading, so LoadDefinition reads the
    // object just created.
    if (IsNew()) {
        m_schema = schema;
        m_name = name;
        SetIsNew(false);
        ChangedIsNew();
    }
    SetIsChanged(false);
    LoadDefinition();
    ReloadObjectList(this);
    if (MainWindow())
        MainWindow()->BroadcastDBChange();
}

void TfrmDefinition::keepHeaderInStep(HeaderSync sync)
{
    m_headerSync = std::move(sync);
    connect(txtName, &QLineEdit::editingFinished, this, [this] { syncHeader(); });
    connect(cmbSchema, &QComboBox::currentTextChanged, this, [this] { syncHeader(); });
    // While the window is new and the name is empty, moving focus into the source sends it back to
    // the name field.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (IsNew() && now && txtSource->isAncestorOf(now) && txtName->text().trimmed().isEmpty())
            txtName->setFocus();
    });
}

void TfrmDefinition::syncHeader()
{
    if (!IsNew())
        return;
    const QString schema = cmbSchema->currentText().trimmed();
    const QString name = txtName->text().trimmed();
    // No sync happens until a schema is given, and none when schema and name equal the last synced
    // pair.
    if (schema.isEmpty() || (schema == m_syncedSchema && name == m_syncedName))
        return;
    const QString text = txtSource->text();
    // The header callback receives the current lines, the previously synced schema and name, and
    // the new ones.
    const QStringList lines = m_headerSync(text.isEmpty() ? QStringList() : SourceTextLines(text),
                                           m_syncedSchema, m_syncedName, schema, name);
    m_syncedSchema = schema;
    m_syncedName = name;
    const QString synced = lines.join(u'\n');
    // The text is replaced only when it differs, so an unchanged header does not fire textChanged.
    if (synced != text)
        txtSource->setText(synced);
}

bool TfrmDefinition::leavePage()
{
    if (LeavePageWithChanges(this))
        return true;
    // When leaving is refused, the previous page is shown again with m_switching set.
    showPage(m_page);
    return false;
}

void SaveScriptFile(QWidget *parent, const QString &schema, const QString &name,
                    const QStringList &lines)
{
    // The dialog suggests schema.name.sql in the last directory used.
    const QString path = QFileDialog::getSaveFileName(
        parent, QString(),
        QDir(Option.FileDir).filePath(schema + u'.' + name + QStringLiteral(".sql")),
        QStringLiteral("SQLファイル(*.sql);;すべてのファイル(*.*)"));
    if (path.isEmpty())
        return;
    QString error;
    // Lines are joined with LF and end in a final LF; a write failure is thrown as ELuError with
    // the write's message.
    if (!platform::writeTextFile(path, lines.join(u'\n') + u'\n', &error))
        throw ELuError(error);
    // The chosen directory is remembered with a trailing slash for the next save.
    Option.FileDir = QFileInfo(path).absolutePath() + u'/';
    ShowMsg(QStringLiteral("スクリプトが出力されました。"), mfOk | mfIconInformation);
}

bool ActivateOpenDefinition(const char *className, const QString &caption)
{
    if (!MainWindow())
        return false;
    for (QWidget *w : MainWindow()->ChildWindows()) {
        // The window is found by class name and exact caption; true is returned even when the form
        // has no MDI sub-window to activate.
        if (w->inherits(className) && w->windowTitle() == caption) {
            if (auto *form = qobject_cast<TluForm *>(w); form && form->SubWindow())
                form->SubWindow()->mdiArea()->setActiveSubWindow(form->SubWindow());
            return true;
        }
    }
    return false;
}

void CloseDefinition(TluForm *form)
{
    // Closing the MDI sub-window closes the frame together with the form.
    if (form->SubWindow())
        form->SubWindow()->close();
    else
        form->close();
}

// Example: ("PROCEDURE", "S", "P", "DB") gives "PROCEDURE - S.P @ DB"; an empty name gives
// "PROCEDURE - 新規".
QString DefinitionCaption(const QString &kindWord, const QString &schema, const QString &name,
                          const QString &dataSource)
{
    if (name.isEmpty())
        return kindWord + QStringLiteral(" - 新規");
    return kindWord + QStringLiteral(" - ") + schema + u'.' + name + QStringLiteral(" @ ") +
           dataSource;
}

namespace {
DataGeneratorOpener &dataGeneratorOpener()
{
    // Function-local static: it stays empty until SetDataGeneratorOpener is called, and until then
    // the action does nothing.
    static DataGeneratorOpener opener;
    return opener;
}
} // namespace

void SetDataGeneratorOpener(DataGeneratorOpener opener)
{
    dataGeneratorOpener() = std::move(opener);
}

QAction *AddDataGenerateAction(TluForm *form, QToolBar *bar, QAction *before,
                               std::function<QStringList()> object)
{
    auto *action = new QAction(QStringLiteral("生成(&W)"), form);
    action->setObjectName(QStringLiteral("actDataGenerate"));
    bar->insertAction(before, action);
    QObject::connect(action, &QAction::triggered, form, [form, object] {
        RunGuarded([form, object] {
            const QStringList target = object();
            // The object callback must return exactly two entries, schema then name; any other
            // size does nothing.
            if (dataGeneratorOpener() && target.size() == 2)
                dataGeneratorOpener()(form, target[0], target[1]);
        });
    });
    return action;
}

void RestoreDefinitionSize(QWidget *window, const QString &key, int width, int height)
{
    RestorePlacement(window, {.Key = key, .Size = {width, height}});
}

void SaveDefinitionSize(QWidget *window, const QString &key)
{
    SavePlacement(window, {.Key = key});
}

bool ReportDefinitionCompile(TluForm *form, const TableCompileResult &result)
{
    // Returns true only for Done. Cancelled says nothing, NoChange warns and clears the changed
    // flag, and Failed shows the error.
    switch (result.outcome) {
    case TableCompileResult::Cancelled:
        return false;
    case TableCompileResult::NoChange:
        ShowMsg(result.Message, mfOk | mfIconWarning);
        form->SetIsChanged(false);
        return false;
    case TableCompileResult::Failed:
        ShowMsg(result.Message, mfOk | mfIconError);
        ReloadObjectList(form); // part of the change may have been made
        return false;
    case TableCompileResult::Done:
        break;
    }
    return true;
}

void ReloadObjectList(TluForm *form)
{
    // The list reload runs through RunGuarded, like the toolbar commands.
    if (auto *list = form->ObjectList())
        RunGuarded([list] { list->ReloadList(false); });
}

void DeleteDefinition(TluForm *form, HiRDBSession &session, const QString &dropSql)
{
    // No is the default button, so pressing Enter does not drop the object.
    if (ShowMsg(QStringLiteral("オブジェクトを削除しますか？"),
                mfYesNo | mfIconQuestion | mfDefButton2) != mrYes)
        return;
    // If ExecSQL throws, the messages, the list reload and the close are skipped.
    session.ExecSQL(dropSql);
    ShowMsg(QStringLiteral("オブジェクトが削除されました。"), mfOk | mfIconInformation);
    form->SetIsChanged(false);
    ReloadObjectList(form);
    CloseDefinition(form);
}
