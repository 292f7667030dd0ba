/*
 * Edits one RD area definition through three tabs: the definition fields, an editable
 * control-statement source, and a list of the objects stored in the area. A window opened with an
 * empty name is a new area. For an existing area, LoadDefinition fills the fields from dictionary
 * queries and a server buffer listing, and m_loading stops those fills from marking the window
 * changed. Compile checks the definition and then either writes a control-statement file (output
 * mode) or runs server commands through SessionAreaServer; a changed existing area is re-created
 * by removing it first, which is allowed only while it holds no objects. Deleting the area and
 * dropping stored objects also ask first and then run.
 */
#include "admin/ftbs.h"

#include "admin/adminlistings.h"
#include "admin/servercommand.h"
#include "admin/serverprobe.h"
#include "base/globals.h"
#include "base/luerror.h"
#include "base/mainwindow.h"
#include "base/openers.h"
#include "components/luforms.h"
#include "catalogue/objectkinds.h"
#include "components/luimages.h"
#include "components/lumemo.h"
#include "components/lusub.h"
#include "session/dhirdb.h"
#include "session/sessionwork.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The kind word names the window kind for the definition base and starts every caption, including
// the captions InstallTbsWindow matches against.
const QString kKindWord = QStringLiteral("RDエリア");
// Settings key under which AfterCreate restores the window size and BeforeClose saves it.
const QString kRegistryKey = QStringLiteral("GUI\\TBS");
const QString kAskReload = QStringLiteral("全ての変更を取り消しますか？");
const QString kNoBuffer = QStringLiteral(
    "グローバルバッファを入力しない場合、\r\nHiRDBの再起動が必要になりますが、処理を続けますか？");
const QString kNoDeleteCtrl = QStringLiteral("削除用制御文ファイルを入力してください。");
const QString kAskObjectDelete = QStringLiteral("オブジェクトを削除しますか？");
const QString kObjectsDeleted = QStringLiteral("オブジェクトが削除されました。");
const QString kNotWritten = QStringLiteral("制御文ファイルを書き込めませんでした。\r\n");
// A re-creation whose create step failed after the removal: the area is gone.
const QString kRemovedNotCreated =
    QStringLiteral("RDエリアは削除されたままで、再作成されていません。");
const QString kObjectsNotDeleted = QStringLiteral("次のオブジェクトは削除できませんでした。\r\n");
constexpr int kPageDefine = 0;

