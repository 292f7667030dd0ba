/*
 * Edits the stored source of a procedure, function or type as text and compiles it through
 * CompileRoutine, which replaces the object and records dictionary snapshots before and after.
 * m_id holds kind, schema, name and specific name. LoadDefinition fills m_overloaded and
 * m_signature from the overload list, and showCaption uses them so that each overload of a name
 * gets a caption of its own. After a compile, findSpecific compares the overload list taken before
 * the compile with the list after it to learn the specific name of the overload just created.
 * InstallSourceWindows registers the opener and the script writers for the three kinds, and opens
 * one window per overload when no specific name is given.
 */
#include "editors/fsource.h"

#include "base/globals.h"
#include "base/mainwindow.h"
#include "base/openers.h"
#include "components/luforms.h"
#include "catalogue/objectkinds.h"
#include "components/lumemo.h"
#include "components/lusub.h"
#include "editors/defload.h"
#include "editors/fsample.h"
#include "editors/sourcesnapshots.h"
#include "editors/routinesamples.h"
#include "editors/sourcelines.h"
#include "editors/viewddl.h"
#include "platform/folders.h"
#include "session/dhirdb.h"
#include "session/quoting.h"
#include "session/sessionwork.h"
#include "sqlexec/fexecprc.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSet>
#include <QTabWidget>
#include <QToolBar>

namespace {

// Registry key under which the window size is saved and restored.
const QString kRegistryKey = QStringLiteral("GUI\\SOURCE");
// Shown after a compile that succeeded.
const QString kCompiled = QStringLiteral("コンパイルは正常に終了しました。");
// Shown when the editor holds only blank lines and the compile is refused.
const QString kNoChange = QStringLiteral("変更箇所が見つかりませんでした。");

// Both the compile and the frame's line provider split the memo through this helper, so they see
// the same lines.
QStringList editorLines(const TluMemo *memo)
{
    return SourceTextLines(memo->text());
}

} // namespace

// An empty name makes the window new. ChangedIsNew runs later, in AfterCreate, once the identity
// and the source have been loaded.
TfrmSource::TfrmSource(QWidget *owner, int kind, const QString &schema, const QString &name,
                       const QString &specific)
    : TfrmDefinition(owner, RoutineKindWord(kind), schema, name)
{
    // The specific name may be empty; LoadDefinition fills it in when the name has exactly one
    // overload.
    m_id = {kind, schema, name, specific};
    setObjectName(QStringLiteral("frmSource"));
    SetImageKind(kind);
    buildUi();
    SetIsNew(name.isEmpty());
}

TfrmSource::~TfrmSource()
{
    // frmSample is a QPointer, so data() is null once the sample window is gone, and deleting null
    // does nothing.
    delete frmSample.data();
}

QString TfrmSource::CaptionFor(int kind, const QString &schema, const QString &shownName,
                               const QString &dataSource)
{
    // shownName may already carry the parameter signature; see showCaption.
    return DefinitionCaption(RoutineKindWord(kind), schema, shownName, dataSource);
}

void TfrmSource::buildUi()
{
    // The drop builder ignores the two strings it is given and always drops the routine named by
    // m_id.
    buildFrame({[this](const QString &, const QString &) { return dropSql(); },
                [this] { return editorLines(txtSource); }});
    addSourcePage();
    // The tool bar is looked up by its object name; both new actions are inserted before actExit,
    // so they appear ahead of the exit button.
    auto *bar = findChild<QToolBar *>(QStringLiteral("tolCmd"));
    actExec = new QAction(QStringLiteral("実行(&E)"), this);
    actSample = new QAction(QStringLiteral("サンプル"), this);
    bar->insertAction(actExit, actExec);
    bar->insertAction(actExit, actSample);
    // Runs the stored overload, so it is enabled only while the text is unchanged (see
    // updateActions).
    connect(actExec, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            // This overload, by its specific name, not the first of its name.
            if (!IsNew())
                OpenExecProcedure(this, m_id.Kind, m_id.Schema, m_id.Name, m_id.Specific);
        });
    });
    connect(actSample, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            // The sample window is created on first use and reused after that; if it has been
            // deleted, the QPointer reads null and a new one is made.
            if (!frmSample)
                frmSample = new TfrmSample(this, m_id.Kind);
            frmSample->ShowSample();
        });
    });
    // When the schema box or name field changes, SyncRoutineHeader rewrites the header of the text
    // lines from the old qualified name to the new one.
    keepHeaderInStep([this](const QStringList &lines, const QString &oldSchema,
                            const QString &oldName, const QString &schema, const QString &name) {
        return SyncRoutineHeader(lines, m_id.Kind, oldSchema, oldName, schema, name,
                                 SchemaPrefix(schema), Option.Separator);
    });
}

