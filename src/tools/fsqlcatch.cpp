#include "tools/fsqlcatch.h"

#include "base/mainwindow.h"
#include "components/lusub.h"
#include "tools/sqltrace.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QTreeWidget>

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

    // The row menu: the index adviser has no window yet, and says so.
    List()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(List(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu;
        menu.addAction(QStringLiteral("実行計画(&P)"), this, [this] { RunGuarded([this] { ExplainSql(); }); })
            ->setEnabled(!SelectedSql().isEmpty());
        menu.addAction(QStringLiteral("SQL文をコピー(&C)"), this, [this] { CopySql(); })
            ->setEnabled(!SelectedSql().isEmpty());
        menu.addAction(QStringLiteral("インデックスアドバイザ(&I)"), this, [] {
            ShowMsg(QStringLiteral("この画面はまだ利用できません。"));
        });
        menu.exec(List()->viewport()->mapToGlobal(at));
    });
    ObjectListChanged();
}

void TfrmSQLCatch::fill(const QStringList &files)
{
    TTraceList list;
    for (const QString &file : files) {
        QStringList lines;
        if (ReadTraceLines(file, lines))
            ScanTraceCatch(lines, list, chkSummary->isChecked());
    }
    List()->setUpdatesEnabled(false);
    const auto done = qScopeGuard([this] { List()->setUpdatesEnabled(true); });
    for (int i = 0; i < list.Count(); ++i) {
        if (EscapePressed()) {
            ShowMsg(QStringLiteral("処理を中断します。"), mfOk | mfIconWarning);
            break;
        }
        const TTraceItem &item = list[i];
        QTreeWidgetItem *row = addRow({QString::number(item.Count),
                                       QString::asprintf("%.6f", item.Cost / double(item.Count)),
                                       item.SQL});
        row->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void InstallSqlCatchWindow()
{
    MainWindow()->SetActionHandler(QStringLiteral("ViewSQLCatch"), [] {
        RunGuarded([] {
            OpenTraceWindow(TfrmSQLCatch::staticMetaObject, [](QWidget *session) -> TfrmTraceWindow * {
                return TluForm::Create<TfrmSQLCatch>(session);
            });
        });
    });
}
