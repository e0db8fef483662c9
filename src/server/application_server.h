#pragma once
// The whole server in one object: the store (migrated at construction), the sessions, every
// registered handler family and the suite's own methods, served by an RpcServer.
// Used by encomenda-server, the shell's embedded server and the tests.

#include "rpc/rpc_server.h"
#include "server/disk_full.h"
#include "server/method_registry.h"
#include "server/session.h"
#include "server/store.h"
#include "server/warning_log.h"

#include <memory>
#include <string>

namespace server {

class ApplicationServer {
public:
    struct Options {
        DatabaseUrl database;
        rpc::ServerOptions rpc;  ///< TLS files, limits
        rpc::LogSink log;        ///< default: standard error; warnings at most one line a second
    };
    /// Opens and migrates the database; throws StoreError when it cannot.
    explicit ApplicationServer(Options options);
    ~ApplicationServer();  ///< stops first
    ApplicationServer(const ApplicationServer&) = delete;
    ApplicationServer& operator=(const ApplicationServer&) = delete;

    /// Serves on a thread of its own; port 0 takes a free port. Gives the bound port.
    int start(const std::string& host, int port = 0);
    /// Serves on the calling thread until stop(); false when the address cannot be bound.
    bool listen(const std::string& host, int port);
    void stop();
    int port() const;

    Store& store() { return *store_; }
    SessionManager& sessions() { return *sessions_; }
    rpc::RpcServer& rpcServer() { return *rpc_; }

private:
    Options options_;
    std::unique_ptr<WarningLog> warnings_;  ///< every line of the server goes through it
    std::unique_ptr<Store> store_;
    std::unique_ptr<SessionManager> sessions_;
    MethodRegistry registry_;
    std::unique_ptr<rpc::RpcServer> rpc_;
    DiskFullWatch diskFull_;
    void install();
    /// Runs one call's work on the store: once more after a lost connection (Store::
    /// reconnectingOnce), and a write refused for a full disk answers 503 (kDiskFull).
    void runOnStore(const std::function<void()>& work);
};

}  // namespace server
