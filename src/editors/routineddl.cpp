/*
 * Reads stored procedures, functions and user-defined types from the MASTER dictionary tables and
 * turns them into source lines, creation templates and DROP statements. It also compiles: it drops
 * an existing object, runs the new source and, if that fails, tries to bring the old one back. The
 * loaders bind their values in placeholder order through ForEachDictionaryRow. CompileRoutine
 * wires them into the steps CompileSource calls in this order: Snapshot(true), LoadSpare, Drop,
 * Run, then Restore only after a failed run that followed a drop, or Snapshot(false) after
 * success. FindCreatedName and RenameCreatedObject find the object name after CREATE in a script
 * by scanning its tokens.
 */
#include "editors/routineddl.h"

#include "base/luerror.h"
#include "catalogue/objectkinds.h"
#include "catalogue/dictrows.h"
#include "editors/sourcelines.h"
#include "editors/viewddl.h"
#include "session/dhirdb.h"
#include "session/quoting.h"
#include "sqltext/sqlscanner.h"

#include <algorithm>

namespace {

// The whole stored source: a source cut short would be dropped and restored cut short.
const char *const kSourceSql =
    "SELECT DEF_SOURCE FROM MASTER.SQL_ROUTINES WHERE ROUTINE_SCHEMA = :OWNER AND "
    "ROUTINE_NAME = :NAME AND CASE WHEN ROUTINE_TYPE = 'F' AND RETURN_UDT_OWNER IS NOT NULL "
    "THEN 'TYPE' WHEN ROUTINE_BODY = 'T' THEN 'TRIGGER' WHEN ROUTINE_TYPE = 'F' THEN "
    "'FUNCTION' ELSE 'PROCEDURE' END = :TYPE";
// Joined with sql(). The specific condition adds a fourth placeholder, so the value list must gain
// the specific name in the same position.
const char *const kSpecificCondition = " AND SPECIFIC_NAME = :SPECIFIC";
const char *const kOrderBySpecific = " ORDER BY SPECIFIC_NAME";
const char *const kWithoutLock = " WITHOUT LOCK";

// Rows with a ROUTINE_BODY or a ROUTINE_ADT_OWNER are left out, so the TRIGGER rows of kSourceSql
// and the type routines of kTypeRoutinesSql are not counted as overloads.
const char *const kOverloadsSql =
    "SELECT SPECIFIC_NAME FROM MASTER.SQL_ROUTINES WHERE ROUTINE_SCHEMA = :OWNER AND "
    "ROUTINE_NAME = :NAME AND ROUTINE_TYPE = :RTYPE AND ROUTINE_BODY IS NULL AND "
    "ROUTINE_ADT_OWNER IS NULL ORDER BY SPECIFIC_NAME WITHOUT LOCK";

// WHERE 0 = 0 lets further conditions be appended with AND; kParamsOrder must come last, so
// kSpecificCondition goes between.
const char *const kParamsSql =
    "SELECT DATA_TYPE ,DATA_LENGTH,LOB_LENGTH,LOB_LENGTH_TYPE FROM MASTER.SQL_ROUTINE_PARAMS "
    "WHERE 0 = 0 AND ROUTINE_SCHEMA = :OWNER AND ROUTINE_NAME = :NAME";
const char *const kParamsOrder = " ORDER BY PARAMETER_NO ASC  WITHOUT LOCK";

const char *const kTypeSql =
    "SELECT  TYPE_SCHEMA ,TYPE_NAME ,TYPE_ID ,SOURCE_SCHEMA ,SOURCE_NAME ,SOURCE_TYPE_ID FROM  "
    "MASTER.SQL_DATATYPES WHERE  TYPE_SCHEMA = :OWNER AND  TYPE_NAME = :NAME  WITHOUT LOCK";
const char *const kTypeAttributesSql =
    "SELECT  TYPE_SCHEMA ,TYPE_NAME ,OBJECT_NAME ,TYPE_ID ,ENCAPSULATION_LEVEL ,DATA_TYPE "
    ",DATA_LENGTH ,LOB_LENGTH ,LOB_LENGTH_TYPE ,NO_SPLIT FROM  MASTER.SQL_DATATYPE_DESCRIPTORS "
    "WHERE  TYPE_SCHEMA = :OWNER AND  TYPE_NAME = :NAME ORDER BY ORDINAL_POSITION WITHOUT LOCK";
const char *const kTypeRoutinesSql =
    "SELECT DEF_SOURCE FROM MASTER.SQL_ROUTINES  WHERE ROUTINE_ADT_OWNER = :OWNER  AND "
    "ROUTINE_ADT_NAME = :NAME  AND RETURN_UDT_NAME IS NULL  WITHOUT LOCK";

const QString kProcedureParams =
    QStringLiteral("() /* (｛IN｜OUT｜INOUT｝引数, ｛IN｜OUT｜INOUT｝引数...) */");
const QString kFunctionParams = QStringLiteral("() /* (引数, 引数...) */");

// Fragments are joined with no separator, so each fragment carries its own leading space.
QString sql(std::initializer_list<const char *> parts)
{
    QString out;
    for (const char *p : parts)
        out += QString::fromLatin1(p);
    return out;
}

// The length a type attribute is written with.
QString attributeLength(const TypeAttribute &a)
{
    // These types get their length in parentheses. DECIMAL gets DataLength as stored, with nothing
    // added. BLOB joins the length and its type inside parentheses, so "10" and "M" give "(10M)".
    // Every other type gets no length.
    static const QStringList withLength{
        QStringLiteral("CHAR"),  QStringLiteral("VARCHAR"), QStringLiteral("NCHAR"),
        QStringLiteral("NVARCHAR"), QStringLiteral("MCHAR"), QStringLiteral("MVARCHAR")};
    const QString type = a.DataType.trimmed();
    if (withLength.contains(type))
        return u'(' + a.DataLength.trimmed() + u')';
    if (type == QLatin1StringView("DECIMAL"))
        return a.DataLength.trimmed();
    if (type == QLatin1StringView("BLOB"))
        return u'(' + a.LobLength.trimmed() + a.LobLengthType.trimmed() + u')';
    return QString();
}

} // namespace

