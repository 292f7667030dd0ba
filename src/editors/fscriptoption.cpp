/*
 * Edits the script output settings in Option.Script, either as a plain options dialog (no session)
 * or as a session's output dialog. The output dialog also asks for the output path and the
 * script-name table of the session's data source. The constructor fills every control from the
 * options, and updateEnabled keeps dependent controls in step, for example disabling the
 * sub-folder and name-table controls while one script is chosen. Nothing is written back until
 * accept has checked the path and the name table; only then are all settings stored, and Path and
 * NameTable return the accepted values.
 */
#include "editors/fscriptoption.h"

#include "base/mainwindow.h"
#include "base/globals.h"
#include "components/lusub.h"
#include "base/openers.h"
#include "components/luforms.h"
#include "session/dhirdb.h"
#include "editors/fnametable.h"
#include "editors/scriptoutput.h"
#include "platform/folders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The buttons array must hold at least as many entries as texts. With across set, the buttons are
// laid out in a row instead of a column.
QGroupBox *radioGroup(QWidget *parent, const QString &title, const QStringList &texts,
                      QRadioButton **buttons, bool across = false)
{
    auto *group = new QGroupBox(title, parent);
    QBoxLayout *layout = across ? static_cast<QBoxLayout *>(new QHBoxLayout(group))
                                : static_cast<QBoxLayout *>(new QVBoxLayout(group));
    for (int i = 0; i < texts.size(); ++i) {
        buttons[i] = new QRadioButton(texts[i], group);
        layout->addWidget(buttons[i]);
    }
    return group;
}

} // namespace

