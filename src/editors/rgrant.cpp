/*
 * Builds the privileges frame: a user list with one column per privilege, two radio buttons that
 * choose between listing only granted users and listing all users, and a check list that edits the
 * privileges of the selected rows. LoadGrants builds the privilege columns and check items once.
 * It then fills m_rows from the dictionary and adds one tree row per entry, so a tree row's index
 * is also its m_rows index, which selectionChanged and itemClicked rely on. m_updating is set
 * while the code changes check states or the list itself, so the handlers skip those changes.
 * Edits land in m_rows, which MakeGrantDDL turns into statements.
 */
#include "editors/rgrant.h"

#include "base/globals.h"
#include "base/openers.h"
#include "session/dhirdb.h"
#include "catalogue/objectkinds.h"
#include "components/luforms.h"
#include "components/luimages.h"
#include "components/lusub.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kUserHeader = QStringLiteral("ユーザー名");
const QString kLegend = QStringLiteral("Y : 許可される\nG : 表の所有者の場合許可");

} // namespace

TfraGrant::TfraGrant(TluForm *owner, QWidget *parent)
    : QWidget(parent)
    , m_owner(owner)
{
    // The tree starts with the user column only; the privilege columns are added by the first
    // LoadGrants of a grant kind.
    auto *layout = new QHBoxLayout(this);
    lstGrant = new QTreeWidget(this);
    lstGrant->setObjectName(QStringLiteral("lstGrant"));
    lstGrant->setRootIsDecorated(false);
    lstGrant->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstGrant->setHeaderLabels({kUserHeader});
    lstGrant->setColumnWidth(0, 200);
    layout->addWidget(lstGrant, 1);

    auto *side = new QVBoxLayout;
    auto *mode = new QGroupBox(QStringLiteral(" 表示対象 "), this);
    auto *modeLayout = new QVBoxLayout(mode);
    rdoOnlyGranted = new QRadioButton(QStringLiteral("権限付与済みのユーザーのみ表示"), mode);
    rdoAllUsers = new QRadioButton(QStringLiteral("全てのユーザーを表示"), mode);
    // The starting mode; LoadGrants reads this button's state to choose between granted users and
    // all users.
    rdoOnlyGranted->setChecked(true);
    modeLayout->addWidget(rdoOnlyGranted);
    modeLayout->addWidget(rdoAllUsers);
    side->addWidget(mode);
    auto *group = new QGroupBox(QStringLiteral(" 選択したユーザーの権限 "), this);
    auto *groupLayout = new QVBoxLayout(group);
    chkGrant = new QListWidget(group);
    chkGrant->setObjectName(QStringLiteral("chkGrant"));
    // Stays disabled until a row is selected; selectionChanged switches it.
    chkGrant->setEnabled(false);
    groupLayout->addWidget(chkGrant);
    side->addWidget(group, 1);
    auto *legend = new QLabel(kLegend, this);
    legend->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    side->addWidget(legend);
    layout->addLayout(side);

    connect(lstGrant, &QTreeWidget::itemSelectionChanged, this,
            [this] { RunGuarded([this] { selectionChanged(); }); });
    connect(chkGrant, &QListWidget::itemChanged, this, [this] {
        // itemChanged also fires when the code sets check states or flags; the flag lets only a
        // user's click mark the window changed.
        if (!m_updating)
            RunGuarded([this] { itemClicked(); });
    });
    // The window reloads its pages, and so this frame, in the other mode.
    connect(rdoOnlyGranted, &QRadioButton::toggled, this, [this] {
        // Only rdoOnlyGranted is connected, and it toggles on either mode switch, so each switch
        // reloads once. An empty m_schema means nothing has been loaded yet, so no reload happens.
        if (!m_updating && !m_schema.isEmpty())
            RunGuarded([this] { m_owner->Reload(); });
    });
}

