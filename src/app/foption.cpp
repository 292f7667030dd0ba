/*
 * Shows the option dialog: eight tab pages of controls, each bound to a field of the global Option
 * (or Option.Format) through a member pointer. Every binding helper pushes a fill closure (Option
 * to control) into m_fill and an apply closure (control to Option) into m_apply, so Fill and Apply
 * just run those lists in the order the pages were built. accept runs CheckValues first and calls
 * Apply only when it passes, so a rejected or cancelled dialog leaves Option unchanged. The format
 * radios and indent field feed FormatValues, which drives a live SQL preview without touching the
 * stored settings. ShowOptionDialog builds the dialog, fills it, runs it modally and, on OK, asks
 * the main window to apply the new options.
 */
#include "app/foption.h"

#include "app/optionhost.h"
#include "base/globals.h"
#include "base/mainwindow.h"
#include "base/optionrules.h"
#include "components/luhelp.h"
#include "components/luimages.h"
#include "components/lumemo.h"
#include "components/lusub.h"
#include "platform/fonts.h"
#include "sqltext/sqlformat.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The main window as the dialog needs it; null when none is registered.
OptionHost *optionHost()
{
    // dynamic_cast yields null when the registered main window does not implement OptionHost; the
    // shortcut page and ShowOptionDialog both test for that before use.
    return dynamic_cast<OptionHost *>(MainWindow());
}

const QString kCaption = QStringLiteral("オプション");
const QString kFolderPrompt = QStringLiteral("出力先を選択して下さい。");
const QString kTempFolderPrompt = QStringLiteral("作業ファイル作成先を選択して下さい。");
const QString kFontSample = QStringLiteral("ABCxzy\r\nあいう亜井宇");
const QString kFormatSample = QStringLiteral(
    "/* 表示サンプル */\r\nBEGIN SELECT S01.COL01, S01.COL02 FROM SAMPLE01 S01, SMAPLE02 S02 "
    "WHERE S01.COL01 = S02.COL1 AND S01.COL2 IS NOT NULL GROUP BY COL1 HAVING COL1 > 1 AND COL2 "
    "IS NOT NULL ORDER BY COL1, COL2 DESC; END;");
const QString kExcelFilter =
    QStringLiteral("Excelファイル(*.xlsx);;すべてのファイル(*.*)");

// The shortcut tree: six groups of main-window actions (names as in "SHORTCUT").
const struct
{
    // UTF-8 caption of the group, shown as a top-level item of the shortcut tree.
    const char *caption;
    // Action names, kept in each child item's UserRole data and used as the keys written into
    // Option.Shortcuts on apply.
    QList<const char *> actions;
} kShortcutGroups[] = {
    {"ファイルメニュー", {"DBCommit", "DBRollback", "DBLogon", "DBLogoff", "FileExit"}},
    {"編集メニュー",
     {"EditUndo", "EditRedo", "EditCut", "EditCopy", "EditPaste", "EditDelete", "EditSelectAll",
      "EditSelectMode", "EditFind", "EditFindNext", "EditFindPrev", "EditReplace", "EditJump",
      "EditFormat", "EditUpperCase", "EditLowerCase", "EditIndentF", "EditIndentR",
      "EditMacroSave", "EditMacroExec", "EditOpen"}},
    {"オブジェクトリストメニュー",
     {"ObjectNew", "ObjectOpen", "ObjectOpenDefine", "ObjectOpenSource", "ObjectOpenData",
      "ObjectOpenDataTop", "ObjectExec", "ObjectScript", "ObjectPrint", "ObjectCross",
      "ObjectMatrix", "ObjectGrant", "ObjectAnalyze", "ObjectDelete", "ObjectGrep"}},
    {"表示メニュー", {"ViewSQL", "ViewScript", "ViewTemplate", "ViewSQLCatch", "ViewSQLCRUD"}},
    {"管理メニュー",
     {"AdminUser", "AdminStorage", "AdminSession", "AdminLock", "AdminDatabase", "AdminLoader",
      "AdminExport", "AdminImport"}},
    {"ツールメニュー",
     {"ToolCommandSetup", "ToolReportSetup", "ViewComp", "ToolIndexAdviser", "ToolOption",
      "ToolEditorOption", "ToolScriptOption"}},
};

// Each page is a plain widget inside a resizable scroll area, so long pages scroll instead of
// stretching the dialog; the page's QVBoxLayout is what addRow later reaches through
// page->layout().
QWidget *addPage(QTabWidget *tabs, const char *caption)
{
    auto *scroll = new QScrollArea(tabs);
    scroll->setWidgetResizable(true);
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setAlignment(Qt::AlignTop);
    scroll->setWidget(page);
    tabs->addTab(scroll, QString::fromUtf8(caption));
    return page;
}

// The page must already have a layout; the group boxes below set one with setLayout before any row
// is added to them.
void addRow(QWidget *page, QWidget *widget)
{
    page->layout()->addWidget(widget);
}

