#pragma once

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

// Prints a text in the editor's fixed-pitch font with a title line above it.
void PrintText(QPrinter &printer, const QString &title, const QString &text);

// Lays an HTML document out on the printer's pages.
void PrintHtml(QPrinter &printer, const QString &html);

// The print preview "印刷": the pages as the printer will take them, with the page set-up of
// the print settings (orientation, margins in millimetres, font) and printing from its tool
// bar. paint draws the document on the printer it is given, again after each change of page
// set-up. Returns whether the preview was printed from.
bool PrintPreviewDialog(QWidget *parent, const QString &title,
                        const std::function<void(QPrinter &)> &paint);

// The print preview of a text that text() gives (read once, when the preview opens).
bool PrintTextDialog(QWidget *parent, const QString &title, const std::function<QString()> &text);

// The print preview of an HTML document that html() gives (read once).
bool PrintHtmlDialog(QWidget *parent, const QString &title, const std::function<QString()> &html);
