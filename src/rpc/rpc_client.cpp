/*
 * Makes remote calls over a kept-alive httplib connection. A call checks its names, encodes the
 * arguments, arms a deadline and sends; the answer is either decoded piece by piece as it arrives
 * or gathered in a string and decoded at the end. What went wrong is then sorted in a fixed order:
 * the deadline first, then the limits and decoding errors noticed while receiving, then httplib's
 * own error, and last the HTTP status. A watcher thread shares the connection with the calling
 * thread only to cut it at the deadline.
 */
#include "rpc/rpc_client.h"

#include "rpc/call_kinds.h"
#include "rpc/client_messages.h"
#include "rpc/errors.h"

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace rpc {

namespace {

bool validName(std::string_view name)
{
    // An empty name would leave an empty path segment. Slashes, spaces, percent signs and line
    // breaks fail the test below, so the name needs no escaping in the path.
    if (name.empty())
        return false;
    // Plain ASCII, whatever the process locale: the name becomes part of the request line.
    for (const char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_'))
            return false;
    return true;
}

/// Cuts a call short at its deadline: httplib's time-outs apply to each receive, so a server
/// that trickles its answer would hold a call for ever. stop() shuts the call's socket from
/// this thread; the client connects again on its next call.
class CallDeadline {
public:
    using Clock = std::chrono::steady_clock;
    explicit CallDeadline(httplib::ClientImpl& http) : http_(http) {}
    ~CallDeadline()
    {
        {
            // quit_ is set under the mutex so that the watcher can't miss it between testing the
            // flag and starting to wait.
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    void arm(Clock::time_point deadline)
    {
        std::lock_guard lock(mutex_);
        // The watcher starts with the first call and then serves all later ones; a client that
        // makes no call has no extra thread.
        if (!thread_.joinable())
            thread_ = std::thread([this] { watch(); });
        deadline_ = deadline;
        expired_ = false;
        changed_.notify_all();
    }
    /// True when the deadline passed and the call was cut.
    bool disarm()
    {
        // The watcher calls stop() while holding this mutex, so once disarm() has it the cut has
        // either happened or will not happen. A late cut can't hit the next call on the same
        // connection.
        std::lock_guard lock(mutex_);
        deadline_.reset();
        changed_.notify_all();
        return expired_;
    }

private:
    httplib::ClientImpl& http_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Clock::time_point> deadline_;
    bool expired_ = false;
    bool quit_ = false;
    std::thread thread_;

    void watch()
    {
        std::unique_lock lock(mutex_);
        while (!quit_) {
            if (!deadline_) {
                changed_.wait(lock);
                continue;
            }
            const auto deadline = *deadline_;
            // wait_until gives up the mutex while it waits, and a time-out may be reported after
            // disarm() or a new arm() has got in first. Comparing with the deadline waited for
            // makes such a time-out count for nothing; the loop then reads the current one.
            if (changed_.wait_until(lock, deadline) == std::cv_status::timeout && deadline_ == deadline) {
                expired_ = true;
                deadline_.reset();
                http_.stop();
            }
        }
    }
};

}  // namespace

struct RpcClient::Impl {
    std::string host;
    int port;
    ClientOptions options;
    std::string token;
    std::unique_ptr<httplib::ClientImpl> http;
    // Declared after http so that it is destroyed first: the watcher is joined while the client it
    // refers to still exists.
    std::unique_ptr<CallDeadline> deadline;

    std::string address() const { return host + ":" + std::to_string(port); }

    /// The decoded answer, or a CodecError naming the server.
    template <class Decode>
    Answer decoded(Decode&& decode) const
    {
        try {
            return decode();
        } catch (const CodecError& bad) {
            throw CodecError(messages::invalidAnswer(address(), bad.what()));
        }
    }

    [[noreturn]] void transportFailure(httplib::Error error) const
    {
        // Only the two connection errors pass false, as no request can have gone out by then.
        // After the others the server may have acted on the call, which matters to a caller
        // thinking of repeating it.
        switch (error) {
        case httplib::Error::Read:
            throw TransportError(messages::noTimelyAnswer(address()));
        case httplib::Error::Write:
            throw TransportError(messages::connectionDropped(address()));
        case httplib::Error::SSLServerVerification:
            throw TransportError(messages::untrustedCertificate(address()));
        case httplib::Error::SSLConnection:
        case httplib::Error::SSLLoadingCerts:
            throw TransportError(messages::noSecureConnection(address()));
        case httplib::Error::Connection:
        case httplib::Error::ConnectionTimeout:
            throw TransportError(messages::cannotConnect(address()), false);
        default:
            throw TransportError(messages::cannotConnect(address()));
        }
    }
};

RpcClient::RpcClient(std::string host, int port, ClientOptions options)
    : impl_(std::make_unique<Impl>())
{
    impl_->host = std::move(host);
    impl_->port = port;
    impl_->options = std::move(options);
    auto& o = impl_->options;
    if (o.tls) {
        // SSLClient is a ClientImpl, so the settings below apply to both kinds of connection.
        auto tls = std::make_unique<httplib::SSLClient>(impl_->host, port);
        if (!o.caCertFile.empty())
            tls->set_ca_cert_path(o.caCertFile.c_str());
        tls->enable_server_certificate_verification(true);
        impl_->http = std::move(tls);
    } else {
        impl_->http = std::make_unique<httplib::ClientImpl>(impl_->host, port);
    }
    auto& http = *impl_->http;
    http.set_keep_alive(true);
    http.set_tcp_nodelay(true);
    http.set_connection_timeout(o.connectTimeout);
    http.set_read_timeout(o.readTimeout);
    http.set_write_timeout(o.writeTimeout);
    http.set_compress(false);
    // Keeps a reference to the client, which therefore must not be replaced during the life of
    // this Impl. Moving an RpcClient moves only the pointer to Impl and leaves the reference
    // valid.
    impl_->deadline = std::make_unique<CallDeadline>(http);
}

RpcClient::~RpcClient() = default;
RpcClient::RpcClient(RpcClient&&) noexcept = default;
RpcClient& RpcClient::operator=(RpcClient&&) noexcept = default;

void RpcClient::setToken(std::string token) { impl_->token = std::move(token); }
const std::string& RpcClient::token() const { return impl_->token; }
const std::string& RpcClient::host() const { return impl_->host; }
int RpcClient::port() const { return impl_->port; }
Encoding RpcClient::encoding() const { return impl_->options.encoding; }

Answer RpcClient::call(std::string_view object, std::string_view method, const Array& args,
                       std::string_view idempotencyKey)
{
    // Refused before anything is sent, since both names are pasted into the path as they are.
    if (!validName(object) || !validName(method))
        throw ArgumentError(messages::invalidMethodName(object, method));
    const auto encoding = impl_->options.encoding;
    const auto maxBytes = impl_->options.limits.maxBytes;

    httplib::Request request;
    request.method = "POST";
    request.path = "/rpc/" + std::string(object) + "/" + std::string(method);
    request.headers.emplace("Content-Type", std::string(contentType(encoding)));
    request.headers.emplace("Accept", std::string(contentType(encoding)));
    // Compressing a packet costs the server more time than the local network saves.
    request.headers.emplace("Accept-Encoding", "identity");
    if (!impl_->token.empty())
        request.headers.emplace("Authorization", "Bearer " + impl_->token);
    if (!idempotencyKey.empty())
        request.headers.emplace(std::string(kIdempotencyKeyHeader), std::string(idempotencyKey));
    request.body = encode(args, encoding);

    // A streamed answer (chunked MessagePack) is decoded while it arrives; any other is read whole.
    std::unique_ptr<AnswerDecoder> streamed;
    // httplib calls this with the head before the first piece of the body, so the receiver below
    // already knows which way to take. Only a 200 is streamed; an error status always goes to the
    // string.
    request.response_handler = [&](const httplib::Response& head) {
        if (head.status == 200 && head.get_header_value("Transfer-Encoding") == "chunked" &&
            encodingOfContentType(head.get_header_value("Content-Type")) == Encoding::MessagePack)
            streamed = std::make_unique<AnswerDecoder>(impl_->options.limits);
        return true;
    };
    std::string body;
    bool tooLarge = false;
    bool badStream = false;
    request.content_receiver = [&](const char* data, std::size_t length, std::uint64_t, std::uint64_t total) {
        if (streamed) {
            badStream = !streamed->feed({data, length});
            return !badStream;
        }
        // With a limit of 1000 bytes and 900 held, a piece of 200 is refused before it is stored.
        // Returning false makes httplib abandon the transfer.
        if (body.size() + length > maxBytes) {
            tooLarge = true;
            return false;
        }
        // Room is set aside once, on the first piece, and only for an announced length within the
        // limit: a huge Content-Length alone can't cause a huge allocation.
        if (body.empty() && total > 0 && total <= maxBytes)
            body.reserve(static_cast<std::size_t>(total));
        body.append(data, length);
        return true;
    };

    httplib::Response response;
    httplib::Error error = httplib::Error::Success;
    // With the default options this is 5 s + 60 s, so 65 s for the whole call.
    impl_->deadline->arm(CallDeadline::Clock::now() + impl_->options.connectTimeout + impl_->options.readTimeout);
    const bool sent = impl_->http->send(request, response, error);
    // Comes before the look at sent, because a cut connection makes send() fail with whatever
    // error the closed socket gives. An expired call is reported as unanswered in time, even if
    // its answer was completed at the last moment.
    if (impl_->deadline->disarm())
        impl_->transportFailure(httplib::Error::Read);
    if (!sent) {
        // A receiver that returned false also makes send() fail, so the reasons kept in these
        // flags come before httplib's general error.
        if (tooLarge)
            throw CodecError(messages::answerTooLarge(impl_->address(), maxBytes));
        if (badStream)
            impl_->decoded([&] { return streamed->finish(); });
        // A streamed answer whose body was cut: the server failed or went away midway.
        if (streamed)
            throw TransportError(messages::answerIncomplete(impl_->address()));
        impl_->transportFailure(error);
    }
    // The status needs no check here: streamed is set only for a 200.
    if (streamed)
        return impl_->decoded([&] { return streamed->finish(); });

    const auto answerEncoding = encodingOfContentType(response.get_header_value("Content-Type"));
    const int status = response.status;
    if (status == 200) {
        // A 200 of an unknown content type can't have come from a call's encoder, so it counts as
        // an invalid answer and not as an empty one.
        if (!answerEncoding)
            throw CodecError(messages::invalidAnswer(impl_->address()));
        return impl_->decoded([&] { return decodeAnswer(body, *answerEncoding, impl_->options.limits); });
    }

    // An error status: the server's own message when the body carries one.
    std::optional<std::string> message;
    if (answerEncoding) {
        try {
            message = decodeAnswer(body, *answerEncoding, impl_->options.limits).error;
        } catch (const CodecError&) {
            // Not our server's answer (a proxy's page, say): the status speaks for itself.
        }
    }
    // Only 401 becomes an exception. Other error statuses return as a failed Answer holding the
    // status, with a general text when the body gave no message.
    if (status == 401)
        throw SessionError(message.value_or(messages::sessionExpired()));
    return Answer::failure(message.value_or(messages::httpError(impl_->address(), status)), status);
}

}  // namespace rpc
