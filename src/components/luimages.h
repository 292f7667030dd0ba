#pragma once

#include <QIcon>
#include <QString>

// The program's image list. Kind icons sit at the object-kind codes (45 table, 46 index,
// 47 view, 51 procedure, 52 function, 55 type, 57 trigger, 58 sequence, 64 server,
// 66 constraint, 69 RD area, ...); action icons are named.

// The icon at an image index; a null icon where the list has none.
QIcon KindIcon(int index);
// An action icon by name ("commit", "sql", ...); a null icon for an unknown name.
QIcon ActionIcon(const QString &name);
// Whether the image list has an icon at this index.
bool HasKindIcon(int index);
