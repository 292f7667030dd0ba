#include "admin/adminactions.h"
#include "app/fmain.h"
#include "base/globals.h"
#include "base/startup.h"
#include "catalogue/ferdiagram.h"
#include "catalogue/fobject.h"
#include "reports/reportrun.h"
#include "components/lumemo.h"
#include "editors/ftable.h"
#include "platform/fonts.h"
#include "platform/translations.h"
#include "sqlexec/fsql.h"
#include "tools/fcomp.h"
#include "tools/fdatagen.h"
#include "tools/findexadviser.h"
#include "tools/fsqlcatch.h"
#include "tools/fsqlcrud.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    {
        QStringList arguments;
        for (int i = 1; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        const QString info = CommandLineInfo(arguments, QStringLiteral(LUMARA_VERSION));
        if (!info.isEmpty()) {
            const QByteArray text = info.toLocal8Bit();
            std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
            return 0;
        }
    }
    TakeCommandLineLogon(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumara for HiRDB"));
    QApplication::setOrganizationName(QStringLiteral("Quorvant"));
    QApplication::setApplicationVersion(QStringLiteral(LUMARA_VERSION));
    // Lets the desktop match the windows to the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.quorvant.lumara"));
    platform::installFontSubstitutions();
    platform::installQtTranslations();
    InitGlobals();
    int rc = 0;
    {
        TfrmMain main;
        InstallObjectList();
        InstallErDiagram();
        InstallTableWindow();
        InstallSqlWindows();
        InstallSqlCatchWindow();
        InstallSqlCrudWindow();
        InstallCompareWindow();
        InstallIndexAdviser();
        InstallDataGenerator();
        InstallAdminActions();
        reports::InstallReports();
        // User commands that ask for an SQL window open their text in a new one.
        SetSqlWindowOpener([](SessionWindow *list, const QString &text) {
            auto *form = TluForm::Create<TfrmSQL>(list->Window());
            frmMain()->AddChild(form);
            form->show();
            form->Editor()->setText(text);
        });
        main.show();
        rc = app.exec();
    }
    FreeGlobals();
    return rc;
}
