/*
 * Implements the trigger editor window on top of TfrmDefinition, with a source page and a
 * cross-reference page. The constructor builds the frame and picks the first page. AfterCreate
 * fills the schema choice and loads the stored body through LoadDefinition, and every later tab
 * change loads it again. LoadDefinition keeps the trigger text in m_body and shows it on the
 * source page as CREATE TRIGGER text built by MakeTriggerDDL. Compile sends the edited source
 * lines to CompileTrigger together with a snapshot callback that can rebuild that text from the
 * server. The free functions register the window and its script writer with the object list and
 * open a new trigger window for a given table.
 */
#include "editors/ftrigger.h"

#include "base/globals.h"
#include "base/luerror.h"
#include "base/mainwindow.h"
#include "base/openers.h"
#include "components/luforms.h"
#include "catalogue/objectkinds.h"
#include "catalogue/rcross.h"
#include "components/lumemo.h"
#include "components/lusub.h"
#include "editors/defload.h"
#include "editors/sourcesnapshots.h"
#include "editors/routineddl.h"
#include "editors/sourcelines.h"
#include "editors/triggerddl.h"
#include "editors/viewddl.h"
#include "platform/folders.h"
#include "session/dhirdb.h"
#include "session/quoting.h"
#include "session/sessionwork.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

namespace {

// Kind word given to the base window and to DefinitionCaption, so captions and activation of an
// open window use the same text.
const QString kKindWord = QStringLiteral("TRIGGER");
// Settings key under which the window size is saved on close and read back on creation.
const QString kRegistryKey = QStringLiteral("GUI\\TRIGGER");
// Tab indices compared directly against pagMain's current index: source is 0 and cross reference
// is 1.
enum { pageSource, pageCross };

} // namespace

TfrmTrigger::TfrmTrigger(QWidget *owner, const QString &schema, const QString &name,
                         const QString &table, int tab)
    : TfrmDefinition(owner, kKindWord, schema, name)
    , m_table(table)
{
    setObjectName(QStringLiteral("frmTrigger"));
    SetImageKind(okTrigger);
    buildUi();
    SetIsNew(name.isEmpty());
    // Tab 3 opens the cross-reference page only for an existing trigger, because ChangedIsNew
    // hides that tab for a new one; a new trigger asked for tab 3 opens on the source page.
    m_page = !IsNew() && tab == 3 ? pageCross : pageSource;
    showPage(m_page);
}

TfrmTrigger::~TfrmTrigger() = default;

QString TfrmTrigger::CaptionFor(const QString &schema, const QString &name,
                                const QString &dataSource)
{
    return DefinitionCaption(kKindWord, schema, name, dataSource);
}

void TfrmTrigger::buildUi()
{
    // Hands the frame the drop-statement builder and a callback that returns the editor's current
    // text split into lines.
    buildFrame({TriggerDropSQL, [this] { return SourceTextLines(txtSource->text()); }});
    addSourcePage();
    fraCross = CreateCrossPage(this, pagMain);
    // CreateCrossPage appends its tab last, so the last widget is kept; ChangedIsNew later finds
    // the tab by widget rather than by index.
    tabCross = pagMain->widget(pagMain->count() - 1);
    // Every tab change runs pageChanged inside RunGuarded.
    connect(pagMain, &QTabWidget::currentChanged, this,
            [this](int index) { RunGuarded([this, index] { pageChanged(index); }); });
    // A new trigger opened for a table names it from the start.
    const QString onTable =
        m_table.isEmpty() ? QString() : QuoteName(m_schema) + u'.' + QuoteName(m_table);
    // The header callback captures onTable by value, so the table stays fixed for the life of the
    // window; onTable is empty when the window was not opened for a table.
    keepHeaderInStep([onTable](const QStringList &lines, const QString &oldSchema,
                               const QString &oldName, const QString &schema, const QString &name) {
        return SyncTriggerHeader(lines, oldSchema, oldName, schema, name, Option.Separator,
                                 onTable);
    });
}

void TfrmTrigger::AfterCreate()
{
    // Default size of 640 by 420 when no saved size is found.
    RestoreDefinitionSize(this, kRegistryKey, 640, 420);
    if (HiRDBSession *s = session()) {
        // Signals stay blocked while the list is rebuilt, so clearing and refilling the combo box
        // does not fire its change handlers.
        cmbSchema->blockSignals(true);
        cmbSchema->clear();
        // The session user is the only item offered; setCurrentText then prefers m_schema when one
        // was given.
        cmbSchema->addItem(s->UserID());
        cmbSchema->setCurrentText(m_schema.isEmpty() ? s->UserID() : m_schema);
        cmbSchema->blockSignals(false);
    }
    if (!IsNew()) {
        // The name field is filled before loading, so the window shows the identity even when the
        // load fails.
        txtName->setText(m_name);
        LoadDefinition();
    }
    // Called after loading so the identity fields, the visibility of the cross tab and the
    // commands all reflect the final new/existing state.
    ChangedIsNew();
    if (!IsNew())
        txtSource->setFocus();
}

void TfrmTrigger::BeforeClose()
{
    SaveDefinitionSize(this, kRegistryKey);
}

void TfrmTrigger::ChangedIsNew()
{
    showIdentity();
    // The cross-reference tab is hidden while the trigger is new and shown once it exists.
    pagMain->setTabVisible(pagMain->indexOf(tabCross), !IsNew());
    updateActions();
}

void TfrmTrigger::pageChanged(int index)
{
    // Tab changes are ignored while m_switching is set; when leavePage refuses, m_page keeps the
    // previous page.
    if (m_switching)
        return;
    if (!leavePage())
        return;
    m_page = index;
    updateActions();
    // Each accepted page change reloads the trigger from the server.
    LoadDefinition();
}

