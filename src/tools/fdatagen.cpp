/*
 * Builds a dialog that generates test rows for one table. On creation it loads the table's columns
 * into m_cols, one TColParams record per column. Each lstColumn row carries the index of its
 * record. Selecting a row copies that record into the editor controls (columnSelected), and each
 * edit writes back at once (storeControls); m_loading suppresses that write-back while controls
 * are being filled programmatically. On first show, saved settings can be read, or default rules
 * are applied. Exec and Test both validate and save the settings, then drive TDataGenRunner,
 * either on the table itself or on a temporary copy that is dropped afterwards; beginRun blocks
 * closing and a second run while one is under way.
 */
#include "tools/fdatagen.h"

#include "base/globals.h"
#include "base/luoption.h"
#include "base/luregistry.h"
#include "base/mainwindow.h"
#include "base/openers.h"
#include "catalogue/objectkinds.h"
#include "components/luforms.h"
#include "components/luplacement.h"
#include "components/lusub.h"
#include "editors/defwindow.h"
#include "session/dhirdb.h"
#include "session/sessionwork.h"
#include "components/checkmessage.h"
#include "sqlexec/rdata.h"
#include "tools/datagenrun.h"
#include "tools/datagensettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

const TluPlacement kPlacement{.Key = QStringLiteral("GUI\\DATAGENERATE"), .Size = {760, 560}};
// Number of rows a test run generates into the copy.
constexpr int kTestRows = 100;

// Columns of lstColumn; updateRowTexts rewrites only lcRule and lcDetail.
enum ListColumn { lcName = 0, lcType = 1, lcNotNull = 2, lcRule = 3, lcDetail = 4 };

// The whole trimmed text must parse as a number, otherwise 0 is returned. For example, "12.5"
// gives 12.5, while "12a" and "" give 0.
long double numberOf(const QLineEdit *edit)
{
    const QByteArray text = edit->text().trimmed().toLatin1();
    if (text.isEmpty())
        return 0;
    char *end = nullptr;
    const long double v = std::strtold(text.constData(), &end);
    return end && *end == '\0' ? v : 0;
}

QString numberText(long double v)
{
    // Zero is shown as an empty field, so a blank field and a stored 0 round-trip through numberOf
    // alike.
    return v == 0 ? QString() : DataGenFloatText(v);
}

// A count field shows the absolute value of a negative number.
QSpinBox *countBox(QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    // The range includes negatives so a typed minus sign is accepted; the handler then flips the
    // value, so -5 becomes 5.
    box->setRange(-999999999, 999999999);
    QObject::connect(box, &QSpinBox::valueChanged, box, [box](int v) {
        if (v < 0)
            box->setValue(-v);
    });
    return box;
}

// Picks the matching item; when there is none, the text is put in as edit text rather than as a
// new item.
void selectText(QComboBox *combo, const QString &text)
{
    const int i = combo->findText(text);
    if (i >= 0)
        combo->setCurrentIndex(i);
    else
        combo->setEditText(text);
}

} // namespace

TfrmDataGenerate::TfrmDataGenerate(SessionWindow *list, const QString &schema, const QString &table,
                                   QWidget *parent)
    : QDialog(parent)
    , m_list(list)
    , m_schema(schema)
    , m_table(table)
{
    setWindowTitle(QStringLiteral("データ生成ツール"));
    buildUi();
    RestorePlacement(this, kPlacement);
    cmbSchema->addItem(schema);
    txtName->setText(table);
    const QDate today = QDate::currentDate();
    dtpDateFrom->setDateTime(QDateTime(today, QTime(0, 0)));
    dtpDateTo->setDateTime(QDateTime(today, QTime(0, 0)));
    // m_loading stays true while the user lists are filled, so the currentTextChanged handlers do
    // not load tables early; fillMasterTables is then called once explicitly.
    m_loading = true;
    QStringList users;
    m_list->Session().GetUserList(users, false, false);
    cmbMasterSchema->addItems(users);
    cmbLinkOwner->addItems(users);
    selectText(cmbMasterSchema, schema);
    m_loading = false;
    fillMasterTables();
    loadColumns();
}

TfrmDataGenerate::~TfrmDataGenerate() = default;

