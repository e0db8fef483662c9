#include "rpc/http_server.h"

#include "rpc/errors.h"
#include "rpc/worker_pool.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_cat.hpp>
#include <boost/beast/http/chunk_encode.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <netdb.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <type_traits>
#include <vector>

namespace rpc {
namespace {

namespace net = boost::asio;
namespace http = boost::beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using TlsStream = net::ssl::stream<tcp::socket>;
using ErrorCode = boost::system::error_code;

constexpr std::size_t readChunk = 16384;
/// Bytes of an unread body drained before a refused connection is closed, so that the peer
/// reads the refusal instead of a reset.
constexpr std::size_t drainLimit = std::size_t{256} << 10;
constexpr std::chrono::milliseconds drainTime{1000};
constexpr std::chrono::milliseconds acceptRetry{50};
constexpr const char* internalFault = "Erro interno do servidor de aplicação.";
/// Threads that serve the connections' reads, writes and deadlines, each with an event loop of
/// its own and a share of the connections: a few are enough, since the handlers run on the
/// workers. One loop per thread, so that a connection's events never hop between threads.
const unsigned servingThreads = std::clamp(std::thread::hardware_concurrency() / 4, 1u, 4u);

std::vector<std::unique_ptr<boost::asio::io_context>> makeLoops()
{
    std::vector<std::unique_ptr<boost::asio::io_context>> loops;
    for (unsigned i = 0; i < servingThreads; ++i)
        loops.push_back(std::make_unique<boost::asio::io_context>(1));
    return loops;
}
/// Where a connection reads its socket into before the bytes go to its own buffer.
thread_local char scratch[readChunk];

/// TLS 1.2 offers forward-secret key exchange with authenticated encryption only; TLS 1.3's
/// suites are all of that kind and stay OpenSSL's.
constexpr const char* tls12Ciphers = "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
                                     "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
                                     "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";

http::response<http::string_body> wholeResponse(HttpResponse response, bool close)
{
    http::response<http::string_body> message{static_cast<http::status>(response.status), 11};
    if (!response.contentType.empty())
        message.set(http::field::content_type, response.contentType);
    message.body() = std::move(response.body);
    message.prepare_payload();
    message.keep_alive(!close);
    return message;
}

/// The head of a streamed answer, as Beast writes it.
std::string chunkedHead(const HttpResponse& first, bool close)
{
    http::response<http::empty_body> message{static_cast<http::status>(first.status), 11};
    if (!first.contentType.empty())
        message.set(http::field::content_type, first.contentType);
    message.chunked(true);
    message.keep_alive(!close);
    std::ostringstream head;
    head << message.base();
    return std::move(head).str();
}

/// One answer on its way from the worker that produces it to its connection: a whole answer,
/// or the pieces of a streamed one, at most `bound` bytes of them not yet on the socket. The
/// worker waits for room up to the piece deadline, then gives up and has the connection dropped.
class Exchange final : public HttpBodyWriter {
public:
    Exchange(std::size_t bound, std::chrono::milliseconds pieceTimeout, std::function<void()> wake)
        : bound_(bound), pieceTimeout_(pieceTimeout), wake_(std::move(wake))
    {
    }

    void write(int status, const std::string& contentType, std::string piece) override
    {
        if (piece.empty())
            return;
        std::unique_lock lock(mutex_);
        if (!room_.wait_for(lock, pieceTimeout_, [&] { return queued_ < bound_ || gone_; }))
            gone_ = true;
        if (gone_) {
            wakeLocked(lock);
            throw TransportError("A conexão foi encerrada durante o envio da resposta.");
        }
        if (!head_)
            head_ = HttpResponse{status, contentType, {}};
        queued_ += piece.size();
        pieces_.push_back(std::move(piece));
        wakeLocked(lock);
    }

    /// The worker is done with the request: its whole answer or last piece, or nothing when it
    /// failed after streaming began.
    void finish(std::optional<HttpResponse> last)
    {
        std::unique_lock lock(mutex_);
        last_ = std::move(last);
        finished_ = true;
        wakeLocked(lock);
    }

