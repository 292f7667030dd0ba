/*
 * Runs object-list actions against a live session from MainWindowFixture, covering script files,
 * copy and paste, full-text search, user commands, the script-option dialog and constraint
 * deletion. ScriptedPrompter answers message boxes and input prompts from test-set values and
 * records them, while RunningHost runs previewed DDL at once. SetUp builds a fixed set of
 * SCOTT.LU_ACT_* objects, and TearDown drops them while ignoring objects that are absent. Tests
 * that open a modal dialog first start a QTimer, which finds the dialog from the event loop, fills
 * it in and accepts it.
 */
#include "app/fmain.h"
#include "base/globals.h"
#include "base/ludoc.h"
#include "base/luerror.h"
#include "components/lusub.h"
#include "catalogue/fgrep.h"
#include "catalogue/fobject.h"
#include "catalogue/objectkinds.h"
#include "editors/ddlrun.h"
#include "editors/fscriptoption.h"
#include "editors/ftable.h"
#include "editors/objectlistactions.h"
#include "editors/tablecompile.h"
#include "platform/keychain.h"
#include "platform/textfile.h"

#include "mainwindowfixture.h"
#include "qtprint.h"

#include <QCheckBox>
#include <QTimer>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QRadioButton>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>

namespace {

QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

// A missing file reads as "<missing>", so it shows up plainly in a failed comparison instead of
// matching an empty expectation.
QString read(const QString &path)
{
    QString text;
    return platform::readTextFile(path, text) ? text : QStringLiteral("<missing>");
}

// Answers questions with a set answer and value questions from a queue (empty: cancel).
class ScriptedPrompter : public TluPrompter
{
public:
    // Every text is kept so tests can check the last message. The low four bits of flags select
    // the button set: yes/no sets are answered from `yes`, and any other set gets OK.
    int Message(const QString &text, int flags) override
    {
        messages << text;
        const int buttons = flags & 0xF;
        if (buttons == mfYesNo || buttons == mfYesNoCancel)
            return yes ? mrYes : mrNo;
        return mrOk;
    }
    // "prompt=value" is recorded before answering, so tests see the default that was offered. An
    // empty queue returns false, which the caller takes as a cancel, and options whose text is
    // listed in uncheck are cleared.
    bool InputValue(const QString &, const QString &prompt, QString &value, bool,
                    QList<TluInputOption> &options) override
    {
        prompts << prompt + u'=' + value;
        if (answers.empty())
            return false;
        value = answers.front();
        answers.pop_front();
        for (TluInputOption &o : options) {
            if (uncheck.contains(o.Text))
                o.Checked = false;
        }
        return true;
    }
    bool yes = true;
    QStringList messages;
    QStringList prompts;
    // Consumed from the front, one answer per value prompt, in the order the prompts appear.
    std::deque<QString> answers;
    QStringList uncheck;
};

// Takes the previewed statements and runs them to the end, as the dialogs would.
class RunningHost : public TableCompileHost
{
public:
    bool Confirm(const QString &) override { return true; }
    // The lines are appended, so several previews pile up in one list that tests join and search.
    bool Preview(QStringList &lines, const QString &, const QString &) override
    {
        previewed << lines;
        return true;
    }
    void Run(DdlScriptRun &run) override
    {
        // Errors are added up across every run this host performs, so a test can check the total
        // after a whole paste.
        run.Run(false);
        errors += run.ErrorCount();
    }
    QStringList previewed;
    int errors = 0;
};

class ObjectListActions : public MainWindowFixture<ScriptedPrompter>
{
protected:
    void SetUp() override
    {
        // A skipped or failed base setup leaves no session, so the rest of SetUp must not run.
        MainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        InstallTableWindow();
        list = logOn();
        // Script options are reset to their defaults for each test, so settings changed by one
        // test do not carry into the next.
        Option.ShowStorageSource = false;
        Option.Script = TScriptOption{};
        Option.Script.RdAreaOutput = false;
        // Dropping first clears objects left behind by an earlier run that ended early, so the
        // CREATEs below do not collide.
        dropDemo();
        // These objects feed every expectation: a keyed two-row table with an index and a grant to
        // HANAKO, a second table, a view on it and a sequence.
        exec("CREATE TABLE SCOTT.LU_ACT_DEMO (ID INTEGER NOT NULL PRIMARY KEY, "
             "LU_ACT_MARKER VARCHAR(20))");
        exec("CREATE INDEX LU_ACT_IX ON SCOTT.LU_ACT_DEMO (LU_ACT_MARKER)");
        exec("INSERT INTO SCOTT.LU_ACT_DEMO VALUES (1, 'a')");
        exec("INSERT INTO SCOTT.LU_ACT_DEMO VALUES (2, 'b')");
        exec("CREATE TABLE SCOTT.LU_ACT_OTHER (ID INTEGER)");
        exec("CREATE VIEW SCOTT.LU_ACT_VIEW AS SELECT ID FROM SCOTT.LU_ACT_OTHER");
        exec("CREATE SEQUENCE SCOTT.LU_ACT_SEQ");
        exec("GRANT SELECT ON SCOTT.LU_ACT_DEMO TO HANAKO");
        exec("COMMIT");
    }
    void TearDown() override
    {
        // The paste test closes the list window and logs on again, so a list normally exists here;
        // the drop still needs a live session.
        if (main && list)
            dropDemo();
        MainWindowFixture::TearDown();
    }
    void exec(const QString &sql) { list->Session().ExecSQL(sql); }
    void dropDemo()
    {
        // Each statement sits in its own try, followed by COMMIT, so one absent object does not
        // stop the remaining drops, including the extra tables that only some tests create.
        for (const char *sql : {"DROP VIEW SCOTT.LU_ACT_VIEW", "DROP SEQUENCE SCOTT.LU_ACT_SEQ",
                                "DROP TABLE SCOTT.LU_ACT_LOG",
                                "DROP TABLE SCOTT.LU_ACT_COPY", "DROP TABLE SCOTT.LU_ACT_BARE",
                                "DROP TABLE SCOTT.LU_ACT_DEMO", "DROP TABLE SCOTT.LU_ACT_OTHER CASCADE",
                                "DROP TABLE SCOTT.\"Lu_Act_Demo\""}) {
            try {
                exec(QString::fromLatin1(sql));
            } catch (const std::exception &) {
            }
            exec("COMMIT");
        }
    }
    qint64 count(const QString &sql)
    {
        TluSQLQuery &q = list->Session().OpenSQL(sql);
        // Returns -1 when the query gives no row; otherwise the first column is parsed as a 64-bit
        // integer.
        const qint64 n = q.Eof() ? -1 : q.AsString(0).toLongLong();
        q.Close();
        return n;
    }
    // Lists SCOTT's objects whose names start with LU_ACT and selects those named.
    void listDemo(const QStringList &select, const QStringList &path = {"SCOTT"})
    {
        // A failed ASSERT here returns only from this helper, and the calling test goes on.
        ASSERT_TRUE(list->SelectNode(path));
        list->cmbFind->setCurrentText("LU_ACT");
        list->ReloadList(false);
        list->lstObject->clearSelection();
        for (int i = 0; i < list->lstObject->topLevelItemCount(); ++i) {
            QTreeWidgetItem *row = list->lstObject->topLevelItem(i);
            // Rows are selected only when the first column equals a listed name exactly.
            if (select.contains(row->text(0)))
                row->setSelected(true);
        }
    }
    QStringList listed() const
    {
        QStringList names;
        for (int i = 0; i < list->lstObject->topLevelItemCount(); ++i)
            names << list->lstObject->topLevelItem(i)->text(0);
        // Sorted, so comparisons do not depend on the order in which the list was loaded.
        names.sort();
        return names;
    }

