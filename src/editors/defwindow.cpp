#include "editors/defwindow.h"

#include "app/fmain.h"
#include "app/globals.h"
#include "app/luerror.h"
#include "app/luforms.h"
#include "app/luprint.h"
#include "app/luregistry.h"
#include "app/lusub.h"
#include "catalogue/fobject.h"
#include "editors/tablecompile.h"
#include "platform/textfile.h"
#include "session/dhirdb.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

DefinitionToolbar BuildDefinitionToolbar(QWidget *parent)
{
    DefinitionToolbar t;
    t.tolCmd = new QToolBar(parent);
    t.tolCmd->setObjectName(QStringLiteral("tolCmd"));
    t.actCompile = t.tolCmd->addAction(QStringLiteral("作成(&C)"));
    t.actRefresh = t.tolCmd->addAction(QStringLiteral("戻す(&R)"));
    t.actDelete = t.tolCmd->addAction(QStringLiteral("削除(&D)"));
    t.btnOutput = new QToolButton(t.tolCmd);
    t.btnOutput->setText(QStringLiteral("出力(&P)"));
    t.btnOutput->setPopupMode(QToolButton::InstantPopup);
    auto *output = new QMenu(t.btnOutput);
    t.actPrint = output->addAction(QStringLiteral("印刷(&P)"));
    t.actSave = output->addAction(QStringLiteral("ファイル保存(&S)"));
    t.btnOutput->setMenu(output);
    t.tolCmd->addWidget(t.btnOutput);
    t.actExit = t.tolCmd->addAction(QStringLiteral("終了(&X)"));
    t.pnlName = new QWidget(t.tolCmd);
    auto *nameLayout = new QHBoxLayout(t.pnlName);
    nameLayout->setContentsMargins(8, 0, 0, 0);
    nameLayout->addWidget(new QLabel(QStringLiteral("スキーマ"), t.pnlName));
    t.cmbSchema = new QComboBox(t.pnlName);
    t.cmbSchema->setEditable(true);
    nameLayout->addWidget(t.cmbSchema);
    nameLayout->addWidget(new QLabel(QStringLiteral("名前"), t.pnlName));
    t.txtName = new QLineEdit(t.pnlName);
    nameLayout->addWidget(t.txtName);
    t.tolCmd->addWidget(t.pnlName);
    return t;
}

void ConnectDefinitionToolbar(TluForm *form, const DefinitionToolbar &bar,
                              const DefinitionCommands &commands)
{
    auto idle = [form] { return !form->IsNew() && !form->IsChanged(); };
    QObject::connect(bar.actCompile, &QAction::triggered, form,
                     [form] { RunGuarded([form] { form->Compile(); }); });
    QObject::connect(bar.actRefresh, &QAction::triggered, form,
                     [form] { RunGuarded([form] { form->Reload(); }); });
    QObject::connect(bar.actDelete, &QAction::triggered, form,
                     [commands] { RunGuarded(commands.Delete); });
    QObject::connect(bar.actSave, &QAction::triggered, form, [form, commands, idle] {
        RunGuarded([&] {
            if (idle())
                SaveScriptFile(form, commands.Schema(), commands.Name(), commands.Script());
        });
    });
    QObject::connect(bar.actPrint, &QAction::triggered, form, [form, commands, idle] {
        RunGuarded([&] {
            if (idle())
                PrintTextDialog(form, commands.Schema() + u'.' + commands.Name(),
                                [commands] { return commands.Script().join(u'\n'); });
        });
    });
    QObject::connect(bar.actExit, &QAction::triggered, form, [form] { CloseDefinition(form); });
}

