/*
 * Drives the TfraStorage storage frame through its widgets and checks what it shows and what it
 * reports. The fixture builds a shown, active frame with a fixed column source and two RD areas,
 * and counts its Changed signals. Tests switch the storage kind, type into grid cells and press
 * the add and delete buttons, then read back pages, captions, pick lists and the RD-area grid.
 * Storage() snapshots the page into a TableStorage that MakeStorageClause turns into DDL, and
 * SetStorage loads one. The modal column chooser is answered by a polling timer set up before the
 * click that opens it.
 */
#include "editors/fcolumnchooser.h"
#include "editors/rstorage.h"
#include "editors/tableddl.h"

#include "qtprint.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Text the RD-area grid shows in a dimension column for the values not listed; the trailing blank
// row of each dimension grid stands for it.
const QString kRest = QStringLiteral("(指定値以外)");
// "b c" has a space, so the chooser writes it back delimited.
const QStringList kColumns{"ID", "NAME", "b c"};

// Acts on the column chooser once its modal loop runs.
void whenChooserShown(QObject *context, std::function<void(TfrmColumnChooser *)> act)
{
    // Parented to context so it is destroyed with the frame; it polls every 20 ms because the
    // click that opens the chooser blocks in its modal loop until act accepts or rejects.
    auto *timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, context, [timer, act] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *chooser = qobject_cast<TfrmColumnChooser *>(w);
            if (chooser && chooser->isVisible()) {
                // Stopped before act runs, so the action fires once even though act ends the modal
                // loop.
                timer->stop();
                timer->deleteLater();
                act(chooser);
                return;
            }
        }
    });
    timer->start(20);
}

QListWidgetItem *chooserItem(TfrmColumnChooser *chooser, const QString &text)
{
    const auto found = chooser->lstColumn->findItems(text, Qt::MatchExactly);
    // nullptr when no item has exactly this text.
    return found.isEmpty() ? nullptr : found.first();
}

class StorageFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = std::make_unique<TfraStorage>();
        frame->SetColumnSource([] { return kColumns; });
        frame->SetRdAreas({"RDDATA01", "RDDATA02"});
        // Counts Changed emissions; loading a storage must leave the count at zero.
        QObject::connect(frame.get(), &TfraStorage::Changed, [this] { ++changes; });
        frame->show();
        frame->activateWindow();
        // The window must be active before focus moves can be tested.
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }

    // Empty for a cell that has no item yet.
    QString text(QTableWidget *grid, int row, int column) const
    {
        return grid->item(row, column) ? grid->item(row, column)->text() : QString();
    }
    // Setting an item's text emits itemChanged, so the frame reacts as it would to a typed value,
    // including adding a blank row.
    void type(QTableWidget *grid, int row, int column, const QString &value)
    {
        if (grid->item(row, column))
            grid->item(row, column)->setText(value);
        else
            grid->setItem(row, column, new QTableWidgetItem(value));
    }
    QList<MatrixRdRow> rdRows() const
    {
        QList<MatrixRdRow> rows;
        for (int r = 0; r < frame->grdMatrixRD->rowCount(); ++r) {
            rows.append({text(frame->grdMatrixRD, r, 0), text(frame->grdMatrixRD, r, 1),
                         text(frame->grdMatrixRD, r, 2)});
        }
        return rows;
    }
    // The items of a combo's drop-down list as it opens.
    static QStringList dropDown(QComboBox *combo)
    {
        // Opening and closing the popup lets a combo that fills its list on opening do so before
        // the items are read.
        combo->showPopup();
        combo->hidePopup();
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }
    // The pick list of a grid cell's editor; empty for a plain editor.
    static QStringList pickList(QTableWidget *grid, int row, int column)
    {
        QStyleOptionViewItem option;
        const QModelIndex index = grid->model()->index(row, column);
        // A column delegate takes precedence over the view's default one.
        QAbstractItemDelegate *delegate = grid->itemDelegateForColumn(column)
                                              ? grid->itemDelegateForColumn(column)
                                              : grid->itemDelegate();
        // The editor is built as it would be for editing a cell and destroyed on return; only a
        // combo editor yields items.
        std::unique_ptr<QWidget> editor(delegate->createEditor(grid->viewport(), option, index));
        QStringList items;
        if (auto *combo = qobject_cast<QComboBox *>(editor.get())) {
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
        }
        return items;
    }

    std::unique_ptr<TfraStorage> frame;
    int changes = 0;
};

