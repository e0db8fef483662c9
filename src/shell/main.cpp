// encomenda: the host shell. Logs in (against the typed server, or an application server started
// inside this process over the demo database), then opens the MDI main window with the screens.
//
//   encomenda [--banco ARQUIVO.sqlite] [--tela CODIGO] [--telas] [--version]
// --banco chooses the SQLite file of the embedded server (default: the user's data folder);
// --tela the screen opened after the login (default the order screen ORE00200; "" for none);
// --telas loads every screen module found, lists them and exits (checks an installation);
// --version prints the version and exits, with or without a display.

#include "host/error_path.h"
#include "host/host_services.h"
#include "host/screen_modules.h"
#include "rpc/process_memory.h"
#include "shell/graphical_session.h"
#include "shell/login_dialog.h"
#include "shell/main_window.h"
#include "shell/qt_translations.h"
#include "shell/server_link.h"

#include <QCommandLineParser>
#include <QDir>
#include <QLocale>
#include <QSettings>
#include <QTextStream>

#include <cstdio>
#include <cstring>

namespace {

/// Loads each module found and writes "CODE<tab>caption<tab>file" on standard output, or the
/// loader's message on standard error; fails when one does not load or none is found.
int listModules(host::ScreenModules& modules)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    int failed = 0;
    for (const host::ScreenModules::Info& info : modules.available()) {
        try {
            modules.module(info.code);
            out << info.code << '\t' << info.caption << '\t' << info.file << Qt::endl;
        } catch (const host::AbortError& error) {
            err << error.text() << Qt::endl;
            ++failed;
        }
    }
    if (modules.available().empty())
        err << QStringLiteral("Nenhuma tela encontrada.") << Qt::endl;
    modules.unloadAll();
    return failed || modules.available().empty() ? 1 : 0;
}

/// --version is answered before the application object exists, since that needs a display.
bool asksForVersion(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0)
            return true;
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (asksForVersion(argc, argv)) {
        std::puts("encomenda " ENCOMENDA_VERSION);
        return 0;
    }
    rpc::limitAllocatorArenas();
    shell::provideRuntimeFolder();
    const std::unique_ptr<host::Application> application = shell::startApplication(argc, argv);
    host::Application& app = *application;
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
    const QCommandLineOption listScreens(QStringLiteral("telas"),
                                         QStringLiteral("Carrega e lista as telas encontradas, e termina."));
    options.addOption(listScreens);
    options.addOption(QCommandLineOption(QStringLiteral("version"), QStringLiteral("Mostra a versão e termina.")));
    options.process(app);

    host::HostServices services;
    // The build tree's modules only for the shell in its build folder: an installed shell must
    // never pick up the modules of a build that happens to be on the same machine.
    const bool inBuildTree = QDir(QCoreApplication::applicationDirPath()) == QDir(QStringLiteral(ENCOMENDA_BUILD_DIR));
    host::ScreenModules modules(services, host::ScreenModules::defaultSearchFolders(
                                              QStringLiteral(ENCOMENDA_INSTALLED_MODULES),
                                              inBuildTree ? QStringLiteral(ENCOMENDA_BUILD_MODULES) : QString()));
    if (options.isSet(listScreens))
        return listModules(modules);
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
    link.logout(link.session());
    return result;
}
