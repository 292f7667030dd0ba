#pragma once

#include "base/luoption.h"

#include <QDialog>
#include <QMap>

#include <functional>
#include <vector>

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLineEdit;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TluMemo;

// The options dialog: the settings of the root key, "FORMAT" and the action shortcuts, edited
// on copies in its controls. OK checks the fields and writes the settings in memory; Cancel
// changes nothing (the formatter preview works on the dialog's own values).
class TfrmOption : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmOption(QWidget *owner = nullptr);
    ~TfrmOption() override;

    // Takes every control's value from the settings and the main window's actions.
    void Fill();
    // The checks before OK, in order: the first failure switches to its page, warns and
    // focuses its field; false then.
    bool CheckValues();
    // Writes every control's value into the settings.
    void Apply();
    // The formatter settings the dialog shows.
    TluFormatOption FormatValues() const;

    QTabWidget *Pages() const { return pagOption; }
    TluMemo *Preview() const { return txtPreview; }
    QTreeWidget *ShortcutTree() const { return lstShortcut; }
    bool TreeOrderChanged() const;

    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildObjectListPage();
    void buildDefinitionPage();
    void buildSqlPage();
    void buildDataPage();
    void buildFormatPage();
    void buildKeysPage();
    void buildOutputPage();
    void buildDetailPage();
    void updatePreview();
    void shortcutKeyReleased(int key, int modifiers);

    QCheckBox *check(QWidget *page, const char *caption, bool TluOption::*setting);
    QButtonGroup *radios(QWidget *page, const char *caption, const QStringList &items,
                         int TluOption::*setting);
    QButtonGroup *formatRadios(QWidget *page, const char *caption, const QStringList &items,
                               int TluFormatOption::*setting);
    QLineEdit *number(QWidget *page, const char *name, int TluOption::*setting, int shift = 0);
    QLineEdit *text(QWidget *page, const char *name, QString TluOption::*setting);
    QLineEdit *folder(QWidget *page, const char *name, QString TluOption::*setting,
                      const QString &prompt);
    QFontComboBox *font(QWidget *page, const char *name, QString TluOption::*nameSetting,
                        int TluOption::*sizeSetting);

    QTabWidget *pagOption = nullptr;
    TluMemo *txtPreview = nullptr;
    QTreeWidget *lstShortcut = nullptr;
    QLineEdit *txtIndent = nullptr;
    QButtonGroup *rdoItemReturn = nullptr;
    QButtonGroup *rdoCommaPos = nullptr;
    QButtonGroup *rdoAndPos = nullptr;
    QButtonGroup *rdoTreeSort = nullptr;
    int m_treeSortAtFill = 0;

    // Fill and Apply run over these: one pair of functions per control.
    std::vector<std::function<void()>> m_fill;
    std::vector<std::function<void()>> m_apply;
    // The radio groups of the formatter page with the setting each shows.
    std::vector<std::pair<QButtonGroup *, int TluFormatOption::*>> m_formatGroups;
    // Fields that the checks name, by the name ValidateOptions gives.
    QMap<QString, QLineEdit *> m_fields;
    // Folder fields with the setting they keep.
    std::vector<std::pair<QLineEdit *, QString TluOption::*>> m_folders;
};

// Opens the options dialog on the main window; on OK applies the settings to the main
// window's actions and the open object lists. Returns whether OK was chosen.
bool ShowOptionDialog(QWidget *owner);

// The buttons "OK", "キャンセル" and "ヘルプ" of the options dialogs, at the end of layout.
void AddOptionButtons(QDialog *dialog, QBoxLayout *layout, const QString &helpTopic);