    TfrmObject *list = nullptr;
};

TEST_F(ObjectListActions, scriptOutputWritesTablesWithIndexesGrantsViewsAndSequences)
{
    QTemporaryDir out;
    const QString root = QDir(out.path()).absolutePath() + '/';
    Option.Script.SubDir = true;
    Option.Script.Index = true;
    Option.Script.Grant = true;
    Option.Script.GrantMode = 2;
    listDemo({"LU_ACT_DEMO", "LU_ACT_OTHER", "LU_ACT_VIEW", "LU_ACT_SEQ", "LU_ACT_IX"});
    // The result holds the names that were not written; no value at all means the run was
    // cancelled, as the case-clash test shows.
    const auto notWritten = WriteScripts(list, root, QString());
    ASSERT_TRUE(notWritten.has_value());
    EXPECT_TRUE(notWritten->isEmpty()) << notWritten->join(' ').toStdString();
    // With default options the CREATE statements in the separate files are unqualified, while the
    // index inside the table's script is written with owners.
    EXPECT_TRUE(read(root + "SCOTT/SEQUENCE/LU_ACT_SEQ.SQL").startsWith("CREATE SEQUENCE LU_ACT_SEQ\n"));

    const QString demo = read(root + "SCOTT/TABLE/LU_ACT_DEMO.SQL");
    EXPECT_TRUE(demo.startsWith("CREATE TABLE LU_ACT_DEMO")) << demo.toStdString();
    EXPECT_TRUE(demo.contains("CREATE INDEX SCOTT.LU_ACT_IX ON SCOTT.LU_ACT_DEMO (LU_ACT_MARKER ASC)"))
        << demo.toStdString();
    EXPECT_TRUE(read(root + "SCOTT/TABLE/LU_ACT_OTHER.SQL").startsWith("CREATE TABLE LU_ACT_OTHER"));
    // Grants from this run go into one _GRANT.SQL file under the owner's folder rather than into
    // the table script.
    EXPECT_EQ(read(root + "SCOTT/_GRANT.SQL"), "GRANT SELECT ON LU_ACT_DEMO TO HANAKO\n;\n");
    const QString view = read(root + "SCOTT/VIEW/LU_ACT_VIEW.SQL");
    EXPECT_TRUE(view.startsWith("CREATE VIEW SCOTT.LU_ACT_VIEW AS\n")) << view.toStdString();
    EXPECT_TRUE(read(root + "SCOTT/INDEX/LU_ACT_IX.SQL")
                    .startsWith("CREATE INDEX LU_ACT_IX\n ON LU_ACT_DEMO\n (LU_ACT_MARKER ASC)"));
    // Done rows are deselected.
    EXPECT_TRUE(list->lstObject->selectedItems().isEmpty());

    // One file, added to: the second run appends behind the first.
    Option.Script = TScriptOption{};
    Option.Script.RdAreaOutput = false;
    Option.Script.OneScript = true;
    Option.Script.SameName = false;
    // With Schema set to 0 the CREATE statements come out qualified with the owner, as the checks
    // below show.
    Option.Script.Schema = 0;
    const QString one = root + "all.sql";
    // The file starts with a header line, to show that the output is added behind existing content
    // rather than replacing it.
    ASSERT_TRUE(platform::writeTextFile(one, "-- header\n"));
    listDemo({"LU_ACT_OTHER"});
    ASSERT_TRUE(WriteScripts(list, one, QString()).has_value());
    listDemo({"LU_ACT_OTHER"});
    ASSERT_TRUE(WriteScripts(list, one, QString()).has_value());
    const QString all = read(one);
    EXPECT_TRUE(all.startsWith("-- header\nCREATE TABLE SCOTT.LU_ACT_OTHER")) << all.toStdString();
    // Two copies prove that the second run appended to the file instead of overwriting it.
    EXPECT_EQ(all.count("CREATE TABLE SCOTT.LU_ACT_OTHER"), 2);
}

TEST_F(ObjectListActions, tableRowsAreWrittenAsInsertStatementsThatLoadThemAgain)
{
    QTemporaryDir out;
    const QString root = QDir(out.path()).absolutePath() + '/';
    exec("INSERT INTO SCOTT.LU_ACT_DEMO VALUES (3, 'it''s')");
    exec("INSERT INTO SCOTT.LU_ACT_DEMO VALUES (4, NULL)");
    exec("COMMIT");
    Option.Script.Insert = true;
    // Mode 2 puts the rows in a separate <name>_DATA.SQL file next to the table script, with a
    // column list and the apostrophe doubled.
    Option.Script.InsertMode = 2;
    Option.Script.Schema = 0;
    listDemo({"LU_ACT_DEMO"});
    ASSERT_TRUE(WriteScripts(list, root, QString()).has_value());
    const QString data = read(root + "LU_ACT_DEMO_DATA.SQL");
    EXPECT_TRUE(data.contains("INSERT INTO SCOTT.LU_ACT_DEMO (ID, LU_ACT_MARKER) VALUES (3, "
                              "'it''s')\n;\n"))
        << data.toStdString();
    EXPECT_FALSE(read(root + "LU_ACT_DEMO.SQL").contains("INSERT"));

    // The statements put the same rows back into the emptied table.
    exec("CREATE TABLE SCOTT.LU_ACT_COPY AS SELECT * FROM SCOTT.LU_ACT_DEMO");
    exec("DELETE FROM SCOTT.LU_ACT_DEMO");
    // The data file ends each statement with the ";" line, so splitting on "\n;\n" gives one
    // executable INSERT per part.
    for (const QString &statement : data.split("\n;\n", Qt::SkipEmptyParts))
        exec(statement);
    exec("COMMIT");
    // Four rows are the two from SetUp plus the two above, including the NULL and the apostrophe
    // rows.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SCOTT.LU_ACT_DEMO"), 4);
    EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT * FROM SCOTT.LU_ACT_DEMO EXCEPT SELECT * FROM "
                    "SCOTT.LU_ACT_COPY) A"),
              0);

    // In the script itself, behind the CREATE statement; and in a DATA folder, added to
    // what the file held.
    Option.Script.InsertMode = 0;
    listDemo({"LU_ACT_DEMO"});
    ASSERT_TRUE(WriteScripts(list, root, QString()).has_value());
    const QString own = read(root + "LU_ACT_DEMO.SQL");
    EXPECT_LT(own.indexOf("CREATE TABLE"), own.indexOf("INSERT INTO SCOTT.LU_ACT_DEMO"));
    // Mode 0 puts all four INSERTs in the table script itself.
    EXPECT_EQ(own.count("INSERT INTO"), 4);
    // Mode 1 with SameName off writes to SCOTT/DATA/<name>.SQL and appends to what the file
    // already held.
    Option.Script.InsertMode = 1;
    Option.Script.SameName = false;
    ASSERT_TRUE(QDir().mkpath(root + "SCOTT/DATA"));
    ASSERT_TRUE(platform::writeTextFile(root + "SCOTT/DATA/LU_ACT_DEMO.SQL", "-- earlier"));
    listDemo({"LU_ACT_DEMO"});
    ASSERT_TRUE(WriteScripts(list, root, QString()).has_value());
    const QString folder = read(root + "SCOTT/DATA/LU_ACT_DEMO.SQL");
    EXPECT_TRUE(folder.startsWith("-- earlier\nINSERT INTO")) << folder.toStdString();
    EXPECT_EQ(folder.count("INSERT INTO"), 4);
}

