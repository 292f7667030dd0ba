/*
 * Implements the sequence definition window, with a definition page (range, increment, start
 * value, type, log interval, RD area) and a source page showing the generated CREATE statement.
 * AfterCreate fills the schema and RD area lists and loads an existing sequence, keeping the
 * loaded definition in m_loaded. Compile validates the controls and builds the statements. For an
 * existing sequence it carries the position over by drawing the next value, then previews and runs
 * the statements; if the sequence is gone after a failure, it re-creates the old definition.
 * InstallSequenceWindow registers the window opener and the script generator with the object list.
 */
#include "editors/fseq.h"

#include "base/globals.h"
#include "base/mainwindow.h"
#include "base/openers.h"
#include "components/luforms.h"
#include "catalogue/objectkinds.h"
#include "components/lumemo.h"
#include "components/lusub.h"
#include "editors/fddlexec.h"
#include "editors/sourcesnapshots.h"
#include "editors/tablecompile.h"
#include "editors/viewddl.h"
#include "session/dhirdb.h"
#include "platform/folders.h"
#include "session/quoting.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kKindWord = QStringLiteral("SEQUENCE");
const QString kRegistryKey = QStringLiteral("GUI\\SEQ");
const QString kOldServer =
    QStringLiteral("このサーバーのバージョンでは順序数生成子を扱えません。");
// The version from which the dictionary holds sequences.
constexpr int kSequenceVersion = 90002;
const QString kSequenceWord = QStringLiteral("順序数生成子");
const QString kNoNextValue =
    QStringLiteral("順序数生成子の次の値を取得できないため、定義を変更できません。");
// Page indices follow the order in which the tabs are added: the definition page first, then the
// source page.
enum { pageDefine, pageSource };

} // namespace

TfrmSeq::TfrmSeq(QWidget *owner, const QString &schema, const QString &name, int tab)
    : TfrmDefinition(owner, kKindWord, schema, name)
{
    setObjectName(QStringLiteral("frmSeq"));
    SetImageKind(okSequence);
    buildUi();
    SetIsNew(name.isEmpty());
    // Any tab other than 1 opens the definition page.
    m_page = tab == 1 ? pageSource : pageDefine;
    showPage(m_page);
    ChangedIsNew();
}

TfrmSeq::~TfrmSeq() = default;

QString TfrmSeq::CaptionFor(const QString &schema, const QString &name, const QString &dataSource)
{
    return DefinitionCaption(kKindWord, schema, name, dataSource);
}