// The commands on the session's connection; listings go to stamped files of the temporary
// folder, removed after reading.
class SessionAreaServer : public RdAreaServer
{
public:
    // Keeps a reference to the session's connection, so the object must not outlive that session;
    // every use in this file is a local inside one call.
    explicit SessionAreaServer(const TluSQLConnection &c)
        : m_c(c)
    {}
    int Run(const QString &command, const QString &arguments) override
    {
        // Empty output and final arguments mean no listing file; the return is the command's
        // result, and Listing treats anything but zero as failure.
        return RunServerCommand(m_c.UserID, m_c.Password, m_c.Server, m_c.Port, command, arguments,
                                QString(), QString());
    }
    std::optional<QStringList> Listing(const QString &command, const QString &arguments) override
    {
        const QString path = StampedTempFile(command + u'_', true);
        // The guard deletes the file on both returns, so a failed command leaves no file behind
        // either.
        const auto removing = qScopeGuard([&path] { QFile::remove(path); });
        if (RunServerCommand(m_c.UserID, m_c.Password, m_c.Server, m_c.Port, command, arguments,
                             path, QString()) != 0)
            return std::nullopt;
        return ReadListingFile(path);
    }
    // Spins a local event loop for ms milliseconds, so the window keeps painting and responding
    // while a command sequence pauses between steps.
    void Wait(int ms) override
    {
        const EventPumpScope pump(true); // the wait is part of running work
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    bool FileExists(const QString &path) override { return QFileInfo::exists(path); }
    // Reports a failed command together with the last server command message; fillBuffers also
    // calls it directly when a listing returns nothing.
    void Failed(const QString &command, const QString &arguments) override
    {
        ShowMsg(CommandFailureText(command, arguments, LastServerCommandMessage()),
                mfOk | mfIconError);
    }

private:
    const TluSQLConnection &m_c;
};

QLineEdit *lineEdit(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

// Maps the type column of the stored-object list to an object kind; any value other than INDEX or
// VIEW, including an empty one, counts as a table.
int kindOfType(const QString &type)
{
    if (type == QLatin1String("INDEX"))
        return okIndex;
    if (type == QLatin1String("VIEW"))
        return okView;
    return okTable;
}

} // namespace

// buildUi has to run before SetIsNew and ChangedIsNew, because ChangedIsNew touches the widgets it
// creates.
TfrmTBS::TfrmTBS(QWidget *owner, const QString &name)
    : TfrmDefinition(owner, kKindWord, QString(), name)
{
    setObjectName(QStringLiteral("frmTBS"));
    SetImageKind(okRDArea);
    buildUi();
    SetIsNew(name.isEmpty());
    ChangedIsNew();
}

TfrmTBS::~TfrmTBS() = default;

// InstallTbsWindow looks up an open window by this caption, so the text has to match the title
// ChangedIsNew sets: for example, name AREA1 on database DB gives the kind word, then " - AREA1 @
// DB".
QString TfrmTBS::CaptionFor(const QString &name, const QString &dataSource)
{
    if (name.isEmpty())
        return kKindWord + QStringLiteral(" - 新規");
    return kKindWord + QStringLiteral(" - ") + name + QStringLiteral(" @ ") + dataSource;
}

void TfrmTBS::buildUi()
{
    buildPlainFrame();

    tabDefine = new QWidget;
    auto *grid = new QGridLayout(tabDefine);
    txtName = lineEdit(tabDefine, QStringLiteral("txtName"));
    cmbKind = new QComboBox(tabDefine);
    cmbKind->setObjectName(QStringLiteral("cmbKind"));
    cmbGBuffer = new QComboBox(tabDefine);
    cmbGBuffer->setObjectName(QStringLiteral("cmbGBuffer"));
    txtPagSize = lineEdit(tabDefine, QStringLiteral("txtPagSize"));
    txtSegSize = lineEdit(tabDefine, QStringLiteral("txtSegSize"));
    txtExSegSize = lineEdit(tabDefine, QStringLiteral("txtExSegSize"));
    grdFile = new QTableWidget(0, 2, tabDefine);
    grdFile->setObjectName(QStringLiteral("grdFile"));
    grdFile->setHorizontalHeaderLabels(
        {QStringLiteral("HiRDBファイル名"), QStringLiteral("セグメント数")});
    // The file name column takes the spare width, and the segment count keeps its default width.
    grdFile->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    int row = 0;
    // add puts a label in column 0 and the widget in column 1 and then advances row, so the fields
    // appear in call order.
    auto add = [&](const QString &label, QWidget *w) {
        grid->addWidget(new QLabel(label, tabDefine), row, 0);
        grid->addWidget(w, row++, 1);
    };
    add(QStringLiteral("RDエリア名"), txtName);
    add(QStringLiteral("種類"), cmbKind);
    add(QStringLiteral("割り当てグローバルバッファ名"), cmbGBuffer);
    add(QStringLiteral("ページ長 (4096～30720 バイト)"), txtPagSize);
    add(QStringLiteral("セグメントサイズ (1～16000 ページ)"), txtSegSize);
    add(QStringLiteral("自動増分セグメント数 (0～64000 セグメント)"), txtExSegSize);
    // The file grid spans both columns and gets the row stretch, so it is the part that grows with
    // the window.
    grid->addWidget(grdFile, row++, 0, 1, 2);
    grid->setRowStretch(row - 1, 1);

    auto *control = new QGroupBox(QStringLiteral("制御文の指定"), tabDefine);
    auto *cg = new QGridLayout(control);
    // A save dialog allows naming a file that does not exist yet; cancelling returns an empty
    // path, which leaves the text as it was.
    auto fileRow = [&](int r, const QString &label, QLineEdit *edit) {
        cg->addWidget(new QLabel(label, control), r, 0);
        cg->addWidget(edit, r, 1);
        auto *browse = new QPushButton(QStringLiteral("..."), control);
        browse->setFixedWidth(28);
        cg->addWidget(browse, r, 2);
        connect(browse, &QPushButton::clicked, this, [this, edit] {
            const QString path = QFileDialog::getSaveFileName(this, QString(), edit->text());
            if (!path.isEmpty())
                edit->setText(path);
        });
    };
    txtCreateCtrl = lineEdit(control, QStringLiteral("txtCreateCtrl"));
    txtDeleteCtrl = lineEdit(control, QStringLiteral("txtDeleteCtrl"));
    fileRow(0, QStringLiteral("生成用"), txtCreateCtrl);
    fileRow(1, QStringLiteral("削除用"), txtDeleteCtrl);
    // The server label and box exist in every window, but AfterCreate shows them only for a
    // parallel server.
    lblServer = new QLabel(QStringLiteral("サーバー名"), control);
    cmbServer = new QComboBox(control);
    cmbServer->setObjectName(QStringLiteral("cmbServer"));
    cmbServer->setEditable(true);
    cg->addWidget(lblServer, 2, 0);
    cg->addWidget(cmbServer, 2, 1);
    grid->addWidget(control, row++, 0, 1, 2);

    auto *mode = new QGroupBox(QStringLiteral("制御文入出力区分"), tabDefine);
    mode->setObjectName(QStringLiteral("rdoCtrlKbn"));
    auto *ml = new QHBoxLayout(mode);
    rdoInput = new QRadioButton(QStringLiteral("入力"), mode);
    rdoOutput = new QRadioButton(QStringLiteral("出力"), mode);
    ml->addWidget(rdoInput);
    ml->addWidget(rdoOutput);
    // Output is checked from the start, so a window writes control files unless the user switches
    // to input.
    rdoOutput->setChecked(true);
    grid->addWidget(mode, row++, 0, 1, 2);
    pagMain->addTab(tabDefine, QStringLiteral("定義情報"));
    // The create control statements, editable with code assist; an edit there is not a
    // change of the definition (which alone decides a re-creation).
    addSourcePage();
    disconnect(txtSource, &QsciScintilla::textChanged, this, nullptr);

    tabObjects = new QWidget;
    auto *ol = new QVBoxLayout(tabObjects);
    lstObj = new QTreeWidget(tabObjects);
    lstObj->setObjectName(QStringLiteral("lstObj"));
    lstObj->setRootIsDecorated(false);
    lstObj->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstObj->setHeaderLabels(
        {QStringLiteral("オブジェクト名"), QStringLiteral("スキーマ"), QStringLiteral("種類")});
    // The actions added to the list make up its context menu.
    lstObj->setContextMenuPolicy(Qt::ActionsContextMenu);
    actObjOpen = new QAction(QStringLiteral("開く(&O)"), lstObj);
    actObjDelete = new QAction(QStringLiteral("削除(&D)"), lstObj);
    lstObj->addAction(actObjOpen);
    lstObj->addAction(actObjDelete);
    ol->addWidget(lstObj);
    pagMain->addTab(tabObjects, QStringLiteral("格納オブジェクト"));

    // An edit of the definition marks the window changed (not while loading).
    for (QLineEdit *e : {txtPagSize, txtSegSize, txtExSegSize})
        connect(e, &QLineEdit::textEdited, this, [this] { markChanged(); });
    for (QComboBox *c : {cmbKind, cmbGBuffer})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { markChanged(); });
    // Cell edits go through gridChanged, which ignores loading and keeps a blank last row.
    connect(grdFile, &QTableWidget::cellChanged, this, [this](int r, int c) { gridChanged(r, c); });
    // Toggling either radio button changes rdoOutput's state, so this one connection covers both
    // choices.
    connect(rdoOutput, &QRadioButton::toggled, this, [this] { modeChanged(); });