TEST_F(ObjectListActions, scriptOutputThroughTheObjectListsActionAndItsDialog)
{
    QTemporaryDir out;
    const QString root = QDir(out.path()).absolutePath() + '/';
    listDemo({"LU_ACT_OTHER", "LU_ACT_SEQ"});
    // RunObjectAction blocks inside the modal dialog, so the timer polls every 20 ms for it, stops
    // itself before accepting so it acts only once, and sends the output to root.
    auto *timer = new QTimer(list);
    QObject::connect(timer, &QTimer::timeout, list, [timer, root] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<TfrmScriptOption *>(w);
            if (dialog && dialog->isVisible()) {
                timer->stop();
                dialog->txtPath->setText(root);
                dialog->accept();
            }
        }
    });
    timer->start(20);
    list->RunObjectAction("ObjectScript");
    EXPECT_TRUE(read(root + "LU_ACT_OTHER.SQL").startsWith("CREATE TABLE"));
    // Checked before last() is called, since last() on an empty list would be undefined.
    ASSERT_FALSE(prompter.messages.isEmpty());
    EXPECT_TRUE(read(root + "LU_ACT_SEQ.SQL").startsWith("CREATE SEQUENCE"));
    EXPECT_EQ(prompter.messages.last(), "スクリプトが出力されました。");
}

