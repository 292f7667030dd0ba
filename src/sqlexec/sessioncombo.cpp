/*
 * Helpers shared by the windows that run statements. They fill and refill a combo with the main
 * window's session texts, bind a form to the session picked in it, and choose the file a workbook
 * export writes to.
 */
#include "sqlexec/sessioncombo.h"

#include "base/globals.h"
#include "base/mainwindow.h"
#include "base/startup.h"
#include "components/luforms.h"
#include "platform/folders.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>

void FillSessionCombo(QComboBox *combo, const TluForm *form)
{
    combo->clear();
    // Without a main window the combo is left empty.
    if (!MainWindow())
        return;
    combo->addItems(MainWindow()->SessionTexts());
    // If the form's session has no entry, findText gives -1 and the combo is left with no current
    // item.
    if (SessionWindow *s = form->ObjectList())
        combo->setCurrentIndex(combo->findText(s->SessionText()));
}

bool RefreshSessionCombo(QComboBox *combo, const TluForm *form)
{
    // Read before the refill, because clearing the combo loses it.
    const QString previous = combo->currentText();
    FillSessionCombo(combo, form);
    const int index = combo->findText(previous);
    if (index < 0 || !form->ObjectList())
        return false;
    combo->setCurrentIndex(index);
    return true;
}

bool ChooseComboSession(const QComboBox *combo, int index, TluForm *form)
{
    // The entry's text is the key into the main window's sessions. If no session matches, or there
    // is no main window, the form is left unbound.
    SessionWindow *s = MainWindow() ? MainWindow()->FindSession(combo->itemText(index)) : nullptr;
    if (!s)
        return false;
    form->SetObjectList(s->Window());
    return true;
}

QString WorkbookExportPath(QWidget *parent, const QString &baseName)
{
    // An empty Excel folder setting falls back to the documents folder.
    const QString dir = Option.ExcelDir.isEmpty() ? DocumentDir : Option.ExcelDir;
    if (!Option.ExcelDialog) {
        platform::ensureDir(dir);
        return platform::fileInDir(dir, baseName);
    }
    QString path = QFileDialog::getSaveFileName(parent, QString(), QDir(dir).filePath(baseName),
                                                ExcelFileFilter());
    // A name typed without the extension gets .xlsx; a cancelled dialog's empty path stays empty.
    if (!path.isEmpty() && !path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    return path;
}