void TfrmDataGenerate::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    auto *tools = new QHBoxLayout;
    btnExec = new QPushButton(QStringLiteral("実行(&E)"), this);
    btnTest = new QPushButton(QStringLiteral("テスト(&T)"), this);
    btnExit = new QPushButton(QStringLiteral("終了(&X)"), this);
    for (QPushButton *b : {btnExec, btnTest, btnExit}) {
        // autoDefault is off so Enter in a field does not press Exec or Test.
        b->setAutoDefault(false);
        tools->addWidget(b);
    }
    tools->addSpacing(12);
    tools->addWidget(new QLabel(QStringLiteral("スキーマ"), this));
    cmbSchema = new QComboBox(this);
    cmbSchema->setEnabled(false);
    tools->addWidget(cmbSchema);
    tools->addWidget(new QLabel(QStringLiteral("テーブル"), this));
    txtName = new QLineEdit(this);
    txtName->setReadOnly(true);
    tools->addWidget(txtName, 1);
    layout->addLayout(tools);

    auto *mode = new QGroupBox(this);
    auto *modeLayout = new QFormLayout(mode);
    rdoNormal = new QRadioButton(QStringLiteral("通常のデータ生成"), mode);
    rdoMaster = new QRadioButton(QStringLiteral("親テーブルのデータに従属するデータを作成"), mode);
    rdoNormal->setChecked(true);
    txtCount = countBox(mode);
    modeLayout->addRow(rdoNormal);
    modeLayout->addRow(QStringLiteral("作成件数"), txtCount);
    modeLayout->addRow(rdoMaster);
    auto *master = new QHBoxLayout;
    cmbMasterSchema = new QComboBox(mode);
    cmbMasterTable = new QComboBox(mode);
    master->addWidget(cmbMasterSchema);
    master->addWidget(cmbMasterTable, 1);
    modeLayout->addRow(QStringLiteral("親テーブル名"), master);
    auto *counts = new QHBoxLayout;
    txtCountFrom = countBox(mode);
    txtCountTo = countBox(mode);
    counts->addWidget(txtCountFrom);
    counts->addWidget(new QLabel(QStringLiteral("～"), mode));
    counts->addWidget(txtCountTo);
    counts->addStretch();
    modeLayout->addRow(QStringLiteral("親テーブル１件あたりの子テーブルの件数"), counts);
    layout->addWidget(mode);

    pagMain = new QTabWidget(this);
    layout->addWidget(pagMain, 1);

    // The page of the column settings.
    tabOption = new QWidget;
    auto *option = new QHBoxLayout(tabOption);
    lstColumn = new QTreeWidget(tabOption);
    lstColumn->setRootIsDecorated(false);
    lstColumn->setHeaderLabels({QStringLiteral("項目名"), QStringLiteral("データ型"),
                                QStringLiteral("NOT NULL"), QStringLiteral("設定方法"),
                                QStringLiteral("設定内容")});
    option->addWidget(lstColumn, 3);
    auto *edit = new QVBoxLayout;
    auto *ruleRow = new QFormLayout;
    cmbSetType = new QComboBox(tabOption);
    ruleRow->addRow(QStringLiteral("設定方法"), cmbSetType);
    txtNull = new QSpinBox(tabOption);
    txtNull->setRange(0, 100);
    ruleRow->addRow(QStringLiteral("NULL比率(%)"), txtNull);
    edit->addLayout(ruleRow);
    // One page per family of rules; showRule picks the page for the selected column's SetType.
    pagSetType = new QStackedWidget(tabOption);
    edit->addWidget(pagSetType, 1);
    option->addLayout(edit, 2);

    tabNone = new QWidget;
    pagSetType->addWidget(tabNone);

    tabNumber = new QWidget;
    auto *number = new QFormLayout(tabNumber);
    auto *range = new QHBoxLayout;
    txtNumFrom = new QLineEdit(tabNumber);
    txtNumTo = new QLineEdit(tabNumber);
    range->addWidget(txtNumFrom);
    range->addWidget(new QLabel(QStringLiteral("～"), tabNumber));
    range->addWidget(txtNumTo);
    number->addRow(QStringLiteral("範囲"), range);
    lblMarume = new QLabel(QStringLiteral("増分値"), tabNumber);
    txtMarume = new QLineEdit(tabNumber);
    number->addRow(lblMarume, txtMarume);
    chkZeros = new QCheckBox(QStringLiteral("全桁埋める ( 前ゼロを追加 )"), tabNumber);
    number->addRow(chkZeros);
    chkPrefix = new QCheckBox(QStringLiteral("接頭句をつける"), tabNumber);
    txtPrefix = new QLineEdit(tabNumber);
    number->addRow(chkPrefix, txtPrefix);
    pagSetType->addWidget(tabNumber);

    tabDate = new QWidget;
    auto *date = new QFormLayout(tabDate);
    cmbDateType = new QComboBox(tabDate);
    cmbDateType->addItems(DataGenDateTypeTexts());
    date->addRow(cmbDateType);
    auto *dates = new QHBoxLayout;
    dtpDateFrom = new QDateTimeEdit(tabDate);
    dtpDateTo = new QDateTimeEdit(tabDate);
    dates->addWidget(dtpDateFrom);
    dates->addWidget(dtpDateTo);
    date->addRow(QStringLiteral("範囲"), dates);
    pagSetType->addWidget(tabDate);

    tabString = new QWidget;
    auto *string = new QFormLayout(tabString);
    cmbStrType = new QComboBox(tabString);
    cmbStrType->addItems(DataGenStrTypeTexts());
    string->addRow(QStringLiteral("種類"), cmbStrType);
    lblStrDigit = new QLabel(QStringLiteral("最大桁数"), tabString);
    txtStrDigit = new QLineEdit(tabString);
    string->addRow(lblStrDigit, txtStrDigit);
    chkStrFull = new QCheckBox(QStringLiteral("全桁埋める"), tabString);
    string->addRow(chkStrFull);
    pagSetType->addWidget(tabString);

    tabChoice = new QWidget;
    auto *choice = new QVBoxLayout(tabChoice);
    choice->addWidget(
        new QLabel(QStringLiteral("項目にセットする値の一覧を作成して下さい。"), tabChoice));
    // The value list starts with a single empty row; the cellChanged handler below appends a row
    // whenever the last one gets text, so an empty row always remains for input.
    grdIn = new QTableWidget(1, 1, tabChoice);
    grdIn->horizontalHeader()->setStretchLastSection(true);
    grdIn->horizontalHeader()->hide();
    choice->addWidget(grdIn, 1);
    pagSetType->addWidget(tabChoice);

    tabFixed = new QWidget;
    auto *fixed = new QVBoxLayout(tabFixed);
    fixed->addWidget(
        new QLabel(QStringLiteral("固定値・SELECT文・FUNCTION名を入力して下さい。"), tabFixed));
    txtVariable = new QPlainTextEdit(tabFixed);
    fixed->addWidget(txtVariable, 1);
    pagSetType->addWidget(tabFixed);

    tabTemplate = new QWidget;
    auto *tmpl = new QFormLayout(tabTemplate);
    cmbTemplate1 = new QComboBox(tabTemplate);
    cmbTemplate2 = new QComboBox(tabTemplate);
    txtTemplateSep = new QLineEdit(tabTemplate);
    tmpl->addRow(QStringLiteral("テンプレート1"), cmbTemplate1);
    tmpl->addRow(QStringLiteral("テンプレート2"), cmbTemplate2);
    tmpl->addRow(QStringLiteral("区切り文字"), txtTemplateSep);
    pagSetType->addWidget(tabTemplate);

    tabLink = new QWidget;
    auto *link = new QFormLayout(tabLink);
    cmbLinkOwner = new QComboBox(tabLink);
    cmbLinkTable = new QComboBox(tabLink);
    cmbLinkColumn = new QComboBox(tabLink);
    link->addRow(QStringLiteral("スキーマ"), cmbLinkOwner);
    link->addRow(QStringLiteral("テーブル"), cmbLinkTable);
    link->addRow(QStringLiteral("列"), cmbLinkColumn);
    pagSetType->addWidget(tabLink);

    tabParent = new QWidget;
    auto *parentPage = new QFormLayout(tabParent);
    cmbColumn = new QComboBox(tabParent);
    parentPage->addRow(QStringLiteral("親テーブル列"), cmbColumn);
    pagSetType->addWidget(tabParent);

    pagMain->addTab(tabOption, QStringLiteral("オプション"));

    tabResult = new QWidget;
    auto *result = new QVBoxLayout(tabResult);
    txtLog = new QPlainTextEdit(tabResult);
    txtLog->setReadOnly(true);
    result->addWidget(txtLog);
    // The result tab holds the log (shown by Exec) and a data frame (shown by Test); only one is
    // visible at a time.
    fraData = new TfraData(tabResult);
    fraData->hide();
    result->addWidget(fraData);
    pagMain->addTab(tabResult, QStringLiteral(" 結果"));

    // Wraps a member function so that its exceptions are reported through RunGuarded instead of
    // leaving the slot.
    const auto guarded = [this](void (TfrmDataGenerate::*f)()) {
        return [this, f] { RunGuarded([this, f] { (this->*f)(); }); };
    };
    connect(btnExec, &QPushButton::clicked, this, guarded(&TfrmDataGenerate::btnExecClick));
    connect(btnTest, &QPushButton::clicked, this, guarded(&TfrmDataGenerate::btnTestClick));
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(rdoNormal, &QRadioButton::toggled, this, guarded(&TfrmDataGenerate::modeChanged));
    connect(cmbMasterSchema, &QComboBox::currentTextChanged, this,
            guarded(&TfrmDataGenerate::fillMasterTables));
    connect(cmbMasterTable, &QComboBox::currentTextChanged, this,
            guarded(&TfrmDataGenerate::fillParentColumns));
    connect(lstColumn, &QTreeWidget::currentItemChanged, this,
            guarded(&TfrmDataGenerate::columnSelected));
    // activated fires only on user choice, so refilling cmbSetType in columnSelected never calls
    // ruleChosen.
    connect(cmbSetType, &QComboBox::activated, this, guarded(&TfrmDataGenerate::ruleChosen));
    // Link combos refill the next level and store only outside loading, so columnSelected can set
    // them without overwriting the record.
    connect(cmbLinkOwner, &QComboBox::currentTextChanged, this, [this] {
        RunGuarded([this] {
            if (!m_loading) {
                fillLinkTables();
                storeControls();
            }
        });
    });
    connect(cmbLinkTable, &QComboBox::currentTextChanged, this, [this] {
        RunGuarded([this] {
            if (!m_loading) {
                fillLinkColumns();
                storeControls();
            }
        });
    });
    // A digit count of "0" is cleared while typing, so an empty field stands in for zero.
    connect(txtStrDigit, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (text == QLatin1StringView("0"))
            txtStrDigit->clear();
    });
    connect(grdIn, &QTableWidget::cellChanged, this, [this](int row, int) {
        if (row == grdIn->rowCount() - 1 && grdIn->item(row, 0) &&
            !grdIn->item(row, 0)->text().isEmpty())
            grdIn->insertRow(grdIn->rowCount());
        storeControls();
    });
    // Every other edit goes into the selected column's record at once.
    const auto store = [this] { storeControls(); };
    // Each edit stores into the selected record at once; storeControls itself ignores calls made
    // while m_loading is set.
    for (QLineEdit *e : {txtNumFrom, txtNumTo, txtMarume, txtPrefix, txtStrDigit, txtTemplateSep})
        connect(e, &QLineEdit::textChanged, this, store);
    for (QCheckBox *c : {chkZeros, chkPrefix, chkStrFull})
        connect(c, &QCheckBox::toggled, this, store);
    for (QComboBox *c :
         {cmbDateType, cmbStrType, cmbTemplate1, cmbTemplate2, cmbLinkColumn, cmbColumn})
        connect(c, &QComboBox::currentIndexChanged, this, store);
    connect(txtNull, &QSpinBox::valueChanged, this, store);
    connect(dtpDateFrom, &QDateTimeEdit::dateTimeChanged, this, store);
    connect(dtpDateTo, &QDateTimeEdit::dateTimeChanged, this, store);
    connect(txtVariable, &QPlainTextEdit::textChanged, this, store);
}

