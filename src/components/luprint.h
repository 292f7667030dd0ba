#pragma once

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

// Prints a text in the editor's fixed-pitch font with a title line above it.
void PrintText(QPrinter &printer, const QString &title, const QString &text);

// The print dialog "印刷": asks for the printer and prints the text that text() gives (read
// only when the user goes ahead). Returns false when cancelled.
bool PrintTextDialog(QWidget *parent, const QString &title, const std::function<QString()> &text);
