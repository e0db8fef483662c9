#pragma once
// The client side of a remote call: POST /rpc/<object>/<method> over one HTTP/1.1 keep-alive
// connection, the arguments as the body, the answer decoded. A call is synchronous; one
// RpcClient serves one thread at a time (each screen connection owns one).
//
// Failures: an unreachable or silent server throws TransportError (requestSent() false when
// not even a connection was made): the connect and read
// time-outs bound the whole call, however slowly the server trickles its answer; HTTP 401 throws
// SessionError; an error answer (business error, 400, 404, 500, 503) comes back as Answer with
// the server's message, raised by Answer::check().

#include "rpc/answer.h"
#include "rpc/codec.h"
#include "rpc/variant.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace rpc {

struct ClientOptions {
    Encoding encoding = Encoding::MessagePack;
    bool tls = false;                     ///< https
    std::string caCertFile;               ///< trusted certificates for https; empty: the system's
    std::chrono::milliseconds connectTimeout{5000};
    /// The answer must be in within connectTimeout + readTimeout of the call's start, and no
    /// receive may wait longer than readTimeout: far beyond the order-list load of a large branch.
    std::chrono::milliseconds readTimeout{60000};
    std::chrono::milliseconds writeTimeout{60000};
    DecodeLimits limits;
};

class RpcClient {
public:
    RpcClient(std::string host, int port, ClientOptions options = {});
    ~RpcClient();
    RpcClient(RpcClient&&) noexcept;
    RpcClient& operator=(RpcClient&&) noexcept;

    /// Sent as "Authorization: Bearer <token>" on every later call; empty sends none.
    void setToken(std::string token);
    const std::string& token() const;

    const std::string& host() const;
    int port() const;
    Encoding encoding() const;

    /// `idempotencyKey`, when given, goes with the call (rpc/call_kinds.h): the same key on a
    /// call made again lets the server answer what it answered the first time.
    Answer call(std::string_view object, std::string_view method, const Array& args,
                std::string_view idempotencyKey = {});

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rpc