void TfrmDataGenerate::loadColumns()
{
    HiRDBSession &session = m_list->Session();
    m_cols.clear();
    {
        // The query returns seven fields per column, in the order DataGenColumnFromRow expects.
        TluSQLQuery &q = session.OpenSQLParams(DataGenColumnQuerySQL(), {m_schema, m_table});
        while (!q.Eof()) {
            m_cols.push_back(
                DataGenColumnFromRow({q.AsString(0), q.AsString(1), q.AsString(2), q.AsString(3),
                                      q.AsString(4), q.AsString(5), q.AsString(6)}));
            q.Next();
        }
        q.Close();
    }
    m_loading = true;
    lstColumn->clear();
    m_keyColumns.clear();
    for (int i = 0; i < int(m_cols.size()); ++i) {
        const TColParams &c = m_cols[size_t(i)];
        auto *item = new QTreeWidgetItem(lstColumn, {c.ColumnName, DataGenTypeText(c),
                                                     c.NotNull ? QStringLiteral("Y") : QString(),
                                                     QString(), QString()});
        // The tree row keeps its record's index, which current, SelectColumn and updateRowTexts
        // rely on rather than on row position.
        item->setData(0, Qt::UserRole, i);
        if (c.IsKey) {
            item->setIcon(0, style()->standardIcon(QStyle::SP_DialogApplyButton));
            m_keyColumns << c.ColumnName;
        }
    }
    m_uniqueColumns.clear();
    {
        // Collects the columns of the table's unique indexes; together with m_keyColumns these
        // decide keyOrUnique and unique.
        TluSQLQuery &q = session.OpenSQLParams(DataGenUniqueIndexSQL(), {m_schema, m_table});
        while (!q.Eof()) {
            m_uniqueColumns << q.AsString(0).trimmed();
            q.Next();
        }
        q.Close();
    }
    // Template names are appended to both template combos; this happens on every call of
    // loadColumns.
    const QStringList templates = DataGenTemplateNames();
    cmbTemplate1->addItems(templates);
    cmbTemplate2->addItems(templates);
    m_loading = false;
}

