/*
 * Builds the shared frame of the backup and restore windows, plus the helpers that load server
 * lists and run administration commands. ReadBackupLists fills BackupLists from catalog queries
 * and a pdls listing. RunAdminListing writes a command's output to a temporary file, reads the
 * file and deletes it. The constructor makes the toolbar and the two tabs; the settings page is
 * then built on m_setting with the add helpers, and finishPages must come last to add the tabs,
 * fix the size and fill the session combo. sessionChanged reloads the lists, SetUnit refills the
 * name lists, and readPage gathers the page into BackupPageSettings for the checks.
 */
#include "admin/backupwindow.h"

#include "admin/adminlistings.h"
#include "admin/backupcommands.h"
#include "admin/commandarguments.h"
#include "admin/servercommand.h"
#include "base/globals.h"
#include "base/luregistry.h"
#include "base/openers.h"
#include "components/luforms.h"
#include "components/luplacement.h"
#include "components/lusub.h"
#include "session/dhirdb.h"
#include "sqlexec/sessioncombo.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The section of a window's size: "GUI\\" and its settings key.
TluPlacement sizePlacement(const QString &settingsKey)
{
    // Only Key is set, and the rest of TluPlacement keeps its defaults. For example, settingsKey
    // Restore gives the key GUI\Restore.
    return {.Key = QStringLiteral("GUI\\") + settingsKey};
}

// Reads the physical file name and the area name of the RD area whose RDAREA_TYPE is 'M'.
// ReadBackupLists uses only the first row.
const QString kMasterSql = QStringLiteral(
    " SELECT PHYSICAL_FILE_NAME, RDAREA_NAME FROM MASTER.SQL_PHYSICAL_FILES WHERE RDAREA_NAME = "
    "( SELECT RDAREA_NAME FROM MASTER.SQL_RDAREAS WHERE RDAREA_TYPE = 'M' ) WITHOUT LOCK ");
const QString kServersSql =
    QStringLiteral(" SELECT DISTINCT(SERVER_NAME) FROM MASTER.SQL_PHYSICAL_FILES WITHOUT LOCK ");
// Every RD area except those of type 'A'. These fill the source list for the RD area unit.
const QString kAreasSql = QStringLiteral(
    " SELECT RDAREA_NAME FROM MASTER.SQL_RDAREAS WHERE RDAREA_TYPE <> 'A'  WITHOUT LOCK ");
const QString kNoMasterFile = QStringLiteral("HiRDBファイル名称を読み込めませんでした。");
const QString kNoServers = QStringLiteral("サーバー情報を読み込めませんでした。");

const QString kUnits[] = {QStringLiteral("システム単位"), QStringLiteral("ユニット単位"),
                          QStringLiteral("サーバ単位"), QStringLiteral("RDエリア単位")};
// Indexed by BackupUnit. The system unit has no list to choose from, so its label is empty.
const QString kUnitLabels[] = {QString(), QStringLiteral("ユニットの選択"),
                               QStringLiteral("サーバーの選択"), QStringLiteral("RDエリアの選択")};

// The first column of every row, trimmed.
QStringList firstColumn(HiRDBSession &session, const QString &sql)
{
    QStringList values;
    TluSQLQuery &q = session.OpenSQL(sql);
    // The guard closes the query on every exit, including when AsString or Next throws, so the
    // exception reaches the caller with the query already closed.
    const auto closing = qScopeGuard([&q] { q.Close(); });
    for (; !q.Eof(); q.Next())
        values << q.AsString(0).trimmed();
    return values;
}

QPushButton *browseButton(QWidget *parent, const QString &name)
{
    auto *b = new QPushButton(QStringLiteral("..."), parent);
    b->setObjectName(name);
    b->setFixedWidth(28);
    return b;
}

} // namespace

