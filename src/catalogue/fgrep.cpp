/*
 * Full-text search over an object list. TfrmGrep collects the text, the scope and case
 * sensitivity. GrepObjects picks the candidate rows for the scope, writes each object's script and
 * keeps, through the list's Filter, the rows whose script contains the text. RunGrep chains the
 * dialog, the search and the closing message naming kinds that could not be searched.
 */
#include "catalogue/fgrep.h"

#include "base/globals.h"
#include "components/lusub.h"
#include "base/openers.h"
#include "catalogue/objectkinds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Messages use CRLF breaks; %1 receives the kind names joined with "、".
const QString kGrepDone = QStringLiteral("検索を完了しました。");
const QString kGrepDoneWithout =
    QStringLiteral("検索を完了しました。\r\n次の種類のオブジェクトは検索できないため、"
                   "検索せずに一覧に残しています。\r\n%1");
} // namespace

// Defaults to the selection when rows are selected, else to the listed rows; the selection scope
// cannot be chosen when nothing is selected.
TfrmGrep::TfrmGrep(QWidget *owner, const QString &text, bool rowsSelected)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("GREP"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("検索文字列"), this));
    txtFind = new QLineEdit(text, this);
    layout->addWidget(txtFind);
    auto *scope = new QGroupBox(QStringLiteral(" 対象オブジェクト "), this);
    auto *scopeLayout = new QVBoxLayout(scope);
    rdoSelected = new QRadioButton(QStringLiteral("現在選択中のオブジェクト"), scope);
    rdoListed = new QRadioButton(QStringLiteral("現在一覧表示されているオブジェクト"), scope);
    rdoReloaded = new QRadioButton(
        QStringLiteral("現在選択中のスキーマ、タイプで再検索したオブジェクト"), scope);
    rdoAll = new QRadioButton(QStringLiteral("全てのオブジェクト"), scope);
    for (QRadioButton *r : {rdoSelected, rdoListed, rdoReloaded, rdoAll})
        scopeLayout->addWidget(r);
    (rowsSelected ? rdoSelected : rdoListed)->setChecked(true);
    rdoSelected->setEnabled(rowsSelected);
    layout->addWidget(scope);
    chkCase = new QCheckBox(QStringLiteral("大文字小文字を区別する"), this);
    layout->addWidget(chkCase);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Listed is the fallback when none of the other three buttons is checked.
GrepRequest TfrmGrep::Request() const
{
    GrepRequest r;
    r.Text = txtFind->text();
    r.Scope = rdoSelected->isChecked()   ? GrepScope::Selected
              : rdoReloaded->isChecked() ? GrepScope::Reloaded
              : rdoAll->isChecked()      ? GrepScope::All
                                         : GrepScope::Listed;
    r.CaseSensitive = chkCase->isChecked();
    return r;
}

// Empty text is refused and the dialog stays open with the focus on the field.
void TfrmGrep::accept()
{
    if (txtFind->text().isEmpty()) {
        ShowMsg(QStringLiteral("検索する文字列を指定して下さい。"), mfOk | mfIconWarning);
        txtFind->setFocus();
        return;
    }
    QDialog::accept();
}

// All first moves to the root and then reloads; Reloaded reloads without moving. Only top-level
// rows are candidates. Without case sensitivity both sides are upper-cased, so "emp" becomes "EMP"
// and matches a script containing "from Emp". The scope guard restores the insert option even if
// Filter throws.
int GrepObjects(const GrepList &list, const GrepRequest &request, QStringList *kindsNotSearched)
{
    if (request.Scope == GrepScope::All)
        list.SelectRoot();
    if (request.Scope == GrepScope::Reloaded || request.Scope == GrepScope::All)
        list.Session->ReloadList(true);
    QList<QTreeWidgetItem *> candidates;
    QTreeWidget *rows = list.Rows;
    for (int i = 0; i < rows->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = rows->topLevelItem(i);
        if (request.Scope != GrepScope::Selected || row->isSelected())
            candidates << row;
    }
    const QString text = request.CaseSensitive ? request.Text : request.Text.toUpper();
    // Data inserts would make every search read every row.
    const bool insert = Option.Script.Insert;
    Option.Script.Insert = false;
    auto restore = qScopeGuard([insert] { Option.Script.Insert = insert; });
    return list.Filter(candidates, [&](const SessionObject &object) {
        std::optional<QStringList> script;
        try {
            script = WriteObjectScript(list.Session, object);
        } catch (const std::exception &) {
            return false; // an object that cannot be read (dropped meanwhile) does not match
        }
        // A kind with no name is recorded by its number.
        if (!script) {
            // Not searched is not "does not contain": the row stays and the user is told.
            QString kind = NameOfKind(object.kind);
            if (kind.isEmpty())
                kind = QString::number(object.kind);
            if (kindsNotSearched && !kindsNotSearched->contains(kind))
                kindsNotSearched->append(kind);
            return true;
        }
        const QString body = script->join(u'\n');
        return (request.CaseSensitive ? body : body.toUpper()).contains(text);
    });
}

// Whether rows are selected sets the dialog's default scope. The match count is not shown; the
// message always follows an accepted dialog.
void RunGrep(QWidget *parent, const QString &text, const GrepList &list)
{
    const bool selected = !list.Rows->selectedItems().isEmpty();
    TfrmGrep dialog(parent, text, selected);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QStringList notSearched;
    GrepObjects(list, dialog.Request(), &notSearched);
    ShowMsg(GrepDoneText(notSearched), mfOk | mfIconInformation);
}

// Returns the plain completion message when every kind was searched.
QString GrepDoneText(const QStringList &kindsNotSearched)
{
    if (kindsNotSearched.isEmpty())
        return kGrepDone;
    return kGrepDoneWithout.arg(kindsNotSearched.join(QStringLiteral("、")));
}
