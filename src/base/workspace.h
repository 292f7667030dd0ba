#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TluRegistry;

// One favourite object of the work space, stored under "WORKSPACE\<position>".
struct TluWorkSpace
{
    int ObjectType = 45; // kind code, also the icon index
    QString Title;       // name + " (" + schema + ")" unless renamed
    QString Schema;
    QString ObjectName;
    QString Connect; // user + " @ " + data source of the session that added it
    bool operator==(const TluWorkSpace &) const = default;
};

inline constexpr const char *kWorkSpaceKey = "WORKSPACE";

// Every stored entry in position order; a missing key gives an empty list.
QList<TluWorkSpace> LoadWorkSpace(TluRegistry &reg);

// Replaces the stored list whole (the key is deleted and written again).
void SaveWorkSpace(TluRegistry &reg, const QList<TluWorkSpace> &entries);

// Positions (into entries) of the entries whose Connect is one of the open sessions,
// ordered by title.
QList<int> VisibleWorkSpace(const QList<TluWorkSpace> &entries, const QStringList &openConnects);

// Appends the entries not yet present (same kind, name, schema and connection); returns
// how many were added.
int AddToWorkSpace(QList<TluWorkSpace> &entries, const QList<TluWorkSpace> &added);

// Work-space entries dragged from an object list onto the work space.
inline constexpr const char *kWorkSpaceMimeType = "application/x-lumara-workspace";
QByteArray WorkSpaceDragData(const QList<TluWorkSpace> &entries);
// The entries of dragged data; empty when the data is not ours or damaged.
QList<TluWorkSpace> WorkSpaceFromDragData(const QByteArray &data);
