#pragma once

#include <QString>

class QComboBox;
class QWidget;
class TluForm;

// The session combo of the windows that run statements ("user @ data source" of every open
// session) and the output file of their workbook exports.

// Fills the combo from the main window's sessions and selects the form's own.
void FillSessionCombo(QComboBox *combo, const TluForm *form);
// After sessions opened or closed: refilled with the previous entry selected again; false when
// it is gone, or the form has no session left (the window then closes).
bool RefreshSessionCombo(QComboBox *combo, const TluForm *form);
// Binds the form to the session of the combo's entry at index; false when there is none.
bool ChooseComboSession(const QComboBox *combo, int index, TluForm *form);

// The file a workbook export writes: asked with a save dialog when setting ExcelDialog is on
// ("" when cancelled), otherwise baseName in the Excel folder (the documents by default),
// made unique there.
QString WorkbookExportPath(QWidget *parent, const QString &baseName);
