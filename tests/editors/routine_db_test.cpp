/*
 * Edits stored routines, a type and a trigger through a live session and checks what the server
 * answers afterwards. SetUp creates the objects, and dropAll removes them along with those single
 * tests add. A test loads an object's text, changes one fragment, and compiles it with
 * CompileRoutine or CompileTrigger. Plain SQL then checks the outcome: the values LMRT_F returns,
 * the V that the trigger gives an inserted row, and counts from the dictionary. A failed compile
 * must report an error and a restore message. If even the old text cannot be created again, it is
 * written to a rescue directory.
 */
#include "catalogue/objectkinds.h"
#include "editors/routineddl.h"
#include "editors/triggerddl.h"

#include "session/dhirdb.h"

#include "../session/sessionfixture.h"
#include "qtprint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The owner of every test object. Loaders are given the matching "SCOTT." prefix for the generated
// text.
const QString kSchema = QStringLiteral("SCOTT");
// The statement separator passed to loaders and compiles. Loaded text ends with a line holding
// only it, as the type test shows.
const QString kSep = QStringLiteral(";");

// Routines and a trigger as the compatibility server stores them: an overloaded function, a
// procedure with IN, OUT and INOUT parameters, a type and a trigger with a WHEN condition.
class RoutineDb : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        // Creates nothing when the base fixture skipped or failed. Each test checks the same
        // condition again and returns.
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("CREATE TABLE SCOTT.LMRT_T (ID INTEGER, V INTEGER)");
        exec("CREATE FUNCTION SCOTT.LMRT_F(A INTEGER) RETURNS INTEGER LANGUAGE plpgsql AS "
             "$$ BEGIN RETURN A + 1; END $$");
        // The second overload. Before any edit, LMRT_F(1) answers 2 and LMRT_F(1, 'x') answers 3,
        // the f1 and f2 that unchanged cases expect.
        exec("CREATE FUNCTION SCOTT.LMRT_F(A INTEGER, B VARCHAR) RETURNS INTEGER LANGUAGE plpgsql "
             "AS $$ BEGIN RETURN A + 2; END $$");
        exec("CREATE PROCEDURE SCOTT.LMRT_P(IN A INTEGER, OUT B INTEGER, INOUT C INTEGER) "
             "LANGUAGE plpgsql AS $$ BEGIN B := A; C := C + 3; END $$");
        exec("CREATE FUNCTION SCOTT.LMRT_TRF() RETURNS trigger LANGUAGE plpgsql AS "
             "$$ BEGIN NEW.V := 7; RETURN NEW; END $$");
        // Sets V to 7 only for rows inserted without V, because of the WHEN condition.
        // TriggerCompileCase.inserted expects 7 while the trigger stays BEFORE.
        exec("CREATE TRIGGER LMRT_TR BEFORE INSERT ON SCOTT.LMRT_T FOR EACH ROW WHEN (NEW.V IS "
             "NULL) EXECUTE FUNCTION SCOTT.LMRT_TRF()");
        // Three attributes; the type test adds a fourth and counts 4 descriptors.
        exec("CREATE TYPE SCOTT.LMRT_TY AS (A INTEGER, B VARCHAR(10), C NUMERIC(7,2))");
        exec("COMMIT");
    }
    void dropAll() override
    {
        // Each drop runs on its own and its error is ignored, so objects that only some tests
        // create (LMRT_GONE, LMRT_G, LMRT_LONG) do not stop the rest. COMMIT runs last.
        for (const char *sql :
             {"DROP TABLE SCOTT.LMRT_T CASCADE", "DROP TABLE SCOTT.LMRT_GONE CASCADE",
              "DROP FUNCTION SCOTT.LMRT_F(INTEGER)", "DROP FUNCTION SCOTT.LMRT_F(INTEGER, VARCHAR)",
              "DROP FUNCTION SCOTT.LMRT_G()", "DROP FUNCTION SCOTT.LMRT_LONG()",
              "DROP PROCEDURE SCOTT.LMRT_P", "DROP FUNCTION SCOTT.LMRT_TRF()",
              "DROP TYPE SCOTT.LMRT_TY", "COMMIT"}) {
            try {
                session.ExecSQL(QString::fromUtf8(sql));
            } catch (const std::exception &) {
            }
        }
    }

    // The overload of LMRT_F with the given parameter types.
    RoutineId function(const char *signature)
    {
        // Matches the loaded signature exactly, e.g. "(INTEGER,VARCHAR)" with no space. On no
        // match it records a failure and returns an empty RoutineId, so the test goes on and fails
        // at its later checks.
        for (const RoutineOverload &o :
             LoadRoutineOverloads(session, okFunction, kSchema, QStringLiteral("LMRT_F"))) {
            if (o.Signature == QString::fromUtf8(signature))
                return {okFunction, kSchema, QStringLiteral("LMRT_F"), o.Specific};
        }
        ADD_FAILURE() << "no overload " << signature;
        return {};
    }
    QStringList source(const RoutineId &id)
    {
        // Gives an empty list when nothing is loaded, which the tests catch with before.isEmpty()
        // or later comparisons.
        return LoadRoutineSource(session, id, QStringLiteral("SCOTT."), true, kSep)
            .value_or(QStringList());
    }
    int scalar(const QString &sql)
    {
        TluSQLQuery &q = session.OpenSQL(sql);
        // Reads the first column of the first row as an int. It gives -1 when there is no row, and
        // toInt gives 0 for text that is not a number.
        const int value = q.Eof() ? -1 : q.AsString(0).toInt();
        q.Close();
        return value;
    }
    SourceCompileResult compile(const RoutineId &id, const QStringList &lines)
    {
        RoutineCompileRequest r;
        r.Target = id;
        // Existing marks the target as an object that is already stored. RescueDir is where an old
        // text goes when it cannot be created again.
        r.Existing = true;
        r.Lines = lines;
        r.Separator = kSep;
        r.RescueDir = rescue.path();
        return CompileRoutine(session, r);
    }
    QTemporaryDir rescue;
};