void TfrmSource::AfterCreate()
{
    // The stored size, or 640 by 480 when none has been saved.
    RestoreDefinitionSize(this, kRegistryKey, 640, 480);
    if (HiRDBSession *s = session()) {
        // Signals are blocked so that refilling the schema box does not count as an edit.
        cmbSchema->blockSignals(true);
        cmbSchema->clear();
        cmbSchema->addItem(s->UserID());
        // Types offer only the user's own schema. Procedures and functions also offer
        // kPublicSchema.
        if (m_id.Kind != okType)
            cmbSchema->addItem(kPublicSchema);
        // A routine with no schema opens in the user's schema.
        cmbSchema->setCurrentText(m_id.Schema.isEmpty() ? s->UserID() : m_id.Schema);
        cmbSchema->blockSignals(false);
    }
    // The name field must be set before loading, because the header sync compares against it.
    if (!IsNew()) {
        txtName->setText(m_id.Name);
        LoadDefinition();
    }
    // This runs after the load so that the caption can include the signature that LoadDefinition
    // found.
    ChangedIsNew();
    if (!IsNew())
        txtSource->setFocus();
}

void TfrmSource::BeforeClose()
{
    SaveDefinitionSize(this, kRegistryKey);
}

void TfrmSource::ChangedIsNew()
{
    showIdentity();
    showCaption();
    updateActions();
}

void TfrmSource::showCaption()
{
    // A new routine keeps its caption until its first compile.
    if (IsNew())
        return;
    // The signature is appended only when the name has several overloads. For example, a function
    // F with two overloads shows as F followed by that overload's parameter types, while a lone F
    // shows as just F.
    const QString shown = m_overloaded ? m_id.Name + m_signature : m_id.Name;
    setWindowTitle(
        CaptionFor(m_id.Kind, m_id.Schema, shown, session() ? session()->Database() : QString()));
}

void TfrmSource::updateActions()
{
    updateCommands(true);
    // Only a saved, unchanged procedure or function can be executed. Types never can.
    actExec->setEnabled(!IsNew() && !IsChanged() && m_id.Kind != okType);
}

bool TfrmSource::LoadDefinition()
{
    HiRDBSession *s = session();
    // Returns false when there is no session or the routine is new; nothing is loaded.
    if (!s || IsNew())
        return false;
    // If LoadDefinitionWaiting yields nullopt, the editor is left as it was and false is returned.
    const std::optional<QStringList> lines = LoadDefinitionWaiting(*this, [&] {
        // Types have no overloads, so the overload step is skipped for them.
        if (m_id.Kind != okType) {
            const std::vector<RoutineOverload> overloads =
                LoadRoutineOverloads(*s, m_id.Kind, m_id.Schema, m_id.Name);
            m_overloaded = overloads.size() > 1;
            // The specific name is adopted only when the name is unambiguous. With several
            // overloads and none given, it stays empty and the signature stays empty too.
            if (m_id.Specific.isEmpty() && overloads.size() == 1)
                m_id.Specific = overloads.front().Specific;
            // The signature is cleared first, so a specific name that no longer exists leaves it
            // empty rather than holding the last value.
            m_signature.clear();
            for (const RoutineOverload &o : overloads) {
                if (o.Specific == m_id.Specific)
                    m_signature = o.Signature;
            }
        }
        return LoadRoutineSource(*s, m_id, SchemaPrefix(m_id.Schema), Option.Kaigyo,
                                 Option.Separator);
    });
    if (!lines)
        return false;
    // The loaded text is set and then marked unmodified, so it becomes the unchanged baseline.
    m_loading = true;
    txtSource->setText(lines->join(u'\n'));
    txtSource->setModified(false);
    m_loading = false;
    SetIsChanged(false);
    showCaption();
    updateActions();
    return true;
}

