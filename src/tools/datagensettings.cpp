/*
 * Saves and loads the generator's settings as an XML document through pugixml and reads template
 * text files. Writing puts the job's attributes on the node NewDocument returns and one COL<i>
 * child under it per column; reading matches those children to the given columns by name and
 * replaces each matched column's settings as a whole. A missing or malformed number throws
 * BadValue, which makes DataGenReadSettings return false, while the job fields and any columns
 * read before it keep their new values.
 */
#include "tools/datagensettings.h"

#include "base/globals.h"
#include "base/ludoc.h"
#include "platform/textfile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Up to 21 significant digits in %Lg form, so extended below reads back the long double that was
// written.
QByteArray numberText(long double v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.21Lg", v);
    return QByteArray(buffer);
}

// An unset date is written as an empty attribute, which date() reads back as unset.
QByteArray dateText(const QDateTime &v)
{
    return v.isValid() ? v.toString(Qt::ISODateWithMs).toUtf8() : QByteArray();
}

void attr(pugi::xml_node node, const char *name, const QByteArray &value)
{
    node.append_attribute(name) = value.constData();
}

void attr(pugi::xml_node node, const char *name, const QString &value)
{
    attr(node, name, value.toUtf8());
}

void attr(pugi::xml_node node, const char *name, qint64 value)
{
    attr(node, name, QByteArray::number(value));
}

struct BadValue
{
};

QString text(pugi::xml_node node, const char *name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

// A missing attribute reads as empty text and fails too, so every integer attribute is required.
qint64 integer(pugi::xml_node node, const char *name)
{
    bool ok = false;
    const qint64 v = text(node, name).trimmed().toLongLong(&ok);
    if (!ok)
        throw BadValue();
    return v;
}

// Rejects empty text, text with no number or with anything after it, and infinities or NaN.
long double extended(pugi::xml_node node, const char *name)
{
    const QByteArray bytes = node.attribute(name).value();
    char *end = nullptr;
    const long double v = std::strtold(bytes.constData(), &end);
    if (bytes.isEmpty() || end == bytes.constData() || *end != '\0' || !std::isfinite(v))
        throw BadValue();
    return v;
}

QDateTime date(pugi::xml_node node, const char *name)
{
    const QString t = text(node, name);
    if (t.isEmpty())
        return {};
    const QDateTime v = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!v.isValid())
        throw BadValue();
    return v;
}

// Empty text gives no lines rather than one empty line; CRLF, as DataGenWriteSettings joins them,
// becomes a plain break.
QStringList lines(const QString &text)
{
    if (text.isEmpty())
        return {};
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t.split(u'\n');
}

// Works on a copy stored only at the end, so a throw leaves c as it was. A rule code outside 0 to
// 10 throws; the NULL ratio is clamped to 0 to 100.
void readColumn(pugi::xml_node node, TColParams &c)
{
    TColParams r = c;
    r.SetType = int(integer(node, "SETTYPE"));
    if (r.SetType < dgNone || r.SetType > dgParent)
        throw BadValue();
    r.NullPar = int(std::clamp<qint64>(integer(node, "NULLPAR"), 0, 100));
    r.NumFrom = extended(node, "NUMFROM");
    r.NumTo = extended(node, "NUMTO");
    r.Marume = extended(node, "MARUME");
    r.StrType = int(integer(node, "STRTYPE"));
    r.StrFull = integer(node, "STRFULL") != 0;
    r.FlgPrefix = integer(node, "FLGPREFIX") != 0;
    r.StrPrefix = text(node, "STRPREFIX");
    r.StrDigit = text(node, "STRDIGIT");
    r.DateType = int(integer(node, "DATETYPE"));
    r.DateFrom = date(node, "DATEFROM");
    r.DateTo = date(node, "DATETO");
    r.Variable = lines(text(node, "VARIABLE"));
    r.Temp1 = text(node, "TEMP1");
    r.Temp2 = text(node, "TEMP2");
    r.TempSep = text(node, "TEMPSEP");
    r.LinkOwner = text(node, "LINKOWNER");
    r.LinkTable = text(node, "LINKTABLE");
    r.LinkColumn = text(node, "LINKCOLUMN");
    // A fixed value never takes NULL; one that is not a single value expression is skipped without
    // error, leaving c unchanged.
    if (r.SetType == dgFixed) {
        r.NullPar = 0;
        // A file may come from anywhere: its fixed value must be one value expression.
        if (!DataGenIsValueExpression(DataGenFixedText(r.Variable)))
            return;
    }
    c = r;
}

} // namespace