TEST_F(ObjectListActions, namesEqualApartFromCaseAskBeforeOverwriting)
{
    exec("CREATE TABLE SCOTT.\"Lu_Act_Demo\" (ID INTEGER)");
    exec("COMMIT");
    QTemporaryDir out;
    const QString root = QDir(out.path()).absolutePath() + '/';
    // The find text is cleared so that every table is listed, including the mixed-case one.
    ASSERT_TRUE(list->SelectNode({"SCOTT", "TABLE"}));
    list->cmbFind->setCurrentText("");
    list->ReloadList(false);
    for (int i = 0; i < list->lstObject->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = list->lstObject->topLevelItem(i);
        // Both tables are selected because their names differ only in letter case.
        row->setSelected(row->text(0).compare("LU_ACT_DEMO", Qt::CaseInsensitive) == 0);
    }
    ASSERT_EQ(list->lstObject->selectedItems().size(), 2);
    // The prompter answers No to the overwrite question, so WriteScripts returns no value and no
    // file may be created.
    prompter.yes = false;
    EXPECT_FALSE(WriteScripts(list, root, QString()).has_value());
    ASSERT_FALSE(prompter.messages.isEmpty());
    EXPECT_TRUE(prompter.messages.last().startsWith("大文字小文字の違いを除き"));
    EXPECT_TRUE(QDir(root).entryList(QDir::Files).isEmpty());
}