void TfrmTrigger::updateActions()
{
    // Commands are always enabled, whatever the changed state or the current page.
    updateCommands(true);
}

// Returns false without a session, for a new trigger, or when no body comes back; in each of these
// cases the pages are left untouched.
bool TfrmTrigger::LoadDefinition()
{
    HiRDBSession *s = session();
    if (!s || IsNew())
        return false;
    const std::optional<QString> body =
        LoadDefinitionWaiting(*this, [&] { return LoadTriggerBody(*s, m_schema, m_name); });
    if (!body)
        return false;
    m_body = *body;
    // The source page shows the stored body wrapped by MakeTriggerDDL, with the schema prefix
    // chosen by SchemaPrefix.
    showLoadedSource(pageSource, [this] {
        return MakeTriggerDDL(m_body, m_name, SchemaPrefix(m_schema), Option.Separator, true);
    });
    loadGrantOrCrossPage();
    // Cleared after the pages are filled, so the loaded text does not count as an edit.
    SetIsChanged(false);
    updateActions();
    return true;
}

void TfrmTrigger::Compile()
{
    HiRDBSession *s = beginCompile();
    if (!s)
        return;
    // A new trigger takes its identity from the edit fields; an existing one keeps the schema and
    // name it was opened with.
    const QString schema = IsNew() ? cmbSchema->currentText().trimmed() : m_schema;
    const QString name = IsNew() ? txtName->text().trimmed() : m_name;
    if (!identityGiven(schema, name))
        return;
    // Only the source page holds a statement.
    const QStringList lines =
        pagMain->currentIndex() == pageSource ? SourceTextLines(txtSource->text()) : QStringList();
    // An empty list (the cross page is current) or blank-only lines mean there is nothing to run.
    // The window warns that no changes were found, drops the changed flag and reloads.
    if (OnlyBlankLines(lines, Option.Separator)) {
        ShowMsg(QStringLiteral("変更箇所が見つかりませんでした。"), mfOk | mfIconWarning);
        SetIsChanged(false);
        LoadDefinition();
        return;
    }
    // Held for the rest of the compile, including the message boxes.
    const SessionWorkScope work(s, this);
    // Rebuilds the trigger text from the server, always with a quoted schema prefix; it yields an
    // empty list when the trigger cannot be read. It is passed as both builder arguments of
    // ObjectSnapshot.
    auto load = [s, schema, name] {
        const std::optional<QString> body = LoadTriggerBody(*s, schema, name);
        return body ? MakeTriggerDDL(*body, name, QuoteName(schema) + u'.', Option.Separator, true)
                    : QStringList();
    };
    // Left empty when there is no object list, so CompileTrigger then gets no snapshot callback.
    std::function<void(bool)> snapshot;
    if (auto *list = ObjectList())
        snapshot = ObjectSnapshot(list, okTrigger, schema, name, load, load);
    // !IsNew() tells CompileTrigger that an existing trigger is being replaced; the private
    // temporary folder is passed along with the snapshot.
    const SourceCompileResult result = CompileTrigger(
        *s, schema, name, !IsNew(), lines, Option.Separator, platform::privateTempDir(), snapshot);
    // On failure the server's error, a general compile-error notice and any restore report are
    // shown in that order, and the object list is reloaded.
    if (!result.Ok) {
        ShowMsg(result.Error, mfOk | mfIconError);
        ShowMsg(QStringLiteral("コンパイルエラーが発生しました。"), mfOk | mfIconWarning);
        if (!result.Restored.isEmpty())
            ShowMsg(result.Restored, mfOk | mfIconWarning);
        ReloadObjectList(this);
        return;
    }
    ShowMsg(QStringLiteral("コンパイルは正常に終了しました。"), mfOk | mfIconInformation);
    // A snapshot problem is reported only as a warning after the success message.
    if (!result.SnapshotError.isEmpty())
        ShowMsg(result.SnapshotError, mfOk | mfIconWarning);
    compiled(schema, name);
}

// Returns an empty list when the body cannot be read. The schema prefix comes from
// ScriptSchemaPrefix, which is given the session user.
QStringList WriteTriggerScript(SessionWindow *list, const QString &schema, const QString &name)
{
    HiRDBSession &session = list->Session();
    const std::optional<QString> body = LoadTriggerBody(session, schema, name);
    if (!body)
        return {};
    return MakeTriggerDDL(*body, name, ScriptSchemaPrefix(schema, session.UserID()),
                          Option.Separator, true);
}

void InstallTriggerWindow()
{
    RegisterObjectWindow(okTrigger, [](SessionWindow *list, const QString &schema, const QString &name,
                                       int tab, int) {
        // Names of the form "(...)" are the server's own triggers.
        if (name.startsWith(u'('))
            return;
        // A named trigger whose window is already open, matched by a caption that includes the
        // database, is brought forward instead of opening a second window; an empty name always
        // opens a new window.
        if (!name.isEmpty() &&
            ActivateOpenDefinition(
                "TfrmTrigger", TfrmTrigger::CaptionFor(schema, name, list->Session().Database())))
            return;
        // Opened from the object list, so no table is known.
        auto *window = TluForm::Create<TfrmTrigger>(list->Window(), schema, name, QString(), tab);
        if (MainWindow())
            MainWindow()->AddChild(window);
    });
    RegisterObjectScript(okTrigger, WriteTriggerScript);
}

void OpenNewTriggerWindow(SessionWindow *list, const QString &schema, const QString &table)
{
    // Empty name makes the window new, and tab 0 opens it on the source page.
    auto *window = TluForm::Create<TfrmTrigger>(list->Window(), schema, QString(), table, 0);
    if (MainWindow())
        MainWindow()->AddChild(window);
}
