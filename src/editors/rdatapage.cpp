/*
 * A data page for one table: a row of buttons with a row-count box and a free-condition combo, a
 * seven-column condition and sort grid that can be hidden, and a TfraData grid for the results.
 * SetObject has to run first: until it gives a session and an object name, OpenData does nothing.
 * OpenData checks the count, builds the statement from the grid rows, the chosen columns and the
 * free condition, and puts that condition at the top of the history. BeforeOpen may then stop it;
 * otherwise the statement goes to fraData. Detach closes the data and drops the session.
 */
#include "editors/rdatapage.h"

#include "base/globals.h"
#include "components/lusub.h"
#include "base/startup.h"
#include "catalogue/objectlist.h"
#include "editors/fcolumnchooser.h"
#include "editors/tabledata.h"
#include "sqlexec/rdata.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kRecordInvalid = QStringLiteral("表示件数には1以上の整数を入力して下さい。");
const QString kClearQuestion = QStringLiteral("抽出条件・ソート順をクリアしますか？");

} // namespace

TfraDataPage::TfraDataPage(QWidget *parent, int rowCount)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fraDataPage"));
    auto *data = new QVBoxLayout(this);
    data->setContentsMargins(0, 0, 0, 0);
    auto *record = new QHBoxLayout;
    btnExec = new QPushButton(QStringLiteral("データを表示"), this);
    btnExec->setObjectName(QStringLiteral("btnExec"));
    btnWhere = new QPushButton(QStringLiteral("抽出条件・ソート順設定"), this);
    btnWhere->setObjectName(QStringLiteral("btnWhere"));
    btnWhere->setCheckable(true);
    btnGrdWhereClear = new QPushButton(QStringLiteral("抽出条件・ソート順設定クリア"), this);
    btnGrdWhereClear->setObjectName(QStringLiteral("btnGrdWhereClear"));
    btnColumns = new QPushButton(QStringLiteral("表示項目の指定"), this);
    btnColumns->setObjectName(QStringLiteral("btnColumns"));
    txtRecord = new QLineEdit(this);
    txtRecord->setObjectName(QStringLiteral("txtRecord"));
    txtRecord->setMaximumWidth(80);
    cmbWhere = new QComboBox(this);
    cmbWhere->setObjectName(QStringLiteral("cmbWhere"));
    cmbWhere->setEditable(true);
    cmbWhere->setInsertPolicy(QComboBox::NoInsert);
    cmbWhere->setMinimumWidth(300);
    for (QWidget *w : {static_cast<QWidget *>(btnExec), static_cast<QWidget *>(btnWhere),
                       static_cast<QWidget *>(btnGrdWhereClear),
                       static_cast<QWidget *>(btnColumns)})
        record->addWidget(w);
    record->addWidget(new QLabel(QStringLiteral("表示件数"), this));
    record->addWidget(txtRecord);
    record->addWidget(cmbWhere, 1);
    data->addLayout(record);

    // The seven columns match the fields of TluWhereRow in the order readWhere and writeWhere use.
    grdWhere = new QTableWidget(0, 7, this);
    grdWhere->setObjectName(QStringLiteral("grdWhere"));
    grdWhere->setHorizontalHeaderLabels(
        {QStringLiteral("項目名"), QStringLiteral("＝(一致)"), QStringLiteral("＜＞(不一致)"),
         QStringLiteral("≦(下限値)"), QStringLiteral("≧(上限値)"), QStringLiteral("LIKE(部分一致)"),
         QStringLiteral("ソート順序")});
    grdWhere->setVisible(Option.ShowWhereGrid);
    btnWhere->setChecked(Option.ShowWhereGrid);
    grdWhere->setMaximumHeight(160);
    data->addWidget(grdWhere);
    fraData = new TfraData(this);
    data->addWidget(fraData, 1);

    // A positive rowCount wins, then a positive default from the options; otherwise the box stays
    // empty.
    if (rowCount > 0)
        txtRecord->setText(QString::number(rowCount));
    else if (Option.DefTopRecord > 0)
        txtRecord->setText(QString::number(Option.DefTopRecord));

    connect(btnWhere, &QPushButton::toggled, grdWhere, &QWidget::setVisible);
    connect(btnExec, &QPushButton::clicked, this, [this] { RunGuarded([this] { OpenData(); }); });
    connect(btnGrdWhereClear, &QPushButton::clicked, this, [this] { clearWhere(); });
    connect(btnColumns, &QPushButton::clicked, this, [this] { chooseColumns(); });
    for (QLineEdit *edit : {txtRecord, cmbWhere->lineEdit()})
        connect(edit, &QLineEdit::returnPressed, this,
                [this] { RunGuarded([this] { OpenData(); }); });
}

