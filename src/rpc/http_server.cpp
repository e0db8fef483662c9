#include "rpc/http_server.h"

#include "rpc/errors.h"
#include "rpc/worker_pool.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <thread>

namespace rpc {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t readChunk = 16384;
/// Bytes of an unread body drained before a refused connection is closed, so that the peer
/// reads the refusal instead of a reset.
constexpr std::size_t drainLimit = std::size_t{256} << 10;
constexpr std::chrono::milliseconds drainTime{1000};

const char* reason(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Status";
    }
}

std::string peerName(const sockaddr_storage& address, int& port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        port = ntohs(v6.sin6_port);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    } else {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        port = ntohs(v4.sin_port);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    }
    return text;
}

int millisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

enum class Wait { Ready, TimedOut, Failed };

/// Waits until the socket can be read (or written), or the deadline passes.
Wait waitUntil(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, millisecondsUntil(deadline));
        if (ready > 0)
            return Wait::Ready;
        if (ready == 0)
            return Wait::TimedOut;
        if (errno != EINTR)
            return Wait::Failed;
    }
}

bool waitFor(int fd, short events, Clock::time_point deadline)
{
    return waitUntil(fd, events, deadline) == Wait::Ready;
}

enum class ReadResult { Data, Closed, TimedOut };

ReadResult afterWait(Wait wait)
{
    return wait == Wait::Ready ? ReadResult::Data : wait == Wait::TimedOut ? ReadResult::TimedOut : ReadResult::Closed;
}

/// One accepted socket, plain or TLS, non-blocking underneath; every read and write has a deadline.
class Socket {
public:
    Socket(int fd, SSL_CTX* tls) : fd_(fd), wantsTls_(tls != nullptr)
    {
        if (tls) {
            ssl_ = SSL_new(tls);
            if (ssl_)
                SSL_set_fd(ssl_, fd);
        }
    }
    ~Socket()
    {
        if (ssl_)
            SSL_free(ssl_);
        ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    /// False when the TLS session could not be made: nothing is ever served in clear on a TLS port.
    bool handshake(Clock::time_point deadline)
    {
        if (!wantsTls_)
            return true;
        if (!ssl_)
            return false;
        for (;;) {
            const int done = SSL_accept(ssl_);
            if (done == 1)
                return true;
            if (!waitForSsl(SSL_get_error(ssl_, done), deadline))
                return false;
        }
    }

    ReadResult read(std::string& into, Clock::time_point deadline)
    {
        char chunk[readChunk];
        for (;;) {
            if (ssl_) {
                const int got = SSL_read(ssl_, chunk, sizeof chunk);
                if (got > 0) {
                    into.append(chunk, static_cast<std::size_t>(got));
                    return ReadResult::Data;
                }
                const int error = SSL_get_error(ssl_, got);
                if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
                    return ReadResult::Closed;
                const auto waited = afterWait(waitUntil(fd_, error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline));
                if (waited != ReadResult::Data)
                    return waited;
                continue;
            }
            const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
            if (got > 0) {
                into.append(chunk, static_cast<std::size_t>(got));
                return ReadResult::Data;
            }
            if (got == 0)
                return ReadResult::Closed;
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return ReadResult::Closed;
            const auto waited = afterWait(waitUntil(fd_, POLLIN, deadline));
            if (waited != ReadResult::Data)
                return waited;
        }
    }

    bool write(std::string_view bytes, Clock::time_point deadline, bool more = false)
    {
        while (!bytes.empty()) {
            if (ssl_) {
                const int sent = SSL_write(ssl_, bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20)));
                if (sent > 0) {
                    bytes.remove_prefix(static_cast<std::size_t>(sent));
                    continue;
                }
                if (!waitForSsl(SSL_get_error(ssl_, sent), deadline))
                    return false;
                continue;
            }
            const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | (more ? MSG_MORE : 0));
            if (sent > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(sent));
                continue;
            }
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd_, POLLOUT, deadline))
                continue;
            return false;
        }
        return true;
    }

    /// Ends the connection so that the peer reads what was sent: our side is shut for writing
    /// and what the peer still sends is read and dropped for a moment.
    void finish()
    {
        if (ssl_ && SSL_is_init_finished(ssl_))
            SSL_shutdown(ssl_);
        ::shutdown(fd_, SHUT_WR);
        const auto deadline = Clock::now() + drainTime;
        std::size_t drained = 0;
        char chunk[readChunk];
        while (drained < drainLimit && waitFor(fd_, POLLIN, deadline)) {
            const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
            if (got <= 0 && !(got < 0 && errno == EINTR))
                break;
            drained += got > 0 ? static_cast<std::size_t>(got) : 0;
        }
    }