TEST_F(StorageFrame, kindShowsItsPageWithItsCaptions)
{
    // Each row names its page by member pointer; the fields after hashShown apply only to the
    // matrix kinds, and a null caption2 skips those checks.
    const struct
    {
        int kind;
        QWidget *TfraStorage::*page;
        bool hashShown;
        const char *caption2 = nullptr; // matrix kinds only
        const char *header2 = nullptr;
        const char *rdHeader = nullptr;
        bool fixShown = false;
        const char *second = nullptr;
    } cases[] = {
        {skStandard, &TfraStorage::tabArea, false},
        {skKeyRange, &TfraStorage::tabKeyRange, false},
        {skBoundary, &TfraStorage::tabPartition, false},
        {skHash, &TfraStorage::tabPartition, true},
        {skHashMatrix, &TfraStorage::tabMatrix, false, " ハッシュ関数", "ハッシュ分割列",
         "ハッシュ分割列", true, "HASH6"},
        // The hash function left from the hash matrix is no column.
        {skMatrix, &TfraStorage::tabMatrix, false, " 第２次元分割列", "格納条件",
         "第２次元格納条件", false, ""},
    };
    for (const auto &c : cases) {
        frame->cmbStorageType->setCurrentIndex(c.kind);
        SCOPED_TRACE(frame->cmbStorageType->currentText().toStdString());
        // frame.get()->*c.page reads the page widget the case names.
        EXPECT_EQ(frame->pagStorage->currentWidget(), frame.get()->*c.page);
        EXPECT_EQ(frame->cmbHashType->isHidden(), !c.hashShown);
        EXPECT_EQ(frame->chkFixHash->isHidden(), !c.hashShown);
        // The partition grid's boundary column is hidden exactly when the hash controls are shown.
        EXPECT_EQ(frame->grdPartition->isColumnHidden(1), c.hashShown);
        if (!c.caption2)
            continue;
        EXPECT_EQ(frame->lblMtx2dm->text(), c.caption2);
        EXPECT_EQ(frame->grdMatrix2dim->horizontalHeaderItem(0)->text(), c.header2);
        EXPECT_EQ(frame->grdMatrixRD->horizontalHeaderItem(1)->text(), c.rdHeader);
        EXPECT_EQ(frame->chkMtxHashFix->isHidden(), !c.fixShown);
        EXPECT_EQ(frame->cmbMtx2dmField->currentText(), c.second);
    }
    EXPECT_EQ(frame->cmbHashType->currentText(), "HASH6"); // set when hash partitioning began
    EXPECT_GT(changes, 0);

    // A column typed for the matrix stays when the kind turns to the hash matrix.
    frame->cmbMtx2dmField->setCurrentText("NAME");
    // The cases above moved from the hash matrix to the matrix, which left the second field empty
    // since a hash function is no column; this checks that the other direction keeps a column.
    frame->cmbStorageType->setCurrentIndex(skHashMatrix);
    EXPECT_EQ(frame->cmbMtx2dmField->currentText(), "NAME");
}

TEST_F(StorageFrame, secondDimensionListsColumnsOrHashFunctionsByKind)
{
    frame->cmbStorageType->setCurrentIndex(skMatrix);
    // For the plain matrix both fields list the columns, and the second dimension grid takes typed
    // values.
    EXPECT_EQ(dropDown(frame->cmbMtx1dmField), kColumns);
    EXPECT_EQ(dropDown(frame->cmbMtx2dmField), kColumns);
    EXPECT_EQ(pickList(frame->grdMatrix2dim, 0, 0), QStringList());

    frame->cmbStorageType->setCurrentIndex(skHashMatrix);
    // In the hash matrix the second field lists hash functions and defaults to HASH6, and the
    // second grid's values become columns to hash.
    EXPECT_EQ(dropDown(frame->cmbMtx2dmField),
              QStringList({"HASH1", "HASH2", "HASH3", "HASH4", "HASH5", "HASH6", "HASH0"}));
    EXPECT_EQ(frame->cmbMtx2dmField->currentText(), "HASH6");
    EXPECT_EQ(dropDown(frame->cmbMtx1dmField), kColumns);
    EXPECT_EQ(pickList(frame->grdMatrix2dim, 0, 0), kColumns); // the hash columns
}

