/*
 * Maps each object of a script run to its files by the plan, collects their lines in memory per
 * path and writes them all in Flush; free functions beside it build INSERT statements, script base
 * names and the queries and "data source=table" entries of a script-name table. Add calls route
 * through ObjectFile, GrantFile or DataFile into append, which fixes a file's starting text on its
 * first use; NoteWritten marks a path whose content must then be kept. Paths are written in the
 * order they were first used.
 */
#include "editors/scriptoutput.h"

#include "base/luerror.h"
#include "catalogue/objectactions.h"
#include "platform/folders.h"
#include "platform/textfile.h"
#include "session/quoting.h"

#include <QFileInfo>

ScriptOutput::ScriptOutput(const ScriptOutputPlan &plan)
    : m_plan(plan)
{
    // With OneScript everything goes to the single file Path, so a folder per schema and kind
    // would not apply.
    if (m_plan.OneScript)
        m_plan.SubDir = false;
}

QString ScriptOutput::ObjectFile(const QString &schema, const QString &kindName,
                                 const QString &baseName) const
{
    // With OneScript every object shares the one file; otherwise ScriptFilePath builds the name
    // from the folder, schema, kind, base name, SubDir and KindFirst.
    if (m_plan.OneScript)
        return m_plan.Path;
    return ScriptFilePath(m_plan.Path, schema, kindName, baseName, m_plan.SubDir,
                          m_plan.KindFirst);
}

QString ScriptOutput::GrantFile(const QString &schema, const QString &kindName,
                                const QString &baseName) const
{
    if (m_plan.OneScript || m_plan.GrantMode == 0)
        return ObjectFile(schema, kindName, baseName);
    const QString grant = QStringLiteral("GRANT");
    // Mode 1 nests a GRANT folder with the schema folder: GRANT then schema under Path when
    // KindFirst, else schema then GRANT; ScriptFilePath gets SubDir and KindFirst false so it adds
    // no further folders.
    if (m_plan.GrantMode == 1) {
        const QString dir =
            m_plan.KindFirst
                ? platform::fileInDir(platform::fileInDir(m_plan.Path, grant), schema)
                : platform::fileInDir(platform::fileInDir(m_plan.Path, schema), grant);
        return ScriptFilePath(dir, schema, kindName, baseName, false, false);
    }
    // Mode 2 puts one _GRANT.SQL in the folder the objects go to (Path, or with SubDir the kind or
    // schema folder), so all objects of that folder share it and baseName is not used.
    QString dir = m_plan.Path;
    if (m_plan.SubDir)
        dir = platform::fileInDir(dir, m_plan.KindFirst ? kindName : schema);
    return platform::fileInDir(dir, QStringLiteral("_GRANT.SQL"));
}

QString ScriptOutput::DataFile(const QString &schema, const QString &kindName,
                               const QString &baseName) const
{
    if (m_plan.OneScript || m_plan.InsertMode == 0)
        return ObjectFile(schema, kindName, baseName);
    if (m_plan.InsertMode == 1) {
        const QString data = QStringLiteral("DATA");
        const QString dir =
            m_plan.KindFirst
                ? platform::fileInDir(platform::fileInDir(m_plan.Path, data), schema)
                : platform::fileInDir(platform::fileInDir(m_plan.Path, schema), data);
        return ScriptFilePath(dir, schema, kindName, baseName, false, false);
    }
    // Mode 2 keeps the object's folder and adds a suffix to the base name, for example "EMP"
    // becomes "EMP_DATA".
    return ObjectFile(schema, kindName, baseName + QStringLiteral("_DATA"));
}

void ScriptOutput::append(const QString &path, const QStringList &lines, bool alwaysNew)
{
    // Only the first use of a path in this run decides its starting text; later calls append to
    // the buffer.
    if (!m_text.contains(path)) {
        QString existing;
        // Without SameName an existing file is added to; the common grant file always
        // starts anew with the first object of a run.
        const bool keep = m_written.contains(path) || (!alwaysNew && !m_plan.SameName);
        if (keep && QFileInfo::exists(path)) {
            if (!platform::readTextFile(path, existing))
                throw ELuError(QStringLiteral("ファイルを読み込めません: ") + path);
            // A trailing newline is added so the first appended line starts on its own line.
            if (!existing.isEmpty() && !existing.endsWith(u'\n'))
                existing += u'\n';
        }
        // m_order records first use, the order Flush writes in.
        m_order << path;
        m_text.insert(path, existing);
    }
    QString &text = m_text[path];
    for (const QString &line : lines) {
        if (m_plan.NullLine && line.trimmed().isEmpty())
            continue;
        text += line;
        text += u'\n';
    }
}

