/*
 * Builds the statistics dialog and runs pdgetcst once for each table selected in the owning object
 * list. The start button gathers the selected rows, skips rows that are not tables, and deselects
 * each row whose command succeeded. A failed command stops the run at once with the command
 * failure message. The level group is enabled only while collecting, and its enabled state decides
 * which level is passed.
 */
#include "admin/fanalyze.h"

#include "admin/servercommand.h"
#include "base/mainwindow.h"
#include "base/openers.h"
#include "components/luforms.h"
#include "session/dhirdb.h"
#include "catalogue/objectkinds.h"
#include "components/lusub.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kTitle = QStringLiteral("統計情報");
const QString kKind = QStringLiteral("処理種別");
const QString kCollect = QStringLiteral("最適化情報の収集をする");
const QString kDelete = QStringLiteral("最適化情報の削除をする");
const QString kLevel = QStringLiteral("最適化情報収集レベル");
const QString kNoTable = QStringLiteral("テーブルが指定されていません。");
const QString kCollected = QStringLiteral("最適化情報の収集が完了しました。");
const QString kDeleted = QStringLiteral("最適化情報の削除が完了しました。");

} // namespace

TfrmAnalyze::TfrmAnalyze(SessionWindow *list, QWidget *parent)
    : QDialog(parent)
    , m_list(list)
{
    setWindowTitle(kTitle);
    auto *layout = new QVBoxLayout(this);
    auto *grpKind = new QGroupBox(kKind, this);
    auto *kindLayout = new QVBoxLayout(grpKind);
    rdoCollect = new QRadioButton(kCollect, grpKind);
    rdoCollect->setObjectName(QStringLiteral("rdoCollect"));
    rdoDelete = new QRadioButton(kDelete, grpKind);
    rdoDelete->setObjectName(QStringLiteral("rdoDelete"));
    kindLayout->addWidget(rdoCollect);
    kindLayout->addWidget(rdoDelete);
    rdoCollect->setChecked(true);
    layout->addWidget(grpKind);

    grpLevel = new QGroupBox(kLevel, this);
    grpLevel->setObjectName(QStringLiteral("grpLevel"));
    auto *levelLayout = new QHBoxLayout(grpLevel);
    rdoLvl1 = new QRadioButton(QStringLiteral("Lvl 1"), grpLevel);
    rdoLvl1->setObjectName(QStringLiteral("rdoLvl1"));
    rdoLvl2 = new QRadioButton(QStringLiteral("Lvl 2"), grpLevel);
    rdoLvl2->setObjectName(QStringLiteral("rdoLvl2"));
    levelLayout->addWidget(rdoLvl1);
    levelLayout->addWidget(rdoLvl2);
    rdoLvl2->setChecked(true);
    layout->addWidget(grpLevel);

    auto *buttons = new QHBoxLayout;
    btnStart = new QPushButton(QStringLiteral("開始"), this);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch();
    buttons->addWidget(btnStart);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    // Only rdoCollect's toggle is watched; the two buttons share grpKind and exclude each other,
    // so choosing rdoDelete also toggles rdoCollect off and fires this.
    connect(rdoCollect, &QRadioButton::toggled, this, [this] { updateLevel(); });
    connect(btnStart, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btnStartClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Sets the level group for the initial choice, which is Collect.
    updateLevel();
}

void TfrmAnalyze::updateLevel()
{
    grpLevel->setEnabled(rdoCollect->isChecked());
}

void TfrmAnalyze::btnStartClick()
{
    TluWaitCursor wait;
    QTreeWidget *lst = m_list->ObjectRows();
    QList<QTreeWidgetItem *> selected;
    // Only top-level rows are gathered, and all of them before the loop starts, because rows are
    // deselected one by one as their commands succeed.
    for (int i = 0; i < lst->topLevelItemCount(); ++i)
        if (lst->topLevelItem(i)->isSelected())
            selected << lst->topLevelItem(i);
    if (selected.isEmpty()) {
        ShowMsg(kNoTable, mfOk | mfIconError);
        return;
    }
    const bool deleting = rdoDelete->isChecked();
    // Deleting disables the group, which gives 0; collecting gives 1 or 2 from the radio buttons.
    // For example, Collect with Lvl 2 checked passes 2.
    const int level = grpLevel->isEnabled() ? (rdoLvl1->isChecked() ? 1 : 2) : 0;
    const TluSQLConnection &c = m_list->Session().dmHiRDB->Connection;
    // Escape is reset before the loop and checked before each row, so a press stops the run after
    // the current table and leaves the rows not yet run selected.
    ResetEscape();
    for (int i = 0; i < selected.size(); ++i) {
        if (EscapePressed())
            break;
        QTreeWidgetItem *item = selected[i];
        lst->scrollToItem(item);
        if (TluMainWindow *main = MainWindow())
            main->ShowProgress(i + 1, int(selected.size()));
        const SessionObject object = m_list->RowObject(item);
        // A row that is not a table is skipped and stays selected, which keeps the dialog open at
        // the end.
        if (object.kind != okTable)
            continue;
        const AnalyzeCommand command =
            AnalyzeArguments(c.UserID, c.Password, object.schema, object.name, deleting, level);
        if (RunServerCommand(c.UserID, c.Password, c.Server, c.Port, QStringLiteral("pdgetcst"),
                             command.Arguments, QString(), command.Environment) != 0) {
            ShowMsg(kCommandFailedMessage, mfOk | mfIconError);
            // Returning here leaves the failed row and every later row selected, keeps the dialog
            // open, and shows no completion message.
            return;
        }
        item->setSelected(false);
    }
    ShowMsg(deleting ? kDeleted : kCollected, mfOk | mfIconInformation);
    // The dialog closes only when no row is left selected; a skipped non-table row or an Escape
    // press keeps it open.
    if (lst->selectedItems().isEmpty())
        accept();
}
