#pragma once

#include "editors/storageedit.h"
#include "editors/tabledef.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;

// The storage frame of the table window: the storage kind with one page per kind (RD area,
// partitions, key ranges, matrix) and the options common to all kinds. It edits a
// TableStorage and tells of every edit through Changed.
class TfraStorage : public QWidget
{
    Q_OBJECT
public:
    explicit TfraStorage(QWidget *parent = nullptr);
    ~TfraStorage() override;

    // Where the table's column names come from (the definition page's grid), read each
    // time a list of columns is shown.
    void SetColumnSource(std::function<QStringList()> columns);
    // Whether boundary values keep the letter case typed (else they are typed in upper case).
    void SetKeepCase(bool keepCase);
    // The RD areas offered by the combos and the grids' pick lists.
    void SetRdAreas(const QStringList &areas);
    bool HasRdAreas() const { return !m_rdAreas.isEmpty(); }

    // Shows the storage and takes the snapshot; no Changed is told.
    void SetStorage(const TableStorage &storage);
    // What the controls hold now: every grid row, the trailing blank ones of the matrix
    // dimensions included; of the partition and key-range grids all but the trailing row.
    TableStorage Storage() const;
    // Whether the storage differs from the snapshot taken by SetStorage.
    bool StorageChanged() const;
    int StorageKind() const;

    // Fills the RD-area grid of the matrix page again from the two dimension grids.
    void RebuildMatrixRD();

    QComboBox *cmbStorageType = nullptr;
    QStackedWidget *pagStorage = nullptr;
    QWidget *tabArea = nullptr;
    QWidget *tabPartition = nullptr;
    QWidget *tabKeyRange = nullptr;
    QWidget *tabMatrix = nullptr;
    QComboBox *cmbTBS = nullptr;
    QComboBox *cmbRdAreaPk = nullptr;
    QLineEdit *txtPartItem = nullptr;
    QPushButton *btnPartItem = nullptr;
    QLabel *lblHashType = nullptr;
    QComboBox *cmbHashType = nullptr;
    QCheckBox *chkFixHash = nullptr;
    QTableWidget *grdPartition = nullptr;
    QPushButton *btnPartAdd = nullptr;
    QPushButton *btnPartDelete = nullptr;
    QTableWidget *grdPartKey = nullptr;
    QComboBox *cmbMtx1dmField = nullptr;
    QTableWidget *grdMatrix1dim = nullptr;
    QPushButton *btnMtx1dmAdd = nullptr;
    QPushButton *btnMtx1dmDelete = nullptr;
    QLabel *lblMtx2dm = nullptr;
    QComboBox *cmbMtx2dmField = nullptr;
    QCheckBox *chkMtxHashFix = nullptr;
    QTableWidget *grdMatrix2dim = nullptr;
    QPushButton *btnMtx2dmAdd = nullptr;
    QPushButton *btnMtx2dmDelete = nullptr;
    QTableWidget *grdMatrixRD = nullptr;
    QCheckBox *chkInsertOnly = nullptr;
    QLineEdit *txtPctFree = nullptr;
    QLineEdit *txtPctUsed = nullptr;
    QCheckBox *chkSegmentReuse = nullptr;
    QLineEdit *txtSegmentReuse = nullptr;
    QRadioButton *rdoRockRow = nullptr;
    QRadioButton *rdoRockPage = nullptr;
    QRadioButton *rdoRockNone = nullptr;

signals:
    void Changed();

private:
    QWidget *buildAreaPage();
    QWidget *buildPartitionPage();
    QWidget *buildKeyRangePage();
    QWidget *buildMatrixPage();
    QWidget *buildCommon();
    void showStorageKind();
    void changed();
    QStringList columns() const;
    QStringList matrix2Items() const;
    void partItemExecute();
    void partAdd();
    void partDelete();
    void gridEdited(QTableWidget *grid, int row);
    void dimensionEdited(QTableWidget *grid, int row);
    void dimensionAdd(QTableWidget *grid);
    void dimensionDelete(QTableWidget *grid);
    void dimensionLeft(QTableWidget *grid);
    void setDimensionRows(QTableWidget *grid, const QStringList &values);
    void setMatrixRows(const QList<MatrixRdRow> &rows);
    QList<MatrixRdRow> matrixRows() const;

    QMetaObject::Connection m_focusWatch;
    std::function<QStringList()> m_columns;
    QStringList m_rdAreas;
    TableStorage m_snapshot;
    bool m_loading = false;
    bool m_keepCase = false;
};
