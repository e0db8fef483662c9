/*
 * Keeps one embedded server running for the whole test program, started by the first call to
 * demo() and stopped when its static instance is destroyed at exit.
 */
#include "demo_server.h"

#include "host/host_services.h"
#include "server/embedded_server.h"
#include "shell/server_link.h"

#include <QTemporaryDir>

#include <memory>

namespace testing_support {

namespace {

struct DemoServer {
    // Declared before the server so that it is destroyed after it: the database's folder outlives
    // the server.
    QTemporaryDir folder;
    std::unique_ptr<server::EmbeddedServer> server;

    DemoServer()
    {
        server = std::make_unique<server::EmbeddedServer>(folder.filePath(QStringLiteral("demo.sqlite")).toStdString());
        server->start();
    }
    ~DemoServer() { server->stop(); }
};

DemoServer& demo()
{
    static DemoServer instance;
    return instance;
}

}  // namespace

QString demoServerAddress()
{
    return QStringLiteral("127.0.0.1:%1").arg(demo().server->port());
}

void logInAsAdministrator(host::HostServices& services)
{
    shell::ServerLink link(services);
    link.connectTo(demoServerAddress());
    link.login(demoOperator, demoPassword);
}

}  // namespace testing_support
