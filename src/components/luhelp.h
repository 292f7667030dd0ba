#pragma once

#include <QString>
#include <QUrl>

class QDialog;

// The help page that comes with the program, opened in the system's browser at a topic (an
// anchor of the page: "option", "editoroption").

// Where the page is: the installed copy, or else a copy of the built-in page written to the
// program's private temporary folder, since a browser cannot read the program's resources.
// Empty when neither can be had.
QUrl HelpTopicUrl(const QString &topic);

// Opens the topic; a page that cannot be found or opened is said so, never ignored.
bool ShowHelpTopic(const QString &topic);

// F1 in the dialog opens the topic; a focused widget that takes F1 as a key of its own (it
// accepts the shortcut override) keeps it.
void AddHelpKey(QDialog *dialog, const QString &topic);