    /// What the connection does next: send a piece (the head too, the first time), end the
    /// answer (finished, every piece sent), drop the connection (gone), or wait for a wake.
    struct Next {
        std::optional<std::string> piece;
        bool finished = false;
        bool gone = false;
    };
    Next take()
    {
        std::lock_guard lock(mutex_);
        wakePending_ = false;
        Next next;
        next.gone = gone_;
        if (!pieces_.empty()) {
            next.piece = std::move(pieces_.front());
            pieces_.pop_front();
        } else {
            next.finished = finished_;
        }
        return next;
    }
    /// A piece taken is on the socket now: its bytes make room.
    void sent(std::size_t bytes)
    {
        {
            std::lock_guard lock(mutex_);
            queued_ -= bytes;
        }
        room_.notify_all();
    }
    /// The connection is gone: the worker's next piece throws.
    void abandon()
    {
        {
            std::lock_guard lock(mutex_);
            gone_ = true;
        }
        room_.notify_all();
    }
    bool streamed()
    {
        std::lock_guard lock(mutex_);
        return head_.has_value();
    }
    /// Set once the first piece came; read by the connection after take() gave that piece.
    const HttpResponse& head() const { return *head_; }
    std::optional<HttpResponse>& last() { return last_; }

private:
    std::size_t bound_;
    std::chrono::milliseconds pieceTimeout_;
    std::function<void()> wake_;
    std::mutex mutex_;
    std::condition_variable room_;
    std::deque<std::string> pieces_;
    std::size_t queued_ = 0;
    std::optional<HttpResponse> head_;
    std::optional<HttpResponse> last_;
    bool finished_ = false;
    bool gone_ = false;
    bool wakePending_ = false;

    /// Asks the connection to look at the exchange again, once until it does.
    void wakeLocked(std::unique_lock<std::mutex>& lock)
    {
        const bool wake = !wakePending_;
        wakePending_ = true;
        lock.unlock();
        if (wake)
            wake_();
    }
};

/// What the server knows of each connection, for its caps and its stop (under Core::registry).
class Link {
public:
    virtual ~Link() = default;
    /// Has the connection closed on its own strand; it ends as soon as its handler, if any, returns.
    virtual void drop() = 0;

    std::string peer;
    std::list<Link*>::iterator inAll;
    std::optional<std::list<Link*>::iterator> inEvictable;
    Clock::time_point waitingSince;  ///< for a first byte, while in the evictable list
};

/// The server's state; connections reach it, HttpServer::Impl is it.
struct Core {
    HttpServerOptions options;
    HttpServer::Admit admit;
    HttpServer::Handle handle;
    HttpServer::Refuse refuse;

    std::mutex registry;  ///< guards all, evictable, perPeer and sweeping
    std::list<Link*> all;
    std::list<Link*> evictable;  ///< waiting for a first byte without a session, longest first
    // Open connections by peer address. An entry is erased at zero, so the map does not grow with
    // every address seen.
    std::map<std::string, std::size_t> perPeer;

    std::vector<std::unique_ptr<net::io_context>> loops = makeLoops();
    /// Keep the loops running while the server serves, with or without connections.
    std::vector<net::executor_work_guard<net::io_context::executor_type>> loopsKept;
    std::size_t nextLoop = 0;  ///< the loop of the next connection (the acceptor's thread only)
    std::optional<net::ssl::context> tls;
    // The acceptor and its timers on the first loop.
    tcp::acceptor acceptor{*loops.front()};
    net::steady_timer acceptPause{acceptor.get_executor()};
    net::steady_timer crowdSweep{acceptor.get_executor()};
    bool sweeping = false;
    WorkerPool workers;

    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    bool serving = false;

    Core(HttpServerOptions o, HttpServer::Admit a, HttpServer::Handle h, HttpServer::Refuse r)
        : options(std::move(o)), admit(std::move(a)), handle(std::move(h)), refuse(std::move(r)),
          workers(options.threadCount == 0 ? 1 : options.threadCount)
    {
    }

