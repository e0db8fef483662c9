/*
 * Joins the database store, the sessions and the method table to the RPC server. The constructor
 * builds them in order of dependence and install() then registers a callback for each method. A
 * call that needs a session passes the authenticator first and its handler next; both do their
 * database work through runOnStore(), which repeats it after a lost connection and turns a full
 * disk into a 503. The callbacks capture this object, so it must outlive the RPC server it owns.
 */
#include "server/application_server.h"
#include "server/clock.h"
#include "server/remembered_calls.h"
#include "server/suite_methods.h"

#include "rpc/call_kinds.h"
#include "rpc/errors.h"

#include <cstdio>
#include <optional>

namespace server {
namespace {

// The sink used when the options give none. Each line goes out in a single fprintf, so lines from
// several worker threads do not mix.
void logToStandardError(rpc::LogLevel level, const std::string& text) {
    const char* tag = level == rpc::LogLevel::Error ? "ERRO" : level == rpc::LogLevel::Warning ? "AVISO" : "INFO";
    const std::string now = localNowText();
    std::fprintf(stderr, "%s %s %s\n", now.c_str(), tag, text.c_str());
}

}  // namespace

ApplicationServer::ApplicationServer(Options options) : options_(std::move(options)) {
    // The default must be in place before the next line moves the sink into the WarningLog. From
    // then on options_.log only forwards to that object through a raw pointer, so warnings_ must
    // outlive every copy of the function, including the one given to the RPC server.
    if (!options_.log) options_.log = logToStandardError;
    warnings_ = std::make_unique<WarningLog>(std::move(options_.log));
    options_.log = [warnings = warnings_.get()](rpc::LogLevel level, const std::string& text) { warnings->write(level, text); };
    store_ = std::make_unique<Store>(options_.database);
    store_->migrate();
    sessions_ = std::make_unique<SessionManager>(*store_);
    registry_ = MethodRegistry::withAllFamilies();
    // Must come before install(), which goes through the registry once: a method added later would
    // not be served.
    registerSuiteMethods(registry_, *sessions_);
    rpc_ = std::make_unique<rpc::RpcServer>(options_.rpc);
    install();
}

ApplicationServer::~ApplicationServer() {
    stop();
    // Destroyed explicitly, ahead of the other members, because its callbacks use the store, the
    // sessions and the log.
    rpc_.reset();
}

// The work may run twice, so it must assign its results rather than add to them. Store errors
// other than a full disk pass through unchanged.
void ApplicationServer::runOnStore(const std::function<void()>& work) {
    try {
        store_->reconnectingOnce(work, [this](const std::string& details) {
            options_.log(rpc::LogLevel::Warning, "conexão com o banco de dados perdida: " + details);
        });
    } catch (const StoreError& error) {
        if (!isDiskFull(error)) throw;
        // Noted for the health check. The store's own message goes to the log, while the caller
        // gets only the fixed text.
        diskFull_.refused();
        options_.log(rpc::LogLevel::Warning, std::string("disco do banco de dados cheio: ") + error.what());
        throw rpc::UnavailableError(kDiskFull);
    }
}

void ApplicationServer::install() {
    rpc_->setLogSink(options_.log);
    // A write refused for a full disk fails the next check, even when the check's own small
    // write still fits.
    rpc_->setHealthCheck([this] {
        // Read before the && chain: there, a failed ping would skip it and leave the refusal to a
        // later check.
        const bool refused = diskFull_.refusedSinceLastLook();
        return store_->ping() && store_->acceptsWrites() && !refused;
    });
    // Every piece of a call that reaches the database survives one lost connection.
    rpc_->setAuthenticator([this](const std::string& token) -> std::any {
        std::optional<Session> session;
        runOnStore([&] { session = sessions_->find(token); });
        if (!session) return {};
        // The Session itself is stored, not the optional, because the handlers' any_cast asks for
        // exactly that type. The empty std::any above means 401.
        return *session;
    });
    rpc_->handle("suite", "Login", [this](const rpc::CallContext& context, const rpc::Array& args) {
        rpc::Variant answer;
        runOnStore([&] { answer = suiteLogin(*sessions_, *store_, context, args); });
        return answer;
    });
    // Login therefore runs with an empty context.session and must not cast it as the registered
    // methods do.
    rpc_->exemptFromSession("suite", "Login");
    // The shell ends its session when the operator changes or the shell closes.
    rpc_->handle("suite", "Logout", [this](const rpc::CallContext& context, const rpc::Array&) {
        runOnStore([&] { sessions_->end(context.token); });
        return rpc::Variant(rpc::Array{});
    });
    // What the client's "Sobre" box names; only the engine, never where the data live.
    rpc_->handle("suite", "ServerInfo", [this](const rpc::CallContext&, const rpc::Array&) {
        return rpc::Variant(rpc::Object{{"engine", rpc::Variant(store_->engine() == Engine::Postgres ? "PostgreSQL" : "SQLite")}});
    });
    for (const auto& entry : registry_.entries()) {
        if (entry.streamed) {
            // Copied so that the callback owns its handler and does not depend on the registry
            // entry.
            const StreamedMethodHandler handler = entry.streamed;
            rpc_->handleStreamed(entry.object, entry.method,
                                 [this, handler](const rpc::CallContext& context, const rpc::Array& args,
                                                 rpc::AnswerStream& answer) {
                                     const Session& session = std::any_cast<const Session&>(context.session);
                                     const Call call{context, *store_, session};
                                     // Kept outside the work so that a second run sees it. The
                                     // first run finds it false and never calls restart(); the
                                     // second must have restart() succeed before the handler
                                     // writes again, or the client would receive two beginnings.
                                     bool again = false;
                                     runOnStore([&] {
                                         // Run again only while nothing of the answer has gone out.
                                         if (again && !answer.restart()) throw rpc::UnavailableError(kDatabaseUnavailable);
                                         again = true;
                                         handler(call, args, answer);
                                     });
                                 });
            continue;
        }
        const MethodHandler handler = entry.handler;
        // A key on any other call is not needed: a read may be made again as it is.
        const bool remembered = rpc::callKind(entry.object, entry.method) == rpc::CallKind::RememberedWrite;
        rpc_->handle(entry.object, entry.method,
                     [this, handler, remembered](const rpc::CallContext& context, const rpc::Array& args) {
                         const Session& session = std::any_cast<const Session&>(context.session);
                         const Call call{context, *store_, session};
                         // A remembered write sent without a key runs like any other call.
                         const bool keyed = remembered && !context.idempotencyKey.empty();
                         rpc::Variant answer;
                         runOnStore([&] { answer = keyed ? runRemembered(call, handler, args) : handler(call, args); });
                         return answer;
                     });
    }
}

int ApplicationServer::start(const std::string& host, int port) {
    const int bound = rpc_->start(host, port);
    // Logged after binding, so that a request for port 0 shows the real port; the database is
    // named in its redacted form.
    options_.log(rpc::LogLevel::Info, "servindo em " + host + ":" + std::to_string(bound) + " sobre " + options_.database.redacted());
    return bound;
}

bool ApplicationServer::listen(const std::string& host, int port) {
    // The port bound, which differs from the one asked for when that was 0 (any free port).
    return rpc_->listen(host, port, [&](int bound) {
        // Logged from the callback because listen() returns only once serving has ended. That also
        // keeps the captured references valid.
        options_.log(rpc::LogLevel::Info, "servindo em " + host + ":" + std::to_string(bound) + " sobre " + options_.database.redacted());
    });
}

void ApplicationServer::stop() {
    if (rpc_) rpc_->stop();
}

int ApplicationServer::port() const { return rpc_->port(); }

}  // namespace server