void TfrmDataGenerate::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FirstActivate runs after the dialog is visible, so its question appears over it; m_activated
    // makes it run only once.
    if (!m_activated)
        RunGuarded([this] { FirstActivate(); });
}

void TfrmDataGenerate::FirstActivate()
{
    if (m_activated)
        return;
    m_activated = true;
    bool loaded = false;
    const QString path = DataGenSettingsPath(m_table);
    if (QFileInfo::exists(path) && ShowMsg(QStringLiteral("前回の設定値を読み込みますか？"),
                                           mfYesNo | mfIconQuestion) == mrYes) {
        TDataGenSettings settings;
        // The job is preset from the current controls so fields the file lacks keep their present
        // values.
        settings.Job = job();
        // The callback runs once the parent table has been read. Counts are capped at the spin
        // boxes' maximum, and the master schema is set under m_loading so the tables load once, in
        // the order schema, then table, then parent columns.
        DataGenReadSettings(path, settings, m_cols, [this](const TDataGenJob &read) {
            m_loading = true;
            txtCount->setValue(int(std::min<qint64>(read.Count, 999999999)));
            txtCountFrom->setValue(int(std::min<qint64>(read.CountFrom, 999999999)));
            txtCountTo->setValue(int(std::min<qint64>(read.CountTo, 999999999)));
            selectText(cmbMasterSchema, read.MasterSchema);
            m_loading = false;
            fillMasterTables();
            selectText(cmbMasterTable, read.MasterTable);
            fillParentColumns();
        });
        // The mode radio is set only when the file held MODE.
        if (settings.ModeRead)
            (settings.Job.ParentMode ? rdoMaster : rdoNormal)->setChecked(true);
        // loaded is set whenever the user chose to read the file, so default rules are not applied
        // over what was read.
        loaded = true;
    }
    if (!loaded) {
        for (TColParams &c : m_cols)
            DataGenSetDefaultRule(c, keyOrUnique(c), now());
    }
    for (int i = int(m_cols.size()) - 1; i >= 0; --i)
        updateRowTexts(i);
    // modeChanged refreshes enablement and the offered rules; selecting the first row then shows
    // its settings through columnSelected.
    modeChanged();
    if (lstColumn->topLevelItemCount() > 0)
        lstColumn->setCurrentItem(lstColumn->topLevelItem(0));
}

void TfrmDataGenerate::done(int result)
{
    // Placement is saved on every close that goes through done, whether by accept or reject.
    SavePlacement(this, kPlacement);
    QDialog::done(result);
}

void TfrmDataGenerate::reject()
{
    // Escape and the Exit button both come through reject, which does nothing while a run is in
    // progress.
    if (!m_running)
        QDialog::reject();
}

void TfrmDataGenerate::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        ShowMsg(WorkRunningText(), mfOk | mfIconWarning);
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

std::shared_ptr<void> TfrmDataGenerate::beginRun()
{
    // A second run inside this one would commit under its Escape roll back.
    m_running = true;
    btnExec->setEnabled(false);
    btnTest->setEnabled(false);
    // The null pointer carries only the deleter, which re-enables the buttons when the last copy
    // goes. Callers keep the copy as a local, so this happens on both normal and exception exits.
    return std::shared_ptr<void>(nullptr, [this](void *) {
        m_running = false;
        btnExec->setEnabled(true);
        btnTest->setEnabled(true);
    });
}