TEST_F(ObjectListActions, pasteCopiesATableWithItsIndexAndRowsUnderNewNames)
{
    listDemo({"LU_ACT_DEMO"});
    // Copying records the selection; pasting into the SCOTT node then prompts once for the table
    // name and once for each index name.
    list->RunObjectAction("ObjectCopy");
    ASSERT_TRUE(list->SelectNode({"SCOTT"}));
    // The answers are consumed in prompt order: the table name first, then the index name.
    prompter.answers = {"LU_ACT_COPY", "LU_ACT_COPY_IX"};
    RunningHost host;
    PasteObjects(list, host);
    // Each prompt offers the source's own name as its default.
    EXPECT_EQ(prompter.prompts,
              (QStringList{"新規オブジェクト名=LU_ACT_DEMO", "新規インデックス名=LU_ACT_IX"}));
    EXPECT_EQ(host.errors, 0) << host.previewed.join('\n').toStdString();
    const QString script = host.previewed.join('\n');
    EXPECT_TRUE(script.contains("CREATE TABLE SCOTT.LU_ACT_COPY")) << script.toStdString();
    EXPECT_TRUE(script.contains("INSERT INTO SCOTT.LU_ACT_COPY SELECT * FROM SCOTT.LU_ACT_DEMO"));
    // Two rows show that the data copy ran; the index query confirms that the copy's index was
    // created under its new name.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SCOTT.LU_ACT_COPY"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MASTER.SQL_INDEXES WHERE TABLE_SCHEMA = 'SCOTT' AND "
                    "TABLE_NAME = 'LU_ACT_COPY' AND INDEX_NAME = 'LU_ACT_COPY_IX'"),
              1);
    // The original is untouched.
    EXPECT_EQ(count("SELECT COUNT(*) FROM MASTER.SQL_INDEXES WHERE TABLE_SCHEMA = 'SCOTT' AND "
                    "INDEX_NAME = 'LU_ACT_IX'"),
              1);

    // Without "テーブルデータも含める" and without indexes, only the structure comes over.
    prompter.prompts.clear();
    prompter.answers = {"LU_ACT_BARE"};
    // These two option checkboxes are cleared in the paste dialog, so neither the index nor the
    // rows come over.
    prompter.uncheck = {"インデックスも含める", "テーブルデータも含める"};
    RunningHost bare;
    PasteObjects(list, bare);
    EXPECT_EQ(prompter.prompts, QStringList{"新規オブジェクト名=LU_ACT_DEMO"});
    EXPECT_EQ(bare.errors, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SCOTT.LU_ACT_BARE"), 0);
    EXPECT_FALSE(bare.previewed.join('\n').contains("INSERT"));

    // Closing an object list window empties the copy list.
    list->close();
    // The pointer is cleared right after closing, and logOn runs again so that TearDown still has
    // a live list for its drops.
    list = nullptr;
    EXPECT_TRUE(TfrmObject::CopyList().isEmpty());
    list = logOn();
}