TfrmScriptOption::TfrmScriptOption(QWidget *owner, SessionWindow *session)
    : QDialog(owner)
    , m_session(session)
{
    // A session means the output dialog: a different title, "開始" instead of "OK", and the
    // name-table controls in use.
    const bool output = session != nullptr;
    setWindowTitle(output ? QStringLiteral("スクリプト出力")
                          : QStringLiteral("スクリプト出力オプション"));
    const TScriptOption &o = Option.Script;
    auto *layout = new QVBoxLayout(this);

    chkOneScript =
        new QCheckBox(QStringLiteral("同時に出力するスクリプトを一つにまとめる"), this);
    chkSubDir = new QCheckBox(QStringLiteral("タイプに応じたサブフォルダを作成する"), this);
    chkSameName =
        new QCheckBox(QStringLiteral("すでに同じファイルが存在する場合は上書きする"), this);
    layout->addWidget(chkOneScript);
    layout->addWidget(chkSubDir);
    layout->addWidget(chkSameName);

    auto *paths = new QGridLayout;
    paths->addWidget(new QLabel(QStringLiteral("出力先"), this), 0, 0);
    txtPath = new QLineEdit(o.Path, this);
    paths->addWidget(txtPath, 0, 1);
    btnBrowse = new QPushButton(QStringLiteral("..."), this);
    paths->addWidget(btnBrowse, 0, 2);
    paths->addWidget(new QLabel(QStringLiteral("名前TBL"), this), 1, 0);
    cmbNameTable = new QComboBox(this);
    cmbNameTable->setEditable(true);
    paths->addWidget(cmbNameTable, 1, 1);
    btnNameTable = new QPushButton(QStringLiteral("設定"), this);
    paths->addWidget(btnNameTable, 1, 2);
    layout->addLayout(paths);

    // Left: names and extents; right: what goes with a table's script.
    auto *columns = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    layout->addLayout(columns);
    left->addWidget(radioGroup(this, QStringLiteral(" スキーマ名の出力 "),
                               {QStringLiteral("常に出力する"),
                                QStringLiteral("ログインユーザーと違うスキーマの場合に出力する"),
                                QStringLiteral("出力しない")},
                               rdoSchema));
    auto *extent = new QGroupBox(QStringLiteral(" エクステント情報の出力 "), this);
    auto *extentLayout = new QVBoxLayout(extent);
    chkRdArea = new QCheckBox(QStringLiteral("RDエリアの出力"), extent);
    extentLayout->addWidget(chkRdArea);
    left->addWidget(extent);
    chkNullLine = new QCheckBox(QStringLiteral("空白行を出力しない"), this);
    left->addWidget(chkNullLine);
    left->addStretch();

    const QStringList modes{QStringLiteral("自身のスクリプトに追加"),
                            QStringLiteral("別フォルダに出力"), QStringLiteral("別ファイルに出力")};
    chkIndex = new QCheckBox(QStringLiteral("テーブルスクリプトに従属インデックスも追加する"), this);
    right->addWidget(chkIndex);
    chkInsert = new QCheckBox(QStringLiteral("テーブルスクリプト出力時、データも出力(INSERT文)"), this);
    right->addWidget(chkInsert);
    grpInsertMode = radioGroup(this, QString(), modes, rdoInsertMode, true);
    right->addWidget(grpInsertMode);
    chkGrant = new QCheckBox(QStringLiteral("テーブルスクリプトに権限を出力する(GRANT文)"), this);
    right->addWidget(chkGrant);
    grpGrantMode = radioGroup(this, QString(), modes, rdoGrantMode, true);
    right->addWidget(grpGrantMode);
    right->addStretch();

    auto *buttons = new QDialogButtonBox(this);
    btnOk = buttons->addButton(output ? QStringLiteral("開始") : QStringLiteral("OK"),
                               QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    chkOneScript->setChecked(o.OneScript);
    // Sub folders are never shown as checked while one script is set, which matches what accept
    // stores.
    chkSubDir->setChecked(o.SubDir && !o.OneScript);
    chkSameName->setChecked(o.SameName);
    // A stored choice outside 0..2 is clamped so that one button of each group is checked; for
    // example, 5 selects the third button.
    rdoSchema[std::clamp(o.Schema, 0, 2)]->setChecked(true);
    chkIndex->setChecked(o.Index);
    chkInsert->setChecked(o.Insert);
    rdoInsertMode[std::clamp(o.InsertMode, 0, 2)]->setChecked(true);
    chkRdArea->setChecked(o.RdAreaOutput);
    chkGrant->setChecked(o.Grant);
    rdoGrantMode[std::clamp(o.GrantMode, 0, 2)]->setChecked(true);
    chkNullLine->setChecked(o.NullLine);
    if (output) {
        const QString dataSource = session->Session().Database();
        // The combo offers the field after the first '=' of every stored entry and starts on the
        // table of this data source.
        for (const QString &line : o.NameTable)
            cmbNameTable->addItem(line.section(u'=', 1));
        cmbNameTable->setCurrentText(NameTableFor(o.NameTable, dataSource));
    }

    // Choosing one script clears the sub-folder choice, since the two are never stored together.
    connect(chkOneScript, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            chkSubDir->setChecked(false);
        updateEnabled();
    });
    connect(chkInsert, &QCheckBox::toggled, this, &TfrmScriptOption::updateEnabled);
    connect(chkGrant, &QCheckBox::toggled, this, &TfrmScriptOption::updateEnabled);
    connect(btnBrowse, &QPushButton::clicked, this, &TfrmScriptOption::browse);
    connect(btnNameTable, &QPushButton::clicked, this, &TfrmScriptOption::editNameTable);
    updateEnabled();
}

void TfrmScriptOption::updateEnabled()
{
    chkSubDir->setEnabled(!chkOneScript->isChecked());
    // The name table is used only by the output dialog, and only when the output is not combined
    // into one script.
    cmbNameTable->setEnabled(m_session && !chkOneScript->isChecked());
    btnNameTable->setEnabled(cmbNameTable->isEnabled());
    grpInsertMode->setEnabled(chkInsert->isChecked());
    grpGrantMode->setEnabled(chkGrant->isChecked());
}

void TfrmScriptOption::browse()
{
    // One script is a single file, so a save dialog is shown. Trailing separators are stripped
    // from the start path, e.g. "C:\out\" becomes "C:\out". Otherwise a folder is asked for.
    if (chkOneScript->isChecked()) {
        QString start = txtPath->text();
        while (start.endsWith(u'\\') || start.endsWith(u'/'))
            start.chop(1);
        const QString file = QFileDialog::getSaveFileName(
            this, QString(), start,
            QStringLiteral("SQLファイル(*.sql);;すべてのファイル(*.*)"));
        if (!file.isEmpty())
            txtPath->setText(QDir::toNativeSeparators(file));
    } else {
        const QString dir = QFileDialog::getExistingDirectory(
            this, QStringLiteral("出力先を選択して下さい。"), txtPath->text());
        if (!dir.isEmpty())
            txtPath->setText(QDir::toNativeSeparators(dir));
    }
}