bool TfrmDataGenerate::keyOrUnique(const TColParams &col) const
{
    return m_keyColumns.contains(col.ColumnName) || unique(col);
}

bool TfrmDataGenerate::unique(const TColParams &col) const
{
    return m_uniqueColumns.contains(col.ColumnName);
}

QDateTime TfrmDataGenerate::now() const
{
    // m_clock and m_random, when set, replace the real clock and the default random source.
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

TDataGenRandom &TfrmDataGenerate::random() const
{
    return m_random ? *m_random : DataGenDefaultRandom();
}

int TfrmDataGenerate::current() const
{
    QTreeWidgetItem *item = lstColumn->currentItem();
    // Returns -1 when no row is current; callers check for that before indexing m_cols.
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

void TfrmDataGenerate::SelectColumn(int index)
{
    for (int i = 0; i < lstColumn->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = lstColumn->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toInt() == index) {
            lstColumn->setCurrentItem(item);
            return;
        }
    }
}

QStringList TfrmDataGenerate::columnNames(const QString &schema, const QString &table)
{
    QStringList names;
    // With no schema or table, an empty list is returned and no query runs.
    if (schema.isEmpty() || table.isEmpty())
        return names;
    // Reuses the column query and keeps only its first field, trimmed.
    TluSQLQuery &q = m_list->Session().OpenSQLParams(DataGenColumnQuerySQL(), {schema, table});
    while (!q.Eof()) {
        names << q.AsString(0).trimmed();
        q.Next();
    }
    q.Close();
    return names;
}

void TfrmDataGenerate::fillMasterTables()
{
    // Does nothing while loading, so callers that set m_loading call it explicitly afterwards.
    if (m_loading)
        return;
    QStringList tables;
    if (!cmbMasterSchema->currentText().isEmpty())
        m_list->Session().GetObjectNames(tables, cmbMasterSchema->currentText(),
                                         NameOfKind(okTable));
    m_loading = true;
    const QString keep = cmbMasterTable->currentText();
    cmbMasterTable->clear();
    cmbMasterTable->addItems(tables);
    // The previous table is kept if it is still listed; findText gives -1 otherwise, which leaves
    // nothing selected.
    cmbMasterTable->setCurrentIndex(cmbMasterTable->findText(keep));
    // m_loading kept table changes from calling fillParentColumns during the refill, so it runs
    // only once, here.
    m_loading = false;
    fillParentColumns();
}

void TfrmDataGenerate::fillParentColumns()
{
    if (m_loading)
        return;
    const bool was = m_loading;
    m_loading = true;
    // While refilling, m_loading stops the cmbColumn change from storing an arbitrary column into
    // the selected record; the record's own parent column is reselected afterwards.
    cmbColumn->clear();
    cmbColumn->addItems(columnNames(cmbMasterSchema->currentText(), cmbMasterTable->currentText()));
    m_loading = was;
    if (current() >= 0 && m_cols[size_t(current())].SetType == dgParent)
        selectText(cmbColumn, m_cols[size_t(current())].LinkColumn);
}

void TfrmDataGenerate::fillLinkTables()
{
    QStringList tables, views;
    const QString owner = cmbLinkOwner->currentText();
    if (!owner.isEmpty()) {
        m_list->Session().GetObjectNames(tables, owner, NameOfKind(okTable));
        m_list->Session().GetObjectNames(views, owner, NameOfKind(okView));
    }
    // The previous m_loading value is restored rather than cleared, because columnSelected calls
    // this while it is still loading.
    const bool was = m_loading;
    m_loading = true;
    const QString keep = cmbLinkTable->currentText();
    cmbLinkTable->clear();
    // Tables come first, then views, both from the owner chosen on the link page.
    cmbLinkTable->addItems(tables + views);
    cmbLinkTable->setCurrentIndex(cmbLinkTable->findText(keep));
    m_loading = was;
    fillLinkColumns();
}

void TfrmDataGenerate::fillLinkColumns()
{
    const bool was = m_loading;
    m_loading = true;
    const QString keep = cmbLinkColumn->currentText();
    cmbLinkColumn->clear();
    cmbLinkColumn->addItems(columnNames(cmbLinkOwner->currentText(), cmbLinkTable->currentText()));
    cmbLinkColumn->setCurrentIndex(cmbLinkColumn->findText(keep));
    m_loading = was;
}

void TfrmDataGenerate::columnSelected()
{
    const int index = current();
    if (index < 0)
        return;
    const TColParams &col = m_cols[size_t(index)];
    // All controls are filled under m_loading so the store handlers do not write half-filled
    // values back into the record.
    m_loading = true;
    cmbSetType->clear();
    const QStringList texts = DataGenRuleTexts();
    // The offered rules depend on whether the column is key or unique and on parent mode. Item
    // data holds the rule id, so findData gives -1 when the stored rule is not offered.
    for (int rule : DataGenOfferedRules(col, keyOrUnique(col), rdoMaster->isChecked()))
        cmbSetType->addItem(texts[rule], rule);
    cmbSetType->setCurrentIndex(cmbSetType->findData(col.SetType));
    txtNull->setValue(col.NullPar);
    txtNumFrom->setText(numberText(col.NumFrom));
    txtNumTo->setText(numberText(col.NumTo));
    txtMarume->setText(numberText(col.Marume));
    chkPrefix->setChecked(col.FlgPrefix);
    txtPrefix->setText(col.StrPrefix);
    // Both check boxes show the single StrFull flag; each is ticked only under its own rule.
    chkZeros->setChecked(col.SetType == dgSequence && col.StrFull);
    chkStrFull->setChecked(col.SetType == dgRandomString && col.StrFull);
    cmbStrType->setCurrentIndex(std::max(col.StrType, 0));
    txtStrDigit->setText(col.StrDigit);
    cmbDateType->setCurrentIndex(col.DateType);
    const bool time = col.DataType.trimmed().toUpper() == QLatin1StringView("TIME");
    for (QDateTimeEdit *e : {dtpDateFrom, dtpDateTo})
        e->setDisplayFormat(time ? QStringLiteral("HH:mm:ss") : QStringLiteral("yyyy/MM/dd"));
    // Invalid dates leave the editors as they are, showing the previously selected column's dates.
    if (col.DateFrom.isValid())
        dtpDateFrom->setDateTime(col.DateFrom);
    if (col.DateTo.isValid())
        dtpDateTo->setDateTime(col.DateTo);
    grdIn->clearContents();
    // Value rows plus one trailing empty row for input.
    grdIn->setRowCount(int(col.SetType == dgChoice ? col.Variable.size() : 0) + 1);
    if (col.SetType == dgChoice)
        for (int r = 0; r < col.Variable.size(); ++r)
            grdIn->setItem(r, 0, new QTableWidgetItem(col.Variable[r]));
    txtVariable->setPlainText(col.SetType == dgFixed ? col.Variable.join(u'\n') : QString());
    selectText(cmbTemplate1, col.Temp1);
    selectText(cmbTemplate2, col.Temp2);
    txtTemplateSep->setText(col.TempSep);
    // Link combos are filled in dependency order, so each level lists the entries of the one above
    // before its saved value is selected.
    if (col.SetType == dgLink) {
        selectText(cmbLinkOwner, col.LinkOwner);
        fillLinkTables();
        selectText(cmbLinkTable, col.LinkTable);
        fillLinkColumns();
        selectText(cmbLinkColumn, col.LinkColumn);
    }
    if (col.SetType == dgParent)
        selectText(cmbColumn, col.LinkColumn);
    showRule(col);
    m_loading = false;
    // updateNullEnabled runs after m_loading is cleared.
    updateNullEnabled();
}

void TfrmDataGenerate::showRule(const TColParams &col)
{
    const bool numeric = DataGenIsNumericType(col.DataType);
    switch (col.SetType) {
    case dgSequence:
    case dgRandomNumber:
        pagSetType->setCurrentWidget(tabNumber);
        // The upper bound is used only by random numbers. The increment field doubles as the
        // rounding unit, and zero padding is offered only for non-numeric column types.
        txtNumTo->setEnabled(col.SetType == dgRandomNumber);
        lblMarume->setText(col.SetType == dgSequence ? QStringLiteral("増分値")
                                                     : QStringLiteral("丸め単位"));
        chkZeros->setEnabled(!numeric);
        break;
    case dgDateSequence:
    case dgRandomDate:
        pagSetType->setCurrentWidget(tabDate);
        // The end date is shown only for random dates, and the date type can be chosen only for
        // TIMESTAMP columns.
        dtpDateTo->setVisible(col.SetType == dgRandomDate);
        cmbDateType->setEnabled(col.DataType.trimmed().toUpper() == QLatin1StringView("TIMESTAMP"));
        break;
    case dgRandomString: {
        pagSetType->setCurrentWidget(tabString);
        // The digit count is shown only for string types up to dgsFullWidth, and is disabled when
        // every digit is filled.
        const bool digits = cmbStrType->currentIndex() <= dgsFullWidth;
        lblStrDigit->setVisible(digits);
        txtStrDigit->setVisible(digits);
        txtStrDigit->setEnabled(!chkStrFull->isChecked());
        break;
    }
    case dgChoice:
        pagSetType->setCurrentWidget(tabChoice);
        break;
    case dgFixed:
        pagSetType->setCurrentWidget(tabFixed);
        break;
    case dgTemplate:
        pagSetType->setCurrentWidget(tabTemplate);
        break;
    case dgLink:
        pagSetType->setCurrentWidget(tabLink);
        break;
    case dgParent:
        pagSetType->setCurrentWidget(tabParent);
        break;
    // dgNone and any other rule without a page show the empty page.
    default:
        pagSetType->setCurrentWidget(tabNone);
        break;
    }
}

void TfrmDataGenerate::ruleChosen()
{
    const int index = current();
    if (index < 0 || m_loading)
        return;
    TColParams &col = m_cols[size_t(index)];
    // SetType is stored first, and the defaults for the new rule are set under m_loading.
    col.SetType = cmbSetType->currentData().toInt();
    m_loading = true;
    if (col.SetType == dgNone || col.SetType == dgFixed)
        txtNull->setValue(0);
    if (col.SetType == dgDateSequence)
        cmbDateType->setCurrentIndex(1);
    if (col.SetType == dgSequence)
        chkZeros->setChecked(col.StrFull);
    if (col.SetType == dgRandomString)
        chkStrFull->setChecked(col.StrFull);
    if (col.SetType == dgLink && cmbLinkOwner->currentText().isEmpty())
        selectText(cmbLinkOwner, m_schema);
    if (col.SetType == dgLink && cmbLinkTable->count() == 0)
        fillLinkTables();
    m_loading = false;
    // showRule runs before storeControls because storeControls reads chkZeros->isEnabled(), which
    // showRule sets.
    showRule(col);
    storeControls();
    updateNullEnabled();
}

void TfrmDataGenerate::updateNullEnabled()
{
    const int index = current();
    txtNull->setEnabled(index >= 0 && DataGenNullRatioEditable(m_cols[size_t(index)],
                                                               unique(m_cols[size_t(index)])));
}

void TfrmDataGenerate::storeControls()
{
    const int index = current();
    if (index < 0 || m_loading)
        return;
    TColParams &c = m_cols[size_t(index)];
    // Rules none and fixed never produce NULLs, so their ratio is forced to 0.
    c.NullPar = (c.SetType == dgNone || c.SetType == dgFixed) ? 0 : txtNull->value();
    // Only the fields of the current rule are written; the fields of other rules keep their stored
    // values.
    switch (c.SetType) {
    case dgSequence:
    case dgRandomNumber:
        c.NumFrom = numberOf(txtNumFrom);
        c.NumTo = numberOf(txtNumTo);
        c.Marume = numberOf(txtMarume);
        c.FlgPrefix = chkPrefix->isChecked();
        c.StrPrefix = txtPrefix->text();
        if (c.SetType == dgSequence)
            c.StrFull = chkZeros->isEnabled() && chkZeros->isChecked();
        break;
    case dgDateSequence:
    case dgRandomDate:
        // A date type is kept only for TIMESTAMP columns, otherwise 0.
        c.DateType = c.DataType.trimmed().toUpper() == QLatin1StringView("TIMESTAMP")
                         ? cmbDateType->currentIndex()
                         : 0;
        c.DateFrom = dtpDateFrom->dateTime();
        c.DateTo = dtpDateTo->dateTime();
        break;
    case dgRandomString:
        c.StrType = cmbStrType->currentIndex();
        c.StrFull = chkStrFull->isChecked();
        c.StrDigit = txtStrDigit->text();
        // showRule runs again so the digit field follows the chosen string type and the fill-all
        // flag.
        showRule(c);
        break;
    case dgChoice: {
        QStringList values;
        for (int r = 0; r < grdIn->rowCount(); ++r)
            values << (grdIn->item(r, 0) ? grdIn->item(r, 0)->text() : QString());
        // Trailing empty rows are dropped but inner ones kept. For example, the rows "A", "", "B",
        // "" store A, "", B.
        while (!values.isEmpty() && values.last().isEmpty())
            values.removeLast();
        c.Variable = values;
        break;
    }
    case dgFixed: {
        const QString text = txtVariable->toPlainText();
        // Each line of the text is one value; an empty text stores no values.
        c.Variable = text.isEmpty() ? QStringList() : text.split(u'\n');
        break;
    }
    case dgTemplate:
        c.Temp1 = cmbTemplate1->currentText();
        c.Temp2 = cmbTemplate2->currentText();
        c.TempSep = txtTemplateSep->text();
        break;
    case dgLink:
        c.LinkOwner = cmbLinkOwner->currentText();
        c.LinkTable = cmbLinkTable->currentText();
        c.LinkColumn = cmbLinkColumn->currentText();
        break;
    case dgParent:
        c.LinkColumn = cmbColumn->currentText();
        break;
    default:
        break;
    }
    updateRowTexts(index);
}

void TfrmDataGenerate::updateRowTexts(int index)
{
    for (int i = 0; i < lstColumn->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = lstColumn->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toInt() != index)
            continue;
        const TColParams &c = m_cols[size_t(index)];
        item->setText(lcRule,
                      c.SetType == dgNone ? QString() : DataGenRuleTexts().value(c.SetType));
        item->setText(lcDetail, DataGenDetailText(c));
    }
}

