#pragma once

#include "tools/datagen.h"

#include <QDialog>
#include <QStringList>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TfraData;
class SessionWindow;
class TluForm;

// "データ生成ツール": fills one table with generated rows by per-column rules, or tries
// them on a copy of the table. Opened modally by "生成(&W)" of the table and view windows.
class TfrmDataGenerate : public QDialog
{
    Q_OBJECT
public:
    TfrmDataGenerate(SessionWindow *list, const QString &schema, const QString &table,
                     QWidget *parent = nullptr);
    ~TfrmDataGenerate() override;

    // The first activation: the saved settings (asked) or the default rules.
    void FirstActivate();
    void btnExecClick();
    void btnTestClick();
    // Escape during a run stops the run, not the dialog.
    void reject() override;

    // The random source and the clock of the runs (tests give their own).
    void SetRandom(TDataGenRandom *random) { m_random = random; }
    void SetClock(TDataGenClock clock) { m_clock = std::move(clock); }

    std::vector<TColParams> &Columns() { return m_cols; }
    // Selects the row of a column and shows its settings.
    void SelectColumn(int index);

    QPushButton *btnExec = nullptr;
    QPushButton *btnTest = nullptr;
    QPushButton *btnExit = nullptr;
    QComboBox *cmbSchema = nullptr;
    QLineEdit *txtName = nullptr;
    QRadioButton *rdoNormal = nullptr;
    QRadioButton *rdoMaster = nullptr;
    QSpinBox *txtCount = nullptr;
    QComboBox *cmbMasterSchema = nullptr;
    QComboBox *cmbMasterTable = nullptr;
    QSpinBox *txtCountFrom = nullptr;
    QSpinBox *txtCountTo = nullptr;
    QTabWidget *pagMain = nullptr;
    QWidget *tabOption = nullptr;
    QWidget *tabResult = nullptr;
    QTreeWidget *lstColumn = nullptr;
    QComboBox *cmbSetType = nullptr;
    QSpinBox *txtNull = nullptr; // with its up-down buttons (updNull)
    QStackedWidget *pagSetType = nullptr;
    QWidget *tabNone = nullptr;
    QWidget *tabNumber = nullptr;
    QLineEdit *txtNumFrom = nullptr;
    QLineEdit *txtNumTo = nullptr;
    QLabel *lblMarume = nullptr;
    QLineEdit *txtMarume = nullptr;
    QCheckBox *chkZeros = nullptr;
    QCheckBox *chkPrefix = nullptr;
    QLineEdit *txtPrefix = nullptr;
    QWidget *tabDate = nullptr;
    QComboBox *cmbDateType = nullptr;
    QDateTimeEdit *dtpDateFrom = nullptr;
    QDateTimeEdit *dtpDateTo = nullptr;
    QWidget *tabString = nullptr;
    QComboBox *cmbStrType = nullptr;
    QLabel *lblStrDigit = nullptr;
    QLineEdit *txtStrDigit = nullptr;
    QCheckBox *chkStrFull = nullptr;
    QWidget *tabChoice = nullptr;
    QTableWidget *grdIn = nullptr;
    QWidget *tabFixed = nullptr;
    QPlainTextEdit *txtVariable = nullptr;
    QWidget *tabTemplate = nullptr;
    QComboBox *cmbTemplate1 = nullptr;
    QComboBox *cmbTemplate2 = nullptr;
    QLineEdit *txtTemplateSep = nullptr;
    QWidget *tabLink = nullptr;
    QComboBox *cmbLinkOwner = nullptr;
    QComboBox *cmbLinkTable = nullptr;
    QComboBox *cmbLinkColumn = nullptr;
    QWidget *tabParent = nullptr;
    QComboBox *cmbColumn = nullptr;
    QPlainTextEdit *txtLog = nullptr;
    TfraData *fraData = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildUi();
    void loadColumns();
    void fillMasterTables();
    void fillParentColumns();
    void fillLinkTables();
    void fillLinkColumns();
    void columnSelected();
    void showRule(const TColParams &col);
    void ruleChosen();
    void storeControls();
    void updateRowTexts(int index);
    void updateNullEnabled();
    void modeChanged();
    TDataGenJob job() const;
    bool validate();
    void saveSettings();
    void log(const QString &line);
    int current() const;
    bool keyOrUnique(const TColParams &col) const;
    bool unique(const TColParams &col) const;
    QStringList columnNames(const QString &schema, const QString &table);
    QDateTime now() const;
    TDataGenRandom &random() const;
    // Marks a run (no close, no second run: its buttons are off) until the handle goes.
    std::shared_ptr<void> beginRun();

    SessionWindow *m_list;
    QString m_schema;
    QString m_table;
    std::vector<TColParams> m_cols;
    QStringList m_keyColumns;
    QStringList m_uniqueColumns;
    bool m_activated = false;
    bool m_loading = false;
    bool m_running = false;
    TDataGenRandom *m_random = nullptr;
    TDataGenClock m_clock;
};

// Registers the generator as what "生成(&W)" of the definition windows opens.
void InstallDataGenerator();