    connect(actCompile, &QAction::triggered, this, [this] { RunGuarded([this] { Compile(); }); });
    connect(actRefresh, &QAction::triggered, this, [this] { RunGuarded([this] { Reload(); }); });
    connect(actDelete, &QAction::triggered, this,
            [this] { RunGuarded([this] { actDeleteExecute(); }); });
    connect(actExit, &QAction::triggered, this, [this] { CloseDefinition(this); });
    connect(actObjOpen, &QAction::triggered, this,
            [this] { RunGuarded([this] { actObjOpenExecute(); }); });
    connect(lstObj, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunGuarded([this] { actObjOpenExecute(); }); });
    connect(actObjDelete, &QAction::triggered, this,
            [this] { RunGuarded([this] { actObjDeleteExecute(); }); });
    connect(lstObj, &QTreeWidget::itemSelectionChanged, this, [this] { updateActions(); });
    // Stored objects are queried only when their tab is shown for an existing area, and the source
    // is regenerated each time its tab is shown; both run guarded against errors.
    connect(pagMain, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == pagMain->indexOf(tabObjects) && !IsNew())
            RunGuarded([this] { LoadStoredObjects(); });
        if (index == pagMain->indexOf(tabSource))
            RunGuarded([this] { showSource(); });
    });
}

