#pragma once

#include "editors/defwindow.h"
#include "editors/seqddl.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

// The sequence window: its definition and CREATE statement. A compile replaces an existing
// sequence by DROP and CREATE.
class TfrmSeq : public TfrmDefinition
{
    Q_OBJECT
public:
    // tab: 1 source, else the definition page. An empty name makes a new sequence.
    TfrmSeq(QWidget *owner, const QString &schema, const QString &name, int tab = 0);
    ~TfrmSeq() override;

    static QString CaptionFor(const QString &schema, const QString &name,
                              const QString &dataSource);

    bool LoadDefinition() override;
    SequenceDefinition CurrentDefinition() const;
    // The CREATE statement of the definition page (the script option's qualifier in script
    // mode).
    QStringList MakeSequenceDDL() const;
    void Compile() override;
    void AfterCreate() override;
    void BeforeClose() override;
    void ChangedIsNew() override;

    QLineEdit *txtMin = nullptr;
    QCheckBox *chkNoMin = nullptr;
    QLineEdit *txtMax = nullptr;
    QCheckBox *chkNomax = nullptr;
    QLineEdit *txtInc = nullptr;
    QCheckBox *chkCycle = nullptr;
    QLineEdit *txtLogInterval = nullptr;
    QComboBox *cmbRdArea = nullptr;
    QComboBox *cmbDataType = nullptr;
    QLineEdit *txtDataLen = nullptr;
    QLineEdit *txtStartValue = nullptr;
    QCheckBox *chkPublic = nullptr;

private:
    void buildUi();
    void updateActions() override;
    void updateEnabled();
    void fill(const SequenceDefinition &s);
    void pageChanged(int index);

    SequenceDefinition m_loaded;
};

// Registers the sequence window and its script writer with the object list.
void InstallSequenceWindow();
