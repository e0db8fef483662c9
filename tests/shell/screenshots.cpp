// Screenshots of the shell for people to look at: the login dialog, then the main window with
// the new-client screen (a base screen) over a demo order, and the order screen when its module
// is built. Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x800x24" build/tests/shell/shell-screenshots [FOLDER]
// FOLDER defaults to <temp>/encomenda-screenshots.

#include "demo_server.h"

#include "host/controls/datasource.h"
#include "host/error_path.h"
#include "host/host_services.h"
#include "host/net_connection.h"
#include "host/screen_modules.h"
#include "shell/login_dialog.h"
#include "shell/main_window.h"
#include "shell/server_link.h"

#include "data/record_set.h"

#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// Grabs the widget alone, not the whole screen, and writes it to path. It waits up to 5000 ms for
// the window to be exposed; if that fails it returns false without printing a line, while a failed
// write prints FAILED.
bool save(QWidget& widget, const QString& path)
{
    QApplication::setActiveWindow(widget.window());
    if (!QTest::qWaitForWindowExposed(widget.window(), 5000))
        return false;
    // Pending layout and paint events run first, so the picture shows the latest state, such as
    // text set just before the call.
    QCoreApplication::processEvents();
    const bool saved = widget.grab().save(path);
    std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(path));
    return saved;
}

}  // namespace

int main(int argc, char** argv)
{
    host::Application app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::temp().filePath(QStringLiteral("encomenda-screenshots"));
    QDir().mkpath(out);

    host::HostServices services;
    host::ScreenModules modules(services, {QStringLiteral(TEST_MODULES_DIR)});
    modules.installLoader();
    shell::ServerLink link(services);

    // Settings in a temporary folder keep the run away from the user's own, and let the server and
    // operator be filled in before the dialog is built.
    QTemporaryDir settingsFolder;
    QSettings settings(settingsFolder.filePath(QStringLiteral("encomenda.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("login/servidor"), testing_support::demoServerAddress());
    settings.setValue(QStringLiteral("login/operador"), testing_support::demoOperator);
    shell::LoginDialog login(link, settings);
    login.show();
    login.findChild<QLineEdit*>(QStringLiteral("edtSenha"))->setText(testing_support::demoPassword);
    bool ok = save(login, out + QStringLiteral("/login.png"));
    // Everything below needs the session: the link and the NetConnection share the same services
    // object, so without a login there is nothing more to photograph.
    if (!login.tryLogin())
        return 1;

    shell::MainWindow window(services, modules, link, settings);
    services.setMainWindow(&window);
    window.show();

    // The demo order 0001/0000000002/00 was taken for a client not registered yet.
    host::NetConnection net(services, QStringLiteral("ORE00105.rdmNovoCliente"));
    // The answer is an array holding the client's record set at 0 and the persons' at 1. The three
    // arguments are the parts of the order's key and are passed again when the screen opens.
    const rpc::Variant saved = net.callChecked(QStringLiteral("GetNovoCliente"), {"0001", "0000000002", "00"});
    data::RecordSet client("cdsEndeNovoClie");
    data::RecordSet persons("cdsInteclieOrev");
    client.setData(saved.asArray().at(0).asPacket());
    persons.setData(saved.asArray().at(1).asPacket());
    // Both sources point at record sets local to main(), and the screen receives references to the
    // sources, so all four must live until the screen is closed.
    host::DataSource clientSource(&client);
    host::DataSource personsSource(&persons);
    QWidget* screen = modules.module(QStringLiteral("ORE00105"))
                          .open(services, {QStringLiteral("Encomenda"), QStringLiteral("0001"),
                                           QStringLiteral("0000000002"), QStringLiteral("00"), true,
                                           host::moduleRef(&clientSource), host::moduleRef(&personsSource)});
    window.placeWindow(screen);
    // save() stands left of && so that this picture is taken even when an earlier one failed; the
    // earlier failure still stays in ok.
    ok = save(window, out + QStringLiteral("/base-screen.png")) && ok;

    // find() gives null when the module is not there; the picture is then skipped and the exit
    // code is unaffected.
    if (const host::ScreenModules::Info* orders = modules.find(QStringLiteral("ORE00200"))) {
        window.workspace()->closeAllSubWindows();
        window.openScreen(orders->code);
        ok = save(window, out + QStringLiteral("/order-screen.png")) && ok;
    }
    // The screens come from the modules, so they are closed before the modules are unloaded.
    window.workspace()->closeAllSubWindows();
    modules.unloadAll();
    return ok ? 0 : 1;
}