void TfrmTBS::AfterCreate()
{
    RestoreDefinitionSize(this, kRegistryKey, 520, 560);
    // These defaults come from the options that storeSettings kept after the last successful
    // create or delete.
    txtCreateCtrl->setText(Option.Tbs.CreateCtrl);
    txtDeleteCtrl->setText(Option.Tbs.DeleteCtrl);
    cmbServer->setEditText(Option.Tbs.Server);
    // Without a session, or in script mode, the parallel check is skipped; m_parallel keeps its
    // value and decides whether the server row is shown.
    if (HiRDBSession *s = session(); s && !ScriptMode()) {
        const TluSQLConnection &c = s->dmHiRDB->Connection;
        m_parallel = IsParallelServer(c.UserID, c.Password, c.Server, c.Port);
        if (m_parallel) {
            QStringList servers;
            const SessionWorkScope work(s, nullptr);
            TluSQLQuery &q = s->OpenSQL(kServerNamesSql);
            const auto closing = qScopeGuard([&q] { q.Close(); });
            for (; !q.Eof(); q.Next())
                servers << q.AsString(0).trimmed();
            // The server names replace the choices while the text already in the box, restored
            // from the options, is kept.
            const QString typed = cmbServer->currentText();
            cmbServer->clear();
            cmbServer->addItems(servers);
            cmbServer->setEditText(typed);
        }
    }
    lblServer->setVisible(m_parallel);
    cmbServer->setVisible(m_parallel);
    if (IsNew())
        txtName->setFocus();
    // Loading runs after the parallel check, and modeChanged then enables or disables the
    // definition fields for the mode that is checked.
    LoadDefinition();
    modeChanged();
}

void TfrmTBS::BeforeClose()
{
    SaveDefinitionSize(this, kRegistryKey);
}

void TfrmTBS::ChangedIsNew()
{
    // A new window gets the new-area caption, and without a session the database part is left
    // empty.
    setWindowTitle(
        CaptionFor(IsNew() ? QString() : m_name, session() ? session()->Database() : QString()));
    SetTaskCaption(IsNew() ? QStringLiteral("新規") : m_name);
    txtName->setEnabled(IsNew());
    const int objects = pagMain->indexOf(tabObjects);
    // Only an area that already exists can hold objects, so a new window hides that tab.
    pagMain->setTabVisible(objects, !IsNew());
    updateActions();
}

void TfrmTBS::updateActions()
{
    // Delete needs an existing area; the object actions need at least one selected row.
    actDelete->setEnabled(!IsNew());
    actObjOpen->setEnabled(!lstObj->selectedItems().isEmpty());
    actObjDelete->setEnabled(!lstObj->selectedItems().isEmpty());
}

bool TfrmTBS::OutputMode() const
{
    return rdoOutput->isChecked();
}

void TfrmTBS::modeChanged()
{
    // The definition is what the control file is written from: only output mode edits it.
    const bool output = OutputMode();
    for (QWidget *w : std::initializer_list<QWidget *>{grdFile, cmbKind, cmbGBuffer, txtPagSize,
                                                       txtSegSize, txtExSegSize})
        w->setEnabled(output);
}

void TfrmTBS::setFiles(const QList<RdAreaFile> &files)
{
    // Signals are blocked so the refill does not reach gridChanged and mark the window changed.
    const QSignalBlocker blocker(grdFile);
    grdFile->setRowCount(0);
    for (const RdAreaFile &f : files) {
        const int r = grdFile->rowCount();
        grdFile->insertRow(r);
        auto *name = new QTableWidgetItem(f.Name);
        // A file of the dictionary keeps its name; only its number can be edited.
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        grdFile->setItem(r, 0, name);
        grdFile->setItem(r, 1, new QTableWidgetItem(f.Segments));
    }
    // A blank last row is left for typing a new file, and gridChanged adds another once it is
    // edited.
    grdFile->insertRow(grdFile->rowCount());
}

void TfrmTBS::gridChanged(int row, int column)
{
    Q_UNUSED(column);
    // Cell edits made while the definition loads are not changes by the user.
    if (m_loading)
        return;
    // An edit in the blank last row appends a fresh blank row: with two files the rows are 0 to 2,
    // and an edit in row 2 adds row 3. The insertion is blocked from coming back here.
    if (row == grdFile->rowCount() - 1) {
        const QSignalBlocker blocker(grdFile);
        grdFile->insertRow(grdFile->rowCount());
    }
    markChanged();
}

// Fills the global buffer choices from the pdbufls listing, always starting with an empty entry.
// For an existing area it selects the buffer assigned to it; findText gives -1 when that name is
// absent, and qMax turns this into 0, the empty entry.
void TfrmTBS::fillBuffers(const QString &area)
{
    cmbGBuffer->clear();
    cmbGBuffer->addItem(QString());
    HiRDBSession *s = session();
    if (!s)
        return;
    SessionAreaServer server(s->dmHiRDB->Connection);
    const QString command = QStringLiteral("pdbufls");
    const QString arguments = PdbuflsArguments();
    const std::optional<QStringList> lines = server.Listing(command, arguments);
    if (!lines) {
        server.Failed(command, arguments);
        return;
    }
    cmbGBuffer->addItems(GlobalBufferNames(*lines));
    if (!area.isEmpty())
        cmbGBuffer->setCurrentIndex(qMax(0, cmbGBuffer->findText(GlobalBufferOf(*lines, area))));
}