// The combo text is written into the options first because the name-table window reads its schema
// and name from there. Afterwards the entry, which that window may have changed, is read back and
// added to the combo when it is new.
void TfrmScriptOption::editNameTable()
{
    if (!m_session)
        return;
    const QString dataSource = m_session->Session().Database();
    Option.Script.NameTable =
        WithNameTable(Option.Script.NameTable, dataSource, cmbNameTable->currentText());
    TfrmNameTable window(this, m_session);
    window.exec();
    const QString table = NameTableFor(Option.Script.NameTable, dataSource);
    if (!table.isEmpty() && cmbNameTable->findText(table) < 0)
        cmbNameTable->addItem(table);
    cmbNameTable->setCurrentText(table);
}

QString TfrmScriptOption::Path() const
{
    return m_path;
}

QString TfrmScriptOption::NameTable() const
{
    return m_nameTable;
}

void TfrmScriptOption::accept()
{
    // Without a place the files would land in whatever folder the program runs in.
    if (m_session && txtPath->text().trimmed().isEmpty()) {
        ShowMsg(QStringLiteral("出力先を指定して下さい。"), mfOk | mfIconWarning);
        txtPath->setFocus();
        return;
    }
    // A disabled combo yields no table, so nothing is checked and an empty entry is stored.
    const QString table = cmbNameTable->isEnabled() ? cmbNameTable->currentText().trimmed()
                                                    : QString();
    if (m_session && !table.isEmpty()) {
        // The table is tested by opening and closing the check query on the session's connection.
        // Any exception keeps the dialog open and shows the driver's message.
        try {
            TluSQLQuery query(&m_session->Session().dmHiRDB->Connection);
            query.SetSQL(NameTableCheckQuery(table));
            query.Open();
            query.Close();
        } catch (const std::exception &e) {
            ShowMsg(QStringLiteral("名前TBL名が無効です。") + QStringLiteral("\r\n") +
                        QString::fromUtf8(e.what()),
                    mfOk | mfIconWarning);
            return;
        }
    }
    TScriptOption &o = Option.Script;
    o.OneScript = chkOneScript->isChecked();
    o.SubDir = chkSubDir->isChecked() && !o.OneScript;
    o.SameName = chkSameName->isChecked();
    // Each group has three buttons, and the index of the checked one is stored.
    for (int i = 0; i < 3; ++i) {
        if (rdoSchema[i]->isChecked())
            o.Schema = i;
        if (rdoInsertMode[i]->isChecked())
            o.InsertMode = i;
        if (rdoGrantMode[i]->isChecked())
            o.GrantMode = i;
    }
    o.Index = chkIndex->isChecked();
    o.Insert = chkInsert->isChecked();
    o.RdAreaOutput = chkRdArea->isChecked();
    o.Grant = chkGrant->isChecked();
    o.NullLine = chkNullLine->isChecked();
    QString path = txtPath->text().trimmed();
    // A folder path gets a trailing native separator, e.g. "C:\out" becomes "C:\out\" on Windows.
    // A one-script path names a file, and an empty path stays as typed.
    if (!o.OneScript && !path.isEmpty() && !path.endsWith(u'\\') && !path.endsWith(u'/'))
        path += QDir::separator();
    o.Path = path;
    m_path = path;
    // Only the output dialog touches the name-table entry.
    if (m_session) {
        o.NameTable = WithNameTable(o.NameTable, m_session->Session().Database(), table);
        m_nameTable = table;
    }
    QDialog::accept();
}

// The session must not be null. On cancel, path and nameTable are left unchanged.
bool ScriptOutputDialog(SessionWindow *session, QString &path, QString &nameTable)
{
    TfrmScriptOption dialog(session->Window(), session);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    path = dialog.Path();
    nameTable = dialog.NameTable();
    return true;
}

// Stores the settings only; returns whether OK was pressed.
bool ScriptOptionsDialog(QWidget *owner)
{
    TfrmScriptOption dialog(owner, nullptr);
    return dialog.exec() == QDialog::Accepted;
}
