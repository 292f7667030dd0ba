/*
 * Reads, edits and writes .xlsx workbooks held in memory as a WorkbookData. loadPackage parses the
 * content types, the workbook, its relationships and every worksheet into pugixml documents, and
 * keeps every other part as raw bytes in rawParts, so untouched parts are written back byte for
 * byte. The Workbook and Worksheet methods edit those documents and keep several things in step:
 * the sheets vector, the <sheet> elements, the workbook relationships, the content type overrides,
 * the localSheetId positions of defined names and the active tab. save serializes the documents
 * and raw parts into a temporary package beside the target and renames it over the target.
 */
#include "platform/xlsx/workbook.h"

#include "platform/xlsx/workbookdata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstring>
#include <filesystem>
#include <set>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace platform::xlsx {

namespace {

const QString ContentTypesPart = QStringLiteral("[Content_Types].xml");

// Throws XlsxError with the message when the condition holds, so each check in the code below
// reads as a single statement.
void throwIf(bool condition, const QString &message)
{
    if (condition)
        throw XlsxError(message);
}

#ifdef Q_OS_UNIX
// The process's umask. Linux shows it in /proc/self/status; elsewhere it can only be read
// by setting it, which is done at once back.
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // On Linux the line reads like "Umask:\t0022". mid(6) drops the label, trimmed
                // leaves "0022", and base 8 gives 18 decimal, the mask 022. setNewFileMode then
                // uses 0666 & ~022 = 0644.
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask);
            }
        }
    }
    // This is reached when the file is missing or has no Umask line. Setting the mask returns the
    // old one, which is set straight back, so the mask is zero only between these two calls.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}
#endif

// Gives a file the mode a newly created file gets under the umask (0666 less the mask).
void setNewFileMode(const QString &path)
{
#ifdef Q_OS_UNIX
    ::chmod(QFile::encodeName(path).constData(), 0666 & ~currentUmask());
#else
    // On other systems the file keeps the mode it was created with.
    Q_UNUSED(path);
#endif
}

// pugixml takes char strings, so text is passed as UTF-8. The QByteArray behind
// u8(...).constData() lives until the end of the full statement, and pugixml copies the value
// during the assignment.
QByteArray u8(const QString &s)
{
    return s.toUtf8();
}

// These constants form the minimal one-sheet package. The Workbook(firstSheetName) constructor
// feeds it to loadPackage as if it had been read from a file. The part names used inside these
// constants must match the keys the constructor stores them under.
const char *NewContentTypes = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>)";

const char *NewRootRels = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";

// The single <sheet> gets its real name from the constructor after loading, and activeTab 0 points
// at it.
const char *NewWorkbook = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><bookViews><workbookView activeTab="0"/></bookViews><sheets><sheet name="" sheetId="1" r:id="rId1"/></sheets></workbook>)";

const char *NewWorkbookRels = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)";

// Default font as Japanese installations have it; other systems substitute their own.
const char *NewStyles = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><fonts count="1"><font><sz val="11"/><color theme="1"/><name val="ＭＳ Ｐゴシック"/><family val="3"/><charset val="128"/><scheme val="minor"/></font></fonts><fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills><borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"><alignment vertical="center"/></xf></cellStyleXfs><cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"><alignment vertical="center"/></xf></cellXfs><cellStyles count="1"><cellStyle name="標準" xfId="0" builtinId="0"/></cellStyles><dxfs count="0"/><tableStyles count="0"/></styleSheet>)";

// This is also the body of every sheet that addSheet creates.
const char *NewSheet = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><dimension ref="A1"/><sheetViews><sheetView workbookViewId="0"/></sheetViews><sheetFormatPr defaultRowHeight="13.5"/><sheetData/><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/></worksheet>)";

// Lists the schema order of the workbook's child elements. It is handed to childInOrder whenever
// one of them, such as bookViews, definedNames or calcPr, must be found or created.
const std::vector<const char *> &workbookOrder()
{
    static const std::vector<const char *> order = {"fileVersion",    "fileSharing",
                                                    "workbookPr",     "workbookProtection",
                                                    "bookViews",      "sheets",
                                                    "functionGroups", "externalReferences",
                                                    "definedNames",   "calcPr",
                                                    "oleSize",        "customWorkbookViews",
                                                    "pivotCaches",    "smartTagPr",
                                                    "smartTagTypes",  "webPublishing",
                                                    "fileRecoveryPr", "webPublishObjects",
                                                    "extLst"};
    return order;
}

// Lists the same kind of order for the styleSheet children, used by addStyle for numFmts, fonts,
// fills, borders and cellXfs.
const std::vector<const char *> &stylesOrder()
{
    static const std::vector<const char *> order = {
        "numFmts",    "fonts", "fills",       "borders", "cellStyleXfs", "cellXfs",
        "cellStyles", "dxfs",  "tableStyles", "colors",  "extLst"};
    return order;
}

// Builds the std::filesystem path used by rename. Windows gets wide characters and other systems
// get Qt's file name encoding, so non-ASCII names reach the system unchanged.
std::filesystem::path fsPath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// Copies a NUL-terminated template into a QByteArray for parseXml or for the parts map.
QByteArray bytesOf(const char *text)
{
    return QByteArray(text);
}

