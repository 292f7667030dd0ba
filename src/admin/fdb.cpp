/*
 * Builds the database information window on the listing window base: three tabs, each filled by
 * its own server listing. Refresh reads only the tab in front, and switching tabs calls it again,
 * so each page shows the output from when it was last shown. The general rows come as item and
 * value pairs from the unit status listing, the memory rows from the memory listing, and the
 * version page from pdadmvr.
 */
#include "admin/fdb.h"

#include "admin/adminlistings.h"
#include "base/mainwindow.h"
#include "components/lusub.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Used both when the list is created and on each refill, so the headers stay the same.
QStringList generalColumns()
{
    return {QStringLiteral("項目名"), QStringLiteral("値")};
}
} // namespace

TfrmDB::TfrmDB(QWidget *owner)
    : TfrmListingWindow(owner, QStringLiteral("データベース情報"), QStringLiteral("DB"))
{
    setObjectName(QStringLiteral("frmDB"));
    QToolButton *btnRefresh = addButton(QStringLiteral("btnRefresh"), QStringLiteral("最新(&R)"));
    QToolButton *btnExit = addButton(QStringLiteral("btnExit"), QStringLiteral("終了(&X)"));
    pagDB = new QTabWidget(this);
    pagDB->setObjectName(QStringLiteral("pagDB"));
    lstGeneral = newList(pagDB, QStringLiteral("lstGeneral"), generalColumns());
    lstMemory = newList(pagDB, QStringLiteral("lstMemory"), MemoryColumns());
    txtVersion = new QPlainTextEdit(pagDB);
    txtVersion->setObjectName(QStringLiteral("txtVersion"));
    txtVersion->setReadOnly(true);
    txtVersion->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The labelled fields line up only in a fixed-pitch font.
    txtVersion->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    pagDB->addTab(lstGeneral, QStringLiteral("一般"));
    pagDB->addTab(lstMemory, QStringLiteral("メモリ"));
    pagDB->addTab(txtVersion, QStringLiteral("バージョン情報"));
    layout()->addWidget(pagDB);
    connect(btnRefresh, &QToolButton::clicked, this, [this] { RunGuarded([this] { Refresh(); }); });
    connect(btnExit, &QToolButton::clicked, this, &QWidget::close);
    // Choosing a tab reads that tab's listing again.
    connect(pagDB, &QTabWidget::currentChanged, this,
            [this] { RunGuarded([this] { Refresh(); }); });
    ObjectListChanged();
}

void TfrmDB::Refresh()
{
    QStringList lines;
    if (pagDB->currentWidget() == lstGeneral) {
        // The list is emptied before the listing runs, so a failed listing leaves it empty rather
        // than showing the previous output.
        lstGeneral->clear();
        // The arguments are separated by ";", like the text the command argument builder joins:
        // here "-d" and "ust".
        if (!runListing(QStringLiteral("pdls"), QStringLiteral("ust"), QStringLiteral("-d;ust"),
                        lines))
            return;
        QList<QStringList> rows;
        // Each item and value pair from the status reader becomes one two-column row.
        for (const auto &[item, value] : ReadUnitStatus(lines))
            rows.append({item, value});
        fillList(lstGeneral, generalColumns(), rows);
    } else if (pagDB->currentWidget() == lstMemory) {
        lstMemory->clear();
        if (runListing(QStringLiteral("pdls"), QStringLiteral("mem"), QStringLiteral("-d;mem"),
                       lines))
            fillList(lstMemory, MemoryColumns(), ReadMemoryList(lines));
    } else {
        txtVersion->clear();
        if (runListing(QStringLiteral("pdadmvr"), QStringLiteral("ver"), QStringLiteral("-s;-c"),
                       lines))
            txtVersion->setPlainText(ReadVersionLines(lines).join(u'\n'));
    }
}

void InstallDatabaseWindow()
{
    // Hands the window type to InstallListingWindow under the AdminDatabase action name.
    InstallListingWindow<TfrmDB>(QStringLiteral("AdminDatabase"));
}