// Reparents field and the optional extra into one horizontal row of label, field, extra and a
// trailing stretch. It returns the row so font() can insert its font combo at position 0, ahead of
// the label.
QWidget *labelled(QWidget *page, const QString &caption, QWidget *field, QWidget *extra = nullptr)
{
    auto *row = new QWidget(page);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new QLabel(caption, row));
    field->setParent(row);
    h->addWidget(field);
    if (extra) {
        extra->setParent(row);
        h->addWidget(extra);
    }
    h->addStretch();
    addRow(page, row);
    return row;
}

} // namespace

// Adds the OK, cancel and help buttons; help opens helpTopic, and AddHelpKey also registers the
// topic on the dialog itself.
void AddOptionButtons(QDialog *dialog, QBoxLayout *layout, const QString &helpTopic)
{
    auto *buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    buttons->addButton(QStringLiteral("ヘルプ"), QDialogButtonBox::HelpRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::helpRequested, dialog,
                     [helpTopic] { ShowHelpTopic(helpTopic); });
    AddHelpKey(dialog, helpTopic);
    layout->addWidget(buttons);
}

// Pages are built in tab order, and each builder appends its closures to m_fill and m_apply, so
// their run order follows this sequence.
TfrmOption::TfrmOption(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmOption"));
    setWindowTitle(kCaption);
    auto *layout = new QVBoxLayout(this);
    pagOption = new QTabWidget(this);
    pagOption->setObjectName(QStringLiteral("pagOption"));
    layout->addWidget(pagOption);
    buildObjectListPage();
    buildDefinitionPage();
    buildSqlPage();
    buildDataPage();
    buildFormatPage();
    buildKeysPage();
    buildOutputPage();
    buildDetailPage();
    AddOptionButtons(this, layout, QStringLiteral("option"));
    resize(620, 560);
}

TfrmOption::~TfrmOption() = default;

// Binds a checkbox to a bool member. For example, &TluOption::TreeData makes Fill check the box
// from Option.TreeData and Apply write the box state back.
QCheckBox *TfrmOption::check(QWidget *page, const char *caption, bool TluOption::*setting)
{
    auto *box = new QCheckBox(QString::fromUtf8(caption), page);
    addRow(page, box);
    m_fill.push_back([box, setting] { box->setChecked(Option.*setting); });
    m_apply.push_back([box, setting] { Option.*setting = box->isChecked(); });
    return box;
}

namespace {

// Button ids are the item indexes 0..n-1, so checkedId maps straight to the stored value; it is -1
// while nothing is checked.
QButtonGroup *radioGroup(QWidget *page, const char *caption, const QStringList &items)
{
    auto *box = new QGroupBox(QString::fromUtf8(caption), page);
    auto *h = new QHBoxLayout(box);
    auto *group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], box);
        group->addButton(b, i);
        h->addWidget(b);
    }
    h->addStretch();
    addRow(page, box);
    return group;
}

// A stored value with no matching button, such as 5 in a two-item group, falls back to checking
// the first button.
void checkRadio(QButtonGroup *group, int index)
{
    if (QAbstractButton *b = group->button(index))
        b->setChecked(true);
    else if (QAbstractButton *first = group->button(0))
        first->setChecked(true);
}

} // namespace

// Apply clamps an unchecked group's -1 to 0 with qMax.
QButtonGroup *TfrmOption::radios(QWidget *page, const char *caption, const QStringList &items,
                                 int TluOption::*setting)
{
    QButtonGroup *group = radioGroup(page, caption, items);
    m_fill.push_back([group, setting] { checkRadio(group, Option.*setting); });
    m_apply.push_back([group, setting] { Option.*setting = qMax(0, group->checkedId()); });
    return group;
}

// Also records the group and its member in m_formatGroups so FormatValues can read unsaved
// choices. A click on any button refreshes the preview.
QButtonGroup *TfrmOption::formatRadios(QWidget *page, const char *caption,
                                       const QStringList &items, int TluFormatOption::*setting)
{
    QButtonGroup *group = radioGroup(page, caption, items);
    m_fill.push_back([group, setting] { checkRadio(group, Option.Format.*setting); });
    m_apply.push_back([group, setting] { Option.Format.*setting = qMax(0, group->checkedId()); });
    connect(group, &QButtonGroup::idClicked, this, [this] { updatePreview(); });
    m_formatGroups.emplace_back(group, setting);
    return group;
}

// The edit is not placed on the page; callers put it in a row with labelled. Its name is
// registered in m_fields for CheckValues. shift is added for display and subtracted on apply:
// ExcelTop uses 1, so a stored 0 shows as "1" and a typed "5" stores 4. Text that toInt cannot
// parse becomes 0 before the shift.
QLineEdit *TfrmOption::number(QWidget *page, const char *name, int TluOption::*setting, int shift)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QString::fromUtf8(name));
    edit->setMaximumWidth(80);
    m_fields.insert(QString::fromLatin1(name), edit);
    m_fill.push_back([edit, setting, shift] { edit->setText(QString::number(Option.*setting + shift)); });
    m_apply.push_back([edit, setting, shift] { Option.*setting = edit->text().trimmed().toInt() - shift; });
    return edit;
}