void TfrmDataGenerate::modeChanged()
{
    const bool normal = rdoNormal->isChecked();
    txtCount->setEnabled(normal);
    for (QWidget *w :
         {static_cast<QWidget *>(cmbMasterSchema), static_cast<QWidget *>(cmbMasterTable),
          static_cast<QWidget *>(txtCountFrom), static_cast<QWidget *>(txtCountTo)})
        w->setEnabled(!normal);
    // Normal mode has no parent table, so parent rules are reset to none; columnSelected then
    // offers the rules for the new mode.
    if (normal) {
        for (int i = 0; i < int(m_cols.size()); ++i) {
            if (m_cols[size_t(i)].SetType == dgParent) {
                m_cols[size_t(i)].SetType = dgNone;
                updateRowTexts(i);
            }
        }
    }
    columnSelected();
}

TDataGenJob TfrmDataGenerate::job() const
{
    TDataGenJob j;
    j.ParentMode = rdoMaster->isChecked();
    j.Count = txtCount->value();
    j.MasterSchema = cmbMasterSchema->currentText();
    j.MasterTable = cmbMasterTable->currentText();
    j.CountFrom = txtCountFrom->value();
    j.CountTo = txtCountTo->value();
    return j;
}

bool TfrmDataGenerate::validate()
{
    const TDataGenCheck check = DataGenValidate(job(), m_cols);
    // The check converts to true when the job and columns are valid. Otherwise its message is
    // shown and, when it names a column, the option page and that column are selected.
    if (check)
        return true;
    ShowMsg(check.Message, mfOk | mfIconWarning);
    if (check.Column >= 0) {
        pagMain->setCurrentWidget(tabOption);
        SelectColumn(check.Column);
        lstColumn->setFocus();
    }
    return false;
}

