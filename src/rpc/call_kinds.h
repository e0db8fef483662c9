#pragma once
// Which remote methods write, as both ends of a call know them: the client decides from this
// alone whether a call whose server stopped answering may be made again on another server (it
// cannot ask a server that does not answer), and the server takes an idempotency key only for
// the methods listed here as remembered.
//
// Every method that changes the database must be listed; any other counts as a read.

#include <string>
#include <string_view>

namespace rpc {

enum class CallKind {
    Read,             ///< changes nothing: may be made again at any time
    RememberedWrite,  ///< writes in one transaction that also remembers its idempotency key
    Write,            ///< writes and is never made again once sent
};

CallKind callKind(std::string_view object, std::string_view method);

/// The header that carries a call's idempotency key.
inline constexpr std::string_view kIdempotencyKeyHeader = "Idempotency-Key";
/// A key is 128 random bits as 32 lower-case hexadecimal digits.
bool validIdempotencyKey(std::string_view key);
/// A new random key.
std::string newIdempotencyKey();

}  // namespace rpc