// A plain string binding; the caller places the edit and can add a browse button.
QLineEdit *TfrmOption::text(QWidget *page, const char *name, QString TluOption::*setting)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QString::fromUtf8(name));
    m_fill.push_back([edit, setting] { edit->setText(Option.*setting); });
    m_apply.push_back([edit, setting] { Option.*setting = edit->text(); });
    return edit;
}

// Pushes no apply closure; the edit and member go into m_folders instead, and Apply normalises
// them against the defaults. The browse dialog starts at the current text, and a cancelled choice
// (empty result) leaves the text as it is.
QLineEdit *TfrmOption::folder(QWidget *page, const char *name, QString TluOption::*setting,
                              const QString &prompt)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QString::fromUtf8(name));
    edit->setMinimumWidth(300);
    auto *button = new QToolButton;
    button->setText(QStringLiteral("..."));
    connect(button, &QToolButton::clicked, this, [this, edit, prompt] {
        const QString dir = QFileDialog::getExistingDirectory(this, prompt, edit->text());
        if (!dir.isEmpty())
            edit->setText(dir);
    });
    m_fill.push_back([edit, setting] { edit->setText(Option.*setting); });
    m_folders.emplace_back(edit, setting);
    labelled(page, QString::fromUtf8(name), edit, button);
    return edit;
}

// The size field is a number() field registered under name (e.g. "DataFontSize"), so CheckValues
// can validate it, and its own closures store the size. The font combo is inserted at the front of
// the size row.
QFontComboBox *TfrmOption::font(QWidget *page, const char *name, QString TluOption::*nameSetting,
                                int TluOption::*sizeSetting)
{
    auto *fonts = new QFontComboBox;
    QLineEdit *size = number(page, name, sizeSetting);
    auto *sample = new QLabel(kFontSample);
    sample->setFrameShape(QFrame::Box);
    auto *row = labelled(page, QStringLiteral("サイズ(pt)"), size, sample);
    static_cast<QHBoxLayout *>(row->layout())->insertWidget(0, fonts);
    // The sample uses the typed size, or 10 pt when the text is not a positive integer, and is
    // forced to fixed pitch.
    auto showSample = [fonts, size, sample] {
        QFont f = fonts->currentFont();
        bool ok = false;
        const int pt = size->text().trimmed().toInt(&ok);
        f.setPointSize(ok && pt > 0 ? pt : 10);
        f.setFixedPitch(true);
        sample->setFont(f);
    };
    connect(fonts, &QFontComboBox::currentFontChanged, this, showSample);
    // When the size is left empty on finishing an edit, it is refilled with the sample's current
    // point size.
    connect(size, &QLineEdit::editingFinished, this, [size, sample, showSample] {
        if (size->text().trimmed().isEmpty())
            size->setText(QString::number(sample->font().pointSize()));
        showSample();
    });
    m_fill.push_back([fonts, nameSetting, sizeSetting, showSample] {
        // Resolves the stored name and size to a font through the platform helper, then redraws
        // the sample.
        fonts->setCurrentFont(platform::fontFromSetting(Option.*nameSetting, Option.*sizeSetting));
        showSample();
    });
    // A name is taken only when one is chosen in the list.
    m_apply.push_back([fonts, nameSetting] {
        if (fonts->currentIndex() >= 0 && !fonts->currentText().isEmpty())
            Option.*nameSetting = fonts->currentText();
    });
    return fonts;
}

