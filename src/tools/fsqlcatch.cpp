/*
 * Trace window that lists each traced statement with how often it ran and its average cost, taken
 * from trace files by ScanTraceCatch. The summary checkbox is passed on to decide whether
 * identical statements are merged. Each row keeps the table-scan list of its statement under
 * kScansRole in the SQL column. The row context menu can then hand both the statement and its
 * scans to OpenIndexAdviser.
 */
#include "tools/fsqlcatch.h"

#include "base/mainwindow.h"
#include "components/lusub.h"
#include "tools/findexadviser.h"
#include "tools/sqltrace.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QTreeWidget>

namespace {

// The SQL column's data: the tables the trace saw read by a table scan.
constexpr int kScansRole = Qt::UserRole + 1;

} // namespace

TfrmSQLCatch::TfrmSQLCatch(QWidget *owner)
    : TfrmTraceWindow(owner, QStringLiteral("SQLキャッチ - "), QStringLiteral("SQLCATCH"))
{
    setObjectName(QStringLiteral("frmSQLCatch"));
    m_baseName = QStringLiteral("SQLCATCH");
    List()->setObjectName(QStringLiteral("lstTrace"));
    setColumns({QStringLiteral("COUNT"), QStringLiteral("COST"), QStringLiteral("SQL")});
    auto *options = new QHBoxLayout(optionsArea());
    options->setContentsMargins(0, 0, 0, 0);
    chkSummary = new QCheckBox(QStringLiteral("同一SQLの結果をまとめる"), optionsArea());
    chkSummary->setObjectName(QStringLiteral("chkSummary"));
    chkSummary->setChecked(true);
    options->addWidget(chkSummary);
    options->addStretch();

    // The row menu; the index adviser gets the row's statement and its table scans.
    List()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is a local object run modally by exec at the click point, mapped from viewport to
    // global coordinates. Each action is enabled only when SelectedSql is non-empty.
    connect(List(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu;
        menu.addAction(QStringLiteral("実行計画(&P)"), this,
                       [this] { RunGuarded([this] { ExplainSql(); }); })
            ->setEnabled(!SelectedSql().isEmpty());
        menu.addAction(QStringLiteral("SQL文をコピー(&C)"), this, [this] { CopySql(); })
            ->setEnabled(!SelectedSql().isEmpty());
        menu.addAction(QStringLiteral("インデックスアドバイザ(&I)"), this,
                       [this] { RunGuarded([this] { OpenAdviser(); }); })
            ->setEnabled(!SelectedSql().isEmpty());
        menu.exec(List()->viewport()->mapToGlobal(at));
    });
    ObjectListChanged();
}

void TfrmSQLCatch::fill(const QStringList &files)
{
    TTraceList list;
    for (const QString &file : files) {
        QStringList lines;
        // Files that ReadTraceLines cannot read are skipped without a message.
        if (ReadTraceLines(file, lines))
            ScanTraceCatch(lines, list, chkSummary->isChecked());
    }
    List()->setUpdatesEnabled(false);
    // The scope guard turns list updates back on after the loop, also when Escape breaks out of
    // it.
    const auto done = qScopeGuard([this] { List()->setUpdatesEnabled(true); });
    for (int i = 0; i < list.Count(); ++i) {
        // Stops adding rows after the message, and the rows added so far stay.
        if (EscapePressed()) {
            ShowMsg(QStringLiteral("処理を中断します。"), mfOk | mfIconWarning);
            break;
        }
        const TTraceItem &item = list[i];
        QTreeWidgetItem *row =
            addRow({QString::number(item.Count),
                    QString::asprintf("%.6f", item.Cost / double(item.Count)), item.SQL});
        // The scans are stored on column 2, the SQL column, where OpenAdviser reads them back.
        row->setData(2, kScansRole, item.TableScans);
        row->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void TfrmSQLCatch::OpenAdviser()
{
    // Only the first selected row is used. The adviser applies the scans only while its editor
    // text still equals this row's SQL.
    const QList<QTreeWidgetItem *> items = List()->selectedItems();
    if (items.isEmpty())
        return;
    OpenIndexAdviser(ObjectListWindow(), items.first()->text(2),
                     items.first()->data(2, kScansRole).toStringList());
}

void InstallSqlCatchWindow()
{
    // Registers the action; the factory creates the window for the session that OpenTraceWindow
    // supplies.
    MainWindow()->SetActionHandler(QStringLiteral("ViewSQLCatch"), [] {
        RunGuarded([] {
            OpenTraceWindow(TfrmSQLCatch::staticMetaObject,
                            [](QWidget *session) -> TfrmTraceWindow * {
                                return TluForm::Create<TfrmSQLCatch>(session);
                            });
        });
    });
}
