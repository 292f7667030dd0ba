#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Report definitions: the documents in CommonDataDir/xlsdef/<name>.def that tell how a form
// workbook is filled (head cells, detail areas), the fixed table of report types and items,
// and the checks of the definition window.

namespace reports {

// The table of report types (entries 0 to 3) and items (4 to 44).
enum ReportItem : int {
    riTypeObjectList = 0,
    riTypeTable = 1,
    riTypeView = 2,
    riTypeIndex = 3,
    riObjectType = 4,
    riSeq = 5,
    riObjectName = 6,
    riSchema = 7,
    riCreated = 8,
    riUpdated = 9,
    riComment = 10,
    riTableName = 11,
    riStorageType = 12,
    riStorage = 13,
    riPartitionKey = 28,
    riCross = 29,
    riCoverCross = 30,
    riViewName = 32,
    riDdl = 33,
    riColumnName = 36,
    riDataType = 37,
    riLength = 38,
    riScale = 39,
    riNotNull = 40,
    riDefault = 41,
    riPrimaryKey = 42,
    riConstName = 43,
    riConstValue = 44,
};
inline constexpr int kReportItemCount = 45;

QString ItemLabel(int item);
QString ItemCode(int item);
// The first entry whose label (code) equals text; 0 for an unknown text.
int ItemByLabel(const QString &label);
int ItemByCode(const QString &code);

// The grids of the definition window.
enum class ReportArea { Header, Body, Body2 };
// The items a type offers in an area (pick lists), by entry number; empty for an area the
// type does not have.
QList<int> OfferedItems(int type, ReportArea area);
// The types offered for new definitions: "オブジェクト一覧", "テーブル定義", "ビュー定義".
QList<int> OfferedTypes();

// One grid row: an item code and its cell; rows and columns are 1-based.
struct ReportCell
{
    QString Item; // code as stored in "NAME"
    int Row = 0;
    int Col = 0;
    bool operator==(const ReportCell &) const = default;
};

struct ReportDefinition
{
    QString XlsFile; // bare names are taken relative to the xlsdef folder
    int BodyTop = 0;
    int BodyCount = 0;
    int OutputType = 0; // 0 one file per object, 1 one sheet per object
    QString Type;       // the type's label, "テーブル定義"
    QList<ReportCell> Header, Body, Body2;
    bool operator==(const ReportDefinition &) const = default;

    // Entry number of the type (0 for an unknown one).
    int TypeItem() const { return ItemByLabel(Type); }
};

inline constexpr const char *kDefExtension = ".def";

// Reads a definition file through the document container's checks. Throws EDocFormat or
// EDocVersion; a file without an "XLSDEF" element is an empty definition. Numbers that do not
// read count as 0, which the checks refuse.
ReportDefinition ReadReportDefinitionFile(const QString &path);
// The file's bytes, as SaveDocument writes them; grid rows without an item are left out.
QByteArray ReportDefinitionBytes(const ReportDefinition &def);

// CommonDataDir/xlsdef/<name>.def, found ignoring the folder's case.
QString ReportDefinitionPath(const QString &name);
// Reads a definition by name (throws as ParseReportDefinition; a missing file is a format error).
ReportDefinition LoadReportDefinition(const QString &name);
// Writes it under the trimmed name; false with the reason when the file cannot be written.
bool SaveReportDefinition(const ReportDefinition &def, const QString &name,
                          QString *error = nullptr);
// The names of the definition files, in the file system's order.
QStringList ListReportDefinitions();
// The same, in the order of the report menu (ascending, locale aware).
QStringList SortedReportDefinitions();

// Tag of a report-menu entry: 0 for "オブジェクト一覧" or an unreadable file, else
// OUTPUTTYPE + 1.
int ReportMenuTag(const QString &name);

// What the definition window finds wrong before writing, in the order it checks; empty
// Message when the definition may be written. Field names the control to focus.
struct DefinitionProblem
{
    enum Field { None, Type, Name, BodyTop, Grid };
    Field Where = None;
    QString Message;
    ReportArea Area = ReportArea::Header; // Grid: which grid
    int GridRow = -1;                     // Grid: the row
    int GridColumn = -1;                  // Grid: 0 the row cell, 1 the column cell
};
DefinitionProblem CheckReportDefinition(const ReportDefinition &def, const QString &name);

// A name for a new definition of a type: the label, or the label followed by 1, 2, ...
// when a definition of that name exists (names compared ignoring case).
QString ProposeName(const QString &typeLabel, const QStringList &existing);

// The form of a run: XLSFILE taken relative to the xlsdef folder when it is a bare name;
// the form path with its extension replaced by the output's when that file exists, else the
// form path itself. Empty for a definition without a form.
QString FormPathFor(const QString &xlsFile, const QString &outputPath);

// A sheet name for schema.name: the characters a sheet name may not hold removed, cut to
// 31 characters, and made unique among taken (ignoring case) by a "(2)", "(3)"... suffix.
QString SheetName(const QString &schema, const QString &name, const QStringList &taken);


// A file name for an object's report inside folder: the name made safe and kept inside
// the folder, with the extension, made unique.
QString ObjectReportPath(const QString &folder, const QString &objectName,
                         const QString &extension);

} // namespace reports