TEST_F(StorageFrame, rdAreaCellsPickFromTheRdAreas)
{
    const QStringList areas{"RDDATA01", "RDDATA02"};
    // Column 0 of the partition, key-range and matrix RD grids picks an RD area, as does the
    // tablespace combo.
    EXPECT_EQ(pickList(frame->grdPartition, 0, 0), areas);
    EXPECT_EQ(pickList(frame->grdPartKey, 0, 0), areas);
    ASSERT_EQ(frame->grdMatrixRD->rowCount(), 1);
    EXPECT_EQ(pickList(frame->grdMatrixRD, 0, 2), areas);
    EXPECT_EQ(pickList(frame->grdPartition, 0, 1), QStringList()); // the boundary is typed
    EXPECT_EQ(dropDown(frame->cmbTBS), areas);
}

TEST_F(StorageFrame, dimensionGridsRebuildTheRdAreaGrid)
{
    frame->cmbStorageType->setCurrentIndex(skMatrix);
    QTableWidget *dim1 = frame->grdMatrix1dim;
    QTableWidget *dim2 = frame->grdMatrix2dim;
    ASSERT_EQ(dim1->rowCount(), 1);
    // Each dimension grid starts with one blank row, so the RD grid holds the single pairing of
    // the two rest rows.
    ASSERT_EQ(rdRows(), QList<MatrixRdRow>({{kRest, kRest, ""}}));

    // Typing into the last row adds a blank one; each value rebuilds the RD-area grid.
    type(dim1, 0, 0, "10");
    EXPECT_EQ(dim1->rowCount(), 2);
    type(dim2, 0, 0, "'A'");
    EXPECT_EQ(dim2->rowCount(), 2);
    // Two first-dimension rows (10 and the rest) by two second-dimension rows ('A' and the rest)
    // give four RD rows, with the first dimension outer.
    ASSERT_EQ(frame->grdMatrixRD->rowCount(), 4);
    const QStringList areas{"R1", "R2", "R3", "R4"};
    for (int r = 0; r < 4; ++r)
        type(frame->grdMatrixRD, r, 2, areas[r]);
    const QList<MatrixRdRow> tenByA{
        {"10", "'A'", "R1"}, {"10", kRest, "R2"}, {kRest, "'A'", "R3"}, {kRest, kRest, "R4"}};
    EXPECT_EQ(rdRows(), tenByA);
    // Only the RD-area column is editable; the dimension columns are derived.
    for (int c : {0, 1})
        EXPECT_FALSE(frame->grdMatrixRD->item(0, c)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(frame->grdMatrixRD->item(0, 2)->flags() & Qt::ItemIsEditable);

    // A value added above keeps every other cell's RD area.
    dim1->setCurrentCell(0, 0);
    // Add inserts a blank row above the current one, moving 10 down to row 1.
    frame->btnMtx1dmAdd->click();
    ASSERT_EQ(dim1->rowCount(), 3);
    EXPECT_EQ(text(dim1, 1, 0), "10");
    // Typing 5 gives three by two rows: the new pairings have empty RD areas, while the existing
    // ones keep theirs by value, not by row position.
    type(dim1, 0, 0, "5");
    EXPECT_EQ(rdRows(), QList<MatrixRdRow>({{"5", "'A'", ""},
                                            {"5", kRest, ""},
                                            {"10", "'A'", "R1"},
                                            {"10", kRest, "R2"},
                                            {kRest, "'A'", "R3"},
                                            {kRest, kRest, "R4"}}));

    // Deleting it brings the grid back.
    dim1->setCurrentCell(0, 0);
    frame->btnMtx1dmDelete->click();
    EXPECT_EQ(dim1->rowCount(), 2);
    EXPECT_EQ(rdRows(), tenByA);

    // Leaving a grid drops an inserted blank row, not the last one.
    dim2->setCurrentCell(1, 0);
    frame->btnMtx2dmAdd->click();
    ASSERT_EQ(dim2->rowCount(), 3);
    dim2->setFocus();
    ASSERT_TRUE(dim2->hasFocus());
    frame->txtPctFree->setFocus();
    EXPECT_EQ(dim2->rowCount(), 2);
    EXPECT_EQ(text(dim2, 0, 0), "'A'");
    EXPECT_EQ(rdRows(), tenByA);

    // A single row is never deleted.
    dim2->setCurrentCell(1, 0);
    // With the blank row gone dim2 holds only 'A', so the second dimension's rest row disappears
    // from the RD grid.
    frame->btnMtx2dmDelete->click(); // the blank row
    ASSERT_EQ(dim2->rowCount(), 1);
    dim2->setCurrentCell(0, 0);
    // Deleting the only remaining row is refused.
    frame->btnMtx2dmDelete->click();
    EXPECT_EQ(dim2->rowCount(), 1);
    EXPECT_EQ(rdRows(), QList<MatrixRdRow>({{"10", "'A'", "R1"}, {kRest, "'A'", "R3"}}));
    // Typing 'B' over 'A' brings back a trailing blank row, giving four RD rows again.
    type(dim2, 0, 0, "'B'");
    EXPECT_EQ(dim2->rowCount(), 2);

    // What the page holds makes the matrix clause.
    frame->cmbMtx1dmField->setCurrentText("ID");
    frame->cmbMtx2dmField->setCurrentText("NAME");
    // Odd rows get RDDATA02 and even rows RDDATA01.
    for (int r = 0; r < 4; ++r)
        type(frame->grdMatrixRD, r, 2, r % 2 ? "RDDATA02" : "RDDATA01");
    const TableStorage s = frame->Storage();
    // The trailing blank row is kept as an empty value in both lists.
    EXPECT_EQ(s.Matrix1Values, QStringList({"10", ""}));
    EXPECT_EQ(s.Matrix2Values, QStringList({"'B'", ""}));
    // The RD areas of each first-dimension row are grouped in one parenthesised list, in the
    // grid's row order.
    EXPECT_EQ(MakeStorageClause(s, TableDdlOptions()),
              QStringList({" PARTITIONED BY MULTIDIM( ", " ID ((10)), ", " NAME (('B')) ",
                           " ) IN ( (RDDATA01,RDDATA02),(RDDATA01,RDDATA02) ) "}));
    EXPECT_TRUE(frame->StorageChanged());
    EXPECT_GT(changes, 0);
}

TEST_F(StorageFrame, loadedMatrixIsShownAndReadBackUnchanged)
{
    TableStorage loaded;
    loaded.Kind = skHashMatrix;
    loaded.Matrix1Column = "ID";
    loaded.Matrix1Values = {"10", ""};
    loaded.Matrix2Column = "HASH1";
    loaded.Matrix2Values = {"NAME", ""};
    loaded.MatrixRdAreas = {"R1", "R2", "R3", "R4"};
    loaded.MatrixHashFix = true;
    frame->SetStorage(loaded);
    // SetStorage emits no Changed, and StorageChanged stays false until a control differs from
    // what was loaded.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(frame->pagStorage->currentWidget(), frame->tabMatrix);
    // MatrixRdAreas fill the RD grid in row order, with the first dimension outer.
    EXPECT_EQ(rdRows(), QList<MatrixRdRow>({{"10", "NAME", "R1"},
                                            {"10", kRest, "R2"},
                                            {kRest, "NAME", "R3"},
                                            {kRest, kRest, "R4"}}));
    EXPECT_FALSE(frame->StorageChanged());
    // With MatrixHashFix set in the hash matrix, the second dimension is written as FIX HASH HASH1
    // BY NAME.
    EXPECT_EQ(MakeStorageClause(frame->Storage(), TableDdlOptions()),
              QStringList({" PARTITIONED BY MULTIDIM( ", " ID ((10)), ", " FIX HASH HASH1 BY NAME",
                           " ) IN ( (R1,R2),(R3,R4) ) "}));
    frame->chkMtxHashFix->setChecked(false);
    EXPECT_TRUE(frame->StorageChanged());
    // Unchecking the box raises exactly one Changed.
    EXPECT_EQ(changes, 1);
}

TEST_F(StorageFrame, partitionAndKeyRangeGridsAddRows)
{
    QTableWidget *parts = frame->grdPartition;
    type(parts, 0, 0, "RDDATA01");
    // Typing an RD area into the last row adds a new blank row and fills the boundary with
    // MAXVALUE.
    ASSERT_EQ(parts->rowCount(), 2);
    EXPECT_EQ(text(parts, 0, 1), "MAXVALUE");

    parts->setCurrentCell(0, 0);
    // Add inserts a blank row above row 0.
    frame->btnPartAdd->click();
    ASSERT_EQ(parts->rowCount(), 3);
    EXPECT_EQ(text(parts, 0, 0), "");
    EXPECT_EQ(text(parts, 1, 0), "RDDATA01");
    parts->setCurrentCell(1, 0);
    frame->btnPartDelete->click();
    EXPECT_EQ(parts->rowCount(), 2);
    EXPECT_EQ(text(parts, 1, 0), "");
    parts->setCurrentCell(0, 0);
    frame->btnPartDelete->click();
    // Two deletes at row 0 would empty the grid, but the last row stays.
    frame->btnPartDelete->click();
    EXPECT_EQ(parts->rowCount(), 1); // the last row stays

    // Boundary values are typed in upper case unless the letter case is kept.
    for (const bool keepCase : {false, true}) {
        frame->SetKeepCase(keepCase);
        const QModelIndex boundary = parts->model()->index(0, 1);
        QStyleOptionViewItem option;
        std::unique_ptr<QWidget> editor(
            parts->itemDelegateForColumn(1)->createEditor(parts->viewport(), option, boundary));
        auto *edit = qobject_cast<QLineEdit *>(editor.get());
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, "'abc'");
        EXPECT_EQ(edit->text(), keepCase ? "'abc'" : "'ABC'");
    }

    // A key range needs both cells before a new row follows.
    QTableWidget *keys = frame->grdPartKey;
    type(keys, 0, 0, "RDDATA01");
    // The RD area alone adds no row; a new row follows only once the condition is typed too.
    EXPECT_EQ(keys->rowCount(), 1);
    type(keys, 0, 1, "ID < 10");
    EXPECT_EQ(keys->rowCount(), 2);
    // The trailing blank key row is not reported.
    EXPECT_EQ(frame->Storage().KeyRanges, QList<QStringList>({{"RDDATA01", "ID < 10"}}));
    EXPECT_GT(changes, 0);
}