// Columns are written by position; reading matches them on NAME when the document's version is 2
// or more, else on the element's own name.
void DataGenWriteSettings(pugi::xml_document &doc, const TDataGenJob &job,
                          const std::vector<TColParams> &cols)
{
    pugi::xml_node root = NewDocument(doc, QString::fromUtf8(kDocKindDataGen));
    attr(root, "MODE", qint64(job.ParentMode ? 1 : 0));
    attr(root, "COUNT", job.Count);
    attr(root, "MASTOWNER", job.MasterSchema);
    attr(root, "MASTTABLE", job.MasterTable);
    attr(root, "COUNTF", job.CountFrom);
    attr(root, "COUNTT", job.CountTo);
    for (size_t i = 0; i < cols.size(); ++i) {
        const TColParams &c = cols[i];
        pugi::xml_node n = root.append_child(("COL" + std::to_string(i)).c_str());
        attr(n, "NAME", c.ColumnName);
        attr(n, "SETTYPE", qint64(c.SetType));
        attr(n, "NULLPAR", qint64(c.NullPar));
        attr(n, "NUMFROM", numberText(c.NumFrom));
        attr(n, "NUMTO", numberText(c.NumTo));
        attr(n, "MARUME", numberText(c.Marume));
        attr(n, "STRTYPE", qint64(c.StrType));
        attr(n, "STRFULL", qint64(c.StrFull ? 1 : 0));
        attr(n, "FLGPREFIX", qint64(c.FlgPrefix ? 1 : 0));
        attr(n, "STRPREFIX", c.StrPrefix);
        attr(n, "STRDIGIT", c.StrDigit);
        attr(n, "DATETYPE", qint64(c.DateType));
        attr(n, "DATEFROM", dateText(c.DateFrom));
        attr(n, "DATETO", dateText(c.DateTo));
        attr(n, "VARIABLE", c.Variable.join(QStringLiteral("\r\n")));
        attr(n, "TEMP1", c.Temp1);
        attr(n, "TEMP2", c.Temp2);
        attr(n, "TEMPSEP", c.TempSep);
        attr(n, "LINKOWNER", c.LinkOwner);
        attr(n, "LINKTABLE", c.LinkTable);
        attr(n, "LINKCOLUMN", c.LinkColumn);
    }
}

// The file is the table name with ".prm" in the generator's document folder.
bool DataGenSaveSettings(const QString &table, const TDataGenJob &job,
                         const std::vector<TColParams> &cols, QString *error)
{
    pugi::xml_document doc;
    DataGenWriteSettings(doc, job, cols);
    return SaveDocument(doc, QString::fromUtf8(kDocDirDataGen), table, QStringLiteral(".prm"),
                        error);
}

// The table name is trimmed before the path is built.
QString DataGenSettingsPath(const QString &table)
{
    return DocumentPath(QString::fromUtf8(kDocDirDataGen), table.trimmed(), QStringLiteral(".prm"));
}

// False when the document does not load or a value is malformed. MODE counts only when 0 or 1, and
// only then is ModeRead set. parentRead sees the job before any column is read; elements with no
// matching column are ignored and cols is never resized.
bool DataGenReadSettings(const QString &path, TDataGenSettings &settings,
                         std::vector<TColParams> &cols,
                         const std::function<void(const TDataGenJob &)> &parentRead)
{
    pugi::xml_document doc;
    try {
        LoadDocument(doc, path, QString::fromUtf8(kDocKindDataGen));
    } catch (const ELuError &) {
        return false;
    }
    const pugi::xml_node root = doc.child(kDocRoot);
    // A missing version reads as 0, so such documents take each column name from the element name.
    const double version = root.attribute(kDocVersionAttr).as_double();
    try {
        for (pugi::xml_node gen : root.children(kDocKindDataGen)) {
            TDataGenJob &job = settings.Job;
            const qint64 mode = integer(gen, "MODE");
            if (mode == 0 || mode == 1) {
                job.ParentMode = mode == 1;
                settings.ModeRead = true;
            }
            job.Count = integer(gen, "COUNT");
            job.MasterSchema = text(gen, "MASTOWNER");
            job.MasterTable = text(gen, "MASTTABLE");
            job.CountFrom = integer(gen, "COUNTF");
            job.CountTo = integer(gen, "COUNTT");
            if (parentRead)
                parentRead(job);
            for (pugi::xml_node node : gen.children()) {
                if (node.type() != pugi::node_element)
                    continue;
                const QString name =
                    version >= 2 ? text(node, "NAME") : QString::fromUtf8(node.name());
                // Only the first column of a given name takes the settings.
                for (TColParams &c : cols) {
                    if (c.ColumnName == name) {
                        readColumn(node, c);
                        break;
                    }
                }
            }
        }
    } catch (const BadValue &) {
        return false;
    }
    return true;
}

QStringList DataGenTemplateNames()
{
    // The empty first entry stands for no template.
    QStringList names{QString()};
    names << ListDocuments(QString::fromUtf8(kDocDirDataGen), QStringLiteral(".txt"));
    return names;
}

// out is cleared first, so a file that cannot be read leaves it empty. One trailing line break is
// dropped so there is no empty last line; an empty file gives no lines and still returns true.
bool DataGenReadTemplate(const QString &name, QStringList &out)
{
    out.clear();
    QString text;
    if (!platform::readTextFile(
            DocumentPath(QString::fromUtf8(kDocDirDataGen), name, QStringLiteral(".txt")), text))
        return false;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(u'\n'))
        text.chop(1);
    if (!text.isEmpty())
        out = text.split(u'\n');
    return true;
}
