#pragma once
// The server side of remote calls: POST /rpc/<object>/<method> dispatched to a handler, the
// body decoded as its Content-Type says and the answer sent in the same encoding.
//
// Status codes, in this file's implementation only: an answer 200 {"result"}; a BusinessError
// 200 {"error"}; a malformed body, too many arguments or an ArgumentError 400; no or an expired
// session 401; an unknown object or method 404; a body beyond its limit of bytes or values
// (TooLargeError) 413; an UnavailableError (the database away, the disk full, the decoding
// budget taken) 503; any other exception 500 with a generic message, its details going to the
// log sink only.
//
// The transport is http_server.h: limits, deadlines and connection caps are in ServerOptions.
//
// Handlers, the authenticator and the exemptions are set before start(); handlers run on the
// server's worker threads, several at once.
//
// A streamed handler writes its answer into an AnswerStream as it produces it, and the server
// sends it in chunks meanwhile (answer_stream.h). Until its first piece has gone, a failure
// answers as above; after it, the failure is logged and the body cut short, which the client
// reads as a broken transfer (TransportError), never as a complete answer.

#include "rpc/answer_stream.h"
#include "rpc/codec.h"
#include "rpc/variant.h"

#include <any>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace rpc {

struct CallContext {
    std::string object;
    std::string method;
    std::string token;           ///< the bearer token as sent (empty when none)
    std::string idempotencyKey;  ///< the Idempotency-Key header as sent (empty when none)
    std::any session;            ///< what the authenticator gave for the token; empty when exempt
    std::string remoteAddress;
    int remotePort = 0;
    Encoding encoding = Encoding::MessagePack;
};

using Handler = std::function<Variant(const CallContext& context, const Array& args)>;
/// Writes the whole result into `answer` (exactly one value) before it returns.
using StreamHandler = std::function<void(const CallContext& context, const Array& args, AnswerStream& answer)>;
/// Gives the session of a token, or an empty std::any when there is none (401). It may throw
/// SessionError to answer 401 with its own text.
using Authenticator = std::function<std::any(const std::string& token)>;
enum class LogLevel { Info, Warning, Error };
using LogSink = std::function<void(LogLevel level, const std::string& text)>;

struct ServerOptions {
    std::size_t maxBodyBytes = std::size_t{16} << 20;
    /// The body of a call without a session (suite.Login), and of any call until its session is
    /// checked: a caller that has not logged in never gets a large body read, let alone decoded.
    std::size_t maxAnonymousBodyBytes = std::size_t{64} << 10;
    std::size_t keepAliveMaxCount = 100000;
    /// Between two calls on one connection; an idle connection holds no worker and no thread.
    std::chrono::milliseconds keepAliveTimeout{5000};
    std::size_t threadCount = 32;  ///< workers running handlers (and so database connections)
    std::size_t maxConnections = 10000;
    std::size_t maxConnectionsPerPeer = 128;  ///< an office behind one address shares it
    std::chrono::milliseconds headTimeout{10000};  ///< to send a request's line and headers
    std::chrono::milliseconds bodyTimeout{60000};  ///< to send a request's body
    std::chrono::milliseconds writeTimeout{300000};  ///< to take one whole answer
    /// To take one piece of a streamed answer; a peer that does not is dropped, and frees its worker.
    std::chrono::milliseconds streamPieceTimeout{5000};
    /// Near maxConnections: for the first byte of a connection that carries no session.
    std::chrono::milliseconds crowdedFirstByteTimeout{1000};
    std::string tlsCertFile;  ///< both set: https
    std::string tlsKeyFile;
    /// An order's save holds some thousands of values (a long one of 60,000 items, under two
    /// million); a body of one byte per value could hold sixteen million. Beyond the limit a
    /// call answers 413.
    DecodeLimits limits{.maxValues = std::size_t{1} << 22};
    /// No method takes more: a longer argument list is refused (400) from its count, unread.
    std::size_t maxArguments = 16;
    /// Shared by the decoded arguments of every call under way; over it a call answers 503.
    /// None: the process's own budget (processDecodeBudget()).
    DecodeBudget* decodeBudget = nullptr;
};

/// The decoding budget every server of the process shares unless given its own: 256 MiB.
DecodeBudget& processDecodeBudget();

class RpcServer {
public:
    explicit RpcServer(ServerOptions options = {});
    ~RpcServer();  ///< stops and joins
    RpcServer(const RpcServer&) = delete;
    RpcServer& operator=(const RpcServer&) = delete;

    void handle(std::string object, std::string method, Handler handler);
    void handleStreamed(std::string object, std::string method, StreamHandler handler);
    /// A method callable without a session (suite.Login).
    void exemptFromSession(std::string object, std::string method);
    /// Without an authenticator every call that is not exempt is refused with 401.
    void setAuthenticator(Authenticator authenticator);
    /// GET /health answers 200 when it returns true, 503 otherwise; without one, always 200.
    void setHealthCheck(std::function<bool()> check);
    void setLogSink(LogSink sink);

    /// Binds (port 0: any free port) and serves on a thread of its own; gives the bound port.
    /// Throws TransportError when the address cannot be bound.
    int start(const std::string& host, int port = 0);
    /// Binds and serves on the calling thread until stop(); false when it cannot bind.
    /// `bound`, when given, is told the bound port before the first call is taken.
    bool listen(const std::string& host, int port, const std::function<void(int port)>& bound = {});
    void stop();
    bool running() const;
    int port() const;  ///< 0 before binding

    /// One call without HTTP: the status and the encoded answer for a request body (a streamed
    /// handler's answer gathered whole).
    struct Reply {
        int status = 200;
        std::string body;
    };
    Reply dispatch(CallContext context, std::string_view body) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rpc