void SaveScriptFile(QWidget *parent, const QString &schema, const QString &name,
                    const QStringList &lines)
{
    const QString path = QFileDialog::getSaveFileName(
        parent, QString(), QDir(Option.FileDir).filePath(schema + u'.' + name + QStringLiteral(".sql")),
        QStringLiteral("SQLファイル(*.sql);;すべてのファイル(*.*)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!platform::writeTextFile(path, lines.join(u'\n') + u'\n', &error))
        throw ELuError(error);
    Option.FileDir = QFileInfo(path).absolutePath() + u'/';
    ShowMsg(QStringLiteral("スクリプトが出力されました。"), mfOk | mfIconInformation);
}

bool ActivateOpenDefinition(const char *className, const QString &caption)
{
    if (!frmMain())
        return false;
    for (QWidget *w : frmMain()->ChildWindows()) {
        if (w->inherits(className) && w->windowTitle() == caption) {
            if (auto *form = qobject_cast<TluForm *>(w); form && form->SubWindow())
                form->SubWindow()->mdiArea()->setActiveSubWindow(form->SubWindow());
            return true;
        }
    }
    return false;
}

void CloseDefinition(TluForm *form)
{
    if (form->SubWindow())
        form->SubWindow()->close();
    else
        form->close();
}

QString DefinitionCaption(const QString &kindWord, const QString &schema, const QString &name,
                          const QString &dataSource)
{
    if (name.isEmpty())
        return kindWord + QStringLiteral(" - 新規");
    return kindWord + QStringLiteral(" - ") + schema + u'.' + name + QStringLiteral(" @ ") +
           dataSource;
}

void RestoreDefinitionSize(QWidget *window, const QString &key, int width, int height)
{
    if (Registry && Registry->OpenKey(key, false)) {
        window->resize(Registry->ReadIntegerDef(QStringLiteral("Width"), width),
                       Registry->ReadIntegerDef(QStringLiteral("Height"), height));
        Registry->CloseKey();
    } else {
        window->resize(width, height);
    }
}

void SaveDefinitionSize(QWidget *window, const QString &key)
{
    if (!window->isMaximized() && !window->isMinimized() && Registry &&
        Registry->OpenKey(key, true)) {
        Registry->WriteInteger(QStringLiteral("Width"), window->width());
        Registry->WriteInteger(QStringLiteral("Height"), window->height());
        Registry->CloseKey();
    }
}

bool LeavePageWithChanges(TluForm *form)
{
    if (!form->IsChanged())
        return true;
    const int answer = ShowMsg(QStringLiteral("情報が変更されています。コンパイルしますか？"),
                               mfYesNoCancel | mfIconQuestion);
    if (answer == mrCancel)
        return false;
    if (answer == mrYes) {
        form->Compile();
        return !form->IsChanged();
    }
    form->SetIsChanged(false);
    return true;
}

bool ReportDefinitionCompile(TluForm *form, const TableCompileResult &result)
{
    switch (result.outcome) {
    case TableCompileResult::Cancelled:
        return false;
    case TableCompileResult::NoChange:
        ShowMsg(result.Message, mfOk | mfIconWarning);
        form->SetIsChanged(false);
        return false;
    case TableCompileResult::Failed:
        ShowMsg(result.Message, mfOk | mfIconError);
        ReloadObjectList(form); // part of the change may have been made
        return false;
    case TableCompileResult::Done:
        break;
    }
    return true;
}

void ReloadObjectList(TluForm *form)
{
    if (auto *list = qobject_cast<TfrmObject *>(form->ObjectListWindow()))
        RunGuarded([list] { list->Reload(); });
}

void DeleteDefinition(TluForm *form, HiRDBSession &session, const QString &dropSql)
{
    if (ShowMsg(QStringLiteral("オブジェクトを削除しますか？"),
                mfYesNo | mfIconQuestion | mfDefButton2) != mrYes)
        return;
    session.ExecSQL(dropSql);
    ShowMsg(QStringLiteral("オブジェクトが削除されました。"), mfOk | mfIconInformation);
    form->SetIsChanged(false);
    ReloadObjectList(form);
    CloseDefinition(form);
}