private:
    int fd_;
    bool wantsTls_;
    SSL* ssl_ = nullptr;

    bool waitForSsl(int error, Clock::time_point deadline)
    {
        if (error == SSL_ERROR_WANT_READ)
            return waitFor(fd_, POLLIN, deadline);
        if (error == SSL_ERROR_WANT_WRITE)
            return waitFor(fd_, POLLOUT, deadline);
        return false;
    }
};

std::string responseHead(const HttpResponse& response, bool close, bool chunked = false)
{
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) + "\r\n";
    if (!response.contentType.empty())
        head += "Content-Type: " + response.contentType + "\r\n";
    if (chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else
        head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    if (close)
        head += "Connection: close\r\n";
    return head + "\r\n";
}

/// One answer on its way from the worker that produces it to the connection's thread: a whole
/// answer, or the pieces of a streamed one, at most `bound` bytes of them waiting at a time.
class Exchange final : public HttpBodyWriter {
public:
    explicit Exchange(std::size_t bound) : bound_(bound) {}

    void write(int status, const std::string& contentType, std::string piece) override
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return queued_ < bound_ || gone_; });
        if (gone_)
            throw TransportError("A conexão foi encerrada durante o envio da resposta.");
        if (!head_)
            head_ = HttpResponse{status, contentType, {}};
        queued_ += piece.size();
        pieces_.push_back(std::move(piece));
        changed_.notify_all();
    }

    /// The worker is done with the request: its whole answer or last piece, or nothing when it
    /// failed after streaming began.
    void finish(std::optional<HttpResponse> last)
    {
        std::lock_guard lock(mutex_);
        last_ = std::move(last);
        finished_ = true;
        changed_.notify_all();
    }

    /// What the connection sends next: a piece (head set once streaming began), or, once the
    /// worker finished and every piece went, the end (last_).
    struct Next {
        std::optional<std::string> piece;
        std::optional<HttpResponse> head;
    };
    Next next()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !pieces_.empty() || finished_; });
        Next next{std::nullopt, head_};
        if (!pieces_.empty()) {
            next.piece = std::move(pieces_.front());
            pieces_.pop_front();
            queued_ -= next.piece->size();
            changed_.notify_all();
        }
        return next;
    }
    std::optional<HttpResponse>& last() { return last_; }
    bool streamed()
    {
        std::lock_guard lock(mutex_);
        return head_.has_value();
    }

    /// The connection is gone: the worker's next write throws, and the connection's thread
    /// waits here until the worker has let go of the request.
    void abandon()
    {
        std::unique_lock lock(mutex_);
        gone_ = true;
        pieces_.clear();
        changed_.notify_all();
        changed_.wait(lock, [&] { return finished_; });
    }

private:
    std::size_t bound_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> pieces_;
    std::size_t queued_ = 0;
    std::optional<HttpResponse> head_;
    std::optional<HttpResponse> last_;
    bool finished_ = false;
    bool gone_ = false;
};

std::string chunkSize(std::size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    do {
        text.insert(text.begin(), digits[size & 0xf]);
        size >>= 4;
    } while (size);
    return text + "\r\n";
}

}  // namespace

struct HttpServer::Impl {
    HttpServerOptions options;
    Admit admit;
    Handle handle;
    Refuse refuse;
    SSL_CTX* tls = nullptr;
    WorkerPool workers;