// Returns false without a session, in script mode, or when no definition row is found; otherwise
// it fills every field, clears the changed flag and regenerates the source.
bool TfrmTBS::LoadDefinition()
{
    HiRDBSession *s = session();
    if (!s || ScriptMode())
        return false;
    m_loading = true;
    auto loaded = qScopeGuard([this] { m_loading = false; });
    // The statements follow what was loaded.
    auto sourceAgain = [this, &loaded] {
        loaded.dismiss();
        m_loading = false;
        txtSource->setModified(false);
        if (pagMain->currentWidget() == tabSource)
            showSource();
    };
    // A new area gets defaults: the first changeable kind, no buffer, page length 4096, segment
    // size 50, no automatic extension and no files.
    if (IsNew()) {
        cmbKind->clear();
        cmbKind->addItems(ChangeableRdAreaKinds());
        cmbKind->setCurrentIndex(0);
        fillBuffers(QString());
        txtPagSize->setText(QStringLiteral("4096"));
        txtSegSize->setText(QStringLiteral("50"));
        txtExSegSize->setText(QStringLiteral("0"));
        setFiles({});
        SetIsChanged(false);
        sourceAgain();
        updateActions();
        return true;
    }
    txtName->setText(m_name);
    QStringList row;
    {
        const SessionWorkScope work(s, nullptr);
        TluSQLQuery &q = s->OpenSQLParams(kRdAreaDefinitionSql, {m_name});
        const auto closing = qScopeGuard([&q] { q.Close(); });
        // Only the first row is read, five columns with nulls as empty text, so an empty row list
        // means the area was not found.
        if (!q.Eof())
            for (int c = 0; c < 5; ++c)
                row << (q.IsNull(c) ? QString() : q.AsString(c).trimmed());
    }
    if (row.isEmpty()) {
        ShowMsg(kRdAreaLoadFailed, mfOk | mfIconError);
        return false;
    }
    // The kinds offered depend on the area's current kind, and the current one is selected by its
    // display name.
    const QString kind = RdAreaKindName(row[1]);
    cmbKind->clear();
    cmbKind->addItems(RdAreaKindChoices(kind));
    cmbKind->setCurrentIndex(cmbKind->findText(kind));
    txtPagSize->setText(row[2]);
    txtSegSize->setText(row[3]);
    // A null extension size shows as 0.
    txtExSegSize->setText(row[4].isEmpty() ? QStringLiteral("0") : row[4]);
    fillBuffers(m_name);
    QList<RdAreaFile> files;
    {
        const SessionWorkScope work(s, nullptr);
        TluSQLQuery &q = s->OpenSQL(RdAreaFilesSql(m_name));
        const auto closing = qScopeGuard([&q] { q.Close(); });
        for (; !q.Eof(); q.Next())
            files.append({q.AsString(0).trimmed(), q.AsString(1).trimmed()});
    }
    setFiles(files);
    SetIsChanged(false);
    sourceAgain();
    // The object list is reloaded here only if its tab is already showing; otherwise switching to
    // the tab loads it.
    if (pagMain->currentWidget() == tabObjects)
        LoadStoredObjects();
    updateActions();
    return true;
}

void TfrmTBS::showSource()
{
    // What the user typed there stays until the window loads again.
    if (txtSource->isModified())
        return;
    m_loading = true;
    const auto loaded = qScopeGuard([this] { m_loading = false; });
    txtSource->clear();
    txtSource->setText(CreateRdAreaControl(Definition()).join(u'\n'));
    // Clearing the modified flag marks the text as generated, so the next showing of the tab may
    // regenerate it.
    txtSource->setModified(false);
}

// When the source tab is current, its text is used as typed, split on newlines; otherwise the
// lines come from the definition. So source edits take effect only if that tab is showing at
// compile time.
QStringList TfrmTBS::CreateControlLines() const
{
    if (pagMain->currentWidget() == tabSource)
        return txtSource->text().split(u'\n');
    return CreateRdAreaControl(Definition());
}

