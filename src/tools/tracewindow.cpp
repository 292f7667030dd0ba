/*
 * Defines a base trace window: a toolbar with view, output, explain, copy and exit buttons, a
 * session combo, a start date and time for trace files, a subclass options area and a list.
 * ShowTrace gathers the PDCLTPATH trace files modified since the chosen time and hands them to
 * fill, which builds the rows through setColumns and addRow. The list's last column holds the SQL
 * text, which SelectedSql, CopySql and ExplainSql read. Both exports write every column of every
 * row, with line breaks flattened. The window size is saved and restored under a key derived from
 * its settings key.
 */
#include "tools/tracewindow.h"

#include "base/csvtext.h"
#include "base/globals.h"
#include "base/luerror.h"
#include "base/luregistry.h"
#include "base/mainwindow.h"
#include "base/sessionwindow.h"
#include "components/luforms.h"
#include "components/lumemo.h"
#include "components/luplacement.h"
#include "components/lusub.h"
#include "platform/xlsx/workbook.h"
#include "components/checkmessage.h"
#include "sqlexec/fsql.h"
#include "sqlexec/sessioncombo.h"
#include "tools/sqltrace.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The section of a trace window's size: "GUI\\" and its settings key.
TluPlacement tracePlacement(const QString &settingsKey)
{
    return {.Key = QStringLiteral("GUI\\") + settingsKey, .Size = {720, 460}};
}

QString oneLine(QString text)
{
    // CRLF is replaced first so that a pair gives one blank, not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return text;
}

QStringList rowTexts(const QTreeWidgetItem *item, int columns)
{
    QStringList texts;
    // Both exports use these texts, so no cell or clipboard line is split by a line break.
    for (int c = 0; c < columns; ++c)
        texts << oneLine(item->text(c));
    return texts;
}

} // namespace

QString NoTraceFileText()
{
    // Shown by ShowTrace when the trace folder holds no trace file at all.
    return QStringLiteral("実行計画アクセスパス情報ファイルが見つかりません。\r\n"
                          "環境変数PDCLTPATH・PDSQLTRACE・PDUAPREPLVLの設定を確認してください。");
}

TfrmTraceWindow::TfrmTraceWindow(QWidget *owner, const QString &caption, const QString &settingsKey)
    : TluForm(owner)
    , m_caption(caption)
    , m_settingsKey(settingsKey)
{
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    QToolButton *btnView =
        AddTextButton(bar, QStringLiteral("btnView"), QStringLiteral("表示(&V)"));
    // The output, explain and copy buttons are members because updateActions enables or disables
    // them; the view and exit buttons need no later access.
    btnOutput = AddTextButton(bar, QStringLiteral("btnOutput"), QStringLiteral("出力(&P)"));
    auto *output = new QMenu(btnOutput);
    // Each menu action runs through RunGuarded, as view and explain do below; copying only touches
    // the clipboard and is connected directly.
    output->addAction(QStringLiteral("エクセル出力"), this,
                      [this] { RunGuarded([this] { exportToWorkbook(); }); });
    output->addAction(QStringLiteral("クリップボード出力"), this,
                      [this] { RunGuarded([this] { ExportToClipboard(); }); });
    btnOutput->setMenu(output);
    btnOutput->setPopupMode(QToolButton::InstantPopup);
    btnExplain = AddTextButton(bar, QStringLiteral("btnExplain"), QStringLiteral("実行計画(&P)"));
    btnCopy = AddTextButton(bar, QStringLiteral("btnCopy"), QStringLiteral("SQL文をコピー(&C)"));
    QToolButton *btnExit =
        AddTextButton(bar, QStringLiteral("btnExit"), QStringLiteral("終了(&X)"));
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral(" データベース "), this));
    cmbDBName = new QComboBox(this);
    cmbDBName->setObjectName(QStringLiteral("cmbDBName"));
    cmbDBName->setMinimumContentsLength(20);
    bar->addWidget(cmbDBName);
    layout->addWidget(bar);

    auto *when = new QHBoxLayout;
    when->addWidget(new QLabel(QStringLiteral("対象トレースファイル更新日時"), this));
    // Defaults to today at 00:00, so a first view reads the files changed since the start of
    // today.
    dtpFromDate = new QDateEdit(QDate::currentDate(), this);
    dtpFromDate->setObjectName(QStringLiteral("dtpFromDate"));
    dtpFromDate->setCalendarPopup(true);
    dtpFromTime = new QTimeEdit(QTime(0, 0), this);
    dtpFromTime->setObjectName(QStringLiteral("dtpFromTime"));
    dtpFromTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    when->addWidget(dtpFromDate);
    when->addWidget(dtpFromTime);
    when->addWidget(new QLabel(
        QStringLiteral("( セッションの初回トレース開始またはセッション切断時刻 )"), this));
    when->addStretch();
    layout->addLayout(when);

    // Left empty here for a subclass to fill with its own options.
    m_options = new QWidget(this);
    layout->addWidget(m_options);
    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAllColumnsShowFocus(true);
    layout->addWidget(m_list, 1);

    connect(btnView, &QToolButton::clicked, this, [this] { RunGuarded([this] { ShowTrace(); }); });
    connect(btnExplain, &QToolButton::clicked, this,
            [this] { RunGuarded([this] { ExplainSql(); }); });
    connect(btnCopy, &QToolButton::clicked, this, [this] { CopySql(); });
    connect(btnExit, &QToolButton::clicked, this, &QWidget::close);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunGuarded([this] { ExplainSql(); }); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { updateActions(); });
    connect(cmbDBName, &QComboBox::activated, this, [this](int index) {
        RunGuarded([this, index] {
            // The window title and the subclass are updated only when ChooseComboSession reports
            // true.
            if (ChooseComboSession(cmbDBName, index, this))
                ObjectListChanged();
        });
    });

    // The placement is restored before the combo is filled. updateActions then starts with output,
    // explain and copy disabled, since the list is still empty.
    RestorePlacement(this, tracePlacement(m_settingsKey));
    FillSessionCombo(cmbDBName, this);
    updateActions();
}