bool ReadBackupLists(HiRDBSession &session, BackupLists &lists)
{
    // The lists are cleared first. If a later step fails, the fields read so far stay filled, so
    // MasterFile can be set while Units and Servers are empty.
    lists = BackupLists();
    try {
        TluSQLQuery &q = session.OpenSQL(kMasterSql);
        const auto closing = qScopeGuard([&q] { q.Close(); });
        // No row counts as a failure and is raised as ELuError with the same message.
        if (q.Eof())
            throw ELuError(kNoMasterFile);
        lists.MasterFile = q.AsString(0).trimmed();
        lists.MasterArea = q.AsString(1).trimmed();
    } catch (const std::exception &) {
        ShowMsg(kNoMasterFile, mfOk | mfIconError);
        return false;
    }
    QStringList lines;
    // The listing shows its own message when it fails, because quiet defaults to false, so no
    // second message is given here.
    if (!RunAdminListing(session.dmHiRDB->Connection, QStringLiteral("pdls"),
                         QStringLiteral("-d;svr;-a"), QStringLiteral("pdls_svr_"), true, lines))
        return false;
    lists.Units = ReadUnitNames(lines);
    try {
        // Both queries share one catch, so a failure in the areas query leaves Servers filled.
        lists.Servers = firstColumn(session, kServersSql);
        lists.Areas = firstColumn(session, kAreasSql);
    } catch (const std::exception &) {
        ShowMsg(kNoServers, mfOk | mfIconError);
        return false;
    }
    return true;
}

bool RunAdminCommand(const TluSQLConnection &c, const QString &command, const QString &arguments)
{
    // A result of zero means success. Any other result shows the command, its arguments and the
    // last message from the command bridge.
    if (RunServerCommand(c.UserID, c.Password, c.Server, c.Port, command, arguments, QString(),
                         QString()) == 0)
        return true;
    ShowMsg(CommandFailureText(command, arguments, LastServerCommandMessage()), mfOk | mfIconError);
    return false;
}

bool RunAdminListing(const TluSQLConnection &c, const QString &command, const QString &arguments,
                     const QString &filePrefix, bool withMs, QStringList &lines, bool quiet)
{
    // Cleared first, so a failed run never leaves stale lines behind.
    lines.clear();
    const QString path = StampedTempFile(filePrefix, withMs);
    // The guard deletes the temporary file on every return, failed or not, and also when
    // ReadListingFile throws.
    const auto removing = qScopeGuard([&path] { QFile::remove(path); });
    if (RunServerCommand(c.UserID, c.Password, c.Server, c.Port, command, arguments, path,
                         QString()) != 0) {
        // With quiet set, callers such as ReadGroups can fail without a message box.
        if (!quiet)
            ShowMsg(CommandFailureText(command, arguments, LastServerCommandMessage()),
                    mfOk | mfIconError);
        return false;
    }
    lines = ReadListingFile(path);
    return true;
}

TfrmBackupWindow::TfrmBackupWindow(QWidget *owner, const QString &title, const QString &settingsKey,
                                   const QString &databaseLabel, const QSize &defaultSize,
                                   int forcedWidth)
    : TluForm(owner)
    , m_title(title)
    , m_settingsKey(settingsKey)
    , m_openedSize(defaultSize)
    , m_forcedWidth(forcedWidth)
{
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    btnExec = AddTextButton(bar, QStringLiteral("btnExec"), QStringLiteral("実行(&E)"));
    btnExit = AddTextButton(bar, QStringLiteral("btnExit"), QStringLiteral("終了(&X)"));
    bar->addSeparator();
    bar->addWidget(new QLabel(databaseLabel + u' ', this));
    cmbDBName = new QComboBox(this);
    cmbDBName->setObjectName(QStringLiteral("cmbDBName"));
    cmbDBName->setMinimumContentsLength(16);
    bar->addWidget(cmbDBName);
    layout->addWidget(bar);

    pagMain = new QTabWidget(this);
    pagMain->setObjectName(QStringLiteral("pagMain"));
    m_setting = new QWidget(pagMain);
    memLog = new QPlainTextEdit(pagMain);
    memLog->setObjectName(QStringLiteral("memLog"));
    memLog->setReadOnly(true);
    memLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(pagMain, 1);

    connect(btnExec, &QToolButton::clicked, this, [this] { RunGuarded([this] { Execute(); }); });
    connect(btnExit, &QToolButton::clicked, this, &QWidget::close);
    // sessionChanged runs only when ChooseComboSession reports a switch, and it reloads every
    // list.
    connect(cmbDBName, &QComboBox::activated, this, [this](int index) {
        RunGuarded([this, index] {
            if (ChooseComboSession(cmbDBName, index, this))
                sessionChanged();
        });
    });
}

QLineEdit *TfrmBackupWindow::addFileRow(QBoxLayout *page, const QString &label, const QString &name,
                                        QPushButton **browse)
{
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(label, m_setting));
    auto *field = new QLineEdit(m_setting);
    field->setObjectName(name);
    row->addWidget(field, 1);
    // The button is named after the field minus its three-letter prefix: txtKanriFile gives
    // btnKanriFile.
    QPushButton *b = browseButton(m_setting, QStringLiteral("btn") + name.mid(3));
    row->addWidget(b);
    page->addLayout(row);
    *browse = b;
    return field;
}

