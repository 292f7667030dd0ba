/*
 * Implements the tables-and-columns window. An owner box lists the session's users, and the tree
 * shows that owner's tables and views from the assist catalog. A table's columns are read only
 * when it is first expanded. SelectionText turns the selected names into quoted text; that text is
 * both the drag payload and what InsertSelection puts into the last SQL editor. The window follows
 * the session of its object list: a new list refills the owners and the tree, and losing the list
 * closes the window.
 */
#include "sqlexec/ffield.h"

#include "base/mainwindow.h"
#include "base/openers.h"
#include "components/luforms.h"
#include "components/luimages.h"
#include "components/lusub.h"
#include "session/assistcatalog.h"
#include "session/dhirdb.h"
#include "session/quoting.h"
#include "sqlexec/lasteditor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("表・列 - ");
constexpr int kOwnerRole = Qt::UserRole;     // a table's schema
constexpr int kLoadedRole = Qt::UserRole + 1; // its columns have been read

// A drag carries the names as text, which every editor takes.
class FieldTree : public QTreeWidget
{
public:
    FieldTree(QWidget *parent, std::function<QString()> text)
        : QTreeWidget(parent)
        , m_text(std::move(text))
    {}

protected:
    // The dragged items are ignored; the payload is the form's whole selection text at the moment
    // the drag starts.
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &) const override
    {
        auto *data = new QMimeData;
        data->setText(m_text());
        return data;
    }

private:
    std::function<QString()> m_text;
};

// Only column rows have a parent; table rows are top level.
bool isColumn(const QTreeWidgetItem *item)
{
    return item->parent() != nullptr;
}

} // namespace

TfrmField::TfrmField(QWidget *owner)
    : TluForm(owner)
{
    setObjectName(QStringLiteral("frmField"));
    FollowSqlEditors();

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("所有者"), this));
    cmbOwner = new QComboBox(this);
    cmbOwner->setObjectName(QStringLiteral("cmbOwner"));
    cmbOwner->setMinimumContentsLength(12);
    top->addWidget(cmbOwner);
    edtFilter = new QLineEdit(this);
    edtFilter->setObjectName(QStringLiteral("edtFilter"));
    edtFilter->setPlaceholderText(QStringLiteral("表名で絞り込み"));
    edtFilter->setClearButtonEnabled(true);
    top->addWidget(edtFilter, 1);
    layout->addLayout(top);

    tvField = new FieldTree(this, [this] { return SelectionText(); });
    tvField->setObjectName(QStringLiteral("tvField"));
    tvField->setColumnCount(2);
    tvField->setHeaderLabels({QStringLiteral("名前"), QStringLiteral("データ型")});
    tvField->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tvField->setDragEnabled(true);
    tvField->setExpandsOnDoubleClick(false); // a double-click inserts; the arrow opens
    tvField->setDragDropMode(QAbstractItemView::DragOnly);
    tvField->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(tvField, 1);

    auto *buttons = new QHBoxLayout;
    auto *btnInsert = new QPushButton(QStringLiteral("挿入(&I)"), this);
    btnInsert->setObjectName(QStringLiteral("btnInsert"));
    auto *btnRefresh = new QPushButton(QStringLiteral("最新の情報に更新(&R)"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    buttons->addWidget(btnInsert);
    buttons->addWidget(btnRefresh);
    buttons->addStretch();
    layout->addLayout(buttons);

    // Changing the owner reloads the tree. fillOwners blocks this signal while it refills the box,
    // then calls Refresh itself once.
    connect(cmbOwner, &QComboBox::currentTextChanged, this, [this] { RunGuarded([this] { Refresh(); }); });
    connect(edtFilter, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    connect(tvField, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem *item) { RunGuarded([this, item] { loadColumns(item); }); });
    connect(tvField, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        tvField->setCurrentItem(item);
        RunGuarded([this] { InsertSelection(); });
    });
    connect(btnInsert, &QPushButton::clicked, this, [this] { RunGuarded([this] { InsertSelection(); }); });
    // Names are invalidated before Refresh so that the button reads them again.
    connect(btnRefresh, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            InvalidateDictionaryNames();
            Refresh();
        });
    });

    ObjectListChanged();
    resize(360, 480);
}

HiRDBSession *TfrmField::session() const
{
    auto *window = ObjectList();
    return window ? &window->Session() : nullptr;
}

void TfrmField::ObjectListChanged()
{
    SessionWindow *s = ObjectList();
    const QString text = s ? s->SessionText() : QString();
    setWindowTitle(kCaption + text);
    SetTaskCaption(text);
    fillOwners();
}

void TfrmField::DBChange()
{
    if (!ObjectList())
        close();
}