TEST_F(ObjectListActions, fullTextSearchKeepsTheObjectsWhoseScriptHasTheText)
{
    listDemo({}, {"SCOTT", "TABLE"});
    // Both demo tables start in the list, since the find text LU_ACT matches them.
    ASSERT_EQ(listed(), (QStringList{"LU_ACT_DEMO", "LU_ACT_OTHER"}));
    // The search narrows the list to matching objects and returns how many matched; the last field
    // chooses case sensitivity.
    EXPECT_EQ(GrepObjects(list, {"lu_act_marker", GrepScope::Listed, false}), 1);
    EXPECT_EQ(listed(), QStringList{"LU_ACT_DEMO"});

    // Case-sensitive: the script writes the name in capitals.
    EXPECT_EQ(GrepObjects(list, {"lu_act_marker", GrepScope::Reloaded, true}), 0);
    EXPECT_TRUE(listed().isEmpty());

    // Reloaded: the list is read again (without the name search) before searching.
    EXPECT_EQ(GrepObjects(list, {"LU_ACT_MARKER", GrepScope::Reloaded, true}), 1);
    EXPECT_EQ(listed(), QStringList{"LU_ACT_DEMO"});

    // Selected rows only.
    listDemo({"LU_ACT_OTHER"}, {"SCOTT", "TABLE"});
    // Both tables have an ID column, but only the selected LU_ACT_OTHER is searched and kept.
    EXPECT_EQ(GrepObjects(list, {"ID", GrepScope::Selected, false}), 1);
    EXPECT_EQ(listed(), QStringList{"LU_ACT_OTHER"});

    // Through the object list's action: the dialog asks, the search runs, the end is told.
    listDemo({}, {"SCOTT", "TABLE"});
    auto *timer = new QTimer(list);
    QObject::connect(timer, &QTimer::timeout, list, [timer] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *grep = qobject_cast<TfrmGrep *>(w);
            if (grep && grep->isVisible()) {
                timer->stop();
                grep->txtFind->setText("lu_act_marker");
                grep->accept();
            }
        }
    });
    timer->start(20);
    list->RunObjectAction("ObjectGrep");
    EXPECT_EQ(listed(), QStringList{"LU_ACT_DEMO"});
    EXPECT_EQ(prompter.messages.last(), "検索を完了しました。");

    // The dialog refuses an empty text.
    TfrmGrep dialog(list, QString(), false);
    EXPECT_TRUE(dialog.rdoListed->isChecked());
    EXPECT_FALSE(dialog.rdoSelected->isEnabled());
    dialog.accept();
    EXPECT_EQ(prompter.messages.last(), "検索する文字列を指定して下さい。");
    // The empty text keeps the dialog from being accepted and shows the message checked above.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST_F(ObjectListActions, userCommandRunsOncePerSelectedObjectWithItsValues)
{
    exec("CREATE TABLE SCOTT.LU_ACT_LOG (OBJ VARCHAR(40), OWNER VARCHAR(40), KIND VARCHAR(20))");
    exec("COMMIT");
    // Each command is saved as a user-command document; the ERROR attribute decides whether a
    // failing statement ends the run. A failed ASSERT here returns only from the lambda.
    auto save = [](const char *name, const char *sql, int ignoreErrors) {
        pugi::xml_document doc;
        pugi::xml_node cmd = NewDocument(doc, QString::fromLatin1(kDocKindUserCmd));
        cmd.append_attribute("DIALOG") = 0;
        cmd.append_attribute("SQLWINDOW") = 0;
        cmd.append_attribute("ERROR") = ignoreErrors;
        cmd.append_attribute("SQL") = sql;
        ASSERT_TRUE(SaveDocument(doc, "usercmd", QString::fromUtf8(name), ".cmd"));
    };
    // &NAME, &OWNER and &TYPE are replaced by the values of each selected row before the statement
    // runs.
    save("記録", "INSERT INTO SCOTT.LU_ACT_LOG VALUES ('&NAME', '&OWNER', '&TYPE')", 0);
    listDemo({"LU_ACT_DEMO", "LU_ACT_OTHER"}, {"SCOTT", "TABLE"});
    list->RunUserCommand("記録");
    EXPECT_EQ(prompter.messages.last(), "コマンドを実行しました。");
    // Two log rows show that the command ran once per selected object, with SCOTT as owner and
    // TABLE as kind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SCOTT.LU_ACT_LOG WHERE OWNER = 'SCOTT' AND KIND = "
                    "'TABLE' AND OBJ IN ('LU_ACT_DEMO', 'LU_ACT_OTHER')"),
              2);

    // A failing statement is shown with the statement and ends the run.
    save("失敗", "INSERT INTO SCOTT.LU_ACT_NOWHERE VALUES ('&NAME')", 0);
    listDemo({"LU_ACT_DEMO", "LU_ACT_OTHER"}, {"SCOTT", "TABLE"});
    prompter.messages.clear();
    list->RunUserCommand("失敗");
    ASSERT_EQ(prompter.messages.size(), 1);
    // The message ends with the failing statement after two CRLF pairs, with LU_ACT_DEMO already
    // filled in, which shows the first row failed.
    EXPECT_TRUE(prompter.messages[0].endsWith(
        "\r\n\r\nINSERT INTO SCOTT.LU_ACT_NOWHERE VALUES ('LU_ACT_DEMO')"))
        << prompter.messages[0].toStdString();
    // Only one message: the second row was not run; the failed row stays selected too.
    EXPECT_EQ(list->lstObject->selectedItems().size(), 2);

    // With errors ignored every row runs and the run reports done.
    save("無視", "INSERT INTO SCOTT.LU_ACT_NOWHERE VALUES ('&NAME')", 1);
    listDemo({"LU_ACT_DEMO", "LU_ACT_OTHER"}, {"SCOTT", "TABLE"});
    prompter.messages.clear();
    list->RunUserCommand("無視");
    EXPECT_EQ(prompter.messages, QStringList{"コマンドを実行しました。"});
    EXPECT_TRUE(list->lstObject->selectedItems().isEmpty());
}