QString RoutineKindWord(int kind)
{
    return NameOfKind(kind);
}

std::vector<RoutineOverload> LoadRoutineOverloads(HiRDBSession &session, int kind,
                                                  const QString &schema, const QString &name)
{
    QStringList specifics;
    // Binds schema, name and "P" for a procedure or "F" for anything else. Each overload found
    // costs one more query for its signature.
    ForEachDictionaryRow(session, kOverloadsSql,
                         {schema, name, kind == okProcedure ? QStringLiteral("P") : QStringLiteral("F")},
                         [&](TluSQLQuery &q) { specifics << q.AsString(0).trimmed(); });
    std::vector<RoutineOverload> out;
    for (const QString &specific : specifics)
        out.push_back({specific, LoadRoutineSignature(session, schema, name, specific)});
    return out;
}

QString LoadRoutineSignature(HiRDBSession &session, const QString &schema, const QString &name,
                             const QString &specific)
{
    std::vector<RoutineParamType> params;
    // Without a specific name the condition is left out and only two values are bound.
    const QString text = specific.isEmpty()
                             ? sql({kParamsSql, kParamsOrder})
                             : sql({kParamsSql, kSpecificCondition, kParamsOrder});
    QStringList values{schema, name};
    if (!specific.isEmpty())
        values << specific;
    ForEachDictionaryRow(session, text, values, [&](TluSQLQuery &q) {
        params.push_back({q.AsString(0), q.AsString(1), q.AsString(2)});
    });
    return FunctionSignature(params);
}

QString RoutineDropSQL(const RoutineId &id, const QString &signature)
{
    // Only functions are dropped with their signature; procedures and types are dropped by name.
    return DropObjectSQL(id.Kind, id.Schema, id.Name,
                         id.Kind == okFunction ? signature : QString());
}

QStringList MakeTypeSource(const TypeHead &head, const QString &prefix,
                           const std::vector<TypeAttribute> &attributes,
                           const QStringList &routineSources)
{
    // prefix is placed before the name as given (CompileRoutine passes the quoted schema and a
    // dot). UNDER is written when SourceTypeId is not blank and names only SourceName.
    QString create = QStringLiteral("CREATE TYPE ") + prefix + QuoteName(head.Name);
    if (!head.SourceTypeId.trimmed().isEmpty())
        create += QStringLiteral(" UNDER ") + QuoteName(head.SourceName.trimmed());
    QStringList lines{create, QStringLiteral(" (")};
    bool first = true;
    for (const TypeAttribute &a : attributes) {
        // The first attribute line starts with two spaces and later ones with a space and a comma,
        // for example "  PUBLIC A INTEGER" then " ,PRIVATE B CHAR(10)".
        QString line = QStringLiteral(" ") + (first ? u' ' : u',') + a.Encapsulation.trimmed() +
                       u' ' + QuoteName(a.Name.trimmed()) + u' ' + a.DataType.trimmed() +
                       attributeLength(a);
        if (a.NoSplit.trimmed() == QLatin1StringView("Y"))
            line += QStringLiteral(" NO SPLIT");
        lines << line;
        first = false;
    }
    for (const QString &source : routineSources) {
        // Routine sources continue the comma list after the attributes; with no attributes the
        // first one starts with a space instead.
        lines << SourceTextLines((first ? QStringLiteral(" ") : QStringLiteral(",")) +
                                 TrimSource(source));
        first = false;
    }
    lines << QStringLiteral(" )");
    return lines;
}

