#include "editors/defwindow.h"

#include "app/fmain.h"
#include "app/globals.h"
#include "app/luerror.h"
#include "app/luforms.h"
#include "app/lusub.h"
#include "platform/textfile.h"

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
