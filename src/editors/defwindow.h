#pragma once

#include "components/lucodeassist.h"
#include "components/luforms.h"

#include <QString>
#include <QStringList>

#include <functional>

class HiRDBSession;
class QAction;
class QComboBox;
class QLineEdit;
class QTabWidget;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TfraCross;
class TfraGrant;
class TluMemo;
struct TableCompileResult;

// The parts the definition windows share.

// What the tool bar's actions need of the window besides Compile and Reload: the statement
// that drops schema.name, and the object's script for print and file output (both only while
// the window is neither new nor changed).
struct DefinitionCommands
{
    std::function<QString(const QString &schema, const QString &name)> DropSql;
    std::function<QStringList()> Script;
};

// The command tool bar of a definition window: "作成", "戻す", "削除", "出力" (its menu: "印刷",
// "ファイル保存"), "終了", then the name panel of schema and name. The controls are the owner's
// children; nothing is connected.
struct DefinitionToolBar
{
    QToolBar *Bar = nullptr;
    QAction *Compile = nullptr;
    QAction *Refresh = nullptr;
    QAction *Delete = nullptr;
    QToolButton *Output = nullptr;
    QAction *Print = nullptr;
    QAction *Save = nullptr;
    QAction *Exit = nullptr;
    QWidget *NamePanel = nullptr;
    QComboBox *Schema = nullptr;
    QLineEdit *Name = nullptr;
};
DefinitionToolBar BuildDefinitionToolBar(QWidget *owner);

// Builds the tool bar into a window that names its controls as the definition windows do
// (actCompile, pnlName, ...); returns the bar for the window's layout.
template <class Window> QToolBar *AddDefinitionToolBar(Window *window)
{
    const DefinitionToolBar tools = BuildDefinitionToolBar(window);
    window->actCompile = tools.Compile;
    window->actRefresh = tools.Refresh;
    window->actDelete = tools.Delete;
    window->btnOutput = tools.Output;
    window->actPrint = tools.Print;
    window->actSave = tools.Save;
    window->actExit = tools.Exit;
    window->pnlName = tools.NamePanel;
    window->cmbSchema = tools.Schema;
    window->txtName = tools.Name;
    return tools.Bar;
}

// The frame of the view and index windows: the command tool bar with the name panel and the
// page control, the source page, the object's identity, the caption, the change marks and
// the page-change guard.
class TfrmDefinition : public TluForm
{
    Q_OBJECT
public:
    TfrmDefinition(QWidget *owner, const QString &kindWord, const QString &schema,
                   const QString &name);

    // Fills every page from the dictionary; false when the object is missing.
    virtual bool LoadDefinition() = 0;
    // Asks before dropping changes ("全ての変更を取り消しますか？"), then loads again.
    void Reload() override;
    // The existing routine whose parameters code assist offers first; none here.
    virtual std::optional<AssistRoutine> CodeAssistRoutine() const { return std::nullopt; }
    // The name of the object shown (empty for a new one).
    QString DefinedName() const { return m_name; }