TEST_F(ObjectListActions, optionsDialogStoresTheSettingsAndChecksTheNameTable)
{
    TfrmScriptOption dialog(main, list);
    EXPECT_EQ(dialog.windowTitle(), "スクリプト出力");
    dialog.chkSubDir->setChecked(true);
    // Choosing a single output file unchecks and disables subfolders and disables the name-table
    // box.
    dialog.chkOneScript->setChecked(true);
    EXPECT_FALSE(dialog.chkSubDir->isChecked());
    EXPECT_FALSE(dialog.chkSubDir->isEnabled());
    EXPECT_FALSE(dialog.cmbNameTable->isEnabled());
    dialog.chkOneScript->setChecked(false);
    // The grant-mode group is enabled only while grants are switched on.
    EXPECT_FALSE(dialog.grpGrantMode->isEnabled());
    dialog.chkGrant->setChecked(true);
    EXPECT_TRUE(dialog.grpGrantMode->isEnabled());
    dialog.rdoGrantMode[1]->setChecked(true);
    // A blank path is refused with a message, and WriteScripts itself throws ELuError for an empty
    // path.
    dialog.txtPath->setText("  ");
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(prompter.messages.value(0), "出力先を指定して下さい。");
    EXPECT_THROW(WriteScripts(list, "", QString()), ELuError);
    dialog.txtPath->setText("/tmp/scripts");

    // A name table that does not exist is refused, and the message starts with the refusal text
    // followed by CRLF.
    dialog.cmbNameTable->setCurrentText("SCOTT.LU_ACT_NONAMES");
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_FALSE(prompter.messages.isEmpty());
    EXPECT_TRUE(prompter.messages.last().startsWith("名前TBL名が無効です。\r\n"));

    // A table with these four columns is accepted as a name table.
    exec("CREATE TABLE SCOTT.LU_ACT_LOG (OBJECT_SCHEMA VARCHAR(30), OBJECT_NAME VARCHAR(50), "
         "OBJECT_TYPE VARCHAR(50), SCRIPT_NAME VARCHAR(50))");
    exec("COMMIT");
    dialog.cmbNameTable->setCurrentText("SCOTT.LU_ACT_LOG");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The path is stored with a trailing slash added, and the option fields take the dialog's
    // choices.
    EXPECT_EQ(dialog.Path(), "/tmp/scripts/");
    EXPECT_EQ(dialog.NameTable(), "SCOTT.LU_ACT_LOG");
    EXPECT_TRUE(Option.Script.Grant);
    EXPECT_EQ(Option.Script.GrantMode, 1);
    EXPECT_EQ(Option.Script.Path, "/tmp/scripts/");
    // The name table is stored keyed by the value of LUMARA_TEST_DSN, as "<value>=<table>".
    EXPECT_EQ(Option.Script.NameTable,
              QStringList{env("LUMARA_TEST_DSN") + "=SCOTT.LU_ACT_LOG"});
}