void TfrmDataGenerate::saveSettings()
{
    QString error;
    // Failure throws ELuError with the reason; RunGuarded reports it and the run never starts.
    if (!DataGenSaveSettings(m_table, job(), m_cols, &error))
        throw ELuError(error);
}

void TfrmDataGenerate::log(const QString &line)
{
    txtLog->appendPlainText(line);
}

void TfrmDataGenerate::btnExecClick()
{
    if (RefuseRunUnderWork(&m_list->Session(), this))
        return;
    // Stores the current controls once more before validating, so the run uses exactly what is on
    // screen.
    storeControls();
    if (!validate())
        return;
    if (ShowMsg(QStringLiteral("データを生成します。よろしいですか？"), mfYesNo | mfIconQuestion) !=
        mrYes)
        return;
    saveSettings();
    pagMain->setCurrentWidget(tabResult);
    fraData->hide();
    txtLog->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // From here until return, the buttons are disabled and closing is refused; the session counts
    // as busy for the same span.
    const auto running = beginRun();
    const SessionWorkScope work(&m_list->Session(), this);
    const TDataGenJob j = job();
    // The log is cleared only in normal mode; parent mode appends to the previous log.
    if (!j.ParentMode)
        txtLog->clear();
    HiRDBSession &session = m_list->Session();
    TDataGenRunner runner(session, m_cols, random());
    try {
        log(QStringLiteral("SQL 文の生成中..."));
        runner.Prepare(DataGenTarget(m_schema, m_table));
        log(QStringLiteral("データ生成開始"));
        if (MainWindow())
            MainWindow()->ShowProgress(0, 0);
        ResetEscape();
        TDataGenHooks hooks;
        hooks.Escape = [] { return EscapePressed(); };
        hooks.Log = [this](const QString &line) { log(line); };
        // Asked after a failed row. The tick box sets ignoreLater so the runner stops asking, and
        // the answer decides whether generation goes on.
        hooks.AskContinue = [](bool &ignoreLater) {
            QList<TluInputOption> options{{QStringLiteral("以降のエラーを無視する"), false}};
            const int answer = ShowCheckMessage(
                QStringLiteral("データ生成中にエラーが発生しました。\r\n処理を継続しますか？"),
                mfYesNo | mfIconWarning, options);
            ignoreLater = options.value(0).Checked;
            return answer == mrYes;
        };
        runner.Run(j, Option.DataGenCommit, hooks);
    } catch (...) {
        runner.Close();
        if (MainWindow())
            MainWindow()->ShowCount();
        QApplication::restoreOverrideCursor();
        throw;
    }
    runner.Close();
    if (MainWindow())
        MainWindow()->ShowCount();
    QApplication::restoreOverrideCursor();
}