// An edit of the stored text: the first occurrence of from becomes to.
QStringList edited(QStringList lines, const QString &from, const QString &to)
{
    for (QString &line : lines) {
        if (line.contains(from)) {
            line.replace(line.indexOf(from), from.size(), to);
            break;
        }
    }
    return lines;
}

struct CompileCase
{
    const char *label;
    int kind;
    const char *signature; // the overload (functions)
    const char *from;      // the edit
    const char *to;
    bool ok;
    const char *text; // what the routine's source holds afterwards
    // The defaults from SetUp are 2 and 3; an edit of one overload changes only its own value,
    // e.g. A + 10 makes f1 11.
    int f1;           // what LMRT_F(1) and LMRT_F(1, 'x') answer afterwards
    int f2;
    const char *tail = nullptr; // a statement run after the routine's text
    // The fragment Restored must hold after a failed compile. Cases with a failing tail expect
    // kKept instead.
    const char *restored = "作成し直しました"; // what the message says of the old routine
};

// A statement after the routine's text that fails once the routine is made.
const char *const kFailingTail = "SELECT NO_SUCH_COLUMN FROM SCOTT.LMRT_T";
// The fragment expected when the new routine was already created before the tail failed, so the
// old definition is not put back.
const char *const kKept = "変更後の定義で作成されているため、変更前の定義には戻していません。";

class RoutineCompileCases : public RoutineDb, public ::testing::WithParamInterface<CompileCase>
{
};