TEST_F(ObjectListActions, nameTableGivesTheScriptFileNames)
{
    exec("CREATE TABLE SCOTT.LU_ACT_LOG (OBJECT_SCHEMA VARCHAR(30), OBJECT_NAME VARCHAR(50), "
         "OBJECT_TYPE VARCHAR(50), SCRIPT_NAME VARCHAR(50))");
    // The row maps SCOTT / LU_ACT_DEMO / TABLE to its own file name; a listed object without a row
    // keeps its own name.
    exec("INSERT INTO SCOTT.LU_ACT_LOG VALUES ('SCOTT', 'LU_ACT_DEMO', 'TABLE', 'demo_table.sql')");
    exec("COMMIT");
    QTemporaryDir out;
    const QString root = QDir(out.path()).absolutePath() + '/';
    listDemo({"LU_ACT_DEMO", "LU_ACT_OTHER"}, {"SCOTT", "TABLE"});
    ASSERT_TRUE(WriteScripts(list, root, "SCOTT.LU_ACT_LOG").has_value());
    // The mapped name keeps its base, but the extension is written in capitals.
    EXPECT_TRUE(read(root + "demo_table.SQL").startsWith("CREATE TABLE LU_ACT_DEMO"));
    EXPECT_TRUE(read(root + "LU_ACT_OTHER.SQL").startsWith("CREATE TABLE LU_ACT_OTHER"));
}

} // namespace

namespace {

TEST_F(ObjectListActions, deletingAConstraintRecreatesItsTableWithoutIt)
{
    // The check constraint is the one to delete, and the foreign key must survive the rebuild;
    // LU_ACT_OTHER gets a key and rows 1 and 2 so the key can refer to it.
    exec("ALTER TABLE SCOTT.LU_ACT_DEMO ADD CONSTRAINT LU_ACT_CHK CHECK (ID > 0)");
    exec("ALTER TABLE SCOTT.LU_ACT_OTHER ADD PRIMARY KEY (ID)");
    exec("INSERT INTO SCOTT.LU_ACT_OTHER VALUES (1)");
    exec("INSERT INTO SCOTT.LU_ACT_OTHER VALUES (2)");
    exec("ALTER TABLE SCOTT.LU_ACT_DEMO ADD CONSTRAINT LU_ACT_FK FOREIGN KEY (ID) REFERENCES "
         "SCOTT.LU_ACT_OTHER (ID)");
    exec("COMMIT");
    // With ShowDDL off and CloseDDL on, the rebuild runs without its DDL window staying open.
    Option.ShowDDL = false;
    Option.CloseDDL = true;
    Option.ShowStorageSource = false;
    listDemo({"LU_ACT_CHK"}, {"SCOTT", "CONSTRAINT"});
    ASSERT_EQ(list->lstObject->selectedItems().size(), 1);
    list->RunObjectAction("ObjectDelete");
    EXPECT_EQ(prompter.messages.last(), "オブジェクトが削除されました。")
        << prompter.messages.join('\n').toStdString();
    const QString constraints = "SELECT COUNT(*) FROM MASTER.SQL_TABLE_CONSTRAINTS WHERE "
                                "CONSTRAINT_SCHEMA = 'SCOTT' AND CONSTRAINT_NAME = ";
    // Only the deleted constraint is gone; the foreign key, both original rows, the index and
    // HANAKO's grant must all come back with the rebuilt table.
    EXPECT_EQ(count(constraints + "'LU_ACT_CHK'"), 0);
    EXPECT_EQ(count(constraints + "'LU_ACT_FK'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SCOTT.LU_ACT_DEMO WHERE ID = 1 AND LU_ACT_MARKER = 'a'"),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SCOTT.LU_ACT_DEMO"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MASTER.SQL_INDEXES WHERE TABLE_SCHEMA = 'SCOTT' AND "
                    "INDEX_NAME = 'LU_ACT_IX'"),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MASTER.SQL_TABLE_PRIVILEGES WHERE TABLE_SCHEMA = "
                    "'SCOTT' AND TABLE_NAME = 'LU_ACT_DEMO' AND GRANTEE = 'HANAKO'"),
              1);
    // No backup is left behind, and the row is gone from the list.
    EXPECT_EQ(count("SELECT COUNT(*) FROM MASTER.SQL_TABLES WHERE TABLE_SCHEMA = 'SCOTT' AND "
                    "TABLE_NAME LIKE 'LU_ACT_DEMO_%'"),
              0);
    EXPECT_FALSE(listed().contains("LU_ACT_CHK"));
}

} // namespace