void TfrmTraceWindow::setColumns(const QStringList &titles)
{
    m_list->setColumnCount(int(titles.size()));
    m_list->setHeaderLabels(titles);
    // The last column, which holds the SQL text, takes the remaining width.
    m_list->header()->setStretchLastSection(true);
}

QTreeWidgetItem *TfrmTraceWindow::addRow(const QStringList &texts)
{
    auto *item = new QTreeWidgetItem(m_list, texts);
    // The last column's full text becomes its tooltip, so a long statement can be read without
    // widening the column.
    item->setToolTip(m_list->columnCount() - 1, texts.value(m_list->columnCount() - 1));
    return item;
}

void TfrmTraceWindow::ObjectListChanged()
{
    SessionWindow *s = ObjectList();
    const QString text = s ? s->SessionText() : QString();
    setWindowTitle(m_caption + text);
    SetTaskCaption(text);
    // Lets the subclass react to the new session after the title and task caption show it.
    sessionChanged();
}

void TfrmTraceWindow::DBChange()
{
    // The window closes when RefreshSessionCombo fails.
    if (!RefreshSessionCombo(cmbDBName, this))
        close();
}

void TfrmTraceWindow::BeforeClose()
{
    SavePlacement(this, tracePlacement(m_settingsKey));
}

void TfrmTraceWindow::updateActions()
{
    // Output needs at least one row; explain and copy need a selected row.
    const bool rows = m_list->topLevelItemCount() > 0;
    const bool selected = !m_list->selectedItems().isEmpty();
    btnOutput->setEnabled(rows);
    btnExplain->setEnabled(selected);
    btnCopy->setEnabled(selected);
}

void TfrmTraceWindow::ShowTrace()
{
    if (!canShow())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard runs on every exit, including the early return and a thrown error: it restores the
    // cursor, updates the buttons and resets the main window's status.
    const auto restore = qScopeGuard([this] {
        QApplication::restoreOverrideCursor();
        updateActions();
        if (MainWindow())
            MainWindow()->ShowCount();
    });
    if (MainWindow())
        MainWindow()->ShowProgress(0, 0);
    // Cleared before the check so that an empty folder leaves an empty list rather than stale
    // rows.
    m_list->clear();
    const QString folder = qEnvironmentVariable("PDCLTPATH");
    // Any trace file at all is looked for first, so that the missing-file message can be told
    // apart from an empty result for the chosen time.
    if (TraceFilesSince(folder, QDateTime()).isEmpty()) {
        ShowMsg(NoTraceFileText(), mfOk | mfIconWarning);
        return;
    }
    const QDateTime limit(dtpFromDate->date(), dtpFromTime->time());
    // Reset before fill so that pressing Escape during the fill is seen as new.
    ResetEscape();
    fill(TraceFilesSince(folder, limit));
}