RdAreaDefinition TfrmTBS::Definition() const
{
    RdAreaDefinition d;
    // An existing area keeps its loaded name, because the name field is disabled then.
    d.Name = IsNew() ? txtName->text().trimmed() : m_name;
    d.Kind = cmbKind->currentText();
    d.GlobalBuffer = cmbGBuffer->currentText();
    d.PageSize = txtPagSize->text();
    d.SegmentSize = txtSegSize->text();
    d.ExtensionSize = txtExSegSize->text();
    // Every grid row goes in, the blank last one included, and missing cells become empty text.
    for (int r = 0; r < grdFile->rowCount(); ++r) {
        const QTableWidgetItem *name = grdFile->item(r, 0);
        const QTableWidgetItem *count = grdFile->item(r, 1);
        d.Files.append({name ? name->text() : QString(), count ? count->text() : QString()});
    }
    d.Parallel = m_parallel;
    d.Server = cmbServer->currentText().trimmed();
    d.CreateCtrl = txtCreateCtrl->text().trimmed();
    d.DeleteCtrl = txtDeleteCtrl->text().trimmed();
    return d;
}

// Switches to the definition tab and focuses the field that a check named; None leaves both the
// tab and the focus unchanged.
void TfrmTBS::focusField(RdAreaField field)
{
    QWidget *w = nullptr;
    switch (field) {
    case RdAreaField::Name:
        w = txtName;
        break;
    case RdAreaField::Kind:
        w = cmbKind;
        break;
    case RdAreaField::Files:
        w = grdFile;
        break;
    case RdAreaField::GlobalBuffer:
        w = cmbGBuffer;
        break;
    case RdAreaField::PageSize:
        w = txtPagSize;
        break;
    case RdAreaField::SegmentSize:
        w = txtSegSize;
        break;
    case RdAreaField::CreateCtrl:
        w = txtCreateCtrl;
        break;
    case RdAreaField::DeleteCtrl:
        w = txtDeleteCtrl;
        break;
    case RdAreaField::Server:
        w = cmbServer;
        break;
    case RdAreaField::None:
        break;
    }
    if (!w)
        return;
    pagMain->setCurrentWidget(tabDefine);
    w->setFocus();
}

// Keeps the control paths and the server as option defaults for later windows; it is called only
// after a successful create or delete.
void TfrmTBS::storeSettings()
{
    Option.Tbs.CreateCtrl = txtCreateCtrl->text().trimmed();
    Option.Tbs.DeleteCtrl = txtDeleteCtrl->text().trimmed();
    Option.Tbs.Server = cmbServer->currentText().trimmed();
}

// True only when the object count query returns a non-null "0". No session, no row, a null, any
// other count or any exception all give false, so a removal is refused whenever the count cannot
// be read.
bool TfrmTBS::isEmptyArea(const QString &name)
{
    HiRDBSession *s = session();
    if (!s)
        return false;
    try {
        const SessionWorkScope work(s, nullptr);
        TluSQLQuery &q = s->OpenSQLParams(RdAreaObjectCountSql(s->ServerVersion), {name});
        const auto closing = qScopeGuard([&q] { q.Close(); });
        return !q.Eof() && !q.IsNull(0) && q.AsString(0).trimmed() == QLatin1String("0");
    } catch (...) {
        return false;
    }
}

// Writes the lines to path and reports either the failure reason or done; the return tells the
// caller whether the step counts as done.
bool TfrmTBS::writeControl(const QString &path, const QStringList &lines, const QString &done)
{
    QString why;
    if (!WriteRdAreaControl(path, lines, &why)) {
        ShowMsg(kNotWritten + why, mfOk | mfIconError);
        return false;
    }
    ShowMsg(done, mfOk | mfIconInformation);
    return true;
}

// No session check here: both callers get the session from beginCompile first.
bool TfrmTBS::removeArea(const RdAreaDefinition &d)
{
    if (OutputMode())
        return writeControl(d.DeleteCtrl, RemoveRdAreaControl(d.Name), kDeleteCtrlWritten);
    SessionAreaServer server(session()->dmHiRDB->Connection);
    const RdAreaRunResult r = RemoveRdAreaByCommands(server, d);
    // A run's message shows as information on success and as an error otherwise; an empty message
    // shows nothing.
    if (!r.Message.isEmpty())
        ShowMsg(r.Message,
                r.outcome == RdAreaRunResult::Done ? mfOk | mfIconInformation : mfOk | mfIconError);
    return r.outcome == RdAreaRunResult::Done;
}

bool TfrmTBS::createArea(const RdAreaDefinition &d)
{
    // Output mode writes CreateControlLines, so statements edited on the source tab are what reach
    // the file, while a run builds its commands from d.
    if (OutputMode())
        return writeControl(d.CreateCtrl, CreateControlLines(), kCreateCtrlWritten);
    SessionAreaServer server(session()->dmHiRDB->Connection);
    const RdAreaRunResult r = CreateRdAreaByCommands(server, d);
    if (!r.Message.isEmpty())
        ShowMsg(r.Message,
                r.outcome == RdAreaRunResult::Done ? mfOk | mfIconInformation : mfOk | mfIconError);
    return r.outcome == RdAreaRunResult::Done;
}