// Returns an attribute value as a QString. A missing attribute gives an empty string, because
// pugixml returns "" for it.
QString attr(pugi::xml_node node, const char *name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

// Finds the sheet's relationship id by any attribute whose name ends in ":id", whatever its
// prefix, for example r:id or x:id. The namespace is not checked. When there is no such attribute
// it returns a null attribute.
pugi::xml_attribute relIdAttribute(pugi::xml_node sheetElement)
{
    for (pugi::xml_attribute a : sheetElement.attributes()) {
        const char *colon = std::strchr(a.name(), ':');
        if (colon && std::strcmp(colon, ":id") == 0)
            return a;
    }
    return {};
}

// Searches the Relationship elements one by one for an exact Id match. It returns a null node when
// none matches, which loadPackage reports as a broken workbook.
pugi::xml_node relationshipById(const pugi::xml_document &rels, const QString &id)
{
    for (pugi::xml_node r : rels.document_element().children("Relationship"))
        if (attr(r, "Id") == id)
            return r;
    return {};
}

// Returns the smallest unused "rIdN", counting up from 1. With rId1, rId2 and rId4 in use it
// returns rId3. The loop always ends because the set of used ids is finite.
QString freeRelId(const pugi::xml_document &rels)
{
    std::set<QString> used;
    for (pugi::xml_node r : rels.document_element().children("Relationship"))
        used.insert(attr(r, "Id"));
    for (int n = 1;; ++n) {
        const QString id = QStringLiteral("rId%1").arg(n);
        if (!used.count(id))
            return id;
    }
}

// Tests a byte-wise suffix on C strings. It is used to match relationship types and content types
// by their tail, for example a styles relationship type ending in "/styles".
bool endsWith(const char *text, const char *suffix)
{
    const size_t n = std::strlen(text), m = std::strlen(suffix);
    return n >= m && std::strcmp(text + n - m, suffix) == 0;
}

// Rewrites sheet references in formula text from one sheet name to another, in both quoted and
// plain form. Letter case is ignored.
QString renameReferences(const QString &text, const QString &from, const QString &to)
{
    // 'From'!A1 or From!A1, not inside another name.
    const QString quotedFrom = u'\'' + QString(from).replace(u'\'', QStringLiteral("''")) + u'\'';
    QString out = text;
    // The quoted form is replaced first. For example 'O''Hara'!A1, with the apostrophe doubled as
    // in from, becomes the new name as quoteSheetName writes it, followed by "!".
    out.replace(quotedFrom + u'!', quoteSheetName(to) + u'!', Qt::CaseInsensitive);
    // The plain form is replaced only where the name starts the text or follows a character that
    // cannot belong to a name. Renaming Data therefore leaves MyData!A1 alone, and \1 puts back
    // the character in front of the name.
    const QRegularExpression plain(QStringLiteral("(^|[^A-Za-z0-9_.'])") +
                                       QRegularExpression::escape(from) + QStringLiteral("!"),
                                   QRegularExpression::CaseInsensitiveOption);
    out.replace(plain, QStringLiteral("\\1") + quoteSheetName(to) + u'!');
    return out;
}

} // namespace

// ---- WorkbookData

int WorkbookData::indexOf(const SheetPart *sheet) const
{
    // Finds the sheet's position by pointer identity. A Worksheet whose sheet has been deleted is
    // no longer found, and the error below is thrown.
    for (size_t i = 0; i < sheets.size(); ++i)
        if (sheets[i].get() == sheet)
            return int(i);
    throw XlsxError(QStringLiteral("このシートはもうブックにありません。"));
}

pugi::xml_node WorkbookData::sheetsNode() const
{
    return workbook->document_element().child("sheets");
}

// Returns the index-th <sheet> element. This relies on sheets and the <sheet> elements being in
// the same order, which insertSheet and deleteSheet keep. It returns a null node past the end,
// which insertSheet takes to mean "append".
pugi::xml_node WorkbookData::sheetElement(int index) const
{
    int i = 0;
    for (pugi::xml_node s : sheetsNode().children("sheet"))
        if (i++ == index)
            return s;
    return {};
}

QString WorkbookData::sheetName(int index) const
{
    return attr(sheetElement(index), "name");
}

void WorkbookData::requireUniqueName(const QString &name, const SheetPart *except) const
{
    // The name's validity is checked first, then uniqueness, ignoring case. The except argument
    // lets a sheet keep its own name or change only its letter case.
    const QString problem = Workbook::sheetNameProblem(name);
    throwIf(!problem.isEmpty(), problem);
    for (size_t i = 0; i < sheets.size(); ++i) {
        if (sheets[i].get() != except && sheetName(int(i)).compare(name, Qt::CaseInsensitive) == 0)
            throw XlsxError(QStringLiteral("シート名「%1」は既に使われています。").arg(name));
    }
}

void WorkbookData::loadStyles()
{
    // Styles are parsed only when first needed. Until then the styles part stays raw in rawParts
    // and is saved unchanged.
    if (styles)
        return;
    if (!stylesPart.isEmpty() && rawParts.count(stylesPart)) {
        styles = parseXml(rawParts[stylesPart], stylesPart, sourcePath);
        // The raw part is erased so that save writes the parsed document from styles and does not
        // also write the raw bytes.
        rawParts.erase(stylesPart);
        return;
    }
    // A package without styles: add the default ones.
    stylesPart = resolveTarget(workbookPart, QStringLiteral("styles.xml"));
    styles = parseXml(bytesOf(NewStyles), stylesPart, sourcePath);
    // The default styles go to styles.xml beside the workbook part. They get a new relationship
    // and a content type override so that the package points at them.
    pugi::xml_node rel = workbookRels->document_element().append_child("Relationship");
    rel.append_attribute("Id") = u8(freeRelId(*workbookRels)).constData();
    rel.append_attribute("Type") = StylesType;
    rel.append_attribute("Target") = u8(relativeTarget(workbookPart, stylesPart)).constData();
    pugi::xml_node o = contentTypes->document_element().append_child("Override");
    o.append_attribute("PartName") = u8(u'/' + stylesPart).constData();
    o.append_attribute("ContentType") =
        "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";
}

