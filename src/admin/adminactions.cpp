#include "admin/adminactions.h"

#include "admin/fanalyze.h"
#include "admin/fdb.h"
#include "admin/fexp.h"
#include "admin/fimp.h"
#include "admin/fload.h"
#include "admin/fmonitor.h"
#include "admin/flock.h"
#include "admin/fsession.h"
#include "admin/fstorage.h"
#include "admin/fsupport.h"
#include "admin/ftbs.h"
#include "admin/fuser.h"
#include "admin/fuserlist.h"
#include "base/mainwindow.h"
#include "catalogue/fobject.h"
#include "components/lusub.h"

void InstallAdminActions()
{
    RegisterObjectAction(QStringLiteral("ObjectAnalyze"), [](TfrmObject *list) {
        TfrmAnalyze dialog(list, MainWidget());
        dialog.exec();
    });
    if (TluMainWindow *main = MainWindow())
        main->SetActionHandler(QStringLiteral("HelpSupport"),
                               [] { RunGuarded([] { ShowSupportInformation(); }); });
    InstallSessionWindow();
    InstallLockWindow();
    InstallMonitorWindow();
    InstallDatabaseWindow();
    InstallBackupWindow();
    InstallRestoreWindow();
    InstallLoadWindow();
    InstallUserListWindow();
    InstallUserWindow();
    InstallStorageWindow();
    InstallTbsWindow();
}