TEST_P(RoutineCompileCases, compilesOrBringsTheOldRoutineBack)
{
    const CompileCase &c = GetParam();
    if (IsSkipped() || HasFatalFailure())
        return;
    const RoutineId procedure{okProcedure, kSchema, QStringLiteral("LMRT_P"), {}};
    // A procedure is named without a specific name; a function overload is found by its signature.
    const RoutineId id = c.kind == okFunction ? function(c.signature) : procedure;
    const QStringList before = source(id);
    ASSERT_FALSE(before.isEmpty());
    QStringList lines = edited(before, QString::fromUtf8(c.from), QString::fromUtf8(c.to));
    if (c.tail)
        lines << QString::fromUtf8(c.tail) << kSep;
    const SourceCompileResult r = compile(id, lines);
    EXPECT_EQ(r.Ok, c.ok) << c.label << ": " << r.Error.toStdString();
    if (!c.ok) {
        EXPECT_FALSE(r.Error.isEmpty());
        EXPECT_TRUE(r.Restored.contains(QString::fromUtf8(c.restored))) << r.Restored.toStdString();
    }
    // The overload as it is now (a compile gives it a new specific name).
    const QString now = source(c.kind == okFunction ? function(c.signature) : procedure).join(u'\n');
    EXPECT_TRUE(now.contains(QString::fromUtf8(c.text))) << c.label << ": " << now.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT SCOTT.LMRT_F(1)")), c.f1) << c.label;
    EXPECT_EQ(scalar(QStringLiteral("SELECT SCOTT.LMRT_F(1, 'x')")), c.f2) << c.label;
    // Exactly two overloads after every case: a compile replaces its overload, and a failed one
    // does not drop it or leave an extra one.
    EXPECT_EQ(LoadRoutineOverloads(session, okFunction, kSchema, QStringLiteral("LMRT_F")).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Routines, RoutineCompileCases,
    ::testing::Values(
        CompileCase{"function", okFunction, "(INTEGER,VARCHAR)", "A + 2", "A + 20", true, "A + 20",
                    2, 21},
        CompileCase{"function broken", okFunction, "(INTEGER,VARCHAR)", "RETURN A + 2;",
                    "RETURN A +;", false, "RETURN A + 2;", 2, 3},
        CompileCase{"one-argument overload", okFunction, "(INTEGER)", "A + 1", "A + 10", true,
                    "A + 10", 11, 3},
        CompileCase{"procedure", okProcedure, "", "C + 3", "C + 30", true, "C + 30", 2, 3},
        CompileCase{"procedure broken", okProcedure, "", "B := A;", "IF A THEN B := A;", false, "B := A;", 2,
                    3},
        // The new routine is made before a later statement fails: it stays, nothing runs over it.
        CompileCase{"function, then a failing statement", okFunction, "(INTEGER,VARCHAR)", "A + 2",
                    "A + 20", false, "A + 20", 2, 21, kFailingTail, kKept},
        CompileCase{"procedure, then a failing statement", okProcedure, "", "C + 3", "C + 30",
                    false, "C + 30", 2, 3, kFailingTail, kKept}));

TEST_F(RoutineDb, theCompiledProcedureIsTheEditedOne)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const RoutineId id{okProcedure, kSchema, QStringLiteral("LMRT_P"), {}};
    // Succeeds on an edited procedure with IN, OUT and INOUT parameters.
    ASSERT_TRUE(compile(id, edited(source(id), QStringLiteral("C + 3"), QStringLiteral("C + 30"))).Ok);
    const QString now = source(id).join(u'\n');
    // Compared without case, since the text comes back with lower-case names such as "c + 30".
    EXPECT_TRUE(now.contains(QStringLiteral("c + 30"), Qt::CaseInsensitive)) << now.toStdString();
    // IN, OUT and INOUT are still what the dictionary lists.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM MASTER.SQL_ROUTINE_PARAMS WHERE "
                                    "ROUTINE_NAME = 'LMRT_P' AND PARAMETER_MODE IN ('IN', 'OUT', "
                                    "'INOUT')")),
              3);
}

TEST_F(RoutineDb, aSourceLongerThanTwentyThousandCharactersIsReadWhole)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // Each filler line is 64 characters (3 + 60 + newline). The loop stops at 469 lines, or 30016
    // characters, well past twenty thousand.
    const QString filler = QStringLiteral("-- ") + QString(60, u'x') + u'\n';
    QString body;
    while (body.size() < 30000)
        body += filler;
    exec(QStringLiteral("CREATE FUNCTION SCOTT.LMRT_LONG() RETURNS INTEGER LANGUAGE plpgsql AS "
                        "$$\n") +
         body + QStringLiteral("BEGIN RETURN 42; END $$"));
    exec("COMMIT");
    const RoutineId id{okFunction, kSchema, QStringLiteral("LMRT_LONG"), {}};
    const QString text = source(id).join(u'\n');
    EXPECT_GT(text.size(), 30000);
    EXPECT_TRUE(text.contains(QStringLiteral("RETURN 42"))) << text.right(200).toStdString();
    // Compiled from that text, it still answers.
    ASSERT_TRUE(compile(id, source(id)).Ok);
    EXPECT_EQ(scalar(QStringLiteral("SELECT SCOTT.LMRT_LONG()")), 42);
}

TEST_F(RoutineDb, aRestoreThatFailsKeepsTheOldSourceInAFile)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // A function whose stored text can no longer be created: its table is gone.
    exec("CREATE TABLE SCOTT.LMRT_GONE (ID INTEGER)");
    // A sql-language function whose body names LMRT_GONE. Once the table is dropped, the stored
    // text can no longer be created.
    exec("CREATE FUNCTION SCOTT.LMRT_G() RETURNS BIGINT LANGUAGE sql AS "
         "'SELECT COUNT(*) FROM SCOTT.LMRT_GONE'");
    exec("DROP TABLE SCOTT.LMRT_GONE");
    exec("COMMIT");
    const RoutineId id{okFunction, kSchema, QStringLiteral("LMRT_G"), {}};
    const QStringList old = source(id);
    // A broken definition: the compile fails, and bringing back the old text fails too because its
    // table is gone.
    const SourceCompileResult r = compile(id, {QStringLiteral("CREATE FUNCTION SCOTT.LMRT_G("), kSep});
    EXPECT_FALSE(r.Ok);
    // Exactly one rescue file named after the routine must exist, and Restored must give its full
    // path.
    const QStringList files = QDir(rescue.path()).entryList({QStringLiteral("SCOTT.LMRT_G_*.sql")});
    ASSERT_EQ(files.size(), 1) << r.Restored.toStdString();
    EXPECT_TRUE(r.Restored.contains(QDir(rescue.path()).filePath(files.first())))
        << r.Restored.toStdString();
    QFile file(QDir(rescue.path()).filePath(files.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds the old lines joined by newlines, with a final newline.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), old.join(u'\n') + u'\n');
}

