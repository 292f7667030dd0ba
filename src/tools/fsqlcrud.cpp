/*
 * Trace window that shows, for the chosen tables of one owner, the traced statements with their C,
 * R, U and D marks. sessionChanged fills the owner combo from the session's user list and picks
 * the session user. Each owner change rebuilds the table list, with a checked "*" entry first and
 * the owner's tables after it, unchecked. canShow requires a checked entry, and fill runs
 * TraceCrudScan over each readable trace file for the resolved target tables, then adds one row
 * per result.
 */
#include "tools/fsqlcrud.h"

#include "base/mainwindow.h"
#include "base/openers.h"
#include "components/luforms.h"
#include "catalogue/objectkinds.h"
#include "components/lusub.h"
#include "session/dhirdb.h"
#include "tools/sqltrace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Object kind passed to NameOfKind when listing the owner's tables.
constexpr int kTableKind = 45;

} // namespace

TfrmSQLCRUD::TfrmSQLCRUD(QWidget *owner)
    : TfrmTraceWindow(owner, QStringLiteral("テーブルアクセス表 - "), QStringLiteral("SQLCRUD"))
{
    setObjectName(QStringLiteral("frmSQLCRUD"));
    m_baseName = QStringLiteral("TBLACCESS");
    List()->setObjectName(QStringLiteral("lstCRUD"));
    setColumns({QStringLiteral("テーブル名"), QStringLiteral("C"), QStringLiteral("R"),
                QStringLiteral("U"), QStringLiteral("D"), QStringLiteral("SQL")});
    // Columns 1 to 4 hold the single-letter C, R, U and D marks, so they are kept narrow.
    for (int c = 1; c <= 4; ++c)
        List()->setColumnWidth(c, 28);

    auto *options = new QVBoxLayout(optionsArea());
    options->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    chkPerseSQL = new QCheckBox(QStringLiteral("固定の数値・文字列情報を無視する"), optionsArea());
    chkPerseSQL->setObjectName(QStringLiteral("chkPerseSQL"));
    chkPerseSQL->setChecked(true);
    top->addWidget(chkPerseSQL);
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("所有者"), optionsArea()));
    cmbOwner = new QComboBox(optionsArea());
    cmbOwner->setObjectName(QStringLiteral("cmbOwner"));
    cmbOwner->setMinimumContentsLength(12);
    top->addWidget(cmbOwner);
    top->addStretch();
    options->addLayout(top);
    lstTable = new QListWidget(optionsArea());
    lstTable->setObjectName(QStringLiteral("lstTable"));
    lstTable->setMaximumHeight(110);
    options->addWidget(lstTable);

    // Each change of owner rebuilds the table list, so earlier checks are lost.
    connect(cmbOwner, &QComboBox::currentTextChanged, this,
            [this] { RunGuarded([this] { fillTables(); }); });
    ObjectListChanged();
}

void TfrmSQLCRUD::sessionChanged()
{
    // Does nothing until the constructor has created the combo.
    if (!cmbOwner)
        return;
    auto *window = ObjectList();
    // The blocker stops currentTextChanged from calling fillTables for each added item; fillTables
    // then runs once at the end.
    const QSignalBlocker block(cmbOwner);
    cmbOwner->clear();
    if (window) {
        QStringList users;
        window->Session().GetUserList(users, false);
        cmbOwner->addItems(users);
        // When the session user is not in the list, findText gives -1 and the first owner is
        // chosen.
        cmbOwner->setCurrentIndex(std::max(0, cmbOwner->findText(window->SessionUser())));
    }
    fillTables();
}

void TfrmSQLCRUD::fillTables()
{
    lstTable->clear();
    // The "*" entry is always first and checked. With no session window or an empty owner, it is
    // the only entry.
    auto *all = new QListWidgetItem(QStringLiteral("*"), lstTable);
    all->setFlags(all->flags() | Qt::ItemIsUserCheckable);
    all->setCheckState(Qt::Checked);
    auto *window = ObjectList();
    if (!window || cmbOwner->currentText().isEmpty())
        return;
    QStringList tables;
    window->Session().GetObjectNames(tables, cmbOwner->currentText(), NameOfKind(kTableKind));
    for (const QString &table : std::as_const(tables)) {
        auto *item = new QListWidgetItem(table, lstTable);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

bool TfrmSQLCRUD::canShow()
{
    // Any checked entry is enough, "*" included, even when "*" has no tables below it.
    for (int i = 0; i < lstTable->count(); ++i) {
        if (lstTable->item(i)->checkState() == Qt::Checked)
            return true;
    }
    ShowMsg(QStringLiteral("対象テーブルを選択して下さい。"), mfOk | mfIconWarning);
    return false;
}

void TfrmSQLCRUD::fill(const QStringList &files)
{
    // "*" stands for every table of the owner listed below it, not for every table.
    const bool every = lstTable->count() > 0 && lstTable->item(0)->checkState() == Qt::Checked;
    QStringList targets;
    // Starts at 1 to skip the "*" entry; with "*" checked, every listed table becomes a target
    // whatever its own check.
    for (int i = 1; i < lstTable->count(); ++i)
        if (every || lstTable->item(i)->checkState() == Qt::Checked)
            targets << lstTable->item(i)->text();
    if (targets.isEmpty())
        return; // an owner without tables: nothing of theirs is in the trace
    // The checkbox selects whether fixed numbers and strings in statements are ignored, as its
    // label says.
    TraceCrudScan scan(cmbOwner->currentText(), targets, chkPerseSQL->isChecked());
    for (const QString &file : files) {
        QStringList lines;
        if (ReadTraceLines(file, lines))
            scan.ScanFile(lines);
    }
    List()->setUpdatesEnabled(false);
    const auto done = qScopeGuard([this] { List()->setUpdatesEnabled(true); });
    for (const TraceCrudRow &row : scan.Rows()) {
        // One row per scan result, with the four mark columns centred.
        QTreeWidgetItem *item = addRow({row.table, row.c, row.r, row.u, row.d, row.sql});
        for (int c = 1; c <= 4; ++c)
            item->setTextAlignment(c, Qt::AlignCenter);
    }
}

void InstallSqlCrudWindow()
{
    MainWindow()->SetActionHandler(QStringLiteral("ViewSQLCRUD"), [] {
        RunGuarded([] {
            OpenTraceWindow(TfrmSQLCRUD::staticMetaObject, [](QWidget *session) -> TfrmTraceWindow * {
                return TluForm::Create<TfrmSQLCRUD>(session);
            });
        });
    });
}
