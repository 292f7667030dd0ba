#pragma once

// Internal to the spreadsheet layer: the parts of an open workbook.

#include "platform/xlsx/cellvalue.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>

#include <pugixml.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::xlsx {

inline constexpr const char *RelNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char *MainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr const char *PackageRelNs =
    "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr const char *WorksheetType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
inline constexpr const char *StylesType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr const char *WorksheetContentType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";

// One sheet: its XML in memory, plus the rows already streamed to a temporary file.
struct SheetPart
{
    QString partName; // "xl/worksheets/sheet1.xml", without the leading "/"
    bool isWorksheet = true;
    std::unique_ptr<pugi::xml_document> doc;
    pugi::xml_node sheetData;
    std::map<int, pugi::xml_node> rows; // rows still in memory, by row number

    std::unique_ptr<QTemporaryFile> streamFile;
    std::string streamBuffer;
    int lastStreamedRow = 0;
    int streamFirstRow = 0;
    int streamMinColumn = 0;
    int streamMaxColumn = 0;
    std::vector<int> columnStyles; // default style per column for streamed cells, 0 for none
};

struct WorkbookData
{
    QString sourcePath;
    std::map<QString, QByteArray> rawParts; // parts kept as they are, by name
    std::unique_ptr<pugi::xml_document> contentTypes;
    std::unique_ptr<pugi::xml_document> workbook;
    std::unique_ptr<pugi::xml_document> workbookRels;
    std::unique_ptr<pugi::xml_document> styles;
    QString workbookPart;
    QString stylesPart;
    std::vector<std::unique_ptr<SheetPart>> sheets; // in workbook order
    bool formulasCopied = false;

    int indexOf(const SheetPart *sheet) const;
    pugi::xml_node sheetElement(int index) const; // <sheet> in workbook.xml
    QString sheetName(int index) const;
    void requireUniqueName(const QString &name, const SheetPart *except) const;
    pugi::xml_node sheetsNode() const;
    void loadStyles();
    void flushStream(SheetPart &sheet);
};

// Part names and relationships.
QString relsPartOf(const QString &partName);
QString resolveTarget(const QString &sourcePart, const QString &target);
QString relativeTarget(const QString &sourcePart, const QString &targetPart);
QString relPrefix(pugi::xml_node root);

// XML helpers.
std::unique_ptr<pugi::xml_document> parseXml(const QByteArray &bytes, const QString &partName,
                                             const QString &file);
QByteArray toBytes(const pugi::xml_node &node);
pugi::xml_node childInOrder(pugi::xml_node parent, const char *name,
                            const std::vector<const char *> &order);
void appendNode(std::string &out, const pugi::xml_node &node);

// The worksheet elements in the order the format requires.
const std::vector<const char *> &worksheetOrder();

// Zip package I/O.
std::map<QString, QByteArray> readPackage(const QString &path);
struct PackageEntry
{
    QString name;
    QByteArray bytes;      // the content, unless it is a streamed sheet
    QByteArray head, tail; // streamed sheet: head + file + tail
    QString streamPath;    // temporary file of streamed rows
    qint64 streamSize = 0;
};
void writePackage(const QString &path, const std::vector<PackageEntry> &entries);

// Sheet loading and saving (worksheet.cpp).
void prepareSheet(SheetPart &sheet, const QString &file);
PackageEntry sheetEntry(SheetPart &sheet);
void writeCellNode(SheetPart &sheet, pugi::xml_node cell, const CellValue &value);

} // namespace platform::xlsx