    void loadTls()
    {
        tls.emplace(net::ssl::context::tls_server);
        SSL_CTX* context = tls->native_handle();
        SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
        if (SSL_CTX_set_cipher_list(context, tls12Ciphers) != 1 ||
            SSL_CTX_use_certificate_chain_file(context, options.tlsCertFile.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(context, options.tlsKeyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_check_private_key(context) != 1) {
            ERR_clear_error();
            throw TransportError("Não foi possível carregar o certificado " + options.tlsCertFile + " e a chave " +
                                 options.tlsKeyFile + ".");
        }
    }

    /// Under registry, as every function below that touches the lists.
    bool crowded() const { return all.size() >= options.maxConnections - options.maxConnections / 4; }

    void forget(Link& link)
    {
        std::lock_guard lock(registry);
        all.erase(link.inAll);
        notEvictableLocked(link);
        if (--perPeer[link.peer] == 0)
            perPeer.erase(link.peer);
    }
    void markEvictable(Link& link)
    {
        std::lock_guard lock(registry);
        markEvictableLocked(link);
    }
    void markEvictableLocked(Link& link)
    {
        if (link.inEvictable)
            return;
        link.waitingSince = Clock::now();
        link.inEvictable = evictable.insert(evictable.end(), &link);
    }
    void notEvictable(Link& link)
    {
        std::lock_guard lock(registry);
        notEvictableLocked(link);
    }
    void notEvictableLocked(Link& link)
    {
        if (link.inEvictable) {
            evictable.erase(*link.inEvictable);
            link.inEvictable.reset();
        }
    }

    /// A job for the workers that keeps the connection's loop, and so serve(), running until the
    /// job is done.
    template <class Job>
    void onWorker(net::io_context& loop, Job job)
    {
        workers.post([guard = net::make_work_guard(loop), job = std::move(job)]() mutable { job(); });
    }

    /// Takes the longest waiting evictable connection out of the list and has it closed.
    void evictOldest()
    {
        Link* oldest = evictable.front();
        notEvictableLocked(*oldest);
        oldest->drop();
    }

    void accept();
    void accepted(net::io_context& loop, tcp::socket socket);
    void sweepCrowd();
    void sweepCrowdLocked();
    void refuseAtAccept(tcp::socket& socket, const std::string& message);
    void closeAll();
};

tcp::socket& lowest(tcp::socket& socket) { return socket; }
tcp::socket& lowest(TlsStream& stream) { return stream.next_layer(); }

/// The life of one connection, on its strand: requests one after the other until it
/// closes, misses a deadline, is dropped or the server stops. Only the handler and the
/// admission's check run elsewhere (on a worker), and they hand their results back here.
template <class Stream>
class Connection final : public Link, public std::enable_shared_from_this<Connection<Stream>> {
public:
    static constexpr bool isTls = std::is_same_v<Stream, TlsStream>;

    template <class... StreamArgs>
    Connection(Core& server, net::io_context& loop, std::string peerAddress, int peerPort, StreamArgs&&... streamArgs)
        : server_(server), loop_(loop), stream_(std::forward<StreamArgs>(streamArgs)...),
          timer_(lowest(stream_).get_executor()), peerPort_(peerPort)
    {
        peer = std::move(peerAddress);
    }

    void start()
    {
        if constexpr (isTls) {
            server_.markEvictable(*this);
            arm(Clock::now() + server_.options.headTimeout);
            stream_.async_handshake(net::ssl::stream_base::server, [self = this->shared_from_this()](ErrorCode error) {
                self->server_.notEvictable(*self);
                self->disarm();
                if (error || self->closed_)
                    return self->close();
                self->readRequest();
            });
        } else {
            readRequest();
        }
    }

    net::any_io_executor executor() { return lowest(stream_).get_executor(); }

    void drop() override
    {
        if (auto self = this->weak_from_this().lock())
            net::post(lowest(stream_).get_executor(), [self = std::move(self)] { self->close(); });
    }

private:
    Core& server_;
    net::io_context& loop_;
    Stream stream_;
    net::steady_timer timer_;
    Clock::time_point deadline_ = Clock::time_point::max();  ///< of the phase under way (max: none)
    int timerWaits_ = 0;
    bool expired_ = false;
    bool closed_ = false;
    int peerPort_;
    bool session_ = false;  ///< some request of this connection carried a valid session

    std::string pending_;  ///< bytes read and not parsed yet (a pipelined request's among them)
    int readsInARow_ = 0;  ///< done at once, without waiting
    std::unique_ptr<char[]> tlsBuffer_;
    std::optional<HttpRequestParser> parser_;
    Clock::time_point requestDeadline_;  ///< of the head or the body, across their reads
    std::size_t bodyLimit_ = 0;
    HttpRequest request_;
    std::size_t served_ = 0;
    bool keepOpen_ = false;

    std::shared_ptr<Exchange> exchange_;
    bool writing_ = false;
    bool headSent_ = false;
    std::string head_;
    std::string piece_;
    std::optional<http::response<http::string_body>> whole_;
    std::size_t drained_ = 0;

    // ---- deadlines: each phase sets its own; one timer waits for them. The timer is moved only
    // when a phase's deadline comes before its wait: when it fires early it waits again for the
    // phase's deadline, so that a call costs no timer operation. When a deadline passes, the
    // pending operation is cancelled and its handler sees expired_.

    void arm(Clock::time_point deadline)
    {
        expired_ = false;
        deadline_ = deadline;
        if (timerWaits_ > 0 && timer_.expiry() <= deadline)
            return;
        timer_.expires_at(deadline);
        waitForDeadline();
    }
    void disarm() { deadline_ = Clock::time_point::max(); }
    void waitForDeadline()
    {
        ++timerWaits_;
        timer_.async_wait([self = this->shared_from_this()](ErrorCode error) {
            --self->timerWaits_;
            // Cancelled: a wait for an earlier deadline took its place, or the connection closed.
            if (error || self->closed_ || self->deadline_ == Clock::time_point::max())
                return;
            if (Clock::now() < self->deadline_) {
                self->timer_.expires_at(self->deadline_);
                return self->waitForDeadline();
            }
            self->deadline_ = Clock::time_point::max();
            self->expired_ = true;
            ErrorCode ignored;
            lowest(self->stream_).cancel(ignored);
        });
    }

    /// Reads what the peer sent next into pending_; `then(true)` with bytes, `then(false)` when
    /// the connection closed, failed or missed its deadline.
    template <class Then>
    void readMore(Then then)
    {
        if constexpr (isTls) {
            if (!tlsBuffer_)
                tlsBuffer_ = std::make_unique<char[]>(readChunk);
            stream_.async_read_some(net::buffer(tlsBuffer_.get(), readChunk),
                                    [self = this->shared_from_this(), then](ErrorCode error, std::size_t got) {
                                        if (error || got == 0 || self->closed_)
                                            return then(false);
                                        self->pending_.append(self->tlsBuffer_.get(), got);
                                        then(true);
                                    });
        } else {
            readSocket(then);
        }
    }

    /// readMore on the socket itself, without a buffer of its own while it waits, so that an
    /// idle connection holds none. What the socket holds already is read first: a readiness
    /// reported while nothing waited for it is not reported again.
    template <class Then>
    void readSocket(Then then)
    {
        ErrorCode error;
        const std::size_t got = lowest(stream_).read_some(net::buffer(scratch), error);
        if (error == net::error::would_block) {
            lowest(stream_).async_wait(tcp::socket::wait_read, [self = this->shared_from_this(), then](ErrorCode waited) {
                if (waited || self->closed_)
                    return then(false);
                self->readsInARow_ = 0;
                self->readSocket(then);
            });
            return;
        }
        const bool ok = !error && got > 0;
        if (ok)
            pending_.append(scratch, got);
        // A body read piece by piece at once would nest a call per piece: now and then the next
        // step goes through the strand's queue instead.
        if (++readsInARow_ < 16)
            return then(ok);
        readsInARow_ = 0;
        net::post(lowest(stream_).get_executor(), [self = this->shared_from_this(), then, ok] {
            if (self->closed_)
                return then(false);
            then(ok);
        });
    }

    // ---- a request

    /// The first request of a connection has the head's time from the accept; later ones may
    /// idle first, then have the head's time from their first byte.
    void readRequest()
    {
        parser_.emplace(server_.options.parser);
        request_ = HttpRequest{};
        const auto& o = server_.options;
        requestDeadline_ = Clock::now() + (served_ == 0 ? o.headTimeout : o.idleTimeout);
        if (!session_)
            server_.markEvictable(*this);
        readHead();
    }

    void readHead()
    {
        const bool started = parser_->started();
        pending_.erase(0, parser_->feed(pending_));
        if (!started && parser_->started()) {
            server_.notEvictable(*this);
            requestDeadline_ = Clock::now() + server_.options.headTimeout;
        }
        if (parser_->state() != HttpRequestParser::State::Head) {
            server_.notEvictable(*this);
            return headRead();
        }
        arm(requestDeadline_);
        readMore([self = this->shared_from_this()](bool got) {
            self->disarm();
            if (got)
                return self->readHead();
            if (self->expired_ && self->parser_->started())
                return self->refuseAndFinish(408, "Tempo esgotado esperando a requisição.");
            self->close();
        });
    }

    void headRead()
    {
        if (parser_->state() == HttpRequestParser::State::Failed)
            return refuseAndFinish(parser_->errorStatus(), parser_->errorMessage());
        request_.head = parser_->head();
        request_.remoteAddress = peer;
        request_.remotePort = peerPort_;
        HttpAdmission admission;
        try {
            admission = server_.admit(request_);
        } catch (const std::exception&) {
            admission.refusal = server_.refuse(500, internalFault);
        }
        bodyLimit_ = admission.maxBodyBytes;
        if (admission.refusal || !admission.check)
            return admitted(std::move(admission.refusal));
        server_.onWorker(loop_, [self = this->shared_from_this(), check = std::move(admission.check)]() mutable {
            std::optional<HttpResponse> refusal;
            try {
                refusal = check();
            } catch (const std::exception&) {
                refusal = self->server_.refuse(500, internalFault);
            }
            const auto strand = lowest(self->stream_).get_executor();
            net::post(strand, [self = std::move(self), refusal = std::move(refusal)]() mutable {
                self->admitted(std::move(refusal));
            });
        });
    }

    void admitted(std::optional<HttpResponse> refusal)
    {
        if (closed_)
            return;
        if (refusal)
            return send(std::move(*refusal), true, [self = this->shared_from_this()] { self->finish(); });
        parser_->admitBody(bodyLimit_);
        requestDeadline_ = Clock::now() + server_.options.bodyTimeout;
        if (parser_->state() == HttpRequestParser::State::Body && request_.head.expectContinue) {
            static constexpr std::string_view goOn = "HTTP/1.1 100 Continue\r\n\r\n";
            arm(Clock::now() + server_.options.writeTimeout);
            return net::async_write(stream_, net::buffer(goOn.data(), goOn.size()),
                                    [self = this->shared_from_this()](ErrorCode error, std::size_t) {
                                        self->disarm();
                                        if (error || self->closed_)
                                            return self->close();
                                        self->readBody();
                                    });
        }
        readBody();
    }

    void readBody()
    {
        pending_.erase(0, parser_->feed(pending_));
        if (parser_->state() == HttpRequestParser::State::Failed)
            return refuseAndFinish(parser_->errorStatus(), parser_->errorMessage());
        if (parser_->state() == HttpRequestParser::State::Complete)
            return answer();
        arm(requestDeadline_);
        readMore([self = this->shared_from_this()](bool got) {
            self->disarm();
            if (got)
                return self->readBody();
            if (self->expired_)
                return self->refuseAndFinish(408, "Tempo esgotado esperando a requisição.");
            self->close();
        });
    }

    // ---- its answer

    void answer()
    {
        request_.body = std::move(parser_->body());
        parser_.reset();
        ++served_;
        keepOpen_ = request_.head.keepAlive && served_ < server_.options.keepAliveMaxCount;
        {
            std::lock_guard lock(server_.mutex);
            keepOpen_ = keepOpen_ && !server_.stopping;
        }
        headSent_ = false;
        std::weak_ptr<Connection> weak = this->shared_from_this();
        exchange_ = std::make_shared<Exchange>(server_.options.streamQueueBytes, server_.options.streamPieceTimeout,
                                               [weak, strand = lowest(stream_).get_executor()] {
                                                   if (auto self = weak.lock())
                                                       net::post(strand, [self = std::move(self)] { self->pump(); });
                                               });
        server_.onWorker(loop_, [self = this->shared_from_this(), exchange = exchange_]() mutable {
            std::optional<HttpResponse> last;
            try {
                last = self->server_.handle(self->request_, *exchange);
            } catch (...) {
                if (!exchange->streamed())
                    last = self->server_.refuse(500, internalFault);
            }
            exchange->finish(std::move(last));
        });
    }

    /// Sends what the worker produced so far; called whenever the exchange has news.
    void pump()
    {
        if (closed_ || !exchange_ || writing_)
            return;
        auto next = exchange_->take();
        if (next.gone)
            return close();
        if (next.piece)
            return sendPiece(std::move(*next.piece));
        if (!next.finished)
            return;
        auto& last = exchange_->last();
        if (last && last->session)
            session_ = true;
        if (!headSent_) {
            if (!last)
                return close();
            return send(std::move(*last), !keepOpen_, [self = this->shared_from_this()] { self->answered(); });
        }
        // A failure after the first piece: no last chunk, so the peer knows the body is cut.
        if (!last)
            return close();
        piece_ = std::move(last->body);
        writing_ = true;
        arm(Clock::now() + server_.options.streamPieceTimeout);
        const auto done = [self = this->shared_from_this()](ErrorCode error, std::size_t) {
            self->disarm();
            self->writing_ = false;
            self->piece_.clear();
            if (error || self->closed_)
                return self->close();
            self->answered();
        };
        if (piece_.empty())
            return net::async_write(stream_, http::make_chunk_last(), done);
        net::async_write(stream_, boost::beast::buffers_cat(http::make_chunk(net::buffer(piece_)), http::make_chunk_last()),
                         done);
    }

    void sendPiece(std::string piece)
    {
        piece_ = std::move(piece);
        writing_ = true;
        head_.clear();
        if (!headSent_) {
            headSent_ = true;
            head_ = chunkedHead(exchange_->head(), !keepOpen_);
        }
        arm(Clock::now() + server_.options.streamPieceTimeout);
        net::async_write(stream_, boost::beast::buffers_cat(net::buffer(head_), http::make_chunk(net::buffer(piece_))),
                         [self = this->shared_from_this()](ErrorCode error, std::size_t) {
                             self->disarm();
                             self->writing_ = false;
                             const std::size_t bytes = self->piece_.size();
                             self->piece_.clear();
                             if (error || self->closed_)
                                 return self->close();
                             self->exchange_->sent(bytes);
                             self->pump();
                         });
    }

    void answered()
    {
        exchange_.reset();
        request_ = HttpRequest{};
        // An idle connection keeps no buffer of its last request.
        if (pending_.empty())
            pending_.shrink_to_fit();
        if (!keepOpen_)
            return finish();
        readRequest();
    }

    /// Sends a whole answer, then `then()`; a failure or a missed deadline closes.
    template <class Then>
    void send(HttpResponse response, bool close, Then then)
    {
        whole_.emplace(wholeResponse(std::move(response), close));
        writing_ = true;
        arm(Clock::now() + server_.options.writeTimeout);
        http::async_write(stream_, *whole_, [self = this->shared_from_this(), then](ErrorCode error, std::size_t) {
            self->disarm();
            self->writing_ = false;
            self->whole_.reset();
            if (error || self->closed_)
                return self->close();
            then();
        });
    }

    void refuseAndFinish(int status, const std::string& message)
    {
        send(server_.refuse(status, message), true, [self = this->shared_from_this()] { self->finish(); });
    }

    // ---- its end

    /// Ends the connection so that the peer reads what was sent: our side is shut for writing
    /// and what the peer still sends is read and dropped for a moment.
    void finish()
    {
        arm(Clock::now() + drainTime);
        if constexpr (isTls) {
            stream_.async_shutdown([self = this->shared_from_this()](ErrorCode) {
                if (self->closed_ || self->expired_)
                    return self->close();
                self->shutWriting();
            });
        } else {
            shutWriting();
        }
    }
    void shutWriting()
    {
        ErrorCode ignored;
        lowest(stream_).shutdown(tcp::socket::shutdown_send, ignored);
        drain();
    }
    void drain()
    {
        // One deadline for the whole drain: once it passed, nothing is waited for any more.
        pending_.clear();
        if (drained_ >= drainLimit || expired_)
            return close();
        // After the TLS session's end, what still comes is read as it is, below the TLS layer.
        readSocket([self = this->shared_from_this()](bool got) {
            if (!got)
                return self->close();
            self->drained_ += self->pending_.size();
            self->drain();
        });
    }

    void close()
    {
        if (closed_)
            return;
        closed_ = true;
        server_.forget(*this);
        disarm();
        timer_.cancel();
        if (exchange_)
            exchange_->abandon();
        ErrorCode ignored;
        lowest(stream_).close(ignored);
    }
};

void Core::accept()
{
    // Each connection on one loop, in turn: its handlers all run on that loop's thread.
    auto& loop = *loops[nextLoop++ % loops.size()];
    acceptor.async_accept(net::any_io_executor(loop.get_executor()), [this, &loop](ErrorCode error, tcp::socket socket) {
        if (!acceptor.is_open())
            return;
        if (error) {
            // A full process (no descriptor left) retries a moment later instead of spinning.
            acceptPause.expires_after(acceptRetry);
            acceptPause.async_wait([this](ErrorCode) { accept(); });
            return;
        }
        accepted(loop, std::move(socket));
        accept();
    });
}

void Core::accepted(net::io_context& loop, tcp::socket socket)
{
    ErrorCode error;
    const auto remote = socket.remote_endpoint(error);
    if (error)
        return;
    socket.set_option(tcp::no_delay(true), error);
    socket.non_blocking(true, error);
    std::string peer = remote.address().to_string();
    std::unique_lock lock(registry);
    const auto fromPeer = perPeer.find(peer);
    if (fromPeer != perPeer.end() && fromPeer->second >= options.maxConnectionsPerPeer) {
        lock.unlock();
        return refuseAtAccept(socket, "Conexões demais a partir deste endereço.");
    }
    if (all.size() >= options.maxConnections) {
        // Full: the connection that has waited longest for a first byte without ever carrying a
        // session makes room.
        if (evictable.empty()) {
            lock.unlock();
            return refuseAtAccept(socket, "Conexões demais com o servidor de aplicação.");
        }
        evictOldest();
    }
    std::shared_ptr<Link> link;
    if (tls) {
        auto connection = std::make_shared<Connection<TlsStream>>(*this, loop, peer, remote.port(), std::move(socket), *tls);
        link = connection;
    } else {
        link = std::make_shared<Connection<tcp::socket>>(*this, loop, peer, remote.port(), std::move(socket));
    }
    link->inAll = all.insert(all.end(), link.get());
    ++perPeer[peer];
    // Waiting for its first byte from now on, before its loop takes it up: a burst of new
    // connections at the cap finds room among those that came just before.
    markEvictableLocked(*link);
    if (crowded() && !sweeping)
        sweepCrowdLocked();
    lock.unlock();
    if (tls) {
        auto connection = std::static_pointer_cast<Connection<TlsStream>>(link);
        net::post(connection->executor(), [connection] { connection->start(); });
    } else {
        auto connection = std::static_pointer_cast<Connection<tcp::socket>>(link);
        net::post(connection->executor(), [connection] { connection->start(); });
    }
}

/// Near the cap, a connection without a session that has waited for its first byte longer than
/// the crowded deadline is closed; the sweep runs while the server stays crowded.
void Core::sweepCrowd()
{
    std::lock_guard lock(registry);
    sweepCrowdLocked();
}

void Core::sweepCrowdLocked()
{
    sweeping = crowded();
    if (!sweeping)
        return;
    const auto deadline = Clock::now() - options.crowdedFirstByteTimeout;
    while (!evictable.empty() && evictable.front()->waitingSince <= deadline)
        evictOldest();
    crowdSweep.expires_after(std::max<std::chrono::milliseconds>(options.crowdedFirstByteTimeout / 4, std::chrono::milliseconds(10)));
    crowdSweep.async_wait([this](ErrorCode error) {
        if (!error)
            sweepCrowd();
    });
}

void Core::refuseAtAccept(tcp::socket& socket, const std::string& message)
{
    // A refusal in clear text only makes sense on a plain connection; the socket is new and
    // empty, so the few bytes go out at once or not at all.
    if (!tls) {
        std::ostringstream bytes;
        bytes << wholeResponse(refuse(503, message), true);
        ErrorCode ignored;
        socket.write_some(net::buffer(bytes.str()), ignored);
        socket.shutdown(tcp::socket::shutdown_send, ignored);
    }
    ErrorCode ignored;
    socket.close(ignored);
}

void Core::closeAll()
{
    ErrorCode ignored;
    acceptor.close(ignored);
    acceptPause.cancel();
    crowdSweep.cancel();
    std::lock_guard lock(registry);
    for (Link* link : all)
        link->drop();
    // The loops end once their connections and the handlers under way have.
    loopsKept.clear();
}

}  // namespace

struct HttpServer::Impl : Core {
    using Core::Core;
};

HttpServer::HttpServer(HttpServerOptions options, Admit admit, Handle handle, Refuse refuse)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(admit), std::move(handle), std::move(refuse)))
{
    // One of the two names is enough to ask for TLS, so a half-made configuration throws instead
    // of serving in clear.
    if (!impl_->options.tlsCertFile.empty() || !impl_->options.tlsKeyFile.empty())
        impl_->loadTls();
}

HttpServer::~HttpServer()
{
    stop();
}

int HttpServer::bind(const std::string& host, int port)
{
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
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
        ErrorCode error;
        impl_->acceptor.assign(address->ai_family == AF_INET6 ? tcp::v6() : tcp::v4(), fd, error);
        if (error) {
            ::close(fd);
            continue;
        }
        bound = impl_->acceptor.local_endpoint(error).port();
    }
    ::freeaddrinfo(found);
    return bound;
}