void TfrmBackupWindow::addFileRow(QGridLayout *grid, int row, const QString &label,
                                  QLineEdit *&field, const QString &name, QPushButton **browse)
{
    // Rows go into the grid's own widget, such as a group box, when it has one. A grid not yet on
    // a widget falls back to m_setting.
    QWidget *parent = grid->parentWidget() ? grid->parentWidget() : m_setting;
    grid->addWidget(new QLabel(label, parent), row, 0);
    field = new QLineEdit(parent);
    field->setObjectName(name);
    grid->addWidget(field, row, 1);
    *browse = browseButton(parent, QStringLiteral("btn") + name.mid(3));
    grid->addWidget(*browse, row, 2);
}

void TfrmBackupWindow::addKindGroup(QBoxLayout *page, const QStringList &kinds, bool vertical)
{
    auto *group = new QGroupBox(QStringLiteral("バックアップの種類"), m_setting);
    group->setObjectName(QStringLiteral("grpKind"));
    QBoxLayout *layout = vertical ? static_cast<QBoxLayout *>(new QVBoxLayout(group))
                                  : static_cast<QBoxLayout *>(new QHBoxLayout(group));
    // Button ids are the radio indexes. checkedId is therefore the BackupKind in the backup
    // window, 0 or 1 in the restore window, and -1 with none checked, which is the settings' "not
    // chosen" value.
    rdgKind = new QButtonGroup(this);
    for (int i = 0; i < kinds.size(); ++i) {
        auto *r = new QRadioButton(kinds[i], group);
        r->setObjectName(QStringLiteral("rdoKind%1").arg(i));
        rdgKind->addButton(r, i);
        layout->addWidget(r);
    }
    page->addWidget(group);
    // Each switch turns one button off and another on, so only the "on" signal refreshes the
    // controls, once per switch.
    connect(rdgKind, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            updateControls();
    });
}

void TfrmBackupWindow::addUnitGroup(QBoxLayout *page)
{
    grpUnit = new QGroupBox(QStringLiteral("バックアップ単位"), m_setting);
    grpUnit->setObjectName(QStringLiteral("grpUnit"));
    auto *layout = new QHBoxLayout(grpUnit);
    rdgUnit = new QButtonGroup(this);
    // Ids 0 to 3 equal the BackupUnit values that SetUnit and addUnit index by.
    for (int i = 0; i < 4; ++i) {
        auto *r = new QRadioButton(kUnits[i], grpUnit);
        r->setObjectName(QStringLiteral("rdoUnit%1").arg(i));
        rdgUnit->addButton(r, i);
        layout->addWidget(r);
    }
    page->addWidget(grpUnit);
    connect(rdgUnit, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            SetUnit(id);
    });
}

void TfrmBackupWindow::addNameLists(QBoxLayout *page, bool addAllFirst)
{
    lblSelect = new QLabel(m_setting);
    lblSelect->setObjectName(QStringLiteral("lblSelect"));
    page->addWidget(lblSelect);
    auto *lists = new QHBoxLayout;
    lstSource = new QListWidget(m_setting);
    lstSource->setObjectName(QStringLiteral("lstSource"));
    lstSource->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstDest = new QListWidget(m_setting);
    lstDest->setObjectName(QStringLiteral("lstDest"));
    lstDest->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto *moves = new QVBoxLayout;
    const auto button = [this](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, m_setting);
        b->setObjectName(name);
        return b;
    };
    btnAdd = button(QStringLiteral("btnAdd"), QStringLiteral("追加"));
    btnAddAll = button(QStringLiteral("btnAddAll"), QStringLiteral("全て追加"));
    btnDel = button(QStringLiteral("btnDel"), QStringLiteral("削除"));
    btnDelAll = button(QStringLiteral("btnDelAll"), QStringLiteral("全て削除"));
    // addAllFirst only swaps the order of the first two buttons; their actions stay the same.
    moves->addWidget(addAllFirst ? btnAddAll : btnAdd);
    moves->addWidget(addAllFirst ? btnAdd : btnAddAll);
    moves->addWidget(btnDel);
    moves->addWidget(btnDelAll);
    moves->addStretch();
    lists->addWidget(lstSource, 1);
    lists->addLayout(moves);
    lists->addWidget(lstDest, 1);
    page->addLayout(lists, 1);

    connect(btnAdd, &QPushButton::clicked, this, [this] { AddNames(false); });
    connect(btnAddAll, &QPushButton::clicked, this, [this] { AddNames(true); });
    connect(btnDel, &QPushButton::clicked, this, [this] { RemoveNames(false); });
    connect(btnDelAll, &QPushButton::clicked, this, [this] { RemoveNames(true); });
    connect(lstSource, &QListWidget::itemDoubleClicked, this, [this] { AddNames(false); });
    connect(lstDest, &QListWidget::itemDoubleClicked, this, [this] { RemoveNames(false); });
    // eventFilter takes Return on the source list and Delete on the chosen list.
    lstSource->installEventFilter(this);
    lstDest->installEventFilter(this);
}