void TfrmDataGenerate::btnTestClick()
{
    if (RefuseRunUnderWork(&m_list->Session(), this))
        return;
    storeControls();
    if (!validate())
        return;
    if (ShowMsg(
            QStringLiteral("データ生成のテストを行い、生成されるデータを表示します。\r\n(実際にテー"
                           "ブルにはデータは生成されません。)よろしいですか？"),
            mfYesNo | mfIconQuestion) != mrYes)
        return;
    saveSettings();
    txtLog->hide();
    fraData->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto running = beginRun();
    const SessionWorkScope work(&m_list->Session(), this);
    HiRDBSession &session = m_list->Session();
    const TDataGenJob j = job();
    // The copy of the table is named using now(), and the test fills only this copy.
    TDataGenTestCopy copy(session, m_schema, m_table, now());
    bool shown = false;
    try {
        copy.Create();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        ShowCurrentException();
        ShowMsg(QStringLiteral("エラーが発生しました。\r\nテーブルの複製に失敗しました。"),
                mfOk | mfIconError);
        copy.Drop();
        return;
    }
    {
        TDataGenRunner runner(session, m_cols, random());
        try {
            runner.Prepare(copy.Qualified());
            if (j.ParentMode) {
                if (MainWindow())
                    MainWindow()->ShowProgress(0, 0);
                ResetEscape();
                try {
                    // Only the parent-mode test has an Escape hook, and its std::exception errors
                    // are shown without rethrowing; other exceptions reach the outer catch.
                    runner.RunTest(j, kTestRows, {[] { return EscapePressed(); }, {}, {}});
                } catch (const std::exception &e) {
                    // The parent-mode test shows its error and ends quietly.
                    runner.Close();
                    if (MainWindow())
                        MainWindow()->ShowCount();
                    QApplication::restoreOverrideCursor();
                    ShowMsg(QString::fromUtf8(e.what()), mfOk);
                    copy.Drop();
                    return;
                }
                if (MainWindow())
                    MainWindow()->ShowCount();
            } else {
                runner.RunTest(j, kTestRows, {});
            }
            runner.Close();
            fraData->SetSession(&session);
            fraData->SetUpdateMode(false);
            // The copy is shown read-only in the data frame.
            fraData->OpenSQL(QStringLiteral("SELECT * FROM ") + copy.Qualified());
            // Every row is read before the copy goes.
            fraData->FetchAll();
            fraData->SetUpdateMode(false);
            shown = true;
        } catch (...) {
            runner.Close();
            QApplication::restoreOverrideCursor();
            copy.Drop();
            throw;
        }
    }
    copy.Drop();
    QApplication::restoreOverrideCursor();
    // The result tab is shown only when the copy's rows were displayed.
    if (shown)
        pagMain->setCurrentWidget(tabResult);
}

void InstallDataGenerator()
{
    // Opens the dialog modally for the form's session window; a form without one opens nothing.
    SetDataGeneratorOpener([](TluForm *form, const QString &schema, const QString &name) {
        auto *list = form->ObjectList();
        if (!list)
            return;
        TfrmDataGenerate dialog(list, schema, name, MainWidget() ? MainWidget() : form);
        dialog.exec();
    });
}
