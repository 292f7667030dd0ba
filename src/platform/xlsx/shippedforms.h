#pragma once

#include <QString>

namespace platform {

// Copies the form workbooks and example report definitions that come with the program
// (xlsdef/lumatrix.xlsx, the table, view and object list reports) into
// commonDataDir + "xlsdef/" where they are missing. An existing file is never overwritten,
// whatever the case of its name. Returns false with the reason in *error when a form
// cannot be written; the forms already there stay.
bool installShippedForms(const QString &commonDataDir, QString *error = nullptr);

} // namespace platform