// Object list page: detail, row selection, error, search and progress switches, the object-type
// toggles and the tree order.
void TfrmOption::buildObjectListPage()
{
    QWidget *p = addPage(pagOption, "オブジェクトリスト");
    check(p, "オブジェクト固有の詳細情報を表示する", &TluOption::TreeData);
    check(p, "オブジェクト選択時、行全体を反転する", &TluOption::RowSelect);
    check(p, "オブジェクト一括削除時のエラーを無視する", &TluOption::DelErr);
    QCheckBox *find = check(p, "絞り込み検索機能を表示する", &TluOption::Find);
    QCheckBox *findAuto = check(p, "総称検索を行う ( LIKE '%検索値%' )", &TluOption::FindAuto);
    // The generic-search switch is usable only while the search box is enabled.
    connect(find, &QCheckBox::toggled, findAuto, &QWidget::setEnabled);
    // Pushed after both check closures, so at fill time it reads the already filled state of find.
    m_fill.push_back([find, findAuto] { findAuto->setEnabled(find->isChecked()); });

    // One checkable tool button per object type, each with an icon from KindIcon and a tooltip,
    // bound to its bool setting like check().
    auto *kinds = new QGroupBox(QStringLiteral("表示するオブジェクトタイプ"), p);
    auto *h = new QHBoxLayout(kinds);
    const struct
    {
        int icon;
        const char *hint;
        bool TluOption::*setting;
    } types[] = {{45, "テーブル", &TluOption::TypeTable},   {46, "インデックス", &TluOption::TypeIndex},
                 {47, "ビュー", &TluOption::TypeView},      {51, "プロシージャ", &TluOption::TypeProc},
                 {52, "ファンクション", &TluOption::TypeFunc}, {55, "タイプ", &TluOption::TypeType},
                 {57, "トリガー", &TluOption::TypeTrigger}, {58, "シーケンス", &TluOption::TypeSeq},
                 {66, "制約", &TluOption::TypeConst}};
    for (const auto &t : types) {
        auto *b = new QToolButton(kinds);
        b->setCheckable(true);
        b->setIcon(KindIcon(t.icon));
        b->setToolTip(QString::fromUtf8(t.hint));
        h->addWidget(b);
        // The member pointer is copied out of the loop element so the closures capture a value
        // rather than a reference into the local table.
        const auto setting = t.setting;
        m_fill.push_back([b, setting] { b->setChecked(Option.*setting); });
        m_apply.push_back([b, setting] { Option.*setting = b->isChecked(); });
    }
    h->addStretch();
    addRow(p, kinds);
    check(p, "一覧表示中の途中経過を表示する", &TluOption::Progress);
    check(p, "接続ユーザーを一番最初に表示する", &TluOption::UserFirst);
    // Kept in rdoTreeSort so TreeOrderChanged can compare the choice with the value recorded in
    // Fill.
    rdoTreeSort = radios(p, "ツリー順序",
                         {QStringLiteral("ユーザー → オブジェクトタイプ 順"),
                          QStringLiteral("オブジェクトタイプ → ユーザー 順")},
                         &TluOption::TreeSort);
}

// Definition page: the first tab opened in object windows, DDL switches and where the before and
// after source copies are saved.
void TfrmOption::buildDefinitionPage()
{
    QWidget *p = addPage(pagOption, "定義情報");
    addRow(p, new QLabel(QStringLiteral("各種オブジェクト定義画面の、共通設定を入力します。"), p));
    auto *openMode = new QComboBox;
    openMode->addItems({QStringLiteral("定義情報"), QStringLiteral("ソース情報"),
                        QStringLiteral("データ")});
    labelled(p, QStringLiteral("初期表示タブ"), openMode);
    // Clamps the stored OpenMode to 0..2, the indexes of the three combo items.
    m_fill.push_back([openMode] { openMode->setCurrentIndex(qBound(0, Option.OpenMode, 2)); });
    m_apply.push_back([openMode] { Option.OpenMode = openMode->currentIndex(); });
    check(p, "定義変更時に実行される DDL 文を表示する", &TluOption::ShowDDL);
    check(p, "SQL文に領域情報を含める", &TluOption::ShowStorageSource);
    check(p, "定義変更時にエラーが発生しなかった場合、自動で DDL 実行画面を閉じる",
          &TluOption::CloseDDL);
    const struct
    {
        const char *caption;
        bool TluOption::*save;
        bool TluOption::*dialog;
        bool TluOption::*renum;
        bool TluOption::*head;
        QString TluOption::*dir;
        const char *dirName;
    } groups[] = {{"変更前のソースを保存する", &TluOption::SaveBeforeSource,
                   &TluOption::SaveBeforeSrcDialog, &TluOption::SaveBeforeSrcRenum,
                   &TluOption::SaveBeforeSrcHead, &TluOption::SaveBeforeSrcDir, "出力先"},
                  {"変更後のソースを保存する", &TluOption::SaveAfterSource,
                   &TluOption::SaveAfterSrcDialog, &TluOption::SaveAfterSrcRenum,
                   &TluOption::SaveAfterSrcHead, &TluOption::SaveAfterSrcDir, "出力先"}};
    // Two groups, for the source before and after a change; each save checkbox enables an indented
    // box holding its dialog, numbering, history and folder settings.
    for (const auto &g : groups) {
        QCheckBox *save = check(p, g.caption, g.save);
        auto *box = new QWidget(p);
        box->setLayout(new QVBoxLayout);
        box->layout()->setContentsMargins(20, 0, 0, 0);
        check(box, "ダイアログ表示", g.dialog);
        check(box, "自動採番", g.renum);
        check(box, "修正履歴", g.head);
        folder(box, g.dirName, g.dir, kFolderPrompt);
        addRow(p, box);
        connect(save, &QCheckBox::toggled, box, &QWidget::setEnabled);
        // Pushed after the inner closures, so the box's enabled state matches the filled checkbox.
        m_fill.push_back([save, box] { box->setEnabled(save->isChecked()); });
    }
    check(p, "テーブル再作成時に、データ退避テーブルを作成する", &TluOption::BackupData);
    check(p, "省略時値に文字列を指定した際、シングルクォーテーションを自動付加する(TABLE)",
          &TluOption::DefaultAutoQuote);
}