namespace {

// Takes the parts by value and removes each one it parses. Whatever is left at the end becomes
// rawParts.
std::unique_ptr<WorkbookData> loadPackage(std::map<QString, QByteArray> parts, const QString &file)
{
    const QString shown = QDir::toNativeSeparators(file);
    auto d = std::make_unique<WorkbookData>();
    d->sourcePath = file;
    // Fetches, parses and erases a required part. A missing part means the file is not an xlsx
    // package.
    auto take = [&](const QString &name) {
        auto it = parts.find(name);
        throwIf(it == parts.end(),
                QStringLiteral("%1 は .xlsx 形式のブックではありません。(%2 がありません)").arg(shown, name));
        auto doc = parseXml(it->second, name, file);
        parts.erase(it);
        return doc;
    };
    d->contentTypes = take(ContentTypesPart);
    d->workbookPart = QStringLiteral("xl/workbook.xml");
    // The root relationships are read but not taken, so they stay in rawParts and save writes them
    // back unchanged. The last officeDocument relationship decides the workbook part. When there
    // is none, xl/workbook.xml is used.
    if (parts.count(QStringLiteral("_rels/.rels"))) {
        auto rootRels =
            parseXml(parts[QStringLiteral("_rels/.rels")], QStringLiteral("_rels/.rels"), file);
        for (pugi::xml_node r : rootRels->document_element().children("Relationship"))
            if (endsWith(r.attribute("Type").value(), "/officeDocument"))
                d->workbookPart = resolveTarget(QString(), attr(r, "Target"));
    }
    d->workbook = take(d->workbookPart);
    // Any document root other than <workbook> is rejected.
    throwIf(std::strcmp(d->workbook->document_element().name(), "workbook") != 0,
            QStringLiteral("%1 はこのプログラムで読めるブックではありません。(%2)")
                .arg(shown, d->workbookPart));
    const QString relsName = relsPartOf(d->workbookPart);
    d->workbookRels = take(relsName);

    // The calculation chain only speeds up recalculation; Excel rebuilds it, and a stale one
    // after sheet changes would make the file look damaged.
    for (pugi::xml_node r = d->workbookRels->document_element().child("Relationship"); r;) {
        // The next sibling is taken before any removal, so the loop can go on after remove_child.
        pugi::xml_node next = r.next_sibling("Relationship");
        const QString target = resolveTarget(d->workbookPart, attr(r, "Target"));
        if (endsWith(r.attribute("Type").value(), "/calcChain")) {
            parts.erase(target);
            d->workbookRels->document_element().remove_child(r);
        } else if (endsWith(r.attribute("Type").value(), "/styles")) {
            // The styles part is only located here. loadStyles parses it later, when a style is
            // added.
            d->stylesPart = target;
        }
        r = next;
    }
    // Content type overrides for the calculation chain are removed as well, matched by the end of
    // the content type.
    for (pugi::xml_node o = d->contentTypes->document_element().child("Override"); o;) {
        pugi::xml_node next = o.next_sibling("Override");
        if (endsWith(o.attribute("ContentType").value(), "calcChain+xml"))
            d->contentTypes->document_element().remove_child(o);
        o = next;
    }

    // A workbook without a <sheets> element is rejected, so the later sheetsNode() calls have an
    // element to work on.
    throwIf(!d->sheetsNode(), QStringLiteral("%1 は壊れています。(シートがありません)").arg(shown));
    // Each <sheet> is resolved through its relationship id to a part. That part is taken, so the
    // sheets become parsed documents, leave rawParts, and end up in the same order as the <sheet>
    // elements.
    for (pugi::xml_node s : d->sheetsNode().children("sheet")) {
        const QString id = QString::fromUtf8(relIdAttribute(s).value());
        pugi::xml_node rel = relationshipById(*d->workbookRels, id);
        throwIf(
            !rel,
            QStringLiteral("%1 は壊れています。(シート「%2」の本体がありません)").arg(shown, attr(s, "name")));
        auto sheet = std::make_unique<SheetPart>();
        sheet->partName = resolveTarget(d->workbookPart, attr(rel, "Target"));
        sheet->doc = take(sheet->partName);
        prepareSheet(*sheet, file);
        d->sheets.push_back(std::move(sheet));
    }
    // A <sheets> element with no <sheet> children is rejected too, so the rest of the code can
    // count on at least one sheet.
    throwIf(d->sheets.empty(), QStringLiteral("%1 は壊れています。(シートがありません)").arg(shown));
    d->rawParts = std::move(parts);
    return d;
}

bool looksLikeOldFormat(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened counts as no match and is left to the later checks in open.
    // Otherwise the first eight bytes are compared with the fixed signature below.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    static const QByteArray compoundFile("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    return f.read(8) == compoundFile;
}

// Collects (definedName, localSheetId) pairs for local names only. The list is built before any
// change, so callers can remove or append nodes while walking it.
std::vector<std::pair<pugi::xml_node, int>> localNames(WorkbookData &d)
{
    std::vector<std::pair<pugi::xml_node, int>> names;
    for (pugi::xml_node n :
         d.workbook->document_element().child("definedNames").children("definedName"))
        if (n.attribute("localSheetId"))
            names.emplace_back(n, n.attribute("localSheetId").as_int());
    return names;
}

// Local names (print areas, print titles) refer to sheets by position: keep them with
// their sheets when positions move. delta +1 for an insertion at index, -1 for a removal.
void shiftLocalNames(WorkbookData &d, int index, int delta)
{
    pugi::xml_node definedNames = d.workbook->document_element().child("definedNames");
    for (auto [node, id] : localNames(d)) {
        // When removing index 1, names of sheet 1 are dropped, 2 becomes 1 and 0 stays. When
        // inserting at 1, 1 becomes 2, 2 becomes 3 and 0 stays.
        if (delta < 0 && id == index)
            definedNames.remove_child(node);
        else if (id >= index)
            node.attribute("localSheetId").set_value(id + delta);
    }
    // A <definedNames> element that has become empty is removed, so no empty element is left
    // behind.
    if (definedNames && !definedNames.child("definedName"))
        d.workbook->document_element().remove_child(definedNames);
}

pugi::xml_node workbookView(WorkbookData &d)
{
    // Returns the first workbookView, creating bookViews and workbookView when they are absent.
    // This means that even reading the active tab may add them.
    pugi::xml_node views =
        childInOrder(d.workbook->document_element(), "bookViews", workbookOrder());
    pugi::xml_node view = views.child("workbookView");
    return view ? view : views.append_child("workbookView");
}

int activeIndex(WorkbookData &d)
{
    // A missing activeTab reads as 0. The value is kept within the current sheet range, so
    // activeTab 5 with three sheets gives 2.
    const int active = workbookView(d).attribute("activeTab").as_int();
    return std::clamp(active, 0, int(d.sheets.size()) - 1);
}

void setActiveIndex(WorkbookData &d, int index)
{
    pugi::xml_node view = workbookView(d);
    // The attribute is removed and added again so that it exists even when it was absent.
    view.remove_attribute("activeTab");
    view.append_attribute("activeTab") = index;
    // firstSheet is the first tab shown. Lowering it keeps the active tab in view.
    if (view.attribute("firstSheet").as_int() > index)
        view.attribute("firstSheet").set_value(index);
    // Only one sheet may carry tabSelected. It is cleared on every sheet and set on the active
    // one, whose sheetView is created with workbookViewId 0 when it is missing.
    for (size_t i = 0; i < d.sheets.size(); ++i) {
        pugi::xml_node root = d.sheets[i]->doc->document_element();
        for (pugi::xml_node sv : root.child("sheetViews").children("sheetView"))
            sv.remove_attribute("tabSelected");
        if (int(i) == index) {
            pugi::xml_node views = childInOrder(root, "sheetViews", worksheetOrder());
            pugi::xml_node sv = views.child("sheetView");
            if (!sv) {
                sv = views.append_child("sheetView");
                sv.append_attribute("workbookViewId") = 0;
            }
            sv.prepend_attribute("tabSelected") = 1;
        }
    }
    // A hidden sheet cannot be the active one.
    d.sheetElement(index).remove_attribute("state");
}

void removePart(WorkbookData &d, const QString &partName)
{
    // Drops a part, its relationships part and its content type override. Default entries are
    // keyed by extension and need no change.
    d.rawParts.erase(partName);
    d.rawParts.erase(relsPartOf(partName));
    pugi::xml_node types = d.contentTypes->document_element();
    for (pugi::xml_node o = types.child("Override"); o;) {
        pugi::xml_node next = o.next_sibling("Override");
        if (attr(o, "PartName") == u'/' + partName)
            types.remove_child(o);
        o = next;
    }
}

void addOverride(WorkbookData &d, const QString &partName, const char *contentType)
{
    pugi::xml_node o = d.contentTypes->document_element().append_child("Override");
    o.append_attribute("PartName") = u8(u'/' + partName).constData();
    o.append_attribute("ContentType") = contentType;
}

// Returns the override content type of a part. It is empty when the part falls under a Default
// entry, and copySheet then adds no override for the copy.
QString overrideOf(WorkbookData &d, const QString &partName)
{
    for (pugi::xml_node o : d.contentTypes->document_element().children("Override"))
        if (attr(o, "PartName") == u'/' + partName)
            return attr(o, "ContentType");
    return {};
}

// A name counts as taken when any part holds it, whether raw or parsed.
bool partExists(WorkbookData &d, const QString &name)
{
    if (d.rawParts.count(name) || name == d.workbookPart || name == d.stylesPart)
        return true;
    for (const auto &s : d.sheets)
        if (s->partName == name)
            return true;
    return false;
}

// "xl/drawings/drawing1.xml" → the first free "xl/drawings/drawingN.xml".
QString freePartName(WorkbookData &d, const QString &like)
{
    // Splits a name into stem, trailing digits and extension. For example
    // "xl/drawings/drawing3.xml" gives "xl/drawings/drawing" and ".xml", and numbering restarts at
    // 1, so drawing1.xml is returned if it is free. A name with no extension gets the number
    // appended at its end.
    static const QRegularExpression numbered(QStringLiteral("^(.*?)(\\d*)(\\.[^./]+)$"));
    const auto m = numbered.match(like);
    const QString stem = m.hasMatch() ? m.captured(1) : like;
    const QString ext = m.hasMatch() ? m.captured(3) : QString();
    for (int n = 1;; ++n) {
        const QString name = stem + QString::number(n) + ext;
        if (!partExists(d, name))
            return name;
    }
}

// Adds the relationship, the override and the <sheet> element for a new sheet part, then puts the
// part into sheets at position. A position equal to the sheet count appends.
SheetPart *insertSheet(WorkbookData &d, std::unique_ptr<SheetPart> sheet, const QString &name,
                       int position)
{
    const QString relId = freeRelId(*d.workbookRels);
    pugi::xml_node rel = d.workbookRels->document_element().append_child("Relationship");
    rel.append_attribute("Id") = u8(relId).constData();
    rel.append_attribute("Type") = WorksheetType;
    rel.append_attribute("Target") =
        u8(relativeTarget(d.workbookPart, sheet->partName)).constData();
    addOverride(d, sheet->partName, WorksheetContentType);

    // The new sheetId is one above the highest in use. Ids 1 and 3 give 4, so ids of deleted
    // sheets are not reused.
    int sheetId = 0;
    for (pugi::xml_node s : d.sheetsNode().children("sheet"))
        sheetId = std::max(sheetId, s.attribute("sheetId").as_int());
    // The id attribute is written as prefix + ":id", with the prefix from relPrefix, so
    // relIdAttribute finds it again.
    const QString prefix = relPrefix(d.workbook->document_element());
    pugi::xml_node before = d.sheetElement(position);
    pugi::xml_node element = before ? d.sheetsNode().insert_child_before("sheet", before)
                                    : d.sheetsNode().append_child("sheet");
    element.append_attribute("name") = u8(name).constData();
    element.append_attribute("sheetId") = sheetId + 1;
    element.append_attribute(u8(prefix + QStringLiteral(":id")).constData()) =
        u8(relId).constData();

    // The active tab is read before the insertion, while it still matches the old positions. If it
    // was at or after position, it moves up one so the same sheet stays active. When the new sheet
    // is the only one, there is nothing to shift.
    const int active = activeIndex(d);
    // Local names are shifted before the new sheet takes the position, so names of the sheets that
    // move go with them.
    shiftLocalNames(d, position, +1);
    SheetPart *raw = sheet.get();
    d.sheets.insert(d.sheets.begin() + position, std::move(sheet));
    if (active >= position && d.sheets.size() > 1)
        workbookView(d).attribute("activeTab").set_value(active + 1);
    return raw;
}

int positionBefore(WorkbookData &d, const Worksheet &before)
{
    // A null before means the sheet is appended at the end.
    return before.isNull() ? int(d.sheets.size()) : before.index();
}

} // namespace

