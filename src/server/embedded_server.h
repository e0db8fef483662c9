#pragma once
// The application server inside the shell's process: a SQLite file (given, or the default one
// in the user's data folder), seeded with the demo data when it is new, served on a loopback
// port that the operating system chooses.

#include <memory>
#include <string>

namespace server {

class ApplicationServer;

class EmbeddedServer {
public:
    /// Empty path: "orders.sqlite" in the user's data folder (created when missing).
    explicit EmbeddedServer(std::string sqlitePath = {});
    ~EmbeddedServer();
    EmbeddedServer(const EmbeddedServer&) = delete;
    EmbeddedServer& operator=(const EmbeddedServer&) = delete;

    /// Opens (and seeds) the database and serves on 127.0.0.1; gives the port. Throws
    /// std::runtime_error with a Portuguese message when the database cannot be opened.
    int start();
    void stop();
    bool running() const;
    int port() const;
    std::string host() const { return "127.0.0.1"; }
    const std::string& databasePath() const { return path_; }

private:
    std::string path_;
    std::unique_ptr<ApplicationServer> server_;
};

}  // namespace server