// SQL page: diagram and grid fonts of the SQL builder, history size, separator and partial
// execution.
void TfrmOption::buildSqlPage()
{
    QWidget *p = addPage(pagOption, "SQL実行");
    auto *builder = new QGroupBox(QStringLiteral("SQLビルダ"), p);
    builder->setLayout(new QVBoxLayout);
    builder->layout()->addWidget(new QLabel(QStringLiteral(" ダイアグラム部 ")));
    font(builder, "DiagramFontSize", &TluOption::DiagramFontName, &TluOption::DiagramFontSize);
    builder->layout()->addWidget(new QLabel(QStringLiteral(" グリッド部 ")));
    font(builder, "GridFontSize", &TluOption::GridFontName, &TluOption::GridFontSize);
    addRow(p, builder);
    auto *exec = new QGroupBox(QStringLiteral("SQL実行"), p);
    exec->setLayout(new QVBoxLayout);
    // SQLBuf is a number() field, so its text is parsed with toInt on apply.
    labelled(exec, QStringLiteral("SQL履歴数"), number(exec, "SQLBuf", &TluOption::SQLBuf));
    labelled(exec, QStringLiteral("区切り文字"), text(exec, "Separator", &TluOption::Separator));
    check(exec, "文字選択された範囲のSQLのみを実行する", &TluOption::UsePartial);
    addRow(p, exec);
}

// Data page: default record count, result font, layout mode, column widths and table data view
// switches.
void TfrmOption::buildDataPage()
{
    QWidget *p = addPage(pagOption, "データ");
    labelled(p, QStringLiteral("件数を指定して開く場合の既定レコード件数"),
             number(p, "DefTopRecord", &TluOption::DefTopRecord));
    auto *result = new QGroupBox(QStringLiteral(" 結果表示 "), p);
    result->setLayout(new QVBoxLayout);
    font(result, "DataFontSize", &TluOption::DataFontName, &TluOption::DataFontSize);
    addRow(p, result);
    radios(p, "横方向出力時の表示方法",
           {QStringLiteral("標準"), QStringLiteral("左寄せ"), QStringLiteral("右寄せ")},
           &TluOption::DataShowMode);
    labelled(p, QStringLiteral("横方向出力時の列幅(字数)"),
             number(p, "DataColWidthH", &TluOption::DataColWidthH));
    labelled(p, QStringLiteral("縦方向出力時の最大列幅(字数)"),
             number(p, "DataColWidthV", &TluOption::DataColWidthV));
    auto *table = new QGroupBox(QStringLiteral(" テーブル・ビュー・スナップショットデータ表示 "), p);
    table->setLayout(new QVBoxLayout);
    check(table, "抽出条件・ソート順設定画面を予め開いておく", &TluOption::ShowWhereGrid);
    check(table, "抽出条件に文字列を指定した際、シングルクォーテーョンを自動付加する",
          &TluOption::WhereAutoQuote);
    addRow(p, table);
    check(p, "初期状態をデータ編集可能にする", &TluOption::UpdateMode);
    check(p, "NULL値を表示する", &TluOption::ShowNull);
}

// Format page: indent, six radio groups and a preview of a fixed SQL sample.
void TfrmOption::buildFormatPage()
{
    QWidget *p = addPage(pagOption, "整形出力");
    // Built by hand rather than with number(): Fill shows Option.Format.Indent, while Apply goes
    // through FormatValues, so negative or non-numeric text keeps the previous indent.
    txtIndent = new QLineEdit;
    txtIndent->setObjectName(QStringLiteral("Indent"));
    txtIndent->setMaximumWidth(80);
    labelled(p, QStringLiteral("インデント"), txtIndent);
    m_fill.push_back([this] { txtIndent->setText(QString::number(Option.Format.Indent)); });
    m_apply.push_back([this] { Option.Format.Indent = FormatValues().Indent; });
    // textEdited fires only for user edits, not for setText from Fill or from this handler, so
    // removing the dot does not call it again.
    connect(txtIndent, &QLineEdit::textEdited, this, [this](const QString &t) {
        // A "." typed into the indent is taken out again.
        if (t.contains(u'.'))
            txtIndent->setText(QString(t).remove(u'.'));
        updatePreview();
    });
    const QStringList cases = {QStringLiteral("大文字"), QStringLiteral("小文字"),
                               QStringLiteral("変更しない")};
    // Kept because updatePreview enables the comma and AND position groups only while item return
    // is "1行ずつ" (id 0) or nothing is checked.
    rdoItemReturn = formatRadios(p, "項目の改行", {QStringLiteral("1行ずつ"), QStringLiteral("なし")},
                                 &TluFormatOption::ItemReturn);
    formatRadios(p, "予約語の変換", cases, &TluFormatOption::ReserveTrans);
    formatRadios(p, "項目の変換", cases, &TluFormatOption::ItemTrans);
    rdoCommaPos = formatRadios(p, "カンマの位置", {QStringLiteral("行頭"), QStringLiteral("行末")},
                               &TluFormatOption::CommaPos);
    rdoAndPos = formatRadios(p, "AND(OR)の位置", {QStringLiteral("行頭"), QStringLiteral("行末")},
                             &TluFormatOption::AndPos);
    formatRadios(p, "予約語の位置", {QStringLiteral("右揃え"), QStringLiteral("左揃え")},
                 &TluFormatOption::ReservePos);
    // Read-only preview with scroll bars off; updatePreview refills it.
    txtPreview = new TluMemo(p);
    txtPreview->setObjectName(QStringLiteral("txtPreview"));
    txtPreview->setReadOnly(true);
    txtPreview->setMinimumHeight(200);
    txtPreview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtPreview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    addRow(p, txtPreview);
}

