/*
 * Reads and writes the LUDOC container files under CommonDataDir. NewDocument builds the root and
 * the kind element for a writer to fill, DocumentBytes serialises the document, and SaveDocument
 * writes it atomically into a folder. LoadDocument goes the other way: it decodes the bytes,
 * parses them, checks for a single root, its name and its version, and returns the kind element.
 * Reading failures are thrown as EDocFormat or EDocVersion; writing failures are returned as
 * false.
 */
#include "base/ludoc.h"

#include "base/globals.h"
#include "platform/folders.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <sstream>

namespace {

const QString kMsgFormat = QStringLiteral("指定されたファイルの形式を認識できません。");
const QString kMsgVersion = QStringLiteral("このバージョンのファイルには対応していません。");

// The version a missing or unreadable attribute stands for.
constexpr double kUnreadableVersion = 99.9;

QString folderPath(const QString &folder)
{
    return platform::resolveEntry(CommonDataDir, folder);
}

bool hasUtf16Bom(const QByteArray &bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

} // namespace

EDocFormat::EDocFormat()
    : ELuError(kMsgFormat)
{}
EDocVersion::EDocVersion()
    : ELuError(kMsgVersion)
{}

bool DocumentVersionAccepted(const char *text)
{
    // Starting above kDocVersion makes a null or non-numeric text refused; "2" and "1" pass, while
    // "2.5" and "abc" do not.
    double version = kUnreadableVersion;
    if (text) {
        bool ok = false;
        const double parsed = QString::fromUtf8(text).trimmed().toDouble(&ok);
        // A parsed infinity or NaN keeps the refusing default.
        if (ok && std::isfinite(parsed))
            version = parsed;
    }
    return version <= double(kDocVersion);
}

pugi::xml_node NewDocument(pugi::xml_document &doc, const QString &kind)
{
    doc.reset();
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child(kDocRoot);
    root.append_attribute(kDocVersionAttr) = kDocVersion;
    // The root is reached through doc, so only the kind element is returned to the caller.
    return root.append_child(kind.toUtf8().constData());
}

QByteArray DocumentBytes(const pugi::xml_document &doc)
{
    std::ostringstream out;
    // Two-space indentation, written as UTF-8 to match the declaration added by NewDocument.
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    const std::string s = out.str();
    return QByteArray(s.data(), qsizetype(s.size()));
}

bool SaveDocument(const pugi::xml_document &doc, const QString &folder, const QString &name,
                  const QString &extension, QString *error)
{
    const QString dir = folderPath(folder);
    if (!platform::ensureDir(dir)) {
        if (error)
            *error = QDir::toNativeSeparators(dir);
        return false;
    }
    // Spaces around the name are dropped before the extension is added.
    const QString path = platform::fileInDir(dir, name.trimmed() + extension);
    return platform::writeFileAtomic(path, DocumentBytes(doc), error);
}

pugi::xml_node LoadDocument(pugi::xml_document &doc, const QString &path, const QString &kind)
{
    doc.reset();
    QFile file(path);
    // A file that cannot be opened is reported with the same message as malformed XML.
    if (!file.open(QIODevice::ReadOnly))
        throw EDocFormat();
    QByteArray bytes = file.readAll();
    pugi::xml_encoding encoding = pugi::encoding_auto;
    // Bytes with a UTF-16 byte-order mark are left to pugixml's own detection; all others are
    // decoded by platform::decodeText and handed over as UTF-8.
    if (!hasUtf16Bom(bytes)) {
        // Files written on Windows may be in code page 932; pugixml reads UTF-8 only.
        bytes = platform::decodeText(bytes).toUtf8();
        encoding = pugi::encoding_utf8;
    }
    const pugi::xml_parse_result parsed =
        doc.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default, encoding);
    if (!parsed)
        throw EDocFormat();
    // Well-formed XML has exactly one root element; pugixml alone would accept several.
    int roots = 0;
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
        roots += n.type() == pugi::node_element ? 1 : 0;
    if (roots != 1)
        throw EDocFormat();
    const pugi::xml_node root = doc.document_element();
    // A well-formed file with another root is reported as a version problem, not a format one.
    if (std::string_view(root.name()) != kDocRoot)
        throw EDocVersion();
    const pugi::xml_attribute version = root.attribute(kDocVersionAttr);
    if (!DocumentVersionAccepted(version ? version.value() : nullptr))
        throw EDocVersion();
    // A root without the kind child gives an empty node, which the caller must check.
    return root.child(kind.toUtf8().constData());
}

QStringList ListDocuments(const QString &folder, const QString &extension)
{
    const QDir dir(folderPath(folder));
    QStringList names;
    if (!dir.exists())
        return names;
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::NoSort);
    for (const QFileInfo &info : files) {
        const QString fileName = info.fileName();
        // The size test keeps a file named only ".cmd" from listing an empty name; the suffix
        // matches ignoring case, so "A.CMD" lists "A".
        if (fileName.size() > extension.size() && fileName.endsWith(extension, Qt::CaseInsensitive))
            names << fileName.left(fileName.size() - extension.size());
    }
    return names;
}

QString DocumentPath(const QString &folder, const QString &name, const QString &extension)
{
    return platform::resolveEntry(folderPath(folder), platform::sanitizeFileName(name + extension));
}
