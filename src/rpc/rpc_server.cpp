/*
 * Turns HTTP requests into handler calls and their outcomes into answers. HttpServer asks admit()
 * about a request's head, to learn how much body may be read, and then passes the whole request to
 * handle(), which builds a CallContext and leaves the rest to run(). There the session is checked,
 * the handler looked up, the arguments decoded and exceptions mapped to statuses. dispatch()
 * enters at run() directly, without HTTP. Handlers, authenticator and sinks are read without a
 * lock, so they must be set before start() or listen().
 */
#include "rpc/rpc_server.h"

#include "rpc/errors.h"
#include "rpc/http_server.h"
#include "rpc/process_memory.h"

#include <map>
#include <set>
#include <thread>

namespace rpc {

namespace {

constexpr std::string_view internalFault = "Erro interno do servidor de aplicação.";
constexpr std::string_view noSession = "Sessão inválida ou expirada: entre novamente no sistema.";

std::string bearerToken(const HttpRequestHead& head)
{
    const std::string* header = head.header("authorization");
    constexpr std::string_view scheme = "Bearer ";
    // A header with nothing after the scheme counts as no token, so callers need only test for an
    // empty string.
    if (!header || header->size() <= scheme.size() || header->compare(0, scheme.size(), scheme) != 0)
        return {};
    return header->substr(scheme.size());
}

/// Object and method of "/rpc/<object>/<method>"; false for any other path.
bool rpcPath(std::string_view path, std::string& object, std::string& method)
{
    constexpr std::string_view prefix = "/rpc/";
    if (path.substr(0, prefix.size()) != prefix)
        return false;
    path.remove_prefix(prefix.size());
    const auto slash = path.find('/');
    // "/rpc/orders/list" gives orders and list; "/rpc//list", "/rpc/orders/" and
    // "/rpc/orders/list/x" are refused. The outputs are touched only on success.
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == path.size() ||
        path.find('/', slash + 1) != std::string_view::npos)
        return false;
    object = std::string(path.substr(0, slash));
    method = std::string(path.substr(slash + 1));
    return true;
}

Encoding answerEncodingOf(const HttpRequestHead& head)
{
    // Refusals may be due before the content type has been judged, so a missing or unknown one
    // falls back to JSON here. handle() is stricter and refuses it.
    const std::string* type = head.header("content-type");
    return type ? encodingOfContentType(*type).value_or(Encoding::Json) : Encoding::Json;
}

}  // namespace

DecodeBudget& processDecodeBudget()
{
    // 256 MiB, shared by all servers in the process whose options name no budget of their own. The
    // static is built on first use, which the language makes safe from several threads.
    static DecodeBudget budget(std::size_t{256} << 20);
    return budget;
}

struct RpcServer::Impl {
    ServerOptions options;
    std::map<std::pair<std::string, std::string>, Handler> handlers;
    std::map<std::pair<std::string, std::string>, StreamHandler> streamHandlers;
    std::set<std::pair<std::string, std::string>> exempt;
    Authenticator authenticator;
    std::function<bool()> healthCheck;
    LogSink log;
    // The server's callbacks hold a plain pointer to this Impl. Declared after the tables they
    // read, it is destroyed before them.
    std::unique_ptr<HttpServer> http;
    std::thread thread;
    int port = 0;

    void write(LogLevel level, const std::string& text) const
    {
        if (log)
            log(level, text);
    }

    static Reply failure(int status, std::string_view message, Encoding encoding)
    {
        return {status, encodeAnswer(Answer::failure(std::string(message), status), encoding)};
    }

