#include "rpc/rpc_server.h"

#include "rpc/errors.h"

#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <map>
#include <set>
#include <thread>

namespace rpc {

namespace {

constexpr std::string_view internalFault = "Erro interno do servidor de aplicação.";
constexpr std::string_view noSession = "Sessão inválida ou expirada: entre novamente no sistema.";

std::string bearerToken(const httplib::Request& request)
{
    const auto header = request.get_header_value("Authorization");
    constexpr std::string_view scheme = "Bearer ";
    if (header.size() <= scheme.size() || header.compare(0, scheme.size(), scheme) != 0)
        return {};
    return header.substr(scheme.size());
}

}  // namespace

struct RpcServer::Impl {
    ServerOptions options;
    std::map<std::pair<std::string, std::string>, Handler> handlers;
    std::set<std::pair<std::string, std::string>> exempt;
    Authenticator authenticator;
    std::function<bool()> healthCheck;
    LogSink log;
    std::unique_ptr<httplib::Server> http;
    std::thread thread;
    std::atomic<int> port{0};
    std::atomic<bool> listenEnded{false};

    void write(LogLevel level, const std::string& text) const
    {
        if (log)
            log(level, text);
    }

    static Reply failure(int status, std::string_view message, Encoding encoding)
    {
        return {status, encodeAnswer(Answer::failure(std::string(message), status), encoding)};
    }

    /// The one place where outcomes become HTTP statuses.
    Reply run(CallContext& context, std::string_view body) const
    {
        const auto encoding = context.encoding;
        const auto name = context.object + "." + context.method;
        Variant result;
        try {
            const auto key = std::make_pair(context.object, context.method);
            if (!exempt.count(key)) {
                if (context.token.empty() || !authenticator)
                    return failure(401, noSession, encoding);
                context.session = authenticator(context.token);
                if (!context.session.has_value())
                    return failure(401, noSession, encoding);
            }
            const auto handler = handlers.find(key);
            if (handler == handlers.end())
                return failure(404, "Método desconhecido: " + name + ".", encoding);
            const auto args = decode(body, encoding, options.limits);
            if (args.kind() != VariantKind::Array)
                return failure(400, "Dados inválidos: o corpo deve ser a lista de argumentos.", encoding);
            result = handler->second(context, args.asArray());
        } catch (const BusinessError& error) {
            return failure(200, error.what(), encoding);
        } catch (const ArgumentError& error) {
            return failure(400, error.what(), encoding);
        } catch (const CodecError& error) {
            return failure(400, error.what(), encoding);
        } catch (const SessionError& error) {
            return failure(401, error.what(), encoding);
        } catch (const std::exception& error) {
            return fault(name, error.what(), encoding);
        } catch (...) {
            return fault(name, "exceção desconhecida", encoding);
        }
        try {
            return {200, encodeAnswer(Answer::success(std::move(result)), encoding)};
        } catch (const std::exception& error) {
            return fault(name, std::string("resposta não codificável: ") + error.what(), encoding);
        }
    }

    Reply fault(const std::string& name, const std::string& details, Encoding encoding) const
    {
        write(LogLevel::Error, name + ": " + details);
        return failure(500, internalFault, encoding);
    }

