/*
 * Reads, writes, checks and names report definitions stored as XML documents, and maps report item
 * numbers to their labels and stored codes. kItems is indexed by item number, so the lookups go
 * both ways, with 0 as the fallback for an unknown label or code. ReadReportDefinitionFile and
 * fillDocument mirror each other over the same attribute and element names, and
 * CheckReportDefinition validates a definition before it is saved. The remaining helpers derive
 * output paths and names: the form workbook, sheet names within the spreadsheet's limits, and
 * unique per-object file names.
 */
#include "reports/xlsdef.h"

#include "base/globals.h"
#include "base/ludoc.h"
#include "platform/folders.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace reports {

namespace {

struct ItemEntry
{
    const char *Label;
    const char *Code;
};

// Stored codes of two words are the concatenation ("OBJECT" + "TYPE").
const ItemEntry kItems[kReportItemCount] = {
    {"オブジェクト一覧", "OBJECT"},
    {"テーブル定義", "TABLE"},
    {"ビュー定義", "VIEW"},
    {"インデックス定義", "INDEX"},
    {"オブジェクトタイプ", "OBJECTTYPE"},
    {"連番", "SEQ"},
    {"オブジェクト名", "OBJECTNAME"},
    {"スキーマ", "SCHEMA"},
    {"作成日", "CDATE"},
    {"更新日", "UDATE"},
    {"コメント", "COMMENT"},
    {"テーブル名", "TABLENAME"},
    {"格納タイプ", "STORAGETYPE"},
    {"RDエリア名", "STORAGE"},
    {"LOGGING", "LOGGING"},
    {"PCTFREE", "PCTFREE"},
    {"PCTUSED", "PCTUSED"},
    {"INITRANS", "INITRANS"},
    {"MAXTRANS", "MAXTRANS"},
    {"INIT EXTENT", "INITEXT"},
    {"NEXT EXTENT", "NEXTEXT"},
    {"PCT INCREASE", "PCTINC"},
    {"MIN EXTENT", "MINEXT"},
    {"MAX EXTENT", "MAXEXT"},
    {"FREE LIST", "FLIST"},
    {"FREE GROUP", "FGROUP"},
    {"BUFFER POOL", "BPOOL"},
    {"CACHE", "CACHE"},
    {"キー項目", "PARTKEY"},
    {"参照", "CROSS"},
    {"被参照", "COVERCROSS"},
    {"ROW MOVEMENT", "ROWMOVEMENT"},
    {"ビュー名", "VIEWNAME"},
    {"DDL文", "DDL"},
    {"インデックス名", "INDEXNAME"},
    {"インデックスタイプ", "INDEXTYPE"},
    {"カラム名", "COLUMNNAME"},
    {"データ型", "DTYPE"},
    {"長さ", "LENGTH"},
    {"精度", "SCALE"},
    {"必須", "NOTNULL"},
    {"デフォルト値", "DEFAULT"},
    {"主キー", "PK"},
    {"制約・索引名", "CONSTNAME"},
    {"制約・索引情報", "CONSTVALUE"},
};

const char *kAttrXlsFile = "XLSFILE";
const char *kAttrBodyTop = "BODYTOP";
const char *kAttrBodyCount = "BODYCOUNT";
const char *kAttrOutputType = "OUTPUTTYPE";
const char *kAttrType = "TYPE";
const char *kAttrName = "NAME";
const char *kAttrRow = "ROW";
const char *kAttrCol = "COL";
const char *kElemHeader = "HEADER";
const char *kElemBody = "BODY";
const char *kElemBody2 = "BODY2";

const QString kMsgMissing = QStringLiteral("%1を入力して下さい。");
const QString kMsgBadRow = QStringLiteral("行の指定が無効です。");
const QString kMsgBadCol = QStringLiteral("桁の指定が無効です。");

// Characters a sheet name may not hold; "[" and "]" too, which the spreadsheet refuses.
const QString kSheetForbidden = QStringLiteral("/*?\\:<>\"|[]");
constexpr int kSheetNameMax = 31;

// A missing, blank or non-numeric attribute gives 0, and surrounding spaces are allowed: " 12 "
// gives 12, "1x" gives 0.
int intAttr(const pugi::xml_node &node, const char *name)
{
    bool ok = false;
    const int value = QString::fromUtf8(node.attribute(name).value()).trimmed().toInt(&ok);
    return ok ? value : 0;
}

QString textAttr(const pugi::xml_node &node, const char *name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

QList<ReportCell> readCells(const pugi::xml_node &def, const char *element)
{
    QList<ReportCell> cells;
    // Each element of this name, in document order, becomes one cell; values are not checked here.
    for (pugi::xml_node n = def.child(element); n; n = n.next_sibling(element))
        cells << ReportCell{textAttr(n, kAttrName), intAttr(n, kAttrRow), intAttr(n, kAttrCol)};
    return cells;
}

void writeCells(pugi::xml_node def, const char *element, const QList<ReportCell> &cells)
{
    for (const ReportCell &c : cells) {
        // Cells without an item are dropped on write, so a saved file holds only assigned cells.
        if (c.Item.isEmpty())
            continue;
        pugi::xml_node n = def.append_child(element);
        n.append_attribute(kAttrName) = c.Item.toUtf8().constData();
        n.append_attribute(kAttrRow) = c.Row;
        n.append_attribute(kAttrCol) = c.Col;
    }
}

// Cuts text to at most max UTF-16 units without splitting a surrogate pair.
QString cutTo(const QString &text, int max)
{
    if (text.size() <= max)
        return text;
    int n = max;
    // The last kept unit is at index n-1; when it is a high surrogate, it is dropped with its pair
    // so no half character remains.
    if (n > 0 && text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

} // namespace

QString ItemLabel(int item)
{
    // An out-of-range item gives an empty string.
    return item >= 0 && item < kReportItemCount ? QString::fromUtf8(kItems[item].Label) : QString();
}

QString ItemCode(int item)
{
    return item >= 0 && item < kReportItemCount ? QString::fromLatin1(kItems[item].Code)
                                                : QString();
}

int ItemByLabel(const QString &label)
{
    for (int i = 0; i < kReportItemCount; ++i)
        if (label == QString::fromUtf8(kItems[i].Label))
            return i;
    // An unknown label gives 0, the same as the first entry, so callers cannot tell the two apart.
    return 0;
}

int ItemByCode(const QString &code)
{
    for (int i = 0; i < kReportItemCount; ++i)
        if (code == QLatin1String(kItems[i].Code))
            return i;
    return 0;
}

QList<int> OfferedTypes()
{
    return {riTypeObjectList, riTypeTable, riTypeView};
}

QList<int> OfferedItems(int type, ReportArea area)
{
    // Shared by the Body areas of tables and views.
    const QList<int> columnItems{riSeq,   riComment, riColumnName, riDataType,  riLength,
                                 riScale, riNotNull, riDefault,    riPrimaryKey};
    switch (type) {
    case riTypeObjectList:
        if (area == ReportArea::Header)
            return {riObjectType, riSchema};
        if (area == ReportArea::Body)
            return {riSeq, riObjectName, riSchema, riCreated, riUpdated, riComment};
        return {};
    case riTypeTable:
        if (area == ReportArea::Header)
            return {riSchema,  riComment,      riTableName, riStorageType,
                    riStorage, riPartitionKey, riCross,     riCoverCross};
        if (area == ReportArea::Body)
            return columnItems;
        // A table's second area holds the constraint and index rows.
        return {riSeq, riConstName, riConstValue};
    case riTypeView:
        if (area == ReportArea::Header)
            return {riSchema, riComment, riCross, riCoverCross, riViewName, riDdl};
        // Dropping the last entry works only while riPrimaryKey stays last in columnItems.
        if (area == ReportArea::Body)
            return columnItems.mid(0, columnItems.size() - 1); // no primary key
        return {};
    default:
        return {};
    }
}

ReportDefinition ReadReportDefinitionFile(const QString &path)
{
    pugi::xml_document doc;
    const pugi::xml_node def = LoadDocument(doc, path, QString::fromLatin1(kDocKindXlsDef));
    ReportDefinition d;
    // When LoadDocument yields no root node, the defaults come back.
    if (!def)
        return d;
    d.XlsFile = textAttr(def, kAttrXlsFile);
    d.BodyTop = intAttr(def, kAttrBodyTop);
    d.BodyCount = intAttr(def, kAttrBodyCount);
    d.OutputType = intAttr(def, kAttrOutputType);
    d.Type = textAttr(def, kAttrType);
    d.Header = readCells(def, kElemHeader);
    d.Body = readCells(def, kElemBody);
    d.Body2 = readCells(def, kElemBody2);
    return d;
}

static void fillDocument(pugi::xml_document &doc, const ReportDefinition &def)
{
    pugi::xml_node x = NewDocument(doc, QString::fromLatin1(kDocKindXlsDef));
    x.append_attribute(kAttrXlsFile) = def.XlsFile.toUtf8().constData();
    x.append_attribute(kAttrBodyTop) = def.BodyTop;
    x.append_attribute(kAttrBodyCount) = def.BodyCount;
    x.append_attribute(kAttrOutputType) = def.OutputType;
    x.append_attribute(kAttrType) = def.Type.toUtf8().constData();
    writeCells(x, kElemHeader, def.Header);
    writeCells(x, kElemBody, def.Body);
    writeCells(x, kElemBody2, def.Body2);
}

QByteArray ReportDefinitionBytes(const ReportDefinition &def)
{
    pugi::xml_document doc;
    fillDocument(doc, def);
    return DocumentBytes(doc);
}

QString ReportDefinitionPath(const QString &name)
{
    // The name is trimmed, so surrounding spaces do not point to a different file.
    return DocumentPath(QString::fromLatin1(kDocDirXlsDef), name.trimmed(),
                        QString::fromLatin1(kDefExtension));
}

ReportDefinition LoadReportDefinition(const QString &name)
{
    return ReadReportDefinitionFile(ReportDefinitionPath(name));
}

bool SaveReportDefinition(const ReportDefinition &def, const QString &name, QString *error)
{
    pugi::xml_document doc;
    fillDocument(doc, def);
    return SaveDocument(doc, QString::fromLatin1(kDocDirXlsDef), name,
                        QString::fromLatin1(kDefExtension), error);
}

QStringList ListReportDefinitions()
{
    return ListDocuments(QString::fromLatin1(kDocDirXlsDef), QString::fromLatin1(kDefExtension));
}

QStringList SortedReportDefinitions()
{
    QStringList names = ListReportDefinitions();
    // Locale-aware, so the menu order follows the user's locale.
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.localeAwareCompare(b) < 0; });
    return names;
}

// 0 for an object-list or unreadable definition, 2 for sheet-per-object, 1 for file-per-object:
// the same split that RunObjectListReport makes.
int ReportMenuTag(const QString &name)
{
    try {
        const ReportDefinition def = LoadReportDefinition(name);
        if (def.TypeItem() == riTypeObjectList)
            return 0;
        return def.OutputType == 1 ? 2 : 1;
    } catch (const ELuError &) {
        return 0;
    }
}

DefinitionProblem CheckReportDefinition(const ReportDefinition &def, const QString &name)
{
    using P = DefinitionProblem;
    // Only the first problem found is returned, in this order.
    if (def.Type.isEmpty())
        return {P::Type, kMsgMissing.arg(QStringLiteral("定義タイプ"))};
    if (name.trimmed().isEmpty())
        return {P::Name, kMsgMissing.arg(QStringLiteral("Excel定義名"))};
    if (def.BodyTop <= 0 || def.BodyCount <= 0)
        return {P::BodyTop, kMsgBadRow};
    const std::pair<ReportArea, const QList<ReportCell> *> grids[] = {
        {ReportArea::Header, &def.Header},
        {ReportArea::Body, &def.Body},
        {ReportArea::Body2, &def.Body2}};
    for (const auto &[area, cells] : grids) {
        for (int i = 0; i < cells->size(); ++i) {
            const ReportCell &c = cells->at(i);
            if (c.Item.isEmpty())
                continue;
            // The area and cell index let the caller point at the cell; the last field is 0 for a
            // row problem and 1 for a column problem.
            if (c.Row <= 0)
                return {P::Grid, kMsgBadRow, area, i, 0};
            if (c.Col <= 0)
                return {P::Grid, kMsgBadCol, area, i, 1};
        }
    }
    return {};
}

QString ProposeName(const QString &typeLabel, const QStringList &existing)
{
    auto taken = [&](const QString &name) {
        return std::any_of(existing.begin(), existing.end(), [&](const QString &e) {
            return e.compare(name, Qt::CaseInsensitive) == 0;
        });
    };
    QString name = typeLabel;
    // Example: label "T" with existing {"t", "T1"}: "T" is taken case-insensitively, "T1" is
    // taken, so the result is "T2".
    for (int n = 1; taken(name); ++n)
        name = typeLabel + QString::number(n);
    return name;
}

QString FormPathFor(const QString &xlsFile, const QString &outputPath)
{
    if (xlsFile.trimmed().isEmpty())
        return {};
    QString form = xlsFile.trimmed();
    // A relative form path is resolved against the xlsdef folder under CommonDataDir.
    if (QFileInfo(form).isRelative()) {
        const QString dir =
            platform::resolveEntry(CommonDataDir, QString::fromLatin1(kDocDirXlsDef));
        form = platform::resolveEntry(dir, form);
    }
    const QFileInfo f(form);
    const QString outExt = QFileInfo(outputPath).suffix();
    // Prefers a form with the output's extension: form "plan.xls" and output "out.xlsx" give
    // plan.xlsx in the same folder if it exists, else plan.xls.
    if (!outExt.isEmpty()) {
        const QString replaced = f.dir().filePath(f.completeBaseName() + u'.' + outExt);
        if (QFileInfo::exists(replaced))
            return replaced;
    }
    return form;
}

QString SheetName(const QString &schema, const QString &name, const QStringList &taken)
{
    QString clean;
    // Control characters below 0x20 are dropped along with the forbidden ones.
    for (QChar c : schema + u'.' + name)
        if (!kSheetForbidden.contains(c) && c.unicode() >= 0x20)
            clean += c;
    // A sheet name may neither begin nor end with an apostrophe.
    while (clean.startsWith(u'\''))
        clean.remove(0, 1);
    // At most 31 units, the spreadsheet's sheet name limit.
    clean = cutTo(clean, kSheetNameMax);
    // Cutting can expose an apostrophe at the end, so trailing ones are stripped after the cut.
    while (clean.endsWith(u'\''))
        clean.chop(1);
    // A name reduced to nothing falls back to "Sheet".
    if (clean.isEmpty())
        clean = QStringLiteral("Sheet");
    auto used = [&](const QString &candidate) {
        return std::any_of(taken.begin(), taken.end(), [&](const QString &t) {
            return t.compare(candidate, Qt::CaseInsensitive) == 0;
        });
    };
    QString result = clean;
    // Example: if "S.T" is taken, the result is "S.T(2)"; a taken 31-unit name is cut to 28 units
    // so that "(2)" keeps it at 31.
    for (int n = 2; used(result); ++n) {
        const QString suffix = QStringLiteral("(%1)").arg(n);
        QString base = cutTo(clean, kSheetNameMax - int(suffix.size()));
        while (base.endsWith(u'\''))
            base.chop(1);
        result = base + suffix;
    }
    return result;
}


QString ObjectReportPath(const QString &folder, const QString &objectName, const QString &extension)
{
    // The extension is lower-cased and the object name is used as it stands, then made unique in
    // the folder.
    return platform::uniqueFileName(platform::fileInDir(folder, objectName + extension.toLower()));
}

} // namespace reports