void TfrmSeq::buildUi()
{
    // The frame gets the drop statement builder and a script builder. The script builder turns
    // script mode on only while the statement is made, then restores the previous mode.
    buildFrame({SequenceDropSQL, [this] {
                    const bool was = ScriptMode();
                    SetScriptMode(true);
                    const QStringList lines = MakeSequenceDDL();
                    SetScriptMode(was);
                    return lines;
                }});
    tabDefine = new QWidget;
    auto *grid = new QGridLayout(tabDefine);
    // textEdited fires only for typing, not for setText, so text set by code does not mark the
    // window as changed.
    auto edit = [this](const QString &text) {
        auto *e = new QLineEdit(text, tabDefine);
        connect(e, &QLineEdit::textEdited, this, [this] { markChanged(); });
        return e;
    };
    // A checkbox change also re-evaluates which fields are enabled before marking the window
    // changed.
    auto check = [this](const QString &text) {
        auto *c = new QCheckBox(text, tabDefine);
        connect(c, &QCheckBox::toggled, this, [this] {
            updateEnabled();
            markChanged();
        });
        return c;
    };
    auto label = [this](const QString &text) { return new QLabel(text, tabDefine); };
    // A default SequenceDefinition seeds the initial text of the edits.
    const SequenceDefinition defaults;
    txtMin = edit(defaults.Min);
    chkNoMin = check(QStringLiteral("NoMinValue"));
    txtMax = edit(defaults.Max);
    chkNomax = check(QStringLiteral("NoMaxValue"));
    txtInc = edit(defaults.Increment);
    chkCycle = check(QStringLiteral("繰り返し "));
    txtLogInterval = edit(defaults.LogInterval);
    cmbRdArea = new QComboBox(tabDefine);
    cmbRdArea->setEditable(true);
    cmbDataType = new QComboBox(tabDefine);
    cmbDataType->setEditable(true);
    // The empty first entry lets the data type be left out.
    cmbDataType->addItems({QString(), QStringLiteral("INTEGER"), QStringLiteral("SMALLINT"),
                           QStringLiteral("DECIMAL")});
    txtDataLen = edit(defaults.DataLength);
    txtStartValue = edit(defaults.StartValue);
    chkPublic = check(QStringLiteral("パブリック"));
    grid->addWidget(label(QStringLiteral("範  囲(最小)")), 0, 0);
    grid->addWidget(txtMin, 0, 1);
    grid->addWidget(chkNoMin, 0, 2);
    grid->addWidget(label(QStringLiteral("範  囲(最大)")), 1, 0);
    grid->addWidget(txtMax, 1, 1);
    grid->addWidget(chkNomax, 1, 2);
    grid->addWidget(label(QStringLiteral("増　　分")), 2, 0);
    grid->addWidget(txtInc, 2, 1);
    grid->addWidget(chkCycle, 2, 2);
    grid->addWidget(label(QStringLiteral("開 始 値")), 3, 0);
    grid->addWidget(txtStartValue, 3, 1);
    grid->addWidget(chkPublic, 3, 2);
    grid->addWidget(label(QStringLiteral("データ型")), 4, 0);
    grid->addWidget(cmbDataType, 4, 1);
    grid->addWidget(label(QStringLiteral("長さ")), 5, 0);
    grid->addWidget(txtDataLen, 5, 1);
    grid->addWidget(label(QStringLiteral("ログ出力間隔")), 6, 0);
    grid->addWidget(txtLogInterval, 6, 1);
    grid->addWidget(label(QStringLiteral("RDエリア")), 7, 0);
    grid->addWidget(cmbRdArea, 7, 1);
    grid->setRowStretch(8, 1);
    pagMain->addTab(tabDefine, QStringLiteral("定義情報"));
    addSourcePage();
    for (QComboBox *c : {cmbRdArea, cmbDataType})
        connect(c, &QComboBox::currentTextChanged, this, [this] {
            updateEnabled();
            markChanged();
        });
    connect(pagMain, &QTabWidget::currentChanged, this,
            [this](int index) { RunGuarded([this, index] { pageChanged(index); }); });
    updateEnabled();
}

// The length is editable only for DECIMAL, so INTEGER, for example, disables it. A NoMinValue or
// NoMaxValue tick disables its bound.
void TfrmSeq::updateEnabled()
{
    txtMin->setEnabled(!chkNoMin->isChecked());
    txtMax->setEnabled(!chkNomax->isChecked());
    txtDataLen->setEnabled(cmbDataType->currentText().trimmed() == QLatin1StringView("DECIMAL"));
}

void TfrmSeq::AfterCreate()
{
    RestoreDefinitionSize(this, kRegistryKey, 560, 420);
    if (HiRDBSession *s = session()) {
        // m_loading is held while the combos are filled, as fill does while setting the controls.
        // The schema list offers only the login user, and the RD area list starts with an empty
        // entry so no RD area is preselected.
        m_loading = true;
        cmbSchema->clear();
        cmbSchema->addItem(s->UserID());
        cmbSchema->setCurrentText(m_schema.isEmpty() ? s->UserID() : m_schema);
        TluSQLQuery &q = s->OpenSQL(QStringLiteral(
            "SELECT RDAREA_NAME FROM MASTER.SQL_RDAREAS ORDER BY RDAREA_NAME WITHOUT LOCK"));
        cmbRdArea->addItem(QString());
        for (; !q.Eof(); q.Next())
            cmbRdArea->addItem(q.AsString(0).trimmed());
        q.Close();
        cmbRdArea->setCurrentText(QString());
        m_loading = false;
    }
    if (!IsNew()) {
        txtName->setText(m_name);
        LoadDefinition();
    } else if (m_page == pageSource) {
        txtSource->setText(MakeSequenceDDL().join(u'\n'));
    }
    // The setup above is not a user edit, so the changed flag is cleared before the commands are
    // updated.
    SetIsChanged(false);
    updateActions();
}

void TfrmSeq::BeforeClose()
{
    SaveDefinitionSize(this, kRegistryKey);
}