    int listenFd = -1;
    int wakeFd = -1;
    std::atomic<bool> serving{false};

    struct Slot {
        std::thread thread;
        int fd = -1;
        bool done = false;
    };
    std::mutex mutex;
    bool stopping = false;
    std::list<Slot> slots;
    std::map<std::string, std::size_t> perPeer;

    Impl(HttpServerOptions o, Admit a, Handle h, Refuse r)
        : options(std::move(o)), admit(std::move(a)), handle(std::move(h)), refuse(std::move(r)),
          workers(options.threadCount == 0 ? 1 : options.threadCount)
    {
        wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    }
    ~Impl()
    {
        if (listenFd >= 0)
            ::close(listenFd);
        if (wakeFd >= 0)
            ::close(wakeFd);
        if (tls)
            SSL_CTX_free(tls);
    }

    void loadTls()
    {
        const auto fail = [&] {
            throw TransportError("Não foi possível carregar o certificado " + options.tlsCertFile + " e a chave " +
                                 options.tlsKeyFile + ".");
        };
        tls = SSL_CTX_new(TLS_server_method());
        if (!tls)
            fail();
        SSL_CTX_set_min_proto_version(tls, TLS1_2_VERSION);
        SSL_CTX_set_mode(tls, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        if (SSL_CTX_use_certificate_chain_file(tls, options.tlsCertFile.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(tls, options.tlsKeyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_check_private_key(tls) != 1) {
            ERR_clear_error();
            fail();
        }
        // OpenSSL writes to the socket itself: a peer gone meanwhile must not end the process.
        std::signal(SIGPIPE, SIG_IGN);
    }

    bool send(Socket& socket, const HttpResponse& response, bool close)
    {
        const auto deadline = Clock::now() + options.writeTimeout;
        const std::string head = responseHead(response, close);
        if (response.body.size() < readChunk)
            return socket.write(head + response.body, deadline);
        return socket.write(head, deadline, true) && socket.write(response.body, deadline);
    }

    void refuseAndClose(Socket& socket, int status, const std::string& message)
    {
        send(socket, refuse(status, message), true);
        socket.finish();
    }

    template <class Job>
    std::optional<HttpResponse> onWorker(Job&& job)
    {
        try {
            return workers.run(std::forward<Job>(job));
        } catch (const std::exception&) {
            return refuse(500, "Erro interno do servidor de aplicação.");
        }
    }

    /// Runs the request's handler on a worker and sends its answer, whole or piece by piece as
    /// the worker produces it; false when the connection has to be dropped.
    bool answer(Socket& socket, HttpRequest& request, bool keepOpen)
    {
        Exchange exchange(options.streamQueueBytes);
        workers.post([&] {
            std::optional<HttpResponse> last;
            try {
                last = handle(request, exchange);
            } catch (...) {
                if (!exchange.streamed())
                    last = refuse(500, "Erro interno do servidor de aplicação.");
            }
            exchange.finish(std::move(last));
        });
        bool headSent = false;
        for (;;) {
            auto next = exchange.next();
            if (!next.piece)
                break;
            const auto deadline = Clock::now() + options.writeTimeout;
            const bool sent = (headSent || socket.write(responseHead(*next.head, !keepOpen, true), deadline, true)) &&
                              socket.write(chunkSize(next.piece->size()), deadline, true) &&
                              socket.write(*next.piece, deadline, true) && socket.write("\r\n", deadline);
            headSent = true;
            if (!sent) {
                exchange.abandon();
                return false;
            }
        }
        auto& last = exchange.last();
        if (!headSent)
            return last && send(socket, *last, !keepOpen);
        // A failure after the first piece: no last chunk, so the peer knows the body is cut.
        if (!last)
            return false;
        const auto deadline = Clock::now() + options.writeTimeout;
        if (!last->body.empty() &&
            !(socket.write(chunkSize(last->body.size()), deadline, true) && socket.write(last->body, deadline, true) &&
              socket.write("\r\n", deadline, true)))
            return false;
        return socket.write("0\r\n\r\n", deadline);
    }

    /// The life of one connection: requests one after the other until it closes, misses a
    /// deadline or the server stops.
    void converse(Socket& socket, const std::string& peer, int peerPort)
    {
        if (!socket.handshake(Clock::now() + options.headTimeout))
            return;
        std::string pending;
        std::size_t served = 0;
        for (;;) {
            HttpRequestParser parser(options.parser);
            // The first request of a connection has the head's time from the accept; later ones
            // may idle first, then have the head's time from their first byte.
            auto deadline = Clock::now() + (served == 0 ? options.headTimeout : options.idleTimeout);
            bool started = false;
            while (parser.state() == HttpRequestParser::State::Head) {
                pending.erase(0, parser.feed(pending));
                if (parser.state() != HttpRequestParser::State::Head)
                    break;
                if (!started && parser.started()) {
                    started = true;
                    deadline = Clock::now() + options.headTimeout;
                }
                const auto read = socket.read(pending, deadline);
                if (read == ReadResult::TimedOut && parser.started())
                    return refuseAndClose(socket, 408, "Tempo esgotado esperando a requisição.");
                if (read != ReadResult::Data)
                    return;
            }
            if (parser.state() == HttpRequestParser::State::Failed)
                return refuseAndClose(socket, parser.errorStatus(), parser.errorMessage());

            HttpRequest request;
            request.head = parser.head();
            request.remoteAddress = peer;
            request.remotePort = peerPort;
            HttpAdmission admission;
            try {
                admission = admit(request);
            } catch (const std::exception&) {
                admission.refusal = refuse(500, "Erro interno do servidor de aplicação.");
            }
            if (!admission.refusal && admission.check)
                admission.refusal = onWorker(admission.check);
            if (admission.refusal) {
                send(socket, *admission.refusal, true);
                return socket.finish();
            }
            parser.admitBody(admission.maxBodyBytes);
            if (parser.state() == HttpRequestParser::State::Body && request.head.expectContinue &&
                !socket.write("HTTP/1.1 100 Continue\r\n\r\n", Clock::now() + options.writeTimeout))
                return;
            deadline = Clock::now() + options.bodyTimeout;
            while (parser.state() == HttpRequestParser::State::Body) {
                pending.erase(0, parser.feed(pending));
                if (parser.state() != HttpRequestParser::State::Body)
                    break;
                const auto read = socket.read(pending, deadline);
                if (read == ReadResult::TimedOut)
                    return refuseAndClose(socket, 408, "Tempo esgotado esperando a requisição.");
                if (read != ReadResult::Data)
                    return;
            }
            if (parser.state() == HttpRequestParser::State::Failed)
                return refuseAndClose(socket, parser.errorStatus(), parser.errorMessage());

            request.body = std::move(parser.body());
            ++served;
            bool keepOpen = request.head.keepAlive && served < options.keepAliveMaxCount;
            {
                std::lock_guard lock(mutex);
                keepOpen = keepOpen && !stopping;
            }
            if (!answer(socket, request, keepOpen))
                return;
            if (!keepOpen)
                return socket.finish();
        }
    }

    /// Threads of connections that ended, joined away from the lock.
    void reap()
    {
        std::list<Slot> ended;
        {
            std::lock_guard lock(mutex);
            for (auto slot = slots.begin(); slot != slots.end();) {
                const auto next = std::next(slot);
                if (slot->done)
                    ended.splice(ended.end(), slots, slot);
                slot = next;
            }
        }
        for (auto& slot : ended)
            slot.thread.join();
    }

    void accepted(int fd, const std::string& peer, int peerPort)
    {
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        std::unique_lock lock(mutex);
        const std::size_t fromPeer = perPeer.count(peer) ? perPeer[peer] : 0;
        if (stopping || slots.size() >= options.maxConnections || fromPeer >= options.maxConnectionsPerPeer) {
            const bool tooManyFromPeer = !stopping && fromPeer >= options.maxConnectionsPerPeer;
            lock.unlock();
            // A refusal in clear text only makes sense on a plain connection.
            if (!tls) {
                const auto response = refuse(503, tooManyFromPeer ? "Conexões demais a partir deste endereço."
                                                                  : "Conexões demais com o servidor de aplicação.");
                const std::string bytes = responseHead(response, true) + response.body;
                [[maybe_unused]] const auto sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
                ::shutdown(fd, SHUT_WR);
            }
            ::close(fd);
            return;
        }
        ++perPeer[peer];
        auto slot = slots.emplace(slots.end());
        slot->fd = fd;
        slot->thread = std::thread([this, slot, fd, peer, peerPort] {
            {
                Socket socket(fd, tls);
                converse(socket, peer, peerPort);
                // Forgotten before it is closed, so that stop() never shuts a number reused meanwhile.
                std::lock_guard closing(mutex);
                slot->fd = -1;
            }
            std::lock_guard done(mutex);
            if (--perPeer[peer] == 0)
                perPeer.erase(peer);
            slot->done = true;
        });
    }
};

HttpServer::HttpServer(HttpServerOptions options, Admit admit, Handle handle, Refuse refuse)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(admit), std::move(handle), std::move(refuse)))
{
    if (!impl_->options.tlsCertFile.empty() || !impl_->options.tlsKeyFile.empty())
        impl_->loadTls();
}

HttpServer::~HttpServer()
{
    stop();
}

int HttpServer::bind(const std::string& host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.empty() ? nullptr : host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return -1;
    int bound = -1;
    for (const addrinfo* address = found; address && bound < 0; address = address->ai_next) {
        const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (fd < 0)
            continue;
        // SO_REUSEADDR only: with SO_REUSEPORT a second server would bind the same port and
        // silently take half of the calls.
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(fd, address->ai_addr, address->ai_addrlen) != 0 || ::listen(fd, SOMAXCONN) != 0) {
            ::close(fd);
            continue;
        }
        sockaddr_storage local{};
        socklen_t length = sizeof local;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
        int localPort = 0;
        peerName(local, localPort);
        impl_->listenFd = fd;
        bound = localPort;
    }
    ::freeaddrinfo(found);
    return bound;
}

