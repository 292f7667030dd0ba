#pragma once

#include <QString>

class TluMemo;

// Starts following the focus (once; the windows that insert call it as they open).
void FollowSqlEditors();

// The SQL editor the user worked in last (the target of the field window and the SQL
// reference): the last editable TluMemo that had the focus and still exists.
TluMemo *LastSqlEditor();

// Puts text at the caret of the last SQL editor, replacing its selection, and brings its window
// forward. False (nothing changed) when there is no editor to take it.
bool InsertIntoLastSqlEditor(const QString &text);

// The message when there is none.
QString NoSqlEditorText();
