#pragma once

#include "catalogue/crossref.h"
#include "components/luforms.h"

#include <functional>

class QAction;
class QTabWidget;
class QTableWidget;
class QToolButton;
class SessionWindow;

// "マトリックス表": a cross table between the objects selected in the object list and what
// they refer to, what refers to them, or their columns, with output to the clipboard and to
// a workbook through the matrix form. It reads the list's selection at every reload.
class TfrmMatrix : public TluForm
{
    Q_OBJECT
public:
    // owner: the object list window.
    explicit TfrmMatrix(QWidget *owner);

    // Rebuilds the grid for the active page from the rows selected in the object list now.
    void Reload() override;
    // "クリップボード出力(&C)" and "Excel出力(&E)".
    void actCopyExecute();
    void actExcelExecute();
    MatrixPage Page() const;
    // The page captions: "OBJECT＼被参照", "OBJECT＼参照", "項目＼表".
    QString PageCaption() const;
    // The grid's texts, row by row.
    QList<QStringList> GridTexts() const;

    void AfterCreate() override;
    void BeforeClose() override;

    QTabWidget *pagMatrix = nullptr;
    QTableWidget *grdMatrix = nullptr;
    QAction *actReload = nullptr;
    QToolButton *btnOutput = nullptr;
    QAction *actExcel = nullptr;
    QAction *actCopy = nullptr;
    QAction *actExit = nullptr;

private:
    SessionWindow *list() const;
    void showGrid(const MatrixBuilder &matrix);
};

// The save dialog of the workbook outputs (proposed file in, chosen file out, empty when
// cancelled); tests replace it, null restores the dialog.
using WorkbookFileChooser = std::function<QString(const QString &proposed)>;
void SetWorkbookFileChooser(WorkbookFileChooser chooser);
QString ChooseWorkbookFile(QWidget *parent, const QString &proposed);
// Proposes setting ExcelDir + baseName + ExcelExt, made unique, and asks for the file; empty
// when cancelled. The chosen file's folder is made when missing.
QString AskWorkbookFile(QWidget *parent, const QString &baseName);
// Runs write with the wait cursor, then shows the count and message; ExcelDir becomes the
// file's folder. The cursor and the count are restored also when write throws.
void WriteWorkbookFile(const QString &path, const QString &message,
                       const std::function<void()> &write);
// Asks, when setting PasteDialog is on, whether to copy and with which separator (setting
// PasteColumn); false when the user says no.
bool AskClipboardSeparator(QChar &separator);
// After that question: the rows as format writes them with the separator go to the clipboard
// (Escape stops early, keeping the rows so far), then "クリップボードに出力しました。".
using ClipboardFormat = std::function<QString(const QList<QStringList> &rows, QChar separator)>;
void CopyGridToClipboard(const QList<QStringList> &rows, const ClipboardFormat &format);
