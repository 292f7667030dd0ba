#pragma once

#include "base/luerror.h"

#include <QString>
#include <QStringList>

#include <pugixml.hpp>

// The container shared by the definition files in CommonDataDir (user commands, test-data
// parameters, report definitions): root "LUDOC" with a format version and one kind element.

inline constexpr const char *kDocRoot = "LUDOC";
inline constexpr const char *kDocVersionAttr = "LUDOC-VERSION";
inline constexpr const char *kDocKindUserCmd = "USERCMD";
inline constexpr const char *kDocKindDataGen = "DATAGEN";
inline constexpr const char *kDocKindXlsDef = "XLSDEF";
// Folders under CommonDataDir as the writers create them; readers resolve them ignoring case.
inline constexpr const char *kDocDirUserCmd = "usercmd";
inline constexpr const char *kDocDirDataGen = "datagen";
inline constexpr const char *kDocDirXlsDef = "xlsdef";
inline constexpr int kDocVersion = 2;

// The file is not well-formed XML. Interactive callers show the message and abort silently.
class EDocFormat : public ELuError
{
public:
    EDocFormat();
};

// The root is not "LUDOC" or the version is newer than this program reads (or unreadable).
class EDocVersion : public ELuError
{
public:
    EDocVersion();
};

// Whether a "LUDOC-VERSION" text is one this program reads: a finite number up to 2.
// A missing (null) or unreadable text counts as 99.9 and is refused.
bool DocumentVersionAccepted(const char *text);

// Clears doc and gives it the root with the current version and one empty kind element,
// which is returned for the owner to fill.
pugi::xml_node NewDocument(pugi::xml_document &doc, const QString &kind);

// The bytes written for a document (UTF-8, indented), so writers and tests agree.
QByteArray DocumentBytes(const pugi::xml_document &doc);

// Writes doc to CommonDataDir/folder/<trimmed name><extension> atomically, creating the
// folder. The name is made safe so the file stays inside the folder. Returns false with a
// reason in *error when the file could not be written.
bool SaveDocument(const pugi::xml_document &doc, const QString &folder, const QString &name,
                  const QString &extension, QString *error = nullptr);

// Reads and checks a file into doc; returns the first root child named kind, or an empty
// node when the root has none. Throws EDocFormat or EDocVersion.
pugi::xml_node LoadDocument(pugi::xml_document &doc, const QString &path, const QString &kind);

// Display names (file names without extension) of CommonDataDir/folder/*extension, in the
// order the file system returns them. A missing folder lists nothing.
QStringList ListDocuments(const QString &folder, const QString &extension);

// Full path of a definition file for reading: the folder is found ignoring case.
QString DocumentPath(const QString &folder, const QString &name, const QString &extension);