QString TfrmTraceWindow::SelectedSql() const
{
    const QList<QTreeWidgetItem *> items = m_list->selectedItems();
    // The list allows a single selection, so the first selected item is the only one. Its last
    // column holds the SQL.
    return items.isEmpty() ? QString() : items.first()->text(m_list->columnCount() - 1);
}

void TfrmTraceWindow::CopySql()
{
    const QString sql = SelectedSql();
    if (!sql.isEmpty())
        QGuiApplication::clipboard()->setText(sql);
}

void TfrmTraceWindow::ExplainSql()
{
    const QString sql = SelectedSql();
    if (sql.isEmpty() || !MainWindow())
        return;
    // The SQL window is opened for the session of the object list window and added to the main
    // window before the text is set and run.
    auto *form = TluForm::Create<TfrmSQL>(ObjectListWindow());
    MainWindow()->AddChild(form);
    form->show();
    form->Editor()->setText(sql);
    // The SQL window in explain mode changes nothing: a query is explained, a data change is
    // rolled back and anything else is refused (TfraExplan::BuildPlan).
    form->ExplainButton()->setChecked(true);
    form->actExecExecute();
}

void TfrmTraceWindow::exportToWorkbook()
{
    const QString path = WorkbookExportPath(MainWidget(), m_baseName);
    // An empty path means the user cancelled; nothing is written and no message is shown.
    if (path.isEmpty())
        return;
    ExportToWorkbook(path);
    ShowMsg(QStringLiteral("ファイルに出力しました。"));
}

void TfrmTraceWindow::ExportToWorkbook(const QString &path)
{
    platform::xlsx::Workbook book;
    platform::xlsx::Worksheet sheet = book.sheet(0);
    const int columns = m_list->columnCount();
    platform::xlsx::CellRow header;
    for (int c = 0; c < columns; ++c)
        header << platform::xlsx::CellValue::text(m_list->headerItem()->text(c));
    // Rows are numbered from 1: the headers go in row 1 and list row r goes in row r + 2.
    sheet.streamRow(1, header);
    for (int r = 0; r < m_list->topLevelItemCount(); ++r) {
        platform::xlsx::CellRow row;
        for (const QString &text : rowTexts(m_list->topLevelItem(r), columns))
            row << platform::xlsx::CellValue::text(text);
        sheet.streamRow(r + 2, row);
    }
    book.save(path);
}

void TfrmTraceWindow::ExportToClipboard()
{
    if (Option.PasteDialog) {
        QList<TluInputOption> options{
            {QStringLiteral("カンマ区切りにする(非チェック時はタブ区切り)"),
             Option.PasteColumn == 1}};
        if (ShowCheckMessage(QStringLiteral("結果をクリップボードにコピーしますか？"),
                             mfYesNo | mfIconQuestion, options) != mrYes)
            return;
        // The user's choice is stored back, so the next copy offers the same separator.
        Option.PasteColumn = options[0].Checked ? 1 : 0;
    }
    const QChar separator = Option.PasteColumn == 1 ? u',' : u'\t';
    QGuiApplication::clipboard()->clear();
    const int rows = m_list->topLevelItemCount();
    const int columns = m_list->columnCount();
    QString text;
    ResetEscape();
    // Escape stops the loop; the lines built so far are still put on the clipboard, each ending in
    // CRLF.
    for (int r = 0; r < rows && !EscapePressed(); ++r) {
        if (MainWindow())
            MainWindow()->ShowProgress(r, rows);
        text +=
            CsvLine(rowTexts(m_list->topLevelItem(r), columns), separator) + QStringLiteral("\r\n");
    }
    QGuiApplication::clipboard()->setText(text);
    ShowMsg(QStringLiteral("クリップボードに出力しました。"));
    if (MainWindow())
        MainWindow()->ShowCount();
}

void OpenTraceWindow(const QMetaObject &kind, TfrmTraceWindow *(*create)(QWidget *session))
{
    ShowSessionWindow(kind, create);
}