// Keys page: a tree of the actions by menu, where a key pressed on an item becomes its shortcut.
void TfrmOption::buildKeysPage()
{
    QWidget *p = addPage(pagOption, "キー操作");
    addRow(p, new QLabel(QStringLiteral("項目を選択し、割り当てたいショートカットキーを入力して下さ"
                                        "い。(削除したい場合はSPACEキー)"),
                         p));
    lstShortcut = new QTreeWidget(p);
    lstShortcut->setObjectName(QStringLiteral("lstShortcut"));
    lstShortcut->setHeaderLabels({QStringLiteral("機能"), QStringLiteral("ショートカット")});
    lstShortcut->setMinimumHeight(320);
    // The dialog filters the tree's key events so pressed keys set shortcuts instead of moving
    // through the tree.
    lstShortcut->installEventFilter(this);
    lstShortcut->setStyleSheet(
        QStringLiteral("QTreeView::item:selected { color: white; background: palette(highlight); }"));
    addRow(p, lstShortcut);
    // Rebuilds the tree on every Fill. The caption is the action text with "..." removed, or the
    // action name when there is no host, no action or an empty text. The shortcut column uses
    // PortableText.
    m_fill.push_back([this] {
        lstShortcut->clear();
        OptionHost *main = optionHost();
        for (const auto &g : kShortcutGroups) {
            auto *group = new QTreeWidgetItem(lstShortcut, {QString::fromUtf8(g.caption)});
            for (const char *name : g.actions) {
                QAction *a = main ? main->Action(QString::fromLatin1(name)) : nullptr;
                const QString caption = a ? a->text().remove(QLatin1String("...")) : QString();
                auto *item = new QTreeWidgetItem(
                    group, {caption.isEmpty() ? QString::fromLatin1(name) : caption,
                            a ? a->shortcut().toString(QKeySequence::PortableText) : QString()});
                item->setData(0, Qt::UserRole, QString::fromLatin1(name));
            }
        }
        lstShortcut->expandAll();
        lstShortcut->resizeColumnToContents(0);
    });
    // Writes every child item's column-1 text into Option.Shortcuts under its action name, an
    // empty text included; insert replaces any earlier entry.
    m_apply.push_back([this] {
        for (int g = 0; g < lstShortcut->topLevelItemCount(); ++g) {
            QTreeWidgetItem *group = lstShortcut->topLevelItem(g);
            for (int i = 0; i < group->childCount(); ++i) {
                QTreeWidgetItem *item = group->child(i);
                Option.Shortcuts.insert(item->data(0, Qt::UserRole).toString(), item->text(1));
            }
        }
    });
}