QString TfrmSource::dropSql()
{
    HiRDBSession *s = session();
    // Only functions pass a signature to the DROP statement. Procedures and types get an empty
    // one.
    const QString signature =
        s && m_id.Kind == okFunction ? LoadRoutineSignature(*s, m_id.Schema, m_id.Name, m_id.Specific)
                                     : QString();
    return RoutineDropSQL(m_id, signature);
}

// Returns empty for types or without a session. Otherwise CreatedOverload chooses among the
// overloads listed now that were not in before, given the current specific name.
QString TfrmSource::findSpecific(const std::vector<RoutineOverload> &before)
{
    HiRDBSession *s = session();
    if (!s || m_id.Kind == okType)
        return QString();
    return CreatedOverload(before, LoadRoutineOverloads(*s, m_id.Kind, m_id.Schema, m_id.Name),
                           m_id.Specific);
}

void TfrmSource::Compile()
{
    // Returns early when beginCompile yields no session.
    HiRDBSession *s = beginCompile();
    if (!s)
        return;
    // An existing routine keeps its stored identity; only a new one takes its schema and name from
    // the head fields.
    const QString schema = IsNew() ? cmbSchema->currentText().trimmed() : m_id.Schema;
    const QString name = IsNew() ? txtName->text().trimmed() : m_id.Name;
    if (!identityGiven(schema, name))
        return;
    const QStringList lines = editorLines(txtSource);
    // Dropping the object for a text that creates nothing would lose it.
    if (OnlyBlankLines(lines, Option.Separator)) {
        ShowMsg(kNoChange, mfOk | mfIconWarning);
        return;
    }
    const SessionWorkScope work(s, this);
    RoutineCompileRequest request;
    request.Target = m_id;
    request.Target.Schema = schema;
    request.Target.Name = name;
    request.Existing = !IsNew();
    request.Lines = lines;
    request.Kaigyo = Option.Kaigyo;
    request.Separator = Option.Separator;
    // The rescue directory is the private temp folder.
    request.RescueDir = platform::privateTempDir();
    const RoutineId target = request.Target;
    // The overload list is taken before the compile so that the overload the compile creates can
    // be picked out afterwards; types skip it.
    const std::vector<RoutineOverload> before =
        target.Kind == okType ? std::vector<RoutineOverload>()
                              : LoadRoutineOverloads(*s, target.Kind, schema, name);
    // The snapshots hold the routine as the dictionary holds it before and after.
    auto load = [s](const RoutineId &id) {
        const std::optional<QStringList> lines = LoadRoutineSource(
            *s, id, QuoteName(id.Schema) + u'.', Option.Kaigyo, Option.Separator);
        return lines ? *lines : QStringList();
    };
    // Snapshots are taken only when an object list exists. The "before" reader uses the old
    // specific name; the "after" reader first finds the newly created overload.
    if (auto *list = ObjectList())
        request.Snapshot = ObjectSnapshot(
            list, target.Kind, schema, name, [load, target] { return load(target); },
            [this, load, target, before] {
                RoutineId now = target;
                now.Specific = findSpecific(before);
                return load(now);
            });
    const SourceCompileResult result = CompileRoutine(*s, request);
    // On failure the text stays as typed. The object list is reloaded because the object may have
    // been dropped or restored.
    if (!result.Ok) {
        // The editor keeps the text as typed.
        ShowMsg(result.Error, mfOk | mfIconError);
        if (!result.Restored.isEmpty())
            ShowMsg(result.Restored, mfOk | mfIconWarning);
        ReloadObjectList(this);
        return;
    }
    ShowMsg(kCompiled, mfOk | mfIconInformation);
    if (!result.SnapshotError.isEmpty())
        ShowMsg(result.SnapshotError, mfOk | mfIconWarning);
    // After a success the window takes on the compiled schema and name, plus the specific name of
    // the overload that was created.
    m_id.Schema = schema;
    m_id.Name = name;
    m_id.Specific = findSpecific(before);
    compiled(schema, name);
}