void TfrmBackupWindow::addGroupRows(QGridLayout *grid)
{
    QPushButton *btnKanriFile = nullptr;
    addFileRow(grid, 0, QStringLiteral("差分管理ファイル選択"), txtKanriFile,
               QStringLiteral("txtKanriFile"), &btnKanriFile);
    QWidget *parent = grid->parentWidget();
    grid->addWidget(new QLabel(QStringLiteral("差分バックアップグループ名"), parent), 1, 0);
    cmbGroup = new QComboBox(parent);
    cmbGroup->setObjectName(QStringLiteral("cmbGroup"));
    cmbGroup->setEditable(true);
    grid->addWidget(cmbGroup, 1, 1);
    connect(btnKanriFile, &QPushButton::clicked, this, [this] { browseFile(txtKanriFile, false); });
    // pdfls runs once the name is complete: on leaving the field or after a pause in typing.
    m_groupPause = new QTimer(this);
    m_groupPause->setSingleShot(true);
    // The pause is 800 ms, and each edit restarts it.
    m_groupPause->setInterval(800);
    connect(m_groupPause, &QTimer::timeout, this, [this] { groupFileSettled(); });
    connect(txtKanriFile, &QLineEdit::textChanged, this, [this] {
        // The flag marks an unread change. The timer and editingFinished both call
        // groupFileSettled, and the flag keeps the listing to one run per change.
        m_groupFileChanged = true;
        m_groupPause->start();
    });
    connect(txtKanriFile, &QLineEdit::editingFinished, this, [this] { groupFileSettled(); });
}

void TfrmBackupWindow::addLogRow(QBoxLayout *page)
{
    auto *row = new QHBoxLayout;
    chkLog = new QCheckBox(QStringLiteral("ログ出力"), m_setting);
    chkLog->setObjectName(QStringLiteral("chkLog"));
    row->addWidget(chkLog);
    txtLogFile = new QLineEdit(m_setting);
    txtLogFile->setObjectName(QStringLiteral("txtLogFile"));
    row->addWidget(txtLogFile, 1);
    btnLogFile = browseButton(m_setting, QStringLiteral("btnLogFile"));
    row->addWidget(btnLogFile);
    page->addLayout(row);
    connect(btnLogFile, &QPushButton::clicked, this, [this] { browseFile(txtLogFile, true); });
    // toggled fires only on a change, so finishPages sets the starting enabled state.
    connect(chkLog, &QCheckBox::toggled, this, [this](bool on) {
        txtLogFile->setEnabled(on);
        btnLogFile->setEnabled(on);
    });
}

void TfrmBackupWindow::finishPages()
{
    pagMain->addTab(m_setting, QStringLiteral("設定"));
    pagMain->addTab(memLog, QStringLiteral("ログ出力"));
    connect(pagMain, &QTabWidget::currentChanged, this, [this](int index) { pageChanged(index); });
    // A stored size replaces the default one, and a forced width then overrides the width in both
    // cases.
    if (const auto stored =
            ReadPlacement(sizePlacement(m_settingsKey), QRect(QPoint(), m_openedSize)))
        m_openedSize = stored->Frame.size();
    if (m_forcedWidth > 0)
        m_openedSize.setWidth(m_forcedWidth);
    // The settings page stays at this fixed size; pageChanged lifts the limit on the log page.
    setFixedSize(m_openedSize);
    // chkLog is null when addLogRow was not called.
    if (chkLog) {
        txtLogFile->setEnabled(chkLog->isChecked());
        btnLogFile->setEnabled(chkLog->isChecked());
    }
    FillSessionCombo(cmbDBName, this);
    ObjectListChanged();
}