// ---- Worksheet (workbook-level parts)

QString Worksheet::name() const
{
    return m_book->sheetName(index());
}

int Worksheet::index() const
{
    // A Worksheet without a book, such as one returned by sheet() for a bad index, throws here.
    throwIf(!m_book, QStringLiteral("シートがありません。"));
    return m_book->indexOf(m_sheet);
}

void Worksheet::setPrintTitles(int firstRow, int lastRow, int firstColumn, int lastColumn)
{
    const int idx = index();
    const QString sheetRef = quoteSheetName(name()) + u'!';
    // Column titles come first, then row titles, joined by a comma. For example firstRow 1,
    // lastRow 2 and no columns on sheet Data give Data!$1:$2, with the name quoted as
    // quoteSheetName decides. A first value of 0 or less leaves that half out.
    QStringList parts;
    if (firstColumn > 0)
        parts << sheetRef + u'$' + columnName(firstColumn) + QStringLiteral(":$") +
                     columnName(lastColumn);
    if (firstRow > 0)
        parts << sheetRef + QStringLiteral("$%1:$%2").arg(firstRow).arg(lastRow);
    pugi::xml_node root = m_book->workbook->document_element();
    pugi::xml_node names = childInOrder(root, "definedNames", workbookOrder());
    // Any Print_Titles name already local to this sheet is removed first. When both halves are
    // empty, the titles are simply cleared.
    for (pugi::xml_node n : names.children("definedName"))
        if (attr(n, "name") == QLatin1String("_xlnm.Print_Titles") &&
            n.attribute("localSheetId").as_int() == idx && n.attribute("localSheetId")) {
            names.remove_child(n);
            break;
        }
    if (parts.isEmpty())
        return;
    pugi::xml_node n = names.append_child("definedName");
    n.append_attribute("name") = "_xlnm.Print_Titles";
    n.append_attribute("localSheetId") = idx;
    n.text().set(u8(parts.join(u',')).constData());
}