void TfraGrant::LoadGrants(const QString &schema, const QString &name)
{
    if (!m_columnsMade) {
        // A window that is not a grant kind returns here on every call: the frame keeps only the
        // user column and loads nothing.
        if (!IsGrantKind(m_owner->ImageKind()))
            return;
        QStringList headers{kUserHeader};
        headers << GrantPrivilegeWords();
        lstGrant->setHeaderLabels(headers);
        for (int c = 1; c <= GrantPrivilegeCount; ++c) {
            lstGrant->setColumnWidth(c, 90);
            lstGrant->headerItem()->setTextAlignment(c, Qt::AlignCenter);
        }
        m_updating = true;
        for (const QString &text : GrantItemTexts()) {
            auto *item = new QListWidgetItem(text, chkGrant);
            // Checkable but not enabled, so the items cannot be clicked until selectionChanged
            // enables them for an editable selection.
            item->setFlags(Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        m_updating = false;
        m_columnsMade = true;
    }
    auto *list = m_owner->ObjectList();
    // Without an object list the columns stay built, while the rows and m_schema keep their old
    // values.
    if (!list)
        return;
    m_schema = schema;
    m_name = name;
    // The free dictionary function, not this member; the last argument limits the rows to users
    // holding a grant.
    m_rows = ::LoadGrants(list->Session(), schema, name, rdoOnlyGranted->isChecked());
    const QString self = list->Session().UserID();
    m_updating = true;
    lstGrant->clear();
    for (int i = 0; i < m_rows.size(); ++i) {
        auto *item = new QTreeWidgetItem(lstGrant);
        // The session's own user is marked with the logon-user icon.
        item->setIcon(0, KindIcon(m_rows[i].User == self ? okLogonUser : okUser));
        showRow(i);
    }
    m_updating = false;
    // The freshly cleared tree has no selection, so this disables the check list.
    selectionChanged();
}

void TfraGrant::showRow(int index)
{
    QTreeWidgetItem *item = lstGrant->topLevelItem(index);
    // The index must be valid for both the tree and m_rows; they are filled in the same order.
    const GrantUserRow &row = m_rows[index];
    item->setText(0, row.User);
    for (int p = 0; p < GrantPrivilegeCount; ++p) {
        item->setText(p + 1, row.Values[p]);
        item->setTextAlignment(p + 1, Qt::AlignCenter);
    }
}

void TfraGrant::MakeGrantDDL(QStringList &statements) const
{
    for (const QString &s : GrantPageStatements(m_schema, m_name, m_rows))
        statements << s << Option.Separator;
}

QList<GrantUserRow> TfraGrant::Rows() const
{
    return m_rows;
}

void TfraGrant::SelectUsers(const QStringList &users)
{
    // Clearing first leaves only the listed users selected; names must equal the column 0 text
    // exactly, and names not shown are ignored.
    lstGrant->clearSelection();
    for (int i = 0; i < lstGrant->topLevelItemCount(); ++i) {
        if (users.contains(lstGrant->topLevelItem(i)->text(0)))
            lstGrant->topLevelItem(i)->setSelected(true);
    }
}

void TfraGrant::selectionChanged()
{
    QList<GrantValues> selected;
    QString first;
    for (int i = 0; i < lstGrant->topLevelItemCount(); ++i) {
        if (!lstGrant->topLevelItem(i)->isSelected())
            continue;
        // first is the user of the topmost selected row; GrantItemsEditable decides from it
        // whether the items may be changed.
        if (selected.isEmpty())
            first = m_rows[i].User;
        selected << m_rows[i].Values;
    }
    chkGrant->setEnabled(!selected.isEmpty());
    // The count differs when the items were never built (not a grant kind); then nothing is set.
    if (selected.isEmpty() || chkGrant->count() != GrantPrivilegeCount)
        return;
    const auto checks = GrantChecksOf(selected);
    const bool editable = GrantItemsEditable(m_owner->ImageKind(), first, m_schema);
    m_updating = true;
    for (int p = 0; p < GrantPrivilegeCount; ++p) {
        QListWidgetItem *item = chkGrant->item(p);
        item->setCheckState(GrantCheckState(checks[p]));
        // Without ItemIsEnabled the item still shows its state but cannot be toggled.
        item->setFlags(editable ? Qt::ItemIsUserCheckable | Qt::ItemIsEnabled
                                : Qt::ItemIsUserCheckable);
    }
    m_updating = false;
}

void TfraGrant::itemClicked()
{
    m_owner->SetIsChanged(true);
    // The states of all items are applied to every selected row, and each row is redrawn from
    // m_rows.
    const auto checks = GrantItemChecks(chkGrant);
    for (int i = 0; i < lstGrant->topLevelItemCount(); ++i) {
        if (!lstGrant->topLevelItem(i)->isSelected())
            continue;
        ApplyGrantChecks(m_rows[i], checks, m_schema);
        showRow(i);
    }
    // Changed may be empty.
    if (Changed)
        Changed();
}

TfraGrant *CreateGrantPage(TluForm *owner, QTabWidget *pages, std::function<void()> changed)
{
    // A plain page with zero margins holds the frame, so the frame fills the tab.
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *frame = new TfraGrant(owner, page);
    frame->Changed = std::move(changed);
    layout->addWidget(frame);
    pages->addTab(page, QStringLiteral("権限"));
    return frame;
}

Qt::CheckState GrantCheckState(GrantCheck check)
{
    return check == GrantCheck::Checked   ? Qt::Checked
           : check == GrantCheck::Partial ? Qt::PartiallyChecked
                                          : Qt::Unchecked;
}

GrantCheck GrantCheckOfState(Qt::CheckState state)
{
    return state == Qt::Checked            ? GrantCheck::Checked
           : state == Qt::PartiallyChecked ? GrantCheck::Partial
                                           : GrantCheck::Unchecked;
}

std::array<GrantCheck, GrantPrivilegeCount> GrantItemChecks(const QListWidget *items)
{
    std::array<GrantCheck, GrantPrivilegeCount> checks;
    // The list must hold at least GrantPrivilegeCount items, in privilege order.
    for (int p = 0; p < GrantPrivilegeCount; ++p)
        checks[p] = GrantCheckOfState(items->item(p)->checkState());
    return checks;
}