bool TfrmBackupWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return TluForm::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool add = watched == lstSource && (key == Qt::Key_Return || key == Qt::Key_Enter);
    const bool remove = watched == lstDest && key == Qt::Key_Delete;
    if (!add && !remove)
        return TluForm::eventFilter(watched, event);
    // The lists take these keys before the main window's shortcuts (Delete deletes objects).
    event->accept();
    // Once the override is accepted, both events arrive for one keystroke. Acting only on KeyPress
    // keeps it to one add or remove.
    if (event->type() == QEvent::KeyPress) {
        if (add)
            AddNames(false);
        else
            RemoveNames(false);
    }
    return true;
}

HiRDBSession *TfrmBackupWindow::session() const
{
    auto *list = ObjectList();
    // Null when no object list is attached, and callers test for that.
    return list ? &list->Session() : nullptr;
}

void TfrmBackupWindow::ObjectListChanged()
{
    SessionWindow *s = ObjectList();
    const QString text = s ? s->SessionText() : QString();
    setWindowTitle(m_title + QStringLiteral(" - ") + text);
    SetTaskCaption(text);
}

void TfrmBackupWindow::AfterCreate()
{
    sessionChanged();
}

void TfrmBackupWindow::sessionChanged()
{
    ObjectListChanged();
    TluWaitCursor wait;
    m_lists = BackupLists();
    // With no session the lists stay empty. A failed read has already shown its message, and
    // whatever it filled before failing is kept.
    if (HiRDBSession *s = session())
        ReadBackupLists(*s, m_lists);
    // Refills the source list for the checked unit; as SetUnit always does, this also empties the
    // chosen names.
    SetUnit(rdgUnit->checkedId());
}

void TfrmBackupWindow::DBChange()
{
    // The window closes when RefreshSessionCombo returns false.
    if (!RefreshSessionCombo(cmbDBName, this))
        close();
}

void TfrmBackupWindow::BeforeClose()
{
    // Maximized and minimized sizes are not stored.
    if (windowState() == Qt::WindowNoState) {
        // The log page's size is not the window's own.
        const QSize kept = pagMain->currentIndex() == 0 ? size() : m_openedSize;
        WritePlacement(
            sizePlacement(m_settingsKey),
            QRect(0, 0, m_forcedWidth > 0 ? m_forcedWidth : kept.width(), kept.height()));
    }
}

void TfrmBackupWindow::SetUnit(int unit)
{
    // Clearing lstDest drops every chosen name, so switching the unit or the session starts the
    // choice over.
    lstSource->clear();
    lstDest->clear();
    lblSelect->setText(unit >= buSystem && unit <= buRdArea ? kUnitLabels[unit] : QString());
    if (unit == buUnit)
        lstSource->addItems(m_lists.Units);
    else if (unit == buServer)
        lstSource->addItems(m_lists.Servers);
    else if (unit == buRdArea)
        lstSource->addItems(m_lists.Areas);
    // Both -1 and buSystem disable the chosen list.
    lstDest->setEnabled(unit > buSystem);
    updateControls();
}

void TfrmBackupWindow::AddNames(bool all)
{
    for (int i = 0; i < lstSource->count(); ++i) {
        QListWidgetItem *item = lstSource->item(i);
        // An exact-text match keeps each name at most once in lstDest. New names are appended in
        // source order, and names already chosen are skipped.
        if ((all || item->isSelected()) &&
            lstDest->findItems(item->text(), Qt::MatchExactly).isEmpty())
            lstDest->addItem(item->text());
    }
}

void TfrmBackupWindow::RemoveNames(bool all)
{
    if (all)
        lstDest->clear();
    else
        qDeleteAll(lstDest->selectedItems());
}

QStringList TfrmBackupWindow::ChosenNames() const
{
    QStringList names;
    for (int i = 0; i < lstDest->count(); ++i)
        names << lstDest->item(i)->text();
    return names;
}

void TfrmBackupWindow::groupFileSettled()
{
    // Does nothing when the file name has not changed since the last read.
    if (m_groupFileChanged)
        RunGuarded([this] { ReadGroups(); });
}