// ---- Workbook

Workbook::Workbook(const QString &firstSheetName)
{
    // The name is checked before anything is built. No other sheet exists yet, so uniqueness needs
    // no check.
    const QString problem = sheetNameProblem(firstSheetName);
    throwIf(!problem.isEmpty(), problem);
    std::map<QString, QByteArray> parts;
    parts[ContentTypesPart] = bytesOf(NewContentTypes);
    parts[QStringLiteral("_rels/.rels")] = bytesOf(NewRootRels);
    parts[QStringLiteral("xl/workbook.xml")] = bytesOf(NewWorkbook);
    parts[QStringLiteral("xl/_rels/workbook.xml.rels")] = bytesOf(NewWorkbookRels);
    parts[QStringLiteral("xl/styles.xml")] = bytesOf(NewStyles);
    parts[QStringLiteral("xl/worksheets/sheet1.xml")] = bytesOf(NewSheet);
    // The package is loaded the same way as a file. A display name stands in for a path in any
    // error message.
    d = loadPackage(std::move(parts), QStringLiteral("新しいブック"));
    d->sheetElement(0).attribute("name").set_value(u8(firstSheetName).constData());
    // This sets tabSelected on the first sheet, as loading alone does not.
    setActiveIndex(*d, 0);
}

Workbook::Workbook(std::unique_ptr<WorkbookData> data)
    : d(std::move(data))
{}
Workbook::Workbook(Workbook &&other) noexcept = default;
Workbook &Workbook::operator=(Workbook &&other) noexcept = default;
Workbook::~Workbook() = default;

Workbook Workbook::open(const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    // The checks run cheapest first: existence, folder, size, old format, then readability. Only
    // after all of them is the whole package read.
    throwIf(path.isEmpty() || !info.exists(),
            QStringLiteral("ブック %1 がありません。").arg(shown));
    throwIf(info.isDir(), QStringLiteral("%1 はフォルダーです。ブックではありません。").arg(shown));
    // MaxFormFileBytes >> 20 shows the limit in MiB, so a limit of 50 << 20 bytes is shown as 50.
    throwIf(info.size() > MaxFormFileBytes,
            QStringLiteral("%1 は大きすぎるため開けません。(%2 MB を超えています)")
                .arg(shown)
                .arg(MaxFormFileBytes >> 20));
    // The file is refused if it has the .xls suffix or, whatever its suffix, the leading signature
    // that looksLikeOldFormat tests.
    throwIf(
        info.suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0 ||
            looksLikeOldFormat(path),
        QStringLiteral("%1 は旧形式(.xls)か、暗号化されたブックです。読めるのは .xlsx 形式の"
                       "ブックだけです。パスワードなしの .xlsx 形式で保存し直して下さい。")
            .arg(shown));
    // The file is opened here only to get a readable error message before readPackage runs.
    QFile probe(path);
    throwIf(!probe.open(QIODevice::ReadOnly),
            QStringLiteral("%1 を読み込めません。(%2)").arg(shown, probe.errorString()));
    probe.close();
    return Workbook(loadPackage(readPackage(path), path));
}

int Workbook::sheetCount() const
{
    return int(d->sheets.size());
}

Worksheet Workbook::sheet(int index) const
{
    // An index out of range gives a null Worksheet, not an error.
    if (index < 0 || index >= sheetCount())
        return {};
    return Worksheet(d.get(), d->sheets[size_t(index)].get());
}

Worksheet Workbook::sheet(const QString &name) const
{
    // Name matching ignores case, as the uniqueness check does.
    for (int i = 0; i < sheetCount(); ++i)
        if (d->sheetName(i).compare(name, Qt::CaseInsensitive) == 0)
            return sheet(i);
    return {};
}

QList<QString> Workbook::sheetNames() const
{
    QList<QString> names;
    for (int i = 0; i < sheetCount(); ++i)
        names << d->sheetName(i);
    return names;
}

QString Workbook::sheetNameProblem(const QString &name)
{
    // Returns the first problem found as a message, or an empty string for a valid name.
    if (name.isEmpty())
        return QStringLiteral("シート名が空です。");
    // size() counts UTF-16 units, so a name of 31 units passes and one of 32 fails.
    if (name.size() > 31)
        return QStringLiteral("シート名「%1」が31文字を超えています。").arg(name);
    for (QChar c : QStringLiteral(":\\/?*[]"))
        if (name.contains(c))
            return QStringLiteral("シート名「%1」に使えない文字「%2」が含まれています。").arg(name, c);
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        return QStringLiteral("シート名「%1」の先頭か末尾にアポストロフィ(')があります。").arg(name);
    return {};
}

Worksheet Workbook::addSheet(const QString &name, const Worksheet &before)
{
    d->requireUniqueName(name, nullptr);
    auto sheet = std::make_unique<SheetPart>();
    // The part name is based on worksheets/sheet.xml beside the workbook part. The first free
    // sheetN.xml is used, for example sheet3.xml when sheet1 and sheet2 exist.
    sheet->partName =
        freePartName(*d, resolveTarget(d->workbookPart, QStringLiteral("worksheets/sheet.xml")));
    sheet->doc = parseXml(bytesOf(NewSheet), sheet->partName, d->sourcePath);
    prepareSheet(*sheet, d->sourcePath);
    SheetPart *raw = insertSheet(*d, std::move(sheet), name, positionBefore(*d, before));
    return Worksheet(d.get(), raw);
}

