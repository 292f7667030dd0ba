#pragma once

#include "base/luoption.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;
class TluMemo;

// The editor options dialog: the shared editor properties and the reserved-word list, each
// control acting at once on a sample editor. OK checks and then replaces the shared
// properties and the list; Cancel changes nothing.
class TfrmEditorOption : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEditorOption(QWidget *owner = nullptr);

    // Shows these properties and words in the controls and the sample.
    void Fill(const TluEditorOption &options, const QStringList &reservedWords);
    // The properties the controls show.
    const TluEditorOption &Values() const { return m_options; }
    QStringList Words() const { return m_words; }

    QTabWidget *Pages() const { return pagEditor; }
    TluMemo *Sample() const { return txtSample; }
    QPlainTextEdit *ReservedBox() const { return txtReserved; }
    QListWidget *Elements() const { return lstElement; }
    QComboBox *ForegroundPalette() const { return cmbFG; }
    QComboBox *BackgroundPalette() const { return cmbBG; }

    // "初期値": asks, then fills the box with the built-in words, sorted.
    void ResetReservedWords();
    void accept() override;

private:
    void buildGeneralPage();
    void buildColourPage();
    void buildReservedPage();
    void showElement();
    void applySample();

    TluEditorOption m_options;
    QStringList m_words;
    bool m_filling = false;
    QTabWidget *pagEditor = nullptr;
    TluMemo *txtSample = nullptr;
    QComboBox *cmbFont = nullptr;
    QComboBox *cmbSize = nullptr;
    QLineEdit *txtSize = nullptr;
    QListWidget *lstElement = nullptr;
    QComboBox *cmbFG = nullptr;
    QComboBox *cmbBG = nullptr;
    QPlainTextEdit *txtReserved = nullptr;
    QList<std::function<void()>> m_fill;
};

// Shows the dialog on the shared editor properties; on OK they and the reserved words are
// replaced and every open editor takes them. Returns whether OK was chosen.
bool ShowEditorOptionDialog(QWidget *owner);
