// encomenda: the host shell. Logs in (against the typed server, or an application server started
// inside this process over the demo database), then opens the MDI main window with the screens.
//
//   encomenda [--banco ARQUIVO.sqlite] [--tela CODIGO]
// --banco chooses the SQLite file of the embedded server (default: the user's data folder);
// --tela the screen opened after the login (default the order screen ORE00200; "" for none).

#include "host/error_path.h"
#include "host/host_services.h"
#include "host/screen_modules.h"
#include "shell/login_dialog.h"
#include "shell/main_window.h"
#include "shell/qt_translations.h"
#include "shell/server_link.h"

#include <QCommandLineParser>
#include <QLocale>
#include <QSettings>

int main(int argc, char** argv)
{
    host::Application app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("encomenda"));
    QCoreApplication::setApplicationName(QStringLiteral("encomenda"));
    shell::installQtTranslations(app, QLocale::system());

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Encomenda - pedidos de produção e eventos"));
    options.addHelpOption();
    const QCommandLineOption database(QStringLiteral("banco"),
                                      QStringLiteral("Arquivo SQLite do servidor local de demonstração."),
                                      QStringLiteral("arquivo"));
    options.addOption(database);
    const QCommandLineOption firstScreen(QStringLiteral("tela"),
                                         QStringLiteral("Tela aberta após o login (padrão ORE00200; vazio: nenhuma)."),
                                         QStringLiteral("codigo"), QStringLiteral("ORE00200"));
    options.addOption(firstScreen);
    options.process(app);

    host::HostServices services;
    host::ScreenModules modules(services, host::ScreenModules::defaultSearchFolders(QStringLiteral(ENCOMENDA_BUILD_MODULES)));
    modules.installLoader();
    shell::ServerLink link(services, options.value(database));

    QSettings settings;
    shell::LoginDialog login(link, settings);
    if (host::DialogHook::exec(login) != QDialog::Accepted)
        return 0;

    shell::MainWindow window(services, modules, link, settings);
    services.setMainWindow(&window);
    window.show();
    if (const QString code = options.value(firstScreen); !code.isEmpty())
        QMetaObject::invokeMethod(&window, [&window, code] { window.openScreen(code); }, Qt::QueuedConnection);
    const int result = app.exec();
    modules.unloadAll();
    return result;
}