// Output page: Excel output, clipboard output and the default file folder.
void TfrmOption::buildOutputPage()
{
    QWidget *p = addPage(pagOption, "外部出力");
    auto *excel = new QGroupBox(QStringLiteral(" EXCEL出力 "), p);
    excel->setLayout(new QVBoxLayout);
    folder(excel, "デフォルトの出力先", &TluOption::ExcelDir, kFolderPrompt);
    radios(excel, " 出力方向 ", {QStringLiteral("縦方向"), QStringLiteral("横方向")},
           &TluOption::ExcelMode);
    check(excel, "標準ダイアログを使用する", &TluOption::ExcelDialog);
    auto *forms = new QGroupBox(QStringLiteral(" フォームファイル名 "), excel);
    forms->setLayout(new QVBoxLayout);
    // A text field with a browse button. A trailing backslash is dropped from the start path, and
    // a cancelled choice leaves the field unchanged.
    auto fileField = [this, forms](const char *caption, QString TluOption::*setting) {
        QLineEdit *edit = text(forms, caption, setting);
        edit->setMinimumWidth(300);
        auto *button = new QToolButton;
        button->setText(QStringLiteral("..."));
        connect(button, &QToolButton::clicked, this, [this, edit] {
            QString start = edit->text();
            if (start.endsWith(u'\\'))
                start.chop(1);
            const QString file = QFileDialog::getOpenFileName(this, QString(), start, kExcelFilter);
            if (!file.isEmpty())
                edit->setText(file);
        });
        labelled(forms, QString::fromUtf8(caption), edit, button);
    };
    fileField("マトリックス表", &TluOption::ExcelFormMatrix);
    labelled(forms, QStringLiteral("頁行数"), number(forms, "ExcelMatrixRow", &TluOption::ExcelMatrixRow));
    labelled(forms, QStringLiteral("桁数"), number(forms, "ExcelMatrixCol", &TluOption::ExcelMatrixCol));
    fileField("ＳＱＬ結果", &TluOption::ExcelForm);
    auto *left = new QComboBox;
    left->setObjectName(QStringLiteral("ExcelLeft"));
    // Column letters for indexes 0..255: below 26 one letter (0 is "A", 25 is "Z"), else two
    // letters; 26 gives "AA" and 255 gives 'A'+9-1 and 'A'+21, "IV".
    for (int i = 0; i < 256; ++i) {
        const QString letters = i < 26 ? QString(QChar(u'A' + i))
                                       : QString(QChar(u'A' + i / 26 - 1)) + QChar(u'A' + i % 26);
        left->addItem(letters);
    }
    // The start column, captioned as its own field after the start row.
    auto *column = new QWidget;
    auto *columnRow = new QHBoxLayout(column);
    columnRow->setContentsMargins(0, 0, 0, 0);
    columnRow->addWidget(new QLabel(QStringLiteral("桁"), column));
    left->setParent(column);
    columnRow->addWidget(left);
    // ExcelTop uses shift 1, so the row is shown one higher than stored; the column combo sits in
    // the same row as its extra widget.
    labelled(forms, QStringLiteral("開始行"), number(forms, "ExcelTop", &TluOption::ExcelTop, 1),
             column);
    // Clamps the stored ExcelLeft to the combo's 0..255 range.
    m_fill.push_back([left] { left->setCurrentIndex(qBound(0, Option.ExcelLeft, 255)); });
    m_apply.push_back([left] { Option.ExcelLeft = left->currentIndex(); });
    excel->layout()->addWidget(forms);
    check(excel, "最新のデータを読み直してから出力する", &TluOption::ExcelRefresh);
    // The same three title choices serve both the Excel and the clipboard groups.
    const QStringList titles = {QStringLiteral("項目名を使用"), QStringLiteral("コメントを使用"),
                                QStringLiteral("出力しない")};
    radios(excel, " 列タイトル出力 ", titles, &TluOption::ExcelTitle);
    addRow(p, excel);
    auto *clip = new QGroupBox(QStringLiteral(" クリップボード出力 "), p);
    clip->setLayout(new QVBoxLayout);
    radios(clip, "項目区切り文字", {QStringLiteral("タブ"), QStringLiteral("カンマ")},
           &TluOption::PasteColumn);
    check(clip, "出力時に確認ダイアログを表示する", &TluOption::PasteDialog);
    radios(clip, " 列タイトル出力 ", titles, &TluOption::PasteTitle);
    addRow(p, clip);
    auto *file = new QGroupBox(QStringLiteral(" ファイル出力 "), p);
    file->setLayout(new QVBoxLayout);
    folder(file, "デフォルトの出力先", &TluOption::FileDir, kFolderPrompt);
    addRow(p, file);
}

// Detail page: cross-reference depth, commit count, name case, work folder, code assist, source
// line breaks and AutoCommit.
void TfrmOption::buildDetailPage()
{
    QWidget *p = addPage(pagOption, "詳細設定");
    auto *other = new QGroupBox(QStringLiteral(" その他設定 "), p);
    other->setLayout(new QVBoxLayout);
    labelled(other, QStringLiteral("クロスリファレンス 最大階層"),
             number(other, "CrossLevel", &TluOption::CrossLevel));
    labelled(other, QStringLiteral("データ生成ツール コミット件数"),
             number(other, "DataGenCommit", &TluOption::DataGenCommit),
             new QLabel(QStringLiteral("件ごと")));
    check(other, "英小文字のオブジェクト名を使用可能にする", &TluOption::UserLowerName);
    folder(other, "作業ファイル作成先", &TluOption::TempDir, kTempFolderPrompt);
    check(other, "各種エディット時にコード補完を行う", &TluOption::CodeAssist);
    check(other, "ストアドプログラムのソースを改行表示", &TluOption::Kaigyo);
    check(other, "自動でコミットを行う (OFFの場合はコミットボタンでデータの編集を確定する)",
          &TluOption::AutoCommit);
    addRow(p, other);
}

// Runs every fill closure in build order, records TreeSort for TreeOrderChanged, opens the object
// list tab and refreshes the preview.
void TfrmOption::Fill()
{
    for (const auto &f : m_fill)
        f();
    m_treeSortAtFill = Option.TreeSort;
    pagOption->setCurrentIndex(opObjectList);
    updatePreview();
}

// Starts from the stored Option.Format and overlays the dialog's values. Indent "4" gives 4, while
// "", "x" or "-2" keep the stored indent. Each format group overrides its member only while a
// button is checked.
TluFormatOption TfrmOption::FormatValues() const
{
    TluFormatOption f = Option.Format;
    bool ok = false;
    const int indent = txtIndent->text().trimmed().toInt(&ok);
    if (ok && indent >= 0)
        f.Indent = indent;
    for (const auto &[group, field] : m_formatGroups) {
        if (group->checkedId() >= 0)
            f.*field = group->checkedId();
    }
    return f;
}