Worksheet Workbook::copySheet(const Worksheet &source, const Worksheet &before, const QString &name)
{
    SheetPart &src = source.part();
    throwIf(!src.isWorksheet, QStringLiteral("グラフシートはコピーできません。"));
    // A sheet whose streamFile is open is refused.
    throwIf(src.streamFile != nullptr,
            QStringLiteral("行を書き出し中のシートはコピーできません。"));
    d->requireUniqueName(name, nullptr);
    // The source's index and name are taken before the insertion shifts positions.
    const int sourceIndex = source.index();
    const QString sourceName = source.name();

    auto sheet = std::make_unique<SheetPart>();
    // The copy gets the first free name in the source's numbering. From sheet2.xml that is the
    // first free sheetN.xml.
    sheet->partName = freePartName(*d, src.partName);
    sheet->doc = std::make_unique<pugi::xml_document>();
    // reset(*src.doc) makes a deep copy of the source document, so later edits to either sheet
    // stay separate.
    sheet->doc->reset(*src.doc);
    // tabSelected is removed so that only the active sheet stays selected.
    for (pugi::xml_node sv :
         sheet->doc->document_element().child("sheetViews").children("sheetView"))
        sv.remove_attribute("tabSelected");

    // Parts the sheet refers to (drawings, comments, printer settings) get copies of their own.
    const QString srcRels = relsPartOf(src.partName);
    if (d->rawParts.count(srcRels)) {
        auto rels = parseXml(d->rawParts[srcRels], srcRels, d->sourcePath);
        for (pugi::xml_node r : rels->document_element().children("Relationship")) {
            // External targets are not parts of the package, so their relationships are kept as
            // they are.
            if (std::strcmp(r.attribute("TargetMode").value(), "External") == 0)
                continue;
            const char *type = r.attribute("Type").value();
            // A sheet with a table or a pivot table is refused.
            throwIf(endsWith(type, "/table") || endsWith(type, "/pivotTable"),
                    QStringLiteral(
                        "シート「%1」にはテーブルかピボットテーブルがあるため、コピーできません。")
                        .arg(sourceName));
            const QString target = resolveTarget(src.partName, attr(r, "Target"));
            // A target that is not in rawParts keeps its relationship unchanged, so both sheets
            // point at the same part.
            if (!d->rawParts.count(target))
                continue;
            // Each target's bytes, relationships part and override are copied under a free name,
            // and the relationship is pointed at the copy. The copied relationships part keeps its
            // own targets, so parts one level further down are shared by both sheets.
            const QString copy = freePartName(*d, target);
            d->rawParts[copy] = d->rawParts[target];
            if (auto rels2 = d->rawParts.find(relsPartOf(target)); rels2 != d->rawParts.end())
                d->rawParts[relsPartOf(copy)] = QByteArray(rels2->second);
            const QString type2 = overrideOf(*d, target);
            if (!type2.isEmpty())
                addOverride(*d, copy, u8(type2).constData());
            r.attribute("Target").set_value(u8(relativeTarget(sheet->partName, copy)).constData());
        }
        // The rewritten relationships become the raw relationships part of the copy.
        d->rawParts[relsPartOf(sheet->partName)] = toBytes(*rels);
    }
    prepareSheet(*sheet, d->sourcePath);
    const int position = positionBefore(*d, before);
    SheetPart *raw = insertSheet(*d, std::move(sheet), name, position);

    // The copy gets the source's print areas and titles, pointing at itself.
    const int newIndex = position;
    // Inserting before the source pushes it one place. A source at 2 copied to position 0 is now
    // at 3.
    const int oldIndex = sourceIndex >= position ? sourceIndex + 1 : sourceIndex;
    pugi::xml_node definedNames = d->workbook->document_element().child("definedNames");
    for (auto [node, id] : localNames(*d)) {
        if (id != oldIndex)
            continue;
        // Each local name of the source gets a copy for the new sheet. The copy has localSheetId
        // newIndex, and its references are moved from the source name to the new one.
        pugi::xml_node copy = definedNames.append_copy(node);
        copy.attribute("localSheetId").set_value(newIndex);
        copy.text().set(u8(renameReferences(QString::fromUtf8(node.text().get()), sourceName, name))
                            .constData());
    }
    return Worksheet(d.get(), raw);
}

void Workbook::renameSheet(const Worksheet &sheet, const QString &name)
{
    SheetPart &part = sheet.part();
    // Passing the sheet itself as the exception lets the name stay the same or change only its
    // letter case.
    d->requireUniqueName(name, &part);
    const QString old = sheet.name();
    d->sheetElement(sheet.index()).attribute("name").set_value(u8(name).constData());
    // References to the old name are rewritten in every defined name, whether global or local.
    for (pugi::xml_node n :
         d->workbook->document_element().child("definedNames").children("definedName"))
        n.text().set(
            u8(renameReferences(QString::fromUtf8(n.text().get()), old, name)).constData());
}

void Workbook::deleteSheet(const Worksheet &sheet)
{
    SheetPart &part = sheet.part();
    // The last remaining sheet cannot be deleted, which keeps the at-least-one-sheet rule from
    // loadPackage.
    throwIf(d->sheets.size() <= 1,
            QStringLiteral("ブックの最後のシートは削除できません。"));
    const int index = sheet.index();
    // The active tab is read before the removal, while it still matches the old positions.
    const int active = activeIndex(*d);
    pugi::xml_node element = d->sheetElement(index);
    const QString relId = QString::fromUtf8(relIdAttribute(element).value());
    d->workbookRels->document_element().remove_child(relationshipById(*d->workbookRels, relId));
    d->sheetsNode().remove_child(element);

    const QString rels = relsPartOf(part.partName);
    // Parts that the sheet's relationships point to, except external ones, are removed along with
    // their own relationships parts.
    if (d->rawParts.count(rels)) {
        auto doc = parseXml(d->rawParts[rels], rels, d->sourcePath);
        for (pugi::xml_node r : doc->document_element().children("Relationship"))
            if (std::strcmp(r.attribute("TargetMode").value(), "External") != 0)
                removePart(*d, resolveTarget(part.partName, attr(r, "Target")));
    }
    removePart(*d, part.partName);
    // Local names of the deleted sheet are dropped, and those of later sheets move down one.
    shiftLocalNames(*d, index, -1);
    d->sheets.erase(d->sheets.begin() + index);
    // Take four sheets with active 2. Deleting 0 gives 1, and deleting 2 gives 2, the sheet that
    // followed it. With active 3, deleting 3 gives 2, the new last sheet.
    const int newActive = active > index ? active - 1 : std::min(active, int(d->sheets.size()) - 1);
    setActiveIndex(*d, newActive);
}