TEST_F(StorageFrame, columnChooserWritesTheChosenColumnsBack)
{
    frame->cmbStorageType->setCurrentIndex(skHash);
    // Spaces around names are ignored, and a name not in the column list is dropped when the
    // chooser opens.
    frame->txtPartItem->setText(" NAME , MISSING");
    const int before = changes;
    QList<Qt::CheckState> shown;
    whenChooserShown(frame.get(), [&](TfrmColumnChooser *chooser) {
        for (int i = 0; i < chooser->lstColumn->count(); ++i)
            shown << chooser->lstColumn->item(i)->checkState();
        chooserItem(chooser, "b c")->setCheckState(Qt::Checked);
        chooser->accept();
    });
    // The click returns only after the timer's action has closed the chooser.
    frame->btnPartItem->click();
    EXPECT_EQ(shown, QList<Qt::CheckState>({Qt::Unchecked, Qt::Checked, Qt::Unchecked}));
    // Chosen columns are written in column order, separated by ", ", with b c delimited and
    // MISSING gone.
    EXPECT_EQ(frame->txtPartItem->text(), "NAME, \"b c\"");
    EXPECT_EQ(changes, before + 1);

    // The same choice leaves the text as typed; a cancelled one too.
    frame->txtPartItem->setText("NAME ,  \"b c\"");
    whenChooserShown(frame.get(), [](TfrmColumnChooser *chooser) { chooser->accept(); });
    frame->btnPartItem->click();
    // The chooser's result matches the typed names, so the text is not rewritten and no Changed is
    // emitted.
    EXPECT_EQ(frame->txtPartItem->text(), "NAME ,  \"b c\"");
    whenChooserShown(frame.get(), [](TfrmColumnChooser *chooser) {
        chooserItem(chooser, "ID")->setCheckState(Qt::Checked);
        chooser->reject();
    });
    frame->btnPartItem->click();
    // A rejected chooser changes nothing, even though ID was checked.
    EXPECT_EQ(frame->txtPartItem->text(), "NAME ,  \"b c\"");
    EXPECT_EQ(changes, before + 1);
}

} // namespace