// Uses ScriptSchemaPrefix, which depends on the schema and the session's user ID. A failed load
// yields an empty list.
QStringList WriteRoutineScript(SessionWindow *list, int kind, const QString &schema,
                               const QString &name, const QString &specific)
{
    HiRDBSession &session = list->Session();
    const RoutineId id{kind, schema, name, specific};
    const std::optional<QStringList> lines =
        LoadRoutineSource(session, id, ScriptSchemaPrefix(schema, session.UserID()),
                          Option.Kaigyo, Option.Separator);
    return lines ? *lines : QStringList();
}

void InstallSourceWindows()
{
    // A sample that cannot be installed is reported by the sample window that misses it.
    InstallRoutineSamples(CommonDataDir);
    // The opener and both script writers are registered for each of the three kinds.
    for (const int kind : {int(okProcedure), int(okFunction), int(okType)}) {
        RegisterRoutineWindow(kind, [kind](SessionWindow *list, const QString &schema,
                                           const QString &name, const QString &specific, int) {
            QStringList specifics{specific};
            // Without its specific name a routine opens every overload of the name.
            if (specific.isEmpty() && !name.isEmpty() && kind != okType) {
                specifics.clear();
                for (const RoutineOverload &o :
                     LoadRoutineOverloads(list->Session(), kind, schema, name))
                    specifics << o.Specific;
                if (specifics.isEmpty())
                    specifics << QString();
            }
            // One window is created per specific name. When a window with the same title is
            // already open, ActivateOpenDefinition brings that one forward and the new one is
            // marked unchanged and deleted.
            for (const QString &one : specifics) {
                auto *window = TluForm::Create<TfrmSource>(list->Window(), kind, schema, name, one);
                if (!name.isEmpty() &&
                    ActivateOpenDefinition("TfrmSource", window->windowTitle()) &&
                    MainWindow()) {
                    // The same overload is open already: that window comes forward.
                    window->SetIsChanged(false);
                    delete window;
                    continue;
                }
                if (MainWindow())
                    MainWindow()->AddChild(window);
            }
        });
        // The routine script writer passes the specific name through.
        RegisterRoutineScript(kind, [kind](SessionWindow *list, const QString &schema,
                                           const QString &name, const QString &specific) {
            return WriteRoutineScript(list, kind, schema, name, specific);
        });
        // The object script writer passes an empty specific name, so it writes every overload of
        // the name.
        RegisterObjectScript(kind, [kind](SessionWindow *list, const QString &schema,
                                          const QString &name) {
            return WriteRoutineScript(list, kind, schema, name, QString());
        });
    }
}

std::optional<AssistRoutine> TfrmSource::CodeAssistRoutine() const
{
    // Code assist applies only to an existing procedure or function.
    if (IsNew() || (m_id.Kind != okProcedure && m_id.Kind != okFunction))
        return std::nullopt;
    // The overload being edited, while the head still names it.
    const bool same = cmbSchema->currentText() == m_id.Schema && txtName->text() == m_id.Name;
    return AssistRoutine{cmbSchema->currentText(), txtName->text(),
                         same ? m_id.Specific : QString()};
}