// Falls back to the session user when the user list is empty. It selects the session user when
// present, otherwise the first entry.
void TfrmField::fillOwners()
{
    HiRDBSession *s = session();
    const QSignalBlocker block(cmbOwner);
    cmbOwner->clear();
    if (!s)
        return;
    QStringList users;
    s->GetUserList(users, false);
    if (users.isEmpty())
        users << ObjectList()->SessionUser();
    cmbOwner->addItems(users);
    const int own = cmbOwner->findText(ObjectList()->SessionUser());
    cmbOwner->setCurrentIndex(own >= 0 ? own : 0);
    Refresh();
}

// Lists only objects whose detail is TABLE or VIEW, and each one keeps its owner for later column
// reads and quoting. The filter is applied again so that a typed filter survives a refresh.
void TfrmField::Refresh()
{
    tvField->clear();
    HiRDBSession *s = session();
    const QString owner = cmbOwner->currentText();
    if (!s || owner.isEmpty())
        return;
    SessionAssistCatalog catalog(*s, &s->NameCache);
    for (const AssistCandidate &object : catalog.Objects(owner, false)) {
        if (object.detail != QLatin1String("TABLE") && object.detail != QLatin1String("VIEW"))
            continue;
        auto *item = new QTreeWidgetItem(tvField);
        item->setText(0, object.name);
        item->setIcon(0, KindIcon(object.image));
        item->setData(0, kOwnerRole, owner);
        // Columns are read when the table is opened; the marker shows the expander.
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    applyFilter();
}

// Runs on every expand but reads only once per table. The loaded flag is set before the read, so a
// table whose read throws stays empty, with its expander, until Refresh rebuilds the tree. After a
// read, a table with no columns loses its expander.
void TfrmField::loadColumns(QTreeWidgetItem *table)
{
    if (isColumn(table) || table->data(0, kLoadedRole).toBool())
        return;
    HiRDBSession *s = session();
    if (!s)
        return;
    table->setData(0, kLoadedRole, true);
    SessionAssistCatalog catalog(*s, &s->NameCache);
    for (const AssistCandidate &column :
         catalog.Columns(table->data(0, kOwnerRole).toString(), table->text(0))) {
        auto *item = new QTreeWidgetItem(table);
        item->setText(0, column.name);
        item->setText(1, column.detail);
        // Columns with a negative image get no icon.
        if (column.image >= 0)
            item->setIcon(0, KindIcon(column.image));
    }
    table->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

// Case-insensitive substring match on table names only; columns are hidden along with their table.
// An empty filter shows every table.
void TfrmField::applyFilter()
{
    const QString filter = edtFilter->text().trimmed();
    for (int i = 0; i < tvField->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = tvField->topLevelItem(i);
        item->setHidden(!filter.isEmpty() && !item->text(0).contains(filter, Qt::CaseInsensitive));
    }
}

QString TfrmField::SelectionText() const
{
    // In the tree's order, whatever order they were clicked in.
    QList<QTreeWidgetItem *> items;
    for (QTreeWidgetItemIterator it(tvField, QTreeWidgetItemIterator::Selected); *it; ++it)
        items << *it;
    // Falls back to the current item when nothing is selected.
    if (items.isEmpty() && tvField->currentItem())
        items << tvField->currentItem();
    QStringList names;
    for (QTreeWidgetItem *item : std::as_const(items)) {
        // Columns give only their quoted name; tables also get the SchemaPrefix of their owner.
        // The parts are joined with ", ".
        if (isColumn(item))
            names << QuoteName(item->text(0));
        else
            names << SchemaPrefix(item->data(0, kOwnerRole).toString()) + QuoteName(item->text(0));
    }
    return names.join(QLatin1String(", "));
}

// Returns false when nothing is selected or when no editor takes the text; in the second case a
// warning is shown as well.
bool TfrmField::InsertSelection()
{
    const QString text = SelectionText();
    if (text.isEmpty())
        return false;
    if (!InsertIntoLastSqlEditor(text)) {
        ShowMsg(NoSqlEditorText(), mfOk | mfIconWarning);
        return false;
    }
    return true;
}

void InstallFieldWindow()
{
    // The editor the user leaves to open this window must be known already.
    FollowSqlEditors();
    MainWindow()->SetActionHandler(QStringLiteral("ViewField"), [] {
        RunGuarded([] {
            // Does nothing without a current session.
            SessionWindow *session = MainWindow()->CurrentSession();
            if (!session)
                return;
            auto *form = TluForm::Create<TfrmField>(session->Window());
            MainWindow()->AddChild(form);
            form->show();
            form->Tree()->setFocus();
        });
    });
}