void ScriptOutput::AddObject(const QString &schema, const QString &kindName,
                             const QString &baseName, const QStringList &lines)
{
    append(ObjectFile(schema, kindName, baseName), lines, false);
}

void ScriptOutput::AddGrants(const QString &schema, const QString &kindName,
                             const QString &baseName, const QStringList &lines)
{
    // No lines means no call to append, so an object without grants gets no grant file.
    if (lines.isEmpty())
        return;
    // alwaysNew is set only for the common _GRANT.SQL, which starts anew even when SameName is
    // off.
    append(GrantFile(schema, kindName, baseName), lines,
           !m_plan.OneScript && m_plan.GrantMode == 2);
}

void ScriptOutput::AddData(const QString &schema, const QString &kindName,
                           const QString &baseName, const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    append(DataFile(schema, kindName, baseName), lines, false);
}

bool ScriptOutput::Holds(const QString &path) const
{
    return m_text.contains(path) || m_written.contains(path);
}

void ScriptOutput::NoteWritten(const QString &path)
{
    m_written.insert(path);
}

QStringList ScriptOutput::Flush()
{
    QStringList written;
    // Each folder is created before its file; the first failure throws and leaves the buffers
    // untouched.
    for (const QString &path : std::as_const(m_order)) {
        const QString dir = QFileInfo(path).absolutePath();
        QString error;
        if (!platform::ensureDir(dir))
            throw ELuError(QStringLiteral("フォルダを作成できません: ") + dir);
        if (!platform::writeTextFile(path, m_text.value(path), &error))
            throw ELuError(QStringLiteral("ファイルを書き込めません: ") + path +
                           (error.isEmpty() ? QString() : QStringLiteral("\r\n") + error));
        written << path;
    }
    m_order.clear();
    m_text.clear();
    return written;
}

QString TableInsertStatement(const QString &table, const QStringList &columns,
                             const QStringList &literals)
{
    // For example ("T", {"A", "B"}, {"1", "'x'"}) gives "INSERT INTO T (A, B) VALUES (1, 'x')".
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
           columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
           literals.join(QStringLiteral(", ")) + u')';
}

QString ScriptBaseName(const QString &scriptName, const QString &objectName)
{
    // For example " emp.SQL " becomes "emp"; a blank name or plain ".sql" falls back to
    // objectName.
    QString base = scriptName.trimmed();
    if (base.endsWith(QStringLiteral(".sql"), Qt::CaseInsensitive))
        base.chop(4);
    return base.isEmpty() ? objectName : base;
}

QString QuotedNameTable(const QString &nameTable)
{
    // Split only at the first dot: "S.T" quotes "S" and "T" apart; any later dots stay inside the
    // name part.
    const qsizetype dot = nameTable.indexOf(u'.');
    return dot < 0 ? QuoteTypedName(nameTable.trimmed())
                   : QuoteTypedName(nameTable.left(dot).trimmed()) + u'.' +
                         QuoteTypedName(nameTable.mid(dot + 1).trimmed());
}

QString NameTableCheckQuery(const QString &nameTable)
{
    return QStringLiteral("SELECT OBJECT_SCHEMA, OBJECT_NAME, OBJECT_TYPE, SCRIPT_NAME FROM ") +
           QuotedNameTable(nameTable);
}

QString ScriptNameQuery(const QString &nameTable)
{
    return QStringLiteral("SELECT SCRIPT_NAME FROM ") + QuotedNameTable(nameTable) +
           QStringLiteral(" WHERE OBJECT_SCHEMA = :OWNER AND OBJECT_NAME = :OBJECT_NAME AND "
                          "OBJECT_TYPE = :OBJECT_TYPE");
}

QString NameTableFor(const QStringList &entries, const QString &dataSource)
{
    for (const QString &line : entries) {
        // The key is the text before the first '='; eq > 0 skips lines without '=' or starting
        // with it, the key is compared case-insensitively without trimming, and the first match
        // wins, e.g. "DS1=NAMES" for "ds1" gives "NAMES".
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && line.left(eq).compare(dataSource, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}

QStringList WithNameTable(const QStringList &entries, const QString &dataSource,
                          const QString &table)
{
    QStringList out;
    for (const QString &line : entries) {
        const qsizetype eq = line.indexOf(u'=');
        // Every line for the data source is dropped, duplicates included, and one new entry is
        // appended at the end.
        if (!(eq > 0 && line.left(eq).compare(dataSource, Qt::CaseInsensitive) == 0))
            out << line;
    }
    if (!table.trimmed().isEmpty())
        out << dataSource + u'=' + table.trimmed();
    return out;
}