TEST_F(RoutineDb, aTypeCompilesBackFromItsDictionaryText)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const RoutineId id{okType, kSchema, QStringLiteral("LMRT_TY"), {}};
    const QStringList text = source(id);
    // Comes back in the dictionary's form: PUBLIC before each attribute, NUMERIC(7,2) read as
    // DECIMAL(7,2), and the separator as the last line.
    EXPECT_EQ(text, QStringList({"CREATE TYPE SCOTT.LMRT_TY", " (", "  PUBLIC A INTEGER",
                                 " ,PUBLIC B VARCHAR(10)", " ,PUBLIC C DECIMAL(7,2)", " )", kSep}));
    const SourceCompileResult ok = compile(id, edited(text, QStringLiteral(" )"),
                                                      QStringLiteral(" ,PUBLIC D INTEGER\n )")));
    EXPECT_TRUE(ok.Ok) << ok.Error.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM MASTER.SQL_DATATYPE_DESCRIPTORS WHERE "
                                    "TYPE_NAME = 'LMRT_TY'")),
              4);
    const SourceCompileResult broken =
        compile(id, edited(source(id), QStringLiteral("INTEGER"), QStringLiteral("NO_SUCH_TYPE")));
    EXPECT_FALSE(broken.Ok);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM MASTER.SQL_DATATYPE_DESCRIPTORS WHERE "
                                    "TYPE_NAME = 'LMRT_TY'")),
              4);
}

struct TriggerCompileCase
{
    const char *label;
    const char *from;
    const char *to;
    bool ok;
    // 7 while the trigger is still BEFORE INSERT; 0 once it is AFTER and cannot change the row.
    int inserted; // V of a row inserted without V afterwards
    const char *tail = nullptr;
    const char *restored = "作成し直しました";
};

class TriggerCompileCases : public RoutineDb,
                            public ::testing::WithParamInterface<TriggerCompileCase>
{
};

TEST_P(TriggerCompileCases, compilesOrBringsTheOldTriggerBack)
{
    const TriggerCompileCase &c = GetParam();
    if (IsSkipped() || HasFatalFailure())
        return;
    const QString name = QStringLiteral("LMRT_TR");
    const std::optional<QString> body = LoadTriggerBody(session, kSchema, name);
    ASSERT_TRUE(body);
    const QStringList text = MakeTriggerDDL(*body, name, QStringLiteral("SCOTT."), kSep, true);
    // The generated DDL prefixes the owner and writes the trigger name in lower case.
    EXPECT_TRUE(text.first().startsWith(QStringLiteral("CREATE TRIGGER SCOTT.lmrt_tr ")))
        << text.first().toStdString();
    QStringList lines = edited(text, QString::fromUtf8(c.from), QString::fromUtf8(c.to));
    if (c.tail)
        lines << QString::fromUtf8(c.tail) << kSep;
    const SourceCompileResult r =
        CompileTrigger(session, kSchema, name, true, lines, kSep, rescue.path(), nullptr);
    EXPECT_EQ(r.Ok, c.ok) << c.label << ": " << r.Error.toStdString();
    if (!c.ok) {
        EXPECT_TRUE(r.Restored.contains(QString::fromUtf8(c.restored))) << r.Restored.toStdString();
    }
    // The trigger must exist in every case: compiled, recreated, or left as newly made before the
    // tail failed.
    EXPECT_TRUE(TriggerExists(session, kSchema, name));
    // Inserts without V, so only the trigger decides V.
    exec("INSERT INTO SCOTT.LMRT_T (ID) VALUES (1)");
    EXPECT_EQ(scalar(QStringLiteral("SELECT V FROM SCOTT.LMRT_T WHERE ID = 1")), c.inserted);
}

INSTANTIATE_TEST_SUITE_P(
    Triggers, TriggerCompileCases,
    ::testing::Values(
        // An AFTER trigger cannot change the row: the insert keeps V empty (read as 0).
        TriggerCompileCase{"trigger", "BEFORE INSERT", "AFTER INSERT", true, 0},
        TriggerCompileCase{"trigger broken", "BEFORE INSERT", "BEFORE NOTHING", false, 7},
        TriggerCompileCase{"trigger, then a failing statement", "BEFORE INSERT", "AFTER INSERT",
                           false, 0, kFailingTail, kKept}));

} // namespace