void TfrmSeq::ChangedIsNew()
{
    showIdentity();
    updateActions();
}

void TfrmSeq::updateActions()
{
    // On the source page the commands stay enabled, since the source text can be compiled without
    // any change on the definition page.
    updateCommands(IsChanged() || IsNew() || pagMain->currentIndex() == pageSource);
}

void TfrmSeq::fill(const SequenceDefinition &s)
{
    m_loading = true;
    txtMin->setText(s.Min);
    chkNoMin->setChecked(s.NoMin);
    txtMax->setText(s.Max);
    chkNomax->setChecked(s.NoMax);
    txtInc->setText(s.Increment);
    chkCycle->setChecked(s.Cycle);
    txtLogInterval->setText(s.LogInterval);
    cmbRdArea->setCurrentText(s.RdArea);
    cmbDataType->setCurrentText(s.DataType);
    txtDataLen->setText(s.DataLength);
    txtStartValue->setText(s.StartValue);
    chkPublic->setChecked(s.Public);
    updateEnabled();
    m_loading = false;
}

// Returns false for a new sequence, without a session, or when no definition is found; only the
// last case is reported. m_loaded becomes the definition that Compile falls back to.
bool TfrmSeq::LoadDefinition()
{
    HiRDBSession *s = session();
    if (!s || IsNew())
        return false;
    const std::optional<SequenceDefinition> def = LoadSequenceDefinition(*s, m_schema, m_name);
    if (!def) {
        reportLoadFailure();
        return false;
    }
    m_loaded = *def;
    fill(m_loaded);
    showLoadedSource(pageSource, [this] { return MakeSequenceDDL(); });
    SetIsChanged(false);
    updateActions();
    return true;
}

SequenceDefinition TfrmSeq::CurrentDefinition() const
{
    SequenceDefinition s;
    s.Schema = cmbSchema->currentText().trimmed();
    // An existing sequence keeps its loaded name, whatever the name edit shows.
    s.Name = IsNew() ? txtName->text().trimmed() : m_name;
    s.Min = txtMin->text();
    s.NoMin = chkNoMin->isChecked();
    s.Max = txtMax->text();
    s.NoMax = chkNomax->isChecked();
    s.Increment = txtInc->text();
    s.Cycle = chkCycle->isChecked();
    s.LogInterval = txtLogInterval->text();
    s.RdArea = cmbRdArea->currentText().trimmed();
    s.DataType = cmbDataType->currentText().trimmed();
    s.DataLength = txtDataLen->text();
    s.StartValue = txtStartValue->text();
    s.Public = chkPublic->isChecked();
    return s;
}

QStringList TfrmSeq::MakeSequenceDDL() const
{
    const SequenceDefinition s = CurrentDefinition();
    return ::MakeSequenceDDL(s, SchemaPrefix(s.Schema), Option.Separator);
}

// m_switching and leavePage can each stop the switch. On every permitted switch, an existing
// sequence is reloaded from the dictionary; a new one only regenerates its source when the source
// page is entered.
void TfrmSeq::pageChanged(int index)
{
    if (m_switching)
        return;
    if (!leavePage())
        return;
    m_page = index;
    if (IsNew()) {
        if (index == pageSource)
            txtSource->setText(MakeSequenceDDL().join(u'\n'));
    } else {
        LoadDefinition();
    }
    updateActions();
}