void HttpServer::serve()
{
    auto& impl = *impl_;
    {
        std::lock_guard lock(impl.mutex);
        if (impl.stopping || impl.serving || !impl.acceptor.is_open())
            return;
        impl.serving = true;
    }
    for (auto& loop : impl.loops)
        impl.loopsKept.push_back(net::make_work_guard(*loop));
    impl.accept();
    std::vector<std::thread> helpers;
    for (std::size_t i = 1; i < impl.loops.size(); ++i)
        helpers.emplace_back([&impl, i] { impl.loops[i]->run(); });
    impl.loops.front()->run();
    for (auto& helper : helpers)
        helper.join();
    std::lock_guard lock(impl.mutex);
    impl.serving = false;
    impl.changed.notify_all();
}

void HttpServer::stop()
{
    auto& impl = *impl_;
    std::unique_lock lock(impl.mutex);
    impl.stopping = true;
    if (!impl.serving) {
        ErrorCode ignored;
        impl.acceptor.close(ignored);
        return;
    }
    net::post(impl.acceptor.get_executor(), [&impl] { impl.closeAll(); });
    // serve() returns once every connection has ended and no handler is under way.
    impl.changed.wait(lock, [&] { return !impl.serving; });
}

bool HttpServer::running() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->serving;
}

}  // namespace rpc