// Runs step with Compile and Delete disabled under a wait cursor and returns step's result. The
// guard re-enables Compile and lets updateActions decide on Delete, even when step throws.
template <typename Step> auto TfrmTBS::whileBusy(HiRDBSession *s, Step &&step)
{
    // The run waits with events going: the window and the session stay open meanwhile.
    const SessionWorkScope work(s, this);
    actCompile->setEnabled(false);
    actDelete->setEnabled(false);
    const auto enabling = qScopeGuard([this] {
        actCompile->setEnabled(true);
        updateActions();
    });
    const TluWaitCursor wait;
    return step();
}

void TfrmTBS::Compile()
{
    // A null session from beginCompile ends the compile before any check.
    HiRDBSession *s = beginCompile();
    if (!s)
        return;
    const RdAreaDefinition d = Definition();
    // The check receives the kinds the combo box currently offers.
    QStringList kinds;
    for (int i = 0; i < cmbKind->count(); ++i)
        kinds << cmbKind->itemText(i);
    const bool output = OutputMode();
    // The callback lets the check ask whether to go on without a global buffer; any answer other
    // than Yes returns false.
    const RdAreaCheck check = CheckRdAreaCreate(d, kinds, output, !IsNew(), [] {
        return ShowMsg(kNoBuffer, mfYesNo | mfIconQuestion) == mrYes;
    });
    if (!check.Message.isEmpty())
        ShowMsg(check.Message, mfOk | mfIconWarning);
    // A warning and a cancelled question both stop, moving focus to the field the check named.
    if (!check.Message.isEmpty() || check.Cancelled) {
        focusField(check.Field);
        return;
    }
    // Built before anything is asked or runs: a value that cannot be written stops here.
    if (output)
        CreateControlLines();
    if (ShowMsg(output ? kRdAreaAskOutput : kRdAreaAskUpdate,
                mfYesNo | mfIconQuestion | mfDefButton2) != mrYes)
        return;
    // An existing area whose definition is unchanged has nothing to do after the confirmation; a
    // changed one is removed and then created again.
    const bool recreate = !IsNew() && IsChanged();
    if (!IsNew() && !recreate)
        return;
    enum Outcome { Stopped, Failed, Created };
    // Stopped means the area held objects and nothing ran. Failed may follow a successful removal,
    // and only a failed run, not a failed file write, then reports that the area is gone.
    const Outcome outcome = whileBusy(s, [&] {
        if (recreate) {
            if (!isEmptyArea(d.Name)) {
                ShowMsg(kRdAreaNotEmpty, mfOk | mfIconError);
                return Stopped;
            }
            if (!removeArea(d))
                return Failed;
        }
        if (createArea(d))
            return Created;
        if (recreate && !output)
            ShowMsg(kRemovedNotCreated, mfOk | mfIconError);
        return Failed;
    });
    if (outcome == Created) {
        storeSettings();
        SetIsChanged(false);
        // A written control file creates nothing yet: only a run makes the window the area's.
        if (!output) {
            m_name = d.Name;
            SetIsNew(false);
        }
        ChangedIsNew();
    }
    // The object list reloads after every attempt that ran commands, because a failed re-creation
    // may already have removed the area; writing a file changes nothing there.
    if (outcome != Stopped && !output)
        ReloadObjectList(this);
}

// Deletes an existing, empty area. A delete control path is required even when commands are run
// instead of written.
void TfrmTBS::actDeleteExecute()
{
    HiRDBSession *s = beginCompile();
    if (!s || IsNew())
        return;
    const RdAreaDefinition d = Definition();
    if (d.DeleteCtrl.isEmpty()) {
        ShowMsg(kNoDeleteCtrl, mfOk | mfIconWarning);
        focusField(RdAreaField::DeleteCtrl);
        return;
    }
    if (!isEmptyArea(d.Name)) {
        ShowMsg(kRdAreaNotEmpty, mfOk | mfIconError);
        return;
    }
    const bool output = OutputMode();
    if (ShowMsg(output ? kRdAreaAskOutput : kRdAreaAskDelete,
                mfYesNo | mfIconQuestion | mfDefButton2) != mrYes)
        return;
    if (!whileBusy(s, [&] { return removeArea(d); }))
        return;
    storeSettings();
    // After a file is written the window stays open with its state unchanged; after a run the
    // changed flag is cleared, the object list reloads and the window closes.
    if (!output) {
        SetIsChanged(false);
        ReloadObjectList(this);
        CloseDefinition(this);
    }
}