    /// The one place where outcomes become HTTP statuses. A streamed handler's pieces go to
    /// `sink` as they are encoded (none: the answer is gathered whole).
    Reply run(CallContext& context, std::string_view body, const AnswerStream::Sink& sink = {}) const
    {
        const auto encoding = context.encoding;
        const auto name = context.object + "." + context.method;
        // Lives outside the try block so that the catch blocks can still ask whether a piece has
        // gone.
        std::unique_ptr<AnswerStream> stream;
        // Once a piece of a streamed answer has gone, an error can only cut its body short.
        const auto answerFailure = [&](int status, std::string_view message) {
            // The status line has left with the first piece, so no other status can follow. This
            // throw comes from inside a catch block, where the sibling blocks don't apply, and so
            // it leaves run() for the caller to end the connection's answer.
            if (stream && stream->committed()) {
                write(LogLevel::Error, name + ": resposta interrompida: " + std::string(message));
                throw TransportError("Resposta interrompida.");
            }
            return failure(status, message, encoding);
        };
        Variant result;
        try {
            const auto key = std::make_pair(context.object, context.method);
            // The session comes before the lookup: without one, an unknown method gets 401 and not
            // 404, and no arguments are decoded. An exempt call skips the authenticator, and its
            // context.session stays as it came.
            if (!exempt.count(key)) {
                if (context.token.empty() || !authenticator)
                    return failure(401, noSession, encoding);
                context.session = authenticator(context.token);
                if (!context.session.has_value())
                    return failure(401, noSession, encoding);
            }
            const auto handler = handlers.find(key);
            const auto streamed = streamHandlers.find(key);
            if (handler == handlers.end() && streamed == streamHandlers.end())
                return failure(404, "Método desconhecido: " + name + ".", encoding);
            // Held while the arguments live: until the handler has answered.
            DecodeLease lease(options.decodeBudget ? options.decodeBudget : &processDecodeBudget());
            // Declared after the lease and so destroyed before it: the budget is given back only
            // once the arguments are gone.
            const Array args = decodeArguments(body, encoding, options.limits, options.maxArguments, lease);
            // A name registered in both tables is served by the streamed handler.
            if (streamed != streamHandlers.end()) {
                stream = std::make_unique<AnswerStream>(encoding, sink);
                streamed->second(context, args, *stream);
                // A streamed answer is a large one: what it took is free now, and goes back.
                releaseFreeMemory();
                return {200, stream->finish()};
            }
            result = handler->second(context, args);
        } catch (const BusinessError& error) {
            // A business error is a regular outcome of the call: HTTP 200, with the failure inside
            // the encoded answer.
            return answerFailure(200, error.what());
        } catch (const ArgumentError& error) {
            return answerFailure(400, error.what());
        } catch (const TooLargeError& error) {
            return answerFailure(413, error.what());
        } catch (const CodecError& error) {
            return answerFailure(400, error.what());
        } catch (const SessionError& error) {
            return answerFailure(401, error.what());
        } catch (const UnavailableError& error) {
            // Logged as well as answered, since it tells of the server's state and not of a
            // mistake in the call.
            write(LogLevel::Warning, name + ": " + error.what());
            return answerFailure(503, error.what());
        } catch (const std::exception& error) {
            if (stream && stream->committed())
                return answerFailure(500, error.what());
            // An unforeseen exception's text goes to the log only; the client gets the general
            // message. The committed case above must come first, because fault() would build a
            // reply that can no longer be sent.
            return fault(name, error.what(), encoding);
        } catch (...) {
            if (stream && stream->committed())
                return answerFailure(500, "exceção desconhecida");
            return fault(name, "exceção desconhecida", encoding);
        }
        // Encoding has its own try block, so a result that can't be encoded is logged as such and
        // answered with 500, apart from errors raised by the handler.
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

    static HttpResponse response(Reply reply, Encoding encoding)
    {
        return {reply.status, std::string(contentType(encoding)), std::move(reply.body)};
    }

    static HttpResponse refusal(int status, std::string_view message, Encoding encoding)
    {
        return response(failure(status, message, encoding), encoding);
    }

    /// What may be read of a request: nothing before its path is known, a small body before
    /// its session is, and the full limit only for a session that exists.
    HttpAdmission admit(const HttpRequest& request) const
    {
        // The answer holds a body limit, an immediate refusal if there is one, and a check to run
        // before a large body is read.
        const auto& head = request.head;
        if (head.method == "GET" && head.path == "/health")
            return {};
        std::string object, method;
        if (head.method != "POST" || !rpcPath(head.path, object, method))
            return {0, refusal(404, "Recurso desconhecido: " + head.method + " " + head.path + ".", Encoding::Json), {}};
        const auto encoding = answerEncodingOf(head);
        // The smaller of the two, so that a maxBodyBytes set below the anonymous limit still
        // holds.
        const std::size_t anonymous = std::min(options.maxAnonymousBodyBytes, options.maxBodyBytes);
        if (exempt.count({object, method}))
            return {anonymous, std::nullopt, {}};
        const std::string token = bearerToken(head);
        if (token.empty() || !authenticator)
            return {0, refusal(401, noSession, encoding), {}};
        // A small announced body is let in without asking the authenticator, as run() will ask it
        // anyway. With an anonymous limit of 1000 bytes, a Content-Length of 800 passes here;
        // 5000, or no announced length, takes the check below.
        if (head.contentLength && *head.contentLength <= anonymous)
            return {anonymous, std::nullopt, {}};
        // The check runs after admit() has returned, so it holds copies of the token and encoding.
        // Its own exceptions become refusals here, because run() and its mapping are not reached
        // yet.
        return {options.maxBodyBytes, std::nullopt, [this, token, encoding]() -> std::optional<HttpResponse> {
                    try {
                        if (authenticator(token).has_value())
                            return std::nullopt;
                        return refusal(401, noSession, encoding);
                    } catch (const SessionError& error) {
                        return refusal(401, error.what(), encoding);
                    } catch (const UnavailableError& error) {
                        return refusal(503, error.what(), encoding);
                    } catch (const std::exception& error) {
                        return response(fault("sessão", error.what(), encoding), encoding);
                    }
                }};
    }

    HttpResponse handle(HttpRequest& request, HttpBodyWriter& body) const
    {
        // The only GET that admit() lets through is /health, so the path needs no second look.
        if (request.head.method == "GET")
            return health();
        const std::string* type = request.head.header("content-type");
        const auto encoding = encodingOfContentType(type ? *type : std::string());
        if (!encoding)
            return refusal(400, "Dados inválidos: tipo de conteúdo \"" + (type ? *type : std::string())
                                    + "\" não suportado (use application/msgpack ou application/json).",
                           Encoding::Json);
        CallContext context;
        // The result can be ignored: admit() has already refused any path that doesn't split into
        // object and method.
        rpcPath(request.head.path, context.object, context.method);
        context.token = bearerToken(request.head);
        if (const std::string* key = request.head.header("idempotency-key"))
            context.idempotencyKey = *key;
        context.remoteAddress = request.remoteAddress;
        context.remotePort = request.remotePort;
        context.encoding = *encoding;
        const std::string answerType(contentType(*encoding));
        // Pieces of a streamed answer go straight to the connection, with status 200 fixed by the
        // first one. The reply returned by run() carries what finish() gives at the end, or the
        // whole answer of a plain handler.
        auto answer = response(run(context, request.body,
                                   [&body, &answerType](std::string piece) { body.write(200, answerType, std::move(piece)); }),
                               *encoding);
        // Read after run(), which fills context.session through its reference.
        answer.session = context.session.has_value();
        return answer;
    }

    HttpResponse health() const
    {
        bool healthy = false;
        try {
            // Without a check the server counts as healthy as long as it answers; a check that
            // throws leaves healthy false and gives 503.
            healthy = !healthCheck || healthCheck();
        } catch (const std::exception& error) {
            write(LogLevel::Error, std::string("health: ") + error.what());
        } catch (...) {
            write(LogLevel::Error, "health: exceção desconhecida");
        }
        return {healthy ? 200 : 503, "text/plain", healthy ? "ok\n" : "unavailable\n"};
    }
};

RpcServer::RpcServer(ServerOptions options) : impl_(std::make_unique<Impl>())
{
    impl_->options = std::move(options);
    const auto& o = impl_->options;
    HttpServerOptions http;
    http.threadCount = o.threadCount;
    http.maxConnections = o.maxConnections;
    http.maxConnectionsPerPeer = o.maxConnectionsPerPeer;
    http.keepAliveMaxCount = o.keepAliveMaxCount;
    http.idleTimeout = o.keepAliveTimeout;
    http.headTimeout = o.headTimeout;
    http.bodyTimeout = o.bodyTimeout;
    http.writeTimeout = o.writeTimeout;
    http.streamPieceTimeout = o.streamPieceTimeout;
    http.crowdedFirstByteTimeout = o.crowdedFirstByteTimeout;
    http.tlsCertFile = o.tlsCertFile;
    http.tlsKeyFile = o.tlsKeyFile;
    // Impl lives on the heap behind impl_, so this pointer holds for as long as the HttpServer
    // that Impl owns.
    auto* impl = impl_.get();
    impl_->http = std::make_unique<HttpServer>(
        std::move(http), [impl](const HttpRequest& request) { return impl->admit(request); },
        [impl](HttpRequest& request, HttpBodyWriter& body) { return impl->handle(request, body); },
        [](int status, const std::string& message) { return Impl::refusal(status, message, Encoding::Json); });
}

RpcServer::~RpcServer()
{
    // Joins the serving thread; destroying a std::thread that is still joinable would end the
    // process.
    stop();
}

void RpcServer::handle(std::string object, std::string method, Handler handler)
{
    // Registering the same object and method again replaces the earlier handler.
    impl_->handlers[{std::move(object), std::move(method)}] = std::move(handler);
}

void RpcServer::handleStreamed(std::string object, std::string method, StreamHandler handler)
{
    impl_->streamHandlers[{std::move(object), std::move(method)}] = std::move(handler);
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
    // The thread stays joinable even after serve() has returned, so a second start() needs a
    // stop() first.
    if (impl_->thread.joinable())
        throw TransportError("O servidor de aplicação já está em execução.");
    const int bound = impl_->http->bind(host, port);
    if (bound <= 0)
        throw TransportError("Não foi possível escutar em " + host + ":" + std::to_string(port) + ".");
    impl_->port = bound;
    // Bound and listening already: calls wait in the queue until the loop takes them.
    impl_->thread = std::thread([impl = impl_.get()] { impl->http->serve(); });
    return bound;
}

bool RpcServer::listen(const std::string& host, int port, const std::function<void(int port)>& onBound)
{
    const int bound = impl_->http->bind(host, port);
    if (bound <= 0)
        return false;
    impl_->port = bound;
    // Called before serve(), so the caller can announce the port before the loop takes its first
    // call.
    if (onBound)
        onBound(bound);
    impl_->http->serve();
    return true;
}

void RpcServer::stop()
{
    // serve() has to be told to return before the join, which would otherwise wait for ever. Must
    // not be called on the serving thread, which can't join itself.
    impl_->http->stop();
    if (impl_->thread.joinable())
        impl_->thread.join();
}

bool RpcServer::running() const { return impl_->http->running(); }
int RpcServer::port() const { return impl_->port; }

RpcServer::Reply RpcServer::dispatch(CallContext context, std::string_view body) const
{
    // No sink is passed, so a streamed answer comes back whole. The session check applies as for
    // HTTP calls, using the context's token, and the session found stays in this copy of the
    // context.
    return impl_->run(context, body);
}

}  // namespace rpc