    QWidget *pnlName = nullptr;
    QComboBox *cmbSchema = nullptr;
    QLineEdit *txtName = nullptr;
    QTabWidget *pagMain = nullptr;
    QAction *actCompile = nullptr;
    QAction *actRefresh = nullptr;
    QAction *actDelete = nullptr;
    QToolButton *btnOutput = nullptr; // its menu holds actPrint and actSave
    QAction *actPrint = nullptr;
    QAction *actSave = nullptr;
    QAction *actExit = nullptr;
    QWidget *tabDefine = nullptr;
    QWidget *tabSource = nullptr;
    TluMemo *txtSource = nullptr;
    QWidget *tabGrant = nullptr;
    TfraGrant *fraGrant = nullptr;
    QWidget *tabCross = nullptr;
    TfraCross *fraCross = nullptr;

protected:
    HiRDBSession *session() const;
    // Builds the tool bar and the page control into the window's layout; returns the layout.
    QVBoxLayout *buildFrame(const DefinitionCommands &commands);
    // The frame of a window without schema and output menu (users, RD areas): the tool bar
    // "作成", "削除", "戻す", "終了" and the page control; nothing is connected.
    QVBoxLayout *buildPlainFrame();
    // Adds the source page ("ソース") with its editor; an edit there marks the window changed.
    void addSourcePage();
    // Adds the privileges page ("権限") and the cross-reference page ("相関"), in this order.
    void addGrantAndCrossPages();
    // Loads the privileges or the cross-reference page when it is the active one.
    void loadGrantOrCrossPage();
    // After a load: the source page gets what source() gives when it is the page shown
    // (sourcePage) or in script mode, as loading, not as an edit.
    void showLoadedSource(int sourcePage, const std::function<QStringList()> &source);
    // Enables the tool bar's commands for the window's state; compilable: the compile command.
    void updateCommands(bool compilable);
    // Brings the commands up to date with the window's state.
    virtual void updateActions() = 0;
    // An edit by the user (not while loading) marks the window changed.
    void markChanged();
    // "定義情報を読み込めませんでした。", not in script mode.
    void reportLoadFailure();
    // The session for a compile, with the focused editor's text committed; null without one.
    HiRDBSession *beginCompile();
    // A compile needs both: else says which is missing, focuses its field and returns false.
    bool identityGiven(const QString &schema, const QString &name);
    // The caption and task text of the object as it stands; the name panel only while new.
    void showIdentity();
    // Shows a page without the change guard.
    void showPage(int page);
    // Called for a page change the user made: false (page kept) when changes stay unsaved.
    bool leavePage();
    // After a compile: its report; after a clean run a new object becomes the one compiled
    // (schema, name) and the window, the object list and the other windows show it anew.
    void compileFinished(const TableCompileResult &result, const QString &schema,
                         const QString &name);
    // After a clean compile: a new object becomes schema.name; the window, the object list
    // and the other windows show it anew.
    void compiled(const QString &schema, const QString &name);
    // Keeps the head of a new object's source in step with the name panel (the name edit
    // left, the schema changed): sync gets the lines and the previous and new schema and
    // name. Entering the editor with a blank name goes back to the name.
    using HeaderSync = std::function<QStringList(const QStringList &lines, const QString &oldSchema,
                                                 const QString &oldName, const QString &newSchema,
                                                 const QString &newName)>;
    void keepHeaderInStep(HeaderSync sync);

    QString m_kindWord;
    QString m_schema;
    QString m_name;
    int m_page = 0;
    bool m_loading = false;
    bool m_switching = false;

private:
    void syncHeader();

    HeaderSync m_headerSync;
    QString m_syncedSchema; // what the head was last written for
    QString m_syncedName;
};

// Opens the test-data generator for schema.name on the form's session; set by the subsystem
// that owns the generator, so the definition windows need none of its headers.
using DataGeneratorOpener =
    std::function<void(TluForm *form, const QString &schema, const QString &name)>;
void SetDataGeneratorOpener(DataGeneratorOpener opener);
// Inserts "生成(&W)" into bar before `before`; it opens the generator for the object that
// `object` names (schema, name). Nothing happens while no generator is registered.
QAction *AddDataGenerateAction(TluForm *form, QToolBar *bar, QAction *before,
                               std::function<QStringList()> object);

// Asks for a file (from setting FileDir + schema.name.sql), writes the lines to it, keeps the
// folder in FileDir and says so. A cancelled dialog writes nothing; a failed write throws.
void SaveScriptFile(QWidget *parent, const QString &schema, const QString &name,
                    const QStringList &lines);

// Brings forward an open definition window of the same class and caption; true when found.
bool ActivateOpenDefinition(const char *className, const QString &caption);

// Closes the window through its MDI frame when it has one.
void CloseDefinition(TluForm *form);

// "VIEW - 新規" for a new object, else "VIEW - SCOTT.V @ DSN".
QString DefinitionCaption(const QString &kindWord, const QString &schema, const QString &name,
                          const QString &dataSource);

// The window's size kept under key ("GUI\\VIEW"), read when it opens and written when it
// closes in the normal state.
void RestoreDefinitionSize(QWidget *window, const QString &key, int width, int height);
void SaveDefinitionSize(QWidget *window, const QString &key);

// Shows how a compile ended: nothing for a cancel, the message of a compile without change
// (the window is then unchanged) or of a failure (the object list is reloaded, as part of
// the change may have been made). True only after a clean run.
bool ReportDefinitionCompile(TluForm *form, const TableCompileResult &result);

// The object list of the window's session shows what was created, changed or dropped.
void ReloadObjectList(TluForm *form);

// "オブジェクトを削除しますか？" (No as default); Yes runs the drop, says so and closes the window.
void DeleteDefinition(TluForm *form, HiRDBSession &session, const QString &dropSql);