std::optional<QStringList> LoadRoutineSource(HiRDBSession &session, const RoutineId &id,
                                             const QString &prefix, bool kaigyo,
                                             const QString &separator)
{
    QStringList lines;
    if (id.Kind == okType) {
        std::optional<TypeHead> head;
        ForEachDictionaryRow(session, kTypeSql, {id.Schema, id.Name}, [&](TluSQLQuery &q) {
            // Only the first row gives the head: columns 0, 1, 4 and 5 (type schema, type name,
            // source name, source type id). With no row the type does not exist.
            if (!head)
                head = TypeHead{q.AsString(0), q.AsString(1), q.AsString(4), q.AsString(5)};
        });
        if (!head)
            return std::nullopt;
        std::vector<TypeAttribute> attributes;
        ForEachDictionaryRow(session, kTypeAttributesSql, {id.Schema, id.Name}, [&](TluSQLQuery &q) {
            // Columns 2 and 4 to 9: object name, encapsulation, data type, length, lob length, lob
            // length type and no split; TYPE_ID is skipped.
            attributes.push_back({q.AsString(2), q.AsString(4), q.AsString(5), q.AsString(6),
                                  q.AsString(7), q.AsString(8), q.AsString(9)});
        });
        QStringList routines;
        ForEachDictionaryRow(session, kTypeRoutinesSql, {id.Schema, id.Name},
                             [&](TluSQLQuery &q) { routines << q.AsString(0); });
        lines = MakeTypeSource(*head, prefix, attributes, routines);
    } else {
        QStringList rows;
        QStringList values{id.Schema, id.Name, RoutineKindWord(id.Kind)};
        QString text = sql({kSourceSql});
        // With a specific name only that overload's source is read. Without one, the sources of
        // every routine of that name and kind are read in specific-name order.
        if (!id.Specific.isEmpty()) {
            text += QString::fromLatin1(kSpecificCondition);
            values << id.Specific;
        } else {
            text += QString::fromLatin1(kOrderBySpecific);
        }
        text += QString::fromLatin1(kWithoutLock);
        ForEachDictionaryRow(session, text, values,
                             [&](TluSQLQuery &q) { rows << q.AsString(0); });
        // No source gives nullopt, which CompileRoutine's LoadSpare turns into an empty list that
        // CompileSource refuses to drop.
        if (rows.isEmpty())
            return std::nullopt;
        lines = StoredSourceLines(rows, kaigyo);
    }
    lines << separator;
    return lines;
}

bool RoutineExists(HiRDBSession &session, const RoutineId &id, const QString &signature)
{
    // A type exists when kTypeSql returns any row.
    if (id.Kind == okType) {
        bool found = false;
        ForEachDictionaryRow(session, kTypeSql, {id.Schema, id.Name},
                             [&](TluSQLQuery &) { found = true; });
        return found;
    }
    for (const RoutineOverload &o : LoadRoutineOverloads(session, id.Kind, id.Schema, id.Name)) {
        // For a procedure any overload counts; for a function only one whose signature text equals
        // the given signature.
        if (id.Kind == okProcedure || o.Signature == signature)
            return true;
    }
    return false;
}

QStringList RoutineTemplate(int kind, const QString &schema, const QString &prefix,
                            const QString &name, const QString &separator)
{
    // In a public schema procedures and functions get CREATE PUBLIC, and the prefix is left out
    // for every kind, types included.
    const bool pub = IsPublicSchema(schema);
    const QString quoted = QuoteName(name);
    const QString head =
        (pub && kind != okType ? QStringLiteral("CREATE PUBLIC ") : QStringLiteral("CREATE ")) +
        RoutineKindWord(kind) + u' ' + (pub ? QString() : prefix) + quoted;
    switch (kind) {
    case okProcedure:
        return {head + kProcedureParams, QStringLiteral("BEGIN"),
                QStringLiteral("  DECLARE i   INTEGER;"), QStringLiteral("END"), separator};
    case okFunction:
        return {head + kFunctionParams,
                QStringLiteral("RETURNS INTEGER /* 戻り値のデータ型 */"),
                QStringLiteral("BEGIN"),
                QStringLiteral("  RETURN 1 ;"),
                QStringLiteral("END"),
                separator};
    case okType:
        return {head,
                QStringLiteral("  /* サブタイプ句 */"),
                QStringLiteral("  UNDER /*〔認可識別子.〕データ型識別子*/ "),
                QStringLiteral("  /* デフォルトコンストラクタオプション */"),
                QStringLiteral("  CONSTRUCTOR /*｛PRIVATE｜PROTECTED｜PUBLIC｝*/"),
                QStringLiteral("  /* メンバリスト */"),
                QStringLiteral("  ("),
                QStringLiteral("    /* 属性名 データ型 */"),
                QStringLiteral("  )"),
                separator};
    default:
        // Other kinds get no template.
        return {};
    }
}

