#include "admin/fuserlist.h"
#include "app/fmain.h"
#include "base/globals.h"
#include "base/luoption.h"
#include "catalogue/fmatrix.h"
#include "catalogue/fobject.h"
#include "editors/fcomment.h"
#include "editors/fgrant.h"
#include "editors/ftable.h"
#include "session/sessionwork.h"
#include "tools/fcomp.h"
#include "tools/fdatagen.h"

#include "../editors/objectlistrows.h"
#include "loopguard.h"
#include "mainwindowfixture.h"

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Every window whose run loops over objects and looks for Escape between them: while the loop
// runs, nothing closes the window or the session, ends the transaction, runs the window again
// or queries the session under it, and the loop still ends as it would have.

namespace {

class LoopGuard;

struct LoopCase
{
    const char *name;
    bool dba; // the window needs the DBA's session
    // Opens the window on objects (its first loop may run here); null when it could not.
    std::function<QWidget *(LoopGuard &, TfrmObject *objects)> open;
    // Runs the loop once; returns when it has ended.
    std::function<void(QWidget *)> run;
    // Starts the run again as the user would.
    std::function<void(QWidget *)> secondRun;
    // What else holds while the loop runs.
    std::function<void(QWidget *)> during;
    // The loop took no work scope of its own: the guard knows nothing of what it uses, and the
    // second run is a click, which is dropped.
    bool inputHeld = false;
};

void PrintTo(const LoopCase &c, std::ostream *os)
{
    *os << c.name;
}

class LoopGuard : public MainWindowFixture<YesPrompter>,
                  public ::testing::WithParamInterface<LoopCase>
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Option.AutoCommit = false; // commit and roll back are offered
        Option.DataGenCommit = 50;
        InstallTableWindow();
        InstallCompareWindow();
        InstallUserListWindow();
        objects = logOn(GetParam().dba);
        ASSERT_NE(objects, nullptr);
        main->UpdateActions();
    }
    void TearDown() override
    {
        if (main) {
            delete dialog.data();
            discardWindowChanges();
            if (objects && objects->Session().IsOpen()) {
                objects->Session().ExecSQL("ROLLBACK"); // what the runs did, uncommitted
                dropTable();
            }
        }
        MainWindowFixture::TearDown();
    }

public:
    void dropTable()
    {
        try {
            objects->Session().ExecSQL("DROP TABLE SCOTT.LU_LG_T");
        } catch (const std::exception &) {
        }
        objects->Session().ExecSQL("COMMIT");
    }

    QPointer<TfrmObject> objects;
    QPointer<TfrmDataGenerate> dialog;
};

template <class T> T *only(TfrmMain *main)
{
    T *found = nullptr;
    for (QWidget *w : main->ChildWindows()) {
        if (auto *t = qobject_cast<T *>(w))
            found = t;
    }
    return found;
}