void TfrmBackupWindow::ReadGroups()
{
    // Stops any pending pause and clears the flag, so neither the timer nor a later
    // editingFinished lists the same file again.
    if (m_groupPause)
        m_groupPause->stop();
    m_groupFileChanged = false;
    const QString file = txtKanriFile->text().trimmed();
    HiRDBSession *s = session();
    if (file.isEmpty() || !s)
        return;
    // clear() on an editable combo empties its text, so the typed group is saved and put back
    // after the reload.
    const QString typed = cmbGroup->currentText();
    cmbGroup->clear();
    cmbGroup->setEditText(typed);
    QString arguments;
    try {
        arguments = CommandArguments()
                        .option(QStringLiteral("-H"))
                        .value(QStringLiteral("差分管理ファイル選択"), file)
                        .text();
    } catch (const ELuError &) {
        return; // a name that cannot be passed has no groups to show
    }
    QStringList lines;
    // Runs quietly because this happens while typing: a failed listing leaves the combo without
    // entries and shows no message.
    if (RunAdminListing(s->dmHiRDB->Connection, QStringLiteral("pdfls"), arguments,
                        QStringLiteral("pdfls_"), true, lines, true)) {
        cmbGroup->addItems(ReadGroupNames(lines));
        cmbGroup->setEditText(typed);
    }
}

void TfrmBackupWindow::pageChanged(int index)
{
    // The settings page keeps the window's opened size; the log page may be resized.
    QWidget *frame = SubWindow() ? static_cast<QWidget *>(SubWindow()) : this;
    if (index == 1) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        // 800 by 500 is the log page's starting size; it can be resized from there.
        frame->resize(800, 500);
    } else {
        // Returning to settings restores the fixed size kept from finishPages.
        setFixedSize(m_openedSize);
        frame->adjustSize();
    }
}

void TfrmBackupWindow::readPage(BackupPageSettings &s, const QLineEdit *backupName) const
{
    // Text fields are copied untrimmed, and the checks and builders do the trimming. The kind,
    // unit, name-list, group and log widgets must all exist, since each is dereferenced.
    s.MasterFile = m_lists.MasterFile;
    s.Kind = rdgKind->checkedId();
    s.Unit = rdgUnit->checkedId();
    s.BackupName = backupName->text();
    s.Log = chkLog->isChecked();
    s.LogFile = txtLogFile->text();
    s.ManagementFile = txtKanriFile->text();
    s.GroupName = cmbGroup->currentText();
    s.Names = ChosenNames();
}

QWidget *TfrmBackupWindow::fieldWidget(BackupField field) const
{
    switch (field) {
    case BackupField::Kind:
        // For Kind and Unit the first radio button of the group takes the focus.
        return rdgKind->button(0);
    case BackupField::Names:
        return lstSource;
    case BackupField::Unit:
        return rdgUnit->button(0);
    case BackupField::ManagementFile:
        return txtKanriFile;
    case BackupField::GroupName:
        return cmbGroup;
    case BackupField::LogFile:
        return txtLogFile;
    case BackupField::BackupName: // each window's own field
    case BackupField::HistoryFile:
    case BackupField::None:
        break;
    }
    return nullptr;
}

void TfrmBackupWindow::showCheckFailure(const QString &message, QWidget *focus)
{
    ShowMsg(message, mfOk | mfIconWarning);
    // Switches to the settings tab so the focused field is visible.
    pagMain->setCurrentIndex(0);
    if (focus)
        focus->setFocus();
}

bool TfrmBackupWindow::masterFileKnown() const
{
    if (!m_lists.MasterFile.isEmpty())
        return true;
    ShowMsg(kNoMasterFile, mfOk | mfIconError);
    return false;
}

void TfrmBackupWindow::showLog(const QString &path)
{
    memLog->clear();
    QFile f(path);
    // A log that cannot be opened leaves the page empty, but the window still switches to it.
    if (f.open(QIODevice::ReadOnly))
        memLog->setPlainText(QString::fromUtf8(f.readAll()));
    // The tab switch fires pageChanged, which frees the window's size for the log page.
    pagMain->setCurrentIndex(1);
}

void TfrmBackupWindow::browseFile(QLineEdit *field, bool save)
{
    // The dialog starts at the field's current text. A cancel returns an empty path and leaves the
    // field unchanged.
    const QString path =
        save ? QFileDialog::getSaveFileName(this, QString(), field->text(), QStringLiteral("*.*"))
             : QFileDialog::getOpenFileName(this, QString(), field->text(), QStringLiteral("*.*"));
    if (!path.isEmpty())
        field->setText(path);
}