void Workbook::activate(const Worksheet &sheet, int row, int column)
{
    SheetPart &part = sheet.part();
    // row and column are 1-based and bounded by MaxRows and MaxColumns.
    throwIf(row < 1 || row > MaxRows || column < 1 || column > MaxColumns,
            QStringLiteral("セル(%1, %2)はシートの範囲外です。").arg(row).arg(column));
    setActiveIndex(*d, sheet.index());
    // A chart sheet is only made the active tab. It gets no selection.
    if (!part.isWorksheet)
        return;
    pugi::xml_node sv = part.doc->document_element().child("sheetViews").child("sheetView");
    const QByteArray cell = u8(cellName(row, column));
    pugi::xml_node pane = sv.child("pane");
    // When the view has a pane, only the selections of its active pane are replaced. The active
    // pane defaults to bottomRight and a selection's pane to topLeft when their attributes are
    // missing. Without a pane, every selection is replaced.
    const char *activePane = pane ? pane.attribute("activePane").as_string("bottomRight") : nullptr;
    for (pugi::xml_node s = sv.child("selection"); s;) {
        pugi::xml_node next = s.next_sibling("selection");
        const char *p = s.attribute("pane").as_string("topLeft");
        if (!activePane || std::strcmp(p, activePane) == 0)
            sv.remove_child(s);
        s = next;
    }
    pugi::xml_node extensions = sv.child("extLst");
    // The new selection is placed before extLst, so extLst stays the last child.
    pugi::xml_node sel =
        extensions ? sv.insert_child_before("selection", extensions) : sv.append_child("selection");
    if (activePane)
        sel.append_attribute("pane") = activePane;
    sel.append_attribute("activeCell") = cell.constData();
    sel.append_attribute("sqref") = cell.constData();
    if (!pane) {
        // Scroll so that the selected cell shows, as selecting it in the program would.
        sv.remove_attribute("topLeftCell");
        // For A1, topLeftCell is left unset, which shows the sheet from its start.
        if (row > 1 || column > 1)
            sv.append_attribute("topLeftCell") = cell.constData();
    }
}

Worksheet Workbook::activeSheet() const
{
    return sheet(activeIndex(*d));
}

int Workbook::addStyle(const CellStyle &style)
{
    d->loadStyles();
    pugi::xml_node root = d->styles->document_element();
    // Rewrites the count attribute from the real number of children and returns the index of the
    // last one. With one font present before the append, it writes 2 and returns 1.
    auto countUp = [](pugi::xml_node list, const char *child) {
        int n = 0;
        for (pugi::xml_node c = list.child(child); c; c = c.next_sibling(child))
            ++n;
        list.remove_attribute("count");
        list.prepend_attribute("count") = n;
        return n - 1;
    };

    // Font: the default font with the requested changes.
    pugi::xml_node fonts = childInOrder(root, "fonts", stylesOrder());
    // Each call appends a new font, starting from the first font and applying the requested
    // changes. Existing fonts are not looked up or reused.
    pugi::xml_node base = fonts.child("font");
    pugi::xml_node font = fonts.append_child("font");
    if (style.bold || base.child("b"))
        font.append_child("b");
    for (const char *keep : {"i", "strike", "u"})
        if (base.child(keep))
            font.append_copy(base.child(keep));
    pugi::xml_node sz = font.append_child("sz");
    // A fontSize of 0 or less keeps the base font's size, or 11 when the base has none.
    sz.append_attribute("val") =
        style.fontSize > 0 ? style.fontSize : base.child("sz").attribute("val").as_double(11);
    // The color is prefixed with FF as the alpha byte of the ARGB value.
    if (!style.fontColor.isEmpty())
        font.append_child("color").append_attribute("rgb") =
            u8(QStringLiteral("FF") + style.fontColor).constData();
    else if (base.child("color"))
        font.append_copy(base.child("color"));
    for (const char *keep : {"name", "family", "charset", "scheme"})
        if (base.child(keep))
            font.append_copy(base.child(keep));
    const int fontId = countUp(fonts, "font");

    // fillId 0 and borderId 0 refer to the first fill and the first border, which stay in use when
    // no fill or border is asked for.
    int fillId = 0;
    if (!style.fillColor.isEmpty()) {
        pugi::xml_node fills = childInOrder(root, "fills", stylesOrder());
        pugi::xml_node pattern = fills.append_child("fill").append_child("patternFill");
        pattern.append_attribute("patternType") = "solid";
        pattern.append_child("fgColor").append_attribute("rgb") =
            u8(QStringLiteral("FF") + style.fillColor).constData();
        pattern.append_child("bgColor").append_attribute("indexed") = 64;
        fillId = countUp(fills, "fill");
    }

    int borderId = 0;
    if (style.thinBorder) {
        pugi::xml_node borders = childInOrder(root, "borders", stylesOrder());
        pugi::xml_node border = borders.append_child("border");
        for (const char *side : {"left", "right", "top", "bottom"}) {
            pugi::xml_node s = border.append_child(side);
            s.append_attribute("style") = "thin";
            s.append_child("color").append_attribute("indexed") = 64;
        }
        border.append_child("diagonal");
        borderId = countUp(borders, "border");
    }

    int numFmtId = 0;
    // These formats map to built-in ids and need no numFmt entry.
    static const std::map<QString, int> builtin = {
        {QStringLiteral("General"), 0},  {QStringLiteral("0"), 1},
        {QStringLiteral("0.00"), 2},     {QStringLiteral("#,##0"), 3},
        {QStringLiteral("#,##0.00"), 4}, {QStringLiteral("@"), 49}};
    if (!style.numberFormat.isEmpty()) {
        if (auto it = builtin.find(style.numberFormat); it != builtin.end()) {
            numFmtId = it->second;
        } else {
            pugi::xml_node numFmts = childInOrder(root, "numFmts", stylesOrder());
            // A custom format id is one above the highest id present and at least 164. No custom
            // formats give 164, and formats 164 and 170 give 171.
            numFmtId = 163;
            for (pugi::xml_node f : numFmts.children("numFmt"))
                numFmtId = std::max(numFmtId, f.attribute("numFmtId").as_int());
            ++numFmtId;
            pugi::xml_node f = numFmts.append_child("numFmt");
            f.append_attribute("numFmtId") = numFmtId;
            f.append_attribute("formatCode") = u8(style.numberFormat).constData();
            countUp(numFmts, "numFmt");
        }
    }

    pugi::xml_node xfs = childInOrder(root, "cellXfs", stylesOrder());
    pugi::xml_node xf = xfs.append_child("xf");
    xf.append_attribute("numFmtId") = numFmtId;
    xf.append_attribute("fontId") = fontId;
    xf.append_attribute("fillId") = fillId;
    xf.append_attribute("borderId") = borderId;
    xf.append_attribute("xfId") = 0;
    // The apply flags are set only for parts that differ from the defaults. applyFont is always
    // set, since a new font is always added.
    if (numFmtId)
        xf.append_attribute("applyNumberFormat") = 1;
    xf.append_attribute("applyFont") = 1;
    if (fillId)
        xf.append_attribute("applyFill") = 1;
    if (borderId)
        xf.append_attribute("applyBorder") = 1;
    // An alignment element is written only when some alignment setting differs from the default.
    const bool aligned = style.horizontal != CellStyle::HAlign::General ||
                         style.vertical != CellStyle::VAlign::Bottom || style.textRotation ||
                         style.wrapText;
    if (aligned) {
        xf.append_attribute("applyAlignment") = 1;
        pugi::xml_node a = xf.append_child("alignment");
        // The arrays are indexed by the enum's int value. A null entry adds no attribute.
        static const char *h[] = {nullptr, "left", "center", "right"};
        static const char *v[] = {nullptr, "center", "top"};
        if (const char *hv = h[int(style.horizontal)])
            a.append_attribute("horizontal") = hv;
        if (const char *vv = v[int(style.vertical)])
            a.append_attribute("vertical") = vv;
        if (style.textRotation)
            a.append_attribute("textRotation") = style.textRotation;
        if (style.wrapText)
            a.append_attribute("wrapText") = 1;
    }
    // Returns the new xf's index, which is the style index cells use.
    return countUp(xfs, "xf");
}