QStringList SyncRoutineHeader(const QStringList &lines, int kind, const QString &oldSchema,
                              const QString &oldName, const QString &newSchema,
                              const QString &newName, const QString &prefix,
                              const QString &separator)
{
    // A blank new schema leaves the lines unchanged. A blank source gets a fresh template.
    // Otherwise the header is rewritten from the old to the new schema and name.
    if (newSchema.trimmed().isEmpty())
        return lines;
    if (OnlyBlankLines(lines, QString()))
        return RoutineTemplate(kind, newSchema, prefix, newName, separator);
    return SyncCreateHeader(lines, RoutineKindWord(kind), oldSchema, oldName, newSchema, newName);
}

SourceCompileResult CompileSource(bool existing, const QStringList &lines,
                                  const SourceCompileSteps &steps)
{
    SourceCompileResult result;
    QStringList spare;
    bool dropped = false;
    try {
        if (existing) {
            if (steps.Snapshot)
                steps.Snapshot(true);
            // The spare is read before the drop and is what Restore runs again. A blank spare
            // throws before anything is dropped.
            spare = steps.LoadSpare();
            if (OnlyBlankLines(spare, QString()))
                throw ELuError(QStringLiteral("定義情報を読み込めませんでした。"));
            steps.Drop();
            // Set only after Drop returns; if Drop throws, no restore is tried.
            dropped = true;
        }
        steps.Run(lines);
    } catch (const std::exception &e) {
        result.Error = QString::fromUtf8(e.what());
        if (dropped) {
            try {
                // Error keeps the run's message; a failed restore's own message goes into
                // Restored.
                result.Restored = steps.Restore(spare);
            } catch (const std::exception &restore) {
                result.Restored = QString::fromUtf8(restore.what());
            }
        }
        return result;
    }
    result.Ok = true;
    if (steps.Snapshot) {
        // The object is compiled: a snapshot that cannot be written must not undo it.
        try {
            steps.Snapshot(false);
        } catch (const std::exception &e) {
            result.SnapshotError = QString::fromUtf8(e.what());
        }
    }
    return result;
}

SourceCompileResult CompileRoutine(HiRDBSession &session, const RoutineCompileRequest &request)
{
    const RoutineId &target = request.Target;
    // The signature is read while the function still exists. It is used both for the DROP and for
    // the existence checks after it.
    const QString signature = request.Existing && target.Kind == okFunction
                                  ? LoadRoutineSignature(session, target.Schema, target.Name,
                                                         target.Specific)
                                  : QString();
    SourceCompileSteps steps;
    steps.Snapshot = request.Snapshot;
    // The spare names the object with its quoted schema, so a restore recreates it in the same
    // schema.
    steps.LoadSpare = [&] {
        const std::optional<QStringList> lines =
            LoadRoutineSource(session, target, QuoteName(target.Schema) + u'.', request.Kaigyo,
                              request.Separator);
        return lines ? *lines : QStringList();
    };
    // The overloads left after the drop: one more after a failure is the new routine.
    std::vector<RoutineOverload> left;
    steps.Drop = [&] {
        session.ExecSQL(RoutineDropSQL(target, signature));
        // Listed right after the drop, so `created` can tell a new specific name from the ones
        // that stayed.
        if (target.Kind == okFunction)
            left = LoadRoutineOverloads(session, target.Kind, target.Schema, target.Name);
    };
    // True when the target exists again with the old signature, or, for a function, when any
    // overload's specific name is not in `left`.
    auto created = [&] {
        if (RoutineExists(session, target, signature))
            return true;
        if (target.Kind != okFunction)
            return false;
        for (const RoutineOverload &o :
             LoadRoutineOverloads(session, target.Kind, target.Schema, target.Name)) {
            if (std::none_of(left.begin(), left.end(), [&](const RoutineOverload &l) {
                    return l.Specific == o.Specific;
                }))
                return true;
        }
        return false;
    };
    steps.Run = [&](const QStringList &lines) { session.ExecLines(lines, false); };
    steps.Restore = [&](const QStringList &spare) {
        static const QString words[] = {QStringLiteral("プロシージャ"),
                                        QStringLiteral("ファンクション"), QStringLiteral("タイプ")};
        // Any kind other than procedure or function gets the type word.
        const QString &word = target.Kind == okProcedure  ? words[0]
                              : target.Kind == okFunction ? words[1]
                                                          : words[2];
        // BringBack gets two tests: whether the old object is back and whether a new one was
        // created.
        return BringBack(session, word, target.Schema, target.Name, spare, request.Separator,
                         request.RescueDir,
                         [&] { return RoutineExists(session, target, signature); }, created);
    };
    return CompileSource(request.Existing, request.Lines, steps);
}