const LoopCase kCases[] = {
    {"ObjectComparison", false,
     [](LoopGuard &, TfrmObject *) -> QWidget * {
         MainWindow()->TriggerAction(QStringLiteral("ViewComp"));
         return only<TfrmComp>(static_cast<TfrmMain *>(MainWindow()));
     },
     [](QWidget *w) { RunGuarded([w] { static_cast<TfrmComp *>(w)->Compare(); }); },
     [](QWidget *w) { static_cast<TfrmComp *>(w)->actCompare->trigger(); }, nullptr},
    {"Privileges", true, // the DBA lists every user
     [](LoopGuard &, TfrmObject *objects) -> QWidget * {
         SelectListRows(objects, {"SCOTT"}, {"EMP", "DEPT", "SALGRADE"});
         TfrmGrant *form = TfrmGrant::Open(objects);
         if (!form)
             return nullptr;
         for (int i = 0; i < form->lstUser->topLevelItemCount(); ++i) {
             QTreeWidgetItem *user = form->lstUser->topLevelItem(i);
             user->setSelected(user->text(0) == "HANAKO");
         }
         form->chkGrant->item(0)->setCheckState(Qt::Checked);
         return form;
     },
     [](QWidget *w) { static_cast<TfrmGrant *>(w)->actExec->trigger(); },
     [](QWidget *w) { static_cast<TfrmGrant *>(w)->actExec->trigger(); }, nullptr},
    {"CommentCheck", false,
     [](LoopGuard &, TfrmObject *objects) -> QWidget * {
         SelectListRows(objects, {"SCOTT"}, {"GET_DEPT_NAME", "TAX_INCLUDED", "EMP_COUNT"});
         objects->RunObjectAction("ObjectComment");
         return only<TfrmComment>(static_cast<TfrmMain *>(MainWindow()));
     },
     [](QWidget *w) { static_cast<TfrmComment *>(w)->actReload->trigger(); },
     [](QWidget *w) { static_cast<TfrmComment *>(w)->actReload->trigger(); }, nullptr},
    {"Matrix", false,
     [](LoopGuard &, TfrmObject *objects) -> QWidget * {
         SelectListRows(objects, {"SCOTT"}, {"EMP", "DEPT", "SALGRADE"});
         objects->RunObjectAction("ObjectMatrix");
         return only<TfrmMatrix>(static_cast<TfrmMain *>(MainWindow()));
     },
     [](QWidget *w) { static_cast<TfrmMatrix *>(w)->actReload->trigger(); },
     [](QWidget *w) { static_cast<TfrmMatrix *>(w)->actReload->trigger(); }, nullptr},
    {"MatrixCopyWithoutAScope", false,
     [](LoopGuard &, TfrmObject *objects) -> QWidget * {
         Option.PasteDialog = false;
         SelectListRows(objects, {"SCOTT"}, {"EMP", "DEPT", "SALGRADE"});
         objects->RunObjectAction("ObjectMatrix");
         return only<TfrmMatrix>(static_cast<TfrmMain *>(MainWindow()));
     },
     [](QWidget *w) { static_cast<TfrmMatrix *>(w)->actCopy->trigger(); },
     [](QWidget *w) {
         auto *form = static_cast<TfrmMatrix *>(w);
         QWidget *button = w->findChild<QToolBar *>()->widgetForAction(form->actReload);
         ASSERT_NE(button, nullptr);
         QTest::mouseClick(button, Qt::LeftButton);
     },
     nullptr, true},
    {"UserList", true,
     [](LoopGuard &, TfrmObject *) -> QWidget * {
         MainWindow()->TriggerAction(QStringLiteral("AdminUser"));
         return only<TfrmUserList>(static_cast<TfrmMain *>(MainWindow()));
     },
     [](QWidget *w) { RunGuarded([w] { static_cast<TfrmUserList *>(w)->Refresh(); }); },
     [](QWidget *w) { RunGuarded([w] { static_cast<TfrmUserList *>(w)->Refresh(); }); },
     nullptr},
    {"TestDataGenerator", false,
     [](LoopGuard &t, TfrmObject *objects) -> QWidget * {
         t.dropTable();
         objects->Session().ExecSQL("CREATE TABLE SCOTT.LU_LG_T (ID INTEGER NOT NULL PRIMARY KEY)");
         objects->Session().ExecSQL("COMMIT");
         t.dialog = new TfrmDataGenerate(objects, "SCOTT", "LU_LG_T", MainWidget());
         t.dialog->show();
         t.dialog->FirstActivate();
         t.dialog->txtCount->setValue(300);
         return t.dialog;
     },
     [](QWidget *w) { RunGuarded([w] { static_cast<TfrmDataGenerate *>(w)->btnExecClick(); }); },
     // The buttons are off; what they run refuses as well.
     [](QWidget *w) { RunGuarded([w] { static_cast<TfrmDataGenerate *>(w)->btnTestClick(); }); },
     [](QWidget *w) {
         auto *d = static_cast<TfrmDataGenerate *>(w);
         EXPECT_FALSE(d->btnExec->isEnabled());
         EXPECT_FALSE(d->btnTest->isEnabled());
     }},
};

} // namespace

TEST_P(LoopGuard, closeLogOffCommitSecondRunAndQueriesAreRefusedWhileTheLoopRuns)
{
    const LoopCase &c = GetParam();
    QWidget *window = c.open(*this, objects);
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(AnyWorkRunning());
    const QPointer<QWidget> w(window);
    prompter.messages.clear();
    const bool tried = WhileLoopRuns(
        window, [&] { c.run(window); },
        [&] {
            if (c.during)
                c.during(window);
            ExpectEveryRouteRefused(
                c.name, main, prompter, window, objects, [&] { c.secondRun(window); },
                c.inputHeld);
        });
    EXPECT_TRUE(tried) << "the loop let no event run; told: "
                       << prompter.messages.join(u'|').toStdString();
    ASSERT_FALSE(w.isNull());
    ASSERT_FALSE(objects.isNull());
    EXPECT_FALSE(AnyWorkRunning());
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(objects->Session().IsOpen());

    // Once the loop has ended the same routes act again: the window closes.
    prompter.messages.clear();
    discardWindowChanges();
    if (dialog) {
        EXPECT_TRUE(dialog->btnExec->isEnabled());
        dialog->reject();
        EXPECT_FALSE(dialog->isVisible());
    } else {
        EXPECT_TRUE(w->close());
    }
    EXPECT_FALSE(prompter.messages.contains(WorkRunningText()));
}

INSTANTIATE_TEST_SUITE_P(EveryLoopWindow, LoopGuard, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LoopCase> &info) {
                             return std::string(info.param.name);
                         });