// Clears the list and refills it from the dictionary, sorted by object name; Escape stops the read
// and keeps the rows read so far.
void TfrmTBS::LoadStoredObjects()
{
    HiRDBSession *s = session();
    lstObj->clear();
    if (!s || IsNew())
        return;
    QList<QStringList> rows;
    {
        // The loop looks for Escape: this window may not close under it.
        const SessionWorkScope work(s, this);
        TluSQLQuery &q = s->OpenSQLParams(kRdAreaObjectsSql, {m_name});
        const auto closing = qScopeGuard([&q] { q.Close(); });
        ResetEscape();
        for (; !q.Eof(); q.Next()) {
            if (EscapePressed())
                break;
            rows << QStringList{q.AsString(0).trimmed(), q.AsString(1).trimmed(),
                                q.AsString(2).trimmed()};
        }
    }
    // Rows are sorted by the object name column alone, compared as plain strings.
    std::sort(rows.begin(), rows.end(),
              [](const QStringList &a, const QStringList &b) { return a.first() < b.first(); });
    for (const QStringList &row : rows) {
        auto *item = new QTreeWidgetItem(lstObj, row);
        item->setIcon(0, KindIcon(kindOfType(row[2])));
    }
    for (int c = 0; c < lstObj->columnCount(); ++c)
        lstObj->resizeColumnToContents(c);
    updateActions();
}

// Opens each selected object in its own window through the object list; nothing opens without that
// list.
void TfrmTBS::actObjOpenExecute()
{
    auto *list = ObjectList();
    if (!list)
        return;
    for (const QTreeWidgetItem *item : lstObj->selectedItems())
        OpenObjectWindow(list, kindOfType(item->text(2)), item->text(1), item->text(0), 0);
}

// Drops the selected objects after one confirmation, in selection order, advancing the main
// window's progress per object. The guard reloads this list and the main object list on every
// exit, including Escape and a thrown error.
void TfrmTBS::actObjDeleteExecute()
{
    HiRDBSession *s = session();
    const QList<QTreeWidgetItem *> selected = lstObj->selectedItems();
    if (!s || selected.isEmpty())
        return;
    if (ShowMsg(kAskObjectDelete, mfYesNo | mfIconQuestion | mfDefButton2) != mrYes)
        return;
    QList<QStringList> objects;
    for (const QTreeWidgetItem *item : selected)
        objects << QStringList{item->text(2), item->text(1), item->text(0)};
    const auto reload = qScopeGuard([this] {
        LoadStoredObjects();
        ReloadObjectList(this);
    });
    QStringList failed;
    ResetEscape();
    for (int i = 0; i < objects.size(); ++i) {
        if (EscapePressed())
            return;
        if (TluMainWindow *main = MainWindow())
            main->ShowProgress(i + 1, int(objects.size()));
        const QString sql = StoredObjectDropSql(objects[i][0], objects[i][1], objects[i][2]);
        // With DelErr a failure among several is noted and the rest go on.
        if (!Option.DelErr || objects.size() == 1) {
            s->ExecSQL(sql);
            continue;
        }
        try {
            s->ExecSQL(sql);
        } catch (const std::exception &e) {
            failed << objects[i][1] + u'.' + objects[i][2] + QStringLiteral(" : ") +
                          QString::fromUtf8(e.what());
        }
    }
    // If any drop failed, only the failed objects are listed and the success message is not shown.
    if (!failed.isEmpty()) {
        ShowMsg(kObjectsNotDeleted + failed.join(QStringLiteral("\r\n")), mfOk | mfIconError);
        return;
    }
    ShowMsg(kObjectsDeleted, mfOk | mfIconInformation);
}

// For an existing area whose window is already open, the window is found by caption and activated
// instead of opening a second one; a new area always gets a fresh window.
void InstallTbsWindow()
{
    RegisterObjectWindow(
        okRDArea, [](SessionWindow *list, const QString &, const QString &name, int, int) {
            if (!name.isEmpty() &&
                ActivateOpenDefinition("TfrmTBS",
                                       TfrmTBS::CaptionFor(name, list->Session().Database())))
                return;
            auto *window = TluForm::Create<TfrmTBS>(list->Window(), name);
            if (MainWindow())
                MainWindow()->AddChild(window);
        });
    // RD areas have no script of their own.
    RegisterObjectScript(
        okRDArea, [](SessionWindow *, const QString &, const QString &) { return QStringList(); });
}
