#pragma once
// The HTTP/1.1 server under RpcServer: keep-alive connections over TCP, or TLS when a
// certificate and key are given.
//
// Event-driven on Asio: a few threads (up to four), each with an event loop of its own, run
// every connection's reads, writes and deadlines, each connection on one of them; the answers'
// heads and chunks are written with Beast's serializer; requests are read by our own
// parser (http_request_parser.h), whose limits and refusals are the contract. No connection has
// a thread: an idle one costs a socket, a timer and a few hundred bytes. Handlers run on a fixed
// pool of workers, so a connection holds a worker only while its handler runs, never while its
// peer sends the request or reads the answer. Every phase has a deadline (the TLS handshake and
// the request head, the body, each write, the wait between requests); a connection that misses
// one is closed. Connections are capped per peer address and in all; near the cap a new
// connection (or an idle one without a session) has a short time for its first byte, and at the
// cap an idle connection that never carried a session makes room for the new one, so that
// connections of logged-in clients are never crowded out by idle ones.
//
// A request's body is read only after its head is admitted: the admission gives the body's
// limit, may refuse the request outright (its answer is sent and the connection closed, the
// body never read), or may ask for a check on a worker first (a session looked up in the
// database before a large body is accepted).
//
// An answer is either whole (Content-Length) or streamed: a handler may send its body in pieces
// through HttpBodyWriter while it still produces it, and each piece goes as one chunk
// (Transfer-Encoding: chunked) while the worker goes on. The pieces pass through a bounded
// queue per connection; a worker that finds no room within the piece deadline, or a piece the
// peer does not take within it, drops the connection: a peer that does not read holds a worker
// for one piece deadline at most. A handler that fails after its first piece has its
// connection closed before the body's last chunk: the peer sees a cut body, never a short one
// that looks complete.

#include "rpc/http_request_parser.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rpc {

struct HttpResponse {
    int status = 200;
    std::string contentType;
    std::string body;
    bool session = false;  ///< the request carried a valid session: its connection is kept at the cap
};

struct HttpRequest {
    HttpRequestHead head;
    std::string body;
    std::string remoteAddress;
    int remotePort = 0;
};

/// How a handler sends its answer's body while it still produces it.
class HttpBodyWriter {
public:
    /// The first piece commits the answer's status and type. Waits while the connection is
    /// behind, up to the piece deadline; throws TransportError once the connection is gone or
    /// was dropped for not taking the answer (the handler should stop).
    virtual void write(int status, const std::string& contentType, std::string piece) = 0;

protected:
    ~HttpBodyWriter() = default;
};

struct HttpAdmission {
    std::size_t maxBodyBytes = 0;
    /// Answered at once; the body is not read and the connection is closed.
    std::optional<HttpResponse> refusal;
    /// Run on a worker before the body is read; an answer refuses as `refusal` does.
    std::function<std::optional<HttpResponse>()> check;
};

struct HttpServerOptions {
    std::size_t threadCount = 32;
    std::size_t maxConnections = 10000;
    std::size_t maxConnectionsPerPeer = 128;  ///< an office behind one address shares it
    std::size_t keepAliveMaxCount = 100000;
    std::chrono::milliseconds idleTimeout{5000};     ///< from an answer to the next request's first byte
    std::chrono::milliseconds headTimeout{10000};    ///< from accept or a request's first byte to the end of its head
    std::chrono::milliseconds bodyTimeout{60000};    ///< from the end of the head to the end of the body
    std::chrono::milliseconds writeTimeout{300000};  ///< to send one whole answer
    /// For the peer to take one piece of a streamed answer, and for a worker to find room for its next one.
    std::chrono::milliseconds streamPieceTimeout{5000};
    /// Near the cap (three quarters of maxConnections open), a connection that carries no
    /// session and has waited this long for its first byte (of a request or of its TLS
    /// handshake) is closed.
    std::chrono::milliseconds crowdedFirstByteTimeout{1000};
    std::size_t streamQueueBytes = std::size_t{1} << 20;  ///< pieces of a streamed answer not sent yet
    HttpParserLimits parser;
    std::string tlsCertFile;  ///< both set: TLS
    std::string tlsKeyFile;
};

class HttpServer {
public:
    /// Decides about a request from its head, on a serving thread: keep it cheap.
    using Admit = std::function<HttpAdmission(const HttpRequest& request)>;
    /// Answers a whole request, on a worker. When the handler has written pieces to the body
    /// writer, the answer it returns gives only the body's last piece.
    using Handle = std::function<HttpResponse(HttpRequest& request, HttpBodyWriter& body)>;
    /// The answer of a refusal the server itself makes (malformed request, too many connections).
    using Refuse = std::function<HttpResponse(int status, const std::string& message)>;

    /// Throws TransportError when the TLS files cannot be loaded.
    HttpServer(HttpServerOptions options, Admit admit, Handle handle, Refuse refuse);
    ~HttpServer();  ///< stops
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    /// Binds (port 0: any free port); gives the bound port, or -1 when the address cannot be bound.
    /// Raises the process's soft limit of open files to its hard limit: each connection is one.
    int bind(const std::string& host, int port);
    /// Serves every connection on the calling thread until stop().
    void serve();
    /// Closes every connection, waits for the handlers under way and for serve() to return.
    void stop();
    bool running() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rpc
