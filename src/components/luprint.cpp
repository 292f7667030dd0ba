/*
 * Prints plain text and HTML by laying them out in a QTextDocument on a QPrinter, and wraps that
 * printing in a print preview. The preview's printer takes orientation and millimetre margins from
 * Option.Print before the dialog opens. The text and HTML dialog functions fetch their content
 * once and hand PrintPreviewDialog a closure, which the dialog calls on each paintRequested.
 */
#include "components/luprint.h"

#include "base/globals.h"

#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

namespace {

// An empty font name falls back to sans-serif and a size of zero or less to 10 points.
QFont printFont()
{
    const TluPrintOption &p = Option.Print;
    QFont font(p.FontName.isEmpty() ? QStringLiteral("sans-serif") : p.FontName);
    font.setPointSize(p.FontSize > 0 ? p.FontSize : 10);
    return font;
}

void applyPageSetup(QPrinter &printer)
{
    const TluPrintOption &p = Option.Print;
    // Only the value 1 gives landscape; any other value prints portrait.
    printer.setPageOrientation(p.Orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Negative margins are clamped to 0 millimetres.
    printer.setPageMargins(QMarginsF(qMax(0, p.LeftMargin), qMax(0, p.TopMargin),
                                     qMax(0, p.RightMargin), qMax(0, p.BottomMargin)),
                           QPageLayout::Millimeter);
}

} // namespace

void PrintText(QPrinter &printer, const QString &title, const QString &text)
{
    QTextDocument document;
    // Text printing takes the editor's font rather than printFont, always at 9 points; the
    // TypeWriter hint asks for fixed pitch when the named font gives none.
    QFont font(Option.Editor.FontName.isEmpty() ? QStringLiteral("monospace")
                                                : Option.Editor.FontName);
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(9);
    document.setDefaultFont(font);
    QTextCursor cursor(&document);
    QTextCharFormat heading;
    heading.setFontWeight(QFont::Bold);
    cursor.insertText(title, heading);
    // Two blocks leave one empty line between the title and the text.
    cursor.insertBlock();
    cursor.insertBlock();
    // The explicit empty format keeps the body from being printed bold like the heading.
    cursor.insertText(text, QTextCharFormat());
    document.print(&printer);
}

void PrintHtml(QPrinter &printer, const QString &html)
{
    QTextDocument document;
    // The default font covers every part of the HTML that names no font of its own.
    document.setDefaultFont(printFont());
    document.setHtml(html);
    document.print(&printer);
}

bool PrintPreviewDialog(QWidget *parent, const QString &title,
                        const std::function<void(QPrinter &)> &paint)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    applyPageSetup(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("frmPrintPreview"));
    dialog.setWindowTitle(QStringLiteral("印刷 - ") + title);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&paint](QPrinter *p) { paint(*p); });
    // exec() blocks until the preview closes.
    return dialog.exec() == QDialog::Accepted;
}

bool PrintTextDialog(QWidget *parent, const QString &title, const std::function<QString()> &text)
{
    // The body is read once here; the closure captures it by reference and is only called during
    // the preview's exec().
    const QString body = text();
    return PrintPreviewDialog(parent, title,
                              [&](QPrinter &printer) { PrintText(printer, title, body); });
}

bool PrintHtmlDialog(QWidget *parent, const QString &title, const std::function<QString()> &html)
{
    const QString body = html();
    return PrintPreviewDialog(parent, title, [&](QPrinter &printer) { PrintHtml(printer, body); });
}
