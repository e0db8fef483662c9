/*
 * Runs the application server within the calling process: start opens the database, seeds it while
 * it holds no branch and listens on a loopback port, and stop takes it down again. The server_
 * pointer is the running state, so a second start just returns the current port.
 */
#include "server/embedded_server.h"

#include "server/application_server.h"
#include "server/demo_data.h"
#include "server/server_options.h"

#include <stdexcept>

namespace server {

EmbeddedServer::EmbeddedServer(std::string sqlitePath)
    : path_(sqlitePath.empty() ? defaultDatabasePath() : std::move(sqlitePath)) {}

EmbeddedServer::~EmbeddedServer() { stop(); }

int EmbeddedServer::start() {
    if (server_) return server_->port();
    try {
        ApplicationServer::Options options;
        options.database = DatabaseUrl::parse("sqlite:" + path_);
        auto server = std::make_unique<ApplicationServer>(std::move(options));
        if (databaseIsEmpty(server->store())) loadDemoData(server->store());
        server->start("127.0.0.1", 0);
        // Kept only once seeding and listening have succeeded, so a throw leaves server_ null and
        // start can be called again.
        server_ = std::move(server);
    } catch (const std::exception& error) {
        throw std::runtime_error("Não foi possível iniciar o servidor de aplicação sobre " + path_ + ": " + error.what());
    }
    return server_->port();
}

void EmbeddedServer::stop() {
    if (!server_) return;
    server_->stop();
    server_.reset();
}

bool EmbeddedServer::running() const { return server_ != nullptr; }

int EmbeddedServer::port() const { return server_ ? server_->port() : 0; }

}  // namespace server