void TfrmOption::updatePreview()
{
    // An unchecked item-return group (-1) counts as one item per line.
    const bool oneByOne = rdoItemReturn->checkedId() <= 0;
    for (QButtonGroup *g : {rdoCommaPos, rdoAndPos})
        for (QAbstractButton *b : g->buttons())
            b->setEnabled(oneByOne);
    // The preview formats with the dialog's values; the stored settings stay as they are.
    txtPreview->setText(FormatSQL(kFormatSample, FormatValues()));
}

// Compares with the value recorded at Fill, not with Option, because by the time ShowOptionDialog
// calls this, Apply has already written the new TreeSort. It returns false while no order is
// checked.
bool TfrmOption::TreeOrderChanged() const
{
    return rdoTreeSort->checkedId() >= 0 && rdoTreeSort->checkedId() != m_treeSortAtFill;
}

bool TfrmOption::CheckValues()
{
    // m_fields.value returns null for an unregistered name; each of the seven names below is
    // registered through number(), directly or through font().
    auto field = [this](const char *name) { return m_fields.value(QString::fromLatin1(name))->text(); };
    const OptionCheckValues values{field("DataFontSize"),   field("DiagramFontSize"),
                                   field("GridFontSize"),   field("DefTopRecord"),
                                   field("ExcelTop"),       field("ExcelMatrixRow"),
                                   field("ExcelMatrixCol")};
    const std::optional<OptionCheckFailure> failure = ValidateOptions(values);
    if (!failure)
        return true;
    // On failure, switches to the page the check names, warns, and focuses the field when its name
    // is registered.
    pagOption->setCurrentIndex(failure->page);
    ShowMsg(failure->message, mfOk | mfIconWarning);
    if (QLineEdit *edit = m_fields.value(failure->field))
        edit->setFocus();
    return false;
}

// The apply closures run first. Folder fields are then normalised against defaults built from
// CurrentFolders, so each folder setting is written only here.
void TfrmOption::Apply()
{
    for (const auto &a : m_apply)
        a();
    const TluOption defaults = DefaultOptions(CurrentFolders());
    for (const auto &[edit, setting] : m_folders)
        Option.*setting = NormalizeFolderField(edit->text(), defaults.*setting);
}

// Returns without closing when validation fails, so nothing is written to Option and the user can
// correct the field.
void TfrmOption::accept()
{
    if (!CheckValues())
        return;
    Apply();
    QDialog::accept();
}

// Only child items (those with a parent) take keys; group rows are skipped.
void TfrmOption::shortcutKeyReleased(int key, int modifiers)
{
    QTreeWidgetItem *item = lstShortcut->currentItem();
    if (!item || !item->parent())
        return;
    const ShortcutKeyResult r = AcceptShortcutKey(key, modifiers);
    if (r.action == ShortcutKeyResult::Ignore)
        return;
    // An assigned key already used by any other item in any group is refused with a warning, and
    // the item keeps its old text.
    if (r.action == ShortcutKeyResult::Assign) {
        for (int g = 0; g < lstShortcut->topLevelItemCount(); ++g) {
            QTreeWidgetItem *group = lstShortcut->topLevelItem(g);
            for (int i = 0; i < group->childCount(); ++i) {
                if (group->child(i) != item && group->child(i)->text(1) == r.text) {
                    ShowMsg(DuplicateShortcutText(), mfOk | mfIconWarning);
                    return;
                }
            }
        }
    }
    // Any other result that is not Ignore writes its text as given, which may be empty.
    item->setText(1, r.text);
}

// Key releases that are not auto-repeats set the shortcut once inside RunGuarded; returning false
// still lets the tree see the release.
bool TfrmOption::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lstShortcut) {
        if (event->type() == QEvent::KeyRelease) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (!key->isAutoRepeat())
                RunGuarded([&] { shortcutKeyReleased(key->key(), int(key->modifiers())); });
            return false;
        }
        // Keys that become shortcuts do nothing else in the tree (F1 opens no help there).
        if (event->type() == QEvent::ShortcutOverride) {
            // Accepting the override stops the key from firing a window shortcut while it is being
            // assigned.
            auto *key = static_cast<QKeyEvent *>(event);
            if (AcceptShortcutKey(key->key(), int(key->modifiers())).action !=
                ShortcutKeyResult::Ignore) {
                event->accept();
                return true;
            }
        }
        // Presses of such keys are swallowed so the tree does not also navigate or search with
        // them.
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (AcceptShortcutKey(key->key(), int(key->modifiers())).action !=
                ShortcutKeyResult::Ignore)
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The dialog lives on the stack and is filled before exec. Cancel returns false with Option
// unchanged; on OK, accept has already written Option, and the host is told whether the tree order
// changed.
bool ShowOptionDialog(QWidget *owner)
{
    TfrmOption dialog(owner);
    dialog.Fill();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (OptionHost *main = optionHost())
        main->ApplyOptions(dialog.TreeOrderChanged());
    return true;
}