    void serve(const httplib::Request& request, httplib::Response& response) const
    {
        const auto type = request.get_header_value("Content-Type");
        const auto encoding = encodingOfContentType(type);
        Reply reply;
        Encoding answerEncoding = encoding.value_or(Encoding::Json);
        if (!encoding) {
            reply = failure(400, "Dados inválidos: tipo de conteúdo \"" + type
                                     + "\" não suportado (use application/msgpack ou application/json).",
                            answerEncoding);
        } else {
            CallContext context;
            context.object = request.matches[1];
            context.method = request.matches[2];
            context.token = bearerToken(request);
            context.remoteAddress = request.remote_addr;
            context.remotePort = request.remote_port;
            context.encoding = *encoding;
            reply = run(context, request.body);
        }
        response.status = reply.status;
        response.set_content(std::move(reply.body), std::string(contentType(answerEncoding)));
    }
};

RpcServer::RpcServer(ServerOptions options) : impl_(std::make_unique<Impl>())
{
    impl_->options = std::move(options);
    const auto& o = impl_->options;
    if (!o.tlsCertFile.empty() || !o.tlsKeyFile.empty()) {
        auto tls = std::make_unique<httplib::SSLServer>(o.tlsCertFile.c_str(), o.tlsKeyFile.c_str());
        if (!tls->is_valid())
            throw TransportError("Não foi possível carregar o certificado " + o.tlsCertFile + " e a chave "
                                 + o.tlsKeyFile + ".");
        impl_->http = std::move(tls);
    } else {
        impl_->http = std::make_unique<httplib::Server>();
    }
    auto& http = *impl_->http;
    http.set_payload_max_length(o.maxBodyBytes);
    http.set_keep_alive_max_count(o.keepAliveMaxCount);
    http.set_keep_alive_timeout(o.keepAliveTimeout.count());
    http.set_read_timeout(o.readTimeout);
    http.set_write_timeout(o.writeTimeout);
    http.set_tcp_nodelay(true);
    // httplib's default adds SO_REUSEPORT, which lets a second server bind the same port and
    // silently take half of the calls: keep only SO_REUSEADDR, so that a busy port fails start().
    http.set_socket_options([](socket_t socket) {
        int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    if (o.threadCount > 0)
        http.new_task_queue = [count = o.threadCount] { return new httplib::ThreadPool(count); };

    auto* impl = impl_.get();
    http.Post(R"(/rpc/([^/]+)/([^/]+))", [impl](const httplib::Request& request, httplib::Response& response) {
        impl->serve(request, response);
    });
    http.Get("/health", [impl](const httplib::Request&, httplib::Response& response) {
        bool healthy = false;
        try {
            healthy = !impl->healthCheck || impl->healthCheck();
        } catch (const std::exception& error) {
            impl->write(LogLevel::Error, std::string("health: ") + error.what());
        } catch (...) {
            impl->write(LogLevel::Error, "health: exceção desconhecida");
        }
        response.status = healthy ? 200 : 503;
        response.set_content(healthy ? "ok\n" : "unavailable\n", "text/plain");
    });
    // Statuses that httplib itself produces (unknown path, body too large) get an answer body too.
    http.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request& request, httplib::Response& response) {
        if (!response.body.empty())
            return httplib::Server::HandlerResponse::Unhandled;
        const auto message = response.status == 413
                                 ? std::string("Dados inválidos: corpo da requisição grande demais.")
                                 : "Recurso desconhecido: " + request.method + " " + request.path + ".";
        response.set_content(encodeAnswer(Answer::failure(message, response.status), Encoding::Json),
                             std::string(contentType(Encoding::Json)));
        return httplib::Server::HandlerResponse::Handled;
    }));
}

RpcServer::~RpcServer()
{
    stop();
}

void RpcServer::handle(std::string object, std::string method, Handler handler)
{
    impl_->handlers[{std::move(object), std::move(method)}] = std::move(handler);
}

void RpcServer::exemptFromSession(std::string object, std::string method)
{
    impl_->exempt.emplace(std::move(object), std::move(method));
}

void RpcServer::setAuthenticator(Authenticator authenticator) { impl_->authenticator = std::move(authenticator); }
void RpcServer::setHealthCheck(std::function<bool()> check) { impl_->healthCheck = std::move(check); }
void RpcServer::setLogSink(LogSink sink) { impl_->log = std::move(sink); }

int RpcServer::start(const std::string& host, int port)
{
    if (impl_->thread.joinable())
        throw TransportError("O servidor de aplicação já está em execução.");
    auto& http = *impl_->http;
    const int bound = port == 0 ? http.bind_to_any_port(host) : (http.bind_to_port(host, port) ? port : -1);
    if (bound <= 0)
        throw TransportError("Não foi possível escutar em " + host + ":" + std::to_string(port) + ".");
    impl_->port = bound;
    impl_->listenEnded = false;
    impl_->thread = std::thread([impl = impl_.get()] {
        impl->http->listen_after_bind();
        impl->listenEnded = true;
    });
    // stop() only reaches a server that runs: wait until the loop has begun.
    while (!http.is_running() && !impl_->listenEnded)
        std::this_thread::yield();
    return bound;
}

bool RpcServer::listen(const std::string& host, int port)
{
    auto& http = *impl_->http;
    if (!http.bind_to_port(host, port))
        return false;
    impl_->port = port;
    return http.listen_after_bind();
}

void RpcServer::stop()
{
    impl_->http->stop();
    if (impl_->thread.joinable())
        impl_->thread.join();
}

bool RpcServer::running() const { return impl_->http->is_running(); }
int RpcServer::port() const { return impl_->port; }

RpcServer::Reply RpcServer::dispatch(CallContext context, std::string_view body) const
{
    return impl_->run(context, body);
}

}  // namespace rpc