void HttpServer::serve()
{
    auto& impl = *impl_;
    if (impl.listenFd < 0)
        return;
    impl.serving = true;
    for (;;) {
        {
            std::lock_guard lock(impl.mutex);
            if (impl.stopping)
                break;
        }
        pollfd entries[2] = {{impl.listenFd, POLLIN, 0}, {impl.wakeFd, POLLIN, 0}};
        // A full process (no descriptor left) retries now and then instead of spinning.
        if (::poll(entries, 2, 1000) <= 0)
            continue;
        if (entries[1].revents)
            break;
        impl.reap();
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        const int fd = ::accept4(impl.listenFd, reinterpret_cast<sockaddr*>(&address), &length,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE)
                ::poll(nullptr, 0, 50);
            continue;
        }
        int peerPort = 0;
        const std::string peer = peerName(address, peerPort);
        impl.accepted(fd, peer, peerPort);
    }
    impl.serving = false;
}

void HttpServer::stop()
{
    auto& impl = *impl_;
    std::list<Impl::Slot> ending;
    {
        std::lock_guard lock(impl.mutex);
        impl.stopping = true;
        for (auto& slot : impl.slots)
            if (slot.fd >= 0)
                ::shutdown(slot.fd, SHUT_RDWR);
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(impl.wakeFd, &one, sizeof one);
    // Threads end on their own once their sockets are shut; join them all.
    for (;;) {
        {
            std::lock_guard lock(impl.mutex);
            ending.splice(ending.end(), impl.slots);
        }
        if (ending.empty())
            break;
        for (auto& slot : ending)
            if (slot.thread.joinable())
                slot.thread.join();
        ending.clear();
    }
}

bool HttpServer::running() const
{
    return impl_->serving;
}

}  // namespace rpc