void Workbook::save(const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    // Only the .xlsx suffix is accepted, whatever the letter case.
    throwIf(!path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive),
            QStringLiteral("%1: ブックは拡張子「.xlsx」で保存して下さい。").arg(shown));
    const QFileInfo info(path);
    throwIf(info.isDir(), QStringLiteral("%1 はフォルダーです。").arg(shown));

    if (d->formulasCopied) {
        // Copied formulas lost their cached results; have them computed on opening.
        pugi::xml_node calc =
            childInOrder(d->workbook->document_element(), "calcPr", workbookOrder());
        // The attribute is removed and appended so that exactly one fullCalcOnLoad remains.
        calc.remove_attribute("fullCalcOnLoad");
        calc.append_attribute("fullCalcOnLoad") = 1;
    }
    // Parts are written in this order: content types first, then the root relationships, the
    // workbook, its relationships, the styles if parsed, the sheets, and then the other raw parts.
    // The last loop skips the root relationships because they were already added.
    std::vector<PackageEntry> entries;
    auto add = [&](const QString &name, const QByteArray &bytes) {
        PackageEntry e;
        e.name = name;
        e.bytes = bytes;
        entries.push_back(std::move(e));
    };
    add(ContentTypesPart, toBytes(*d->contentTypes));
    if (d->rawParts.count(QStringLiteral("_rels/.rels")))
        add(QStringLiteral("_rels/.rels"), d->rawParts[QStringLiteral("_rels/.rels")]);
    add(d->workbookPart, toBytes(*d->workbook));
    add(relsPartOf(d->workbookPart), toBytes(*d->workbookRels));
    if (d->styles)
        add(d->stylesPart, toBytes(*d->styles));
    for (auto &sheet : d->sheets) {
        // Each sheet's stream is flushed before the sheet is serialized. A failed flush aborts the
        // save before anything is written.
        d->flushStream(*sheet);
        if (sheet->streamFile && !sheet->streamFile->flush())
            throw XlsxError(QStringLiteral("書き出した行を保存できません。(%1)")
                                .arg(sheet->streamFile->errorString()));
        entries.push_back(sheetEntry(*sheet));
    }
    for (const auto &[name, bytes] : d->rawParts)
        if (name != QLatin1String("_rels/.rels"))
            add(name, bytes);

    // Written next to the target and renamed over it only when complete.
    const QString dir = info.absolutePath();
    throwIf(!QDir(dir).exists(), QStringLiteral("%1 の保存先フォルダーがありません。").arg(shown));
    // The temporary file is in the same folder as the target, so the later rename stays within one
    // file system.
    QTemporaryFile temp(dir + QStringLiteral("/.lumara-XXXXXX.xlsx"));
    throwIf(!temp.open(),
            QStringLiteral("%1 を書き込めません。(%2)").arg(shown, temp.errorString()));
    const QString tempPath = temp.fileName();
    // The file is closed so that writePackage can write it by path. The name stays reserved until
    // the QTemporaryFile is destroyed.
    temp.close();
    writePackage(tempPath, entries);
    // The temporary file is created 0600; give it the mode the target has or would get.
    if (info.exists())
        QFile::setPermissions(tempPath, QFile::permissions(path));
    else
        setNewFileMode(tempPath);
    // The error_code overload is used so that a failure can remove the temporary file and become
    // an XlsxError.
    std::error_code error;
    std::filesystem::rename(fsPath(tempPath), fsPath(path), error);
    if (error) {
        QFile::remove(tempPath);
        throw XlsxError(QStringLiteral("%1 を書き込めません。(%2)")
                            .arg(shown, QString::fromLocal8Bit(error.message().c_str())));
    }
    // After the rename, the temporary name no longer refers to the written file. Turning
    // autoRemove off keeps the destructor from removing anything at that path.
    temp.setAutoRemove(false);
}

} // namespace platform::xlsx