void TfrmSeq::Compile()
{
    HiRDBSession *s = beginCompile();
    if (!s)
        return;
    const SequenceDefinition current = CurrentDefinition();
    // The focus goes to the field the check names: the name, the schema, or the increment for any
    // other field.
    if (const std::optional<SequenceCheckFailure> failure = CheckSequence(current)) {
        ShowMsg(failure->Message, mfOk | mfIconWarning);
        (failure->Field == SequenceField::Name     ? static_cast<QWidget *>(txtName)
         : failure->Field == SequenceField::Schema ? static_cast<QWidget *>(cmbSchema)
                                                   : static_cast<QWidget *>(txtInc))
            ->setFocus();
        return;
    }
    // On the source page the edited text is compiled as it stands; otherwise the statement comes
    // from the controls.
    const bool source = pagMain->currentIndex() == pageSource;
    QStringList lines = SequenceCompileLines(
        current, IsNew(), source ? txtSource->text().split(u'\n') : MakeSequenceDDL(),
        Option.Separator);
    TableCompileResult result;
    // No statements means nothing differs, so the run is reported as unchanged without touching
    // the server.
    if (lines.isEmpty()) {
        result.outcome = TableCompileResult::NoChange;
        result.Message = kNoChangeText;
        compileFinished(result, current.Schema, current.Name);
        return;
    }
    // Re-created, the sequence must not issue again what it has issued: it goes on from its
    // next value, and so does the old definition should it have to come back.
    SequenceDefinition restore = m_loaded;
    // Without a next value the compile is refused. KeepSequencePosition puts the next value in
    // place of the loaded start value, and the fallback definition starts there too.
    if (!IsNew()) {
        QString error;
        const std::optional<QString> next =
            DrawSequenceNextValue(*s, current.Schema, current.Name, &error);
        if (!next) {
            ShowMsg(kNoNextValue + (error.isEmpty() ? QString() : u'\n' + error),
                    mfOk | mfIconError);
            return;
        }
        lines = KeepSequencePosition(lines, m_loaded.StartValue, *next);
        restore.StartValue = *next;
    }
    DialogCompileHost host;
    host.Session = s;
    host.Owner = this;
    // A declined preview finishes with the default result and runs nothing.
    if (!host.Preview(lines, current.Schema, current.Name)) {
        compileFinished(result, current.Schema, current.Name);
        return;
    }
    auto *list = ObjectList();
    std::function<void(bool)> snapshot;
    // For an existing sequence opened from a list window, the snapshot pairs the fallback script
    // with the script read back after compiling.
    if (list && !IsNew()) {
        auto script = [](const SequenceDefinition &def) {
            return ::MakeSequenceDDL(def, QuoteName(def.Schema) + u'.', Option.Separator);
        };
        const SequenceDefinition loaded = restore;
        snapshot = ObjectSnapshot(
            list, okSequence, current.Schema, current.Name,
            [script, loaded] { return script(loaded); },
            [script, list, current] {
                const auto now =
                    LoadSequenceDefinition(list->Session(), current.Schema, current.Name);
                return now ? script(*now) : QStringList();
            });
    }
    QStringList message;
    if (!RunCompileStatements(*s, lines, Option.Separator, host, snapshot, !IsNew(), result,
                              message)) {
        // When the run fails and the old sequence no longer exists, BringBack re-creates it from
        // the fallback definition, and its messages join the result.
        if (!IsNew() && !SequenceExists(*s, current.Schema, current.Name))
            message << BringBack(
                *s, kSequenceWord, current.Schema, current.Name,
                ::MakeSequenceDDL(restore, QuoteName(restore.Schema) + u'.', Option.Separator),
                Option.Separator, platform::privateTempDir(),
                [&] { return SequenceExists(*s, current.Schema, current.Name); });
        result.Message = message.join(u'\n');
    }
    compileFinished(result, current.Schema, current.Name);
}

void InstallSequenceWindow()
{
    RegisterObjectWindow(okSequence, [](SessionWindow *list, const QString &schema,
                                        const QString &name, int tab, int) {
        // The dictionary of an older server holds no sequences: say so, not "not built".
        if (list->Session().ServerVersion < kSequenceVersion) {
            ShowMsg(kOldServer, mfOk | mfIconInformation);
            return;
        }
        // An open window with the same caption is activated instead of opening a second one; a new
        // sequence always gets a fresh window.
        if (!name.isEmpty() &&
            ActivateOpenDefinition("TfrmSeq",
                                   TfrmSeq::CaptionFor(schema, name, list->Session().Database())))
            return;
        auto *window = TluForm::Create<TfrmSeq>(list->Window(), schema, name, tab);
        if (MainWindow())
            MainWindow()->AddChild(window);
    });
    // The object list's script uses the stored definition and ScriptSchemaPrefix with the login
    // user ID; a missing definition yields no lines.
    RegisterObjectScript(okSequence, [](SessionWindow *list, const QString &schema,
                                        const QString &name) {
        HiRDBSession &session = list->Session();
        const std::optional<SequenceDefinition> s = LoadSequenceDefinition(session, schema, name);
        if (!s)
            return QStringList();
        return MakeSequenceDDL(*s, ScriptSchemaPrefix(schema, session.UserID()), Option.Separator);
    });
}
