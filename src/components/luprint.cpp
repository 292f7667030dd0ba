#include "components/luprint.h"

#include "base/globals.h"

#include <QFont>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

void PrintText(QPrinter &printer, const QString &title, const QString &text)
{
    QTextDocument document;
    QFont font(Option.Editor.FontName.isEmpty() ? QStringLiteral("monospace")
                                                : Option.Editor.FontName);
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(9);
    document.setDefaultFont(font);
    QTextCursor cursor(&document);
    QTextCharFormat heading;
    heading.setFontWeight(QFont::Bold);
    cursor.insertText(title, heading);
    cursor.insertBlock();
    cursor.insertBlock();
    cursor.insertText(text, QTextCharFormat());
    document.print(&printer);
}

bool PrintTextDialog(QWidget *parent, const QString &title, const std::function<QString()> &text)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("印刷"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    PrintText(printer, title, text());
    return true;
}
