#include "admin/adminactions.h"

#include "admin/fanalyze.h"
#include "admin/fdb.h"
#include "admin/fexp.h"
#include "admin/fimp.h"
#include "admin/fload.h"
#include "admin/flock.h"
#include "admin/fsession.h"
#include "admin/fstorage.h"
#include "admin/fsupport.h"
#include "admin/ftbs.h"
#include "admin/fuser.h"
#include "admin/fuserlist.h"
#include "admin/servercommand.h"
#include "base/mainwindow.h"
#include "catalogue/fobject.h"
#include "components/lusub.h"

void InstallAdminActions()
{
    // Escape ends a server command that runs on (a lock, a long backup).
    SetServerCommandEscapeCheck([] { return EscapePressed(); }, [] { ResetEscape(); });
    RegisterObjectAction(QStringLiteral("ObjectAnalyze"), [](TfrmObject *list) {
        TfrmAnalyze dialog(list, MainWidget());
        dialog.exec();
    });
    if (TluMainWindow *main = MainWindow())
        main->SetActionHandler(QStringLiteral("HelpSupport"),
                               [] { RunGuarded([] { ShowSupportInformation(); }); });
    InstallSessionWindow();
    InstallLockWindow();
    InstallDatabaseWindow();
    InstallBackupWindow();
    InstallRestoreWindow();
    InstallLoadWindow();
    InstallUserListWindow();
    InstallUserWindow();
    InstallStorageWindow();
    InstallTbsWindow();
}