void TfraDataPage::SetObject(HiRDBSession *session, const QString &schema, const QString &name,
                             const QStringList &columns, const QStringList &types)
{
    m_session = session;
    fraData->SetSession(session);
    // The history is reloaded only when the object changes; the typed text is saved first because
    // clear() would empty the edit text.
    if (schema != m_schema || name != m_name) {
        m_schema = schema;
        m_name = name;
        const QString typed = cmbWhere->currentText();
        cmbWhere->clear();
        cmbWhere->addItems(LoadHistory(TempFolder(), schema, name));
        cmbWhere->setEditText(typed);
    }
    m_columns = columns;
    m_types = types;
    // The conditions already entered are carried over onto the new column list.
    writeWhere(RebuildWhereRows(readWhere(), columns));
    const QStringList shown = DisplayColumns(columns, m_chosenColumns);
    // An empty m_chosenColumns means all columns: with columns A,B and A,B shown, the choice is
    // stored as empty.
    m_chosenColumns = shown == columns ? QStringList() : shown;
}

void TfraDataPage::OpenData()
{
    if (!m_session || m_name.isEmpty())
        return;
    const QString limit = txtRecord->text().trimmed();
    // An empty count is allowed; "0", "-5" and "abc" (toInt gives 0) are all refused.
    if (!limit.isEmpty() && limit.toInt() <= 0) {
        ShowMsg(kRecordInvalid, mfOk | mfIconWarning);
        txtRecord->setFocus();
        return;
    }
    QList<TluWhereRow> rows = whereRows();
    const QString where = cmbWhere->currentText().trimmed();
    const QString sql = statementOf(rows);
    // The grid is rewritten with the rows as the statement uses them, auto-quoted values included.
    writeWhere(rows);
    if (!where.isEmpty()) {
        // The condition moves to the front without duplicates: "X=1" already at position 3 is
        // removed there and inserted at 0.
        const int old = cmbWhere->findText(where);
        if (old >= 0)
            cmbWhere->removeItem(old);
        cmbWhere->insertItem(0, where);
        cmbWhere->setCurrentIndex(0);
        QStringList history;
        for (int i = 0; i < cmbWhere->count(); ++i)
            history << cmbWhere->itemText(i);
        // The history is a convenience: a file that cannot be written is passed over.
        SaveHistory(TempFolder(), m_schema, m_name, history);
    }
    // BeforeOpen is optional; when it is set and returns false, nothing opens.
    if (BeforeOpen && !BeforeOpen(sql))
        return;
    fraData->SetSession(m_session);
    fraData->SetObjectName(m_schema + u'.' + m_name);
    fraData->SetRowLimitText(limit);
    fraData->OpenSQL(sql);
}

QList<TluWhereRow> TfraDataPage::whereRows() const
{
    QList<TluWhereRow> rows = readWhere();
    if (Option.WhereAutoQuote)
        AutoQuoteWhereRows(rows, m_types);
    return rows;
}

QString TfraDataPage::statementOf(QList<TluWhereRow> &rows) const
{
    return TableDataSQL(m_schema, m_name, DisplayColumns(m_columns, m_chosenColumns), rows,
                        cmbWhere->currentText().trimmed());
}

QString TfraDataPage::Statement() const
{
    QList<TluWhereRow> rows = whereRows();
    // No object gives an empty statement.
    return m_name.isEmpty() ? QString() : statementOf(rows);
}

void TfraDataPage::Detach()
{
    fraData->Close();
    fraData->SetSession(nullptr);
    m_session = nullptr;
}

QList<TluWhereRow> TfraDataPage::readWhere() const
{
    QList<TluWhereRow> rows;
    for (int r = 0; r < grdWhere->rowCount(); ++r) {
        auto text = [&](int c) {
            // A cell that has no item reads as an empty string; text is trimmed.
            return grdWhere->item(r, c) ? grdWhere->item(r, c)->text().trimmed() : QString();
        };
        rows.append({text(0), text(1), text(2), text(3), text(4), text(5), text(6)});
    }
    return rows;
}

void TfraDataPage::writeWhere(const QList<TluWhereRow> &rows)
{
    grdWhere->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const TluWhereRow &w = rows[r];
        const QStringList cells{w.Column, w.Equal, w.NotEqual, w.Lower, w.Upper, w.Like, w.Sort};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // The column-name cell cannot be edited, so a row always stays tied to its column.
            if (c == 0)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            grdWhere->setItem(r, c, item);
        }
    }
}

void TfraDataPage::clearWhere()
{
    if (ShowMsg(kClearQuestion, mfYesNo | mfIconQuestion) != mrYes)
        return;
    QList<TluWhereRow> rows = readWhere();
    for (TluWhereRow &row : rows)
        row = TluWhereRow{row.Column, {}, {}, {}, {}, {}, {}};
    writeWhere(rows);
}

void TfraDataPage::chooseColumns()
{
    // The chooser opens with the columns now shown already checked.
    TfrmColumnChooser dialog(m_columns, DisplayColumns(m_columns, m_chosenColumns), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList chosen = dialog.Chosen();
    // Nothing checked, or everything: all columns.
    m_chosenColumns = chosen.size() == m_columns.size() ? QStringList() : chosen;
    // The data is shown again at once with the new columns.
    RunGuarded([this] { OpenData(); });
}
