// encomenda-server: the application server of the order screen (options in server_options.h).

#include "server/application_server.h"
#include "server/demo_data.h"
#include "server/server_options.h"

#include <QCoreApplication>

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>

namespace {

/// SIGINT and SIGTERM stop the server cleanly: they are blocked in every thread and one thread
/// waits for them, so the stop runs as ordinary code, not in a signal handler.
class StopOnSignals {
public:
    // The mask is set before the waiter starts because a thread inherits its creator's mask, and
    // sigwait needs the signals blocked. Threads that this one creates later inherit it too.
    explicit StopOnSignals(server::ApplicationServer& server) {
        sigemptyset(&signals_);
        sigaddset(&signals_, SIGINT);
        sigaddset(&signals_, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
        // The server is captured by reference and used from this second thread, so it must outlive
        // the join in the destructor.
        waiter_ = std::thread([this, &server] {
            int received = 0;
            sigwait(&signals_, &received);
            server.stop();
        });
    }
    // Wakes a waiter still in sigwait, which then calls stop() even if no outside signal came, for
    // instance after listen has failed. A waiter that has already finished stays joinable, so its
    // handle is valid until the join.
    ~StopOnSignals() {
        pthread_kill(waiter_.native_handle(), SIGTERM);
        waiter_.join();
    }

private:
    sigset_t signals_;
    std::thread waiter_;
};

}  // namespace

// Exit codes: 2 for bad options, 1 for a failed start, an exception or a refused demo load, 0 for
// help, a finished demo load or a normal stop.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    server::ServerOptions options;
    try {
        // An unset variable gives nullopt, while one set to nothing gives an empty string, so the
        // parser can tell them apart.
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
    try {
        server::ApplicationServer::Options serverOptions;
        serverOptions.database = server::DatabaseUrl::parse(options.database);
        serverOptions.rpc.tlsCertFile = options.tlsCert;
        serverOptions.rpc.tlsKeyFile = options.tlsKey;
        server::ApplicationServer server(std::move(serverOptions));
        if (options.initDemo) {
            // Tested before loading, so existing data is never mixed with demo rows; either way
            // this branch ends without listening.
            if (!server::databaseIsEmpty(server.store())) {
                std::fprintf(stderr, "O banco %s já tem dados; os dados de demonstração não foram carregados.\n",
                             server.store().url().redacted().c_str());
                return 1;
            }
            server::loadDemoData(server.store());
            std::printf("Esquema criado e dados de demonstração carregados em %s.\n", server.store().url().redacted().c_str());
            return 0;
        }
        // Declared after the server, so it is destroyed first and its thread is joined while the
        // server still exists.
        const StopOnSignals stopOnSignals(server);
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