QString CreatedOverload(const std::vector<RoutineOverload> &before,
                        const std::vector<RoutineOverload> &now, const QString &previous)
{
    QString created;
    int count = 0;
    for (const RoutineOverload &o : now) {
        const bool old = std::any_of(before.begin(), before.end(), [&](const RoutineOverload &b) {
            return b.Specific == o.Specific;
        });
        if (!old) {
            created = o.Specific;
            ++count;
        }
    }
    // Exactly one new specific name wins: before {A,B} and now {A,B,C} give "C". With none or
    // several new names, previous is returned if it is still present, else the only overload, else
    // an empty string.
    if (count == 1)
        return created;
    for (const RoutineOverload &o : now) {
        if (o.Specific == previous)
            return previous;
    }
    return now.size() == 1 ? now.front().Specific : QString();
}

std::optional<CreatedName> FindCreatedName(const QString &text, const QString &kindWord)
{
    QList<SqlToken> tokens;
    // Comment tokens are dropped so that comments between CREATE and the name do not matter.
    for (const SqlToken &t : ScanSqlTokens(text)) {
        if (!IsSqlComment(t.kind))
            tokens << t;
    }
    auto word = [&](qsizetype i, QLatin1StringView w) {
        return i < tokens.size() && tokens[i].kind == SqlTokenKind::Word &&
               QStringView(text).mid(tokens[i].start, tokens[i].length).compare(w, Qt::CaseInsensitive) == 0;
    };
    auto namePart = [&](qsizetype i) {
        return i < tokens.size() && (tokens[i].kind == SqlTokenKind::Word ||
                                     tokens[i].kind == SqlTokenKind::QuotedName);
    };
    const QByteArray kind = kindWord.toLatin1();
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        // Only the first CREATE decides: if its kind word or name does not follow, the result is
        // nullopt without looking at later CREATEs.
        if (!word(i, QLatin1StringView("CREATE")))
            continue;
        qsizetype k = i + 1;
        if (word(k, QLatin1StringView("OR")) && word(k + 1, QLatin1StringView("REPLACE")))
            k += 2;
        if (word(k, QLatin1StringView("PUBLIC")))
            ++k;
        if (!word(k, QLatin1StringView(kind)) || !namePart(k + 1))
            return std::nullopt;
        const qsizetype first = k + 1;
        qsizetype last = first;
        // A two-part name needs a "." operator and a name part after it; the size check keeps last
        // + 2 in range. In "CREATE FUNCTION S.F(...)" the result starts at S, ends after F, and
        // its third value is F's start.
        if (last + 2 < tokens.size() && tokens[last + 1].kind == SqlTokenKind::Operator &&
            text.mid(tokens[last + 1].start, 1) == QLatin1StringView(".") && namePart(last + 2))
            last += 2;
        return CreatedName{tokens[first].start, tokens[last].end(), tokens[last].start};
    }
    return std::nullopt;
}

std::optional<QString> RenameCreatedObject(const QString &text, const QString &kindWord,
                                           const QString &newName)
{
    const std::optional<CreatedName> at = FindCreatedName(text, kindWord);
    if (!at)
        return std::nullopt;
    QString out = text;
    // Replaces from the first part to the end of the last, so a qualified "S.F" is replaced whole
    // by newName; the result is a copy and text is unchanged.
    return out.replace(at->Start, at->End - at->Start, newName);
}

QString RoutineSampleFile(int kind)
{
    switch (kind) {
    case okProcedure:
        return QStringLiteral("procedure.sql");
    case okFunction:
        return QStringLiteral("function.sql");
    case okType:
        return QStringLiteral("type.sql");
    default:
        // Kinds other than procedure, function and type have no sample file.
        return QString();
    }
}
