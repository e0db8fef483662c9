// encomenda-server: the application server of the order screen (options in server_options.h).

#include "rpc/process_memory.h"
#include "server/application_server.h"
#include "server/demo_data.h"
#include "server/init_db.h"
#include "server/password_input.h"
#include "server/server_options.h"
#include "server/session.h"

#include <QCoreApplication>

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <thread>

namespace {

/// SIGINT and SIGTERM stop a serving server cleanly. They are blocked before the server starts
/// any thread, since each thread inherits the mask of the thread that starts it and a signal goes
/// to any thread that does not block it, whose default action ends the process at once.
sigset_t blockStopSignals() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    return stopSignals;
}

/// One thread waits for the stop signals, so the stop runs as ordinary code, not in a signal
/// handler.
class StopOnSignals {
public:
    StopOnSignals(server::ApplicationServer& server, const sigset_t& stopSignals) : signals_(stopSignals) {
        waiter_ = std::thread([this, &server] {
            int received = 0;
            sigwait(&signals_, &received);
            server.stop();
        });
    }
    ~StopOnSignals() {
        pthread_kill(waiter_.native_handle(), SIGTERM);
        waiter_.join();
    }

private:
    sigset_t signals_;
    std::thread waiter_;
};

/// The database URL of the options, with the password of --db-password-file.
server::DatabaseUrl databaseUrl(const server::ServerOptions& options) {
    server::DatabaseUrl url = server::DatabaseUrl::parse(options.database);
    if (options.databasePasswordFile.empty()) return url;
    if (url.engine != server::Engine::Postgres)
        throw std::invalid_argument("--db-password-file só vale para o PostgreSQL.");
    if (!url.password.empty())
        throw std::invalid_argument("A URL do banco já tem senha; tire-a da URL ou não use --db-password-file.");
    url.password = server::readPasswordFile(options.databasePasswordFile);
    if (url.password.empty())
        throw std::invalid_argument("O arquivo de senha do banco " + options.databasePasswordFile + " está vazio.");
    return url;
}

/// --init-db: refuses a database with operators before asking for any password.
int runInitDb(server::Store& store, const server::ServerOptions& options) {
    server::InitialAdministrator administrator;
    administrator.code = options.adminCode;
    administrator.name = options.adminName;
    administrator.companyName = options.companyName;
    administrator.branchName = options.branchName;
    server::checkInitialAdministrator(administrator);
    server::requireNoOperators(store);
    administrator.password = options.adminPasswordFile.empty()
                                 ? server::askNewPassword("Senha do administrador " + administrator.code)
                                 : server::readPasswordFile(options.adminPasswordFile);
    server::initializeDatabase(store, administrator);
    std::printf("Esquema criado em %s, com o administrador %s (%s) na filial %s da empresa %s.\n",
                store.url().redacted().c_str(), server::padOperatorCode(administrator.code).c_str(),
                administrator.name.c_str(), server::kInitialBranch, server::kInitialCompany);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    rpc::limitAllocatorArenas();
    QCoreApplication application(argc, argv);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    server::ServerOptions options;
    try {
        options = server::parseServerOptions(arguments, [](const char* name) -> std::optional<std::string> {
            if (const char* value = std::getenv(name)) return std::string(value);
            return std::nullopt;
        });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n\n%s", error.what(), server::serverUsage().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(server::serverUsage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts("encomenda-server " ENCOMENDA_VERSION);
        return 0;
    }
    // --init-db and --init-demo stay interruptible (at the password prompt, say).
    const bool serving = !options.initDb && !options.initDemo;
    const sigset_t stopSignals = serving ? blockStopSignals() : sigset_t{};
    try {
        server::ApplicationServer::Options serverOptions;
        serverOptions.database = databaseUrl(options);
        serverOptions.rpc.tlsCertFile = options.tlsCert;
        serverOptions.rpc.tlsKeyFile = options.tlsKey;
        server::ApplicationServer server(std::move(serverOptions));
        if (options.initDb) return runInitDb(server.store(), options);
        if (options.initDemo) {
            if (!server::databaseIsEmpty(server.store())) {
                std::fprintf(stderr, "O banco %s já tem dados; os dados de demonstração não foram carregados.\n",
                             server.store().url().redacted().c_str());
                return 1;
            }
            server::loadDemoData(server.store());
            std::printf("Esquema criado e dados de demonstração carregados em %s.\n", server.store().url().redacted().c_str());
            return 0;
        }
        const StopOnSignals stopOnSignals(server, stopSignals);
        const bool served = server.listen(options.listenHost, options.listenPort);
        if (!served) {
            std::fprintf(stderr, "Não foi possível escutar em %s:%d.\n", options.listenHost.c_str(), options.listenPort);
            return 1;
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
